/*
 * Checks the drawing tool factory and the straight-line tools. The factory is asked for each code
 * from 0 to 31; the other tests build a line on the fixture's pane and compare its derived points,
 * its HitTest answers and what it paints. HitTest gives an anchor's index, kLineBodyHit for the
 * body or -1 for a miss. Expected positions follow from 10 pixels a slot and 2 pixels a value
 * unit, with value 0 on the bottom edge and 100 on the top.
 */
#include "analysis/charts/draw_tool.h"

#include <set>

#include "analysis/charts/tests/line_fixture.h"

namespace zenterm {
namespace {

using plat::testing::DifferingPixels;
using testing::Centre;
using testing::kPane;
using testing::kWhite;
using testing::Row;

class DrawToolTest : public testing::LineFixture {};


TEST(DrawToolFactory, MakesALineForEveryDrawingToolAndNoneForTheCommands) {
  const UtilSettings theme{};
  struct Counts {
    unsigned code;
    int anchors, points;
  };
  // Codes for which the factory must return null. The loop stops at 31, so 1000 is asked for
  // separately as a code beyond the table.
  const std::set<unsigned> none = {0, 18, 19, 28, 30, 31, 1000};
  const Counts counts[] = {{1, 2, 3},  {3, 2, 6},  {5, 2, 14}, {6, 2, 10}, {9, 2, 18}, {10, 1, 0},
                           {13, 2, 6}, {14, 2, 9}, {15, 1, 0}, {24, 1, 0}, {29, 2, 22}};
  for (unsigned code = 0; code <= 31; ++code) {
    auto line = CreateDrawTool(code, theme);
    // Compares both ways: a line for a code in the set fails, and so does a missing line for a
    // code outside it.
    ASSERT_EQ(line == nullptr, none.count(code) == 1) << code;
    if (!line) continue;
    EXPECT_EQ(line->Type, code);
    EXPECT_EQ(line->State, 0);
    // Tools that work from their anchor alone have no point array, so code that reads Points must
    // look at PointCount first.
    EXPECT_EQ(line->Points == nullptr, line->PointCount == 0) << code;
  }
  EXPECT_EQ(CreateDrawTool(1000, theme), nullptr);
  for (const Counts& c : counts) {
    auto line = CreateDrawTool(c.code, theme);
    EXPECT_EQ(line->AnchorCount, c.anchors) << c.code;
    EXPECT_EQ(line->PointCount, c.points) << c.code;
  }
  EXPECT_EQ(CreateDrawTool(1, theme)->Points[2].x, -1) << "reserved";
  // A hint exists for code 28 although the factory makes no line for it.
  EXPECT_STREQ(DrawToolHint(28), "螺历");
  EXPECT_STREQ(DrawToolHint(29), "复杂百分比");
}

TEST_F(DrawToolTest, OnePointLinesAreHitAtTheirDistances) {
  struct Case {
    unsigned tool;
    plat::POINT p;
    // The anchor is tried before the body: a point 3 pixels off on both axes answers 0, while the
    // body of the level line reaches only 2 pixels.
    int hit;
  } cases[] = {
      {24, {Centre(15), Row(50) - 2}, kLineBodyHit},
      {24, {Centre(15), Row(50) + 2}, kLineBodyHit},
      {24, {Centre(15), Row(50) - 3}, -1},
      {24, {Centre(3) + 3, Row(50) + 3}, 0},   // the anchor, within 3 pixels on both axes
      {25, {Centre(3) + 2, Row(90)}, kLineBodyHit},
      {25, {Centre(3) - 3, Row(90)}, -1},
      {26, {Centre(3) + 50, Row(50) - 50}, kLineBodyHit},
      {26, {Centre(3) + 50, Row(50) + 50}, -1},
      {27, {Centre(3) + 50, Row(50) + 50}, kLineBodyHit},
  };
  for (const Case& c : cases) {
    auto line = Line(c.tool, 3, 50);
    EXPECT_EQ(line->HitTest(c.p), c.hit) << "tool " << c.tool << " at " << c.p.x << "," << c.p.y;
  }
}

TEST_F(DrawToolTest, ATwoPointLineSpansThePane) {
  struct Case {
    int slot0;
    double v0;
    int slot1;
    double v1;
    plat::POINT e0, e1;
  } cases[] = {
      {3, 50, 8, 50, {kPane.left, Row(50)}, {kPane.right, Row(50)}},
      {3, 20, 3, 80, {Centre(3), kPane.top}, {Centre(3), kPane.bottom}},
      // Rising one row per column: it enters through the bottom edge and leaves through the top.
      {2, 10, 4, 20, {Centre(2) - 20, kPane.bottom}, {Centre(4) + 160, kPane.top}},
  };
  // Points 0 and 1 are the ends on the pane's edges, not the clicks. In the last case value 10 is
  // 20 pixels above the bottom and value 20 is 160 below the top, and at one row a column these
  // are also the horizontal distances.
  for (const Case& c : cases) {
    auto line = Line(1, c.slot0, c.v0, c.slot1, c.v1);
    EXPECT_EQ(line->Points[0].x, c.e0.x);
    EXPECT_EQ(line->Points[0].y, c.e0.y);
    EXPECT_EQ(line->Points[1].x, c.e1.x);
    EXPECT_EQ(line->Points[1].y, c.e1.y);
  }
}

TEST_F(DrawToolTest, SegmentsOutsideThePaneAreNotPainted) {
  auto line = Line(2, 3, 50, 6, 60);
  struct Case {
    LinePoint a, b;
    bool painted;
  } cases[] = {
      {{kPane.left - 5, 60}, {kPane.left - 5, 90}, false},   // left of the pane in one column
      {{50, kPane.top - 4}, {90, kPane.top - 4}, false},     // level, above the pane
      {{kPane.left - 20, 100}, {60, 100}, true},             // level, reaching into the pane
  };
  for (const Case& c : cases) {
    // The anchors are overwritten directly, so DerivePoints has to judge pixel positions that no
    // slot or value would give.
    line->Anchors[0] = c.a;
    line->Anchors[1] = c.b;
    EXPECT_EQ(line->DerivePoints(true), c.painted) << c.a.x << "," << c.a.y;
  }
  // Still the last case, whose left anchor lay 20 pixels outside and is cut back to the edge.
  EXPECT_EQ(line->Points[0].x, kPane.left);
}

TEST_F(DrawToolTest, LevelLinesStandAtTheirFractions) {
  // Percentage: 0 % at the first click, 100 % at the second, 25 % steps between.
  auto percent = Line(kToolPercent, 2, 80, 6, 0);
  // From 80 down to 0 are 160 pixels, so a quarter is 40. Level k keeps its left end in Points[2k]
  // and its right end in Points[2k + 1].
  const int expected[] = {Row(80), Row(80) + 40, Row(80) + 80, Row(80) + 120, Row(0)};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(percent->Points[2 * k].y, expected[k]) << k;
    EXPECT_EQ(percent->Points[2 * k].x, kPane.left);
    EXPECT_EQ(percent->Points[2 * k + 1].x, kPane.right);
  }
  // The 25 % level: 80 - 0.25 * 80 = 60.
  EXPECT_FLOAT_EQ(percent->Points[2].price, 60);
  // Golden section: 161.8 % and 261.8 % continue beyond the first click (anchor 1).
  auto golden = Line(kToolGolden, 6, 20, 2, 40);
  int y0 = Row(20), y1 = Row(40);
  EXPECT_EQ(golden->Points[2].y, y1);
  // y1 - y0 is -40, so 38.2 % lies 15.28 pixels above y0 and 161.8 % lies 64.72 above it. The sum
  // is cut to an integer after the addition; rounding the offset first could differ by a pixel.
  EXPECT_EQ(golden->Points[4].y, static_cast<int>(y0 + (y1 - y0) * 0.382f));
  EXPECT_EQ(golden->Points[10].y, static_cast<int>(y0 + (y1 - y0) * 1.618f));
  EXPECT_LT(golden->Points[10].y, y1);
  EXPECT_LT(golden->Points[12].y, golden->Points[10].y);
}

TEST_F(DrawToolTest, APercentageLevelOnTheBottomEdgeIsNotDrawnButAGoldenOneIs) {
  for (auto [tool, drawn] : {std::pair{kToolPercent, false}, {kToolGolden, true}}) {
    // A fresh canvas for each tool, so that the probed pixel can't come from the line before.
    plat::testing::Canvas fresh(420, 240);
    // The level on the bottom edge is the percentage's 100 % and the golden section's 0 %.
    auto line = tool == kToolPercent ? Line(tool, 2, 60, 6, 0) : Line(tool, 6, 0, 2, 30);
    line->Layout(fresh.dc, 0);
    EXPECT_EQ(fresh.Pixel(200, kPane.bottom) != kWhite, drawn) << tool;
  }
}

TEST_F(DrawToolTest, AGannFanRunsFromAAndThroughB) {
  auto fan = Line(kToolGann, 2, 20, 6, 40);
  int x0 = Centre(2), y0 = Row(20), x1 = Centre(6), y1 = Row(40);
  // The ray through B rises to the top edge.
  EXPECT_EQ(fan->Points[8].x, x0);
  // B is 40 pixels right of A and 40 above it, and the top edge is 160 above A, so this ray ends
  // 160 pixels right of A.
  EXPECT_EQ(fan->Points[9].x, x0 + (x1 - x0) * (kPane.top - y0) / (y1 - y0));
  EXPECT_EQ(fan->Points[9].y, kPane.top);
  // The flattest ray (through x1, y0 + (y1 - y0) / 5) ends on the right edge.
  EXPECT_EQ(fan->Points[11].x, kPane.right);
  EXPECT_EQ(fan->HitTest({(x0 + fan->Points[9].x) / 2, (y0 + kPane.top) / 2}), kLineBodyHit);
}

TEST_F(DrawToolTest, FansDrawnRightToLeftPaintNothingAndAreHitOnlyAtTheirAnchors) {
  for (unsigned tool : {kToolGann, kToolSpeedResist}) {
    plat::testing::Canvas fresh(420, 240);
    QImage before = fresh.Image();
    // B lies left of A. The second probe is the middle between the anchors, where a fan drawn left
    // to right would have its ray through B.
    auto line = Line(tool, 8, 20, 3, 60);
    line->Layout(fresh.dc, 0);
    EXPECT_EQ(DifferingPixels(before, fresh.Image()), 0) << tool;
    EXPECT_EQ(line->HitTest({Centre(8), Row(20)}), 0);
    EXPECT_EQ(line->HitTest({(Centre(8) + Centre(3)) / 2, Row(40)}), -1);
  }
}

TEST_F(DrawToolTest, ParallelLinesAndRectanglesAreHitOnTheirSides) {
  auto parallel = Line(kToolParallel, 3, 40, 8, 50);
  int delta = Row(50) - Row(40);
  // Negative, since y grows downwards: B's height above A, 20 pixels, is the shift between the
  // outer pair of points and the first.
  EXPECT_EQ(parallel->Points[4].y - parallel->Points[0].y, delta);
  for (int j : {0, 2, 4}) {
    const LinePoint &a = parallel->Points[j], &b = parallel->Points[j + 1];
    EXPECT_EQ(parallel->HitTest({(a.x + b.x) / 2, (a.y + b.y) / 2}), kLineBodyHit) << j;
  }
  // Half-way between two of the lines.
  const LinePoint &a = parallel->Points[0], &b = parallel->Points[1];
  // Ten pixels from either line, beyond the reach of a body hit.
  EXPECT_EQ(parallel->HitTest({(a.x + b.x) / 2, (a.y + b.y) / 2 + delta / 2}), -1);
  auto rect = Line(kToolRectangle, 3, 40, 8, 70);
  // Point 1 is the corner that takes its x from B and its y from A.
  EXPECT_EQ(rect->Points[1].x, Centre(8));
  EXPECT_EQ(rect->Points[1].y, Row(40));
  EXPECT_EQ(rect->HitTest({Centre(5), Row(70) + 2}), kLineBodyHit);
  EXPECT_EQ(rect->HitTest({Centre(5), Row(55)}), -1);
}

}  // namespace
}  // namespace zenterm
