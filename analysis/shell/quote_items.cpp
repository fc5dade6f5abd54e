/*
 * Turns one instrument's quote, static record, book and price history into the number behind a
 * column item. GetQuoteItemValue checks the store and the index, gathers the records into an
 * ItemSource and settles the zero cases shared by several items. It then offers the item to
 * QuoteFieldItem, StaticItem and BookItem in that order: the first two answer -1 for an item that
 * is not theirs, and the last ends the search with 0. The zero cases must come first, because the
 * percentage formulas divide by the previous close without checking it.
 */
#include "analysis/shell/quote_items.h"

#include <cstring>

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"

namespace zenterm {

namespace {

// In these market types q.amount is read as the open interest: items 30 and 39 subtract the
// previous open interest from it.
bool OpenInterestMarket(const TMarketData& store) { return store.info.marketType == 2 || store.info.marketType == 7; }

}  // namespace

namespace {

// What the items of one instrument are read from.
struct ItemSource {
  STKPTR stock;
  const TMarketData& store;
  const RealQuote& q;
  const StaticInfo* info;
  const MarketGroupRecord* group;
  bool noBook;
  double divisor;
  // Stored prices are whole numbers scaled by the divisor: 12345 with divisor 100 gives 123.45.
  double Price(std::uint32_t p) const { return p / divisor; }
};

// Both prices become double before the subtraction, so a fall comes out negative: 990 against 1000
// gives -1. The caller must have ruled out a previous close of 0.
double ChangePercent(const RealQuote& r) {
  return (static_cast<double>(r.last) - static_cast<double>(r.previousClose)) * 100 / r.previousClose;
}

// The quote's own prices and counts (items 2-12, 21, 24, 27, 31); -1 when the item is not one.
int QuoteFieldItem(const ItemSource& s, int item, double* value) {
  const RealQuote& q = s.q;
  switch (item) {
    case 2: *value = s.Price(q.previousClose); return 1;
    case 3: *value = s.Price(q.open); return 1;
    case 4: *value = s.Price(q.high); return 1;
    case 5: *value = s.Price(q.low); return 1;
    // With no last price yet, the previous close stands in, so item 6 shows a level where items 10
    // and 11 have no value.
    case 6: *value = s.Price(q.last ? q.last : q.previousClose); return 1;
    case 7: *value = q.volume; return 1;
    case 8: *value = q.amount; return 1;
    case 10: *value = (static_cast<double>(q.last) - static_cast<double>(q.previousClose)) / s.divisor; return 1;
    case 11: *value = ChangePercent(q); return 1;
    // The day's range as a percentage of the previous close: high 1050, low 1000 and previous
    // close 1000 give 5.
    case 12: *value = (static_cast<double>(q.high) - static_cast<double>(q.low)) * 100 / q.previousClose; return 1;
    case 21: *value = q.speed; return 1;
    case 24: *value = q.lastVolume; return 1;
    case 27:
      if (q.settlement == 0) return 0;
      *value = s.Price(q.settlement);
      return 1;
    case 31:
      // The raw bytes are copied without conversion, so *value is no usable double afterwards; the
      // caller must copy the same bytes back out. The bytes behind them keep what they held.
      std::memcpy(value, &q.timeOfDay, sizeof q.timeOfDay);
      return 1;
    default:
      return -1;
  }
}

// Items from the static record: volume ratio, relative change, the trading levels (13-19).
int StaticItem(const ItemSource& s, int item, double* value) {
  const StaticInfo* info = s.info;
  switch (item) {
    case 13: {
      if (s.store.info.marketType == 2 || !info || !s.group) return 0;
      const float reference = info->previousOpenInterest;
      // A reference outside 0.01 to 100 million gives the neutral ratio 1. Otherwise the volume so
      // far is scaled to a full day: 240 day minutes, volume 5000, reference 10000 and offset 59
      // give 240 * 5000 / 10000 / 60 = 2. The offset counts from 0, hence the + 1.
      if (reference <= 0.01 || reference >= 100000000.0) {
        *value = 1.0;
      } else {
        *value = static_cast<double>(s.group->dayMinutes) * s.q.volume / reference / (s.group->currentOffset + 1);
      }
      return 1;
    }
    case 14: {
      // Entry 0 of the store's quotes is the yardstick: a change of 3% against its 1% gives 2.
      // When its previous close is 0 the item still counts as having a value, namely 0.
      const RealQuote& first = s.store.quotes[0];
      *value = first.previousClose == 0 ? 0 : ChangePercent(s.q) - ChangePercent(first);
      return 1;
    }
    case 15:
      if (!info || info->balanceLevel == 0) return 0;
      *value = s.Price(info->balanceLevel);
      return 1;
    case 16:
    case 17:
      // Side 0 has only the two long levels and any other side only the two short ones, so one
      // pair of items 16-19 is empty at a time.
      if (!info || info->side != 0) return 0;
      *value = s.Price(item == 16 ? info->longProfitLevel : info->longStopLevel);
      return 1;
    case 18:
    case 19:
      if (!info || info->side == 0) return 0;
      *value = s.Price(item == 18 ? info->shortCoverLevel : info->shortStopLevel);
      return 1;
    default:
      return -1;
  }
}

// Items from the book, the open interest and the price history (20, 25-30, 34-39).
int BookItem(const ItemSource& s, int item, double* value) {
  const RealQuote& q = s.q;
  const StaticInfo* info = s.info;
  switch (item) {
    case 20: {
      if (s.noBook) return 0;
      double bids = 0;
      double asks = 0;
      for (int i = 0; i < 5; ++i) {
        bids += q.bids[i].volume;
        asks += q.asks[i].volume;
      }
      // The balance runs from -100 (asks only) to 100 (bids only): 300 bid against 100 asked gives
      // 50. Checking the sum keeps an empty book from dividing by zero.
      if (bids + asks <= 0) return 0;
      *value = (bids - asks) * 100 / (bids + asks);
      return 1;
    }
    case 25:
    case 26: {
      const std::uint32_t p = item == 25 ? q.bids[0].price : q.asks[0].price;
      // The missing book suppresses the best prices only in markets 0 and 1; in other markets a
      // nonzero price is still given.
      if (p == 0 || (s.stock.market <= 1 && s.noBook)) return 0;
      *value = s.Price(p);
      return 1;
    }
    case 28:
    case 29:
      if (s.noBook) return 0;
      *value = item == 28 ? q.bids[0].volume : q.asks[0].volume;
      return 1;
    case 30:
      if (!OpenInterestMarket(s.store)) return 0;
      *value = info && info->loaded ? static_cast<double>(q.amount) - info->previousOpenInterest : 0;
      return 1;
    case 34:
    case 35:
    case 36:
    case 37:
    case 38: {
      // Items 34-38 map to lastPrices[0] to [4]. A store without history reads as price 0, which
      // means no value.
      const std::uint32_t p = s.store.history ? s.store.history[s.stock.index].lastPrices[item - 34] : 0;
      if (p == 0) return 0;
      *value = s.Price(p);
      return 1;
    }
    case 39:
      if (!OpenInterestMarket(s.store)) return 0;
      *value = 0;
      // Without a loaded record or a positive previous figure the item stays 0 but still counts as
      // present. 1100 against 1000 gives 10.
      if (info && info->loaded && info->previousOpenInterest > 0) {
        *value = (static_cast<double>(q.amount) - info->previousOpenInterest) * 100 / info->previousOpenInterest;
      }
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int GetQuoteItemValue(const TMarketData* store, STKPTR stock, int item, double* value) {
  if (!store || !store->quotes) return 0;
  // An index outside the tables names nothing: no value rather than a read past them.
  if (stock.index >= store->capacity) return 0;
  const RealQuote& q = store->quotes[stock.index];
  const NameTableEntry& entry = store->nameTable[stock.index];
  // A group number outside the table leaves group null: item 13 then has no value, and the book
  // counts as present.
  const MarketGroupRecord* group = entry.group < kMaxGroups ? &store->info.groups[entry.group] : nullptr;
  // A name entry without a divisor would turn every price into infinity.
  const ItemSource source{stock,
                          *store,
                          q,
                          store->staticInfo ? &store->staticInfo[stock.index] : nullptr,
                          group,
                          group && group->noBook != 0,
                          entry.priceDivisor ? static_cast<double>(entry.priceDivisor) : 1.0};

  // A last price of 0 would otherwise read as a fall of 100%. *value is left untouched here,
  // unlike in the next check.
  if (q.last == 0 && (item == 10 || item == 11)) return 0;
  if ((item == 11 || item == 12 || item == 14) && q.previousClose == 0) {
    *value = 0;
    return 0;
  }
  // Only -1 passes the item on; a 0 is final and means that the item is known but empty.
  if (const int got = QuoteFieldItem(source, item, value); got >= 0) return got;
  if (const int got = StaticItem(source, item, value); got >= 0) return got;
  return BookItem(source, item, value);
}

plat::COLORREF GetPriceColor(const UtilSettings& settings, std::int32_t reference, std::int32_t value) {
  const auto& colors = settings.colors;
  // A reference of 0 takes the unchanged colour without comparing. CompareColorIndex takes the
  // value first, the reverse of this function's own order.
  return colors[reference == 0 ? ColorIndex(colour::kUnchanged) : CompareColorIndex(value, reference)];
}

}  // namespace zenterm
