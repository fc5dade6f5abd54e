// Live quotes through the data series: the instrument's series are fed in index order as a
// scan of every series meets them, and a bar series rebuilt from a live quote ends up as a
// build with its files re-read leaves it, whatever its history holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "agent_fixture.h"
#include "analysis/core/bar_builder.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"

namespace zenterm {
namespace {

using Seen = testing::MessageLog::Seen;

class LiveSeries : public testing::AgentFixture {
 protected:
  void TearDown() override {
    Context().Settings().maxDataRecords = savedMaxData;
    AgentFixture::TearDown();
  }
  // The bar files of every period and today's minutes; the day bars as written.
  std::vector<BarRecord> WriteBarHistory() {
    // Five-minute bars of earlier days, with times that step back, repeat, and run past 24:00.
    std::vector<BarRecord> fives;
    for (int day = 20; day <= 29; ++day) {
      for (int k = 1; k <= 45; ++k) {
        const int minute = 540 + 5 * k;
        fives.push_back(Bar(MakePackedTime(2012, 2, day, minute / 60, minute % 60), static_cast<float>(k)));
      }
    }
    fives[100].time = fives[98].time;                                   // steps back
    fives[200].time = fives[199].time;                                  // repeats
    fives[300].time = MakePackedTime(2012, 2, 26, 25, 0);               // past midnight: 27th 01:00
    fives.back().time = MakePackedTime(2012, 3, 5, 9, 0);               // today, before the day's bars
    WriteRecords(DataFile("SHFE", "min/cu0601.min"), fives);
    std::vector<BarRecord> ones;
    for (int day = 28; day <= 29; ++day) {
      for (int k = 1; k <= 225; ++k) {
        const int minute = 540 + k;
        ones.push_back(Bar(MakePackedTime(2012, 2, day, minute / 60, minute % 60), 1));
      }
    }
    ones[30].time = ones[10].time;   // steps back
    WriteRecords(DataFile("SHFE", "min1/cu0601.m1"), ones);
    std::vector<BarRecord> hours;
    for (int day = 1; day <= 29; ++day) {
      for (int h = 10; h <= 15; ++h) hours.push_back(Bar(MakePackedTime(2012, 2, day, h, 0), 6));
    }
    WriteRecords(DataFile("SHFE", "hour/cu0601.hr"), hours);
    // Day bars up to last Friday, one of them twice; and up to today for the week in progress.
    std::vector<BarRecord> days;
    for (PackedTime d = MakePackedTime(2011, 11, 1); d <= MakePackedTime(2012, 3, 2); PackedTimeNextDay(&d)) {
      days.push_back(Bar(d | (15 << 6), 10));
    }
    days[40] = days[39];
    WriteRecords(DataFile("SHFE", "day/cu0601.day"), days);
    WriteMinutes("cu0601", std::vector<MinuteRecord>(50, Minute(5000, 10)));
    return days;
  }
  static std::vector<Seen> AgentNotices(const testing::MessageLog& w) {
    std::vector<Seen> out;
    for (const Seen& s : w.seen) {
      if (s.msg == WM_AGENT_DATA) out.push_back(s);
    }
    return out;
  }
  struct State {
    int count = 0;
    int historyCount = 0;
    int lastHistoryComplete = 0;
    float historyLastVolume = 0;
    float historyLastAmount = 0;
    std::string records;
    bool operator==(const State&) const = default;
  };
  State StateOf(int series) {
    const CDataAgent& s = *Agents().At(series);
    State st{s.count, s.historyCount, s.lastHistoryComplete, s.historyLastVolume, s.historyLastAmount, {}};
    st.records.assign(static_cast<const char*>(s.records), static_cast<std::size_t>(s.count) * sizeof(BarRecord));
    return st;
  }
  static BarRecord Bar(PackedTime t, float volume) { return BarRecord{t, 5000, 4990, 5010, 4980, volume, 900, 0}; }

  const std::uint32_t savedMaxData = Context().Settings().maxDataRecords;
};

TEST_F(LiveSeries, TheInstrumentsSeriesAreFedInIndexOrderAsTheyStandAtTheirTurn) {
  RealQuote& q = ResetQuote(0, 5000, 10);
  const STKPTR al(1, 0, 1);
  testing::MessageLog ticksWindow, otherWindow, recentWindow, minutesWindow, laterWindow;
  const auto handle = [](testing::MessageLog& w) { return static_cast<std::uint32_t>(w.Handle()); };
  const int ticks = Agents().Attach(cu, kSeriesTicks, 0, handle(ticksWindow), kSubscriberWindow);
  const int other = Agents().Attach(al, kSeriesTicks, 0, handle(otherWindow), kSubscriberWindow);
  const int recent = Agents().Attach(cu, kSeriesRecentTicks, 0, handle(recentWindow), kSubscriberWindow);
  ASSERT_EQ((std::vector<int>{ticks, other, recent}), (std::vector<int>{0, 1, 2}));
  Agents().Detach(other, handle(otherWindow), kSubscriberWindow);   // entry 1 is free

  // While the first series is told, its window opens the minute series (into the free entry
  // 1, ahead in the pass: fed like any other) and a second tick series (appended: not fed).
  int minutes = -1, later = -1;
  ticksWindow.onMessage = [&](plat::UINT msg, plat::WPARAM, plat::LPARAM) {
    if (msg != WM_AGENT_DATA || minutes >= 0) return;
    minutes = Agents().Attach(cu, kSeriesMinutes, 0, handle(minutesWindow), kSubscriberWindow);
    later = Agents().Attach(cu, kSeriesTicks, 0, handle(laterWindow), kSubscriberWindow);
  };
  q.volume = 12;
  q.lastVolume = 2;
  Agents().Feed(cu, q, kQuoteNewTrade);
  EXPECT_EQ(minutes, 1);
  EXPECT_EQ(later, 3);
  EXPECT_EQ(AgentNotices(ticksWindow), (std::vector<Seen>{{WM_AGENT_DATA, 0, ticks}}));
  EXPECT_EQ(AgentNotices(minutesWindow), (std::vector<Seen>{{WM_AGENT_DATA, 0, minutes}}));
  EXPECT_EQ(AgentNotices(recentWindow), (std::vector<Seen>{{WM_AGENT_DATA, 0, recent}}));
  EXPECT_TRUE(AgentNotices(laterWindow).empty());
  EXPECT_TRUE(AgentNotices(otherWindow).empty());

  // The next quote reaches all four; another instrument's quote none of them.
  q.volume = 13;
  q.lastVolume = 1;
  Agents().Feed(cu, q, kQuoteNewTrade);
  EXPECT_EQ(AgentNotices(laterWindow), (std::vector<Seen>{{WM_AGENT_DATA, 0, later}}));
  EXPECT_EQ(AgentNotices(minutesWindow).size(), 2u);
  RealQuote& qa = ResetQuote(1, 7000, 5);
  qa.lastVolume = 5;
  Agents().Feed(al, qa, kQuoteNewTrade);
  EXPECT_EQ(AgentNotices(ticksWindow).size(), 2u);
  EXPECT_EQ(AgentNotices(recentWindow).size(), 2u);

  // Released series are no longer fed, and their entries serve new series.
  Agents().Detach(recent, handle(recentWindow), kSubscriberWindow);
  q.volume = 14;
  Agents().Feed(cu, q, kQuoteNewTrade);
  EXPECT_EQ(AgentNotices(recentWindow).size(), 2u);
  EXPECT_EQ(Agents().Attach(al, kSeriesTicks, 0, handle(otherWindow), kSubscriberWindow), recent);
  Agents().Feed(al, qa, kQuoteNewTrade);
  EXPECT_EQ(AgentNotices(otherWindow).size(), 1u);
  Agents().FreeAll();
  Agents().Feed(cu, q, kQuoteNewTrade);
  EXPECT_EQ(AgentNotices(ticksWindow).size(), 3u);
}

// Each live quote rebuilds the bar series without re-reading their files and without going
// over their history again; the result must be what a build with the files re-read gives.
TEST_F(LiveSeries, ALiveRebuildLeavesTheSeriesAsAFullBuild) {
  std::vector<BarRecord> days = WriteBarHistory();

  struct Case {
    const char* what;
    std::uint8_t kind;
    std::uint32_t n;
    std::uint32_t maxData;
  };
  const Case cases[] = {
      {"5 minutes", kSeriesMinuteBars, 5, 15000},      {"15 minutes", kSeriesMinuteBars, 15, 15000},
      {"60 minutes", kSeriesMinuteBars, 60, 15000},    {"7 minutes", kSeriesMinuteBars, 7, 15000},
      {"5 minutes, history dropped for the day", kSeriesMinuteBars, 5, 300},
      {"days", kSeriesDayBars, 1, 15000},              {"3 days", kSeriesDayBars, 3, 15000},
      {"weeks", kSeriesWeekBars, 1, 15000},            {"months", kSeriesMonthBars, 1, 15000},
      {"quarters", kSeriesQuarterBars, 1, 15000},
  };
  auto check = [&](const Case& c) {
    SCOPED_TRACE(c.what);
    Context().Settings().maxDataRecords = c.maxData;
    SetClock(MakePackedTime(2012, 3, 5, 10, 0));
    RealQuote& q = ResetQuote(0, 5000, 10, 100);
    q.open = 4990;
    const int s = Agents().Attach(cu, c.kind, c.n, 1, kSubscriberWindow);
    ASSERT_GE(s, 0);
    ASSERT_GT(Agents().At(s)->historyCount, 0);
    ASSERT_GT(Agents().At(s)->count, 0);
    for (int m = 0; m < 14; ++m) {
      SetClock(MakePackedTime(2012, 3, 5, 10, m));
      q.last = 5000 + static_cast<std::uint32_t>(m % 5);
      q.volume += 3;
      q.lastVolume = 3;
      Agents().Feed(cu, q, kQuoteNewTrade);
      const State live = StateOf(s);
      ASSERT_TRUE(Agents().BuildBars(s, true, 0));
      EXPECT_EQ(live, StateOf(s)) << "after the quote of minute " << m;
    }
    Agents().Detach(s, 1, kSubscriberWindow);
  };
  for (const Case& c : cases) check(c);

  // A day file that already holds today: the day's bar from the quote gives way to it.
  days.push_back(Bar(MakePackedTime(2012, 3, 5), 20));
  WriteRecords(DataFile("SHFE", "day/cu0601.day"), days);
  for (const Case& c : {Case{"days, today in the file", kSeriesDayBars, 1, 15000},
                        Case{"weeks, today in the file", kSeriesWeekBars, 1, 15000}}) {
    check(c);
  }
}

}  // namespace
}  // namespace zenterm
