// The painting passes of a formula's draw statements, so that each lies in its layer of the
// pane: the background statements (DRAWBKBMP, DRAWGBK) before anything else of the pane, the
// DRAWBMP pictures under the outputs and all other statements over them. The K-line view runs
// the background pass per pane; the painter of the outputs runs the other two. GUI thread.
#pragma once

#include <cstdint>
#include <functional>

#include "analysis/core/market_records.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/pane_geometry.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "analysis/formula/paint/paint_settings.h"
#include "platform/gdi.h"

namespace zenterm {

// The background pass: every statement of the indicator through the background renderer, then,
// with followChain, the same for the rest of the chain. An indicator with nothing in the window
// ends the pass (its chain included). reversed is only handed along the chain.
void PaintDrawStatements(CZkIndex& index, plat::HDC dc, const char* code, std::uint8_t dataType,
                         std::int32_t multiplier, const NameTableEntry* nameEntry, const plat::RECT& pane,
                         std::uint32_t first, std::uint32_t visible, const std::uint32_t* slotTimes,
                         std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount,
                         std::uint8_t followChain, std::uint8_t reversed = 0, const IndexPaintSettings& settings = {});

// One call of the bar renderer: the slot and its bar, the previous slot and its bar or -1.
struct DrawCall {
  std::uint32_t slot;
  int previousSlot;
  std::uint32_t bar;
  int previousBar;
};
using DrawCallVisitor = std::function<void(const DrawCall&)>;

// The calls the picture pass (DRAWBMP) or the overlay pass (every other per-bar kind) makes for
// one statement, in order; nothing for a statement of the other pass.
void ForEachPictureCall(const CZkIndexDraw& draw, const CZkIndex& index, const PaneGeometry& pane,
                        const DrawCallVisitor& visit);
void ForEachOverlayCall(const CZkIndexDraw& draw, const CZkIndex& index, const PaneGeometry& pane,
                        const DrawCallVisitor& visit);

// Both passes over all the indicator's statements into the bitmap, each statement's painting
// positions reset first.
void PaintPicturePass(CZkIndex& index, const EDibBitmap& bitmap, const PaneGeometry& pane,
                      const IndexPaintSettings& settings);
void PaintOverlayPass(CZkIndex& index, const EDibBitmap& bitmap, const PaneGeometry& pane,
                      const IndexPaintSettings& settings);

}  // namespace zenterm
