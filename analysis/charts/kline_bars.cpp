/*
 * Turns zoom level, plot width and slot count into the range of slots a chart shows, and keeps the
 * ascending times behind those slots. FirstVisibleSlot and VisibleSlotCount both divide the plot
 * width by BarPitch, so they agree only when given the same width and level. The searches and the
 * merge rely on ascending times and do not check for them.
 */
#include "analysis/charts/kline_bars.h"

#include <algorithm>
#include <iterator>

namespace zenterm {

// The digits are those the zoom steps were tuned with; they are kept as they stand.
const double BarWidthTable[kZoomLevels] = {0.5,         0.533333333, 0.571428571, 0.61538461, 0.666666667,
                                           0.727272727, 0.8,         0.888888889, 1,          1.142857,
                                           1.333333333, 1.5,         1.5,         2.166666667, 2.4,
                                           3,           5,           5.5,         6,          7,
                                           9,           11,          13,          15,         17,
                                           19,          21,          23,          25};
const double BarGapTable[kZoomLevels] = {0, 0, 0,   0,   0,   0,   0,   0, 0, 0, 0, 0.1, 0.5, 0.5, 0.8,
                                         1, 1, 1.5, 2,   2,   2,   2,   2, 2, 3, 3, 3,   3,   3};

// The smallest pitch in the tables is 0.5, so callers can divide by the result.
double BarPitch(std::uint32_t zoomLevel) {
  const std::uint32_t level = std::min(zoomLevel, kZoomLevels - 1);
  return BarWidthTable[level] + BarGapTable[level];
}

std::uint32_t FindTimeInsertPos(const PackedTime* times, std::uint32_t count, PackedTime time) {
  if (count == 0) return 0;
  return static_cast<std::uint32_t>(std::lower_bound(times, times + count, time) - times);
}

int FindTime(const PackedTime* times, std::uint32_t count, PackedTime time) {
  const std::uint32_t at = FindTimeInsertPos(times, count, time);
  return at < count && times[at] == time ? static_cast<int>(at) : -1;
}

// set_union keeps a time repeated within one input; unique drops it. The result is built aside, so
// the axis stays as it was if memory runs out.
void MergeTimeAxis(std::vector<PackedTime>& axis, std::span<const PackedTime> times) {
  std::vector<PackedTime> merged;
  merged.reserve(axis.size() + times.size());
  std::set_union(axis.begin(), axis.end(), times.begin(), times.end(), std::back_inserter(merged));
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  axis.swap(merged);
}

int FirstVisibleSlot(int override, std::uint32_t slotCount, int plotWidth, std::uint32_t zoomLevel) {
  if (override != -1) return override;
  // At level 16 the pitch is 5 + 1 = 6: a plot of 620 gives 576.6 / 6, cut to 96, so 1000 slots
  // start at 904.
  const int n = static_cast<int>(plotWidth * 0.93 / BarPitch(zoomLevel));
  return n >= 0 && slotCount > static_cast<std::uint32_t>(n) ? static_cast<int>(slotCount) - n : 0;
}

int VisibleSlotCount(int first, std::uint32_t slotCount, int plotWidth, std::uint32_t zoomLevel) {
  const int fit = static_cast<int>(plotWidth / BarPitch(zoomLevel));
  // With 620 pixels at pitch 6, 103 slots fit, but from 904 of 1000 only 96 are left. first must
  // not exceed slotCount, or the result is negative.
  const long long end = static_cast<long long>(first) + fit;
  return end > static_cast<long long>(slotCount) ? static_cast<int>(slotCount) - first : fit;
}

int PaneRatiosFor(int paneCount, const float stored[5], double out[6]) {
  static constexpr double kDefaults[6][5] = {
      {}, {0.7}, {0.6, 0.16}, {0.52, 0.16, 0.16}, {0.44, 0.14, 0.14, 0.14}, {0.4, 0.12, 0.12, 0.12, 0.12}};
  std::fill(out, out + 6, 0.0);
  if (paneCount < 1 || paneCount > 6) {
    out[0] = 1.0;
    return 1;
  }
  const bool useStored = stored && stored[0] != 0;
  double rest = 1.0;
  for (int i = 0; i + 1 < paneCount; ++i) {
    out[i] = useStored ? static_cast<double>(stored[i]) : kDefaults[paneCount - 1][i];
    rest -= out[i];
  }
  // Three default panes take 0.6 and 0.16, leaving 0.24 for the last; a single pane skips the loop
  // and gets 1.0.
  out[paneCount - 1] = rest;
  return paneCount;
}

}  // namespace zenterm
