/*
 * Checks the curved and repeating drawing tools, the regression tools and the arrows by their
 * geometry. A line is built from slots and values, then examined through its derived points,
 * through HitTest and, once Layout has drawn it, through single pixels of the canvas. In this pane
 * a slot is 10 pixels wide and a value unit 2 pixels high, and y grows downwards, which the
 * expected numbers rely on.
 */
#include <cmath>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/draw_tool_geometry.h"
#include "analysis/charts/tests/line_fixture.h"

namespace zenterm {
namespace {

using plat::testing::DifferingPixels;
using testing::Centre;
using testing::kPane;
using testing::kRed;
using testing::kWhite;
using testing::Row;


class CurveToolTest : public testing::LineFixture {
 protected:
  // Sets one slot's prices before a line is built; the regression tools derive their points from
  // these bars.
  void Bar(int slot, std::uint32_t close, std::uint32_t high, std::uint32_t low) {
    bars[slot].close = close;
    bars[slot].high = high;
    bars[slot].low = low;
  }
};

// The 1 stands once in the sequence, so no two cycle lines share a slot.
TEST(FibonacciCycle, OffsetsAreTheFibonacciNumbersWithOneOne) {
  const long long expected[] = {0, 1, 2, 3, 5, 8, 13, 21, 34};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(FibonacciOffset(k), expected[k]) << k;
}

// From slot 2 the offsets 0, 1, 2, 3, 5, 8 and 13 give slots 2, 3, 4, 5, 7, 10 and 15; the slots
// of the second loop fall between them.
TEST_F(CurveToolTest, FibonacciCycleLinesStandOnTheirSlots) {
  auto line = Line(kToolFibCycle, 2, 50);
  line->Layout(canvas.dc, 0);
  int mid = Row(50) + 30;
  for (int slot : {2, 3, 4, 5, 7, 10, 15}) {
    EXPECT_EQ(line->HitTest({Centre(slot), mid}), kLineBodyHit) << slot;
    EXPECT_EQ(canvas.Pixel(Centre(slot), mid + (slot == 2 ? 0 : 1)) != kWhite, true) << slot;
  }
  for (int slot : {6, 8, 9, 11, 16}) {
    EXPECT_EQ(line->HitTest({Centre(slot), mid}), -1) << slot;
    EXPECT_EQ(canvas.Pixel(Centre(slot), mid), kWhite) << slot;
  }
}

// Offsets 3, 5 and 8 would reach slots 5, 7 and 10, yet an anchor left of the first visible bar
// drops the whole tool.
TEST_F(CurveToolTest, AFibonacciCycleLeftOfTheVisibleBarsDrawsNothing) {
  auto line = Line(kToolFibCycle, 2, 50);
  Fill(line->Context, 5, 10);
  QImage before = canvas.Image();
  line->Layout(canvas.dc, 0);
  EXPECT_EQ(DifferingPixels(before, canvas.Image()), 0);
}

// The anchors are 3 slots apart, so the lines go on at 5, 8, 11 and further. Two anchors in one
// slot leave a distance of 0, which gives a single line instead of a repetition.
TEST_F(CurveToolTest, CycleLinesRepeatTheAnchorsDistance) {
  auto line = Line(kToolCycle, 2, 50, 5, 50);
  for (int slot : {2, 5, 8, 11, 14, 17}) EXPECT_EQ(line->HitTest({Centre(slot), Row(20)}), kLineBodyHit) << slot;
  EXPECT_EQ(line->HitTest({Centre(4), Row(20)}), -1);
  auto single = Line(kToolCycle, 6, 30, 6, 70);
  single->Layout(canvas.dc, 0);
  EXPECT_EQ(single->HitTest({Centre(6) + 2, Row(90)}), kLineBodyHit);
  EXPECT_EQ(single->HitTest({Centre(12), Row(90)}), -1);
  EXPECT_EQ(canvas.Pixel(Centre(6), Row(90)), kRed) << "one solid line";
}

TEST_F(CurveToolTest, ASineReachesOnePixelShortOfBAndStandsUpInAsColumn) {
  auto line = Line(kToolSine, 3, 50, 7, 30);   // B below A
  line->Layout(canvas.dc, 0);
  int x1 = Centre(7), y1 = Row(30);
  EXPECT_EQ(canvas.Pixel(x1, y1 - 1), kRed);
  EXPECT_EQ(canvas.Pixel(x1, y1), kWhite);
  // B is 40 pixels below A, so the probe lies 30 below A at half the width, near the 40 * sin 45°
  // = 28 of a quarter wave.
  EXPECT_EQ(line->HitTest({Centre(5), Row(50) + 3 * (y1 - Row(50)) / 4}), kLineBodyHit);
  EXPECT_EQ(line->HitTest({Centre(5), y1 + 5}), -1) << "beyond the amplitude";

  // B 20 rows below A in its column: a segment 20 rows either side of A (B's side is its anchor).
  auto vertical = Line(kToolSine, 4, 50, 4, 40);
  EXPECT_EQ(vertical->HitTest({Centre(4) + 2, Row(50) - 19}), kLineBodyHit);
  EXPECT_EQ(vertical->HitTest({Centre(4) + 2, Row(50) - 10}), kLineBodyHit);
  EXPECT_EQ(vertical->HitTest({Centre(4), Row(50) - 21}), -1);
}

TEST_F(CurveToolTest, AnArcToTheLowerRightHasBAsItsLowestPoint) {
  auto line = Line(kToolArc, 3, 60, 6, 40);
  // Here a is 3 slots or 30 pixels and b is 20 units or 40 pixels down, so the arc returns to A's
  // height 60 pixels to the right.
  int x0 = Centre(3), y0 = Row(60), a = Centre(6) - x0, b = Row(40) - y0;
  line->Layout(canvas.dc, 0);
  EXPECT_EQ(canvas.Pixel(x0 + a, y0 + b), kRed);
  EXPECT_EQ(canvas.Pixel(x0 + a, y0 + b + 1), kWhite);
  EXPECT_EQ(line->HitTest({x0 + 2 * a, y0 + 1}), kLineBodyHit) << "the far end, 2a right of A";
  EXPECT_EQ(line->HitTest({x0 + a, y0 + b + 5}), -1);
  EXPECT_EQ(line->HitTest({x0 + a, y0 + b / 2}), -1);
}

TEST_F(CurveToolTest, ARegressionBandFitsTheClosesRightOfItsFirstAnchor) {
  Bar(2, 99, 99, 99);   // the first anchor's own bar is left out of the fit
  Bar(3, 40, 45, 35);
  Bar(4, 60, 70, 55);
  auto band = Line(kToolRegressionBand, 2, 10, 4, 10);
  const LinePoint* p = band->Points;
  // Closes 40 and 60 at u = 1 and 2: slope 20 a slot (40 pixels), 20 (40 pixels) at u = 0.
  EXPECT_EQ(p[4].x, Centre(2));
  EXPECT_EQ(p[4].y, Row(20));
  EXPECT_EQ(p[5].x, Centre(4));
  EXPECT_EQ(p[5].y, Row(60));
  EXPECT_EQ(band->Anchors[0].y, p[4].y) << "the anchors move onto the fitted line";
  EXPECT_EQ(band->Anchors[1].y, p[5].y);
  // Parallels through the highest high (70 at slot 4) and the lowest low (35 at slot 3).
  EXPECT_EQ(p[0].y, Row(30));
  // The high of 70 is 10 above the fitted 60, which lifts the line to 30 and 70; the low of 35 is
  // 5 below the fitted 40, which lowers it to 15 and 55.
  EXPECT_EQ(p[1].y, Row(70));
  EXPECT_EQ(p[2].y, Row(15));
  EXPECT_EQ(p[3].y, Row(55));
  EXPECT_EQ(band->HitTest({Centre(3), Row(40) + 1}), kLineBodyHit);

  auto channel = Line(kToolRegressionChannel, 2, 10, 4, 10);
  // The regression line's extension climbs 4 rows a column and stops on the top edge.
  EXPECT_EQ(channel->Points[7].y, kPane.top);
  // From value 20 to the top edge are 160 pixels; at 4 rows a column that is 40 pixels, or four
  // slots, right of slot 2.
  EXPECT_EQ(channel->Points[7].x, Centre(2) + (Row(20) - kPane.top) / 4);
}

TEST_F(CurveToolTest, ArrowsAreDrawnOnlyInsideThePaneButHitInTheirBox) {
  Context().Settings().colors[2] = plat::RGB(0, 160, 0);   // COLOR03: arrows pointing up
  auto up = Line(kToolUpArrow, 5, 50);
  int x = up->Anchors[0].x, y = up->Anchors[0].y;
  up->Layout(canvas.dc, 0);
  EXPECT_EQ(canvas.Pixel(x, y - 9), plat::RGB(0, 160, 0)) << "the tip, drawn plainly in its own colour";
  // The box runs from -4 to 3 across and from -9 to 2 down, both ends included. A hit answers 0,
  // the index of the arrow's one anchor, not a body hit.
  struct Case {
    int dx, dy, hit;
  } cases[] = {{0, 0, 0}, {-4, -9, 0}, {3, 2, 0}, {4, 0, -1}, {0, 3, -1}, {0, -10, -1}};
  for (const Case& c : cases) EXPECT_EQ(up->HitTest({x + c.dx, y + c.dy}), c.hit) << c.dx << "," << c.dy;

  plat::testing::Canvas fresh(420, 240);
  QImage before = fresh.Image();
  // The anchor is moved by hand and painted directly. The tip is 9 pixels above the anchor, so top
  // + 8 puts it at top - 1, while the box can still be hit.
  up->Anchors[0].y = kPane.top + 8;   // the tip one pixel above the pane
  up->Paint(fresh.dc, 0);
  EXPECT_EQ(DifferingPixels(before, fresh.Image()), 0);
  EXPECT_EQ(up->HitTest({x, kPane.top + 8}), 0);
}

}  // namespace
}  // namespace zenterm
