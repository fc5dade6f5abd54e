// The main window's orders, fills, positions, funds, working-orders, transfer, statement and
// messages windows against the simulated trade server: what the server reports reaches them (an
// order filled in two fills included), and the double-list mode docks the fills window beside
// the working orders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>

#include <algorithm>
#include <cstdio>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/shell/bank_pane.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/bank_transfer_window.h"
#include "orderclient/windows/fills_window.h"
#include "orderclient/windows/funds_window.h"
#include "orderclient/windows/message_window.h"
#include "orderclient/windows/positions_window.h"
#include "orderclient/windows/working_orders_window.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

bool GridHas(plat::TreeList& grid, const char* column, const std::string& text) {
  const int c = grid.ColumnByName(column);
  for (int r = 0; r < grid.RowCount(); ++r)
    if (grid.Cell(r, c) == text) return true;
  return false;
}

class MainListsSim : public testing::MainWindowSim {
 protected:
  void TearDown() override {
    Global().Config.TwoColumns = twoColumns_;
    Global().Config.TwoColumnMode = twoColumnMode_;
    MainWindowSim::TearDown();
  }
  template <class W>
  W* Window(ListKind kind) {
    return static_cast<W*>(kit->ListWindow(kind));
  }
  std::size_t Count(std::uint32_t request) {
    const auto r = Received();
    return std::count(r.begin(), r.end(), request);
  }
  // A buy at the upper limit fills at once.
  std::string FillingPrice() {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", server->GetMarket().QuoteOf(code).limit_up);
    return text;
  }
  void DoubleList(bool on, int mode) {
    Global().Config.TwoColumns = on;
    Global().Config.TwoColumnMode = static_cast<unsigned char>(mode);
  }

 private:
  bool twoColumns_ = Global().Config.TwoColumns;
  unsigned char twoColumnMode_ = Global().Config.TwoColumnMode;
};

TEST_F(MainListsSim, FilledOrderShowsInTheFillsAndPositionsWindows) {
  ASSERT_TRUE(main->Execute("actOkQuery"));
  auto* fills = Window<TContractFind_Form>(ListKind::Fills);
  ASSERT_NE(fills, nullptr);
  EXPECT_TRUE(fills->IsSubSumView());
  TicketOrder(FillingPrice());
  // The fill reaches the window in view through the receive path's fill tab.
  EXPECT_TRUE(PumpUntil([&] { return GridHas(fills->FrontGrid(), "dxSCommodity", code); }, 15000));
  fills->TabSetClick(2);
  EXPECT_TRUE(GridHas(fills->dxTreeList(), "dxCommodity", code));
  ASSERT_TRUE(main->Execute("actAllHold"));
  auto* positions = Window<TAllHoldFind_Form>(ListKind::Positions);
  ASSERT_NE(positions, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return GridHas(positions->dxTreeList(), "dxCommodity", code); }, 15000));
  EXPECT_EQ(server->Violations(), 0);
}

// A 3-lot order filled 1 lot, then 2: the orders list shows 部分成交 with 1 filled, then 完全成交
// with 3, and the positions follow each fill.
TEST_F(MainListsSim, OrderFilledInTwoFillsShowsPartThenWhole) {
  server->WithDesk([](sim::corvord::Desk& d) { d.SetFillSizes({1, 2}); });
  // The lots held in the positions window and a cell of the order in the orders window, each
  // window brought into view the way its tool button does.
  auto held = [&] {
    if (!main->Execute("actAllHold")) return -1;
    auto* positions = Window<TAllHoldFind_Form>(ListKind::Positions);
    if (!positions) return -1;
    plat::TreeList& g = positions->dxTreeList();
    int lots = 0;
    for (int r = 0; r < g.RowCount(); ++r)
      if (g.Cell(r, g.ColumnByName("dxCommodity")) == code && g.Cell(r, g.ColumnByName("dxDirect")) == "1")
        lots += std::atoi(g.Cell(r, g.ColumnByName("dxCVol")).c_str());
    return lots;
  };
  auto orderCell = [&](const std::string& no, const char* column) {
    if (!main->Execute("actConsignIfor") || !OrdersList()) return std::string();
    plat::TreeList& g = OrdersList()->dxTreeList();
    for (int r = 0; r < g.RowCount(); ++r)
      if (g.Cell(r, g.ColumnByName("dxOrderNo")) == no) return g.Cell(r, g.ColumnByName(column));
    return std::string();
  };
  TicketOrder(FillingPrice(), 3);
  std::string no;
  ASSERT_TRUE(PumpUntil([&] {
    server->WithDesk([&](sim::corvord::Desk& d) {
      if (!d.Orders().empty()) no = d.Orders().back().order_no;
    });
    return !no.empty();
  }, 15000)) << kit->Ticket()->EHint->text().toStdString();
  EXPECT_TRUE(PumpUntil([&] { return orderCell(no, "dxOrderStatus") == "10"; }, 15000)) << orderCell(no, "dxOrderStatus");
  EXPECT_EQ(GetDictText("dxOrderStatus", orderCell(no, "dxOrderStatus")), "部分成交");
  EXPECT_EQ(orderCell(no, "dxVol"), "3");
  EXPECT_EQ(orderCell(no, "dxCVol"), "1");
  EXPECT_TRUE(PumpUntil([&] { return held() == 1; }, 15000)) << held();

  server->MoveMarket(code, server->GetMarket().QuoteOf(code).last);   // the next match
  EXPECT_TRUE(PumpUntil([&] { return orderCell(no, "dxOrderStatus") == "3"; }, 15000)) << orderCell(no, "dxOrderStatus");
  EXPECT_EQ(GetDictText("dxOrderStatus", orderCell(no, "dxOrderStatus")), "完全成交");
  EXPECT_EQ(orderCell(no, "dxCVol"), "3");
  EXPECT_TRUE(PumpUntil([&] { return held() == 3; }, 15000)) << held();
  const TOrderRec* order = dm->Tables().Orders.Get(no);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->CVol, 3);
  std::size_t fills = 0;
  for (const TOrderRec* f : dm->Tables().Fills.Values()) fills += std::string(f->OrderNO.view()) == no;
  EXPECT_EQ(fills, 2u);
  EXPECT_EQ(server->Violations(), 0);
}

TEST_F(MainListsSim, FundsWindowShowsTheServersFunds) {
  ASSERT_TRUE(main->Execute("actMoneyQuery"));
  auto* funds = Window<TMoneyFind_Form>(ListKind::Funds);
  ASSERT_NE(funds, nullptr);
  plat::TreeList& grid = funds->dxTreeList();
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Cell(0, grid.ColumnByName("dxUserNo")), "80001");
  EXPECT_DOUBLE_EQ(std::stod(grid.Cell(0, grid.ColumnByName("dxYBalance"))), 1000000);
}

// A trader sees every account with the totals row "资金合计" on top: the accounts come sorted
// by 逐笔平盈 with its mark in the header, and a header click sorts them by the amounts'
// values, one way and then the other, while the totals row stays first.
class MainListsTraderSim : public MainListsSim {
 protected:
  MainListsTraderSim() { login = {"20001", "222222", 1}; }
  void SetUp() override {
    // Balances whose texts sort otherwise than their values.
    for (const auto& [id, balance] : {std::pair{"80002", 50000.0}, std::pair{"80003", 300000.0}}) {
      sim::corvord::Account a;
      a.id = id;
      a.password = "888888";
      a.pre_balance = balance;
      moreAccounts.push_back(a);
    }
    MainListsSim::SetUp();
  }
};

TEST_F(MainListsTraderSim, FundsWindowSortsTheAccountsUnderTheTotalsRow) {
  ASSERT_TRUE(main->Execute("actMoneyQuery"));
  auto* funds = Window<TMoneyFind_Form>(ListKind::Funds);
  ASSERT_NE(funds, nullptr);
  plat::TreeList& grid = funds->dxTreeList();
  const int cover = grid.ColumnByName("dxCoverProfitTBT");
  const int balance = grid.ColumnByName("dxYBalance");
  EXPECT_EQ(grid.Model().SortedColumn(), cover);
  EXPECT_EQ(grid.Model().SortMarkOf(cover), plat::SortMark::Ascending);
  ASSERT_TRUE(PumpUntil([&] { return grid.RowCount() == 4; }, 15000)) << grid.RowCount();
  auto balances = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < grid.RowCount(); ++r) out.push_back(grid.Cell(r, grid.ColumnByName("dxUserNo")));
    return out;
  };
  EXPECT_EQ(balances().front(), TMoneyFind_Form::kTotalsAccount);

  grid.onHeaderClick(balance);
  EXPECT_EQ(grid.Model().SortedColumn(), balance);
  EXPECT_EQ(grid.Model().SortMarkOf(balance), plat::SortMark::Ascending);
  EXPECT_EQ(balances(), (std::vector<std::string>{"资金合计", "80002", "80003", "80001"}));
  grid.onHeaderClick(balance);
  EXPECT_EQ(grid.Model().SortMarkOf(balance), plat::SortMark::Descending);
  EXPECT_EQ(balances(), (std::vector<std::string>{"资金合计", "80001", "80003", "80002"}));
  // A reload keeps the order the user chose.
  funds->RefreshData();
  EXPECT_EQ(balances(), (std::vector<std::string>{"资金合计", "80001", "80003", "80002"}));
  EXPECT_EQ(server->Violations(), 0);
}

TEST_F(MainListsSim, WorkingOrdersListAWorkingOrderUntilItIsCancelled) {
  ASSERT_TRUE(main->Execute("actDelQuery"));
  auto* working = Window<TCancelFind_Form>(ListKind::WorkingOrders);
  ASSERT_NE(working, nullptr);
  EXPECT_TRUE(main->CurrentIsWorkingOrders());
  plat::TreeList& grid = working->dxTreeList();
  TicketOrder();
  ASSERT_TRUE(PumpUntil([&] { return GridHas(grid, "dxCommodity", code); }, 15000));
  grid.SetFocusedRow(0);
  grid.SelectRow(0);
  // Enter in the grid cancels the selected order as "撤单（选中） " does.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&grid, &enter);
  EXPECT_TRUE(PumpUntil([&] { return Count(0x22010u) == 1; }, 15000));
  EXPECT_TRUE(PumpUntil([&] { return grid.RowCount() == 0; }, 15000));
  EXPECT_EQ(server->Violations(), 0);
}

TEST_F(MainListsSim, DoubleListModeDocksTheFillsWindowBesideTheWorkingOrders) {
  DoubleList(true, 1);
  ASSERT_TRUE(main->Execute("actDelQuery"));
  auto* working = Window<TCancelFind_Form>(ListKind::WorkingOrders);
  auto* fills = Window<TContractFind_Form>(ListKind::Fills);
  ASSERT_NE(working, nullptr);
  ASSERT_NE(fills, nullptr);
  EXPECT_EQ(working->DockedForm(), fills);
  EXPECT_TRUE(fills->DockedBesideWorkingOrders);
  QSplitter* split = kit->DockSplitter();
  ASSERT_NE(split, nullptr);
  plat::ProcessMessages();
  EXPECT_TRUE(split->isAncestorOf(&working->dxTreeList()));
  EXPECT_TRUE(split->isAncestorOf(&fills->FrontGrid()));
  EXPECT_TRUE(fills->FrontGrid().isVisible());
  EXPECT_EQ(split->sizes().size(), 2);
  // Its footer, filter text and gauge go with it, under its grid.
  QWidget* dock = fills->FrontGrid().parentWidget();
  const auto* fillsPane =
      dynamic_cast<TListPane*>(main->findChild<QWidget*>(QString::fromStdString(fills->Name())));
  ASSERT_NE(fillsPane, nullptr);
  ASSERT_NE(dock, fillsPane);
  const int gridAt = dock->layout()->indexOf(&fills->FrontGrid());
  EXPECT_GT(dock->layout()->indexOf(fillsPane->Panels().footer), gridAt);
  EXPECT_GT(dock->layout()->indexOf(fillsPane->Panels().filterText), gridAt);
  EXPECT_GT(dock->layout()->indexOf(fillsPane->Panels().gauge), gridAt);
  // A fill reaches the docked window while the working orders are the current list.
  TicketOrder(FillingPrice());
  EXPECT_TRUE(PumpUntil([&] { return GridHas(fills->FrontGrid(), "dxSCommodity", code); }, 15000));
  // A data refresh reloads the docked window with the working orders.
  fills->FrontGrid().Model().Clear();
  main->RefreshCurrentList();
  EXPECT_TRUE(GridHas(fills->FrontGrid(), "dxSCommodity", code));

  // Its own tab takes the window back; the working orders dock it again.
  ASSERT_TRUE(main->Execute("actOkQuery"));
  EXPECT_EQ(kit->ListWindow(ListKind::Fills), fills);
  EXPECT_FALSE(split->isAncestorOf(&fills->FrontGrid()));
  EXPECT_TRUE(main->CurrentListForm()->isAncestorOf(&fills->FrontGrid()));
  if (auto* pane = dynamic_cast<TListPane*>(main->CurrentListForm())) {
    const int at = pane->layout()->indexOf(&fills->FrontGrid());
    EXPECT_GT(at, pane->layout()->indexOf(pane->Panels().bar)) << "back under the filter bar";
    EXPECT_LT(at, pane->layout()->indexOf(pane->Panels().footer)) << "and above the bottom panels";
    EXPECT_LT(pane->layout()->indexOf(pane->Panels().footer), pane->layout()->indexOf(pane->Panels().filterText));
    EXPECT_LT(pane->layout()->indexOf(pane->Panels().filterText), pane->layout()->indexOf(pane->Panels().gauge));
  } else {
    ADD_FAILURE() << "the fills window is a list pane";
  }
  ASSERT_TRUE(main->Execute("actDelQuery"));
  EXPECT_TRUE(split->isAncestorOf(&fills->FrontGrid()));

  // Mode 2 docks the positions window instead; off docks nothing.
  DoubleList(true, 2);
  working->SetDoubleList(true, 2);
  auto* positions = Window<TAllHoldFind_Form>(ListKind::Positions);
  ASSERT_NE(positions, nullptr);
  EXPECT_TRUE(split->isAncestorOf(&positions->dxTreeList()));
  EXPECT_FALSE(split->isAncestorOf(&fills->FrontGrid()));
  DoubleList(false, 1);
  working->SetDoubleList(false, 1);
  EXPECT_FALSE(split->isAncestorOf(&positions->dxTreeList()));
  EXPECT_EQ(working->DockedForm(), nullptr);
}

// The window going while another is docked in it leaves that window whole.
TEST_F(MainListsSim, DockedWindowOutlivesTheMainWindow) {
  DoubleList(true, 1);
  ASSERT_TRUE(main->Execute("actDelQuery"));
  ASSERT_NE(Window<TContractFind_Form>(ListKind::Fills), nullptr);
  kit->Attach(nullptr);
  dm->Receive().SetViews(nullptr);
  dm->SetTradingDataViews(nullptr);
  main.reset();
  EXPECT_EQ(kit->ListWindow(ListKind::Fills), nullptr);
}

TEST_F(MainListsSim, TransferWindowOpensAnewAndSendsItsTwoRequests) {
  ASSERT_TRUE(main->ActionEnabled("actBankTrans"));
  ASSERT_TRUE(main->Execute("actBankTrans"));
  ASSERT_NE(kit->BankWindow(), nullptr);
  EXPECT_EQ(kit->CurrentListForm(), kit->BankWindow());
  EXPECT_EQ(main->panDown->height(), 0);
  EXPECT_TRUE(PumpUntil([&] { return Count(0x12080u) == 2; }, 15000));
  // Another list closes it and opens the ticket panel again.
  ASSERT_TRUE(main->Execute("actConsignIfor"));
  EXPECT_TRUE(PumpUntil([&] { return kit->BankWindow() == nullptr; }, 5000));
  EXPECT_GT(main->panDown->height(), 0);
  ASSERT_TRUE(main->Execute("actBankTrans"));
  ASSERT_NE(kit->BankWindow(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return Count(0x12080u) == 4; }, 15000));
  EXPECT_EQ(server->Violations(), 0);
}

// The panel above the records is the way to a transfer: its inputs reach the server.
TEST_F(MainListsSim, TransferPanelSendsATransferAndForgetsThePasswords) {
  ASSERT_TRUE(main->Execute("actBankTrans"));
  TfrmBank* bank = kit->BankWindow();
  ASSERT_NE(bank, nullptr);
  auto* panel = dynamic_cast<TBankInputPanel*>(main->findChild<QWidget*>("panBank"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->edBankPsw->echoMode(), QLineEdit::Password);
  EXPECT_EQ(panel->edMoneyPsw->echoMode(), QLineEdit::Password);
  ASSERT_TRUE(PumpUntil([&] { return !bank->BankTrans()->GetBankNames().empty(); }, 15000));
  panel->cbBankName->showPopup();
  panel->cbBankName->hidePopup();
  ASSERT_GT(panel->cbBankName->count(), 0);
  panel->cbBankName->setCurrentIndex(0);
  emit panel->cbBankName->activated(0);
  EXPECT_GT(panel->cbBankAcc->count(), 0);
  panel->cbTrType->setCurrentIndex(0);
  emit panel->cbTrType->activated(0);
  panel->edBankPsw->setText("135246");
  panel->edMoneyPsw->setText("888888");
  // The amount is typed key by key: emptied it shows "0", which the next digit replaces.
  const auto key = [&](int k, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(panel->edTrMoney, &press);
  };
  panel->edTrMoney->setFocus();
  panel->edTrMoney->end(false);
  while (panel->edTrMoney->text() != "0" && !panel->edTrMoney->text().isEmpty()) key(Qt::Key_Backspace, "\b");
  key(Qt::Key_Backspace, "\b");
  EXPECT_EQ(panel->edTrMoney->text(), "0");
  key(Qt::Key_7, "7");
  EXPECT_EQ(panel->edTrMoney->text(), "7");
  key(Qt::Key_Backspace, "\b");
  for (const char* c : {"1", "0", "0"}) key(Qt::Key_0, c);
  EXPECT_EQ(panel->edTrMoney->text(), "100");
  const std::size_t before = Count(0x12080u);
  panel->btnSend->click();
  EXPECT_TRUE(panel->edBankPsw->text().isEmpty());
  EXPECT_TRUE(panel->edMoneyPsw->text().isEmpty());
  plat::TreeList& g = bank->dxTreeList();
  EXPECT_TRUE(PumpUntil([&] { return Count(0x12080u) > before && g.RowCount() > 0; }, 15000)) << bank->lbState;
  EXPECT_EQ(server->Violations(), 0);
}

TEST_F(MainListsSim, StatementWindowQueriesAsItComesIntoView) {
  ASSERT_TRUE(main->Execute("actFootQuery"));
  TStatementPane* pane = kit->StatementWindow();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  EXPECT_TRUE(PumpUntil([&] {
    return pane->moBalanceView->toPlainText().toStdString().find("客户号：80001") != std::string::npos;
  }, 15000)) << pane->moBalanceView->toPlainText().toStdString();
  ASSERT_TRUE(main->Execute("actConsignIfor"));
  const std::size_t queries = Count(0x30017u);
  ASSERT_TRUE(main->Execute("actFootQuery"));
  EXPECT_EQ(kit->StatementWindow(), pane);
  EXPECT_TRUE(PumpUntil([&] { return Count(0x30017u) == queries + 1; }, 15000));
}

TEST_F(MainListsSim, NewMessageReachesTheMessagesWindow) {
  ASSERT_TRUE(main->Execute("actMsgQuery"));
  auto* messages = Window<TMsgBrow_Form>(ListKind::Messages);
  ASSERT_NE(messages, nullptr);
  const int before = messages->dxTreeList().RowCount();
  sim::corvord::Message m;
  m.id = 901;
  m.title = "通知";
  m.content = "模拟公告";
  server->PublishMessage(m);
  EXPECT_TRUE(PumpUntil([&] { return messages->dxTreeList().RowCount() == before + 1; }, 15000));
}

}  // namespace
}  // namespace corvord
