/*
 * Calls the frame's periodic step, Timer1Timer, by hand and checks what each tick causes:
 * keep-alives, silent reconnection, the connection lamp, pane refreshes, the change of trading day
 * and the flushing of files. The tick counter decides which jobs are due, so tests set it just
 * below the tick they want or run up to it. Elapsed time comes from a clock value the fixture
 * holds still, and effects are read from the log that the doubles share. Budgets and countdowns
 * live in the frame and are set there directly.
 */
#include <gtest/gtest.h>

#include "analysis/core/date_util.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm::frametest {
namespace {

class MainTimerTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // The frame's idea of elapsed time comes from this member, so silence on a link can be set to
    // the millisecond without waiting.
    plat::SetTickCountSource([this] { return now; });
  }
  void TearDown() override {
    // The source captures this, so it is removed before the fixture goes away.
    plat::SetTickCountSource(nullptr);
    FrameFixture::TearDown();
  }
  // Runs ticks up to and including the given counter.
  void TickTo(std::uint32_t counter) {
    while (frame->tickCounter < counter) frame->Timer1Timer();
  }
  // Large enough that subtracting the longest silence used here, 20000 ms, does not wrap below
  // zero.
  std::uint32_t now = 100000;
};

TEST_F(MainTimerTest, KeepAlives) {
  struct Case {
    std::uint32_t tick;
    std::uint32_t silentMs;
    std::vector<std::string> heartbeats;
  };
  // Silence of 10000 ms triggers a real-time keep-alive on any tick, while 9999 ms does not. Ticks
  // 57 and 114, multiples of 57, send one on both links regardless. When both reasons meet, the
  // one for silence comes first and the periodic one is not repeated.
  const Case cases[] = {
      {1, 9999, {}},
      {1, 10000, {"realtime heartbeat"}},
      {57, 0, {"info heartbeat", "realtime heartbeat"}},
      {57, 10000, {"realtime heartbeat", "info heartbeat"}},   // one real-time keep-alive only
      {114, 20000, {"realtime heartbeat", "info heartbeat"}},
  };
  for (const Case& c : cases) {
    // Written to the script before connecting, so that the links made next start with this time of
    // last activity.
    links.script.lastActivity = now - c.silentMs;
    ConnectLinks();
    // The step counts up before it works, so the counter is set one short of the wanted tick.
    frame->tickCounter = c.tick - 1;
    frame->Timer1Timer();
    std::vector<std::string> beats;
    for (const std::string& line : log) {
      if (line.find("heartbeat") != std::string::npos) beats.push_back(line);
    }
    EXPECT_EQ(beats, c.heartbeats) << "tick " << c.tick << ", silent " << c.silentMs;
  }
}

TEST_F(MainTimerTest, ReconnectsTwelveTimesThenAsks) {
  plat::testing::MessageBoxRecorder boxes;
  // Answers the final question with No, so no new connection round begins.
  boxes.Answer(plat::IDNO);
  links.script.loginResult = 2;   // the server stays away
  ConnectLinks();
  frame->reconnectBudget = 12;
  frame->tickCounter = 3;
  frame->Timer1Timer();
  frame->Connection().DestroyInfoClient();   // lost at tick 4
  log.clear();

  std::vector<std::uint32_t> attempts;
  for (std::uint32_t t = 5; t <= 70; ++t) {
    // An attempt is recognised by a new login entry during this tick, so the number before the
    // tick is compared with the number after it.
    const std::size_t before = Logged("info login").size();
    frame->Timer1Timer();
    if (Logged("info login").size() > before) attempts.push_back(t);
    // The twelfth attempt at tick 60 used up the budget. It rests at 0 until the next attempt
    // would be due; only then does it become -1, which means given up, and the question is asked.
    if (t == 64) {
      EXPECT_EQ(frame->reconnectBudget, 0);
    }
  }
  // Attempts begin on the tick after the loss and follow five ticks apart: 5 to 60 makes twelve.
  EXPECT_EQ(attempts, (std::vector<std::uint32_t>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
  EXPECT_EQ(frame->reconnectBudget, -1);
  EXPECT_TRUE(Realtime().open) << "the real-time client that stayed is kept";
  EXPECT_EQ(Logged("realtime login").size(), 0u) << "no real-time attempt without an information client";

  ASSERT_TRUE(plat::testing::PumpUntil([&] { return boxes.count() == 1; }));
  EXPECT_EQ(boxes.last().text, "网络故障，与服务器的连接已断开。是否重新连接？  ");
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_EQ(frame->lamp.tag, 0);
  EXPECT_EQ(frame->lamp.hint, "未联机");
}

TEST_F(MainTimerTest, NoAttemptWithoutBudgetOrWithBothClients) {
  ConnectLinks();
  frame->reconnectBudget = 12;
  // With both clients present, twenty ticks, four times the spacing of attempts, must not use up
  // any of the budget.
  TickTo(20);
  EXPECT_EQ(frame->reconnectBudget, 12);
  EXPECT_TRUE(Logged("info login").empty());

  // With -1 the frame has already given up, so even a missing client is not replaced.
  frame->reconnectBudget = -1;
  frame->Connection().DestroyRealtimeClient();
  log.clear();
  TickTo(80);
  EXPECT_EQ(frame->reconnectBudget, -1);
  EXPECT_TRUE(Logged("realtime").empty());
  // The only real-time client ever made is the one from ConnectLinks.
  EXPECT_EQ(links.realtimeMade, 1);
}

// While the user connects through the dialog the silent reconnection waits: its clients would
// race the dialog's.
TEST_F(MainTimerTest, NoSilentAttemptWhileTheConnectDialogIsUp) {
  ConnectLinks();
  frame->reconnectBudget = 12;
  frame->Connection().DestroyInfoClient();
  frame->Connection().DestroyRealtimeClient();
  // Ticks the frame from inside Run, as the timer goes on firing while a real dialog is up.
  struct TickingDialog : IConnectDialog {
    int Run(bool) override {
      // Ten ticks are twice the spacing of attempts, so an unguarded reconnection would show up in
      // the log.
      for (int i = 0; i < 10; ++i) frame->Timer1Timer();
      return 2;
    }
    TMFrame* frame = nullptr;
  } ticking;
  ticking.frame = frame.get();
  frame->Env().connectDialog = &ticking;
  log.clear();
  frame->Connection().ShowLoginDialog(true);
  EXPECT_TRUE(Logged("info login").empty());
  EXPECT_TRUE(Logged("realtime login").empty());
}

TEST_F(MainTimerTest, SilentReconnectionRestoresTheMissingClientAndRearms) {
  // The pane shows one instrument, which gives the fresh connection something to subscribe to.
  AddPane("list", kViewReport).codes = {STKMS{1, 0}};
  ConnectLinks();
  frame->reconnectBudget = 12;
  frame->Connection().DestroyRealtimeClient();
  log.clear();
  frame->Timer1Timer();

  ASSERT_NE(frame->Connection().RealtimeClient(), nullptr);
  EXPECT_EQ(Logged("info login").size(), 0u) << "the information client stayed";
  EXPECT_EQ(Logged("realtime"), (std::vector<std::string>{"realtime login", "realtime notices"}));
  // A successful attempt restores the full budget, so the next loss again has twelve tries.
  EXPECT_EQ(frame->reconnectBudget, 12);
  ASSERT_EQ(Realtime().sent.size(), 1u) << "the fresh connection subscribes";
  EXPECT_TRUE(Has("news 0 0"));
}

TEST_F(MainTimerTest, LampPhases) {
  struct Case {
    int tag;
    bool congested;
    int next;
    const char* hint;
  };
  // Positive tags are the normal phases and negative ones the congested phases, each running
  // through four steps: 2 goes to 3 and 4 back to 1, -4 back to -1. A change of state enters at -1
  // when congestion starts and at 4 when it ends. The hint is rewritten only on such a change or
  // from 0.
  const Case cases[] = {
      {0, false, 1, "已联机，网络正常"}, {0, true, -1, "已联机，行情堵塞"}, {2, false, 3, "old"},
      {4, false, 1, "old"},               {4, true, -1, "已联机，行情堵塞"}, {-3, false, 4, "已联机，网络正常"},
      {-2, true, -3, "old"},              {-4, true, -1, "old"},
  };
  for (const Case& c : cases) {
    // The text "old" shows whether the step left the hint alone.
    ConnectionLamp lamp{c.tag, "old"};
    StepLamp(lamp, c.congested);
    EXPECT_EQ(lamp.tag, c.next) << c.tag << (c.congested ? " congested" : "");
    EXPECT_EQ(lamp.hint, c.hint) << c.tag;
  }
}

TEST_F(MainTimerTest, RefreshNoticesAndChartTicks) {
  AddPane("list", kViewReport);
  AddPane("chart", kViewKLine).initialised = 0;
  frame->sortTime = 3;
  frame->pageTime = 2;
  frame->refreshTime = 5;
  TickTo(6);
  // Ticks 3 and 6 bring the sort notice and tick 5 the refresh. The page interval of 2 has no
  // effect while quote cycling is off.
  EXPECT_EQ(Logged("list"), (std::vector<std::string>{"list cmd 8 0:0 1 0", "list cmd 8 0:0 2 0", "list cmd 8 0:0 1 0"}));
  EXPECT_EQ(Logged("chart").size(), 6u) << "charts get their refresh every tick, initialised or not";
  EXPECT_EQ(Logged("chart").front(), "chart cmd 8 0:0 3 0");

  log.clear();
  frame->quoteCycling = true;
  // An interval of 0 means every tick. Ticks 7 and 8 each sort, and tick 8 also turns the page,
  // before its sort.
  frame->sortTime = 0;
  TickTo(8);
  EXPECT_EQ(Logged("list"), (std::vector<std::string>{"list cmd 8 0:0 1 0", "list cmd 8 0:0 0 0", "list cmd 8 0:0 1 0"}));
  EXPECT_EQ(log.back(), "trade tick") << "the trading step comes last";
}

TEST_F(MainTimerTest, NewTradingDayClearsTheGroupOnceAndArmsTheNameTables) {
  AddPane("list", kViewReport);
  AddPane("copper", kViewTrend, STKPTR(1, 0, 0));
  AddPane("aluminium", kViewKLine, STKPTR(1, 0, 1));
  ConnectLinks();
  TMarketData& shfe = *Markets().GetMarket(1);
  TMarketData& sh = *Markets().GetMarket(0);
  shfe.quotes[0].last = 4321;
  shfe.quotes[1].last = 1234;
  // Group 0 of both markets is dated before the market clock, so it counts as belonging to an
  // earlier day; the other groups are left as the fixture set them.
  sh.groupTradingDate[0] = MakePackedTime(2012, 3, 2);   // Friday
  shfe.groupTradingDate[0] = MakePackedTime(2012, 3, 2);
  // Only the figures of the slot may be cleared; its index has to survive the change of day.
  frame->indexSlots[0] = IndexSlot{3, 10, 11, 12.0f};
  // The next tick is 63, when the trading day is checked; the check comes round again at 126.
  frame->tickCounter = 62;
  frame->Timer1Timer();

  EXPECT_EQ(shfe.quotes[0].last, 0u) << "group 0 of SHFE starts the new day empty";
  EXPECT_EQ(shfe.quotes[1].last, 1234u) << "group 1 was current";
  EXPECT_EQ(frame->indexSlots[0].last, 0u);
  EXPECT_EQ(frame->indexSlots[0].index, 3);
  EXPECT_TRUE(SameDay(shfe.groupTradingDate[0], shfe.marketClock));
  EXPECT_GE(frame->nameTableCountdown, 1);
  EXPECT_LE(frame->nameTableCountdown, 300);
  EXPECT_TRUE(Has("list grid"));
  // Copper belongs to group 0, which was cleared, so its chart reloads. Aluminium is in the
  // untouched group 1.
  EXPECT_TRUE(Has("copper reload chart"));
  EXPECT_FALSE(Has("aluminium reload chart"));

  log.clear();
  // The last step of the countdown: the next tick requests the name tables of both markets.
  frame->nameTableCountdown = 1;
  frame->tickCounter = 125;
  frame->Timer1Timer();   // 126: the next check finds nothing to do
  EXPECT_EQ(Logged("name table"), (std::vector<std::string>{"name table 0", "name table 1"}));
  EXPECT_FALSE(Has("list grid"));
}

TEST_F(MainTimerTest, EveryTickFlushesTheFilesWrittenWithoutWaitingForTheDisk) {
  plat::testing::TempDir t;
  // The deferred write leaves the flush to disk outstanding, and the tick has to carry it out.
  ASSERT_TRUE(plat::WriteFileAtomicDeferred(t / "nametbl.shf", "names"));
  frame->Timer1Timer();
  EXPECT_EQ(plat::FlushDeferredWrites(), 0) << "the tick has flushed the table";
  EXPECT_EQ(plat::ReadFileBytes(t / "nametbl.shf"), "names");
}

TEST_F(MainTimerTest, WeekendNeverStartsANewDay) {
  ConnectLinks();
  TMarketData& shfe = *Markets().GetMarket(1);
  // Both markets are moved to a Saturday, and the check at tick 63 then leaves the quotes alone
  // and does not arm the name table countdown.
  shfe.SetMarketClock(MakePackedTime(2012, 3, 10, 10, 0));   // Saturday
  shfe.quotes[0].last = 4321;
  Markets().GetMarket(0)->SetMarketClock(MakePackedTime(2012, 3, 10, 10, 0));
  frame->tickCounter = 62;
  frame->Timer1Timer();
  EXPECT_EQ(shfe.quotes[0].last, 4321u);
  EXPECT_EQ(frame->nameTableCountdown, 0);
}

}  // namespace
}  // namespace zenterm::frametest
