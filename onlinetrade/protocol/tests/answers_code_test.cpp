/*
 * Checks what contract answers (5200), maximum-lot answers (5201) and compare-price answers (5455)
 * do to the ticket, page or dialog that is open. Which form takes an answer follows from the
 * active pages and OpenDialogs, so each test sets these before it calls Answer. Where Pages gets
 * four views, the first two are what the user sees now and the last two where the request came
 * from. Two-leg dialogs also keep a marker telling which leg the next answer belongs to.
 */
#include "onlinetrade/protocol/tests/answers_fixture.h"

namespace deltrex {
namespace {

using testing::G;

// A 5200 row: funds, step, minimum and maximum lots, prices, limits and the exchange.
std::string ContractRow(std::string_view exchange, std::string_view minLots = "2", std::string_view maxLots = "300") {
  // Fields not set stay empty. Field 5 is the tick, 24 and 25 are the upper and lower price
  // limits, and 26 is the exchange.
  std::vector<std::string> f(27);
  f[0] = "100000";
  f[1] = "cu2701";
  f[5] = "10";
  f[6] = minLots;
  f[7] = maxLots;
  f[8] = "72000.00";
  f[9] = "71990";
  f[10] = "5";
  f[12] = "72010";
  f[13] = "7";
  f[24] = "79200";
  f[25] = "64800";
  f[26] = exchange;
  std::string row;
  for (const std::string& x : f) row += x + '|';
  return row + "\r\n";
}

class CodeCheckAnswers : public testing::AnswersTest {};

TEST_F(CodeCheckAnswers, NormalTicketFollowsTheExchange) {
  struct Case {
    const char* exchange;
    bool hedgeEnabled, hint;
    const char* code;
    const char* account;
  } cases[] = {{"4", false, true, "IF2701", "A4"}, {"2", true, false, "m2701", "A2"}, {"1", true, true, "SR701", "A1"}};
  model.ticket.normal.quoteBoard.Visible = false;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.exchange);
    Pages(TradeView::Tickets, TradeView::NormalTicket);
    model.ticket.normal.hedge = {};
    // Checked beforehand so that exchange 4 can be seen to clear the box as well as disable it.
    model.ticket.normal.hedge.Checked = true;
    model.ticket.normal.code.Text =
        k.exchange == std::string("2") ? "M2701" : k.exchange == std::string("4") ? "if2701" : "sr701";
    // The letter case of the code follows the exchange: 2 turns M2701 to lower case, 4 and 1 turn
    // if2701 and sr701 to upper case.
    Answer(5200, ContractRow(k.exchange));
    EXPECT_EQ(model.ticket.normal.hedge.Enabled, k.hedgeEnabled);
    if (!k.hedgeEnabled) {
      EXPECT_FALSE(model.ticket.normal.hedge.Checked);
    }
    EXPECT_EQ(model.ticket.normal.price.ShowHint, k.hint);
    if (k.hint) {
      EXPECT_EQ(model.ticket.normal.price.Hint, G("价格输入0表示按市价委托"));
    }
    EXPECT_EQ(model.ticket.normal.code.Text, k.code);
    EXPECT_EQ(model.agent.orderPageAccount.Text, k.account);
    EXPECT_EQ(op.CurrentExchType, k.exchange);
  }
  EXPECT_EQ(model.agent.orderPageAvailable.Text, "100,000.00");
  // The limits are shown low to high, the reverse of their order in the row.
  EXPECT_EQ(model.ticket.normal.bar.limits.Text, "64800~79200");
  EXPECT_EQ(model.ticket.normal.price.Text, "72000");
  EXPECT_EQ(model.ticket.normal.priceSpin.Tag, 1000);
  EXPECT_EQ(model.ticket.normal.amountSpin.Tag, 2);
  EXPECT_TRUE(state.QuoteCodesChanged);
  EXPECT_FALSE(host.Called("checkPrice"));
  // So far no lots were entered and no price check was asked for; with 3 lots the answer leads to
  // one.
  model.ticket.normal.amount.Text = "3";
  Answer(5200, ContractRow("3"));
  EXPECT_TRUE(host.Called("checkPrice"));
}

TEST_F(CodeCheckAnswers, OnlyTheAskingTicketTakesTheAnswer) {
  // The user left the normal ticket: nothing changes.
  Pages(TradeView::Tickets, TradeView::AgentTicket, TradeView::Tickets, TradeView::NormalTicket);
  Answer(5200, ContractRow("3"));
  EXPECT_TRUE(model.agent.orderPageAvailable.Text.empty());
  EXPECT_TRUE(model.agent.ticket.available.Text.empty());
  // The order query page takes it without asking for the request page.
  Pages(TradeView::OrderQuery, TradeView::None, TradeView::None, TradeView::None);
  Answer(5200, ContractRow("3"));
  EXPECT_EQ(model.agent.orderPageAvailable.Text, "100,000.00");
  // The default lots dialog of the settings page takes it without asking for the request page.
  Pages(TradeView::Settings, TradeView::None, TradeView::FundsAndHoldings, TradeView::None);
  model.ActiveConfigPage = TradeView::TicketSettings;
  model.OpenDialogs = {TradeDialog::DefaultLots};
  Answer(5200, ContractRow("3"));
  EXPECT_EQ(model.ticket.defaultHands.dialog.tick.Text, "10");
  model.OpenDialogs.clear();
  // A refused code on the normal ticket is marked for a new check.
  Pages(TradeView::Tickets, TradeView::NormalTicket);
  model.CheckedCode = "cu2701";
  Answer(5200, "", '1', "合约代码不存在");
  EXPECT_EQ(model.ChangedMarks.back(),
            (std::pair<TradeForm, ModelField>{TradeView::NormalTicket, model.ticket.normal.code}));
  EXPECT_EQ(model.Focused, ModelField(model.ticket.normal.code));
  EXPECT_TRUE(model.CheckedCode.empty());
}

TEST_F(CodeCheckAnswers, AgentTicketKeepsTheOpeningLotLimits) {
  Pages(TradeView::Tickets, TradeView::AgentTicket);
  model.agent.ticket.accountKind.Text = G("小组");
  // With a group as account kind and this tag set, available shows a dash instead of the row's
  // 100000.
  model.agent.ticket.group.Tag = 1;
  struct Case {
    const char* hd;
    const char* unit;
  } cases[] = {{"1 开仓", "2"}, {"2 平仓", ""}};   // field 7 is no closing unit
  for (const Case& k : cases) {
    // The opening case runs first and leaves 2 in the unit, so the closing case proves that the
    // field is emptied rather than left alone. The lot limits are still shown after closing.
    model.agent.ticket.openClose.Text = G(k.hd);
    Answer(5200, ContractRow("3", "2", "300"));
    EXPECT_EQ(model.agent.ticket.unit.Text, k.unit) << k.hd;
  }
  EXPECT_EQ(model.agent.ticket.available.Text, "-");
  EXPECT_EQ(model.agent.ticket.maxOpenHands.Text, "300");
  EXPECT_EQ(model.agent.ticket.minOpenHands.Text, "2");
}

TEST_F(CodeCheckAnswers, OverMaximumWarnings) {
  struct Case {
    TradeView sub;
    std::optional<TradeDialog> dialog;
    ControlState* amountEdit;
    int amountTab, priceTab;
    const char* amount;
    const char* status;   // empty: no warning
  } cases[] = {
      {TradeView::NormalTicket, {}, &model.ticket.normal.amount, 1, 2, "11", "超出最大可委托量[10手]"},
      {TradeView::NormalTicket, {}, &model.ticket.normal.amount, 3, 2, "11", ""},
      {TradeView::NormalTicket, {}, &model.ticket.normal.amount, 1, 2, "10", ""},
      {TradeView::AgentTicket, {}, &model.agent.ticket.amount, 0, 0, "11", "超出最大可委托量10手。"},
      {TradeView::StopOrders, TradeDialog::StopOrder, &model.dialogs.stop.amount, 0, 0, "11",
       "超出最大可委托量[10]"},
      {TradeView::BatchOrders, {}, &model.ticket.batch.amount, 0, 0, "12", "超出最大可委托量[10]"},
  };
  // The maximum is 10, and 10 itself is allowed. On the normal ticket the warning depends on the
  // tab order: with the amount before the price (1, 2) 11 lots warn, with the amount after it (3,
  // 2) they do not. The wording of the warning differs from form to form.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(k.sub)) + " " + k.amount);
    Pages(TradeView::Tickets, k.sub);
    // The stop order case leaves its dialog open, and an open dialog has a say in which form takes
    // the answer.
    model.OpenDialogs.clear();
    if (k.dialog) model.OpenDialogs = {*k.dialog};
    model.statusHint = {};
    host.sounds.clear();
    model.ticket.normal.amount.TabOrder = k.amountTab;
    model.ticket.normal.price.TabOrder = k.priceTab;
    k.amountEdit->Text = k.amount;
    Answer(5201, "10||10|\r\n");
    if (*k.status) {
      EXPECT_EQ(model.statusHint.Text, k.status);
      EXPECT_EQ(model.statusHint.Color, TextColor::Red);
      EXPECT_EQ(host.sounds.back(), 6);
    } else {
      EXPECT_EQ(model.statusHint.Text, "『检查委托价格』返回成功！");
    }
  }
  EXPECT_EQ(model.ticket.batch.maxAmount.Text, "10");
  EXPECT_EQ(model.dialogs.stop.maxHands.Text, "10");
  // The normal ticket shows the maximum also when it does not test it.
  EXPECT_EQ(model.ticket.normal.maxAmount.Text, "10");
}

TEST_F(CodeCheckAnswers, TwoLegDialogsResetTheirLegMarker) {
  Pages(TradeView::Tickets, TradeView::FillTrigger);
  model.OpenDialogs = {TradeDialog::FillTrigger};
  BusinSpringEntrustDialogModel& d = model.dialogs.fillTrigger;
  // A tag of 1 sends the answer to the second leg and is then reset, so the same answer given
  // again fills the first leg. Without the reset the first leg's limits would land in the second.
  d.code.Tag = 1;
  Answer(5200, ContractRow("3"));
  EXPECT_EQ(d.secondUpLimit.Text, "79200");
  EXPECT_TRUE(d.upLimit.Text.empty());
  EXPECT_EQ(d.code.Tag, 0);
  Answer(5200, ContractRow("3"));
  EXPECT_EQ(d.upLimit.Text, "79200");
  EXPECT_EQ(d.maxOpenHands.Text, "300");

  // The price check has its own marker, which is reset even when the answer is an error.
  d.price.Tag = 1;
  Answer(5201, "", '1', "x");
  EXPECT_EQ(model.Focused, ModelField(model.dialogs.fillTrigger.secondLimitPrice));
  EXPECT_EQ(d.price.Tag, 0);
}

TEST_F(CodeCheckAnswers, GeneralDialogChecksTheCombinationOfItsTwoCodes) {
  GeneralFormDialogModel& d = model.agent.generalForm;
  model.OpenDialogs = {TradeDialog::GeneralOrder};
  model.ActivePage = TradeView::FundsAndHoldings;
  auto& exch = d.exchange;
  exch.Items = {"1 " + G("郑州"), "2 " + G("大连"), "3 " + G("上海"), "4 " + G("中金")};
  d.code.Text = "m2701";
  d.secondCode.Text = "M2705";
  d.openClose.Text = G("1 开仓");
  d.side.Text = G("2 卖出");
  // Marks the coming answer as one for the second code, not the first.
  d.checkedCode.Text = "secondcode";
  // Exchange 2 selects the second item, index 1, and turns M2705 to lower case. A 5508 request for
  // the pair follows at once; its last two fields, 1 and 2, are the leading digits of the
  // open/close and side texts.
  Answer(5200, ContractRow("2"));
  EXPECT_EQ(exch.ItemIndex, 1);
  EXPECT_EQ(d.secondCode.Text, "m2705");
  EXPECT_TRUE(d.secondChecked.Checked);
  EXPECT_EQ(model.agent.orderPageAccount.Text, "A2");
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], (std::pair<int, std::string>{5508, "0||10001|123456|2|A2|m2701|m2705||1|2|"}));

  d.secondPendingHint.Text = "hint";
  // A refusal withdraws the check mark and shows the text kept in secondPendingHint.
  Answer(5200, "", '1', "x");
  EXPECT_FALSE(d.secondChecked.Checked);
  EXPECT_EQ(d.hint.Text, "hint");
}

TEST_F(CodeCheckAnswers, ComparePriceOverMaximumRaisesABox) {
  Pages(TradeView::Tickets, TradeView::PriceTrigger);
  model.OpenDialogs = {TradeDialog::PriceTrigger};
  // 8 lots exceed the 5 of the answer; once the dialog is closed, the same answer raises no second
  // box.
  model.dialogs.priceTrigger.amount.Text = "8";
  Answer(5455, "5|\r\n");
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], "委托手数大于最大开仓量[5]！");
  EXPECT_EQ(model.Focused, ModelField(model.dialogs.priceTrigger.amount));
  model.OpenDialogs.clear();
  Answer(5455, "5|\r\n");
  EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
}  // namespace deltrex
