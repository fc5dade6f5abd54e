// What the session, the timer, the returns and the answers ask of the real main window, over
// the simulated back end: the orders after login (resting ones included), the contract page,
// the lists asked again after a cancel, a general-form order and an older back end's return,
// the profit points of the holdings, and the transfer records of the newer layout.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/query_pages.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/udp_returns.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/socket.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

constexpr int kClient = 10001;

class WindowCallbacks : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  void SetUp() override {
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.last > 0) {
        code = c.code;
        last = c.last;
        tick = c.tick;
        break;
      }
    ASSERT_FALSE(code.empty());
  }
  // A buy of the client resting under the market; its number.
  int Resting() {
    sim::deltrex::Order o;
    o.client = kClient;
    o.code = code;
    o.side = '1';
    o.open_close = '1';
    o.price = last - 5 * tick;
    o.amount = 2;
    const sim::deltrex::Book::Placed p = book.Place(o, "093000");
    EXPECT_GT(p.order_no, 0) << p.error;
    return p.order_no;
  }
  // The main timer's ticks, the back end answering each.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      window->TmrSystemTimer();
      Pump();
    }
    window->SyncFromModel();
  }
  // The window as after login: its first ticks have asked what the start asks.
  TfrmMain& LoggedIn() {
    TfrmMain& w = Open();
    Ticks(12);
    return w;
  }
  static bool Lists(TCustomNewList* list, int no, int field) {
    return list && std::any_of(list->Lines().begin(), list->Lines().end(), [&](const std::string& l) {
             return TrimText(GetField(l, field)) == std::to_string(no);
           });
  }
  std::vector<int> SentSince(std::size_t from) const {
    std::vector<int> out;
    for (std::size_t i = from; i < link.sent.size(); ++i) out.push_back(testing::FakeLink::FunctionOf(link.sent[i]));
    return out;
  }
  static bool Has(const std::vector<int>& fns, int fn) { return std::find(fns.begin(), fns.end(), fn) != fns.end(); }
  void ShowPage(FramePage name) {
    QWidget* page = window->Page(name);
    qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())->setCurrentWidget(page);
    Pump();
    window->SyncFromModel();
  }

  std::string code;
  double last = 0, tick = 1;
};

// After login the ticket's list holds today's orders, a resting (已报) one too, with and without
// "显示可撤"; the order query page lists it as well.
TEST_F(WindowCallbacks, RestingOrdersShowAfterLoginAndOnTheQueryPage) {
  const int no = Resting();
  TfrmMain& w = LoggedIn();
  EXPECT_TRUE(Lists(w.List(FrameList::Orders), no, entrust_row::EntrustNo)) << "the login asks for today's orders";
  for (bool cancellableOnly : {true, false}) {
    w.Model().ticket.orders.cancellableOnly.Checked = cancellableOnly;
    w.AsSessionHost().QueryTodayEntrust();
    Pump();
    w.SyncFromModel();
    EXPECT_TRUE(Lists(w.List(FrameList::Orders), no, entrust_row::EntrustNo)) << cancellableOnly;
  }
  ShowPage(FramePage::OrderQuery);
  w.Queries().Pages().QueryEntrust();
  Pump();
  w.SyncFromModel();
  EXPECT_TRUE(Lists(w.List(FrameList::OrderQuery), no, 2));
}

TEST_F(WindowCallbacks, ContractPageShowsTheContracts) {
  TfrmMain& w = LoggedIn();
  ASSERT_GT(w.Model().marginRows.Lines.size(), 10u);
  TCustomNewList* contracts = w.List(FrameList::ContractMargins);
  ASSERT_NE(contracts, nullptr);
  EXPECT_EQ(contracts->Lines(), w.Model().marginRows.Lines);
}

// A cancel on the order query page, a general-form order, and an older back end's return each
// ask for the order list on screen again.
TEST_F(WindowCallbacks, ListOnScreenIsAskedAgain) {
  plat::testing::MessageBoxRecorder boxes;
  boxes.Answer(plat::IDYES);
  const int no = Resting();
  TfrmMain& w = LoggedIn();
  ShowPage(FramePage::OrderQuery);
  w.Queries().Pages().QueryEntrust();
  Pump();
  w.SyncFromModel();
  SessionModel::List& orders = w.Model().bank.query.orders;
  for (std::size_t r = 0; r < orders.Rows.size(); ++r)
    if (TrimText(GetField(orders.Rows[r], 2)) == std::to_string(no)) orders.Selected = static_cast<int>(r);
  std::size_t from = link.sent.size();
  w.Queries().Pages().DeleteOnOrderList();
  Pump();
  std::vector<int> sent = SentSince(from);
  ASSERT_TRUE(Has(sent, 5203));
  EXPECT_EQ(sent.back(), 5301) << "the cancel asks for the page's orders again";

  from = link.sent.size();
  w.HandleAnswerData(testing::AnswerPacket(5509, "900123|\r\n"), 0);
  EXPECT_TRUE(Has(SentSince(from), 5301)) << "a general-form order asks again";
  EXPECT_EQ(w.Model().RequestPage, TradeView::OrderQuery);

  // An older back end's return asks for the ticket's list while the ticket is shown.
  ShowPage(FramePage::Tickets);
  op.ServerVersion = "20050101";
  op.ServerAddress = "127.0.0.1";
  op.UdpServerPort = 9100;
  from = link.sent.size();
  const std::string record = plat::Utf8ToGbk("委托成交,ag2606|x|10001|");
  char head[8];
  std::snprintf(head, sizeof head, "1%5zu", record.size());
  w.ReturnsOfBackEnd().DirectDatagram(head + record, *plat::ParseDottedAddress("127.0.0.1"), 9100);
  EXPECT_TRUE(Has(SentSince(from), 5301)) << "a return refreshes the list on screen";
}

TEST_F(WindowCallbacks, HoldingsShowTheirProfitPoints) {
  sim::deltrex::Holding held;
  held.code = code;
  held.side = '1';
  held.total = 3;
  held.avg_price = last - 10 * tick;
  book.FindAccount(kClient)->holdings.push_back(held);
  TfrmMain& w = LoggedIn();
  ShowPage(FramePage::FundsAndHoldings);
  w.AsSessionHost().QueryHold();
  Pump();
  w.SyncFromModel();
  TCustomNewList* holdings = w.List(FrameList::Holdings);
  ASSERT_NE(holdings, nullptr);
  ASSERT_FALSE(holdings->Lines().empty());
  for (const std::string& row : holdings->Lines()) EXPECT_FALSE(TrimText(GetField(row, 11)).empty()) << row;
}

// The newer transfer layout never proves a fund password: a transfer asks for the records and
// the funds, the records show and 查询 is open; 银转期 hides the fund password's whole row.
TEST_F(WindowCallbacks, NewerTransferLayoutShowsTheRecords) {
  plat::testing::MessageBoxRecorder boxes;
  boxes.Answer(plat::IDYES);
  op.LoginFlag5 = true;
  book.FindAccount(kClient)->fund_password = "";
  TfrmMain& w = LoggedIn();
  ASSERT_TRUE(ChooseBankToFutures());
  EXPECT_TRUE(w.findChild<QWidget*>("EdtClientMovePass")->isHidden());
  EXPECT_TRUE(w.findChild<QWidget*>("LabelMovePass")->isHidden());
  EXPECT_FALSE(w.findChild<QWidget*>("LabelBankPass")->isHidden());

  w.Model().bank.transfer.amount.Text = w.Model().bank.transfer.amountAgain.Text = "100";
  const std::size_t from = link.sent.size();
  w.findChild<QPushButton*>("btnBankReq")->click();
  Pump();
  Pump();
  w.SyncFromModel();
  const std::vector<int> sent = SentSince(from);
  ASSERT_TRUE(Has(sent, 5402)) << w.StatusText();
  EXPECT_TRUE(Has(sent, 5403));
  EXPECT_TRUE(Has(sent, 5300));
  EXPECT_FALSE(w.List(FrameList::BankTransfers)->Lines().empty());
  EXPECT_TRUE(w.findChild<QWidget*>("btnQueryBankCurrents")->isEnabled());
}

// The agent page's client check starts when the page comes to the front, goes on client by
// client as the answers come, and leaving the page starts nothing.
TEST_F(WindowCallbacks, AgentClientCheckRunsThroughTheClients) {
  plat::testing::MessageBoxRecorder boxes;
  op.ClientNo = 20001;   // the back end's agent
  op.TradePassword = "200001";
  simSession = {};
  ASSERT_EQ(Serve(5100, "0||20001|||200001|6.1.3.0042|1|1|0|").error, '0');
  TfrmMain& w = LoggedIn();
  const std::size_t clients = w.Model().agent.clientCheck.client.Items.size();
  ASSERT_GE(clients, 2u) << "the back end's agent has several clients";
  auto checks = [&](std::size_t from) {
    std::vector<int> sent = SentSince(from);
    return static_cast<std::size_t>(std::count(sent.begin(), sent.end(), 5100));
  };
  std::size_t from = link.sent.size();
  QWidget* page = w.Page(FramePage::AgentTicket);
  auto* tickets = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
  tickets->setCurrentWidget(page);
  EXPECT_EQ(checks(from), 1u) << "the check starts with the page";
  for (std::size_t i = 0; i < clients; ++i) Pump();
  EXPECT_EQ(checks(from), clients) << "one check per client, each after the last answer";
  from = link.sent.size();
  tickets->setCurrentWidget(w.Page(FramePage::NormalTicket));
  Pump();
  EXPECT_EQ(checks(from), 0u);
}

// The returns list keeps its newest 21 lines: once it is full, each new return still reaches the
// list on screen, in place of the oldest.
TEST_F(WindowCallbacks, AFullReturnsListStillShowsEachNewReturn) {
  TfrmMain& w = LoggedIn();
  TCustomNewList* back = w.List(FrameList::FillReturns);
  ASSERT_NE(back, nullptr);
  for (int i = 1; i <= 30; ++i) {
    w.Model().LostOrderNotices.push_back("回报" + std::to_string(i));
    Ticks(1);
    ASSERT_FALSE(back->Lines().empty());
    EXPECT_EQ(plat::GbkToUtf8(back->Lines().back()), "回报" + std::to_string(i));
  }
}

}  // namespace
}  // namespace deltrex
