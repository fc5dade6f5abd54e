/*
 * Paints an indicator, and on request the chain behind it, layer by layer into the bitmap. Paint
 * builds one PaneGeometry for the window, looks up its bars once and hands each indicator a copy,
 * so that a range worked out for one relative overlay does not reach the next. PaintOne then draws
 * in a fixed order: picture pass, reference line, outputs in list order, overlay pass. The outputs
 * share one OutputPaint with the theme, price divisor and window extremes, and PaintOutput picks
 * the painter by style.
 */
#include "analysis/formula/paint/index_paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/formula/pane_geometry.h"
#include "analysis/formula/paint/axis_labels.h"
#include "analysis/formula/paint/draw_passes.h"
#include "analysis/formula/paint/output_painters.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/formula/value_range.h"

namespace zenterm {
namespace {

bool Drawn(const CZkIndexVariable& v) { return (v.Flags & VariableVisibleOutput) && !IsHiddenOutput(v); }

// The lowest low and highest high of the first drawn K-line or bar-chart output over the window.
std::optional<PriceExtremes> FindExtremes(const CZkIndex& index, const PaneGeometry& g) {
  // Only the first matching output is searched; a later K-line output is labelled against the same
  // prices. They stay in undivided bar units, so PaintKLineOutput can compare integers exactly.
  const CZkIndexVariable* v = index.Variables.get();
  while (v && !(Drawn(*v) && (v->Style == IndexStyleKStick || v->Style == IndexStyleBarStick))) v = v->Next.get();
  if (!v) return std::nullopt;
  std::optional<PriceExtremes> found;
  for (std::uint32_t slot = g.first; slot < g.WindowEnd(); ++slot) {
    const int b = g.BarOfSlot(index, slot);
    const BarRecord* r = b >= 0 ? SeriesBar(*v, static_cast<std::uint32_t>(b)) : nullptr;
    if (!r) continue;
    // The first record found seeds both ends, so no sentinel price is needed; a window without
    // records returns an empty optional and gets no labels.
    if (!found) found = PriceExtremes{r->low, r->high};
    found->low = std::min(found->low, r->low);
    found->high = std::max(found->high, r->high);
  }
  return found;
}

void PaintOutput(OutputPaint& p, const CZkIndexVariable& v) {
  switch (v.Style) {
    case IndexStyleKStick:
    case IndexStyleBarStick:
      return PaintKLineOutput(p, v);
    case IndexStyleTowerStick:
      return PaintTowerOutput(p, v);
    case IndexStyleVolStick:
      return PaintVolumeSticks(p, v);
    case IndexStyleColorStick:
    case IndexStyleStick:
      return PaintSticks(p, v);
    case IndexStyleCircleDot:
    case IndexStylePointDot:
    case IndexStyleCrossDot:
      return PaintDots(p, v);
    case IndexStyleLine:
      return PaintLineOutput(p, v);
    case IndexStyleSslInternal:
      // The histogram lies under its line.
      PaintVolumeHistogram(p, v);
      return PaintLineOutput(p, v);
    default:
      return;   // POINTFIGURE draws nothing
  }
}

// One indicator of the chain; false when it has nothing to paint, which ends the chain too.
bool PaintOne(CZkIndex& index, const EDibBitmap& bitmap, PaneGeometry g, bool antiAliasAllowed, double referenceValue,
              const IndexPaintSettings& settings) {
  // Writes the overlay's own range into g, this call's copy, and so has to come before any row is
  // computed.
  if (IsRelativeOverlay(index) && !GetValueRange(index, g.rect, g.first, g.visible, g.times, g.slotCount, g.bars,
                                                 g.barCount, g.min, g.max, g.reversed, 0)) {
    return false;
  }
  const plat::HDC dc = bitmap.Dc();
  if (!dc || !g.HasWindowData(index) || !g.CanPlace()) return false;

  const UtilSettings& theme = PaintTheme(settings);
  OutputPaint paint{index, bitmap, dc, g, settings, theme, settings.AntiAlias != 0 && antiAliasAllowed,
                    PriceDivisorOf(index), FindExtremes(index, g)};
  // font is declared before selected, so selected is destroyed first, while the font still exists.
  plat::GdiHandle<plat::HFONT> font(CreateThemeFontOf(theme, 6));
  Selected<plat::HFONT> selected(dc, font.get());
  // PaintKLineOutput sets the text colour and leaves it set, so the colour found here is put back
  // at the end.
  const plat::COLORREF previousText = plat::SetTextColor(dc, ThemeColor(theme, colour::kChartText));

  PaintPicturePass(index, bitmap, g, settings);
  // The default referenceValue is NaN, which isfinite turns away; a value equal to min or max is
  // still marked.
  if (std::isfinite(referenceValue) && referenceValue >= g.min && referenceValue <= g.max) {
    DrawDottedHLine(bitmap, g.rect.left + 1, g.rect.right, g.Row(referenceValue),
                    ThemeColor(theme, colour::kReferenceLine));
  }
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (Drawn(*v)) PaintOutput(paint, *v);
  }
  PaintOverlayPass(index, bitmap, g, settings);

  plat::SetTextColor(dc, previousText);
  return true;
}

}  // namespace

void Paint(CZkIndex& index, const EDibBitmap& bitmap, const plat::RECT& pane, std::uint32_t first, std::uint32_t visible,
           const std::uint32_t* slotTimes, std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount,
           double barWidth, double barGap, double min, double max, std::uint8_t reversed, std::uint8_t followChain,
           std::uint8_t antiAliasAllowed, double referenceValue, const IndexPaintSettings& settings) {
  PaneGeometry g = PaneOf(pane, first, visible, slotTimes, slotCount, bars, barCount, reversed != 0);
  g.barWidth = barWidth;
  g.barGap = barGap;
  g.min = min;
  g.max = max;
  const std::vector<int> windowBars = LookUpWindowBars(g);
  UseWindowBars(g, windowBars);
  for (CZkIndex* p = &index; p; p = followChain ? p->Next.get() : nullptr) {
    if (!PaintOne(*p, bitmap, g, antiAliasAllowed != 0, referenceValue, settings)) return;
  }
}

}  // namespace zenterm
