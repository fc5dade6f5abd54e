/*
 * Lets a second thread make itself idle and read back its own scheduling policy, then checks that
 * the test's thread did not become idle with it.
 */
#include "platform/thread_priority.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

TEST(ThreadPriority, IdleAppliesToTheCallingThreadOnly) {
  // Stays -1 if the assertion leaves the lambda early, so the check after the join fails too.
  int inside = -1;
  std::thread t([&] {
    ASSERT_TRUE(plat::SetCurrentThreadIdle());
    int policy = -1;
    sched_param p{};
    pthread_getschedparam(pthread_self(), &policy, &p);
    inside = policy;
  });
  t.join();
  EXPECT_EQ(inside, SCHED_IDLE);
  int policy = -1;
  sched_param p{};
  pthread_getschedparam(pthread_self(), &policy, &p);
  EXPECT_NE(policy, SCHED_IDLE);
}

}  // namespace
