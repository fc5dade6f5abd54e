// The trend view's two list pages: the full-page trade detail and the price-volume
// distribution, their headers and their cells.
#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/charts/detail_list.h"
#include "analysis/charts/trend_form.h"
#include "analysis/charts/trend_list_pages.h"
#include "analysis/charts/trend_paint.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/controls/panel.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/cell_text.h"
#include "analysis/shell/quote_items.h"
#include "analysis/shell/shell_fonts.h"
#include "platform/gdi_handles.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// Both pages give their title panel this height, and Place starts the grid right below it.
constexpr int kHeaderHeight = 20;

// Volumes of index-like markets and groups without detail are shown in hundreds.
bool ListVolumesInHundreds(const TrendAttr& a) {
  return a.marketType == 1 || a.marketType == 4 || a.marketType == 6 || a.NoTickDetail();
}

plat::GdiHandle<plat::HFONT> ListFont(const UtilSettings& settings) {
  const FontSetting& f = settings.fonts[15];
  return CreateSwissFont(f.height, false, plat::FieldToUtf8(f.face, sizeof f.face));
}

void Fill(plat::HDC dc, const plat::RECT& r, plat::COLORREF colour) {
  plat::GdiHandle brush(plat::CreateSolidBrush(colour));
  plat::FillRect(dc, r, brush.get());
}

// The format must hold one conversion for a double and no other. A result over 63 characters is
// cut, not written past the buffer.
std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}



// A detail row's text in a column and its colour; the trade is ticks[index], its predecessor
// ticks[index - 1] when index > 0.
std::string DetailCellText(const UtilSettings& settings, const TrendAttr& a, const TickRecord* ticks, int index, int col,
                           plat::COLORREF& colour) {
  const TickRecord& t = ticks[index];
  // A zero divisor or unit counts as 1, so prices and volumes are then shown as they are stored.
  const double divisor = a.priceDivisor ? a.priceDivisor : 1;
  const double unit = a.volumeUnit ? a.volumeUnit : 1;
  char format[16];
  // The doubled percent sign leaves a single one, so two decimals build the format "%8.2f".
  std::snprintf(format, sizeof format, "%%8.%df", a.decimals);
  // The change is the step in open interest from the trade before. The first trade is measured
  // against the previous open interest; where that is zero the change stays 0, and the trade reads
  // as one that changed hands.
  float change = 0;
  if (index > 0) {
    change = t.amount - ticks[index - 1].amount;
  } else if (a.previousOpenInterest != 0) {
    change = t.amount - a.previousOpenInterest;
  }
  const plat::COLORREF directionColour = t.direction == 0   ? ThemeColor(settings, colour::kRise)
                                         : t.direction == 1 ? ThemeColor(settings, colour::kFall)
                                                            : ThemeColor(settings, colour::kUnchanged);
  const double lots = t.volume / unit;
  const bool halve = a.group != 3;
  const auto previousClose = static_cast<std::int32_t>(a.quote.previousClose);
  switch (col) {
    case 0: {
      // The shift works on hour in place; the minutes are taken from the trade unshifted.
      int hour = static_cast<int>(PackedHour(t.time));
      ShiftZoneHour(settings.timeZones, a.stock.market, a.group, hour);
      char hm[16];
      std::snprintf(hm, sizeof hm, "%02d:%02d", hour, static_cast<int>(PackedMinute(t.time)));
      colour = ThemeColor(settings, colour::kCaptionText);
      return hm;
    }
    case 1:
      colour = GetPriceColor(settings, previousClose, static_cast<std::int32_t>(t.price));
      return Printf(format, t.price / divisor);
    case 2:
      colour = GetPriceColor(settings, previousClose, static_cast<std::int32_t>(t.price));
      // The price becomes a double before the subtraction, so a trade below the previous close
      // gives a negative figure whatever integer type the prices have.
      return Printf(format, (static_cast<double>(t.price) - a.quote.previousClose) / divisor);
    case 3:
      colour = directionColour;
      return Printf("%8.0f", ListVolumesInHundreds(a) ? lots / 100 : lots);
    case 4:
    case 5:
      // The change is coloured as a price would be against a previous close of 0, so its sign
      // picks the colour.
      colour = GetPriceColor(settings, 0, static_cast<std::int32_t>(change));
      // Ten lots with a change of 4 show 7 opened and 3 closed when halved, 14 and 6 in group 3.
      return Printf("%.0f", col == 4 ? OpenedVolume(lots, change, halve) : ClosedVolume(lots, change, halve));
    case 6:
      colour = directionColour;
      // Both figures are cut to whole numbers first, since TradeNatureText tests them for
      // equality.
      return TradeNatureText(static_cast<int>(change), static_cast<int>(lots), t.direction);
    default:
      return {};
  }
}

// A count right-aligned before x, as the distribution's volume column draws it.
void CountBefore(plat::HDC dc, int x, int y, double count) {
  char text[24];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(count));
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, text, size);
  plat::TextOut(dc, x - 2 - size.cx, y, text);
}

// The measures of a distribution cell: the digit width and the bars' room.
struct DistributionCell {
  plat::HDC dc;
  const plat::RECT& rect;
  int digit;
  int area;
  const UtilSettings& theme;
};

void DrawDistributionHeader(const DistributionCell& c, int col) {
  Fill(c.dc, c.rect, ThemeColor(c.theme, colour::kHeaderBackground));
  plat::SetTextColor(c.dc, ThemeColor(c.theme, colour::kHeaderText));
  static const char* const kTitles[3] = {"成交价", "成交量--占比", "竞买率"};
  // The clamp keeps a column outside 0 to 2 from reading past the titles.
  plat::TextOut(c.dc, c.rect.left + 2, c.rect.top + 5, kTitles[std::clamp(col, 0, 2)]);
  if (col == 1) {
    plat::SetTextColor(c.dc, ThemeColor(c.theme, colour::kFallChanged));
    // This label starts at the bars' left edge plus their full length. In a cell 300 wide with
    // digits of 7 pixels, bars start at 70 and have 180 pixels, which puts the label at 250, about
    // where the busiest level's bars end.
    plat::TextOut(c.dc, c.rect.right - 120 + 10 * c.digit, c.rect.top + 5, "最活跃");
  }
}

// A price level: its price, its volume with the sell and buy bars and share, its bid ratio.
void DrawLevelCell(const DistributionCell& c, const CDistributePrice& d, const DistributeLevel& level, int col,
                   bool hundreds) {
  const plat::RECT& rect = c.rect;
  const std::uint32_t all = level.SellVolume + level.BuyVolume;
  if (col == 0) {
    char format[16];
    std::snprintf(format, sizeof format, "%%6.%df", d.Decimals);
    const plat::COLORREF colours[4] = {ThemeColor(c.theme, colour::kChartFrame), ThemeColor(c.theme, colour::kRise),
                                       ThemeColor(c.theme, colour::kUnchanged), ThemeColor(c.theme, colour::kFall)};
    // A colour kind above 3 falls back to the first colour instead of reading past the table.
    plat::SetTextColor(c.dc, colours[level.ColorKind <= 3 ? level.ColorKind : 0]);
    const double divisor = d.PriceDivisor != 0 ? d.PriceDivisor : 1;
    plat::TextOut(c.dc, rect.left + 2, rect.top + 5, Printf(format, level.Price / divisor));
  } else if (col == 1) {
    const double m = d.MaxLevelVolume;
    // The busiest level has its count in the same colour as the header's label for it. Levels that
    // tie for the highest volume are all marked.
    plat::SetTextColor(c.dc, all == d.MaxLevelVolume ? ThemeColor(c.theme, colour::kFallChanged)
                                                     : ThemeColor(c.theme, colour::kVolumeText));
    const int x0 = rect.left + 10 * c.digit;
    // The division by 100 is between whole numbers, so a level of 250 shows 2.
    CountBefore(c.dc, x0, rect.top + 5, hundreds ? all / 100 : all);
    // Both bars are scaled by the busiest level, not by the day. With a highest volume of 400, an
    // area of 200, 100 sold and 300 bought, they are 50 and 150 pixels long. A highest volume of 0
    // gives no bars rather than a division by zero.
    const int sellWidth = m > 0 ? static_cast<int>(level.SellVolume / m * c.area) : 0;
    const int buyWidth = m > 0 ? static_cast<int>(level.BuyVolume / m * c.area) : 0;
    Fill(c.dc, plat::RECT{x0, rect.top + 5, x0 + sellWidth, rect.bottom - 5}, ThemeColor(c.theme, colour::kFall));
    Fill(c.dc, plat::RECT{x0 + sellWidth + 2, rect.top + 5, x0 + sellWidth + 2 + buyWidth, rect.bottom - 5},
         ThemeColor(c.theme, colour::kRise));
    // The share goes back to the normal colour, as the count before it may have been drawn
    // highlighted.
    plat::SetTextColor(c.dc, ThemeColor(c.theme, colour::kVolumeText));
    plat::TextOut(c.dc, x0 + sellWidth + 2 + buyWidth + 5, rect.top + 5, VolumeShareText(all, d.TotalVolume));
  } else {
    plat::SetTextColor(c.dc, ThemeColor(c.theme, colour::kCaptionText));
    plat::TextOut(c.dc, rect.left + 2, rect.top + 5, BidRatioText(level.SellVolume, level.BuyVolume));
  }
}

// A trade nature (1-8): its name, its volume with a bar (long sides rising) and share.
void DrawNatureCell(const DistributionCell& c, const CDistributePrice& d, int nature, int col) {
  const plat::RECT& rect = c.rect;
  // The volumes are stored from nature 1 at index 0, while the names are indexed by the nature
  // itself.
  const double volume = d.NatureVolume[nature - 1];
  const double total = d.TotalVolume;
  plat::SetTextColor(c.dc, ThemeColor(c.theme, colour::kVolumeText));
  if (col == 0) {
    plat::RECT r{rect.left, rect.top + 5, rect.right, rect.bottom};
    plat::DrawText(c.dc, kTradeNatureNames[nature], r, plat::DT_CENTER | plat::DT_SINGLELINE);
    return;
  }
  // The third column has no text for a nature; it keeps the background its caller filled in.
  if (col != 1) return;
  const int x0 = rect.left + 10 * c.digit;
  CountBefore(c.dc, x0, rect.top + 5, volume);
  // Unlike a level's bars, this one is measured against the whole day's volume, so its length
  // agrees with the share written after it.
  const int width = total > 0 ? static_cast<int>(volume / total * c.area) : 0;
  const bool longSide = nature == 1 || nature == 3 || nature == 4 || nature == 5 || nature == 7;
  Fill(c.dc, plat::RECT{x0, rect.top + 5, x0 + width, rect.bottom - 5},
       longSide ? ThemeColor(c.theme, colour::kRise) : ThemeColor(c.theme, colour::kFall));
  // Natures 5 to 8 have a rest, stored from index 0, which is painted over the left end of the
  // bar. With an area of 200, a total of 1000, a volume of 300 and a rest of 100, the bar is 60
  // long: 18 pixels in the text colour, a gap of 2, then 40 in the nature's own colour.
  if (nature >= 5 && total > 0) {
    const int rest = static_cast<int>(d.NatureRest[nature - 5] / total * c.area);
    Fill(c.dc, plat::RECT{x0, rect.top + 5, x0 + rest, rect.bottom - 5}, ThemeColor(c.theme, colour::kBackground));
    // A rest under 2 pixels would put the right edge left of the start; the maximum turns that
    // into an empty strip.
    Fill(c.dc, plat::RECT{x0, rect.top + 5, std::max(x0, x0 + rest - 2), rect.bottom - 5},
         ThemeColor(c.theme, colour::kVolumeText));
  }
  plat::TextOut(c.dc, x0 + width + 5, rect.top + 5, VolumeShareText(volume, total));
}

// A page: a header over a row-select grid, hidden until shown.
void BuildPage(QWidget* parent, std::unique_ptr<TPanel>& panel, std::unique_ptr<TPanel>& header,
               std::unique_ptr<TDrawGrid>& grid) {
  // The panel comes first because the header and the grid are made as its children. Showing,
  // hiding or raising the panel therefore takes both along.
  panel = std::make_unique<TPanel>(parent);
  panel->SetBevelOuter(bvNone);
  header = std::make_unique<TPanel>(panel.get());
  header->SetBevelOuter(bvNone);
  header->SetAlignment(taLeftJustify);
  grid = std::make_unique<TDrawGrid>(panel.get());
  grid->SetFixedCols(0);
  grid->SetOptions(goRowSelect | goThumbTracking);
  grid->SetBorderStyle(bsNone);
  grid->SetScrollBars(ssVertical);
  grid->SetDefaultRowHeight(18);
  panel->setVisible(false);
}

}  // namespace

// The host is kept by reference and asked anew for settings, attributes and ticks at each draw, so
// it must outlive the pages. The grids' handlers capture this, which ties them to this very
// object.
TrendListPages::TrendListPages(TrendListHost& host, QWidget* parent) : host_(host) {
  BuildPage(parent, DetailPage, DetailHeader, DetailGrid);
  BuildPage(parent, DistributionPage, DistributionHeader, DistributionGrid);
  DetailGrid->OnDrawCell = [this](TObject*, int col, int row, const plat::RECT& r, TGridDrawState) {
    DrawDetailCell(col, row, r);
  };
  DistributionGrid->OnDrawCell = [this](TObject*, int col, int row, const plat::RECT& r, TGridDrawState) {
    // Without a canvas there is nothing to paint on and the cell is skipped.
    if (plat::HDC dc = DistributionGrid->Canvas()) {
      DrawDistributionCell(dc, col, row, r, ListVolumesInHundreds(host_.Attr()));
    }
  };
  DistributionGrid->SetColCount(3);
  DistributionGrid->SetRowCount(2);
  for (TDrawGrid* grid : {DetailGrid.get(), DistributionGrid.get()}) {
    // The grid pointer is captured by value, since the loop variable is gone when a click arrives.
    // The view is activated before the menu opens, and the click's position is turned from grid to
    // screen coordinates for it.
    grid->OnMouseDown = [this, grid](TObject*, TMouseButton button, TShiftState, int x, int y) {
      host_.ActivateView();
      if (button == mbRight) {
        plat::POINT p{x, y};
        plat::ClientToScreen(plat::HandleOf(grid), p);
        host_.PopupContextMenu(p.x, p.y);
      }
    };
  }
  DetailHeader->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { host_.ActivateView(); };
}

TrendListPages::~TrendListPages() = default;

void TrendListPages::Place(const plat::RECT& chart) {
  // A chart rectangle turned inside out counts as empty, and a page lower than its header gets a
  // grid of height 0.
  const int w = std::max(0, chart.Width()), h = std::max(0, chart.Height());
  for (auto* p : {DetailPage.get(), DistributionPage.get()}) p->SetBounds(chart.left, chart.top, w, h);
  for (auto* p : {DetailHeader.get(), DistributionHeader.get()}) p->SetBounds(0, 0, w, kHeaderHeight);
  for (auto* g : {DetailGrid.get(), DistributionGrid.get()}) {
    g->SetBounds(0, kHeaderHeight, w, std::max(0, h - kHeaderHeight));
  }
  // The detail list spreads its columns over the page.
  const int cols = DetailGrid->ColCount();
  // Twenty pixels of the width stay free. Seven columns on a page 500 wide get 480 / 7 = 68 each;
  // on a page 200 wide they keep the minimum of 40 and together run past its edge.
  if (cols > 0) {
    for (int c = 0; c < cols; ++c) DetailGrid->SetColWidths(c, std::max(40, (w - 20) / cols));
  }
}

void TrendListPages::Hide() {
  if (DetailPage->isVisible()) DetailPage->setVisible(false);
  if (DistributionPage->isVisible()) DistributionPage->setVisible(false);
}

// In Qt a widget is not visible while a parent is hidden, so this tells whether the page is on
// screen, not merely whether it was chosen.
bool TrendListPages::DetailShown() const { return DetailPage->isVisible(); }

bool TrendListPages::DistributionShown() const { return DistributionPage->isVisible(); }

// Text colours of the headers and the background of the distribution header are not set here but
// each time a page is shown.
void TrendListPages::ApplyColors() {
  const UtilSettings& theme = host_.ListSettings();
  DetailPage->SetColor(ThemeColor(theme, colour::kBackground));
  DetailHeader->SetColor(ThemeColor(theme, colour::kHeaderBackground));
  for (TDrawGrid* grid : {DetailGrid.get(), DistributionGrid.get()}) {
    grid->SetColor(ThemeColor(theme, colour::kBackground));
    grid->SetFixedColor(ThemeColor(theme, colour::kHeaderBackground));
  }
}

// An instrument missing from the name table gives an empty title, and the header then keeps the
// caption it had.
void TrendListPages::ShowDetailTitle(std::uint32_t percent) {
  const std::string text = ListTitle("成交明细", percent);
  if (!text.empty()) DetailHeader->SetCaption(text);
}

void TrendListPages::ShowDistributionTitle(std::uint32_t percent) {
  const std::string text = ListTitle("价量分布", percent);
  if (!text.empty()) DistributionHeader->SetCaption(text);
}

std::string TrendListPages::ListTitle(const char* list, std::uint32_t percent) const {
  const STKPTR stock = host_.Attr().stock;
  const NameTableEntry* e = host_.Markets().GetNameEntry(stock.Packed());
  if (!e) return {};
  char text[96];
  // Exactly 100 gives the list's name with the instrument and its code; any other value is shown
  // as loading progress, such as 40%. A title longer than the buffer is cut.
  if (percent == 100) {
    std::snprintf(text, sizeof text, " %s－%s(%s)", list, InstrumentNameOf(host_.Markets(), stock).c_str(),
                  plat::FieldToUtf8(e->code, sizeof e->code).c_str());
  } else {
    std::snprintf(text, sizeof text, " 正在读取数据: %u%%", percent);
  }
  return text;
}

void TrendListPages::ShowDetail(const plat::RECT& chart) {
  const UtilSettings& theme = host_.ListSettings();
  Place(chart);
  DistributionPage->setVisible(false);
  DetailPage->setVisible(true);
  DetailPage->raise();
  // A negative series id means no ticks, and n stays 0 so that only the header row is asked for.
  int n = 0;
  if (host_.TickSeriesId() >= 0) {
    const void* items = nullptr;
    host_.ListSeries().GetItems(host_.TickSeriesId(), items, n);
  }
  // Rows are only added here. After a change to a shorter series the surplus rows remain, and
  // DrawDetailCell leaves them without text.
  if (DetailGrid->RowCount() < n + 1) {
    // This has to be read before the row count grows. With 101 rows and row 100 selected, 120
    // trades make 121 rows and the selection moves to 120; a selection further up stays where the
    // user put it.
    const bool followLast = DetailGrid->Row() == DetailGrid->RowCount() - 1;
    DetailGrid->SetRowCount(n + 1);
    if (followLast) DetailGrid->SetRow(n);
  }
  DetailHeader->SetColor(ThemeColor(theme, colour::kHeaderBackground));
  DetailHeader->Font().SetColor(ThemeColor(theme, colour::kHeaderText));
  ShowDetailTitle(100);
  DetailGrid->Invalidate();
}

void TrendListPages::ShowDistribution(const plat::RECT& chart) {
  const UtilSettings& theme = host_.ListSettings();
  const TrendAttr a = host_.Attr();
  Place(chart);
  DetailPage->setVisible(false);
  DistributionPage->setVisible(true);
  DistributionPage->raise();
  DistributionHeader->SetColor(ThemeColor(theme, colour::kHeaderBackground));
  DistributionHeader->Font().SetColor(ThemeColor(theme, colour::kHeaderText));
  ShowDistributionTitle(100);
  DistributionGrid->SetColor(ThemeColor(theme, colour::kBackground));
  DistributionGrid->SetFixedColor(ThemeColor(theme, colour::kHeaderBackground));
  // Market type 4 gets no distribution. The levels are cleared after Build, so none it may have
  // made remain, and the row count comes out as 1, the header alone.
  if (a.marketType == 4) {
    Distribution.SetTicks(nullptr, 0, a);
    Distribution.Build(a);
    Distribution.Levels.clear();
  } else {
    const void* items = nullptr;
    int count = 0;
    if (host_.TickSeriesId() >= 0) host_.ListSeries().GetItems(host_.TickSeriesId(), items, count);
    // The distribution is built again only when SetTicks returns true; otherwise the levels
    // already there are shown.
    if (Distribution.SetTicks(static_cast<const TickRecord*>(items), count, a)) Distribution.Build(a);
  }
  // The widths depend on the grid's width, so Place must have run before.
  const DistributionColumns c = DistributionColumnWidths(DistributionGrid->Width());
  DistributionGrid->SetColWidths(0, c.price);
  DistributionGrid->SetColWidths(1, c.volume);
  DistributionGrid->SetColWidths(2, c.ratio);
  const int rows = DistributionRowCount(static_cast<int>(Distribution.Levels.size()), a.marketType);
  DistributionGrid->SetRowCount(rows);
  // The header is fixed only when rows follow it; a page with the header alone has no fixed row.
  DistributionGrid->SetFixedRows(rows > 1 ? 1 : 0);
  if (a.IsFutures()) DistributionGrid->SetRow(rows - 1);
  DistributionGrid->Invalidate();
}

void TrendListPages::DrawDetailCell(int col, int row, const plat::RECT& rect) {
  const UtilSettings& theme = host_.ListSettings();
  plat::HDC dc = DetailGrid->Canvas();
  if (!dc) return;
  const TrendAttr a = host_.Attr();
  // The selection is tested first, so it wins over the header and the stripes.
  plat::COLORREF back = row == DetailGrid->Row() ? ThemeColor(theme, colour::kSelectedRow)
                        : row == 0               ? ThemeColor(theme, colour::kHeaderBackground)
                        : row % 2 == 0           ? ThemeColor(theme, colour::kEvenRow)
                                                 : ThemeColor(theme, colour::kRowBackground);
  Fill(dc, plat::RECT{rect.left, rect.top, rect.right + 1, rect.bottom}, back);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::GdiHandle font(CreateSwissFont(12, false, "Tahoma"));
  plat::HFONT oldFont = plat::SelectObject(dc, font.get());
  const int align = col == 0 ? 0 : 2;
  static const char* const kTitles[7] = {"时间", "成交价", "涨跌", "现手", "开仓", "平仓", "买卖性质"};
  const void* items = nullptr;
  int count = 0;
  const bool listed = !a.NoTickDetail() && host_.TickSeriesId() >= 0;
  // Only trade rows fetch the ticks. Each cell fetches them afresh, so the count checked below
  // belongs to the pointer used with it.
  if (row > 0 && listed) host_.ListSeries().GetItems(host_.TickSeriesId(), items, count);
  const auto* ticks = static_cast<const TickRecord*>(items);
  if (row == 0) {
    if (col < 7) {
      plat::SetTextColor(dc, ThemeColor(theme, colour::kHeaderText));
      DrawCellText(dc, rect, kTitles[col], align, 0);
    }
  } else if (listed && ticks && row - 1 < count) {
    // Row 1 is tick 0. Without a last price in the quote, all columns show dashes instead of
    // figures.
    if (a.quote.last == 0) {
      plat::SetTextColor(dc, ThemeColor(theme, colour::kUnchanged));
      DrawCellText(dc, rect, "  ---", align, 0);
    } else {
      host_.NoteBaseOpenInterest(a.previousOpenInterest != 0);
      // The colour starts as the canvas's present one, because DetailCellText leaves it alone for
      // a column it does not know.
      plat::COLORREF colour = plat::GetTextColor(dc);
      const std::string text = DetailCellText(host_.ListSettings(), a, ticks, row - 1, col, colour);
      if (col <= 6) plat::SetTextColor(dc, colour);
      // The fixed-width formats pad with blanks; the cell aligns the text itself.
      const std::size_t first = text.find_first_not_of(' ');
      // A text of blanks alone has no first character; substr would throw at npos, so an empty
      // text is drawn.
      DrawCellText(dc, rect, first == std::string::npos ? std::string() : text.substr(first), align, 0);
    }
  }
  // The old font goes back before the handle made above leaves its scope, so the canvas is not
  // left with a font that is gone.
  plat::SelectObject(dc, oldFont);
}

void TrendListPages::DrawDistributionCell(plat::HDC dc, int col, int row, const plat::RECT& rect, bool hundreds) {
  Fill(dc, rect, ThemeColor(host_.ListSettings(), colour::kBackground));
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::GdiHandle font = ListFont(host_.ListSettings());
  plat::HFONT oldFont = plat::SelectObject(dc, font.get());
  plat::SIZE digit{};
  // The digit is measured after the list font is selected, as the start of the bars, ten digits
  // in, depends on that font.
  plat::GetTextExtentPoint32(dc, "8", digit);
  // 120 pixels of the cell are kept from the bars for the count and the share; a cell narrower
  // than that gets bars of length 0.
  const DistributionCell cell{dc, rect, digit.cx, std::max(0, rect.Width() - 120), host_.ListSettings()};
  const int n = static_cast<int>(Distribution.Levels.size());
  if (row == 0) {
    DrawDistributionHeader(cell, col);
  } else if (row <= n) {
    DrawLevelCell(cell, Distribution, Distribution.Levels[static_cast<std::size_t>(row - 1)], col, hundreds);
  } else if (row >= n + 2 && row <= n + 9) {
    // With 30 levels row 31 stays blank and rows 32 to 39 are natures 1 to 8. For markets without
    // natures the row count ends at the levels, so this branch is not reached.
    DrawNatureCell(cell, Distribution, row - n - 1, col);
  }
  plat::SelectObject(dc, oldFont);
}

}  // namespace zenterm
