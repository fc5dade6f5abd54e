#include "analysis/formula/paint/line_aa.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace zenterm {
namespace {

using plat::COLORREF;

int Luma(int red, int green, int blue) { return 299 * red + 587 * green + 114 * blue; }

// Line coordinates run in 64 bits so that far-off ends do not overflow; null outside the bitmap.
std::uint8_t* PixelOf(const DibPixels& px, long long x, long long y) {
  if (x < 0 || y < 0 || x >= px.Width() || y >= px.Height()) return nullptr;
  return px.PixelAt(static_cast<int>(x), static_cast<int>(y));
}

void SetPixel(const DibPixels& px, long long x, long long y, COLORREF color) {
  std::uint8_t* p = PixelOf(px, x, y);
  if (!p) return;
  p[0] = static_cast<std::uint8_t>(plat::GetBValue(color));
  p[1] = static_cast<std::uint8_t>(plat::GetGValue(color));
  p[2] = static_cast<std::uint8_t>(plat::GetRValue(color));
}

// Blends the line colour (blue, green, red) into the pixel at p with line weight 0..255. Each
// channel ends between the lower and the higher of line and background: a line darker than the
// background pulls it toward the lower by the weight, a lighter one toward the higher, so a dark
// line on a light chart and a light line on a dark chart both fade into the background. The
// integer division rounds down as the former floating one did: t x (hi - lo) / 255 is never
// within 1/255 of the next integer unless it is one.
inline void BlendAt(std::uint8_t* p, const int line[3], int lineLuma, int weight) {
  const int t = lineLuma < Luma(p[2], p[1], p[0]) ? 255 - weight : weight;
  for (int c = 0; c < 3; ++c) {
    const int lo = std::min<int>(line[c], p[c]);
    const int hi = std::max<int>(line[c], p[c]);
    p[c] = static_cast<std::uint8_t>(lo + t * (hi - lo) / 255);
  }
}

// The steps i of [first, last] whose coordinate start + dir x i lies in [0, size); dir is 1 or -1.
// Lines far outside the bitmap then cost no more than its width or height.
std::pair<long long, long long> VisibleSteps(long long start, int dir, int size, long long first, long long last) {
  long long lo = dir > 0 ? -start : start - (size - 1);
  long long hi = dir > 0 ? size - 1 - start : start;
  return {std::max(first, lo), std::min(last, hi)};
}

}  // namespace

void ReadDibPixel(const EDibBitmap& bitmap, int x, int y, int& red, int& green, int& blue) {
  red = green = blue = 0;
  DibPixels px = bitmap.Pixels();
  if (const std::uint8_t* p = px.PixelAt(x, y)) {
    blue = p[0];
    green = p[1];
    red = p[2];
  }
}

void DrawLineAA(const EDibBitmap& bitmap, int x0, int y0, int x1, int y1, COLORREF color) {
  DrawLineAA(bitmap.Pixels(), x0, y0, x1, y1, color);
}

void DrawLineAA(const DibPixels& px, int x0, int y0, int x1, int y1, COLORREF color, bool startDrawn) {
  if (!px) return;
  // Always drawn downward, so both directions give the same pixels. No step between the ends
  // touches the end pixels, so one that holds the colour already needs no writing.
  bool topDrawn = startDrawn;
  bool bottomDrawn = false;
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    std::swap(topDrawn, bottomDrawn);
  }
  if (!topDrawn) SetPixel(px, x0, y0, color);
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const int xstep = x1 >= x0 ? 1 : -1;
  const long long dy = static_cast<long long>(y1) - y0;
  const int width = px.Width();
  const int height = px.Height();

  if (dy == 0 || dx == 0 || dx == dy) {
    // Straight runs: every pixel after the first in the line colour, the last one included.
    const long long steps = std::max(dx, dy);
    auto [first, last] = dx != 0 ? VisibleSteps(x0, xstep, width, 1, steps) : std::pair<long long, long long>{1, steps};
    if (dy != 0) {
      auto [yFirst, yLast] = VisibleSteps(y0, 1, height, 1, steps);
      first = std::max(first, yFirst);
      last = std::min(last, yLast);
    }
    if (bottomDrawn) last = std::min(last, steps - 1);
    if (first > last) return;
    // The visible steps lie inside the picture: one pointer walks them.
    const long long xFirst = x0 + (dx != 0 ? xstep * first : 0);
    std::uint8_t* p = px.PixelAt(static_cast<int>(xFirst), static_cast<int>(y0 + (dy != 0 ? first : 0)));
    if (!p) return;
    const std::ptrdiff_t step = (dx != 0 ? 3 * xstep : 0) + (dy != 0 && first < last ? px.RowPtr(1) - px.RowPtr(0) : 0);
    const auto b = static_cast<std::uint8_t>(plat::GetBValue(color));
    const auto g = static_cast<std::uint8_t>(plat::GetGValue(color));
    const auto r = static_cast<std::uint8_t>(plat::GetRValue(color));
    for (long long i = first; i <= last; ++i, p += step) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
    return;
  }

  const int line[3] = {plat::GetBValue(color), plat::GetGValue(color), plat::GetRValue(color)};
  const int lineLuma = Luma(line[2], line[1], line[0]);
  // A 16-bit error accumulator: after i steps it holds (i x adj) mod 65536 and has wrapped
  // (i x adj) / 65536 times; its high byte splits the intensity between the two pixels. The
  // visible steps keep the main coordinate inside the bitmap; only the other one is tested.
  if (dx < dy) {
    const long long adj = (dx << 16) / dy;
    auto [first, last] = VisibleSteps(y0, 1, height, 1, dy - 1);
    for (long long i = first; i <= last; ++i) {
      const long long total = i * adj;
      const long long x = x0 + xstep * (total >> 16);
      const int w = static_cast<int>((total & 0xFFFF) >> 8);
      std::uint8_t* row = px.RowPtr(static_cast<int>(y0 + i));
      if (x >= 0 && x < width) BlendAt(row + 3 * x, line, lineLuma, 255 - w);
      const long long x2 = x + xstep;
      if (x2 >= 0 && x2 < width) BlendAt(row + 3 * x2, line, lineLuma, w);
    }
  } else {
    const long long adj = (dy << 16) / dx;
    auto [first, last] = VisibleSteps(x0, xstep, width, 1, dx - 1);
    for (long long i = first; i <= last; ++i) {
      const long long total = i * adj;
      const long long y = y0 + (total >> 16);
      const int w = static_cast<int>((total & 0xFFFF) >> 8);
      const std::ptrdiff_t offset = 3 * static_cast<std::ptrdiff_t>(x0 + xstep * i);
      if (y >= 0 && y < height) BlendAt(px.RowPtr(static_cast<int>(y)) + offset, line, lineLuma, 255 - w);
      if (y + 1 >= 0 && y + 1 < height) BlendAt(px.RowPtr(static_cast<int>(y + 1)) + offset, line, lineLuma, w);
    }
  }
  if (!bottomDrawn) SetPixel(px, x1, y1, color);
}

}  // namespace zenterm
