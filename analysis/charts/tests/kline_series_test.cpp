/*
 * Checks the rules around loading a K-line series: when a repeated request is let through, which
 * bar file serves a period, and which keys may join a subscription list. Times and the market
 * check are passed in, so no clock or market data is needed.
 */
#include "analysis/charts/kline_series.h"

#include <gtest/gtest.h>

#include "analysis/charts/kline_period.h"

namespace zenterm {
namespace {

TEST(KLineSeries, ReloadsOfOneInstrumentWithinTwoSecondsCountOnce) {
  KLineRequestThrottle t;
  const STKPTR a(0, 0, 5), b(0, 0, 6);
  EXPECT_TRUE(t.Admit(a, 10000));
  EXPECT_FALSE(t.Admit(a, 11999));
  EXPECT_TRUE(t.Admit(b, 12000));   // another instrument reloads at once
  EXPECT_TRUE(t.Admit(a, 12001));
  EXPECT_TRUE(t.Admit(a, 14001));   // 2000 ms later
  // The tick counter wraps.
  EXPECT_TRUE(t.Admit(b, 0xFFFFFF00u));
  // The unsigned difference across the wrap is 0x200, or 512 ms, so this is still too soon.
  EXPECT_FALSE(t.Admit(b, 0x100u));
}

TEST(KLineSeries, BarFileOfThePeriod) {
  // For kCycleAnyMin the count picks the file: 7 reads min1, 30 reads min and 120 reads hour.
  struct Case {
    int cycle;
    std::uint32_t count;
    std::string folder, suffix;
  } cases[] = {{kCycle1Min, 0, "min1", ".m1"},  {kCycle3Min, 0, "min1", ".m1"},   {kCycleAnyMin, 7, "min1", ".m1"},
               {kCycleAnyMin, 30, "min", ".min"}, {kCycleAnyMin, 120, "hour", ".hr"}, {kCycle15Min, 0, "min", ".min"},
               {kCycle60Min, 0, "hour", ".hr"},  {kCycle240Min, 0, "hour", ".hr"},  {kCycleWeek, 0, "day", ".day"},
               {kCycleAnyDay, 3, "day", ".day"}};
  for (const Case& c : cases) {
    const BarFileKind k = BarFileOf(c.cycle, c.count);
    EXPECT_EQ(k.folder, c.folder) << c.cycle << "/" << c.count;
    EXPECT_EQ(k.suffix, c.suffix) << c.cycle << "/" << c.count;
  }
  EXPECT_TRUE(IsIntradayCycle(kCycle120Min));
  EXPECT_FALSE(IsIntradayCycle(kCycleDay));
}

TEST(KLineSeries, SubscriptionKeysAreCappedCheckedAndUnique) {
  EArray<STKMS> list;
  const auto all = [](std::uint32_t, std::uint32_t) { return true; };
  AddSubscriptionKey(list, STKPTR(1, 0, 7), all);
  AddSubscriptionKey(list, STKPTR(1, 0, 7), all);
  AddSubscriptionKey(list, STKPTR(2, 0, 7), [](std::uint32_t m, std::uint32_t) { return m != 2; });
  ASSERT_EQ(list.GetCount(), 1);
  // Distinct keys are added directly up to 256. The next key is new and accepted by the check, so
  // only the cap can keep it out.
  for (int i = 0; list.GetCount() < 256; ++i) list.Add(STKMS{3, static_cast<std::uint16_t>(i)});
  AddSubscriptionKey(list, STKPTR(1, 0, 8), all);
  EXPECT_EQ(list.GetCount(), 256);
}

}  // namespace
}  // namespace zenterm
