// Reads of the market store's files: bar files and trend days, each next to a plain read of
// the same file, as records per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "analysis/core/market_data.h"
#include "analysis/core/mem_alloc.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

using namespace zenterm;

constexpr int kDayBars = 15000;
constexpr int kTrendDays = 250;

// A program folder in the temporary folder with one market (one instrument, cu0601) whose
// day-bar and trend files are filled.
class BenchMarket {
 public:
  BenchMarket() {
    root_ = plat::TempDir() + "zen_bench_store_" + std::to_string(::getpid()) + "/";
    plat::MakeDirs(root_ + "bin");
    plat::SetProgramDirOverride(root_ + "bin");
    CurrentClock = MakePackedTime(2012, 3, 5, 2, 0);
    auto info = std::make_unique<MarketInfoRecord>();
    info->marketType = 2;
    plat::CopyToField(info->folder, sizeof info->folder, "SHFE");
    plat::CopyToField(info->extension, sizeof info->extension, "shf");
    info->instrumentCount = 1;
    info->groupCount = 1;
    MarketGroupRecord& g = info->groups[0];
    g.sessionCount = 3;
    const std::uint16_t starts[] = {540, 630, 810}, ends[] = {615, 690, 900};
    for (int i = 0; i < 3; ++i) {
      g.sessionStart[i] = starts[i];
      g.sessionEnd[i] = ends[i];
    }
    store = std::make_unique<TMarketData>(1, *info);
    plat::CopyToField(store->nameTable[0].code, sizeof store->nameTable[0].code, "cu0601");
    store->instrumentCount = 1;

    std::vector<BarRecord> bars(kDayBars);
    PackedTime day = MakePackedTime(1960, 1, 1);
    for (int i = 0; i < kDayBars; ++i, PackedTimeNextDay(&day)) bars[i] = BarRecord{day, 100u + i, 99, 101, 98, 5, 6, 0};
    plat::MakeDirs(DayFile().substr(0, DayFile().rfind('/')));
    plat::WriteFileAtomic(DayFile(), std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(BarRecord)));

    const std::uint32_t perDay = 226;
    std::string trend(reinterpret_cast<const char*>(&perDay), 4);
    std::vector<TrendRecord> minutes(perDay, TrendRecord{100, 1, 5});
    day = MakePackedTime(2011, 1, 1);
    for (int d = 0; d < kTrendDays; ++d, PackedTimeNextDay(&day)) {
      trendDates.push_back(day);
      trend.append(reinterpret_cast<const char*>(&day), 4);
      trend.append(reinterpret_cast<const char*>(minutes.data()), minutes.size() * sizeof(TrendRecord));
    }
    plat::MakeDirs(TrendFile().substr(0, TrendFile().rfind('/')));
    plat::WriteFileAtomic(TrendFile(), trend);
  }
  ~BenchMarket() {
    store.reset();
    for (const std::string& f : {DayFile(), TrendFile()}) plat::RemoveFile(f);
    for (const char* d : {"data/SHFE/day", "data/SHFE/trend", "data/SHFE", "data", "bin"}) plat::RemoveDir(root_ + d);
    plat::RemoveDir(root_);
    plat::SetProgramDirOverride("");
  }
  std::string DayFile() const { return root_ + "data/SHFE/day/cu0601.day"; }
  std::string TrendFile() const { return root_ + "data/SHFE/trend/cu0601.trn"; }

  std::unique_ptr<TMarketData> store;
  std::vector<PackedTime> trendDates;

 private:
  std::string root_;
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
      if (market.store->ReadTrendDay(0, d, day.data(), n) != 1) state.SkipWithError("read failed");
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
