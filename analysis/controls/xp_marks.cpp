/*
 * Computes small colour tables for check boxes, radio buttons and the radio dot, and draws
 * smoothed lines and circles straight onto a device context. The table makers work out each pixel
 * from its position, leaving 0 where nothing is to be drawn, and the accessors build their tables
 * on first use and hand out references to them. The line routine blends with the pixels it reads
 * back from the device, so the background must be painted before it is called. The circle is a
 * closed chain of such lines.
 */
#include "analysis/controls/xp_marks.h"

#include <cstdlib>
#include <utility>

namespace zenterm {

using namespace plat;

namespace {

// Integer brightness from 0 for black to 255000 for white; the scale does not matter, since these
// values are only compared with each other.
int Luminance(COLORREF c) { return 299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c); }

// Blends the line colour into one pixel of a pair; the first pixel takes the weight when the line
// is darker than the background, the second when it is not.
void BlendPixel(HDC dc, int x, int y, COLORREF line, int lineLum, int w, bool first) {
  COLORREF bg = GetPixel(dc, x, y);
  // GetPixel answers CLR_INVALID outside the clipping region, where there is nothing to blend
  // with.
  if (bg == CLR_INVALID) return;
  int bgLum = Luminance(bg);
  int weight = first ? (lineLum < bgLum ? w : 255 - w) : (lineLum >= bgLum ? w : 255 - w);
  double f = weight / 255.0;
  // In each channel f runs from the lower value to the higher, whichever of line and background
  // that is, which is why the weight above is flipped by brightness. A black line on white with w
  // = 64 leaves the first pixel near 64 and the second near 191, so the first carries more of the
  // line.
  auto mix = [f](int c, int b) { return c < b ? static_cast<int>(c + f * (b - c)) : static_cast<int>(b + f * (c - b)); };
  SetPixel(dc, x, y, RGB(mix(GetRValue(line), GetRValue(bg)), mix(GetGValue(line), GetGValue(bg)), mix(GetBValue(line), GetBValue(bg))));
}

constexpr COLORREF kOutline = RGB(28, 81, 128);

// The check box's inner colours by diagonal d = (column - 1) + (row - 1), 0 ... 20.
using Ramp = std::array<COLORREF, 21>;
const Ramp kNormalRamp = {
    RGB(220, 220, 215), RGB(220, 220, 215), RGB(220, 220, 215), RGB(222, 222, 217), RGB(224, 224, 219),
    RGB(226, 226, 222), RGB(229, 229, 226), RGB(232, 232, 229), RGB(236, 236, 233), RGB(239, 239, 236),
    RGB(241, 241, 239), RGB(243, 243, 241), RGB(245, 245, 244), RGB(247, 247, 246), RGB(249, 249, 248),
    RGB(251, 251, 250), RGB(253, 253, 252), RGB(254, 254, 254), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255)};
const Ramp kHotRamp = {
    RGB(255, 240, 207), RGB(255, 237, 198), RGB(255, 233, 186), RGB(254, 228, 172), RGB(254, 223, 156),
    RGB(253, 217, 140), RGB(253, 214, 132), RGB(252, 211, 124), RGB(252, 208, 116), RGB(251, 204, 107),
    RGB(251, 200, 99),  RGB(250, 197, 90),  RGB(250, 194, 84),  RGB(250, 192, 78),  RGB(249, 189, 72),
    RGB(249, 187, 67),  RGB(249, 185, 62),  RGB(249, 183, 58),  RGB(248, 182, 54),  RGB(248, 180, 51),
    RGB(248, 179, 48)};
const Ramp kPressedRamp = {
    RGB(176, 176, 167), RGB(176, 176, 167), RGB(176, 176, 167), RGB(179, 179, 170), RGB(183, 183, 173),
    RGB(188, 187, 177), RGB(193, 193, 182), RGB(199, 198, 187), RGB(205, 204, 192), RGB(210, 209, 197),
    RGB(215, 213, 200), RGB(219, 218, 204), RGB(223, 221, 207), RGB(227, 225, 211), RGB(230, 229, 214),
    RGB(234, 232, 217), RGB(237, 235, 219), RGB(239, 237, 221), RGB(241, 239, 223), RGB(241, 239, 223),
    RGB(241, 239, 223)};

const Ramp& RampOf(XPMarkState s) {
  return s == XPMarkState::Normal ? kNormalRamp : s == XPMarkState::Hot ? kHotRamp : kPressedRamp;
}

// Part of the way from one colour to another, in thirds.
COLORREF Toward(COLORREF from, COLORREF to, int thirds) {
  // Multiplying before dividing keeps the precision in whole numbers: 220 toward 28 by one third
  // is 220 - 192 / 3 = 156.
  auto ch = [thirds](int a, int b) { return a + (b - a) * thirds / 3; };
  return RGB(ch(GetRValue(from), GetRValue(to)), ch(GetGValue(from), GetGValue(to)), ch(GetBValue(from), GetBValue(to)));
}

XPMarkTable MakeCheckBox(XPMarkState s) {
  XPMarkTable t{};
  for (int c = 0; c < 13; ++c)
    for (int r = 0; r < 13; ++r) {
      COLORREF& px = t[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
      if (c == 0 || r == 0 || c == 12 || r == 12) px = kOutline;
      else if (s == XPMarkState::Hot && c >= 3 && c <= 9 && r >= 3 && r <= 9) px = RGB(231, 231, 227);
      else px = RampOf(s)[static_cast<std::size_t>((c - 1) + (r - 1))];
    }
  return t;
}

// Inside the circle of radius 6 round (6, 6): the check box colours, the outermost ring of twenty
// pixels blended a third of the way toward the outline; the hot mark has a pale centre in an
// orange ring.
XPMarkTable MakeRadio(XPMarkState s) {
  XPMarkTable t{};
  for (int c = 0; c < 13; ++c)
    for (int r = 0; r < 13; ++r) {
      int d2 = (c - 6) * (c - 6) + (r - 6) * (r - 6);
      // A distance of at most 5 confines c and r to 1 ... 11, which keeps the ramp index below in
      // range. Skipped pixels stay 0, and DrawMarkTable leaves those alone.
      if (d2 > 25) continue;
      COLORREF base = RampOf(s)[static_cast<std::size_t>((c - 1) + (r - 1))];
      if (s == XPMarkState::Hot && d2 < 10) base = RGB(241, 239, 223);
      t[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = d2 >= 20 ? Toward(base, kOutline, 1) : base;
    }
  return t;
}

// A disc shaded from the top left (light) to the bottom right (dark), its upper-left rim
// softened toward white; the corners stay transparent.
XPDotTable MakeDot(COLORREF light, COLORREF dark) {
  XPDotTable t{};
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 5; ++r) {
      bool corner = (c == 0 || c == 4) && (r == 0 || r == 4);
      if (corner) continue;
      // Without the corners c + r runs from 1 to 7, so the last diagonal reaches the dark colour
      // in full. Red from 105 to 19 at column 0, row 1 gives 105 - 86 / 7 = 93, which the rim
      // softening below lifts to 93 + 162 / 4 = 133.
      auto ch = [&](int a, int b) { return a + (b - a) * (c + r) / 7; };
      COLORREF px = RGB(ch(GetRValue(light), GetRValue(dark)), ch(GetGValue(light), GetGValue(dark)),
                        ch(GetBValue(light), GetBValue(dark)));
      bool rim = c == 0 || r == 0 || c == 4 || r == 4;
      if (rim && c + r <= 4) {
        auto soft = [](int v) { return v + (255 - v) / 4; };
        px = RGB(soft(GetRValue(px)), soft(GetGValue(px)), soft(GetBValue(px)));
      }
      t[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = px;
    }
  return t;
}

}  // namespace

void DrawAntialiasedLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
  // Swapping the ends makes y run downward, so only the x direction needs a sign.
  if (y1 < y0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  SetPixel(dc, x0, y0, color);
  int dx = x1 - x0;
  int s = dx < 0 ? -1 : 1;
  int adx = std::abs(dx);
  int dy = y1 - y0;
  if (dy == 0) {
    for (int k = 1; k <= adx; ++k) SetPixel(dc, x0 + s * k, y0, color);
    return;
  }
  if (dx == 0) {
    for (int k = 1; k <= dy; ++k) SetPixel(dc, x0, y0 + k, color);
    return;
  }
  if (adx == dy) {
    for (int k = 1; k <= dy; ++k) SetPixel(dc, x0 + s * k, y0 + k, color);
    return;
  }
  int lum = Luminance(color);
  unsigned a = 0;
  int x = x0, y = y0;
  if (adx < dy) {
    // Sideways movement per row as a 16-bit fraction. For adx = 3 and dy = 4 the step is 49152: a
    // takes the values 49152, 32768 and 16384, x moves on in the second and third rows, and w is
    // 192, 128 and 64.
    unsigned step = (static_cast<unsigned>(adx) << 16) / static_cast<unsigned>(dy) & 0xFFFF;
    for (int k = 0; k < dy - 1; ++k) {
      unsigned next = (a + step) & 0xFFFF;
      // A sum that wrapped past 16 bits is no greater than the old one; that carry is the
      // whole-pixel move sideways.
      if (next <= a) x += s;
      ++y;
      a = next;
      int w = static_cast<int>(a >> 8);
      BlendPixel(dc, x, y, color, lum, w, true);
      BlendPixel(dc, x + s, y, color, lum, w, false);
    }
  } else {
    // The same with the axes exchanged: x advances on each turn, the carry moves y, and the
    // blended pair lies one above the other.
    unsigned step = (static_cast<unsigned>(dy) << 16) / static_cast<unsigned>(adx) & 0xFFFF;
    for (int k = 0; k < adx - 1; ++k) {
      unsigned next = (a + step) & 0xFFFF;
      if (next <= a) ++y;
      x += s;
      a = next;
      int w = static_cast<int>(a >> 8);
      BlendPixel(dc, x, y, color, lum, w, true);
      BlendPixel(dc, x, y + 1, color, lum, w, false);
    }
  }
  SetPixel(dc, x1, y1, color);
}

void DrawAntialiasedCircle(HDC dc, int a, int b, int r, COLORREF color) {
  // Adding 0.5 before the cast rounds to the nearest pixel: r = 6 gives e = 5 and g = 3.
  int e = static_cast<int>(0.75 * r + 0.5);
  int g = static_cast<int>(0.433 * r + 0.5);
  const POINT p[12] = {{a + r, b}, {a + e, b - g}, {a + g, b - e}, {a, b - r}, {a - g, b - e}, {a - e, b - g},
                       {a - r, b}, {a - e, b + g}, {a - g, b + e}, {a, b + r}, {a + g, b + e}, {a + e, b + g}};
  // The remainder joins the twelfth point back to the first and closes the outline.
  for (int i = 0; i < 12; ++i) DrawAntialiasedLine(dc, p[i].x, p[i].y, p[(i + 1) % 12].x, p[(i + 1) % 12].y, color);
}

const XPMarkTable& XPCheckBoxMark(XPMarkState state) {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference. The order must match the enumerators of XPMarkState, whose value is the index.
  static const XPMarkTable kTables[] = {MakeCheckBox(XPMarkState::Normal), MakeCheckBox(XPMarkState::Hot),
                                        MakeCheckBox(XPMarkState::Pressed)};
  return kTables[static_cast<int>(state)];
}

const XPMarkTable& XPRadioMark(XPMarkState state) {
  static const XPMarkTable kTables[] = {MakeRadio(XPMarkState::Normal), MakeRadio(XPMarkState::Hot),
                                        MakeRadio(XPMarkState::Pressed)};
  return kTables[static_cast<int>(state)];
}

const XPDotTable& XPRadioDot(bool enabled) {
  static const XPDotTable kEnabled = MakeDot(RGB(105, 237, 102), RGB(19, 146, 16));
  static const XPDotTable kDisabled = MakeDot(RGB(234, 233, 222), RGB(160, 159, 150));
  return enabled ? kEnabled : kDisabled;
}

}  // namespace zenterm
