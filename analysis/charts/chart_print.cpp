#include "analysis/charts/chart_print.h"

#include <QImage>
#include <algorithm>

#include "analysis/formula/paint/dib_bitmap.h"
#include "platform/msgwindow.h"
#include "platform/printer.h"

namespace zenterm {

PrintLayout ComputePrintLayout(int pageWidth, int pageHeight, int width, int height) {
  PrintLayout layout;
  layout.marginX = pageWidth / 20;
  layout.marginY = pageHeight / 20;
  if (width <= 0 || height <= 0) return layout;
  const int pw = pageWidth - 2 * layout.marginX;
  const int ph = pageHeight - 2 * layout.marginY;
  layout.rotated = pw != ph && width != height && ((ph < pw) != (height < width));
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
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
  if (pixels.size() < picture.size()) return picture;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const plat::COLORREF c = pixels[static_cast<std::size_t>(y) * width + x];
      const bool white = c == plat::CLR_INVALID || std::find(whites.begin(), whites.end(), c) != whites.end();
      // A quarter turn clockwise: (x, y) goes to column height - 1 - y of row x.
      const std::size_t at = rotate ? static_cast<std::size_t>(x) * height + (height - 1 - y)
                                    : static_cast<std::size_t>(y) * width + x;
      picture[at] = white;
    }
  }
  return picture;
}

bool PrintWindowPicture(plat::Printer& printer, plat::HWND window, const std::vector<plat::COLORREF>& whites) {
  plat::MsgWindow* source = plat::MsgWindowOf(window);
  if (!source) return false;
  const QImage& image = source->BackingImage();
  const int width = image.width();
  const int height = image.height();
  if (width <= 0 || height <= 0) return false;
  std::vector<plat::COLORREF> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb c = image.pixel(x, y);
      pixels[static_cast<std::size_t>(y) * width + x] = plat::RGB(qRed(c), qGreen(c), qBlue(c));
    }
  }
  if (!printer.BeginDoc()) return false;
  plat::HDC canvas = printer.Canvas();
  const PrintLayout layout = ComputePrintLayout(printer.PageWidth(), printer.PageHeight(), width, height);
  const int pictureWidth = layout.rotated ? height : width;
  const int pictureHeight = layout.rotated ? width : height;
  EDibBitmap picture;
  if (!canvas || !picture.Resize(canvas, pictureWidth, pictureHeight)) {
    printer.Abort();
    return false;
  }
  const std::vector<bool> mono = MonochromePicture(pixels, width, height, whites, layout.rotated);
  const DibPixels bits = picture.Pixels();
  for (int y = 0; y < pictureHeight; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      std::uint8_t* p = bits.PixelAt(x, y);
      const std::uint8_t v = mono[static_cast<std::size_t>(y) * pictureWidth + x] ? 255 : 0;
      if (p) p[0] = p[1] = p[2] = v;
    }
  }
  plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(0, 0, 0));
  plat::HPEN oldPen = plat::SelectObject(canvas, pen);
  plat::HGDIOBJ oldBrush = plat::SelectObject(canvas, plat::GetStockObject(plat::NULL_BRUSH));
  plat::Rectangle(canvas, layout.marginX - 1, layout.marginY - 1, layout.marginX + layout.printedWidth + 2,
                  layout.marginY + layout.printedHeight + 2);
  plat::SelectObject(canvas, oldPen);
  plat::SelectObject(canvas, oldBrush);
  plat::DeleteObject(pen);
  plat::SetStretchBltMode(canvas, plat::COLORONCOLOR);
  const bool copied = plat::StretchBlt(canvas, layout.marginX, layout.marginY, layout.printedWidth,
                                       layout.printedHeight, picture.Dc(), 0, 0, pictureWidth, pictureHeight,
                                       plat::SRCCOPY);
  if (!copied) {
    printer.Abort();
    return false;
  }
  return printer.EndDoc();
}

}  // namespace zenterm
