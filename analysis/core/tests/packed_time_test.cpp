/*
 * Pins the packed date and time formats: the minute-resolution word, the form with seconds and the
 * eight-byte CTime64. It also covers validity, day stepping and the shift to a market's clock.
 * Most expected values come from MakePackedTime, so the layout check against explicit shifts is
 * what the later tests lean on.
 */
#include "analysis/core/packed_time.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace zenterm {
namespace {

plat::DateTime Dt(int y, int mo, int d, int h, int mi, int s = 0) {
  plat::DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

TEST(PackedTime, LayoutAndValidity) {
  PackedTime t = MakePackedTime(2012, 3, 4, 5, 6);
  // With the largest unit in the highest bits, plain integer comparison orders values by time.
  EXPECT_EQ(t, (2012u << 20) | (3u << 16) | (4u << 11) | (5u << 6) | 6u);
  EXPECT_EQ(PackedDateOf(t), MakePackedTime(2012, 3, 4));
  EXPECT_LT(MakePackedTime(2011, 12, 31, 23, 59), MakePackedTime(2012, 1, 1));
  for (PackedTime valid : {MakePackedTime(2012, 2, 29), MakePackedTime(2000, 2, 29, 23, 59)}) {
    EXPECT_TRUE(IsValidPackedDate(valid));
  }
  // 2100 divides by 100 but not by 400, so it has no 29 February, while 2000 has one. Hour 24 and
  // minute 60 still fit their bit fields, so only the validity check can turn them down.
  for (PackedTime invalid : {MakePackedTime(2100, 2, 29), MakePackedTime(2012, 0, 1), MakePackedTime(2012, 13, 1),
                             MakePackedTime(2012, 4, 31), MakePackedTime(2012, 4, 0), MakePackedTime(2012, 4, 1, 24),
                             MakePackedTime(2012, 4, 1, 0, 60)}) {
    EXPECT_FALSE(IsValidPackedDate(invalid)) << std::hex << invalid;
  }
}

TEST(PackedTime, DayStepsAcrossMonthYearAndLeapDays) {
  struct Case { PackedTime day, next; };
  for (const Case& c : {Case{MakePackedTime(2012, 12, 31, 23, 10), MakePackedTime(2013, 1, 1, 23, 10)},
                        Case{MakePackedTime(2012, 2, 28, 9, 0), MakePackedTime(2012, 2, 29, 9, 0)},
                        Case{MakePackedTime(2012, 2, 29), MakePackedTime(2012, 3, 1)},
                        Case{MakePackedTime(1900, 2, 28), MakePackedTime(1900, 3, 1)},
                        Case{MakePackedTime(2000, 2, 28), MakePackedTime(2000, 2, 29)},
                        Case{MakePackedTime(2012, 4, 30, 1, 2), MakePackedTime(2012, 5, 1, 1, 2)}}) {
    PackedTime t = c.day;
    PackedTimeNextDay(&t);
    EXPECT_EQ(t, c.next) << std::hex << c.day;
    PackedTimePrevDay(&t);
    EXPECT_EQ(t, c.day) << std::hex << c.next;
  }
  for (PackedTime invalid : {MakePackedTime(2012, 2, 30), MakePackedTime(2012, 1, 1, 25)}) {
    PackedTime t = invalid;
    PackedTimeNextDay(&t);
    PackedTimePrevDay(&t);
    EXPECT_EQ(t, invalid);
  }
  PackedTimeNextDay(nullptr);
}

TEST(PackedTime, SecondsFormAndEightByteForm) {
  PackedTimeSec s = 0;
  PackDateTimeSec(s, Dt(2012, 3, 4, 5, 6, 7));
  EXPECT_EQ(s & 0x3F, 7u);
  EXPECT_EQ((s >> 6) & 0x3F, 6u);
  EXPECT_EQ((s >> 12) & 0x1F, 5u);
  EXPECT_EQ((s >> 17) & 0x1F, 4u);
  EXPECT_EQ((s >> 22) & 0xF, 3u);
  // Each field sits six bits higher than in the minute form, which leaves six bits for the year,
  // held as years since 2000.
  EXPECT_EQ(s >> 26, 12u);

  CTime64 c;
  EXPECT_EQ(c.value, 0u);
  c.FromSystemTime(Dt(2000, 2, 28, 13, 14, 59));
  EXPECT_EQ(c.Time(), MakePackedTime(2000, 2, 28, 13, 14));
  EXPECT_EQ(c.Second(), 59u);
  // The low 26 bits stay zero, leaving 38: enough for 32 bits of packed time and six of seconds.
  EXPECT_EQ(c.value & 0x3FFFFFF, 0u);
  c.NextDay();
  EXPECT_EQ(c.Time(), MakePackedTime(2000, 2, 29, 13, 14));
  EXPECT_EQ(c.Second(), 59u);
  CTime64 d(2100, 2, 28);
  d.NextDay();
  EXPECT_EQ(d.Time(), MakePackedTime(2100, 3, 1));
  EXPECT_LT(c, CTime64(2012, 1, 1));   // compares chronologically
  EXPECT_LT(CTime64(2000, 2, 29), c);
}

TEST(PackedTime, ReferenceAndMarketClocks) {
  plat::SetUnixTimeSource([] { return std::int64_t{1330909620}; });   // 2012-03-05 01:07 UTC
  const PackedTime clock = ReadSystemClock();
  plat::SetUnixTimeSource(nullptr);
  EXPECT_EQ(clock, MakePackedTime(2012, 3, 5, 1, 7));
  EXPECT_EQ(ToMarketTime(clock, 8), MakePackedTime(2012, 3, 5, 9, 7));
  // The offset is in hours and carries into the date: 01:07 less 2 is 23:07 the day before.
  EXPECT_EQ(ToMarketTime(clock, -2), MakePackedTime(2012, 3, 4, 23, 7));
  EXPECT_EQ(ToMarketTime(MakePackedTime(2012, 2, 29, 20, 0), 5), MakePackedTime(2012, 3, 1, 1, 0));
}

}  // namespace
}  // namespace zenterm
