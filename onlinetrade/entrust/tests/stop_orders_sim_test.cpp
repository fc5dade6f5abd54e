// A stop-loss order added against the simulated back end: the refreshed list shows it and the
// result text follows the list.
#include "onlinetrade/entrust/stop_orders.h"

#include "onlinetrade/entrust/tests/back_end_fixture.h"
#include "onlinetrade/entrust/tests/conditional_fixture.h"

namespace deltrex {
namespace {

using testing::G;
namespace d = stop_dialog;
using M = StopEntrustDialogModel;

// Takes one stop-loss order through the whole path: the callback fills the dialog and confirms it,
// the back end answers, and the list is queried again. The serial is read from the refreshed row
// and not fixed here, since the back end assigns it.
class StopOrderAgainstTheBackEnd : public testing::WithConditionalPages<testing::TicketAgainstTheBackEnd> {};

TEST_F(StopOrderAgainstTheBackEnd, AnAddedOrderIsListedAndItsSerialShown) {
  pages.onShow = [&](StopEntrustDialog& dlg) {
    dlg.Text(&M::code) = "cu2701";
    dlg.Text(&M::amount) = "2";
    dlg.Text(&M::price) = "72000";
    dlg.Text(&M::lossTrigger) = "71000";
    dlg.Text(&M::lossPrice) = "70900";
    dlg.Text(&M::profitTrigger) = "73000";
    dlg.Text(&M::profitPrice) = "73100";
    bool ok = true;
    dlg.CheckLossTrigger(ok);
    dlg.CheckProfitTrigger(ok);
    return ok && dlg.BtnStopEntrustClick();
  };
  ASSERT_TRUE(orders.btnStopEntrustAddClick());
  // The answers are handled here, so list and hint must be read after it. The hint still names the
  // serial after the one 5439 query, so the refresh did not wipe it.
  Pump();
  const ListRows& rows = model.stopOrderRows;
  ASSERT_EQ(rows.Lines.size(), 1u);
  const std::string serial = GetField(rows.Lines[0], 1);
  EXPECT_EQ(GetField(rows.Lines[0], 2), G("运行中"));
  EXPECT_EQ(GetField(rows.Lines[0], 3), G("未触发"));
  EXPECT_EQ(GetField(rows.Lines[0], 4), "cu2701");
  EXPECT_EQ(model.statusHint.Text, "止损止盈委托成功，组合流水号：" + serial);
  EXPECT_EQ(model.statusHint.Color, TextColor::Green);
  EXPECT_EQ(Bodies(5439).size(), 1u);
}

}  // namespace
}  // namespace deltrex
