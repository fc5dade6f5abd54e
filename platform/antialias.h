// Stands in for the optional anti-aliasing library the charts load when present (a wrapper over
// GDI+): anti-aliased lines and text, and converting a saved bitmap file to PNG or JPEG.
#pragma once

#include "platform/gdi.h"

namespace plat {

// The library's entry points, as a loaded library hands them out.
struct AntialiasLibrary {
  // A one-pixel anti-aliased line from (x0, y0) to (x1, y1); true when drawn.
  bool (*DrawLineAntialiasing)(HDC dc, int x0, int y0, int x1, int y1, COLORREF color);
  // TextOutA with anti-aliased glyphs in the DC's font and text colour; non-zero on success.
  int (*TextOutAntialiasing)(HDC dc, int x, int y, const char* gbk, int length);
  // Converts a bitmap file to the format of the target's extension (.png, .jpg, .jpeg, .bmp);
  // non-zero when written. GIF cannot be written here and is refused with 0 (no file).
  int (*ConvertBitmap)(const char* sourcePath, const char* targetPath);
};

// The library, or null while it is marked absent: the setting ZEN_ANTIALIAS_LIBRARY=0 in the
// environment, or SetAntialiasLibraryPresent(false); the callers' own fallbacks then run.
const AntialiasLibrary* LoadAntialiasLibrary();
void SetAntialiasLibraryPresent(bool present);

}  // namespace plat
