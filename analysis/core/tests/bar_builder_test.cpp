#include "analysis/core/bar_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "agent_fixture.h"
#include "analysis/core/date_util.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

constexpr PackedTime At(int hour, int minute) { return MakePackedTime(2012, 3, 5, hour, minute); }

PackedTime PlusMinutes(PackedTime t, int minutes) {
  int m = static_cast<int>(PackedHour(t) * 60 + PackedMinute(t)) + minutes;
  PackedTime date = PackedDateOf(t);
  for (; m >= 24 * 60; m -= 24 * 60) PackedTimeNextDay(&date);
  return WithPackedHour(date, static_cast<unsigned>(m / 60)) | static_cast<unsigned>(m % 60);
}

class BarSeries : public testing::AgentFixture {
 protected:
  // The market's day at day, hour:minute, as the group's trading day.
  void MoveTo(PackedTime marketTime) {
    SetClock(marketTime);
    for (PackedTime& d : shfe->groupTradingDate) d = marketTime;
  }
  // A full day of minutes: record j >= 1 trades at 5000 + j with 10 lots a minute.
  void WriteFullDay(const std::string& code) {
    std::vector<MinuteRecord> minutes(226);
    for (int j = 0; j < 226; ++j) {
      minutes[j] = Minute(5000 + j, 10.0f * j);
      minutes[j].amount = 1000.0f + j;
    }
    minutes[0] = Minute(5000, 0);
    WriteMinutes(code, minutes);
  }
  // Day bars ending at last (trading weekdays only), each with 10 lots.
  void WriteDayBars(const std::string& code, PackedTime last, int count, float volume = 10) {
    std::vector<BarRecord> bars;
    PackedTime d = last;
    while (static_cast<int>(bars.size()) < count) {
      int w = WeekdayOfDate(d);
      if (w >= 1 && w <= 5) bars.insert(bars.begin(), BarRecord{d, 5000, 4990, 5010, 4980, volume, 100, 0});
      PackedTimePrevDay(&d);
    }
    WriteRecords(DataFile("SHFE", "day/" + code + ".day"), bars);
  }
  // Some minutes of the day, so that the day is traded: the live quote joins day-based bars
  // only then.
  void WriteTradedMinutes(const std::string& code, std::int64_t written) {
    WriteMinutes(code, std::vector<MinuteRecord>(5, Minute(5000, 10)));
    plat::SetFileModifiedTime(DataFile("SHFE", "tick/" + code + ".trd"), written);
  }
  void SetQuote(int index, float volume, float amount) {
    RealQuote& q = ResetQuote(index, 5100, volume, amount);
    q.open = 5000;
    q.high = 5150;
    q.low = 4990;
  }
  std::vector<PackedTime> Times(int series) {
    int n = 0;
    const BarRecord* bars = Items<BarRecord>(series, n);
    std::vector<PackedTime> times;
    for (int i = 0; i < n; ++i) times.push_back(bars[i].time);
    return times;
  }
};

TEST_F(BarSeries, IntradayBarsGroupTradingMinutesAcrossSessionBreaks) {
  MoveTo(At(15, 10));
  WriteFullDay("cu0601");
  struct Case {
    std::uint32_t n;
    std::vector<PackedTime> firstEnds;
    int count;
  };
  const Case cases[] = {
      {1, {At(9, 1), At(9, 2)}, 225},
      {3, {At(9, 3), At(9, 6)}, 75},
      {5, {At(9, 5), At(9, 10)}, 45},
      {15, {At(9, 15), At(9, 30), At(9, 45), At(10, 0), At(10, 15), At(10, 45), At(11, 0), At(11, 15), At(11, 30)}, 15},
      {30, {At(9, 30), At(10, 0), At(10, 45), At(11, 15), At(13, 45), At(14, 15), At(14, 45), At(15, 0)}, 8},
      {60, {At(10, 0), At(11, 15), At(14, 15), At(15, 0)}, 4},
      {120, {At(11, 15), At(15, 0)}, 2},
      {240, {At(15, 0)}, 1},
      {7, {At(9, 7), At(9, 14)}, 33},
  };
  for (const Case& c : cases) {
    const int s = Agents().Attach(cu, kSeriesMinuteBars, c.n, c.n, kSubscriberWindow);
    std::vector<PackedTime> times = Times(s);
    ASSERT_EQ(static_cast<int>(times.size()), c.count) << c.n;
    EXPECT_EQ(std::vector<PackedTime>(times.begin(), times.begin() + c.firstEnds.size()), c.firstEnds) << c.n;
    EXPECT_EQ(times.back(), At(15, 0)) << c.n;
  }
  // The 60-minute bar of 10:00-10:15 and 10:30-11:15: 60 minutes of 10 lots, closing at 11:15's price.
  int n = 0;
  const BarRecord* hour = Items<BarRecord>(Agents().Attach(cu, kSeriesMinuteBars, 60, 1, kSubscriberWindow), n);
  EXPECT_EQ(hour[1].volume, 600.0f);
  EXPECT_EQ(hour[1].open, 5061u);
  EXPECT_EQ(hour[1].close, 5120u);
  EXPECT_EQ(hour[1].high, 5120u);
  EXPECT_EQ(hour[1].amount, 1120.0f);   // futures: the last open interest
  EXPECT_EQ(hour[0].volume, 600.0f);    // the first bar holds the minutes before the open too
}

TEST_F(BarSeries, HistoryFromTheBarFileThenTheDayWithVolumeUnits) {
  MoveTo(At(15, 10));
  WriteFullDay("ru0601");   // volume unit 10
  std::vector<BarRecord> friday;
  for (int k = 1; k <= 45; ++k) {
    friday.push_back(BarRecord{MakePackedTime(2012, 3, 2, 9 + k * 5 / 60, k * 5 % 60), 5000, 5000, 5000, 5000, 70, 900, 0});
  }
  WriteRecords(DataFile("SHFE", "min/ru0601.min"), friday);
  const STKPTR ru(1, 0, 2);
  const int s = Agents().Attach(ru, kSeriesMinuteBars, 5, 1, kSubscriberWindow);
  const CDataAgent& series = *Agents().At(s);
  ASSERT_EQ(series.count, 90);
  EXPECT_EQ(series.historyCount, 45);
  int n = 0;
  const BarRecord* bars = Items<BarRecord>(s, n);
  EXPECT_EQ(bars[0].volume, 7.0f);    // file bars divided by the unit, open interest too
  EXPECT_EQ(bars[0].amount, 90.0f);
  EXPECT_EQ(bars[45].time, At(9, 5));
  EXPECT_EQ(bars[45].volume, 5.0f);   // 50 lots / 10
  EXPECT_EQ(bars[45].amount, 100.5f);
  EXPECT_EQ(infoLog.calls.back(), "history 1 2 4 5 0 " + std::to_string(series.requesterId));

  // Only today's minutes while TodayMinOnly is set; a day series does not care.
  plat::IniWriteString(UserFile(Context().Settings(), "defui.ini"), "UI", "TodayMinOnly", "1");
  WriteDayBars("ru0601", MakePackedTime(2012, 3, 2), 5);
  SetQuote(2, 2250, 3000);
  EXPECT_EQ(Agents().At(Agents().Attach(ru, kSeriesMinuteBars, 5, 2, kSubscriberWindow))->count, 90);   // shared
  const int today = Agents().Attach(ru, kSeriesMinuteBars, 15, 3, kSubscriberWindow);
  EXPECT_EQ(Agents().At(today)->count, 15);
  EXPECT_EQ(Agents().At(today)->historyCount, 0);
  EXPECT_EQ(Agents().At(Agents().Attach(ru, kSeriesDayBars, 1, 4, kSubscriberWindow))->count, 6);
}

TEST_F(BarSeries, DayBasedSeriesJoinTheLiveQuote) {
  const STKPTR ru(1, 0, 2);   // volume unit 10
  SetQuote(2, 500, 3000);
  WriteTradedMinutes("ru0601", testing::UnixOf(2012, 3, 5, 1, 30));
  WriteDayBars("ru0601", MakePackedTime(2012, 3, 2), 20);
  int n = 0;
  const int day = Agents().Attach(ru, kSeriesDayBars, 1, 1, kSubscriberWindow);
  const BarRecord* bars = Items<BarRecord>(day, n);
  ASSERT_EQ(n, 21);
  EXPECT_EQ(bars[20].time, MakePackedTime(2012, 3, 5));
  EXPECT_EQ(bars[20].close, 5100u);
  EXPECT_EQ(bars[20].volume, 50.0f);
  EXPECT_EQ(bars[20].amount, 300.0f);
  EXPECT_EQ(bars[19].volume, 1.0f);

  // A day file that already holds today keeps its own bar.
  WriteDayBars("ru0601", MakePackedTime(2012, 3, 5), 21, 70);
  Agents().Refresh(day);
  bars = Items<BarRecord>(day, n);
  ASSERT_EQ(n, 21);
  EXPECT_EQ(bars[20].volume, 7.0f);
  EXPECT_EQ(bars[20].close, 5000u);

  // Three-day bars: 20 file days end with a group of two, which today joins; 21 end whole.
  WriteDayBars("ru0601", MakePackedTime(2012, 3, 2), 20);
  const int three = Agents().Attach(ru, kSeriesDayBars, 3, 2, kSubscriberWindow);
  bars = Items<BarRecord>(three, n);
  ASSERT_EQ(n, 7);
  EXPECT_EQ(bars[6].time, MakePackedTime(2012, 3, 5));
  EXPECT_EQ(bars[6].volume, 50.0f + 2);
  WriteDayBars("ru0601", MakePackedTime(2012, 3, 2), 21);
  Agents().Refresh(three);
  EXPECT_EQ(Times(three).size(), 8u);
}

TEST_F(BarSeries, WeeksMonthsAndQuartersMergeTheLiveDay) {
  MoveTo(MakePackedTime(2012, 3, 7, 10, 0));   // a Wednesday
  SetQuote(2, 500, 3000);
  WriteTradedMinutes("ru0601", testing::UnixOf(2012, 3, 7, 1, 30));
  WriteDayBars("ru0601", MakePackedTime(2012, 3, 6), 60);   // from mid-December to Tuesday
  const STKPTR ru(1, 0, 2);
  int n = 0;
  const int week = Agents().Attach(ru, kSeriesWeekBars, 1, 1, kSubscriberWindow);
  const BarRecord* bars = Items<BarRecord>(week, n);
  ASSERT_GT(n, 0);
  EXPECT_EQ(bars[n - 1].time, MakePackedTime(2012, 3, 7));
  EXPECT_EQ(bars[n - 1].volume, 50.0f + 2);   // the quote / unit + Monday and Tuesday
  EXPECT_EQ(bars[n - 1].amount, 300.0f);
  EXPECT_EQ(bars[n - 1].high, 5150u);
  EXPECT_EQ(bars[n - 2].time, MakePackedTime(2012, 3, 2));
  EXPECT_EQ(bars[n - 2].volume, 5.0f);

  const int month = Agents().Attach(ru, kSeriesMonthBars, 1, 2, kSubscriberWindow);
  EXPECT_EQ(Times(month), (std::vector<PackedTime>{MakePackedTime(2011, 12, 30), MakePackedTime(2012, 1, 31),
                                                   MakePackedTime(2012, 2, 29), MakePackedTime(2012, 3, 7)}));
  const int quarter = Agents().Attach(ru, kSeriesQuarterBars, 1, 3, kSubscriberWindow);
  EXPECT_EQ(Times(quarter), (std::vector<PackedTime>{MakePackedTime(2011, 12, 30), MakePackedTime(2012, 3, 7)}));
}

// The day file is kept in memory once it has been read twice; every change on disk, written
// in place or renamed over it, still reaches the next build.
TEST_F(BarSeries, EveryChangeOfTheDayFileReachesTheNextBuild) {
  MoveTo(MakePackedTime(2012, 3, 7, 10, 0));
  WriteDayBars("ru0601", MakePackedTime(2012, 3, 6), 60);
  const STKPTR ru(1, 0, 2);
  const int week = Agents().Attach(ru, kSeriesWeekBars, 1, 1, kSubscriberWindow);
  const int day = Agents().Attach(ru, kSeriesDayBars, 1, 2, kSubscriberWindow);
  auto lastWeekVolume = [&] {
    int n = 0;
    const BarRecord* bars = Items<BarRecord>(week, n);
    return n >= 2 ? bars[n - 2].volume : -1.0f;
  };
  Agents().Refresh(week);
  Agents().Refresh(week);
  EXPECT_EQ(lastWeekVolume(), 5.0f);   // five days of 10 lots, in hands of 10

  const std::string path = DataFile("SHFE", "day/ru0601.day");
  const std::string before = *plat::ReadFileBytes(path);
  std::vector<BarRecord> bars(before.size() / sizeof(BarRecord));
  std::memcpy(bars.data(), before.data(), before.size());
  for (BarRecord& b : bars) b.volume = 20;
  {
    std::FILE* f = std::fopen(path.c_str(), "r+b");   // in place: same file, same size
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bars.data(), sizeof(BarRecord), bars.size(), f), bars.size());
    std::fclose(f);
  }
  Agents().Refresh(week);
  EXPECT_EQ(lastWeekVolume(), 10.0f);

  WriteDayBars("ru0601", MakePackedTime(2012, 3, 6), 60, 30);
  Agents().Refresh(week);
  EXPECT_EQ(lastWeekVolume(), 15.0f);
  Agents().Refresh(day);
  int n = 0;
  const BarRecord* days = Items<BarRecord>(day, n);
  ASSERT_EQ(n, 60);
  EXPECT_EQ(days[59].volume, 3.0f);

  std::remove(path.c_str());
  Agents().Refresh(week);
  EXPECT_EQ(Times(week).size(), 0u);
}

TEST(BarConversion, FileBarsBecomeLongerPeriods) {
  std::vector<BarRecord> fives;
  for (PackedTime day : {MakePackedTime(2012, 3, 1), MakePackedTime(2012, 3, 2)}) {
    for (int k = 1; k <= 4; ++k) {
      fives.push_back(BarRecord{day | (9u << 6) | (5u * k), 100u + k, 100, 110u + k, 90u - k, 1, 10.0f * k, 7});
    }
  }
  std::vector<BarRecord> out(16);
  int count = 0;
  std::uint8_t complete = 0;
  // 15 minutes from 5-minute bars: three a group, never across days.
  ConvertBars(5, 15, fives.data(), 8, out.data(), 16, count, 1, complete);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(out[0].time, fives[2].time);
  EXPECT_EQ(out[0].high, 113u);
  EXPECT_EQ(out[0].low, 87u);
  EXPECT_EQ(out[0].volume, 3.0f);
  EXPECT_EQ(out[0].amount, 60.0f);   // stock-like: summed
  EXPECT_EQ(out[1].time, fives[3].time);
  ConvertBars(5, 15, fives.data(), 8, out.data(), 16, count, 2, complete);
  EXPECT_EQ(out[0].amount, 30.0f);   // futures: the last
  EXPECT_EQ(complete, 1);
  // N days: groups of N whatever the dates; a short last group is not complete.
  ConvertBars(12, 3, fives.data(), 8, out.data(), 16, count, 2, complete);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(complete, 0);
  ConvertBars(12, 4, fives.data(), 8, out.data(), 16, count, 2, complete);
  EXPECT_EQ(complete, 1);
  // Never more than the room given.
  ConvertBars(4, 5, fives.data(), 8, out.data(), 5, count, 2, complete);
  EXPECT_EQ(count, 5);
}

TEST_F(BarSeries, MinuteBarsOfAPastDayAndAcrossMidnight) {
  // Saturday: the day built is Friday's whole day of the night group 21:00-02:30.
  MarketGroupRecord& night = shfe->info.groups[1];
  night.sessionCount = 1;
  night.sessionStart[0] = 1260;
  night.sessionEnd[0] = 1590;
  SetClock(MakePackedTime(2012, 3, 10, 10, 0));
  std::vector<MinuteRecord> minutes(3, Minute(5000, 10));
  std::vector<BarRecord> out(kDayBufferBars);
  const int c = BuildMinuteBars(Markets(), STKPTR(1, 0, 1), minutes.data(), 3, out.data(), kDayBufferBars);
  ASSERT_EQ(c, 330);
  const PackedTime friday = MakePackedTime(2012, 3, 9);
  EXPECT_EQ(out[0].time, friday | (21u << 6) | 1u);
  EXPECT_EQ(out[178].time, friday | (23u << 6) | 59u);
  EXPECT_EQ(out[179].time, MakePackedTime(2012, 3, 10));   // 23:59 ends at 00:00 of the next day
  EXPECT_EQ(out[180].time, MakePackedTime(2012, 3, 10, 0, 1));
  EXPECT_EQ(out[329].time, MakePackedTime(2012, 3, 10, 2, 30));
  EXPECT_EQ(out[1].volume, 0.0f);                          // minutes without trades
  EXPECT_EQ(out[329].close, 5000u);
}

// al0601's group trades 21:00-02:30 only; on Saturday at 02:31 Friday's night is the current day.
class NightBars : public BarSeries {
 protected:
  void SetUp() override {
    BarSeries::SetUp();
    MarketGroupRecord& night = shfe->info.groups[1];
    night.sessionCount = 1;
    night.sessionStart[0] = 1260;
    night.sessionEnd[0] = 1590;
    night.openMinute = 1255;
    night.closeMinute = 1595;
  }
  static constexpr PackedTime Fri(int hour, int minute) { return MakePackedTime(2012, 3, 9, hour, minute); }
  static constexpr PackedTime Sat(int hour, int minute) { return MakePackedTime(2012, 3, 10, hour, minute); }
  const STKPTR al{1, 0, 1};
};

TEST_F(NightBars, IntradayBarsOfANightSessionComeOutWholeAcrossMidnight) {
  SetClock(Sat(2, 31));
  shfe->groupTradingDate[1] = MakePackedTime(2012, 3, 9);
  std::vector<MinuteRecord> minutes(331);
  for (int j = 0; j < 331; ++j) minutes[j] = Minute(5000 + j, 10.0f * j);
  WriteMinutes("al0601", minutes);
  plat::SetFileModifiedTime(DataFile("SHFE", "tick/al0601.trd"), testing::UnixOf(2012, 3, 9, 18, 30));   // 02:30
  struct Case {
    std::uint32_t n;
    int count;
    std::vector<PackedTime> ends;   // from the first bar on; all of them when as many as count
  };
  const Case cases[] = {
      {1, 330, {Fri(21, 1), Fri(21, 2)}},
      {5, 66, {Fri(21, 5), Fri(21, 10)}},
      {15, 22, {Fri(21, 15), Fri(21, 30)}},
      {30, 11, {Fri(21, 30), Fri(22, 0), Fri(22, 30), Fri(23, 0), Fri(23, 30), Sat(0, 0), Sat(0, 30), Sat(1, 0),
                Sat(1, 30), Sat(2, 0), Sat(2, 30)}},
      {60, 6, {Fri(22, 0), Fri(23, 0), Sat(0, 0), Sat(1, 0), Sat(2, 0), Sat(2, 30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const int s = Agents().Attach(al, kSeriesMinuteBars, c.n, c.n, kSubscriberWindow);
    int n = 0;
    const BarRecord* bars = Items<BarRecord>(s, n);
    ASSERT_EQ(n, c.count);
    std::vector<PackedTime> times = Times(s);
    EXPECT_EQ(std::vector<PackedTime>(times.begin(), times.begin() + c.ends.size()), c.ends);
    EXPECT_EQ(times.back(), Sat(2, 30));
    if (c.n <= 30) {
      EXPECT_EQ(times[180 / c.n - 1], Sat(0, 0));
    }
    float volume = 0;
    for (int i = 0; i < n; ++i) volume += bars[i].volume;
    EXPECT_EQ(volume, 3300.0f);   // every minute of the night
    EXPECT_EQ(bars[n - 1].close, 5330u);
  }
}

// Five-minute file bars of Friday's night, then Monday's morning: longer bars group within a
// trading day, across midnight but never across days.
TEST_F(NightBars, FileBarsGroupWithinTheTradingDayAcrossMidnight) {
  std::vector<BarRecord> fives;
  for (int k = 1; k <= 18; ++k) fives.push_back(BarRecord{PlusMinutes(Fri(23, 0), 5 * k), 100, 100, 100, 100, 1, 0, 0});
  for (int k = 1; k <= 2; ++k) fives.push_back(BarRecord{MakePackedTime(2012, 3, 12, 9, 5 * k), 100, 100, 100, 100, 1, 0, 0});
  const MarketGroupRecord& night = shfe->info.groups[1];
  const PackedTime monday = MakePackedTime(2012, 3, 12, 9, 10);
  struct Case {
    const char* what;
    const MarketGroupRecord* group;
    std::vector<PackedTime> ends;
  };
  const Case cases[] = {
      {"the night group's trading days", &night,
       {Fri(23, 15), Fri(23, 30), Fri(23, 45), Sat(0, 0), Sat(0, 15), Sat(0, 30), monday}},
      {"calendar days", nullptr,
       {Fri(23, 15), Fri(23, 30), Fri(23, 45), Fri(23, 55), Sat(0, 10), Sat(0, 25), Sat(0, 30), monday}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BarRecord> out(32);
    int count = 0;
    std::uint8_t complete = 0;
    ConvertBars(5, 15, fives.data(), static_cast<int>(fives.size()), out.data(), 32, count, 2, complete, c.group);
    std::vector<PackedTime> ends;
    for (int i = 0; i < count; ++i) ends.push_back(out[i].time);
    EXPECT_EQ(ends, c.ends);
  }
}

// The morning after a night: the history ends with the night's bars, dated after midnight, and
// the day's own bars still follow.
TEST_F(BarSeries, TheDaysBarsFollowAHistoryThatEndsWithANightAfterMidnight) {
  testing::AddNightSession(shfe->info.groups[1]);
  const PackedTime tuesday = MakePackedTime(2012, 3, 6);
  MoveTo(tuesday | (10u << 6));
  std::vector<BarRecord> history;
  for (PackedTime t = MakePackedTime(2012, 3, 5, 23, 55); t <= MakePackedTime(2012, 3, 6, 2, 30); t = PlusMinutes(t, 5)) {
    history.push_back(BarRecord{t, 5000, 5000, 5000, 5000, 7, 900, 0});
  }
  WriteRecords(DataFile("SHFE", "min/al0601.min"), history);
  WriteMinutes("al0601", std::vector<MinuteRecord>(62, Minute(5000, 10)));
  plat::SetFileModifiedTime(DataFile("SHFE", "tick/al0601.trd"), testing::UnixOf(2012, 3, 6, 1, 30));
  const int s = Agents().Attach(STKPTR(1, 0, 1), kSeriesMinuteBars, 5, 1, kSubscriberWindow);
  EXPECT_EQ(Agents().At(s)->historyCount, 32);
  const std::vector<PackedTime> times = Times(s);
  ASSERT_EQ(times.size(), 32u + 13u);
  EXPECT_EQ(times[31], MakePackedTime(2012, 3, 6, 2, 30));
  EXPECT_EQ(times[32], MakePackedTime(2012, 3, 6, 9, 5));
  // The bar still forming carries its period's end.
  EXPECT_EQ(times.back(), MakePackedTime(2012, 3, 6, 10, 5));
}

}  // namespace
}  // namespace zenterm
