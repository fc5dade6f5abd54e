// Small drawing helpers the indicator painter, the draw-statement renderers and the value axis
// share: theme colours and fonts, single pixels written into the chart's bitmap, objects selected
// for a scope, and number texts. GUI thread.
#pragma once

#include <string>

#include "analysis/core/theme_colors.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

struct UtilSettings;

// The theme colour of key COLOR<number> (1..64).
plat::COLORREF ThemeColor(const UtilSettings& settings, int number);
// The theme background (COLOR01) with all 24 colour bits flipped.
plat::COLORREF InverseBackground(const UtilSettings& settings);
// The theme font FONT<number> (1..16): its height, bold (700) or normal (400) weight, default
// character set.
plat::GdiHandle<plat::HFONT> CreateThemeFontOf(const UtilSettings& settings, int number);

// Writes one pixel straight into the bitmap's memory; nothing outside the bitmap.
void PutPixel(const EDibBitmap& bitmap, int x, int y, plat::COLORREF color);
void PutPixel(const DibPixels& pixels, int x, int y, plat::COLORREF color);

// A line from (x0, y0) up to, not including, (x1, y1) with the selected pen.
void Line(plat::HDC dc, int x0, int y0, int x1, int y1);

// The dot styles (CIRCLEDOT, POINTDOT, CROSSDOT) an output or a PARTLINE may take.
bool IsDotStyle(int style);
// A dot of the style centred on (x, y) with the selected pen: a small circle, the two diagonals,
// or a filled square of side thickness (nothing for 0).
void DrawDot(plat::HDC dc, int style, int x, int y, int thickness);

// value printed with decimals digits after the point ("%.*f"); decimals held to 0..15.
std::string FixedText(double value, int decimals);

// Selects an object for a scope and the one it replaced back afterwards.
template <typename H>
class Selected {
 public:
  Selected(plat::HDC dc, H object) : dc_(dc), previous_(plat::SelectObject(dc, object)) {}
  ~Selected() {
    if (previous_) plat::SelectObject(dc_, previous_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  plat::HDC dc_;
  H previous_;
};

}  // namespace zenterm
