#include "analysis/shell/quote_items.h"

#include <cstring>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"

namespace zenterm {

namespace {

bool OpenInterestMarket(const TMarketData& store) { return store.info.marketType == 2 || store.info.marketType == 7; }

}  // namespace

int GetQuoteItemValue(STKPTR stock, int item, double* value) {
  const TMarketData* store = GetMarket(stock.market);
  if (!store || !store->quotes) return 0;
  // An index outside the tables names nothing: no value rather than a read past them.
  if (stock.index >= store->capacity) return 0;
  const RealQuote& q = store->quotes[stock.index];
  const NameTableEntry& entry = store->nameTable[stock.index];
  const StaticInfo* info = store->staticInfo ? &store->staticInfo[stock.index] : nullptr;
  const MarketGroupRecord* group = entry.group < kMaxGroups ? &store->info.groups[entry.group] : nullptr;
  const bool noBook = group && group->noBook != 0;
  // A name entry without a divisor would turn every price into infinity.
  const double divisor = entry.priceDivisor ? entry.priceDivisor : 1;
  auto price = [&](std::uint32_t p) { return p / divisor; };
  auto change = [](const RealQuote& r) {
    return (static_cast<double>(r.last) - static_cast<double>(r.previousClose)) * 100 / r.previousClose;
  };

  if (q.last == 0 && (item == 10 || item == 11)) return 0;
  if ((item == 11 || item == 12 || item == 14) && q.previousClose == 0) {
    *value = 0;
    return 0;
  }

  switch (item) {
    case 2: *value = price(q.previousClose); return 1;
    case 3: *value = price(q.open); return 1;
    case 4: *value = price(q.high); return 1;
    case 5: *value = price(q.low); return 1;
    case 6: *value = price(q.last ? q.last : q.previousClose); return 1;
    case 7: *value = q.volume; return 1;
    case 8: *value = q.amount; return 1;
    case 10: *value = (static_cast<double>(q.last) - static_cast<double>(q.previousClose)) / divisor; return 1;
    case 11: *value = change(q); return 1;
    case 12: *value = (static_cast<double>(q.high) - static_cast<double>(q.low)) * 100 / q.previousClose; return 1;
    case 13: {
      if (store->info.marketType == 2 || !info || !group) return 0;
      const float reference = info->previousOpenInterest;
      if (reference <= 0.01 || reference >= 100000000.0) {
        *value = 1.0;
      } else {
        *value = static_cast<double>(group->dayMinutes) * q.volume / reference / (group->currentOffset + 1);
      }
      return 1;
    }
    case 14: {
      const RealQuote& first = store->quotes[0];
      *value = first.previousClose == 0 ? 0 : change(q) - change(first);
      return 1;
    }
    case 15:
      if (!info || info->balanceLevel == 0) return 0;
      *value = price(info->balanceLevel);
      return 1;
    case 16:
    case 17:
      if (!info || info->side != 0) return 0;
      *value = price(item == 16 ? info->longProfitLevel : info->longStopLevel);
      return 1;
    case 18:
    case 19:
      if (!info || info->side == 0) return 0;
      *value = price(item == 18 ? info->shortCoverLevel : info->shortStopLevel);
      return 1;
    case 20: {
      if (noBook) return 0;
      double bids = 0;
      double asks = 0;
      for (int i = 0; i < 5; ++i) {
        bids += q.bids[i].volume;
        asks += q.asks[i].volume;
      }
      if (bids + asks <= 0) return 0;
      *value = (bids - asks) * 100 / (bids + asks);
      return 1;
    }
    case 21: *value = q.speed; return 1;
    case 24: *value = q.lastVolume; return 1;
    case 25:
    case 26: {
      const std::uint32_t p = item == 25 ? q.bids[0].price : q.asks[0].price;
      if (p == 0 || (stock.market <= 1 && noBook)) return 0;
      *value = price(p);
      return 1;
    }
    case 27:
      if (q.settlement == 0) return 0;
      *value = price(q.settlement);
      return 1;
    case 28:
    case 29:
      if (noBook) return 0;
      *value = item == 28 ? q.bids[0].volume : q.asks[0].volume;
      return 1;
    case 30:
      if (!OpenInterestMarket(*store)) return 0;
      *value = info && info->loaded ? static_cast<double>(q.amount) - info->previousOpenInterest : 0;
      return 1;
    case 31:
      std::memcpy(value, &q.timeOfDay, sizeof q.timeOfDay);
      return 1;
    case 34:
    case 35:
    case 36:
    case 37:
    case 38: {
      const std::uint32_t p = store->history ? store->history[stock.index].lastPrices[item - 34] : 0;
      if (p == 0) return 0;
      *value = price(p);
      return 1;
    }
    case 39:
      if (!OpenInterestMarket(*store)) return 0;
      *value = 0;
      if (info && info->loaded && info->previousOpenInterest > 0) {
        *value = (static_cast<double>(q.amount) - info->previousOpenInterest) * 100 / info->previousOpenInterest;
      }
      return 1;
    default:
      return 0;
  }
}

plat::COLORREF GetPriceColor(std::int32_t reference, std::int32_t value) {
  const auto& colors = Settings().colors;
  return colors[reference == 0 ? ColorIndex(colour::kUnchanged) : CompareColorIndex(value, reference)];
}

}  // namespace zenterm
