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

enum class PrintOutcome {
  Printed,
  NotPrepared,     // no picture of the window, or the print job could not start
  OutOfResources,  // a bitmap or device context could not be had, or a copy failed
};
// Prints the window's present content on one page of the printer as that monochrome picture
// inside a frame.
PrintOutcome PrintWindowPicture(plat::Printer& printer, plat::HWND window, const std::vector<plat::COLORREF>& whites);

}  // namespace zenterm
