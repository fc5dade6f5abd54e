/*
 * Paints one draw statement at one bar into the bitmap. RenderDrawStatement packs its arguments
 * into a Call and picks the renderer by kind; the renderer reads the statement's values at the
 * bar, turns prices into rows through StatementPane and draws with short-lived pens and brushes. A
 * value that is missing or not finite generally means nothing is drawn for that bar.
 * RenderPolyLine and RenderLine also carry a point in the statement from call to call, so they
 * rely on rising slots and on LastPointX being INT_MAX before the first one.
 */
#include "analysis/formula/paint/draw_render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/formula/pane_geometry.h"
#include "analysis/formula/paint/draw_items.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {
namespace {

using plat::COLORREF;
using plat::GdiHandle;
using plat::HDC;

// A DRAWLINE start whose point could not be placed: its end bar draws nothing.
constexpr std::int32_t kStartWithoutPoint = INT_MIN;

// The pane of one renderer call: the geometry with the painter's scale.
struct StatementPane {
  PaneGeometry g;
  double scale = 0;

  // On false the row is left as it was, so callers must test the result unless they have already
  // checked that the value is finite.
  bool Y(double v, int& row) const {
    if (!std::isfinite(v)) return false;
    row = ValueToY(v, scale, g.min, g.rect, g.reversed);
    return true;
  }
  // Inside the pane; the bottom row counts, since the range's minimum lies on it.
  bool Inside(int x, int y) const { return x >= g.rect.left && x < g.rect.right && y >= g.rect.top && y <= g.rect.bottom; }
};

// Values of arrays at one bar, all finite; false otherwise.
template <std::size_t N>
bool ValuesAt(const CZkIndexDraw& draw, const int (&arrays)[N], int bar, double (&out)[N]) {
  // Tested before the cast below, which would turn -1 into a huge index. On false, out may be
  // partly filled.
  if (bar < 0) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (!DrawValue(draw, arrays[i], static_cast<std::uint32_t>(bar), out[i]) || !std::isfinite(out[i])) return false;
  }
  return true;
}

// A pen of the width and colour, selected for a scope.
class PenFor {
 public:
  PenFor(HDC dc, int width, COLORREF color) : pen_(plat::CreatePen(plat::PS_SOLID, width, color)), selected_(dc, pen_.get()) {}

 private:
  // The order of these two members matters: the pen is created before it is selected, and the
  // selection ends before the pen is deleted.
  GdiHandle<plat::HPEN> pen_;
  Selected<plat::HPEN> selected_;
};

// Moves a start point left of the pane along the segment to the pane's left edge, or to the
// plot's top or bottom row when the edge point lies above or below the plot. True when moved.
bool ClipStartToLeft(const PaneGeometry& g, double& sx, double& sy, double ex, double ey) {
  // The second test keeps the division below from a zero or negative run.
  if (sx >= g.rect.left || ex <= sx) return false;
  const double t = (g.rect.left - sx) / (ex - sx);
  double x = g.rect.left;
  double y = sy + (ey - sy) * t;
  // For a start at (-50, 300), an end at (50, 100), a left edge of 0 and a bottom of 150, the edge
  // point is (0, 200). That is below the plot, so the start moves on along the segment to (25,
  // 150). Both callers make sure first that the end is inside the pane.
  const double bound = y < g.PlotTop() ? g.PlotTop() : y > g.rect.bottom ? g.rect.bottom : y;
  if (bound != y && ey != sy) {
    x = sx + (ex - sx) * (bound - sy) / (ey - sy);
    y = bound;
  }
  sx = x;
  sy = y;
  return true;
}

// One call of the bar renderer.
struct Call {
  // Not const, because renderers write to the statement: the number text, the loaded picture and
  // the last point.
  CZkIndexDraw& draw;
  const EDibBitmap& bitmap;
  HDC dc;
  StatementPane p;
  int position;
  int previousPosition;
  int bar;
  int previousBar;
  int x;   // centre of the bar's slot
  const IndexPaintSettings& settings;
  const UtilSettings& theme;
};

void RenderText(Call& c) {
  double v = 0;
  int y = 0;
  if (!DrawValue(c.draw, 0, c.bar, v) || !c.p.Y(v, y)) return;
  const COLORREF color = StatementColor(c.draw, c.theme);
  DrawStatementText(c.draw, c.dc, c.p.g.rect, c.x, y, color);
  // Drawn after the text, so the marker stays visible where the two overlap.
  PointMarker(c.dc, c.x, y, color);
}

void RenderNumber(Call& c) {
  // The arrays are the price that sets the row, the number to print and its count of decimals.
  const int arrays[] = {0, 1, 2};
  double v[3];
  int y = 0;
  if (!ValuesAt(c.draw, arrays, c.bar, v) || !c.p.Y(v[0], y)) return;
  // The decimals are held so that the number always fits the statement's text.
  const int decimals = static_cast<int>(std::clamp(std::trunc(v[2]), 0.0, 15.0));
  // The number is written into the statement's own text buffer, where DrawStatementText reads it,
  // and the next bar overwrites it. 3.14159 with 2.7 decimals prints as 3.14.
  std::snprintf(c.draw.Text, sizeof c.draw.Text, "%.*f", decimals, v[1]);
  DrawStatementText(c.draw, c.dc, c.p.g.rect, c.x, y, StatementColor(c.draw, c.theme));
}

void RenderPicture(Call& c, bool icon) {
  double v = 0;
  int y = 0;
  if (!DrawValue(c.draw, 0, c.bar, v) || !c.p.Y(v, y)) return;
  std::string path;
  if (icon) {
    std::uint32_t number = 0;
    // For an icon the first bytes of Text hold a binary number, not characters; memcpy reads it
    // without alignment trouble.
    std::memcpy(&number, c.draw.Text, sizeof number);
    path = IndexIconPath(c.settings, number);
  } else {
    path = IndexPicturePath(c.settings, std::string_view(c.draw.Text, strnlen(c.draw.Text, sizeof c.draw.Text)));
  }
  const IndexPicture* picture = StatementPicture(c.draw, path);
  if (!picture) return;
  const plat::POINT at = PlaceItem(c.draw, c.x, y, picture->width, picture->height, false, c.p.g.rect);
  // Icons leave out their magenta pixels; pictures are copied whole.
  BlitPicture(c.dc, *picture, at.x, at.y, picture->width, picture->height, c.p.g.rect, icon);
}

// FILLRGN: the columns between the two edges from the previous bar's centre to this one's,
// each filled from its highest to its lowest row touched, within the pane.
void RenderFillRgn(Call& c) {
  if (c.previousBar < 0 || c.previousPosition < 0) return;
  const int arrays[] = {0, 1};
  double now[2];
  double before[2];
  // All four values are finite from here on, which is why edge can ignore the result of Y.
  if (!ValuesAt(c.draw, arrays, c.bar, now) || !ValuesAt(c.draw, arrays, c.previousBar, before)) return;
  const plat::RECT& r = c.p.g.rect;
  const int xa = c.p.g.SlotCentre(c.previousPosition);
  const int xb = c.x;
  // Only columns inside the pane are kept, so rows needs no more entries than the pane has
  // columns.
  const int from = std::max(std::min(xa, xb), r.left);
  const int to = std::min(std::max(xa, xb), r.right - 1);
  if (from > to) return;
  // Each span starts inverted, so the first row it meets sets both ends and an untouched span
  // stays empty.
  std::vector<std::pair<int, int>> rows(static_cast<std::size_t>(to - from + 1), {INT_MAX, INT_MIN});
  auto edge = [&](double va, double vb) {
    int ya = 0;
    int yb = 0;
    c.p.Y(va, ya);
    c.p.Y(vb, yb);
    for (int col = from; col <= to; ++col) {
      double lo = ya;
      double hi = yb;
      // Each column covers half a pixel either side of its centre, cut at the segment's ends. From
      // (10, 100) to (14, 140), column 12 spans rows 115 to 125 and column 10 only 100 to 105. If
      // both centres share a column, it takes the full range from ya to yb.
      if (xa != xb) {
        // The rows the edge passes within this column.
        const double c0 = std::max(col - 0.5, static_cast<double>(std::min(xa, xb)));
        const double c1 = std::min(col + 0.5, static_cast<double>(std::max(xa, xb)));
        lo = ya + (yb - ya) * (c0 - xa) / (xb - xa);
        hi = ya + (yb - ya) * (c1 - xa) / (xb - xa);
      }
      auto& span = rows[static_cast<std::size_t>(col - from)];
      span.first = std::min(span.first, static_cast<int>(std::lround(std::min(lo, hi))));
      span.second = std::max(span.second, static_cast<int>(std::lround(std::max(lo, hi))));
    }
  };
  // Both edges widen the same spans, so each column ends up covering the edges and all between
  // them, even where they cross.
  edge(before[0], now[0]);
  edge(before[1], now[1]);
  PenFor pen(c.dc, 1, StatementColor(c.draw, c.theme));
  for (int col = from; col <= to; ++col) {
    const auto& span = rows[static_cast<std::size_t>(col - from)];
    const int top = std::max(span.first, r.top);
    const int bottom = std::min(span.second, r.bottom);
    // GDI lines leave out their end pixel, so the end is put one row further to include bottom.
    if (top <= bottom) Line(c.dc, col, top, col, bottom + 1);
  }
}

void RenderStickLine(Call& c) {
  // The arrays are the two prices, the width and the hollow flag.
  const int arrays[] = {0, 1, 2, 3};
  double v[4];
  int y1 = 0;
  int y2 = 0;
  if (!ValuesAt(c.draw, arrays, c.bar, v) || !c.p.Y(v[0], y1) || !c.p.Y(v[1], y2)) return;
  const PaneGeometry& g = c.p.g;
  const int top = std::min(y1, y2);
  // The exclusive lower row: equal prices give a stick one row high, which the cases below detect
  // as top + 1 == bottom.
  const int bottom = std::max(y1, y2) + 1;
  // W 4 fills the body; narrower sticks stay centred in it.
  const int left =
      g.rect.left + ClampToPixel(g.barGap + (g.barGap + g.barWidth) * (c.position - g.first) + g.barWidth * (1 - v[2] / 4) / 2);
  // With a bar width of 8 and v[2] of 2, the stick is 4 wide and starts 2 pixels inside the body.
  const int width = ClampToPixel(g.barWidth * v[2] / 4);
  const COLORREF color = StatementColor(c.draw, c.theme);
  // A rectangle of no width would paint nothing, so thin sticks become a pixel or a line to stay
  // visible.
  if (top + 1 == bottom && width == 0) {
    PutPixel(c.bitmap, left, top, color);
  } else if (top + 1 == bottom || width == 0) {
    PenFor pen(c.dc, 1, color);
    if (width == 0) {
      Line(c.dc, left, top, left, bottom);
    } else {
      Line(c.dc, left, top, left + width, top);
    }
  } else {
    GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(color));
    // Zero fills the stick; any other value draws only its outline.
    if (v[3] == 0) {
      FillRectNormalized(c.dc, left, top, left + width, bottom, brush.get());
    } else {
      FrameRectNormalized(c.dc, left, top, left + width, bottom, brush.get());
    }
  }
}

// DRAWKLINE and DRAWBARLINE from high, open, low and close.
void RenderCandle(Call& c, bool barLine) {
  const int arrays[] = {0, 1, 2, 3};
  double v[4];
  int yh = 0;
  int yo = 0;
  int yl = 0;
  int yc = 0;
  if (!ValuesAt(c.draw, arrays, c.bar, v) || !c.p.Y(v[0], yh) || !c.p.Y(v[1], yo) || !c.p.Y(v[2], yl) ||
      !c.p.Y(v[3], yc)) {
    return;
  }
  // Compared as prices, not rows, so the colour holds in a reversed pane and when open and close
  // round to the same row.
  const bool falling = v[1] > v[3];
  const bool rising = v[1] < v[3];
  const bool ownColor = c.draw.Color != 0xFFFFFFFF;
  const COLORREF color = ownColor  ? c.draw.Color
                         : falling ? ThemeColor(c.theme, colour::kFallingBar)
                         : rising  ? ThemeColor(c.theme, colour::kRisingBar)
                                   : InverseBackground(c.theme);
  const int left = c.p.g.SlotLeft(c.position);
  const int right = left + ClampToPixel(c.p.g.barWidth);
  const int middle = (left + right) / 2;
  PenFor pen(c.dc, 1, color);
  if (barLine) {
    Line(c.dc, middle, yh, middle, yl);
    // The opening tick reaches three fifths of the way to the left edge: from left 10 and middle
    // 15 it is 3 pixels long.
    const int tick = ClampToPixel((middle - left) * 3 / 5.0);
    // When open and close share a row, one line serves as both ticks.
    if (yo == yc) {
      Line(c.dc, middle - tick, yo, right, yo);
    } else {
      Line(c.dc, middle - tick, yo, middle, yo);
      Line(c.dc, middle, yc, right, yc);
    }
    return;
  }
  // A body without height is drawn as a line, or as one pixel when it has no width either, since a
  // rectangle would be empty.
  if (yo == yc) {
    if (left == right) {
      PutPixel(c.bitmap, left, yo, color);
    } else {
      Line(c.dc, left, yo, right, yo);
    }
  } else if (left == right) {
    Line(c.dc, left, yo, left, yc);
  } else {
    GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(color));
    // Only rising candles can be hollow, and only when KLineMode is not 0; falling and unchanged
    // ones are filled.
    if (rising && c.settings.KLineMode != 0) {
      FrameRectNormalized(c.dc, left, yo, right, yc, brush.get());
    } else {
      FillRectNormalized(c.dc, left, yo, right, yc, brush.get());
    }
  }
  // Wicks from the high and the low to the body edge each lies beyond.
  const int top = std::min(yo, yc);
  const int bottom = std::max(yo, yc);
  // Both rows are tested against both body edges, because in a reversed pane the high lies below
  // the body. A row within the body draws no wick.
  for (int y : {yh, yl}) {
    if (y < top) Line(c.dc, middle, y, middle, top);
    if (y > bottom) Line(c.dc, middle, y, middle, bottom);
  }
}

void RenderPartLine(Call& c) {
  double v = 0;
  int y = 0;
  if (!DrawValue(c.draw, 0, c.bar, v) || !c.p.Y(v, y)) return;
  const COLORREF color = StatementColor(c.draw, c.theme);
  // Dot styles mark this bar alone and need no previous value, so they are handled before the
  // previous bar is checked.
  if (IsDotStyle(c.draw.DotStyle)) {
    PenFor pen(c.dc, 1, color);
    DrawDot(c.dc, c.draw.DotStyle, c.x, y, c.draw.LineThick);
    return;
  }
  double pv = 0;
  int py = 0;
  // A line needs both ends; a missing previous value leaves a gap rather than joining further
  // back.
  if (c.previousBar < 0 || c.previousPosition < 0 || !DrawValue(c.draw, 0, c.previousBar, pv) || !c.p.Y(pv, py)) return;
  PenFor pen(c.dc, c.draw.LineThick, color);
  Line(c.dc, c.p.g.SlotCentre(c.previousPosition), py, c.x, y);
}

void RenderPolyLine(Call& c) {
  double v = 0;
  int y = 0;
  // Returning here keeps the last point, so the next bar with a value is joined across this one.
  if (!DrawValue(c.draw, 0, c.bar, v) || !c.p.Y(v, y)) return;
  CZkIndexDraw& d = c.draw;
  // The first point is only stored. A segment ending outside the pane is not drawn either, but its
  // end is still kept for the next one.
  if (d.LastPointX != INT_MAX && c.p.Inside(c.x, y)) {
    double sx = d.LastPointX;
    double sy = d.LastPointY;
    // Works on copies, so the stored point stays unclipped.
    ClipStartToLeft(c.p.g, sx, sy, c.x, y);
    PenFor pen(c.dc, d.LineThick, StatementColor(d, c.theme));
    Line(c.dc, ClampToPixel(sx), ClampToPixel(sy), c.x, y);
  }
  d.LastPointX = c.x;
  d.LastPointY = y;
}

// DRAWLINE: flagged bars alternate start and end; a start is kept, an end draws the pair.
void RenderLine(Call& c) {
  CZkIndexDraw& d = c.draw;
  const PaneGeometry& g = c.p.g;
  // INT_MAX means the next flagged bar is a start.
  if (d.LastPointX == INT_MAX) {
    double v = 0;
    int y = 0;
    const bool placed = DrawValue(d, 0, c.bar, v) && c.p.Y(v, y);
    // A start that cannot be placed is still recorded. Otherwise its end bar would be taken for a
    // start and all later pairs would shift by one.
    d.LastPointX = placed ? c.x : kStartWithoutPoint;
    d.LastPointY = placed ? y : 0;
    return;
  }
  const int sx0 = d.LastPointX;
  const int sy0 = d.LastPointY;
  // Reset before any of the checks below, so the pairing moves on even when this pair draws
  // nothing.
  d.LastPointX = INT_MAX;
  d.LastPointY = INT_MAX;
  double p2 = 0;
  double extend = 0;
  int ey = 0;
  if (sx0 == kStartWithoutPoint || !DrawValue(d, 2, c.bar, p2) || !c.p.Y(p2, ey) || !DrawValue(d, 3, c.bar, extend)) return;
  const int ex = c.x;
  if (!c.p.Inside(ex, ey)) return;
  double sx = sx0;
  double sy = sy0;
  const bool clipped = ClipStartToLeft(g, sx, sy, ex, ey);
  double fx = ex;
  double fy = ey;
  // NaN is tested because it also compares unequal to 0, and ex > sx0 keeps the slope's division
  // from zero. The slope uses the unclipped start.
  if (extend != 0 && !std::isnan(extend) && ex > sx0) {
    // On along the slope to the right edge, held between the plot's top and bottom rows.
    const double slope = static_cast<double>(ey - sy0) / (ex - sx0);
    fx = g.rect.right;
    fy = ey + slope * (fx - ex);
    // From (10, 100) to (20, 90) with the right edge at 100, the slope is -1 and the line would
    // reach row 10. With the plot top at 20 it is stopped there, at column 20 + (20 - 90) / -1 =
    // 90.
    if (slope != 0 && (fy < g.PlotTop() || fy > g.rect.bottom)) {
      fy = fy < g.PlotTop() ? g.PlotTop() : g.rect.bottom;
      fx = ex + (fy - ey) / slope;
    }
  }
  const COLORREF color = StatementColor(d, c.theme);
  // A start moved to the edge is not the real point, so it gets no marker.
  if (!clipped) PointMarker(c.dc, ClampToPixel(sx), ClampToPixel(sy), color);
  PointMarker(c.dc, ex, ey, color);
  PenFor pen(c.dc, d.LineThick, color);
  Line(c.dc, ClampToPixel(sx), ClampToPixel(sy), ClampToPixel(fx), ClampToPixel(fy));
}

// DRAWSL: a line of slope S per bar from the point, to the right, the left or both.
void RenderSl(Call& c) {
  // The arrays are the price, the slope per bar, the length in bars and the direction.
  const int arrays[] = {0, 1, 2, 3};
  double v[4];
  int y = 0;
  if (!ValuesAt(c.draw, arrays, c.bar, v) || !c.p.Y(v[0], y) || !c.p.Inside(c.x, y)) return;
  const PaneGeometry& g = c.p.g;
  const double p = v[0];
  const double slope = v[1];
  const double wanted = v[2];
  const double direction = std::trunc(v[3]);
  const COLORREF color = StatementColor(c.draw, c.theme);
  PointMarker(c.dc, c.x, y, color);
  PenFor pen(c.dc, c.draw.LineThick, color);
  auto ray = [&](double slots, double sign) {
    slots = std::max(slots, 0.0);
    // A length below 1, or one that reaches past the edge, draws the ray right up to the edge;
    // otherwise whole bars are used.
    double length = wanted >= 1 && wanted < slots ? std::trunc(wanted) : slots;
    // For price 10, slope 2, 10 slots and a range maximum of 15, the end would be 30, so the
    // length is cut to (15 - 10) / 2 = 2.5 slots.
    const double end = p + sign * slope * length;
    // Cut where the line leaves the pane's range.
    if (slope != 0 && (end > g.max || end < g.min)) length = std::max(0.0, ((end > g.max ? g.max : g.min) - p) / (sign * slope));
    int ey = 0;
    c.p.Y(p + sign * slope * length, ey);
    Line(c.dc, c.x, y, g.SlotCentre(c.position + sign * length), ey);
  };
  // Direction 1 goes left only, 2 goes both ways and anything else goes right only. With first 50,
  // 100 visible slots and position 59, there are 90 slots to the right and 9 to the left.
  if (direction != 1) ray(static_cast<double>(g.visible) - (c.position - static_cast<double>(g.first)) - 1, 1);
  if (direction == 1 || direction == 2) ray(c.position - static_cast<double>(g.first), -1);
}

void RenderVertLine(Call& c) {
  const PaneGeometry& g = c.p.g;
  if (c.x < g.rect.left || c.x >= g.rect.right) return;
  PenFor pen(c.dc, c.draw.LineThick, StatementColor(c.draw, c.theme));
  // Runs from the row of the range's maximum to that of its minimum, so it also fits a reversed
  // pane.
  Line(c.dc, c.x, ValueToY(g.max, c.p.scale, g.min, g.rect, g.reversed), c.x,
       ValueToY(g.min, c.p.scale, g.min, g.rect, g.reversed));
}

}  // namespace

namespace {

// Left and right swapped when right < left; rows bottom + 1 .. top + 1 when bottom < top.
plat::RECT Normalized(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  // In both directions the first row given is painted and the second is not: top 50 with bottom 40
  // covers rows 41 to 50, just as 40 to 50 covers 40 to 49.
  if (bottom < top) return plat::RECT{left, bottom + 1, right, top + 1};
  return plat::RECT{left, top, right, bottom};
}

}  // namespace

void FillRectNormalized(HDC dc, int left, int top, int right, int bottom, plat::HBRUSH brush) {
  plat::FillRect(dc, Normalized(left, top, right, bottom), brush);
}

void FrameRectNormalized(HDC dc, int left, int top, int right, int bottom, plat::HBRUSH brush) {
  plat::FrameRect(dc, Normalized(left, top, right, bottom), brush);
}

void RenderDrawStatement(CZkIndexDraw& draw, const EDibBitmap& bitmap, double gap, double width, int position,
                         int previousPosition, std::uint32_t first, std::uint32_t visible, int bar,
                         int previousBar, double scale, double min, double max, const plat::RECT& pane,
                         bool reversed, const IndexPaintSettings& settings) {
  HDC dc = bitmap.Dc();
  // Checked once for all renderers: they index values by bar and place rows by scale and min.
  if (!dc || bar < 0 || !std::isfinite(scale) || !std::isfinite(min)) return;
  StatementPane p;
  // Only the layout fields of the geometry are filled in. The renderers can convert slots and
  // prices with it, but must not look up bars by slot time.
  p.g.rect = pane;
  p.g.first = first;
  p.g.visible = visible;
  p.g.barWidth = width;
  p.g.barGap = gap;
  p.g.min = min;
  p.g.max = max;
  p.g.reversed = reversed;
  p.scale = scale;
  // The slot's centre is worked out from p, so the fields above must be set first.
  Call c{draw, bitmap, dc, p, position, previousPosition, bar, previousBar, p.g.SlotCentre(position), settings,
         PaintTheme(settings)};
  // Kinds not listed, the background ones among them, draw nothing here.
  switch (draw.Kind) {
    case IndexDrawText:
      return RenderText(c);
    case IndexDrawNumber:
      return RenderNumber(c);
    case IndexDrawIcon:
      return RenderPicture(c, true);
    case IndexDrawBmp:
      return RenderPicture(c, false);
    case IndexDrawFillRgn:
      return RenderFillRgn(c);
    case IndexDrawStickLine:
      return RenderStickLine(c);
    case IndexDrawKLine:
      return RenderCandle(c, false);
    case IndexDrawBarLine:
      return RenderCandle(c, true);
    case IndexDrawPartLine:
      return RenderPartLine(c);
    case IndexDrawPolyLine:
      return RenderPolyLine(c);
    case IndexDrawLine:
      return RenderLine(c);
    case IndexDrawSl:
      return RenderSl(c);
    case IndexDrawVertLine:
      return RenderVertLine(c);
    default:
      return;
  }
}

}  // namespace zenterm
