// Kept orders against the simulated back end: a modify and a cancel name the order by date and
// serial and the refreshed list shows the change in the right columns.
#include "onlinetrade/entrust/price_trigger.h"
#include "onlinetrade/entrust/stop_orders.h"
#include "onlinetrade/entrust/tests/back_end_fixture.h"
#include "onlinetrade/entrust/tests/conditional_fixture.h"

namespace deltrex {
namespace {

using testing::G;

// Runs both kinds of kept order through add and modify, and the stop order through cancel as well.
// The dialogs are replaced by callbacks: onShow and onPrice fill in the fields and return true in
// place of an OK. A button click only starts the exchange with the simulated back end; Pump has to
// run before the rows and the status line are read. The fixture is itself the host that
// priceOrders calls to show its dialog.
class KeptOrdersAgainstTheBackEnd : public testing::WithConditionalPages<testing::TicketAgainstTheBackEnd>,
                                    public TriggerOrderHost {
 protected:
  bool ShowPriceSpringEntrust(PriceSpringEntrustDialog& d) override { return onPrice(d); }
  std::function<bool(PriceSpringEntrustDialog&)> onPrice;
  PriceSpringOrders priceOrders{ctx, lists, *this};
};

TEST_F(KeptOrdersAgainstTheBackEnd, AStopOrderIsModifiedAndCancelled) {
  using M = StopEntrustDialogModel;
  pages.onShow = [&](StopEntrustDialog& dlg) {
    dlg.Text(&M::code) = "cu2701";
    dlg.Text(&M::amount) = "2";
    dlg.Text(&M::price) = "72000";
    dlg.Text(&M::lossTrigger) = "71000";
    dlg.Text(&M::lossPrice) = "70900";
    dlg.Text(&M::profitTrigger) = "73000";
    dlg.Text(&M::profitPrice) = "73100";
    return true;
  };
  ASSERT_TRUE(orders.btnStopEntrustAddClick());
  Pump();
  ListRows& rows = model.stopOrderRows;
  ASSERT_EQ(rows.Lines.size(), 1u);
  // Kept to prove that the modify and the cancel below name this same order.
  const std::string serial = GetField(rows.Lines[0], 1);
  // Filled and triggered hands, then the instructions in their own columns.
  EXPECT_EQ(GetField(rows.Lines[0], 9), "0");
  EXPECT_EQ(GetField(rows.Lines[0], 10), "0");
  EXPECT_EQ(GetField(rows.Lines[0], stop_row::LossTrigger), "71000");
  EXPECT_EQ(GetField(rows.Lines[0], stop_row::ProfitPrice), "73100");

  rows.ItemIndex = 0;
  // Just one field is set, so the dialog must come filled from the selected row; the code still
  // reads cu2701 afterwards.
  pages.onShow = [&](StopEntrustDialog& dlg) {
    dlg.Text(&M::profitTrigger) = "73500";
    return true;
  };
  ASSERT_TRUE(orders.btnStopEntrustModiClick());
  Pump();
  EXPECT_EQ(model.statusHint.Text, "修改止损止盈委托成功，组合流水号：" + serial);
  ASSERT_EQ(rows.Lines.size(), 1u);
  EXPECT_EQ(GetField(rows.Lines[0], stop_row::ProfitTrigger), "73500");
  EXPECT_EQ(GetField(rows.Lines[0], stop_row::Code), "cu2701");

  rows.ItemIndex = 0;
  // Cancel asks first, and this is the answer it gets.
  host.answer = kAnswerYes;
  ASSERT_TRUE(lists.Cancel(ConditionalKind::Stop));
  Pump();
  EXPECT_EQ(model.statusHint.Text, "修改止损止盈委托状态成功，组合流水号：" + serial);
  // A cancelled order stays in the list with a new status.
  EXPECT_EQ(GetField(rows.Lines[0], conditional_row::Status), G("已撤"));
}

TEST_F(KeptOrdersAgainstTheBackEnd, APriceTriggerIsModified) {
  namespace d = price_trigger;
  onPrice = [&](PriceSpringEntrustDialog& dlg) {
    dlg.Text(d::Code) = "cu2701";
    dlg.Text(d::ComparePrice) = "71000";
    dlg.Text(d::Amount) = "1";
    dlg.Text(d::LimitPrice) = "71010";
    return true;
  };
  ASSERT_TRUE(priceOrders.btnPriceSpringEntrustAddClick());
  lists.Query(ConditionalKind::PriceSpring);
  Pump();
  ListRows& rows = model.priceTriggerRows;
  ASSERT_EQ(rows.Lines.size(), 1u);
  // Not set in the dialog, so this is the mode it starts with.
  EXPECT_EQ(GetField(rows.Lines[0], price_trigger_row::PriceMode), ">=");
  rows.ItemIndex = 0;
  onPrice = [&](PriceSpringEntrustDialog& dlg) {
    dlg.Text(d::ComparePrice) = "70500";
    dlg.Text(d::Count) = "4";
    return true;
  };
  ASSERT_TRUE(priceOrders.btnPriceSpringEntrustModiClick());
  Pump();
  // Still one row: the modify changed the trigger and did not add another.
  ASSERT_EQ(rows.Lines.size(), 1u);
  EXPECT_EQ(GetField(rows.Lines[0], price_trigger_row::ComparePrice), "70500");
  EXPECT_EQ(GetField(rows.Lines[0], price_trigger_row::Count), "4");
  // The limit price was left alone by the second dialog and must come through the modify
  // unchanged.
  EXPECT_EQ(GetField(rows.Lines[0], price_trigger_row::SpringPrice), "71010");
}

}  // namespace
}  // namespace deltrex
