/*
 * Checks the layout arithmetic of a K-line chart: finding and merging times on a sorted axis,
 * choosing which bars are visible, and splitting the height among panes. The functions are called
 * directly on literal values, so no test depends on another.
 */
#include "analysis/charts/kline_bars.h"

#include <gtest/gtest.h>

namespace zenterm {
namespace {

TEST(KLineTimeAxis, FindTimeInsertPosGivesFirstEntryNotBelow) {
  // The times must be ascending. 10 lies between 9 and 12 and gives 2; 13 is past the end and
  // gives the count, 3.
  const PackedTime times[] = {5, 9, 12};
  struct Case {
    PackedTime time;
    std::uint32_t pos;
  } cases[] = {{9, 1}, {10, 2}, {13, 3}, {1, 0}, {5, 0}, {12, 2}};
  for (const Case& c : cases) EXPECT_EQ(FindTimeInsertPos(times, 3, c.time), c.pos) << c.time;
  EXPECT_EQ(FindTimeInsertPos(times, 0, 7), 0u);
  EXPECT_EQ(FindTime(times, 3, 9), 1);
  EXPECT_EQ(FindTime(times, 3, 10), -1);
  EXPECT_EQ(FindTime(times, 0, 5), -1);
}

TEST(KLineTimeAxis, OverlayTimesBetweenOwnBarsAddSlotsWithoutRepeats) {
  std::vector<PackedTime> axis = {10, 20, 30};
  const PackedTime overlay[] = {5, 20, 25, 40};
  MergeTimeAxis(axis, overlay);
  EXPECT_EQ(axis, (std::vector<PackedTime>{5, 10, 20, 25, 30, 40}));
}

TEST(KLineVisibleWindow, NewestBarsFillMostOfThePlot) {
  // Zoom 16 has a pitch of 6: trunc(300 x 0.93 / 6) = 46 slots shown, the first of 100 is 54.
  const int first = FirstVisibleSlot(-1, 100, 300, 16);
  EXPECT_EQ(first, 54);
  EXPECT_EQ(VisibleSlotCount(first, 100, 300, 16), 46);
  EXPECT_EQ(FirstVisibleSlot(-1, 30, 300, 16), 0);
  EXPECT_EQ(VisibleSlotCount(0, 30, 300, 16), 30);
  EXPECT_EQ(FirstVisibleSlot(12, 100, 300, 16), 12);
  // An explicit start uses the full width, 300 / 6 = 50 slots, without the 0.93 margin.
  EXPECT_EQ(VisibleSlotCount(12, 100, 300, 16), 50);
}

TEST(KLinePanes, RatiosByPaneCountAndStoredValues) {
  const float none[5] = {};
  const float stored[5] = {0.5f, 0.3f, 0.3f, 0, 0};
  struct Case {
    int panes;
    const float* stored;
    int used;
    std::vector<double> ratios;
  } cases[] = {
      {0, none, 1, {1.0}},
      {1, none, 1, {1.0}},
      {2, none, 2, {0.7, 0.3}},
      {3, none, 3, {0.6, 0.16, 0.24}},
      {4, none, 4, {0.52, 0.16, 0.16, 0.16}},
      {6, none, 6, {0.4, 0.12, 0.12, 0.12, 0.12, 0.12}},
      {7, none, 1, {1.0}},
      // The last pane takes the rest even when the stored values overrun.
      {4, stored, 4, {0.5, 0.3, 0.3, -0.1}},
  };
  for (const Case& c : cases) {
    double out[6];
    // Counts outside the supported range, such as 0 and 7, fall back to one pane.
    ASSERT_EQ(PaneRatiosFor(c.panes, c.stored, out), c.used) << c.panes;
    for (int i = 0; i < c.used; ++i) EXPECT_NEAR(out[i], c.ratios[i], 1e-6) << c.panes << " pane " << i;
  }
}

}  // namespace
}  // namespace zenterm
