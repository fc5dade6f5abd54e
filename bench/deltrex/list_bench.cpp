// Deltrex's list control filled from a 10,000-row, 25-field answer (rows/s), and the rows sorted
// by one field, numerically and byte-wise. Anchors in the same program: the same rows cut into
// their fields by a plain loop, and std::sort over the keys already taken out of the rows.
// Runs offscreen (QT_QPA_PLATFORM=offscreen unless set).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_json.h"
#include "onlinetrade/widgets/new_list.h"

namespace {

constexpr int kRows = 10000;
constexpr int kFields = 25;

// An answer as the orders query brings it: numbers, codes and a few Chinese texts (GBK).
const deltrex::StringList& Answer() {
  static const deltrex::StringList rows = [] {
    deltrex::StringList out;
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    const std::string names[] = {"\xB6\xB9\xC6\xC9", "\xC2\xF2\xC8\xEB", "m2405", "IF2406"};
    for (int r = 0; r < kRows; ++r) {
      std::string row;
      for (int f = 0; f < kFields; ++f) {
        if (f % 5 == 1) row += names[next() % 4];
        else if (f % 5 == 2) row += std::to_string(next() % 100000) + "." + std::to_string(next() % 100);
        else row += std::to_string(next() % 1000000);
        row += '|';
      }
      out.push_back(std::move(row));
    }
    return out;
  }();
  return rows;
}

void BM_FillNewList(benchmark::State& state) {
  deltrex::TNewList list;
  for (int c = 0; c < kFields; ++c) list.AddColumn("col" + std::to_string(c), "c");
  list.SetDefaultTags();
  for (auto _ : state) {
    list.ClearLines();
    list.AddLines(Answer());
    benchmark::DoNotOptimize(list.RowCount());
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FillNewList)->Unit(benchmark::kMillisecond);

// Anchor: every row cut into its fields and kept, nothing else.
void BM_SplitRowsPlain(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::vector<std::string>> cells;
    cells.reserve(kRows);
    for (const std::string& row : Answer()) {
      std::vector<std::string> fields;
      fields.reserve(kFields);
      std::size_t start = 0;
      for (std::size_t p; (p = row.find('|', start)) != std::string::npos; start = p + 1)
        fields.emplace_back(row, start, p - start);
      cells.push_back(std::move(fields));
    }
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplitRowsPlain)->Unit(benchmark::kMillisecond);

// /0 numeric field, /1 text field.
int SortField(const benchmark::State& state) { return state.range(0) == 0 ? 2 : 1; }

void BM_SortListByField(benchmark::State& state) {
  const int field = SortField(state);
  for (auto _ : state) {
    state.PauseTiming();
    deltrex::StringList rows = Answer();
    state.ResumeTiming();
    deltrex::SortListByField(rows, field, '|', '0');
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortListByField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Anchor: the keys alone, already out of the rows, through std::sort.
void BM_StdSortKeys(benchmark::State& state) {
  const int field = SortField(state);
  std::vector<double> numbers;
  std::vector<std::string> texts;
  for (const std::string& row : Answer()) {
    if (field == 2) numbers.push_back(std::atof(deltrex::GetField(row, field).c_str()));
    else texts.push_back(deltrex::GetField(row, field));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto n = numbers;
    auto t = texts;
    state.ResumeTiming();
    std::sort(n.begin(), n.end());
    std::sort(t.begin(), t.end());
    benchmark::DoNotOptimize(n.data());
    benchmark::DoNotOptimize(t.data());
  }
  state.counters["rows/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StdSortKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return zen::bench::RunBenchmarks(argc, argv);
}
