// A window on paper, as the chart views and the quote list print it: the page layout (margins of a
// twentieth, a quarter turn when page and window orientations differ, the scale) and the
// black-on-white picture the window's content becomes.
#pragma once

#include <QImage>
#include <vector>

#include "platform/gdi.h"

namespace zenterm {

struct PrintLayout {
  int marginX = 0;
  int marginY = 0;
  bool rotated = false;      // the picture turns a quarter turn clockwise
  int printedWidth = 0;      // on the page
  int printedHeight = 0;
};

// The layout of a window of width x height on a page of pageWidth x pageHeight: margins of a
// twentieth, turned when page and window are both not square and their orientations differ.
PrintLayout ComputePrintLayout(int pageWidth, int pageHeight, int width, int height);

// The window's pixels (width x height, row by row, 0x00BBGGRR) as a monochrome picture: white
// (true) for the background colours given and for invalid pixels, black for every other; turned a
// quarter turn clockwise when asked (then height x width).
std::vector<bool> MonochromePicture(const std::vector<plat::COLORREF>& pixels, int width, int height,
                                    const std::vector<plat::COLORREF>& whites, bool rotate);

// The pixels of an image, row by row, as 0x00BBGGRR.
std::vector<plat::COLORREF> ImagePixels(const QImage& image);
// The same picture as an image of white and black pixels.
QImage MonochromeImage(const QImage& window, const std::vector<plat::COLORREF>& whites, bool rotate);

}  // namespace zenterm
