// K-line, bar-chart and tower outputs with the extreme-price labels.
#include <algorithm>
#include <string>

#include "analysis/formula/paint/output_painters.h"
#include "analysis/formula/paint/draw_render.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {
namespace {

using plat::COLORREF;

// The price at the window's highest high or lowest low, with an arrow pointing at the bar from
// the side that has room.
void ExtremeLabel(OutputPaint& p, int xm, int y, std::uint32_t price, bool high) {
  const PaneGeometry& g = p.pane;
  const int decimals = p.index.NameEntry ? p.index.NameEntry->decimals : 0;
  const std::string text = FixedText(price / p.divisor, decimals);
  const int length = static_cast<int>(text.size());
  plat::SIZE size{};
  plat::GetTextExtentPoint32A(p.dc, text.data(), length, size);
  const COLORREF arrow = ThemeColor(p.theme, colour::kChartText);
  // The 15 pixels leave room for the arrow. With the pane's left at 0 and a text 40 wide, a bar at
  // 100 has room (0 < 45) and the text starts at 47; a bar at 50 has not, and the text starts at
  // 63.
  const int side = g.rect.left < xm - size.cx - 15 ? -1 : 1;   // left of the bar when it fits
  // The arrow widens from one pixel beside the bar to three and five, then runs as a shaft out to
  // 11, short of the text at 13.
  PutPixel(p.bitmap, xm + side, y, arrow);
  for (int dy = -1; dy <= 1; ++dy) PutPixel(p.bitmap, xm + 2 * side, y + dy, arrow);
  for (int dy = -2; dy <= 2; ++dy) PutPixel(p.bitmap, xm + 3 * side, y + dy, arrow);
  for (int d = 4; d <= 11; ++d) PutPixel(p.bitmap, xm + d * side, y, arrow);
  const int x = side < 0 ? xm - 13 - size.cx : xm + 13;
  // Centred on the price row, then shifted: a high's text starts no higher than the plot top, a
  // low's reaches at most four rows past the bottom. With bottom 200, height 12 and y 199, top
  // goes from 193 to 192.
  int top = y - size.cy / 2;
  if (high) {
    top = std::max(top, g.PlotTop());
  } else if (g.rect.bottom < top + size.cy - 4) {
    top = g.rect.bottom - size.cy + 4;
  }
  plat::TextOutA(p.dc, x, top, text.data(), length);
}

// The body with the brush of `body`, the wicks (and a body without width) with the pen of
// `colored`, which the DC has selected.
void PaintCandle(OutputPaint& p, UprightLines& lines, const PenBrush& body, const PenBrush& colored, int x0, int x1,
                 int yo, int yc, int yh, int yl, bool falling) {
  const plat::HDC dc = p.dc;
  const bool reversed = p.pane.reversed;
  const int xm = (x0 + x1) / 2;
  // One edge lies a row beyond the body because line and fill ends are exclusive. For rows 40 and
  // 50 the edges are 40 and 51, or 39 and 50 when reversed; a body without width then covers rows
  // 40 to 50 either way.
  const int top = reversed ? std::min(yo, yc) - 1 : std::min(yo, yc);
  const int bottom = reversed ? std::max(yo, yc) : std::max(yo, yc) + 1;
  if (yo == yc) {
    const int row = reversed ? bottom : top;
    if (x0 == x1) {
      lines.Pixel(x0, row, colored.color);
    } else {
      // Line draws through the DC, so the run held in lines is written first to keep the drawing
      // order; the same goes for the frame and the fill below.
      lines.Flush();
      Line(dc, x0, row, x1, row);
    }
  } else if (x0 == x1) {
    if (reversed) {
      lines.Draw(x0, bottom, top, colored);
    } else {
      lines.Draw(x0, top, bottom, colored);
    }
  } else if (!falling && p.settings.KLineMode != 0) {
    lines.Flush();
    FrameRectNormalized(dc, x0, top, x1, bottom, body.brush.get());
  } else {
    lines.Flush();
    FillRectNormalized(dc, x0, top, x1, bottom, body.brush.get());
  }
  const int upper = std::min(yo, yc);
  const int lower = std::max(yo, yc);
  // The high's wick includes the body's edge row, the low's stops just before it. Upright, with
  // body rows 40 to 50, high 30 and low 60, they cover rows 30 to 40 and 60 to 51. A wick of no
  // length is skipped.
  if (!reversed) {
    if (yh != top) lines.Draw(xm, yh, top + 1, colored);
    if (yl != lower) lines.Draw(xm, yl, lower, colored);
  } else {
    if (yh != lower) lines.Draw(xm, yh, lower - 1, colored);
    if (yl != upper) lines.Draw(xm, yl, upper, colored);
  }
}

void PaintBar(OutputPaint& p, COLORREF color, int x0, int x1, int yo, int yc, int yh, int yl) {
  const plat::HDC dc = p.dc;
  const int xm = (x0 + x1) / 2;
  // Line leaves its end point out, so the end goes one row past the low, which is upward in a
  // reversed pane.
  const int lowEnd = p.pane.reversed ? yl - 1 : yl + 1;
  if (yl == yh) {
    if (x0 == x1) {
      PutPixel(p.bitmap, x0, yh, color);
    } else {
      Line(dc, x0, yh, x1, yh);
    }
  } else if (x0 == x1) {
    Line(dc, x0, yh, x0, lowEnd);
  } else {
    Line(dc, xm, yh, xm, lowEnd);
    // The open tick on the left takes three fifths of the half width: for x0 10 and x1 20, xm is
    // 15 and k is 3, so it covers columns 12 to 15.
    const int k = ((xm - x0) * 3) / 5;
    Line(dc, xm - k, yo, xm + 1, yo);
    Line(dc, xm, yc, xm + 1 >= x1 && k != 0 ? x1 + 1 : x1, yc);
  }
}

}  // namespace

void PaintKLineOutput(OutputPaint& p, const CZkIndexVariable& v) {
  const PaneGeometry& g = p.pane;
  const bool own = v.Flags & VariableExplicitColor;
  const PenBrush rise(OutputColor(p, v, colour::kRisingBar));
  const PenBrush fall(OutputColor(p, v, colour::kFallingBar));
  const PenBrush doji(own ? v.ResolvedColor(p.theme) : InverseBackground(p.theme));
  // Declared after the three PenBrush objects, so it is destroyed before them, while their pens
  // still exist.
  Selected<plat::HPEN> keep(p.dc, rise.pen.get());
  plat::SetTextColor(p.dc, ThemeColor(p.theme, colour::kExtremeLabel));
  SelectionSquares squares(p);
  UprightLines lines(p);
  bool highLabelled = false;
  bool lowLabelled = false;
  const double scale = g.Scale();
  const std::uint32_t end = g.WindowEnd();
  for (std::uint32_t slot = g.first; slot < end; ++slot) {
    const int b = g.BarOfSlot(p.index, slot);
    const BarRecord* r = b >= 0 ? SeriesBar(v, static_cast<std::uint32_t>(b)) : nullptr;
    if (!r) continue;
    const int yo = g.Row(r->open / p.divisor, scale);
    const int yc = g.Row(r->close / p.divisor, scale);
    const int yh = g.Row(r->high / p.divisor, scale);
    const int yl = g.Row(r->low / p.divisor, scale);
    // Direction comes from the prices, not the rows: two prices that round to the same row still
    // get the rising or falling colour.
    const bool falling = r->open > r->close;
    const PenBrush& colored = falling ? fall : r->open == r->close ? doji : rise;
    plat::SelectObject(p.dc, colored.pen.get());
    const int x0 = g.SlotLeft(slot);
    const int x1 = g.SlotRight(slot);
    const int xm = (x0 + x1) / 2;
    if (v.Style == IndexStyleKStick) {
      // Doji bodies take the rising brush, as rising ones do.
      PaintCandle(p, lines, falling ? fall : rise, colored, x0, x1, yo, yc, yh, yl, falling);
    } else {
      lines.Flush();
      PaintBar(p, colored.color, x0, x1, yo, yc, yh, yl);
    }
    // Outputs with an explicit colour get no price labels. The flags give each label to the
    // leftmost bar that reaches the extreme, so later equal bars stay unmarked.
    if (!own && p.extremes) {
      if (!highLabelled && r->high == p.extremes->high) {
        lines.Flush();
        ExtremeLabel(p, xm, yh, r->high, true);
        highLabelled = true;
      }
      if (!lowLabelled && r->low == p.extremes->low) {
        lines.Flush();
        ExtremeLabel(p, xm, yl, r->low, false);
        lowLabelled = true;
      }
    }
    if (squares.At(xm, yc)) lines.Taken();
  }
}

void PaintTowerOutput(OutputPaint& p, const CZkIndexVariable& v) {
  const PaneGeometry& g = p.pane;
  const PenBrush first(OutputColor(p, v, colour::kRisingBar));
  const PenBrush second(OutputColor(p, v, colour::kFallingBar));
  Selected<plat::HPEN> keep(p.dc, first.pen.get());
  SelectionSquares squares(p);
  const int step = g.reversed ? -1 : 1;
  for (std::uint32_t slot = g.first; slot < g.WindowEnd(); ++slot) {
    const int b = g.BarOfSlot(p.index, slot);
    const TowerRecord* t = b >= 0 ? SeriesTower(v, static_cast<std::uint32_t>(b)) : nullptr;
    if (!t) continue;
    const int x0 = g.SlotLeft(slot);
    const int x1 = g.SlotRight(slot);
    // One segment: rows ya .. yb, a line where it has one row (oneRow) or no width.
    auto segment = [&](const PenBrush& c, int ya, int yb, bool oneRow, bool framed) {
      plat::SelectObject(p.dc, c.pen.get());
      if (oneRow) {
        if (x0 == x1) {
          PutPixel(p.bitmap, x0, ya, c.color);
        } else {
          Line(p.dc, x0, ya, x1, ya);
        }
      } else if (x0 == x1) {
        Line(p.dc, x0, ya, x0, yb);
      } else if (framed) {
        FrameRectNormalized(p.dc, x0, ya, x1, yb, c.brush.get());
      } else {
        FillRectNormalized(p.dc, x0, ya, x1, yb, c.brush.get());
      }
    };
    if (TowerDrawsRise(t->State)) {
      const int ya = g.Row(t->RiseEnd / p.divisor);
      const int yb = g.Row(t->RiseStart / p.divisor);
      segment(first, ya, yb, ya == yb, p.settings.KLineMode != 0);
    }
    // Not an else: a state that passes both tests paints both segments, the fall after the rise.
    if (TowerDrawsFall(t->State)) {
      const int ya = g.Row(t->FallEnd / p.divisor);
      const int yb = g.Row(t->FallStart / p.divisor) + step;
      // yb already includes step, so this holds just when start and end share a row: both on row
      // 40 upright give yb 41, equal to ya + 1.
      segment(second, ya, yb, yb == ya + step, false);
    }
    // The selection square sits at the end of one segment: the rise for states up to 2 and for 6,
    // otherwise the fall.
    const std::uint32_t marked = t->State <= 2 || t->State == 6 ? t->RiseEnd : t->FallEnd;
    squares.At((x0 + x1) / 2, g.Row(marked / p.divisor));
  }
}

}  // namespace zenterm
