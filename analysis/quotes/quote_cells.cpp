/*
 * Turns a column id and an instrument into the text and colour of one grid cell. QuoteCellOf first
 * makes sure the market's tables can be indexed, then fetches the value through GetQuoteItemValue,
 * and a switch picks the format and colour for the id. Prices are coloured against the previous
 * close, signed percentages by their own sign, and the rest from fixed theme colours. Nothing is
 * kept between calls.
 */
#include "analysis/quotes/quote_cells.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "analysis/core/market_registry.h"
#include "analysis/core/quote_integer.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/quote_items.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kNone[] = "---";

// Colour numbers count from 1, so number 1 is colors[0] and 0 is not a valid argument.
plat::COLORREF Theme(const UtilSettings& settings, int number) { return settings.colors[number - 1]; }

// The format must take exactly one double. Output longer than 63 characters is cut by snprintf.
std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// The integer part of a value that may be past the integer range.
std::int32_t Whole(double v) {
  // The clamp happens in 64 bits before narrowing, so 3000000000 becomes 2147483647 instead of
  // wrapping to a negative number.
  const std::int64_t w = QuoteInteger(static_cast<float>(v));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
}

// Colour of a signed percentage: the rise or fall colour by its sign in hundredths.
plat::COLORREF SignColor(const UtilSettings& settings, double v) {
  // Reuses the price comparison by shifting both sides by 1000000: 1.25 is compared as 1000125 and
  // counts as a rise, -0.50 as 999950 and counts as a fall.
  return GetPriceColor(settings, 1000000, Whole(v * 100 + 1000000));
}

bool OpenInterestMarket(const TMarketData& store) { return store.info.marketType == 2 || store.info.marketType == 7; }

}  // namespace

// Tests the largest unit first, since a value past 1e12 would also pass the smaller limits.
// 12345678 gives 1234.57万.
std::string ScaledAmountText(double v) {
  if (v >= 1e12) return Format("%.2f万亿", v * 1e-12);
  if (v >= 1e8) return Format("%.2f亿", v * 1e-8);
  if (v >= 10000) return Format("%.2f万", v * 1e-4);
  return Format("%.2f", v);
}

QuoteCell QuoteCellOf(const UtilSettings& settings, const MarketRegistry& markets, const STKPTR& stock, int id, int rowNumber) {
  QuoteCell cell{kNone, Theme(settings, colour::kUnchanged)};
  // Answered before the lookups, so the row number shows even when the instrument has no quote.
  if (id == 0) return {std::to_string(rowNumber), Theme(settings, colour::kRowNumber)};
  const TMarketData* store = markets.GetMarket(stock.market);
  // Covers an unknown market, tables not yet present and an index past the end. It must stay ahead
  // of the array accesses below.
  if (!store || !store->quotes || !store->nameTable || stock.index >= store->instrumentCount) return cell;
  const NameTableEntry& entry = store->nameTable[stock.index];
  const RealQuote& q = store->quotes[stock.index];
  // A unit of 0 counts as 1 to keep the divisions defined. With a unit of 100, a volume of 12300
  // shows as 123.
  const double unit = entry.volumeUnit ? entry.volumeUnit : 1;
  char decimals[16];
  // Builds the price format from the instrument: 2 decimals give "%.2f".
  std::snprintf(decimals, sizeof decimals, "%%.%df", entry.decimals);
  const auto reference = static_cast<std::int32_t>(q.previousClose);
  // The rise, level or fall colour of a price against the previous close; 0 is level.
  const auto priceColor = [&](std::uint32_t p) { return GetPriceColor(settings, reference, std::int32_t(p)); };
  // Starts at 0 because several cases format v without looking at has.
  double v = 0;
  const bool has = GetQuoteItemValue(store, stock, id, &v) == 1;
  // For cases that rely on has: a missing value changes the text to "---" but keeps the column's
  // colour.
  const auto shown = [&](const char* format, plat::COLORREF color) -> QuoteCell {
    return has ? QuoteCell{Format(format, v), color} : QuoteCell{kNone, color};
  };

  switch (id) {
    case 1: return {plat::FieldToUtf8(entry.name, sizeof entry.name), Theme(settings, colour::kGridText)};
    case 9: return {plat::FieldToUtf8(entry.code, sizeof entry.code), Theme(settings, colour::kGridText)};
    // Ids 2 to 5 test the raw quote field, where 0 means no price yet, rather than has.
    case 2: return {q.previousClose ? Format(decimals, v) : kNone, Theme(settings, colour::kUnchanged)};
    case 3: return {q.open ? Format(decimals, v) : kNone, priceColor(q.open)};
    case 4: return {q.high ? Format(decimals, v) : kNone, priceColor(q.high)};
    case 5: return {q.low ? Format(decimals, v) : kNone, priceColor(q.low)};
    case 6: return {v != 0 ? Format(decimals, v) : kNone, priceColor(q.last)};
    case 7: return {Format("%.0f", v / unit), Theme(settings, colour::kVolumeText)};
    case 8:
      // For market types 2 and 7 this column is open interest, a count divided by the unit;
      // elsewhere it is money, scaled to 万 or 亿.
      if (OpenInterestMarket(*store)) return {Format("%.0f", v / unit), Theme(settings, colour::kAmount)};
      return {ScaledAmountText(v), Theme(settings, colour::kAmount)};
    case 10:
    // The change and its percentage take the colour of the last price, so both match the 最新
    // column.
    case 11: return shown(id == 10 ? decimals : "%.2f", priceColor(q.last));
    case 12:
    case 14:
    case 20:
    case 21: return shown("%+.2f", SignColor(settings, v));
    case 13: return shown("%.2f", Theme(settings, colour::kUnchanged));
    case 15: case 16: case 17: case 18: case 19:
      // Multiplying by 1000 brings v to the scale of previousClose, so 12.34 is compared as 12340.
      return shown(decimals, GetPriceColor(settings, reference, Whole(v * 1000)));
    case 24: return {Format("%.0f", v / unit), Theme(settings, colour::kLastVolume)};
    case 25: return shown(decimals, priceColor(q.bids[0].price));
    case 26: return shown(decimals, priceColor(q.asks[0].price));
    case 27: return shown(decimals, priceColor(q.settlement));
    case 28:
    case 29:
      return has ? QuoteCell{Format("%.0f", v / unit), Theme(settings, colour::kVolumeText)}
                 : QuoteCell{kNone, Theme(settings, colour::kVolumeText)};
    case 30:
      return {has ? Format("%.0f", v / unit) : kNone, Theme(settings, colour::kAmount)};
    case 31: {
      // The time is packed as hour from bit 12, minute in bits 6-11 and second in bits 0-5:
      // 14:30:05 is 14*4096 + 30*64 + 5 = 59269. Only the hour is moved to the display time zone.
      int hour = static_cast<int>((q.timeOfDay >> 12) & 0x1F);
      ShiftZoneHour(settings.timeZones, stock.market, entry.group, hour);
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, static_cast<int>((q.timeOfDay >> 6) & 0x3F),
                    static_cast<int>(q.timeOfDay & 0x3F));
      return {text, Theme(settings, colour::kRowNumber)};
    }
    case 32:
    case 33: {
      double left = 0, right = 0;
      const bool prices = id == 32;
      // The halves are fetched separately under the ids of the single columns, so one side can
      // show "-" beside a valid other side.
      const bool hasLeft = GetQuoteItemValue(store, stock, prices ? 25 : 28, &left) == 1;
      const bool hasRight = GetQuoteItemValue(store, stock, prices ? 26 : 29, &right) == 1;
      cell.pair = true;
      cell.text = hasLeft ? (prices ? Format(decimals, left) : Format("%.0f", left / unit)) : "-";
      cell.rightText = hasRight ? (prices ? Format(decimals, right) : Format("%.0f", right / unit)) : "-";
      cell.color = prices ? priceColor(q.bids[0].price) : Theme(settings, colour::kVolumeText);
      cell.rightColor = prices ? priceColor(q.asks[0].price) : Theme(settings, colour::kVolumeText);
      return cell;
    }
    case 34: case 35: case 36: case 37: case 38: {
      // Ids 34 to 38 map to lastPrices 0 to 4. Without history the price is 0, which takes the
      // level colour.
      const std::uint32_t p = store->history ? store->history[stock.index].lastPrices[id - 34] : 0;
      return shown(decimals, priceColor(p));
    }
    case 39: return shown("%.2f", Theme(settings, colour::kAmount));
    // Ids without a case, such as 22 and 23, keep the "---" cell.
    default: return cell;
  }
}

}  // namespace zenterm
