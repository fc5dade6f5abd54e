// The background renderer of DRAWBKBMP and DRAWGBK statements.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/formula/expression.h"
#include "analysis/formula/pane_geometry.h"
#include "analysis/formula/paint/draw_items.h"
#include "analysis/formula/paint/draw_render.h"
#include "analysis/formula/paint/paint_support.h"

namespace zenterm {
namespace {

// A formula value rounded (half up) to an integer's low 24 bits, as colours are given.
std::uint32_t ColorOf(double v) {
  double r = std::fmod(std::trunc(v + 0.5), 16777216.0);
  // The remainder keeps the sign of v, so a negative one is moved up into 0..16777215 first: -1
  // becomes 16777215. Casting a negative double to unsigned would be undefined, as would a NaN, so
  // callers pass finite values.
  if (r < 0) r += 16777216.0;
  return static_cast<std::uint32_t>(r);
}

// Each channel moves separately from a at t 0 towards b at t 1 and is cut to a whole number: 0 to
// 255 at 0.5 gives 127.
plat::COLORREF Blend(plat::COLORREF a, plat::COLORREF b, double t) {
  auto channel = [t](int x, int y) { return static_cast<int>(std::trunc(x + (y - x) * t)); };
  return plat::RGB(channel(plat::GetRValue(a), plat::GetRValue(b)), channel(plat::GetGValue(a), plat::GetGValue(b)),
                   channel(plat::GetBValue(a), plat::GetBValue(b)));
}

// DRAWGBK: a gradient over the plot area, left to right (0) or top to bottom (1), one line of
// one colour per column or row.
void PaintGradient(plat::HDC dc, const plat::RECT& pane, plat::COLORREF from, plat::COLORREF to, double direction) {
  const int left = pane.left + 1;
  const int top = pane.top + kPaneHeaderHeight;
  const int width = pane.right - left;
  const int height = pane.bottom - top;
  if (width <= 0 || height <= 0 || (direction != 0 && direction != 1)) return;
  // Declared before saved, so it is destroyed after it and the last pen outlives the saved state.
  plat::GdiHandle<plat::HPEN> pen;
  plat::COLORREF penColor = plat::CLR_INVALID;
  auto line = [&](plat::COLORREF color, int x0, int y0, int x1, int y1) {
    // A pen is made only when the colour changes. Red 0 to 10 over a width of 100 takes 10 pens,
    // not one per column.
    if (color != penColor) {
      plat::GdiHandle<plat::HPEN> next(plat::CreatePen(plat::PS_SOLID, 1, color));
      // The new pen is selected before the move below releases the old one, so no pen is deleted
      // while selected.
      plat::SelectObject(dc, next.get());
      pen = std::move(next);
      penColor = color;
    }
    Line(dc, x0, y0, x1, y1);
  };
  plat::DcSaver saved(dc);
  if (direction == 0) {
    // t never reaches 1: with a width of 100 the last column drawn has t 0.98, just short of the
    // end colour.
    for (int x = left; x <= pane.right - 2; ++x) line(Blend(from, to, double(x - left) / width), x, top, x, pane.bottom);
  } else {
    for (int y = top; y <= pane.bottom - 1; ++y) line(Blend(from, to, double(y - top) / height), left, y, pane.right - 1, y);
  }
}

}  // namespace

void RenderBackground(CZkIndexDraw& draw, plat::HDC dc, const plat::RECT& pane, CZkIndex& index, const char* code,
                      std::uint8_t dataType, std::int32_t multiplier, const NameTableEntry* nameEntry,
                      std::uint32_t first, std::uint32_t visible, const std::uint32_t* slotTimes,
                      std::uint32_t slotCount, const BarRecord* bars, std::uint32_t barCount,
                      std::uint32_t priceDivisor, const IndexPaintSettings& settings) {
  if (draw.Kind != IndexDrawBkBmp && draw.Kind != IndexDrawGbk) return;
  // first must lie below slotCount, because slotTimes[first] is read further down.
  if (!dc || !draw.Args[0] || !slotTimes || !bars || barCount == 0 || visible == 0 || first >= slotCount) return;
  // Judged on the indicator's bar at or before the last visible slot.
  const std::uint32_t last = std::min<std::uint64_t>(std::uint64_t{first} + visible - 1, slotCount - 1);
  const int bar = FindBarAtTime(bars, barCount, slotTimes[last]);
  // Nothing is drawn if the bars end before the window starts.
  if (bar < 0 || bars[barCount - 1].time < slotTimes[first]) return;

  IndexCalcContext context =
      MakeCalcContext(&index, code, dataType, multiplier, nameEntry, bars, barCount, priceDivisor);
  // The condition and the gradient's three values are all evaluated with this one context, at this
  // bar.
  context.BarIndex = static_cast<std::uint32_t>(bar);
  context.PassSerial = TakePassSerial();
  const double condition = draw.Args[0]->Evaluate(context);
  // NaN compares unequal to 0 and would pass as true without its own test; any other non-zero
  // value, negative ones too, counts as true.
  if (condition == 0 || std::isnan(condition)) return;

  if (draw.Kind == IndexDrawBkBmp) {
    const IndexPicture* picture =
        StatementPicture(draw, IndexPicturePath(settings, std::string_view(draw.Text, strnlen(draw.Text, sizeof draw.Text))));
    if (!picture) return;
    const int x = pane.left + 1;
    const int y = pane.top + kPaneHeaderHeight;
    // The picture is cut, not scaled. With 150 columns of room a wider picture gets 149, so it
    // ends at the same column as a gradient. A size of zero or less is left to BlitPicture, which
    // then draws nothing.
    const int width = std::min(picture->width, pane.right - x) - 1;
    const int height = std::min(picture->height, pane.bottom - y);
    BlitPicture(dc, *picture, x, y, width, height, pane, false);
    return;
  }
  double v[3];
  for (int i = 0; i < 3; ++i) {
    // One missing or non-finite argument drops the whole gradient, which also keeps ColorOf to
    // finite input.
    if (!draw.Args[i + 1]) return;
    v[i] = draw.Args[i + 1]->Evaluate(context);
    if (!std::isfinite(v[i])) return;
  }
  PaintGradient(dc, pane, ColorOf(v[0]), ColorOf(v[1]), std::trunc(v[2] + 0.5));
}

}  // namespace zenterm
