// The links against the simulated trade back end: logins over TLS, directly and through the
// simulated SOCKS5 proxy, heartbeats, the back end's faults and a certificate nobody pinned.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/comm/tests/received_packages.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/server.h"
#include "sim/proxies.h"

namespace corvord {
namespace {

class SimBackEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    o.now = [] { return std::string("2026-12-16 10:00:00"); };
    server = std::make_unique<sim::corvord::CorvordServer>(o, events);
    sim::corvord::Account a;
    a.id = "80001";
    a.password = "888888";
    a.name = "模拟个人客户";
    server->AddAccount(a);
    ASSERT_TRUE(server->Start());
    ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=100\r\n[ClientSocket]\r\nServerCertSHA256=" +
                              server->Fingerprint() + "\r\n");
  }
  void TearDown() override {
    proxies.Stop();
    server->Stop();
  }

  template <class Link>
  Link& Prepare(Link& link) {
    return received.Attach(link, dir / "Comm.ini");
  }
  static std::string Describe(const TISO8583Package& pkg) {
    return pkg.ProtocolID() == 0x13001 ? "login:" + std::to_string(pkg.FByte(2, 99)) : pkg.ProtocolText();
  }
  int LoginReplies() {
    int n = 0;
    for (const auto& r : received.Texts()) n += r == "login:0";
    return n;
  }
  bool SendLogin(TCommCorvane& link) {
    PackagePtr p = AllocatePackageHeld();
    p->group = 1;
    p->protocol = 0x2001;
    p->PutField(8, "80001");
    p->PutField(13, "888888");
    return link.Send(*p);
  }
  void ExpectLoginAndHeartbeats(TCommCorvane& link) {
    ASSERT_TRUE(SendLogin(link));
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return LoginReplies() == 1; }, 5000));
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return server->HeartbeatsReceived() > 0; }, 5000));
  }

  testing::DailyLogCapture log;
  plat::testing::TempDir dir;
  sim::EventLog events;
  std::unique_ptr<sim::corvord::CorvordServer> server;
  sim::ProxyServers proxies{events, sim::ProxyOptions{}};
  testing::ReceivedPackages received{&Describe};
};

TEST_F(SimBackEnd, DirectLinkLogsInAndBeats) {
  auto link = CreateDirectLink("127.0.0.1", server->TradePort());
  Prepare(*link);
  ASSERT_TRUE(link->Open()) << log.Text();
  ExpectLoginAndHeartbeats(*link);
}

TEST_F(SimBackEnd, LinkThroughTheProxyLogsInAndBeats) {
  auto link = CreateSocksLink("127.0.0.1", server->TradePort(), "127.0.0.1", proxies.Socks5Port(), false, "", "");
  Prepare(*link);
  ASSERT_TRUE(link->Open()) << log.Text();
  ExpectLoginAndHeartbeats(*link);
}

TEST_F(SimBackEnd, GarbageAndSplitRecordsLeaveTheLinkWorking) {
  auto link = CreateDirectLink("127.0.0.1", server->TradePort());
  Prepare(*link);
  ASSERT_TRUE(link->Open());
  ASSERT_TRUE(SendLogin(*link));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return LoginReplies() == 1; }, 5000));
  server->SetSplitWrites(true);
  server->SendGarbage();
  ASSERT_TRUE(SendLogin(*link));
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return LoginReplies() == 2; }, 5000));
  EXPECT_TRUE(link->IsConnected());
}

TEST_F(SimBackEnd, UnpinnedCertificateIsRefusedBeforeAnyPackage) {
  server->UseOtherCertificate(true);
  auto direct = CreateDirectLink("127.0.0.1", server->TradePort());
  Prepare(*direct);
  EXPECT_FALSE(direct->Open());
  EXPECT_FALSE(SendLogin(*direct));

  auto proxied = CreateSocksLink("127.0.0.1", server->TradePort(), "127.0.0.1", proxies.Socks5Port(), false, "", "");
  Prepare(*proxied);
  EXPECT_FALSE(proxied->Open());
  EXPECT_FALSE(SendLogin(*proxied));

  EXPECT_TRUE(server->Received().empty());
  EXPECT_EQ(server->LoginsAccepted(), 0);
}

}  // namespace
}  // namespace corvord
