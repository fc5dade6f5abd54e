#include "analysis/core/market_data.h"

#include <gtest/gtest.h>

#include <memory>

#include "market_fixture.h"

namespace zenterm {
namespace {

// 09:00-10:15, 10:30-11:30, 13:30-15:00; the day opens at 08:55, live data until 15:15.
MarketGroupRecord DayGroup() {
  MarketGroupRecord g = testing::DayGroup("");
  g.openMinute = 535;
  return g;
}

TEST(Sessions, MinuteToOffsetSplitsBreaksAtTheirMidpoint) {
  MarketGroupRecord g = DayGroup();
  EXPECT_EQ(DayMinutes(g), 225);
  struct Case { int minute, offset; };
  for (const Case& c : {Case{0, 0}, Case{540, 0}, Case{541, 1}, Case{614, 74}, Case{615, 74}, Case{621, 74},
                        Case{622, 75}, Case{630, 75}, Case{700, 134}, Case{749, 134}, Case{750, 135},
                        Case{800, 135}, Case{899, 224}, Case{930, 224}, Case{1439, 224}}) {
    EXPECT_EQ(MinuteToOffset(g, static_cast<std::uint16_t>(c.minute)), c.offset) << c.minute;
  }
}

TEST(Sessions, OffsetToMinuteWalksTheSessions) {
  MarketGroupRecord g = DayGroup();
  struct Case { int offset, minute; };
  for (const Case& c : {Case{0, 540}, Case{74, 614}, Case{75, 630}, Case{134, 689}, Case{135, 810},
                        Case{224, 899}, Case{500, 899}}) {
    EXPECT_EQ(OffsetToMinute(g, static_cast<std::uint16_t>(c.offset)), c.minute) << c.offset;
  }
  // A night session running past midnight.
  MarketGroupRecord night{};
  night.sessionCount = 2;
  night.sessionStart[0] = 1260;
  night.sessionEnd[0] = 1590;   // 21:00 to 02:30 of the next day
  night.sessionStart[1] = 1620;
  night.sessionEnd[1] = 1680;
  EXPECT_EQ(DayMinutes(night), 390);
  EXPECT_EQ(MinuteToOffset(night, 1500), 240);
  EXPECT_EQ(OffsetToMinute(night, 330), 1620);
  // Corrupt records stay inside their arrays.
  MarketGroupRecord bad = DayGroup();
  bad.sessionCount = 9;
  EXPECT_EQ(DayMinutes(bad), 225);
  bad.sessionCount = 0;
  EXPECT_EQ(MinuteToOffset(bad, 600), 0);
  EXPECT_EQ(OffsetToMinute(bad, 10), 0);
}

// A program folder of its own: the store makes its data folder under the data root.
class MarketClock : public testing::SettingsFixture {
 protected:
  std::unique_ptr<TMarketData> MakeStore(PackedTime utc, int hourOffset = 8) {
    auto info = std::make_unique<MarketInfoRecord>();
    info->hourOffset = static_cast<std::int16_t>(hourOffset);
    info->groupCount = 2;
    info->groups[0] = DayGroup();
    info->groups[1] = DayGroup();
    info->groups[1].sessionEnd[2] = 915;
    info->groups[1].openMinute = 600;
    return std::make_unique<TMarketData>(3, *info, utc);
  }
};

TEST_F(MarketClock, ConstructionSetsClockOffsetsAndTradingDates) {
  // Monday 2012-03-05 01:20 UTC is 09:20 in a market at UTC+8.
  auto store = MakeStore(MakePackedTime(2012, 3, 5, 1, 20));
  EXPECT_EQ(store->marketClock, MakePackedTime(2012, 3, 5, 9, 20));
  EXPECT_EQ(store->minuteOfDay, 560);
  EXPECT_EQ(store->longestDay, 240);
  EXPECT_EQ(store->info.groups[0].dayMinutes, 225);
  EXPECT_EQ(store->info.groups[0].currentOffset, 20);
  EXPECT_EQ(store->groupTradingDate[0], MakePackedTime(2012, 3, 5, 9, 20));
  // Group 1 opens at 10:00, so its trading day is still the previous calendar day.
  EXPECT_EQ(PackedDateOf(store->groupTradingDate[1]), MakePackedTime(2012, 3, 4));
  EXPECT_TRUE(store->IsCurrentTradingDay(0));
  EXPECT_FALSE(store->IsCurrentTradingDay(1));

  store->SetMarketClock(MakePackedTime(2012, 3, 5, 14, 0));
  EXPECT_EQ(store->info.groups[0].currentOffset, 165);
  EXPECT_EQ(store->info.groups[1].currentOffset, 165);
}

TEST_F(MarketClock, DayStartWindowAndSessions) {
  auto store = MakeStore(MakePackedTime(2012, 3, 5, 0, 56));   // 08:56 market time
  EXPECT_FALSE(store->IsDayStarted(0));                          // minute 536
  store->SetMarketClock(MakePackedTime(2012, 3, 5, 8, 57));
  EXPECT_TRUE(store->IsDayStarted(0));                           // 537 = open + 2
  EXPECT_TRUE(store->IsDayStartedAt(0, 537));
  EXPECT_FALSE(store->IsDayStartedAt(0, 536));
  EXPECT_TRUE(store->IsInTradingDay(0));
  EXPECT_FALSE(store->IsInSession(0));
  EXPECT_FALSE(store->IsTradingTime());

  store->SetMarketClock(MakePackedTime(2012, 3, 5, 10, 40));
  EXPECT_TRUE(store->IsInSession(0));
  EXPECT_TRUE(store->IsTradingTime());
  store->SetMarketClock(MakePackedTime(2012, 3, 5, 15, 10));
  EXPECT_FALSE(store->IsInSession(0));
  EXPECT_TRUE(store->IsInSession(1));   // its last session runs to 15:15
  EXPECT_TRUE(store->IsInTradingDay(0));
  store->SetMarketClock(MakePackedTime(2012, 3, 5, 15, 15));
  EXPECT_FALSE(store->IsInTradingDay(0));

  // Saturday: inside the window and a session, yet no trading day.
  store->SetMarketClock(MakePackedTime(2012, 3, 10, 10, 0));
  EXPECT_FALSE(store->IsInTradingDay(0));
  EXPECT_TRUE(store->IsInSession(0));
  EXPECT_FALSE(store->IsTradingTime());
  EXPECT_FALSE(store->IsInSession(7));   // no such group
}

// The day sessions and a night one from 21:00 to 02:30 of the next calendar day; the day opens
// at 08:55 and takes live data until 02:35.
MarketGroupRecord DayAndNightGroup() {
  MarketGroupRecord g = DayGroup();
  testing::AddNightSession(g);
  return g;
}

TEST_F(MarketClock, MinutesAfterMidnightBelongToTheNightSessionsTradingDay) {
  struct Case {
    PackedTime clock;   // market time
    int minute;         // of the group's trading day
    PackedTime day;
    int offset;
    bool inTradingDay, inSession, current;
  };
  const PackedTime monday = MakePackedTime(2012, 3, 5), tuesday = MakePackedTime(2012, 3, 6);
  const PackedTime friday = MakePackedTime(2012, 3, 9), sunday = MakePackedTime(2012, 3, 11);
  const Case cases[] = {
      {MakePackedTime(2012, 3, 5, 21, 30), 1290, monday, 255, true, true, true},
      {MakePackedTime(2012, 3, 5, 23, 59), 1439, monday, 404, true, true, true},
      {MakePackedTime(2012, 3, 6, 0, 0), 1440, monday, 405, true, true, true},
      {MakePackedTime(2012, 3, 6, 0, 1), 1441, monday, 406, true, true, true},
      {MakePackedTime(2012, 3, 6, 2, 29), 1589, monday, 554, true, true, true},
      {MakePackedTime(2012, 3, 6, 2, 32), 1592, monday, 554, true, false, true},   // live window to 02:35
      {MakePackedTime(2012, 3, 6, 2, 40), 160, tuesday, 0, false, false, false},
      {MakePackedTime(2012, 3, 6, 9, 0), 540, tuesday, 0, true, true, true},
      {MakePackedTime(2012, 3, 10, 1, 0), 1500, friday, 465, true, true, true},      // Friday's night on Saturday
      {MakePackedTime(2012, 3, 12, 1, 0), 1500, sunday, 465, false, true, false},    // no night on Sunday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    auto info = std::make_unique<MarketInfoRecord>();
    info->groupCount = 1;
    info->groups[0] = DayAndNightGroup();
    TMarketData store(3, *info, c.clock);
    EXPECT_EQ(store.SessionMinute(0), c.minute);
    EXPECT_EQ(store.SessionDate(0), c.day);
    EXPECT_EQ(store.info.groups[0].currentOffset, c.offset);
    EXPECT_EQ(store.IsInTradingDay(0), c.inTradingDay);
    EXPECT_EQ(store.IsInSession(0), c.inSession);
    EXPECT_EQ(store.IsTradingTime(), c.inSession && c.inTradingDay);
    // Midnight starts no new trading day: the one begun at the open holds the store.
    EXPECT_EQ(store.IsCurrentTradingDay(0), c.current);
  }
}

TEST(Sessions, IntradayBarsCountToTheTradingDayOfTheMinuteTheyCover) {
  const MarketGroupRecord night = DayAndNightGroup();
  const MarketGroupRecord day = DayGroup();
  struct Case {
    PackedTime end;
    const MarketGroupRecord* group;
    PackedTime date;
  };
  const PackedTime friday = MakePackedTime(2012, 3, 9), saturday = MakePackedTime(2012, 3, 10);
  const Case cases[] = {
      {MakePackedTime(2012, 3, 9, 23, 59), &night, friday},
      {MakePackedTime(2012, 3, 10, 0, 0), &night, friday},     // covers 23:59
      {MakePackedTime(2012, 3, 10, 0, 1), &night, friday},
      {MakePackedTime(2012, 3, 10, 2, 30), &night, friday},    // the session's last minute
      {MakePackedTime(2012, 3, 10, 9, 1), &night, saturday},
      {MakePackedTime(2012, 3, 10, 0, 1), &day, saturday},     // no session past midnight
      {MakePackedTime(2012, 3, 10, 0, 1), nullptr, saturday},  // calendar dates
  };
  for (const Case& c : cases) EXPECT_EQ(TradingDateOfBar(c.group, c.end), c.date) << c.end;
}

}  // namespace
}  // namespace zenterm
