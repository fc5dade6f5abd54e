#include "analysis/charts/tick_chart.h"

#include <gtest/gtest.h>

#include <vector>

namespace zenterm {
namespace {

TEST(TickChartView, TimeLabelsOnlyAtWholeTensOncePerMinuteAndApart) {
  // Ticks every 4 pixels; the label "00:00" is 30 pixels wide.
  struct Tick {
    int x, hour, minute;
  };
  // The first label must also stand clear of x = -10.
  const std::vector<Tick> ticks = {
      {0, 9, 10},     // the first point never gets a label
      {10, 9, 10},    // too close to the start
      {44, 9, 10},    // 9:10, the first label
      {48, 9, 10},    // the same minute again
      {80, 9, 11},    // not a whole ten
      {84, 9, 20},    // 40 pixels after the last label: shown
      {100, 9, 30},   // only 16 pixels after: too close
      {120, 9, 30},   // 9:30 now far enough
      {124, 9, 30},   // 9:30 again
      {240, 10, 30},  // another hour, same minute: shown
  };
  std::vector<int> xs, hours, minutes;
  for (const Tick& t : ticks) {
    xs.push_back(t.x);
    hours.push_back(t.hour);
    minutes.push_back(t.minute);
  }
  const std::vector<TickTimeLabel> labels =
      PickTickTimeLabels(xs.data(), hours.data(), minutes.data(), static_cast<int>(ticks.size()), 30);
  std::vector<int> shownAt;
  for (const TickTimeLabel& l : labels) {
    EXPECT_EQ(l.minute % 10, 0);
    shownAt.push_back(l.x);
  }
  EXPECT_EQ(shownAt, (std::vector<int>{44, 84, 120, 240}));
}

TEST(TickChartView, PagingStaysWithinTheTicks) {
  struct Case {
    int first, step, count, expected;
  } cases[] = {
      {10, -50, 200, 0},    // page left from near the start
      {0, -25, 200, 0},     // already at the first tick
      {100, 50, 200, 150},
      {180, 50, 200, 199},  // never past the last tick
      {0, 50, 0, 0},        // no ticks at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PagedFirstIndex(c.first, c.step, c.count), c.expected) << c.first << " + " << c.step;
  }
}

}  // namespace
}  // namespace zenterm
