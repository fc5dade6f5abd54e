// Printing of a chart window: its picture in black and white inside a frame, laid out as every
// printed window is (analysis/shell/print_picture.h).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/shell/print_picture.h"
#include "platform/gdi.h"

namespace plat {
class Printer;
}

namespace zenterm {

// Prints the window's present content on one page of the printer as that monochrome picture
// inside a frame. False when a bitmap or device context could not be had or a copy failed.
bool PrintWindowPicture(plat::Printer& printer, plat::HWND window, const std::vector<plat::COLORREF>& whites);

}  // namespace zenterm
