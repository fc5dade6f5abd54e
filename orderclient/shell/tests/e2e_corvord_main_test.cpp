// Corvord end to end through its main window as the program sets it up, from a program folder
// laid out by the demo folder tool: the remembered account logs in and initialises; the order
// ticket in the main window places a limit order that fills, and the fills, positions and funds
// windows show the back end's fill, position and funds; the orders window cancels a second
// order; the window closes with the record files whole; a second session of the same day
// continues from the stored stream numbers.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstdio>
#include <memory>
#include <string>

#include "orderclient/engine/data_module.h"
#include "orderclient/shell/main_session.h"
#include "orderclient/shell/tests/main_session_sim.h"
#include "orderclient/windows/fills_window.h"
#include "orderclient/windows/funds_window.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/positions_window.h"
#include "orderclient/windows/quote_board_window.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

// The row of the grid whose `column` reads `text`, -1 when none does.
int RowOf(plat::TreeList& grid, const char* column, const std::string& text) {
  const int c = grid.ColumnByName(column);
  for (int r = 0; r < grid.RowCount(); ++r)
    if (grid.Cell(r, c) == text) return r;
  return -1;
}
double NumberAt(plat::TreeList& grid, int row, const char* column) {
  return std::stod(grid.Cell(row, grid.ColumnByName(column)));
}

class CorvordMainEndToEnd : public testing::MainSessionSim {
 protected:
  template <class W>
  W* Open(const char* action, ListKind kind) {
    EXPECT_TRUE(session->Window().Execute(action)) << action;
    return static_cast<W*>(session->Kit().ListWindow(kind));
  }
  void TicketBuy(double price) {
    TDownOrder_Form* t = session->Kit().Ticket();
    ASSERT_NE(t, nullptr);
    t->ECode->setText(QString::fromStdString(copper.code));
    t->CodeExit();
    t->SetDirect("1");
    t->SetOffset("1");
    t->EVol->setText("1");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price);
    t->EPrice->setText(text);
    t->btnEnterClick("btnEnter");
  }
};

TEST_F(CorvordMainEndToEnd, TradesCancelsClosesAndRestartsThroughTheMainWindow) {
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();
  TfrmMain& main = session->Window();
  ASSERT_NE(session->Kit().Ticket(), nullptr);
  EXPECT_EQ(main.panDown->findChild<TDownOrder_Form*>(), session->Kit().Ticket()) << "the ticket sits in the window";

  // A buy at the best ask fills whole at the back end; the fill reaches the fills window in view.
  auto* fills = Open<TContractFind_Form>("actOkQuery", ListKind::Fills);
  ASSERT_NE(fills, nullptr);
  const sim::corvord::Quote q = server->GetMarket().QuoteOf(copper.code);
  TicketBuy(q.ask[0]);
  sim::corvord::Fill fill;
  sim::corvord::Position held;
  ASSERT_TRUE(PumpUntil([&] {
    bool filled = false;
    server->WithDesk([&](sim::corvord::Desk& d) {
      filled = !d.Fills().empty();
      if (filled) fill = d.Fills().front();
      for (const sim::corvord::Position& p : d.Positions())
        if (p.account == kAccount && p.commodity == copper.code && p.direct == '1') held = p;
    });
    return filled;
  }, 15000)) << (boxes.count() ? boxes.last().text : "");
  EXPECT_EQ(fill.cvol, 1);
  EXPECT_EQ(held.vol, 1);

  int row = -1;
  ASSERT_TRUE(PumpUntil([&] { return (row = RowOf(fills->FrontGrid(), "dxSCommodity", copper.code)) >= 0; }, 15000));
  EXPECT_DOUBLE_EQ(NumberAt(fills->FrontGrid(), row, "dxSPrice"), fill.cprice);
  EXPECT_EQ(NumberAt(fills->FrontGrid(), row, "dxSCVol"), fill.cvol);

  auto* positions = Open<TAllHoldFind_Form>("actAllHold", ListKind::Positions);
  ASSERT_NE(positions, nullptr);
  plat::TreeList& lots = positions->dxTreeList();
  ASSERT_TRUE(PumpUntil([&] { return (row = RowOf(lots, "dxCommodity", copper.code)) >= 0; }, 15000));
  EXPECT_EQ(NumberAt(lots, row, "dxCVol"), held.vol);
  EXPECT_NEAR(NumberAt(lots, row, "dxCPrice"), held.avg_price, 0.005);

  auto* funds = Open<TMoneyFind_Form>("actMoneyQuery", ListKind::Funds);
  ASSERT_NE(funds, nullptr);
  plat::TreeList& money = funds->dxTreeList();
  ASSERT_TRUE(PumpUntil([&] {
    row = RowOf(money, "dxUserNo", kAccount);
    return row >= 0 && NumberAt(money, row, "dxFee") > 0;
  }, 15000));
  EXPECT_NEAR(NumberAt(money, row, "dxFee"), fill.fee, 0.005);
  EXPECT_NEAR(NumberAt(money, row, "dxYBalance"), sim::corvord::Account{}.pre_balance, 0.005);

  // A second order under the market waits until the orders window cancels it.
  const double low = q.bid[0] - 20 * copper.tick;
  TicketBuy(low);
  ASSERT_TRUE(PumpUntil([&] { return OrderAt(low) != nullptr; }, 15000));
  auto* orders = Open<TDownList_Form>("actConsignIfor", ListKind::Orders);
  ASSERT_NE(orders, nullptr);
  plat::TreeList& grid = orders->dxTreeList();
  ASSERT_TRUE(PumpUntil([&] { return (row = RowOf(grid, "dxSysNo", OrderAt(low)->SysNO.str())) >= 0; }, 15000));
  grid.SetFocusedRow(row);
  grid.SelectRow(row, true);
  orders->Action(OrderAction::Cancel);
  ASSERT_TRUE(PumpUntil([&] { return OrderAt(low)->OrderStatus.str() == "5"; }, 15000))
      << OrderAt(low)->OrderStatus.str();
  EXPECT_EQ(dm->Tables().Fills.Count(), 1);

  boxes.Answer(plat::IDOK);
  EXPECT_TRUE(main.close());
  EXPECT_EQ(exitCode, 0);
  session.reset();
  mainEngine.reset();
  const StreamNumbers reached = EndSessionCheckingRecordFiles();
  EXPECT_GT(reached.orders, 0);
  EXPECT_GT(reached.fills, 0);

  // The same day again: the stored orders and fills come back and the stream queries go on
  // from their numbers.
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(dm->Tables().Orders.Count(), 2);
  EXPECT_EQ(dm->Tables().Fills.Count(), 1);
  EXPECT_EQ(dm->StreamNo().GetInitNo(0), reached.orders);
  EXPECT_EQ(dm->StreamNo().GetInitNo(1), reached.fills);
  EXPECT_EQ(server->Violations(), 0);
}

// A fresh demo folder's quote board lists the back end's products at the first start, and
// their quotes fill in.
TEST_F(CorvordMainEndToEnd, AFreshFolderShowsQuotesOnTheBoard) {
  LogIn();
  ASSERT_FALSE(HasFatalFailure());
  OpenMainWindow();
  TMarketPrice_Form* board = session->Boards().FuturesBoard();
  ASSERT_NE(board, nullptr);
  plat::TreeList& grid = board->Grid();
  ASSERT_GE(grid.RowCount(), 5);
  const int row = RowOf(grid, "dxCommodity", copper.code);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(PumpUntil([&] { return !grid.Cell(row, grid.ColumnByName("dxLastPrice")).empty(); }, 15000));
}

}  // namespace
}  // namespace corvord
