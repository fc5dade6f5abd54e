/*
 * Feeds quotes to the stop engine and checks what becomes of the stop items attached to positions.
 * A quote is stored in the market, the one before it moves into the history, and the engine then
 * updates the profit columns, trails the stops and tests the items. A fired item turns into an
 * order script in the tables and is reduced or removed. What the engine tells its surroundings is
 * collected by a fake host. Tests that run several cases clear the stop stores, positions and
 * other leftovers first, because they share one fixture.
 */
#include "analysis/trading/stop_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/tests/stop_fixture.h"
#include "analysis/trading/trade_library.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

using testing::ItemsOf;
using testing::Position;
using testing::Volumes;

// Notes each call with its arguments where the order or content matters and only counts the
// others. The enabled flag stands for the switch for automatic orders.
class FakeEngineHost : public StopEngineHost {
 public:
  explicit FakeEngineHost(TradeLibrary& lib) : library(lib) {}
  TradeLibrary& Library() override { return library; }
  bool AutoOrdersEnabled() const override { return enabled; }
  void SetStopMark(int row, bool hasItems) override { marks.push_back({row, hasItems}); }
  void SetFloatingProfit(int row, const std::string& byOpen, const std::string& byPosition) override {
    profits.push_back(std::to_string(row) + " " + byOpen + " / " + byPosition);
  }
  void StopItemsChanged(const InvestorPosition_Lite&) override { ++refreshed; }
  void ReportStopProblem(const std::string& text) override { problems.push_back(text); }
  void TestConditionOrders(const STKPTR&, const RealQuote&) override { ++conditionTests; }
  void RunOrderScripts(bool startRun) override { runs.push_back(startRun); }
  void LogStopSettings() override { ++settingsLogged; }

  bool enabled = true;
  std::vector<std::pair<int, bool>> marks;
  std::vector<std::string> profits;
  std::vector<std::string> problems;
  std::vector<bool> runs;
  int refreshed = 0, conditionTests = 0, settingsLogged = 0;
  TradeLibrary& library;
};

class StopEngineTest : public testing::StopFixture {
 protected:
  // The account folder exists only after the login, and both the contract list and the engine's
  // settings need it. The tick of 0.5 is the base of the rounded prices expected below.
  void SetUp() override {
    StopFixture::SetUp();
    LogIn();
    contracts.AddContract(account, Contract("CF1601", 0.5));
    ASSERT_EQ(contracts.FinishList(account), "");
    settings.accountDir = account;
  }
  void TearDown() override {
    // The hook goes first: a test that ends early on a failed assertion would otherwise leave
    // allocations failing for the teardown and the next tests.
    testhooks::SetMemAllocFailure(nullptr);
    contracts.Release();
    StopFixture::TearDown();
  }
  // A record of CF1601 with its instrument.
  InvestorPosition_Lite& AddCF(char direction, std::int32_t volume, std::uint8_t dateKind = 0) {
    InvestorPosition_Lite p = Position("CF1601", direction, volume, dateKind);
    // The instrument ties the record to the quotes; the engine passes over positions of other
    // instruments.
    p.stock = cf;
    return Add(p);
  }
  // One trade quote at these prices, stored and shifted into the history as the quote handler
  // does, then handed to the engine.
  void Quote(double last, double bid = 0, double ask = 0, std::uint32_t previousClose = 0) {
    // Market 3 and index 0 are the place that cf names, so the stored quote and the instrument
    // handed to the engine belong together.
    TMarketData* market = Markets().GetMarket(3);
    RealQuote& q = market->quotes[0];
    QuoteHistory& h = market->history[0];
    // The first quote has no predecessor, and shifting its zero would put an empty price into the
    // history.
    if (q.last != 0) ShiftQuoteHistory(h, q);
    // Prices are stored in hundredths, so 103.5 becomes 10350. Rounding keeps a binary fraction
    // just below the value from losing a unit.
    q.last = std::uint32_t(std::lround(last * 100));
    q.bids[0].price = std::uint32_t(std::lround(bid * 100));
    q.asks[0].price = std::uint32_t(std::lround(ask * 100));
    // Unlike the other prices this one comes in hundredths already: 341000 is 3410.
    q.previousClose = previousClose;
    StopOrderEngine(tables, contracts, settings, host, cf, q);
  }
  const OrderScript& Script(int i) { return tables.scripts.GetData()[i]; }

  STKPTR cf{3, 0, 0};
  ContractTable contracts{Markets()};
  StopEngineSettings settings;
  FakeEngineHost host{tradeLibrary};
};

TEST(StopEngineRules, ConsecutiveQuotesAndFixedPrices) {
  // Entry 0 is the quote just before the current one. Zeros are entries not filled yet.
  const std::uint32_t history[5] = {9500, 9600, 0, 0, 0};
  struct Reach {
    double current;
    int count;
    bool below, want;
  } reaches[] = {
      {95, 1, true, true},    // the current quote alone; equality counts
      {95, 2, true, true},    // and the quote before it
      {95, 3, true, false},   // 96 did not reach 95
      {95, 0, true, true},    // a count below 1 acts as 1
      {96, 2, false, true},   // at or above
      {96, 4, false, false},  // an unfilled entry fails
  };
  // The 100 is the divisor that turns the history into prices, so 9600 compares as 96.
  for (const Reach& r : reaches)
    EXPECT_EQ(QuotesReachLevel(r.current, history, 100, r.count, 95, r.below), r.want) << r.current << " " << r.count;
  // Six quotes are the current one and the five stored here. Without the cap a count of 9 would
  // read past the array.
  const std::uint32_t full[5] = {9400, 9300, 9500, 9450, 9499};
  EXPECT_TRUE(QuotesReachLevel(95, full, 100, 9, 95, true)) << "a count above 6 acts as 6";

  // A sell price goes down to a tick and a buy price up, so 100.3 gives 100.0 or 100.5. A level
  // just past a tick counts as on it: 100.52 stays at 100.5 for a buy and does not go up to 101. A
  // tick of 0 leaves the price unrounded.
  struct Price {
    double level, tick;
    bool buy;
    double want;
  } prices[] = {
      {100.3, 0.5, false, 100.0}, {100.3, 0.5, true, 100.5},  {100.52, 0.5, true, 100.5},
      {100.0, 0.5, true, 100.0},  {3481.0, 1.0, false, 3481.0}, {100.3, 0.0, true, 100.3},
  };
  for (const Price& p : prices) EXPECT_DOUBLE_EQ(StopOrderPrice(p.level, p.tick, p.buy), p.want) << p.level;
}

TEST_F(StopEngineTest, SettingsComeFromTheAccountsScriptSection) {
  const std::string ini = account + "Consign.ini";
  // No stop keys are set yet, so these are the defaults. The values written next all differ from
  // them, so a key that is not read shows up.
  StopEngineSettings s = LoadStopEngineSettings(ini);
  EXPECT_EQ((std::vector<int>{s.triggerMethodL, s.triggerMethodP, s.trigger, s.triggerP, s.lossAtPrice, s.profitAtPrice}),
            (std::vector<int>{0, 1, 2, 1, 0, 0}));
  for (const char* key : {"StopTriggerMethodL", "StopLossPrice", "StopProfitPrice"})
    ASSERT_TRUE(plat::IniWriteInt(ini, "Script", key, 1));
  ASSERT_TRUE(plat::IniWriteInt(ini, "Script", "StopTriggerMethodP", 0));
  ASSERT_TRUE(plat::IniWriteInt(ini, "Script", "StopTrigger", 4));
  ASSERT_TRUE(plat::IniWriteInt(ini, "Script", "StopTriggerP", 3));
  s = LoadStopEngineSettings(ini);
  EXPECT_EQ((std::vector<int>{s.triggerMethodL, s.triggerMethodP, s.trigger, s.triggerP, s.lossAtPrice, s.profitAtPrice}),
            (std::vector<int>{1, 0, 4, 3, 1, 1}));
}

// With a distance of 2 the reference moves by whole steps and the stop by the same amount. A long
// position with reference 100 and stop 95 at 103.5 has gained 3.5, one step: 102 and 97. At 106
// two more steps give 106 and 101. A falling price moves neither back, and short positions mirror
// this.
TEST_F(StopEngineTest, TrailingStopFollowsInWholeStepsAndIsSaved) {
  struct Step {
    double last, reference, stop;
  };
  struct Case {
    char direction;
    double stop, reference;
    std::vector<Step> steps;
  } cases[] = {
      {'2', 95, 100, {{103.5, 102, 97}, {106, 106, 101}, {105.9, 106, 101}, {90.5, 106, 101}}},
      {'3', 105, 100, {{96.5, 98, 103}, {94, 94, 99}, {94.1, 94, 99}}},
      // made before the instrument traded: the first price becomes the reference
      {'2', 95, 0, {{100, 100, 95}, {101.9, 100, 95}, {102, 102, 97}}},
  };
  for (const Case& c : cases) {
    // The stores hang on the position records by pointer, so they must be freed while the records
    // still exist.
    FreeStopStores(positions);
    positions.RemoveAll();
    // An empty last price keeps the first quote of this case from shifting the previous case's
    // price into the history.
    Markets().GetMarket(3)->quotes[0] = RealQuote{};
    InvestorPosition_Lite& p = AddCF(c.direction, 1);
    ASSERT_TRUE(AddStopItem(Markets(), positions, p, 1, c.stop, 2, 0, c.reference, 0));
    // The quote of 90.5 lies below the stop of 101, so a shorter run would fire there and remove
    // the item under test.
    settings.trigger = 6;   // nothing fires on these few quotes
    for (const Step& s : c.steps) {
      Quote(s.last);
      const StopItem item = ItemsOf(At(0))[0];
      EXPECT_DOUBLE_EQ(item.reference, s.reference) << c.direction << " at " << s.last;
      EXPECT_DOUBLE_EQ(item.stopLoss, s.stop) << c.direction << " at " << s.last;
    }
    // The moved stop is in the position's file.
    const auto bytes = plat::ReadFileBytes(account + "stoporder/CF1601" + std::string(1, c.direction) + "1.sto");
    // One saved item follows a header of 8 bytes. The size is checked before the copy so that it
    // stays within the bytes read.
    ASSERT_TRUE(bytes && bytes->size() == 8 + sizeof(StopItem));
    StopItem saved;
    std::memcpy(&saved, bytes->data() + 8, sizeof saved);
    EXPECT_DOUBLE_EQ(saved.stopLoss, c.steps.back().stop);
  }
  EXPECT_TRUE(tables.scripts.GetCount() == 0);
  EXPECT_GT(host.settingsLogged, 0);
}

// The gain of 19900 is 99.5 million steps of 0.0002. The reference must end at most one step below
// 20000 without passing it, and the stop must keep its distance of 5 despite the rounding of so
// many steps.
TEST_F(StopEngineTest, FarJumpWithATinyDistanceEndsWithinOneStep) {
  InvestorPosition_Lite& p = AddCF('2', 1);
  ASSERT_TRUE(AddStopItem(Markets(), positions, p, 1, 95, 0.0002, 0, 100, 0));
  Quote(20000);
  const StopItem item = ItemsOf(At(0))[0];
  EXPECT_LE(item.reference, 20000.0);
  EXPECT_GT(item.reference + 0.0002, 20000.0);
  EXPECT_NEAR(item.stopLoss - item.reference, -5, 1e-6);
}

// The run is two quotes at or below 95. In the first case 95 is only the first of them and 94
// completes the run; in the second case 97 breaks it, so the last 94 starts anew.
TEST_F(StopEngineTest, StopNeedsTheConfiguredRunOfQuotes) {
  struct Case {
    std::vector<double> quotes;
    int firesAt;   // index of the quote that fires; -1 never
  } cases[] = {
      {{96, 95, 94}, 2},
      {{96, 94, 97, 94}, -1},
  };
  for (const Case& c : cases) {
    FreeStopStores(positions);
    positions.RemoveAll();
    tables.scripts.RemoveAll();
    // Old prices in the history would count towards the next case's run.
    Markets().GetMarket(3)->history[0] = QuoteHistory{};
    Markets().GetMarket(3)->quotes[0] = RealQuote{};
    InvestorPosition_Lite& p = AddCF('2', 2);
    ASSERT_TRUE(AddStopItem(Markets(), positions, p, 2, 95, 0, 0, 0, 0));
    for (std::size_t i = 0; i < c.quotes.size(); ++i) {
      Quote(c.quotes[i]);
      EXPECT_EQ(tables.scripts.GetCount(), int(i) >= c.firesAt && c.firesAt >= 0 ? 1 : 0) << "quote " << i;
    }
  }
  ASSERT_EQ(tables.scripts.GetCount(), 0);
  // Three and four quotes: condition orders are tested on each quote, whether or not a stop fires.
  EXPECT_EQ(host.conditionTests, 7);
}

TEST_F(StopEngineTest, CounterPriceBasisTestsTheBidOfALongPosition) {
  settings.triggerMethodL = 1;
  // A run of one lets a single quote decide, so only the choice of price is tested.
  settings.trigger = 1;
  InvestorPosition_Lite& p = AddCF('2', 2);
  ASSERT_TRUE(AddStopItem(Markets(), positions, p, 1, 95, 0, 0, 0, 0));
  ASSERT_TRUE(AddStopItem(Markets(), positions, p, 1, 94, 0, 0, 0, 0));
  Quote(96, 95.5, 96.5);   // the bid is above both stops
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  Quote(96, 95, 96.5);     // the bid reaches 95 while the last price does not
  ASSERT_EQ(tables.scripts.GetCount(), 1);
  // A bid of 0 means there is none. Taken as a price it would be below any stop; the engine uses
  // the last price of 94 instead, which reaches the second stop.
  Quote(94, 0, 0);         // no bids: the last price
  ASSERT_EQ(tables.scripts.GetCount(), 2);
  EXPECT_EQ(CountStopItems(At(0)), 0);
  // The quote that fired nothing made no call. The first script came into an empty list and gave
  // true; the second joined a waiting one and gave false.
  EXPECT_EQ(host.runs, (std::vector<bool>{true, false}));
}

// The script closes the position, so its direction is the opposite one: '1' for a long and '0' for
// a short position. At a fixed price the mode is 2 and the level is rounded to the tick, down to
// 100.0 for the sale and up to 100.5 for the purchase. Otherwise mode, price and timeout are all
// 0.
TEST_F(StopEngineTest, ScriptOfAFiredItem) {
  struct Case {
    char direction;
    double stop, take, last;
    bool atPrice;
    char wantDirection;
    std::uint8_t wantMode;
    double wantPrice;
    std::int32_t wantTimeOut;
    const char* wantText;
  } cases[] = {
      // both tests would pass: a stop-loss
      {'2', 100.3, 99, 99, true, '1', 2, 100.0, -1, "对 CF1601(买,投) 执行止损（止损触发: 100.30，浮动: 0.00）"},
      {'3', 100.3, 0, 101, true, '0', 2, 100.5, -1, "对 CF1601(卖,投) 执行止损（止损触发: 100.30，浮动: 0.00）"},
      {'2', 0, 105, 106, false, '1', 0, 0, 0, "对 CF1601(买,投) 执行止盈（止盈触发: 105.00）"},
  };
  settings.trigger = 1;
  for (const Case& c : cases) {
    FreeStopStores(positions);
    positions.RemoveAll();
    tables.scripts.RemoveAll();
    // Both switches take the case's value, so it applies to a stop-loss and a take-profit alike.
    settings.lossAtPrice = settings.profitAtPrice = c.atPrice;
    InvestorPosition_Lite& p = AddCF(c.direction, 1);
    ASSERT_TRUE(AddStopItem(Markets(), positions, p, 1, c.stop, 0, c.take, 0, 0));
    Quote(c.last);
    ASSERT_EQ(tables.scripts.GetCount(), 1) << c.wantText;
    const OrderScript& s = Script(0);
    EXPECT_STREQ(s.Description, c.wantText);
    EXPECT_STREQ(s.ContractCode, "CF1601");
    EXPECT_EQ(s.Direction, c.wantDirection);
    EXPECT_EQ(s.OffsetFlag, '1');
    EXPECT_EQ(s.HedgeFlag, '1');
    EXPECT_EQ(s.kind, kScriptStop);
    EXPECT_EQ(s.volume, 1u);
    EXPECT_EQ(s.priceMode, c.wantMode);
    EXPECT_DOUBLE_EQ(s.price, c.wantPrice);
    EXPECT_EQ(s.timeOut, c.wantTimeOut);
  }
}

// 2012-03-05 09:31:07 as the items keep their set time.
constexpr PackedTimeSec kSetTime = (12u << 26) | (3u << 22) | (5u << 17) | (9u << 12) | (31u << 6) | 7u;

// The item of 5 lots covers a position split into 4 earlier and 3 of today. Today's 3 are closed
// first, with offset '3', and the remaining 2 come from the earlier part, with offset '1'.
TEST_F(StopEngineTest, SplitPositionClosesTodayFirstThenTheRest) {
  settings.trigger = 1;
  InvestorPosition_Lite& earlier = AddCF('2', 4, 1);   // the array keeps the earlier part first
  AddCF('2', 3, 2);
  ASSERT_TRUE(AddStopItem(Markets(), positions, earlier, 5, 95, 0, 0, 0, 0));
  // Both records point to one store, so an item added through either is seen by both and must not
  // fire twice for the same lots.
  ASSERT_EQ(At(0).stops, At(1).stops);
  // A fixed set time makes the log lines below predictable.
  At(0).stops->items.GetData()[0].setTime = kSetTime;
  Quote(94);
  ASSERT_EQ(tables.scripts.GetCount(), 2);
  EXPECT_EQ(Script(0).OffsetFlag, '3');
  EXPECT_EQ(Script(0).volume, 3u);
  EXPECT_STREQ(Script(0).Description, "对 CF1601(买,投,今仓) 执行止损（止损触发: 95.00，浮动: 0.00）");
  EXPECT_EQ(Script(1).OffsetFlag, '1');
  EXPECT_EQ(Script(1).volume, 2u);
  EXPECT_EQ(CountStopItems(At(0)), 0);
  // The lots given to a script are noted on their own record, which keeps them from being offered
  // again while the script waits.
  EXPECT_EQ(At(1).CommittedVolume, 3);
  EXPECT_EQ(At(0).CommittedVolume, 2);
  // Today's record leaves 2 lots on the item; the earlier record closes them and removes it.
  EXPECT_EQ(host.marks, (std::vector<std::pair<int, bool>>{{1, true}, {0, false}}));
  const std::vector<std::string> want = {
      "止损 CF1601(买,投,今仓) 已触发，数量: 3，止损价: 95.00，浮动止损: 0.00，设置时间: 2012-03-05 09:31:07。",
      "止损: CF1601(买,投,昨仓) 已触发，数量: 2，止损价: 95.00，浮动止损: 0.00，设置时间: 2012-03-05 09:31:07。",
  };
  EXPECT_EQ(LogLines('1'), want);
  EXPECT_EQ(LogLines('c'), want);
  // Two scripts from one quote lead to a single run.
  EXPECT_EQ(host.runs, std::vector<bool>{true});
}

TEST_F(StopEngineTest, SharedItemWaitsForTheRecordThatHasLots) {
  settings.trigger = 1;
  AddCF('2', 4, 1);
  InvestorPosition_Lite& today = AddCF('2', 3, 2);
  today.FrozenVolume = 3;   // today's lots are all in working closing orders
  // Today's 3 lots are frozen, so none of the 6 can come from there. The earlier record gives its
  // 4, and 2 remain on the item.
  ASSERT_TRUE(AddStopItem(Markets(), positions, today, 6, 95, 0, 0, 0, 0));
  Quote(94);
  ASSERT_EQ(tables.scripts.GetCount(), 1);
  EXPECT_EQ(Script(0).OffsetFlag, '1');
  EXPECT_EQ(Script(0).volume, 4u);
  EXPECT_EQ(Volumes(At(1)), std::vector<std::int32_t>{2});   // the rest stays armed
  EXPECT_EQ(LogLines('1').size(), 1u);
  // Now neither record has a free lot. The shared item keeps its 2 lots for a later quote, where
  // an item on an unsplit position would be dropped with an error.
  At(0).FrozenVolume = 4;   // the script's closing order is working
  Quote(93);
  EXPECT_EQ(tables.scripts.GetCount(), 1);
  EXPECT_EQ(Volumes(At(1)), std::vector<std::int32_t>{2});
}

// With no free lot on the only record the item is removed after two log lines. With some free
// lots, here 1 of 2, the order is cut to what is there.
TEST_F(StopEngineTest, NothingAvailableLogsTheErrorAndDropsTheItem) {
  settings.trigger = 1;
  InvestorPosition_Lite& p = AddCF('3', 2);
  p.FrozenVolume = 2;
  // The take-profit of a short position works downwards: 89.5 has passed 90.
  ASSERT_TRUE(AddStopItem(Markets(), positions, p, 2, 0, 0, 90, 0, 0));
  At(0).stops->items.GetData()[0].setTime = kSetTime;
  Quote(89.5);
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  EXPECT_EQ(CountStopItems(At(0)), 0);
  EXPECT_EQ(LogLines('1'), (std::vector<std::string>{
                               "止盈: CF1601(卖,投) 已触发，数量: 2，止盈价: 90.00，设置时间: 2012-03-05 09:31:07。",
                               "错误: 持仓可用数量为 0，未能平仓。"}));

  // Less available than the item: the available lots are ordered, with the warning.
  InvestorPosition_Lite& q = At(0);
  q.FrozenVolume = 1;
  ASSERT_TRUE(AddStopItem(Markets(), positions, q, 2, 0, 0, 90, 0, 0));
  Quote(89);
  ASSERT_EQ(tables.scripts.GetCount(), 1);
  EXPECT_EQ(Script(0).volume, 1u);
  EXPECT_EQ(LogLines('1').back(), "警告: 持仓可用数量（1）小于止盈数量，以可用数量下单。");
}

TEST_F(StopEngineTest, AnItemStaysArmedWhenItsScriptCannotBeQueued) {
  settings.trigger = 1;
  InvestorPosition_Lite& p = AddCF('2', 1);
  ASSERT_TRUE(AddStopItem(Markets(), positions, p, 1, 95, 0, 0, 0, 0));
  while (tables.scripts.GetCount() < tables.scripts.GetCapacity()) tables.scripts.Add(OrderScript{});
  // The list is filled to its capacity, so the next script needs a larger block. That growth is
  // what the hook makes fail.
  const int full = tables.scripts.GetCount();
  // Only blocks of at least 200 scripts fail, so smaller allocations on the way still succeed.
  testhooks::SetMemAllocFailure([](std::size_t n) { return n >= sizeof(OrderScript) * 200; });
  Quote(94);
  testhooks::SetMemAllocFailure(nullptr);
  EXPECT_EQ(tables.scripts.GetCount(), full);
  // The script is queued before the item is removed. In the other order a failed allocation would
  // lose the stop without an order.
  EXPECT_EQ(CountStopItems(At(0)), 1);
  ASSERT_EQ(host.problems.size(), 1u);
  EXPECT_NE(host.problems[0].find("止损止盈单保留"), std::string::npos);
  // With memory available again the next quote fires the kept item, and nobody has to set it anew.
  Quote(93.5);
  EXPECT_EQ(tables.scripts.GetCount(), full + 1);
  EXPECT_EQ(CountStopItems(At(0)), 0);
}

TEST_F(StopEngineTest, WithTheSwitchOffOnlyTheProfitColumnsChange) {
  host.enabled = false;
  settings.trigger = 1;
  InvestorPosition_Lite& p = AddCF('2', 2);
  p.OpenAvgPrice = 3400;
  p.PositionAvgPrice = 3450;
  // At 3500 this stop of 3600 is already passed for a long position, so with the switch on it
  // would fire at once.
  ASSERT_TRUE(AddStopItem(Markets(), positions, p, 2, 3600, 10, 0, 3500, 0));
  InvestorPosition_Lite& s = AddCF('3', 1);
  s.OpenAvgPrice = 3400;
  s.PositionAvgPrice = 3450;
  Add(Position("TA1601", '2', 1));   // another instrument: untouched

  Quote(3500);
  EXPECT_EQ(tables.scripts.GetCount(), 0);
  EXPECT_EQ(ItemsOf(At(0))[0].stopLoss, 3600);
  EXPECT_EQ(host.conditionTests, 0);
  EXPECT_TRUE(host.runs.empty());
  // The first figure counts from the opening price, the second from the position average. The 2
  // long lots gain 100 each at a multiplier of 10, which is 2000, and 50 each from the average,
  // which is 1000. The single short lot loses 1000 and 500.
  EXPECT_EQ(host.profits, (std::vector<std::string>{"0 2000.00 / 1000.00", "1 -1000.00 / -500.00"}));

  // Without a trade the previous close stands in; without either the cells empty. The library
  // that reports system 2 has no position average.
  tradeLibrary.Table().GetShortNameOfTradeSystem = [](std::uint32_t*) { return 2; };
  host.profits.clear();
  // The previous close of 3410 is 10 above the opening price: 10 x 2 x 10 gives 200 for the long
  // position, and the short one loses 100.
  Quote(0, 0, 0, 341000);
  // With neither price the cells are still written, but empty, so no old profit stays on the
  // screen.
  Quote(0);
  EXPECT_EQ(host.profits, (std::vector<std::string>{"0 200.00 / ", "1 -100.00 / ", "0  / ", "1  / "}));
}

}  // namespace
}  // namespace zenterm
