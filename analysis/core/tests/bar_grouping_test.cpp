// Day bars grouped into weeks, months and quarters: the groups are exactly those of the
// calendar tests (SameWeek, SameMonth, SameQuarter between neighbouring bars), for dates in
// order, out of order and not valid at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "analysis/core/bar_builder.h"
#include "analysis/core/date_util.h"

namespace zenterm {
namespace {

// Consecutive bars join while same(previous, next) holds.
std::vector<BarRecord> GroupByTest(const std::vector<BarRecord>& in, bool (*same)(PackedTime, PackedTime),
                                   int marketType) {
  std::vector<BarRecord> out;
  for (std::size_t start = 0; start < in.size();) {
    std::size_t end = start + 1;
    while (end < in.size() && same(in[end - 1].time, in[end].time)) ++end;
    out.push_back(MergeBars(in.data() + start, static_cast<int>(end - start), marketType));
    start = end;
  }
  return out;
}

void ExpectSameGroups(const std::vector<BarRecord>& in, const char* what) {
  struct Period {
    int code;
    bool (*same)(PackedTime, PackedTime);
  };
  for (const Period& p : {Period{9, SameWeek}, Period{10, SameMonth}, Period{11, SameQuarter}}) {
    for (int marketType : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << what << ", period " << p.code << ", market type " << marketType);
      const std::vector<BarRecord> expected = GroupByTest(in, p.same, marketType);
      std::vector<BarRecord> out(in.size() + 1);
      int count = -1;
      std::uint8_t complete = 0;
      ConvertBars(p.code, 1, in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()), count,
                  marketType, complete);
      ASSERT_EQ(count, static_cast<int>(expected.size()));
      EXPECT_EQ(std::memcmp(out.data(), expected.data(), expected.size() * sizeof(BarRecord)), 0);
      EXPECT_EQ(complete, 1);

      // A short output buffer takes as many bars as it has room for.
      const int room = static_cast<int>(in.size() / 3);
      const std::vector<BarRecord> first =
          GroupByTest(std::vector<BarRecord>(in.begin(), in.begin() + room), p.same, marketType);
      ConvertBars(p.code, 1, in.data(), static_cast<int>(in.size()), out.data(), room, count, marketType, complete);
      ASSERT_EQ(count, static_cast<int>(first.size()));
      EXPECT_EQ(std::memcmp(out.data(), first.data(), first.size() * sizeof(BarRecord)), 0);
    }
  }
}

BarRecord Bar(PackedTime t, std::uint32_t i) {
  return BarRecord{t, 100 + i % 17, 90 + i % 13, 120 + i % 29, 80 - i % 7, 1.0f + static_cast<float>(i % 5),
                   10.0f + static_cast<float>(i % 11), 0};
}

TEST(BarGrouping, WeeksMonthsAndQuartersAreThoseOfTheCalendarTests) {
  // Every day from 1899 to 2101 (leap years of every kind, weeks across months and years).
  std::vector<BarRecord> days;
  PackedTime d = MakePackedTime(1899, 12, 25);
  for (std::uint32_t i = 0; d < MakePackedTime(2101, 1, 8); ++i, PackedTimeNextDay(&d)) days.push_back(Bar(d, i));
  ExpectSameGroups(days, "every day");

  // Trading weekdays only, with times of day.
  std::vector<BarRecord> weekdays;
  for (const BarRecord& b : days) {
    const int w = WeekdayOfDate(b.time);
    if (w >= 1 && w <= 5) weekdays.push_back(Bar(b.time | (15 << 6), static_cast<std::uint32_t>(weekdays.size())));
  }
  ExpectSameGroups(weekdays, "weekdays");

  // Anything a file may hold: days 0 and past the month's end, months 0 and 13-15, the last
  // years, in order and out of order.
  std::mt19937 random(7);
  std::vector<BarRecord> any;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    const unsigned year = i % 3 == 0 ? 4090 + random() % 6 : 1990 + random() % 40;
    any.push_back(Bar(MakePackedTime(year, random() % 16, random() % 32, random() % 24, random() % 60), i));
  }
  ExpectSameGroups(any, "any dates out of order");
  std::sort(any.begin(), any.end(), [](const BarRecord& a, const BarRecord& b) { return a.time < b.time; });
  ExpectSameGroups(any, "any dates in order");

  // The last December of the packed year: the week ends past it.
  std::vector<BarRecord> last;
  for (unsigned day = 20; day <= 31; ++day) last.push_back(Bar(MakePackedTime(4095, 12, day), day));
  ExpectSameGroups(last, "December 4095");
}

}  // namespace
}  // namespace zenterm
