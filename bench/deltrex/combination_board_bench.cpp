// The combination quote board: one 大连 leg record applied to 100 combination rows with 200 leg
// quotes in the store (the leg is leg 2 of one row and leg 1 of the next), timed in µs; anchor:
// the same record split into its fields and the 100 rows' codes read, without the board.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_json.h"
#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/combination_board.h"
#include "platform/text.h"

namespace {

using namespace deltrex;

std::string Leg(int i) { return "m" + std::to_string(2000 + i); }

std::string LegRecord(const std::string& code, int step) {
  std::string r = code;
  for (int f = 1; f < 46; ++f) r += "," + std::to_string(f == 4 || f == 7 ? 3000 + step % 7 : f * 3 % 50 + 1);
  return r + ",F2,";
}

struct Board {
  RowList rows;
  KeyedQueue legs, best;
  CombinationBoard board{rows};
  Board() {
    const std::string dalian = plat::Utf8ToGbk("大连");
    for (int i = 0; i < 100; ++i)
      rows.push_back(CombinationQuoteRow("SP " + Leg(i) + "&" + Leg(i + 1) + "|" + dalian + "|"));
    for (int i = 0; i < 200; ++i)
      legs.Put(Leg(i), Leg(i) + "," + std::to_string(3000 + i % 9) + ",5," + std::to_string(3001 + i % 9) + ",7,");
    for (int i = 0; i < 100; i += 2) best.Put("SP " + Leg(i) + "&" + Leg(i + 1), "x,10,1,12,1,");
    board.Cells().MakeFlashCells();
  }
};

void BM_ApplyLegRecord(benchmark::State& state) {
  Board b;
  int step = 0;
  for (auto _ : state) {
    const std::string record = LegRecord(Leg(50), ++step);
    benchmark::DoNotOptimize(b.board.ApplyArbiPriceRecord(record, b.legs, b.best, true, 0, 99, step));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyLegRecord)->Unit(benchmark::kMicrosecond);

void BM_SplitLegRecordPlain(benchmark::State& state) {
  Board b;
  int step = 0;
  for (auto _ : state) {
    const std::string record = LegRecord(Leg(50), ++step);
    std::size_t n = QuoteFields(record).size();
    for (const std::string& row : b.rows) n += GetField(row, 13).size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitLegRecordPlain)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return zen::bench::RunBenchmarks(argc, argv); }
