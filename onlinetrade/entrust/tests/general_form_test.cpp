// The general order form over a fake link: its lists, enabling, checks, bodies and the answers
// that carry its own sequence number.
#include "onlinetrade/entrust/general_form.h"

#include <algorithm>
#include <fstream>

#include "onlinetrade/entrust/tests/ticket_fixture.h"
#include "onlinetrade/protocol/answers_code.h"

namespace deltrex::testing {
namespace {

// Drives the order form without a window: its controls are plain values, so a test sets a text and
// then calls the handler that the user's action would run. Requests land on the fake link, where
// SentOf picks them out by function number, and Reply answers them so that the form's state can be
// compared before and after. The System handler records the answers that get through to the
// dispatcher. The list, price and width helpers are tested on their own, without the fixture.
class GeneralFormTest : public TicketTest {
 protected:
  GeneralFormTest() {
    RegisterCodeCheckAnswers(reception, ctx);
    reception.SetHandler(AnswerFamily::System, [this](TFunctionNumber fn) { systemAnswers.push_back(fn); });
    RegisterGeneralFormAnswers(reception, [this] { return &form; });
  }
  // Exchange and order kind as the user picks them.
  void Choose(std::string_view exchange, std::string_view kind) {
    // The exchange goes first: its change handler sets up the order kinds of that exchange, so a
    // kind picked earlier could be lost.
    form.ComboBoxExchtype.SetText(exchange);
    form.ComboBoxExchtypeChange();
    form.comboxfutuentrustprop.SetText(kind);
    form.comboxfutuentrustpropChange(false);
  }
  // Writes the texts without the exit handlers, so no contract check or price check goes out and
  // the validity flags stay as they were.
  void Fill(std::string_view code, std::string_view price, std::string_view amount = "2") {
    form.edtcontractcode.Text = std::string(code);
    form.edtnewCombineEntrustPrice.Text = std::string(price);
    form.edtnewCombineEntrustAmount.Text = std::string(amount);
  }
  std::vector<std::string> SentOf(int fn) const {
    std::vector<std::string> out;
    for (const auto& [f, body] : Sent())
      if (f == fn) out.push_back(body);
    return out;
  }

  GeneralForm form{ctx, GeneralFormLists{}, 20261218};
  std::vector<TFunctionNumber> systemAnswers;
};

TEST(GeneralFormLists, MissingSectionGivesDefaultsAndUnendedItemIsDropped) {
  plat::testing::TempDir dir;
  const std::string ini = dir.path() + "/Deltrex.ini";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // lists are loaded; the second one below truncates the file.
  std::ofstream(ini) << "[Param]\r\nx=1\r\n";
  const GeneralFormLists defaults = LoadGeneralFormLists(ini);
  EXPECT_EQ(defaults.ZceEntrustProp, GeneralFormLists{}.ZceEntrustProp);
  EXPECT_EQ(ItemList(defaults.DceVolumeCondition),
            (std::vector<std::string>{"0 无", "1 全部成交", "2 立即成交和撤消"}));
  std::ofstream(ini) << G("[NewEntrust]\r\nsZceentrustprop=0 限价|1 市价\r\nsShVolumeconditon=1 全部成交|\r\n");
  const GeneralFormLists l = LoadGeneralFormLists(ini);
  // An item counts only with its closing bar: 1 市价 ends the line without one and is dropped, 1
  // 全部成交 has one and stays.
  EXPECT_EQ(ItemList(l.ZceEntrustProp), std::vector<std::string>{"0 限价"});
  EXPECT_EQ(ItemList(l.ShVolumeCondition), std::vector<std::string>{"1 全部成交"});
  EXPECT_EQ(l.ShEntrustProp, GeneralFormLists{}.ShEntrustProp);
}

TEST_F(GeneralFormTest, CreationEnablesThePlainLimitOrder) {
  EXPECT_EQ(form.ComboBoxExchtype.Text(), "1 郑州");
  EXPECT_EQ(form.comboxfutuentrustprop.Text(), "0 限价");
  EXPECT_EQ(form.ComboBoxtimecondition.Text(), "2 即时部分成交");
  EXPECT_FALSE(form.edtstopPrice.Enabled);
  EXPECT_FALSE(form.edtsecondcode.Enabled);
  EXPECT_FALSE(form.ComboBoxweavetype.Enabled);
  EXPECT_FALSE(form.ComboBoxvolumecondition.Enabled);
  EXPECT_TRUE(form.ComboBoxvolumecondition.Items.empty());
  EXPECT_EQ(form.edtnewCombineEntrustAmount.Text, "1");
}

// The list sizes show where the list came from: after 上海, 中金 offers 3 items, after 郑州 or 大连 it
// offers 2. The order kind ends up unselected, and the confirm button refuses that, so the user
// must choose one.
TEST_F(GeneralFormTest, ZhongjinKeepsTheOpenCloseListOfThePreviousExchange) {
  const struct {
    const char* before;
    std::size_t items;
  } cases[] = {{"3 上海", 3}, {"1 郑州", 2}, {"2 大连", 2}};
  for (const auto& c : cases) {
    form.ComboBoxExchtype.SetText(c.before);
    form.ComboBoxExchtypeChange();
    form.ComboBoxExchtype.SetText("4 中金");
    form.ComboBoxExchtypeChange();
    EXPECT_EQ(form.ComboBoxNewCombineEntrustHd.Items.size(), c.items) << c.before;
    EXPECT_EQ(form.comboxfutuentrustprop.Index, -1) << c.before;
  }
}

// One form runs through all rows, so each choice must also undo the one before. The stop label
// turns to 止盈 for 5 限价止盈 and has to be back at 止损 for the market order after it. Where the price
// field is switched off, its text becomes 0.
TEST_F(GeneralFormTest, OrderKindsSetTheFields) {
  const struct {
    const char *exchange, *kind;
    bool price, stop, second, hedge;
    const char* stopLabel;
  } cases[] = {
      {"1 郑州", "6 止损", true, true, false, true, "止损触发价格"},
      {"1 郑州", "7 组合定单", true, false, true, false, "止损触发价格"},
      {"2 大连", "0 限价", true, false, true, true, "止损触发价格"},
      {"2 大连", "3 市价止盈", false, true, false, true, "止盈触发价格"},
      {"2 大连", "5 限价止盈", true, true, false, true, "止盈触发价格"},
      {"3 上海", "1 市价", false, false, false, true, "止损触发价格"},
  };
  for (const auto& c : cases) {
    Choose(c.exchange, c.kind);
    EXPECT_EQ(form.edtnewCombineEntrustPrice.Enabled, c.price) << c.kind;
    EXPECT_EQ(form.edtstopPrice.Enabled, c.stop) << c.kind;
    EXPECT_EQ(form.edtsecondcode.Enabled, c.second) << c.kind;
    EXPECT_EQ(form.ComboBoxweavetype.Enabled, c.second) << c.kind;
    EXPECT_EQ(form.HedgeEnabled, c.hedge) << c.kind;
    EXPECT_EQ(form.lblstopprice.Caption, c.stopLabel) << c.kind;
    if (!c.price) {
      EXPECT_EQ(form.edtnewCombineEntrustPrice.Text, "0") << c.kind;
    }
  }
}

TEST_F(GeneralFormTest, MarketOrderOnZhengzhouIsAcceptedWithPriceZero) {
  Choose("1 郑州", "1 市价");
  Fill("SR701", "");
  // Choose had put 0 here for the market order and Fill wiped it.
  form.edtnewCombineEntrustPrice.Text = "0";
  form.ClearAfterOrder = true;
  ASSERT_TRUE(form.btnNewCombineEntrustClick()) << (host.boxes.empty() ? "" : host.boxes.back());
  EXPECT_EQ(form.edtnewCombineEntrustPrice.Text, "0");   // a market order keeps its price
  EXPECT_TRUE(form.edtnewCombineEntrustAmount.Text.empty());
  const std::vector<std::string> orders = SentOf(5509);
  ASSERT_EQ(orders.size(), 1u);
  // Counted from 0, field 11 is the price and field 19 the number in front of the order kind.
  EXPECT_EQ(GetField(orders[0], 11), "0");
  EXPECT_EQ(GetField(orders[0], 19), "1");
  EXPECT_FALSE(form.ConfirmEnabled);
}

TEST(GeneralFormPrice, LimitsAndTicks) {
  const struct {
    const char *price, *down, *up, *tick;
    bool valid;
    const char* hint;
  } cases[] = {
      {"3000", "3000", "3500", "1", true, ""},
      {"3500", "3000", "3500", "1", true, ""},
      {"2999", "3000", "3500", "1", false, "委托价:2999低于跌停价:3000"},
      {"3501", "3000", "3500", "1", false, "委托价:3501高于涨停价:3500"},
      {"100001", "-10000", "100000", "0.01", false, "委托价:100001高于涨停价:100000"},
      {"-20000", "-10000", "100000", "0.01", true, ""},   // a lower limit under 0.0001 is none
      {"3.3", "-10000", "100000", "1.1", true, ""},
      {"3.35", "-10000", "100000", "0.10", false, "价格应为最小价差:0.10的整倍数！"},
      {"3.35", "-10000", "100000", "x", false, "价格应为最小价差:x的整倍数！"},
      {"3.355", "-10000", "100000", "0.00", false, "价格应为最小价差:0.01的整倍数！"},
      {"1,000", "-10000", "100000", "0.5", true, ""},
  };
  for (const auto& c : cases) {
    std::string tick = c.tick;
    const PriceVerdict v = CheckFormPrice(c.price, c.down, c.up, tick);
    EXPECT_EQ(v.Valid, c.valid) << c.price << " " << c.tick;
    EXPECT_EQ(v.Hint, c.hint) << c.price << " " << c.tick;
  }
}

// A price that is no number counts as 0, so one step of 0.2 up from x gives 0.2. Results carry no
// trailing zeros: 2999.8 + 0.2 is written 3000.
TEST(GeneralFormPrice, SteppingIsFixedPoint) {
  EXPECT_EQ(StepFormPrice("0.1", "0.1", false), "0");
  EXPECT_EQ(StepFormPrice("0.3", "0.1", true), "0.4");
  EXPECT_EQ(StepFormPrice("x", "0.2", true), "0.2");
  EXPECT_EQ(StepFormPrice("2999.8", "0.2", true), "3000");
}

// The arguments are the box width, the item widths and the number of visible rows. In the second
// case the width stays 100 although 94 + 8 is 102, so widening is more than taking the larger of
// the two. With three items and one visible row the result is 80 + 25 = 105.
TEST(GeneralFormLists, DropDownWidth) {
  EXPECT_EQ(DropDownWidth(100, {50, 96, 120}, 8), 128);   // all items show: the widest + 8
  EXPECT_EQ(DropDownWidth(100, {50, 94}, 8), 100);
  EXPECT_EQ(DropDownWidth(100, {50, 80, 76}, 1), 105);    // a scroll bar: + 25
}

// The tick 0.004 is kept with two decimals and becomes 0.00, which no price could be divided by.
// Leaving the price field replaces it with 0.01, and 3000.01 then passes as a whole number of
// ticks and is sent on as 5201.
TEST_F(GeneralFormTest, ContractAnswerWithTinyTickGivesOneCent) {
  Choose("2 大连", "1 市价");
  form.edtcontractcode.Text = "M2701";
  form.edtcontractcodeExit();
  EXPECT_EQ(form.PendingCodeField, "contractcode");
  ASSERT_EQ(SentOf(5200).size(), 1u);
  EXPECT_EQ(GetField(SentOf(5200)[0], 4), "m2701");
  Reply(ContractRow("12345.6", "0.004", "1", "3000", "3300", "2700", "2"));
  EXPECT_EQ(form.PriceTick, "0.00");
  EXPECT_EQ(form.LimitUp, "3300");
  EXPECT_EQ(model.agent.orderPageAccount.Text, "A2");
  EXPECT_EQ(model.agent.orderPageAvailable.Text, "12,345.60");
  form.edtnewCombineEntrustPrice.Text = "3000.01";
  form.comboxfutuentrustprop.SetText("0 限价");
  form.edtnewCombineEntrustPriceExit();
  EXPECT_EQ(form.PriceTick, "0.01");
  EXPECT_TRUE(form.PriceValid);
  EXPECT_EQ(SentOf(5201).size(), 1u);
}

TEST_F(GeneralFormTest, OnlyItsOwnContractAnswersReachTheForm) {
  form.edtcontractcode.Text = "sr701";
  form.edtcontractcodeExit();
  // An answer of another request goes to the other receivers.
  ReplyWith(5200, "9999", "", '1', "合约不存在");
  EXPECT_TRUE(form.Code1Valid);
  Reply("", '1', "合约不存在");
  EXPECT_FALSE(form.Code1Valid);
  EXPECT_EQ(form.StatxHint, "合约代码1不存在！");
  // A first contract found invalid stops the check of the second.
  form.edtsecondcode.Text = "SR705";
  const std::size_t sent = link.sent.size();
  form.edtsecondcodeExit();
  EXPECT_EQ(link.sent.size(), sent);
  // The code is set again without its check, so the earlier refusal still stands and blocks the
  // order.
  Fill("SR701", "3000");
  EXPECT_FALSE(form.btnNewCombineEntrustClick());
  EXPECT_EQ(host.boxes.back(), "合约代码1不存在！");
}

TEST_F(GeneralFormTest, ContractCheckOfALegAsksForTheCombination) {
  Choose("1 郑州", "7 组合定单");
  form.edtcontractcode.Text = "sr701";
  form.edtsecondcode.Text = "SR705";
  // A combination code left from other legs must not survive a change of leg.
  form.ComboCode = "old";
  form.edtcontractcodeExit();
  Reply(ContractRow("0", "1", "1", "3000", "3300", "2700", "1"));
  EXPECT_EQ(form.edtcontractcode.Text, "SR701");
  EXPECT_TRUE(form.ComboCode.empty());
  ASSERT_EQ(SentOf(5508).size(), 1u);
  EXPECT_EQ(SentOf(5508)[0], "0||10001|123456|1|A1|SR701|SR705||1|1|");
  // Another request's 5508 answer is left to the dispatcher.
  ReplyWith(5508, "9999", "X|\r\n");
  EXPECT_EQ(systemAnswers, std::vector<TFunctionNumber>{5508});
  form.PickCheckPending = true;
  form.edtnewCombineEntrustPrice.Text = "7";
  // Counted from 0, the code is field 0, the tick field 5 and the limits fields 10 and 11, with
  // blanks trimmed. The pending pick lets the answer run the price check at once: 7 against a tick
  // of 2 leaves 1.
  Reply("SPD SR701&SR705|a|b|c|d| 2 |e|f|g|h| 50 | -50 |\r\n");
  EXPECT_EQ(form.ComboCode, "SPD SR701&SR705");
  EXPECT_EQ(form.PriceTick, "2");
  EXPECT_EQ(form.LimitUp, "50");
  EXPECT_EQ(form.LimitDown, "-50");
  EXPECT_FALSE(form.PickCheckPending);
  EXPECT_FALSE(form.PriceValid);   // the price check ran against the new tick
  EXPECT_EQ(form.PriceHint, "价格应为最小价差:2的整倍数！");
}

// A refused 5508 blocks the order button even though the form stands at a plain limit order, and
// the message names ComboCode, not the code just filled in.
TEST_F(GeneralFormTest, FailedCombinationCheckBlocksTheOrder) {
  form.ComboCode = "SP a&b";
  form.ValidArbicodeId("2", "a", "b", "SP a&b", "1", "2");
  EXPECT_EQ(SentOf(5508)[0], "0||10001|123456|2||a|b|SP a&b|1|2|");
  Reply("", '1', "no");
  EXPECT_FALSE(form.ComboCodeValid);
  Fill("SR701", "3000");
  EXPECT_FALSE(form.btnNewCombineEntrustClick());
  EXPECT_EQ(host.boxes.back(), "检查组合合约代码:SP a&b失败！");
}

// Each row spoils one field of a form that is otherwise ready to send. A stop price of 0 is
// refused although the field is switched off for a limit order; left empty, it passes.
TEST_F(GeneralFormTest, ConfirmChecksInOrder) {
  const struct {
    std::function<void(GeneralForm&)> spoil;
    const char* message;
  } cases[] = {
      {[](GeneralForm& f) { f.ComboBoxExchtype.Index = -1; }, "交易市场不能为空"},
      {[](GeneralForm& f) { f.comboxfutuentrustprop.Index = -1; }, "期货委托属性不能为空"},
      {[](GeneralForm& f) { f.edtstopPrice.Text = "0"; }, "止损触发价格不能为空并且大于0"},
      {[](GeneralForm& f) { f.ComboBoxNewCombineEntrustBs.Index = -1; }, "买卖不能为空"},
      {[](GeneralForm& f) { f.edtcontractcode.Text = " "; }, "合约1不能为空"},
      {[](GeneralForm& f) { f.edtnewCombineEntrustPrice.Text.clear(); }, "委托价格不能为空"},
      {[](GeneralForm& f) { f.edtnewCombineEntrustAmount.Text = "0"; }, "委托数量不能为空或者0"},
      {[](GeneralForm& f) { f.Code2Valid = false; }, "合约代码2不存在！"},
      {[](GeneralForm& f) { f.edtnewCombineEntrustPrice.Text = "-1"; }, "委托价格不能小于0"},
      {[](GeneralForm& f) { f.edtnewCombineEntrustPrice.Text = "0"; }, "委托价格不能为0"},
  };
  for (const auto& c : cases) {
    GeneralForm f(ctx, GeneralFormLists{}, 20261218);
    f.edtcontractcode.Text = "SR701";
    f.edtnewCombineEntrustPrice.Text = "3000";
    c.spoil(f);
    EXPECT_FALSE(f.btnNewCombineEntrustClick()) << c.message;
    EXPECT_EQ(host.boxes.back(), c.message);
  }
  EXPECT_TRUE(SentOf(5509).empty());
}

// The price of a stop limit order may equal the trigger: with 3000 as trigger, a buy at 2990 and a
// sell at 3010 are refused, a buy at 3000 goes out.
TEST_F(GeneralFormTest, StopLimitPriceMustNotCrossTheTrigger) {
  const struct {
    const char *side, *price;
    const char* message;
  } cases[] = {{"1 买入", "2990", "委托价必须要大于等于止损触发价格"},
               {"2 卖出", "3010", "委托价必须要小于等于止损触发价格"},
               {"1 买入", "3000", nullptr}};
  for (const auto& c : cases) {
    Choose("2 大连", "4 限价止损");
    form.ComboBoxNewCombineEntrustBs.SetText(c.side);
    Fill("m2701", c.price);
    form.edtstopPrice.Text = "3000";
    EXPECT_EQ(form.btnNewCombineEntrustClick(), c.message == nullptr) << c.price;
    if (c.message) {
      EXPECT_EQ(host.boxes.back(), c.message);
    }
  }
  ASSERT_EQ(SentOf(5509).size(), 1u);
  EXPECT_EQ(GetField(SentOf(5509)[0], 14), "3000");
  EXPECT_EQ(GetField(SentOf(5509)[0], 17), "0");   // first volume condition
}

TEST_F(GeneralFormTest, OrderBodyAndLog) {
  Choose("1 郑州", "0 限价");
  Fill("SR701", "3000", "3");
  // A plain order does not send this code, so field 8 stays empty, and does not keep it
  // afterwards.
  form.ComboCode = "known before";
  form.HedgeChecked = true;
  form.ClearAfterOrder = true;
  int requeries = 0;
  form.OnOrderSent = [&] { ++requeries; };
  ASSERT_TRUE(form.btnNewCombineEntrustClick());
  const std::string body = SentOf(5509).at(0);
  EXPECT_EQ(std::count(body.begin(), body.end(), '|'), 20);
  EXPECT_EQ(body, "0||10001|123456|1||SR701|||1|1|3000|3|1|||20261218|0||0|");
  EXPECT_TRUE(form.ComboCode.empty());
  EXPECT_TRUE(form.edtnewCombineEntrustPrice.Text.empty());
  EXPECT_TRUE(form.edtnewCombineEntrustAmount.Text.empty());
  EXPECT_EQ(requeries, 1);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find(G("|通用委托下单|10001|") + ExchangeName("1") + "|"), std::string::npos) << log[0];
  // The answer enables the button again and goes on to the dispatcher.
  Reply("1|\r\n");
  EXPECT_TRUE(form.ConfirmEnabled);
  EXPECT_EQ(systemAnswers.back(), 5509);
}

TEST_F(GeneralFormTest, CombinationOrderSendsItsCode) {
  Choose("2 大连", "0 限价");
  form.ComboBoxweavetype.SetText("1 套利定单");
  form.ComboBoxweavetypeChange();
  // A price below 0 is let through for a combination; a plain limit order refuses -1.
  Fill("m2701", "-12");
  form.edtsecondcode.Text = "m2705";
  form.ComboCode = "SP m2701&m2705";
  ASSERT_TRUE(form.btnNewCombineEntrustClick()) << host.boxes.back();
  const std::string body = SentOf(5509).at(0);
  EXPECT_EQ(GetField(body, 8), "SP m2701&m2705");
  // Here field 15 is filled and the date in field 16 is empty, the other way round from the 郑州
  // order above.
  EXPECT_EQ(GetField(body, 15), "3");
  EXPECT_EQ(GetField(body, 16), "");
  EXPECT_EQ(GetField(body, 18), "1");
}

TEST_F(GeneralFormTest, QuotePickFillsAnOpenForm) {
  // The row's exchange kind selects nothing: the clicked list's exchange is taken.
  form.FillFromPick(7, 1, "M2701", 0, std::string("3001"), std::string("4"));
  EXPECT_EQ(form.ComboBoxExchtype.Text(), "2 大连");
  EXPECT_EQ(form.edtcontractcode.Text, "m2701");   // cased for 大连 by the contract check
  EXPECT_EQ(form.comboxfutuentrustprop.Text(), "0 限价");
  EXPECT_EQ(form.ComboBoxNewCombineEntrustBs.Text(), "1 买入");
  EXPECT_EQ(form.edtnewCombineEntrustPrice.Text, "3001");
  EXPECT_EQ(form.edtnewCombineEntrustAmount.Text, "4");
  form.FillFromPick(2, 0, "cu2701", 1, std::nullopt, std::nullopt);
  EXPECT_EQ(form.comboxfutuentrustprop.Text(), "0 限价");
  // Three items are the 上海 list, so list index 0 stands for 上海.
  EXPECT_EQ(form.ComboBoxNewCombineEntrustHd.Items.size(), 3u);
  EXPECT_EQ(form.ComboBoxNewCombineEntrustBs.Text(), "2 卖出");
  EXPECT_EQ(SentOf(5200).size(), 2u);
  EXPECT_EQ(GetField(SentOf(5200)[1], 4), "cu2701");
}

}  // namespace
}  // namespace deltrex::testing
