// The K-line view's time axis and its visible window: bar geometry per zoom level, slot search
// and merging, pane height ratios.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/core/packed_time.h"

namespace zenterm {

constexpr std::uint32_t kZoomLevels = 29;
constexpr std::uint32_t kDefaultZoomLevel = 16;
// Bar width and gap in pixels per zoom level (pitch = width + gap).
extern const double BarWidthTable[kZoomLevels];
extern const double BarGapTable[kZoomLevels];
// The pitch of a level; levels past the table use the last one.
double BarPitch(std::uint32_t zoomLevel);

// Index of the first entry not less than time; count when all are less, 0 when empty.
std::uint32_t FindTimeInsertPos(const PackedTime* times, std::uint32_t count, PackedTime time);
// Index of the entry equal to time, -1 when absent.
int FindTime(const PackedTime* times, std::uint32_t count, PackedTime time);

// Merges times (ascending) into the axis: each new time is inserted at its place, repeats skipped.
void MergeTimeAxis(std::vector<PackedTime>& axis, std::span<const PackedTime> times);

// First visible slot: override when not -1; else the newest bars fill 93 % of the plot.
int FirstVisibleSlot(int override, std::uint32_t slotCount, int plotWidth, std::uint32_t zoomLevel);
// Slots from first that fit the plot, no more than are left.
int VisibleSlotCount(int first, std::uint32_t slotCount, int plotWidth, std::uint32_t zoomLevel);

// Default pane ratios for n panes (1..6; others give the single ratio 1.0), the last pane taking
// the rest; with stored[0] != 0 panes 0..n-2 take the stored ratios. Returns the pane count used.
int PaneRatiosFor(int paneCount, const float stored[5], double out[6]);

}  // namespace zenterm
