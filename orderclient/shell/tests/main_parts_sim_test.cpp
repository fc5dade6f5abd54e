// The program's main window with its tickets and list windows over the real data module
// against the simulated trade server: orders typed into either ticket reach the server, their
// replies reach the orders list, every list tab opens its window and a cancel by system number
// cancels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

#include "orderclient/share/dictionaries.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/cancel_by_number.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/orders_window.h"
#include "platform/modal_form.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

using MainWindowSim = testing::MainWindowSim;

TEST_F(MainWindowSim, TicketOrderReachesTheServerAndItsReplyTheOrdersList) {
  ASSERT_NE(kit->Ticket(), nullptr);
  EXPECT_TRUE(kit->Ticket()->isVisibleTo(main.get()));
  EXPECT_TRUE(kit->Ticket()->isAncestorOf(kit->Ticket()->EPrice));
  EXPECT_EQ(main->panDown->findChild<TDownOrder_Form*>(), kit->Ticket());
  // The orders list is the current list after the start.
  ASSERT_NE(OrdersList(), nullptr);
  EXPECT_EQ(kit->CurrentListForm(), OrdersList());

  TicketOrder();
  ASSERT_TRUE(PumpUntil([&] { return OrdersSent() == 1; }, 15000)) << (boxes.count() ? boxes.last().text : "");
  EXPECT_TRUE(PumpUntil([&] { return OrdersListShows(code); }, 15000));
  EXPECT_EQ(server->Violations(), 0);
}

// The order work's volume hint and a refused request's text reach the order ticket's hint line.
TEST_F(MainWindowSim, EngineHintsReachTheTicket) {
  TDownOrder_Form* t = kit->Ticket();
  ASSERT_NE(t, nullptr);
  dm->OrderWork().GetCanCloseVol('1', "80001", code, false, true, false);
  EXPECT_EQ(t->EHint->text().toStdString(), "总持仓:0 挂单:0 可平:0");
  EXPECT_TRUE(wiring->Targets().TicketHint("委托价格超出涨跌停板"));
  EXPECT_EQ(t->EHint->text().toStdString(), "委托价格超出涨跌停板");
  // Once the window is gone they reach nothing.
  kit->Attach(nullptr);
  EXPECT_FALSE(wiring->Targets().TicketHint("x"));
  dm->OrderWork().GetCanCloseVol('1', "80001", code, false, true, false);
  kit->Attach(main.get());
}

// The orders list's "修改" cancels the working order and puts it back into the order ticket.
TEST_F(MainWindowSim, ChangePriceCancelsAndRefillsTheTicket) {
  TicketOrder();
  ASSERT_TRUE(PumpUntil([&] { return OrdersListShows(code); }, 15000));
  // Only a queued order is cancelled: the list may show it while it is still only sent.
  ASSERT_TRUE(PumpUntil([&] {
    std::lock_guard guard(dm->Receive().DataLock());
    for (TOrderRec* o : dm->Tables().Orders.Values())
      if (o->OrderStatus.view() == "2") return true;
    return false;
  }, 15000));
  TDownOrder_Form* t = kit->Ticket();
  t->ClearInput();
  t->ECode->clear();
  plat::TreeList& grid = OrdersList()->dxTreeList();
  grid.SetFocusedRow(0);
  OrdersList()->Action(OrderAction::ChangePrice);
  EXPECT_TRUE(PumpUntil([&] {
    const auto r = Received();
    return std::count(r.begin(), r.end(), 0x22010u) == 1;
  }, 15000));
  EXPECT_EQ(t->GetCode(), code);
  EXPECT_EQ(t->GetDirect(), '1');
  EXPECT_EQ(t->EVol->text().toStdString(), "1");
  EXPECT_EQ(std::stod(t->EPrice->text().toStdString()), std::stod(price));
}

// Ctrl+Del in the orders list cancels the selected order.
TEST_F(MainWindowSim, OrdersListKeyCancelsTheSelectedOrder) {
  TicketOrder();
  ASSERT_TRUE(PumpUntil([&] { return OrdersListShows(code); }, 15000));
  plat::TreeList& grid = OrdersList()->dxTreeList();
  grid.SetFocusedRow(0);
  grid.SelectRow(0);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
  QApplication::sendEvent(&grid, &key);
  EXPECT_TRUE(PumpUntil([&] {
    const auto r = Received();
    return std::count(r.begin(), r.end(), 0x22010u) == 1;
  }, 15000));
  EXPECT_EQ(server->Violations(), 0);
}

TEST_F(MainWindowSim, EveryListTabOpensItsWindow) {
  for (const ListKindAction& row : ListKindActions()) {
    SCOPED_TRACE(row.action);
    EXPECT_TRUE(main->ActionEnabled(row.action));
    ASSERT_TRUE(main->Execute(row.action));
    TFatherForm* w = kit->ListWindow(row.kind);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(kit->CurrentListForm(), w);
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(main->CurrentListForm()->isVisible());
  }
  // Back on the orders list, the others are out of view.
  main->Execute("actConsignIfor");
  EXPECT_TRUE(OrdersList()->Visible());
  EXPECT_FALSE(kit->ListWindow(ListKind::Positions)->Visible());
  // Their grid layouts are kept as the window goes.
  const std::string ordersLayout = OrdersList()->LayoutFile("DownList");
  const std::string positionsLayout = kit->ListWindow(ListKind::Positions)->LayoutFile("AllHoldFind");
  kit->Attach(nullptr);
  dm->Receive().SetViews(nullptr);
  dm->SetTradingDataViews(nullptr);
  main.reset();
  EXPECT_EQ(kit->ListWindow(ListKind::Orders), nullptr);
  EXPECT_TRUE(plat::FileExists(ordersLayout)) << ordersLayout;
  EXPECT_TRUE(plat::FileExists(positionsLayout)) << positionsLayout;
}

TEST_F(MainWindowSim, GeneralTicketOpensAndSends) {
  EXPECT_TRUE(main->ActionEnabled("actGroupDown"));
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isVisible());
  // The lists reach it through their port.
  GeneralTicketPort* port = kit->ShowGeneralTicket();
  ASSERT_NE(port, nullptr);
  GeneralOrder(*port, 0);   // a limit order of one contract
  EXPECT_EQ(port->Volume(), 1);
  g->btnEnterClick('1');
  ASSERT_TRUE(PumpUntil([&] { return OrdersSent() == 1; }, 15000)) << (boxes.count() ? boxes.last().text : "");
  EXPECT_TRUE(PumpUntil([&] { return OrdersListShows(code); }, 15000));
  g->close();
  plat::ProcessMessages();
  EXPECT_EQ(kit->GeneralTicket(), nullptr);
}

// The general ticket's two locks show a closed padlock and the hint "解锁" while down, an open
// one and "锁定" while up; the match-condition lock takes its list out of reach.
TEST_F(MainWindowSim, GeneralTicketLocksShowTheirState) {
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  const QImage locked = LockGlyph(true), open = LockGlyph(false);
  ASSERT_NE(locked, open);
  auto glyph = [](QToolButton* b) { return b->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
  for (QToolButton* b : {g->sbtnLockOrderType, g->sbtnLockMatchType}) {
    SCOPED_TRACE(b->objectName().toStdString());
    const bool wasDown = b->isChecked();
    for (int press = 0; press < 2; ++press) {
      b->click();
      const bool down = b->isChecked();
      EXPECT_NE(down, press == 0 ? wasDown : !wasDown);
      EXPECT_EQ(glyph(b), down ? locked : open);
      EXPECT_EQ(b->toolTip().toStdString(), down ? "解锁" : "锁定");
      EXPECT_TRUE(b->text().isEmpty()) << "the glyph alone shows the state";
      if (b == g->sbtnLockMatchType) EXPECT_EQ(g->EMatchCondition->isEnabled(), !down);
    }
  }
  g->close();
}

TEST_F(MainWindowSim, CancelBySystemNumberCancelsTheOrder) {
  TicketOrder();
  std::string sysNo, key;
  ASSERT_TRUE(PumpUntil([&] {
    std::lock_guard guard(dm->Receive().DataLock());
    for (TOrderRec* o : dm->Tables().Orders.Values())
      if (!TrimText(o->SysNO.str()).empty()) {
        sysNo = TrimText(o->SysNO.str());
        key = o->Key.str();
      }
    return !sysNo.empty();
  }, 15000));
  // The dialog is answered as the user would: the number typed and "确定".
  bool asked = false;
  auto previous = plat::SetModalFormResponder(nullptr);
  plat::SetModalFormResponder([&](QDialog& form) -> int {
    auto* d = dynamic_cast<TSysNoCancel_Form*>(&form);
    if (!d) return previous(form);
    asked = true;
    d->ESysNo->setText(QString::fromStdString(" " + sysNo + " "));
    d->Button1Click();
    return plat::mrOk;
  });
  kit->ShowCancelBySysNo();
  plat::SetModalFormResponder(previous);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(PumpUntil([&] {
    const auto r = Received();
    return std::count(r.begin(), r.end(), 0x22010u) == 1;
  }, 15000));
  EXPECT_TRUE(PumpUntil([&] {
    std::lock_guard guard(dm->Receive().DataLock());
    TOrderRec* o = dm->Tables().Orders.Get(key);
    return o && IsFinalStatus(o->OrderStatus.str());
  }, 15000));
  EXPECT_EQ(server->Violations(), 0);
}

}  // namespace
}  // namespace corvord
