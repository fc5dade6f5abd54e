/*
 * Checks how a pane maps bar slots to pixel columns and values to pixel rows, and how it finds the
 * bar that belongs to a slot. Most tests start from the geometry built by Pane() and change just
 * the fields they need, so the expected pixels can be worked out by hand. Bar lookup is tested
 * slot by slot and through a table made once for the visible window, and both ways must agree. The
 * last test covers the bounds checks on an indicator's result buffers.
 */
#include "analysis/formula/pane_geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "analysis/formula/tests/index_builders.h"

namespace zenterm {
namespace {

using testing::AddDraw;
using testing::AddOutput;
using testing::Days;

PaneGeometry Pane(double min, double max, bool reversed = false) {
  PaneGeometry g;
  g.rect = plat::RECT{10, 100, 210, 217};   // plot rows 117 .. 217, 100 high
  g.first = 4;
  g.visible = 20;
  // Slots are 5.5 + 2.5 = 8 pixels apart, and the gap lies to the left of its bar.
  g.barWidth = 5.5;
  g.barGap = 2.5;
  g.min = min;
  g.max = max;
  g.reversed = reversed;
  return g;
}

TEST(PaneGeometry, SlotsRunFromTheFirstVisiblePosition) {
  const PaneGeometry g = Pane(0, 100);
  EXPECT_EQ(g.SlotLeft(4), 12);     // 10 + trunc(2.5)
  EXPECT_EQ(g.SlotRight(4), 17);    // + trunc(5.5)
  EXPECT_EQ(g.SlotCentre(4), 15);   // 10 + trunc(2.5 + 2.75)
  EXPECT_EQ(g.SlotLeft(6), 28);     // 10 + trunc(16 + 2.5)
  EXPECT_EQ(g.SlotCentre(6), 31);
  EXPECT_EQ(g.SlotLeft(3), 5);      // left of the window: left of the pane (10 + trunc(-5.5))
  // Positions may be fractional: 0.5 * 8 + 2.5 + 2.75 = 9.25, cut to 9.
  EXPECT_EQ(g.SlotCentre(4.5), 19);
}

TEST(PaneGeometry, RowsCountFromTheBottomOrBelowTheHeaderWhenReversed) {
  const struct {
    double value;
    bool reversed;
    int row;
  } cases[] = {{0, false, 217}, {100, false, 117}, {49.9, false, 168}, {-1, false, 218},
               {0, true, 117},  {100, true, 217},  {49.9, true, 166}};
  // One unit is one row here, and the distance is cut to whole rows before it is applied: 49.9
  // gives 49, so 217 - 49 = 168 upright and 117 + 49 = 166 reversed. Values outside the scale are
  // not pulled back to the pane, as -1 on row 218 shows.
  for (const auto& c : cases) EXPECT_EQ(Pane(0, 100, c.reversed).Row(c.value), c.row) << c.value << c.reversed;
  EXPECT_EQ(ValueToY(2, 10, 1, plat::RECT{0, 0, 10, 50}, false), 40);
}

TEST(PaneGeometry, FarValuesStayInIntRangeAndNoNumberHasNoRow) {
  const PaneGeometry g = Pane(0, 100);
  // Converting a double beyond the int range is undefined in C++, so the distance is capped at 1
  // << 20 rows.
  EXPECT_EQ(g.Row(1e300), 217 - (1 << 20));
  EXPECT_EQ(g.Row(-1e300), 217 + (1 << 20));
  int row = 5;
  EXPECT_FALSE(g.RowOf(std::numeric_limits<double>::quiet_NaN(), row));
  EXPECT_FALSE(g.RowOf(std::numeric_limits<double>::infinity(), row));
  // A refused value leaves the caller's row untouched.
  EXPECT_EQ(row, 5);
  EXPECT_EQ(ClampToPixel(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(ClampToPixel(-2.9), -2);
}

TEST(PaneGeometry, OnlyAPositiveFiniteScalePlacesValues) {
  EXPECT_TRUE(Pane(0, 100).CanPlace());
  EXPECT_FALSE(Pane(5, 5).CanPlace());
  EXPECT_FALSE(Pane(6, 5).CanPlace());
  EXPECT_FALSE(Pane(0, std::numeric_limits<double>::quiet_NaN()).CanPlace());
  PaneGeometry flat = Pane(0, 100);
  // The bottom now meets the end of the header, which leaves no rows to plot in.
  flat.rect.bottom = flat.rect.top + kPaneHeaderHeight;
  EXPECT_FALSE(flat.CanPlace());
}

TEST(PaneGeometry, ASlotShowsTheEvaluatedBarOfExactlyItsTime) {
  const std::vector<PackedTime> times = Days(10);
  const std::vector<BarRecord> bars = testing::BarsAtSlots(times, {1, 2, 5, 7});
  CZkIndex index;
  index.BarsEvaluated = 3;
  PaneGeometry g = Pane(0, 1);
  g.times = times.data();
  g.slotCount = 10;
  g.bars = bars.data();
  g.barCount = 4;
  // With BarsEvaluated at 3, bars 0 to 2 count. Slot 7 holds bar 3 and so gives -1, like an empty
  // slot.
  const int expected[] = {-1, 0, 1, -1, -1, 2, -1, -1 /* not evaluated yet */, -1, -1};
  for (std::uint32_t s = 0; s < 10; ++s) EXPECT_EQ(g.BarOfSlot(index, s), expected[s]) << s;
  EXPECT_EQ(g.BarOfSlot(index, 10), -1);
}

// The bars of a window looked up once, in one walk, are those each slot finds on its own: with
// empty slots, bars sharing a time, and windows at the start, inside and past the end of the axis.
TEST(PaneGeometry, AWindowsBarsLookedUpOnceAreTheOnesEachSlotFinds) {
  const std::vector<PackedTime> times = Days(10);
  const std::vector<std::vector<std::uint32_t>> barSlots = {{1, 2, 5, 7}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                            {0, 1, 2, 3, 3, 4, 5, 6, 8, 9}, {9}, {}};
  for (const auto& slots : barSlots) {
    std::vector<BarRecord> bars;
    for (const std::uint32_t slot : slots) bars.push_back(testing::BarAt(times[slot], 1000, 1000, 1000, 1000));
    CZkIndex index;
    index.BarsEvaluated = static_cast<std::uint32_t>(bars.size());
    for (const std::uint32_t first : {0u, 3u, 8u, 10u}) {
      SCOPED_TRACE(::testing::Message() << slots.size() << " bars, first slot " << first);
      PaneGeometry g = Pane(0, 1);
      g.first = first;
      g.visible = 6;
      g.times = times.data();
      g.slotCount = 10;
      g.bars = bars.data();
      g.barCount = static_cast<std::uint32_t>(bars.size());
      const std::vector<int> table = LookUpWindowBars(g);
      // Nothing to look up without bars, or past the axis.
      ASSERT_EQ(table.size(), first < 10 && !bars.empty() ? g.WindowEnd() - first : 0);
      // The table starts at the window's first slot. FindSlotBar takes no indicator, so neither
      // side depends on BarsEvaluated here.
      for (std::uint32_t s = first; s < first + table.size(); ++s) EXPECT_EQ(table[s - first], g.FindSlotBar(s)) << s;
      PaneGeometry looked = g;
      UseWindowBars(looked, table);
      // Slots on both sides of the window are compared too: a slot the table does not cover must
      // still give the same answer as without it.
      for (std::uint32_t s = 0; s <= 10; ++s) EXPECT_EQ(looked.BarOfSlot(index, s), g.BarOfSlot(index, s)) << s;
    }
  }
}

TEST(PaneGeometry, ResultsAreReadOnlyInsideTheirBuffers) {
  CZkIndex index;
  CZkIndexVariable& line = AddOutput(index, IndexStyleLine, {1, 2, 3});
  double v = 0;
  EXPECT_TRUE(SeriesValue(line, 2, v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(SeriesValue(line, 3, v));
  EXPECT_EQ(SeriesBar(line, 0), nullptr);   // not a bar series

  CZkIndexDraw& draw = AddDraw(index, IndexDrawText, 9, {0, 8}, {{1, 2}});
  EXPECT_TRUE(DrawFlagged(draw, 8));
  EXPECT_FALSE(DrawFlagged(draw, 7));
  EXPECT_FALSE(DrawFlagged(draw, 16));   // past the mask
  EXPECT_TRUE(DrawValue(draw, 0, 1, v));
  // Series 0 holds two values, so bar 2 has none although the mask covers nine bars.
  EXPECT_FALSE(DrawValue(draw, 0, 2, v));
  EXPECT_FALSE(DrawValue(draw, 1, 0, v));
  EXPECT_FALSE(DrawValue(draw, 4, 0, v));
  EXPECT_TRUE(HasDrawValues(draw, {0}));
  // One missing series, here number 2, is enough to refuse the whole list.
  EXPECT_FALSE(HasDrawValues(draw, {0, 2}));
}

}  // namespace
}  // namespace zenterm
