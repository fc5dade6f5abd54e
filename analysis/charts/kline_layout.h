// Geometry of the K-line view: the chart rectangle beside the quote panel, the stacked panes with
// their title strip and time strip, the value-scale column, bar slots, the main pane's margins and
// the time labels of the bottom strip. Plain arithmetic over plain data, so the view's paint and
// mouse code and the tests place things the same way. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/charts/kline_period.h"
#include "analysis/core/packed_time.h"
#include "platform/wintypes.h"

namespace zenterm {

inline constexpr int kKLineTitleHeight = 18;   // title strip above the panes
inline constexpr int kKLineTimeHeight = 16;    // time strip below them
inline constexpr int kKLineMaxPanes = 6;

// View attribute Property bits the layout reads.
enum : std::uint32_t {
  KLinePropPanelLeft = 0x04,
  KLinePropNoScale = 0x20,
  KLinePropScaleRight = 0x40,
};

enum class ScaleSide { None, Left, Right };
ScaleSide ScaleSideOf(std::uint32_t property);

// The chart area: the client area less a visible quote panel on its side.
plat::RECT KLineChartRect(int clientWidth, int clientHeight, bool panelVisible, bool panelLeft, int panelWidth);

// Panes stacked between the title and the time strip: pane i+1 starts at
// trunc((height - 34) x ratio i + top of pane i); the last ends 16 rows above the bottom.
std::vector<plat::RECT> KLinePaneRects(const plat::RECT& chart, const double* ratios, int count);
// Ratio of each pane = its height / the sum of all heights (all 0 without height).
std::vector<double> RatiosOfPanes(const std::vector<plat::RECT>& panes);

// The columns of a chart with its value scale.
struct KLineColumns {
  plat::RECT chart;
  int axisWidth = 0;    // the bar-info window's width + 1
  ScaleSide side = ScaleSide::Left;

  int ScaleWidth() const { return side == ScaleSide::None ? 0 : axisWidth; }
  int PlotLeft() const { return side == ScaleSide::Left ? chart.left + axisWidth : chart.left; }
  int PlotRight() const { return side == ScaleSide::Right ? chart.right - axisWidth : chart.right; }
  int PlotWidth() const { return PlotRight() - PlotLeft(); }
  // What the indicator painter gets: the plot columns, three rows short of the pane's bottom.
  plat::RECT PlotRect(const plat::RECT& pane) const { return {PlotLeft(), pane.top, PlotRight(), pane.bottom - 3}; }
  plat::RECT ScaleRect(const plat::RECT& pane) const;
  // The x of the scale's frame line; -1 without a scale.
  int ScaleLineX() const;
  // Inside the plot area between the strips: plot left <= x < plot right, top + 18 <= y < bottom - 16.
  bool InPlot(plat::POINT p) const;
};

// Bar slots on the plot: pitch = width + gap.
struct KLineSlots {
  int plotLeft = 0;
  double width = 0;
  double gap = 0;
  std::uint32_t first = 0;

  double Pitch() const { return width + gap; }
  int Centre(std::uint32_t slot) const;
  // The slot under x (first for x left of the plot), -1 when not below slotCount.
  int SlotAt(int x, std::uint32_t slotCount) const;
};

// The main pane's margins for a plot of height h: a at the top, b at the bottom (at least 7 and
// 14 pixels, swapped when reversed); both 0 when they would leave no room.
struct KLineMargins {
  double top = 0;
  double bottom = 0;
};
KLineMargins MainPaneMargins(int plotHeight, bool reversed);
// Widens min .. max by the margins.
void ApplyMainPaneMargins(double& min, double& max, int plotHeight, bool reversed);

// The period a slot stands for: from the minute after the previous slot (the day after it for
// day-based periods, at 00:00) to the slot's own time (its date at 23:59); slot 0 only itself.
struct SlotPeriod {
  PackedTime from = 0;
  PackedTime to = 0;
};
SlotPeriod SlotPeriodOf(const std::uint32_t* slotTimes, std::uint32_t slot, bool dayBased);
// The same over slots lo .. hi (the hover tooltips' range).
SlotPeriod SlotsPeriodOf(const std::uint32_t* slotTimes, std::uint32_t lo, std::uint32_t hi, bool dayBased);
// One minute later, carrying minute 59 into the next hour and hour 23 into the next day; a time
// that is not a valid date stays as it is.
PackedTime NextMinute(PackedTime t);

// One label of the time strip.
struct KLineTimeLabel {
  int x = 0;
  std::string text;   // UTF-8 (digits only)
};
// The labels of the visible slots: x of each slot's centre and its time (already in the market's
// zone). A label is written where the month (day-based: the year and month) changes, at least
// max(previous width + 10, 70) pixels after the previous label, inside the plot; width measures
// a text in the label font.
std::vector<KLineTimeLabel> KLineTimeLabels(const std::vector<std::pair<int, PackedTime>>& slots, bool dayBased,
                                       int plotLeft, int plotRight, const std::function<int(const std::string&)>& width);

}  // namespace zenterm
