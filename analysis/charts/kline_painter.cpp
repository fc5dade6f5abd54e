// The chart's picture in steps: frame, title, draw statements, time strip and marks, main pane,
// sub panes. Nothing here allocates per bar beyond the time strip's label list.
#include "analysis/charts/kline_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "analysis/charts/kline_header.h"
#include "analysis/charts/kline_series.h"
#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/axis_labels.h"
#include "analysis/formula/paint/draw_passes.h"
#include "analysis/formula/paint/index_paint.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/formula/value_range.h"
#include "platform/gdi.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// NaN compares unequal to every number, itself included, so code that tests for this value needs
// std::isnan and not ==.
constexpr double kNoReference = std::numeric_limits<double>::quiet_NaN();

// The width holds for the font selected into dc at the time of the call. Both strips therefore
// select the label font before they measure.
int TextWidth(plat::HDC dc, const std::string& utf8) {
  plat::SIZE size;
  plat::GetTextExtentPoint32(dc, utf8, size);
  return size.cx;
}

// A filled triangle pointing up with its base on row base: heights 6, 5, 3 and 1 from the centre out.
void ExRightsMark(const EDibBitmap& bitmap, int x, int base, plat::COLORREF color) {
  // Indexed by the distance from the centre column, so the four entries and the loop's reach of 3
  // belong together. The tip is the pixel at x, base - 5.
  static constexpr int kHeights[4] = {6, 5, 3, 1};
  for (int dx = -3; dx <= 3; ++dx) {
    for (int h = 0; h < kHeights[std::abs(dx)]; ++h) PutPixel(bitmap, x + dx, base - h, color);
  }
}

// A 5 x 5 square below the pane's header with a ring of single pixels around it.
void InfoMineMark(const EDibBitmap& bitmap, int x, int top, plat::COLORREF color) {
  // Row 20 below top is the centre: the square reaches 2 pixels from it and the ring 3, so
  // changing one size means moving the other's offsets too.
  for (int dy = 18; dy <= 22; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) PutPixel(bitmap, x + dx, top + dy, color);
  }
  const std::pair<int, int> dots[] = {{-3, 17}, {0, 17}, {3, 17}, {-3, 20}, {3, 20}, {-3, 23}, {0, 23}, {3, 23}};
  for (const auto& [dx, dy] : dots) PutPixel(bitmap, x + dx, top + dy, color);
}

// One past the last visible slot. With first 90, visible 50 and 120 slots it gives 120 and not
// 140, which keeps the loops over v.times inside the array. A first at or past the end makes those
// loops run zero times.
std::uint32_t VisibleEnd(const KLinePaintView& v) { return std::min(v.first + v.visible, v.slotCount); }

void PaintFrameLines(const KLinePaintView& v) {
  const plat::RECT& chart = v.chart;
  const plat::COLORREF frame = ThemeColor(PaintTheme(v.settings), colour::kChartFrame);
  // Locals are destroyed in reverse order, so usePen goes before the pen does. Keep this order,
  // because a GDI pen must not be deleted while it is selected into a DC.
  plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, frame));
  Selected<plat::HPEN> usePen(v.dc, pen.get());
  if (v.panelLeft) Line(v.dc, chart.left, chart.top, chart.left, chart.bottom);
  Line(v.dc, chart.left, chart.top + kKLineTitleHeight, chart.right, chart.top + kKLineTitleHeight);
  Line(v.dc, chart.left, chart.bottom - kKLineTimeHeight, chart.right, chart.bottom - kKLineTimeHeight);
  // A negative position means there is no scale line to draw.
  const int scaleX = v.cols.ScaleLineX();
  if (scaleX >= 0) Line(v.dc, scaleX, chart.top + kKLineTitleHeight, scaleX, chart.bottom);
  if (v.panelRight) Line(v.dc, chart.right - 1, chart.top, chart.right - 1, chart.bottom);
  // Only borders between two panes are drawn, so three panes give two lines; the last pane's
  // bottom gets none here.
  for (int i = 0; i + 1 < v.paneCount; ++i) Line(v.dc, chart.left, v.paneRects[i].bottom, chart.right, v.paneRects[i].bottom);
}

void PaintTitleStrip(const KLinePaintView& v, const KLineTitle& title, plat::HFONT labelFont) {
  const UtilSettings& theme = PaintTheme(v.settings);
  plat::SetTextColor(v.dc, ThemeColor(theme, colour::kChartTitle));
  {
    // The block ends the use of the large title font before the label font is selected for the
    // period text below.
    plat::GdiHandle<plat::HFONT> font = CreateThemeFontOf(theme, 16);
    Selected<plat::HFONT> useFont(v.dc, font.get());
    plat::TextOut(v.dc, v.chart.left + 2, 3, KLineTitleText(title.name, title.code, title.period, title.exRights));
  }
  Selected<plat::HFONT> useFont(v.dc, labelFont);
  const int axisWidth = v.cols.axisWidth;
  // With the scale on the right the text starts 4 pixels inside the axis column. Otherwise it is
  // set to end 4 pixels before the column's inner edge: left 0, axis width 60 and text width 24
  // give x = 32, and the text ends at 56.
  const int x = v.cols.side == ScaleSide::Right ? v.chart.right - axisWidth + 4
                                                : v.chart.left + axisWidth - TextWidth(v.dc, title.period) - 4;
  plat::TextOut(v.dc, x, v.chart.bottom - kKLineTimeHeight + 2, title.period);
}

// The draw statements' pictures lie below everything else.
void PaintDrawStatementLayer(const KLinePaintView& v) {
  for (int p = 0; p < v.paneCount; ++p) {
    CZkIndex* head = v.panes[p];
    // Pane 0 is skipped while it shows the spread, and a sub pane until its indicator has
    // evaluated bars. Pane 0 itself is not tested for evaluated bars.
    if (!head || (p == 0 && v.spread) || (p > 0 && head->BarsEvaluated == 0)) continue;
    const plat::RECT r{v.cols.PlotLeft(), v.paneRects[p].top, v.cols.PlotRight(), v.paneRects[p].bottom};
    // The flag after the bar count is 0 only for a main pane with overlays. PaintOwnPane passes
    // the same choice to GetValueRange and Paint, so the three calls have to change together.
    PaintDrawStatements(*head, v.dc, v.code, v.dataType, static_cast<std::int32_t>(v.multiplier), v.entry, r, v.first,
                        v.visible, v.times, v.slotCount, v.bars, v.barCount, p == 0 ? (v.overlays ? 0 : 1) : 1,
                        v.reversed[p] ? 1 : 0, v.settings);
  }
}

void PaintTimeStrip(const KLinePaintView& v, plat::HFONT labelFont) {
  const UtilSettings& theme = PaintTheme(v.settings);
  const plat::COLORREF markColor = ThemeColor(theme, colour::kUnchanged);
  const plat::RECT& mainPane = v.paneRects[0];
  std::vector<std::pair<int, PackedTime>> labelSlots;
  const std::uint32_t end = VisibleEnd(v);
  // One pass sets the marks and collects the label positions. The labels are placed afterwards,
  // because their placement works on the whole list of visible slots.
  for (std::uint32_t j = v.first; j < end; ++j) {
    const int x = v.axis.Centre(j);
    const SlotPeriod period = SlotPeriodOf(v.times, j, v.dayBased);
    // The marks are looked up over the slot's whole period and not at its time alone. Weights are
    // searched by packed time, mines by calendar date, where a negative result means none.
    if (HasWeightIn(v.weights, period.from, period.to)) ExRightsMark(*v.buffer, x, mainPane.bottom - 3, markColor);
    if (FindInfoMine(v.mines, PackedToYmd(period.from), PackedToYmd(period.to)) >= 0) {
      InfoMineMark(*v.buffer, x, mainPane.top, markColor);
    }
    // The shift to the display zone works on a copy. v.times keeps the times by which RecordAt
    // matches records to slots.
    PackedTime t = v.times[j];
    ShiftToZoneTime(PaintTheme(v.settings).timeZones, v.entry->market, v.entry->group, t);
    labelSlots.emplace_back(x, t);
  }
  // Has to come before the labels are computed, since measure reads the width in the selected
  // font.
  Selected<plat::HFONT> useFont(v.dc, labelFont);
  plat::SetTextColor(v.dc, ThemeColor(theme, colour::kChartTitle));
  const auto measure = [dc = v.dc](const std::string& text) { return TextWidth(dc, text); };
  for (const KLineTimeLabel& label : KLineTimeLabels(labelSlots, v.dayBased, v.cols.PlotLeft(), v.cols.PlotRight(), measure)) {
    plat::TextOut(v.dc, label.x, v.chart.bottom - kKLineTimeHeight + 2, label.text);
  }
}

// The rows of a series at or after the slot time; -1 when the series has no record at it.
int RecordAt(std::span<const BarRecord> bars, PackedTime time) {
  // The binary search needs the records in ascending time order. With records at 10, 20 and 30,
  // time 20 gives row 1, while 25 stops at 30, fails the equality test and gives -1.
  const auto it = std::lower_bound(bars.begin(), bars.end(), time, [](const BarRecord& b, PackedTime t) { return b.time < t; });
  return it != bars.end() && it->time == time ? static_cast<int>(it - bars.begin()) : -1;
}

// Geometry and flags of the main pane, taken once so that ranging, scale labels and painting use
// the same values. rightAligned is 1 when the scale is on the left.
struct MainPaneFrame {
  plat::RECT plot;
  plat::RECT scale;
  std::uint8_t reversed;
  std::uint8_t rightAligned;
  int plotHeight;
};

MainPaneFrame MainFrameOf(const KLinePaintView& v) {
  const plat::RECT plot = v.cols.PlotRect(v.paneRects[0]);
  return {plot, v.cols.ScaleRect(v.paneRects[0]), static_cast<std::uint8_t>(v.reversed[0] ? 1 : 0),
          static_cast<std::uint8_t>(v.cols.side == ScaleSide::Left ? 1 : 0), plot.bottom - plot.top};
}

// The spread in the main pane, over the partner's records.
void PaintSpreadPane(const KLinePaintView& v, CZkIndex& head, double (&range)[2]) {
  const MainPaneFrame f = MainFrameOf(v);
  // The first overlay node is the partner here, so v.spread requires a non-null v.overlays.
  const std::span<const BarRecord> partner = SeriesBars(*v.series, v.overlays->SeriesIndex);
  double min = 0, max = 0;
  if (!GetValueRange(head, f.plot, v.first, v.visible, v.times, v.slotCount, partner.data(),
                     static_cast<std::uint32_t>(partner.size()), min, max, f.reversed, 0)) {
    // A small range with max above min, so that a scale over max - min does not have zero height.
    // It gets no margins.
    min = 0;
    max = 0.0001;
  } else {
    ApplyMainPaneMargins(min, max, f.plotHeight, f.reversed);
  }
  range[0] = min;
  range[1] = max;
  // The percent base is the spread's value at the first visible slot for which the partner has a
  // record. If slot 40 has none and slot 41 matches record 38, the base is GetValue(38). Without a
  // match or an output it stays at the lower bound.
  double base = min;
  if (CZkIndexVariable* out = head.Variables.get()) {
    const std::uint32_t end = VisibleEnd(v);
    for (std::uint32_t j = v.first; j < end; ++j) {
      const int at = RecordAt(partner, v.times[j]);
      if (at >= 0) {
        base = out->GetValue(static_cast<std::uint32_t>(at));
        break;
      }
    }
  }
  DrawAxisLabels(PaintTheme(v.settings), head, *v.buffer, f.plot, f.scale, min, max, base, v.percentScale ? 1 : 0,
                 f.rightAligned, f.reversed);
  Paint(head, *v.buffer, f.plot, v.first, v.visible, v.times, v.slotCount, partner.data(),
        static_cast<std::uint32_t>(partner.size()), v.axis.width, v.axis.gap, min, max, f.reversed, 0, v.antiAlias,
        kNoReference, v.settings);
}

// The overlays' ranges: relative ones keep their own, absolute ones widen min .. max. ok tells
// whether min .. max already holds a range and becomes true when one was added.
void RangeOverlays(const KLinePaintView& v, const MainPaneFrame& f, bool relative, double& min, double& max, bool& ok) {
  for (COverlappedStock* node = v.overlays; node; node = node->Next.get()) {
    if (!node->Index) continue;
    const std::span<const BarRecord> own = SeriesBars(*v.series, node->SeriesIndex);
    double omin = 0, omax = 0;
    const bool got = GetValueRange(*node->Index, f.plot, v.first, v.visible, v.times, v.slotCount, own.data(),
                                   static_cast<std::uint32_t>(own.size()), omin, omax, f.reversed, 0) != 0;
    // A relative overlay gets its margins here because its range is final. Absolute ranges are
    // merged bare, and the caller adds the margins once to the result.
    if (got && relative) {
      ApplyMainPaneMargins(omin, omax, f.plotHeight, f.reversed);
      node->ValueRange[0] = omin;
      node->ValueRange[1] = omax;
    } else if (got) {
      // An own range of 10 .. 12 and an overlay of 9 .. 11 merge to 9 .. 12. Without a range so
      // far the overlay's replaces min and max, so the zeros they start with don't count as
      // prices. Both lines read ok, hence it is set after them.
      min = ok ? std::min(min, omin) : omin;
      max = ok ? std::max(max, omax) : omax;
      ok = true;
    } else if (relative) {
      node->ValueRange[0] = 0;
      node->ValueRange[1] = 0.0001;
    }
  }
}

// The first visible own bar's open: the base of the percent scale.
double OpenOfFirstVisible(const KLinePaintView& v, double fallback) {
  const std::span<const BarRecord> own(v.bars, v.barCount);
  const std::uint32_t end = VisibleEnd(v);
  for (std::uint32_t j = v.first; j < end; ++j) {
    const int bar = RecordAt(own, v.times[j]);
    if (bar >= 0) {
      const std::uint32_t divisor = v.entry->priceDivisor;
      // Prices are stored scaled: an open of 36500 with divisor 10 gives 3650. A divisor of 0
      // counts as 1, which avoids dividing by zero.
      return static_cast<double>(v.bars[bar].open) / (divisor ? divisor : 1);
    }
  }
  return fallback;
}

// The own bars in the main pane with any overlaid instruments (never the spread's partner).
void PaintOwnPane(const KLinePaintView& v, CZkIndex& head, double (&range)[2]) {
  const MainPaneFrame f = MainFrameOf(v);
  COverlappedStock* overlays = v.overlays;
  double min = 0, max = 0;
  bool ok = GetValueRange(head, f.plot, v.first, v.visible, v.times, v.slotCount, v.bars, v.barCount, min, max,
                          f.reversed, overlays ? 0 : 1) != 0;
  // The first overlay's mode decides for the whole list.
  const bool relative = overlays && overlays->Mode == 1;
  // Runs before the margins, because absolute overlays may still widen min .. max, or supply it
  // when the own bars gave none.
  RangeOverlays(v, f, relative, min, max, ok);
  if (ok) {
    ApplyMainPaneMargins(min, max, f.plotHeight, f.reversed);
  } else {
    min = 0;
    max = 0.0001;
  }
  range[0] = min;
  range[1] = max;
  // Absolute overlays share the pane's final range, margins included, so their prices line up with
  // the own scale. Relative ones keep what RangeOverlays stored.
  if (overlays && !relative) {
    for (COverlappedStock* node = overlays; node; node = node->Next.get()) {
      node->ValueRange[0] = min;
      node->ValueRange[1] = max;
    }
  }
  DrawAxisLabels(PaintTheme(v.settings), head, *v.buffer, f.plot, f.scale, min, max, OpenOfFirstVisible(v, min),
                 v.percentScale ? 1 : 0, f.rightAligned, f.reversed);
  // The overlays are painted first, so the own bars painted after the loop lie on top.
  for (COverlappedStock* node = overlays; node; node = node->Next.get()) {
    if (!node->Index || node->Index->BarsEvaluated == 0 || node->Index->Name[0] == '\0') continue;
    const std::span<const BarRecord> own = SeriesBars(*v.series, node->SeriesIndex);
    Paint(*node->Index, *v.buffer, f.plot, v.first, v.visible, v.times, v.slotCount, own.data(),
          static_cast<std::uint32_t>(own.size()), v.axis.width, v.axis.gap, node->ValueRange[0], node->ValueRange[1],
          f.reversed, 0, v.antiAlias, kNoReference, v.settings);
  }
  Paint(head, *v.buffer, f.plot, v.first, v.visible, v.times, v.slotCount, v.bars, v.barCount, v.axis.width, v.axis.gap,
        min, max, f.reversed, v.overlays ? 0 : 1, v.antiAlias, kNoReference, v.settings);
}

// Sub panes: no margins, and no scale for a pane with nothing evaluated.
void PaintSubPanes(const KLinePaintView& v, double (&ranges)[kKLineMaxPanes][2]) {
  const std::uint8_t rightAligned = v.cols.side == ScaleSide::Left ? 1 : 0;
  for (int p = 1; p < v.paneCount; ++p) {
    CZkIndex* sub = v.panes[p];
    // Set before the tests below, so a pane that is skipped still hands back a valid range.
    ranges[p][0] = 0;
    ranges[p][1] = 0.0001;
    if (!sub || sub->BarsEvaluated == 0) continue;
    const plat::RECT r = v.cols.PlotRect(v.paneRects[p]);
    const std::uint8_t rev = v.reversed[p] ? 1 : 0;
    double min = 0, max = 0;
    if (!GetValueRange(*sub, r, v.first, v.visible, v.times, v.slotCount, v.bars, v.barCount, min, max, rev, 1)) continue;
    ranges[p][0] = min;
    ranges[p][1] = max;
    DrawAxisLabels(PaintTheme(v.settings), *sub, *v.buffer, r, v.cols.ScaleRect(v.paneRects[p]), min, max, 0, 0,
                   rightAligned, rev);
    Paint(*sub, *v.buffer, r, v.first, v.visible, v.times, v.slotCount, v.bars, v.barCount, v.axis.width, v.axis.gap,
          min, max, rev, 1, v.antiAlias, kNoReference, v.settings);
  }
}

}  // namespace

void PaintKLineChart(const KLinePaintView& v, const KLineTitle& title, double (&ranges)[kKLineMaxPanes][2]) {
  // Text is drawn without a filled background box, which would cover the picture beneath it.
  plat::SetBkMode(v.dc, plat::TRANSPARENT);
  PaintFrameLines(v);
  plat::GdiHandle<plat::HFONT> labelFont = CreateThemeFontOf(PaintTheme(v.settings), 7);
  PaintTitleStrip(v, title, labelFont.get());
  // Frame and title appear even without bars. The steps below need visible slots.
  if (v.slotCount == 0 || v.visible == 0) return;
  // Later steps draw over earlier ones, so the order of the calls from here on is the stacking
  // order of the layers.
  PaintDrawStatementLayer(v);
  PaintTimeStrip(v, labelFont.get());
  if (CZkIndex* head = v.panes[0]) {
    if (v.spread) {
      PaintSpreadPane(v, *head, ranges[0]);
    } else {
      PaintOwnPane(v, *head, ranges[0]);
    }
  }
  PaintSubPanes(v, ranges);
}

}  // namespace zenterm
