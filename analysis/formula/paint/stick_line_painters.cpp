// Volume and colour sticks, dots, lines, the volume-by-price histogram and the selection squares.
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/formula/paint/draw_render.h"
#include "analysis/formula/paint/line_aa.h"
#include "analysis/formula/paint/output_painters.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {
namespace {

using plat::COLORREF;
using plat::GdiHandle;

// The row sticks stand on: the zero line, or the range's edge nearest to it.
double StickBase(const PaneGeometry& g) { return g.min > 0 ? g.min : g.max < 0 ? g.max : 0; }

// The output's value at the slot's bar; false for an empty slot or a value that is no number.
inline bool SlotValue(const OutputPaint& p, const SeriesValues& series, std::uint32_t slot, int& bar, double& value) {
  // The bar is tested before the lookup, since a negative one would become a huge unsigned index.
  bar = p.pane.BarOfSlot(p.index, slot);
  return bar >= 0 && series.At(static_cast<std::uint32_t>(bar), value) && std::isfinite(value);
}

// Calls each(slot, bar, value) for the window's slots that have a value.
template <typename Each>
void ForEachValue(const OutputPaint& p, const CZkIndexVariable& v, Each each) {
  const SeriesValues series(v);
  const std::uint32_t end = p.pane.WindowEnd();
  for (std::uint32_t slot = p.pane.first; slot < end; ++slot) {
    int bar = 0;
    double value = 0;
    if (SlotValue(p, series, slot, bar, value)) each(slot, bar, value);
  }
}

}  // namespace

// Pen and brush are made once for each colour and live as long as this object, so a painter must
// have them out of the DC before it goes.
PenBrush::PenBrush(COLORREF c)
    : color(c), rgb(plat::ColorToRGB(c)), pen(plat::CreatePen(plat::PS_SOLID, 1, c)), brush(plat::CreateSolidBrush(c)) {}

// Decides once whether upright lines may be written as bytes instead of drawn by the DC. Both ways
// must give the same pixels, so direct writing needs smoothing off, plain copy mode and a clip box
// that is exactly the whole bitmap; a smaller clip or a mixing mode would be ignored by byte
// writes.
UprightLines::UprightLines(const OutputPaint& paint) : dc_(paint.dc), bitmap_(paint.bitmap) {
  // The DC has no getter for smoothing; putting the setting back is a plain exchange.
  const bool smooth = plat::SetAntialias(dc_, false);
  plat::SetAntialias(dc_, smooth);
  plat::RECT box{};
  direct_ = !smooth && bitmap_.HasBits() && plat::GetROP2(dc_) == plat::R2_COPYPEN &&
            plat::GetClipBox(dc_, box) == plat::SIMPLEREGION && box.left == 0 && box.top == 0 &&
            box.right == bitmap_.Width() && box.bottom == bitmap_.Height();
  // A selected indicator's squares draw between the runs: then nothing is held back.
  hold_ = !paint.index.Selected;
}

// Draws column x from row from up to, not including, row to, in either direction, as LineTo does.
// The DC path leaves the colour's pen selected, so the caller has to restore its own.
void UprightLines::Draw(int x, int from, int to, const PenBrush& c) {
  if (!direct_) {
    plat::SelectObject(dc_, c.pen.get());
    Line(dc_, x, from, x, to);
    return;
  }
  if (from == to) return;
  // Turns the half-open line into inclusive rows inside the bitmap: 5 to 10 gives 5..9, and 10 to
  // 5 gives 6..10, the start row being drawn in both cases.
  const int top = std::max(from < to ? from : to + 1, 0);
  const int bottom = std::min(from < to ? to - 1 : from, bitmap_.Height() - 1);
  if (x < 0 || x >= bitmap_.Width() || top > bottom) return;
  Hold(Run{x, top, bottom, static_cast<std::uint8_t>(plat::GetBValue(c.rgb)),
           static_cast<std::uint8_t>(plat::GetGValue(c.rgb)), static_cast<std::uint8_t>(plat::GetRValue(c.rgb))});
}

// In the direct case a pixel is a run of one row, so it keeps its place in the order of the runs
// around it.
void UprightLines::Pixel(int x, int y, COLORREF color) {
  if (!direct_) {
    PutPixel(bitmap_, x, y, color);
    return;
  }
  if (x < 0 || x >= bitmap_.Width() || y < 0 || y >= bitmap_.Height()) return;
  Hold(Run{x, y, y, static_cast<std::uint8_t>(plat::GetBValue(color)), static_cast<std::uint8_t>(plat::GetGValue(color)),
           static_cast<std::uint8_t>(plat::GetRValue(color))});
}

// Keeps the newest run back, because the next one often falls in the same column and would paint
// over it. Held rows 10..20 followed by a run 15..18 write only 10..14 and 19..20; the new run is
// then held in turn. The picture is the same as if both had been written in order.
void UprightLines::Hold(const Run& run) {
  if (held_ && run_.x == run.x) {
    // Only the held rows the new run leaves alone keep the held colour.
    Write(run_.x, run_.top, std::min(run_.bottom, run.top - 1), run_);
    Write(run_.x, std::max(run_.top, run.bottom + 1), run_.bottom, run_);
  } else if (held_) {
    Write(run_.x, run_.top, run_.bottom, run_);
  }
  run_ = run;
  held_ = hold_;
  // With a selected indicator the run is written at once, as the squares invert whatever is on the
  // bitmap at that moment.
  if (!hold_) Write(run.x, run.top, run.bottom, run);
}

// Must come before the DC draws on the same bitmap, otherwise the held run would land on top of
// the later drawing. The pixel access is marked stale too, so that the next write takes it anew.
void UprightLines::Flush() {
  if (held_) Write(run_.x, run_.top, run_.bottom, run_);
  held_ = false;
  stale_ = true;
}

void UprightLines::Write(int x, int top, int bottom, const Run& colour) {
  // Hold passes empty ranges when the new run covers one end of the held one, or all of it.
  if (top > bottom) return;
  if (stale_) {
    pixels_ = bitmap_.Pixels();
    stale_ = false;
  }
  std::uint8_t* p = pixels_.PixelAt(x, top);
  if (!p) return;
  // The distance between two neighbouring rows is measured, not assumed, so it serves either row
  // order in memory. A single row needs none, and the row after it may lie outside the picture.
  const std::ptrdiff_t stride = top < bottom ? pixels_.RowPtr(top + 1) - pixels_.RowPtr(top) : 0;
  for (int y = top; y <= bottom; ++y, p += stride) {
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
  }
}

// A colour set in the formula wins over the theme key; rising and falling volume sticks then look
// alike.
COLORREF OutputColor(const OutputPaint& p, const CZkIndexVariable& v, int themeKey) {
  return (v.Flags & VariableExplicitColor) ? v.ResolvedColor(p.theme) : ThemeColor(p.theme, themeKey);
}

SelectionSquares::SelectionSquares(const OutputPaint& paint) : dc_(paint.dc), on_(paint.index.Selected != 0) {
  // The pen is made only when squares will be drawn.
  if (on_) white_.reset(plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(255, 255, 255)));
}

// Inverts a block of 5 by 5 pixels centred on the point: white in XOR mode flips every colour bit,
// so the square shows on any background, and a second one on the same spot would remove it. The
// column is noted in lastX_.
bool SelectionSquares::Square(int x, int y) {
  any_ = true;
  lastX_ = x;
  plat::POINT position{};
  plat::GetCurrentPositionEx(dc_, &position);
  const int mode = plat::SetROP2(dc_, plat::R2_XORPEN);
  {
    Selected<plat::HPEN> pen(dc_, white_.get());
    for (int j = -2; j <= 2; ++j) Line(dc_, x - 2, y + j, x + 3, y + j);
  }
  plat::SetROP2(dc_, mode);
  // Line has moved the DC's current position; PaintLineOutput goes on with LineTo from the point
  // it had reached, so the position is put back.
  plat::MoveToEx(dc_, position.x, position.y, nullptr);
  return true;
}

// Draws one stick for each slot with a value, from the base row to the value's row and cut to the
// plot. Wide slots get rectangles, slots whose left and right edges meet get upright lines, and
// sticks of a single row get a flat line or a pixel. An unchanged bar, open equal to close, counts
// as rising.
void PaintVolumeSticks(OutputPaint& p, const CZkIndexVariable& v) {
  const PaneGeometry& g = p.pane;
  const PenBrush rise(OutputColor(p, v, colour::kRisingBar));
  const PenBrush fall(OutputColor(p, v, colour::kFallingBar));
  // Declared after both colours so that it is destroyed before them: the DC's former pen is back
  // before theirs are deleted, whichever of the two the loop selected last.
  Selected<plat::HPEN> keep(p.dc, rise.pen.get());
  SelectionSquares squares(p);
  UprightLines lines(p);
  const double scale = g.Scale();
  const int baseRow = g.Row(StickBase(g));
  ForEachValue(p, v, [&](std::uint32_t slot, int b, double value) {
    // Rise or fall of the chart's own bar.
    const PenBrush& c = g.bars[b].open <= g.bars[b].close ? rise : fall;
    const int row = g.Row(value, scale);
    const int top = std::max(std::min(baseRow, row), g.PlotTop());
    const int bottom = std::min(std::max(baseRow, row), g.rect.bottom + 1);
    const int x0 = g.SlotLeft(slot);
    const int x1 = g.SlotRight(slot);
    plat::SelectObject(p.dc, c.pen.get());
    // Only sticks at least two rows high have a body. With top 100 and bottom 101 the other branch
    // draws row 100 alone, so a value close to the base still leaves a mark.
    if (top + 1 < bottom) {
      if (x0 == x1) {
        lines.Draw(x0, top, bottom, c);
      } else if (&c == &rise && p.settings.KLineMode != 0) {
        // The rectangle goes through the DC, so a held line of an earlier slot has to reach the
        // bitmap first.
        lines.Flush();
        FrameRectNormalized(p.dc, x0, top, x1, bottom, c.brush.get());
      } else {
        lines.Flush();
        FillRectNormalized(p.dc, x0, top, x1, bottom, c.brush.get());
      }
    } else {
      const int y = std::max(bottom - 1, g.PlotTop());
      if (x0 == x1) {
        lines.Pixel(x0, y, c.color);
      } else {
        lines.Flush();
        Line(p.dc, x0, y, x1, y);
      }
    }
    // The square sits at the stick's value end, which is the bottom one when the whole range is
    // zero or below.
    if (squares.At((x0 + x1) / 2, g.max <= 0 ? bottom : top)) lines.Taken();
  });
}

void PaintSticks(OutputPaint& p, const CZkIndexVariable& v) {
  const PaneGeometry& g = p.pane;
  // Only a colour stick without a colour of its own takes the rising and falling pair; otherwise
  // both signs share one colour.
  const bool paired = v.Style == IndexStyleColorStick && !(v.Flags & VariableExplicitColor);
  const PenBrush positive(paired ? ThemeColor(p.theme, colour::kRisingBar) : v.ResolvedColor(p.theme));
  const PenBrush negative(paired ? ThemeColor(p.theme, colour::kFallingBar) : v.ResolvedColor(p.theme));
  Selected<plat::HPEN> keep(p.dc, positive.pen.get());
  SelectionSquares squares(p);
  UprightLines lines(p);
  const double scale = g.Scale();
  const int baseRow = g.Row(StickBase(g));
  ForEachValue(p, v, [&](std::uint32_t slot, int, double value) {
    const PenBrush& c = value >= 0 ? positive : negative;
    const int x = g.SlotCentre(slot);
    const int row = g.Row(value, scale);
    // A line between equal rows would be empty, so a value on the base row is drawn as one pixel.
    if (row == baseRow) {
      lines.Pixel(x, row, c.color);
    } else {
      // Starts on the base row and stops short of the value's row: base 100 and value row 90 fill
      // rows 91..100.
      lines.Draw(x, baseRow, row, c);
    }
    if (squares.At(x, row)) lines.Taken();
  });
}

// The line thickness sets the size of point dots only; circles and crosses keep their fixed shape.
void PaintDots(OutputPaint& p, const CZkIndexVariable& v) {
  const PaneGeometry& g = p.pane;
  const PenBrush c(v.ResolvedColor(p.theme));
  Selected<plat::HPEN> keep(p.dc, c.pen.get());
  SelectionSquares squares(p);
  ForEachValue(p, v, [&](std::uint32_t slot, int, double value) {
    const int x = g.SlotCentre(slot);
    const int y = g.Row(value);
    DrawDot(p.dc, v.Style, x, y, v.LineThick);
    squares.At(x, y);
  });
}

// Joins the values of neighbouring slots into runs, either by smoothing into the pixels or by
// LineTo on the DC. The DC's current position and previous both follow the line, and a gap in the
// values starts a new run.
void PaintLineOutput(OutputPaint& p, const CZkIndexVariable& v) {
  const int thick = v.LineThick;
  // CreatePen would make a one-pixel pen of width 0, so thickness 0 has to leave here to draw
  // nothing.
  if (thick == 0) return;
  const PaneGeometry& g = p.pane;
  const COLORREF color = v.ResolvedColor(p.theme);
  const bool smooth = p.antiAlias && thick == 1;
  GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, thick, color));
  Selected<plat::HPEN> keep(p.dc, pen.get());
  SelectionSquares squares(p);
  // Smooth lines go straight into the pixels, taken once: nothing else draws on the bitmap
  // in between but a selection square, after which they are taken again.
  DibPixels pixels = smooth ? p.bitmap.Pixels() : DibPixels{};
  const SeriesValues series(v);
  const std::uint32_t end = g.WindowEnd();
  const double scale = g.Scale();
  bool inRun = false;
  // The previous point's pixel holds the line colour: a square has not crossed it since.
  bool previousDrawn = false;
  plat::POINT previous{};
  for (std::uint32_t slot = g.first; slot < end; ++slot) {
    int b = 0;
    double value = 0;
    // An empty slot, or a value that is no number, ends the run.
    if (!SlotValue(p, series, slot, b, value)) {
      inRun = false;
      continue;
    }
    const plat::POINT point{g.SlotCentre(slot), g.Row(value, scale)};
    if (!inRun) {
      // The first point gets its own pixel, without which a run of a single value would not show.
      if (smooth) {
        PutPixel(pixels, point.x, point.y, color);
      } else {
        PutPixel(p.bitmap, point.x, point.y, color);
      }
      plat::MoveToEx(p.dc, point.x, point.y, nullptr);
      inRun = true;
      // Slots that fall on the same pixel add no segment.
      previous = point;
    } else if (point.x != previous.x || point.y != previous.y) {
      if (smooth) {
        DrawLineAA(pixels, previous.x, previous.y, point.x, point.y, color, previousDrawn);
      } else {
        plat::LineTo(p.dc, point.x, point.y);
      }
      previous = point;
    }
    previousDrawn = true;
    if (squares.At(previous.x, previous.y)) {
      // The square has just inverted the pixel at previous, so the next smooth segment may not
      // count on finding the line colour there.
      previousDrawn = false;
      if (smooth) pixels = p.bitmap.Pixels();
    }
  }
}

// Splits the value range into equal bands, adds up the volume of the window's bars in each, and
// blends one bar per band over the pane, growing from the right edge. There is a band for each 15
// rows of plot, held to 1..128: 383 rows give 25 bands.
void PaintVolumeHistogram(OutputPaint& p, const CZkIndexVariable& v) {
  const PaneGeometry& g = p.pane;
  const int h = g.PlotHeight();
  const int bands = std::clamp(h / 15, 1, 128);
  const double step = (g.max - g.min) / bands;
  std::vector<double> bounds(static_cast<std::size_t>(bands) + 1);
  bounds[0] = g.min;
  for (int k = 0; k < bands; ++k) bounds[k + 1] = bounds[k] + step;
  std::vector<float> sums(static_cast<std::size_t>(bands), 0.0f);
  ForEachValue(p, v, [&](std::uint32_t, int b, double value) {
    for (int k = 0; k < bands; ++k) {
      // Bands include their lower bound and not their upper one, so a value on a shared bound
      // counts once, in the higher band.
      if (value >= bounds[k] && value < bounds[k + 1]) {
        sums[k] += g.bars[b].volume;
        return;
      }
    }
  });
  const float most = *std::max_element(sums.begin(), sums.end());
  // Written as a negation so that a sum that is no number leaves here too, before the division by
  // it.
  if (!(most > 0.01f)) return;
  const int paneWidth = g.rect.right - g.rect.left;
  const int fillWidth = paneWidth - 1;
  const int fillHeight = std::max(h / bands + 2, 10);
  if (fillWidth <= 0) return;
  GdiHandle<plat::HDC> source(plat::CreateCompatibleDC(p.dc));
  GdiHandle<plat::HBITMAP> fill(plat::CreateCompatibleBitmap(p.dc, fillWidth, fillHeight));
  if (!source || !fill) return;
  // Destroyed before the bitmap and the DC, so the fill is deselected by the time it is deleted.
  Selected<plat::HBITMAP> selected(source.get(), fill.get());
  GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(ThemeColor(p.theme, colour::kIndicatorLine2)));
  plat::FillRect(source.get(), plat::RECT{0, 0, fillWidth, fillHeight}, brush.get());
  plat::BLENDFUNCTION blend;
  // 72 of 255 lets the chart show through at roughly 28 percent cover.
  blend.SourceConstantAlpha = 72;
  for (int k = 0; k < bands; ++k) {
    // Counts from the highest band, which lies at the top of the plot, or at the bottom when the
    // pane is reversed.
    const int r = bands - 1 - k;
    // The fullest band spans paneWidth - 2 and the others their share: in a pane from 0 to 200 a
    // band with half the largest volume starts at 199 - 99 = 100. An empty band starts at the
    // right edge, gets width 0 and is skipped.
    const int x = ClampToPixel((g.rect.right - 1) - (paneWidth - 2) / static_cast<double>(most) * sums[k]);
    const int width = std::min(g.rect.right - 1 - x, fillWidth);
    const int y = g.reversed ? g.rect.bottom - 16 - 15 * r : g.PlotTop() + 6 + 15 * r;
    if (width > 0) plat::AlphaBlend(p.dc, x, y, width, 10, source.get(), 0, 0, width, 10, blend);
  }
}

}  // namespace zenterm
