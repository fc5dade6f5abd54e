/*
 * Checks a UDP socket that sends through a SOCKS5 relay, from the header bytes alone up to
 * datagrams crossing a simulated proxy on loopback. StartProxy builds a proxy and points the
 * socket at it, SetActive opens the association, and RoundTrip then sends out and back through the
 * relay port. The loopback tests call StartProxy before they set anything else on the socket,
 * because it overwrites the proxy settings and both callbacks.
 */
#include "onlinetrade/protocol/relay_udp.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/test_support.h"
#include "sim/net.h"
#include "sim/proxies.h"

namespace deltrex {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(RelayHeader, ParsesOnlyUnfragmentedIpv4Datagrams) {
  struct Case {
    std::string datagram;
    bool accepted;
    std::string data;
  };
  // Ten header bytes come before the data: two reserved, the fragment number, the address type,
  // four of address and two of port, high byte first, so 0x0B 0x5E is 2910. Each refused case but
  // the last differs from the good one in a single byte.
  const Case cases[] = {
      {Bytes({0, 0, 0, 1, 127, 0, 0, 1, 0x0B, 0x5E}) + "hello", true, "hello"},
      {Bytes({0, 0, 1, 1, 127, 0, 0, 1, 0x0B, 0x5E}) + "hello", false, ""},   // fragment 1
      {Bytes({0, 0, 0, 3, 127, 0, 0, 1, 0x0B, 0x5E}) + "hello", false, ""},   // a name, not IPv4
      {Bytes({0, 1, 0, 1, 127, 0, 0, 1, 0x0B, 0x5E}) + "hello", false, ""},   // reserved bytes
      {Bytes({0, 0, 0, 1, 127, 0, 0, 1, 0x0B, 0x5E}), true, ""},              // header only: no data
      {Bytes({0, 0, 0}), false, ""},
  };
  for (const Case& c : cases) {
    auto p = ParseRelayDatagram(c.datagram);
    EXPECT_EQ(p.has_value(), c.accepted) << c.datagram.size();
    if (p) {
      EXPECT_EQ(p->data, c.data);
    }
  }
  auto p = ParseRelayDatagram(RelayHeader(0x7F000001, 2910) + "x");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->address, 0x7F000001u);
  EXPECT_EQ(p->port, 2910);
}

TEST(RelaySocket, WithoutProxyItDoesNoNetworkWork) {
  TqxUDPSocket s;
  EXPECT_TRUE(s.SendText("x", "127.0.0.1", 9));
  char buf[16];
  // Starts at -1 so that the 0 expected below proves ReceiveBuf wrote the length.
  int len = -1;
  std::uint32_t host = 1;
  std::uint16_t port = 1;
  EXPECT_TRUE(s.ReceiveBuf(buf, sizeof buf, len, host, port));
  EXPECT_EQ(len, 0);
  try {
    s.SetActive(true);
    FAIL();
  } catch (const TUDPException& e) {
    EXPECT_STREQ(e.what(), "建立监听线程发生错误!");
  }
  EXPECT_FALSE(s.Active());
}

// No proxy is set here, and a valid address would return true without one, so the host check must
// come before that shortcut.
TEST(RelaySocket, RefusesHostsThatAreNotIpv4Addresses) {
  TqxUDPSocket s;
  for (const char* host : {"localhost", "1.2.3", "256.0.0.1", ""}) {
    try {
      s.SendText("x", host, 9);
      ADD_FAILURE() << host;
    } catch (const TUDPException& e) {
      EXPECT_STREQ(e.what(), "无效的远程主机地址!");
    }
  }
}

// The simulated SOCKS5 proxy with its UDP relay over loopback.
class RelayLoopback : public ::testing::Test {
 protected:
  // Start gets zeros for ports, so the port in use is read afterwards through Socks5Port. The
  // credentials are blanked on each call; tests that need them set them after it.
  void StartProxy(sim::Socks5Auth auth) {
    sim::ProxyOptions opt;
    opt.socks5_auth = auth;
    proxies_ = std::make_unique<sim::ProxyServers>(log_, opt);
    ASSERT_TRUE(proxies_->Start(0, 0, 0, 0));
    socket.Proxy = {true, "127.0.0.1", proxies_->Socks5Port(), "", ""};
    socket.LocalAddress = plat::kLoopbackAddress;
    socket.OnMessage = [this](const std::string& m) { messages.push_back(m); };
    socket.OnDataAvailable = [this](TqxUDPSocket& s) {
      char buf[kRelayDatagramSize] = {};
      int len = 0;
      std::uint32_t host = 0;
      std::uint16_t port = 0;
      if (s.ReceiveBuf(buf, sizeof buf, len, host, port)) received.push_back({std::string(buf, len), port});
    };
  }
  // A datagram there and back through the relay.
  void RoundTrip() {
    plat::UdpSocket peer;
    ASSERT_TRUE(peer.Open(plat::kLoopbackAddress, 0));
    ASSERT_TRUE(socket.SendText("ping", "127.0.0.1", peer.Port()));
    char buf[64];
    plat::Datagram info;
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return peer.ReceiveFrom(buf, sizeof buf, &info); }));
    EXPECT_EQ(std::string(buf, info.length), "ping");
    // The peer must see the relay's port as the sender; a datagram sent straight from the socket
    // would show another one.
    EXPECT_EQ(info.port, socket.RelayPort());
    ASSERT_EQ(peer.SendTo("12345", 5, info.address, info.port), 5);
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].first, "12345");
    // The port comes from the header the relay put in front of the reply, so it is the peer's and
    // not the relay's.
    EXPECT_EQ(received[0].second, peer.Port());
  }

  sim::EventLog log_;
  std::unique_ptr<sim::ProxyServers> proxies_;
  TqxUDPSocket socket;
  std::vector<std::string> messages;
  std::vector<std::pair<std::string, std::uint16_t>> received;
};

TEST_F(RelayLoopback, AssociatesWithoutAuthentication) {
  StartProxy(sim::Socks5Auth::None);
  socket.SetActive(true);
  EXPECT_TRUE(socket.Active());
  EXPECT_NE(socket.RelayPort(), 0);
  RoundTrip();
  EXPECT_TRUE(messages.empty());
  socket.SetActive(false);
  // Checked right after SetActive(false), so the receive thread must have ended by the time that
  // call returns.
  EXPECT_FALSE(socket.ReceiveThreadRunning());
}

TEST_F(RelayLoopback, AssociatesWithUserAndPassword) {
  StartProxy(sim::Socks5Auth::UserPassword);
  socket.Proxy.User = "proxy";
  socket.Proxy.Password = "proxy123";
  socket.SetActive(true);
  RoundTrip();
}

TEST_F(RelayLoopback, AuthenticationFailures) {
  struct Case {
    sim::Socks5Auth auth;
    const char* user;
    const char* password;
  };
  // A proxy that picks "no authentication" for a user/password offer; a wrong password;
  // a proxy that wants a password from a user without one.
  const Case cases[] = {{sim::Socks5Auth::None, "proxy", "proxy123"},
                        {sim::Socks5Auth::UserPassword, "proxy", "wrong"},
                        {sim::Socks5Auth::UserPassword, "  ", ""}};
  for (const Case& c : cases) {
    StartProxy(c.auth);
    socket.Proxy.User = c.user;
    socket.Proxy.Password = c.password;
    try {
      socket.SetActive(true);
      ADD_FAILURE() << c.user << "/" << c.password;
    } catch (const TUDPException& e) {
      // rfind with position 0 finds the text only at the very start, which leaves the error code
      // behind it free.
      EXPECT_EQ(std::string(e.what()).rfind("代理服务器身份验证失败!错误码是", 0), 0u) << e.what();
    }
    EXPECT_FALSE(socket.Active());
  }
}

TEST_F(RelayLoopback, AbsentProxyAndOversizeDatagrams) {
  StartProxy(sim::Socks5Auth::None);
  // Taking the port of a running proxy and then stopping it gives a loopback port where nobody
  // listens.
  std::uint16_t port = proxies_->Socks5Port();
  proxies_->Stop();
  socket.Proxy.Port = port;
  try {
    socket.SetActive(true);
    FAIL();
  } catch (const TUDPException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("无法连接到代理服务器，错误码是", 0), 0u) << e.what();
  }

  StartProxy(sim::Socks5Auth::None);
  socket.SetActive(true);
  // The relay header and the data must fit 1,024 bytes.
  EXPECT_THROW(socket.SendText(std::string(1015, 'x'), "127.0.0.1", 9), TUDPException);
  // 10 + 1015 bytes make 1,025, one too many, while the 1014 below give exactly 1,024. The error
  // is both thrown and told to OnMessage; as the only message, it also shows that the failed
  // activation above sent none.
  EXPECT_EQ(messages, std::vector<std::string>{"发送数据错误!错误号是10040"});
  EXPECT_TRUE(socket.SendText(std::string(1014, 'x'), "127.0.0.1", 9));
}

TEST_F(RelayLoopback, DatagramsFromOutsideTheRelayAreDropped) {
  StartProxy(sim::Socks5Auth::None);
  int reads = 0;
  socket.OnDataAvailable = [&](TqxUDPSocket& s) {
    char buf[64];
    int len = 0;
    std::uint32_t host = 0;
    std::uint16_t port = 0;
    ++reads;
    EXPECT_FALSE(s.ReceiveBuf(buf, sizeof buf, len, host, port));
    EXPECT_EQ(len, 0);
  };
  socket.SetActive(true);
  plat::UdpSocket stranger;
  ASSERT_TRUE(stranger.Open(plat::kLoopbackAddress, 0));
  // The header is well formed, so the sender's address is the only ground left for dropping it.
  std::string forged = RelayHeader(0x7F000001, 9) + "hello";
  stranger.SendTo(forged.data(), static_cast<int>(forged.size()), plat::kLoopbackAddress, socket.LocalPort());
  // Waits for a read, since the expectations sit in the handler and would prove nothing if it
  // never ran.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return reads > 0; }));
}

}  // namespace
}  // namespace deltrex
