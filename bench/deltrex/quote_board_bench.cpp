// The quote board: datagram intake in bursts of 2,000 datagrams over 500 contracts (anchor: the
// same datagrams cut at '&' by a plain loop), and one tick's 51 records applied to a 300-row
// list with flashing on (anchor: the same 51 rows built without the list).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "onlinetrade/main/quote_board.h"

namespace {

using namespace deltrex;

// Times the two halves of a quote's way to the board apart: raw datagrams going into the intake's
// queue, and records already split going into list rows. Input is built before timing starts, and
// a benchmark and its anchor count the same items, so their rates compare directly. All contract
// codes come from one numbering, which is what lets a tick's records find their rows in the list.
std::string Code(int i) { return "c" + std::to_string(1000 + i); }

// Builds 47 comma-separated fields: four leading ones, then f = 4 to 46. The fourth swings between
// 2980 and 3019 with the step; step 1 gives 2981.
std::string Record(int code, int step) {
  std::string r = Code(code) + ",3000,2990," + std::to_string(3000 + step % 40 - 20);
  for (int f = 4; f < 47; ++f) r += "," + std::to_string((f * 7 + step) % 3000 + 1);
  return r;
}

// Contract 0 comes at i = 0, 500, 1000 and 1500 with last prices 2980, 3000, 2980 and 3000, so a
// repeat differs from the one before.
std::vector<std::string> Burst() {
  std::vector<std::string> out;
  for (int i = 0; i < 2000; ++i) {
    const std::string payload = Record(i % 500, i) + "&";
    char len[8];
    // The five-digit length counts the closing '&'. With the leading '0' it makes the six bytes
    // the plain loop skips.
    std::snprintf(len, sizeof len, "%05zu", payload.size());
    out.push_back("0" + std::string(len) + payload);
  }
  return out;
}

void BM_QuoteIntake(benchmark::State& state) {
  const std::vector<std::string> burst = Burst();
  for (auto _ : state) {
    // A fresh intake per pass keeps the queue from growing across iterations.
    QuoteIntake in;
    for (const std::string& d : burst) in.Feed(d);
    benchmark::DoNotOptimize(in.QuoteQueue.Size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(burst.size()));
}
BENCHMARK(BM_QuoteIntake);

void BM_SplitDatagramsPlain(benchmark::State& state) {
  const std::vector<std::string> burst = Burst();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& d : burst) bytes += d.substr(6, d.find('&') - 6).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(burst.size()));
}
BENCHMARK(BM_SplitDatagramsPlain);

std::vector<std::vector<std::string>> TickRecords(int step) {
  std::vector<std::vector<std::string>> out;
  // 37 shares no factor with 300, so the 51 records name 51 different rows, all within the list.
  for (int i = 0; i < 51; ++i) out.push_back(QuoteFields(Record((i * 37 + step) % 300, step + i)));
  return out;
}

void BM_QuoteTick(benchmark::State& state) {
  RowList rows;
  for (int i = 0; i < 300; ++i) rows.push_back(Code(i) + "|name|-|-|-|-|-|-|-|-|-|-|-|-|");
  QuoteListState list(rows, false);
  list.MakeFlashCells();
  // Split into fields here, so that the timed loop leaves out QuoteFields.
  const std::vector<std::vector<std::string>> ticks[2] = {TickRecords(1), TickRecords(2)};
  int n = 0;
  double now = 0;
  for (auto _ : state) {
    for (const auto& f : ticks[n++ % 2]) list.ApplyRecord(f, true, now);
    // The clock moves by hand, so flash ageing follows the tick count and not the machine's speed.
    now += 0.2;
    list.AgeFlashes(now);
  }
  state.SetItemsProcessed(state.iterations() * 51);
}
BENCHMARK(BM_QuoteTick);

void BM_BuildRowsPlain(benchmark::State& state) {
  const std::vector<std::vector<std::string>> ticks[2] = {TickRecords(1), TickRecords(2)};
  int n = 0;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& f : ticks[n++ % 2]) bytes += BuildQuoteRow(f, "name").size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * 51);
}
BENCHMARK(BM_BuildRowsPlain);

}  // namespace
int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
