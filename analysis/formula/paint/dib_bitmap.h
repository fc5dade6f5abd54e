// EDibBitmap: the 24-bit off-screen picture a chart paints into, through its memory DC with GDI
// calls and straight into its pixel bytes (blue, green, red per pixel). GUI thread only.
//
// The painters address picture rows from the top (row 0 is the top line of the chart). All byte
// addressing of a row goes through DibPixels::RowPtr, so the painters never depend on the order
// in which rows lie in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"
#include "platform/gdi_handles.h"

namespace zenterm {

// The pixel bytes of an EDibBitmap for one piece of drawing. Taken after the GDI drawing that
// precedes it (EDibBitmap::Pixels flushes it); false when the bitmap has no bits.
class DibPixels {
 public:
  DibPixels() = default;
  DibPixels(std::uint8_t* bits, int width, int height, int stride)
      : bits_(bits), width_(width), height_(height), stride_(stride) {}

  explicit operator bool() const { return bits_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The bytes of picture row y (0 the top); null outside the picture. The platform's DIB
  // sections keep their rows top-down, so picture row y is memory row y. A bottom-up section
  // would put it at memory row height - 1 - y; only this function would change. Inline, since
  // the painters ask it for every pixel.
  std::uint8_t* RowPtr(int y) const {
    if (!bits_ || y < 0 || y >= height_) return nullptr;
    return bits_ + static_cast<std::ptrdiff_t>(y) * stride_;
  }
  // The three bytes (blue, green, red) of pixel (x, y); null outside the picture.
  std::uint8_t* PixelAt(int x, int y) const {
    std::uint8_t* row = x >= 0 && x < width_ ? RowPtr(y) : nullptr;
    return row ? row + 3 * static_cast<std::ptrdiff_t>(x) : nullptr;
  }

 private:
  std::uint8_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

class EDibBitmap {
 public:
  EDibBitmap() = default;
  ~EDibBitmap() { Release(); }
  EDibBitmap(const EDibBitmap&) = delete;
  EDibBitmap& operator=(const EDibBitmap&) = delete;

  // Gives the picture width x height pixels (below 1 counts as 1), black: keeps the bitmap when it
  // already has that size, else makes a new one, selected into the memory DC (made compatible
  // with dc the first time). False, with everything released, when the bitmap cannot be made.
  bool Resize(plat::HDC dc, int width, int height);
  // Deletes the bitmap and the memory DC; the sizes become 0.
  void Release();

  bool HasBits() const { return bits_ != nullptr; }
  plat::HBITMAP Bitmap() const { return bitmap_.get(); }
  // The memory DC with the bitmap selected; null while there is no bitmap.
  plat::HDC Dc() const { return bits_ ? dc_.get() : nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Bytes per row: 3 x width rounded up to 4.
  int Stride() const { return stride_; }
  // Bytes of the whole picture: height x stride.
  std::size_t Size() const { return static_cast<std::size_t>(height_) * static_cast<std::size_t>(stride_); }

  // The pixel bytes, with the GDI drawing done so far on the memory DC in them.
  DibPixels Pixels() const;

 private:
  plat::GdiHandle<plat::HDC> dc_;
  plat::GdiHandle<plat::HBITMAP> bitmap_;
  plat::HBITMAP firstBitmap_ = nullptr;   // the memory DC's own, selected back before the DC goes
  std::uint8_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
};

}  // namespace zenterm
