#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/esock.h"
#include "analysis/core/quote_feed.h"
#include "platform/messages.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

class CountingSock : public ESock {
 public:
  void OnReceive(int error) override { reads.push_back(error); }
  void OnSend(int) override {}
  void OnOutOfBandData(int) override {}
  void OnAccept(int) override {}
  void OnConnect(int) override {}
  void OnClose(int) override {}
  std::vector<int> reads;
};

TEST(AppContextTest, ANestedContextIsFreshAndTheOuterOneComesBack) {
  ScopedContext<AppContext> outer;
  CurrentAppContext().Settings().lastTheme = 3;
  CurrentAppContext().Settings().userFolder = "/outer/";
  {
    ScopedContext<AppContext> inner;
    EXPECT_EQ(&CurrentAppContext(), &inner.Get());
    EXPECT_EQ(CurrentAppContext().Settings().lastTheme, 0);
    EXPECT_EQ(UserFile(CurrentAppContext().Settings(), "SETTING.INI"), "SETTING.INI");
    CurrentAppContext().Settings().lastTheme = 1;
  }
  EXPECT_EQ(&CurrentAppContext(), &outer.Get());
  EXPECT_EQ(CurrentAppContext().Settings().lastTheme, 3);
  EXPECT_EQ(UserFile(CurrentAppContext().Settings(), "SETTING.INI"), "/outer/SETTING.INI");
}

// The real-time push's clock and event ring belong to the context: a fresh one starts from
// nothing, and the outer one's come back as they were.
TEST(AppContextTest, TheQuoteFeedIsTheContexts) {
  ScopedContext<AppContext> outer;
  QuoteClockTick() = 42;
  QuoteMidnightFlag() = true;
  QuoteServerClock() = 7;
  EXPECT_EQ(outer.Get().Feed().clockTick, 42u);
  {
    ScopedContext<AppContext> inner;
    EXPECT_EQ(QuoteClockTick(), 0u);
    EXPECT_FALSE(QuoteMidnightFlag());
    EXPECT_EQ(QuoteServerClock(), 0u);
    EXPECT_EQ(QuoteEventRing(), inner.Get().Feed().ring);
    QuoteClockTick() = 1;
    QuoteServerClock() = 9;
  }
  EXPECT_EQ(QuoteClockTick(), 42u);
  EXPECT_TRUE(QuoteMidnightFlag());
  EXPECT_EQ(QuoteServerClock(), 7u);
  EXPECT_EQ(QuoteEventRing(), outer.Get().Feed().ring);
}

TEST(AppContextTest, ASocketKeepsTheRegistryOfTheContextItWasMadeIn) {
  ScopedContext<AppContext> outer;
  std::vector<std::unique_ptr<CountingSock>> full;
  for (int i = 0; i < kMaxSockets; ++i) {
    full.push_back(std::make_unique<CountingSock>());
    ASSERT_EQ(full.back()->Create(), 1);
  }
  const plat::HWND outerWindow = SocketWindow();
  ASSERT_NE(outerWindow, 0u);
  {
    // Another context has room and a window of its own.
    ScopedContext<AppContext> inner;
    CountingSock other;
    ASSERT_EQ(other.Create(), 1);
    EXPECT_NE(SocketWindow(), outerWindow);
    // The outer sockets still hear their window's notices.
    plat::PostMessage(outerWindow, WM_SOCKET_NOTIFY, static_cast<plat::WPARAM>(full[0]->Handle()),
                      plat::WSAMAKESELECTREPLY(static_cast<std::uint16_t>(plat::FD_READ), 7));
    plat::testing::PumpFor(30);
  }
  EXPECT_EQ(full[0]->reads, (std::vector<int>{7}));
  CountingSock ninth;
  EXPECT_EQ(ninth.Create(), 0);
  full.clear();   // closed and unregistered before their context goes
  EXPECT_EQ(ninth.Create(), 1);
}

}  // namespace
}  // namespace zenterm
