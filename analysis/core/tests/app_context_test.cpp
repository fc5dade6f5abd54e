#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/esock.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/normal_client.h"
#include "analysis/core/quote_feed.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

class CountingSock : public ESock {
 public:
  using ESock::ESock;
  void OnReceive(int error) override { reads.push_back(error); }
  void OnSend(int) override {}
  void OnOutOfBandData(int) override {}
  void OnAccept(int) override {}
  void OnConnect(int) override {}
  void OnClose(int) override {}
  std::vector<int> reads;
};

// The registry's window (0 while it is missing).
plat::HWND WindowOf(const SocketRegistry& sockets) {
  const ESockWnd* window = sockets.Window();
  return window ? window->Handle() : 0;
}

TEST(AppContextTest, ANestedContextIsFreshAndTheOuterOneKeepsItsSettings) {
  ScopedContext<AppContext> outer;
  outer.Get().Settings().lastTheme = 3;
  outer.Get().Settings().userFolder = "/outer/";
  {
    ScopedContext<AppContext> inner;
    EXPECT_EQ(inner.Get().Settings().lastTheme, 0);
    EXPECT_EQ(UserFile(inner.Get().Settings(), "SETTING.INI"), "SETTING.INI");
    inner.Get().Settings().lastTheme = 1;
  }
  EXPECT_EQ(outer.Get().Settings().lastTheme, 3);
  EXPECT_EQ(UserFile(outer.Get().Settings(), "SETTING.INI"), "/outer/SETTING.INI");
}

// The real-time push's clock and event ring belong to the context: a fresh one starts from
// nothing, and the outer one's come back as they were.
TEST(AppContextTest, TheQuoteFeedIsTheContexts) {
  ScopedContext<AppContext> outer;
  QuoteFeed& outerFeed = outer.Get().Feed();
  outerFeed.clockTick = 42;
  outerFeed.midnight = true;
  outerFeed.serverClock = 7;
  EXPECT_EQ(outer.Get().Feed().clockTick, 42u);
  {
    ScopedContext<AppContext> inner;
    QuoteFeed& innerFeed = inner.Get().Feed();
    EXPECT_EQ(innerFeed.clockTick, 0u);
    EXPECT_FALSE(innerFeed.midnight);
    EXPECT_EQ(innerFeed.serverClock, 0u);
    EXPECT_EQ(innerFeed.ring, inner.Get().Feed().ring);
    innerFeed.clockTick = 1;
    innerFeed.serverClock = 9;
  }
  EXPECT_EQ(outerFeed.clockTick, 42u);
  EXPECT_TRUE(outerFeed.midnight);
  EXPECT_EQ(outerFeed.serverClock, 7u);
  EXPECT_EQ(outerFeed.ring, outer.Get().Feed().ring);
}

// The connected information client is the context's: a fresh context starts offline, the outer
// one's client comes back, and it goes with its context.
TEST(AppContextTest, TheInformationClientIsTheContexts) {
  ScopedContext<AppContext> outer;
  auto own = std::make_unique<TNormalClnt>(outer.Get());
  IInfoRequests* client = own.get();
  outer.Get().InfoClientSlot() = std::move(own);
  {
    ScopedContext<AppContext> inner;
    EXPECT_EQ(inner.Get().InfoClient(), nullptr);
    EXPECT_EQ(AsNormalClient(inner.Get().InfoClient()), nullptr);
  }
  EXPECT_EQ(outer.Get().InfoClient(), client);
  EXPECT_EQ(outer.Get().InfoClientSlot().get(), client);
}

TEST(AppContextTest, ASocketKeepsTheRegistryOfTheContextItWasMadeIn) {
  ScopedContext<AppContext> outer;
  std::vector<std::unique_ptr<CountingSock>> full;
  for (int i = 0; i < kMaxSockets; ++i) {
    full.push_back(std::make_unique<CountingSock>(outer.Get().Sockets()));
    ASSERT_EQ(full.back()->Create(), 1);
  }
  const plat::HWND outerWindow = WindowOf(outer.Get().Sockets());
  ASSERT_NE(outerWindow, 0u);
  {
    // Another context has room and a window of its own.
    ScopedContext<AppContext> inner;
    CountingSock other(inner.Get().Sockets());
    ASSERT_EQ(other.Create(), 1);
    EXPECT_NE(WindowOf(inner.Get().Sockets()), outerWindow);
    // The outer sockets still hear their window's notices.
    plat::PostMessage(outerWindow, WM_SOCKET_NOTIFY, static_cast<plat::WPARAM>(full[0]->Handle()),
                      plat::WSAMAKESELECTREPLY(static_cast<std::uint16_t>(plat::FD_READ), 7));
    plat::testing::PumpFor(30);
  }
  EXPECT_EQ(full[0]->reads, (std::vector<int>{7}));
  CountingSock ninth(outer.Get().Sockets());
  EXPECT_EQ(ninth.Create(), 0);
  full.clear();   // closed and unregistered before their context goes
  EXPECT_EQ(ninth.Create(), 1);
}

}  // namespace
}  // namespace zenterm
