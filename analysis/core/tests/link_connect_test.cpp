/*
 * Logs the quote client in through SOCKS5, SOCKS4, HTTP and a relay, and checks both the result
 * code and the notice text. The fixture starts a quote server and then simulated proxies that
 * forward to its port, so the server has to come first. Most logins take their route from settings
 * written to the INI files before the client is created. Two tests call LinkConnect directly after
 * Create, one to see a refusal before any traffic and one to compare the handshake bytes with a
 * scripted peer.
 */
#include "analysis/core/link_connect.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "analysis/core/normal_client.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "platform/socket.h"
#include "sim/proxies.h"

namespace zenterm {
namespace {

class LinkConnectTest : public testing::QuoteLinkFixture {
 protected:
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    StartServer();
    SetQuoteAccount("demo", "secret1");
    sim::ProxyOptions opt;
    opt.relay_target = server->Info().Port();
    proxies = std::make_unique<sim::ProxyServers>(proxyLog, opt);
    // The tests ask the running servers for their ports instead of assuming numbers.
    ASSERT_TRUE(proxies->Start(0, 0, 0, 0));
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the proxies stop while the server they forward to still exists.
    proxies->Stop();
    QuoteLinkFixture::TearDown();
  }
  // Writes the user's proxy settings, where kind 1 is SOCKS5, 2 is SOCKS4 and 3 is HTTP. User name
  // and password are written even without credentials, so CertUser alone decides whether they are
  // to be used.
  void UseProxy(int kind, std::uint16_t port, bool credentials, const std::string& password = "proxy123") {
    const std::string ini = UserFile(Context().Settings(), "SERVER.INI");
    plat::IniWriteInt(ini, "ProxyServer", "UseProxy", kind);
    plat::IniWriteString(ini, "ProxyServer", "Address", "127.0.0.1");
    plat::IniWriteInt(ini, "ProxyServer", "Port", port);
    plat::IniWriteInt(ini, "ProxyServer", "CertUser", credentials ? 1 : 0);
    plat::IniWriteString(ini, "ProxyServer", "UserName", "proxy");
    ASSERT_TRUE(WriteStoredPassword(ini, "ProxyServer", "Password", password));
  }

  // Declared before the proxies that write to it, so it is destroyed after them.
  sim::EventLog proxyLog;
  std::unique_ptr<sim::ProxyServers> proxies;
};

TEST_F(LinkConnectTest, LoginThroughEveryKindOfProxy) {
  struct Case {
    const char* name;
    int kind;
    // A pointer to the accessor lets a row name its listener; the port itself is read when the row
    // runs.
    std::uint16_t (sim::ProxyServers::*port)() const;
    sim::Socks5Auth socks5;
    bool httpAuth;
    sim::HttpStatusStyle style;
    bool credentials;
    const char* password;
    int result;
    // An empty notice means the text is not checked.
    const char* notice;
  };
  using sim::HttpStatusStyle;
  using sim::Socks5Auth;
  // Missing and wrong credentials both end in kLoginNetworkFailure, so only the notice tells them
  // apart.
  const Case cases[] = {
      {"SOCKS5", 1, &sim::ProxyServers::Socks5Port, Socks5Auth::None, false, HttpStatusStyle::Http10, false,
       "proxy123", kLoginOk, ""},
      {"SOCKS5 with user and password", 1, &sim::ProxyServers::Socks5Port, Socks5Auth::UserPassword, false,
       HttpStatusStyle::Http10, true, "proxy123", kLoginOk, ""},
      {"SOCKS5 asking for credentials none are set for", 1, &sim::ProxyServers::Socks5Port,
       Socks5Auth::ForceUserPassword, false, HttpStatusStyle::Http10, false, "proxy123", kLoginNetworkFailure,
       "代理服务器需要身份验证。"},
      {"SOCKS5 with a wrong password", 1, &sim::ProxyServers::Socks5Port, Socks5Auth::UserPassword, false,
       HttpStatusStyle::Http10, true, "nope", kLoginNetworkFailure, "代理服务器认证失败。"},
      {"SOCKS4", 2, &sim::ProxyServers::Socks4Port, Socks5Auth::None, false, HttpStatusStyle::Http10, false,
       "proxy123", kLoginOk, ""},
      {"HTTP with Basic authentication, HTTP/1.1", 3, &sim::ProxyServers::HttpPort, Socks5Auth::None, true,
       HttpStatusStyle::Http11, true, "proxy123", kLoginOk, ""},
      {"HTTP answering in lower case", 3, &sim::ProxyServers::HttpPort, Socks5Auth::None, false,
       HttpStatusStyle::LowerCase, false, "proxy123", kLoginOk, ""},
      {"HTTP asking for credentials none are set for", 3, &sim::ProxyServers::HttpPort, Socks5Auth::None, true,
       HttpStatusStyle::Http10, false, "proxy123", kLoginNetworkFailure, "代理服务器需要身份验证。"},
      {"HTTP with a wrong password", 3, &sim::ProxyServers::HttpPort, Socks5Auth::None, true, HttpStatusStyle::Http10,
       true, "nope", kLoginNetworkFailure, "代理服务器认证失败。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the current options, so the relay target set in SetUp survives the change.
    sim::ProxyOptions opt = proxies->Options();
    opt.socks5_auth = c.socks5;
    opt.http_auth = c.httpAuth;
    opt.http_style = c.style;
    proxies->SetOptions(opt);
    // The inner parentheses are required because a call binds tighter than .*, and the dereference
    // because unique_ptr has no ->* operator.
    UseProxy(c.kind, ((*proxies).*c.port)(), c.credentials, c.password);
    // A new client for each row keeps the notice of an earlier row out of the check.
    TNormalClnt client{Context()};
    EXPECT_EQ(client.Login(0, false), c.result) << client.NoticeText;
    if (*c.notice) {
      EXPECT_EQ(client.NoticeText, c.notice);
    }
  }

  UseProxy(1, 1, false);   // nobody listens there
  TNormalClnt unreachable{Context()};
  EXPECT_EQ(unreachable.Login(0, false), kLoginNetworkFailure);
  EXPECT_EQ(unreachable.NoticeText, "无法连接代理服务器。");
}

TEST_F(LinkConnectTest, Socks4RefusesHostNamesBeforeSendingAnything) {
  UseProxy(2, proxies->Socks4Port(), false);
  // Lines may have been logged already, so the test compares the count before and after instead of
  // expecting an empty log.
  const std::size_t before = proxyLog.Lines().size();
  TNormalClnt client{Context()};
  ASSERT_EQ(client.Create(), 1);
  std::string notice;
  EXPECT_EQ(LinkConnect(client, Context().Settings(), "localhost", server->Info().Port(), notice), kLinkAuthFailure);
  EXPECT_EQ(notice, "SOCKS4 代理不支持域名。");
  EXPECT_EQ(proxyLog.Lines().size(), before);
}

// The relay's address and port come from the program's SERVER.INI, while the switch that turns it
// on is in the user's own. The second login keeps these settings and changes only the relay's
// behaviour, so the refusal alone accounts for the different result.
TEST_F(LinkConnectTest, GreenChannelRelay) {
  const std::string programIni = ProgramFile(".\\SERVER.INI");
  plat::IniWriteString(programIni, "Server", "GC", "127.0.0.1");
  plat::IniWriteInt(programIni, "Server", "GCPort", proxies->RelayPort());
  plat::IniWriteInt(UserFile(Context().Settings(), "SERVER.INI"), "ProxyServer", "GreenWay", 1);
  TNormalClnt client{Context()};
  EXPECT_EQ(client.Login(0, false), kLoginOk) << client.NoticeText;

  sim::ProxyOptions opt = proxies->Options();
  opt.relay_refuse = true;
  proxies->SetOptions(opt);
  TNormalClnt refused{Context()};
  EXPECT_EQ(refused.Login(0, false), kLoginNetworkFailure);
  EXPECT_EQ(refused.NoticeText, "认证失败，无法通过绿色通道中转。");
}

// The SOCKS5 handshake byte for byte, against a peer that plays the proxy's part.
TEST_F(LinkConnectTest, Socks5BytesWithUserAndPassword) {
  std::uint16_t port = 0;
  // Listening starts before the thread and the client do, so the connection cannot arrive too
  // early.
  plat::SOCKET listener = plat::ListenLocal(23000, 1, &port);
  ASSERT_NE(listener, plat::INVALID_SOCKET);
  std::string greeting, auth, request;
  std::thread proxy([&] {
    plat::SOCKET s = plat::SocketAccept(listener);
    // Time limits on the socket, so that a client sending fewer bytes than expected does not hold
    // up the thread, and with it join, for good.
    plat::SocketSetTimeouts(s, 3000, 3000);
    auto take = [&](std::size_t n) { return testing::ReadExactly(s, n); };
    greeting = take(3);
    // Version 5, then method 2, which selects user name and password.
    plat::SocketSend(s, "\x05\x02", 2);
    // 16 bytes: the version, a length byte and the 5 of "proxy", a length byte and the 8 of
    // "proxy123".
    auth = take(1 + 1 + 5 + 1 + 8);
    plat::SocketSend(s, "\x01\x00", 2);
    // 10 bytes: 4 of header, 4 of IPv4 address and 2 of port.
    request = take(10);
    plat::SocketSend(s, "\x05\x00\x00\x01\x7f\x00\x00\x01\x12\x34", 10);
    plat::SocketClose(s);
  });
  ProxySettings settings;
  settings.useProxy = 1;
  settings.address = "127.0.0.1";
  settings.port = port;
  settings.certUser = true;
  settings.userName = "proxy";
  settings.password = "proxy123";
  TNormalClnt client{Context()};
  ASSERT_EQ(client.Create(), 1);
  std::string notice;
  // The two bytes of port 0x3344 differ, so a swapped order would show in the request. Nothing
  // needs to listen there, as the peer only answers and never connects onward.
  EXPECT_EQ(LinkConnect(client, "127.0.0.1", 0x3344, settings, notice), kLinkConnected) << notice;
  // The thread fills the three strings, so they may be read only after the join.
  proxy.join();
  plat::SocketClose(listener);
  // One method is offered, number 2; with certUser set, the client does not offer to go without
  // authentication.
  EXPECT_EQ(greeting, std::string("\x05\x01\x02", 3));
  EXPECT_EQ(auth, std::string("\x01\x05proxy\x08proxy123", 16));
  // Version 5, command 1 for connect, a reserved zero and type 1 for IPv4, then the address and
  // the port with its high byte first.
  EXPECT_EQ(request, std::string("\x05\x01\x00\x01\x7f\x00\x00\x01\x33\x44", 10));
}

}  // namespace
}  // namespace zenterm
