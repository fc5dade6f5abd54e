// The order work against the simulated back end: a conditional market order is taken with its
// trigger, a held order is cancelled, and the one-key close sells today's lots while yesterday's
// stay open; the position totals follow the pushes.
#include <gtest/gtest.h>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/server.h"

namespace corvord {
namespace {

// Sends on the trade link with the request header of a logged-in account.
struct LinkHost : OrderWorkHost {
  TCommClientE* link = nullptr;
  int sent = 0;
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    pkg.group = 2;
    pkg.PutField(1, "80001");
    pkg.PutField(2, 0);
    pkg.PutField(3, "OK");
    pkg.PutChar(4, '0');
    pkg.protocol = protocol;
    pkg.PutField(61, "127.0.0.1 001122334455");
  }
  bool SendTrade(const TISO8583Package& pkg) override {
    ++sent;
    return link && link->Send(pkg);
  }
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
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    server = std::make_unique<sim::corvord::CorvordServer>(o, events);
    sim::corvord::Account a;
    a.id = "80001";
    a.password = "888888";
    server->AddAccount(a);
    server->WithDesk([](sim::corvord::Desk& desk) {
      sim::corvord::Position held;
      held.account = "80001";
      held.exchange = '3';
      held.commodity = "cu2701";
      held.vol = 2;
      held.avg_price = 70000;
      desk.AddPosition(held);
    });
    ASSERT_TRUE(server->Start());
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=1000\r\n[ClientSocket]\r\nServerCertSHA256=" +
                              server->Fingerprint() + "\r\n");
    oldLogFolder = testhooks::SetDailyLogFolder(dir.path());
    work = std::make_unique<TOrderWork>(*rx, host);
    forward.work = work.get();
    rx->SetServices(&forward);
    refresh = std::make_unique<TRefreshThread>(
        true, [](void* d, std::vector<TISO8583Package*>& l) { static_cast<TReceivePath*>(d)->OnTradeBatch(l); },
        rx.get(), ExceptLogSettings{dir.path(), 0, ""});
    refresh->SetPeriod(20);
    refresh->Resume();
    rx->SetRefreshThread(refresh.get());
    link = CreateDirectLink("127.0.0.1", server->TradePort());
    link->SetIniFile(dir / "Comm.ini");
    link->AddNotify(
        [](void* d, TISO8583Package* p, TCommCorvane*) { return static_cast<TReceivePath*>(d)->OnTradePackage(p); },
        rx.get());
    ASSERT_TRUE(link->Open());
    host.link = link.get();
    ASSERT_TRUE(Query(1, 0x2001, [](TISO8583Package& p) { p.PutField(13, "888888"); }));
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return forward.Count("login") == 1; }));
    rx->Session().Initialised = true;
    rx->Session().UserType = '8';
    // Contracts and commodities, for the exchanges of the position totals.
    ASSERT_TRUE(Query(3, 0x0004));
    ASSERT_TRUE(Query(3, 0x0005));
    ASSERT_TRUE(Query(2, 0x0023));
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return T().Contracts.Count() > 0 && T().Positions.Count() > 0; }));
  }
  void TearDown() override {
    if (link) link->Close();
    link.reset();
    refresh.reset();
    server->Stop();
    rx->SetServices(&services);
    work.reset();
    testhooks::SetDailyLogFolder(oldLogFolder);
    testing::ReceiveTest::TearDown();
  }
  template <class Fill = void (*)(TISO8583Package&)>
  bool Query(int group, int protocol, Fill fill = [](TISO8583Package&) {}) {
    PackagePtr p = AllocatePackageHeld();
    p->group = static_cast<std::uint16_t>(group);
    p->protocol = static_cast<std::uint16_t>(protocol);
    p->PutField(8, "80001");
    fill(*p);
    return link->Send(*p);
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

  plat::testing::TempDir dir;
  std::string oldLogFolder;
  sim::EventLog events;
  std::unique_ptr<sim::corvord::CorvordServer> server;
  LinkHost host;
  WorkServices forward;
  std::unique_ptr<TOrderWork> work;
  std::unique_ptr<TRefreshThread> refresh;
  std::unique_ptr<TCommClientE> link;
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

}  // namespace
}  // namespace corvord
