/*
 * Checks the model of one trading day: calendar steps, the price unit, the geometry of a laid-out
 * day and the loading of its records. The fixture loads minute records, then sets margins,
 * rectangle, reference and value ranges by hand, and then runs the layout, so expected pixels and
 * grid values follow from fixed numbers. The tests read the resulting grids, points and labels
 * directly. Loading from a series is tested apart, since it converts the volumes and can fail for
 * lack of memory.
 */
#include "analysis/charts/trend_day.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/charts/tests/trend_day_fixture.h"
#include "analysis/core/time_zones.h"

namespace zenterm {
namespace {

using testing::FuturesAttr;
using testing::Minutes;

// A step keeps the time of day, and a value that is no valid date and time comes back unchanged:
// month 0 or 13, hour 24, 30 February. The year 2000 is a leap year and 1900 is not, since a
// century has to be divisible by 400.
TEST(TrendCalendar, PrevAndNextDayAcrossLeapYearsAndInvalidValues) {
  struct Case {
    PackedTime from;
    bool forward;
    PackedTime to;
  };
  const Case cases[] = {
      {MakePackedTime(2000, 3, 1), false, MakePackedTime(2000, 2, 29)},
      {MakePackedTime(1900, 3, 1), false, MakePackedTime(1900, 2, 28)},
      {MakePackedTime(2012, 1, 1, 10, 30), false, MakePackedTime(2011, 12, 31, 10, 30)},
      {MakePackedTime(2011, 12, 31, 9, 5), true, MakePackedTime(2012, 1, 1, 9, 5)},
      {MakePackedTime(2012, 0, 5), false, MakePackedTime(2012, 0, 5)},
      {MakePackedTime(2012, 13, 5), true, MakePackedTime(2012, 13, 5)},
      {MakePackedTime(2012, 5, 5, 24), false, MakePackedTime(2012, 5, 5, 24)},
      {MakePackedTime(2012, 2, 30), true, MakePackedTime(2012, 2, 30)},
  };
  for (const Case& c : cases) {
    PackedTime t = c.from;
    c.forward ? PackedTimeNextDay(&t) : PackedTimePrevDay(&t);
    EXPECT_EQ(t, c.to) << std::hex << c.from;
  }
}

TEST(TrendPriceUnit, FollowsDivisorDigitsAndDecimals) {
  struct Case {
    std::uint32_t divisor;
    int decimals;
    int unit;
  };
  // The unit is ten for each digit the divisor has beyond the shown decimals: 1000 has three, less
  // two decimals leaves one, so 10. With fewer digits than decimals, or a divisor of 0, it stays
  // 1.
  for (const Case& c : {Case{100, 2, 1}, Case{1000, 2, 10}, Case{10000, 2, 100}, Case{1, 0, 1}, Case{100, 3, 1},
                        Case{0, 0, 1}}) {
    EXPECT_EQ(PriceUnit(c.divisor, c.decimals), c.unit) << c.divisor << " " << c.decimals;
  }
}

// A laid-out only day of 650 x height pixels over the reference 1000, range 950..1050.
class LaidOutDay : public ::testing::Test {
 protected:
  void Lay(const std::vector<MinuteRecord>& records, int height = 400, float ratio = 0.7f, int gridHalfCount = 0) {
    ASSERT_TRUE(day.LoadRecords(records.data(), static_cast<int>(records.size()), attr));
    day.SetMargins(50, 40, 18, 36, 16);
    day.SetDayRect({0, 0, 650, height});
    // The role, reference and ranges are set after loading and before Layout, which computes the
    // grids from them.
    day.DayRole = 1;
    day.RefPrice = 1000;
    day.MaxPrice = 1050;
    day.MinPrice = 950;
    day.MaxVolume = 100;
    day.MaxOI = 5100;
    day.MinOI = 5000;
    day.Layout(attr, zones, ratio, gridHalfCount);
  }
  TrendAttr attr = FuturesAttr();
  TimeZoneTable zones;   // each market in its own time
  TickData day;
};

TEST_F(LaidOutDay, PriceGridSpreadsEvenlyAroundTheReference) {
  Lay(Minutes({1000, 1020, 980}, {5, 5, 5}), 300);
  // 300 pixels: price plot 173 high, 2 x 2 + 1 lines, the middle one the reference.
  ASSERT_EQ(day.PriceGridCount, 5);
  // The range of 100 is split into four steps of 25.
  const float values[] = {1050, 1025, 1000, 975, 950};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(day.PriceGrid[i].value, values[i]) << i;
    EXPECT_EQ(day.PriceGrid[i].colorKind, i < 2 ? 1 : i == 2 ? 2 : 3) << i;
    EXPECT_EQ(day.YToPrice(day.PriceGrid[i].y1), static_cast<int>(values[i])) << i;
  }
  // The top line is 50 above the reference of 1000, hence 5 percent.
  EXPECT_FLOAT_EQ(day.PriceGrid[0].percent, 5.0f);
  EXPECT_EQ(day.VolumeTop, 209);
  // Prices beyond the range are held just inside the outer grid lines, one pixel below the top one
  // and two above the bottom one. The way back does not clamp: a y outside the plot gives -1.
  EXPECT_EQ(day.PriceToY(2000), day.PriceGrid[0].y1 + 1);
  EXPECT_EQ(day.PriceToY(10), day.PriceGrid[4].y1 - 2);
  EXPECT_EQ(day.YToPrice(-5), -1);
}

TEST_F(LaidOutDay, GridLinesCloserThanEighteenPixelsShowNoLabels) {
  struct Case {
    float ratio;
    int gridHalfCount;
    bool priceLabels, volumeLabels;
  };
  // A half count of 10 means 20 intervals, and 70 percent of 400 pixels leaves them at most 14
  // pixels each, below the 18 a label needs. A price share of 0.85 squeezes the volume grid in the
  // same way.
  for (const Case& c : {Case{0.7f, 2, true, true}, Case{0.7f, 10, false, true}, Case{0.85f, 2, true, false}}) {
    Lay(Minutes({1000}, {1}), 400, c.ratio, c.gridHalfCount);
    for (int i = 0; i < day.PriceGridCount; ++i) EXPECT_EQ(day.PriceGrid[i].labelShown != 0, c.priceLabels) << i;
    // Without this the loop below could pass with no lines to look at.
    ASSERT_GT(day.VolumeGridCount, 1);
    for (int i = 0; i < day.VolumeGridCount; ++i) EXPECT_EQ(day.VolumeGrid[i].labelShown != 0, c.volumeLabels) << i;
  }
}

TEST_F(LaidOutDay, MinuteWithoutVolumeRepeatsThePreviousAverage) {
  Lay(Minutes({1000, 1010, 1020, 1030}, {10, 0, 10, 0}));
  ASSERT_NE(day.AveragePoints, nullptr);
  // The third value is (1000 x 10 + 1020 x 10) / 20 = 1010. The minutes without volume add nothing
  // and repeat the value before them.
  const float averages[] = {1000, 1000, 1010, 1010};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(day.AveragePoints[k].value, averages[k]) << k;
    EXPECT_EQ(day.AveragePoints[k].x, day.PricePoints[k].x) << k;
  }
  EXPECT_EQ(day.AveragePoints[1].y, day.AveragePoints[0].y);

  // With no volume in the whole day there is nothing to divide by, so the line is absent, and the
  // points of the layout above must be gone too.
  Lay(Minutes({1000, 1010}, {0, 0}));
  EXPECT_EQ(day.AveragePoints, nullptr);
}

TEST_F(LaidOutDay, SessionBreaksCarryThePreviousCloseAndTheAxisLabelsHalfHours) {
  // The sessions last 75, 60 and 90 minutes, 225 in all, and one more record holds the close.
  Lay(Minutes(std::vector<std::uint32_t>(226, 1000), {}));
  auto timeOf = [&](int k) { return day.PricePoints[k].hour * 100 + day.PricePoints[k].minute; };
  EXPECT_EQ(timeOf(0), 900);
  EXPECT_EQ(timeOf(75), 1015);   // first minute of the second session
  EXPECT_EQ(timeOf(76), 1031);
  EXPECT_EQ(timeOf(225), 1500);  // the closing stamp
  std::vector<std::string> labels;
  for (int i = 0; i < day.TimeLabelCount; ++i) labels.emplace_back(day.TimeLabels[i].text);
  // 10:30 and 13:30 are missing because the first slot of a later session shows the previous close
  // and the next one is already a minute past the opening: slot 75 reads 10:15 and slot 76 reads
  // 10:31.
  EXPECT_EQ(labels, (std::vector<std::string>{"09:00", "09:30", "10:00", "11:00", "11:30", "14:00", "14:30", "15:00"}));
  ASSERT_EQ(day.TimeGridCount, 8);
  EXPECT_EQ(day.TimeGrid[0].x1, 49);
  // The plot ends at 650 less the right margin of 40.
  EXPECT_EQ(day.TimeGrid[7].x1, 610);
  EXPECT_EQ(day.TimeGrid[1].time, 950);
  EXPECT_EQ(day.PricePoints[225].x, 609);   // kept inside the plot
}

TEST_F(LaidOutDay, ServerDayLongerThanTheBuffersIsClamped) {
  // One session of 3000 minutes asks for more slots than the buffers hold, and the 2000 records
  // exceed them as well.
  attr.groupRecord.sessionCount = 1;
  attr.groupRecord.sessionStart[0] = 0;
  attr.groupRecord.sessionEnd[0] = 3000;
  attr.groupRecord.dayMinutes = 3000;
  Lay(Minutes(std::vector<std::uint32_t>(2000, 1000), {}));
  EXPECT_EQ(day.SlotCount, kTrendRecords);
  EXPECT_EQ(day.RecordCount, kTrendRecords);
  EXPECT_LE(day.TimeGridCount, kTrendGridLines);
  EXPECT_LE(day.TimeLabelCount, kTrendTimeLabels);
  EXPECT_LE(day.PricePoints[kTrendRecords - 1].x, 650 - 40 - 1);
}

TEST(TrendDayLoad, SeriesVolumesBecomePerMinuteAndFailureIsReported) {
  TrendAttr attr = FuturesAttr();
  std::vector<MinuteRecord> series = Minutes({1000, 1001, 1002}, {5, 12, 20});
  TickData day;
  ASSERT_TRUE(day.LoadFromSeries(series.data(), 3, attr));
  ASSERT_EQ(day.RecordCount, 3);
  // The series counts volume from the start of the day, so the third minute traded 20 - 12 = 8.
  EXPECT_FLOAT_EQ(day.Records[2].volume, 8);
  EXPECT_FLOAT_EQ(day.Records[2].amount, 5002);   // futures: open interest stays as it is
  // A null series is no failure: loading succeeds and leaves the day empty, whatever the count
  // says.
  ASSERT_TRUE(day.LoadFromSeries(nullptr, 3, attr));
  EXPECT_EQ(day.RecordCount, 0);

  testing::BoxAndMemoryGuard guard;
  // The threshold is a full day's buffer, which is requested even for three records. A new object
  // is used because the one above has already loaded its records.
  guard.FailAllocations(sizeof(MinuteRecord) * kTrendRecords);
  TickData fresh;
  EXPECT_FALSE(fresh.LoadFromSeries(series.data(), 3, attr));
  EXPECT_EQ(guard.texts, std::vector<std::string>{"内存不足，图形无法显示。|错误"});
}

}  // namespace
}  // namespace zenterm
