/*
 * Feeds running-total minute records to ConvertMinuteSeries and checks the per-minute records that
 * come out. A table varies the amount mode and the buffer size, and each case has one extra record
 * behind the buffer as a sentinel. The end of the test covers zero and negative counts, which must
 * give 0.
 */
#include "analysis/charts/minute_convert.h"

#include <gtest/gtest.h>

#include <vector>

#include "analysis/charts/tests/trend_day_fixture.h"

namespace zenterm {
namespace {

TEST(MinuteConvert, CumulativeValuesBecomePerMinuteWithinTheBuffer) {
  // The volumes are running totals, so the minutes come out as 5, 12 - 5 = 7 and 20 - 12 = 8.
  std::vector<MinuteRecord> series = testing::Minutes({1000, 1002, 1001}, {5, 12, 20});
  for (std::size_t k = 0; k < series.size(); ++k) {
    series[k].amount = 100.0f * static_cast<float>(k + 1);
    series[k].turnover = 7;
    // The 999 in the source makes the 0 expected for high below prove that this field is not
    // carried over.
    series[k].open = series[k].high = series[k].low = 999;
  }
  struct Case {
    // When true, the amounts 100, 200, 300 are differenced like the volumes and give 100 each;
    // when false they pass through unchanged.
    bool cumulativeAmount;
    int capacity;
    int written;
    std::vector<float> volumes, amounts;
  };
  const Case cases[] = {
      {true, 10, 3, {5, 7, 8}, {100, 100, 100}},
      {false, 10, 3, {5, 7, 8}, {100, 200, 300}},
      {false, 2, 2, {5, 7}, {100, 200}},   // more minutes than the buffer holds
  };
  for (const Case& c : cases) {
    std::vector<MinuteRecord> day(static_cast<std::size_t>(c.capacity) + 1);
    day.back().price = 0xDEAD;
    ASSERT_EQ(ConvertMinuteSeries(c.cumulativeAmount, series.data(), 3, day.data(), c.capacity), c.written);
    for (int k = 0; k < c.written; ++k) {
      EXPECT_EQ(day[k].price, series[k].price);
      EXPECT_FLOAT_EQ(day[k].volume, c.volumes[k]) << k;
      EXPECT_FLOAT_EQ(day[k].amount, c.amounts[k]) << k;
      EXPECT_FLOAT_EQ(day[k].turnover, 7);
      EXPECT_EQ(day[k].high, 0u);   // only the first 16 bytes are taken
    }
    EXPECT_EQ(day.back().price, 0xDEADu);
  }
  MinuteRecord one{};
  EXPECT_EQ(ConvertMinuteSeries(true, series.data(), 0, &one, 1), 0);
  EXPECT_EQ(ConvertMinuteSeries(true, series.data(), -3, &one, 1), 0);
}

}  // namespace
}  // namespace zenterm
