/*
 * Keeps a memory DC and the 24-bit section selected into it as one unit: bits_ is set only once
 * both exist and is cleared with them.
 */
#include "analysis/formula/paint/dib_bitmap.h"

#include <algorithm>

namespace zenterm {

bool EDibBitmap::Resize(plat::HDC dc, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (bits_ && width == width_ && height == height_) return true;
  if (!dc_) {
    dc_.reset(plat::CreateCompatibleDC(dc));
    if (!dc_) return false;
    firstBitmap_ = nullptr;
  }
  plat::BITMAPINFOHEADER header;
  header.biWidth = width;
  header.biHeight = -height;   // the platform makes top-down sections only
  header.biBitCount = 24;
  void* bits = nullptr;
  plat::GdiHandle<plat::HBITMAP> fresh(plat::CreateDIBSection(dc_.get(), header, plat::DIB_RGB_COLORS, &bits));
  plat::BITMAP info;
  if (!fresh || !bits || !plat::GetObject(fresh.get(), info)) {
    Release();
    return false;
  }
  plat::HBITMAP previous = plat::SelectObject(dc_.get(), fresh.get());
  // Only the first selection returns the DC's own bitmap; later ones return the section being
  // replaced.
  if (!firstBitmap_) firstBitmap_ = previous;
  bitmap_ = std::move(fresh);   // the old one, now deselected, goes
  bits_ = static_cast<std::uint8_t*>(bits);
  width_ = width;
  height_ = height;
  // Rows are padded to 4 bytes: width 5 needs 15, so the stride is 16.
  stride_ = info.bmWidthBytes;
  return true;
}

void EDibBitmap::Release() {
  // Deselect first: GDI does not delete a bitmap still selected into a DC.
  if (dc_ && firstBitmap_) plat::SelectObject(dc_.get(), firstBitmap_);
  firstBitmap_ = nullptr;
  bitmap_.reset();
  dc_.reset();
  bits_ = nullptr;
  width_ = height_ = stride_ = 0;
}

DibPixels EDibBitmap::Pixels() const {
  if (!bits_) return {};
  // GDI may batch calls, so pending drawing must land before the bytes are touched directly.
  plat::GdiFlush();
  return DibPixels(bits_, width_, height_, stride_);
}

}  // namespace zenterm
