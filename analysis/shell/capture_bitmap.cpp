/*
 * Cuts an area out of a picture and builds a complete bitmap file from it in memory, header fields
 * first and pixel rows after.
 */
#include "analysis/shell/capture_bitmap.h"

#include <cstdint>
#include <new>

namespace zenterm {
namespace {

void Put16(std::string& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<char>(v);
  out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

}  // namespace

int CaptureBitsPerPixel(int n) {
  // Depths between the steps round up, so 2 gives 4 and 16 gives 24.
  if (n <= 1) return 1;
  if (n <= 4) return 4;
  if (n <= 8) return 8;
  return 24;
}

std::string CaptureBitmapFile(const QImage& picture, const QRect& area) {
  if (area.isEmpty() || !picture.rect().contains(area)) return {};
  // The cast to QRgb below relies on this 32-bit format.
  const QImage pixels = picture.copy(area).convertToFormat(QImage::Format_RGB32);
  if (pixels.isNull()) return {};
  const std::uint32_t width = static_cast<std::uint32_t>(area.width());
  const std::uint32_t height = static_cast<std::uint32_t>(area.height());
  // Rows are padded to whole 4-byte units: width 3 needs 72 bits, and (72 + 31) / 32 * 4 gives 12
  // bytes.
  const std::uint32_t rowSize = (width * 24 + 31) / 32 * 4;
  const std::uint32_t imageSize = rowSize * height;
  std::string file;
  try {
    // The zero fill also supplies the header fields not written below and the row padding.
    file.assign(54 + static_cast<std::size_t>(imageSize), '\0');
  } catch (const std::bad_alloc&) {
    return {};
  }
  Put16(file, 0, 0x4D42);
  Put32(file, 2, imageSize + 54);
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, width);
  Put32(file, 22, height);
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(height - 1 - y)));
    char* out = file.data() + 54 + static_cast<std::size_t>(y) * rowSize;
    for (std::uint32_t x = 0; x < width; ++x) {
      *out++ = static_cast<char>(qBlue(row[x]));
      *out++ = static_cast<char>(qGreen(row[x]));
      *out++ = static_cast<char>(qRed(row[x]));
    }
  }
  return file;
}

}  // namespace zenterm
