/*
 * Checks which trades a tick chart shows and how it scales them, using synthetic trades and no
 * drawing. The fixture hands the trades to the chart, sets a 400 x 300 area and runs the layout,
 * and the tests then read the chart's public results. FirstIndex and EndIndex are both input and
 * output of the layout, so a test that lays out more than once sets them again first. Indices into
 * Ticks count from the first trade, indices into PricePoints from the first visible one.
 */
#include "analysis/charts/tick_series.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/charts/tests/trend_day_fixture.h"

namespace zenterm {
namespace {

// The minute wraps after 60 trades, so times are not ascending in longer series. The amount
// differs from trade to trade and stays positive, so no open interest gap arises by accident.
std::vector<TickRecord> Trades(int count, std::uint32_t price = 1000, float volume = 1) {
  std::vector<TickRecord> ticks(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    ticks[k].time = MakePackedTime(2012, 3, 5, 9, k % 60);
    ticks[k].price = price;
    ticks[k].volume = volume;
    ticks[k].amount = 5000.0f + static_cast<float>(k);
  }
  return ticks;
}

// A tick chart 400 pixels wide without label margins: 100 ticks fit at the default spacing.
class TickChart : public ::testing::Test {
 protected:
  // The assertion leaves this helper but not the calling test, whose checks would then still run.
  void Lay(const std::vector<TickRecord>& ticks) {
    ASSERT_TRUE(chart.SetTicks(ticks.data(), static_cast<int>(ticks.size()), attr));
    chart.SetArea({0, 0, 400, 300}, 0, 0, 18, 16);
    chart.Layout(attr);
  }
  TrendAttr attr = testing::FuturesAttr();
  Tick chart;
};

TEST_F(TickChart, FollowingWindowLeavesATenthFreeOnTheRight) {
  struct Case {
    int count, first, end;
  };
  for (const Case& c : {Case{10, 0, 10}, Case{200, 110, 200}}) {
    // Minus one asks for the window that follows the newest trade. It has to be set again because
    // the previous layout stored a real index here.
    chart.FirstIndex = -1;
    Lay(Trades(c.count));
    EXPECT_EQ(chart.VisibleCount, 100);
    // Of the 100 places 90 are filled, so 200 trades start at 200 - 90 = 110, while 10 trades fit
    // whole and start at 0.
    EXPECT_EQ(chart.FirstIndex, c.first) << c.count;
    EXPECT_EQ(chart.EndIndex, c.end) << c.count;
    EXPECT_EQ(chart.VisibleTicks, c.end - c.first);
    EXPECT_EQ(chart.PricePoints[0].x, 1);   // the first visible tick sits at the left edge
    EXPECT_EQ(chart.PricePoints[9].x, 37);
  }
  // The chart still holds the 200 trades, so point 89 is trade 110 + 89 = 199. Being the newest,
  // it is also what NextPoint returns.
  int x = 0, y = 0;
  const TickRecord* last = chart.PointAtX(chart.PricePoints[89].x);
  ASSERT_EQ(last, &chart.Ticks[199]);
  EXPECT_EQ(chart.NextPoint(x, y), &chart.Ticks[199]);
  EXPECT_EQ(x, chart.PricePoints[89].x);
  EXPECT_EQ(chart.PrevPoint(x, y), &chart.Ticks[198]);
}

TEST_F(TickChart, AlmostFullUserWindowFollowsTheNewestTickAgain) {
  struct Case {
    int first, end;
    int wantFirst, wantEnd;
    std::uint8_t follow;
  };
  // The first two windows, 110..199 and 109..200, snap to the following window 110..200. The third
  // ends at 120, well before the newest trade, and stays where the user put it.
  for (const Case& c : {Case{110, 199, 110, 200, 1}, Case{109, 200, 110, 200, 1}, Case{20, 120, 20, 120, 0}}) {
    chart.FirstIndex = c.first;
    chart.EndIndex = c.end;
    Lay(Trades(200));
    EXPECT_EQ(chart.FirstIndex, c.wantFirst) << c.first << ".." << c.end;
    EXPECT_EQ(chart.EndIndex, c.wantEnd) << c.first << ".." << c.end;
    EXPECT_EQ(chart.FollowNewest, c.follow) << c.first << ".." << c.end;
  }
}

TEST_F(TickChart, OpenInterestGapsAreFilledInTheChartsOwnCopyOnly) {
  std::vector<TickRecord> series = Trades(6);
  series[1].amount = 0;
  series[2].amount = -1;
  const std::vector<TickRecord> before = series;
  Lay(series);
  EXPECT_EQ(std::memcmp(series.data(), before.data(), sizeof(TickRecord) * series.size()), 0);
  // Both gaps take the next valid value, 5000 + 3, and not the 5000 before them. Left unfilled,
  // they would pull the minimum below 5000.
  EXPECT_FLOAT_EQ(chart.Ticks[1].amount, 5003);
  EXPECT_FLOAT_EQ(chart.Ticks[2].amount, 5003);
  EXPECT_FLOAT_EQ(chart.MinOI, 5000);
}

TEST_F(TickChart, OnePriceWidensToFourIntervalsWithTheCloseLineInside) {
  struct Case {
    std::uint32_t previousClose;
    bool line;
  };
  for (const Case& c : {Case{1000, true}, Case{5000, false}}) {
    attr.quote.previousClose = c.previousClose;
    Lay(Trades(30));
    EXPECT_EQ(chart.PriceGridCount, 5);
    // A single price of 1000 has no range of its own, so two units are added on each side, giving
    // five lines from 998 to 1002.
    EXPECT_EQ(chart.MaxPrice, 1002);
    EXPECT_EQ(chart.MinPrice, 998);
    if (c.line) {
      EXPECT_EQ(chart.RefLine.y1, chart.PriceGrid[2].y1);
      EXPECT_EQ(chart.RefLine.x1, chart.PriceGrid[1].x1);
      EXPECT_EQ(chart.PriceGrid[3].colorKind, 3);
    } else {
      // A previous close of 5000 lies outside 998..1002, and a line that is not drawn has all its
      // coordinates at zero.
      EXPECT_EQ(chart.RefLine.x1 | chart.RefLine.y1 | chart.RefLine.x2 | chart.RefLine.y2, 0);
    }
    EXPECT_EQ(chart.PricePoints[0].y, chart.PriceToY(1000, 1));
  }
}

TEST_F(TickChart, AverageLineWidensTheRangeOnlyWhenShown) {
  // The 110 heavy trades at 2000 lie left of the window, which shows just the 90 light ones at
  // 1000. Weighted by volume, all 200 average 22,090,000 / 11,090, about 1992, so the average line
  // lies far above the visible prices.
  std::vector<TickRecord> ticks = Trades(200, 1000, 1);
  for (int k = 0; k < 110; ++k) {
    ticks[k].price = 2000;
    ticks[k].volume = 100;
  }
  for (int show : {0, 1}) {
    chart.ShowAverage = show;
    chart.FirstIndex = -1;
    Lay(ticks);
    ASSERT_EQ(chart.FirstIndex, 110);
    EXPECT_EQ(chart.AveragePoints != nullptr, show == 1);
    EXPECT_EQ(chart.MaxPrice > 1900, show == 1) << chart.MaxPrice;
  }
  EXPECT_GT(chart.AverageAtX(chart.PricePoints[0].x), 1980);
}

TEST_F(TickChart, FailedCopyIsReported) {
  testing::BoxAndMemoryGuard guard;
  // A threshold of one byte refuses any non-empty block. SetTicks is called directly below because
  // Lay would assert that it succeeds.
  guard.FailAllocations(1);
  const std::vector<TickRecord> ticks = Trades(10);
  EXPECT_FALSE(chart.SetTicks(ticks.data(), 10, attr));
  EXPECT_EQ(guard.texts, std::vector<std::string>{"内存不足，图形无法显示。|错误"});
  chart.SetArea({0, 0, 400, 300}, 0, 0, 18, 16);
  chart.Layout(attr);   // nothing to show, nothing to crash on
  EXPECT_EQ(chart.VisibleTicks, 0);
}

}  // namespace
}  // namespace zenterm
