// The main timer's tick with 51 quote records waiting in each of the two queues (the most one
// tick applies), records handed to a host that splits each into its fields as the quote board
// does; the anchor splits the same 102 records without the timer.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_json.h"
#include "bench/deltrex/quiet_host.h"
#include "onlinetrade/protocol/main_timer.h"

namespace {

using namespace deltrex;

using bench::QuietHost;

struct SplittingHost : bench::QuietTimerHost {
  void ApplyPriceRecord(const std::string& r) override { fields += SplitFields(r, ',').size(); }
  void ApplyArbiPriceRecord(const std::string& r) override { fields += SplitFields(r, ',').size(); }
  std::size_t fields = 0;
};

std::string QuoteRecord(int i) {
  std::string r = "cu27" + std::to_string(i % 12 + 1);
  for (int f = 1; f < 47; ++f) r += "," + std::to_string(72000 + f * 10 + i);
  return r;
}

void BM_TimerTickWithQuotes(benchmark::State& state) {
  TROperator op;
  op.ReadyToSend = true;
  SessionModel model;
  QuietHost host;
  bench::QuietLink link{false};
  TradeSession session(op, model, host, link);
  MainTimerState s;
  s.StartupRequestsDone = s.MarginCentreRequested = true;
  SplittingHost timerHost;
  UdpPushSender udp(op, nullptr, nullptr);
  ReturnsList returns;
  MainTimer timer(op, model, host, session, link, s, timerHost, udp, returns);
  std::string record = QuoteRecord(1);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 51; ++i) {
      s.PriceRecordQueue.push_back(record);
      s.ArbiPriceRecordQueue.push_back(record);
    }
    state.ResumeTiming();
    timer.Tick();
  }
  benchmark::DoNotOptimize(timerHost.fields);
  state.SetItemsProcessed(state.iterations() * 102);
}
BENCHMARK(BM_TimerTickWithQuotes);

void BM_SplitRecordsPlain(benchmark::State& state) {
  std::string record = QuoteRecord(1);
  std::size_t fields = 0;
  for (auto _ : state)
    for (int i = 0; i < 102; ++i) fields += SplitFields(record, ',').size();
  benchmark::DoNotOptimize(fields);
  state.SetItemsProcessed(state.iterations() * 102);
}
BENCHMARK(BM_SplitRecordsPlain);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
