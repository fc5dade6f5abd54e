// The indicator pane painter: draws the calculated outputs of an indicator (and, on request, of
// the indicators chained behind it) into the chart's off-screen bitmap: K-line and bar-chart
// bars, tower bars, volume and colour sticks, dots, lines and the translucent volume-by-price
// histogram, the price labels at the window's highest and lowest bar and the squares of a
// selected indicator, with the draw statements' picture pass below the outputs and their overlay
// pass above. The header strip and the value axis are the K-line view's. GUI thread.
#pragma once

#include <cstdint>
#include <limits>

#include "analysis/core/market_records.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "analysis/formula/paint/paint_settings.h"
#include "platform/wintypes.h"

namespace zenterm {

// Paints into the pane of bitmap the slots first .. first + visible - 1 of the chart's time axis
// for values min .. max (a relative overlay uses its own range). antiAliasAllowed is the chart's
// permission for anti-aliased lines (off while a button is held or printing); with settings'
// AntiAlias it makes one-pixel lines smooth. referenceValue, when a number inside the range, is
// marked by a dotted line across the pane. With followChain the rest of the chain is painted
// the same way, unless an indicator on the way has nothing in the window.
void Paint(CZkIndex& index, const EDibBitmap& bitmap, const plat::RECT& pane, std::uint32_t first, std::uint32_t visible,
           const std::uint32_t* slotTimes, std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount,
           double barWidth, double barGap, double min, double max, std::uint8_t reversed, std::uint8_t followChain,
           std::uint8_t antiAliasAllowed, double referenceValue = std::numeric_limits<double>::quiet_NaN(),
           const IndexPaintSettings& settings = {});

}  // namespace zenterm
