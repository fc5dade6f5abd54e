// Loading of tick, recent-tick and minute series from the local files: prices of minutes
// and trades without one filled in, cumulative values kept non-decreasing, live trades that
// the file does not hold yet kept, and the day's buy, sell and turnover sums.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/core/data_agent_detail.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"

namespace zenterm::agent_detail {
namespace {

constexpr int kTickSlack = 516;
constexpr int kMinTickCapacity = 12800;

// Makes the series' buffer hold at least records of its record size.
bool Reserve(CDataAgent& s, int records) {
  std::size_t bytes = static_cast<std::size_t>(records) * static_cast<std::size_t>(s.recordSize);
  if (s.records && MemSize(s.records) >= bytes) return true;
  MemFree(s.records);
  s.records = MemAlloc(bytes);
  return s.records != nullptr;
}

void Widen(RealQuote& q, std::uint32_t high, std::uint32_t low) {
  if (high != 0 && q.high != 0 && high > q.high) q.high = high;
  if (low != 0 && q.low != 0 && low < q.low) q.low = low;
}

// The file's ticks made whole: a tick without a price takes the one before (the first, the
// previous close or the divisor); cumulative volumes (and a stock's amounts) never fall.
void FillTicks(TickRecord* ticks, int n, RealQuote& q, bool stockLike, std::uint32_t divisor) {
  for (int i = 0; i < n; ++i) {
    TickRecord& t = ticks[i];
    if (t.price != 0) {
      Widen(q, t.price, t.price);
    } else {
      t.price = i > 0 ? ticks[i - 1].price : (q.previousClose != 0 ? q.previousClose : divisor);
    }
    if (i > 0) {
      t.volume = std::max(t.volume, ticks[i - 1].volume);
      if (stockLike) t.amount = std::max(t.amount, ticks[i - 1].amount);
    }
  }
}

// The newest kept live trades whose volumes fit into what the file lacks of the quote's
// volume, appended with cumulative volumes; n grows by those taken.
void PutBackLiveTrades(CDataAgent& s, TickRecord* ticks, int& n, const RealQuote& q,
                       const std::vector<TickRecord>& kept) {
  float cumulative = n > 0 ? ticks[n - 1].volume : 0.0f;
  if (q.last == 0 || cumulative >= q.volume || kept.empty()) return;
  const float missing = q.volume - cumulative;
  std::size_t first = kept.size();
  float sum = 0;
  while (first > 0 && sum + kept[first - 1].volume <= missing) sum += kept[--first].volume;
  const int room = s.Capacity();
  for (std::size_t k = first; k < kept.size() && n < room; ++k) {
    TickRecord t = kept[k];
    cumulative += t.volume;
    t.volume = cumulative;
    ticks[n++] = t;
    ++s.parameter;
  }
}

// The buying and selling volumes of all ticks (neutral ones half each) and, for futures with a
// volume, the sums for the average price.
void SumTickVolumes(CDataAgent& s, const TickRecord* ticks, int n, const RealQuote& q, bool stockLike) {
  float neutral = 0;
  for (int i = 0; i < n; ++i) {
    const TickRecord& t = ticks[i];
    if (t.direction == 0) {
      s.buyVolume += t.volume;
    } else if (t.direction == 1) {
      s.sellVolume += t.volume;
    } else {
      neutral += t.volume;
    }
    if (!stockLike && q.volume > 0) {
      s.turnoverSum += static_cast<float>(t.price) * t.volume;
      s.volumeSum += t.volume;
    }
  }
  s.buyVolume += neutral / 2;
  s.sellVolume += neutral / 2;
}

}  // namespace

bool LoadTickSeries(DataAgentTable& table, int index, bool askServer) {
  CDataAgent& s = *table.At(index);
  // Live trades appended since the last load: put back below when the file lacks them.
  std::vector<TickRecord> kept;
  if (s.records && s.parameter > 0 && s.count > 0) {
    const int k = std::min<int>(static_cast<int>(s.parameter), s.count);
    const auto* ticks = static_cast<const TickRecord*>(s.records);
    kept.assign(ticks + s.count - k, ticks + s.count);
  }
  s.parameter = 0;
  s.count = 0;
  s.buyVolume = s.sellVolume = s.turnoverSum = s.volumeSum = 0;

  const bool allTicks = s.kind == kSeriesTicks;
  const int capacity =
      allTicks ? std::max(table.markets.CountTicksOf(s.stock) + kTickSlack, kMinTickCapacity) : kRecentTicksCapacity;
  if (!Reserve(s, capacity)) return false;

  auto* ticks = static_cast<TickRecord*>(s.records);
  int n = 0;
  const std::uint32_t tag = askServer ? s.requesterId : 0;
  int result = allTicks ? table.markets.LoadTicks(ticks, s.stock, n, tag, table.infoClient.get())
                        : table.markets.LoadRecentTicks(ticks, s.stock, n, tag, table.infoClient.get());
  s.records = ticks;
  if (!result || !ticks) {
    s.count = 0;
    return false;
  }
  int group = 0;
  TMarketData* store = StoreOf(table, s, group);
  if (!store) return false;
  RealQuote& q = store->quotes[s.stock.index];
  const bool stockLike = store->IsStockLike();
  const std::uint32_t divisor = store->nameTable[s.stock.index].priceDivisor;   // packed field: copied
  FillTicks(ticks, n, q, stockLike, divisor);
  PutBackLiveTrades(s, ticks, n, q, kept);
  // Cumulative volumes to each tick's own.
  for (int i = n - 1; i > 0; --i) ticks[i].volume = std::max(0.0f, ticks[i].volume - ticks[i - 1].volume);
  if (allTicks) SumTickVolumes(s, ticks, n, q, stockLike);
  s.count = n;
  return true;
}

bool LoadMinuteSeries(DataAgentTable& table, int index, bool askServer) {
  CDataAgent& s = *table.At(index);
  s.count = 0;
  s.buyVolume = s.sellVolume = s.turnoverSum = s.volumeSum = 0;
  if (!Reserve(s, kMinuteCapacity)) return false;
  auto* m = static_cast<MinuteRecord*>(s.records);
  int n = 0;
  std::uint32_t reference = 0;
  float priorOpenInterest = 0;
  int result = table.markets.LoadMinutes(m, s.stock, n, s.buyVolume, s.sellVolume, reference, priorOpenInterest,
                                         askServer ? s.requesterId : 0, table.infoClient.get());
  s.records = m;
  if (!result || !m) return false;
  int group = 0;
  TMarketData* store = StoreOf(table, s, group);
  if (!store || n <= 0) return store != nullptr;

  n = std::min(n, CurrentMinuteRecord(*store, group) + 1);
  RealQuote& q = store->quotes[s.stock.index];
  const bool stockLike = store->IsStockLike();
  // Price of a first minute without trades: the open once trading began, else the reference.
  const bool opened = q.open != 0 && ((n >= 2 && m[1].volume > 0) || n == 1);
  const std::uint32_t firstPrice = opened ? q.open : reference;
  for (int i = 0; i < n; ++i) {
    MinuteRecord& r = m[i];
    const MinuteRecord* prev = i > 0 ? &m[i - 1] : nullptr;
    Widen(q, r.high, r.low);
    if (r.price == 0) {
      r.price = prev ? prev->price : firstPrice;
      r.open = r.high = r.low = r.price;
      r.volume = prev ? prev->volume : 0;
      r.turnover = prev ? prev->turnover : 0;
      r.amount = stockLike ? 0 : (prev ? prev->amount : priorOpenInterest);
    }
    if (r.open == 0) r.open = prev ? prev->price : firstPrice;
    if (r.low == 0) r.low = std::min(r.open, r.price);
    if (prev) {
      r.volume = std::max(r.volume, prev->volume);
      if (stockLike) r.amount = std::max(r.amount, prev->amount);
    }
    if (!std::isfinite(r.turnover)) {
      r.turnover = prev ? prev->turnover : 0;
    } else if (prev) {
      r.turnover = std::max(r.turnover, prev->turnover);
    }
  }
  if (!stockLike && q.volume > 0) {
    s.turnoverSum = m[n - 1].turnover;
    s.volumeSum = m[n - 1].volume;
  }
  s.count = n;
  return true;
}

}  // namespace zenterm::agent_detail
