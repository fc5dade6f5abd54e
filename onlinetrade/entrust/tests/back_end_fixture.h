// The normal ticket's fixture served by the simulated back end: each packet sent is answered
// under its sequence number when the test pumps; a "2006" back end with client 10001 logged in.
#pragma once

#include <functional>

#include "onlinetrade/entrust/order_list_page.h"
#include "onlinetrade/entrust/tests/ticket_fixture.h"
#include "onlinetrade/protocol/main_timer.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace deltrex::testing {

class TicketAgainstTheBackEnd : public TicketTest {
 protected:
  TicketAgainstTheBackEnd() {
    sim::deltrex::BuildDemoBook(book, "20261218", 1);
    sim::deltrex::Answer login = Serve(5100, "0||10001|||123456|6.1.3.0042|1|1|0|");
    EXPECT_EQ(login.error, '0') << login.message;
    op.ServerVersion = "2006";
    model.ticket.normal.quoteBoard.Visible = false;
  }
  sim::deltrex::Answer Serve(int fn, const std::string& bodyUtf8) {
    sim::deltrex::ServeContext c{book, upgrades, session_, {}};
    return sim::deltrex::Serve(c, fn, bodyUtf8);
  }
  void Pump() {
    while (served_ < link.sent.size()) {
      const std::string p = link.sent[served_++];
      int fn = FakeLink::FunctionOf(p);
      if (beforeServe) beforeServe(fn);
      sim::deltrex::Answer a = Serve(fn, plat::GbkToUtf8(FakeLink::BodyOf(p)));
      ReplyWith(fn, p.substr(68, 4), plat::Utf8ToGbk(a.body), a.error, a.message);
    }
  }

  sim::deltrex::Book book;
  sim::deltrex::UpgradeStore upgrades;
  sim::deltrex::Session session_;
  std::size_t served_ = 0;
  std::function<void(int)> beforeServe;
};

// The main window's parts the timer's replace job uses: the request page cleared before its
// status query; no UDP.
struct ReplaceTimerHost : testing::QuietTimerHost {
  explicit ReplaceTimerHost(SessionModel& m) : model(m) {}
  int Today() override { return 20261218; }
  void ClearRequestPage() override { model.RequestPage = TradeView::None, model.RequestSubPage = TradeView::None; }
  SessionModel& model;
};
struct SilentUdp : UdpPushSender {
  explicit SilentUdp(TROperator& op) : UdpPushSender(op, nullptr, nullptr) {}
  bool SendToBackEnd(const std::string&) override { return true; }
  bool SendToPriceServer(const std::string&) override { return true; }
};


// The order list, the returns and the main timer's replace job over a ticket fixture, logged in
// with the trading password on a "2006" back end, the agent page hidden.
template <class Base, class ListHost>
class WithOrderList : public Base {
 protected:
  WithOrderList() {
    this->op.PasswordKind = 1;
    this->op.ServerVersion = "2006";
    this->model.agent.page.Visible = false;
    MainTimerState& s = this->state;
    s.StartupRequestsDone = s.MarginCentreRequested = true;
    s.AgentInfoPending = false;
    s.MarginListTag = 10;
    s.ExchangeTimeOffsets = {1, 0, 0, 0};   // no clock request behind each order answer
  }

  ListHost listHost;
  ReplaceTimerHost timerHost{this->model};
  SilentUdp udp{this->op};
  ReturnsList returns;
  MainTimer timer{this->op, this->model, this->host, this->session, this->link, this->state, timerHost, udp, returns};
  OrderListPage page{this->ctx, this->reception, this->ticket, timer, listHost};
  OrderList& list = page.List;
  ReturnsApply& apply = page.Returns;
};

}  // namespace deltrex::testing
