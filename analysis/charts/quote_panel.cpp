#include "analysis/charts/quote_panel.h"

#include <QAction>
#include <QMenu>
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

std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A raw price (or price difference) with the instrument's decimals.
std::string Decimal(const PanelSource& s, double raw) {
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
  std::uint16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&q) + offset, sizeof v);
  return v;
}

}  // namespace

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

double ScaledAveragePrice(float volume, float amount, std::uint32_t last, std::uint32_t divisor) {
  const double price = static_cast<double>(last) / (divisor ? divisor : 1);
  if (volume <= 0 || amount <= 0 || price <= 0) return price;
  // The amount is money and the volume may count lots: bring the quotient to the price's scale.
  double average = static_cast<double>(amount) / volume;
  for (int i = 0; i < 8 && average > price * 5; ++i) average /= 10;
  for (int i = 0; i < 8 && average < price / 5; ++i) average *= 10;
  return average;
}

bool FullBook(int marketType, const RealQuote& q) {
  if (IsStockLikeMarket(marketType)) return true;
  if (marketType != kMarketFutures) return false;
  for (int i = 1; i < 5; ++i) {
    if (q.bids[i].price || q.bids[i].volume != 0 || q.asks[i].price || q.asks[i].volume != 0) return true;
  }
  return false;
}

int FormatPanelItem(const PanelSource& s, int type, std::string& text) {
  text.clear();
  const RealQuote& q = s.quote;
  const double close = q.previousClose;
  auto versusClose = [&](double raw) { return CompareColorIndex(raw, close); };
  auto bookSums = [&](double& b, double& a) {
    b = a = 0;
    if (s.indexGroup) return;
    for (int i = 0; i < 5; ++i) {
      b += q.bids[i].volume;
      a += q.asks[i].volume;
    }
  };
  switch (type) {
    case 0:
      text = Price(s, q.last);
      return versusClose(q.last);
    case 1: {
      if (q.last == 0) {
        text = "---";
        return kLevel;
      }
      double average = 0;
      if (IsStockLikeMarket(s.marketType)) {
        average = ScaledAveragePrice(q.volume, q.amount, q.last, s.priceDivisor);
      } else if (s.hasDetailSeries && s.volumeSum > 0) {
        average = static_cast<double>(s.turnoverSum) / s.volumeSum / (s.priceDivisor ? s.priceDivisor : 1);
      }
      const double raw = average * (s.priceDivisor ? s.priceDivisor : 1);
      text = Price(s, raw);
      return versusClose(raw);
    }
    case 2:
      if (q.last == 0) {
        text = "---";
        return kLevel;
      }
      text = Decimal(s, static_cast<double>(q.last) - close);
      return versusClose(q.last);
    case 3:
      text = Price(s, close);
      return kLevel;
    case 4:
      if (q.previousClose == 0) {
        text = "---";
      } else if (q.last == 0) {
        text = "0.00%";
      } else {
        text = Printf("%.2f%%", (static_cast<double>(q.last) - close) * 100 / close);
      }
      return versusClose(q.last);
    case 5:
      text = Price(s, q.open);
      return versusClose(q.open);
    case 6:
      text = Printf("%.0f", q.volume / Unit(s));
      return kVolumeColour;
    case 7:
      text = Price(s, q.high);
      return versusClose(q.high);
    case 8:
      text = Printf("%.0f", q.lastVolume / Unit(s));
      return kVolumeColour;
    case 9:
      text = Price(s, q.low);
      return versusClose(q.low);
    case 10:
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
    case 14: {
      double b, a;
      bookSums(b, a);
      text = b + a == 0 ? "---" : Printf("%+.2f%%", 100 * (b - a) / (b + a));
      return CompareColorIndex(b, a);
    }
    case 15: {
      double b, a;
      bookSums(b, a);
      text = Printf("%.0f", (b - a) / Unit(s));
      return CompareColorIndex(b, a);
    }
    default:
      break;
  }
  if (type >= 16 && type <= 35) {
    if (s.indexGroup) return kLevel;
    const int level = (type - 16) % 5;
    const bool ask = type >= 26;
    const bool volume = (type >= 21 && type <= 25) || type >= 31;
    const PriceLevel& l = ask ? q.asks[level] : q.bids[level];
    if (volume) {
      text = Printf("%.0f", l.volume / Unit(s));
      return kVolumeColour;
    }
    text = Price(s, l.price);
    return versusClose(l.price);
  }
  if (type >= 36 && type <= 38) {
    if (!s.marketIndex) return kLevel;
    const int rising = QuoteWord(q, 42);
    const int falling = QuoteWord(q, 44);
    const int total = QuoteWord(q, 40);
    const int value = type == 36 ? rising : (type == 38 ? falling : total - rising - falling);
    text = std::to_string(value);
    return type == 36 ? kRise : (type == 38 ? kFall : kLevel);
  }
  return kLevel;
}

std::vector<SheetRow> LayoutQuoteSheet(const std::uint8_t* items, int itemCount, int marketType, bool indexGroup,
                                       bool fullBook, int titleHeight, int rowHeight, int& sheetHeight) {
  std::vector<SheetRow> rows;
  int y = titleHeight + 5;
  if (indexGroup && IsStockLikeMarket(marketType)) {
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
  } else {
    static constexpr const char* kBidCaptions[5] = {"买一", "买二", "买三", "买四", "买五"};
    static constexpr const char* kAskCaptions[5] = {"卖一", "卖二", "卖三", "卖四", "卖五"};
    int count = 0;
    while (count < itemCount && items[count] != 0) ++count;
    bool leftFilled = false;
    int previousGroup = -1;
    for (int i = 0; i < count; ++i) {
      const int id = items[i];
      const int group = PanelItemGroup(id);
      if (i > 0 && group != previousGroup) {
        if (leftFilled) {
          y += rowHeight;
          leftFilled = false;
        }
        SheetRow line;
        line.kind = SheetRow::kSeparator;
        line.y = y;
        rows.push_back(line);
        y += 1;
      }
      previousGroup = group;
      const bool bid = id >= 17 && id <= 21;
      const bool ask = id >= 27 && id <= 31;
      if (bid || ask) {
        const int level = bid ? id - 16 : id - 26;
        if (level >= 2 && !fullBook) continue;
        SheetRow row;
        row.kind = SheetRow::kLevel;
        row.y = y;
        row.caption = !fullBook ? (bid ? "买入" : "卖出") : (bid ? kBidCaptions[level - 1] : kAskCaptions[level - 1]);
        row.valueType = id - 1;
        row.volumeType = id + 4;
        row.levelSlot = bid ? 4 + level : 5 - level;
        rows.push_back(row);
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
      row.right = leftFilled;
      rows.push_back(row);
      if (leftFilled) {
        y += rowHeight;
        leftFilled = false;
      } else if (i == count - 1) {
        y += rowHeight;
      } else {
        leftFilled = true;
      }
    }
  }
  SheetRow last;
  last.kind = SheetRow::kSeparator;
  last.y = y;
  rows.push_back(last);
  sheetHeight = y + 1;
  return rows;
}

std::string_view TradeNature(int k, int v, int direction) {
  const bool buyer = direction == 0;
  if (k == 0) return buyer ? "多换" : "空换";
  if (k == v) return "双开";
  if (k == -v) return "双平";
  if (k < 0) return buyer ? "空平" : "多平";
  return buyer ? "多开" : "空开";
}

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
  if (offset < 0) text = "***";
  const int x = offset < 0 ? cell.left : cell.left + offset;
  plat::SIZE shown = size;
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
  std::memset(out, 0, kRecord * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) std::memcpy(out + kRecord * i, in + kRecord * i, 16);
  const bool amounts = IsStockLikeMarket(marketType);
  auto field = [&](int i, std::size_t at) { return reinterpret_cast<float*>(out + kRecord * i + at); };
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


TradeCell TradeCellText(const TradeListContext& c, const TickRecord* records, int count, int index, int col) {
  TradeCell cell;
  if (!records || index < 0 || index >= count) return cell;
  const TickRecord& r = records[index];
  const auto& colours = Settings().colors;
  const plat::COLORREF direction = r.direction == 0 ? colours[18] : (r.direction == 1 ? colours[20] : colours[19]);
  char text[64];
  switch (col) {
    case 0: {
      int hour = static_cast<int>(PackedHour(r.time));
      ShiftZoneHour(TimeZones(), c.market, c.group, hour);
      std::snprintf(text, sizeof text, "%02d:%02d", hour, static_cast<int>(PackedMinute(r.time)));
      cell.colour = colours[30];
      break;
    }
    case 1: {
      char format[8];
      std::snprintf(format, sizeof format, "%%.%df", std::clamp(c.decimals, 0, 9));
      std::snprintf(text, sizeof text, format, static_cast<double>(r.price) / (c.priceDivisor ? c.priceDivisor : 1));
      cell.colour = GetPriceColor(static_cast<std::int32_t>(c.previousClose), static_cast<std::int32_t>(r.price));
      break;
    }
    case 2:
      if (c.indexGroup) {
        double amount = index > 0 ? static_cast<double>(r.amount) - records[index - 1].amount : r.amount;
        cell.text = FormatIndexAmount(amount > 0 ? amount : 0);
        cell.colour = colours[32];
        return cell;
      }
      std::snprintf(text, sizeof text, "%.0f", r.volume / c.volumeUnit);
      cell.colour = direction;
      break;
    case 3:
    case 4: {
      if (c.marketType != kMarketFutures) return cell;
      double change = 0;
      if (index > 0) {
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

// ---- The panel of a chart view

namespace {

plat::COLORREF Colour(int n) { return Settings().colors[n - 1]; }

// The broker names, read on the first request to show a broker queue and kept for the process.
std::unique_ptr<TDbfTable>& BrokerTable() {
  static std::unique_ptr<TDbfTable> table;
  return table;
}

// Text drawing of the panel: one font and colour at a time on a transparent background.
struct PanelPen {
  plat::HDC dc;
  void Use(plat::HFONT font, plat::COLORREF colour) const {
    plat::SelectObject(dc, font);
    plat::SetTextColor(dc, colour);
  }
  plat::SIZE Size(std::string_view utf8) const {
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, utf8, size);
    return size;
  }
  void Left(int x, int rowTop, int rowHeight, std::string_view utf8) const {
    plat::TextOut(dc, x, rowTop + (rowHeight - Size(utf8).cy) / 2, utf8);
  }
  void Right(int right, int rowTop, int rowHeight, std::string_view utf8) const {
    const plat::SIZE size = Size(utf8);
    plat::TextOut(dc, right - size.cx, rowTop + (rowHeight - size.cy) / 2, utf8);
  }
};

}  // namespace

PanelInstrument LookUpInstrument(const STKPTR& stock) {
  PanelInstrument found;
  found.market = GetMarket(stock.market);
  if (!found.market || stock.IsEmpty()) return found;
  TMarketData& m = *found.market;
  if (m.nameTable && stock.index < m.instrumentCount && static_cast<std::uint32_t>(stock.index) < m.capacity) {
    found.index = stock.index;
    found.entry = &m.nameTable[stock.index];
    const int g = found.entry->group;
    if (g < m.info.groupCount && g < kMaxGroups) found.group = &m.info.groups[g];
  }
  return found;
}

PanelSource TDrawView::MakePanelSource() const {
  PanelSource s;
  const STKPTR stock = attributes.stock.Get();
  const PanelInstrument in = LookUpInstrument(stock);
  if (!in.entry) return s;
  s.marketType = in.MarketType();
  s.indexGroup = in.IndexGroup();
  s.marketIndex = in.index == 0;
  if (in.market->quotes) s.quote = in.market->quotes[in.index];
  s.priceDivisor = in.entry->priceDivisor ? in.entry->priceDivisor : 1;
  s.volumeUnit = in.entry->VolumeUnit();
  s.decimals = in.entry->decimals;
  if (const CDataAgent* series = MinuteSeries >= 0 ? DataAgentAt(MinuteSeries) : nullptr) {
    s.hasDetailSeries = true;
    s.outerVolume = series->buyVolume;
    s.innerVolume = series->sellVolume;
    s.turnoverSum = series->turnoverSum;
    s.volumeSum = series->volumeSum;
  }
  s.hasItem13 = GetQuoteItemValue(stock, 13, &s.item13) == 1;
  s.hasItem30 = GetQuoteItemValue(stock, 30, &s.item30) == 1;
  return s;
}

int TDrawView::FormatPanelItem(int type, std::string& text) const {
  return zenterm::FormatPanelItem(MakePanelSource(), type, text);
}

void TDrawView::PaintQuoteSheet() {
  if (!MsgPage) return;
  for (plat::RECT& r : levelRowRects) r = plat::RECT{};
  const int width = std::max(1, MsgPage->Width());
  const int height = std::max(1, MsgPage->Height());
  plat::HDC screen = plat::GetDC(MsgPage->Handle());
  if (!screen) return;
  // Composed off-screen and copied in one blit: the sheet repaints on every quote.
  plat::GdiHandle<plat::HDC> dc(plat::CreateCompatibleDC(screen));
  plat::GdiHandle<plat::HBITMAP> bitmap(plat::CreateCompatibleBitmap(screen, width, height));
  if (!dc || !bitmap) {
    plat::ReleaseDC(MsgPage->Handle(), screen);
    return;
  }
  plat::HBITMAP oldBitmap = plat::SelectObject(dc.get(), bitmap.get());
  plat::HFONT oldFont = plat::SelectObject(dc.get(), ViewFont(1));
  {
    plat::GdiHandle background(plat::CreateSolidBrush(Colour(colour::kBackground)));
    const plat::RECT all{0, 0, width, height};
    plat::FillRect(dc.get(), all, background.get());
  }
  const PanelSource source = MakePanelSource();
  const PanelInstrument in = LookUpInstrument(attributes.stock.Get());
  int needed = sheetHeight;
  if (in.entry) {
    const PanelPen pen{dc.get()};
    plat::SetBkMode(dc.get(), plat::TRANSPARENT);
    plat::GdiHandle linePen(plat::CreatePen(plat::PS_SOLID, 1, Colour(colour::kGrid)));
    plat::HPEN oldPen = plat::SelectObject(dc.get(), linePen.get());
    pen.Use(ViewFont(1), Colour(colour::kCaptionText));
    const int labelWidth = pen.Size("卖一").cx;
    const int labelHeight = pen.Size("0").cy;
    pen.Use(ViewFont(2), Colour(colour::kCaptionText));
    const int d = pen.Size("0").cx;
    const int rowHeight = std::max(labelHeight, static_cast<int>(pen.Size("0").cy)) + 4;
    // Title "name(code)" in GBK, as the name table holds it.
    const std::string title = plat::FieldToUtf8(in.entry->name, sizeof in.entry->name) + "(" +
                              plat::FieldToUtf8(in.entry->code, sizeof in.entry->code) + ")";
    const std::string titleGbk = plat::Utf8ToGbk(title);
    plat::SelectObject(dc.get(), ViewFont(0));
    plat::SetTextColor(dc.get(), Colour(colour::kNameText));
    plat::SIZE titleSize{};
    plat::GetTextExtentPoint32A(dc.get(), titleGbk.data(), static_cast<int>(titleGbk.size()), titleSize);
    TextOutAA(dc.get(), (width - titleSize.cx) / 2, 2, titleGbk.data(), static_cast<int>(titleGbk.size()));
    auto line = [&](int y) {
      plat::MoveToEx(dc.get(), 0, y, nullptr);
      plat::LineTo(dc.get(), width, y);
    };
    line(titleSize.cy + 4);
    const std::vector<SheetRow> rows =
        LayoutQuoteSheet(attributes.detailItems, sizeof attributes.detailItems, source.marketType, source.indexGroup,
                         FullBook(source.marketType, source.quote), titleSize.cy, rowHeight, needed);
    const int valueRight = labelWidth + 10 + 10 * d;
    std::string text;
    auto value = [&](int type, int right, int y) {
      const int colour = zenterm::FormatPanelItem(source, type, text);
      pen.Use(ViewFont(2), Colour(colour + 1));
      pen.Right(right, y, rowHeight, text);
    };
    for (const SheetRow& row : rows) {
      switch (row.kind) {
        case SheetRow::kSeparator:
          line(row.y);
          break;
        case SheetRow::kIndex:
          pen.Use(ViewFont(1), Colour(colour::kCaptionText));
          pen.Left(5, row.y, rowHeight, row.caption);
          value(row.valueType, (width + 10 * d - 30) / 2, row.y);
          break;
        case SheetRow::kLevel:
          pen.Use(ViewFont(1), Colour(colour::kCaptionText));
          pen.Left(5, row.y, rowHeight, row.caption);
          value(row.valueType, valueRight, row.y);
          value(row.volumeType, width - 5, row.y);
          levelRowRects[row.levelSlot] = plat::RECT{0, row.y, width, row.y + rowHeight};
          break;
        case SheetRow::kHalf:
          pen.Use(ViewFont(1), Colour(colour::kCaptionText));
          pen.Left(row.right ? width - labelWidth - 10 - 10 * d : 5, row.y, rowHeight, row.caption);
          value(row.valueType, row.right ? width - 5 : valueRight, row.y);
          break;
      }
    }
    plat::SelectObject(dc.get(), oldPen);
  }
  plat::BitBlt(screen, 0, 0, width, height, dc.get(), 0, 0, plat::SRCCOPY);
  plat::SelectObject(dc.get(), oldFont);
  plat::SelectObject(dc.get(), oldBitmap);
  plat::ReleaseDC(MsgPage->Handle(), screen);
  sheetHeight = needed;
  if (in.entry && MsgPage->Height() != sheetHeight) {
    MsgPage->SetBounds(0, 0, Panel1->Width(), sheetHeight);
    LayoutPanel();
  }
}

void TDrawView::LayoutPanel() {
  if (!Panel1) return;
  const int width = Panel1->Width();
  MsgPage->SetBounds(0, 0, width, sheetHeight);
  const int rowHeight = std::max(1, StringGrid1->DefaultRowHeight());
  const int room = std::max(0, Panel1->Height() - sheetHeight);
  StringGrid1->SetBounds(0, sheetHeight, width, room / rowHeight * rowHeight);
  plat::PostMessage(Handle(), WM_DETAIL_SCROLL, 0, 0);
}

const TickRecord* TDrawView::Records(int& count) const {
  count = 0;
  const int series = TickSeries >= 0 ? TickSeries : RecentSeries;
  if (series < 0 || !DataAgentAt(series)) return nullptr;
  const void* items = nullptr;
  CDataAgent::GetItems(series, items, count);
  if (!items) count = 0;
  return static_cast<const TickRecord*>(items);
}

int TDrawView::RecordOfRow(int row) const {
  if (row < 1) return -1;
  const int rows = StringGrid1->RowCount();
  const int position = (attributes.property & 1) ? rows - row - 1 : row - 1;
  if (bigOrderThreshold > 0) {
    return position >= 0 && position < filteredCount ? static_cast<int>(filteredRows[position]) : -1;
  }
  return position >= 0 && position < records_ ? position : -1;
}

void TDrawView::FillDetailList(bool forced) {
  if (!StringGrid1) return;
  StringGrid1->SetScrollBars(detailExpanded ? ssVertical : ssNone);
  const plat::SIZE digit = Measure(2, "0");
  const plat::SIZE chinese = Measure(1, "芝");
  const int rowHeight = std::max<int>(digit.cy, chinese.cy) + 6;
  if (rowHeight != listRowHeight_) {
    listRowHeight_ = rowHeight;
    StringGrid1->SetDefaultRowHeight(rowHeight);
    LayoutPanel();
  }
  const int d = std::max<int>(1, digit.cx);
  const int c = std::max<int>(1, chinese.cx);
  const int gridWidth = StringGrid1->Width();
  const PanelInstrument in = LookUpInstrument(attributes.stock.Get());
  const int type = in.MarketType();
  if (brokerQueueShown && type == kMarketStockHk) {
    StringGrid1->SetColCount(2);
    StringGrid1->SetColWidths(0, (gridWidth - 20) / 2);
    StringGrid1->SetColWidths(1, (gridWidth - 20) / 2);
    StringGrid1->SetRowCount(41);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetOptions(StringGrid1->Options() & ~goRowSelect);
    StringGrid1->Invalidate();
    return;
  }
  const int first = std::max(3 * c, 5 * d) + d;
  if (type == kMarketFutures) {
    const int second = std::max(2 * c, 6 * d) + d;
    const int third = std::max(2 * c, 5 * d) + d;
    StringGrid1->SetColCount(5);
    StringGrid1->SetColWidths(0, first);
    StringGrid1->SetColWidths(1, second);
    StringGrid1->SetColWidths(2, third);
    StringGrid1->SetColWidths(3, third);
    StringGrid1->SetColWidths(4, std::max(0, gridWidth - first - second - 2 * third - 20));
  } else {
    StringGrid1->SetColCount(3);
    StringGrid1->SetColWidths(0, first);
    const int rest = std::max(0, (gridWidth - first - 20) / 2);
    StringGrid1->SetColWidths(1, rest);
    StringGrid1->SetColWidths(2, rest);
  }
  StringGrid1->SetOptions(StringGrid1->Options() | goRowSelect);
  int count = 0;
  const TickRecord* records = Records(count);
  records_ = count;
  filteredCount = 0;
  filteredRows.clear();
  int listed = count;
  if (bigOrderThreshold > 0) {
    const double least = static_cast<double>(bigOrderThreshold) * (in.entry ? in.entry->VolumeUnit() : 1);
    for (int i = 0; i < count; ++i) {
      if (records[i].volume >= least) filteredRows.push_back(static_cast<std::uint32_t>(i));
    }
    filteredCount = static_cast<int>(filteredRows.size());
    filteredCapacity = filteredRows.capacity();
    listed = filteredCount;
  }
  StringGrid1->SetRowCount(listed + 1);
  StringGrid1->SetFixedRows(listed > 0 ? 1 : 0);
  if (!detailExpanded || forced) {
    auto topLeft = std::move(StringGrid1->OnTopLeftChanged);
    StringGrid1->OnTopLeftChanged = nullptr;
    ScrollToNewest(listed > 0 ? 1 : 0);
    StringGrid1->OnTopLeftChanged = std::move(topLeft);
  }
  StringGrid1->Invalidate();
}

void TDrawView::ScrollToNewest(int lessRows) {
  const int rows = StringGrid1->RowCount();
  if (rows < 1) return;
  const int fixed = StringGrid1->FixedRows();
  if (attributes.property & 1) {
    StringGrid1->SetTopRow(fixed);
    StringGrid1->SetRow(std::min(fixed, rows - 1));
    return;
  }
  const int rowHeight = std::max(1, StringGrid1->DefaultRowHeight());
  const int visible = std::max(1, std::min(rows, std::max(1, StringGrid1->Height() / rowHeight)) - lessRows);
  StringGrid1->SetTopRow(std::max(fixed, rows - visible));
  StringGrid1->SetRow(rows - 1);
}

void TDrawView::RefreshQuotePanel(bool reload) {
  FillDetailList(reload);
  StringGrid1->Invalidate();
  if (PanelVisible()) PaintQuoteSheet();
}

void TDrawView::RepaintDetailGrid() { StringGrid1->Invalidate(); }

void TDrawView::RefreshInfoPanel() {
  staticLoaded = true;
  RefreshQuotePanel(false);
}

void TDrawView::ResetDetailList() {
  baseOpenInterestKnown = false;
  detailExpanded = false;
  StringGrid1->SetScrollBars(ssNone);
  ResetDetailScroll();
}

void TDrawView::ResetDetailScroll() { ScrollToNewest(StringGrid1->FixedRows()); }

void TDrawView::DetailScroll() {
  if (brokerQueueShown || !PanelVisible() || StringGrid1->Height() <= 0 || detailExpanded) return;
  ScrollToNewest(StringGrid1->FixedRows());
}

void TDrawView::MoveDetailSelection(plat::WORD key) {
  const int rows = StringGrid1->RowCount();
  const int row = StringGrid1->Row();
  if (rows <= 2) return;
  if (key == plat::VK_UP && row > StringGrid1->FixedRows()) StringGrid1->SetRow(row - 1);
  if (key == plat::VK_DOWN && row < rows - 1) StringGrid1->SetRow(row + 1);
}

void TDrawView::ToggleDetailExpanded() {
  if (brokerQueueShown) return;
  detailExpanded = !detailExpanded;
  StringGrid1->SetScrollBars(detailExpanded ? ssVertical : ssNone);
  if (!detailExpanded) {
    ScrollToNewest(StringGrid1->FixedRows());
  } else {
    AttachTickSeries();
    FillDetailList(true);
  }
  StringGrid1->Invalidate();
}

void TDrawView::RequestBrokerQueue() {
  if (!brokerQueueShown) return;
  const STKPTR stock = attributes.stock.Get();
  if (LookUpInstrument(stock).MarketType() != kMarketStockHk) return;
  if (TNormalClnt* client = NormalClient()) client->RequestExtQuote(stock.market, stock.index);
}

void TDrawView::ShowbrokerClick() {
  const STKPTR stock = attributes.stock.Get();
  if (LookUpInstrument(stock).MarketType() != kMarketStockHk) return;
  if (brokerQueueShown) {
    brokerQueueShown = false;
    showbroker->setText(QString::fromUtf8("显示经纪队列(&B)"));
    FillDetailList(true);
    return;
  }
  std::unique_ptr<TDbfTable>& table = BrokerTable();
  if (!table) {
    const std::string path = plat::MapPath(ProgramFile("..\\cfg\\Brokerlist.dbf"));
    const bool present = plat::FileExists(path);
    auto loaded = std::make_unique<TDbfTable>(path.c_str());
    if (!present || !loaded->Open(false)) {
      plat::MessageBox(Handle(),
                       present ? "经纪商序号文件格式错误，无法显示经纪队列。  " : "经纪商序号文件丢失，无法显示经纪队列。  ",
                       "警告", plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
      return;
    }
    table = std::move(loaded);
  }
  brokerQueueShown = true;
  RequestBrokerQueue();
  showbroker->setText(QString::fromUtf8("显示成交明细(&B)"));
  FillDetailList(true);
  PaintQuoteSheet();
}

std::string TDrawView::GetBrokerName(int side, int row) const {
  const PanelInstrument in = LookUpInstrument(attributes.stock.Get());
  if (row < 1 || row > 40 || !in.entry || !in.market->extQuotes) return {};
  const ExtQuote& ext = in.market->extQuotes[in.index];
  const int count = side == 0 ? ext.bidCount : ext.askCount;
  if (row > std::min(count, 40)) return {};
  const ExtQuoteEntry& e = side == 0 ? ext.bids[row - 1] : ext.asks[row - 1];
  TDbfTable* table = BrokerTable().get();
  if (e.marker || e.number == 0 || !table || !table->IsOpen()) return {};
  // Locate stops after the last number not above the one sought; only an equal number names
  // the broker.
  const int before = table->Locate("IDS", e.number);
  const int candidate = before >= 0 ? before : table->GetRecordCount() - 1;
  if (candidate < 0 || !table->GoTo(candidate)) return {};
  const char* ids = table->GetFieldValue("IDS");
  if (!ids || std::strtol(ids, nullptr, 10) != e.number) return {};
  const char* name = table->GetFieldValue("BROKERNAME");
  if (!name) return {};
  std::string gbk(name, strnlen(name, 63));
  while (!gbk.empty() && gbk.back() == ' ') gbk.pop_back();
  return plat::GbkToUtf8(gbk);
}

void TDrawView::DetailListMouseMove(int x, int y) {
  const PanelInstrument in = LookUpInstrument(attributes.stock.Get());
  if (!brokerQueueShown || in.MarketType() != kMarketStockHk || !BrokerTable()) return;
  if (x <= 5 || y <= 5 || x >= StringGrid1->Width() - 5 || y >= StringGrid1->Height() - 5) return;
  const TGridCoord cell = StringGrid1->MouseCoord(x, y);
  if (cell.X < 0 || cell.X > 1 || cell.Y < 1) return;
  const std::string text = GetBrokerName(cell.X, cell.Y);
  if (!tip_) tip_ = std::make_unique<EToolTip>(Handle());
  plat::POINT at{x, y};
  plat::ClientToScreen(StringGrid1->Handle(), at);
  plat::ScreenToClient(Handle(), at);
  const int characters = static_cast<int>(plat::Utf8ToGbk(text).size());
  tip_->Show(plat::POINT{at.x - 5 * characters, at.y - 18}, text);
}

bool TDrawView::SheetDoubleClick(int x, int y) {
  if (!active) return false;
  const PanelInstrument in = LookUpInstrument(attributes.stock.Get());
  if (!in.entry || !in.market->quotes) return false;
  for (int slot = 0; slot < 10; ++slot) {
    const plat::RECT& r = levelRowRects[slot];
    if (r.right <= r.left || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    const RealQuote& q = in.market->quotes[in.index];
    const bool bid = slot >= 5;
    const int level = bid ? slot - 4 : 5 - slot;
    const std::uint32_t raw = bid ? q.bids[level - 1].price : q.asks[level - 1].price;
    const double price = static_cast<double>(raw) / (in.entry->priceDivisor ? in.entry->priceDivisor : 1);
    if (OnOrderPrice) OnOrderPrice(attributes.stock.Get(), price, bid ? 0 : 1);
    return true;
  }
  return false;
}

void TDrawView::DrawDetailCell(int col, int row, const plat::RECT& rect) {
  plat::HDC dc = StringGrid1->Canvas();
  if (!dc) return;
  {
    plat::GdiHandle background(plat::CreateSolidBrush(Colour(colour::kBackground)));
    const plat::RECT wider{rect.left, rect.top, rect.right + 1, rect.bottom};
    plat::FillRect(dc, wider, background.get());
  }
  if (Panel1->Height() <= sheetHeight) return;
  plat::SetBkMode(dc, plat::TRANSPARENT);
  const PanelPen pen{dc};
  const STKPTR stock = attributes.stock.Get();
  const PanelInstrument in = LookUpInstrument(stock);
  const int type = in.MarketType();
  if (brokerQueueShown && type == kMarketStockHk) {
    if (row == 0) {
      pen.Use(ViewFont(1), Colour(colour::kCaptionText));
      DrawGridCellText(dc, rect, col == 0 ? "买队列" : "卖队列", 2);
      return;
    }
    if (!in.entry || !in.market->extQuotes || col > 1) return;
    const ExtQuote& ext = in.market->extQuotes[in.index];
    const int count = std::min<int>(col == 0 ? ext.bidCount : ext.askCount, 40);
    if (row > count) return;
    const ExtQuoteEntry& e = col == 0 ? ext.bids[row - 1] : ext.asks[row - 1];
    char text[16];
    if (e.marker) {
      std::snprintf(text, sizeof text, col == 0 ? "  -%i" : "  +%i", e.number);
    } else {
      std::snprintf(text, sizeof text, "%04d", e.number);
    }
    pen.Use(ViewFont(2), Colour(colour::kCaptionText));
    DrawGridCellText(dc, rect, text, 2);
    return;
  }
  if (!in.entry) return;
  DrawTradeCell(dc, col, row, rect, in);
  if (row > 0 && detailExpanded && StringGrid1->RowCount() > 1 && row == StringGrid1->Row()) {
    plat::GdiHandle frame(plat::CreatePen(plat::PS_SOLID, 1, Colour(colour::kChartFrame)));
    plat::HPEN old = plat::SelectObject(dc, frame.get());
    auto segment = [dc](int x1, int y1, int x2, int y2) {
      plat::MoveToEx(dc, x1, y1, nullptr);
      plat::LineTo(dc, x2, y2);
    };
    segment(rect.left, rect.top, rect.right, rect.top);
    segment(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
    if (col == 0) segment(rect.left + 1, rect.top, rect.left + 1, rect.bottom);
    if (col == StringGrid1->ColCount() - 1) segment(rect.right - 2, rect.top, rect.right - 2, rect.bottom);
    plat::SelectObject(dc, old);
  }
}

void TDrawView::DrawTradeCell(plat::HDC dc, int col, int row, const plat::RECT& rect, const PanelInstrument& in) {
  const PanelPen pen{dc};
  const STKPTR stock = attributes.stock.Get();
  const int type = in.MarketType();
  const bool futures = type == kMarketFutures;
  const bool indexGroup = in.IndexGroup();
  if (row == 0) {
    pen.Use(ViewFont(1), Colour(colour::kTradeDetailHeader));
    if (col == 0) {
      const TimeZoneEntry& zone = TimeZones().active[stock.market % kZoneMarkets][in.entry->group % kZoneGroups];
      DrawGridCellText(dc, rect, plat::FieldToUtf8(zone.name, sizeof zone.name), 1);
      return;
    }
    static constexpr const char* kFutures[5] = {"", "价格", "现手", "仓差", "性质"};
    const char* caption = col == 2 && indexGroup ? "现额" : (col < 5 ? kFutures[col] : "");
    if (col >= 3 && !futures) return;
    DrawGridCellText(dc, rect, caption, 2);
    return;
  }
  int count = 0;
  const TickRecord* records = Records(count);
  TradeListContext context;
  context.market = stock.market;
  context.group = in.entry->group;
  context.marketType = type;
  context.indexGroup = indexGroup;
  context.priceDivisor = in.entry->priceDivisor ? in.entry->priceDivisor : 1;
  context.volumeUnit = in.entry->VolumeUnit();
  context.decimals = in.entry->decimals;
  context.previousClose = in.market->quotes ? in.market->quotes[in.index].previousClose : 0;
  if (in.market->staticInfo && in.market->staticInfo[in.index].loaded) {
    context.staticLoaded = true;
    context.previousOpenInterest = in.market->staticInfo[in.index].previousOpenInterest;
  }
  const int index = RecordOfRow(row);
  const TradeCell cell = TradeCellText(context, records, count, index, col);
  if (cell.text.empty()) return;
  if (cell.usedStatic) baseOpenInterestKnown = true;
  pen.Use(ViewFont(2), cell.colour);
  DrawGridCellText(dc, rect, cell.text, col == 0 ? 1 : 2);
}

}  // namespace zenterm
