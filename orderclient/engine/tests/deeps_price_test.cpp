// The depth price-level cache: when an answer counts as complete in the price-level mode, the
// refusal of a second query, how levels replace each other and the order they are shown in.
#include "orderclient/engine/deeps_price.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace corvord {
namespace {

// Runs the depth cache on a hand-driven clock: tests move now, call OnTimer themselves and count
// what reaches the display callback. Refresh goes through the query callback into queries, answers
// come in by OnPriceLevel, and a show, started by the timer or by Show, copies the prices into buy
// and sell. The tick source and the callbacks capture the fixture, so TearDown has to reset the
// global tick source before the fixture goes.
class DeepsPrice : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetTickCountSource([this] { return now; });
    cache.SetCurrentCode("cu2701");
    cache.SetDisplay([this](const PriceLevels& b, const PriceLevels& s) {
      ++shows;
      buy.clear();
      sell.clear();
      for (auto* l : b) buy.push_back(l->Price);
      for (auto* l : s) sell.push_back(l->Price);
    });
  }
  void TearDown() override { plat::SetTickCountSource(nullptr); }
  static TCommodityPrice Level(char side, double price, int vol = 1) {
    TCommodityPrice l;
    l.Commodity = "cu2701";
    l.Side = side;
    l.Price = price;
    l.Volume = vol;
    return l;
  }
  // Runs the timer for ms, one step per 200 ms, the clock moving with it.
  void Run(int ms) {
    // Ends early once the cache stops its own timer, so now may move by less than ms.
    for (int t = 0; t < ms && cache.TimerRunning(); t += TDeepsPrice::kTimerMs) {
      now += TDeepsPrice::kTimerMs;
      cache.OnTimer();
    }
  }

  std::uint32_t now = 1000;
  std::vector<std::string> queries;
  TDeepsPrice cache{[this](const std::string& code) {
                      queries.push_back(code);
                      return true;
                    },
                    [](const std::string& code) { return code == "cu2701" ? 10.0 : 0.05; }};
  int shows = 0;
  std::vector<double> buy, sell;
};

TEST_F(DeepsPrice, UnansweredQueryIsShownEmptyAfterFiveSeconds) {
  cache.SetPriceLevelMode(true);
  ASSERT_TRUE(cache.Refresh());
  // 25 steps of 200 ms: at exactly 5000 ms nothing is shown yet; the three steps that follow cross
  // the limit.
  Run(5000);
  EXPECT_EQ(shows, 0);
  Run(600);
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(buy.empty());
  EXPECT_FALSE(cache.TimerRunning());
}

TEST_F(DeepsPrice, LevelsAreShownSoonAfterTheLastOne) {
  cache.SetPriceLevelMode(true);
  ASSERT_TRUE(cache.Refresh());
  const std::uint32_t start = now;
  std::uint32_t last = 0;
  // Levels 100 ms apart while the timer steps every 200 ms.
  for (int i = 0; i < 6; ++i) {
    now = start + 100 * static_cast<std::uint32_t>(i + 1);
    cache.OnPriceLevel(Level('1', 3000 - i));
    last = now;
    // Timer steps fall on every second level, at 200, 400 and 600 ms, each with a level just in,
    // so none may show a partial answer.
    if (i % 2 == 1) cache.OnTimer();
  }
  EXPECT_EQ(shows, 0);
  now = start + 600;
  // The limit of 2000 ms ends the loop if nothing is ever shown.
  while (shows == 0 && now < last + 2000) {
    now += TDeepsPrice::kTimerMs;
    cache.OnTimer();
  }
  EXPECT_EQ(shows, 1);
  // At least one full timer step without a new level has to pass; two steps at most.
  EXPECT_GE(now - last, 200u);
  EXPECT_LE(now - last, 400u);
  EXPECT_EQ(buy.size(), 6u);
}

TEST_F(DeepsPrice, SecondRefreshBeforeTheAnswerSendsNothing) {
  EXPECT_TRUE(cache.Refresh());
  EXPECT_FALSE(cache.Refresh());
  EXPECT_EQ(queries, (std::vector<std::string>{"cu2701"}));
  cache.OnPriceLevel(Level('1', 3000));
  // Price-level mode is off in this test, so the answer is closed by hand; after that a query may
  // go out again.
  cache.Show();
  EXPECT_TRUE(cache.Refresh());
  EXPECT_EQ(queries.size(), 2u);
}

TEST_F(DeepsPrice, LevelsReplaceByPriceAndSortBySide) {
  ASSERT_TRUE(cache.Refresh());
  for (double p : {99.0, 101.0, 100.0}) {
    cache.OnPriceLevel(Level('1', p));
    cache.OnPriceLevel(Level('3', p));
  }
  // The same side and price as before: volume 7 replaces 1 and the list stays at three levels,
  // with 100 at index 1 between 101 and 99.
  cache.OnPriceLevel(Level('1', 100.0, 7));
  cache.Show();
  EXPECT_EQ(buy, (std::vector<double>{101, 100, 99}));
  EXPECT_EQ(sell, (std::vector<double>{99, 100, 101}));
  EXPECT_EQ(cache.Find("cu2701")->BuyList()[1]->Volume, 7);
}

TEST_F(DeepsPrice, DecimalsFollowTheTick) {
  struct Case {
    double tick;
    int decimals;
  } cases[] = {{0.2, 1}, {0.05, 2}, {1, 0}, {10, 0}};
  // As many decimals as the tick needs: 0.05 takes two, while whole ticks such as 10 take none.
  for (const auto& c : cases) {
    TDeepPrice p;
    p.SetContract("x", c.tick);
    EXPECT_EQ(p.Decimals(), c.decimals) << c.tick;
  }
}

}  // namespace
}  // namespace corvord
