// The value range an indicator pane must show over its visible bars, and whether a mouse point
// lies on one of an indicator's drawn outputs. The K-line view asks for the range of every pane
// before painting it and hit-tests the indicators of the pane under the cursor. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"
#include "analysis/formula/indicator.h"
#include "platform/wintypes.h"

namespace zenterm {

// The range of the indicator's visible outputs and range-bearing draw statements over slots
// first .. first + visible - 1, with a relative overlay's margins, the reference lines and a
// flat range widened; with followChain, widened by the rest of the chain (relative overlays
// left out, they scale on their own). 1 with min and max set, 0 when nothing gave a value
// (min and max then 0).
std::uint8_t GetValueRange(const CZkIndex& index, const plat::RECT& pane, std::uint32_t first, std::uint32_t visible,
                           const std::uint32_t* slotTimes, std::uint32_t slotCount, const BarRecord* bars,
                           std::uint32_t barCount, double& min, double& max, std::uint8_t reversed,
                           std::uint8_t followChain);

// 1 when point lies on a drawn output of the indicator (not its draw statements, not its chain)
// in a pane showing min .. max; a relative overlay uses its own range instead.
std::uint8_t HitTest(const CZkIndex& index, plat::POINT point, const plat::RECT& pane, std::uint32_t first,
                     std::uint32_t visible, const std::uint32_t* slotTimes, std::uint32_t slotCount,
                     const BarRecord* bars, std::uint32_t barCount, double barWidth, double barGap, double min,
                     double max, std::uint8_t reversed);

}  // namespace zenterm
