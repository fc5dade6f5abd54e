// Data series: bar building (one-minute bars into 5- and 60-minute bars, a day file of
// 15,000 bars into weeks) as bars per second, and live quotes fed to 256 subscribed
// instruments as quotes per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "analysis/core/bar_builder.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "bench_market.h"

namespace {

using namespace zenterm;

constexpr int kBars = 15000;

// 15,000 one-minute bars over the days they fill, 225 trading minutes a day.
std::vector<BarRecord> MinuteBars() {
  std::vector<BarRecord> bars(kBars);
  PackedTime day = MakePackedTime(2011, 1, 3);
  for (int i = 0; i < kBars; ++i) {
    if (i > 0 && i % 225 == 0) PackedTimeNextDay(&day);
    int minute = 540 + i % 225;
    bars[i] = BarRecord{WithPackedHour(day, static_cast<unsigned>(minute / 60)) | static_cast<unsigned>(minute % 60),
                        100u + static_cast<std::uint32_t>(i % 50), 100, 150, 50, 3, 40, 0};
  }
  return bars;
}

void BM_BuildMinuteBars(benchmark::State& state) {
  const std::vector<BarRecord> minutes = MinuteBars();
  std::vector<BarRecord> out(kBars);
  const int period = state.range(0) == 5 ? 4 : 7;
  std::int64_t bars = 0;
  for (auto _ : state) {
    int count = 0;
    AggregateMinuteBars(period, static_cast<std::uint32_t>(state.range(0)), minutes.data(), kBars, out.data(), kBars,
                        count, 2);
    benchmark::DoNotOptimize(out.data());
    bars += kBars;
  }
  state.SetItemsProcessed(bars);
}
BENCHMARK(BM_BuildMinuteBars)->Arg(5)->Arg(60);

// A registry of one futures market of n instruments, loaded from its files.
struct BenchRegistry {
  explicit BenchRegistry(int n) {
    root.Write("cfg/mkinfo.cfg", std::vector<MarketInfoRecord>{zenbench::FuturesMarket(n)});
    std::vector<NameTableEntry> names(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::string code = "c" + std::to_string(1000 + i);
      plat::CopyToField(names[i].code, sizeof names[i].code, code);
      names[i].market = 0;
      names[i].priceDivisor = 100;
    }
    root.Write("data/SHFE/nametbl.shf", names);
    io = std::make_unique<TDataIO>(0);
  }
  ~BenchRegistry() {
    FreeDataAgents();
    io.reset();
  }
  zenbench::BenchRoot root{"agents"};
  std::unique_ptr<TDataIO> io;
};

void BM_BuildWeekBars(benchmark::State& state) {
  BenchRegistry registry(1);
  std::vector<BarRecord> days(kBars);
  PackedTime day = MakePackedTime(1960, 1, 1);
  for (int i = 0; i < kBars; ++i, PackedTimeNextDay(&day)) days[i] = BarRecord{day, 100, 99, 101, 98, 5, 6, 0};
  registry.root.Write("data/SHFE/day/c1000.day", days);
  Settings().maxDataRecords = kBars + 1000;
  const int week = AttachDataAgent(STKPTR(0, 0, 0), kSeriesWeekBars, 1, 1, kSubscriberWindow);
  std::int64_t bars = 0;
  for (auto _ : state) {
    if (!CDataAgent::BuildBars(week, true, 0)) state.SkipWithError("build failed");
    bars += kBars;
  }
  state.SetItemsProcessed(bars);
  Settings().maxDataRecords = 15000;
}
BENCHMARK(BM_BuildWeekBars);

// 256 instruments, each with a tick series, a minute series and a 5-minute chart on it.
void BM_FeedDataAgents(benchmark::State& state) {
  constexpr int kInstruments = 256;
  BenchRegistry registry(kInstruments);
  for (int i = 0; i < kInstruments; ++i) {
    STKPTR stock(0, 0, static_cast<std::uint16_t>(i));
    AttachDataAgent(stock, kSeriesTicks, 0, 1, kSubscriberWindow);
    AttachDataAgent(stock, kSeriesMinuteBars, 5, 1, kSubscriberWindow);
  }
  TMarketData* store = GetMarket(0);
  std::int64_t quotes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kInstruments; ++i) {
      RealQuote& q = store->quotes[i];
      q.last = 5000 + static_cast<std::uint32_t>(quotes % 7);
      q.lastVolume = 1;
      q.volume += 1;
      q.amount = 100;
      FeedDataAgents(STKPTR(0, 0, static_cast<std::uint16_t>(i)), q, kQuoteNewTrade | kQuoteAtAsk);
      ++quotes;
    }
  }
  state.SetItemsProcessed(quotes);
}
BENCHMARK(BM_FeedDataAgents);

}  // namespace
