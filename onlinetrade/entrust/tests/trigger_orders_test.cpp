// The price-triggered, fill-triggered and arbitrage dialogs: their checks, the answers of both
// legs' checks, the add and modify requests; and the orders made from a holding.
#include "onlinetrade/entrust/arbitrage.h"
#include "onlinetrade/entrust/close_from_holdings.h"
#include "onlinetrade/entrust/fill_trigger.h"
#include "onlinetrade/entrust/price_trigger.h"
#include "onlinetrade/entrust/tests/conditional_fixture.h"

namespace deltrex {
namespace {

using testing::G;
// The fields that open the expected request bodies below; each expectation appends only what its
// own request adds.
constexpr char kPrefix[] = "0||10001|123456|";

// Stands in for the four hosts at once. A dialog is never really shown: the test's callback
// receives it, fills it or inspects what was preset, and its result becomes the host's answer.
// Without a callback the answer is false. The ticket pages are only counted, so a test can tell
// which of the two was brought up.
struct Boxes : TriggerOrderHost, FillTriggerHost, ArbitrageHost, HoldingsHost {
  bool ShowPriceSpringEntrust(PriceSpringEntrustDialog& d) override { return onPrice ? onPrice(d) : false; }
  bool ShowBusinSpringEntrust(BusinSpringEntrustDialog& d) override { return onFill ? onFill(d) : false; }
  bool ShowArbitrageEntrust(ArbitrageEntrustDialog& d) override { return onArbitrage ? onArbitrage(d) : false; }
  void ShowNormalTicket() override { ++ticketsShown; }
  bool AgentPageInUse() override { return agentInUse; }
  void ShowAgentTicket() override { ++agentShown; }
  void ShowPriceSpringPage() override {}
  void QueryHold() override {}
  std::function<bool(PriceSpringEntrustDialog&)> onPrice;
  std::function<bool(BusinSpringEntrustDialog&)> onFill;
  std::function<bool(ArbitrageEntrustDialog&)> onArbitrage;
  int ticketsShown = 0, agentShown = 0;
  bool agentInUse = false;
};

class TriggerOrdersTest : public testing::WithConditionalPages<testing::TicketTest> {
 protected:
  // Runs one check and gives the box it showed ("" for none) and its verdict.
  template <class D>
  std::pair<bool, std::string> Run(D& dlg, void (D::*check)(bool&)) {
    // Boxes from earlier checks are dropped first, so the text returned belongs to this check
    // alone. The verdict starts as true, because a check may simply leave it untouched when it has
    // no objection.
    host.boxes.clear();
    bool ok = true;
    (dlg.*check)(ok);
    return {ok, host.boxes.empty() ? std::string() : host.boxes.back()};
  }

  // The objects below keep company with this one by reference, so it is declared first: members
  // are built in order and destroyed in reverse.
  Boxes boxes;
  PriceSpringOrders priceOrders{ctx, lists, boxes};
  BusinSpringOrders fillOrders{ctx, boxes};
  ArbitrageOrders arbitrageOrders{ctx, lists, boxes};
  CloseFromHoldings holdings{ctx, ticket, boxes};
};

// --- price-triggered ---

TEST_F(TriggerOrdersTest, PriceTriggerChecks) {
  namespace d = price_trigger;
  Pages(TradeView::Tickets, TradeView::PriceTrigger);
  PriceSpringEntrustDialog dlg(ctx, false);
  dlg.Text(d::Code) = "cu2701";
  bool ok = true;
  // The check sends its request and the reply fills the dialog. The rest of the test lives on
  // these numbers: opening minimum 2, limit-up 3300, limit-down 2700, exchange 3.
  dlg.CheckCode(ok);
  Reply(ContractRow("100000", "10", "2", "3000", "3300", "2700", "3"));
  EXPECT_EQ(dlg.Text(d::DownLimited), "2700");

  // Input that is no usable price is refused outright, while a price beyond a limit only asks. So
  // 2600, below 2700, passes on Yes and fails on No, with the same text both times. 1e300 is
  // positive yet gets the box for invalid input, not the one for the sign.
  struct Case {
    const char* trigger;
    int answer;
    bool ok;
    const char* box;
  } cases[] = {
      {"0.5", kAnswerOk, false, "触发价必须大于0"},
      {"abc", kAnswerOk, false, "触发价必须大于0"},
      {"1e300", kAnswerOk, false, "触发价输入非法！"},
      {"2990", kAnswerOk, true, ""},
      {"2600", kAnswerYes, true, "委托价小于跌停价:2700,是否继续？"},
      {"2600", kAnswerNo, false, "委托价小于跌停价:2700,是否继续？"},
      {"3300.5", kAnswerNo, false, "委托价高于涨停价:3300,是否继续？"},
  };
  for (const Case& c : cases) {
    dlg.Text(d::ComparePrice) = c.trigger;
    // The fake host answers a box at once with this value, so it has to be set before the check
    // runs.
    host.answer = c.answer;
    EXPECT_EQ(Run(dlg, &PriceSpringEntrustDialog::CheckTriggerPrice), std::make_pair(c.ok, std::string(c.box)))
        << c.trigger;
  }
  EXPECT_EQ(model.Focused, ModelField(dlg.Ctl(d::ComparePrice)));   // No keeps the focus on the price
  // 1.0 passes the sign test (it is below limit-down: the question follows).
  dlg.Text(d::ComparePrice) = "1.0";
  host.answer = kAnswerYes;
  EXPECT_TRUE(Run(dlg, &PriceSpringEntrustDialog::CheckTriggerPrice).first);
  // Later boxes are plain messages again, so the Yes must not linger.
  host.answer = kAnswerOk;

  // The session's date is 20261218, the value the add dialog also presets. The day before is
  // refused, the day itself still passes.
  dlg.Text(d::ValidDate) = "20261217";
  EXPECT_EQ(Run(dlg, &PriceSpringEntrustDialog::CheckValidDate),
            std::make_pair(false, std::string("有效期限不能小于当前日期！")));
  dlg.Text(d::ValidDate) = "20261218";
  EXPECT_TRUE(Run(dlg, &PriceSpringEntrustDialog::CheckValidDate).first);

  // Opening hands meet the opening minimum; the contract check knows no closing minimum.
  dlg.Text(d::Amount) = "1";
  EXPECT_EQ(Run(dlg, &PriceSpringEntrustDialog::CheckAmount),
            std::make_pair(false, std::string("委托手数小于最小委托量[2]！")));
  // The second entry is the close. The same single hand that was refused as an opening against the
  // minimum of 2 now passes.
  dlg.Select(d::OpenClose, 1);
  EXPECT_TRUE(Run(dlg, &PriceSpringEntrustDialog::CheckAmount).first);

  dlg.Text(d::LimitPrice) = "0";
  EXPECT_EQ(Run(dlg, &PriceSpringEntrustDialog::CheckLimitPrice), std::make_pair(false, std::string("触发价必须大于0！")));
  dlg.Text(d::LimitPrice) = "2990";
  EXPECT_TRUE(Run(dlg, &PriceSpringEntrustDialog::CheckLimitPrice).first);
  // Only the accepted price is followed by this request: exchange, code, open/close 2 from the
  // selection above, side 1, then the price. This dialog sends 5455, where the other two dialogs'
  // checks send 5201.
  EXPECT_EQ(Sent().back(), std::make_pair(5455, std::string(kPrefix) + "3|cu2701|2|1|2990|1|"));
}

TEST_F(TriggerOrdersTest, PriceTriggerAddAndTheStatementGate) {
  namespace d = price_trigger;
  boxes.onPrice = [&](PriceSpringEntrustDialog& dlg) {
    EXPECT_EQ(dlg.Text(d::ValidDate), "20261218");
    dlg.Text(d::Code) = "cu2701";
    dlg.Select(d::PriceType, 1);
    // The entry's position is not the code that is sent: index 3 goes out as 5, just ahead of the
    // trigger price 2990 in the body expected below.
    dlg.Select(d::Compare, 3);
    dlg.Text(d::ComparePrice) = "2990";
    dlg.Text(d::Count) = "3";
    dlg.Select(d::Side, 1);
    dlg.Text(d::Amount) = "2";
    dlg.Text(d::LimitPrice) = "2980";
    return true;
  };
  EXPECT_TRUE(priceOrders.btnPriceSpringEntrustAddClick());
  EXPECT_EQ(Sent().back(),
            std::make_pair(5442, std::string(kPrefix) + "cu2701|1|2|2|1|2|5|2990|3|1|2980|0|20261218|\r\n"));
  EXPECT_FALSE(model.IsDialogOpen(TradeDialog::PriceTrigger));

  // With this flag set the same callback, which leaves the order an opening, must be refused
  // before any packet leaves. The packet count is therefore compared as well as the box.
  op.BillConfirmFlag = "1";
  const std::size_t sent = link.sent.size();
  EXPECT_FALSE(priceOrders.btnPriceSpringEntrustAddClick());
  EXPECT_EQ(link.sent.size(), sent);
  EXPECT_EQ(host.boxes.back(), "您的最后一次帐单没有确认，只能平仓，不能开仓！");
}

TEST_F(TriggerOrdersTest, PriceTriggerModifyKeepsTheRowsComparison) {
  namespace d = price_trigger;
  Pages(TradeView::Tickets, TradeView::PriceTrigger);
  lists.Query(ConditionalKind::PriceSpring);
  // Answers the list query just sent. The 3 before the trigger price 3000 is the comparison code,
  // which the list shows as \"=\".
  Reply("0|20261218|30|1|1|cu2701|2|2|3|1|1|3|3000|2|1|2990|0|20261220|memo|\r\n");
  ASSERT_EQ(model.priceTriggerRows.Lines.size(), 1u);
  EXPECT_EQ(GetField(model.priceTriggerRows.Lines[0], price_trigger_row::PriceMode), "=");
  // The modify button works on the selected row, so one must be chosen before the click.
  model.priceTriggerRows.ItemIndex = 0;
  boxes.onPrice = [&](PriceSpringEntrustDialog& dlg) {
    EXPECT_TRUE(dlg.Modify);
    EXPECT_EQ(dlg.Selected(d::Compare), "=");
    // Only part of the order can be changed: the comparison and the limit price are locked, the
    // trigger price is open. The date shown is the row's 20261220, not the current one.
    EXPECT_FALSE(dlg.Ctl(d::Compare).Enabled);
    EXPECT_FALSE(dlg.Ctl(d::LimitPrice).Enabled);
    EXPECT_TRUE(dlg.Ctl(d::ComparePrice).Enabled);
    EXPECT_EQ(dlg.Selected(d::Side), G("2 卖出"));
    EXPECT_EQ(dlg.Selected(d::OpenClose), G("2 平仓"));
    EXPECT_EQ(dlg.Text(d::ValidDate), "20261220");
    dlg.Text(d::ComparePrice) = "3010";
    return true;
  };
  EXPECT_TRUE(priceOrders.btnPriceSpringEntrustModiClick());
  // The order is identified by its date and number 30, so no contract code goes along. The new
  // trigger 3010 replaces 3000; the comparison 3, count 2, limit 2990 and expiry are the row's
  // own.
  EXPECT_EQ(Sent().back(), std::make_pair(5443, std::string(kPrefix) + "20261218|30|1|3|3010|2|1|2990|0|20261220|\r\n"));
}

// --- fill-triggered ---

TEST_F(TriggerOrdersTest, FillTriggerLegsAreCheckedAgainstTheirOwnContract) {
  namespace d = fill_trigger;
  Pages(TradeView::Tickets, TradeView::FillTrigger);
  BusinSpringEntrustDialog dlg(ctx);
  dlg.Text(d::Code) = "cu2701";
  dlg.Text(d::Code2) = "m2705";
  bool ok = true;
  // Both checks go out before either answer: each answer still finds its own leg.
  dlg.CheckCode(ok);
  dlg.CheckCode2(ok);
  // The last argument picks the packet two places from the end, the first leg's, and the answer
  // takes that packet's sequence number. The next reply defaults to the newest packet, the second
  // leg's.
  Reply(ContractRow("100000", "10", "2", "3000", "3300", "2700", "3"), '0', {}, 2);
  Reply(ContractRow("100000", "1", "5", "2000", "2200", "1800", "2"));
  EXPECT_EQ(dlg.Controls().upLimit.Text, "3300");
  EXPECT_EQ(dlg.Controls().secondUpLimit.Text, "2200");

  // Three hands tell the legs apart: enough for the first contract's minimum of 2, too few for the
  // second's 5. The two checks also word their refusals differently.
  dlg.Text(d::Amount) = dlg.Text(d::Amount2) = "3";
  EXPECT_TRUE(Run(dlg, &BusinSpringEntrustDialog::CheckAmount).first);
  EXPECT_EQ(Run(dlg, &BusinSpringEntrustDialog::CheckAmount2),
            std::make_pair(false, std::string("委托手数小于最小委托量[5]！")));
  dlg.Text(d::Amount) = "1";
  EXPECT_EQ(Run(dlg, &BusinSpringEntrustDialog::CheckAmount),
            std::make_pair(false, std::string("委托手数小于最小开仓量[2]！")));

  // The limits refuse outright here, with no question as in the price-triggered dialog. Each leg
  // uses its own range: 2600 is under the first leg's 2700, and 2300 is over the second leg's
  // 2200. Zero is accepted as the first leg's price.
  struct Case {
    BusinSpringEntrustField field;
    const char* price;
    bool ok;
    const char* box;
  } cases[] = {
      {d::Price, "0", true, ""},
      {d::Price, "-1", false, "委托价不能小于0！"},
      {d::Price, "2600", false, "委托价小于跌停价:2700"},
      {d::Price, "3010", true, ""},
      {d::LimitPrice, "-1", false, "委托价小于跌停价:1800"},   // no sign test of its own
      {d::LimitPrice, "2300", false, "委托价高于涨停价:2200"},
  };
  for (const Case& c : cases) {
    dlg.Text(c.field) = c.price;
    const auto result = Run(dlg, c.field == d::Price ? &BusinSpringEntrustDialog::CheckPrice
                                                     : &BusinSpringEntrustDialog::CheckPrice2);
    EXPECT_EQ(result, std::make_pair(c.ok, std::string(c.box))) << c.price;
  }
  // The first leg's price check answers after the second's went out: the maxima stay apart.
  dlg.Text(d::Price) = "3000";
  dlg.Text(d::LimitPrice) = "2000";
  dlg.CheckPrice(ok);
  dlg.CheckPrice2(ok);
  // The newest request carries the second leg's own exchange 2 and code, not those of the first.
  EXPECT_EQ(Sent().back(), std::make_pair(5201, std::string(kPrefix) + "2|m2705|1|1|2000|1|"));
  Reply("40|\r\n", '0', {}, 2);
  Reply("9|\r\n");
  EXPECT_EQ(dlg.Controls().maxHands.Text, "40");
  EXPECT_EQ(dlg.Controls().secondMaxHands.Text, "9");
}

TEST_F(TriggerOrdersTest, FillTriggerStatementRefusesAnOpeningFirstOrderOnly) {
  namespace d = fill_trigger;
  op.BillConfirmFlag = "1";
  int hd = 0;
  // The open/close index is captured by reference, so the second click runs the same filling with
  // a close as its first order.
  boxes.onFill = [&](BusinSpringEntrustDialog& dlg) {
    dlg.Text(d::Code) = "cu2701";
    dlg.Select(d::OpenClose, hd);
    dlg.Text(d::Amount) = "2";
    dlg.Text(d::Price) = "3000";
    dlg.Text(d::Code2) = "cu2705";
    dlg.Select(d::Side2, 1);
    dlg.Text(d::Amount2) = "2";
    dlg.Text(d::LimitPrice) = "3050";
    return true;
  };
  EXPECT_FALSE(fillOrders.btnBusinSpringEntrustAddClick());
  EXPECT_EQ(host.boxes.back(), "您的最后一次帐单没有确认，只能平仓，不能开仓！");
  EXPECT_TRUE(link.sent.empty());
  hd = 1;
  EXPECT_TRUE(fillOrders.btnBusinSpringEntrustAddClick());
  // The first order goes out with open/close 2, but the second, after cu2705, still carries 1. An
  // opening second order thus passes while the statement is unconfirmed.
  EXPECT_EQ(Sent().back(), std::make_pair(5446, std::string(kPrefix) +
                                                    "cu2701|2|1|2|3000|1|0|cu2705|1|2|2|1|1|3050|0|\r\n"));
}

// --- arbitrage ---

TEST_F(TriggerOrdersTest, ArbitrageSidesLabelAndConfirm) {
  namespace d = arbitrage;
  Pages(TradeView::Tickets, TradeView::Arbitrage);
  ArbitrageEntrustDialog dlg(ctx, false);
  EXPECT_EQ(dlg.Text(d::ConditionLabel), G("套利价差>="));
  dlg.Text(d::Code) = "cu2701";
  dlg.Text(d::Code2) = "cu2705";
  bool ok = true;
  dlg.CheckCode(ok);
  dlg.CheckCode2(ok);
  Reply(ContractRow("100000", "10", "2", "3010", "3300", "2700", "3"), '0', {}, 2);
  Reply(ContractRow("100000", "10", "2", "3000", "3300", "2700", "3"));
  EXPECT_EQ(dlg.Controls().lastPrice.Text, "3010");
  EXPECT_EQ(dlg.Controls().secondLastPrice.Text, "3000");

  // Choosing to sell the first leg makes the check set the second to buy and pair the price kinds:
  // the selling leg takes the buy price, the buying leg the sell price. The request that follows
  // uses the first contract's last price, 3010.
  dlg.Select(d::Side, 1);
  EXPECT_TRUE(Run(dlg, &ArbitrageEntrustDialog::CheckSide).first);
  EXPECT_EQ(dlg.Selected(d::Side2), G("1 买入"));
  EXPECT_EQ(dlg.Selected(d::PriceKind), G("3 买入价"));
  EXPECT_EQ(dlg.Selected(d::PriceKind2), G("4 卖出价"));
  EXPECT_EQ(Sent().back(), std::make_pair(5201, std::string(kPrefix) + "3|cu2701|1|2|3010|1|"));
  // Setting the second side by hand can undo that pairing, so its own check refuses two equal
  // sides.
  dlg.Select(d::Side2, 1);
  EXPECT_EQ(Run(dlg, &ArbitrageEntrustDialog::CheckSide2), std::make_pair(false, std::string("买卖方向不能相同！")));

  // Narrowing open: selling 3010 against buying 3000 is accepted, the other way round is not.
  dlg.Text(d::Amount) = "2";   // the second contract's minimum, which the confirm tests
  dlg.Select(d::Side2, 0);
  EXPECT_TRUE(dlg.BtnStopEntrustClick());
  // Swapping the last prices makes the first leg sell at 3000 against a purchase at 3010, which
  // this kind of opening refuses. The boxes are cleared so that the comparison proves exactly one
  // was shown.
  dlg.Controls().lastPrice.Text = "3000";
  dlg.Controls().secondLastPrice.Text = "3010";
  host.boxes.clear();
  EXPECT_FALSE(dlg.BtnStopEntrustClick());
  EXPECT_EQ(host.boxes, (std::vector<std::string>{
                            "重要提示：您设定的该种套利模式卖出合约的价格必须大于等于买入合约的价格！"}));
  EXPECT_EQ(model.Focused, ModelField(dlg.Ctl(d::Code)));
  // The label depends on kind and open/close together. The first kind reads >= when opening and <=
  // when closing; switching to the second kind while still closing turns it back to >=. The change
  // handlers are called by hand before each reading.
  dlg.Select(d::OpenClose, 1);
  dlg.CBoHdChange();
  EXPECT_EQ(dlg.Text(d::ConditionLabel), G("套利价差<="));
  EXPECT_TRUE(dlg.BtnStopEntrustClick());   // closing is not tested
  dlg.Select(d::Kind, 1);
  dlg.CboArbitrageChange();
  EXPECT_EQ(dlg.Text(d::ConditionLabel), G("套利价差>="));

  // Six hands exceed the maximum of 5 and are refused. Four pass, and the check copies them into
  // the second leg's amount.
  dlg.Controls().maxHands.Text = "5";
  dlg.Text(d::Amount) = "6";
  EXPECT_EQ(Run(dlg, &ArbitrageEntrustDialog::CheckAmount),
            std::make_pair(false, std::string("委托手数大于最大开仓量[5]！")));
  dlg.Text(d::Amount) = "4";
  EXPECT_TRUE(Run(dlg, &ArbitrageEntrustDialog::CheckAmount).first);
  EXPECT_EQ(dlg.Text(d::Amount2), "4");
}

TEST_F(TriggerOrdersTest, ArbitrageAddAndModify) {
  namespace d = arbitrage;
  boxes.onArbitrage = [&](ArbitrageEntrustDialog& dlg) {
    dlg.Text(d::Code) = "cu2701";
    dlg.Text(d::Code2) = "cu2705";
    dlg.Select(d::Side, 1);
    bool ok = true;
    // Called inside the callback for its side effect: it fills in the second side and both price
    // kinds, which the test does not set itself.
    dlg.CheckSide(ok);
    dlg.Text(d::Amount) = dlg.Text(d::Amount2) = "2";
    dlg.Text(d::PriceDiff2) = "1";
    dlg.Text(d::Spread) = "50";
    dlg.Text(d::Distance) = "10";
    return true;
  };
  EXPECT_TRUE(arbitrageOrders.btnArbitrageEntrustAddClick());
  // Here the side comes directly after each code, 2 and then 1. Price kinds 3 and 4 come from the
  // side check, and the 1 just before the spread of 50 is the second leg's price difference.
  EXPECT_EQ(Sent().back(), std::make_pair(5450, std::string(kPrefix) +
                                                    "cu2701|2|2|1|3|0|0|cu2705|1|2|1|4|0|1|50|10|20261218|1|1|\r\n"));

  Pages(TradeView::Tickets, TradeView::Arbitrage);
  lists.Query(ConditionalKind::Arbitrage);
  Reply("0|20261218|31|1|1|cu2701|2|2|1|3|0|1|cu2705|1|2|1|4|0|2|50|10|20261220|memo|2|1|\r\n");
  ASSERT_EQ(model.arbitrageRows.Lines.size(), 1u);
  model.arbitrageRows.ItemIndex = 0;
  boxes.onArbitrage = [&](ArbitrageEntrustDialog& dlg) {
    // The first leg's side is the 2 after its code, while the close comes from the 2 behind the
    // memo. The label must already read <= when the dialog appears, without a change handler being
    // called by the test.
    EXPECT_EQ(dlg.Selected(d::Side), G("2 卖出"));
    EXPECT_EQ(dlg.Selected(d::PriceKind2), G("4 卖出价"));
    EXPECT_EQ(dlg.Selected(d::OpenClose), G("2 平仓"));
    EXPECT_EQ(dlg.Text(d::ConditionLabel), G("套利价差<="));
    EXPECT_FALSE(dlg.Ctl(d::Code2).Enabled);
    dlg.Text(d::Spread) = "60";
    return true;
  };
  EXPECT_TRUE(arbitrageOrders.btnArbitrageEntrustModiClick());
  // Date and number 31 identify the order, followed by each leg's price settings, 3|0|1 and 4|0|2.
  // Codes, sides and hands are not sent, and the spread of 60 is the only changed value.
  EXPECT_EQ(Sent().back(), std::make_pair(5451, std::string(kPrefix) + "20261218|31|3|0|1|4|0|2|60|10|20261220|\r\n"));
}

// --- orders from a holding ---

std::string Holding(std::string_view bs, std::string_view today, std::string_view his, std::string_view total,
                    std::string_view exch) {
  // The total is written twice, into two neighbouring columns, and the exchange goes last.
  return FieldsRow({"cu2701", G(bs), today, his, total, total, "0", "0", "0", "0", "A3", "0", exch});
}

// In these cases only exchange 3 has a separate word for closing today's hands. There, clicking
// the total of 2 + 7 gives just the 2 of today, as one order cannot cover both kinds. A clicked
// column that holds 0 falls back to the other one, so 0 today and 7 older gives 7. Thousands
// separators are dropped: 1,502 becomes 1502.
TEST_F(TriggerOrdersTest, TheClickedColumnChoosesKindAndHands) {
  const HoldingFields f;
  struct Case {
    std::string today, his, total, exch;
    int column;
    const char *word, *hands;
  } cases[] = {
      {"0", "7", "7", "3", kTodayOpenColumn, "平仓", "7"},
      {"2", "7", "9", "3", kTodayOpenColumn, "平今仓", "2"},
      {"0", "7", "7", "2", kTodayOpenColumn, "平仓", "7"},
      {"2", "7", "9", "2", kTodayOpenColumn, "平仓", "2"},
      {"2", "0", "2", "3", kHisOpenColumn, "平今仓", "2"},
      {"2", "0", "2", "1", kHisOpenColumn, "平仓", "2"},
      {"2", "1,500", "1,502", "1", kTotalColumn, "平仓", "1502"},
      {"2", "7", "9", "3", kTotalColumn, "平今仓", "2"},
  };
  for (const Case& c : cases) {
    const HoldingClose close = ChooseHoldingClose(Holding("买入", c.today, c.his, c.total, c.exch), f, c.column);
    EXPECT_EQ(close.Word, c.word) << c.today << ' ' << c.his << ' ' << c.exch << ' ' << c.column;
    EXPECT_EQ(close.Hands, c.hands) << c.today << ' ' << c.his << ' ' << c.exch << ' ' << c.column;
  }
}

TEST_F(TriggerOrdersTest, DoubleClickFillsTheTicketWithAClose) {
  const std::string shanghai = Holding("买入", "0", "7", "7", "3");
  EXPECT_TRUE(holdings.dxTreeListHoldsInfoDblClick(&shanghai, HoldingFields(), kTodayOpenColumn));
  // The exchange comes from the clicked row; no contract answer has been given.
  EXPECT_EQ(op.CurrentExchType, "3");
  EXPECT_EQ(model.ticket.normal.code.Text, "cu2701");
  const SessionModel::Control& hd = model.ticket.normal.openClose;
  ASSERT_GE(hd.ItemIndex, 0);
  EXPECT_EQ(hd.Items[hd.ItemIndex], G("2 平仓"));
  const SessionModel::Control& side = model.ticket.normal.side;
  // Closing takes the opposite side: a bought holding is sold, and the sold one below is bought
  // back.
  EXPECT_EQ(side.Items[side.ItemIndex], G("2 卖出"));
  EXPECT_EQ(model.ticket.normal.amount.Text, "7");

  const std::string many = Holding("卖出", "0", "1500", "1500", "2");
  EXPECT_TRUE(holdings.dxTreeListHoldsInfoDblClick(&many, HoldingFields(), kTotalColumn));
  // The ticket receives at most 1000 hands, so a holding of 1500 is not filled in whole.
  EXPECT_EQ(model.ticket.normal.amount.Text, "1000");
  EXPECT_EQ(side.Items[side.ItemIndex], G("1 买入"));

  const std::string none = Holding("买入", "0", "0", "0", "2");
  EXPECT_FALSE(holdings.dxTreeListHoldsInfoDblClick(&none, HoldingFields(), kTotalColumn));
  EXPECT_EQ(host.boxes.back(), "没有可平仓量！");

  // After a login with the fund password nothing happens.
  op.PasswordKind = 3;
  // Emptied first, so that a filled amount could only come from this click; the page count is
  // compared for the same reason.
  model.ticket.normal.amount.Text.clear();
  const int shown = boxes.ticketsShown;
  EXPECT_FALSE(holdings.dxTreeListHoldsInfoDblClick(&many, HoldingFields(), kTotalColumn));
  EXPECT_EQ(boxes.ticketsShown, shown);
  EXPECT_TRUE(model.ticket.normal.amount.Text.empty());
}

TEST_F(TriggerOrdersTest, AnotherClientsHoldingGoesToTheAgentTicketWhenItIsInUse) {
  // Index 2 selects 10003, whose holdings are listed, while the session's own client is 10001.
  model.bank.query.holdingClient = {{"10001", "10002", "10003"}, 2};
  model.agent.ticket.accountKind.Text = G("小组编码");
  // The side and the open/close entry are expected by position further down, so the lists must
  // hold their entries in this order.
  model.agent.ticket.side.Items = {G("1 买入"), G("2 卖出")};
  model.agent.ticket.openClose.Items = {G("1 开仓"), G("2 平仓"), G("4 平今仓")};
  const std::string row = Holding("买入", "1200", "5", "1205", "3");
  // With the agent page not in use the click is refused, and neither ticket is shown or filled.
  EXPECT_FALSE(holdings.dxTreeListHoldsInfoDblClick(&row, HoldingFields(), kTodayOpenColumn));
  EXPECT_EQ(boxes.agentShown, 0);
  EXPECT_TRUE(model.agent.ticket.amount.Text.empty());

  boxes.agentInUse = true;
  EXPECT_TRUE(holdings.dxTreeListHoldsInfoDblClick(&row, HoldingFields(), kTodayOpenColumn));
  EXPECT_EQ(boxes.agentShown, 1);
  EXPECT_EQ(boxes.ticketsShown, 0);
  // The account kind is switched from the group code to the asset account, and the client list
  // moves to the same third client.
  EXPECT_EQ(model.agent.ticket.accountKind.Text, G("资产帐号"));
  EXPECT_EQ(model.orderClientIds.ItemIndex, 2);
  EXPECT_EQ(model.agent.ticket.code.Text, "cu2701");
  EXPECT_EQ(model.agent.ticket.side.ItemIndex, 1);
  EXPECT_EQ(model.agent.ticket.openClose.ItemIndex, 2);
  // Today's 1200 hands on exchange 3 select the close-today entry and are cut to the same 1000 as
  // on the normal ticket.
  EXPECT_EQ(model.agent.ticket.amount.Text, "1000");
}

TEST_F(TriggerOrdersTest, HoldingsButtonsReverseOpenAndPriceTrigger) {
  SessionModel::List& list = model.bank.query.holdings;
  // Two refusals come before anything happens: an empty list has its own message, and a filled
  // list without a selection has another.
  EXPECT_FALSE(holdings.btnPriceSpringClick());
  EXPECT_EQ(host.boxes.back(), "没有持仓记录！");
  list.Rows = {Holding("买入", "2", "7", "9", "3")};
  EXPECT_FALSE(holdings.btnDropOpenClick());
  EXPECT_EQ(host.boxes.back(), "请选择一条持仓记录！");
  list.Selected = 0;
  ticket.Options.ShowDropOpen = true;

  boxes.onPrice = [&](PriceSpringEntrustDialog& dlg) {
    namespace d = price_trigger;
    // The dialog arrives preset from the holding as a close of today's hands on the opposite side;
    // the callback adds just the two prices.
    EXPECT_EQ(dlg.Selected(d::OpenClose), G("4 平今仓"));
    EXPECT_EQ(dlg.Selected(d::Side), G("2 卖出"));
    dlg.Text(d::ComparePrice) = "2990";
    dlg.Text(d::LimitPrice) = "2980";
    return true;
  };
  EXPECT_TRUE(holdings.btnPriceSpringClick());
  // Hands are 2, today's part of the 9, to match open/close code 4.
  EXPECT_EQ(Sent().back(),
            std::make_pair(5442, std::string(kPrefix) + "cu2701|4|2|2|1|1|1|2990|1|1|2980|0|20261218|\r\n"));

  EXPECT_TRUE(holdings.btnDropOpenClick());
  const SessionModel::Control& hd = model.ticket.normal.openClose;
  ASSERT_GE(hd.ItemIndex, 0);
  // Reversing picks the entry whose code is 5 and takes the whole holding, 2 + 7 = 9, where the
  // price trigger took only today's 2.
  EXPECT_EQ(FirstWord(hd.Items[hd.ItemIndex]), "5");
  EXPECT_EQ(model.ticket.normal.amount.Text, "9");
}

}  // namespace
}  // namespace deltrex
