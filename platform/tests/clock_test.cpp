/*
 * Checks the tick counter and the UTC conversions, first with known values and then with replaced
 * sources. A replaced source holds for the whole process, so each test ends by passing nullptr to
 * the setter it used.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, TickCountAdvancesAndCanBeReplaced) {
  std::uint32_t a = plat::TickCount();
  plat::SleepMs(15);
  // Unsigned subtraction gives the elapsed ticks even when the counter wraps between the two
  // reads.
  EXPECT_GE(static_cast<std::uint32_t>(plat::TickCount() - a), 10u);
  plat::SetTickCountSource([] { return 0xFFFFFFF0u; });
  EXPECT_EQ(plat::TickCount(), 0xFFFFFFF0u);
  plat::SetTickCountSource(nullptr);
}

TEST(Clock, UtcPartsOfKnownInstants) {
  plat::DateTime d = plat::UtcFromUnix(951782400);   // 2000-02-29 00:00:00 UTC, a Tuesday
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.weekday, 2);
  EXPECT_EQ(plat::UnixFromUtc(d), 951782400);
  EXPECT_EQ(plat::UnixFromUtc({2009, 12, 31, 23, 59, 59}), 1262303999);
  plat::SetUnixTimeSource([] { return std::int64_t{1262303999}; });   // 2009-12-31 23:59:59
  plat::DateTime n = plat::UtcNow();
  plat::SetUnixTimeSource(nullptr);
  EXPECT_EQ(n.year, 2009);
  EXPECT_EQ(n.hour, 23);
  EXPECT_EQ(n.second, 59);
}

}  // namespace
