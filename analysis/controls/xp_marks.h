// The XP-theme marks of radio buttons and check boxes: 13 x 13 colour tables per state, the
// radio dot, and the program's own anti-aliased line and twelve-sided circle.
#pragma once

#include <array>

#include "platform/gdi.h"

namespace zenterm {

// Xiaolin Wu's line with a 16-bit error accumulator, blended against the pixels already on the
// device; horizontal, vertical and exact diagonal lines are drawn without blending.
void DrawAntialiasedLine(plat::HDC dc, int x0, int y0, int x1, int y1, plat::COLORREF color);
// Twelve anti-aliased segments round the centre (a, b).
void DrawAntialiasedCircle(plat::HDC dc, int a, int b, int r, plat::COLORREF color);

enum class XPMarkState { Normal, Hot, Pressed };
// Indexed [column][row]; 0 leaves the pixel as it is.
using XPMarkTable = std::array<std::array<plat::COLORREF, 13>, 13>;
using XPDotTable = std::array<std::array<plat::COLORREF, 5>, 5>;

const XPMarkTable& XPCheckBoxMark(XPMarkState state);
const XPMarkTable& XPRadioMark(XPMarkState state);
const XPDotTable& XPRadioDot(bool enabled);

// Sets the non-zero entries of a table with its column 0, row 0 at (x, y).
template <std::size_t N>
void DrawMarkTable(plat::HDC dc, const std::array<std::array<plat::COLORREF, N>, N>& table, int x, int y) {
  for (std::size_t c = 0; c < N; ++c)
    for (std::size_t r = 0; r < N; ++r)
      if (table[c][r]) plat::SetPixel(dc, x + static_cast<int>(c), y + static_cast<int>(r), table[c][r]);
}

}  // namespace zenterm
