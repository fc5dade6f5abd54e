// Where things are on the K-line view: a snapshot of its rectangles, value ranges and scroll
// state, with the coordinates and hit tests the keys, the mouse and the painter work with.
// Read-only; valid while the view it was taken from is unchanged. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/charts/kline_layout.h"
#include "platform/wintypes.h"

namespace zenterm {

struct KLineGeometry {
  plat::RECT chart{};
  int axisWidth = 0;
  std::uint32_t property = 0;         // the view attribute's property bits
  int paneCount = 1;                  // as stored (not clamped)
  const plat::RECT* panes = nullptr;  // kKLineMaxPanes rectangles
  const double (*ranges)[2] = nullptr;
  std::uint32_t slotCount = 0;
  std::uint32_t zoomLevel = 0;
  int firstOverride = -1;             // -1: the newest bars

  KLineColumns Columns() const { return {chart, axisWidth, ScaleSideOf(property)}; }
  KLineSlots Slots() const;
  int PlotWidth() const;
  int FirstVisible() const;
  // The first visible bar of the pinned view.
  int PinnedFirst() const;
  int VisibleCount() const;
  // The bar under a client x (the first visible left of the plot).
  int BarUnder(int x) const;
  int BarCentre(int bar) const;
  int MainPaneY(double value) const;
  int PaneAt(int y) const;
  bool OnPaneBorder(int pane, int x, int y) const;
  bool OnTimeStrip(int x, int y) const;
  // The pane below its header, over the plot columns.
  plat::RECT PaneDataRect(int pane) const;
};

}  // namespace zenterm
