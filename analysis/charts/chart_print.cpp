/*
 * Prints a window by turning its backing image into black and white pixels, copying them into a
 * bitmap and stretching that onto the printer page inside a thin frame. Whatever can fail without
 * a printer job is checked before BeginDoc. From then on a failure of the bitmap or the copy
 * aborts the job, so no half-drawn page is finished.
 */
#include "analysis/charts/chart_print.h"

#include <QImage>
#include <algorithm>

#include "analysis/formula/paint/dib_bitmap.h"
#include "platform/msgwindow.h"
#include "platform/printer.h"

namespace zenterm {

PrintOutcome PrintWindowPicture(plat::Printer& printer, plat::HWND window, const std::vector<plat::COLORREF>& whites) {
  plat::MsgWindow* source = plat::MsgWindowOf(window);
  if (!source) return PrintOutcome::NotPrepared;
  const QImage& image = source->BackingImage();
  const int width = image.width();
  const int height = image.height();
  if (width <= 0 || height <= 0) return PrintOutcome::NotPrepared;
  const std::vector<plat::COLORREF> pixels = ImagePixels(image);
  if (!printer.BeginDoc()) return PrintOutcome::NotPrepared;
  plat::HDC canvas = printer.Canvas();
  const PrintLayout layout = ComputePrintLayout(printer.PageWidth(), printer.PageHeight(), width, height);
  // A rotated picture swaps its sides: an 800 by 600 window becomes a bitmap 600 wide and 800
  // high.
  const int pictureWidth = layout.rotated ? height : width;
  const int pictureHeight = layout.rotated ? width : height;
  EDibBitmap picture;
  if (!canvas || !picture.Resize(canvas, pictureWidth, pictureHeight)) {
    printer.Abort();
    return PrintOutcome::OutOfResources;
  }
  const std::vector<bool> mono = MonochromePicture(pixels, width, height, whites, layout.rotated);
  const DibPixels bits = picture.Pixels();
  for (int y = 0; y < pictureHeight; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      std::uint8_t* p = bits.PixelAt(x, y);
      // The mono pixels run row by row in the picture's width, after rotation, not the window's.
      const std::uint8_t v = mono[static_cast<std::size_t>(y) * pictureWidth + x] ? 255 : 0;
      if (p) p[0] = p[1] = p[2] = v;
    }
  }
  plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(0, 0, 0));
  plat::HPEN oldPen = plat::SelectObject(canvas, pen);
  plat::HGDIOBJ oldBrush = plat::SelectObject(canvas, plat::GetStockObject(plat::NULL_BRUSH));
  // Rectangle leaves out its right and bottom edge. With a margin of 100 and a width of 500 the
  // picture covers 100 to 599 and the frame's sides stand at 99 and 601.
  plat::Rectangle(canvas, layout.marginX - 1, layout.marginY - 1, layout.marginX + layout.printedWidth + 2,
                  layout.marginY + layout.printedHeight + 2);
  // The pen must be out of the canvas before it is deleted.
  plat::SelectObject(canvas, oldPen);
  plat::SelectObject(canvas, oldBrush);
  plat::DeleteObject(pen);
  plat::SetStretchBltMode(canvas, plat::COLORONCOLOR);
  const bool copied = plat::StretchBlt(canvas, layout.marginX, layout.marginY, layout.printedWidth,
                                       layout.printedHeight, picture.Dc(), 0, 0, pictureWidth, pictureHeight,
                                       plat::SRCCOPY);
  if (!copied) {
    printer.Abort();
    return PrintOutcome::OutOfResources;
  }
  return printer.EndDoc() ? PrintOutcome::Printed : PrintOutcome::OutOfResources;
}

}  // namespace zenterm
