/*
 * Draws the quote sheet and the detail list, and decides which trade each list row stands for.
 * PaintSheet looks up the instrument, gathers its figures once in a PanelSource, lays out the rows
 * and records where the depth rows landed, for the double click. The height it finds goes into
 * sheetHeight_, from which Layout gives the list the rest of the panel. FillDetailList sets the
 * columns, the row count and the filtered indices; the cell painting later maps rows back through
 * RecordOfRow, so records_, filteredRows_ and the row count must be updated together.
 */
#include "analysis/charts/quote_panel_part.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "analysis/controls/panel.h"
#include "analysis/controls/owner_draw_panel.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/dbf_table.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/antialias_wrapper.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/quote_items.h"
#include "analysis/shell/view_attr.h"
#include "analysis/shell/tooltip.h"
#include "platform/files.h"
#include "platform/gdi_handles.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm {

namespace {

// Colour numbers start at 1, the array at 0.
plat::COLORREF SettingColour(const UtilSettings& settings, int n) { return settings.colors[n - 1]; }

// Text drawing of the panel: one font and colour at a time on a transparent background.
struct PanelPen {
  plat::HDC dc;
  // Leaves the font selected in the context; PaintSheet puts the original one back before its
  // context is destroyed.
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
    // Centres the text in the row: a text 14 high in a row of 20 starts 3 pixels down.
    plat::TextOut(dc, x, rowTop + (rowHeight - Size(utf8).cy) / 2, utf8);
  }
  void Right(int right, int rowTop, int rowHeight, std::string_view utf8) const {
    const plat::SIZE size = Size(utf8);
    plat::TextOut(dc, right - size.cx, rowTop + (rowHeight - size.cy) / 2, utf8);
  }
};

}  // namespace

// The result fills up in stages: an unknown market leaves it empty, an unusable index leaves only
// the market, and a group number out of range leaves the entry without a group. Callers test entry
// first, since a set entry implies a set market.
PanelInstrument LookUpInstrument(const MarketRegistry& markets, const STKPTR& stock) {
  PanelInstrument found;
  found.market = markets.GetMarket(stock.market);
  if (!found.market || stock.IsEmpty()) return found;
  TMarketData& m = *found.market;
  // The index has to lie below both the number of instruments in use and the size of the table;
  // the unsigned comparison would also turn a negative index away.
  if (m.nameTable && stock.index < m.instrumentCount && static_cast<std::uint32_t>(stock.index) < m.capacity) {
    found.index = stock.index;
    found.entry = &m.nameTable[stock.index];
    const int g = found.entry->group;
    if (g < m.info.groupCount && g < kMaxGroups) found.group = &m.info.groups[g];
  }
  return found;
}

// Returns a default source when the instrument has no entry, so callers need no check of their
// own. The quote is copied, which keeps one paint working from a single set of figures.
PanelSource QuotePanelPart::MakeSource() const {
  PanelSource s;
  const STKPTR stock = host_.PanelAttributes().stock.Get();
  const PanelInstrument in = LookUpInstrument(host_.PanelShell().App().Markets(), stock);
  if (!in.entry) return s;
  s.marketType = in.MarketType();
  s.indexGroup = in.IndexGroup();
  s.marketIndex = in.index == 0;
  if (in.market->quotes) s.quote = in.market->quotes[in.index];
  // Prices are divided by this, so a divisor of 0 is replaced by 1.
  s.priceDivisor = in.entry->priceDivisor ? in.entry->priceDivisor : 1;
  s.volumeUnit = in.entry->VolumeUnit();
  s.decimals = in.entry->decimals;
  const DataAgentTable& agents = host_.PanelShell().App().Agents();
  // The host gives -1 for no series, and a valid number can still find no agent. In both cases the
  // volume sums keep their defaults and hasDetailSeries is not set.
  if (const CDataAgent* series = host_.PanelMinuteSeries() >= 0 ? agents.At(host_.PanelMinuteSeries()) : nullptr) {
    s.hasDetailSeries = true;
    s.outerVolume = series->buyVolume;
    s.innerVolume = series->sellVolume;
    s.turnoverSum = series->turnoverSum;
    s.volumeSum = series->volumeSum;
  }
  // A result of 1 alone counts as a value; otherwise the flag tells the formatter that the item is
  // not there.
  s.hasItem13 = GetQuoteItemValue(in.market, stock, 13, &s.item13) == 1;
  s.hasItem30 = GetQuoteItemValue(in.market, stock, 30, &s.item30) == 1;
  return s;
}

int QuotePanelPart::FormatItem(int type, std::string& text) const {
  // Builds a new source for this one item, whereas PaintSheet makes one source for the whole
  // sheet.
  return zenterm::FormatPanelItem(MakeSource(), type, text);
}

namespace {

// Title "name(code)" centred, drawn from GBK as the name table holds it, and the line under
// it; the title's height.
int DrawSheetTitle(const UtilSettings& settings, const ViewFonts& fonts, plat::HDC dc, int width, const PanelInstrument& in) {
  const std::string title = plat::FieldToUtf8(in.entry->name, sizeof in.entry->name) + "(" +
                            plat::FieldToUtf8(in.entry->code, sizeof in.entry->code) + ")";
  const std::string titleGbk = plat::Utf8ToGbk(title);
  plat::SelectObject(dc, fonts.At(0));
  plat::SetTextColor(dc, SettingColour(settings, colour::kNameText));
  plat::SIZE titleSize{};
  // Measured from the same GBK bytes that are drawn, so the centring fits the text: a title 120
  // wide on a sheet of 268 starts at 74.
  plat::GetTextExtentPoint32A(dc, titleGbk.data(), static_cast<int>(titleGbk.size()), titleSize);
  TextOutAA(dc, (width - titleSize.cx) / 2, 2, titleGbk.data(), static_cast<int>(titleGbk.size()));
  // The title starts at y = 2, so the line at its height plus 4 leaves 2 pixels below it. A title
  // 18 high ends at 20 and the line is at 22.
  plat::MoveToEx(dc, 0, titleSize.cy + 4, nullptr);
  plat::LineTo(dc, width, titleSize.cy + 4);
  return titleSize.cy;
}

// The measures one paint of the sheet draws its rows with.
struct SheetRowsPaint {
  // The references borrow from the caller, so this struct must not outlive the DrawSheet call that
  // fills it.
  const UtilSettings& settings;
  const ViewFonts& fonts;
  const PanelPen& pen;
  const PanelSource& source;
  int width;
  int rowHeight;
  int labelWidth;
  int digitWidth;
  plat::RECT* levelRowRects;   // ten slots, the bid and ask rows' rectangles for the mouse
};

void DrawSheetValue(const SheetRowsPaint& p, std::string& text, int type, int right, int y) {
  const int colour = FormatPanelItem(p.source, type, text);
  // The formatter counts colours from 0 and SettingColour from 1, hence the added 1.
  p.pen.Use(p.fonts.At(2), SettingColour(p.settings, colour + 1));
  p.pen.Right(right, y, p.rowHeight, text);
}

void DrawSheetRows(const SheetRowsPaint& p, const std::vector<SheetRow>& rows) {
  const int d = p.digitWidth;
  // Leaves room for ten digits after the label and a gap: with a label of 32 and digits of 8,
  // left-hand values end at 32 + 10 + 80 = 122.
  const int valueRight = p.labelWidth + 10 + 10 * d;
  std::string text;
  for (const SheetRow& row : rows) {
    if (row.kind == SheetRow::kSeparator) {
      plat::MoveToEx(p.pen.dc, 0, row.y, nullptr);
      plat::LineTo(p.pen.dc, p.width, row.y);
      continue;
    }
    // Selected anew for each row, because DrawSheetValue leaves its own font and colour behind.
    p.pen.Use(p.fonts.At(1), SettingColour(p.settings, colour::kCaptionText));
    switch (row.kind) {
      case SheetRow::kIndex:
        p.pen.Left(5, row.y, p.rowHeight, row.caption);
        DrawSheetValue(p, text, row.valueType, (p.width + 10 * d - 30) / 2, row.y);
        break;
      case SheetRow::kLevel:
        p.pen.Left(5, row.y, p.rowHeight, row.caption);
        DrawSheetValue(p, text, row.valueType, valueRight, row.y);
        DrawSheetValue(p, text, row.volumeType, p.width - 5, row.y);
        // The rectangle spans the full width, so a double click on the caption or the volume picks
        // the price as well. levelSlot must be 0 to 9, the order SheetDoubleClick decodes.
        p.levelRowRects[row.levelSlot] = plat::RECT{0, row.y, p.width, row.y + p.rowHeight};
        break;
      case SheetRow::kHalf:
        // The right half mirrors the left one from the far edge: on a sheet of 268 with a label of
        // 32 and digits of 8, its caption starts at 146 and its value ends at 263.
        p.pen.Left(row.right ? p.width - p.labelWidth - 10 - 10 * d : 5, row.y, p.rowHeight, row.caption);
        DrawSheetValue(p, text, row.valueType, row.right ? p.width - 5 : valueRight, row.y);
        break;
      default:
        break;
    }
  }
}

// Title and rows of an instrument with a name-table entry; the sheet's height.
int DrawSheet(const UtilSettings& settings, const ViewFonts& fonts, plat::HDC dc, int width, const PanelInstrument& in, const PanelSource& source,
              const VIEW_ATTR_12& attributes, plat::RECT* levelRowRects) {
  const PanelPen pen{dc};
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::GdiHandle linePen(plat::CreatePen(plat::PS_SOLID, 1, SettingColour(settings, colour::kGrid)));
  plat::HPEN oldPen = plat::SelectObject(dc, linePen.get());
  pen.Use(fonts.At(1), SettingColour(settings, colour::kCaptionText));
  const int labelWidth = pen.Size("卖一").cx;
  const int labelHeight = pen.Size("0").cy;
  pen.Use(fonts.At(2), SettingColour(settings, colour::kCaptionText));
  const int d = pen.Size("0").cx;
  // Takes the taller of the two fonts so neither is cut, plus 4 pixels: heights of 16 and 14 give
  // rows of 20.
  const int rowHeight = std::max(labelHeight, static_cast<int>(pen.Size("0").cy)) + 4;
  const int titleHeight = DrawSheetTitle(settings, fonts, dc, width, in);
  int needed = 0;
  const std::vector<SheetRow> rows =
      LayoutQuoteSheet(attributes.detailItems, sizeof attributes.detailItems, source.marketType, source.indexGroup,
                       FullBook(source.marketType, source.quote), titleHeight, rowHeight, needed);
  // The layout is complete before drawing starts, so the drawing only follows positions; the
  // levelRowRects slots are filled along the way.
  DrawSheetRows(SheetRowsPaint{settings, fonts, pen, source, width, rowHeight, labelWidth, d, levelRowRects}, rows);
  // linePen is deleted when the function returns, so it must no longer be selected by then.
  plat::SelectObject(dc, oldPen);
  return needed;
}

}  // namespace

// Can be called directly as well as from the sheet's draw event, as it fetches its own device
// context.
void QuotePanelPart::PaintSheet() {
  if (!sheet_) return;
  // Cleared before the early returns, so a double click cannot hit depth rows left from an earlier
  // instrument.
  for (plat::RECT& r : levelRowRects_) r = plat::RECT{};
  const int width = std::max(1, sheet_->Width());
  const int height = std::max(1, sheet_->Height());
  plat::HDC screen = plat::GetDC(sheet_->Handle());
  if (!screen) return;
  // Composed off-screen and copied in one blit: the sheet repaints on every quote.
  plat::GdiHandle<plat::HDC> dc(plat::CreateCompatibleDC(screen));
  plat::GdiHandle<plat::HBITMAP> bitmap(plat::CreateCompatibleBitmap(screen, width, height));
  if (!dc || !bitmap) {
    plat::ReleaseDC(sheet_->Handle(), screen);
    return;
  }
  plat::HBITMAP oldBitmap = plat::SelectObject(dc.get(), bitmap.get());
  plat::HFONT oldFont = plat::SelectObject(dc.get(), Font(1));
  {
    plat::GdiHandle background(plat::CreateSolidBrush(Colour(colour::kBackground)));
    const plat::RECT all{0, 0, width, height};
    plat::FillRect(dc.get(), all, background.get());
  }
  const PanelInstrument in = LookUpInstrument(host_.PanelShell().App().Markets(), host_.PanelAttributes().stock.Get());
  // Without an entry the sheet is painted blank at its former height, so the list below does not
  // jump.
  int needed = sheetHeight_;
  const ShellContext& shell = host_.PanelShell();
  if (in.entry) {
    needed = DrawSheet(shell.App().Settings(), shell.viewFonts, dc.get(), width, in, MakeSource(), host_.PanelAttributes(),
                       levelRowRects_);
  }
  plat::BitBlt(screen, 0, 0, width, height, dc.get(), 0, 0, plat::SRCCOPY);
  // The original font and bitmap go back first, because GDI does not delete a bitmap that is still
  // selected into a context.
  plat::SelectObject(dc.get(), oldFont);
  plat::SelectObject(dc.get(), oldBitmap);
  plat::ReleaseDC(sheet_->Handle(), screen);
  sheetHeight_ = needed;
  // The needed height is known only after the rows are laid out, so this paint was composed at the
  // old one. Sheet and list are then moved to fit; the next paint with the same height finds
  // nothing to change, which ends the cycle of painting and resizing.
  if (in.entry && sheet_->Height() != sheetHeight_) {
    sheet_->SetBounds(0, 0, panel_->Width(), sheetHeight_);
    Layout();
  }
}

const TickRecord* QuotePanelPart::Records(int& count) const {
  count = 0;
  const int series = host_.PanelTradeSeries();
  if (series < 0 || !host_.PanelShell().App().Agents().At(series)) return nullptr;
  const void* items = nullptr;
  host_.PanelShell().App().Agents().GetItems(series, items, count);
  // Keeps the pair consistent: a null pointer comes with a count of 0, so loops over the records
  // do not run.
  if (!items) count = 0;
  return static_cast<const TickRecord*>(items);
}

// Row 0 is the header and belongs to no record.
int QuotePanelPart::RecordOfRow(int row) const {
  if (row < 1) return -1;
  const int rows = list_->RowCount();
  // With the newest trade on top the order is reversed: for 5 trades there are 6 rows, so row 1
  // gives position 4 and row 5 gives position 0. Otherwise row 1 is position 0.
  const int position = (host_.PanelAttributes().property & 1) ? rows - row - 1 : row - 1;
  if (bigOrderThreshold_ > 0) {
    // Under a threshold the position counts filtered trades: with filteredRows_ holding 3, 8 and
    // 12, position 1 means record 8.
    return position >= 0 && position < filteredCount_ ? static_cast<int>(filteredRows_[position]) : -1;
  }
  return position >= 0 && position < records_ ? position : -1;
}

// Recomputes row height and columns on each call, as both depend on the fonts and the instrument's
// market type. It then either sets up the broker queue and stops, or lists the trades.
void QuotePanelPart::FillDetailList(bool forced) {
  if (!list_) return;
  list_->SetScrollBars(expanded_ ? ssVertical : ssNone);
  const plat::SIZE digit = Measure(2, "0");
  const plat::SIZE chinese = Measure(1, "芝");
  const int rowHeight = std::max<int>(digit.cy, chinese.cy) + 6;
  if (rowHeight != listRowHeight_) {
    listRowHeight_ = rowHeight;
    list_->SetDefaultRowHeight(rowHeight);
    // A new row height changes how many whole rows fit, so the list is resized before it is filled
    // and scrolled.
    Layout();
  }
  const int d = std::max<int>(1, digit.cx);
  const int c = std::max<int>(1, chinese.cx);
  const int gridWidth = list_->Width();
  const PanelInstrument in = LookUpInstrument(host_.PanelShell().App().Markets(), host_.PanelAttributes().stock.Get());
  const int type = in.MarketType();
  if (brokerQueueShown_ && type == kMarketStockHk) {
    list_->SetColCount(2);
    list_->SetColWidths(0, (gridWidth - 20) / 2);
    list_->SetColWidths(1, (gridWidth - 20) / 2);
    // One header row and 40 queue places, matching the limit in GetBrokerName. Whole-row selection
    // is turned off below because the two cells of a row are unrelated brokers.
    list_->SetRowCount(41);
    list_->SetFixedRows(1);
    list_->SetOptions(list_->Options() & ~goRowSelect);
    list_->Invalidate();
    return;
  }
  // Each width takes the wider of a Chinese caption and a run of digits, plus a digit's gap. With
  // c = 16 and d = 8 this column is 56; in a list 268 wide, futures get 56, 56, 48, 48 and 40,
  // other markets 56, 96 and 96, with 20 pixels left over in both cases.
  const int first = std::max(3 * c, 5 * d) + d;
  if (type == kMarketFutures) {
    const int second = std::max(2 * c, 6 * d) + d;
    const int third = std::max(2 * c, 5 * d) + d;
    list_->SetColCount(5);
    list_->SetColWidths(0, first);
    list_->SetColWidths(1, second);
    list_->SetColWidths(2, third);
    list_->SetColWidths(3, third);
    list_->SetColWidths(4, std::max(0, gridWidth - first - second - 2 * third - 20));
  } else {
    list_->SetColCount(3);
    list_->SetColWidths(0, first);
    const int rest = std::max(0, (gridWidth - first - 20) / 2);
    list_->SetColWidths(1, rest);
    list_->SetColWidths(2, rest);
  }
  list_->SetOptions(list_->Options() | goRowSelect);
  int count = 0;
  const TickRecord* records = Records(count);
  // RecordOfRow checks unfiltered positions against this count, so it has to change together with
  // the row count.
  records_ = count;
  filteredCount_ = 0;
  filteredRows_.clear();
  int listed = count;
  if (bigOrderThreshold_ > 0) {
    // The threshold is in trading units and the records' volumes are not, so it is scaled: 500
    // units of 100 each keep trades of 50000 or more. The double avoids integer overflow in the
    // product.
    const double least = static_cast<double>(bigOrderThreshold_) * (in.entry ? in.entry->VolumeUnit() : 1);
    for (int i = 0; i < count; ++i) {
      if (records[i].volume >= least) filteredRows_.push_back(static_cast<std::uint32_t>(i));
    }
    filteredCount_ = static_cast<int>(filteredRows_.size());
    listed = filteredCount_;
  }
  list_->SetRowCount(listed + 1);
  // An empty list keeps its single header row, but not as a fixed one, since a grid needs a row
  // beyond its fixed rows.
  list_->SetFixedRows(listed > 0 ? 1 : 0);
  // An expanded list is being read by the user, so an ordinary refill leaves its scroll position
  // alone.
  if (!expanded_ || forced) {
    auto topLeft = std::move(list_->OnTopLeftChanged);
    // The handler is taken out during the scroll, since in an expanded list it would move the
    // selection by the remembered offset. It is cleared explicitly because a moved-from
    // std::function has no specified content.
    list_->OnTopLeftChanged = nullptr;
    ScrollToNewest(listed > 0 ? 1 : 0);
    list_->OnTopLeftChanged = std::move(topLeft);
  }
  list_->Invalidate();
}

void QuotePanelPart::RefillCollapsed() {
  // Cleared before the refill, which chooses the scroll bar by this flag.
  expanded_ = false;
  FillDetailList(true);
}

// lessRows is the number of visible rows the header takes, which are not available for trades.
void QuotePanelPart::ScrollToNewest(int lessRows) {
  const int rows = list_->RowCount();
  if (rows < 1) return;
  const int fixed = list_->FixedRows();
  if (host_.PanelAttributes().property & 1) {
    // With the newest trade on top, the first row under the header is the newest.
    list_->SetTopRow(fixed);
    list_->SetRow(std::min(fixed, rows - 1));
    return;
  }
  const int rowHeight = std::max(1, list_->DefaultRowHeight());
  const int visible = std::max(1, std::min(rows, std::max(1, list_->Height() / rowHeight)) - lessRows);
  // Puts the last row at the bottom of the list: with 101 rows, room for 13 and one header row, 12
  // trades are visible, so the top row is 89 and rows 89 to 100 show. A short list starts right
  // below the header.
  list_->SetTopRow(std::max(fixed, rows - visible));
  list_->SetRow(rows - 1);
}

void QuotePanelPart::Refresh(bool reload) {
  FillDetailList(reload);
  list_->Invalidate();
  if (Visible()) PaintSheet();
}

// Forgets the expanded state and the open-interest note but keeps the rows, which the next
// FillDetailList replaces.
void QuotePanelPart::ResetList() {
  baseOpenInterestKnown_ = false;
  expanded_ = false;
  list_->SetScrollBars(ssNone);
  ResetScroll();
}

void QuotePanelPart::ResetScroll() { ScrollToNewest(list_->FixedRows()); }

// Answers the message Layout posts. By the time it arrives the list may have been expanded, hidden
// or switched to the broker queue, so the state is checked again here.
void QuotePanelPart::DetailScroll() {
  if (brokerQueueShown_ || !Visible() || list_->Height() <= 0 || expanded_) return;
  ScrollToNewest(list_->FixedRows());
}

void QuotePanelPart::MoveSelection(plat::WORD key) {
  const int rows = list_->RowCount();
  const int row = list_->Row();
  // With a header and at most one trade there is nowhere to move.
  if (rows <= 2) return;
  if (key == plat::VK_UP && row > list_->FixedRows()) list_->SetRow(row - 1);
  if (key == plat::VK_DOWN && row < rows - 1) list_->SetRow(row + 1);
}

void QuotePanelPart::ToggleExpanded() {
  if (brokerQueueShown_) return;
  // The flag is flipped before the refill, which reads it. Expanding attaches the day's ticks
  // first so the refill can list them; collapsing just scrolls back to the newest trade.
  expanded_ = !expanded_;
  list_->SetScrollBars(expanded_ ? ssVertical : ssNone);
  if (!expanded_) {
    ScrollToNewest(list_->FixedRows());
  } else {
    host_.AttachPanelTicks();
    FillDetailList(true);
  }
  list_->Invalidate();
}

void QuotePanelPart::DrawDetailCell(int col, int row, const plat::RECT& rect) {
  plat::HDC dc = list_->Canvas();
  if (!dc) return;
  {
    plat::GdiHandle background(plat::CreateSolidBrush(Colour(colour::kBackground)));
    // One pixel wider than the cell, so the column between it and its right-hand neighbour is
    // painted too.
    const plat::RECT wider{rect.left, rect.top, rect.right + 1, rect.bottom};
    plat::FillRect(dc, wider, background.get());
  }
  // The sheet already fills the panel, so there is no room for list text.
  if (panel_->Height() <= sheetHeight_) return;
  plat::SetBkMode(dc, plat::TRANSPARENT);
  const PanelPen pen{dc};
  const STKPTR stock = host_.PanelAttributes().stock.Get();
  const PanelInstrument in = LookUpInstrument(host_.PanelShell().App().Markets(), stock);
  const int type = in.MarketType();
  if (brokerQueueShown_ && type == kMarketStockHk) {
    if (row == 0) {
      pen.Use(Font(1), Colour(colour::kCaptionText));
      DrawGridCellText(dc, rect, col == 0 ? "买队列" : "卖队列", 2);
      return;
    }
    if (!in.entry || !in.market->extQuotes || col > 1) return;
    const ExtQuote& ext = in.market->extQuotes[in.index];
    const int count = std::min<int>(col == 0 ? ext.bidCount : ext.askCount, 40);
    // Rows past the queue's length stay blank. The count is capped at 40 first, the number of rows
    // below the header.
    if (row > count) return;
    const ExtQuoteEntry& e = col == 0 ? ext.bids[row - 1] : ext.asks[row - 1];
    char text[16];
    if (e.marker) {
      // A marker entry holds a signed step and not a broker: number 3 shows as -3 on the bid side
      // and +3 on the ask side. A broker number is padded to four digits, so 7 shows as 0007.
      std::snprintf(text, sizeof text, col == 0 ? "  -%i" : "  +%i", e.number);
    } else {
      std::snprintf(text, sizeof text, "%04d", e.number);
    }
    pen.Use(Font(2), Colour(colour::kCaptionText));
    DrawGridCellText(dc, rect, text, 2);
    return;
  }
  if (!in.entry) return;
  DrawTradeCell(dc, col, row, rect, in);
  // Marks the selected trade of an expanded list. Each cell draws its own part of the frame: top
  // and bottom edges in every column, the left edge in the first and the right edge in the last,
  // so together they enclose the row.
  if (row > 0 && expanded_ && list_->RowCount() > 1 && row == list_->Row()) {
    plat::GdiHandle frame(plat::CreatePen(plat::PS_SOLID, 1, Colour(colour::kChartFrame)));
    plat::HPEN old = plat::SelectObject(dc, frame.get());
    auto segment = [dc](int x1, int y1, int x2, int y2) {
      plat::MoveToEx(dc, x1, y1, nullptr);
      plat::LineTo(dc, x2, y2);
    };
    segment(rect.left, rect.top, rect.right, rect.top);
    segment(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
    if (col == 0) segment(rect.left + 1, rect.top, rect.left + 1, rect.bottom);
    if (col == list_->ColCount() - 1) segment(rect.right - 2, rect.top, rect.right - 2, rect.bottom);
    // frame is deleted at the end of this block, so the old pen is selected back before that.
    plat::SelectObject(dc, old);
  }
}

// Needs an instrument with an entry, which DrawDetailCell has checked; in.entry is used here
// without a further test.
void QuotePanelPart::DrawTradeCell(plat::HDC dc, int col, int row, const plat::RECT& rect, const PanelInstrument& in) {
  const PanelPen pen{dc};
  const STKPTR stock = host_.PanelAttributes().stock.Get();
  const int type = in.MarketType();
  const bool futures = type == kMarketFutures;
  const bool indexGroup = in.IndexGroup();
  if (row == 0) {
    pen.Use(Font(1), Colour(colour::kTradeDetailHeader));
    if (col == 0) {
      // The remainders wrap large market and group numbers back into the zone table. The zone's
      // name serves as the caption of the time column.
      const TimeZoneEntry& zone = host_.PanelShell().App().Settings().timeZones.active[stock.market % kZoneMarkets][in.entry->group % kZoneGroups];
      DrawGridCellText(dc, rect, plat::FieldToUtf8(zone.name, sizeof zone.name), 1);
      return;
    }
    static constexpr const char* kFutures[5] = {"", "价格", "现手", "仓差", "性质"};
    const char* caption = col == 2 && indexGroup ? "现额" : (col < 5 ? kFutures[col] : "");
    // The last two columns exist for futures alone; other markets have three.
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
  // The same replacement of a zero divisor as in MakeSource, so sheet and list show prices on one
  // scale.
  context.priceDivisor = in.entry->priceDivisor ? in.entry->priceDivisor : 1;
  context.volumeUnit = in.entry->VolumeUnit();
  context.decimals = in.entry->decimals;
  // Without quotes the previous close is 0, and the trades are still drawn.
  context.previousClose = in.market->quotes ? in.market->quotes[in.index].previousClose : 0;
  if (in.market->staticInfo && in.market->staticInfo[in.index].loaded) {
    context.staticLoaded = true;
    context.previousOpenInterest = in.market->staticInfo[in.index].previousOpenInterest;
  }
  // The row becomes a record index only now, at paint time, so it follows the current sort order
  // and filter. It can be -1, which is passed on together with the count.
  const int index = RecordOfRow(row);
  // Receives the whole array and the index, not a single record, so a cell can also be worked out
  // from neighbouring trades.
  const TradeCell cell = TradeCellText(host_.PanelShell().App().Settings(), context, records, count, index, col);
  if (cell.text.empty()) return;
  // Set as a side effect of painting and never cleared here; it stays until ResetList or
  // NoteBaseOpenInterest changes it.
  if (cell.usedStatic) baseOpenInterestKnown_ = true;
  pen.Use(Font(2), cell.colour);
  DrawGridCellText(dc, rect, cell.text, col == 0 ? 1 : 2);
}

}  // namespace zenterm
