/*
 * Checks how the demo clock finds its way to the next minute in which some group trades. A
 * hand-made model of two markets is given a UTC start time, and the listed stops must come back in
 * order, with one at 00:00 UTC for each day boundary crossed. In these cases an empty list goes
 * with a start that is already inside trading.
 */
#include "sim/demo_clock.h"

#include <gtest/gtest.h>

namespace {

using sim::CivilTime;

// Futures in the markets' UTC+8 with a day and a night group, and a stock
// index group that trades 09:30-11:30 and 13:00-15:00.
sim::ModelData Markets() {
  sim::ModelData d;
  const std::vector<sim::TradingSession> day = {{540, 615}, {630, 690}, {810, 900}};
  std::vector<sim::TradingSession> night = day;
  night.push_back({1260, 1380});
  d.markets.push_back({{2, "期货", "F", "f", 8, 0, {{"夜盘", false, night, 535, 1395}, {"日盘", false, day, 535, 915}}}, {}});
  d.markets.push_back({{1, "指数", "I", "i", 8, 0, {{"指数", true, {{570, 690}, {780, 900}}, 565, 905}}}, {}});
  return d;
}

TEST(DemoClock, StepsToTheNextTradingMinuteStoppingAroundEachMidnight) {
  const sim::ModelData d = Markets();
  struct Case {
    const char* what;
    CivilTime from;
    std::vector<CivilTime> steps;
  };
  // Starts are UTC, eight hours behind the markets: 02:20 is minute 620, in the futures' break but
  // inside the index's 570 to 690. 15:00 is minute 1380, where the half-open night session has
  // just ended.
  const Case cases[] = {
      {"in the morning session", {2026, 12, 16, 2, 0, 0}, {}},
      {"the futures' short break, the index trades", {2026, 12, 16, 2, 20, 0}, {}},
      {"lunch: the index opens first", {2026, 12, 16, 3, 35, 10}, {{2026, 12, 16, 5, 0, 0}}},
      {"evening: the night session", {2026, 12, 17, 12, 37, 0}, {{2026, 12, 17, 13, 0, 0}}},
      {"after the night session: tomorrow's open",
       {2026, 12, 16, 15, 0, 0},
       {{2026, 12, 16, 23, 59, 0}, {2026, 12, 17, 0, 0, 0}, {2026, 12, 17, 1, 0, 0}}},
      {"already at 23:59: no step back",
       {2026, 12, 16, 23, 59, 30},
       {{2026, 12, 17, 0, 0, 0}, {2026, 12, 17, 1, 0, 0}}},
      {"Friday night to Monday",
       {2026, 12, 18, 15, 0, 0},
       {{2026, 12, 18, 23, 59, 0},
        {2026, 12, 19, 0, 0, 0},
        {2026, 12, 19, 23, 59, 0},
        {2026, 12, 20, 0, 0, 0},
        {2026, 12, 20, 23, 59, 0},
        {2026, 12, 21, 0, 0, 0},
        {2026, 12, 21, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sim::InTradingTime(d, c.from), c.steps.empty());
    EXPECT_EQ(sim::StepsToTradingTime(d, c.from), c.steps);
  }
  // With no markets the search must end with an empty list although nothing trades.
  EXPECT_TRUE(sim::StepsToTradingTime(sim::ModelData{}, {2026, 12, 16, 15, 0, 0}).empty()) << "nothing ever trades";
}

}  // namespace
