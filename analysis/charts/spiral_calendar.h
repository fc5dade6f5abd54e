// The spiral calendar (螺历): a table drawn over the top-left corner of the K-line chart's main
// pane listing the dates sqrt(n) x P days after a bar's date, for the Fibonacci numbers n = 1..55
// (rows) and four astronomical periods P (columns "Sun", "Moon", "Mer2", "Mer1"). Dates are
// numbers year x 10000 + month x 100 + day. GUI thread (the pending carry is shared state).
#pragma once

#include <string>

#include "platform/gdi.h"

namespace zenterm {

// base + sqrt(row number) x column period, the days beyond the day digits' hundreds kept as a
// pending carry for the next FormatSpiralDate (a row outside 0..8 counts as row 0).
double SpiralOffsetDate(double base, int row, int column);
// "YY-MM-DD" of the date number after normalising its day (with the pending carry, then cleared).
std::string FormatSpiralDate(int value);
// Paints the table with its top-left corner at (left, top) and returns the rectangle it covers.
plat::RECT DrawSpiralCalendar(plat::HDC dc, int left, int top, double base);

}  // namespace zenterm
