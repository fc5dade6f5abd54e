#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "sim/proxies.h"
#include "sim/quote_server.h"
#include "sim/tests/fixtures.h"
#include "sim/tests/raw_client.h"

namespace {

using sim::Bytes;
using simtest::RawClient;

Bytes Hi(uint16_t port) { return {uint8_t(port >> 8), uint8_t(port)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    opt_.info.codecs = {sim::Codec::Plain};
    server_ = std::make_unique<sim::QuoteServer>(opt_);
    simtest::BuildSmallModel(server_->Model());
    ASSERT_TRUE(server_->Start());
    info_ = server_->Info().Port();
  }
  void Configure(const std::function<void(sim::ProxyOptions&)>& f) {
    auto o = server_->Proxies().Options();
    f(o);
    server_->Proxies().SetOptions(o);
  }
  // The tunnel reaches the information server: a login through it is answered.
  void ExpectLoginThrough(RawClient& c) {
    Bytes login(64, 0);
    std::memcpy(login.data(), "demo", 4);
    std::memcpy(login.data() + 16, "secret1", 7);
    login[60] = 2;
    ASSERT_TRUE(c.SendFrame(3, login));
    auto f = c.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->header.code, 3);
    EXPECT_EQ(f->payload.size(), 128u);
  }

  sim::QuoteServerOptions opt_;
  std::unique_ptr<sim::QuoteServer> server_;
  uint16_t info_ = 0;
};

TEST_F(ProxyTest, Socks4CarriesToLoopbackOnly) {
  RawClient c(server_->Proxies().Socks4Port());
  ASSERT_TRUE(c.Send(Cat({{4, 1}, Hi(info_), {127, 0, 0, 1, 0}})));
  EXPECT_EQ(c.Read(8), Cat({{0, 90}, Hi(info_), {127, 0, 0, 1}}));
  ExpectLoginThrough(c);

  RawClient away(server_->Proxies().Socks4Port());
  ASSERT_TRUE(away.Send(Cat({{4, 1}, Hi(info_), {10, 1, 2, 3, 0}})));
  auto r = away.Read(8);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[1], 91);
  EXPECT_TRUE(away.WaitClosed());
}

TEST_F(ProxyTest, Socks5WithoutAuthentication) {
  RawClient c(server_->Proxies().Socks5Port());
  ASSERT_TRUE(c.Send(Bytes{5, 1, 0}));
  EXPECT_EQ(c.Read(2), (Bytes{5, 0}));
  ASSERT_TRUE(c.Send(Cat({{5, 1, 0, 1, 127, 0, 0, 1}, Hi(info_)})));
  EXPECT_EQ(c.Read(10), Cat({{5, 0, 0, 1, 127, 0, 0, 1}, Hi(info_)}));
  ExpectLoginThrough(c);

  RawClient named(server_->Proxies().Socks5Port());
  ASSERT_TRUE(named.Send(Cat({{5, 1, 0}, {5, 1, 0, 3, 9}, Text("localhost"), Hi(info_)})));  // all at once
  EXPECT_EQ(named.Read(2), (Bytes{5, 0}));
  auto r = named.Read(10);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[1], 0);
  ExpectLoginThrough(named);

  RawClient away(server_->Proxies().Socks5Port());
  ASSERT_TRUE(away.Send(Cat({{5, 1, 0}, {5, 1, 0, 3, 11}, Text("example.com"), Hi(info_)})));
  EXPECT_EQ(away.Read(2), (Bytes{5, 0}));
  r = away.Read(10);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[1], 2) << "not allowed";
  EXPECT_TRUE(away.WaitClosed());
}

TEST_F(ProxyTest, Socks5UserAndPassword) {
  Configure([](sim::ProxyOptions& o) { o.socks5_auth = sim::Socks5Auth::UserPassword; });
  auto credentials = [](const std::string& u, const std::string& p) {
    return Cat({{1, uint8_t(u.size())}, Text(u), {uint8_t(p.size())}, Text(p)});
  };
  RawClient c(server_->Proxies().Socks5Port());
  ASSERT_TRUE(c.Send(Bytes{5, 1, 2}));
  EXPECT_EQ(c.Read(2), (Bytes{5, 2}));
  ASSERT_TRUE(c.Send(credentials("proxy", "proxy123")));
  EXPECT_EQ(c.Read(2), (Bytes{1, 0}));
  ASSERT_TRUE(c.Send(Cat({{5, 1, 0, 1, 127, 0, 0, 1}, Hi(info_)})));
  auto r = c.Read(10);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)[1], 0);
  ExpectLoginThrough(c);

  RawClient wrong(server_->Proxies().Socks5Port());
  ASSERT_TRUE(wrong.Send(Bytes{5, 1, 2}));
  EXPECT_EQ(wrong.Read(2), (Bytes{5, 2}));
  ASSERT_TRUE(wrong.Send(credentials("proxy", "guess")));
  EXPECT_EQ(wrong.Read(2), (Bytes{1, 1}));
  EXPECT_TRUE(wrong.WaitClosed());

  RawClient none(server_->Proxies().Socks5Port());
  ASSERT_TRUE(none.Send(Bytes{5, 1, 0}));
  EXPECT_EQ(none.Read(2), (Bytes{5, 0xFF})) << "no acceptable method";
  EXPECT_TRUE(none.WaitClosed());

  Configure([](sim::ProxyOptions& o) { o.socks5_auth = sim::Socks5Auth::ForceUserPassword; });
  RawClient insist(server_->Proxies().Socks5Port());
  ASSERT_TRUE(insist.Send(Bytes{5, 1, 0}));
  EXPECT_EQ(insist.Read(2), (Bytes{5, 2})) << "a proxy that asks for credentials not offered";
}

TEST_F(ProxyTest, HttpConnect) {
  Configure([](sim::ProxyOptions& o) { o.http_auth = true; });
  const std::string target = "CONNECT 127.0.0.1:" + std::to_string(info_) + " HTTP/1.0\r\n";
  RawClient c(server_->Proxies().HttpPort());
  ASSERT_TRUE(c.Send(target + "Proxy-Authorization:Basic cHJveHk6cHJveHkxMjM=\r\n\r\n"));
  EXPECT_EQ(c.ReadHttpHead(), "HTTP/1.0 200 Connection established\r\n\r\n");
  ExpectLoginThrough(c);

  struct Case {
    std::string auth;
    const char* status;
  };
  for (const Case& k :
       {Case{"", "HTTP/1.0 407 "}, Case{"Proxy-Authorization: Basic cHJveHk6eA==\r\n", "HTTP/1.0 407 "}}) {
    RawClient refused(server_->Proxies().HttpPort());
    ASSERT_TRUE(refused.Send(target + k.auth + "\r\n"));
    auto head = refused.ReadHttpHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->rfind(k.status, 0), 0u) << *head;
    EXPECT_NE(head->find("Proxy-Authenticate: Basic"), std::string::npos);
    EXPECT_TRUE(refused.WaitClosed());
  }

  Configure([](sim::ProxyOptions& o) {
    o.http_auth = false;
    o.http_style = sim::HttpStatusStyle::LowerCase;
  });
  RawClient lower(server_->Proxies().HttpPort());
  ASSERT_TRUE(lower.Send(target + "\r\n"));
  EXPECT_EQ(lower.ReadHttpHead(), "http/1.0 200 connection established\r\n\r\n");
  ExpectLoginThrough(lower);

  RawClient away(server_->Proxies().HttpPort());
  ASSERT_TRUE(away.Send("CONNECT example.com:80 HTTP/1.1\r\n\r\n"));
  auto head = away.ReadHttpHead();
  ASSERT_TRUE(head);
  EXPECT_NE(head->find(" 403 "), std::string::npos);
}

TEST_F(ProxyTest, GreenChannelRelay) {
  RawClient c(server_->Proxies().RelayPort());
  ASSERT_TRUE(c.Send("CONNECT 127.0.0.1:80 HTTP/1.0\r\nUser-Agent: Zentrik/1.0\r\n\r\n"));
  auto head = c.ReadHttpHead();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->substr(0, 13), "HTTP/1.0 200 ");
  // The first login phase goes to the same place as the second behind a relay.
  Bytes login(64, 0);
  std::memcpy(login.data(), "demo", 4);
  std::memcpy(login.data() + 16, "secret1", 7);
  ASSERT_TRUE(c.SendFrame(3, login));
  auto f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.code, 3);

  for (const std::string& request :
       {std::string("CONNECT 10.0.0.1:80 HTTP/1.0\r\n\r\n"), std::string("GET / HTTP/1.0\r\n\r\n")}) {
    RawClient other(server_->Proxies().RelayPort());
    ASSERT_TRUE(other.Send(request));
    EXPECT_EQ(other.ReadHttpHead(), "HTTP/1.0 403 Forbidden\r\n\r\n");
    EXPECT_TRUE(other.WaitClosed());
  }
  Configure([](sim::ProxyOptions& o) { o.relay_refuse = true; });
  RawClient refused(server_->Proxies().RelayPort());
  ASSERT_TRUE(refused.Send("CONNECT 127.0.0.1:80 HTTP/1.0\r\n\r\n"));
  EXPECT_EQ(refused.ReadHttpHead(), "HTTP/1.0 403 Forbidden\r\n\r\n");
}

TEST(Base64, Decoding) {
  EXPECT_EQ(sim::Base64Decode("cHJveHk6cHJveHkxMjM="), "proxy:proxy123");
  EXPECT_EQ(sim::Base64Decode("YWJjOmRlZg"), "abc:def") << "no padding needed";
  EXPECT_EQ(sim::Base64Decode("YWJjOmRlZmc="), "abc:defg");
  EXPECT_FALSE(sim::Base64Decode("YW*j"));
  EXPECT_FALSE(sim::Base64Decode("Y"));
}

}  // namespace

namespace {

// A loopback UDP socket of the test, on plain POSIX calls.
class Datagrams {
 public:
  Datagrams() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = To(0);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Datagrams() { ::close(fd_); }
  uint16_t Port() const { return port_; }
  static sockaddr_in To(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  void Send(uint16_t port, const Bytes& b) {
    const sockaddr_in a = To(port);
    ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  }
  // One datagram and its source port, or nothing within the time-out.
  std::optional<std::pair<Bytes, uint16_t>> Receive(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
    uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return std::nullopt;
    return std::make_pair(Bytes(buf, buf + n), ntohs(from.sin_port));
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST_F(ProxyTest, Socks5UdpAssociateRelaysLoopbackDatagrams) {
  Datagrams client, target;
  auto control = std::make_unique<RawClient>(server_->Proxies().Socks5Port());
  ASSERT_TRUE(control->Send(Bytes{5, 1, 0}));
  EXPECT_EQ(control->Read(2), (Bytes{5, 0}));
  ASSERT_TRUE(control->Send(Cat({{5, 3, 0, 1, 0, 0, 0, 0}, Hi(client.Port())})));
  auto reply = control->Read(10);
  ASSERT_TRUE(reply);
  ASSERT_EQ((*reply)[1], 0);
  EXPECT_EQ(Bytes(reply->begin() + 3, reply->begin() + 8), (Bytes{1, 127, 0, 0, 1}));
  const uint16_t relay = uint16_t((*reply)[8] << 8 | (*reply)[9]);

  const Bytes to_target = Cat({{0, 0, 0, 1, 127, 0, 0, 1}, Hi(target.Port())});
  client.Send(relay, Cat({to_target, Text("hello")}));
  auto got = target.Receive(2000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->first, Text("hello")) << "the header is taken off";
  EXPECT_EQ(got->second, relay);

  target.Send(relay, Text("back"));
  got = client.Receive(2000);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->first, Cat({to_target, Text("back")})) << "the header names the source";

  // Fragments, other address types and targets off this machine go nowhere.
  client.Send(relay, Cat({{0, 0, 1, 1, 127, 0, 0, 1}, Hi(target.Port()), Text("frag")}));
  client.Send(relay, Cat({{0, 0, 0, 1, 10, 1, 2, 3}, Hi(target.Port()), Text("away")}));
  EXPECT_FALSE(target.Receive(300));

  // The relay ends with its control connection.
  control.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  client.Send(relay, Cat({to_target, Text("late")}));
  EXPECT_FALSE(target.Receive(300));
}

}  // namespace
