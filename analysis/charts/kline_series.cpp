/*
 * Maps a chart period to its local bar file and gathers what a view needs around its data series:
 * the paths to delete for a reload, a typed span over stored bars, and the subscription keys. Each
 * function answers bad input with an empty or unchanged result.
 */
#include "analysis/charts/kline_series.h"

#include "analysis/charts/kline_period.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"

namespace zenterm {

// The count matters just for kCycleAnyMin, where the coarsest file that divides it is taken: 7
// gives min1, 15 gives min, 120 gives hour.
BarFileKind BarFileOf(int cycle, std::uint32_t count) {
  constexpr BarFileKind kMin1{"min1", ".m1"}, kMin5{"min", ".min"}, kHour{"hour", ".hr"}, kDay{"day", ".day"};
  switch (cycle) {
    case kCycle1Min:
    case kCycle3Min: return kMin1;
    case kCycleAnyMin: return count % 5 != 0 ? kMin1 : count % 60 != 0 ? kMin5 : kHour;
    case kCycle5Min:
    case kCycle15Min:
    case kCycle30Min: return kMin5;
    case kCycle60Min:
    case kCycle120Min:
    case kCycle240Min: return kHour;
    default: return kDay;
  }
}

bool IsIntradayCycle(int cycle) { return (cycle >= kCycle1Min && cycle <= kCycle60Min) || cycle == 13 || cycle == 14; }

std::vector<std::string> ReloadFiles(const MarketRegistry& markets, const STKPTR& stock, int cycle, std::uint32_t count,
                                     bool ticks) {
  std::vector<std::string> out;
  TMarketData* store = markets.GetMarket(stock.market);
  if (!store) return out;
  // InstrumentFile gives nothing for a folder or code that may not name a file.
  const BarFileKind bars = BarFileOf(cycle, count);
  // Without ticks the two tick entries are empty strings, which the test below drops like a
  // refused path.
  for (std::string path : {store->InstrumentFile(stock.index, bars.folder, bars.suffix),
                           ticks ? store->InstrumentFile(stock.index, "tick", ".trd") : std::string(),
                           ticks ? store->InstrumentFile(stock.index, "tick", ".nnt") : std::string()})
    if (!path.empty()) out.push_back(std::move(path));
  return out;
}

std::span<const BarRecord> SeriesBars(const DataAgentTable& table, int series) {
  const CDataAgent* agent = table.At(series);
  // The record size is checked before the cast below, as a series of other records would be
  // misread. The span borrows the agent's storage.
  if (!agent || agent->recordSize != static_cast<int>(sizeof(BarRecord))) return {};
  const void* items = nullptr;
  int count = 0;
  table.GetItems(series, items, count);
  if (!items || count <= 0) return {};
  return {static_cast<const BarRecord*>(items), static_cast<std::size_t>(count)};
}

void AddSubscriptionKey(EArray<STKMS>& list, const STKPTR& stock, const MarketRight& hasRight) {
  constexpr int kMaxKeys = 256;
  // The group serves the right check alone; the key holds just market and index.
  if (list.GetCount() >= kMaxKeys || !hasRight(stock.market, stock.group)) return;
  const STKMS key{stock.market, stock.index};
  for (int i = list.GetCount(); i-- > 0;)
    if (list.GetAt(i) == key) return;
  list.Add(key);
}

}  // namespace zenterm
