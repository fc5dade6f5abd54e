// The spiral calendar (螺历): a table drawn over the top-left corner of the K-line chart's main
// pane listing the dates sqrt(n) x P days after a bar's date, for the Fibonacci numbers n = 1..55
// (rows) and four astronomical periods P (columns "Sun", "Moon", "Mer2", "Mer1"). Dates are
// numbers year x 10000 + month x 100 + day.
#pragma once

#include <string>

#include "platform/gdi.h"

namespace zenterm {

struct UtilSettings;

// A date number with the hundreds of days that did not fit its day digits.
struct SpiralDate {
  double value = 0;
  int carry = 0;
};

// base + sqrt(row number) x column period, the days beyond the day digits' hundreds taken out
// as the carry (a row outside 0..8 counts as row 0).
SpiralDate SpiralOffsetDate(double base, int row, int column);
// "YY-MM-DD" of the date number after normalising its day with the carry's hundreds added.
std::string FormatSpiralDate(int value, int carry = 0);
// Paints the table with its top-left corner at (left, top) and returns the rectangle it covers.
plat::RECT DrawSpiralCalendar(const UtilSettings& settings, plat::HDC dc, int left, int top, double base);

}  // namespace zenterm
