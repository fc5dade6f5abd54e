#include "analysis/charts/spiral_calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "platform/testing/gui_support.h"

namespace zenterm {
namespace {

std::string Entry(double base, int row, int column) {
  const SpiralDate date = SpiralOffsetDate(base, row, column);
  return FormatSpiralDate(static_cast<int>(std::trunc(date.value)), date.carry);
}

TEST(SpiralCalendar, DatesLieTheRootOfTheRowTimesThePeriodAfterTheBase) {
  struct Case {
    double base;
    int row, column;
    const char* date;
  } cases[] = {
      {20080315, 0, 0, "08-04-09"},   // "Sun" of row "1": 25 days
      {20080315, 8, 2, "09-12-27"},   // "Mer2" of row "55": 652 days, carried over the months
      {20080215, 0, 0, "08-03-11"},   // across 29 February 2008
      {20070215, 0, 0, "07-03-12"},   // and 28 February 2007
      {20000215, 0, 0, "00-03-11"},   // the two-digit year 00 counts as leap
      {20080405, 0, 0, "08-04-30"},   // exactly the month's last day
      {20081215, 0, 2, "09-03-12"},   // from December into the next year
      {20081215, 9, 0, "09-01-09"},   // a row outside the table counts as row 0
  };
  for (const Case& c : cases) EXPECT_EQ(Entry(c.base, c.row, c.column), c.date) << c.base << " " << c.row;
  EXPECT_EQ(FormatSpiralDate(20080315), "08-03-15");
}

TEST(SpiralCalendar, TheTableCoversElevenRowsOfFourColumns) {
  ScopedContext<AppContext> context;
  FontSetting& font = context.Get().Settings().fonts[7];
  font.height = 12;
  font.bold = 0;
  std::strcpy(font.face, "Tahoma");
  context.Get().Settings().colors[0] = plat::RGB(0, 0, 0);
  context.Get().Settings().colors[12] = plat::RGB(0, 0, 255);
  plat::testing::Canvas canvas(300, 200, plat::RGB(9, 9, 9));
  plat::RECT r = DrawSpiralCalendar(context.Get().Settings(), canvas.dc, 10, 20, 20080315);
  // Columns of 12 x 4 + 5 pixels, rows of 13.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 10 + 4 * 53 - 2);
  EXPECT_EQ(r.bottom, 20 + 11 * 13);
  EXPECT_EQ(canvas.Pixel(10, 100), plat::RGB(0, 0, 255)) << "the frame";
  EXPECT_EQ(canvas.Pixel(r.right, 100), plat::RGB(9, 9, 9));
}

}  // namespace
}  // namespace zenterm
