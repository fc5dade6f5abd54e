// The drawing context of a self-drawn line: the pane it belongs to and the chart's time axis,
// visible range, value range and bar pitch, and the conversions between a point's chart terms
// (bar time and price) and its pixels. The chart fills the context before every layout.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"
#include "platform/wintypes.h"

namespace zenterm {

// One point of a line: pixels, and the bar time and price it stands for.
struct LinePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t time = 0;   // PackedTime of the bar
  float price = 0;
  std::int32_t flag = 0;    // 0 not set, 1 placed, 2 provisional (follows the mouse)
};
static_assert(sizeof(LinePoint) == 20);

// Borrows the chart's arrays; the chart owns them and refills the context before each layout.
struct CLineContext {
  std::uint32_t Pane = 0;                     // 0 is the main chart
  STKPTR Stock;
  const std::uint32_t* BarTimes = nullptr;    // one PackedTime per slot, ascending
  std::int32_t BarTimeCount = 0;              // 0: the chart has no data
  const BarRecord* BarRecords = nullptr;
  std::int32_t BarRecordCount = 0;
  std::int32_t FirstBar = 0;                  // slot of the leftmost visible bar
  std::int32_t VisibleBars = 0;
  plat::RECT PaneRect{};                      // drawing area, below the header strip
  double MinValue = 0;                        // value at the bottom edge
  double MaxValue = 0;                        // value at the top edge
  double BarWidth = 0;
  double BarGap = 0;                          // pitch = BarWidth + BarGap
  // The instrument's price decimals and divisor from its name-table entry, taken when the
  // chart lays its lines out (2 and 1 without an entry).
  int Decimals = 2;
  std::uint32_t PriceDivisor = 1;

  double Pitch() const { return BarWidth + BarGap; }
  // SetLineContext on this context.
  void Set(std::uint32_t pane, const STKPTR& stock, const std::uint32_t* barTimes, int barTimeCount,
           const BarRecord* barRecords, int barRecordCount, int firstBar, int visibleBars, const plat::RECT& paneRect,
           double minValue, double maxValue, double barWidth, double barGap);
};

void SetLineContext(CLineContext& context, std::uint32_t pane, const STKPTR& stock, const std::uint32_t* barTimes,
                    int barTimeCount, const BarRecord* barRecords, int barRecordCount, int firstBar,
                    int visibleBars, const plat::RECT& paneRect, double minValue, double maxValue, double barWidth,
                    double barGap);

// The x of slot's centre (slot indexes BarTimes; slots left of FirstBar lie left of the pane).
int SlotCentre(const CLineContext& context, int slot);
// The visible slot under column x counted from FirstBar (may be negative or beyond the visible ones).
int SlotOffsetAt(const CLineContext& context, int x);
// The slot a time sits on: the bar with that time, else the bar before it (-1 before the first
// bar; a time after the last bar sits on the last bar). -1 with no bars.
int SlotOfTime(const CLineContext& context, PackedTime time);

// x and y from the point's time and price; (-1, -1) and false with an empty time axis.
bool MapToPixel(LinePoint& point, const CLineContext& context);
// Time and price from the point's x and y; false with no bars, or x outside the visible slots
// without clamp (with clamp the nearest visible slot is taken).
bool MapFromPixel(LinePoint& point, const CLineContext& context, bool clamp);
// Time from x (clamped to the visible slots) and the price where the line from reference through
// the point crosses that slot's centre, so a snapped end keeps the line's direction.
bool MapFromPixelOnLine(LinePoint& point, const CLineContext& context, const LinePoint& reference);

}  // namespace zenterm
