// The trend view's two list pages: the full-page trade detail (DrawGrid1) and the price-volume
// distribution (DrawGrid2), their headers and their cells.
#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/charts/detail_list.h"
#include "analysis/charts/trend_form.h"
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

constexpr int kHeaderHeight = 20;

// Volumes of index-like markets and groups without detail are shown in hundreds.
bool ListVolumesInHundreds(const TrendAttr& a) {
  return a.marketType == 1 || a.marketType == 4 || a.marketType == 6 || a.NoTickDetail();
}

plat::GdiHandle<plat::HFONT> ListFont() {
  const FontSetting& f = Settings().fonts[15];
  return CreateSwissFont(f.height, false, plat::FieldToUtf8(f.face, sizeof f.face));
}

void Fill(plat::HDC dc, const plat::RECT& r, plat::COLORREF colour) {
  plat::GdiHandle brush(plat::CreateSolidBrush(colour));
  plat::FillRect(dc, r, brush.get());
}

std::string Printf(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void TRendForm::BuildListPages() {
  auto page = [this](std::unique_ptr<TPanel>& panel, std::unique_ptr<TPanel>& header,
                     std::unique_ptr<TDrawGrid>& grid) {
    panel = std::make_unique<TPanel>(this);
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
  };
  page(Panel2, Panel5, DrawGrid1);
  page(Panel3, Panel4, DrawGrid2);
  DrawGrid1->OnDrawCell = [this](TObject*, int col, int row, const plat::RECT& r, TGridDrawState) {
    DrawGrid1DrawCell(col, row, r);
  };
  DrawGrid2->OnDrawCell = [this](TObject*, int col, int row, const plat::RECT& r, TGridDrawState) {
    DrawGrid2DrawCell(col, row, r);
  };
  DrawGrid2->SetColCount(3);
  DrawGrid2->SetRowCount(2);
  for (TDrawGrid* grid : {DrawGrid1.get(), DrawGrid2.get()}) {
    grid->OnMouseDown = [this, grid](TObject*, TMouseButton button, TShiftState, int x, int y) {
      Activate();
      if (button == mbRight) {
        plat::POINT p{x, y};
        plat::ClientToScreen(plat::HandleOf(grid), p);
        PopupContextMenu(p.x, p.y);
      }
    };
  }
}

void TRendForm::PlaceListPages() {
  if (!Panel2) return;
  const int w = std::max(0, ChartRect.Width()), h = std::max(0, ChartRect.Height());
  for (auto* p : {Panel2.get(), Panel3.get()}) p->SetBounds(ChartRect.left, ChartRect.top, w, h);
  for (auto* p : {Panel5.get(), Panel4.get()}) p->SetBounds(0, 0, w, kHeaderHeight);
  for (auto* g : {DrawGrid1.get(), DrawGrid2.get()}) g->SetBounds(0, kHeaderHeight, w, std::max(0, h - kHeaderHeight));
  // The detail list spreads its columns over the page.
  const int cols = DrawGrid1->ColCount();
  if (cols > 0) {
    for (int c = 0; c < cols; ++c) DrawGrid1->SetColWidths(c, std::max(40, (w - 20) / cols));
  }
}

void TRendForm::HideListPages() {
  if (Panel2 && Panel2->isVisible()) Panel2->setVisible(false);
  if (Panel3 && Panel3->isVisible()) Panel3->setVisible(false);
}

void TRendForm::ShowDetailTitle(std::uint32_t percent) {
  const std::string text = ListTitle("成交明细", percent);
  if (!text.empty()) Panel5->SetCaption(text);
}

void TRendForm::ShowDistributionTitle(std::uint32_t percent) {
  const std::string text = ListTitle("价量分布", percent);
  if (!text.empty()) Panel4->SetCaption(text);
}

std::string TRendForm::ListTitle(const char* list, std::uint32_t percent) const {
  const STKPTR stock = attributes.stock.Get();
  const NameTableEntry* e = GetNameEntry(stock.Packed());
  if (!e) return {};
  char text[96];
  if (percent == 100) {
    std::snprintf(text, sizeof text, " %s－%s(%s)", list, InstrumentNameOf(stock).c_str(),
                  plat::FieldToUtf8(e->code, sizeof e->code).c_str());
  } else {
    std::snprintf(text, sizeof text, " 正在读取数据: %u%%", percent);
  }
  return text;
}

void TRendForm::ShowDetailPage() {
  PlaceListPages();
  Panel3->setVisible(false);
  Panel2->setVisible(true);
  Panel2->raise();
  int n = 0;
  if (TickSeries >= 0) {
    const void* items = nullptr;
    CDataAgent::GetItems(TickSeries, items, n);
  }
  if (DrawGrid1->RowCount() < n + 1) {
    const bool followLast = DrawGrid1->Row() == DrawGrid1->RowCount() - 1;
    DrawGrid1->SetRowCount(n + 1);
    if (followLast) DrawGrid1->SetRow(n);
  }
  Panel5->SetColor(ThemeColor(colour::kHeaderBackground));
  Panel5->Font().SetColor(ThemeColor(colour::kHeaderText));
  ShowDetailTitle(100);
  DrawGrid1->Invalidate();
}

void TRendForm::ShowDistributionPage() {
  const TrendAttr a = Attr();
  PlaceListPages();
  Panel2->setVisible(false);
  Panel3->setVisible(true);
  Panel3->raise();
  Panel4->SetColor(ThemeColor(colour::kHeaderBackground));
  Panel4->Font().SetColor(ThemeColor(colour::kHeaderText));
  ShowDistributionTitle(100);
  DrawGrid2->SetColor(ThemeColor(colour::kBackground));
  DrawGrid2->SetFixedColor(ThemeColor(colour::kHeaderBackground));
  if (a.marketType == 4) {
    Distribution.SetTicks(nullptr, 0, a);
    Distribution.Build(a);
    Distribution.Levels.clear();
  } else {
    const void* items = nullptr;
    int count = 0;
    if (TickSeries >= 0) CDataAgent::GetItems(TickSeries, items, count);
    if (Distribution.SetTicks(static_cast<const TickRecord*>(items), count, a)) Distribution.Build(a);
  }
  const DistributionColumns c = DistributionColumnWidths(DrawGrid2->Width());
  DrawGrid2->SetColWidths(0, c.price);
  DrawGrid2->SetColWidths(1, c.volume);
  DrawGrid2->SetColWidths(2, c.ratio);
  const int rows = DistributionRowCount(static_cast<int>(Distribution.Levels.size()), a.marketType);
  DrawGrid2->SetRowCount(rows);
  DrawGrid2->SetFixedRows(rows > 1 ? 1 : 0);
  if (a.IsFutures()) DrawGrid2->SetRow(rows - 1);
  DrawGrid2->Invalidate();
}

void TRendForm::DrawGrid1DrawCell(int col, int row, const plat::RECT& rect) {
  plat::HDC dc = DrawGrid1->Canvas();
  if (!dc) return;
  const TrendAttr a = Attr();
  plat::COLORREF back = row == DrawGrid1->Row() ? ThemeColor(colour::kSelectedRow)
                        : row == 0              ? ThemeColor(colour::kHeaderBackground)
                        : row % 2 == 0          ? ThemeColor(colour::kEvenRow)
                                                : ThemeColor(colour::kRowBackground);
  Fill(dc, plat::RECT{rect.left, rect.top, rect.right + 1, rect.bottom}, back);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::GdiHandle font(CreateSwissFont(12, false, "Tahoma"));
  plat::HFONT oldFont = plat::SelectObject(dc, font.get());
  const int align = col == 0 ? 0 : 2;
  std::string text;
  static const char* const kTitles[7] = {"时间", "成交价", "涨跌", "现手", "开仓", "平仓", "买卖性质"};
  if (row == 0) {
    if (col < 7) {
      plat::SetTextColor(dc, ThemeColor(colour::kHeaderText));
      DrawCellText(dc, rect, kTitles[col], align, 0);
    }
    plat::SelectObject(dc, oldFont);
    return;
  }
  if (a.NoTickDetail() || TickSeries < 0) {
    plat::SelectObject(dc, oldFont);
    return;
  }
  const void* items = nullptr;
  int count = 0;
  CDataAgent::GetItems(TickSeries, items, count);
  const auto* ticks = static_cast<const TickRecord*>(items);
  if (row - 1 >= count || !ticks) {
    plat::SelectObject(dc, oldFont);
    return;
  }
  if (a.quote.last == 0) {
    plat::SetTextColor(dc, ThemeColor(colour::kUnchanged));
    DrawCellText(dc, rect, "  ---", align, 0);
    plat::SelectObject(dc, oldFont);
    return;
  }
  const TickRecord& t = ticks[row - 1];
  const double divisor = a.priceDivisor ? a.priceDivisor : 1;
  const double unit = a.volumeUnit ? a.volumeUnit : 1;
  char format[16];
  std::snprintf(format, sizeof format, "%%8.%df", a.decimals);
  float change = 0;
  if (row - 1 > 0) {
    change = t.amount - ticks[row - 2].amount;
  } else if (a.previousOpenInterest != 0) {
    change = t.amount - a.previousOpenInterest;
  }
  baseOpenInterestKnown = a.previousOpenInterest != 0;
  const plat::COLORREF directionColour = t.direction == 0   ? ThemeColor(colour::kRise)
                                         : t.direction == 1 ? ThemeColor(colour::kFall)
                                                            : ThemeColor(colour::kUnchanged);
  const double lots = t.volume / unit;
  const bool halve = a.group != 3;
  switch (col) {
    case 0: {
      int hour = static_cast<int>(PackedHour(t.time));
      ShiftZoneHour(TimeZones(), a.stock.market, a.group, hour);
      char hm[16];
      std::snprintf(hm, sizeof hm, "%02d:%02d", hour, static_cast<int>(PackedMinute(t.time)));
      plat::SetTextColor(dc, ThemeColor(colour::kCaptionText));
      text = hm;
      break;
    }
    case 1:
      plat::SetTextColor(dc, GetPriceColor(static_cast<std::int32_t>(a.quote.previousClose), static_cast<std::int32_t>(t.price)));
      text = Printf(format, t.price / divisor);
      break;
    case 2:
      plat::SetTextColor(dc, GetPriceColor(static_cast<std::int32_t>(a.quote.previousClose), static_cast<std::int32_t>(t.price)));
      text = Printf(format, (static_cast<double>(t.price) - a.quote.previousClose) / divisor);
      break;
    case 3:
      plat::SetTextColor(dc, directionColour);
      text = Printf("%8.0f", ListVolumesInHundreds(a) ? lots / 100 : lots);
      break;
    case 4:
    case 5:
      plat::SetTextColor(dc, GetPriceColor(0, static_cast<std::int32_t>(change)));
      text = Printf("%.0f", col == 4 ? OpenedVolume(lots, change, halve) : ClosedVolume(lots, change, halve));
      break;
    case 6:
      plat::SetTextColor(dc, directionColour);
      text = TradeNatureText(static_cast<int>(change), static_cast<int>(lots), t.direction);
      break;
    default:
      break;
  }
  // The fixed-width formats pad with blanks; the cell aligns the text itself.
  const std::size_t first = text.find_first_not_of(' ');
  DrawCellText(dc, rect, first == std::string::npos ? std::string() : text.substr(first), align, 0);
  plat::SelectObject(dc, oldFont);
}

void TRendForm::DrawGrid2DrawCell(int col, int row, const plat::RECT& rect) {
  plat::HDC dc = DrawGrid2->Canvas();
  if (!dc) return;
  DrawDistributionCell(dc, col, row, rect, ListVolumesInHundreds(Attr()));
}

void TRendForm::DrawDistributionCell(plat::HDC dc, int col, int row, const plat::RECT& rect, bool hundreds) {
  Fill(dc, rect, ThemeColor(colour::kBackground));
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::GdiHandle font = ListFont();
  plat::HFONT oldFont = plat::SelectObject(dc, font.get());
  plat::SIZE digit{};
  plat::GetTextExtentPoint32(dc, "8", digit);
  const int c = digit.cx;
  const int n = static_cast<int>(Distribution.Levels.size());
  const double total = Distribution.TotalVolume;
  const int area = std::max(0, rect.Width() - 120);
  if (row == 0) {
    Fill(dc, rect, ThemeColor(colour::kHeaderBackground));
    plat::SetTextColor(dc, ThemeColor(colour::kHeaderText));
    static const char* const kTitles[3] = {"成交价", "成交量--占比", "竞买率"};
    plat::TextOut(dc, rect.left + 2, rect.top + 5, kTitles[std::clamp(col, 0, 2)]);
    if (col == 1) {
      plat::SetTextColor(dc, ThemeColor(colour::kFallChanged));
      plat::TextOut(dc, rect.right - 120 + 10 * c, rect.top + 5, "最活跃");
    }
  } else if (row <= n) {
    const DistributeLevel& level = Distribution.Levels[static_cast<std::size_t>(row - 1)];
    const std::uint32_t all = level.SellVolume + level.BuyVolume;
    if (col == 0) {
      char format[16];
      std::snprintf(format, sizeof format, "%%6.%df", Distribution.Decimals);
      const plat::COLORREF colours[4] = {ThemeColor(colour::kChartFrame), ThemeColor(colour::kRise),
                                         ThemeColor(colour::kUnchanged), ThemeColor(colour::kFall)};
      plat::SetTextColor(dc, colours[level.ColorKind <= 3 ? level.ColorKind : 0]);
      const double divisor = Distribution.PriceDivisor != 0 ? Distribution.PriceDivisor : 1;
      plat::TextOut(dc, rect.left + 2, rect.top + 5, Printf(format, level.Price / divisor));
    } else if (col == 1) {
      const double m = Distribution.MaxLevelVolume;
      char count[24];
      std::snprintf(count, sizeof count, "%d", static_cast<int>(hundreds ? all / 100 : all));
      plat::SetTextColor(dc, all == Distribution.MaxLevelVolume ? ThemeColor(colour::kFallChanged)
                                                                : ThemeColor(colour::kVolumeText));
      plat::SIZE size{};
      plat::GetTextExtentPoint32(dc, count, size);
      plat::TextOut(dc, rect.left + 10 * c - 2 - size.cx, rect.top + 5, count);
      const int sellWidth = m > 0 ? static_cast<int>(level.SellVolume / m * area) : 0;
      const int buyWidth = m > 0 ? static_cast<int>(level.BuyVolume / m * area) : 0;
      const int x0 = rect.left + 10 * c;
      Fill(dc, plat::RECT{x0, rect.top + 5, x0 + sellWidth, rect.bottom - 5}, ThemeColor(colour::kFall));
      Fill(dc, plat::RECT{x0 + sellWidth + 2, rect.top + 5, x0 + sellWidth + 2 + buyWidth, rect.bottom - 5},
           ThemeColor(colour::kRise));
      plat::SetTextColor(dc, ThemeColor(colour::kVolumeText));
      plat::TextOut(dc, x0 + sellWidth + 2 + buyWidth + 5, rect.top + 5, VolumeShareText(all, total));
    } else {
      plat::SetTextColor(dc, ThemeColor(colour::kCaptionText));
      plat::TextOut(dc, rect.left + 2, rect.top + 5, BidRatioText(level.SellVolume, level.BuyVolume));
    }
  } else if (row >= n + 2 && row <= n + 9) {
    const int nature = row - n - 1;
    const double volume = Distribution.NatureVolume[nature - 1];
    if (col == 0) {
      plat::SetTextColor(dc, ThemeColor(colour::kVolumeText));
      plat::RECT r{rect.left, rect.top + 5, rect.right, rect.bottom};
      plat::DrawText(dc, kTradeNatureNames[nature], r, plat::DT_CENTER | plat::DT_SINGLELINE);
    } else if (col == 1) {
      char count[24];
      std::snprintf(count, sizeof count, "%d", static_cast<int>(volume));
      plat::SetTextColor(dc, ThemeColor(colour::kVolumeText));
      plat::SIZE size{};
      plat::GetTextExtentPoint32(dc, count, size);
      plat::TextOut(dc, rect.left + 10 * c - 2 - size.cx, rect.top + 5, count);
      const int x0 = rect.left + 10 * c;
      const int width = total > 0 ? static_cast<int>(volume / total * area) : 0;
      const bool longSide = nature == 1 || nature == 3 || nature == 4 || nature == 5 || nature == 7;
      Fill(dc, plat::RECT{x0, rect.top + 5, x0 + width, rect.bottom - 5},
           longSide ? ThemeColor(colour::kRise) : ThemeColor(colour::kFall));
      if (nature >= 5 && total > 0) {
        const int rest = static_cast<int>(Distribution.NatureRest[nature - 5] / total * area);
        Fill(dc, plat::RECT{x0, rect.top + 5, x0 + rest, rect.bottom - 5}, ThemeColor(colour::kBackground));
        Fill(dc, plat::RECT{x0, rect.top + 5, std::max(x0, x0 + rest - 2), rect.bottom - 5},
             ThemeColor(colour::kVolumeText));
      }
      plat::TextOut(dc, x0 + width + 5, rect.top + 5, VolumeShareText(volume, total));
    }
  }
  plat::SelectObject(dc, oldFont);
}

}  // namespace zenterm
