// Reads of the market store's files: bar files and trend days, each next to a plain read of
// the same file, as records per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_market.h"

#include "analysis/core/market_data.h"
#include "analysis/core/mem_alloc.h"
#include "platform/file_cache.h"
#include "platform/files.h"

namespace {

using namespace zenterm;

constexpr int kDayBars = 15000;
constexpr int kTrendDays = 250;

// One market with one instrument, cu0601, whose day-bar and trend files are filled.
struct BenchMarket {
  BenchMarket() {
    auto info = std::make_unique<MarketInfoRecord>(zenbench::FuturesMarket(1));
    store = std::make_unique<TMarketData>(1, *info, root.Clock());
    plat::CopyToField(store->nameTable[0].code, sizeof store->nameTable[0].code, "cu0601");
    store->instrumentCount = 1;

    std::vector<BarRecord> bars(kDayBars);
    PackedTime day = MakePackedTime(1960, 1, 1);
    for (int i = 0; i < kDayBars; ++i, PackedTimeNextDay(&day)) {
      bars[i] = BarRecord{day, 100u + static_cast<std::uint32_t>(i), 99, 101, 98, 5, 6, 0};
    }
    root.Write("data/SHFE/day/cu0601.day", bars);

    const std::uint32_t perDay = 226;
    std::vector<char> trend;
    std::vector<TrendRecord> minutes(perDay, TrendRecord{100, 1, 5});
    auto append = [&](const void* p, std::size_t n) {
      trend.insert(trend.end(), static_cast<const char*>(p), static_cast<const char*>(p) + n);
    };
    append(&perDay, 4);
    day = MakePackedTime(2011, 1, 1);
    for (int d = 0; d < kTrendDays; ++d, PackedTimeNextDay(&day)) {
      trendDates.push_back(day);
      append(&day, 4);
      append(minutes.data(), minutes.size() * sizeof(TrendRecord));
    }
    root.Write("data/SHFE/trend/cu0601.trn", trend);
  }
  std::string DayFile() const { return root.Root() + "data/SHFE/day/cu0601.day"; }
  std::string TrendFile() const { return root.Root() + "data/SHFE/trend/cu0601.trn"; }

  zenbench::BenchRoot root{"store"};   // first: the store below lives in it
  std::unique_ptr<TMarketData> store;
  plat::FileCache trendFiles;
  std::vector<PackedTime> trendDates;
};

void BM_ReadBarFile(benchmark::State& state) {
  BenchMarket market;
  std::int64_t records = 0;
  for (auto _ : state) {
    BarRecord* bars = nullptr;
    int read = 0;
    if (market.store->ReadBarFile(bars, "cu0601", read, 8, 0) != 1 || read != kDayBars) state.SkipWithError("read failed");
    records += read;
    MemFree(bars);
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_ReadBarFile);

// The whole file in one read, counted in records of the given size.
void PlainRead(benchmark::State& state, const std::string& path, std::size_t recordSize) {
  std::int64_t records = 0;
  for (auto _ : state) {
    auto bytes = plat::ReadFileBytes(path);
    benchmark::DoNotOptimize(bytes);
    records += static_cast<std::int64_t>(bytes->size() / recordSize);
  }
  state.SetItemsProcessed(records);
}

void BM_PlainReadBarFile(benchmark::State& state) {
  BenchMarket market;
  PlainRead(state, market.DayFile(), sizeof(BarRecord));
}
BENCHMARK(BM_PlainReadBarFile);

// Every trend day of the year, each found by its date.
void BM_ReadTrendDay(benchmark::State& state) {
  BenchMarket market;
  std::vector<TrendRecord> day(226);
  std::int64_t records = 0;
  for (auto _ : state) {
    for (PackedTime d : market.trendDates) {
      std::uint32_t n = 0;
      if (market.store->ReadTrendDay(0, d, day.data(), n, market.trendFiles) != 1) state.SkipWithError("read failed");
      records += n;
    }
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_ReadTrendDay);

void BM_PlainReadTrendFile(benchmark::State& state) {
  BenchMarket market;
  PlainRead(state, market.TrendFile(), sizeof(TrendRecord));
}
BENCHMARK(BM_PlainReadTrendFile);

}  // namespace
