// Live quotes into the data series: a new trade appended to tick series, the current minute
// of the minute series updated, then the subscribers and the bar series built on them told.
#include <algorithm>

#include "analysis/core/data_agent_detail.h"
#include "analysis/core/info_requests.h"

namespace zenterm {
namespace {

using agent_detail::CountsEveryPriceChange;
using agent_detail::StoreOf;

constexpr int kReloadMargin = 64;

// Adds a trade's volume by its direction (a neutral trade half to each side) and, outside
// stock-like markets, to the turnover sums.
void AddTradeSums(CDataAgent& s, const TMarketData& store, std::uint32_t price, float volume, std::uint8_t direction) {
  if (direction == 0) {
    s.buyVolume += volume;
  } else if (direction == 1) {
    s.sellVolume += volume;
  } else {
    s.buyVolume += volume / 2;
    s.sellVolume += volume / 2;
  }
  if (!store.IsStockLike()) {
    s.turnoverSum += static_cast<float>(price) * volume;
    s.volumeSum += volume;
  }
}

std::uint8_t DirectionOf(std::uint32_t flags) {
  if (flags & kQuoteAtAsk) return 0;
  if (flags & kQuoteAtBid) return 1;
  return 2;
}

bool FeedTicks(DataAgentTable& table, int index, const RealQuote& q, std::uint32_t flags) {
  CDataAgent& s = *table.At(index);
  int group = 0;
  TMarketData* store = StoreOf(table, s, group);
  if (!store || !store->IsInTradingDay(group)) return false;
  if (!(flags & kQuoteNewTrade) || !s.records || s.count >= s.Capacity()) return false;
  auto* ticks = static_cast<TickRecord*>(s.records);
  const TickRecord* last = s.count > 0 ? &ticks[s.count - 1] : nullptr;
  if (last && last->volume >= q.volume && !CountsEveryPriceChange(*store, group)) return false;

  TickRecord t{};
  t.time = store->marketClock;
  t.price = q.last;
  t.volume = q.lastVolume;
  t.amount = q.amount;
  t.direction = 2;
  if (store->IsFutures() && last && q.amount - last->amount > q.lastVolume) {
    // Open interest moved by more than the trade: trades were missed, fetch the file again.
    t.volume = q.amount - last->amount;
    if (IInfoRequests* client = table.infoClient.get()) {
      if (s.kind == kSeriesTicks) {
        client->RequestTicks(s.stock.market, s.stock.index, s.requesterId);
      } else {
        client->RequestRecentTicks(s.stock.market, s.stock.index, kRecentTicksShown, s.requesterId);
      }
    }
  }
  if (last && t.volume > 0) {
    t.direction = DirectionOf(flags);
    if (s.kind == kSeriesTicks) AddTradeSums(s, *store, t.price, t.volume, t.direction);
  }
  ticks[s.count++] = t;
  ++s.parameter;
  if (s.count >= s.Capacity() - kReloadMargin) agent_detail::LoadTickSeries(table, index, true);
  return true;
}

// Brings minute record e up to the quote.
void UpdateMinute(MinuteRecord* m, int e, const RealQuote& q) {
  MinuteRecord& r = m[e];
  r.price = q.last;
  r.amount = q.amount;
  if (e >= 1 && r.turnover <= 0.000001f) r.turnover = m[e - 1].turnover;
  if (e == 0 || q.volume >= m[e - 1].volume) {
    r.turnover += (q.volume - r.volume) * static_cast<float>(q.last);
    r.volume = q.volume;
  } else if (e == 1) {
    r.volume = m[0].volume;
    r.turnover = m[0].turnover;
  } else if (q.volume >= m[e - 2].volume) {
    // The previous minute had taken volume that belongs to this one.
    m[e - 1].volume = m[e - 2].volume;
    m[e - 1].turnover = m[e - 2].turnover;
    r.turnover = (q.volume - m[e - 2].volume) * static_cast<float>(q.last) + m[e - 2].turnover;
    r.volume = q.volume;
  }
  r.high = std::max(r.high, q.last);
  r.low = std::min(r.low, q.last);
}

bool FeedMinutes(DataAgentTable& table, int index, const RealQuote& q, std::uint32_t flags) {
  CDataAgent& s = *table.At(index);
  int group = 0;
  TMarketData* store = StoreOf(table, s, group);
  if (!store || !store->IsInTradingDay(group) || !(flags & kQuoteNewTrade) || !s.records) return false;
  auto* m = static_cast<MinuteRecord*>(s.records);
  const int c = s.count;
  if (c > 0 && m[c - 1].volume >= q.volume && !CountsEveryPriceChange(*store, group)) return false;
  const int e = agent_detail::CurrentMinuteRecord(*store, group);
  if (e >= s.Capacity() || c > e + 1) return false;

  const bool stockLike = store->IsStockLike();
  float change = 0;
  if (c == e + 1) {
    change = q.amount - m[e].amount;
  } else {
    // Minutes without trades up to the current one.
    const StaticInfo& info = store->staticInfo[s.stock.index];
    const std::uint32_t divisor = store->nameTable[s.stock.index].priceDivisor;   // packed field: copied
    const float priorOpenInterest = info.previousOpenInterest;
    for (int k = c; k < e; ++k) {
      MinuteRecord& r = m[k];
      r = MinuteRecord{};
      if (k == 0) {
        r.price = e == 1 && q.open != 0 ? q.open : (q.previousClose != 0 ? q.previousClose : divisor);
        r.amount = stockLike || !info.loaded ? 0 : priorOpenInterest;
      } else {
        r.price = m[k - 1].price;
        r.volume = m[k - 1].volume;
        r.turnover = m[k - 1].turnover;
        r.amount = stockLike ? 0 : m[k - 1].amount;
      }
      r.open = r.high = r.low = r.price;
    }
    MinuteRecord& r = m[e];
    r = MinuteRecord{};
    if (e > 0) {
      r.volume = m[e - 1].volume;
      r.turnover = m[e - 1].turnover;
      change = q.amount - m[e - 1].amount;
    }
    r.open = r.high = r.low = q.last;
    s.count = e + 1;
  }
  UpdateMinute(m, e, q);

  if (store->IsFutures() && e >= 1 && change > q.lastVolume) {
    if (IInfoRequests* client = table.infoClient.get()) client->RequestMinutes(s.stock.market, s.stock.index, s.requesterId);
  }
  if (q.lastVolume > 0) AddTradeSums(s, *store, q.last, q.lastVolume, DirectionOf(flags));
  if (s.count >= s.Capacity() - kReloadMargin) agent_detail::LoadMinuteSeries(table, index, true);
  return true;
}

}  // namespace

void DataAgentTable::Feed(const STKPTR& stock, const RealQuote& quote, std::uint32_t changeFlags) {
  // Series attached by a handler during this pass load fresh and are not fed again. The
  // instrument's series are visited in index order, each looked up after the notices of the
  // one before (which may attach or detach series), as a scan of every index would meet them.
  const int n = Count();
  for (int i = agent_detail::NextSeriesOf(*this, stock, -1); i >= 0 && i < n;
       i = agent_detail::NextSeriesOf(*this, stock, i)) {
    const CDataAgent* s = At(i);
    if (!s->IsLive() || s->stock.market != stock.market || s->stock.index != stock.index) continue;
    bool changed = false;
    switch (s->kind) {
      case kSeriesTicks:
      case kSeriesRecentTicks: changed = FeedTicks(*this, i, quote, changeFlags); break;
      case kSeriesMinutes: changed = FeedMinutes(*this, i, quote, changeFlags); break;
      default: break;
    }
    if (!changed) continue;
    agent_detail::SendToWindows(*this, i, 0);
    agent_detail::NotifyDependents(*this, i, 0, true);
  }
}

}  // namespace zenterm
