/*
 * Pins down the value axis in two stages: the marks AxisMarks works out from a range, a base and a
 * mode, and the pixels DrawAxisLabels makes of them. The tests of marks mostly go through Texts
 * and compare wording and order at once; the drawing tests read pixels back from the fixture's
 * bitmap. Much of the arithmetic rests on the 17 rows of header strip at the top of the pane,
 * which carry no values.
 */
#include "analysis/formula/paint/axis_labels.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "analysis/formula/paint/tests/paint_fixture.h"
#include "platform/gdi_handles.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using namespace zenterm::testing;
using plat::RECT;
using plat::RGB;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The texts (UTF-8) of the marks of a pane 400 rows high (383 below the header strip).
std::vector<std::string> Texts(const CZkIndex& index, double min, double max, double base = 0,
                               std::int32_t mode = IndexAxisValues, bool reversed = false) {
  std::vector<std::string> texts;
  // Blank settings are enough, as only the texts are looked at.
  for (const AxisMark& m : AxisMarks(UtilSettings{}, index, RECT{0, 0, 200, 400}, min, max, base, mode, reversed)) {
    texts.push_back(plat::GbkToUtf8(m.text));
  }
  return texts;
}

using Strings = std::vector<std::string>;

// Each test gets a fresh index without reference lines, so the plain scale applies until a test
// adds some.
class AxisLabelsTest : public PaintFixture {
 protected:
  CZkIndex index;
};

// In 0..1000 over 383 rows a step of 200 is about 77 rows, while 100 would be about 38 and so
// under the forty. In -30..50 a step of 10 is about 48 rows.
TEST_F(AxisLabelsTest, PlainScalesStepAtLeastFortyPixelsAndKeepOffTheEdges) {
  struct Case {
    double min;
    double max;
    Strings texts;
  };
  const Case cases[] = {
      // 0 lies on the bottom edge and is left out.
      {0, 1000, {"1000", "800", "600", "400", "200"}},
      {-1000, 0, {"-1000", "-800", "-600", "-400", "-200"}},
      // Across zero: the zero line always, then both sides in the larger side's step.
      {-30, 50, {"0", "10", "20", "30", "40", "-10", "-20"}},
      {0, 30000000, {"3000万", "2500万", "2000万", "1500万", "1000万", "500万"}},
      {0, 300000000, {"3亿", "25000万", "2亿", "15000万", "1亿", "5000万"}},
      {0, 1.5, {"1.5", "1.2", "0.9", "0.6", "0.3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(index, c.min, c.max), c.texts) << c.min << " .. " << c.max;
}

// 万 stands for ten thousand and 亿 for a hundred million. 300000000 ends in eight zeros and reads
// 3亿, whereas 250000000 has only seven and reads 25000万 in the scales above; 12345 has none and
// stays as it is.
TEST_F(AxisLabelsTest, UnitsFollowTheTrailingZerosNotTheSize) {
  const struct {
    double value;
    std::int32_t decimals;
    const char* text;
  } cases[] = {{25000000, 0, "2500万"}, {300000000, 0, "3亿"}, {12345, 0, "12345"}, {12340000, 0, "1234万"},
               {80, 2, "80.00"}, {-50000, 0, "-5万"}};
  for (const auto& c : cases) {
    CZkIndex lines;
    // A single reference line gives exactly one mark, which makes it a handy way to format one
    // chosen number.
    ASSERT_TRUE(lines.AddRefLine(c.value, c.decimals));
    EXPECT_EQ(Texts(lines, 0, 1), Strings{c.text}) << c.value;
  }
}

TEST_F(AxisLabelsTest, ReferenceLinesReplaceTheScale) {
  ASSERT_TRUE(index.AddRefLine(20, 0));
  ASSERT_TRUE(index.AddRefLine(80, 0));
  // Both lines lie above the second range, yet their marks are still expected: the list is not cut
  // to the range.
  for (auto [min, max] : {std::pair{0.0, 100.0}, std::pair{-500.0, 5.0}}) {
    const std::vector<AxisMark> marks = AxisMarks(Context().Settings(), index, RECT{0, 0, 200, 400}, min, max, 0, IndexAxisValues, 0);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].text, "20");
    EXPECT_EQ(marks[1].text, "80");
    EXPECT_EQ(marks[0].color, kMarked);
  }
  // The percent scale has no reference lines.
  EXPECT_EQ(Texts(index, 0, 100, 50, IndexAxisPercent), (Strings{"0%", "40%", "80%", "-40%", "-80%"}));
}

// With base 100 the range 90..120 has 30 units on 383 rows, so a step of 6 percent is about 77
// rows. The marks run up from the base first and then down; -12% would be 88, outside the range.
TEST_F(AxisLabelsTest, PercentScalesCountFromTheBase) {
  EXPECT_EQ(Texts(index, 90, 120, 100, IndexAxisPercent), (Strings{"0%", "6%", "12%", "18%", "-6%"}));
  // Labels above the base keep 20 pixels from the edge they near: the top, or the bottom when
  // the pane is reversed.
  EXPECT_EQ(Texts(index, 90, 119, 100, IndexAxisPercent), (Strings{"0%", "6%", "12%", "18%", "-6%"}));
  // 18% is 118, one unit of 29 or about 13 rows from the end of the range. Upright, the header
  // strip adds its 17 rows and the label is some 30 below the pane's top; reversed, only the 13
  // rows to the bottom remain and it is dropped.
  EXPECT_EQ(Texts(index, 90, 119, 100, IndexAxisPercent, true), (Strings{"0%", "6%", "12%", "-6%"}));
  const std::vector<AxisMark> marks = AxisMarks(Context().Settings(), index, RECT{0, 0, 200, 400}, 90, 120, 100, IndexAxisPercent, 0);
  // The base line comes first and alone has the marked colour.
  EXPECT_EQ(marks[0].color, kMarked);
  EXPECT_EQ(marks[1].color, kGrid);
}

// Ranges without a usable step must still come to an end, and with a bounded list.
TEST_F(AxisLabelsTest, DegenerateScalesEndAndDrawLittle) {
  // A base that is not positive has no percentages: the base line alone.
  EXPECT_EQ(Texts(index, -10, 10, 0, IndexAxisPercent), Strings{"0%"});
  EXPECT_EQ(Texts(index, -10, 10, -5, IndexAxisPercent), Strings{"0%"});
  EXPECT_TRUE(Texts(index, -10, 10, kNaN, IndexAxisPercent).empty());
  // Covers an empty range, a reversed one, bounds that are no number, a span that overflows to
  // infinity (-1e308 to 1e308) and spans close to the smallest doubles.
  const struct {
    double min;
    double max;
  } ranges[] = {{5, 5},         {6, 5},          {kNaN, 1},          {0, kNaN},
                {-1e308, 1e308}, {1e300, 1.0000001e300}, {0, 1e-320}, {-1e-300, 1e-300}};
  for (const auto& r : ranges) {
    for (std::int32_t mode : {IndexAxisValues, IndexAxisPercent}) {
      const auto marks = AxisMarks(Context().Settings(), index, RECT{0, 0, 200, 400}, r.min, r.max, r.min, mode, 0);
      // The exact marks are left open here; the limit is one for each row of the pane.
      EXPECT_LE(marks.size(), 400u) << r.min << " .. " << r.max;
    }
  }
  // 17 rows are all header strip, so no row is left for a scale.
  EXPECT_TRUE(AxisMarks(Context().Settings(), index, RECT{0, 0, 200, 17}, 0, 100, 0, IndexAxisValues, 0).empty());
  // Mode 2 gives no marks, even with a range and height that suit the plain scale.
  EXPECT_TRUE(AxisMarks(Context().Settings(), index, RECT{0, 0, 200, 400}, 0, 100, 0, 2, 0).empty());
}

TEST_F(AxisLabelsTest, DottedGridLinesAndTextsInTheStrip) {
  // 117 rows less the header strip leave 100 for the values, so with -50..50 zero falls on row 17
  // + 50 = 67.
  const RECT pane{0, 0, 160, 117};
  for (bool right : {false, true}) {
    // Resize to the same size keeps the bitmap, so without the release the second pass would still
    // find the first one's text.
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    const RECT axis{160, 0, 240, 117};
    DrawAxisLabels(Context().Settings(), index, dib, pane, axis, -50, 50, 0, IndexAxisValues, right, 0);
    // The zero line on row 67: odd columns from 1 on.
    EXPECT_EQ(At(1, 67), kMarked);
    EXPECT_EQ(At(2, 67), kBackground);
    EXPECT_EQ(At(159, 67), kMarked);
    EXPECT_EQ(At(160, 67), kBackground);
    // "0" centred on the row, 4 pixels inside the strip's left or right edge.
    const RECT nearLeft{164, 55, 200, 80};
    const RECT nearRight{200, 55, 236, 80};
    // The two boxes swap roles with the side: one has to hold text, the other none.
    EXPECT_GT(Count(right ? nearRight : nearLeft, kText), 0) << right;
    EXPECT_EQ(Count(right ? nearLeft : nearRight, kText), 0) << right;
  }
}

// The caller's font and text colour have to be selected again afterwards, and no GDI object may be
// left behind.
TEST_F(AxisLabelsTest, LeavesFontAndTextColourAndDrawsNothingWithoutHeight) {
  const plat::HDC dc = dib.Dc();
  plat::GdiHandle<plat::HFONT> font(plat::CreateFont(-11, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial"));
  plat::SelectObject(dc, font.get());
  plat::SetTextColor(dc, RGB(1, 2, 3));
  const plat::DWORD objects = plat::GdiObjectCount();
  DrawAxisLabels(Context().Settings(), index, dib, RECT{0, 0, 160, 117}, RECT{160, 0, 240, 117}, 0, 1000, 0, IndexAxisValues, 0, 0);
  EXPECT_EQ(plat::GdiObjectCount(), objects);
  EXPECT_EQ(plat::GetCurrentObject(dc, plat::OBJ_FONT), font.get());
  EXPECT_EQ(plat::GetTextColor(dc), RGB(1, 2, 3));

  // Starts again from an empty bitmap, so that any pixel found below would come from the pane
  // without height.
  dib.Release();
  ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
  DrawAxisLabels(Context().Settings(), index, dib, RECT{0, 0, 160, 17}, RECT{160, 0, 240, 17}, 0, 1000, 0, IndexAxisValues, 0, 0);
  EXPECT_EQ(CountNot(RECT{0, 0, 240, 200}, kBackground), 0);
}

// Columns -5 to 50 are cut to the ten of the bitmap, which leaves 1, 3, 5, 7 and 9; the count of
// five at the end proves that none is missing.
TEST(DrawDottedHLine, SetsOddColumnsInsideTheBitmapOnly) {
  EDibBitmap dib;
  ASSERT_TRUE(dib.Resize(nullptr, 10, 4));
  DrawDottedHLine(dib, -5, 50, 1, RGB(9, 8, 7));
  DrawDottedHLine(dib, 0, 10, 7, RGB(9, 8, 7));   // below the bitmap
  int set = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) {
      int r = 0, g = 0, b = 0;
      ReadDibPixel(dib, x, y, r, g, b);
      const bool on = RGB(r, g, b) == RGB(9, 8, 7);
      set += on;
      if (on) {
        EXPECT_EQ(y, 1);
        EXPECT_EQ(x % 2, 1);
      }
    }
  }
  EXPECT_EQ(set, 5);
}

}  // namespace
}  // namespace zenterm
