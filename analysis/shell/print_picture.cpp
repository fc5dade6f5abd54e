/*
 * Works out where a window's picture lands on a printed page and reduces its colours to black and
 * white. MonochromeImage chains the picture steps: ImagePixels reads the colours,
 * MonochromePicture classifies and places them, and the result is written to a new image.
 * ComputePrintLayout stands apart, but its rotated flag describes the same clockwise turn as the
 * rotate argument.
 */
#include "analysis/shell/print_picture.h"

#include <algorithm>

namespace zenterm {

PrintLayout ComputePrintLayout(int pageWidth, int pageHeight, int width, int height) {
  PrintLayout layout;
  layout.marginX = pageWidth / 20;
  layout.marginY = pageHeight / 20;
  // An empty window keeps the margins and a printed size of zero, and the divisions below are
  // never reached.
  if (width <= 0 || height <= 0) return layout;
  const int pw = pageWidth - 2 * layout.marginX;
  const int ph = pageHeight - 2 * layout.marginY;
  layout.rotated = pw != ph && width != height && ((ph < pw) != (height < width));
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // Turned, the window's width runs down the page. For a 1200 x 800 window on a 2000 x 3000 page,
  // the space inside the margins is 1800 x 2700 and the scale 2.25, giving 2699 across and 1799
  // down, so it prints 1799 wide and 2699 high.
  const float scale = layout.rotated ? std::min(ph / w, pw / h) : std::min(pw / w, ph / h);
  const int across = static_cast<int>(w * scale - 1);
  const int down = static_cast<int>(h * scale - 1);
  layout.printedWidth = layout.rotated ? down : across;
  layout.printedHeight = layout.rotated ? across : down;
  return layout;
}

std::vector<bool> MonochromePicture(const std::vector<plat::COLORREF>& pixels, int width, int height,
                                    const std::vector<plat::COLORREF>& whites, bool rotate) {
  std::vector<bool> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), true);
  // With too few pixels the picture stays entirely white instead of being read past its end.
  if (pixels.size() < picture.size()) return picture;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const plat::COLORREF c = pixels[static_cast<std::size_t>(y) * width + x];
      // Colours must match exactly; a shade merely close to a background prints black.
      const bool white = c == plat::CLR_INVALID || std::find(whites.begin(), whites.end(), c) != whites.end();
      // A quarter turn clockwise: (x, y) goes to column height - 1 - y of row x.
      const std::size_t at = rotate ? static_cast<std::size_t>(x) * height + (height - 1 - y)
                                    : static_cast<std::size_t>(y) * width + x;
      picture[at] = white;
    }
  }
  return picture;
}

std::vector<plat::COLORREF> ImagePixels(const QImage& image) {
  const int width = image.width();
  const int height = image.height();
  std::vector<plat::COLORREF> pixels(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb c = image.pixel(x, y);
      pixels[static_cast<std::size_t>(y) * width + x] = plat::RGB(qRed(c), qGreen(c), qBlue(c));
    }
  }
  return pixels;
}

QImage MonochromeImage(const QImage& window, const std::vector<plat::COLORREF>& whites, bool rotate) {
  const int w = window.width();
  const int h = window.height();
  const std::vector<bool> mono = MonochromePicture(ImagePixels(window), w, h, whites, rotate);
  // Turned rows are h long, so reading must step by outWidth. In a 3 x 2 picture, pixel (0, 0)
  // lands at index 1, the right end of the first row.
  const int outWidth = rotate ? h : w;
  const int outHeight = rotate ? w : h;
  QImage out(outWidth, outHeight, QImage::Format_RGB32);
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      out.setPixel(x, y, mono[static_cast<std::size_t>(y) * outWidth + x] ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
  }
  return out;
}

}  // namespace zenterm
