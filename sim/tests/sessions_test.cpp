/*
 * Checks how a trading group's sessions map market time to trading minutes and dates, and back,
 * when the last session crosses midnight.
 */
#include "sim/sessions.h"

#include <gtest/gtest.h>

namespace {

using sim::CivilTime;

// The day sessions and a night one from 21:00 to 02:30 of the next calendar day.
const sim::GroupDef kGold{"金银", false, {{540, 615}, {630, 690}, {810, 900}, {1260, 1590}}, 535, 1605};

TEST(Sessions, ANightSessionRunsOnPastMidnightWithinItsTradingDay) {
  struct Case {
    const char* what;
    CivilTime t;   // market time
    std::optional<int> trading_minute;
    CivilTime date;
  };
  const CivilTime wednesday = {2024, 6, 12, 0, 0, 0}, thursday = {2024, 6, 13, 0, 0, 0};
  const Case cases[] = {
      {"the night opens", {2024, 6, 12, 21, 0, 0}, 225, wednesday},
      {"before midnight", {2024, 6, 12, 23, 59, 0}, 404, wednesday},
      {"midnight", {2024, 6, 13, 0, 0, 0}, 405, wednesday},
      {"the night's last minute", {2024, 6, 13, 2, 29, 0}, 554, wednesday},
      {"the night is over", {2024, 6, 13, 2, 30, 0}, std::nullopt, wednesday},
      {"the next morning", {2024, 6, 13, 9, 0, 0}, 0, thursday},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The day sessions give 75 + 60 + 90 = 225 minutes, so 21:00 is minute 225 and 23:59 is 225 +
    // 179 = 404. An end is exclusive: 02:30 has no minute, though its date is still Wednesday.
    EXPECT_EQ(sim::TradingMinuteAt(kGold, c.t.hour * 60 + c.t.minute), c.trading_minute);
    EXPECT_EQ(sim::TradingDate(kGold, c.t), c.date);
    if (c.trading_minute) {
      // Minutes after midnight come back counted on from 1440, so the remainder restores the clock
      // time.
      EXPECT_EQ(sim::MinuteOfTradingMinute(kGold, *c.trading_minute) % 1440, c.t.hour * 60 + c.t.minute);
    }
  }
  EXPECT_EQ(sim::DayMinutes(kGold), 555);
  EXPECT_EQ(sim::MinuteOfTradingMinute(kGold, 405), 1440);
}

}  // namespace
