/*
 * Works out the span of values an indicator covers in the visible window, and tests whether a
 * point lies on one of its drawn outputs. GetValueRange sets up a PaneGeometry and merges the
 * result of OwnRange for each indicator it visits; OwnRange collects values in a Span, then
 * applies margins, reference lines and widening in that order. HitTest goes the other way, from
 * values to pixel rows, and needs a range before it can place anything: the caller's, or for a
 * relative overlay one it gets from GetValueRange. Both walk slots and ask BarOfSlot for the bar,
 * a negative answer meaning that the slot is passed over.
 */
#include "analysis/formula/value_range.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "analysis/formula/chart_util.h"
#include "analysis/formula/pane_geometry.h"

namespace zenterm {
namespace {

// The values seen so far. Values that are not finite numbers have no row and are left out.
struct Span {
  // Until this is true, lo and hi hold no value: a first value of 5 must give 5 to 5, not 0 to 5.
  bool any = false;
  double lo = 0;
  double hi = 0;

  void Add(double low, double high) {
    // A pair is dropped whole when either end is not finite, so one bad end cannot leave the span
    // half updated.
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    lo = any ? std::min(lo, low) : low;
    hi = any ? std::max(hi, high) : high;
    any = true;
  }
  void Add(double v) { Add(v, v); }
};

// Compares the records as the integers they hold and divides once at the end: extremes of 1230 and
// 1250 with a divisor of 100 add 12.3 to 12.5.
void AddTower(const CZkIndex& index, const CZkIndexVariable& v, const PaneGeometry& g, double divisor, Span& span) {
  bool any = false;
  std::uint32_t high = 0;
  std::uint32_t low = 0;
  for (std::uint32_t slot = g.first; slot < g.WindowEnd(); ++slot) {
    const int b = g.BarOfSlot(index, slot);
    const TowerRecord* t = b >= 0 ? SeriesTower(v, static_cast<std::uint32_t>(b)) : nullptr;
    if (!t) continue;
    const std::uint32_t h = TowerDrawsRise(t->State) ? std::max(t->RiseEnd, t->RiseStart)
                                                     : std::max(t->FallEnd, t->FallStart);
    // The low end is chosen by its own test, apart from the one for the high end. A state of 3 or
    // more that passes TowerDrawsRise takes its top from the rise pair and its bottom from the
    // fall pair.
    const std::uint32_t l = t->State < 3 ? std::min(t->RiseEnd, t->RiseStart) : std::min(t->FallEnd, t->FallStart);
    high = any ? std::max(high, h) : h;
    low = any ? std::min(low, l) : l;
    any = true;
  }
  if (any) span.Add(low / divisor, high / divisor);
}

void AddOutputs(const CZkIndex& index, const PaneGeometry& g, Span& span) {
  const double divisor = PriceDivisorOf(index);
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (!(v->Flags & VariableVisibleOutput) || v->Style == IndexStylePointFigure) continue;
    if (v->Style == IndexStyleTowerStick) {
      AddTower(index, *v, g, divisor, span);
      continue;
    }
    const bool stick = v->Style == IndexStyleColorStick || v->Style == IndexStyleVolStick || v->Style == IndexStyleStick;
    const SeriesValues values(*v);
    const std::uint32_t end = g.WindowEnd();
    for (std::uint32_t slot = g.first; slot < end; ++slot) {
      const int b = g.BarOfSlot(index, slot);
      if (b < 0) continue;
      const auto bar = static_cast<std::uint32_t>(b);
      // Where the series has a bar record, its low and high are scaled by the price divisor; plain
      // values further down are taken undivided.
      if (const BarRecord* r = SeriesBar(*v, bar)) {
        span.Add(r->low / divisor, r->high / divisor);
        continue;
      }
      double value = 0;
      if (!values.At(bar, value) || !std::isfinite(value)) continue;
      // Stick values of 5 to 8 thus give a range of 0 to 8. Sticks count whatever their LineThick,
      // while other styles with a thickness of 0 add nothing.
      if (stick) {
        span.Add(value);   // sticks stand on the zero line
        span.Add(0);
      } else if (v->LineThick != 0) {
        span.Add(value);
      }
    }
  }
}

void AddDrawStatements(const CZkIndex& index, const PaneGeometry& g, Span& span) {
  const std::uint32_t end = g.WindowEnd();
  for (const CZkIndexDraw* d = index.DrawStatements.get(); d; d = d->Next.get()) {
    double a = 0;
    double z = 0;
    switch (d->Kind) {
      case IndexDrawText:
      case IndexDrawIcon:
      case IndexDrawBmp:
      case IndexDrawNumber:
      case IndexDrawPartLine:
      case IndexDrawPolyLine:
      case IndexDrawSl:
      case IndexDrawFillRgn:
      case IndexDrawStickLine: {
        // These two kinds have a second value that counts towards the range; each of the two is
        // added by itself, so one may be missing.
        const bool pair = d->Kind == IndexDrawFillRgn || d->Kind == IndexDrawStickLine;
        for (std::uint32_t slot = g.first; slot < end; ++slot) {
          const int b = g.BarOfSlot(index, slot);
          if (b < 0 || !DrawFlagged(*d, b)) continue;
          if (DrawValue(*d, 0, b, a)) span.Add(a);
          if (pair && DrawValue(*d, 1, b, z)) span.Add(z);
        }
        break;
      }
      case IndexDrawKLine:
      case IndexDrawBarLine:
        for (std::uint32_t slot = g.first; slot < end; ++slot) {
          const int b = g.BarOfSlot(index, slot);
          // No flag is tested for these kinds, but both ends must be present; value 2 goes in as
          // the low end and value 0 as the high.
          if (b >= 0 && DrawValue(*d, 0, b, a) && DrawValue(*d, 2, b, z)) span.Add(z, a);
        }
        break;
      case IndexDrawLine: {
        // Flagged bars alternate start and end from the first slot of the chart on, so the
        // pairing needs the slots before the window too.
        bool start = true;
        for (std::uint32_t slot = 0; slot < end; ++slot) {
          const int b = g.BarOfSlot(index, slot);
          if (b < 0 || !DrawFlagged(*d, b)) continue;
          // With flagged slots 3 and 12 and a window from slot 10, slot 12 is an end and gives
          // value 2; counting from the window would take it for a start.
          if (slot >= g.first && DrawValue(*d, start ? 0 : 2, b, a)) span.Add(a);
          // Flips for every flagged bar, even one before the window or without a value, or the
          // later pairs would shift.
          start = !start;
        }
        break;
      }
      default:
        break;
    }
  }
}

// The range of one indicator: its outputs and draw statements, a relative overlay's margins,
// its reference lines and a flat range widened.
std::optional<Span> OwnRange(const CZkIndex& index, const PaneGeometry& g) {
  if (!g.HasWindowData(index)) return std::nullopt;
  Span span;
  AddOutputs(index, g, span);
  AddDrawStatements(index, g, span);
  if (!span.any) return std::nullopt;

  if (IsRelativeOverlay(index)) {
    // Margins are shares of the final height, at least 7 pixels above and 14 below, swapped when
    // reversed. At height 100, not reversed, they are 0.07 and 0.14: values 0 to 79 give r = 79 /
    // 0.79 = 100 and a range of -14 to 86.
    double top = g.reversed ? 0.03 : 0.02;
    double bottom = g.reversed ? 0.02 : 0.03;
    const int height = g.rect.bottom - g.rect.top;
    if (height > 0) {
      top = std::max(top, (g.reversed ? 14.0 : 7.0) / height);
      bottom = std::max(bottom, (g.reversed ? 7.0 : 14.0) / height);
    }
    // At height 20 the shares are 0.35 and 0.7, which leaves no room for the values; dropping both
    // keeps the divisor below above zero.
    if (top + bottom >= 1) top = bottom = 0;
    const double r = (span.hi - span.lo) / (1 - top - bottom);
    span.hi += top * r;
    span.lo -= bottom * r;
  }
  // Runs after the margins, so a line that falls inside them changes nothing, and one outside
  // moves the bound exactly to its value.
  for (std::uint32_t i = 0; i < std::min<std::uint32_t>(index.RefLineCount, kMaxIndexRefLines); ++i) {
    const double v = index.RefLines[i].Value;
    if (!std::isfinite(v)) continue;
    if (v > span.hi) {
      span.hi = v;
    } else if (v < span.lo) {
      span.lo = v;
    }
  }
  const bool plainOverlay = index.ChartKind() == IndexChartOverlay && !(index.Flags & IndexRelativeOverlay);
  // A range narrower than 0.0001 counts as flat, and its top is set anew from lo. The step is 1
  // unless CountDecimals is negative: a result of -2 makes it 100.
  if (!plainOverlay && span.lo + 0.0001 > span.hi) {
    double step = 1;
    for (int d = CountDecimals(span.lo); d < 0; ++d) step *= 10;
    span.hi = span.lo + step;
  }
  return span;
}

// The box grows by one pixel on each side, so a stick passed with x0 equal to x1 can still be hit
// three pixels wide. The rows may come in either order, as they do for sticks above and below the
// base.
bool InBox(plat::POINT p, int x0, int x1, int ya, int yb) {
  return p.x >= x0 - 1 && p.x <= x1 + 1 && p.y >= std::min(ya, yb) - 1 && p.y <= std::max(ya, yb) + 1;
}

bool Near(plat::POINT p, int x, int y) { return std::abs(p.x - x) <= 3 && std::abs(p.y - y) <= 3; }

bool HitsOutput(const CZkIndex& index, const CZkIndexVariable& v, plat::POINT p, const PaneGeometry& g) {
  const double divisor = PriceDivisorOf(index);
  // Sticks start at the value of the range nearest to zero: 10 for a range of 10 to 20, -2 for -5
  // to -2, and 0 when the range includes it.
  const double base = g.min > 0 ? g.min : g.max < 0 ? g.max : 0;
  // The previous point is meaningful only while this is true. A slot without a bar, value or row
  // clears it, so no segment is tested across a gap.
  bool inRun = false;
  plat::POINT previous{};
  for (std::uint32_t slot = g.first; slot < g.WindowEnd(); ++slot) {
    const int b = g.BarOfSlot(index, slot);
    if (b < 0) {
      inRun = false;
      continue;
    }
    const auto bar = static_cast<std::uint32_t>(b);
    const int x0 = g.SlotLeft(slot);
    const int x1 = g.SlotRight(slot);
    const int cx = g.SlotCentre(slot);
    switch (v.Style) {
      case IndexStyleKStick:
      case IndexStyleBarStick:
        if (const BarRecord* r = SeriesBar(v, bar); r && InBox(p, x0, x1, g.Row(r->high / divisor), g.Row(r->low / divisor))) {
          return true;
        }
        // Continues the loop over slots, so the single-value code after the switch is not reached
        // for this style.
        continue;
      case IndexStyleTowerStick: {
        const TowerRecord* t = SeriesTower(v, bar);
        if (!t) continue;
        if (TowerDrawsRise(t->State) && InBox(p, x0, x1, g.Row(t->RiseEnd / divisor), g.Row(t->RiseStart / divisor))) {
          return true;
        }
        if (TowerDrawsFall(t->State) && InBox(p, x0, x1, g.Row(t->FallEnd / divisor), g.Row(t->FallStart / divisor))) {
          return true;
        }
        continue;
      }
      case IndexStylePointFigure:
        return false;
      default:
        break;
    }
    double value = 0;
    int row = 0;
    if (!SeriesValue(v, bar, value) || !g.RowOf(value, row)) {
      inRun = false;
      continue;
    }
    switch (v.Style) {
      case IndexStyleColorStick:
      case IndexStyleStick:
        if (InBox(p, cx, cx, g.Row(base), row)) return true;
        break;
      case IndexStyleVolStick:
        if (InBox(p, x0, x1, g.Row(base), row)) return true;
        break;
      case IndexStyleCircleDot:
      case IndexStylePointDot:
      case IndexStyleCrossDot:
        if (Near(p, cx, row)) return true;
        break;
      default: {
        if (v.LineThick == 0) return false;
        const plat::POINT point{cx, row};
        // The first point of a run has no segment yet and is tested as a dot, which also lets a
        // lone value be hit. Later points test the segment from the previous one, unless both fall
        // on the same pixel.
        if (!inRun) {
          if (Near(p, cx, row)) return true;
          previous = point;
          inRun = true;
        } else if (point.x != previous.x || point.y != previous.y) {
          if (PointNearSegment(p, previous, point)) return true;
          previous = point;
        }
        break;
      }
    }
  }
  return false;
}

}  // namespace

std::uint8_t GetValueRange(const CZkIndex& index, const plat::RECT& pane, std::uint32_t first, std::uint32_t visible,
                           const std::uint32_t* slotTimes, std::uint32_t slotCount, const BarRecord* bars,
                           std::uint32_t barCount, double& min, double& max, std::uint8_t reversed,
                           std::uint8_t followChain) {
  PaneGeometry g = PaneOf(pane, first, visible, slotTimes, slotCount, bars, barCount, reversed != 0);
  const std::vector<int> windowBars = LookUpWindowBars(g);
  UseWindowBars(g, windowBars);
  // Each indicator of the chain contributes its own finished range; relative overlays behind
  // the first one are skipped, and a relative overlay asked itself never takes the chain.
  Span total;
  for (const CZkIndex* p = &index; p;) {
    if (const std::optional<Span> own = OwnRange(*p, g)) total.Add(own->lo, own->hi);
    if (!followChain || IsRelativeOverlay(*p)) break;
    p = p->Next.get();
    while (p && (p->Flags & IndexRelativeOverlay)) p = p->Next.get();
  }
  // Both results are written even when nothing was found; they are then 0, and only the return
  // value tells that from a real range.
  min = total.any ? total.lo : 0.0;
  max = total.any ? total.hi : 0.0;
  return total.any ? 1 : 0;
}

std::uint8_t HitTest(const CZkIndex& index, plat::POINT point, const plat::RECT& pane, std::uint32_t first,
                     std::uint32_t visible, const std::uint32_t* slotTimes, std::uint32_t slotCount,
                     const BarRecord* bars, std::uint32_t barCount, double barWidth, double barGap, double min,
                     double max, std::uint8_t reversed) {
  PaneGeometry g = PaneOf(pane, first, visible, slotTimes, slotCount, bars, barCount, reversed != 0);
  g.barWidth = barWidth;
  g.barGap = barGap;
  g.min = min;
  g.max = max;
  // A relative overlay has its own scale, so the caller's min and max are replaced by its own
  // range, without the chain. If it has none, nothing can be hit.
  if (IsRelativeOverlay(index) &&
      !GetValueRange(index, pane, first, visible, slotTimes, slotCount, bars, barCount, g.min, g.max, reversed, 0)) {
    return 0;
  }
  if (!g.HasWindowData(index) || !g.CanPlace()) return 0;
  // Only outputs are tested, up to the first hit; draw statements widen the range but do not
  // answer to a point.
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (!(v->Flags & VariableVisibleOutput) || IsHiddenOutput(*v)) continue;
    if (HitsOutput(index, *v, point, g)) return 1;
  }
  return 0;
}

}  // namespace zenterm
