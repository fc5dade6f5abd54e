/*
 * Turns numbered theme entries into colours and fonts, writes single pixels, draws dots and
 * formats numbers for the painters. Colours and fonts come from the settings passed in, pixels go
 * straight into bitmap memory, and lines and dots go through a DC with whatever pen the caller has
 * selected. Nothing is remembered between calls.
 */
#include "analysis/formula/paint/paint_support.h"

#include <algorithm>
#include <cstdio>

#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "platform/text.h"

namespace zenterm {

plat::COLORREF ThemeColor(const UtilSettings& settings, int number) {
  // Numbers count from 1 and are held to the array: 0 reads entry 0 and 70 reads entry 63.
  return settings.colors[std::clamp(number, 1, 64) - 1];
}

plat::COLORREF InverseBackground(const UtilSettings& settings) {
  // The mask keeps the top byte clear, so the result stays a plain RGB value.
  return (ThemeColor(settings, colour::kBackground) ^ 0xFFFFFF) & 0xFFFFFF;
}

plat::GdiHandle<plat::HFONT> CreateThemeFontOf(const UtilSettings& settings, int number) {
  const FontSetting& f = settings.fonts[std::clamp(number, 1, 16) - 1];
  return plat::GdiHandle(plat::CreateFont(f.height, 0, 0, 0, f.bold == 1 ? plat::FW_BOLD : plat::FW_NORMAL, 0, 0, 0,
                                          plat::DEFAULT_CHARSET, 0, 0, plat::DEFAULT_QUALITY, 0,
                                          plat::FieldToUtf8(f.face, sizeof f.face)));
}

void PutPixel(const EDibBitmap& bitmap, int x, int y, plat::COLORREF color) { PutPixel(bitmap.Pixels(), x, y, color); }

void PutPixel(const DibPixels& pixels, int x, int y, plat::COLORREF color) {
  if (std::uint8_t* p = pixels.PixelAt(x, y)) {
    // The bytes of a pixel lie blue, green, red in memory.
    p[0] = static_cast<std::uint8_t>(plat::GetBValue(color));
    p[1] = static_cast<std::uint8_t>(plat::GetGValue(color));
    p[2] = static_cast<std::uint8_t>(plat::GetRValue(color));
  }
}

void Line(plat::HDC dc, int x0, int y0, int x1, int y1) {
  plat::MoveToEx(dc, x0, y0, nullptr);
  plat::LineTo(dc, x1, y1);
}

bool IsDotStyle(int style) {
  return style == IndexStyleCircleDot || style == IndexStylePointDot || style == IndexStyleCrossDot;
}

void DrawDot(plat::HDC dc, int style, int x, int y, int thickness) {
  thickness = std::clamp(thickness, 0, 64);
  switch (style) {
    case IndexStyleCircleDot:
      // Each line leaves out its end pixel, so this side covers x - 1 to x + 1 and the four sides
      // form a ring without corners.
      Line(dc, x - 1, y - 2, x + 2, y - 2);
      Line(dc, x - 1, y + 2, x + 2, y + 2);
      Line(dc, x - 2, y - 1, x - 2, y + 2);
      Line(dc, x + 2, y - 1, x + 2, y + 2);
      return;
    case IndexStyleCrossDot:
      Line(dc, x - 2, y - 2, x + 3, y + 3);
      Line(dc, x - 2, y + 2, x + 3, y - 3);
      return;
    case IndexStylePointDot:
      // An even side leans up and left: thickness 4 covers rows y - 2 to y + 1, thickness 3 covers
      // y - 1 to y + 1.
      for (int row = y - thickness / 2; row < y - thickness / 2 + thickness; ++row) {
        Line(dc, x - thickness / 2, row, x - thickness / 2 + thickness, row);
      }
      return;
    default:
      return;
  }
}

std::string FixedText(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), value);
  return text;
}

}  // namespace zenterm
