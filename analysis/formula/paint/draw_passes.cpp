/*
 * Decides which statements paint in which pass, and at which slots. The background pass hands
 * whole statements to RenderBackground. The picture and overlay passes share RunPass, which takes
 * a list of calls from one of the ForEach functions and sends each to RenderDrawStatement. The
 * last painted point is kept in the statement between those calls, so slots must be visited in
 * rising order and the point reset before each pass.
 */
#include "analysis/formula/paint/draw_passes.h"

#include <algorithm>
#include <climits>

#include "analysis/formula/paint/draw_render.h"

namespace zenterm {
namespace {

// Candle and bar-line statements paint at every bar without a condition; the other kinds paint
// only where their mask flags a bar.
bool NeedsMask(std::int32_t kind) { return kind != IndexDrawKLine && kind != IndexDrawBarLine; }

// Flagged slots with a valid bar from slot `from` to the end of the window.
void VisitFlagged(const CZkIndexDraw& draw, const CZkIndex& index, const PaneGeometry& pane, std::uint32_t from,
                  const DrawCallVisitor& visit) {
  // from may lie left of the window. Slots without a bar of this indicator are skipped, and the
  // previous slot and bar are passed as -1 because these kinds do not use them.
  for (std::uint32_t slot = from; slot < pane.WindowEnd(); ++slot) {
    const int b = pane.BarOfSlot(index, slot);
    if (b >= 0 && DrawFlagged(draw, b)) visit(DrawCall{slot, -1, static_cast<std::uint32_t>(b), -1});
  }
}

// Both passes walk all statements; each returns without a visit for kinds that belong to the other
// pass.
template <typename Each>
void RunPass(CZkIndex& index, const EDibBitmap& bitmap, const PaneGeometry& pane, const IndexPaintSettings& settings,
             Each each) {
  const double scale = pane.Scale();
  for (CZkIndexDraw* d = index.DrawStatements.get(); d; d = d->Next.get()) {
    // INT_MAX means no point yet to RenderPolyLine and RenderLine. Without the reset, a repaint
    // would join its first point to the last one of the previous paint.
    d->LastPointX = INT_MAX;
    d->LastPointY = INT_MAX;
    each(*d, index, pane, [&](const DrawCall& call) {
      RenderDrawStatement(*d, bitmap, pane.barGap, pane.barWidth, static_cast<int>(call.slot), call.previousSlot,
                          pane.first, pane.visible, static_cast<int>(call.bar), call.previousBar, scale, pane.min,
                          pane.max, pane.rect, pane.reversed, settings);
    });
  }
}

}  // namespace

void PaintDrawStatements(CZkIndex& index, plat::HDC dc, const char* code, std::uint8_t dataType,
                         std::int32_t multiplier, const NameTableEntry* nameEntry, const plat::RECT& pane,
                         std::uint32_t first, std::uint32_t visible, const std::uint32_t* slotTimes,
                         std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount,
                         std::uint8_t followChain, std::uint8_t reversed, const IndexPaintSettings& settings) {
  const PaneGeometry g = PaneOf(pane, first, visible, slotTimes, slotCount, bars, barCount, reversed != 0);
  for (CZkIndex* p = &index; p; p = followChain ? p->Next.get() : nullptr) {
    if (!g.HasWindowData(*p)) return;
    // The divisor comes from each chained indicator's own entry, 0 without one, while the
    // nameEntry argument is the same for the whole chain.
    const std::uint32_t divisor = p->NameEntry ? p->NameEntry->priceDivisor : 0;
    for (CZkIndexDraw* d = p->DrawStatements.get(); d; d = d->Next.get()) {
      RenderBackground(*d, dc, pane, *p, code, dataType, multiplier, nameEntry, first, visible, slotTimes, slotCount,
                       bars, barCount, divisor, settings);
    }
  }
}

void ForEachPictureCall(const CZkIndexDraw& draw, const CZkIndex& index, const PaneGeometry& pane,
                        const DrawCallVisitor& visit) {
  if (draw.Kind == IndexDrawBmp && draw.Mask) VisitFlagged(draw, index, pane, pane.first, visit);
}

void ForEachOverlayCall(const CZkIndexDraw& draw, const CZkIndex& index, const PaneGeometry& pane,
                        const DrawCallVisitor& visit) {
  if (NeedsMask(draw.Kind) && !draw.Mask) return;
  const std::uint32_t end = pane.WindowEnd();
  switch (draw.Kind) {
    case IndexDrawText:
    case IndexDrawIcon:
    case IndexDrawNumber:
    case IndexDrawStickLine:
    case IndexDrawSl:
    case IndexDrawVertLine:
      VisitFlagged(draw, index, pane, pane.first, visit);
      return;
    case IndexDrawFillRgn:
    case IndexDrawPartLine:
      // Each segment joins the previous slot, so the first visible slot is never called alone.
      for (std::uint32_t slot = pane.first + 1; slot < end; ++slot) {
        const int b = pane.BarOfSlot(index, slot);
        const int previous = pane.BarOfSlot(index, slot - 1);
        // Only the current bar needs its flag, but both slots need a bar. If slot 103 has none,
        // the segments ending at 103 and 104 are both left out.
        if (b >= 0 && previous >= 0 && DrawFlagged(draw, b)) {
          visit(DrawCall{slot, static_cast<int>(slot - 1), static_cast<std::uint32_t>(b), previous});
        }
      }
      return;
    case IndexDrawPolyLine: {
      // From the last flagged point at or before the window, so the segment entering it is drawn.
      std::uint32_t from = pane.first;
      // The counter is signed so that it can pass below 0 and end the loop, and with no slots it
      // starts at -1. With the window at 100 and flags at 97 and 103, the calls are 97, then 103,
      // which draws the entering segment. If nothing is found, the window's start is used.
      for (std::int64_t slot = std::min<std::int64_t>(pane.first, std::int64_t{pane.slotCount} - 1); slot >= 0; --slot) {
        const int b = pane.BarOfSlot(index, static_cast<std::uint32_t>(slot));
        if (b >= 0 && DrawFlagged(draw, b)) {
          from = static_cast<std::uint32_t>(slot);
          break;
        }
      }
      VisitFlagged(draw, index, pane, from, visit);
      return;
    }
    // With flags at 10, 50, 120 and 130 and a window from 40, the pairs are 10-50 and 120-130;
    // starting at the window would wrongly pair 50 with 120.
    case IndexDrawLine:
      // Every flagged bar from the chart's first slot on, so starts and ends pair as calculated.
      if (draw.Values[0] && draw.Values[2]) VisitFlagged(draw, index, pane, 0, visit);
      return;
    // No flag is tested here, as these kinds may have no mask.
    case IndexDrawKLine:
    case IndexDrawBarLine:
      for (std::uint32_t slot = pane.first; slot < end; ++slot) {
        const int b = pane.BarOfSlot(index, slot);
        if (b >= 0) visit(DrawCall{slot, -1, static_cast<std::uint32_t>(b), -1});
      }
      return;
    default:
      return;
  }
}

void PaintPicturePass(CZkIndex& index, const EDibBitmap& bitmap, const PaneGeometry& pane,
                      const IndexPaintSettings& settings) {
  RunPass(index, bitmap, pane, settings, ForEachPictureCall);
}

void PaintOverlayPass(CZkIndex& index, const EDibBitmap& bitmap, const PaneGeometry& pane,
                      const IndexPaintSettings& settings) {
  RunPass(index, bitmap, pane, settings, ForEachOverlayCall);
}

}  // namespace zenterm
