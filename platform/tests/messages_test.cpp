/*
 * Runs the message layer from the GUI thread and from workers: window lifecycle, posting, sending,
 * timers, the pre-dispatch hook, nested loops and quitting. Windows are Recorders, whose log is
 * the evidence the tests check. A test body runs on the thread that pumps, so a posted message
 * stays queued until PumpUntil, PumpFor or a loop runs. A worker that waits for this thread must
 * therefore be pumped for before it is joined.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <array>
#include <chrono>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/testing/test_support.h"

namespace {

using plat::testing::PumpUntil;

// Base of the test messages; kPing + 1 to kPing + 3 are used as well, so the numbers just above it
// are taken.
constexpr plat::UINT kPing = plat::WM_USER + 100;

// Records what reaches it, from any thread.
class Recorder : public plat::MessageWindow {
 public:
  struct Seen {
    plat::UINT msg;
    plat::WPARAM w;
    plat::LPARAM l;
  };
  // The lock covers the log only and is let go before onMessage runs. A handler may send to its
  // own window again, and that nested call would deadlock on the non-recursive mutex if it were
  // still held.
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    {
      std::lock_guard lock(m);
      seen.push_back({msg, w, l});
    }
    if (onMessage) return onMessage(msg, w, l);
    return plat::DefWindowProc(h, msg, w, l);
  }
  // Returns a copy, so the caller can walk it while other messages are being logged. It takes m
  // itself and must not be called with m held.
  std::vector<Seen> Messages(plat::UINT msg) {
    std::lock_guard lock(m);
    std::vector<Seen> out;
    for (auto& s : seen)
      if (s.msg == msg) out.push_back(s);
    return out;
  }
  std::mutex m;
  std::vector<Seen> seen;
  // Once set, it answers every message in place of DefWindowProc, so handlers return 0 for what
  // they ignore. It is read outside the lock: set it on the thread that dispatches to the window.
  std::function<plat::LRESULT(plat::UINT, plat::WPARAM, plat::LPARAM)> onMessage;
};

TEST(Messages, CreateAndDestroySendTheLifecycleMessages) {
  Recorder r;
  ASSERT_TRUE(r.Create("EWnd", "probe"));
  EXPECT_EQ(plat::FindWindow("EWnd", "probe"), r.Handle());
  plat::HWND h = r.Handle();
  r.Destroy();
  // An exact count: any extra message during creation or destruction fails the test.
  ASSERT_EQ(r.seen.size(), 3u);
  EXPECT_EQ(r.seen[0].msg, plat::WM_CREATE);
  EXPECT_EQ(r.seen[1].msg, plat::WM_DESTROY);
  EXPECT_EQ(r.seen[2].msg, plat::WM_NCDESTROY);
  EXPECT_FALSE(plat::IsWindow(h));
  EXPECT_EQ(plat::FindWindow("EWnd", "probe"), 0u);
}

TEST(Messages, PostsFromManyThreadsArriveInOrderPerThread) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // wParam names the poster and lParam counts its posts. A failed ASSERT returns from this
      // lambda only; the total then stays below 4 * 500 = 2000 and the wait below fails.
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(plat::PostMessage(r.Handle(), kPing, t, i));
    });
  }
  // Posting does not wait for the handler, so the threads can be joined before anything is pumped.
  for (auto& th : threads) th.join();
  ASSERT_TRUE(PumpUntil([&] { return r.Messages(kPing).size() == kThreads * kEach; }));
  // next[t] is the lParam expected next from thread t. Threads may interleave freely, but a thread
  // whose 0 is followed by 2 fails, as next[t] is then 1.
  std::vector<int> next(kThreads, 0);
  for (auto& s : r.Messages(kPing)) {
    ASSERT_EQ(s.l, next[s.w]) << "thread " << s.w;
    ++next[s.w];
  }
}

// Posters on several threads keep hitting windows that the GUI thread destroys and replaces:
// every post either reaches a live window or is refused, none reaches a destroyed one, and
// the registry's state is never read and written at once (run it under ThreadSanitizer too).
TEST(Messages, PostsFromWorkersWhileWindowsAreDestroyed) {
  constexpr int kSlots = 16;
  constexpr int kWorkers = 4;
  constexpr int kPostsPerWorker = 3000;
  std::array<std::atomic<plat::HWND>, kSlots> handles{};
  std::array<std::unique_ptr<Recorder>, kSlots> windows;
  std::atomic<int> misdelivered{0};
  // The handler is in place before the handle is published in its slot, so no worker can post to a
  // window that does not yet check its messages. Each ping carries its target's handle in wParam,
  // and the handler compares that with its own.
  auto make = [&](int i) {
    auto w = std::make_unique<Recorder>();
    EXPECT_TRUE(w->Create());
    w->onMessage = [&, h = w->Handle()](plat::UINT msg, plat::WPARAM wp, plat::LPARAM) -> plat::LRESULT {
      if (msg == kPing && wp != static_cast<plat::WPARAM>(h)) ++misdelivered;
      return 0;
    };
    handles[i] = w->Handle();
    return w;
  };
  for (int i = 0; i < kSlots; ++i) windows[i] = make(i);
  std::atomic<int> running{kWorkers};
  std::atomic<long> accepted{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      unsigned n = static_cast<unsigned>(w);
      for (int i = 0; i < kPostsPerWorker; ++i) {
        // A repeatable sequence for each worker, seeded with its index; unsigned overflow wraps.
        // The low bits of such a generator repeat quickly (the lowest four at least every 16
        // steps), so the slot is taken from higher bits.
        n = n * 1103515245u + 12345u;
        // The window may be destroyed between this load and the post; that race is what the test
        // is about.
        const plat::HWND h = handles[(n >> 8) % kSlots].load();
        if (plat::PostMessage(h, kPing, static_cast<plat::WPARAM>(h), 0)) ++accepted;
        // The answer does not matter; the call adds a lookup that runs alongside creation and
        // destruction.
        plat::IsWindow(h);
        // Spreads a worker's posts over more rounds of the loop below: 3000 posts give 375 pauses.
        if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
      --running;
    });
  }
  for (int round = 0; running.load() > 0; ++round) {
    const int i = round % kSlots;
    // The old window stays alive until its successor exists, so the two cannot share a handle. Its
    // Recorder lives to the end of the round, past the pump, so a late message would not run into
    // a freed object.
    auto old = std::move(windows[i]);
    windows[i] = make(i);
    old->Destroy();
    plat::ProcessMessages();
  }
  for (auto& t : workers) t.join();
  // Delivers what was still queued when the last worker ended, while the windows in the slots are
  // alive.
  plat::testing::PumpFor(20);
  // Without an accepted post the check for misdelivery would pass without testing anything.
  EXPECT_GT(accepted.load(), 0);
  EXPECT_EQ(misdelivered.load(), 0) << "a post for one window reached another";
}

TEST(Messages, PostedMessagesWaitForTheLoop) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  ASSERT_TRUE(plat::PostMessage(r.Handle(), kPing, 1, 2));
  EXPECT_TRUE(r.Messages(kPing).empty());
  ASSERT_TRUE(PumpUntil([&] { return r.Messages(kPing).size() == 1; }));
}

TEST(Messages, PostsToADestroyedWindowAreDropped) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  plat::HWND h = r.Handle();
  ASSERT_TRUE(plat::PostMessage(h, kPing, 0, 0));   // queued before the window goes
  r.Destroy();
  EXPECT_FALSE(plat::PostMessage(h, kPing, 0, 0));
  // A send to a window that is gone returns 0 at once instead of waiting for an answer.
  EXPECT_EQ(plat::SendMessage(h, kPing, 0, 0), 0);
  plat::testing::PumpFor(50);
  // The post accepted while the window lived is dropped too; r itself still exists and would have
  // logged it.
  EXPECT_TRUE(r.Messages(kPing).empty());
}

TEST(Messages, SendFromAnotherThreadBlocksUntilHandled) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  std::atomic<bool> handled{false};
  r.onMessage = [&](plat::UINT msg, plat::WPARAM w, plat::LPARAM) -> plat::LRESULT {
    if (msg != kPing) return 0;
    // Gives a send that fails to wait the time to return early, which would leave
    // handledWhenReturned false.
    plat::SleepMs(30);
    handled = true;
    return static_cast<plat::LRESULT>(w * 2);
  };
  std::atomic<plat::LRESULT> result{0};
  std::atomic<bool> handledWhenReturned{false};
  std::thread sender([&] {
    result = plat::SendMessage(r.Handle(), kPing, 21, 0);
    handledWhenReturned = handled.load();
  });
  // The answer 21 * 2 = 42 is not zero, so a nonzero result shows that the send has returned.
  // Joining first would hang, since this thread has to handle the message.
  ASSERT_TRUE(PumpUntil([&] { return result.load() != 0; }));
  // handledWhenReturned is written after result, so it can be read only once the thread has ended.
  sender.join();
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(handledWhenReturned);
}

TEST(Messages, SendOnTheSameThreadCallsStraightThroughEvenReentrantly) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  r.onMessage = [&](plat::UINT msg, plat::WPARAM w, plat::LPARAM) -> plat::LRESULT {
    if (msg != kPing) return 0;
    if (w == 0) return 1;
    // wParam counts down 4, 3, 2, 1, 0; the innermost call returns 1 and each outer one adds 1,
    // giving 5. Nothing is pumped, so the calls must be direct.
    return 1 + plat::SendMessage(r.Handle(), kPing, w - 1, 0);
  };
  EXPECT_EQ(plat::SendMessage(r.Handle(), kPing, 4, 0), 5);
}

TEST(Messages, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  Recorder gui;
  ASSERT_TRUE(gui.Create());
  std::atomic<plat::HWND> workerWnd{0};
  std::atomic<bool> stop{false};
  std::atomic<plat::LRESULT> fromGui{0};
  std::thread worker([&] {
    Recorder w;
    w.onMessage = [](plat::UINT msg, plat::WPARAM wp, plat::LPARAM) -> plat::LRESULT {
      return msg == kPing ? static_cast<plat::LRESULT>(wp + 1) : 0;
    };
    w.Create();
    // Stored before the send, because the GUI window's handler reads it while answering that send.
    workerWnd = w.Handle();
    // The worker sends to the GUI window; the GUI window's handler sends back.
    fromGui = plat::SendMessage(gui.Handle(), kPing, 0, 0);
    while (!stop) plat::ProcessMessages();
  });
  gui.onMessage = [&](plat::UINT msg, plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
    if (msg != kPing) return 0;
    // The worker is still inside its own SendMessage here and must serve this one while it waits.
    // It answers 99 + 1 = 100, which travels back as the result of the worker's send.
    return plat::SendMessage(workerWnd, kPing, 99, 0);
  };
  ASSERT_TRUE(PumpUntil([&] { return fromGui.load() != 0; }));
  stop = true;
  worker.join();
  EXPECT_EQ(fromGui, 100);
}

TEST(Messages, TimersFireAtTheirIntervalsAndStopWhenKilled) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  ASSERT_EQ(plat::SetTimer(r.Handle(), 1, 20), 1u);
  ASSERT_EQ(plat::SetTimer(r.Handle(), 2, 100), 2u);
  std::uint32_t start = plat::TickCount();
  ASSERT_TRUE(PumpUntil([&] { return r.Messages(plat::WM_TIMER).size() >= 12; }));
  std::uint32_t elapsed = plat::TickCount() - start;
  int fast = 0, slow = 0;
  for (auto& s : r.Messages(plat::WM_TIMER)) (s.w == 1 ? fast : slow)++;
  EXPECT_GE(fast, 10);
  // Bounded by the measured time, so a slow machine does not fail it: 240 ms allows 240 / 100 + 1
  // = 3.
  EXPECT_LE(slow, static_cast<int>(elapsed / 100) + 1);
  EXPECT_GE(elapsed, 200u);   // a 20 ms timer cannot fire 10 times sooner

  ASSERT_TRUE(plat::KillTimer(r.Handle(), 1));
  ASSERT_TRUE(plat::KillTimer(r.Handle(), 2));
  EXPECT_FALSE(plat::KillTimer(r.Handle(), 2));
  // The 150 ms that follow are longer than both intervals, so a timer still alive would raise the
  // count.
  std::size_t before = r.Messages(plat::WM_TIMER).size();
  plat::testing::PumpFor(150);
  EXPECT_EQ(r.Messages(plat::WM_TIMER).size(), before);
}

TEST(Messages, TimerMessagesAndPostsShareTheQueueInOrder) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  plat::SetTimer(r.Handle(), 5, 10);
  ASSERT_TRUE(PumpUntil([&] { return !r.Messages(plat::WM_TIMER).empty(); }));
  plat::KillTimer(r.Handle(), 5);
  plat::PostMessage(r.Handle(), kPing, 1, 0);
  plat::PostMessage(r.Handle(), kPing + 1, 2, 0);
  ASSERT_TRUE(PumpUntil([&] { return !r.Messages(kPing + 1).empty(); }));
  // Reads seen directly under the lock; Messages would try to lock m a second time.
  std::lock_guard lock(r.m);
  ASSERT_GE(r.seen.size(), 3u);
  EXPECT_EQ(r.seen[r.seen.size() - 2].msg, kPing);
  EXPECT_EQ(r.seen.back().msg, kPing + 1);
}

TEST(Messages, PreDispatchHookSeesQueuedMessagesFirstAndMayConsumeThem) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  std::vector<plat::UINT> hooked;
  auto previous = plat::SetPreDispatchHook([&](plat::MSG& m) {
    if (m.hwnd != r.Handle()) return false;
    hooked.push_back(m.message);
    if (m.message == kPing + 1) return true;   // consumed
    if (m.message == kPing) m.wParam = 77;     // rewritten on its way
    return false;
  });
  plat::PostMessage(r.Handle(), kPing, 1, 0);
  plat::PostMessage(r.Handle(), kPing + 1, 0, 0);
  // Reaches the window at once, ahead of the posts still queued, and without passing the hook.
  plat::SendMessage(r.Handle(), kPing + 2, 0, 0);   // sent: not a queued message
  plat::PostMessage(r.Handle(), kPing + 3, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !r.Messages(kPing + 3).empty(); }));
  // The hook refers to locals of this test, so it is taken out before they go.
  plat::SetPreDispatchHook(previous);
  EXPECT_EQ(hooked, (std::vector<plat::UINT>{kPing, kPing + 1, kPing + 3}));
  ASSERT_EQ(r.Messages(kPing).size(), 1u);
  EXPECT_EQ(r.Messages(kPing)[0].w, 77u);
  EXPECT_TRUE(r.Messages(kPing + 1).empty());
  EXPECT_EQ(r.Messages(kPing + 2).size(), 1u);
}

TEST(Messages, NestedModalLoopsEndInnermostFirst) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  plat::ModalLoop outer, inner;
  std::vector<int> order;
  r.onMessage = [&](plat::UINT msg, plat::WPARAM w, plat::LPARAM) -> plat::LRESULT {
    if (msg == kPing && w == 1) {
      // Posted before inner.Run, which blocks: the inner loop dispatches message 2, whose handler
      // ends it with 20. Only then is 3 posted, which the outer loop dispatches after this handler
      // has returned.
      plat::PostMessage(r.Handle(), kPing, 2, 0);
      order.push_back(inner.Run());
      plat::PostMessage(r.Handle(), kPing, 3, 0);
    } else if (msg == kPing && w == 2) {
      inner.End(20);
    } else if (msg == kPing && w == 3) {
      outer.End(30);
    }
    return 0;
  };
  plat::PostMessage(r.Handle(), kPing, 1, 0);
  order.push_back(outer.Run());
  EXPECT_EQ(order, (std::vector<int>{20, 30}));
}

TEST(Messages, QuitEndsTheMessageLoopWithItsCode) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  r.onMessage = [](plat::UINT msg, plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
    if (msg == kPing) plat::PostQuitMessage(3);
    return 0;
  };
  plat::PostMessage(r.Handle(), kPing, 0, 0);
  EXPECT_EQ(plat::RunMessageLoop(), 3);
}

TEST(Messages, AQuitWithNoLoopRunningWaitsForTheNextMessageLoopAndSparesModalLoops) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  plat::PostQuitMessage(5);
  plat::testing::PumpFor(20);   // the quit is taken while no loop runs
  plat::ModalLoop modal;
  r.onMessage = [&](plat::UINT msg, plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
    if (msg == kPing) modal.End(7);
    return 0;
  };
  plat::PostMessage(r.Handle(), kPing, 0, 0);
  // The modal loop gives its own 7, not the waiting 5, and leaves the quit for the message loop
  // below.
  EXPECT_EQ(modal.Run(), 7);
  EXPECT_EQ(plat::RunMessageLoop(), 5);
}

TEST(Messages, AQuitEndsARunningModalLoopAndTheMessageLoopAroundIt) {
  Recorder r;
  ASSERT_TRUE(r.Create());
  plat::ModalLoop modal;
  int modalResult = 0;
  r.onMessage = [&](plat::UINT msg, plat::WPARAM, plat::LPARAM) -> plat::LRESULT {
    if (msg == kPing) {
      plat::PostQuitMessage(9);
      // The quit is already posted, so this loop ends with its code 9, and the loop around it must
      // still get the same 9.
      modalResult = modal.Run();
    }
    return 0;
  };
  plat::PostMessage(r.Handle(), kPing, 0, 0);
  EXPECT_EQ(plat::RunMessageLoop(), 9);
  EXPECT_EQ(modalResult, 9);
}

TEST(Messages, RunOnGuiThreadWaitsForTheCall) {
  std::atomic<bool> ranOnGui{false};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // With true the call returns after the lambda has run, so done also means that ranOnGui is
    // set.
    plat::RunOnGuiThread([&] { ranOnGui = plat::IsGuiThread(); }, true);
    done = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_TRUE(ranOnGui);
}

}  // namespace
