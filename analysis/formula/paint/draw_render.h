// The renderers of a formula's draw statements: the background statements (DRAWBKBMP, DRAWGBK)
// once per paint, judged on the last visible bar, and every other statement at one bar. The
// painting passes decide which statements and bars are painted; these draw. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "analysis/formula/paint/paint_settings.h"
#include "platform/gdi.h"

namespace zenterm {

// Fill or frame a rectangle after ordering it: left and right swap when right < left; when
// bottom < top the rows become bottom + 1 .. top + 1.
void FillRectNormalized(plat::HDC dc, int left, int top, int right, int bottom, plat::HBRUSH brush);
void FrameRectNormalized(plat::HDC dc, int left, int top, int right, int bottom, plat::HBRUSH brush);

// Paints a DRAWBKBMP or DRAWGBK statement when its condition holds at the indicator's bar of
// the last visible slot; nothing for other kinds. code is the instrument's 8-byte code record.
void RenderBackground(CZkIndexDraw& draw, plat::HDC dc, const plat::RECT& pane, CZkIndex& index, const char* code,
                      std::uint8_t dataType, std::int32_t multiplier, const NameTableEntry* nameEntry,
                      std::uint32_t first, std::uint32_t visible, const std::uint32_t* slotTimes,
                      std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount,
                      std::uint32_t priceDivisor, const IndexPaintSettings& settings = {});

// Paints one per-bar statement at the bar of chart position `position` (array index bar; the
// previous slot and bar, or -1, for FILLRGN and PARTLINE). POLYLINE and DRAWLINE keep their last
// point in LastPointX/LastPointY between calls; the pass resets them. Nothing when the arrays
// the kind needs are missing or the values are not numbers.
void RenderDrawStatement(CZkIndexDraw& draw, const EDibBitmap& bitmap, double gap, double width, int position,
                         int previousPosition, std::uint32_t first, std::uint32_t visible, int bar,
                         int previousBar, double scale, double min, double max, const plat::RECT& pane,
                         bool reversed, const IndexPaintSettings& settings = {});

}  // namespace zenterm
