// Anti-aliased one-pixel lines drawn by the program itself straight into the bytes of an
// EDibBitmap, and reading one pixel back. GUI thread only.
#pragma once

#include "analysis/formula/paint/dib_bitmap.h"

namespace zenterm {

// The colour of pixel (x, y); 0, 0, 0 when the bitmap has no bits or the pixel lies outside it.
void ReadDibPixel(const EDibBitmap& bitmap, int x, int y, int& red, int& green, int& blue);

// A one-pixel line from (x0, y0) to (x1, y1), both ends included, each step's intensity split
// between two neighbouring pixels and blended with what the bitmap holds there. Drawn the same
// in both directions. Pixels outside the bitmap are skipped.
void DrawLineAA(const EDibBitmap& bitmap, int x0, int y0, int x1, int y1, plat::COLORREF color);
// The same into pixels taken once for many lines, with no GDI drawing on the bitmap in between.
// startDrawn: the pixel at (x0, y0) holds the colour already (the end of the segment before, in a
// polyline), and is left as it is.
void DrawLineAA(const DibPixels& pixels, int x0, int y0, int x1, int y1, plat::COLORREF color,
                bool startDrawn = false);

}  // namespace zenterm
