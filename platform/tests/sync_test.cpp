#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace {

using namespace plat;
using plat::testing::PumpUntil;

TEST(SyncEvent, AutoResetLetsOneWaiterThroughManualResetAll) {
  struct Case {
    bool manual;
    int passes;
  };
  for (Case c : {Case{false, 1}, Case{true, 3}}) {
    Event e(c.manual, false);
    std::atomic<int> passed{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { passed += e.Wait(300) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(passed, c.passes) << (c.manual ? "manual" : "auto");
  }
  Event once(false, true);
  EXPECT_TRUE(once.Wait(0));
  EXPECT_FALSE(once.Wait(0));
  Event manual(true, true);
  manual.Reset();
  EXPECT_FALSE(manual.Wait(10));
}

TEST(SyncWorker, SynchronizeRunsOnTheOwnerWhileItWaits) {
  WorkerThread worker;
  std::atomic<int> ran{0};
  bool onOwner = true;
  ASSERT_TRUE(worker.Start([&](WorkerThread& self) {
    while (!self.Terminated()) {
      if (self.Synchronize([&] { onOwner = onOwner && IsGuiThread(); })) ++ran;
      self.SleepUnlessTerminated(5);
    }
    // A last hand-over after Terminate still reaches the owner, which waits in WaitFor.
    self.Synchronize([&] { ++ran; });
  }));
  ASSERT_TRUE(PumpUntil([&] { return ran >= 3; }));
  worker.Terminate();
  EXPECT_TRUE(worker.WaitFor(5000));
  EXPECT_FALSE(worker.Running());
  EXPECT_TRUE(onOwner);
}

TEST(SyncWorker, WaitForTimesOutAndSleepWakesOnTerminate) {
  WorkerThread worker;
  Event release(true, false);
  ASSERT_TRUE(worker.Start([&](WorkerThread&) { release.Wait(); }));
  EXPECT_FALSE(worker.WaitFor(50));
  release.Set();
  EXPECT_TRUE(worker.WaitFor(5000));

  std::atomic<bool> woke{false};
  ASSERT_TRUE(worker.Start([&](WorkerThread& self) { woke = self.SleepUnlessTerminated(60000); }));
  worker.Terminate();
  EXPECT_TRUE(worker.WaitFor(5000));
  EXPECT_TRUE(woke);
}

// A thread that sends to the waiting thread's window while that thread waits for it.
TEST(SyncCallServingSends, HandlesSendsToTheWaitingThread) {
  MessageWindow target;
  ASSERT_TRUE(target.Create());
  std::atomic<bool> sent{false};
  CallServingSends([&] {
    std::thread other([&] {
      SendMessage(target.Handle(), WM_NULL, 0, 0);
      sent = true;
    });
    other.join();
  });
  EXPECT_TRUE(sent);
}

// The waiting thread keeps its windows going: a timer and a posted message are handled before the
// call returns, and a send from the call is answered.
// With or without the user's input, the thread's windows go on while the call blocks.
TEST(SyncCallPumpingMessages, WindowsKeepTheirMessagesWhileTheCallBlocks) {
  for (auto* call : {&CallPumpingMessages, &CallTakingInput}) {
    struct Counter : MessageWindow {
      LRESULT WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_TIMER) ++ticks;
        if (msg == WM_USER) ++posted;
        if (msg == WM_USER + 1) return 42;
        return MessageWindow::WndProc(h, msg, w, l);
      }
      std::atomic<int> ticks{0}, posted{0};
    } window;
    ASSERT_TRUE(window.Create());
    ASSERT_NE(SetTimer(window.Handle(), 1, 20), 0u);
    PostMessage(window.Handle(), WM_USER, 0, 0);
    LRESULT answer = 0;
    int ticksSeen = 0, postedSeen = 0;
    call([&] {
      answer = SendMessage(window.Handle(), WM_USER + 1, 0, 0);
      // Blocks as a silent server would, while the other thread's windows go on.
      for (int i = 0; i < 200 && window.ticks < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ticksSeen = window.ticks;
      postedSeen = window.posted;
    });
    KillTimer(window.Handle(), 1);
    EXPECT_EQ(answer, 42);
    EXPECT_GE(ticksSeen, 3);
    EXPECT_EQ(postedSeen, 1);
  }
}

}  // namespace
