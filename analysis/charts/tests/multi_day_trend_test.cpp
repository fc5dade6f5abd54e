/*
 * Drives CMultiTrend through its public calls: a test fills TrendAttr, hands in days with SetToday
 * or PrependDay, lays the chart out and then reads the ranges, grids and rectangles. The price,
 * volume and open interest scales belong to the whole trend, while each TickData keeps its own
 * grid, margins and points. Layout has to come after the data and before any check of scales or
 * points, because it computes them. The cursor test at the end walks the laid-out points across a
 * day border.
 */
#include "analysis/charts/multi_day_trend.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/charts/tests/trend_day_fixture.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/time_zones.h"

namespace zenterm {
namespace {

using testing::FuturesAttr;
using testing::Minutes;

class MultiTrend : public ::testing::Test {
 protected:
  void SetUp() override {
    attr.quote.last = 1000;
    trend.SetArea({0, 0, 650, 400});
  }
  // The first two numbers are the left and right margins in pixels: the tiling test finds 50 on
  // the first day and 40 on the last.
  void LayOut() { trend.Layout(attr, zones, 50, 40, 18, 36, 16); }
  TrendAttr attr = FuturesAttr();
  TimeZoneTable zones;   // each market in its own time
  MarketRegistry markets;
  // Must stay below markets, since members are built in declaration order and this initializer
  // uses markets.
  CMultiTrend trend{markets};
};

// The larger distance from the previous close, up or down, sets both ends. High 1030 and low 985
// lie 30 and 15 away from 1000, so the range is 970 to 1030. A step of 10 then fits three times
// into each half, which with the centre line makes 7 lines.
TEST_F(MultiTrend, LiveDayRangeIsSymmetricAroundThePreviousClose) {
  struct Case {
    std::uint32_t high, low;
    std::int32_t min, max, step;
    int lines;
  };
  // The grid step divides the half span when a count between F/45 and F/35 does; else evenly spread.
  for (const Case& c : {Case{1050, 990, 950, 1050, 0, 9}, Case{1030, 985, 970, 1030, 10, 7},
                        Case{1002, 999, 998, 1002, 1, 7}}) {
    attr.quote.high = c.high;
    attr.quote.low = c.low;
    const auto records = Minutes({1000, 1001, 999}, {1, 1, 1});
    trend.SetToday(records.data(), 3, attr);
    LayOut();
    EXPECT_EQ(trend.RefPrice, 1000);
    EXPECT_EQ(trend.MinPrice, c.min) << c.high;
    EXPECT_EQ(trend.MaxPrice, c.max) << c.high;
    const TickData& day = *trend.NewestDay();
    EXPECT_EQ(day.PriceStep, c.step) << c.high;
    EXPECT_EQ(day.PriceGridCount, c.lines) << c.high;
    EXPECT_EQ(day.MaxPrice, c.max);
    // The line count is odd, so index count / 2 is the centre line and must lie on the reference
    // price.
    EXPECT_FLOAT_EQ(day.PriceGrid[day.PriceGridCount / 2].value, 1000);
  }
}

TEST_F(MultiTrend, WithoutPricesTheRangeComesFromThePreviousClose) {
  struct Case {
    std::uint32_t previousClose;
    std::int32_t ref, min, max;
  };
  attr.quote.last = 0;   // no trade yet: no records are taken
  // The range is 10% to each side of the reference: 1000 gives 900 to 1100. With no previous close
  // either, 10000 stands in as the reference, which keeps the range from collapsing to nothing.
  for (const Case& c : {Case{1000, 1000, 900, 1100}, Case{0, 10000, 9000, 11000}}) {
    attr.quote.previousClose = c.previousClose;
    const auto records = Minutes({1000}, {1});
    trend.SetToday(records.data(), 1, attr);
    EXPECT_EQ(trend.NewestDay()->RecordCount, 0);
    LayOut();
    EXPECT_EQ(trend.RefPrice, c.ref);
    EXPECT_EQ(trend.MinPrice, c.min);
    EXPECT_EQ(trend.MaxPrice, c.max);
  }
}

TEST_F(MultiTrend, PastDayCentresOnTheSettlementOfTheDayBefore) {
  const auto records = Minutes({1000}, {1});
  ASSERT_TRUE(trend.PrependDay(records.data(), 1, attr));
  // The hook is consulted during layout, so setting it after PrependDay is early enough. pair[0]
  // is the day before and supplies the reference, pair[1] is the shown day and supplies the
  // extremes. Settlement 990 wins over close 995; the low is 10 away and the high 20, so the range
  // is 990 - 20 to 990 + 20.
  trend.readDayBar = [](const TrendAttr&, PackedTime, BarRecord pair[2]) {
    pair[0].close = 995;
    pair[0].settlement = 990;
    pair[1].low = 980;
    pair[1].high = 1010;
    return true;
  };
  LayOut();
  EXPECT_EQ(trend.RefPrice, 990);
  EXPECT_EQ(trend.MaxPrice, 1010);
  EXPECT_EQ(trend.MinPrice, 970);
}

// The trade date is the earlier of the market's and the group's day, and a weekend date moves back
// to Friday: Sunday 4 March 2012 becomes Friday 2 March.
TEST_F(MultiTrend, TodaySkipsWeekendsAndFollowsALaggingGroup) {
  struct Case {
    PackedTime market, group, today;
  };
  const Case cases[] = {
      {MakePackedTime(2012, 3, 4, 10, 0), MakePackedTime(2012, 3, 4), MakePackedTime(2012, 3, 2)},   // Sunday
      {MakePackedTime(2012, 3, 3, 10, 0), MakePackedTime(2012, 3, 3), MakePackedTime(2012, 3, 2)},   // Saturday
      {MakePackedTime(2012, 3, 6, 9, 30), MakePackedTime(2012, 3, 5), MakePackedTime(2012, 3, 5)},   // lags a day
      {MakePackedTime(2012, 3, 5, 14, 0), MakePackedTime(2012, 3, 5), MakePackedTime(2012, 3, 5)},
      {MakePackedTime(2012, 3, 5, 14, 0), MakePackedTime(2012, 3, 2), MakePackedTime(2012, 3, 2)},   // over a weekend
      {0, 0, 0},                                                                                     // no date: no hang
  };
  for (const Case& c : cases) {
    attr.marketDate = c.market;
    attr.groupDate = c.group;
    trend.SetToday(nullptr, 0, attr);
    EXPECT_EQ(trend.NewestDay()->TradeDate, c.today) << std::hex << c.market;
  }
  // Repeated SetToday calls replace the live day and do not add further ones.
  EXPECT_EQ(trend.DayCount(), 1);
}

TEST_F(MultiTrend, PastDayShownAloneIgnoresLiveData) {
  const auto past = Minutes({900, 901}, {1, 1});
  ASSERT_TRUE(trend.PrependDay(past.data(), 2, attr));
  const auto live = Minutes({1000}, {1});
  // The only day present is a past one, so this call must neither append a day nor overwrite its
  // two records.
  trend.SetToday(live.data(), 1, attr);
  ASSERT_EQ(trend.DayCount(), 1);
  EXPECT_EQ(trend.NewestDay()->RecordCount, 2);
  EXPECT_EQ(trend.NewestDay()->Records[0].price, 900u);
}

TEST_F(MultiTrend, DaysTileTheAreaWithLabelsOnTheOuterDays) {
  trend.SetArea({0, 0, 1050, 400});
  const auto records = Minutes({1000, 1001}, {1, 1});
  trend.SetToday(records.data(), 2, attr);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(trend.PrependDay(records.data(), 2, attr));
  LayOut();
  ASSERT_EQ(trend.DayRects.size(), 5u);
  // The width without margins is 1050 - 50 - 40 = 960, so each of the five days gets 192 pixels.
  // The first day adds the left margin and spans 50 + 192 = 242 pixels, the last adds the right
  // one and spans 192 + 40 = 232. Role 2 marks the first day, 4 the inner ones and 3 the last.
  const int lefts[] = {1, 243, 435, 627, 819}, rights[] = {242, 434, 626, 818, 1050}, roles[] = {2, 4, 4, 4, 3};
  for (int i = 0; i < 5; ++i) {
    const TickData& day = *trend.Day(i);
    EXPECT_EQ(trend.DayRects[i].left, lefts[i]) << i;
    EXPECT_EQ(trend.DayRects[i].right, rights[i]) << i;
    EXPECT_EQ(day.DayRole, roles[i]) << i;
    EXPECT_EQ(day.LeftMargin, i == 0 ? 50 : 0) << i;
    EXPECT_EQ(day.RightMargin, i == 4 ? 40 : 0) << i;
    EXPECT_EQ(day.MaxPrice, trend.MaxPrice) << i;
    // Several days: only each day's outer time lines are drawn.
    for (int t = 0; t < day.TimeGridCount; ++t) {
      EXPECT_EQ(day.TimeGrid[t].drawn != 0, t == 0 || t == day.TimeGridCount - 1) << i << " " << t;
    }
  }
  trend.KeepNewestDay();
  EXPECT_EQ(trend.DayCount(), 1);
  EXPECT_FALSE(trend.NewestDay()->IsHistory);
}

TEST_F(MultiTrend, VolumeAndOpenInterestScalesRoundToTheGrid) {
  struct Case {
    int marketType;
    float volume;
    float maxVolume;
  };
  trend.SetArea({0, 0, 650, 700});   // 4 volume intervals
  // The maximum is rounded up until the four intervals divide it: 7 becomes 8 for market type 2.
  // Type 1 rounds to 100 for each interval, so even 3 becomes 400.
  for (const Case& c : {Case{2, 7, 8}, Case{2, 3, 4}, Case{1, 3, 400}}) {
    attr.marketType = c.marketType;
    auto records = Minutes({1000, 1001, 1002}, {1, c.volume, 1});
    for (auto& r : records) r.amount = 5000;
    records[1].amount = 0;   // a minute without open interest takes the next one's
    // Starts each case with no days, so scales and records of the previous case cannot leak in.
    trend.Clear();
    trend.SetToday(records.data(), 3, attr);
    LayOut();
    EXPECT_FLOAT_EQ(trend.MaxVolume, c.maxVolume) << c.marketType << " " << c.volume;
    if (c.marketType == 2) {
      EXPECT_FLOAT_EQ(trend.NewestDay()->Records[1].amount, 5000);
      EXPECT_FLOAT_EQ(trend.MinOI, 5000);
      EXPECT_FLOAT_EQ(trend.MaxOI, 5002);   // a flat day gets half the interval count above it
    }
  }
}

TEST_F(MultiTrend, CursorStepsAcrossDaysAndStopsAtTheEnds) {
  trend.SetArea({0, 0, 1050, 400});
  const auto records = Minutes({1000, 1001, 1002}, {1, 1, 1});
  trend.SetToday(records.data(), 3, attr);
  ASSERT_TRUE(trend.PrependDay(records.data(), 3, attr));
  LayOut();
  const TickData& first = *trend.Day(0);
  const TickData& last = *trend.Day(1);

  int x = 0;
  // Puts the cursor on the last point of the newest day; there NextPoint has nowhere to go and
  // returns the same point, writing its position to x.
  trend.TrackX(last.PricePoints[2].x);
  EXPECT_EQ(trend.NextPoint(x), &last.PricePoints[2]);
  EXPECT_EQ(x, last.PricePoints[2].x);

  trend.TrackX(first.PricePoints[2].x);
  EXPECT_EQ(trend.NextPoint(x), &last.PricePoints[0]);
  // Coming back to the first day's last point shows that the NextPoint call before it moved the
  // tracked position, not just x.
  EXPECT_EQ(trend.PrevPoint(x), &first.PricePoints[2]);

  trend.TrackX(first.PricePoints[0].x);
  EXPECT_EQ(trend.PrevPoint(x), &first.PricePoints[0]);

  std::uint8_t isHistory = 0;
  // A position one pixel left of the point still finds it, while 5000 lies outside the 1050 pixel
  // area and finds nothing.
  EXPECT_EQ(trend.PointAtX(first.PricePoints[1].x - 1, isHistory), &first.PricePoints[1]);
  EXPECT_EQ(isHistory, 1);
  EXPECT_EQ(trend.PointAtX(5000, isHistory), nullptr);
}

}  // namespace
}  // namespace zenterm
