// The main window over the simulated server while its links misbehave, each fault scripted at the
// server: the quote host restarting alone, an answer in a frame of the wrong length, a late push
// of an order's earlier state, an answer that never comes, a conditional market order from the
// ticket, the server's Chinese feedback texts on their way to the screen, an answer whose
// frame never ends, and a server that comes back with another certificate.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <string>

#include "orderclient/shell/tests/main_window_sim.h"
#include "orderclient/windows/message_window.h"
#include "orderclient/windows/order_ticket.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;
using sim::corvord::LinkKind;

class LinkFaultsSim : public testing::MainWindowSim {
 protected:
  std::string StateLine() { return main->stInfor->text().toStdString(); }
  // The orders list's cell of the order with the number.
  std::string OrderCell(const std::string& orderNo, const char* column) {
    TDownList_Form* list = OrdersList();
    if (!list) return {};
    plat::TreeList& grid = list->dxTreeList();
    const int no = grid.ColumnByName("dxOrderNo");
    for (int r = 0; r < grid.RowCount(); ++r)
      if (grid.Cell(r, no) == orderNo) return grid.Cell(r, grid.ColumnByName(column));
    return {};
  }
  std::size_t DeskOrders() {
    std::size_t n = 0;
    server->WithDesk([&](sim::corvord::Desk& d) { n = d.Orders().size(); });
    return n;
  }
  std::string LastOrderNo() {
    std::string no;
    server->WithDesk([&](sim::corvord::Desk& d) {
      if (!d.Orders().empty()) no = d.Orders().back().order_no;
    });
    return no;
  }
  // Sends one order from the ticket; the number the server gave it once it took it.
  std::string PlaceOrder() {
    const std::size_t before = DeskOrders();
    TicketOrder();
    if (!PumpUntil([&] { return DeskOrders() > before; }, 10000)) return {};
    return LastOrderNo();
  }
  // Places one order and waits for the server's answer in the orders list.
  std::string PlaceAndSee() {
    const std::string no = PlaceOrder();
    // Past 新单 (1): the row shows first with the ticket's own echo, then with the server's state.
    PumpUntil([&] {
      if (no.empty()) return false;
      const std::string status = OrderCell(no, "dxOrderStatus");
      return !status.empty() && status != "1";
    }, 15000);
    return no;
  }
  void CancelFirstRow() {
    plat::TreeList& grid = OrdersList()->dxTreeList();
    grid.SetFocusedRow(0);
    grid.SelectRow(0);
    OrdersList()->Action(OrderAction::Cancel);
  }
  void SetIni(const char* section, const char* key, const char* value) {
    plat::IniWriteString(dm->ConfigFile(), section, key, value);
  }
  // The quote link started the way the login window starts it, watching the ticket's contract.
  void ConnectQuotes() {
    dm->QuoteFeed().SingleList() = {code};   // the board's contract
    dm->RebuildWatchedList();
    dm->SetQuotesWanted(true, false);
    dm->CreateLink("127.0.0.1", server->QuotePort(), kLinkQuote, "", 0, 0, "", "");
    const int before = server->LoginsAccepted();
    dm->StartConnect(kConnectQuote);
    ASSERT_TRUE(PumpUntil([&] { return dm->QuoteUp() && server->LoginsAccepted() > before; }, 10000));
  }
  // The server moves the contract; true once the terminal's quote shows the price.
  bool QuoteReaches(double price) {
    server->MoveMarket(code, price);
    const double last = server->GetMarket().QuoteOf(code).last;
    return PumpUntil([&] {
      const RecSingleQuote* q = dm->GetSingleQuote(code);
      return q && std::fabs(q->LastPrice - last) < 1e-6;
    }, 5000);
  }
  // Rows of 系统提示 that hold the text.
  int ReturnMessagesWith(const std::string& text) {
    if (!main->Execute("actShowInfor")) return -1;
    auto* notes = static_cast<TReturnMsgHint_Form*>(kit->ListWindow(ListKind::ReturnMessages));
    if (!notes) return -1;
    plat::TreeList& rows = notes->dxTreeList();
    const int c = rows.ColumnByName("dxEcho");
    int n = 0;
    for (int r = 0; r < rows.RowCount(); ++r) n += rows.Cell(r, c).find(text) != std::string::npos;
    return n;
  }
  // One tick of the reconnect timer, waited out.
  void ReconnectTick() {
    dm->Timer1Timer();
    ASSERT_TRUE(PumpUntil([&] { return !dm->Connecting(kConnectTrade); }, 15000));
    plat::testing::PumpFor(200);   // what the connect handed to the main thread
  }
  double Tick() {
    for (const sim::corvord::Contract& c : server->GetMarket().Contracts())
      if (c.code == code) return c.tick;
    return 1;
  }
  double Limit(bool up) {
    const sim::corvord::Quote q = server->GetMarket().QuoteOf(code);
    return up ? q.limit_up : q.limit_down;
  }
};

// The quote host restarts while the trade link stays: the board gets its quotes again once the
// new link has logged in, and a board without quotes while the market is open says so.
TEST_F(LinkFaultsSim, QuoteHostRestartAloneBringsTheQuotesBack) {
  SetIni("系统设置", "行情超时秒数", "1");
  ConnectQuotes();
  ASSERT_TRUE(QuoteReaches(Limit(false) + Tick()));
  const int logins = server->LoginsAccepted();
  server->DropLinks(LinkKind::Quote);
  ASSERT_TRUE(PumpUntil([&] { return !dm->QuoteUp(); }, 5000));
  EXPECT_TRUE(dm->TradeUp());
  dm->Timer1Timer();   // the reconnect timer's tick
  ASSERT_TRUE(PumpUntil([&] { return dm->QuoteUp() && server->LoginsAccepted() > logins; }, 10000));
  EXPECT_TRUE(QuoteReaches(Limit(false) + 2 * Tick())) << "the board stayed frozen";
  // No quote for a second while the exchanges trade.
  EXPECT_TRUE(PumpUntil([&] { return StateLine().find("没有行情") != std::string::npos; }, 5000)) << StateLine();
  ASSERT_TRUE(QuoteReaches(Limit(false) + 3 * Tick()));
  EXPECT_TRUE(PumpUntil([&] { return StateLine() == "行情主机行情恢复"; }, 5000)) << StateLine();
}

// An answer whose frame length is off, too short or too long: the trade link goes and comes
// back, and the order the server took shows.
TEST_F(LinkFaultsSim, FrameOfTheWrongLengthDropsTheTradeLinkAndTheOrderStillShows) {
  for (int delta : {-3, 40}) {
    SCOPED_TRACE(delta);
    server->SetBadAnswerLength(LinkKind::Trade, delta);
    const std::string no = PlaceOrder();
    ASSERT_FALSE(no.empty());
    ASSERT_TRUE(PumpUntil([&] { return !dm->TradeUp(); }, 10000)) << "the link stayed up after a broken frame";
    dm->Timer1Timer();   // the reconnect timer's tick
    ASSERT_TRUE(PumpUntil([&] { return dm->TradeUp(); }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return OrderCell(no, "dxOrderStatus") == "2"; }, 10000));
    // Further answers arrive as usual.
    const std::string next = PlaceAndSee();
    EXPECT_EQ(OrderCell(next, "dxOrderStatus"), "2");
  }
}

class StuckFrameSim : public LinkFaultsSim {
 protected:
  StuckFrameSim() { timerIntervalMs = 1000; }   // the links' timer checks the waiting frame
};

// The server cuts the order's answer short and then only beats: the trade link gives up waiting
// for the frame's rest, the status bar says the trade link broke, and once it is back the
// orders, fills, positions and funds are asked for again and the order shows.
TEST_F(StuckFrameSim, AnswerCutShortDropsTheTradeLinkAndItComesBackWithTheTradingData) {
  server->CutNextAnswer(LinkKind::Trade, 1000);
  const std::string no = PlaceOrder();
  ASSERT_FALSE(no.empty());
  ASSERT_TRUE(PumpUntil([&] { return !dm->TradeUp(); }, 40000)) << "the link waited for ever";
  EXPECT_TRUE(PumpUntil([&] { return StateLine().rfind("交易断开，", 0) == 0; }, 5000)) << StateLine();
  const std::size_t seen = Received().size();
  dm->Timer1Timer();   // the reconnect timer's tick
  ASSERT_TRUE(PumpUntil([&] { return dm->TradeUp(); }, 10000));
  for (std::uint32_t query : {0x20011u, 0x20020u, 0x20023u, 0x10021u}) {
    EXPECT_TRUE(PumpUntil([&] {
      const auto r = Received();
      return std::find(r.begin() + static_cast<std::ptrdiff_t>(std::min(seen, r.size())), r.end(), query) != r.end();
    }, 10000)) << std::hex << query;
  }
  EXPECT_TRUE(PumpUntil([&] { return OrderCell(no, "dxOrderStatus") == "2"; }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return StateLine().rfind("交易断开", 0) != 0; }, 5000)) << StateLine();
  // Further answers arrive as usual.
  EXPECT_EQ(OrderCell(PlaceAndSee(), "dxOrderStatus"), "2");
}

// The trade server comes back with a certificate other than the pinned one: the state line and
// 系统提示 say so once per outage, naming where the pin is kept, however often the reconnect
// timer tries again; nothing logs in until the pinned certificate is back.
TEST_F(LinkFaultsSim, ServerWithAnotherCertificateIsRefusedAndSaidOnce) {
  const std::string refused = "交易主机的证书与保存的证书不符，已拒绝连接";
  for (int outage = 1; outage <= 2; ++outage) {
    SCOPED_TRACE(outage);
    const int logins = server->LoginsAccepted();
    server->UseOtherCertificate(true);
    server->DropLinks(LinkKind::Trade);
    ASSERT_TRUE(PumpUntil([&] { return !dm->TradeUp(); }, 10000));
    for (int attempt = 0; attempt < 3; ++attempt) {
      ReconnectTick();
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_EQ(StateLine().rfind(refused, 0), 0u) << attempt << ": " << StateLine();
      EXPECT_NE(StateLine().find("Comm.ini的[ClientSocket] ServerCertSHA256"), std::string::npos) << StateLine();
    }
    EXPECT_EQ(ReturnMessagesWith(refused), outage) << "said once per outage, not at every retry";
    EXPECT_FALSE(dm->TradeUp());
    EXPECT_EQ(server->LoginsAccepted(), logins);
    server->UseOtherCertificate(false);
    ReconnectTick();
    ASSERT_TRUE(PumpUntil([&] { return dm->TradeUp() && server->LoginsAccepted() > logins; }, 10000));
  }
}

// A late push of the order's earlier state (older stream number, 已排队) after its cancel.
TEST_F(LinkFaultsSim, StalePushLeavesACancelledOrderCancelled) {
  const std::string no = PlaceAndSee();
  ASSERT_EQ(OrderCell(no, "dxOrderStatus"), "2");
  CancelFirstRow();
  ASSERT_TRUE(PumpUntil([&] { return OrderCell(no, "dxOrderStatus") == "5"; }, 10000));
  ASSERT_TRUE(server->PushStaleOrder(no, 2));
  // A later order's answer comes behind the stale push.
  PlaceAndSee();
  EXPECT_EQ(OrderCell(no, "dxOrderStatus"), "5");
  EXPECT_EQ(std::string(dm->Tables().Orders.Get(no)->OrderStatus.view()), "5");
}

// The order stream in doubt: an order the server pushed but never issued, or answers lost on the
// way (the next order's numbers then skip theirs). After the trade link comes back the whole
// day's orders are asked for again: the false order goes, the lost one shows.
TEST_F(LinkFaultsSim, ReconnectAfterADoubtfulOrderStreamAsksForTheWholeDay) {
  const std::string ghost = "G0000001";
  for (bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "answers lost" : "order never issued");
    std::string missing;
    if (lost) {
      server->DropAnswers(0x22001);
      missing = PlaceOrder();
      ASSERT_FALSE(missing.empty());
    }
    const std::string seen = PlaceAndSee();
    ASSERT_EQ(OrderCell(seen, "dxOrderStatus"), "2");
    if (!lost) {
      ASSERT_TRUE(server->PushUnissuedOrder(seen, ghost, 2));
      ASSERT_TRUE(PumpUntil([&] { return OrderCell(ghost, "dxOrderStatus") == "2"; }, 10000));
    } else {
      EXPECT_EQ(OrderCell(missing, "dxOrderStatus"), "");
    }
    server->DropLinks(LinkKind::Trade);
    ASSERT_TRUE(PumpUntil([&] { return !dm->TradeUp(); }, 10000));
    dm->Timer1Timer();   // the reconnect timer's tick
    ASSERT_TRUE(PumpUntil([&] { return dm->TradeUp(); }, 10000));
    if (lost) EXPECT_TRUE(PumpUntil([&] { return OrderCell(missing, "dxOrderStatus") == "2"; }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return OrderCell(seen, "dxOrderStatus") == "2"; }, 10000));
    EXPECT_TRUE(PumpUntil([&] { return OrderCell(ghost, "dxOrderStatus").empty(); }, 10000));
    EXPECT_EQ(dm->Tables().Orders.Get(ghost), nullptr);
  }
}

// The server takes the order but its answer never comes: after the time-out the ticket and the
// state line say so and the orders are asked for, which shows the order.
TEST_F(LinkFaultsSim, OrderWithoutAnAnswerIsReportedAndQueried) {
  SetIni("下单设置", "委托应答超时秒数", "1");
  server->DropAnswers(0x22001);
  const auto before = Received();
  const std::size_t queries = std::count(before.begin(), before.end(), 0x20011u);
  const std::string no = PlaceOrder();
  ASSERT_FALSE(no.empty());
  const std::string unknown = "委托1秒没有应答，委托结果未知，正在查询委托";
  EXPECT_TRUE(PumpUntil([&] { return StateLine() == unknown; }, 5000)) << StateLine();
  EXPECT_TRUE(PumpUntil([&] { return kit->Ticket()->EHint->text().toStdString() == unknown; }, 5000));
  EXPECT_TRUE(PumpUntil([&] {
    const auto r = Received();
    return static_cast<std::size_t>(std::count(r.begin(), r.end(), 0x20011u)) > queries;
  }, 5000));
  EXPECT_TRUE(PumpUntil([&] { return OrderCell(no, "dxOrderStatus") == "2"; }, 10000));
  EXPECT_EQ(dm->UnansweredOrders(), 0u);
}

// 条件 ticked with price 0 (at market) and a trigger: the request carries its trigger and the
// server keeps the conditional order.
TEST_F(LinkFaultsSim, ConditionalMarketOrderFromTheTicketCarriesItsTrigger) {
  for (const sim::corvord::Contract& c : server->GetMarket().Contracts())
    if (c.exchange == '1' || c.exchange == '2') {
      code = c.code;
      break;
    }
  TDownOrder_Form* t = kit->Ticket();
  t->cbxIf->setChecked(true);
  t->cbxIfClick();
  t->ledTriggerPrice->setText(QString::number(Limit(true)));
  t->SetTriggerMode('1');
  TicketOrder("0");
  ASSERT_TRUE(PumpUntil([&] {
    const auto r = Received();
    return std::count(r.begin(), r.end(), 0x22002u) == 1;
  }, 10000));
  sim::corvord::Order placed;
  ASSERT_TRUE(PumpUntil([&] {
    bool found = false;
    server->WithDesk([&](sim::corvord::Desk& d) {
      if (!d.Orders().empty()) {
        placed = d.Orders().back();
        found = true;
      }
    });
    return found;
  }, 10000)) << "the server refused the order: " << t->EHint->text().toStdString();
  EXPECT_EQ(placed.commit_mode, '4');
  EXPECT_EQ(placed.trigger_mode, '1');
  EXPECT_EQ(placed.trigger_condition, '1');   // a buy triggers at or above
  EXPECT_DOUBLE_EQ(placed.trigger_price, Limit(true));
}

// The server's feedback texts and refusals reach the state line, the orders list and the ticket
// in Chinese, each converted from GBK once.
TEST_F(LinkFaultsSim, ServerFeedbackTextsShowInChinese) {
  const std::string no = PlaceAndSee();
  EXPECT_TRUE(PumpUntil([&] { return StateLine() == "已排队"; }, 5000)) << StateLine();
  EXPECT_EQ(OrderCell(no, "dxOrderEcho"), "已排队");
  CancelFirstRow();
  EXPECT_TRUE(PumpUntil([&] { return StateLine() == "已撤单"; }, 10000)) << StateLine();
  EXPECT_EQ(OrderCell(no, "dxOrderEcho"), "已撤单");
  // A refusal: a price above the limit.
  char above[32];
  std::snprintf(above, sizeof above, "%.2f", Limit(true) * 2);
  TicketOrder(above);
  EXPECT_TRUE(PumpUntil([&] { return kit->Ticket()->EHint->text().toStdString() == "委托价格超出涨跌停板"; }, 10000))
      << kit->Ticket()->EHint->text().toStdString();
}

}  // namespace
}  // namespace corvord
