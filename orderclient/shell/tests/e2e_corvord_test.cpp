// Corvord end to end against its simulated back end, from a program folder laid out by the demo
// folder tool as scripts/run --corvord makes it: the login window comes up with the remembered
// account, logs in and initialises, the main window runs; a limit order from the order ticket
// fills and the trading tables take the back end's fill, position and funds; a second order is
// cancelled from the orders window; the main window closes and the record files are whole; a
// second session of the same day starts from the stored stream numbers and takes its quotes
// over UDP.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/data_module.h"
#include "orderclient/share/record_files.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/main_boards.h"
#include "orderclient/shell/main_form.h"
#include "orderclient/shell/main_parts.h"
#include "orderclient/shell/tests/demo_folder_sim.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "orderclient/windows/list_window_kinds.h"
#include "orderclient/windows/order_ticket.h"
#include "orderclient/windows/order_ticket_kit.h"
#include "orderclient/windows/orders_window.h"
#include "orderclient/windows/quote_board_window.h"
#include "orderclient/windows/ticket_links.h"
#include "orderclient/windows/testing/quiet_ticket_host.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/tree_list.h"
#include "sim/corvord/server.h"
#include "sim/corvord/upgrade_server.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

// The main window's side of the orders window while the window stands beside it.
struct OrdersHost : ListHost {
  TFatherForm* current = nullptr;
  std::string state;
  TFatherForm* CurrentListForm() override { return current; }
  void SetDictColumns(plat::TreeList&) override {}
  void CopyGridStyle(plat::TreeList&) override {}
  void ShowOrdersWindow() override {}
  void ShowWorkingOrdersWindow() override {}
  void ShowStateInfo(const std::string& text) override { state = text; }
  OrderTicketPort* OrderTicket() override { return nullptr; }
  GeneralTicketPort* ShowGeneralTicket() override { return nullptr; }
  void ShowCancelBySysNo() override {}
  std::optional<QueryChoice> AskQuery(bool) override { return std::nullopt; }
  void Inform(const std::string&) override {}
  bool ExportGrid(const plat::TreeList&, bool, const std::string&) override { return false; }
  bool CtrlDown() override { return false; }
  bool MainVisible() override { return true; }
  void ShowColumnHeads(plat::TreeList&) override {}
  void SetDownPanelVisible(bool) override {}
  TFatherForm* DoubleListWindow(int, bool) override { return nullptr; }
  void DockBesideWorkingOrders(TFatherForm*, int) override {}
  int MainClientWidth() override { return 0; }
  void ListWindowClosed(TFatherForm*) override {}
};

class CorvordEndToEnd : public testing::DemoFolderSim {
 protected:
  // Yesterday's long position of the demo account.
  void PrepareServer() override {
    sim::corvord::Position p;
    p.account = kAccount;
    p.exchange = copper.exchange;
    p.commodity = copper.code;
    p.vol = 2;
    p.avg_price = copper.base - 10 * copper.tick;
    server->WithDesk([&](sim::corvord::Desk& d) { d.AddPosition(p); });
  }
  // The login window as the folder fills it, the quote source chosen, then the initialisation.
  void LogInAndInitialise(const char* quoteSource = nullptr) {
    {
      TUserLogin_Form login(*engine);
      auto shown = wiring->Show(login);
      EXPECT_EQ(login.edUser->text().toStdString(), kAccount);
      EXPECT_EQ(login.edPsw->text().toStdString(), kPassword) << "the remembered password reads back";
      EXPECT_EQ(login.cbxTrade->currentText().toStdString(), "模拟交易");
      if (quoteSource) {
        const int i = login.cbxMarket->findText(QString::fromUtf8(quoteSource));
        ASSERT_GE(i, 0) << quoteSource;
        login.cbxMarket->setCurrentIndex(i);
      } else {
        EXPECT_EQ(login.cbxMarket->currentText().toStdString(), "模拟行情");
      }
      login.btnLoginClick();
      ASSERT_TRUE(PumpUntil([&] { return login.result() == QDialog::Accepted; }, 15000)) << login.StatusText();
    }
    TInitData_Form init(*engine);
    auto shown = wiring->Show(init);
    PumpUntil([&] { return engine->Initialised() || !init.Waiting(); }, 15000);
    ASSERT_TRUE(engine->Initialised()) << init.MemoText();
  }
  std::int32_t HeldLots(char direct) {
    std::int32_t lots = 0;
    for (const TOrderRec* p : dm->Tables().Positions.Values())
      if (p->Commodity.str() == copper.code && p->Direct == direct) lots += p->CVol;
    return lots;
  }
  void PlaceBuy(TDownOrder_Form& ticket, double price) {
    ticket.ECode->setText(QString::fromStdString(copper.code));
    ticket.CodeExit();
    ticket.SetDirect("1");
    ticket.SetOffset("1");
    ticket.EVol->setText("1");
    ticket.EPrice->setText(QString::fromStdString(DataModuleTicketEngine(*dm).FormatPrice(copper.code, price, "UnUses")));
    ticket.btnEnterClick("btnEnter");
  }
};

TEST_F(CorvordEndToEnd, TradesFromTheTicketCancelsFromTheOrdersListAndRestartsOverUdp) {
  StartSession();
  LogInAndInitialise();
  EXPECT_EQ(HeldLots('1'), 2) << "yesterday's position came with the initialisation";
  TdmMainEngine mainEngine(*dm, *engine, [this] { return wiring->AutoEngines() != nullptr; });
  int exitCode = -1;
  {
    TfrmMain main(mainEngine, {}, [&](int code) { exitCode = code; });
    dm->SetTradingDataViews(&main);
    main.show();
    plat::ProcessMessages();
    EXPECT_EQ(main.stInfor->text().toStdString(), "交易主机正常，行情主机正常");
    // Quotes move over the quote link.
    ASSERT_NE(dm->SubscribeSingleQuote(copper.code), nullptr);
    const double stepped = server->GetMarket().QuoteOf(copper.code).last + 2 * copper.tick;
    server->MoveMarket(copper.code, stepped);
    EXPECT_TRUE(PumpUntil([&] { return dm->GetSingleQuote(copper.code)->LastPrice == stepped; }, 15000))
        << dm->GetSingleQuote(copper.code)->LastPrice;

    // A limit order at the counter price fills whole: the fill, the position and the funds
    // come from the back end.
    OrderTicketKit kit(*dm);
    testing::QuietTicketHost ticketHost;
    std::unique_ptr<TDownOrder_Form> ticket(kit.CreateTicket(ticketHost, nullptr));
    const sim::corvord::Quote q = server->GetMarket().QuoteOf(copper.code);
    const double fee = [&] {
      const TMoney* m = dm->Tables().Funds.Get(kAccount);
      return m ? m->Fee : -1;
    }();
    ASSERT_GE(fee, 0);
    PlaceBuy(*ticket, q.ask[0]);
    ASSERT_TRUE(PumpUntil([&] { return dm->Tables().Fills.Count() == 1; }, 15000)) << boxes.count();
    ASSERT_TRUE(PumpUntil([&] { return HeldLots('1') == 3; }, 15000)) << [&] {
      std::string t;
      for (const TOrderRec* p : dm->Tables().Positions.Values())
        t += p->Commodity.str() + " " + p->Direct + " " + std::to_string(p->CVol) + "; ";
      return t;
    }();
    ASSERT_TRUE(PumpUntil([&] { return dm->Tables().Funds.Get(kAccount)->Fee > fee; }, 15000));
    EXPECT_DOUBLE_EQ(dm->Tables().Funds.Get(kAccount)->Fee, fee + copper.fee_per_lot);
    {
      const TOrderRec* fill = dm->Tables().Fills.Values().front();
      EXPECT_EQ(fill->Commodity.str(), copper.code);
      EXPECT_EQ(fill->CVol, 1);
      EXPECT_DOUBLE_EQ(fill->CPrice, q.ask[0]);
    }

    // A second order well under the market waits, and the orders window cancels it.
    const double low = q.bid[0] - 20 * copper.tick;
    PlaceBuy(*ticket, low);
    ASSERT_TRUE(PumpUntil([&] { return OrderAt(low) != nullptr; }, 15000));
    DataModuleListEngine listEngine(*dm);
    OrdersHost listHost;
    TDownList_Form orders(listEngine, listHost);
    listHost.current = &orders;
    orders.RefreshData();
    plat::TreeList& grid = orders.dxTreeList();
    int row = -1;
    const int sysNo = grid.ColumnByName("dxSysNo");
    ASSERT_GE(sysNo, 0);
    for (int r = 0; r < grid.RowCount(); ++r)
      if (grid.Cell(r, sysNo) == OrderAt(low)->SysNO.str()) row = r;
    ASSERT_GE(row, 0) << "the waiting order is listed";
    grid.SetFocusedRow(row);
    grid.SelectRow(row, true);
    orders.Action(OrderAction::Cancel);
    ASSERT_TRUE(PumpUntil([&] { return OrderAt(low)->OrderStatus.str() == "5"; }, 15000))
        << OrderAt(low)->OrderStatus.str();
    EXPECT_EQ(dm->Tables().Fills.Count(), 1);

    boxes.Answer(plat::IDOK);
    EXPECT_TRUE(main.close());
    dm->SetTradingDataViews(nullptr);
  }
  EXPECT_EQ(exitCode, 0);
  const std::string tradeHost = dm->TradeHost();
  const LoginValues login = dm->LoginReply();
  const std::string data = engine->DataFolder();
  const std::int32_t lastOrder = dm->StreamNo().GetLastNo(0), lastFill = dm->StreamNo().GetLastNo(1);
  EXPECT_GT(lastOrder, 0);
  EXPECT_GT(lastFill, 0);
  EndSession();
  for (const char* name : {"Orders.db", "Contracts.db", "Covers.db"}) {
    const std::string path = data + kAccount + name;
    ASSERT_TRUE(plat::FileExists(path)) << path;
    TRecordFile file(path, TRecordFile::Mode::Read);
    file.SetHeaderField(kHdrRecordSize, kOrderRecSize);
    EXPECT_EQ(file.Check(tradeHost, login.exchangeDate, login.fundDate), kCheckMatches) << name;
  }
  {
    TRecordFile orders(data + kAccount + "Orders.db", TRecordFile::Mode::Read);
    orders.SetHeaderField(kHdrRecordSize, kOrderRecSize);
    EXPECT_EQ(orders.RecordCount(), 2);
  }

  // The same day again, quotes over UDP: the stored orders and fills come back, the stream
  // queries ask only for what came after them, and the board's quotes arrive by datagram.
  const std::size_t askedBefore = server->Received().size();
  StartSession();
  LogInAndInitialise("使用UDP行情");
  EXPECT_EQ(dm->Tables().Orders.Count(), 2);
  EXPECT_EQ(dm->Tables().Fills.Count(), 1);
  EXPECT_EQ(dm->StreamNo().GetInitNo(0), lastOrder);
  EXPECT_EQ(dm->StreamNo().GetInitNo(1), lastFill);
  EXPECT_GT(server->Received().size(), askedBefore);
  ASSERT_TRUE(wiring->Udp().Listening());
  server->SetUdpTarget(wiring->Udp().Port());
  RecSingleQuote* quote = dm->SubscribeSingleQuote(copper.code);
  ASSERT_NE(quote, nullptr);
  const double moved = server->GetMarket().QuoteOf(copper.code).last + 3 * copper.tick;
  server->MoveMarket(copper.code, moved);
  server->SendUdpRecords(copper.code);
  EXPECT_TRUE(PumpUntil([&] { return dm->GetSingleQuote(copper.code)->LastPrice == moved; }, 15000))
      << dm->GetSingleQuote(copper.code)->LastPrice;
  EXPECT_EQ(server->Violations(), 0);
}

// The futures board of the main window shows the contract's quote as the datagrams move it.
TEST_F(CorvordEndToEnd, QuoteBoardShowsUdpQuotes) {
  StartSession();
  LogInAndInitialise("使用UDP行情");
  ASSERT_TRUE(plat::WriteFileAtomic(engine->DataFolder() + "ShowCommodity.dat", copper.code + "\r\n"));
  TdmMainEngine mainEngine(*dm, *engine);
  MainWindowKit kit(*dm, *wiring);
  MainBoards boards(*dm, *wiring, kit);
  MainWindowParts parts = kit.Parts();
  boards.AddTo(parts);
  TfrmMain main(mainEngine, std::move(parts), [](int) {});
  kit.Attach(&main);
  boards.Attach(&main);
  main.show();
  plat::ProcessMessages();
  TMarketPrice_Form* board = boards.FuturesBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->Grid().RowCount(), 1);
  ASSERT_TRUE(wiring->Udp().Listening());
  server->SetUdpTarget(wiring->Udp().Port());
  ASSERT_NE(dm->SubscribeSingleQuote(copper.code), nullptr);
  const double moved = server->GetMarket().QuoteOf(copper.code).last + 3 * copper.tick;
  server->MoveMarket(copper.code, moved);
  server->SendUdpRecords(copper.code);
  const int last = board->Grid().ColumnByName("dxLastPrice");
  const std::string shown = DataModuleTicketEngine(*dm).FormatPrice(copper.code, moved, "UnUses");
  EXPECT_TRUE(PumpUntil([&] { return board->Grid().Cell(0, last) == shown; }, 15000))
      << board->Grid().Cell(0, last) << " " << shown;
  boards.Attach(nullptr);
  kit.Attach(nullptr);
  main.hide();
}

}  // namespace
}  // namespace corvord
