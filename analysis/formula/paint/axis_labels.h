// The value axis of an indicator pane: dotted grid lines across the pane at "nice" values and the
// value texts in the axis strip beside it, for the indicator's reference lines, a plain value
// scale or a percent scale relative to a base value. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/formula/indicator.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "platform/gdi.h"

namespace zenterm {

struct UtilSettings;

enum IndexAxisMode : std::int32_t {
  IndexAxisValues = 0,
  IndexAxisPercent = 1,   // percent of the base value
};

// One grid line with its label: the value, its row, the line's colour and the text (GBK).
struct AxisMark {
  double value;
  int row;
  plat::COLORREF color;
  std::string text;
};

// The grid lines and labels DrawAxisLabels draws, in drawing order; none for a pane without
// plot height or a range that places no value (flat, inverted, not a number).
std::vector<AxisMark> AxisMarks(const UtilSettings& theme, const CZkIndex& index, const plat::RECT& pane, double min,
                                double max, double base, std::int32_t mode, std::uint8_t reversed);

// Sets every pixel of row whose x is odd, from <= x < to, straight in the bitmap's memory;
// pixels outside the bitmap are skipped.
void DrawDottedHLine(const EDibBitmap& bitmap, int from, int to, int row, plat::COLORREF color);

// The grid lines of the pane and the labels in the axis strip for values min .. max; mode 0
// plain values (the reference lines alone when the indicator has any), 1 percent of base; any
// other mode draws nothing. rightAligned texts end 4 pixels left of the strip's right edge.
// Values with trailing zeros print in 万 (10^4) or 亿 (10^8).
void DrawAxisLabels(const UtilSettings& theme, const CZkIndex& index, const EDibBitmap& bitmap, const plat::RECT& pane,
                    const plat::RECT& axis, double min, double max, double base, std::int32_t mode,
                    std::uint8_t rightAligned, std::uint8_t reversed);

}  // namespace zenterm
