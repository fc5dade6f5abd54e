// A sequential spread order against the simulated back end: its first leg goes out on the trade
// link, the server's pushes reach the engine through the receive path, and the fill sends the
// second leg, which completes the spread order.
#include <gtest/gtest.h>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/order_work.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "orderclient/engine/tests/sim_trade_link.h"
#include "orderclient/windows/auto_spread.h"
#include "orderclient/windows/testing/fake_auto_host.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/server.h"

namespace corvord {
namespace {

// Quotes from the test; sends, orders and contracts of the live session.
struct SimAutoHost : testing::FakeAutoHost {
  // Stays null until SetUp has started the simulated link. SendTrade tests it first, so a send
  // before that returns false instead of following a null pointer.
  TCommClientE* link = nullptr;
  TTradeTables* tables = nullptr;
  void SetTradeHeader(TISO8583Package& pkg, std::uint16_t protocol) override {
    testing::PutSimTradeHeader(pkg, protocol, "80001");
  }
  // The base call records the package in trades, which is what the test counts and inspects. The
  // return value comes from the real link alone, so a refused send is recorded too but reported as
  // false.
  bool SendTrade(const TISO8583Package& pkg) override {
    testing::FakeAutoHost::SendTrade(pkg);
    return link && link->Send(pkg);
  }
  char GetExchangeOf(std::string_view code) override {
    const TCommodity* c = tables->Contracts.Get(code);
    return c ? c->Trade : '1';
  }
  TOrderRec* FindOrder(std::string_view key) override { return tables->Orders.Get(key); }
  std::vector<TOrderRec*> Orders() override { return tables->Orders.Values(); }
};

struct SpreadServices : testing::FakeServices {
  TAutoSpread* spread = nullptr;
  // Runs for orders taken from the server's pushes. Without an engine the order is simply passed
  // over, which covers the time before the test body sets the pointer and after it clears it.
  void HandOrderToAutoEngines(TOrderRec& o) override {
    if (spread) spread->OrderChanged(o);
  }
};

class AutoSpreadSim : public testing::ReceiveTest {
 protected:
  void SetUp() override {
    testing::ReceiveTest::SetUp();
    rx->SetServices(&forward);
    refresh = std::make_unique<TRefreshThread>(
        true, [](void* d, std::vector<TISO8583Package*>& l) { static_cast<TReceivePath*>(d)->OnTradeBatch(l); },
        rx.get(), ExceptLogSettings{sim.dir.path(), 0, ""});
    refresh->SetPeriod(20);
    refresh->Resume();
    // The receive path needs its batch thread before the link starts, because the login reply is
    // already handled through it.
    rx->SetRefreshThread(refresh.get());
    sim.Start({{"80001", "888888", '8'}}, *rx);
    ASSERT_TRUE(sim.link);
    host.link = sim.link.get();
    host.tables = &T();
    ASSERT_TRUE(Query(1, 0x2001, [](TISO8583Package& p) { p.PutField(13, "888888"); }));
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return forward.Count("login") == 1; }));
    // The session is marked ready by hand once the login has been counted, since no main program
    // runs here to do it. The contract query follows only after that.
    rx->Session().Initialised = true;
    rx->Session().UserType = '8';
    ASSERT_TRUE(Query(3, 0x0005));
    // The contracts come in many packages, the legs' among the last: wait for all of them.
    const int offered = static_cast<int>(sim.server->GetMarket().Contracts().size());
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return T().Contracts.Count() == offered; }, 20000));
  }
  void TearDown() override {
    // The order matters: traffic stops first, then the thread that holds a raw pointer to the
    // receive path is destroyed, and only then are the fixture's own services put back and the
    // path torn down.
    sim.Stop();
    refresh.reset();
    rx->SetServices(&services);
    testing::ReceiveTest::TearDown();
  }
  // A default argument takes no part in template deduction, so calls without a fill need the
  // default type as well. The empty lambda captures nothing and converts to that function pointer.
  template <class Fill = void (*)(TISO8583Package&)>
  bool Query(int group, int protocol, Fill fill = [](TISO8583Package&) {}) {
    return sim.Query(nullptr, group, protocol, "80001", fill);
  }

  testing::SimTradeLink sim;
  SimAutoHost host;
  SpreadServices forward;
  std::unique_ptr<TRefreshThread> refresh;
};

TEST_F(AutoSpreadSim, SequentialSpreadFillsLegOneThenSendsLegTwo) {
  std::vector<std::string> cu;
  for (const TCommodity* c : T().Contracts.Values())
    if (TOrderWork::CommodityCodeOf(c->Commodity) == "cu") cu.push_back(c->Commodity);
  ASSERT_GE(cu.size(), 2u);
  for (const std::string& code : {cu[0], cu[1]}) {
    // Server and fake quotes must agree or the first leg would not fill. With a tick of 10 and the
    // default two ticks added, its buy price is 76510 + 20 = 76530, above the market's 76500.
    sim.server->MoveMarket(code, 76500);
    host.AddContract(code, 10, T().Contracts.Get(code)->Trade);
    host.Quote(code, 76490, 76510, 76500, 80000, 70000);
  }
  TAutoSpread engine(host, sim.dir / "Spread.dat", sim.dir / "SpreadParam.dat", sim.dir / "Config.ini");
  forward.spread = &engine;
  // Pushes still arriving after the test body must not reach the engine that is gone.
  struct Unhook {
    SpreadServices& f;
    // The guard is declared after the engine, so it is destroyed before it, also when a failed
    // ASSERT leaves the body early.
    ~Unhook() { f.spread = nullptr; }
  } unhook{forward};
  SpreadRec r;
  r.Account = "80001";
  r.Contract1 = cu[0];
  r.Contract2 = cu[1];
  r.Hedge = '1';
  r.Offset = '1';
  r.Direct = '1';
  r.Price = 100;
  r.Vol = 1;
  r.Kind = kSpreadSequential;
  engine.AddSpread(r);
  // The derived quote follows from the two legs: bid 76490 - 76510 = -20, ask 76510 - 76490 = 20.
  // An ask of 20 is within the order's price of 100, so the next call triggers it.
  RecCmbQuote& c = host.Cmb(cu[0], cu[1], -20, 20, 5, 5);
  engine.QuoteChanged(&c, host.SingleQuote(cu[0]), host.SingleQuote(cu[1]));
  ASSERT_EQ(host.trades.size(), 1u);
  const std::string id = SpreadIdOf(engine.All().at(0)->Tags);
  // The record is looked up again on each poll by its id, while the pushes for both legs move its
  // status on.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return engine.Find(id)->Status == "253"; }, 20000))
      << "status " << engine.Find(id)->Status;
  EXPECT_EQ(engine.Find(id)->Filled, 1);
  ASSERT_EQ(host.trades.size(), 2u) << "leg 2 for the fill";
  EXPECT_EQ(host.trades[1].text.at(18), cu[1]);
  EXPECT_EQ(host.trades[1].text.at(29), "3");
}

}  // namespace
}  // namespace corvord
