/*
 * Steps from a bar's date number by square-root multiples of fixed periods and paints the
 * resulting dates as a table. SpiralOffsetDate adds the days straight onto the number and moves
 * whole hundreds into a carry, so they don't spill into the month digits. FormatSpiralDate puts
 * the carry back and rolls the days over into months and years, so value and carry must travel
 * together.
 */
#include "analysis/charts/spiral_calendar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/core/user_settings.h"
#include "analysis/formula/paint/paint_support.h"
#include "platform/gdi_handles.h"

namespace zenterm {

namespace {

constexpr double kRowNumbers[9] = {1, 2, 3, 5, 8, 13, 21, 34, 55};
constexpr double kPeriods[4] = {25.2, 29.53, 87.97, 58.6};
constexpr const char* kTitles[4] = {"Sun", "Moon", "Mer2", "Mer1"};

// The leap rule on the two-digit year the table prints (00 counts as leap).
bool LeapTwoDigit(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

}  // namespace

SpiralDate SpiralOffsetDate(double base, int row, int column) {
  if (row < 0 || row > 8) row = 0;
  if (column < 0 || column > 3) column = 0;
  double a = std::sqrt(kRowNumbers[row]) * kPeriods[column];
  long long day = static_cast<long long>(std::trunc(base)) % 100;
  // With base 20240115, row 8 and column 2 the offset is about 652.4. Day 15 makes 667.4, so the
  // carry is 6 and the value 20240167.4.
  int carry = static_cast<int>(std::trunc((day + a) * 0.01));
  return {base + a - carry * 100.0, carry};
}

std::string FormatSpiralDate(int value, int carry) {
  int year = (value / 10000) % 100;
  int month = (value % 10000) / 100;
  int day = value % 100 + carry * 100;
  // Month 12 passes through as 0 of the next year and is turned back below; month 13 becomes month
  // 1 of the next year.
  year += month / 12;
  month %= 12;
  if (month == 0) {
    month = 12;
    --year;
  }
  int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  lengths[1] = LeapTwoDigit(year) ? 29 : 28;
  // Takes off one month's length at a time: 20240167 with carry 6 starts as day 667 of 24-01 and
  // ends as 25-10-28.
  while (month >= 1 && month <= 12 && day > lengths[month - 1]) {
    day -= lengths[month - 1];
    if (++month > 12) {
      month = 1;
      ++year;
      lengths[1] = LeapTwoDigit(year) ? 29 : 28;
    }
  }
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", year, month, day);
  return text;
}

plat::RECT DrawSpiralCalendar(const UtilSettings& settings, plat::HDC dc, int left, int top, double base) {
  const FontSetting& setting = settings.fonts[7];
  int h = std::abs(setting.height);
  int w = h * 4 + 5, r = h + 1;
  auto font = CreateThemeFontOf(settings, 8);
  plat::GdiHandle<plat::HBRUSH> brush(plat::CreateSolidBrush(ThemeColor(settings, colour::kBackground)));
  plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(settings, colour::kChartText)));
  // Eleven rows: base date, titles, nine offsets. Height 16 gives w 69 and r 17, so 274 by 187.
  plat::RECT box{left, top, left + 4 * w - 2, top + 11 * r};
  {
    plat::DcSaver saved(dc, font.get(), brush.get(), pen.get());
    plat::SetTextColor(dc, ThemeColor(settings, colour::kChartTitle));
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetROP2(dc, plat::R2_COPYPEN);
    plat::Rectangle(dc, box.left, box.top, box.right, box.bottom);
    plat::TextOut(dc, static_cast<int>(left + 1.5 * w), top + 1, FormatSpiralDate(static_cast<int>(std::trunc(base))));
    for (int j = 0; j < 4; ++j) plat::TextOut(dc, left + h + j * w, top + r, kTitles[j]);
    for (int k = 0; k < 9; ++k) {
      for (int j = 0; j < 4; ++j) {
        const SpiralDate date = SpiralOffsetDate(base, k, j);
        plat::TextOut(dc, left + 2 + j * w, top + (2 + k) * r,
                      FormatSpiralDate(static_cast<int>(std::trunc(date.value)), date.carry));
      }
    }
  }
  return box;
}

}  // namespace zenterm
