// The program's main window with its tickets and list windows over the real data module
// against the simulated trade server: orders typed into either ticket reach the server, their
// replies reach the orders list, every list tab opens its window and a cancel by system number
// cancels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <cstdio>

#include "orderclient/share/dictionaries.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/cancel_by_number.h"
#include "orderclient/windows/general_ticket.h"
#include "orderclient/windows/auto_engines.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/spread_setup.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/shell_open.h"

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

// The engine's closable-volume line in the general ticket's memo waits under the key letters of
// the direction and offset fields and comes back when the user leaves them, once.
TEST_F(MainWindowSim, GeneralTicketHintWaitsUnderTheKeyLetters) {
  ASSERT_TRUE(main->Execute("actGroupDown"));
  TCmbDownOrder_Form* g = kit->GeneralTicket();
  ASSERT_NE(g, nullptr);
  g->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return g->isActiveWindow(); }, 10000));
  auto memo = [&] { return g->EHint->toPlainText().toStdString(); };
  const auto& contracts = server->GetMarket().Contracts();
  ASSERT_GE(contracts.size(), 2u);
  dm->OrderWork().GetCmbCanCloseVol('1', "80001", true, code, contracts[1].code);
  const std::string line = "总持仓:0 挂单:0 可平:0";
  ASSERT_EQ(memo(), line);
  ASSERT_TRUE(g->FocusInput(g->EBs));
  ASSERT_TRUE(PumpUntil([&] { return g->EBs->hasFocus(); }, 10000));
  EXPECT_EQ(memo(), "B-买进\nS-卖出");
  ASSERT_TRUE(g->FocusInput(g->EOl));
  ASSERT_TRUE(PumpUntil([&] { return g->EOl->hasFocus(); }, 10000));
  EXPECT_EQ(memo(), "1-开仓\n2-平今\n3-平仓");
  ASSERT_TRUE(g->FocusInput(g->EPrice));
  ASSERT_TRUE(PumpUntil([&] { return g->EPrice->hasFocus(); }, 10000));
  EXPECT_EQ(memo(), line) << "the waiting line is back";
  // Once another hint has replaced it, nothing waits: the next visit leaves an empty memo.
  ASSERT_TRUE(g->FocusInput(g->EOrderType));
  ASSERT_TRUE(PumpUntil([&] { return memo().rfind("1-限价", 0) == 0; }, 10000)) << memo();
  ASSERT_TRUE(g->FocusInput(g->EBs));
  ASSERT_TRUE(g->FocusInput(g->EPrice));
  ASSERT_TRUE(PumpUntil([&] { return g->EPrice->hasFocus(); }, 10000));
  EXPECT_EQ(memo(), "");
  g->close();
}

// The help hook: the Help key anywhere in the program opens [Exterior] HelpPath when the file is
// there and nothing when it is not; "系统帮助" alike.
TEST_F(MainWindowSim, HelpKeyOpensTheHelpFileOnlyWhenItExists) {
  std::vector<std::string> opened;
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  dir.Write("help.chm", "help");
  const std::string relative =
      std::filesystem::relative(std::filesystem::path(dir / "help.chm"), std::filesystem::path(plat::ProgramDir())).string();
  plat::IniWriteString(dm->ConfigFile(), "Exterior", "HelpPath", relative);
  main->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return main->isActiveWindow(); }, 10000));
  auto pressHelp = [&](QWidget* to) {
    QKeyEvent help(QEvent::KeyPress, Qt::Key_Help, Qt::NoModifier);
    return QApplication::sendEvent(to, &help);
  };
  pressHelp(kit->Ticket()->ECode);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("help.chm"), std::string::npos) << opened[0];
  std::filesystem::remove(dir / "help.chm");
  pressHelp(main.get());
  main->Execute("actHelp");
  EXPECT_EQ(opened.size(), 1u) << "no help file, no help";
  plat::testhooks::SetDesktopOpener({});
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

// "本地套利设置" from the main window: its ratio grid has the orders list's look, the code cells
// open no editor, a ratio cell takes a number up to 100000 in a spin box, and what is typed
// there reaches the spread engine with "确定". The second offset shares the first row.
TEST_F(MainWindowSim, SpreadSetupTakesTheListStyleAndEditsOnlyTheRatios) {
  ASSERT_NE(OrdersList(), nullptr);
  plat::TreeList& orders = OrdersList()->dxTreeList();
  orders.SetColor(0x204060);
  orders.SetGridLines(false);
  const auto& contracts = server->GetMarket().Contracts();
  ASSERT_GE(contracts.size(), 2u);
  const std::string code2 = contracts[1].code;
  bool shown = false;
  auto previous = plat::SetModalFormResponder(nullptr);
  plat::SetModalFormResponder([&](QDialog& form) -> int {
    auto* d = dynamic_cast<TfrmAutoSpreadSet*>(&form);
    if (!d) return previous(form);
    shown = true;
    plat::TreeList& grid = *d->dxTreeList;
    EXPECT_EQ(grid.Color(), 0x204060u);
    EXPECT_FALSE(grid.GridLines());
    EXPECT_EQ(d->lbOutDot2->y(), d->lbOutDot1->y());
    EXPECT_EQ(d->sedOutDot2->y(), d->sedOutDot1->y());
    EXPECT_EQ(d->sedOutDot2->x(), d->lbOutDot2->x() + d->lbOutDot2->width() + 2);
    EXPECT_GT(d->lbOutDot2->x(), d->sedOutDot1->x() + d->sedOutDot1->width());
    for (QWidget* w : std::initializer_list<QWidget*>{d->lbBackDot, d->sedBackDot, d->lbSafeDot, d->sedSafeDot,
                                                      d->ckWaitDelFirst})
      EXPECT_FALSE(w->isVisibleTo(d)) << w->objectName().toStdString();
    d->edCode1->setText(QString::fromStdString(code));
    d->edCode2->setText(QString::fromStdString(code2));
    EXPECT_TRUE(d->btnAddClick());
    int row = -1;
    for (int r = 0; r < grid.RowCount(); ++r)
      if (grid.Cell(r, 0) == code && grid.Cell(r, 2) == code2) row = r;
    EXPECT_GE(row, 0);
    if (row < 0) return plat::mrCancel;
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    for (int column : {0, 2}) {
      grid.setCurrentIndex(grid.Model().index(row, column));
      QApplication::sendEvent(&grid, &f2);
      EXPECT_EQ(grid.findChild<QSpinBox*>(), nullptr) << "code column " << column << " opens an editor";
    }
    grid.setCurrentIndex(grid.Model().index(row, 3));
    QApplication::sendEvent(&grid, &f2);
    auto* spin = grid.findChild<QSpinBox*>();
    EXPECT_NE(spin, nullptr);
    if (!spin) return plat::mrCancel;
    EXPECT_EQ(spin->maximum(), 100000);
    EXPECT_EQ(spin->minimum(), 1) << "a ratio of 0 would send no second leg";
    auto type = [&](int key, const char* text) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
      QApplication::sendEvent(spin->focusProxy() ? spin->focusProxy() : spin, &press);
    };
    spin->selectAll();
    type(Qt::Key_X, "x");
    EXPECT_EQ(spin->text(), "1") << "a letter is no ratio";
    spin->selectAll();
    type(Qt::Key_3, "3");
    EXPECT_EQ(spin->text(), "3");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(spin, &enter);
    plat::ProcessMessages();
    EXPECT_EQ(grid.Cell(row, 3), "3");
    d->btnEnter->click();
    return d->result();
  });
  EXPECT_TRUE(main->Execute("actSpreadSet"));
  plat::SetModalFormResponder(previous);
  EXPECT_TRUE(shown);
  ASSERT_NE(wiring->AutoEngines(), nullptr);
  int r1 = 0, r2 = 0;
  EXPECT_TRUE(wiring->AutoEngines()->Spread().GetSpreadParam(code, code2, r1, r2));
  EXPECT_EQ(r1, 1);
  EXPECT_EQ(r2, 3);
}

}  // namespace
}  // namespace corvord
