#include "analysis/charts/line_context.h"

#include "analysis/charts/tests/line_fixture.h"

namespace zenterm {
namespace {

using testing::BarTime;
using testing::Centre;
using testing::kPane;
using testing::Row;

class LineContextTest : public testing::LineFixture {};

TEST_F(LineContextTest, TimesMapToTheirBarSlotCentres) {
  struct Case {
    PackedTime time;
    int x;
  } cases[] = {
      {BarTime(0), Centre(0)},
      {BarTime(7), Centre(7)},
      {MakePackedTime(2008, 3, 8, 10, 30), Centre(7)},   // between two bars: the earlier one
      {MakePackedTime(2008, 2, 20), Centre(-1)},         // before the first bar: slot -1
      {MakePackedTime(2009, 1, 1), Centre(19)},          // after the last bar: the last one
  };
  for (const Case& c : cases) {
    LinePoint p;
    p.time = c.time;
    p.price = 50;
    EXPECT_TRUE(MapToPixel(p, context));
    EXPECT_EQ(p.x, c.x) << c.time;
  }
  EXPECT_EQ(Centre(-1), 7) << "one pitch left of slot 0";
}

TEST_F(LineContextTest, PricesMapToRowsWithTheRangeEdgesOnTheEdges) {
  for (auto [price, y] : {std::pair{0.0f, 220}, {100.0f, 20}, {50.0f, 120}, {25.3f, Row(25.5)}}) {
    LinePoint p;
    p.time = BarTime(3);
    p.price = price;
    ASSERT_TRUE(MapToPixel(p, context));
    EXPECT_EQ(p.y, y) << price;
  }
}

TEST_F(LineContextTest, AnEmptyChartMapsNothing) {
  CLineContext empty;
  SetLineContext(empty, 0, STKPTR(), nullptr, 0, nullptr, 0, 0, 0, kPane, 0, 100, 6, 4);
  LinePoint p{50, 50, BarTime(1), 10, 1};
  EXPECT_FALSE(MapToPixel(p, empty));
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, -1);
  EXPECT_FALSE(MapFromPixel(p, empty, true));
}

TEST_F(LineContextTest, PixelsMapBackToBarsWithOrWithoutClamp) {
  Fill(context, 5, 10);   // slots 5..14 visible, slot 5 at the left edge
  LinePoint p{kPane.left + 23, Row(40), 0, 0, 0};
  ASSERT_TRUE(MapFromPixel(p, context, false));
  EXPECT_EQ(p.time, BarTime(7));
  EXPECT_FLOAT_EQ(p.price, 40);

  LinePoint beyond{kPane.left + 150, Row(40), 0, 0, 0};
  EXPECT_FALSE(MapFromPixel(beyond, context, false));
  ASSERT_TRUE(MapFromPixel(beyond, context, true));
  EXPECT_EQ(beyond.time, BarTime(14)) << "the last visible bar";
  LinePoint left{kPane.left - 30, Row(40), 0, 0, 0};
  ASSERT_TRUE(MapFromPixel(left, context, true));
  EXPECT_EQ(left.time, BarTime(5));

  CLineContext flat = context;
  flat.MaxValue = flat.MinValue = 10;
  ASSERT_TRUE(MapFromPixel(p, flat, false));
  EXPECT_EQ(p.price, 0) << "an empty value range gives price 0";
}

TEST_F(LineContextTest, AnEndBeyondTheLastVisibleBarSnapsOntoItAlongTheLine) {
  Fill(context, 0, 10);   // the last visible bar is slot 9 at x = 107
  LinePoint reference{Centre(1), Row(20), BarTime(1), 20, 1};
  // The mouse at x = 127, on a line rising one pixel per column from the reference.
  LinePoint end{Centre(11), Row(20) - 100, 0, 0, 0};
  ASSERT_TRUE(MapFromPixelOnLine(end, context, reference));
  EXPECT_EQ(end.time, BarTime(9));
  // At the centre of slot 9 (80 pixels from the reference) the line has risen 80 pixels.
  EXPECT_FLOAT_EQ(end.price, 60);
  ASSERT_TRUE(MapToPixel(end, context));
  EXPECT_EQ(end.x, Centre(9));
}

}  // namespace
}  // namespace zenterm
