// The quote row's cells: the instrument's name, the time of its last quote, the last price split
// into a head and an emphasised tail, and the low and the high, each on its own filled line.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/win_control.h"
#include "analysis/core/blocks.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/quote_row.h"
#include "analysis/shell/shell_fonts.h"
#include "analysis/shell/start_log.h"

namespace zenterm {
namespace {

constexpr char kNoBlock[] = "点击鼠标右键，在弹出的菜单中指定窗口内容。";
constexpr char kEmptyBlock[] = "请向报价排板块中添加品种。";
constexpr int kHintInset = 4;

// Takes a one-based colour number, so 56 reads colors[55]; zero would read before the array.
plat::COLORREF Color(const UtilSettings& settings, int number) { return settings.colors[number - 1]; }

// Prices are held as whole numbers and scaled here: 12345 with divisor 100 and 2 decimals gives
// 123.45 after the prefix. The divisor must not be zero.
std::string PriceText(const char* prefix, std::uint32_t value, double divisor, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%.*f", prefix, decimals, value / divisor);
  return text;
}

// Measures in the font now selected in dc, so select first.
plat::SIZE Extent(plat::HDC dc, const std::string& text) {
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, text, size);
  return size;
}

// One tile's lines, each filled across the cell from top down; each returns the next line's top.
struct TileText {
  // The references point at the caller's objects, so a tile must not outlive the DrawGrid1DrawCell
  // call that builds it.
  const UtilSettings& settings;
  plat::HDC dc;
  const plat::RECT& rect;
  const NameTableEntry& entry;
  const RealQuote& quote;
  double divisor;
  int decimals;
  void Fill(const plat::RECT& line, int colour) const { FillSolid(dc, line, Color(settings, colour)); }
};

int DrawNameLine(const TileText& t, int top) {
  plat::GdiHandle font = CreateThemeFont(t.settings, 1);
  // Locals are destroyed in reverse order, so saved goes before the font it was given; the other
  // line functions keep this order.
  plat::DcSaver saved(t.dc, font.get());
  // The name may fill its array without a terminating zero, so the length is bounded by the
  // array's size.
  const int length = static_cast<int>(strnlen(t.entry.name, sizeof t.entry.name));
  plat::SIZE size{};
  plat::GetTextExtentPoint32A(t.dc, t.entry.name, length, size);
  plat::RECT line{t.rect.left, top, t.rect.right, top + QuoteLineHeight(size.cy)};
  t.Fill(line, 56);
  plat::SetTextColor(t.dc, Color(t.settings, colour::kNameText));
  plat::DrawTextA(t.dc, t.entry.name, length, line, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  return line.bottom;
}

// The time of the last quote in the market's display zone.
int DrawTimeLine(const TileText& t, const BlockItem& item, int top) {
  plat::GdiHandle font = CreateThemeFont(t.settings, 8);
  plat::DcSaver saved(t.dc, font.get());
  const std::uint32_t time = t.quote.timeOfDay;
  // The hour starts at bit 12, the minute at bit 6 and the second at bit 0: 38799 is 09:30:15,
  // since 9 * 4096 + 30 * 64 + 15 = 38799.
  int hour = static_cast<int>((time >> 12) & 0x1F);
  ShiftZoneHour(t.settings.timeZones, item.market, item.group, hour);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, static_cast<int>((time >> 6) & 0x3F),
                static_cast<int>(time & 0x3F));
  plat::RECT line{t.rect.left, top, t.rect.right, top + QuoteLineHeight(Extent(t.dc, text).cy)};
  t.Fill(line, 62);
  plat::SetTextColor(t.dc, Color(t.settings, colour::kRowNumber));
  plat::DrawText(t.dc, text, line, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
  return line.bottom;
}

// The last price: the tail in the larger font.
int DrawPriceLine(const TileText& t, int top) {
  const plat::HDC dc = t.dc;
  const plat::RECT& rect = t.rect;
  const PriceSplit price = SplitPrice(PriceText("", t.quote.last, t.divisor, t.decimals), t.decimals);
  plat::GdiHandle headFont = CreateThemeFont(t.settings, 9);
  plat::GdiHandle tailFont = CreateThemeFont(t.settings, 11);
  plat::DcSaver saved(dc, headFont.get());
  const plat::SIZE head = Extent(dc, price.head);
  plat::SelectObject(dc, tailFont.get());
  const plat::SIZE tail = Extent(dc, price.tail);
  const int height = QuoteLineHeight(std::max(head.cy, tail.cy));
  const plat::RECT line{rect.left, top, rect.right, top + height};
  t.Fill(line, 56);
  // Head and tail are centred as one group and meet at split: in a cell from 0 to 100, a head 30
  // wide and a tail 20 wide give 25 + 30 = 55. Aligning the head right and the tail left to it
  // leaves no gap.
  const int split = rect.left + (rect.right - rect.left - tail.cx - head.cx) / 2 + head.cx;
  // Both parts stand on this line, which centres the tail: height 30 and tail 24 put it 3 above
  // the bottom.
  const int baseline = line.bottom - (height - tail.cy) / 2;
  plat::RECT headRect{rect.left, top, split, baseline};
  plat::RECT tailRect{split, top, rect.right, baseline};
  plat::SelectObject(dc, headFont.get());
  plat::SetTextColor(dc, Color(t.settings, colour::kVolumeText));
  plat::DrawText(dc, price.head, headRect, plat::DT_RIGHT | plat::DT_BOTTOM | plat::DT_SINGLELINE);
  plat::SelectObject(dc, tailFont.get());
  // CompareColorIndex is used as a zero-based index, unlike the numbers Color takes.
  plat::SetTextColor(dc, t.settings.colors[CompareColorIndex(t.quote.last, t.quote.previousClose)]);
  plat::DrawText(dc, price.tail, tailRect, plat::DT_LEFT | plat::DT_BOTTOM | plat::DT_SINGLELINE);
  return line.bottom;
}

// The low and the high, each in its half.
void DrawRangeLine(const TileText& t, int top) {
  const plat::RECT& rect = t.rect;
  plat::GdiHandle font = CreateThemeFont(t.settings, 15);
  plat::DcSaver saved(t.dc, font.get());
  const std::string low = PriceText("L:", t.quote.low, t.divisor, t.decimals);
  const std::string high = PriceText("H:", t.quote.high, t.divisor, t.decimals);
  const int height = QuoteLineHeight(Extent(t.dc, low).cy);
  const int middle = rect.left + (rect.right - rect.left) / 2;
  t.Fill(plat::RECT{rect.left, top, rect.right, top + height}, 62);
  plat::SetTextColor(t.dc, Color(t.settings, colour::kRowNumber));
  const plat::UINT centred = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
  plat::RECT left{rect.left, top, middle, top + height};
  plat::RECT right{middle, top, rect.right, top + height};
  plat::DrawText(t.dc, low, left, centred);
  plat::DrawText(t.dc, high, right, centred);
}

}  // namespace

// The tail is the last two characters, or three with one decimal so that it takes in the point:
// 123.45 splits into 123. and 45, and 12.3 into 1 and 2.3. A text of two characters or fewer is
// all tail, which also keeps the unsigned subtraction from wrapping.
PriceSplit SplitPrice(const std::string& text, int decimals) {
  const std::size_t length = text.size();
  std::size_t head = 0;
  if (length > 2) head = decimals == 1 ? length - 3 : length - 2;
  return PriceSplit{text.substr(0, head), text.substr(head)};
}

// Draws the hint in the first cell when there is nothing to list, otherwise the cell's tile, each
// line function handing the next one its top.
void TQuoteRow::DrawGrid1DrawCell(plat::HDC dc, int c, int r, const plat::RECT& rect) {
  const UtilSettings& settings = frame_.Context().App().Settings();
  const BlockGroupEntry* block = frame_.quoteRowBlock;
  plat::SetBkMode(dc, plat::TRANSPARENT);
  if (!block || block->itemCount == 0) {
    if (c != 0 || r != 0) return;
    plat::GdiHandle font = CreateSwissFont(12, false, "宋体");
    plat::DcSaver saved(dc, font.get());
    plat::SetTextColor(dc, Color(settings, colour::kNameText));
    plat::RECT inner{rect.left + kHintInset, rect.top + kHintInset, rect.right - kHintInset, rect.bottom - kHintInset};
    plat::DrawText(dc, block ? kEmptyBlock : kNoBlock, inner, plat::DT_WORDBREAK);
    return;
  }
  // Items fill the grid row by row: with 4 columns, column 2 of row 1 shows item 6. Cells past the
  // last item are left alone.
  const int n = r * grid_->ColCount() + c;
  if (n >= block->itemCount) return;
  const BlockItem& item = block->items[n];
  const TMarketData* store = frame_.Context().App().Markets().GetMarket(item.market);
  // A cell whose market data is absent gets only its frame.
  if (store && store->nameTable && store->quotes && item.index < store->instrumentCount) {
    NameTableEntry entry;
    std::memcpy(&entry, &store->nameTable[item.index], sizeof entry);
    const RealQuote quote = store->quotes[item.index];
    // A zero divisor counts as 1, so PriceText does not divide by zero.
    const TileText tile{settings, dc, rect, entry, quote, entry.priceDivisor ? static_cast<double>(entry.priceDivisor) : 1.0,
                        entry.decimals};
    int top = DrawNameLine(tile, rect.top);
    top = DrawTimeLine(tile, item, top);
    top = DrawPriceLine(tile, top);
    DrawRangeLine(tile, top);
    if (quote.last != 0 && StartLogEnabled()) NoteTilePainted(n, block->itemCount);
  }
  // Neighbouring cells share their border lines.
  const plat::RECT border{rect.left - (c > 0 ? 1 : 0), rect.top - (r > 0 ? 1 : 0), rect.right, rect.bottom};
  FrameSolid(dc, border, Color(settings, colour::kQuoteRowFrame));
}

// Collects distinct item numbers, so repainting one tile does not count twice. The start paint is
// noted once as many tiles are in as the block has items.
void TQuoteRow::NoteTilePainted(int item, int items) {
  if (std::find(startTiles_.begin(), startTiles_.end(), item) == startTiles_.end()) startTiles_.push_back(item);
  if (static_cast<int>(startTiles_.size()) >= items) NoteStartPaint(static_cast<const IQuoteRow*>(this));
}

// Finds the instrument's cell by market and index and runs the cell painter on it at once. An
// instrument outside the block or the grid's cells draws nothing.
void TQuoteRow::UpdateQuoteRowCell(const STKPTR& stock) {
  const BlockGroupEntry* block = frame_.quoteRowBlock;
  if (!block || !grid_) return;
  const int columns = grid_->ColCount();
  const int cells = columns * grid_->RowCount();
  // Both limits are needed, as block and grid can differ in size. Without columns there are no
  // cells, so n % columns is not reached.
  for (int n = 0; n < cells && n < block->itemCount; ++n) {
    const BlockItem& item = block->items[n];
    if (item.market != stock.market || item.index != stock.index) continue;
    const int c = n % columns;
    const int r = n / columns;
    const plat::RECT rect{c * cell_.width, r * cell_.height, (c + 1) * cell_.width, (r + 1) * cell_.height};
    const plat::HWND hwnd = grid_->Handle();
    plat::HDC dc = plat::GetDC(hwnd);
    DrawGrid1DrawCell(dc, c, r, rect);
    plat::ReleaseDC(hwnd, dc);
    return;
  }
}

}  // namespace zenterm
