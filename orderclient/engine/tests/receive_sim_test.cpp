// The receive path against the simulated back end: replies of several packages and an empty
// reply reach the tables through the refresh thread and end in one initialisation step each.
#include <gtest/gtest.h>

#include <algorithm>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/refresh_threads.h"
#include "orderclient/engine/tests/receive_fixture.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/server.h"

namespace corvord {
namespace {

using testing::Posted;

// A simulated server runs in the test process, and real links carry requests to it and replies
// back. Replies on the trade link enter through Notify and reach OnTradeBatch on the refresh
// thread, while those on the depth link enter through DepthNotify. SetUp builds the server, the
// link settings and the refresh thread in that order, and a test must log in before it sends
// queries. The main thread has to pump messages while it waits, because steps and depth displays
// arrive there.
class ReceiveSim : public testing::ReceiveTest {
 protected:
  void SetUp() override {
    // The base creates the receive path, which the refresh thread below receives as a raw pointer.
    testing::ReceiveTest::SetUp();
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    // A fixed clock keeps the server's times independent of the day the test runs.
    o.now = [] { return std::string("2026-12-16 10:00:00"); };
    server = std::make_unique<sim::corvord::CorvordServer>(o, events);
    sim::corvord::Account a;
    a.id = "80001";
    a.password = "888888";
    a.name = "模拟个人客户";
    server->AddAccount(a);
    // The one position the server holds; its volume of 2 is what the position query must bring
    // back.
    server->WithDesk([](sim::corvord::Desk& desk) {
      sim::corvord::Position held;
      held.account = "80001";
      held.commodity = "cu2702";
      held.vol = 2;
      held.avg_price = 70000;
      desk.AddPosition(held);
    });
    ASSERT_TRUE(server->Start());
    // The links take the fingerprint of the server's certificate from this file, so it must exist
    // before SetIniFile and Open are called.
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=1000\r\n[ClientSocket]\r\nServerCertSHA256=" +
                              server->Fingerprint() + "\r\n");
    oldLogFolder = testhooks::SetDailyLogFolder(dir.path());
    ExceptLogSettings logs;
    logs.folder = dir.path();
    // The callback is a plain function pointer, so the receive path travels as the untyped second
    // argument and is cast back inside.
    refresh = std::make_unique<TRefreshThread>(
        true, [](void* d, std::vector<TISO8583Package*>& l) { static_cast<TReceivePath*>(d)->OnTradeBatch(l); },
        rx.get(), logs);
    refresh->SetPeriod(20);
    refresh->Resume();
    rx->SetRefreshThread(refresh.get());
  }
  // The order matters: closing the link ends the arrival of packages, then the refresh thread goes
  // while the receive path it points to still exists, and the base is torn down last. The link is
  // null when a test ended before logging in.
  void TearDown() override {
    if (link) link->Close();
    link.reset();
    refresh.reset();
    server->Stop();
    testhooks::SetDailyLogFolder(oldLogFolder);
    testing::ReceiveTest::TearDown();
  }
  static bool Notify(void* data, TISO8583Package* pkg, TCommCorvane*) {
    return static_cast<TReceivePath*>(data)->OnTradePackage(pkg);
  }
  static bool DepthNotify(void* data, TISO8583Package* pkg, TCommCorvane*) {
    return static_cast<TReceivePath*>(data)->OnDepthPackage(pkg);
  }
  // The account goes into field 8 when one is given, and the password into field 13 for the login
  // request 0x2001 alone. The package is released on return.
  static bool Send(TCommCorvane& to, int group, int protocol, const char* account = nullptr,
                   const char* password = "888888") {
    PackagePtr p = AllocatePackageHeld();
    p->group = static_cast<std::uint16_t>(group);
    p->protocol = static_cast<std::uint16_t>(protocol);
    if (account) p->PutField(8, account);
    if (group == 1 && protocol == 0x2001) p->PutField(13, password);
    return to.Send(*p);
  }
  bool Send(int group, int protocol, const char* account = nullptr) { return Send(*link, group, protocol, account); }
  void OpenTradeAndLogIn() {
    link = CreateDirectLink("127.0.0.1", server->TradePort());
    link->SetIniFile(dir / "Comm.ini");
    // Registered before Open, so that no reply can arrive without a receiver.
    link->AddNotify(&Notify, rx.get());
    ASSERT_TRUE(link->Open());
    ASSERT_TRUE(Send(1, 0x2001, "80001"));
    // Counts on the fixture's own services, so a test may replace them only after this call.
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return services.Count("login") == 1; }, 5000));
  }

  plat::testing::TempDir dir;
  std::string oldLogFolder;
  sim::EventLog events;
  std::unique_ptr<sim::corvord::CorvordServer> server;
  std::unique_ptr<TRefreshThread> refresh;
  std::unique_ptr<TCommClientE> link;
};

TEST_F(ReceiveSim, QueryRepliesFillTheTablesAndEndInOneStepEach) {
  OpenTradeAndLogIn();
  EXPECT_TRUE(rx->ReplySeen());

  ASSERT_TRUE(Send(3, 0x0004));
  ASSERT_TRUE(Send(3, 0x0005));
  ASSERT_TRUE(Send(3, 0x0001));
  ASSERT_TRUE(Send(2, 0x0023, "80001"));
  ASSERT_TRUE(Send(2, 0x0011, "80001"));
  std::vector<Posted> steps;
  ASSERT_TRUE(plat::testing::PumpUntil(
      [&] {
        // PostedNow returns just the new messages, so they are collected over several rounds of
        // the wait.
        for (auto& p : PostedNow()) steps.push_back(p);
        // One step for the login and five for the queries make six.
        return steps.size() >= 6;
      },
      5000));
  // The login reply's end, then one step per query in the order they were answered.
  const std::vector<Posted> want{{WM_INITSTEP, 1, 0x3001, ""}, {WM_INITSTEP, 3, 0x1004, ""},
                                 {WM_INITSTEP, 3, 0x1005, ""}, {WM_INITSTEP, 3, 0x1001, ""},
                                 {WM_INITSTEP, 2, 0x1023, ""}, {WM_INITSTEP, 2, 0x1011, ""}};
  // A reply's protocol is the request's plus 0x1000: 0x0004 is answered by 0x1004, and the login
  // 0x2001 by 0x3001.
  EXPECT_EQ(steps, want);
  EXPECT_GT(T().Commodities.Count(), 1);
  for (TGoodsInfor* g : T().Commodities.Values()) EXPECT_FALSE(g->PriceFormat.empty()) << g->Goods;
  EXPECT_GE(T().Contracts.Count(), T().Commodities.Count());
  ASSERT_EQ(T().Positions.Count(), 1);
  EXPECT_EQ(T().Positions.Values()[0]->CVol, 2);
  // The order query has an empty reply, which still produced the last of the six steps.
  EXPECT_EQ(T().Orders.Count(), 0);
  EXPECT_NE(ExchangeOf('1')->MarketStatusId, '\0');
}

// Sends the level queries on the depth link, as the data module does outside the price-level mode.
struct DepthQueries : testing::FakeServices {
  // Set by the test once the depth link is open; while it is null, QueryDepth reports failure
  // instead of sending.
  TCommCorvane* depth = nullptr;
  bool QueryDepth(const std::string& code) override {
    PackagePtr p = AllocatePackageHeld();
    p->group = 3;
    p->protocol = 0x0020;
    p->PutField(20, std::string_view(code));
    return depth && depth->Send(*p);
  }
};

TEST_F(ReceiveSim, DepthLevelsArriveSortedAndAnUnknownContractFails) {
  OpenTradeAndLogIn();
  DepthQueries queries;
  // Swapped in after the trade login, which was counted on the old object; the depth login below
  // is counted on this one.
  rx->SetServices(&queries);
  ASSERT_TRUE(Send(3, 0x0005));
  // Two steps, for the login and the contract query, mean that the contract table is filled.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return init.got.size() >= 2; }, 5000));
  std::string code;
  // Picks a contract code the server really knows; with several matches the last one stays.
  for (TCommodity* c : T().Contracts.Values())
    if (c->Commodity.rfind("cu", 0) == 0) code = c->Commodity;
  ASSERT_FALSE(code.empty());

  auto depth = CreateDirectLink("127.0.0.1", server->DepthPort());
  depth->SetIniFile(dir / "Comm.ini");
  depth->AddNotify(&DepthNotify, rx.get());
  ASSERT_TRUE(depth->Open());
  queries.depth = depth.get();
  ASSERT_TRUE(Send(*depth, 1, 0x2001, "D0001", "666666"));
  // The depth link needs its own login before a level query is sent.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return queries.Count("depth login") == 1; }, 5000));

  std::vector<double> buy, sell;
  rx->Depth().SetCurrentCode(code);
  rx->Depth().SetDisplay([&](const PriceLevels& b, const PriceLevels& s) {
    for (auto* l : b) buy.push_back(l->Price);
    for (auto* l : s) sell.push_back(l->Price);
  });
  ASSERT_TRUE(rx->Depth().Refresh());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !buy.empty(); }, 5000));
  // Ascending when read backwards means the buy side falls from its best price, while the sell
  // side rises from its lowest.
  EXPECT_TRUE(std::is_sorted(buy.rbegin(), buy.rend()));
  EXPECT_TRUE(std::is_sorted(sell.begin(), sell.end()));
  ASSERT_FALSE(sell.empty());
  EXPECT_LT(buy.front(), sell.front());

  // Throws away earlier messages, so that the first one collected below belongs to the unknown
  // contract.
  PostedNow();
  rx->Depth().SetCurrentCode("zz9999");
  // The request itself goes out, hence true; the refusal comes later as an error reply.
  ASSERT_TRUE(rx->Depth().Refresh());
  std::vector<Posted> failed;
  ASSERT_TRUE(plat::testing::PumpUntil([&] {
    for (auto& p : PostedNow()) failed.push_back(p);
    return !failed.empty();
  }, 5000));
  EXPECT_EQ(failed[0].msg, WM_REQUESTFAILED);
  EXPECT_EQ(failed[0].w, 0x31020u);
  EXPECT_NE(failed[0].text.find_first_of("0123456789"), std::string::npos) << failed[0].text;
  // TearDown closes just the trade link, so this one is closed while the objects its callbacks use
  // still exist.
  depth->Close();
}

}  // namespace
}  // namespace corvord
