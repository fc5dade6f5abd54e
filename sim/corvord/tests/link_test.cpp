// The links: TLS with the pinned certificate, directly and through SOCKS5,
// logins of the three links, heartbeats, idle close and the faults.
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "fixture.h"
#include "sim/corvord/tls_server.h"
#include "sim/proxies.h"

namespace corvord_test {
namespace {

using sim::ToGbk;

// The fixture fixes the clock at 2026-12-16 10:00:00, a Wednesday, so the dates in the reply can
// be compared exactly and the settlement date falls on Tuesday the 15th.
TEST_F(BackEnd, LoginRepliesCarryTheSessionValues) {
  TlsClient c;
  ASSERT_TRUE(c.Connect(server_->TradePort(), server_->Fingerprint())) << c.Error();
  c.Send(LoginRequest(kPersonal, kPersonalPassword));
  auto r = c.Expect(0x13001);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Num(2, 99), 0);
  EXPECT_EQ(r->Chr(4), '0');
  EXPECT_EQ(r->Str(9), "2.2");
  EXPECT_EQ(r->Str(7).substr(0, 10), "2026-12-16");
  EXPECT_EQ(r->Str(73), "2026-12-16");
  EXPECT_EQ(r->Str(23), "2026-12-15");  // the settlement date: the weekday before
  EXPECT_EQ(r->Chr(11), '8');
  EXPECT_EQ(r->Chr(18), '0');
  EXPECT_GT(r->Num(0), 0);  // LinkID
  EXPECT_TRUE(r->Has(6));   // the order stream reached so far
  EXPECT_EQ(r->Str(127), "0001");
}

// Both cases expect the same code and text, so a client cannot tell an unknown account from a
// wrong password. Each case opens its own link and then queries on it, which shows that a refusal
// leaves the link open but not logged in.
TEST_F(BackEnd, RefusedLogins) {
  struct Case {
    const char* what;
    const char* account;
    const char* password;
    int code;
    const char* text;
  } cases[] = {
      {"wrong password", kPersonal, "111111", -1, "用户名或密码错误"},
      {"unknown account", "99999", "888888", -1, "用户名或密码错误"},
  };
  for (const auto& k : cases) {
    TlsClient c;
    ASSERT_TRUE(c.Connect(server_->TradePort(), server_->Fingerprint()));
    c.Send(LoginRequest(k.account, k.password));
    auto r = c.Expect(0x13001);
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->Num(2), k.code) << k.what;
    EXPECT_EQ(r->Str(3), ToGbk(k.text)) << k.what;
    // Nothing is served without a login.
    c.Send(Request(1, 0x0021, k.account));
    // A reply's command has the group in its upper 16 bits and the request's protocol with 0x1000
    // set below: group 1 and 0x0021 give 0x11021.
    auto q = c.Expect(0x11021);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Num(2), 98);
  }
  EXPECT_FALSE(log_.WaitFor("111111", 0));  // passwords never reach the log
}

// Field 121 carries the certificate, and field 122 is set to 1 in place of the 0 that LoginRequest
// puts there. Of the four cases only a real certificate with field 13 absent is accepted.
TEST_F(BackEnd, CertificateLoginTakesATokensCertificate) {
  auto token = sim::corvord::TlsIdentity::Generate();
  ASSERT_TRUE(token);
  struct Case {
    const char* what;
    sim::corvord::Bytes cell;
    bool pin;      // the key's PIN sent in field 13 as well: a violation
    int code;
  } cases[] = {
      {"a token's certificate", token->CertificateDer(), false, 0},
      {"bytes that are no certificate", sim::corvord::Bytes(40, 7), false, -1},
      {"no cell at all", {}, false, -1},
      {"a certificate with the PIN beside it", token->CertificateDer(), true, -1},
  };
  for (const auto& k : cases) {
    TlsClient c;
    ASSERT_TRUE(c.Connect(server_->TradePort(), server_->Fingerprint()));
    Package login = LoginRequest(kPersonal, kPersonalPassword);
    login.Int(122, 1);
    // LoginRequest puts the password in field 13, so it has to be taken out for the first three
    // cases; the last one leaves it in, where it stands for the PIN.
    if (!k.pin) login.fields.erase(13);
    if (!k.cell.empty()) login.fields[121] = sim::corvord::Cell{k.cell};
    c.Send(login);
    auto r = c.Expect(0x13001);
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->Num(2), k.code) << k.what;
    if (k.code == 0) {
      EXPECT_EQ(r->Str(123), "127.0.0.1") << k.what;  // the certificate's name
      EXPECT_FALSE(r->Has(13)) << k.what;              // no password goes back to a key holder
    }
  }
  // The count covers all four logins: a missing or unreadable certificate is merely refused, and
  // only the login with field 13 still present adds to it.
  EXPECT_EQ(server_->Violations(), 1);
}

TEST_F(BackEnd, ThroughSocks5TheSameLinkLogsIn) {
  sim::ProxyServers proxies(log_, {});
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  TlsClient c;
  // Connect dials the proxy and asks it for the trade port. The pin is still the server's own, so
  // this passes only if TLS runs end to end through the proxy.
  ASSERT_TRUE(c.Connect(server_->TradePort(), server_->Fingerprint(), proxies.Socks5Port())) << c.Error();
  c.Send(LoginRequest(kPersonal, kPersonalPassword));
  auto r = c.Expect(0x13001);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Num(2, 99), 0);
  proxies.Stop();
}

// The handshake itself succeeds with the other certificate and the comparison after it fails,
// hence the error is pin and not handshake. The second attempt uses a new client because Connect
// overwrites the socket and TLS handles without freeing earlier ones.
TEST_F(BackEnd, AnotherCertificateFailsThePin) {
  server_->UseOtherCertificate(true);
  TlsClient c;
  EXPECT_FALSE(c.Connect(server_->TradePort(), server_->Fingerprint()));
  EXPECT_EQ(c.Error(), "pin");
  server_->UseOtherCertificate(false);
  TlsClient d;
  EXPECT_TRUE(d.Connect(server_->TradePort(), server_->Fingerprint()));
}

TEST(CorvordCertificate, AGivenCertificateIsServedAndAMismatchedKeyRefused) {
  auto a = sim::corvord::TlsIdentity::Generate(), b = sim::corvord::TlsIdentity::Generate();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->Fingerprint(), b->Fingerprint());
  const std::string dir = ::testing::TempDir();
  auto write = [&](const std::string& name, const sim::corvord::TlsIdentity& id, bool key) {
    FILE* f = std::fopen((dir + name).c_str(), "w");
    // The get0 calls lend pointers that stay owned by the context, so nothing is freed here.
    // Without a cipher the key is written unencrypted.
    if (key)
      PEM_write_PrivateKey(f, SSL_CTX_get0_privatekey(id.Context()), nullptr, nullptr, 0, nullptr, nullptr);
    else
      PEM_write_X509(f, SSL_CTX_get0_certificate(id.Context()));
    std::fclose(f);
    return dir + name;
  };
  const std::string cert = write("corvord_a.crt", *a, false), key = write("corvord_a.key", *a, true);
  const std::string other_key = write("corvord_b.key", *b, true);
  auto loaded = sim::corvord::TlsIdentity::Load(cert, key);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Fingerprint(), a->Fingerprint());
  EXPECT_FALSE(sim::corvord::TlsIdentity::Load(cert, other_key));
  EXPECT_FALSE(sim::corvord::TlsIdentity::Load(dir + "missing.crt", key));
  for (const auto& f : {cert, key, other_key}) std::remove(f.c_str());
}

TEST_F(BackEnd, APlainClientIsDropped) {
  const int fd = sim::ConnectLoopback(server_->TradePort());
  ASSERT_GE(fd, 0);
  // With this timeout, a server that keeps the link open makes recv return -1 after two seconds
  // instead of blocking, so n tells a close (0) from silence.
  timeval two{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &two, sizeof two);
  auto image = sim::corvord::EncodePackage(LoginRequest(kPersonal, kPersonalPassword));
  ASSERT_TRUE(image);
  ASSERT_TRUE(sim::WriteAll(fd, *image));
  uint8_t buf[256];
  ssize_t n;
  size_t total = 0;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) total += size_t(n);
  EXPECT_EQ(n, 0);  // closed, not timed out
  EXPECT_LT(total, 64u);  // at most a TLS alert, never a reply
  ::close(fd);
  EXPECT_EQ(server_->LoginsAccepted(), 0);
}

TEST_F(BackEnd, DepthLinkHasItsOwnAccount) {
  server_->SetDepthAccount("D0001", "666666");
  TlsClient bad;
  ASSERT_TRUE(bad.Connect(server_->DepthPort(), server_->Fingerprint()));
  // These credentials are good on the trade link, but the depth link has its own account and
  // answers 1 where the trade link answers -1.
  bad.Send(LoginRequest(kPersonal, kPersonalPassword));
  auto refused = bad.Expect(0x13001);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Num(2), 1);  // the depth login window shows this number

  TlsClient c;
  ASSERT_TRUE(c.Connect(server_->DepthPort(), server_->Fingerprint()));
  c.Send(LoginRequest("D0001", "666666"));
  auto r = c.Expect(0x13001);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Num(2, 99), 0);
  Package q = Request(3, 0x0020, "D0001");
  q.Text(8, "D0001").Char(10, '3').Text(20, "cu2701").Char(22, '1').Char(13, '*');
  c.Send(q);
  auto levels = c.Reply(0x31020);
  // Ten rows arrive, with a sell row at index 5. Field 4 is 1 on the first row and 0 on the last,
  // which is where Reply stops collecting.
  ASSERT_EQ(levels.size(), 10u);
  EXPECT_EQ(levels.back().Chr(4), '0');
  EXPECT_EQ(levels.front().Chr(4), '1');
  EXPECT_EQ(levels.front().Chr(13), '1');          // buy side first
  EXPECT_EQ(levels.front().Str(21), "76490.0000");  // the price as text
  EXPECT_EQ(levels[5].Chr(13), '3');
  EXPECT_EQ(levels[5].Str(21), "76510.0000");
}

class QuietBackEnd : public BackEnd {
 protected:
  sim::corvord::ServerOptions Options() override {
    auto o = BackEnd::Options();
    o.heartbeat_ms = 100;
    o.idle_timeout_ms = 700;
    return o;
  }
};

// Eight rounds of at least 100 ms outlast the 700 ms limit, so the link would be closed during the
// loop if the client's heartbeats did not count. After the loop the client sends nothing more, and
// the server closes it.
TEST_F(QuietBackEnd, HeartbeatsBothWaysAndIdleClose) {
  auto c = LoggedIn();
  for (int i = 0; i < 8; ++i) {
    c->SendRaw(sim::corvord::Heartbeat());
    c->Drain(100);
  }
  EXPECT_GE(c->Heartbeats(), 3);
  EXPECT_GE(server_->HeartbeatsReceived(), 8);
  EXPECT_FALSE(c->WaitClosed(0));  // heartbeats kept it open past the idle time
  EXPECT_TRUE(c->WaitClosed(3000));
}

TEST_F(BackEnd, Faults) {
  auto c = LoggedIn();
  auto funds = [&] {
    Package q = Request(1, 0x0021, kPersonal);
    q.Text(8, kPersonal);
    c->Send(q);
    return c->Expect(0x11021, 400);
  };

  server_->SendGarbage();
  ASSERT_TRUE(funds());  // the link goes on after the garbage
  EXPECT_EQ(c->BadFrames(), 2);

  server_->SetSilent(true);
  EXPECT_FALSE(funds());
  server_->SetSilent(false);
  ASSERT_TRUE(funds());

  server_->SetSplitWrites(true);
  // The second link is opened after the switch, so its own replies arrive in pieces. Meanwhile c
  // reads nothing, and its count must stay 0.
  auto split = LoggedIn();
  Package q = Request(3, 0x0005, kPersonal);
  q.Text(10, "*").Text(20, "*").Text(22, "*");
  split->Send(q);
  EXPECT_EQ(split->Reply(0x31005).size(), 20u);
  EXPECT_EQ(split->BadFrames(), 0);
  EXPECT_GT(split->SplitReads(), 0);
  EXPECT_EQ(c->SplitReads(), 0);

  server_->DropAll();
  EXPECT_TRUE(c->WaitClosed(2000));
}

}  // namespace
}  // namespace corvord_test
