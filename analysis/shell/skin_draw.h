// Drawing pieces the skinned bars of the main frame share: bitmaps placed as they are (or with a
// transparent colour) and the rounded hot-item frame.
#pragma once

#include <optional>

#include "platform/gdi.h"

namespace zenterm {

// (0, 0) for no bitmap.
plat::SIZE BitmapSize(plat::HBITMAP bitmap);
// Copies the whole bitmap to (x, y); with a key colour, all pixels but that colour.
void DrawBitmapAt(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, std::optional<plat::COLORREF> key = {});
// A rounded rectangle (corner ellipse 5 x 5) filled and outlined in the given colours.
void DrawHotFrame(plat::HDC dc, const plat::RECT& r, plat::COLORREF fill, plat::COLORREF outline);

}  // namespace zenterm
