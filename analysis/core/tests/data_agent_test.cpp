#include "analysis/core/data_agent.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "agent_fixture.h"
#include "analysis/core/zen_messages.h"

namespace zenterm {
namespace {

using Seen = testing::MessageLog::Seen;

class DataAgents : public testing::AgentFixture {
 protected:
  bool Asked(const std::string& call) const {
    return std::find(infoLog.calls.begin(), infoLog.calls.end(), call) != infoLog.calls.end();
  }
  static std::vector<Seen> AgentNotices(const testing::MessageLog& w) {
    std::vector<Seen> out;
    for (const Seen& s : w.seen) {
      if (s.msg == WM_AGENT_DATA) out.push_back(s);
    }
    return out;
  }
};

TEST_F(DataAgents, SeriesAreSharedAndReleasedWithTheirMinuteParent) {
  const int a = Agents().Attach(cu, kSeriesMinuteBars, 5, 1001, kSubscriberWindow);
  ASSERT_GE(a, 0);
  const int parent = Agents().At(a)->parentIndex;
  ASSERT_GE(parent, 0);
  EXPECT_EQ(Agents().At(parent)->kind, kSeriesMinutes);
  EXPECT_TRUE(Asked("history 1 0 4 5 0 " + std::to_string(Agents().At(a)->requesterId)));
  EXPECT_TRUE(Asked("minutes 1 0 " + std::to_string(Agents().At(parent)->requesterId)));
  for (std::uint32_t w = 1002; w <= 1064; ++w) ASSERT_EQ(Agents().Attach(cu, kSeriesMinuteBars, 5, w, 0), a);
  const int b = Agents().Attach(cu, kSeriesMinuteBars, 5, 1065, kSubscriberWindow);   // the 65th window
  ASSERT_NE(b, a);
  EXPECT_EQ(Agents().At(b)->parentIndex, parent);
  EXPECT_EQ(Agents().At(parent)->dependentCount, 2u);
  EXPECT_NE(Agents().At(a)->requesterId, Agents().At(b)->requesterId);

  Agents().Detach(a, 4242, kSubscriberWindow);   // not subscribed: nothing happens
  for (std::uint32_t w = 1001; w <= 1064; ++w) Agents().Detach(a, w, kSubscriberWindow);
  EXPECT_FALSE(Agents().At(a)->IsLive());
  EXPECT_EQ(Agents().At(a)->records, nullptr);
  EXPECT_TRUE(Agents().At(parent)->IsLive());
  Agents().Detach(b, 1065, kSubscriberWindow);
  EXPECT_FALSE(Agents().At(b)->IsLive());
  EXPECT_FALSE(Agents().At(parent)->IsLive());
  EXPECT_EQ(Agents().At(parent)->records, nullptr);
  // The first free entry is taken again.
  EXPECT_EQ(Agents().Attach(STKPTR(1, 0, 1), kSeriesRecentTicks, 0, 7, kSubscriberWindow), std::min({a, b, parent}));
}

TEST_F(DataAgents, TickLoadingFixesPricesAndSplitsCumulativeVolumes) {
  RealQuote& q = ResetQuote(0, 5100, 9, 103, 5000);
  q.high = 5050;
  q.low = 5020;
  WriteTicks("cu0601.tik", {Tick(0, 2, 100, 0), Tick(5010, 5, 101, 1), Tick(0, 4, 102, 2), Tick(5100, 9, 103, 2)});
  const int t = Agents().Attach(cu, kSeriesTicks, 0, 1, kSubscriberWindow);
  const CDataAgent& s = *Agents().At(t);
  int n = 0;
  const TickRecord* ticks = Items<TickRecord>(t, n);
  ASSERT_EQ(n, 4);
  EXPECT_GE(s.Capacity(), 12800);
  std::vector<std::uint32_t> prices, volumes;
  for (int i = 0; i < n; ++i) {
    prices.push_back(ticks[i].price);
    volumes.push_back(static_cast<std::uint32_t>(ticks[i].volume));
  }
  EXPECT_EQ(prices, (std::vector<std::uint32_t>{5000, 5010, 5010, 5100}));   // record 0: the previous close
  EXPECT_EQ(volumes, (std::vector<std::uint32_t>{2, 3, 0, 4}));              // the dip to 4 counts as 5
  EXPECT_EQ(s.buyVolume, 4.0f);    // 2 bought, half of the 4 neutral
  EXPECT_EQ(s.sellVolume, 5.0f);   // 3 sold, half of the 4 neutral
  EXPECT_EQ(s.turnoverSum, 5000.0f * 2 + 5010.0f * 3 + 5100.0f * 4);
  EXPECT_EQ(s.volumeSum, 9.0f);
  EXPECT_EQ(q.high, 5100u);   // widened by the file's trades
  EXPECT_EQ(q.low, 5010u);
  EXPECT_TRUE(Asked("ticks 1 0 " + std::to_string(s.requesterId)));

  // Two live trades; a reload from the unchanged file puts back those the file lacks.
  for (float v : {1.0f, 2.0f}) {
    q.volume += v;
    q.lastVolume = v;
    Agents().Feed(cu, q, kQuoteNewTrade | kQuoteAtAsk);
  }
  EXPECT_EQ(s.count, 6);
  EXPECT_EQ(s.parameter, 2u);
  EXPECT_NE(Agents().Attach(cu, kSeriesTicks, 0, 2, kSubscriberWindow), t);   // the key changed
  q.volume = 11;   // only the newest trade (2) fits into what the file lacks
  Agents().Refresh(t);
  ASSERT_EQ(s.count, 5);
  EXPECT_EQ(s.parameter, 1u);
  EXPECT_EQ(static_cast<const TickRecord*>(s.records)[4].volume, 2.0f);

  // Without a previous close the first trade takes the price divisor.
  ResetQuote(1, 0, 0);
  WriteTicks("al0601.tik", {Tick(0, 1)});
  EXPECT_EQ(Items<TickRecord>(Agents().Attach(STKPTR(1, 0, 1), kSeriesTicks, 0, 4, kSubscriberWindow), n)[0].price, 100u);

  // A recent-tick series shows its last 50 trades.
  std::vector<TickRecord> many;
  for (int i = 0; i < 120; ++i) many.push_back(Tick(5000 + i, static_cast<float>(i)));
  WriteTicks("al0601.nnt", many);
  const int recent = Agents().Attach(STKPTR(1, 0, 1), kSeriesRecentTicks, 0, 3, kSubscriberWindow);
  const TickRecord* shown = Items<TickRecord>(recent, n);
  ASSERT_EQ(n, 50);
  EXPECT_EQ(shown[0].price, 5070u);
}

TEST_F(DataAgents, MinuteLoadingFillsMinutesWithoutTradesUpToNow) {
  RealQuote& q = ResetQuote(0, 5000, 50);
  q.open = 4990;
  std::vector<MinuteRecord> minutes(70, Minute(0, 0));   // more minutes than have passed by 10:00
  minutes[0] = Minute(0, 0);
  minutes[1] = Minute(4990, 10, 49900);
  minutes[2] = Minute(5010, 8, 1.0f / 0.0f);   // a dip and a turnover that is no number
  minutes[2].low = 0;
  minutes[2].open = 0;
  minutes[4] = Minute(5020, 30, 150000);
  WriteMinutes("cu0601", minutes, 4980, 777);
  const int m = Agents().Attach(cu, kSeriesMinutes, 0, 1, kSubscriberWindow);
  int n = 0;
  const MinuteRecord* r = Items<MinuteRecord>(m, n);
  ASSERT_EQ(n, 62);   // records 0 (before the open) to 61 (the minute 10:00-10:01)
  EXPECT_EQ(r[0].price, 4990u);   // before the first trade: the open
  EXPECT_EQ(r[0].amount, 777.0f);   // futures: the open interest before the day
  EXPECT_EQ(r[2].volume, 10.0f);
  EXPECT_EQ(r[2].turnover, 49900.0f);
  EXPECT_EQ(r[2].open, 4990u);     // a zero open takes the previous price
  EXPECT_EQ(r[2].low, 4990u);      // a zero low the smaller of open and price
  EXPECT_EQ(r[3].price, 5010u);    // no trades: the previous minute's values
  EXPECT_EQ(r[3].high, 5010u);
  EXPECT_EQ(r[3].turnover, 49900.0f);
  EXPECT_EQ(r[61].price, 5020u);
  EXPECT_EQ(Agents().At(m)->turnoverSum, 150000.0f);
  EXPECT_EQ(Agents().At(m)->volumeSum, 30.0f);

  // No trade yet today: the reference price of the file.
  q.open = 0;
  minutes.assign(5, Minute(0, 0));
  WriteMinutes("al0601", minutes, 4980);
  const int other = Agents().Attach(STKPTR(1, 0, 1), kSeriesMinutes, 0, 2, kSubscriberWindow);
  EXPECT_EQ(Items<MinuteRecord>(other, n)[4].price, 4980u);
}

TEST_F(DataAgents, LiveQuotesFeedTicksAndMinutesOnlyInsideTheTradingDay) {
  RealQuote& q = ResetQuote(0, 5000, 10, 200, 5000);
  WriteTicks("cu0601.tik", {Tick(5000, 10, 200)});
  std::vector<MinuteRecord> minutes(30, Minute(5000, 10, 50000));
  WriteMinutes("cu0601", minutes);
  testing::MessageLog tickWindow, minuteWindow, barWindow;
  const int t = Agents().Attach(cu, kSeriesTicks, 0, static_cast<std::uint32_t>(tickWindow.Handle()), kSubscriberWindow);
  const int m = Agents().Attach(cu, kSeriesMinutes, 0, static_cast<std::uint32_t>(minuteWindow.Handle()), kSubscriberWindow);
  const int bars = Agents().Attach(cu, kSeriesMinuteBars, 5, static_cast<std::uint32_t>(barWindow.Handle()), kSubscriberWindow);
  const CDataAgent& ticks = *Agents().At(t);
  const CDataAgent& mins = *Agents().At(m);
  ASSERT_EQ(Agents().At(bars)->parentIndex, m);

  auto trade = [&](std::uint32_t price, float volume, float amount, std::uint32_t flags) {
    q.last = price;
    q.lastVolume = volume;
    q.volume += volume;
    q.amount = amount;
    Agents().Feed(cu, q, flags | kQuoteNewTrade);
  };
  trade(5010, 3, 202, kQuoteAtAsk);
  EXPECT_EQ(AgentNotices(tickWindow), (std::vector<Seen>{{WM_AGENT_DATA, 0, t}}));
  EXPECT_EQ(AgentNotices(barWindow), (std::vector<Seen>{{WM_AGENT_DATA, 0, bars}}));   // rebuilt from the minutes
  ASSERT_EQ(ticks.count, 2);
  const auto* tick = static_cast<const TickRecord*>(ticks.records);
  EXPECT_EQ(tick[1].time, MakePackedTime(2012, 3, 5, 10, 0));
  EXPECT_EQ(tick[1].volume, 3.0f);
  EXPECT_EQ(tick[1].direction, 0);
  EXPECT_EQ(ticks.buyVolume, 10.0f / 2 + 3);   // the file's neutral trade half, the live buy whole

  // The minute series filled 10:00's minute and those without trades before it.
  ASSERT_EQ(mins.count, 62);
  const auto* minute = static_cast<const MinuteRecord*>(mins.records);
  EXPECT_EQ(minute[45].price, 5000u);
  EXPECT_EQ(minute[45].volume, 10.0f);
  EXPECT_EQ(minute[61].volume, 13.0f);
  EXPECT_EQ(minute[61].turnover, 50000.0f + 3 * 5010);
  EXPECT_EQ(minute[61].open, 5010u);
  trade(5030, 2, 204, kQuoteAtBid);   // the same minute again
  EXPECT_EQ(mins.count, 62);
  EXPECT_EQ(minute[61].volume, 15.0f);
  EXPECT_EQ(minute[61].high, 5030u);
  EXPECT_EQ(minute[61].low, 5010u);
  EXPECT_EQ(mins.sellVolume, 2.0f);
  // The 5-minute series follows: its last bar is the minute 10:00-10:01 so far, stamped with
  // its period's end.
  int barCount = 0;
  const BarRecord* bar = Items<BarRecord>(bars, barCount);
  ASSERT_EQ(barCount, 13);
  EXPECT_EQ(bar[12].time, MakePackedTime(2012, 3, 5, 10, 5));
  EXPECT_EQ(bar[12].volume, 5.0f);
  EXPECT_EQ(bar[12].close, 5030u);

  // A trade without volume: no direction, no sums.
  const float buy = ticks.buyVolume;
  trade(5030, 0, 204, kQuoteAtAsk);
  EXPECT_EQ(tick[ticks.count - 1].direction, 2);
  EXPECT_EQ(ticks.buyVolume, buy);

  // Open interest that moved by more than the trade: the files are fetched again.
  infoLog.calls.clear();
  trade(5030, 1, 260, 0);
  EXPECT_EQ(tick[ticks.count - 1].volume, 56.0f);
  EXPECT_EQ(infoLog.calls, (std::vector<std::string>{"ticks 1 0 " + std::to_string(ticks.requesterId),
                                                     "minutes 1 0 " + std::to_string(mins.requesterId)}));

  // Outside the trading day nothing reaches any series.
  for (PackedTime clock : {MakePackedTime(2012, 3, 10, 10, 0), MakePackedTime(2012, 3, 5, 15, 20)}) {
    SetClock(clock);
    const int before = ticks.count;
    const std::size_t notices = tickWindow.seen.size() + minuteWindow.seen.size();
    trade(5040, 1, 261, 0);
    EXPECT_EQ(ticks.count, before);
    EXPECT_EQ(tickWindow.seen.size() + minuteWindow.seen.size(), notices);
  }
}

// A night session from 21:00 to 02:30: the current minute record and the one-minute bars built
// on it run on past midnight within the same trading day.
TEST_F(DataAgents, TheCurrentMinuteRunsOnPastMidnight) {
  testing::AddNightSession(shfe->info.groups[1]);
  const STKPTR al(1, 0, 1);
  RealQuote& q = ResetQuote(1, 5000, 100, 0, 5000);
  WriteMinutes("al0601", std::vector<MinuteRecord>(300, Minute(5000, 100)));
  SetClock(MakePackedTime(2012, 3, 5, 23, 58));
  const int m = Agents().Attach(al, kSeriesMinutes, 0, 1, kSubscriberWindow);
  const int bars = Agents().Attach(al, kSeriesMinuteBars, 1, 2, kSubscriberWindow);
  struct Step {
    PackedTime clock;
    int count;           // minute records: the one before the open, then one per trading minute
    PackedTime lastEnd;  // of the last one-minute bar
  };
  const Step steps[] = {
      {MakePackedTime(2012, 3, 5, 23, 58), 405, MakePackedTime(2012, 3, 5, 23, 59)},
      {MakePackedTime(2012, 3, 5, 23, 59), 406, MakePackedTime(2012, 3, 6, 0, 0)},
      {MakePackedTime(2012, 3, 6, 0, 0), 407, MakePackedTime(2012, 3, 6, 0, 1)},
      {MakePackedTime(2012, 3, 6, 0, 1), 408, MakePackedTime(2012, 3, 6, 0, 2)},
      {MakePackedTime(2012, 3, 6, 2, 29), 556, MakePackedTime(2012, 3, 6, 2, 30)},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.clock);
    SetClock(step.clock);
    q.last += 1;
    q.lastVolume = 2;
    q.volume += 2;
    Agents().Feed(al, q, kQuoteNewTrade);
    int n = 0;
    const MinuteRecord* minutes = Items<MinuteRecord>(m, n);
    ASSERT_EQ(n, step.count);
    EXPECT_EQ(minutes[n - 1].price, q.last);
    EXPECT_EQ(minutes[n - 1].volume, q.volume);
    const BarRecord* b = Items<BarRecord>(bars, n);
    ASSERT_EQ(n, step.count - 1);
    EXPECT_EQ(b[n - 1].time, step.lastEnd);
    EXPECT_EQ(b[n - 1].close, q.last);
    EXPECT_LT(b[n - 2].time, b[n - 1].time);
  }
}

TEST_F(DataAgents, AFullSeriesReloadsAskingTheServer) {
  RealQuote& q = ResetQuote(1, 5000, 0);
  const STKPTR al(1, 0, 1);
  const int r = Agents().Attach(al, kSeriesRecentTicks, 0, 1, kSubscriberWindow);
  const std::string reload = "recent 1 1 50 " + std::to_string(Agents().At(r)->requesterId);
  EXPECT_EQ(std::count(infoLog.calls.begin(), infoLog.calls.end(), reload), 1);
  const int full = kRecentTicksCapacity - 64;
  for (int i = 1; i <= full; ++i) {
    q.volume += 1;
    q.lastVolume = 1;
    Agents().Feed(al, q, kQuoteNewTrade);
    if (i == full - 1) {
      EXPECT_EQ(std::count(infoLog.calls.begin(), infoLog.calls.end(), reload), 1);
    }
  }
  EXPECT_EQ(std::count(infoLog.calls.begin(), infoLog.calls.end(), reload), 2);
  EXPECT_EQ(Agents().At(r)->count, full);   // the file has none: every kept trade came back
}

TEST_F(DataAgents, HandlersMayAttachAndDetachWhileSeriesAreNotified) {
  RealQuote& q = ResetQuote(0, 5000, 0);
  WriteMinutes("cu0601", std::vector<MinuteRecord>(30, Minute(5000, 10)));
  testing::MessageLog first, second, third;
  const int five = Agents().Attach(cu, kSeriesMinuteBars, 5, static_cast<std::uint32_t>(first.Handle()), kSubscriberWindow);
  const int fifteen = Agents().Attach(cu, kSeriesMinuteBars, 15, static_cast<std::uint32_t>(second.Handle()), kSubscriberWindow);
  Agents().Attach(cu, kSeriesMinuteBars, 15, static_cast<std::uint32_t>(third.Handle()), kSubscriberWindow);
  const int minutes = Agents().At(five)->parentIndex;
  int attached = -1;
  // The first window drops its series (which leaves the minute series) and opens several new
  // ones while the minute series is telling its dependents.
  first.onMessage = [&](plat::UINT msg, plat::WPARAM, plat::LPARAM) {
    if (msg != WM_AGENT_DATA || attached >= 0) return;
    Agents().Detach(five, static_cast<std::uint32_t>(first.Handle()), kSubscriberWindow);
    for (std::uint32_t n : {30u, 60u, 7u}) attached = Agents().Attach(cu, kSeriesMinuteBars, n, 99, kSubscriberWindow);
    Agents().Attach(STKPTR(1, 0, 2), kSeriesTicks, 0, 99, kSubscriberWindow);
  };
  // The second window leaves its series during its own notice.
  second.onMessage = [&](plat::UINT msg, plat::WPARAM, plat::LPARAM) {
    if (msg == WM_AGENT_DATA) Agents().Detach(fifteen, static_cast<std::uint32_t>(second.Handle()), kSubscriberWindow);
  };
  q.volume = 20;
  q.lastVolume = 10;
  Agents().Feed(cu, q, kQuoteNewTrade);
  EXPECT_EQ(AgentNotices(first), (std::vector<Seen>{{WM_AGENT_DATA, 0, five}}));
  EXPECT_EQ(AgentNotices(second), (std::vector<Seen>{{WM_AGENT_DATA, 0, fifteen}}));
  EXPECT_EQ(AgentNotices(third), (std::vector<Seen>{{WM_AGENT_DATA, 0, fifteen}}));
  EXPECT_EQ(Agents().At(five)->parameter, 30u);   // the freed entry went to the 30-minute series
  ASSERT_GE(attached, 0);
  EXPECT_EQ(Agents().At(attached)->parentIndex, minutes);
  EXPECT_EQ(Agents().At(minutes)->dependentCount, 4u);   // 15 (third window), 30, 60, 7

  // A second quote reaches only the subscribers that are left.
  q.volume = 25;
  q.lastVolume = 5;
  Agents().Feed(cu, q, kQuoteNewTrade);
  EXPECT_EQ(AgentNotices(first).size(), 1u);
  EXPECT_EQ(AgentNotices(second).size(), 1u);
  EXPECT_EQ(AgentNotices(third).size(), 2u);
}

TEST_F(DataAgents, FileNoticesReachTheSeriesTheyConcern) {
  struct Sub { std::uint8_t kind; std::uint32_t parameter; };
  const Sub subs[] = {{kSeriesMinuteBars, 5}, {kSeriesMinuteBars, 15}, {kSeriesMinuteBars, 60}, {kSeriesMinuteBars, 120},
                      {kSeriesMinuteBars, 7}, {kSeriesDayBars, 1}, {kSeriesWeekBars, 1}, {kSeriesTicks, 0}};
  std::vector<std::unique_ptr<testing::MessageLog>> windows;
  for (const Sub& s : subs) {
    windows.push_back(std::make_unique<testing::MessageLog>());
    Agents().Attach(cu, s.kind, s.parameter, static_cast<std::uint32_t>(windows.back()->Handle()), kSubscriberWindow);
  }
  struct Case { std::uint8_t kind; std::uint32_t parameter; std::vector<int> told; };
  for (const Case& c : {Case{kSeriesMinuteBars, 60, {2, 3}}, Case{kSeriesMinuteBars, 5, {0, 1}},
                        Case{kSeriesMinuteBars, 1, {4}}, Case{kSeriesDayBars, 9, {5, 6}}, Case{kSeriesTicks, 8, {7}},
                        Case{kSeriesMinuteBars, 30, {}}}) {
    for (auto& w : windows) w->seen.clear();
    Agents().Notify(cu, c.kind, c.parameter, 3);
    std::vector<int> told;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (!AgentNotices(*windows[i]).empty()) told.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(told, c.told) << int(c.kind) << "/" << c.parameter;
  }
  // A notice for the minutes tells the bar series built on them.
  for (auto& w : windows) w->seen.clear();
  Agents().Notify(cu, kSeriesMinutes, 0, 100);
  EXPECT_EQ(AgentNotices(*windows[0]).size(), 1u);
  EXPECT_EQ(AgentNotices(*windows[7]).size(), 0u);
}

TEST(CycleToDataType, MapsChartPeriodsToSeries) {
  struct Case { int cycle; std::uint32_t n; std::uint8_t kind; std::uint32_t parameter; };
  for (const Case& c : {Case{1, 9, 6, 1}, Case{2, 9, 6, 3}, Case{3, 9, 6, 9}, Case{4, 9, 6, 5}, Case{5, 9, 6, 15},
                        Case{6, 9, 6, 30}, Case{7, 9, 6, 60}, Case{8, 9, 7, 1}, Case{9, 9, 8, 1}, Case{10, 9, 9, 1},
                        Case{11, 9, 10, 1}, Case{12, 3, 7, 3}, Case{13, 9, 6, 120}, Case{14, 9, 6, 240},
                        Case{0, 1, 7, 1}}) {
    std::uint8_t kind = 0;
    std::uint32_t parameter = 0;
    CycleToDataType(c.cycle, c.n, kind, parameter);
    EXPECT_EQ(kind, c.kind) << c.cycle;
    EXPECT_EQ(parameter, c.parameter) << c.cycle;
  }
}

}  // namespace
}  // namespace zenterm
