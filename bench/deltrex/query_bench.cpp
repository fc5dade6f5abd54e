// The order query list's model filled from a 1,000-row, 27-field 5301 answer by the account
// answers (rows/s). Anchor in the same program: the same rows split into their fields once by a
// plain loop, which is the least the mapping must do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "bench/deltrex/quiet_host.h"
#include "onlinetrade/protocol/answers_account.h"
#include "onlinetrade/protocol/packet_header.h"

namespace {

using namespace deltrex;

constexpr int kRows = 1000;
constexpr int kFields = 27;

// Rows as the orders query brings them: dates, numbers, codes and status texts (GBK).
const std::string& AnswerBody() {
  static const std::string body = [] {
    std::string out;
    std::uint32_t seed = 4711;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int r = 0; r < kRows; ++r) {
      for (int f = 0; f < kFields; ++f) {
        switch (f) {
          case 0: out += "20261218"; break;
          case 4: out += "ag2606"; break;
          case 5: case 6: case 20: out += std::to_string(1 + next() % 2); break;
          case 14: out += "\xD2\xD1\xB1\xA8"; break;   // 已报
          case 23: out += std::to_string(90000000 - r); break;
          default: out += std::to_string(next() % 100000) + (f % 3 ? "" : ".5"); break;
        }
        out += '|';
      }
      out += "\r\n";
    }
    return out;
  }();
  return body;
}

void BM_OrderQueryAnswer(benchmark::State& state) {
  TROperator op;
  SessionModel model;
  bench::QuietHost host;
  MainTimerState timer;
  timer.ExchangeTimeOffsets = {1, 1, 1, 1};
  bench::QuietLink link{true};
  TradeSession session(op, model, host, link);
  AnswerContext c{op, model, host, timer, session};
  op.AnswerHeader[hdr::ErrorFlag] = '0';
  op.AnswerBody = AnswerBody();
  model.RequestPage = TradeView::OrderQuery;
  for (auto _ : state) {
    model.bank.query.orders.Tag = 0;
    HandleAccountAnswer(c, 5301);
    benchmark::DoNotOptimize(model.bank.query.orders.Rows.size());
  }
  if (model.bank.query.orders.Rows.size() != kRows) state.SkipWithError("rows missing");
  state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OrderQueryAnswer)->Unit(benchmark::kMillisecond);

// Anchor: the rows cut out of the body and each split into its fields once.
void BM_SplitOrderRowsPlain(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(kRows);
    const std::string& body = AnswerBody();
    for (std::size_t start = 0, end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::vector<std::string> fields;
      fields.reserve(kFields);
      for (std::size_t p = start, q; (q = body.find('|', p)) != std::string::npos && q < end; p = q + 1)
        fields.emplace_back(body, p, q - p);
      cells.push_back(std::move(fields));
    }
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitOrderRowsPlain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
