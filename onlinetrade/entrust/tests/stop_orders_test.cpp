// The stop-loss/take-profit dialog's checks in exact decimals, its boxes and arrows, the new and
// modify requests, the statement gate, the defaults it takes and the parameter panel.
#include "onlinetrade/entrust/stop_orders.h"

#include "onlinetrade/entrust/tests/conditional_fixture.h"

namespace deltrex {
namespace {

using testing::G;
namespace d = stop_dialog;
using M = StopEntrustDialogModel;
// Tests the stop-loss and take-profit dialog on its own and through the add and modify buttons,
// against a fake link. A code check asks for the contract, its answer supplies tick, limits and
// smallest amount, and the later checks compare the typed prices with them and with the order
// price. The add and modify tests fill the dialog in pages.onShow, whose result stands for OK. The
// prefix opens each request body expected here.
constexpr char kPrefix[] = "0||10001|123456|";

// Adds the state which the dialog needs before its checks mean anything, without a round trip to
// the back end.
class StopOrdersTest : public testing::WithConditionalPages<testing::TicketTest> {
 protected:
  // A dialog as the code check's answer leaves it: tick, limits, an order price and side.
  void Prepare(StopEntrustDialog& dlg, std::string_view side, std::string_view tick, std::string_view price) {
    // Side "1" is a buy and sits at index 0; anything else selects index 1, a sell.
    model.dialogs.stop.side.ItemIndex = side == "1" ? 0 : 1;
    dlg.Text(&M::priceStep) = std::string(tick);
    dlg.Text(&M::price) = std::string(price);
    dlg.Text(&M::code) = "cu2701";
  }
};

TEST_F(StopOrdersTest, ChecksCompareExactDecimals) {
  using Check = void (StopEntrustDialog::*)(bool&);
  // An empty box text means that the value is accepted, and an empty diff that the distance is not
  // looked at. For a buy at 3000 a stop-loss trigger of 3001 is refused and 2990 gives a distance
  // of 10; for a sell the sides swap. Ticks need decimal arithmetic: in binary floating point 0.6
  // / 0.2 falls just short of 3 and would fail the whole-step test. A tick of 0 switches that test
  // off, so 3000.123 passes.
  struct Case {
    const char *side, *tick, *price;
    Check check;
    StopEntrustField field;
    const char *value, *box, *diff;
  } cases[] = {
      {"1", "1", "3000", &StopEntrustDialog::CheckLossTrigger, &M::lossTrigger, "3001",
       "止损触发价必须小于委托价！", ""},
      {"1", "1", "3000", &StopEntrustDialog::CheckLossTrigger, &M::lossTrigger, "2990", "", "10"},
      {"1", "1", "3000", &StopEntrustDialog::CheckProfitTrigger, &M::profitTrigger, "2990",
       "止盈触发价必须大于委托价！", ""},
      {"1", "1", "3000", &StopEntrustDialog::CheckProfitTrigger, &M::profitTrigger, "3012", "", "12"},
      {"2", "1", "3000", &StopEntrustDialog::CheckLossTrigger, &M::lossTrigger, "2990",
       "止损触发价必须大于委托价！", ""},
      {"2", "1", "3000", &StopEntrustDialog::CheckProfitTrigger, &M::profitTrigger, "2990", "", "10"},
      {"1", "1", "3000", &StopEntrustDialog::CheckLossPrice, &M::lossPrice, "3001",
       "止损价必须小于委托价！", ""},
      {"2", "1", "3000", &StopEntrustDialog::CheckProfitPrice, &M::profitPrice, "3010",
       "止盈价必须小于委托价！", ""},
      {"1", "1", "3000", &StopEntrustDialog::CheckLossTrigger, &M::lossTrigger, "2990.5",
       "止损触发价输入非法，最小价差为：1！", ""},
      {"1", "0.05", "4.4", &StopEntrustDialog::CheckLossTrigger, &M::lossTrigger, "4.35", "", "0.05"},
      {"1", "0.5", "", &StopEntrustDialog::CheckPrice, &M::price, "3000.3",
       "委托价输入非法，最小价差为：0.5！", ""},
      {"1", "0.05", "", &StopEntrustDialog::CheckPrice, &M::price, "4.35", "", ""},
      {"1", "0.005", "", &StopEntrustDialog::CheckPrice, &M::price, "1.005", "", ""},
      {"1", "0.2", "", &StopEntrustDialog::CheckPrice, &M::price, "0.6", "", ""},
      {"1", "0", "", &StopEntrustDialog::CheckPrice, &M::price, "3000.123", "", ""},
      {"1", "1", "", &StopEntrustDialog::CheckPrice, &M::price, "0", "委托价必须大于0！", ""},
      {"1", "1", "", &StopEntrustDialog::CheckPrice, &M::price, "abc", "委托价必须大于0！", ""},
      {"1", "1", "", &StopEntrustDialog::CheckPrice, &M::price, "1e300", "委托价输入非法！", ""},
      {"1", "1", "3000", &StopEntrustDialog::CheckLossTrigger, &M::lossTrigger, "3000.00001",
       "止损触发价输入非法！", ""},
  };
  for (const Case& c : cases) {
    StopEntrustDialog dlg(ctx, false);
    Prepare(dlg, c.side, c.tick, c.price);
    dlg.Text(c.field) = c.value;
    host.boxes.clear();
    host.sounds.clear();
    // The link keeps the requests of earlier cases, so each case compares against the count before
    // its own check.
    const std::size_t sent = link.sent.size();
    bool ok = true;
    (dlg.*c.check)(ok);
    // Refusal is read from the expected text alone: a refused value clears ok, shows exactly one
    // box and plays sound 6, and an accepted one does none of these.
    const bool refused = *c.box != 0;
    EXPECT_EQ(ok, !refused) << c.value;
    EXPECT_EQ(host.boxes, refused ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.value;
    EXPECT_EQ(host.sounds, refused ? std::vector<int>{6} : std::vector<int>{}) << c.value;
    if (*c.diff)
      EXPECT_EQ(dlg.Text(c.field == &M::lossTrigger ? &M::lossDiff : &M::profitDiff),
                c.diff)
          << c.value;
    // Only an accepted order price asks the back end.
    EXPECT_EQ(link.sent.size(), sent + (c.field == &M::price && !refused ? 1 : 0)) << c.value;
  }
  // The last accepted order price in the table is 3000.123, so its request is still the newest
  // one; the cases after it send nothing.
  EXPECT_EQ(Sent().back(), std::make_pair(5201, std::string(kPrefix) + "|cu2701|1|1|3000.123|1|"));
}

TEST_F(StopOrdersTest, LimitsAndHandsComeFromTheCodeChecksAnswer) {
  StopEntrustDialog dlg(ctx, false);
  dlg.Text(&M::code) = "cu2701";
  bool ok = true;
  dlg.CheckCode(ok);
  ASSERT_TRUE(ok);
  // The page is noted with the request, and the answer below then fills this dialog.
  EXPECT_EQ(model.RequestSubPage, TradeView::StopOrders);
  // This row gives tick 10, smallest opening amount 2, limits 3300 and 2700, and exchange 3. The
  // cases below break one of these rules each.
  Reply(ContractRow("100000", "10", "2", "3000", "3300", "2700", "3"));
  EXPECT_EQ(dlg.Text(&M::priceStep), "10");
  EXPECT_EQ(op.CurrentExchType, "3");

  struct Case {
    StopEntrustField field;
    const char *value, *box;
  } cases[] = {{&M::amount, "1", "委托手数小于最小开仓量[2]！"},
               {&M::price, "2690", "委托价小于跌停价:2700"},
               {&M::price, "3310", "委托价高于涨停价:3300"},
               {&M::price, "3005", "委托价输入非法，最小价差为：10！"},
               {&M::lossTrigger, "2690", "止损触发价小于跌停价:2700"},
               {&M::profitTrigger, "3310", "止盈触发价高于涨停价:3300"}};
  for (const Case& c : cases) {
    // A good price is put back first, so that a bad one from the case before cannot cause the next
    // refusal. 3005 then fails only because it is 300.5 steps of 10.
    dlg.Text(&M::price) = "3000";
    dlg.Text(c.field) = c.value;
    host.boxes.clear();
    ok = true;
    if (c.field == &M::amount) dlg.CheckAmount(ok);
    else if (c.field == &M::price) dlg.CheckPrice(ok);
    else if (c.field == &M::lossTrigger) dlg.CheckLossTrigger(ok);
    else dlg.CheckProfitTrigger(ok);
    EXPECT_FALSE(ok) << c.value;
    EXPECT_EQ(host.boxes, (std::vector<std::string>{c.box}));
    // A refusal also marks the field at fault, together with the dialog it belongs to.
    EXPECT_EQ(model.ChangedMarks.back(), std::make_pair(TradeForm(TradeDialog::StopOrder), ModelField(dlg.Ctl(c.field))));
  }
}

TEST_F(StopOrdersTest, AnActiveDefaultFillsHandsAndCountsAnInactiveOneNothing) {
  model.stopCodeRows.Lines = {"CU2701|1|5|3|4|", "m2701|2|9|9|9|"};
  StopEntrustDialog dlg(ctx, false);
  // The leading space and the lower case still find the CU2701 row, but the request carries the
  // code just as typed.
  dlg.Text(&M::code) = " cu2701";
  bool ok = true;
  dlg.CheckCode(ok);
  EXPECT_EQ(dlg.Text(&M::amount), "5");
  EXPECT_EQ(dlg.Text(&M::lossCount), "3");
  EXPECT_EQ(dlg.Text(&M::profitCount), "4");
  EXPECT_EQ(Sent().back(), std::make_pair(5200, std::string(kPrefix) + " cu2701|"));

  dlg.Text(&M::code) = "m2701";
  dlg.Text(&M::amount) = "1";
  // The row for m2701 is inactive, so nothing is filled: the typed 1 stays, and so does the 3 left
  // by the code before.
  dlg.CheckCode(ok);
  EXPECT_EQ(dlg.Text(&M::amount), "1");
  EXPECT_EQ(dlg.Text(&M::lossCount), "3");

  dlg.Text(&M::code) = " ";
  dlg.CheckCode(ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(host.boxes.back(), "输入非法不能为空！");
}

TEST_F(StopOrdersTest, BoxesSideAndConfirm) {
  StopEntrustDialog dlg(ctx, false);
  EXPECT_FALSE(model.dialogs.stop.openClose.Enabled);
  dlg.Text(&M::lossTrigger) = dlg.Text(&M::lossPrice) = "2990";
  model.dialogs.stop.lossOn.Checked = false;
  // Unticking writes 0 into trigger and price, which is how a request says that there is no such
  // instruction.
  dlg.CheckBoxLossClick();
  EXPECT_EQ(dlg.Text(&M::lossTrigger), "0");
  EXPECT_EQ(dlg.Text(&M::lossPrice), "0");
  EXPECT_FALSE(model.dialogs.stop.lossCount.Enabled);
  // One ticked instruction is enough to confirm; with both off, the same button refuses below.
  EXPECT_TRUE(dlg.BtnStopEntrustClick());

  model.dialogs.stop.profitOn.Checked = false;
  dlg.CheckBoxProfitClick();
  EXPECT_FALSE(dlg.BtnStopEntrustClick());
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"止损止盈至少选择一项！"}));
  dlg.FormActivate();
  EXPECT_EQ(model.Focused, ModelField(model.dialogs.stop.code));

  model.dialogs.stop.side.ItemIndex = 1;
  bool ok = true;
  // A sold position is closed by buying, so both captions change to 买平.
  dlg.CheckSide(ok);
  EXPECT_EQ(dlg.Text(&M::lossOn), G("止损指令(买平)"));
  EXPECT_EQ(dlg.Text(&M::profitOn), G("止赢指令(买平)"));
}

TEST_F(StopOrdersTest, ArrowsStepTheTriggerByTheTick) {
  StopEntrustDialog dlg(ctx, false);
  dlg.Text(&M::priceStep) = "0.2";
  dlg.Text(&M::price) = "10";
  dlg.Text(&M::lossTrigger) = "9.6";
  // The first argument picks the arrows of the difference over those of the trigger, and the
  // second means up. Here the trigger goes from 9.6 to 9.8 and the difference is worked out again
  // as 10 - 9.8 = 0.2.
  dlg.UpDownLossClick(false, true);
  EXPECT_EQ(dlg.Text(&M::lossTrigger), "9.8");
  EXPECT_EQ(dlg.Text(&M::lossDiff), "0.2");
  dlg.UpDownLossClick(true, true);   // a wider difference lowers a buy's stop-loss trigger
  EXPECT_EQ(dlg.Text(&M::lossTrigger), "9.6");
  // Narrowing the difference moves a buy's stop-loss trigger up towards the order price, back to
  // 9.8.
  dlg.UpDownLossClick(true, false);
  EXPECT_EQ(dlg.Text(&M::lossTrigger), "9.8");

  dlg.Text(&M::profitTrigger) = "0.001";
  // A step down would give 0.001 - 0.2, which is below zero, so the trigger is left alone.
  dlg.UpDownProfitClick(false, false);
  EXPECT_EQ(dlg.Text(&M::profitTrigger), "0.001");
  dlg.UpDownProfitClick(true, false);
  EXPECT_EQ(dlg.Text(&M::profitTrigger), "0.201");

  dlg.Text(&M::profitTrigger) = "x";
  // Text that is no number cannot be stepped: the arrow complains and puts the focus on the field.
  dlg.UpDownProfitClick(false, true);
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"止盈触发价输入非法！"}));
  EXPECT_EQ(model.Focused, ModelField(model.dialogs.stop.profitTrigger));
}

TEST_F(StopOrdersTest, ANewOrderSendsBothInstructionsAndAnUntickedOneAsZero) {
  pages.onShow = [&](StopEntrustDialog& dlg) {
    EXPECT_TRUE(model.IsDialogOpen(TradeDialog::StopOrder));
    dlg.Text(&M::code) = "cu2701";
    model.dialogs.stop.side.ItemIndex = 1;
    dlg.Text(&M::amount) = "2";
    dlg.Text(&M::price) = "3000";
    dlg.Text(&M::lossTrigger) = "3010";
    dlg.Text(&M::lossCount) = "3";
    dlg.Text(&M::lossPrice) = "3020";
    dlg.Text(&M::profitTrigger) = "2990";
    dlg.Text(&M::profitCount) = "5";
    // Unticked only after its values were typed, so the request below must carry 0 for the profit
    // trigger and price in place of 2990. The count 5 is sent all the same.
    model.dialogs.stop.profitOn.Checked = false;
    dlg.CheckBoxProfitClick();
    return true;
  };
  EXPECT_TRUE(orders.btnStopEntrustAddClick());
  EXPECT_EQ(Sent().back(), std::make_pair(5438, std::string(kPrefix) +
                                                    "cu2701|1|2|3000|2|1|3010|3|1|3020|0|5|1|0|20261218|\r\n"));
  EXPECT_FALSE(model.IsDialogOpen(TradeDialog::StopOrder));
  EXPECT_TRUE(model.dialogs.stop.lossTrigger.Text.empty());   // the next dialog starts afresh

  // An unconfirmed statement refuses after OK, without sending.
  op.BillConfirmFlag = "1";
  const std::size_t sent = link.sent.size();
  EXPECT_FALSE(orders.btnStopEntrustAddClick());
  EXPECT_EQ(link.sent.size(), sent);
  EXPECT_EQ(host.boxes.back(), "您的最后一次帐单没有确认，只能平仓，不能开仓！");
}

TEST_F(StopOrdersTest, ModifyFillsFromTheRowAndSendsTheInstructionsOnly) {
  lists.Query(ConditionalKind::Stop);
  // The first row has already triggered (third value 2). The second is a waiting sell at 3000 with
  // no stop-loss and a profit trigger of 2990.
  Reply(StopRow("31", "1", "2") + StopRow("30", "1", "1", "2", "3000", "0", "2990"));
  model.stopOrderRows.ItemIndex = 0;
  EXPECT_FALSE(orders.btnStopEntrustModiClick());
  EXPECT_EQ(host.boxes, (std::vector<std::string>{"该委托已经触发,不能修改！"}));
  // The refusal comes before any dialog is opened.
  EXPECT_EQ(pages.shown, 0);

  model.stopOrderRows.ItemIndex = 1;
  pages.onShow = [&](StopEntrustDialog& dlg) {
    EXPECT_TRUE(dlg.Modify);
    EXPECT_EQ(dlg.Text(&M::code), "cu2701");
    EXPECT_EQ(model.dialogs.stop.side.ItemIndex, 1);
    EXPECT_FALSE(model.dialogs.stop.price.Enabled);
    // A stored trigger of 0 is read back as an unticked instruction, so its fields start disabled.
    EXPECT_FALSE(model.dialogs.stop.lossOn.Checked);
    EXPECT_FALSE(model.dialogs.stop.lossTrigger.Enabled);
    EXPECT_EQ(dlg.Text(&M::lossPrice), "0");
    // For a sell the profit lies below the order price: 3000 - 2990 = 10.
    EXPECT_EQ(dlg.Text(&M::profitDiff), "10");
    dlg.FormActivate();
    // The order price and the stop-loss fields are disabled here, so the focus goes to the trigger
    // that can be edited.
    EXPECT_EQ(model.Focused, ModelField(model.dialogs.stop.profitTrigger));
    dlg.Text(&M::profitTrigger) = "2980";
    return true;
  };
  EXPECT_TRUE(orders.btnStopEntrustModiClick());
  // Code, side, price and amount are not sent; the order is named by its date and serial 30. Only
  // the profit trigger differs from the row, 2980 for 2990.
  EXPECT_EQ(Sent().back(), std::make_pair(5440, std::string(kPrefix) + "20261218|30|0|3|1|0|2980|4|1|3020|20261218|\r\n"));
}

TEST_F(StopOrdersTest, TheParameterPanelShowsWholePointsFromTheOrderPrice) {
  lists.Query(ConditionalKind::Stop);
  Reply(StopRow("31", "1", "1", "1", "3000", "2990.5", "3010") + StopRow("30", "1", "1", "2", "3000", "0", "2990"));
  // The answer shows the first row.
  EXPECT_EQ(model.dialogs.stopLossShown.diff.Text, "9");
  EXPECT_EQ(model.dialogs.stopProfitShown.diff.Text, "10");
  EXPECT_EQ(model.dialogs.stopLossShown.count.Text, "3");
  model.stopOrderRows.ItemIndex = 1;
  orders.ShowStopOrderDetail();
  // With no stop-loss set, the panel shows 0 for distance and count, not the 3000 that subtracting
  // a trigger of 0 would give.
  EXPECT_EQ(model.dialogs.stopLossShown.diff.Text, "0");
  EXPECT_EQ(model.dialogs.stopLossShown.count.Text, "0");
  EXPECT_EQ(model.dialogs.stopProfitShown.diff.Text, "10");
  EXPECT_EQ(model.dialogs.stopProfitShown.price.Text, "3020");
}

}  // namespace
}  // namespace deltrex
