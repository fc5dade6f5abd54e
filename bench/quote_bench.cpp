// zen_quote_bench: the quote list's row sorts over 5,000 rows of one futures market, next to
// std::sort of the same keys. Its own program: the row sorts live in the shell, which zen_bench
// stays clear of.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/report_sorts.h"
#include "bench_market.h"

namespace {

using namespace zenterm;

constexpr int kRows = 5000;

// A market of 5,000 instruments whose codes are in no order, and its rows and keys in a
// random order.
struct QuoteRows {
  QuoteRows() {
    root.Write("cfg/mkinfo.cfg", std::vector<MarketInfoRecord>{zenbench::FuturesMarket(kRows)});
    std::mt19937 random(7);
    std::vector<int> codes(kRows);
    std::iota(codes.begin(), codes.end(), 10000);
    std::shuffle(codes.begin(), codes.end(), random);
    std::vector<NameTableEntry> names(kRows);
    for (int i = 0; i < kRows; ++i) {
      plat::CopyToField(names[i].code, sizeof names[i].code, "c" + std::to_string(codes[i]));
      names[i].priceDivisor = 100;
    }
    root.Write("data/SHFE/nametbl.shf", names);
    context.Feed().clock = root.Clock();
    io = std::make_unique<TDataIO>(context, 0);

    std::uniform_real_distribution<double> change(-10, 10);
    rows.resize(kRows);
    keys.resize(kRows);
    for (int i = 0; i < kRows; ++i) {
      rows[i] = ReportRow{};
      rows[i].stock.Set(0, 0, static_cast<std::uint16_t>(i));
      rows[i].sequence = static_cast<std::uint16_t>(i);
      keys[i] = change(random);
    }
    std::vector<int> order(kRows);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<ReportRow> shuffled(kRows);
    std::vector<double> shuffledKeys(kRows);
    for (int i = 0; i < kRows; ++i) {
      shuffled[i] = rows[order[i]];
      shuffledKeys[i] = keys[order[i]];
    }
    rows.swap(shuffled);
    keys.swap(shuffledKeys);
  }
  zenbench::BenchRoot root{"quotes"};   // first: the store below lives in it
  AppContext context;   // no user folder: the markets' own time
  std::unique_ptr<TDataIO> io;
  std::vector<ReportRow> rows;
  std::vector<double> keys;
};

QuoteRows& Fixture() {
  static QuoteRows fixture;
  return fixture;
}

// Each pass sorts a fresh copy of the unsorted rows, as every sorted-list answer does.
void BM_ShellSortReportRows(benchmark::State& state) {
  QuoteRows& f = Fixture();
  std::vector<ReportRow> rows;
  std::vector<double> keys;
  for (auto _ : state) {
    rows = f.rows;
    keys = f.keys;
    ShellSortReportRows(rows.data(), keys.data(), kRows, false);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ShellSortReportRows);

void BM_SortReportRowsByName(benchmark::State& state) {
  QuoteRows& f = Fixture();
  std::vector<ReportRow> rows;
  for (auto _ : state) {
    rows = f.rows;
    SortReportRowsByName(f.context.Markets(), rows.data(), kRows, true);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortReportRowsByName);

// The anchor: the same rows and keys copied, then ordered by std::sort of (key, row) pairs.
void BM_StdSortKeys(benchmark::State& state) {
  QuoteRows& f = Fixture();
  std::vector<ReportRow> rows;
  std::vector<double> keys;
  std::vector<std::pair<double, int>> pairs(kRows);
  std::vector<ReportRow> sorted(kRows);
  for (auto _ : state) {
    rows = f.rows;
    keys = f.keys;
    for (int i = 0; i < kRows; ++i) pairs[i] = {keys[i], i};
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < kRows; ++i) sorted[i] = rows[pairs[i].second];
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StdSortKeys);

// The anchor of the name sort: std::sort by the same market, group and code.
void BM_StdSortByName(benchmark::State& state) {
  QuoteRows& f = Fixture();
  const MarketRegistry& markets = f.context.Markets();
  std::vector<ReportRow> rows;
  for (auto _ : state) {
    rows = f.rows;
    std::sort(rows.begin(), rows.end(), [&markets](const ReportRow& a, const ReportRow& b) {
      const NameTableEntry* x = markets.GetNameEntry(a.stock.Packed());
      const NameTableEntry* y = markets.GetNameEntry(b.stock.Packed());
      if (x->market != y->market) return x->market < y->market;
      if (x->group != y->group) return x->group < y->group;
      return std::strncmp(x->code, y->code, sizeof x->code) < 0;
    });
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StdSortByName);

}  // namespace

BENCHMARK_MAIN();
