/*
 * Tests the client side of a server connection in three layers: the socket wrapper over a fake
 * socket, the SOCKS5 handshake against a proxy that replays fixed answers, and whole links over
 * TLS to a local test server. ScriptedProxy runs one client on its own thread and records the
 * bytes it was sent, which the tests compare with the expected requests. The TlsLinkTest fixture
 * writes a Comm.ini with the server's fingerprint, and a test prepares its link with that file
 * before opening it. Packages then travel both ways as framed images, with heartbeats in between.
 */
#include "orderclient/comm/client_links.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orderclient/comm/tests/fake_socket.h"
#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/comm/tests/received_packages.h"
#include "platform/socket.h"
#include "platform/testing/test_support.h"
#include "platform/testing/tls_test_server.h"
#include "sim/proxies.h"

namespace corvord {
namespace {

using plat::testing::TlsTestServer;
using testing::FakeSocket;

std::string Hex(const std::string& s) {
  // unsigned char keeps bytes above 0x7F from printing as sign-extended values; b holds two
  // digits, a space and the terminator, so byte 5 becomes "05 ".
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x ", c);
    out += b;
  }
  return out;
}

// --- The socket wrapper ------------------------------------------------------------------------

TEST(CommTcpClient, TakesHostAndPortOfCommIniWhenMadeWithout) {
  plat::testing::TempDir dir;
  FakeSocket::Shared shared;
  TCommTCPClient defaults("", 0, std::make_unique<FakeSocket>(shared));
  // No ini file has been set on this client, so the built-in address and port must show up at the
  // socket.
  ASSERT_TRUE(defaults.Connect());
  EXPECT_EQ(shared.host, "127.0.0.1");
  EXPECT_EQ(shared.port, 2000);

  dir.Write("Comm.ini", "[ClientSocket]\r\nHostIP=10.1.2.3\r\nPort=7001\r\nServerCertSHA256=AB:CD\r\n");
  TCommTCPClient fromIni("", 0, std::make_unique<FakeSocket>(shared));
  fromIni.SetIniFile(dir / "Comm.ini");
  ASSERT_TRUE(fromIni.Connect());
  EXPECT_EQ(shared.host, "10.1.2.3");
  EXPECT_EQ(shared.port, 7001);
  EXPECT_EQ(shared.pin, "AB:CD");

  // A host and port handed to the constructor win over those in the ini file.
  TCommTCPClient given("192.168.0.9", 9000, std::make_unique<FakeSocket>(shared));
  given.SetIniFile(dir / "Comm.ini");
  ASSERT_TRUE(given.Connect());
  EXPECT_EQ(shared.host, "192.168.0.9");
  EXPECT_EQ(shared.port, 9000);
}

TEST(CommTcpClient, ConnectWhileAnotherRunsReturnsFalseAtOnce) {
  FakeSocket::Shared shared;
  shared.holdConnect = true;
  TCommTCPClient client("127.0.0.1", 2000, std::make_unique<FakeSocket>(shared));
  std::atomic<bool> first{false};
  std::thread t([&] { first = client.Connect(); });
  // The second Connect must overlap the first, so the test waits until the thread is inside the
  // socket's connect and holds it there until releaseConnect.
  ASSERT_TRUE(shared.connectEntered.Wait(5000));
  EXPECT_FALSE(client.Connect());
  EXPECT_EQ(shared.connects, 1);
  shared.releaseConnect.Set();
  t.join();
  EXPECT_TRUE(first);
}

TEST(CommTcpClient, ReceiveWithoutAFunctionDropsTheBytesAndLogs) {
  testing::DailyLogCapture log;
  FakeSocket::Shared shared;
  TCommTCPClient client("127.0.0.1", 2000, std::make_unique<FakeSocket>(shared));
  std::uint8_t bytes[3] = {1, 2, 3};
  // The bytes count as consumed: the full length comes back although nobody takes them.
  EXPECT_EQ(client.OnReceive(bytes, 3), 3);
  EXPECT_TRUE(log.Contains("TClientNotifyProxy.OnReceive"));
}

// --- SOCKS5 against a scripted proxy -----------------------------------------------------------

// Answers one client as told, records what it sent, and optionally carries the link on to a
// server once the connect reply has gone out.
class ScriptedProxy {
 public:
  // The proxy's side of one conversation. With relayTo 0 nothing is forwarded, and the proxy just
  // holds the connection open after its last reply.
  struct Script {
    std::string methodReply;
    std::string authReply;                   // empty: no user-name request expected
    std::vector<std::string> connectReply;   // sent in these pieces, 100 ms apart
    std::uint16_t relayTo = 0;
  };

  // The listener is open before the thread starts, so port() is valid and a client can connect as
  // soon as the constructor returns.
  explicit ScriptedProxy(Script s) : script_(std::move(s)) {
    listener_ = plat::ListenLocal(42000, 1, &port_);
    thread_ = std::thread([this] { Run(); });
  }
  // The thread is joined before the listener is closed, because Run may still be waiting on it.
  // Reads time out every 100 ms and check stop_, which bounds the join once a client is connected;
  // without a client the wait lasts up to 5 seconds.
  ~ScriptedProxy() {
    stop_ = true;
    thread_.join();
    plat::SocketClose(listener_);
  }
  std::uint16_t port() const { return port_; }
  std::string Greeting() { return Get(greeting_); }
  std::string Auth() { return Get(auth_); }
  std::string ConnectRequest() { return Get(connect_); }

 private:
  // Copies under the lock, as the proxy thread may be appending to the same string while the test
  // asks.
  std::string Get(const std::string& s) {
    std::lock_guard<std::mutex> hold(mu_);
    return s;
  }
  // Collects exactly n bytes over as many receives as it takes. A timeout only leads to another
  // look at stop_; a closed connection, another error or a stop before the last byte gives false.
  bool Read(plat::SOCKET s, int n, std::string& into) {
    while (n > 0 && !stop_) {
      char buf[512];
      int r = plat::SocketRecv(s, buf, std::min(n, 512));
      if (r > 0) {
        std::lock_guard<std::mutex> hold(mu_);
        into.append(buf, static_cast<std::size_t>(r));
        n -= r;
      } else if (r == 0 || plat::WSAGetLastError() != plat::WSAETIMEDOUT) {
        return false;
      }
    }
    return n == 0;
  }
  void Write(plat::SOCKET s, const std::string& bytes) { plat::SocketSend(s, bytes.data(), static_cast<int>(bytes.size())); }
  // Carries one direction until its source closes or fails, then raises the shared flag so that
  // the opposite direction ends too.
  static void Pump(plat::SOCKET from, plat::SOCKET to, std::atomic<bool>& stop) {
    char buf[4096];
    while (!stop) {
      int r = plat::SocketRecv(from, buf, sizeof buf);
      if (r > 0) {
        plat::SocketSend(to, buf, r);
      } else if (r == 0 || plat::WSAGetLastError() != plat::WSAETIMEDOUT) {
        break;
      }
    }
    stop = true;
  }
  void Run() {
    if (plat::SocketWait(listener_, false, 5000) != 1) return;
    plat::SOCKET s = plat::SocketAccept(listener_);
    plat::SocketSetTimeouts(s, 0, 100);
    std::string ignored;
    // The second greeting byte says how many method bytes follow: 05 02 00 02 is read as two bytes
    // and then two more.
    bool ok = Read(s, 2, greeting_) && Read(s, static_cast<unsigned char>(Get(greeting_)[1]), greeting_);
    if (ok) Write(s, script_.methodReply);
    if (ok && !script_.authReply.empty()) {
      // The lengths are inside the request: two bytes give the name length, the next read takes
      // the name plus the password length, and the last one the password. For trader and secret
      // that is 2 + 7 + 6 = 15 bytes.
      ok = Read(s, 2, auth_) && Read(s, static_cast<unsigned char>(Get(auth_)[1]) + 1, auth_);
      std::string a = Get(auth_);
      ok = ok && Read(s, static_cast<unsigned char>(a.back()), auth_);
      if (ok) Write(s, script_.authReply);
    }
    // Ten bytes fit a request with an IPv4 address: four of header, four of address and two of
    // port.
    if (ok) ok = Read(s, 10, connect_);
    for (std::size_t i = 0; ok && i < script_.connectReply.size(); ++i) {
      // The pause makes the pieces arrive separately, so the client has to put the reply together
      // from more than one receive.
      if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Write(s, script_.connectReply[i]);
    }
    plat::SOCKET up = plat::INVALID_SOCKET;
    if (ok && script_.relayTo) {
      up = plat::SocketOpen(plat::SocketKind::Stream);
      if (plat::SocketConnect(up, plat::kLoopbackAddress, script_.relayTo, 3000) == 0) {
        plat::SocketSetTimeouts(up, 0, 100);
        std::atomic<bool> end{false};
        // One thread carries server to client while this one carries client to server, both ending
        // on the same flag.
        std::thread back([&] { Pump(up, s, end); });
        std::atomic<bool>& stopAll = end;
        // Pump looks only at end, so this thread passes a stop_ from the destructor on to it;
        // otherwise a relay between two idle peers would never finish.
        std::thread watch([&] { while (!stop_ && !stopAll) std::this_thread::sleep_for(std::chrono::milliseconds(20)); stopAll = true; });
        Pump(s, up, end);
        back.join();
        watch.join();
      }
    } else {
      // Holding the connection open until the client leaves means a failed handshake is due to the
      // reply and not to a lost connection.
      while (!stop_ && Read(s, 1, ignored)) {
      }
    }
    // Closed only after both helper threads are joined, since they use these sockets.
    if (up != plat::INVALID_SOCKET) plat::SocketClose(up);
    plat::SocketClose(s);
  }

  Script script_;
  plat::SOCKET listener_ = plat::INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  // Guards the three recorded strings, which the proxy thread fills and the test reads.
  std::mutex mu_;
  std::string greeting_, auth_, connect_;
  std::thread thread_;
};

// A Comm.ini that pins the given server and beats every 100 ms.
class TlsLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { Pin(server.fingerprint()); }
  // Rewrites the whole file, so a test that wants another fingerprint must call this before it
  // prepares its link.
  void Pin(const std::string& fingerprint) {
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=100\r\n[ClientSocket]\r\nServerCertSHA256=" + fingerprint +
                              "\r\nConnectTimeout=3000\r\n");
  }
  // Hooks the link up to received and to the fixture's Comm.ini; the tests call it before Open.
  template <class Link>
  Link& Prepare(Link& link) {
    return received.Attach(link, dir / "Comm.ini");
  }
  static std::string UserOf(const TISO8583Package& pkg) { return pkg.FStr(8); }

  // The bare package image without a frame, built with the same fields as Package so that sent and
  // expected bytes can be compared.
  static std::string Request(const std::string& user) {
    PackagePtr p = AllocatePackageHeld();
    p->group = 2;
    p->protocol = 0x2001;
    p->PutField(8, user);
    std::uint8_t buf[256];
    int n = p->WriteBuffer(buf, sizeof buf);
    return std::string(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
  }
  static PackagePtr Package(const std::string& user) {
    PackagePtr p = AllocatePackageHeld();
    p->group = 2;
    p->protocol = 0x2001;
    p->PutField(8, user);
    return p;
  }
  // Puts a six-byte header before the image: 02 00, the length with its high byte first, and two
  // zero bytes. An image of 300 bytes gets 02 00 01 2C 00 00.
  static std::string Kind2(const std::string& image) {
    std::string f("\x02\x00", 2);
    f += static_cast<char>(image.size() >> 8);
    f += static_cast<char>(image.size() & 0xFF);
    f += std::string(2, '\0');
    return f + image;
  }

  // Both ways over the link: a package out (as a kind-2 frame), a package in, heartbeats out.
  template <class Link>
  void ExpectWorkingLink(Link& link) {
    ASSERT_TRUE(link.IsConnected());
    ASSERT_TRUE(link.Send(*Package("8001")));
    std::string frame = Kind2(Request("8001"));
    ASSERT_TRUE(server.WaitReceived(frame.size()));
    // The package must be the first thing on the wire; a heartbeat ahead of it would fail this
    // comparison.
    EXPECT_EQ(Hex(server.received().substr(0, frame.size())), Hex(frame));
    ASSERT_TRUE(server.Send(Kind2(Request("9002"))));
    EXPECT_TRUE(plat::testing::PumpUntil([&] { return received.Texts() == std::vector<std::string>{"9002"}; }, 5000));
    // A heartbeat is a header of six zero bytes with no image, due soon after the package at the
    // 100 ms interval.
    ASSERT_TRUE(server.WaitReceived(frame.size() + 6, 5000));
    EXPECT_EQ(server.received().substr(frame.size(), 6), std::string(6, '\0'));
  }

  testing::DailyLogCapture log;
  plat::testing::TempDir dir;
  TlsTestServer server;
  testing::ReceivedPackages received{&UserOf};
};

// The explicit length is needed because the reply contains zero bytes, at which a plain literal
// would end. The second byte is the result, 0 for success.
std::string ConnectReply() { return std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10); }

TEST_F(TlsLinkTest, SocksHandshakeAsksForTheTargetAndTakesASplitReply) {
  struct Case {
    const char* name;
    bool auth;
    std::string greeting;
    std::string authReply;
  } cases[] = {
      {"no credentials", false, std::string("\x05\x01\x00", 3), ""},
      {"user name and password", true, std::string("\x05\x02\x00\x02", 4), std::string("\x01\x00", 2)},
  };
  int handshakes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reply = ConnectReply();
    // The proxy picks method 2 or 0 to match the case and sends the connect reply as 4 and 6
    // bytes.
    ScriptedProxy proxy({std::string("\x05", 1) + (c.auth ? '\x02' : '\x00'), c.authReply, {reply.substr(0, 4), reply.substr(4)},
                         server.port()});
    auto link = CreateSocksLink("127.0.0.1", server.port(), "127.0.0.1", proxy.port(), c.auth, "trader", "secret");
    Prepare(*link);
    // Before Open there is no connection to beat on.
    EXPECT_FALSE(link->Heartbeat());
    ASSERT_TRUE(link->Open()) << log.Text();
    EXPECT_TRUE(link->Ready());
    EXPECT_TRUE(link->Heartbeat());
    EXPECT_EQ(Hex(proxy.Greeting()), Hex(c.greeting));
    if (c.auth) {
      EXPECT_EQ(proxy.Auth(), std::string("\x01\x06trader\x06secret", 15));
    }
    std::string request("\x05\x01\x00\x01\x7F\x00\x00\x01", 8);
    // The port goes out high byte first: 42000, which is 0xA410, becomes A4 10.
    request += static_cast<char>(server.port() >> 8);
    request += static_cast<char>(server.port() & 0xFF);
    EXPECT_EQ(Hex(proxy.ConnectRequest()), Hex(request));
    // The server is shared by both cases, so the expected number of handshakes grows from 1 to 2.
    ASSERT_TRUE(server.WaitHandshakes(++handshakes));
    link->Close();
  }
  // The password goes to the proxy but must not reach the log.
  EXPECT_EQ(log.Text().find("secret"), std::string::npos);
}

TEST_F(TlsLinkTest, SocksHandshakeFailsOnRefusalsAndShortReplies) {
  std::string refused = ConnectReply();
  // Any result other than 0 is a refusal; the remaining bytes stay those of a good reply.
  refused[1] = 5;
  struct Case {
    const char* name;
    bool auth;
    ScriptedProxy::Script script;
  } cases[] = {
      {"user name method without credentials", false, {std::string("\x05\x02", 2), "", {}, 0}},
      {"no acceptable method", true, {std::string("\x05\xFF", 2), "", {}, 0}},
      {"credentials refused", true, {std::string("\x05\x02", 2), std::string("\x01\x01", 2), {}, 0}},
      {"connect refused", false, {std::string("\x05\x00", 2), "", {refused}, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedProxy proxy(c.script);
    auto link = CreateSocksLink("127.0.0.1", server.port(), "127.0.0.1", proxy.port(), c.auth, "trader", "secret");
    Prepare(*link);
    EXPECT_FALSE(link->Open());
    EXPECT_FALSE(link->IsConnected());
    EXPECT_FALSE(link->Send(*Package("8001")));
  }
  // None of these proxies relays, so a handshake here would mean that the link had gone around its
  // proxy.
  EXPECT_EQ(server.handshakes(), 0);
}

TEST_F(TlsLinkTest, SocksConnectReplyCutShortFailsAfterTheWait) {
  // Eight of ten bytes arrive and then nothing, with the connection still open, so only the
  // client's own time limit can end the wait.
  ScriptedProxy proxy({std::string("\x05\x00", 2), "", {ConnectReply().substr(0, 8)}, 0});
  auto link = CreateSocksLink("127.0.0.1", server.port(), "127.0.0.1", proxy.port(), false, "", "");
  Prepare(*link);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(link->Open());
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, 3900);   // 4000 ms for the reply, not less
  EXPECT_FALSE(link->IsConnected());
  EXPECT_TRUE(link->Client()->IsConnected());   // still connected to the proxy
}

// --- Over TLS, directly and through the simulated SOCKS5 proxy ----------------------------------

TEST_F(TlsLinkTest, DirectLinkCarriesPackagesAndHeartbeats) {
  auto link = CreateDirectLink("127.0.0.1", server.port());
  Prepare(*link);
  ASSERT_TRUE(link->Open()) << log.Text();
  ExpectWorkingLink(*link);
  EXPECT_EQ(link->Client()->AddressText(), "127.0.0.1");
}

TEST_F(TlsLinkTest, LinkThroughTheSimulatedProxyCarriesPackagesAndHeartbeats) {
  sim::EventLog events;
  sim::ProxyServers proxies(events, sim::ProxyOptions{});
  // The ports are passed as 0, and the one in use is asked back through Socks5Port.
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  auto link = CreateSocksLink("127.0.0.1", server.port(), "127.0.0.1", proxies.Socks5Port(), false, "", "");
  Prepare(*link);
  ASSERT_TRUE(link->Open()) << log.Text();
  ExpectWorkingLink(*link);
}

TEST_F(TlsLinkTest, ServerWithAnotherCertificateIsRefusedBeforeAnyPackage) {
  // A second, temporary server supplies the fingerprint, so the certificate that server presents
  // does not match the pinned one.
  Pin(TlsTestServer().fingerprint());
  sim::EventLog events;
  sim::ProxyServers proxies(events, sim::ProxyOptions{});
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));

  auto direct = CreateDirectLink("127.0.0.1", server.port());
  Prepare(*direct);
  EXPECT_FALSE(direct->Open());
  EXPECT_FALSE(direct->Send(*Package("8001")));

  auto proxied = CreateSocksLink("127.0.0.1", server.port(), "127.0.0.1", proxies.Socks5Port(), false, "", "");
  Prepare(*proxied);
  EXPECT_FALSE(proxied->Open());
  EXPECT_FALSE(proxied->IsConnected());
  EXPECT_FALSE(proxied->Send(*Package("8001")));

  // Both routes have failed by now, and the server must have seen neither a finished handshake nor
  // a byte of a package.
  EXPECT_EQ(server.handshakes(), 0);
  EXPECT_EQ(server.received(), "");
  EXPECT_TRUE(log.Contains("fingerprint"));
}

TEST_F(TlsLinkTest, LostServerIsReportedAsDisconnected) {
  auto link = CreateDirectLink("127.0.0.1", server.port());
  Prepare(*link);
  std::atomic<int> downs{0};
  link->Client()->SetOnDisconnected([&](TClientNotifyProxy*) { ++downs; });
  ASSERT_TRUE(link->Open());
  // The server must have the client before it can drop it; Open returning on this side does not
  // show that yet.
  ASSERT_TRUE(server.WaitHandshakes(1));
  server.DropClient();
  // Exactly one report is expected for one lost connection.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return downs == 1; }, 5000));
  EXPECT_FALSE(link->IsConnected());
}

}  // namespace
}  // namespace corvord
