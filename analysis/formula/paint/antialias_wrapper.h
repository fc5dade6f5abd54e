// The optional anti-aliasing library as the charts and windows use it: anti-aliased text with a
// plain fallback, and converting a saved bitmap file (to PNG or JPEG). Bound once for the process
// when the library is present; never unbound. GUI thread only.
#pragma once

#include <string>

#include "platform/gdi.h"

namespace zenterm {

// True when any of the library's functions is bound (the screen capture offers PNG only then).
bool IsAntialiasReady();

// Binds the library's functions when it is present and nothing is bound yet.
void LoadAntialiasWrapper();

// TextOutA (GBK text) with anti-aliased glyphs when the library is bound, else plain TextOutA;
// non-zero on success.
int TextOutAA(plat::HDC dc, int x, int y, const char* gbk, int length);

// Converts the bitmap file source into target, in the format of target's extension; false when
// the library is absent or the conversion failed. Paths are UTF-8.
bool ConvertBitmapAA(const std::string& source, const std::string& target);

}  // namespace zenterm
