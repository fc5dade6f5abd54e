// The Windows bitmap file the screen capture writes: a 14-byte file header, a 40-byte info
// header and the pixel rows bottom-up, all little-endian.
#pragma once

#include <QImage>
#include <QRect>
#include <string>

namespace zenterm {

// The capture's depth for a display whose bits per pixel times colour planes is n: 1, 4, 8 or 24.
int CaptureBitsPerPixel(int n);

// The bitmap file of the area of the picture at 24 bits per pixel; empty when the area is empty
// or lies outside the picture, or when the memory cannot be had.
std::string CaptureBitmapFile(const QImage& picture, const QRect& area);

}  // namespace zenterm
