/*
 * Checks the texts made from alarms for display: the list row, the reason for a firing, its time
 * on the market's clock and the rows of triggered alarms. The alarms are filled in by hand, fired
 * marks included, so no engine is made and only the market tables of the fixture take part.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "alarm_fixture.h"
#include "analysis/core/time_zones.h"
#include "analysis/shell/alarm_rows.h"

namespace zenterm::testing {
namespace {

// Runs with the computer's time zone set to a POSIX TZ text, then puts the old one back.
class LocalZone {
 public:
  explicit LocalZone(const char* tz) {
    const char* old = std::getenv("TZ");
    // Remembers whether TZ was set at all, so that an unset variable is removed again and not left
    // behind as an empty one.
    had_ = old != nullptr;
    // Copied at once, because setenv may make the pointer from getenv invalid.
    if (old) old_ = old;
    setenv("TZ", tz, 1);
    // Makes the C library take up the new value for its local time functions.
    tzset();
  }
  ~LocalZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

class AlarmRowsTest : public AlarmFixture {
 protected:
  static AlarmTime Local(int year, int month, int day, int hour, int minute) {
    auto u = [](int v) { return static_cast<std::uint16_t>(v); };
    return {u(year), u(month), 0, u(day), u(hour), u(minute), 0, 0};
  }
  // The display time zones the markets were loaded with.
  TimeZoneTable& Zones() { return Context().Settings().timeZones; }
};

TEST_F(AlarmRowsTest, ListRowShowsSetConditionsAndTheState) {
  Markets().GetMarket(0)->nameTable[0].decimals = 2;
  AlarmData a = Alarm(0, 0, 10.5f);
  a.lastVolume = 50;
  a.amount = 12345.6f;
  // Conditions that are not set give empty texts, and the amount 12345.6 is rounded to 12346. The
  // last column is one space for an armed alarm and two for a fired one.
  EXPECT_EQ(AlarmListRow(Markets(), a), (std::array<std::string, 8>{"600010", "名600010", "10.50", "", "50", "", "12346", " "}));
  a.fired = kAlarmAmount;
  EXPECT_EQ(AlarmListRow(Markets(), a)[7], "  ");
}

TEST_F(AlarmRowsTest, ReasonIsTheFirstConditionMet) {
  // The flags are looked at in a fixed order, not by size of the excess: both price limits come
  // before the volumes, and the upper one before the lower.
  EXPECT_EQ(FiredReason(kAlarmBelowLower | kAlarmVolume), "低于价格下限");
  EXPECT_EQ(FiredReason(kAlarmAboveUpper | kAlarmBelowLower), "超过价格上限");
  EXPECT_EQ(FiredReason(kAlarmLastVolume | kAlarmAmount), "高出单笔上限");
  EXPECT_EQ(FiredReason(kAlarmVolume), "成交量上限");
  EXPECT_EQ(FiredReason(kAlarmAmount), "金额/持仓上限");
}

// One moment, 2012-03-05 02:00 UTC, fired on computers in two zones: SH (UTC+8) shows 10:00.
TEST_F(AlarmRowsTest, FiringTimeIsShownOnTheMarketsClock) {
  AlarmData a = Alarm(0, 0, 1.0f);
  {
    // A POSIX zone text counts hours west of UTC, so EST5 is UTC-5 and CST-8 is UTC+8. 21:00 on
    // the 4th plus 5 hours is 02:00 UTC on the 5th, which SH shows as 10:00.
    LocalZone zone("EST5");
    a.firedAt = Local(2012, 3, 4, 21, 0);
    EXPECT_EQ(FiredTimeText(Zones(), Markets(), a), "2012-03-05 10:00");
  }
  {
    LocalZone zone("CST-8");
    a.firedAt = Local(2012, 3, 5, 10, 0);
    EXPECT_EQ(FiredTimeText(Zones(), Markets(), a), "2012-03-05 10:00");
    // The offset is applied to the market's clock, not to UTC: 10:00 less 11 hours is 23:00 on the
    // day before.
    Zones().active[0][0].offset = -11;   // a display zone chosen by the user
    EXPECT_EQ(FiredTimeText(Zones(), Markets(), a), "2012-03-04 23:00");
  }
}

TEST_F(AlarmRowsTest, TriggeredRowsRunBackwardOverTheFiredAlarms) {
  Markets().GetMarket(1)->nameTable[2].decimals = 1;   // ru0601: divisor 1, last 1002
  AlarmData first = Alarm(1, 0, 1.0f);
  first.fired = kAlarmBelowLower | kAlarmVolume;
  AlarmData armed = Alarm(1, 1, 1.0f);
  AlarmData last = Alarm(1, 2, 1.0f);
  last.fired = kAlarmAboveUpper;
  EArray<AlarmData> alarms(100);
  for (const AlarmData* a : {&first, &armed, &last}) alarms.Add(*a);

  const auto rows = TriggeredRows(Zones(), Markets(), alarms);
  // The armed alarm between the two fired ones gets no row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].stock, STKPTR(1, 0, 2));
  EXPECT_EQ(rows[0].name, "名ru0601");
  // The price is the instrument's last price with its own decimals, not the limit of 1.0 set in
  // the alarm.
  EXPECT_EQ(rows[0].price, "1002.0");
  EXPECT_EQ(rows[0].reason, "超过价格上限");
  EXPECT_EQ(rows[1].stock, STKPTR(1, 0, 0));
  EXPECT_EQ(rows[1].price, "10");
  EXPECT_EQ(rows[1].reason, "低于价格下限");
}

}  // namespace
}  // namespace zenterm::testing
