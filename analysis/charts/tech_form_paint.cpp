// The K-line view's layout and rendering: chart and pane rectangles, the back buffer, the frame
// lines, title and time strip, ex-rights and information-mine marks, the indicator panes through
// the indicator painter, and the composition of the window's picture with the self-drawn lines
// and the exclusive-or marks on a copy, so the back buffer stays clean.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "analysis/charts/kline_header.h"
#include "analysis/charts/line_object.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/controls/draw_grid.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/time_zones.h"
#include "analysis/formula/paint/axis_labels.h"
#include "analysis/formula/paint/draw_passes.h"
#include "analysis/formula/paint/index_paint.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/formula/value_range.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/start_log.h"
#include "platform/gdi.h"
#include "platform/msgwindow.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr double kNoReference = std::numeric_limits<double>::quiet_NaN();

template <typename V>
QuotePanelPlace PanelOf(const V& view) {
  if constexpr (requires { view.PanelVisible(); view.PanelWidth(); }) {
    const bool visible = view.PanelVisible();
    return {visible, (view.attributes.property & KLinePropPanelLeft) != 0, visible ? view.PanelWidth() : 0};
  } else {
    return {};
  }
}

template <typename V>
bool PrintingOf(const V& view) {
  if constexpr (requires { view.redrawFlags; }) {
    return (view.redrawFlags & 1u) != 0;
  } else {
    return false;
  }
}

void HLine(plat::HDC dc, int x0, int x1, int y) {
  plat::MoveToEx(dc, x0, y, nullptr);
  plat::LineTo(dc, x1, y);
}

void VLine(plat::HDC dc, int x, int y0, int y1) {
  plat::MoveToEx(dc, x, y0, nullptr);
  plat::LineTo(dc, x, y1);
}

int TextWidth(plat::HDC dc, const std::string& utf8) {
  plat::SIZE size;
  plat::GetTextExtentPoint32(dc, utf8, size);
  return size.cx;
}

// A filled triangle pointing up with its base on row base: heights 6, 5, 3 and 1 from the centre out.
void ExRightsMark(const EDibBitmap& bitmap, int x, int base, plat::COLORREF color) {
  static constexpr int kHeights[4] = {6, 5, 3, 1};
  for (int dx = -3; dx <= 3; ++dx) {
    for (int h = 0; h < kHeights[std::abs(dx)]; ++h) PutPixel(bitmap, x + dx, base - h, color);
  }
}

// A 5 x 5 square below the pane's header with a ring of single pixels around it.
void InfoMineMark(const EDibBitmap& bitmap, int x, int top, plat::COLORREF color) {
  for (int dy = 18; dy <= 22; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) PutPixel(bitmap, x + dx, top + dy, color);
  }
  const std::pair<int, int> dots[] = {{-3, 17}, {0, 17}, {3, 17}, {-3, 20}, {3, 20}, {-3, 23}, {0, 23}, {3, 23}};
  for (const auto& [dx, dy] : dots) PutPixel(bitmap, x + dx, top + dy, color);
}

struct PaintWindow {
  std::uint32_t first = 0;
  std::uint32_t visible = 0;
  std::uint8_t dataType = 0;
  std::uint32_t multiplier = 0;
};

}  // namespace

QuotePanelPlace QuotePanelOf(const TTechForm& view) { return PanelOf(view); }
bool ViewPrinting(const TTechForm& view) { return PrintingOf(view); }

KLineColumns ColumnsOf(const TTechForm& view) {
  return {view.ChartRect, view.AxisWidth, ScaleSideOf(view.attributes.property)};
}

KLineSlots SlotsOf(const TTechForm& view) {
  const std::uint32_t zoom = std::min(view.ZoomLevel, kZoomLevels - 1);
  const int first = view.FirstVisibleBar();
  return {ColumnsOf(view).PlotLeft(), BarWidthTable[zoom], BarGapTable[zoom], static_cast<std::uint32_t>(std::max(first, 0))};
}

bool PaneReversed(const TTechForm& view, int pane) {
  return view.ReversalOn && (pane == 0 || KLineChartSettings().ReverseSub);
}

IndexPaintSettings PaintSettingsOf() {
  const ChartSettings& s = KLineChartSettings();
  IndexPaintSettings settings;
  settings.KLineMode = std::max(s.KLineMode, 0);
  settings.AntiAlias = s.AntiAlias;
  return settings;
}

int OwnBarAt(const TTechForm& view, PackedTime time) {
  const std::uint32_t count = std::min<std::uint32_t>(view.BarCount, static_cast<std::uint32_t>(view.Bars.size()));
  const BarRecord* begin = view.Bars.data();
  const BarRecord* end = begin + count;
  const BarRecord* at = std::lower_bound(begin, end, time, [](const BarRecord& b, PackedTime t) { return b.time < t; });
  return at != end && at->time == time ? static_cast<int>(at - begin) : -1;
}

void LayoutPaneRects(TTechForm& view) {
  const int n = std::clamp(view.PaneCount(), 1, kMaxKLinePanes);
  const std::vector<plat::RECT> panes = KLinePaneRects(view.ChartRect, view.PaneRatios, n);
  for (int i = 0; i < kMaxKLinePanes; ++i) view.PaneRects[i] = i < n ? panes[static_cast<std::size_t>(i)] : plat::RECT{};
}

void TTechForm::FormResize() {
  TechFormBase::FormResize();
  // The base puts its step strip back on every resize; the table keeps it away.
  if (BarTableShown && stepBox) stepBox->hide();
  if (!Handle()) return;
  plat::RECT client;
  plat::GetClientRect(Handle(), client);
  const QuotePanelPlace panel = QuotePanelOf(*this);
  const int width = client.right - panel.width;
  if (BackBuffer.HasBits() && width == ChartRect.right - ChartRect.left && client.bottom == ChartRect.bottom - ChartRect.top) {
    PaintChart();
    PresentChart(true);
    return;
  }
  ChartRect = KLineChartRect(client.right, client.bottom, panel.visible, panel.left, panel.width);
  LayoutPaneRects(*this);
  PlaceBarInfoPanel();
  if (BarTableShown) PlaceInfoGrid(*this);
  plat::HDC dc = plat::GetDC(Handle());
  (void)BackBuffer.Resize(dc, ChartRect.right, ChartRect.bottom);
  plat::ReleaseDC(Handle(), dc);
  PaintChart();
  PresentChart(true);
}

void TTechForm::StorePaneRatios() {
  const int n = std::clamp(PaneCount(), 1, kMaxKLinePanes);
  const std::vector<double> ratios = RatiosOfPanes(std::vector<plat::RECT>(PaneRects, PaneRects + n));
  for (int i = 0; i < n; ++i) PaneRatios[i] = ratios[static_cast<std::size_t>(i)];
}

void TTechForm::PaintChart() {
  if (BarTableShown) {
    // A pane restored with its table opens on it.
    if (!InfoGridOf(*this, false) && Handle()) {
      ShowInfoGrid(*this, true);
      return;
    }
    // The table shows the bars instead: it grows with them and keeps its last row selected.
    if (TDrawGrid* grid = InfoGridOf(*this, false)) {
      const int rows = static_cast<int>(std::min<std::size_t>(BarCount, Bars.size())) + 1;
      if (grid->RowCount() < rows) {
        grid->SetRowCount(rows);
        grid->SetRow(rows - 1);
      }
      grid->Invalidate();
    }
    return;
  }
  plat::HDC dc = BackBuffer.Dc();
  if (!dc) return;
  const plat::RECT chart = ChartRect;
  {
    plat::GdiHandle<plat::HBRUSH> fill(plat::CreateSolidBrush(ThemeColor(colour::kBackground)));
    plat::FillRect(dc, chart, fill.get());
  }
  if (!NameEntry) return;

  const KLineColumns cols = ColumnsOf(*this);
  const int paneCount = std::clamp(PaneCount(), 1, kMaxKLinePanes);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  {
    plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(colour::kChartFrame)));
    Selected<plat::HPEN> usePen(dc, pen.get());
    const QuotePanelPlace panel = QuotePanelOf(*this);
    if (panel.visible && panel.left) VLine(dc, chart.left, chart.top, chart.bottom);
    HLine(dc, chart.left, chart.right, chart.top + kKLineTitleHeight);
    HLine(dc, chart.left, chart.right, chart.bottom - kKLineTimeHeight);
    if (cols.ScaleLineX() >= 0) VLine(dc, cols.ScaleLineX(), chart.top + kKLineTitleHeight, chart.bottom);
    if (panel.visible && !panel.left) VLine(dc, chart.right - 1, chart.top, chart.bottom);
    for (int i = 0; i + 1 < paneCount; ++i) HLine(dc, chart.left, chart.right, PaneRects[i].bottom);
  }

  // Title and period.
  plat::SetTextColor(dc, ThemeColor(colour::kChartTitle));
  {
    plat::GdiHandle<plat::HFONT> font = CreateThemeFontOf(16);
    Selected<plat::HFONT> useFont(dc, font.get());
    const std::string name = plat::FieldToUtf8(NameEntry->name, sizeof NameEntry->name);
    const std::string code = CodeLabel.empty() ? plat::FieldToUtf8(NameEntry->code, sizeof NameEntry->code) : CodeLabel;
    const std::string period = CyclePeriodName(Cycle(), CycleCount());
    plat::TextOut(dc, chart.left + 2, 3, KLineTitleText(name, code, period, static_cast<int>(ExRights)));
  }
  plat::GdiHandle<plat::HFONT> labelFont = CreateThemeFontOf(7);
  {
    Selected<plat::HFONT> useFont(dc, labelFont.get());
    const std::string period = CyclePeriodName(Cycle(), CycleCount());
    const int x = cols.side == ScaleSide::Right ? chart.right - AxisWidth + 4
                                                : chart.left + AxisWidth - TextWidth(dc, period) - 4;
    plat::TextOut(dc, x, chart.bottom - kKLineTimeHeight + 2, period);
  }

  PaintWindow w;
  w.first = static_cast<std::uint32_t>(std::max(FirstVisibleBar(), 0));
  w.visible = static_cast<std::uint32_t>(std::max(VisibleBarCount(), 0));
  SeriesType(w.dataType, w.multiplier);
  const KLineSlots axis = SlotsOf(*this);
  const double width = axis.width;
  const double gap = axis.gap;
  const IndexPaintSettings settings = PaintSettingsOf();
  const std::uint8_t antiAlias = MouseButtonDown == 0 && !ViewPrinting(*this) ? 1 : 0;
  const std::uint32_t* times = SlotTimes.data();
  const std::uint32_t slotCount = std::min<std::uint32_t>(SlotCount, static_cast<std::uint32_t>(SlotTimes.size()));
  const BarRecord* bars = Bars.data();
  const std::uint32_t barCount = std::min<std::uint32_t>(BarCount, static_cast<std::uint32_t>(Bars.size()));
  const bool spread = SpreadOn();
  const bool overlaid = Overlays && !spread;

  if (slotCount > 0 && w.visible > 0) {
    // The draw statements' pictures lie below everything else.
    for (int p = 0; p < paneCount; ++p) {
      CZkIndex* head = PanePrimary[p].get();
      if (!head || (p == 0 && spread) || (p > 0 && head->BarsEvaluated == 0)) continue;
      const plat::RECT r{cols.PlotLeft(), PaneRects[p].top, cols.PlotRight(), PaneRects[p].bottom};
      PaintDrawStatements(*head, dc, Code, w.dataType, static_cast<std::int32_t>(w.multiplier), NameEntry, r, w.first,
                          w.visible, times, slotCount, bars, barCount, p == 0 ? (Overlays ? 0 : 1) : 1,
                          PaneReversed(*this, p) ? 1 : 0, settings);
    }

    // Time strip and marks.
    const plat::COLORREF markColor = ThemeColor(colour::kUnchanged);
    const plat::RECT& mainPane = PaneRects[0];
    const bool dayBased = IsDayCycle();
    std::vector<std::pair<int, PackedTime>> labelSlots;
    const std::uint32_t end = std::min(w.first + w.visible, slotCount);
    for (std::uint32_t j = w.first; j < end; ++j) {
      const int x = axis.Centre(j);
      const SlotPeriod period = SlotPeriodOf(times, j, dayBased);
      if (HasWeightIn(period.from, period.to)) ExRightsMark(BackBuffer, x, mainPane.bottom - 3, markColor);
      if (FindInfoMine(PackedToYmd(period.from), PackedToYmd(period.to)) >= 0) {
        InfoMineMark(BackBuffer, x, mainPane.top, markColor);
      }
      PackedTime t = times[j];
      ShiftToZoneTime(TimeZones(), NameEntry->market, NameEntry->group, t);
      labelSlots.emplace_back(x, t);
    }
    Selected<plat::HFONT> useFont(dc, labelFont.get());
    plat::SetTextColor(dc, ThemeColor(colour::kChartTitle));
    const auto measure = [dc](const std::string& text) { return TextWidth(dc, text); };
    for (const KLineTimeLabel& label : KLineTimeLabels(labelSlots, dayBased, cols.PlotLeft(), cols.PlotRight(), measure)) {
      plat::TextOut(dc, label.x, chart.bottom - kKLineTimeHeight + 2, label.text);
    }

    // The main pane.
    const plat::RECT plot = cols.PlotRect(mainPane);
    const plat::RECT scale = cols.ScaleRect(mainPane);
    const std::uint8_t reversed = PaneReversed(*this, 0) ? 1 : 0;
    const std::uint8_t rightAligned = cols.side == ScaleSide::Left ? 1 : 0;
    const int plotHeight = plot.bottom - plot.top;
    CZkIndex* head = PanePrimary[0].get();
    if (spread && head) {
      const std::span<const BarRecord> partner = SeriesBars(Overlays->SeriesIndex);
      double min = 0, max = 0;
      if (!GetValueRange(*head, plot, w.first, w.visible, times, slotCount, partner.data(),
                         static_cast<std::uint32_t>(partner.size()), min, max, reversed, 0)) {
        min = 0;
        max = 0.0001;
      } else {
        ApplyMainPaneMargins(min, max, plotHeight, reversed);
      }
      PaneRanges[0][0] = min;
      PaneRanges[0][1] = max;
      double base = min;
      if (CZkIndexVariable* out = head->Variables.get()) {
        for (std::uint32_t j = w.first; j < end; ++j) {
          const auto it = std::lower_bound(partner.begin(), partner.end(), times[j],
                                           [](const BarRecord& b, PackedTime t) { return b.time < t; });
          if (it != partner.end() && it->time == times[j]) {
            base = out->GetValue(static_cast<std::uint32_t>(it - partner.begin()));
            break;
          }
        }
      }
      DrawAxisLabels(*head, BackBuffer, plot, scale, min, max, base, ScaleKind == 1 ? 1 : 0, rightAligned, reversed);
      Paint(*head, BackBuffer, plot, w.first, w.visible, times, slotCount, partner.data(),
            static_cast<std::uint32_t>(partner.size()), width, gap, min, max, reversed, 0, antiAlias, kNoReference, settings);
    } else if (head) {
      double min = 0, max = 0;
      bool ok = GetValueRange(*head, plot, w.first, w.visible, times, slotCount, bars, barCount, min, max, reversed,
                              Overlays ? 0 : 1) != 0;
      const bool relative = overlaid && Overlays->Mode == 1;
      for (COverlappedStock* node = overlaid ? Overlays.get() : nullptr; node; node = node->Next.get()) {
        if (!node->Index) continue;
        const std::span<const BarRecord> own = SeriesBars(node->SeriesIndex);
        double omin = 0, omax = 0;
        const bool got = GetValueRange(*node->Index, plot, w.first, w.visible, times, slotCount, own.data(),
                                       static_cast<std::uint32_t>(own.size()), omin, omax, reversed, 0) != 0;
        if (got && relative) {
          ApplyMainPaneMargins(omin, omax, plotHeight, reversed);
          node->ValueRange[0] = omin;
          node->ValueRange[1] = omax;
        } else if (got) {
          if (!ok) {
            min = omin;
            max = omax;
          } else {
            min = std::min(min, omin);
            max = std::max(max, omax);
          }
          ok = true;
        } else if (relative) {
          node->ValueRange[0] = 0;
          node->ValueRange[1] = 0.0001;
        }
      }
      if (ok) {
        ApplyMainPaneMargins(min, max, plotHeight, reversed);
      } else {
        min = 0;
        max = 0.0001;
      }
      PaneRanges[0][0] = min;
      PaneRanges[0][1] = max;
      if (overlaid && !relative) {
        for (COverlappedStock* node = Overlays.get(); node; node = node->Next.get()) {
          node->ValueRange[0] = min;
          node->ValueRange[1] = max;
        }
      }
      double base = min;
      for (std::uint32_t j = w.first; j < end; ++j) {
        const int bar = OwnBarAt(*this, times[j]);
        if (bar >= 0) {
          base = static_cast<double>(bars[bar].open) / DivisorOf(*NameEntry);
          break;
        }
      }
      DrawAxisLabels(*head, BackBuffer, plot, scale, min, max, base, ScaleKind == 1 ? 1 : 0, rightAligned, reversed);
      for (COverlappedStock* node = overlaid ? Overlays.get() : nullptr; node; node = node->Next.get()) {
        if (!node->Index || node->Index->BarsEvaluated == 0 || node->Index->Name[0] == '\0') continue;
        const std::span<const BarRecord> own = SeriesBars(node->SeriesIndex);
        Paint(*node->Index, BackBuffer, plot, w.first, w.visible, times, slotCount, own.data(),
              static_cast<std::uint32_t>(own.size()), width, gap, node->ValueRange[0], node->ValueRange[1], reversed, 0,
              antiAlias, kNoReference, settings);
      }
      Paint(*head, BackBuffer, plot, w.first, w.visible, times, slotCount, bars, barCount, width, gap, min, max, reversed,
            Overlays ? 0 : 1, antiAlias, kNoReference, settings);
    }

    // Sub panes: no margins, and no scale for a pane with nothing evaluated.
    for (int p = 1; p < paneCount; ++p) {
      CZkIndex* sub = PanePrimary[p].get();
      PaneRanges[p][0] = 0;
      PaneRanges[p][1] = 0.0001;
      if (!sub || sub->BarsEvaluated == 0) continue;
      const plat::RECT r = cols.PlotRect(PaneRects[p]);
      const std::uint8_t rev = PaneReversed(*this, p) ? 1 : 0;
      double min = 0, max = 0;
      if (!GetValueRange(*sub, r, w.first, w.visible, times, slotCount, bars, barCount, min, max, rev, 1)) continue;
      PaneRanges[p][0] = min;
      PaneRanges[p][1] = max;
      DrawAxisLabels(*sub, BackBuffer, r, cols.ScaleRect(PaneRects[p]), min, max, 0, 0, rightAligned, rev);
      Paint(*sub, BackBuffer, r, w.first, w.visible, times, slotCount, bars, barCount, width, gap, min, max, rev, 1,
            antiAlias, kNoReference, settings);
    }
  }

  SelectedSlot = -1;
  if (CrossHairOn && cols.InPlot(MousePos)) SelectedSlot = axis.SlotAt(MousePos.x, slotCount);
  PaintQuoteLine(dc);
  PaintPaneTitles(dc, false);
  DrawDividerDragLine(dc);
  LayoutLines();
}

void TTechForm::LayoutLines() {
  const KLineColumns cols = ColumnsOf(*this);
  const KLineSlots axis = SlotsOf(*this);
  const int count = std::min<int>(static_cast<int>(LineCount), static_cast<int>(Lines.size()));
  for (int i = 0; i < count; ++i) {
    TLine* line = Lines[static_cast<std::size_t>(i)].get();
    if (!line) continue;
    const int p = std::clamp(static_cast<int>(line->Context.Pane), 0, kMaxKLinePanes - 1);
    plat::RECT r = PaneRects[p];
    r.top += 17;
    r.left = cols.PlotLeft();
    r.right = cols.PlotRight();
    SetLineContext(line->Context, static_cast<std::uint32_t>(p), attributes.stock.Get(), SlotTimes.data(),
                   static_cast<int>(std::min<std::size_t>(SlotCount, SlotTimes.size())), Bars.data(),
                   static_cast<int>(std::min<std::size_t>(BarCount, Bars.size())), static_cast<int>(axis.first),
                   VisibleBarCount(), r, PaneRanges[p][0], PaneRanges[p][1], axis.width, axis.gap);
  }
}

void TTechForm::DrawDividerDragLine(plat::HDC dc) {
  if (!DividerDrag || CrossHairPos.x < 0 || CrossHairPos.y < 0) return;
  const bool own = dc == nullptr;
  if (own) dc = BackBuffer.Dc();
  if (!dc) return;
  const KLineColumns cols = ColumnsOf(*this);
  plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(colour::kCrossHair)));
  Selected<plat::HPEN> usePen(dc, pen.get());
  const int rop = plat::SetROP2(dc, plat::R2_XORPEN);
  HLine(dc, cols.PlotLeft(), cols.PlotRight(), CrossHairPos.y);
  plat::SetROP2(dc, rop);
}

void TTechForm::DrawCrossHairLines(plat::HDC dc) {
  const KLineColumns cols = ColumnsOf(*this);
  if (!CrossHairOn || !cols.InPlot(CrossHairPos)) return;
  const bool own = dc == nullptr;
  if (own) dc = plat::GetDC(Handle());
  if (!dc) return;
  {
    plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(colour::kCrossHair)));
    Selected<plat::HPEN> usePen(dc, pen.get());
    const int rop = plat::SetROP2(dc, plat::R2_XORPEN);
    HLine(dc, cols.PlotLeft(), cols.PlotRight(), CrossHairPos.y);
    VLine(dc, CrossHairPos.x, ChartRect.top + kKLineTitleHeight, ChartRect.bottom - kKLineTimeHeight);
    plat::SetROP2(dc, rop);
  }
  if (own) plat::ReleaseDC(Handle(), dc);
}

void TTechForm::DrawSelectionBox(plat::HDC dc) {
  const plat::RECT& b = SelectionBox;
  if (!SelectionActive || b.right == b.left || b.bottom == b.top) return;
  const bool own = dc == nullptr;
  if (own) dc = plat::GetDC(Handle());
  if (!dc) return;
  {
    plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, 0xFFFFFF));
    Selected<plat::HPEN> usePen(dc, pen.get());
    const int rop = plat::SetROP2(dc, plat::R2_XORPEN);
    plat::MoveToEx(dc, b.left, b.top, nullptr);
    plat::LineTo(dc, b.right, b.top);
    plat::LineTo(dc, b.right, b.bottom);
    plat::LineTo(dc, b.left, b.bottom);
    plat::LineTo(dc, b.left, b.top);
    plat::SetROP2(dc, rop);
  }
  if (own) plat::ReleaseDC(Handle(), dc);
}

namespace {

// The window's picture: a copy of the chart rectangle with the selected pane's scale frame, the
// self-drawn lines and the exclusive-or marks on it, copied to target.
void Compose(TTechForm& view, plat::HDC target, bool handles) {
  const plat::RECT chart = view.ChartRect;
  const int w = chart.right - chart.left;
  const int h = chart.bottom - chart.top;
  if (w <= 0 || h <= 0 || !view.BackBuffer.Dc()) return;
  EDibBitmap picture;
  if (!picture.Resize(target, view.BackBuffer.Width(), view.BackBuffer.Height())) return;
  plat::HDC dc = picture.Dc();
  plat::BitBlt(dc, chart.left, chart.top, w, h, view.BackBuffer.Dc(), chart.left, chart.top, plat::SRCCOPY);
  const KLineColumns cols = ColumnsOf(view);
  if (view.SelectedPane > 0 && view.SelectedPane < view.PaneCount()) {
    const plat::RECT& pane = view.PaneRects[view.SelectedPane];
    plat::RECT frame = cols.side == ScaleSide::Right
                           ? plat::RECT{chart.right - view.AxisWidth + 1, pane.top + 1, chart.right - 1, pane.bottom}
                           : plat::RECT{chart.left, pane.top + 1, chart.left + cols.ScaleWidth(), pane.bottom};
    if (frame.right > frame.left) {
      plat::GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(ThemeColor(colour::kSelectedSubPane)));
      plat::FrameRect(dc, frame, brush.get());
    }
  }
  const int count = std::min<int>(static_cast<int>(view.LineCount), static_cast<int>(view.Lines.size()));
  for (int i = 0; i < count; ++i) {
    TLine* line = view.Lines[static_cast<std::size_t>(i)].get();
    if (!line) continue;
    if (line->State == 1) {
      line->Layout(dc, handles ? line->ShowHandles : 0);
    } else {
      line->Paint(dc, 0);
    }
  }
  view.DrawCrossHairLabels(false, dc);
  view.DrawCrossHairLines(dc);
  view.DrawSelectionBox(dc);
  view.PaintSpiralCalendar(dc);
  view.PaintLoadProgress(dc);
  plat::BitBlt(target, chart.left, chart.top, w, h, dc, chart.left, chart.top, plat::SRCCOPY);
}

}  // namespace

void TTechForm::PresentChart(bool show) {
  if (BarTableShown || !Handle()) return;
  if (!show) {
    plat::InvalidateRect(Handle(), nullptr, false);
    return;
  }
  if (!BackBuffer.HasBits()) return;
  plat::HDC dc = plat::GetDC(Handle());
  if (!dc) return;
  Compose(*this, dc, true);
  plat::ReleaseDC(Handle(), dc);
  NoteStartPaintWithBars();
}

void TTechForm::FormPaint(plat::HDC dc) {
  if (BarTableShown || !BackBuffer.HasBits() || !dc) return;
  Compose(*this, dc, false);
  NoteStartPaintWithBars();
}

void TTechForm::NoteStartPaintWithBars() const {
  if (BarCount > 0 && NameEntry && StartLogEnabled()) NoteStartPaint(static_cast<const TMultiViewChild*>(this));
}

}  // namespace zenterm
