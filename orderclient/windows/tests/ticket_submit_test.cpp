/*
 * Runs ticket entries through the submission code and checks which requests leave it, with which
 * fields and in what order. A test adjusts the entry, the options or the fake engine, submits, and
 * reads the outcome from the engine's sent requests and log and from the prompter's questions and
 * notices. The fixture shares its options and groups with the object under test, so a change made
 * between two submissions counts for the next one. Requests leave during the call, except where
 * competing orders are cancelled first: those wait until the test fires the timer by hand. Sent
 * requests and notices pile up, so tests that submit several times clear them in between.
 */
#include "orderclient/windows/ticket_submit.h"

#include <gtest/gtest.h>

#include "orderclient/windows/tests/ticket_fakes.h"

namespace corvord::ticket_test {
namespace {

class TicketSubmitTest : public ::testing::Test {
 protected:
  // One contract for each exchange '1' to '5', since market orders and close-today depend on the
  // exchange. The entry starts as a valid one, opening 2 of SR605 on the buy side at 100, and a
  // test changes only what it is about.
  TicketSubmitTest() : submit(engine, prompter, timer, options, groups) {
    engine.AddContract("SR605", '1');
    engine.AddContract("m2605", '2');
    engine.AddContract("cu2602", '3', 10);
    engine.AddContract("sz01", '4');
    engine.AddContract("IF2601", '5', 0.2);
    in.direct = '1';
    in.offset = '1';
    in.contract = "SR605";
    in.priceText = "100";
    in.volText = "2";
  }
  // The volume passed here is the one that is sent, not in.volText, which stays "2" in most tests.
  void Submit(const std::string& vol, bool market = false, char mode = '1') {
    submit.SubmitOrder(in, engine.account, vol, market, mode);
  }
  // One field across all requests in the order they were sent. A request without the field adds an
  // empty string, so the length is the number of requests.
  std::vector<std::string> Column(int fid) const {
    std::vector<std::string> out;
    for (const SentRequest& r : engine.sent) out.push_back(r.Str(fid));
    return out;
  }

  FakeTicketEngine engine;
  ScriptedPrompter prompter;
  ManualTimer timer;
  TicketOptions options;
  BrtchGroupList groups;
  // Declared after the objects it is constructed with, because members are initialised in the
  // order of declaration.
  TicketSubmit submit;
  TicketInput in;
};

TEST_F(TicketSubmitTest, RequestsCarryTheirFieldsInOrder) {
  Submit("2");
  in.priceText = "0";
  Submit("2", true);
  ASSERT_EQ(engine.sent.size(), 2u);
  EXPECT_EQ(engine.sent[0].protocol, 0x2001);
  EXPECT_EQ(engine.sent[0].fids, (std::vector<int>{8, 18, 10, 28, 29, 27, 81, 30, 36, 37, 24, 19, 21, 39}));
  EXPECT_EQ(engine.sent[0].Str(21), "1");
  EXPECT_EQ(engine.sent[0].Str(24), "0");
  EXPECT_EQ(engine.sent[0].Str(19), "99");
  EXPECT_EQ(engine.sent[0].Str(39), "2026-12-18");
  EXPECT_EQ(engine.sent[1].protocol, 0x2002);
  // A market request has the same fields except the price, 30, which is left out instead of being
  // sent as 0.
  EXPECT_EQ(engine.sent[1].fids, (std::vector<int>{8, 18, 10, 28, 29, 27, 81, 36, 37, 24, 19, 21, 39}));
  EXPECT_EQ(engine.sent[1].Str(24), "1");
}

TEST_F(TicketSubmitTest, ConditionalOrdersCarryTheTriggerAtAPriceAndAtMarket) {
  in.conditional = true;
  in.triggerMode = '1';
  in.triggerCondition = '2';
  in.triggerPrice = 99.5;
  const char mode = TicketSubmit::SubmitModeOf("btnEnter", true);
  EXPECT_EQ(mode, '4');
  Submit("1", false, mode);
  in.priceText = "0";
  Submit("1", true, mode);
  ASSERT_EQ(engine.sent.size(), 2u);
  // The trigger fields 31 to 33 stand between 21 and the date in 39, at a price and at market
  // alike.
  EXPECT_EQ(engine.sent[0].fids, (std::vector<int>{8, 18, 10, 28, 29, 27, 81, 30, 36, 37, 24, 19, 21, 31, 32, 33, 39}));
  EXPECT_EQ(engine.sent[0].Str(21), "4");
  EXPECT_EQ(engine.sent[0].Str(32), "2");
  EXPECT_DOUBLE_EQ(engine.sent[0].Num(33), 99.5);
  EXPECT_EQ(engine.sent[1].protocol, 0x2002);
  EXPECT_EQ(engine.sent[1].fids, (std::vector<int>{8, 18, 10, 28, 29, 27, 81, 36, 37, 24, 19, 21, 31, 32, 33, 39}));
  EXPECT_EQ(engine.sent[1].Str(21), "4");
  EXPECT_EQ(engine.sent[1].Str(31), "1");
  EXPECT_EQ(engine.sent[1].Str(32), "2");
  EXPECT_DOUBLE_EQ(engine.sent[1].Num(33), 99.5);
}

// A button name that is not known gives the plain mode '1'. A conditional order gives '4'
// whichever button was pressed.
TEST(TicketSubmitModes, ButtonsGiveTheirModes) {
  EXPECT_EQ(TicketSubmit::SubmitModeOf("btnEnter", false), '1');
  EXPECT_EQ(TicketSubmit::SubmitModeOf("btnCover", false), '5');
  EXPECT_EQ(TicketSubmit::SubmitModeOf("btnAuto", false), '2');
  EXPECT_EQ(TicketSubmit::SubmitModeOf("other", false), '1');
  EXPECT_EQ(TicketSubmit::SubmitModeOf("btnCover", true), '4');
}

TEST_F(TicketSubmitTest, MarketOrdersByExchange) {
  RecSingleQuote& q = engine.Quote("cu2602");
  q.LimitUp = 80000;
  q.LimitDown = 70000;
  struct Case {
    std::string contract;
    char direct;
    int protocol;      // 0: nothing sent
    double price;
    bool told;
  };
  // Exchange '3' gets a limit order at the edge of the day's range instead of a market order:
  // 80000 for a buy, 70000 for a sell. Exchange '4' takes neither, so the user is told and nothing
  // is sent.
  const Case cases[] = {
      {"SR605", '1', 0x2002, 0, false},   {"m2605", '3', 0x2002, 0, false}, {"IF2601", '1', 0x2002, 0, false},
      {"cu2602", '1', 0x2001, 80000, false}, {"cu2602", '3', 0x2001, 70000, false}, {"sz01", '1', 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contract + c.direct);
    engine.sent.clear();
    prompter.told.clear();
    in.contract = c.contract;
    in.direct = c.direct;
    in.priceText = "0";
    Submit("1", true);
    if (c.protocol == 0) {
      EXPECT_TRUE(engine.sent.empty());
    } else {
      ASSERT_EQ(engine.sent.size(), 1u);
      EXPECT_EQ(engine.sent[0].protocol, c.protocol);
      if (c.protocol == 0x2001) {
        EXPECT_DOUBLE_EQ(engine.sent[0].Num(30), c.price);
      }
    }
    EXPECT_EQ(prompter.told.size(), c.told ? 1u : 0u);
  }
  // Without a quote the upper-limit price is unknown: nothing goes out, and the user hears why.
  engine.quotes.clear();
  engine.sent.clear();
  prompter.told.clear();
  // The direction is still '1' from the last case, so the price looked for is the upper limit.
  in.contract = "cu2602";
  Submit("1", true);
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(prompter.told.size(), 1u);
}

TEST_F(TicketSubmitTest, AZeroVolumeTextSendsNothing) {
  in.volText = "00";
  // The entry check lets "00" pass in this mode, so the submission itself has to drop a volume
  // that reads as zero.
  EXPECT_TRUE(submit.CheckEntry(in, false).empty());
  Submit("00");
  EXPECT_TRUE(engine.sent.empty());
}

// Order i, counted from 0, gets volume 2 + i and price 100 + 0.5 x i. The engine is asked for tags
// once, and all three requests carry them, which ties the batch together.
TEST_F(TicketSubmitTest, BatchByCountStepsVolumeAndPriceUnderOneTag) {
  engine.userType = '8';
  in.batch = true;
  in.countText = "3";
  in.dxVolText = "1";
  in.dxPriceText = "0.5";
  Submit("2");
  ASSERT_EQ(engine.sent.size(), 3u);
  EXPECT_EQ(Column(37), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_DOUBLE_EQ(engine.sent[0].Num(30), 100);
  EXPECT_DOUBLE_EQ(engine.sent[1].Num(30), 100.5);
  EXPECT_DOUBLE_EQ(engine.sent[2].Num(30), 101);
  EXPECT_EQ(engine.stamps, 1);
  // Checked first, because three missing fields would also be equal to each other.
  EXPECT_FALSE(engine.sent[0].Str(46).empty());
  EXPECT_EQ(Column(46), std::vector<std::string>(3, engine.sent[0].Str(46)));
  EXPECT_EQ(Column(57), std::vector<std::string>(3, engine.sent[0].Str(57)));
}

TEST_F(TicketSubmitTest, GroupBatchSharesTheVolumeByRatio) {
  auto g = std::make_unique<BrtchGroupRecord>();
  g->GroupNo = "G1";
  g->RefCustomer = "8001";
  // The last number is the ratio, taken relative to that of the reference customer, here 2. If the
  // last two entries were not skipped, each would show up with 5 x 4/2 = 10.
  g->Members = {{"8001", false, true, 0, 2}, {"8002", false, true, 0, 1}, {"8003", false, true, 0, 0},
                {"9999", false, true, 0, 4}, {"8002", false, false, 0, 4}};
  groups.groups.push_back(std::move(g));
  in.batch = true;
  in.customerText = "G1";
  Submit("5");
  // 5 x 2/2 = 5, 5 x 1/2 = 2.5 -> 2, 0 -> no order; 9999 is no customer, the last takes no part.
  EXPECT_EQ(Column(8), (std::vector<std::string>{"8001", "8002"}));
  EXPECT_EQ(Column(37), (std::vector<std::string>{"5", "2"}));

  engine.sent.clear();
  // The reference is now no member of the group, so there is no ratio to divide by and the whole
  // batch is given up with a notice.
  groups.groups[0]->RefCustomer = "7777";
  Submit("5");
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(prompter.told, (std::vector<std::string>{"该组没有设置参照客户，不能进行批量下单"}));
}

TEST_F(TicketSubmitTest, CloseTodaySplitSendsTodayThenYesterday) {
  options.CloseTodayAdaptive = true;
  in.contract = "cu2602";
  in.offset = '3';
  in.direct = '1';
  // A buy closes what was sold, so the closable volume is looked up under side '3'. Of the 5 asked
  // for, 3 go out as close-today, offset '2', and the remaining 2 as a plain close, offset '3'.
  engine.closable[{'3', "8001", "cu2602", true}] = 3;
  Submit("5");
  EXPECT_EQ(Column(28), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(Column(37), (std::vector<std::string>{"3", "2"}));
  engine.sent.clear();
  // With nothing of today to close there must be one undivided order, not a close-today order of
  // volume 0.
  engine.closable.clear();
  Submit("5");
  EXPECT_EQ(Column(28), (std::vector<std::string>{"3"}));
  EXPECT_EQ(Column(37), (std::vector<std::string>{"5"}));
}

TEST_F(TicketSubmitTest, CloseThenOpenOpensAgainBeyondThePrice) {
  options.CloseOverPrice = true;
  options.CloseOverPoints = 2;
  in.contract = "IF2601";
  in.offset = '3';
  in.priceText = "3000";
  in.closeThenOpen = true;
  Submit("2");
  ASSERT_EQ(engine.sent.size(), 2u);
  EXPECT_EQ(Column(28), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(Column(37), (std::vector<std::string>{"2", "2"}));
  EXPECT_DOUBLE_EQ(engine.sent[0].Num(30), 3000);
  // Only the opening order is moved: 2 points x tick 0.2 = 0.4 away from 3000. The tick has no
  // exact binary form, hence the tolerance.
  EXPECT_NEAR(engine.sent[1].Num(30), 2999.6, 1e-9);
}

// The entry is set up to raise all four questions at once. Volume 2 is above 1, the price is 10
// away from the last price where 5 is allowed, the ask of 101 already meets the trigger of at
// least 100, and order 77 could match it.
TEST_F(TicketSubmitTest, QuestionsComeInOrderAndARefusalEndsTheOrder) {
  options.MaxOrderVolume = 1;
  options.MaxPriceDistance = 5;
  engine.Quote("SR605").LastPrice = 90;
  engine.Quote("SR605").Levels[0].AskPrice = 101;
  TOrderRec match = MakeOrder("77", "8001", "SR605", '3', '1', "2");
  engine.selfMatch = &match;
  in.conditional = true;
  in.triggerMode = '3';
  in.triggerCondition = '1';
  in.triggerPrice = 100;
  Submit("2", false, '4');
  ASSERT_EQ(prompter.asked.size(), 4u);
  EXPECT_EQ(prompter.asked[0], "委托数量2超出最大下单量1，您确定要下入这笔定单吗？");
  EXPECT_EQ(prompter.asked[1], "价格 100.0超出委价与最新价  90.0价差范围5，您确定要下入这笔定单吗？");
  EXPECT_EQ(prompter.asked[2], "该条件单的条件已经满足，您确定要下入这笔定单吗？");
  EXPECT_EQ(prompter.asked[3], "客户【8001】的当前委托可能会与定单号为【77】的排队单自成交，您确定要完成该笔报单吗？");
  EXPECT_EQ(prompter.sounds, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(engine.sent.size(), 1u);

  prompter.asked.clear();
  engine.sent.clear();
  // A single no to the first question: the other three must not be asked any more.
  prompter.answers = {false};
  Submit("2", false, '4');
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_TRUE(engine.sent.empty());
}

// Without 最大下单量 a volume above the default ceiling is refused outright; with it set, the
// question stays the trader's.
TEST_F(TicketSubmitTest, AVolumeAboveTheCeilingIsRefusedUnlessTheOptionSetsOne) {
  Submit("10001");
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(prompter.told, (std::vector<std::string>{"委托数量10001超出单笔最大下单量10000，不能下单"}));
  EXPECT_TRUE(prompter.asked.empty());
  // Quick mode's multiple makes the volume the ceiling holds.
  in.quick = true;
  in.volMultiple = "3";
  // 5000 alone would pass, but 5000 x 3 = 15000 is above 10000.
  Submit("5000");
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(prompter.told.size(), 2u);
  in.quick = false;
  // The ceiling itself is still allowed.
  Submit("10000");
  EXPECT_EQ(Column(37), (std::vector<std::string>{"10000"}));

  options.MaxOrderVolume = 20000;
  engine.sent.clear();
  // Above the default ceiling, yet neither asked about nor refused, since the option takes its
  // place. The 25000 that follows is asked about and goes out because the prompter says yes.
  Submit("15000");
  Submit("25000");
  EXPECT_EQ(prompter.asked, (std::vector<std::string>{"委托数量25000超出最大下单量20000，您确定要下入这笔定单吗？"}));
  EXPECT_EQ(Column(37), (std::vector<std::string>{"15000", "25000"}));
  EXPECT_EQ(prompter.told.size(), 2u);
}

TEST_F(TicketSubmitTest, OpenableVolumeLimitsOrStopsTheOrder) {
  options.AutoOpenVol = true;
  struct Case {
    int openable;
    std::vector<std::string> vols;
    bool told;
  };
  // The smaller of the openable volume and the 5 asked for is sent: 3 of 3, 5 of 9. Zero and the
  // negative failure codes send nothing and tell the user.
  const Case cases[] = {{3, {"3"}, false}, {9, {"5"}, false}, {0, {}, true}, {-1, {}, true}, {-4, {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openable);
    engine.sent.clear();
    prompter.told.clear();
    engine.openable = c.openable;
    Submit("5");
    EXPECT_EQ(Column(37), c.vols);
    EXPECT_EQ(prompter.told.size(), c.told ? 1u : 0u);
  }
}

TEST_F(TicketSubmitTest, CompetingClosesAreCancelledBeforeTheOrderLeaves) {
  options.CloseCancels = true;
  options.CloseCancelMode = 0;
  in.offset = '3';
  TOrderRec same = MakeOrder("1", "8001", "SR605", '1', '3', "2");
  TOrderRec otherClose = MakeOrder("2", "8001", "SR605", '1', '2', "2");   // exchange 1 keeps no close-today
  // Same account, contract, direction and offset as the new order, but its status "3" is not that
  // of a working order, so it is left alone.
  TOrderRec filled = MakeOrder("3", "8001", "SR605", '1', '3', "3");
  TOrderRec otherAccount = MakeOrder("4", "8002", "SR605", '1', '3', "2");
  // Competes through its second contract, although its first one is SR609 and its direction is '3'
  // where the new order has '1'.
  TOrderRec secondLeg = MakeOrder("5", "8001", "SR609", '3', '3', "2");
  secondLeg.Commodity2 = "SR605";
  engine.orders = {&same, &otherClose, &filled, &otherAccount, &secondLeg};
  Submit("2");
  // Changed while the first submission is still waiting. That one must go out with offset '3' all
  // the same, so it may not read the entry again when the timer fires.
  in.offset = '1';
  Submit("1");   // a later submission waits behind the first
  EXPECT_EQ(engine.log, (std::vector<std::string>{"cancel 1", "cancel 2", "cancel 5"}));
  // Two submissions wait behind one timer; the second joins the queue, which keeps the order in
  // which they were made.
  ASSERT_EQ(timer.pending.size(), 1u);
  EXPECT_EQ(timer.pending[0].first, 100);
  timer.FireAll();
  // 8193 is 0x2001 in decimal. Both requests follow all the cancels.
  EXPECT_EQ(engine.log, (std::vector<std::string>{"cancel 1", "cancel 2", "cancel 5", "send 8193", "send 8193"}));
  EXPECT_EQ(Column(28), (std::vector<std::string>{"3", "1"}));
}

// Each case spoils a valid entry and lists the controls at fault in the order they are reported,
// along with the first message. The check does not stop at the first failure, so one entry may
// name several controls.
TEST_F(TicketSubmitTest, EntryChecksCollectEveryFailure) {
  struct Case {
    std::function<void(TicketInput&, TicketOptions&)> change;
    std::vector<std::string> controls;
    std::string first;
  };
  const Case cases[] = {
      {[](TicketInput&, TicketOptions&) {}, {}, ""},
      {[](TicketInput& i, TicketOptions&) { i.direct = '\0'; }, {"EBs"}, "买卖不能为空"},
      {[](TicketInput& i, TicketOptions&) { i.contract = "XX"; }, {"ECode"}, "合约XX没注册"},
      {[](TicketInput& i, TicketOptions&) { i.contract.clear(); }, {"ECode"}, "合约代码不能为空"},
      {[](TicketInput& i, TicketOptions&) { i.volText = "0"; }, {"EVol"}, "数量不能为空或零"},
      {[](TicketInput& i, TicketOptions&) { i.volText = "0"; i.batch = true; }, {}, ""},
      {[](TicketInput& i, TicketOptions& o) { i.priceText = "0"; o.MarketOrder = false; }, {"EPrice"}, "价格不能为零"},
      {[](TicketInput& i, TicketOptions&) { i.priceText.clear(); i.offset = '\0'; }, {"EPrice", "EOl"}, "价格不能为空"},
      {[](TicketInput& i, TicketOptions& o) { i.priceText = "abc"; o.MarketOrder = true; }, {"EPrice"},
       "委托价格abc不是有效的数字"},
      {[](TicketInput& i, TicketOptions&) { i.priceText = "1,5"; }, {"EPrice"}, "委托价格1,5不是有效的数字"},
      // What a dropped key or a paste would have turned into another number is refused whole.
      {[](TicketInput& i, TicketOptions&) { i.priceText = "1e308"; }, {"EPrice"}, "委托价格1e308不是有效的数字"},
      {[](TicketInput& i, TicketOptions&) { i.priceText = "-5"; }, {"EPrice"}, "委托价格-5不是有效的数字"},
      {[](TicketInput& i, TicketOptions&) { i.volText = "1.5"; }, {"EVol"}, "委托数量1.5不是有效的整数"},
      {[](TicketInput& i, TicketOptions&) { i.volText = "-5"; }, {"EVol"}, "委托数量-5不是有效的整数"},
      {[](TicketInput& i, TicketOptions&) { i.volText = "1.5"; i.batch = true; }, {"EVol"},
       "委托数量1.5不是有效的整数"},
      {[](TicketInput& i, TicketOptions&) { i.volText = "9999999999"; }, {"EVol"},
       "委托数量9999999999超出单笔最大下单量10000，不能下单"},
      {[](TicketInput& i, TicketOptions&) { i.quick = true; i.volMultiple = "1.5.1"; }, {"sedVolMultiple"},
       "数量倍率1.5.1不是有效的数字"},
      {[](TicketInput& i, TicketOptions&) {
         i.conditional = true;
         i.triggerMode = '1';
         i.triggerCondition = '1';
         // The number beside it is a usable 1000; it is the typed text that is checked, and an
         // exponent is not accepted there.
         i.triggerPriceText = "1e3";
         i.triggerPrice = 1000;
       },
       {"ledTriggerPrice"}, "触发价格1e3不是有效的数字"},
      {[](TicketInput& i, TicketOptions&) { i.customerText = "9"; }, {"ledCustomer"}, "您选择的客户不在您的权限范围之内"},
      {[](TicketInput& i, TicketOptions&) { i.conditional = true; },
       {"ledTriggerMode", "ledTriggerCondition", "ledTriggerPrice"}, "没有选择条件单触发方式"},
  };
  for (const Case& c : cases) {
    TicketInput i = in;
    // Set before the change is applied, so that the case with customer "9" can overwrite it.
    i.customerText = "8001";
    // The entry is a copy, but the options are the very object the submission reads, so a case
    // alters them in place. They are put back right after the check, or one case's MarketOrder
    // would carry over into the next.
    TicketOptions saved = options;
    c.change(i, options);
    const auto checks = submit.CheckEntry(i, true);
    options = saved;
    std::vector<std::string> controls;
    for (const auto& k : checks) controls.push_back(k.control);
    EXPECT_EQ(controls, c.controls) << c.first;
    // A valid entry gives an empty list, which has no first element to read.
    if (!checks.empty()) {
      EXPECT_EQ(checks[0].message, c.first);
    }
  }
}

}  // namespace
}  // namespace corvord::ticket_test
