// Where an indicator's results lie in a pane of the K-line chart: the header strip, the bar
// slots of the chart's common time axis, the row of a value, which bar of the indicator a slot
// shows, and safe reads of the per-bar results. The range finder, the hit test, the painters and
// the value axis all place things through it. Pure arithmetic: no drawing. GUI thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/formula/expression.h"
#include "analysis/formula/indicator.h"
#include "platform/wintypes.h"

namespace zenterm {

// The rows at the top of every indicator pane that hold its titles; values go below them.
inline constexpr int kPaneHeaderHeight = 17;

// A double turned into a pixel coordinate: truncated toward zero and held within a million
// pixels of the origin, so far-off values still give an int the drawing calls accept. Not a
// number gives 0; callers keep such values away from the geometry. Inline: every point of every
// painter goes through it.
inline int ClampToPixel(double v) {
  constexpr double kFarPixel = 1 << 20;
  if (std::isnan(v)) return 0;
  // The conversion truncates toward zero itself.
  return static_cast<int>(std::clamp(v, -kFarPixel, kFarPixel));
}

// The row of value in a pane: bottom - t, or top + 17 + t when reversed, where
// t = trunc(scale x (value - minimum)).
inline int ValueToY(double value, double scale, double minimum, const plat::RECT& pane, bool reversed) {
  const int t = ClampToPixel(scale * (value - minimum));
  return reversed ? pane.top + kPaneHeaderHeight + t : pane.bottom - t;
}

// One pane as the chart describes it to every range, hit-test and painting call.
struct PaneGeometry {
  plat::RECT rect;                         // the pane; its top 17 rows are the header strip
  std::uint32_t first = 0;                 // leftmost visible slot
  std::uint32_t visible = 0;               // number of visible slots
  const std::uint32_t* times = nullptr;    // the time axis: one packed time per slot
  std::uint32_t slotCount = 0;
  const BarRecord* bars = nullptr;         // the bars the indicator was calculated on
  std::uint32_t barCount = 0;
  double barWidth = 0;
  double barGap = 0;
  double min = 0;
  double max = 0;
  bool reversed = false;
  // The bars of the window's slots first .. first + windowBarCount - 1, looked up once for all
  // the passes over a pane (UseWindowBars); without them each slot is looked up when asked.
  const int* windowBars = nullptr;
  std::uint32_t windowBarCount = 0;

  int PlotHeight() const { return rect.bottom - rect.top - kPaneHeaderHeight; }
  int PlotTop() const { return rect.top + kPaneHeaderHeight; }
  // Pixels per value unit: plot height / (max - min).
  double Scale() const { return PlotHeight() / (max - min); }
  // True when values can be placed: a plot height and a finite, positive scale.
  bool CanPlace() const;
  // One past the last visible slot: min(first + visible, slotCount).
  std::uint32_t WindowEnd() const;

  // Left edge, right edge (left + trunc(bar width)) and centre of the slot at chart position
  // slot; positions left of the window give points left of the pane.
  int SlotLeft(double slot) const { return rect.left + ClampToPixel((slot - first) * (barWidth + barGap) + barGap); }
  int SlotRight(double slot) const { return SlotLeft(slot) + ClampToPixel(barWidth); }
  int SlotCentre(double slot) const {
    return rect.left + ClampToPixel((slot - first) * (barWidth + barGap) + barGap + barWidth * 0.5);
  }
  // The row of v; false for a value that is not a finite number.
  bool RowOf(double v, int& row) const;
  int Row(double v) const { return ValueToY(v, Scale(), min, rect, reversed); }
  // The same with Scale() worked out once by the caller, for a loop over many values.
  int Row(double v, double scale) const { return ValueToY(v, scale, min, rect, reversed); }

  // The indicator's bar shown at slot: the bar with exactly the slot's time, when the indicator
  // has evaluated it; -1 otherwise (other instruments' trading times leave slots empty). Inline:
  // every painter asks it at every slot.
  int BarOfSlot(const CZkIndex& index, std::uint32_t slot) const {
    const int b = slot - first < windowBarCount ? windowBars[slot - first] : FindSlotBar(slot);
    return b >= 0 && static_cast<std::uint32_t>(b) < index.BarsEvaluated ? b : -1;
  }
  // The bar with exactly the slot's time, evaluated or not; -1 when there is none.
  int FindSlotBar(std::uint32_t slot) const;
  // False when the indicator has nothing to show in the visible window.
  bool HasWindowData(const CZkIndex& index) const;
};

// The pane of a chart's call: its rectangle, visible window, time axis and bars (bar width, gap
// and value range left at 0 for the caller to set).
PaneGeometry PaneOf(const plat::RECT& pane, std::uint32_t first, std::uint32_t visible, const std::uint32_t* slotTimes,
                    std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount, bool reversed);

// The bar of each slot of the window, as FindSlotBar finds it: one walk along slots and bars in
// step, a search only where the walk loses the bars (an empty slot, bars sharing a time).
std::vector<int> LookUpWindowBars(const PaneGeometry& g);
// g's slots look their bars up in table (from LookUpWindowBars of the same pane), which must
// outlive the calls.
void UseWindowBars(PaneGeometry& g, const std::vector<int>& table);

// A relative overlay: a main-chart overlay scaled on its own.
bool IsRelativeOverlay(const CZkIndex& index);
// An output coloured with the chart background (COLOR01 from the theme) is drawn by nothing.
bool IsHiddenOutput(const CZkIndexVariable& variable);
// The indicator's instrument's price divisor; 1 when it has none, so prices never divide by 0.
double PriceDivisorOf(const CZkIndex& index);

// An output's values for reading bar after bar: what SeriesValue reads, the checks made once.
class SeriesValues {
 public:
  explicit SeriesValues(const CZkIndexVariable& variable);
  bool At(std::uint32_t bar, double& value) const {
    if (bar >= count_) return false;
    value = values_[bar];
    return true;
  }

 private:
  const double* values_ = nullptr;
  std::size_t count_ = 0;
};

// Reads of the results of one bar; each checks that the buffer holds that bar.
bool SeriesValue(const CZkIndexVariable& variable, std::uint32_t bar, double& value);
const BarRecord* SeriesBar(const CZkIndexVariable& variable, std::uint32_t bar);
const TowerRecord* SeriesTower(const CZkIndexVariable& variable, std::uint32_t bar);
// The statement's mask bit of the bar; false without a mask.
bool DrawFlagged(const CZkIndexDraw& draw, std::uint32_t bar);
// Value array k of the statement at the bar; false when the array is missing or short.
bool DrawValue(const CZkIndexDraw& draw, int k, std::uint32_t bar, double& value);
bool HasDrawValues(const CZkIndexDraw& draw, std::initializer_list<int> arrays);

// The pairs of prices of a tower record a state draws: the rising pair when the state is at most
// 3 or is 6, the falling pair when it is at least 3 (states 3 and 6 draw both).
bool TowerDrawsRise(std::uint32_t state);
bool TowerDrawsFall(std::uint32_t state);

}  // namespace zenterm
