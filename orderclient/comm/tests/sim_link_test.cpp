// The links against the simulated trade back end: logins over TLS, directly and through the
// simulated SOCKS5 proxy, heartbeats, the back end's faults and a certificate nobody pinned.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/comm/tests/received_packages.h"
#include "platform/clock.h"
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
    plat::SetTickCountSource(nullptr);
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

// A server that stops inside a frame, or altogether, while the socket stays open: the link
// closes once the frame has waited past its limit (10 s here) or the server has been silent past
// the liveness window (20.2 s here), and not before. The link's clock is moved ahead at once.
TEST_F(SimBackEnd, ServerStuckInsideAFrameOrSilentIsClosed) {
  struct Case {
    const char* name;
    int cutThenBeatMs;   // -1: the login answer goes out whole
    bool silent;
    std::uint32_t aheadMs;
    const char* closedBy;   // the daily log's reason; nullptr: stays open
  };
  const Case cases[] = {
      {"working link", -1, false, 12000, nullptr},
      {"answer cut short, then heartbeats", 200, false, 12000, "a frame incomplete for"},
      {"answer cut short, then silence", 0, false, 12000, "a frame incomplete for"},
      {"silence", -1, true, 25000, "no data from the server for"},
  };
  auto logged = [&](const std::string& what) {
    int n = 0;
    const std::string text = log.Text();
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  std::atomic<std::uint32_t> ahead{0};
  plat::SetTickCountSource([&] {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) +
           ahead.load();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->SetSilent(false);
    auto link = CreateDirectLink("127.0.0.1", server->TradePort());
    Prepare(*link);
    ASSERT_TRUE(link->Open());
    const int replies = LoginReplies();
    if (c.cutThenBeatMs >= 0) server->CutNextAnswer(sim::corvord::LinkKind::Trade, c.cutThenBeatMs);
    ASSERT_TRUE(SendLogin(*link));
    if (c.cutThenBeatMs >= 0) {
      ASSERT_TRUE(plat::testing::PumpUntil([&] { return link->IncompleteFrameAgeMs() > 0; }, 10000));
    } else {
      ASSERT_TRUE(plat::testing::PumpUntil([&] { return LoginReplies() > replies; }, 10000));
    }
    server->SetSilent(c.silent);
    const int before = c.closedBy ? logged(c.closedBy) : 0;
    ahead += c.aheadMs;
    if (c.closedBy) {
      EXPECT_TRUE(plat::testing::PumpUntil([&] { return !link->IsConnected(); }, 15000));
      EXPECT_EQ(logged(c.closedBy), before + 1);
    } else {
      // Several heartbeats later (each a timer tick that would have closed it) it is still up.
      const int beats = server->HeartbeatsReceived();
      EXPECT_TRUE(plat::testing::PumpUntil([&] { return server->HeartbeatsReceived() >= beats + 3; }, 15000));
      EXPECT_TRUE(link->IsConnected());
    }
    EXPECT_EQ(LoginReplies(), replies + (c.cutThenBeatMs >= 0 ? 0 : 1));
  }
}

// A link dropped while a frame waited for its rest, opened again: the new connection starts
// clean and is not closed for the old connection's frame before its first bytes come.
TEST_F(SimBackEnd, ReopenedLinkForgetsTheFrameLeftIncomplete) {
  std::atomic<std::uint32_t> ahead{0};
  plat::SetTickCountSource([&] {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) +
           ahead.load();
  });
  for (bool proxied : {false, true}) {
    SCOPED_TRACE(proxied ? "through the proxy" : "direct");
    std::unique_ptr<TCommClientE> link;
    if (proxied)
      link = CreateSocksLink("127.0.0.1", server->TradePort(), "127.0.0.1", proxies.Socks5Port(), false, "", "");
    else
      link = CreateDirectLink("127.0.0.1", server->TradePort());
    Prepare(*link);
    ASSERT_TRUE(link->Open());
    server->CutNextAnswer(sim::corvord::LinkKind::Trade, 200);
    ASSERT_TRUE(SendLogin(*link));
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return link->IncompleteFrameAgeMs() > 0; }, 10000));
    server->DropLinks(sim::corvord::LinkKind::Trade);
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return !link->IsConnected(); }, 10000));
    // Opened again, the link hears nothing until the server's next heartbeat, 20 s on.
    ASSERT_TRUE(link->Open());
    ahead += 12000;
    const int beats = server->HeartbeatsReceived();
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return server->HeartbeatsReceived() >= beats + 3; }, 15000));
    EXPECT_TRUE(link->IsConnected());
    link->Close();
  }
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
