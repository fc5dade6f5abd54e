/*
 * Turns quotes and tick records into the rows, texts and colours of a quote sheet and a trade
 * list. For the sheet, LayoutQuoteSheet places rows that carry item types, and FormatPanelItem
 * gives the text and colour index for such a type from a PanelSource. For the list,
 * MakeTradeIncrements turns running totals into single trades, TradeCellText forms one cell and
 * DrawGridCellText fits a text into its rectangle. The functions keep no state between calls, so
 * whatever they need must be in their arguments.
 */
#include "analysis/charts/quote_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "analysis/charts/draw_view.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/dbf_table.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/antialias_wrapper.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/quote_items.h"
#include "analysis/shell/tooltip.h"
#include "platform/files.h"
#include "platform/gdi_handles.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

// These are detail-item ids, one higher than the item types FormatPanelItem takes: id 31 shows
// type 30, the fifth ask price. There is no closing 0, so the item count passed along must end the
// list.
const std::uint8_t kDefaultDetailItems[24] = {31, 30, 29, 28, 27, 17, 18, 19, 20, 21, 1, 2,
                                              3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14};

namespace {

// Colour indices of the program's rise/level/fall roles (COLOR19, COLOR20, COLOR21).
constexpr int kRise = 18;
constexpr int kLevel = 19;
constexpr int kFall = 20;
constexpr int kVolumeColour = 32;

constexpr const char* kCaptions[16] = {"最新", "均价", "涨跌", "昨收", "幅度", "开盘", "总手", "最高",
                                       "现手", "最低", "金额", "量比", "外盘", "内盘", "委比", "委差"};

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A raw price (or price difference) with the instrument's decimals.
std::string Decimal(const PanelSource& s, double raw) {
  // Limiting the decimals to one digit keeps the built format within its 8 bytes. A raw 12345 with
  // divisor 100 and 2 decimals gives "123.45".
  const int decimals = s.decimals < 0 ? 0 : (s.decimals > 9 ? 9 : s.decimals);
  char format[8];
  std::snprintf(format, sizeof format, "%%.%df", decimals);
  return Printf(format, raw / (s.priceDivisor ? s.priceDivisor : 1));
}

// A zero price prints "---".
std::string Price(const PanelSource& s, double raw) { return raw == 0 ? "---" : Decimal(s, raw); }

double Unit(const PanelSource& s) { return s.volumeUnit ? s.volumeUnit : 1; }

// The advance/decline counts the market index's quote carries in place of its first bid.
std::uint16_t QuoteWord(const RealQuote& q, std::size_t offset) {
  // Copying the bytes avoids reading the quote through a pointer of another type.
  std::uint16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&q) + offset, sizeof v);
  return v;
}

}  // namespace

// The futures captions match what FormatVolumeItem prints for types 10 and 11 in those markets, so
// the two must change together.
std::string_view PanelItemCaption(int index, int marketType) {
  if (index == 10 && IsFuturesMarket(marketType)) return "持仓";
  if (index == 3 && marketType == kMarketFutures) return "昨结";
  if (index == 11 && IsFuturesMarket(marketType)) return "仓差";
  if (index < 0 || index > 15) return {};
  return kCaptions[index];
}

int PanelItemGroup(int id) {
  if (id >= 27 && id <= 31) return 1;
  if (id >= 17 && id <= 21) return 2;
  if ((id >= 1 && id <= 12) || id == 15 || id == 16) return 3;
  if (id == 13 || id == 14) return 4;
  return 0;
}

// The result is on the displayed scale, last divided by divisor, not in raw units. Without a
// positive volume, amount and price it falls back to the last price.
double ScaledAveragePrice(float volume, float amount, std::uint32_t last, std::uint32_t divisor) {
  const double price = static_cast<double>(last) / (divisor ? divisor : 1);
  if (volume <= 0 || amount <= 0 || price <= 0) return price;
  // The amount is money and the volume may count lots: bring the quotient to the price's scale.
  double average = static_cast<double>(amount) / volume;
  // Powers of ten are removed or added until the average is within a factor of 5 of the last
  // price. With price 10, volume 5000 and amount 5050000, the quotient 1010 becomes 101 and then
  // 10.1. The range is wider than one step, so the second loop does not undo the first; eight
  // steps bound each loop.
  for (int i = 0; i < 8 && average > price * 5; ++i) average /= 10;
  for (int i = 0; i < 8 && average < price / 5; ++i) average *= 10;
  return average;
}

bool FullBook(int marketType, const RealQuote& q) {
  if (IsStockLikeMarket(marketType)) return true;
  if (marketType != kMarketFutures) return false;
  // Level 1 is left out of the test because it is shown with or without the full book.
  for (int i = 1; i < 5; ++i) {
    if (q.bids[i].price || q.bids[i].volume != 0 || q.asks[i].price || q.asks[i].volume != 0) return true;
  }
  return false;
}

namespace {

constexpr int kNotMine = -1;

int VersusClose(const PanelSource& s, double raw) { return CompareColorIndex(raw, s.quote.previousClose); }

// Items 0-5, 7 and 9: the prices and the change; kNotMine for the other types.
int FormatPriceItem(const PanelSource& s, int type, std::string& text) {
  const RealQuote& q = s.quote;
  const double close = q.previousClose;
  switch (type) {
    case 0:
      text = Price(s, q.last);
      return VersusClose(s, q.last);
    case 1: {
      if (q.last == 0) {
        text = "---";
        return kLevel;
      }
      double average = 0;
      if (IsStockLikeMarket(s.marketType)) {
        average = ScaledAveragePrice(q.volume, q.amount, q.last, s.priceDivisor);
      } else if (s.hasDetailSeries && s.volumeSum > 0) {
        // Without a detail series the average stays 0, which Price prints as dashes.
        average = static_cast<double>(s.turnoverSum) / s.volumeSum / (s.priceDivisor ? s.priceDivisor : 1);
      }
      // Both branches give a price on the displayed scale. It goes back to raw units because Price
      // divides again and the colour is judged against the raw previous close.
      const double raw = average * (s.priceDivisor ? s.priceDivisor : 1);
      text = Price(s, raw);
      return VersusClose(s, raw);
    }
    case 2:
      if (q.last == 0) {
        text = "---";
        return kLevel;
      }
      text = Decimal(s, static_cast<double>(q.last) - close);
      return VersusClose(s, q.last);
    case 3:
      text = Price(s, close);
      return kLevel;
    case 4:
      // The close is the divisor below, so it is tested before anything else. A last of 1050
      // against a close of 1000 gives "5.00%".
      if (q.previousClose == 0) {
        text = "---";
      } else if (q.last == 0) {
        text = "0.00%";
      } else {
        text = Printf("%.2f%%", (static_cast<double>(q.last) - close) * 100 / close);
      }
      return VersusClose(s, q.last);
    case 5:
      text = Price(s, q.open);
      return VersusClose(s, q.open);
    case 7:
      text = Price(s, q.high);
      return VersusClose(s, q.high);
    case 9:
      text = Price(s, q.low);
      return VersusClose(s, q.low);
    default:
      return kNotMine;
  }
}

// The five levels' volumes of each side; none for an index group.
void BookSums(const PanelSource& s, double& bids, double& asks) {
  bids = asks = 0;
  // An index quote can hold advance and decline counts where the first bid lies, so its book is
  // not summed as volumes.
  if (s.indexGroup) return;
  for (int i = 0; i < 5; ++i) {
    bids += s.quote.bids[i].volume;
    asks += s.quote.asks[i].volume;
  }
}

// Items 6, 8 and 10-15: volumes, the amount and the book's balance; kNotMine for the others.
int FormatVolumeItem(const PanelSource& s, int type, std::string& text) {
  const RealQuote& q = s.quote;
  double b = 0, a = 0;
  switch (type) {
    case 6:
      text = Printf("%.0f", q.volume / Unit(s));
      return kVolumeColour;
    case 8:
      text = Printf("%.0f", q.lastVolume / Unit(s));
      return kVolumeColour;
    case 10:
      // For futures the amount field is a count of open interest and is shown in trading units;
      // elsewhere it is money shown in ten thousands, so 1234567 prints "123.46".
      text = IsFuturesMarket(s.marketType) ? Printf("%.0f", q.amount / Unit(s)) : Printf("%.2f", q.amount * 0.0001);
      return kVolumeColour;
    case 11:
      if (IsFuturesMarket(s.marketType)) {
        text = s.hasItem30 ? Printf("%.0f", s.item30) : "---";
      } else {
        text = s.hasItem13 ? Printf("%.2f", s.item13) : "---";
      }
      return kLevel;
    case 12:
      text = s.hasDetailSeries && s.outerVolume > 0 ? Printf("%.0f", s.outerVolume / Unit(s)) : "---";
      return kRise;
    case 13:
      text = s.hasDetailSeries && s.innerVolume > 0 ? Printf("%.0f", s.innerVolume / Unit(s)) : "---";
      return kFall;
    case 14:
      BookSums(s, b, a);
      // The balance runs from -100% to +100%: bids of 300 against asks of 100 give "+50.00%". The
      // volume unit cancels out here, unlike in item 15. An empty book would divide by zero, hence
      // the dashes.
      text = b + a == 0 ? "---" : Printf("%+.2f%%", 100 * (b - a) / (b + a));
      return CompareColorIndex(b, a);
    case 15:
      BookSums(s, b, a);
      text = Printf("%.0f", (b - a) / Unit(s));
      return CompareColorIndex(b, a);
    default:
      return kNotMine;
  }
}

// Items 16-35: the book's five levels, bid prices, bid volumes, ask prices, ask volumes.
int FormatBookItem(const PanelSource& s, int type, std::string& text) {
  if (s.indexGroup) return kLevel;
  // The types form four blocks of five, so the remainder is the level. Type 33 gives 17 % 5 = 2,
  // the third level, and falls in the ask volume block.
  const int level = (type - 16) % 5;
  const bool ask = type >= 26;
  const bool volume = (type >= 21 && type <= 25) || type >= 31;
  const PriceLevel& l = ask ? s.quote.asks[level] : s.quote.bids[level];
  if (volume) {
    text = Printf("%.0f", l.volume / Unit(s));
    return kVolumeColour;
  }
  text = Price(s, l.price);
  return VersusClose(s, l.price);
}

// Items 36-38: a market index's rising, level and falling counts.
int FormatBreadthItem(const PanelSource& s, int type, std::string& text) {
  if (!s.marketIndex) return kLevel;
  // The offsets are bytes from the start of RealQuote, so they depend on its exact layout. The
  // level count is what remains: a total of 100 with 60 rising and 30 falling leaves 10.
  const int rising = QuoteWord(s.quote, 42);
  const int falling = QuoteWord(s.quote, 44);
  const int total = QuoteWord(s.quote, 40);
  const int value = type == 36 ? rising : (type == 38 ? falling : total - rising - falling);
  text = std::to_string(value);
  return type == 36 ? kRise : (type == 38 ? kFall : kLevel);
}

}  // namespace

int FormatPanelItem(const PanelSource& s, int type, std::string& text) {
  // Cleared first because the book and breadth formatters can return without writing any text.
  text.clear();
  if (type >= 0 && type <= 15) {
    const int colour = FormatPriceItem(s, type, text);
    // The price formatter declines the types it does not know, and those of 0 to 15 that remain
    // belong to the volume formatter. kNotMine is negative so that it cannot be mistaken for a
    // colour index.
    return colour != kNotMine ? colour : FormatVolumeItem(s, type, text);
  }
  if (type >= 16 && type <= 35) return FormatBookItem(s, type, text);
  if (type >= 36 && type <= 38) return FormatBreadthItem(s, type, text);
  return kLevel;
}

namespace {

// An index of a stock-like market: nine fixed rows.
void AppendIndexRows(std::vector<SheetRow>& rows, int& y, int rowHeight) {
  // The numbers are item types, not detail-item ids, so they are used without subtracting 1.
  static constexpr struct {
    const char* caption;
    int type;
  } kIndexRows[9] = {{"最新指数", 0}, {"指数涨跌", 2}, {"涨跌幅度", 4}, {"昨日收盘", 3}, {"今日开盘", 5},
                     {"今日最高", 7}, {"今日最低", 9}, {"总成交量", 6}, {"总成交额", 10}};
  for (const auto& r : kIndexRows) {
    SheetRow row;
    row.kind = SheetRow::kIndex;
    row.y = y;
    row.caption = r.caption;
    row.valueType = r.type;
    rows.push_back(row);
    y += rowHeight;
  }
}

// Does not move y; the caller adds the line's one pixel itself.
void AppendSeparator(std::vector<SheetRow>& rows, int y) {
  SheetRow line;
  line.kind = SheetRow::kSeparator;
  line.y = y;
  rows.push_back(line);
}

// A bid or ask level (ids 17-21, 27-31) on a row of its own.
SheetRow LevelRow(int id, int y, bool fullBook) {
  // Id 18 is bid level 2: price type 17, volume type 22, slot 6. Slots run down the screen in the
  // default order, asks 5 to 1 in 0 to 4 and bids 1 to 5 in 5 to 9. Without the full book the
  // captions carry no level number.
  static constexpr const char* kBidCaptions[5] = {"买一", "买二", "买三", "买四", "买五"};
  static constexpr const char* kAskCaptions[5] = {"卖一", "卖二", "卖三", "卖四", "卖五"};
  const bool bid = id >= 17 && id <= 21;
  const int level = bid ? id - 16 : id - 26;
  SheetRow row;
  row.kind = SheetRow::kLevel;
  row.y = y;
  row.caption = !fullBook ? (bid ? "买入" : "卖出") : (bid ? kBidCaptions[level - 1] : kAskCaptions[level - 1]);
  row.valueType = id - 1;
  row.volumeType = id + 4;
  row.levelSlot = bid ? 4 + level : 5 - level;
  return row;
}

// The chosen items: levels one a row, the others two a row, a line between groups.
void AppendItemRows(std::vector<SheetRow>& rows, int& y, const std::uint8_t* items, int itemCount, int marketType,
                    bool fullBook, int rowHeight) {
  int count = 0;
  while (count < itemCount && items[count] != 0) ++count;
  bool leftFilled = false;
  int previousGroup = -1;
  for (int i = 0; i < count; ++i) {
    const int id = items[i];
    const int group = PanelItemGroup(id);
    if (i > 0 && group != previousGroup) {
      // A left half leaves y on its own row for a partner to join. If the group changes first,
      // that row must be closed or the line would be drawn across it.
      if (leftFilled) {
        y += rowHeight;
        leftFilled = false;
      }
      AppendSeparator(rows, y);
      y += 1;
    }
    previousGroup = group;
    if ((id >= 17 && id <= 21) || (id >= 27 && id <= 31)) {
      const int level = id <= 21 ? id - 16 : id - 26;
      // Deeper levels are dropped without taking height when the full book is not shown.
      if (level >= 2 && !fullBook) continue;
      rows.push_back(LevelRow(id, y, fullBook));
      y += rowHeight;
      leftFilled = false;
      continue;
    }
    // Ids without a caption or value take no room.
    if (id < 1 || id > 16) continue;
    SheetRow row;
    row.kind = SheetRow::kHalf;
    row.y = y;
    row.caption = std::string(PanelItemCaption(id - 1, marketType));
    row.valueType = id - 1;
    // Left and right halves share one y, and y moves on after the right one. With rows of 20
    // starting at 0, three items land at 0, 0 and 20.
    row.right = leftFilled;
    rows.push_back(row);
    if (leftFilled) {
      y += rowHeight;
      leftFilled = false;
    } else if (i == count - 1) {
      // A last item without a partner still uses up its row, so the closing line falls below it.
      y += rowHeight;
    } else {
      leftFilled = true;
    }
  }
}

}  // namespace

// An index outside the stock-like markets still gets the chosen items. For index rows with a title
// of 20 and rows of 18, y runs from 25 to 187, where the closing line sits, and sheetHeight is
// 188.
std::vector<SheetRow> LayoutQuoteSheet(const std::uint8_t* items, int itemCount, int marketType, bool indexGroup,
                                       bool fullBook, int titleHeight, int rowHeight, int& sheetHeight) {
  std::vector<SheetRow> rows;
  int y = titleHeight + 5;
  if (indexGroup && IsStockLikeMarket(marketType)) {
    AppendIndexRows(rows, y, rowHeight);
  } else {
    AppendItemRows(rows, y, items, itemCount, marketType, fullBook, rowHeight);
  }
  AppendSeparator(rows, y);
  sheetHeight = y + 1;
  return rows;
}

// The order of the tests matters: k = 0 comes before k = v, so no change and no volume is a swap,
// not a double open. After that the sign decides: k = -3 with v = 5 from a buyer is a short being
// closed.
std::string_view TradeNature(int k, int v, int direction) {
  const bool buyer = direction == 0;
  if (k == 0) return buyer ? "多换" : "空换";
  if (k == v) return "双开";
  if (k == -v) return "双平";
  if (k < 0) return buyer ? "空平" : "多平";
  return buyer ? "多开" : "空开";
}

// The largest step is tried first: 123456789 prints "1.23亿". Negative values fall through to plain
// decimals.
std::string FormatIndexAmount(double value) {
  if (value >= 1e12) return Printf("%.2f万亿", value * 1e-12);
  if (value >= 1e8) return Printf("%.2f亿", value * 1e-8);
  if (value >= 10000) return Printf("%.2f万", value * 0.0001);
  return Printf("%.2f", value);
}

std::string_view DrawGridCellText(plat::HDC dc, const plat::RECT& cell, std::string_view text, int alignment) {
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, text, size);
  const int width = cell.right - cell.left;
  int offset;
  if (alignment == 0) {
    offset = (width - size.cx) / 2;
  } else if (alignment == 2) {
    offset = width - 1 - size.cx;
  } else {
    offset = 5;
  }
  // A negative offset would start the text left of the cell, where a number could lose digits and
  // be misread, so stars replace it.
  if (offset < 0) text = "***";
  const int x = offset < 0 ? cell.left : cell.left + offset;
  plat::SIZE shown = size;
  // The stars are measured again because the vertical centring uses the height of the text really
  // drawn.
  if (offset < 0) plat::GetTextExtentPoint32(dc, text, shown);
  const int y = cell.top + (cell.bottom - cell.top - shown.cy) / 2;
  plat::TextOut(dc, x, y, text);
  return text;
}

int MakeTradeIncrements(int marketType, const void* source, int count, void* target) {
  if (count < 1) return 0;
  constexpr std::size_t kRecord = 28;
  auto* out = static_cast<std::uint8_t*>(target);
  const auto* in = static_cast<const std::uint8_t*>(source);
  // The target is cleared before the source is read, so the two must not overlap. The first 16
  // bytes of each record are then copied and the other 12 stay zero.
  std::memset(out, 0, kRecord * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) std::memcpy(out + kRecord * i, in + kRecord * i, 16);
  const bool amounts = IsStockLikeMarket(marketType);
  auto field = [&](int i, std::size_t at) { return reinterpret_cast<float*>(out + kRecord * i + at); };
  // Runs from the last record back so that the record before still holds its running total.
  // Volumes 10, 15, 22 become 10, 5, 7; going forward, the last would become 22 - 5 = 17. Record 0
  // has nothing before it and keeps its value.
  for (int i = count - 1; i >= 1; --i) {
    float now, before;
    std::memcpy(&now, field(i, 4), 4);
    std::memcpy(&before, field(i - 1, 4), 4);
    now -= before;
    std::memcpy(field(i, 4), &now, 4);
    if (amounts) {
      std::memcpy(&now, field(i, 8), 4);
      std::memcpy(&before, field(i - 1, 8), 4);
      now -= before;
      std::memcpy(field(i, 8), &now, 4);
    }
  }
  return count;
}


TradeCell TradeCellText(const UtilSettings& settings, const TradeListContext& c, const TickRecord* records, int count, int index, int col) {
  TradeCell cell;
  // A missing list or an index out of range gives a blank cell, so the code below may read the
  // record freely.
  if (!records || index < 0 || index >= count) return cell;
  const TickRecord& r = records[index];
  const auto& colours = settings.colors;
  const plat::COLORREF direction = r.direction == 0 ? colours[18] : (r.direction == 1 ? colours[20] : colours[19]);
  char text[64];
  switch (col) {
    case 0: {
      // The zone shift changes the hour alone; the minutes are printed as recorded.
      int hour = static_cast<int>(PackedHour(r.time));
      ShiftZoneHour(settings.timeZones, c.market, c.group, hour);
      std::snprintf(text, sizeof text, "%02d:%02d", hour, static_cast<int>(PackedMinute(r.time)));
      cell.colour = colours[30];
      break;
    }
    case 1: {
      char format[8];
      std::snprintf(format, sizeof format, "%%.%df", std::clamp(c.decimals, 0, 9));
      std::snprintf(text, sizeof text, format, static_cast<double>(r.price) / (c.priceDivisor ? c.priceDivisor : 1));
      cell.colour =
          GetPriceColor(settings, static_cast<std::int32_t>(c.previousClose), static_cast<std::int32_t>(r.price));
      break;
    }
    case 2:
      if (c.indexGroup) {
        // The amounts here are running totals, so a trade's own amount is the difference from the
        // record before. 1500000 after 1200000 shows "30.00万", and a total that falls shows as 0.
        double amount = index > 0 ? static_cast<double>(r.amount) - records[index - 1].amount : r.amount;
        cell.text = FormatIndexAmount(amount > 0 ? amount : 0);
        cell.colour = colours[32];
        return cell;
      }
      // volumeUnit is divided by as it stands, so the caller must supply a non-zero value.
      std::snprintf(text, sizeof text, "%.0f", r.volume / c.volumeUnit);
      cell.colour = direction;
      break;
    case 3:
    case 4: {
      // Market type 7 also counts as futures for the sheet, but these two columns stay blank for
      // it.
      if (c.marketType != kMarketFutures) return cell;
      double change = 0;
      if (index > 0) {
        // For futures the amount is the open interest after the trade. The first trade needs the
        // previous day's figure from the static record; until that is loaded the change stays 0,
        // printing "+0" in column 3 and a swap in column 4. usedStatic tells the caller that the
        // cell rests on that record.
        change = static_cast<double>(r.amount) - records[index - 1].amount;
      } else if (c.staticLoaded) {
        change = static_cast<double>(r.amount) - c.previousOpenInterest;
        cell.usedStatic = true;
      }
      if (col == 4) {
        cell.text = TradeNature(static_cast<int>(change), static_cast<int>(r.volume / c.volumeUnit), r.direction);
        cell.colour = direction;
        return cell;
      }
      std::snprintf(text, sizeof text, "%+.0f", change);
      cell.colour = colours[32];
      break;
    }
    default:
      return cell;
  }
  cell.text = text;
  return cell;
}

}  // namespace zenterm
