#include "platform/end_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/testing/test_support.h"

namespace plat {
namespace {

// Both signals reach the handler through the event loop, never inside the signal handler, one call
// per signal; an empty handler gives them their default again.
TEST(EndSession, TermAndHangUpReachTheHandlerFromTheEventLoop) {
  std::vector<int> seen;
  bool inLoop = false;
  SetEndSessionHandler([&](int signal) {
    EXPECT_TRUE(inLoop) << "called from the event loop";
    seen.push_back(signal);
  });
  ASSERT_EQ(std::raise(SIGTERM), 0);
  ASSERT_EQ(std::raise(SIGHUP), 0);
  EXPECT_TRUE(seen.empty()) << "nothing runs inside the signal handler";
  inLoop = true;
  EXPECT_TRUE(testing::PumpUntil([&] { return seen.size() == 2; }, 5000));
  EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGHUP}));

  SetEndSessionHandler({});
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace plat
