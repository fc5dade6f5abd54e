/*
 * Converts the points of self-drawn lines between bar time and price on one side and pixels on the
 * other. SetLineContext must first load a CLineContext with the chart's axis, ranges and pitch;
 * MapToPixel then serves drawing, and the two MapFromPixel functions turn a mouse position back
 * into chart terms. Both directions share the slot arithmetic, so a point taken from a column
 * lands on the centre of a real bar.
 */
#include "analysis/charts/line_context.h"

#include "analysis/charts/draw_tool_geometry.h"
#include "analysis/core/date_util.h"

namespace zenterm {

void SetLineContext(CLineContext& context, std::uint32_t pane, const STKPTR& stock, const std::uint32_t* barTimes,
                    int barTimeCount, const BarRecord* barRecords, int barRecordCount, int firstBar,
                    int visibleBars, const plat::RECT& paneRect, double minValue, double maxValue, double barWidth,
                    double barGap) {
  context.Pane = pane;
  context.Stock = stock;
  context.BarTimes = barTimes;
  // A null array forces the count to 0, so the conversions need to test the count alone. Decimals
  // and PriceDivisor are not set here and keep their values.
  context.BarTimeCount = barTimes ? barTimeCount : 0;
  context.BarRecords = barRecords;
  context.BarRecordCount = barRecords ? barRecordCount : 0;
  context.FirstBar = firstBar;
  context.VisibleBars = visibleBars;
  context.PaneRect = paneRect;
  context.MinValue = minValue;
  context.MaxValue = maxValue;
  context.BarWidth = barWidth;
  context.BarGap = barGap;
}

void CLineContext::Set(std::uint32_t pane, const STKPTR& stock, const std::uint32_t* barTimes, int barTimeCount,
                       const BarRecord* barRecords, int barRecordCount, int firstBar, int visibleBars,
                       const plat::RECT& paneRect, double minValue, double maxValue, double barWidth, double barGap) {
  SetLineContext(*this, pane, stock, barTimes, barTimeCount, barRecords, barRecordCount, firstBar, visibleBars,
                 paneRect, minValue, maxValue, barWidth, barGap);
}

// With left 10, bar width 6, gap 2 and FirstBar 100, slot 103 lies at 10 + 8 * 3 + 3 + 2 = 39.
int SlotCentre(const CLineContext& context, int slot) {
  return context.PaneRect.left +
         TruncPixel(context.Pitch() * (slot - context.FirstBar) + context.BarWidth * 0.5 + context.BarGap);
}

int SlotOffsetAt(const CLineContext& context, int x) {
  double pitch = context.Pitch();
  if (!(pitch > 0)) return -1;
  return TruncPixel((x - context.PaneRect.left) / pitch);
}

// Relies on ascending times, as the first later bar ends the search. For bars at 10, 20 and 30,
// time 25 gives slot 1, 5 gives -1 and 99 gives 2.
int SlotOfTime(const CLineContext& context, PackedTime time) {
  if (context.BarTimeCount <= 0) return -1;
  for (int i = 0; i < context.BarTimeCount; ++i) {
    int order = CompareUInt(context.BarTimes[i], time);
    if (order == 0) return i;
    if (order > 0) return i - 1;
  }
  // Later than every bar: it stays on the last one, so a line drawn up to today keeps its end.
  return context.BarTimeCount - 1;
}

namespace {

// The price of pixel row y; 0 when the value range is empty or reversed.
float PriceAtRow(const CLineContext& context, double y) {
  const plat::RECT& r = context.PaneRect;
  double range = context.MaxValue - context.MinValue;
  double scale = range != 0 ? (r.bottom - r.top) / range : 0;
  // Also false for a pane without height, which would otherwise make the division below fail.
  if (!(scale > 0)) return 0;
  return static_cast<float>(context.MinValue + (r.bottom - y) / scale);
}

// The slot of column x: the visible one under it, or with clamp the nearest visible one; -1 when
// there is none.
int SlotAtColumn(const CLineContext& context, int x, bool clamp) {
  if (context.BarTimeCount <= 0 || !(context.Pitch() > 0)) return -1;
  int s = SlotOffsetAt(context, x);
  int slot;
  if (s >= 0 && s <= context.VisibleBars - 1) {
    slot = context.FirstBar + s;
  } else if (!clamp) {
    return -1;
  } else {
    // With FirstBar 100 and 50 visible bars, a column past the right edge gives slot 149, which
    // the check below lowers to 119 if there are 120 bars.
    slot = s < 0 ? context.FirstBar : context.FirstBar + context.VisibleBars - 1;
  }
  // Reached with a negative FirstBar, or with no visible bars when FirstBar is 0.
  if (slot < 0) return -1;
  // A visible range reaching past the data keeps to the last bar rather than read beyond it.
  if (slot >= context.BarTimeCount) slot = context.BarTimeCount - 1;
  return slot;
}

}  // namespace

bool MapToPixel(LinePoint& point, const CLineContext& context) {
  if (context.BarTimeCount <= 0) {
    point.x = point.y = -1;
    return false;
  }
  point.x = SlotCentre(context, SlotOfTime(context, point.time));
  const plat::RECT& r = context.PaneRect;
  double range = context.MaxValue - context.MinValue;
  // A flat range has no scale to divide by, so the point is put on the bottom edge.
  if (range == 0) {
    point.y = r.bottom;
  } else {
    // For a pane from 0 to 200 and values 10 to 20, price 15 is 100 rows up, at y 100. The 0.5
    // rounds to the nearest row.
    point.y = r.bottom - TruncPixel((r.bottom - r.top) / range * (point.price - context.MinValue) + 0.5);
  }
  return true;
}

bool MapFromPixel(LinePoint& point, const CLineContext& context, bool clamp) {
  int slot = SlotAtColumn(context, point.x, clamp);
  // On failure the point keeps its former time and price. On success x and y stay where the mouse
  // was, not at the slot's centre.
  if (slot < 0) return false;
  point.time = context.BarTimes[slot];
  point.price = PriceAtRow(context, point.y);
  return true;
}

bool MapFromPixelOnLine(LinePoint& point, const CLineContext& context, const LinePoint& reference) {
  int slot = SlotAtColumn(context, point.x, true);
  if (slot < 0) return false;
  double y = point.y;
  // With the reference at (0, 100), the point at (10, 50) and the slot's centre at 12, y becomes
  // -50 / 10 * 12 + 100 = 40. A vertical line has no slope to follow and keeps its y, which also
  // avoids a division by zero.
  if (point.x != reference.x) {
    double c = SlotCentre(context, slot);
    y = static_cast<double>(point.y - reference.y) / (point.x - reference.x) * (c - reference.x) + reference.y;
  }
  point.time = context.BarTimes[slot];
  point.price = PriceAtRow(context, y);
  return true;
}

}  // namespace zenterm
