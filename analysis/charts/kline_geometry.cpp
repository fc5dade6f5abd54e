/*
 * Turns bars and prices into pixels and pixels back into bars and panes, from one snapshot of the
 * view. The horizontal methods build on FirstVisible and the zoom level, the vertical ones on the
 * pane rectangles and the main pane's value range.
 */
#include "analysis/charts/kline_geometry.h"

#include <algorithm>
#include <cmath>

#include "analysis/charts/kline_bars.h"

namespace zenterm {
namespace {

// Half-open, so two areas sharing an edge never both claim it.
bool Inside(int v, int lo, int hi) { return v >= lo && v < hi; }

}  // namespace

KLineSlots KLineGeometry::Slots() const {
  // Keeps a zoom level beyond the tables on their last entry.
  const std::uint32_t zoom = std::min(zoomLevel, kZoomLevels - 1);
  return {Columns().PlotLeft(), BarWidthTable[zoom], BarGapTable[zoom], static_cast<std::uint32_t>(std::max(FirstVisible(), 0))};
}

int KLineGeometry::PlotWidth() const {
  const int axis = (property & KLinePropNoScale) ? 0 : axisWidth;
  return chart.right - chart.left - axis;
}

int KLineGeometry::FirstVisible() const { return FirstVisibleSlot(firstOverride, slotCount, PlotWidth(), zoomLevel); }

// Passing -1 ignores any scroll override.
int KLineGeometry::PinnedFirst() const { return FirstVisibleSlot(-1, slotCount, PlotWidth(), zoomLevel); }

int KLineGeometry::VisibleCount() const { return VisibleSlotCount(FirstVisible(), slotCount, PlotWidth(), zoomLevel); }

int KLineGeometry::BarUnder(int x) const {
  const KLineColumns cols = Columns();
  const int first = FirstVisible();
  if (x < cols.PlotLeft()) return first;
  // Not limited to slotCount, so an x right of the last bar can give an index past it.
  return first + static_cast<int>(std::floor((x - cols.PlotLeft()) / BarPitch(zoomLevel)));
}

int KLineGeometry::BarCentre(int bar) const {
  const KLineSlots s = Slots();
  return s.plotLeft + static_cast<int>(s.width * 0.5 + s.gap + s.Pitch() * (bar - FirstVisible()));
}

int KLineGeometry::MainPaneY(double value) const {
  const plat::RECT& r = panes[0];
  const double min = ranges[0][0];
  const double max = ranges[0][1];
  if (max <= min) return r.bottom - 3;
  // For a pane from 0 to 220 and a range of 10 to 20, value 15 gives 217 - 100 = 117.
  return r.bottom - 3 - static_cast<int>((value - min) * (r.bottom - r.top - 20) / (max - min));
}

int KLineGeometry::PaneAt(int y) const {
  for (int p = 0; p < std::clamp(paneCount, 1, kKLineMaxPanes); ++p)
    if (Inside(y, panes[p].top, panes[p].bottom)) return p;
  return -1;
}

bool KLineGeometry::OnPaneBorder(int p, int x, int y) const {
  const KLineColumns cols = Columns();
  if (p < 0 || !Inside(x, cols.PlotLeft(), cols.PlotRight())) return false;
  // For a middle pane from 100 to 200, rows 100, 101 and 199 count as border. The chart's outer
  // edges do not.
  return (p > 0 && y < panes[p].top + 2) || (p < paneCount - 1 && y >= panes[p].bottom - 1);
}

bool KLineGeometry::OnTimeStrip(int x, int y) const {
  const KLineColumns cols = Columns();
  return slotCount > 0 && Inside(y, chart.bottom - kKLineTimeHeight, chart.bottom) && Inside(x, cols.PlotLeft(), cols.PlotRight());
}

plat::RECT KLineGeometry::PaneDataRect(int p) const {
  const KLineColumns cols = Columns();
  // The 17 pixels match MainPaneY, which puts the range's maximum at top + 17.
  return {cols.PlotLeft(), panes[p].top + 17, cols.PlotRight(), panes[p].bottom};
}

}  // namespace zenterm
