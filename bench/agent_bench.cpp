// Data series: bar building (one-minute bars into 5- and 60-minute bars, a day file of
// 15,000 bars into weeks) as bars per second, and live quotes fed to 256 subscribed
// instruments as quotes per second, with tick series of 1,000, 10,000 and 100,000 ticks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/bar_builder.h"
#include "analysis/core/date_util.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_feed.h"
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

// A registry of one futures market of n instruments, loaded from its files, and the series
// of a context of its own.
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
    context.Get().Feed().clock = root.Clock();
    io = std::make_unique<TDataIO>(context.Get(), 0);
  }
  ~BenchRegistry() {
    Agents().FreeAll();
    io.reset();
  }
  DataAgentTable& Agents() { return context.Get().Agents(); }
  ScopedContext<AppContext> context;   // first: the series live in it
  zenbench::BenchRoot root{"agents"};
  std::unique_ptr<TDataIO> io;
};

void BM_BuildWeekBars(benchmark::State& state) {
  BenchRegistry registry(1);
  std::vector<BarRecord> days(kBars);
  PackedTime day = MakePackedTime(1960, 1, 1);
  for (int i = 0; i < kBars; ++i, PackedTimeNextDay(&day)) days[i] = BarRecord{day, 100, 99, 101, 98, 5, 6, 0};
  registry.root.Write("data/SHFE/day/c1000.day", days);
  registry.context.Get().Settings().maxDataRecords = kBars + 1000;
  const int week = registry.Agents().Attach(STKPTR(0, 0, 0), kSeriesWeekBars, 1, 1, kSubscriberWindow);
  std::int64_t bars = 0;
  for (auto _ : state) {
    if (!registry.Agents().BuildBars(week, true, 0)) state.SkipWithError("build failed");
    bars += kBars;
  }
  state.SetItemsProcessed(bars);
}
BENCHMARK(BM_BuildWeekBars);

// 256 instruments, each with a tick series of range(0) ticks from its tick file and a
// 5-minute bar series of range(0) / 10 bars from its bar file and the day's bars (built on
// the instrument's minute series). Each pass feeds every instrument one new trade: a tick
// appended, the current minute updated, the 5-minute bars rebuilt. Every 256 passes (timing
// paused) the tick series are reloaded back to the file's ticks, so they never reach the
// reload margin and each pass measures a live quote on series of about that length.
void BM_FeedDataAgents(benchmark::State& state) {
  constexpr int kInstruments = 256;
  constexpr int kPassesPerLoad = 256;
  const int ticks = static_cast<int>(state.range(0));
  BenchRegistry registry(kInstruments);
  // One tick file (cumulative volumes 1..ticks) linked under every instrument's name.
  std::vector<TickRecord> file(static_cast<std::size_t>(ticks));
  for (int i = 0; i < ticks; ++i) {
    const unsigned minute = 540 + static_cast<unsigned>(i * 60 / std::max(ticks, 1));
    file[i] = TickRecord{WithPackedHour(MakePackedTime(2012, 3, 5), minute / 60) | (minute % 60),
                         5000u + static_cast<std::uint32_t>(i % 7), static_cast<float>(i + 1), 100, 2, {}};
  }
  registry.root.Write("data/SHFE/tick/c1000.tik", file);
  const std::string first = registry.root.Root() + "data/SHFE/tick/c1000.tik";
  // Written "today" (2012-03-05 09:30 market time), so the freshness check keeps it.
  plat::SetFileModifiedTime(first, zenbench::UnixOf(2012, 3, 5, 1, 30));
  // One 5-minute bar file likewise: 45 bars a weekday, ending on the Friday before.
  std::vector<BarRecord> history(static_cast<std::size_t>(ticks / 10));
  PackedTime day = MakePackedTime(2012, 3, 2);
  for (int k = static_cast<int>(history.size()) - 1; k >= 0; --k) {
    const int slot = 44 - (static_cast<int>(history.size()) - 1 - k) % 45;
    if (slot == 44 && k != static_cast<int>(history.size()) - 1) {
      do {
        PackedTimePrevDay(&day);
      } while (WeekdayOfDate(day) == 0 || WeekdayOfDate(day) == 6);
    }
    const unsigned minute = 545 + static_cast<unsigned>(slot) * 5;
    history[static_cast<std::size_t>(k)] =
        BarRecord{WithPackedHour(day, minute / 60) | (minute % 60), 5000, 4990, 5010, 4980, 30, 900, 0};
  }
  registry.root.Write("data/SHFE/min/c1000.min", history);
  const std::string bars = registry.root.Root() + "data/SHFE/min/c1000.min";
  for (int i = 1; i < kInstruments; ++i) {
    std::error_code ignored;
    const std::string code = "c" + std::to_string(1000 + i);
    std::filesystem::create_hard_link(first, registry.root.Root() + "data/SHFE/tick/" + code + ".tik", ignored);
    std::filesystem::create_hard_link(bars, registry.root.Root() + "data/SHFE/min/" + code + ".min", ignored);
  }

  TMarketData* store = registry.context.Get().Markets().GetMarket(0);
  std::vector<int> tickSeries, barSeries;
  for (int i = 0; i < kInstruments; ++i) {
    STKPTR stock(0, 0, static_cast<std::uint16_t>(i));
    store->quotes[i].volume = static_cast<float>(ticks);
    tickSeries.push_back(registry.Agents().Attach(stock, kSeriesTicks, 0, 1, kSubscriberWindow));
    barSeries.push_back(registry.Agents().Attach(stock, kSeriesMinuteBars, 5, 1, kSubscriberWindow));
  }
  auto reload = [&] {
    for (int i = 0; i < kInstruments; ++i) {
      store->quotes[i].volume = static_cast<float>(ticks);   // the live trades are dropped again
      registry.Agents().Refresh(tickSeries[static_cast<std::size_t>(i)]);
    }
  };
  reload();
  if (registry.Agents().At(tickSeries[0])->count != ticks) state.SkipWithError("tick series not loaded");
  if (registry.Agents().At(barSeries[0])->historyCount != ticks / 10) state.SkipWithError("bar series not loaded");

  std::int64_t quotes = 0;
  int passes = 0;
  for (auto _ : state) {
    if (++passes == kPassesPerLoad) {
      state.PauseTiming();
      reload();
      passes = 0;
      state.ResumeTiming();
    }
    for (int i = 0; i < kInstruments; ++i) {
      RealQuote& q = store->quotes[i];
      q.last = 5000 + static_cast<std::uint32_t>(quotes % 7);
      q.lastVolume = 1;
      q.volume += 1;
      q.amount = 100;
      registry.Agents().Feed(STKPTR(0, 0, static_cast<std::uint16_t>(i)), q, kQuoteNewTrade | kQuoteAtAsk);
      ++quotes;
    }
  }
  state.SetItemsProcessed(quotes);
  state.counters["ticks"] = static_cast<double>(registry.Agents().At(tickSeries[0])->count);
  state.counters["bars"] = static_cast<double>(registry.Agents().At(barSeries[0])->count);
}
BENCHMARK(BM_FeedDataAgents)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
