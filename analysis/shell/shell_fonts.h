// Fonts the frame's own painters make for one piece of drawing: Swiss-family fonts of a face and
// height, and the fonts of the current theme (FONT01 to FONT16).
#pragma once

#include <string_view>

#include "platform/gdi.h"

namespace zenterm {

// A new font the caller deletes: the height as the platform takes it, bold or normal weight, the
// default character set and the Swiss family.
plat::HFONT CreateSwissFont(int height, bool bold, std::string_view face);
// The theme's font FONT<number> (1-16).
plat::HFONT CreateThemeFont(int number);

// Selects a font it owns into a device context while it lives; then puts the previous one back and
// deletes its own.
class ScopedFont {
 public:
  ScopedFont(plat::HDC dc, plat::HFONT owned) : dc_(dc), font_(owned), old_(plat::SelectObject(dc, owned)) {}
  ~ScopedFont() {
    plat::SelectObject(dc_, old_);
    plat::DeleteObject(font_);
  }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  plat::HDC dc_;
  plat::HFONT font_;
  plat::HFONT old_;
};

}  // namespace zenterm
