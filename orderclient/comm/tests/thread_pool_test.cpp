#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <string>
#include <vector>

#include "orderclient/comm/thread_pool.h"
#include "log_capture.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/sync.h"
#include "platform/thread_priority.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

// Meaningful only in a process where no test has made the pool yet (ctest runs each test alone).
TEST(ThreadPoolBeforeInit, CallsAreLoggedAndRefused) {
  if (ThreadPoolReady()) GTEST_SKIP() << "the pool of this process exists already";
  testing::DailyLogCapture log;
  bool ran = false;
  EXPECT_FALSE(AddTask([&] { ran = true; }));
  EXPECT_FALSE(AddTaskSync([&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(log.Contains("AddTask:没有初始化线程池!"));
  EXPECT_TRUE(log.Contains("]没有初始化线程池!"));
}

// Keeps every worker of the pool busy until released.
class BusyPool : public ::testing::Test {
 protected:
  static constexpr int kWorkers = 8;

  void SetUp() override { ASSERT_TRUE(InitThreadPool(kWorkers)); }
  void TearDown() override {
    release_.release(kWorkers);
    EXPECT_TRUE(PumpUntil([] { return IdleWorkerCount() == kWorkers && WaitingTaskCount() == 0; }));
  }

  // n tasks that hold their workers until released, one per Release.
  void Occupy(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(AddTask([this] { release_.acquire(); }));
  }
  void Release() { release_.release(); }

  std::counting_semaphore<> release_{0};
};

TEST_F(BusyPool, WorkerWaitsForAnIdleWorkerWhenNothingIsQueued) {
  std::atomic<bool> calling{false}, returned{false}, ninthRan{false};
  Occupy(kWorkers - 1);
  ASSERT_TRUE(AddTask([&] {
    while (IdleWorkerCount() != 0) plat::SleepMs(1);
    calling = true;
    AddTask([&] { ninthRan = true; });
    returned = true;
  }));
  ASSERT_TRUE(PumpUntil([&] { return calling.load(); }));
  plat::SleepMs(100);
  EXPECT_FALSE(returned) << "the ninth task went nowhere while every worker was busy";
  EXPECT_EQ(WaitingTaskCount(), 0);
  Release();
  EXPECT_TRUE(PumpUntil([&] { return returned && ninthRan; }));
}

TEST_F(BusyPool, MainThreadQueuesAndLaterTasksKeepTheirOrder) {
  Occupy(kWorkers);
  ASSERT_TRUE(PumpUntil([] { return IdleWorkerCount() == 0; }));
  std::mutex m;
  std::vector<std::string> order;
  auto record = [&](std::string name) {
    std::lock_guard hold(m);
    order.push_back(std::move(name));
  };
  ASSERT_TRUE(AddTask([&] { record("x"); }));   // returns at once on the main thread
  EXPECT_EQ(WaitingTaskCount(), 1);
  // A worker's task finds one waiting and goes behind it without waiting itself.
  std::atomic<bool> fromWorkerQueued{false};
  std::thread other([&] {
    AddTask([&] { record("y"); });
    fromWorkerQueued = true;
  });
  other.join();
  EXPECT_TRUE(fromWorkerQueued);
  ASSERT_TRUE(AddTask([&] { record("z"); }));
  EXPECT_EQ(WaitingTaskCount(), 3);
  Release();
  ASSERT_TRUE(PumpUntil([&] {
    std::lock_guard hold(m);
    return order.size() == 3;
  }));
  EXPECT_EQ(order, (std::vector<std::string>{"x", "y", "z"}));
}

TEST(AddTaskSync, RunsInlineOnTheMainThreadAndLaterFromAWorker) {
  ASSERT_TRUE(InitThreadPool(8));
  bool inline_ = false;
  ASSERT_TRUE(AddTaskSync([&] { inline_ = true; }));
  EXPECT_TRUE(inline_);

  std::atomic<bool> ran{false}, onGui{false}, ranBeforeReturn{true};
  plat::Event returned(true, false);
  ASSERT_TRUE(AddTask([&] {
    AddTaskSync([&] {
      onGui = plat::IsGuiThread();
      ran = true;
    });
    ranBeforeReturn = ran.load();
    returned.Set();
  }));
  // The main thread handles nothing while it waits here, so the call cannot have run yet.
  ASSERT_TRUE(returned.Wait(5000));
  EXPECT_FALSE(ranBeforeReturn);
  EXPECT_TRUE(PumpUntil([&] { return ran.load(); }));
  EXPECT_TRUE(onGui);
}

TEST(AddTaskSync, SyncCallsRunInQueueOrder) {
  ASSERT_TRUE(InitThreadPool(8));
  std::vector<int> order;
  std::thread producer([&] {
    for (int i = 0; i < 20; ++i) AddTaskSync([&order, i] { order.push_back(i); });
  });
  producer.join();
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 20; }));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST(SynchronizeWithMain, MainThreadWaitingServingSendsDoesNotDeadlock) {
  ASSERT_TRUE(InitThreadPool(8));
  plat::Event done(true, false);
  std::atomic<bool> ranOnGui{false};
  ASSERT_TRUE(AddTask([&] {
    SynchronizeWithMain([&] { ranOnGui = plat::IsGuiThread(); });
    done.Set();
  }));
  bool finished = false;
  plat::CallServingSends([&] { finished = done.Wait(5000); });
  EXPECT_TRUE(finished);
  EXPECT_TRUE(ranOnGui);
}

TEST(ThreadPool, TaskThatThrowsIsLoggedAndItsWorkerStaysInThePool) {
  ASSERT_TRUE(InitThreadPool(8));
  testing::DailyLogCapture log;
  ASSERT_TRUE(AddTask([] { throw std::runtime_error("boom"); }));
  EXPECT_TRUE(PumpUntil([&] { return log.Contains("boom"); }));
  EXPECT_TRUE(log.Contains("线程池执行的任务出现未捕捉的异常"));
  EXPECT_TRUE(PumpUntil([] { return IdleWorkerCount() == 8; }));
  EXPECT_FALSE(InitThreadPool(0));
  EXPECT_TRUE(log.Contains("线程池大小必需大于0"));
}

// Each task runs at the priority it was given, whatever the one before it on the same worker
// ran at; above Normal only where the system lets a thread rise.
TEST(ThreadPool, TasksRunAtTheirPriority) {
  ASSERT_TRUE(InitThreadPool(8));
  bool mayRise = false;
  std::thread probe([&] { mayRise = plat::SetCurrentThreadPriority(plat::ThreadPriority::Higher); });
  probe.join();
  using P = plat::ThreadPriority;
  for (P asked : {P::Idle, P::Normal, P::Lowest, P::Lower, P::Normal, P::Higher, P::Highest, P::TimeCritical, P::Normal}) {
    const int n = static_cast<int>(asked);
    SCOPED_TRACE(n);
    std::atomic<int> ranAt{-1};
    ASSERT_TRUE(AddTask([&] { ranAt = static_cast<int>(plat::CurrentThreadPriority()); }, static_cast<std::uint8_t>(n)));
    ASSERT_TRUE(PumpUntil([&] { return ranAt >= 0; }, 10000));
    EXPECT_EQ(ranAt, asked > P::Normal && !mayRise ? static_cast<int>(P::Normal) : n);
  }
  // Workers wait at Normal: the main thread's own priority is left alone.
  EXPECT_TRUE(PumpUntil([] { return IdleWorkerCount() == 8; }, 10000));
  EXPECT_EQ(plat::CurrentThreadPriority(), P::Normal);
}

}  // namespace
}  // namespace corvord
