// The order work against the simulated back end: a conditional market order is taken with its
// trigger, a held order is cancelled, and the one-key close sells today's lots while yesterday's
// stay open; the position totals follow the pushes. A parked option exercise is sent again by the
// parked-order cycle and accepted.
#include <gtest/gtest.h>

#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/tests/sim_trade_link.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

// Sends on the trade link with the request header of a logged-in account.
struct LinkHost : corvord::testing::QuietOrderWorkHost {
  TCommClientE* link = nullptr;
  int sent = 0;
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    testing::PutSimTradeHeader(pkg, protocol, "80001");
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    ++sent;
    return link && link->Send(pkg);
  }
  // These runs ask nothing and tell nothing.
  bool AskOk(const std::string& text) override {
    ADD_FAILURE() << "asked: " << text;
    return false;
  }
  void Inform(const std::string& text) override { ADD_FAILURE() << "told: " << text; }
};

// The receive path's hooks reach the order work, as the data module wires them.
struct WorkServices : testing::FakeServices {
  TOrderWork* work = nullptr;
  void CountOrderStatistics(TOrderRec& o) override { work->CountOrderStatistics(o); }
  void CheckSelfTradeFill(TOrderRec& f) override { work->CheckSelfTradeFill(&f); }
  void UpdatePositionTotals(TOrderRec& p, std::int32_t oldVol, double oldPrice) override {
    work->UpdatePositionTotals(p, oldVol, oldPrice);
  }
};

class OrderWorkSim : public testing::ReceiveTest {
 protected:
  void SetUp() override {
    testing::ReceiveTest::SetUp();
    Global().Config.ConfirmCancel = false;
    work = std::make_unique<TOrderWork>(*rx, host);
    forward.work = work.get();
    rx->SetServices(&forward);
    refresh = std::make_unique<TRefreshThread>(
        true, [](void* d, std::vector<TISO8583Package*>& l) { static_cast<TReceivePath*>(d)->OnTradeBatch(l); },
        rx.get(), ExceptLogSettings{backEnd.dir.path(), 0, ""});
    refresh->SetPeriod(20);
    refresh->Resume();
    rx->SetRefreshThread(refresh.get());
    backEnd.Start({{"80001", "888888", '8'}}, *rx, [this](sim::corvord::CorvordServer& server) {
      server.WithDesk([this](sim::corvord::Desk& desk) {
        PrepareDesk(desk);
        sim::corvord::Position held;
        held.account = "80001";
        held.exchange = '3';
        held.commodity = "cu2701";
        held.vol = 2;
        held.avg_price = 70000;
        desk.AddPosition(held);
      });
    });
    if (HasFatalFailure()) return;
    host.link = backEnd.link.get();
    ASSERT_TRUE(Query(1, 0x2001, [](TISO8583Package& p) { p.PutField(13, "888888"); }));
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return forward.Count("login") == 1; }));
    rx->Session().Initialised = true;
    rx->Session().UserType = '8';
    // Contracts and commodities, for the exchanges of the position totals.
    ASSERT_TRUE(Query(3, 0x0004));
    ASSERT_TRUE(Query(3, 0x0005));
    ASSERT_TRUE(Query(2, 0x0023));
    // The contracts come in many packages: wait for all of them, not the first.
    const int offered = static_cast<int>(backEnd.server->GetMarket().Contracts().size());
    ASSERT_TRUE(plat::testing::PumpUntil(
        [&] { return T().Contracts.Count() == offered && T().Positions.Count() > 0; }, 20000));
  }
  void TearDown() override {
    if (backEnd.link) backEnd.link->Close();
    backEnd.link.reset();
    refresh.reset();
    backEnd.Stop();
    rx->SetServices(&services);
    work.reset();
    testing::ReceiveTest::TearDown();
  }
  // What a suite adds to the back end's book before it starts.
  virtual void PrepareDesk(sim::corvord::Desk&) {}
  template <class Fill = void (*)(TISO8583Package&)>
  bool Query(int group, int protocol, Fill fill = [](TISO8583Package&) {}) {
    return backEnd.Query(nullptr, group, protocol, "80001", fill);
  }
  TOrderRec NewOrder(char direct, char offset, const std::string& code) {
    TOrderRec o;
    o.UserNO = "80001";
    o.Trade = T().Contracts.Get(code) ? T().Contracts.Get(code)->Trade : '3';
    o.Commodity = code;
    o.CType = '1';
    o.Direct = direct;
    o.Offset = offset;
    o.Hedge = '1';
    o.MatchCondition = '3';
    o.Vol = 1;
    o.OrderType = 1;
    o.CmbType = 99;
    o.CommitMode = '1';
    work->StampNewOrder("0", o);
    return o;
  }
  TOrderRec* OrderWithStatus(const std::string& status) {
    for (TOrderRec* o : T().Orders.Values())
      if (o->OrderStatus == status) return o;
    return nullptr;
  }
  const TSumHold* TotalOf(const std::string& code) {
    for (TSumHold* t : T().PositionSums.Values())
      if (t->Commodity == code) return t;
    return nullptr;
  }

  testing::SimTradeLink backEnd;
  LinkHost host;
  WorkServices forward;
  std::unique_ptr<TOrderWork> work;
  std::unique_ptr<TRefreshThread> refresh;
};

TEST_F(OrderWorkSim, ConditionalMarketOrderIsHeldAndCancelled) {
  const std::string code = T().Positions.Values()[0]->Commodity.str();
  TOrderRec o = NewOrder('1', '1', code);
  o.CommitMode = '4';
  o.TriggerMode = '1';
  o.TriggerCondition = '2';
  o.TriggerPrice = 1;
  ASSERT_TRUE(work->SendOrderRecord(o, 0x2002));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return OrderWithStatus("17") != nullptr; }));
  ASSERT_TRUE(work->CancelOrderWithConfirm(OrderWithStatus("17"), false));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return OrderWithStatus("17") == nullptr; }));
}

TEST_F(OrderWorkSim, OneKeyCloseLeavesYesterdaysLotsOpen) {
  const TOrderRec held = *T().Positions.Values()[0];
  const std::string code = held.Commodity.str();
  ASSERT_NE(TotalOf(code), nullptr);
  const std::int32_t yesterday = TotalOf(code)->BuyVol;
  ASSERT_GT(yesterday, 0);
  EXPECT_EQ(TotalOf(code)->TodayBuyVol, 0);
  work->CloseAllPositions(3, 0);
  EXPECT_EQ(host.sent, 0);   // nothing of today's to close

  TOrderRec buy = NewOrder('1', '1', code);
  ASSERT_TRUE(work->SendOrderRecord(buy, 0x2002));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return TotalOf(code)->TodayBuyVol == 1; }));
  work->CloseAllPositions(3, 0);   // no quote price here: at market
  EXPECT_EQ(host.sent, 2);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return TotalOf(code)->TodayBuyVol == 0; }));
  EXPECT_EQ(TotalOf(code)->BuyVol, yesterday);
}

// A bought call option: a parked exercise request the back end holds is found by the engine's
// parked-order cycle, sent again and accepted at the exchange.
class ExerciseSim : public OrderWorkSim {
 protected:
  void SetUp() override {
    sim::corvord::Contract call;
    call.exchange = '1';
    call.code = "SR7C5400";   // the terminal's records hold eight characters of a code
    call.name = "白糖701购5400";
    call.goods = "SR";
    call.goods_name = "白糖";
    call.month = "701";
    call.base = 120;
    call.ctype = '2';
    call.underlying = "SR701";
    call.option_kind = 'C';
    call.strike = 5400;
    backEnd.extraContracts = {call};
    OrderWorkSim::SetUp();
  }
  void PrepareDesk(sim::corvord::Desk& desk) override {
    sim::corvord::Position held;
    held.account = "80001";
    held.exchange = '1';
    held.commodity = "SR7C5400";
    held.vol = 2;
    held.avg_price = 120;
    desk.AddPosition(held);
  }
  TOrderRec* Exercise(const std::string& status) {
    for (TOrderRec* o : T().Orders.Values())
      if (o->OrderType == 104 && o->OrderStatus == status) return o;
    return nullptr;
  }
};

TEST_F(ExerciseSim, ParkedExerciseIsSentAgainAndAccepted) {
  ASSERT_TRUE(Query(2, 0x2008, [](TISO8583Package& p) {
    p.PutField(18, "SR7C5400");
    p.PutChar(10, '1');
    p.PutChar(27, '1');
    p.PutChar(29, '1');
    p.PutChar(81, '2');
    p.PutInt(37, 2);
    p.PutField(24, FieldValue::Integer(104));
    p.PutChar(21, '5');
  }));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return Exercise("6") != nullptr; }, 15000));
  EXPECT_EQ(Exercise("6")->CType, '2');
  ASSERT_TRUE(work->SendParkedOrder(*Exercise("6")));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return Exercise("21") != nullptr; }, 15000));
  EXPECT_EQ(Exercise("21")->Vol, 2);
  EXPECT_NE(Exercise("6"), nullptr) << "the parked one stays parked until it is submitted or deleted";
}

}  // namespace
}  // namespace corvord
