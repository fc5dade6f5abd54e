// Printing of a chart window: the page layout (margins, quarter turn, scale) and the monochrome
// picture the window's content becomes on paper.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi.h"

namespace plat {
class Printer;
}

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
// (true) for the background colours given, black for every other; turned a quarter turn clockwise
// when asked (then height x width).
std::vector<bool> MonochromePicture(const std::vector<plat::COLORREF>& pixels, int width, int height,
                                    const std::vector<plat::COLORREF>& whites, bool rotate);

// Prints the window's present content on one page of the printer as that monochrome picture
// inside a frame. False when a bitmap or device context could not be had or a copy failed.
bool PrintWindowPicture(plat::Printer& printer, plat::HWND window, const std::vector<plat::COLORREF>& whites);

}  // namespace zenterm
