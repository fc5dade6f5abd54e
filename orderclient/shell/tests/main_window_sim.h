// The program's main window with its kit of tickets and list windows over the real data module,
// logged in as the personal account against the simulated trade server, with a contract and a
// price inside its limits to order at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/tests/shell_sim_fixture.h"
#include "orderclient/windows/orders_window.h"

namespace corvord::testing {

class MainWindowSim : public ShellSim {
 protected:
  void SetUp() override {
    ShellSim::SetUp();
    if (HasFatalFailure()) return;
    LogIn(login.account, login.password, login.userType);
    if (HasFatalFailure()) return;
    Initialise();
    mainEngine = std::make_unique<TdmMainEngine>(*dm, *engine, [this] { return wiring->AutoEngines() != nullptr; });
    kit = std::make_unique<MainWindowKit>(*dm, *wiring);
    main = std::make_unique<TfrmMain>(*mainEngine, kit->Parts(), [](int) {});
    kit->Attach(main.get());
    wiring->ShellEvents().SetMainStateLine([this](const std::string& text) { main->ShowStateInfo(text); });
    wiring->Targets().SetNewMessagesCheck([this] { main->CheckNewMessages(); });
    dm->SetTradingDataViews(main.get());
    views = std::make_unique<MainTradeViews>(*main, &kit->ListViews());
    dm->Receive().SetViews(views.get());
    main->show();
    plat::ProcessMessages();
    // A contract of the server's with a price inside its limits.
    const auto& contracts = server->GetMarket().Contracts();
    ASSERT_FALSE(contracts.empty());
    code = contracts.front().code;
    const sim::corvord::Quote q = server->GetMarket().QuoteOf(code);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", (q.limit_up + q.limit_down) / 2);
    price = text;
  }
  void TearDown() override {
    if (wiring) wiring->Targets().SetNewMessagesCheck({});
    if (main) {
      dm->Receive().SetViews(nullptr);
      dm->SetTradingDataViews(nullptr);
      wiring->ShellEvents().SetMainStateLine({});
      kit->Attach(nullptr);
      main->hide();
      main.reset();
    }
    views.reset();
    kit.reset();
    mainEngine.reset();
    ShellSim::TearDown();
  }
  std::size_t OrdersSent() {
    const auto r = Received();
    return std::count(r.begin(), r.end(), 0x22001u);
  }
  TDownList_Form* OrdersList() { return static_cast<TDownList_Form*>(kit->ListWindow(ListKind::Orders)); }
  bool OrdersListShows(const std::string& contract) {
    TDownList_Form* list = OrdersList();
    if (!list) return false;
    plat::TreeList& grid = list->dxTreeList();
    const int c = grid.ColumnByName("dxCommodity");
    for (int r = 0; r < grid.RowCount(); ++r)
      if (grid.Cell(r, c) == contract) return true;
    return false;
  }
  // Types and sends one buy-open order of `lots` into the order ticket, at `at` or the middle price.
  void TicketOrder(const std::string& at = {}, int lots = 1) {
    TDownOrder_Form* t = kit->Ticket();
    ASSERT_NE(t, nullptr);
    t->SetDirect("1");
    t->ECode->setText(QString::fromStdString(code));
    t->CodeExit();
    t->EVol->setText(QString::number(lots));
    t->EPrice->setText(QString::fromStdString(at.empty() ? price : at));
    t->SetOffset("1");
    t->btnEnterClick("btnEnter");
  }

  // Fills the general ticket through its port: one buy-open lot of the fixture's contract at its
  // price, of the order kind given (0 limit, 3 stop with a stop price above 0).
  void GeneralOrder(GeneralTicketPort& port, int kind, double stop = 0) {
    port.SetOrderType(kind, stop);
    port.OrderTypeChanged();
    port.SetDirect('1');
    port.SetOffset('1');
    port.SetLeg1(code);
    port.SetPrice(price);
    port.SetVolume("1");
  }

  // Who logs in: the personal account unless a fixture sets another before SetUp.
  struct Login {
    const char* account;
    const char* password;
    int userType;
  } login{"80001", "888888", 0};
  std::unique_ptr<TdmMainEngine> mainEngine;
  std::unique_ptr<MainWindowKit> kit;
  std::unique_ptr<TfrmMain> main;
  std::unique_ptr<MainTradeViews> views;
  std::string code, price;
};

}  // namespace corvord::testing
