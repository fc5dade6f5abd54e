/*
 * Checks how an account library's request line is caught on a loopback port and carried through a
 * proxy to a verification server. The parsing tests feed tables of text to plain functions. The
 * listener tests play the library with SendLine on a second thread, once WaitPort has given them a
 * port to connect to. In the exchange tests a LineServer plays the far end, so a line passes from
 * SendLine to the relay, through the SOCKS5 proxy named in SERVER.INI, and the answer comes back
 * as a parsed AccountReply.
 */
#include "analysis/shell/account_relay.h"

#include <gtest/gtest.h>

#include "analysis/core/tests/quote_link_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/tests/account_fixture.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using testing::LineServer;

// What the outside library does against the address it is given: connects, sends its line and
// waits for an answer that the listener never gives.
void SendLine(const char* host, int port, const std::string& line) {
  const plat::SOCKET s = plat::SocketOpen(plat::SocketKind::Stream);
  if (plat::SocketConnectHost(s, host, static_cast<std::uint16_t>(port), 2000) == 0) {
    plat::SocketSend(s, line.data(), static_cast<int>(line.size()));
    // Bounds the receive below to two seconds, so a peer that neither answers nor closes cannot
    // hang the thread a test later joins.
    plat::SocketSetTimeouts(s, 2000, 2000);
    char c;
    plat::SocketRecv(s, &c, 1);
  }
  plat::SocketClose(s);
}

TEST(ExtractBarField, CopiesTrimsAndStepsPastTheBar) {
  struct Case {
    const char* text;
    int size;
    const char* field;
    const char* rest;
  } cases[] = {
      {"abc|def", 16, "abc", "def"},
      {"  3 |x", 16, "3", "x"},
      {"  word  ", 16, "word", ""},
      {"|", 16, "", ""},
      {"abcdef|g", 4, "abc", "g"},   // at most size - 1 characters
      {"", 16, "", ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that the empty results count: for "|" and "" the function has to write
    // a terminator itself.
    char field[16] = "garbage";
    // With size 4, "abcdef|g" gives "abc" but the rest is "g": the characters that did not fit are
    // skipped up to the bar, not handed on as the next field.
    const char* rest = ExtractBarField(c.text, field, c.size);
    EXPECT_STREQ(field, c.field) << c.text;
    EXPECT_STREQ(rest, c.rest) << c.text;
  }
}

TEST(ParseAccountReply, OnlyAWellFormedNumericResultCounts) {
  struct Case {
    std::string line;
    bool ok;
    long result;
    std::string message;
  } cases[] = {
      {"R|-1|" + plat::Utf8ToGbk("密码错误") + "\n", true, -1, "密码错误"},
      {"R|0|whatever\r\n", true, 0, "whatever"},
      {"R|2|" + plat::Utf8ToGbk("已修改"), true, 2, "已修改"},
      {"R| 3 |  word  \n", true, 3, "word"},
      {"R|+4", true, 4, ""},
      {"no fields\n", false, 0, ""},
      {"R||message\n", false, 0, ""},
      {"R|abc|message\n", false, 0, ""},
      {"R|2x|message\n", false, 0, ""},
      {"R|-|message\n", false, 0, ""},
      {"R|12345678901|message\n", false, 0, ""},
  };
  // The line end is optional and the message may be missing, as "R|+4" gives 4 and an empty text.
  // The number must fill its whole field: "2x" and a lone "-" are refused, and so is 12345678901,
  // which is beyond 32 bits.
  for (const Case& c : cases) {
    AccountReply reply;
    // A value that no case expects, so an accepted line has to overwrite it, also when its result
    // is 0.
    reply.result = 99;
    EXPECT_EQ(ParseAccountReply(c.line, reply), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(reply.result, c.result) << c.line;
    EXPECT_EQ(reply.message, c.message) << c.line;
  }
}

TEST(RelayFailureText, NamesTheFailureForBothPurposes) {
  EXPECT_EQ(RelayFailureText(RelayFailure::NoSocket, "登录服务器"), "网络初始化失败(2)，无法登录服务器。  ");
  EXPECT_EQ(RelayFailureText(RelayFailure::NoPort, "修改密码"), "网络错误，没有可用的端口。无法修改密码。  ");
  EXPECT_EQ(RelayFailureText(RelayFailure::ListenFailed, "修改密码"), "网络初始化失败(3)，无法修改密码。  ");
  EXPECT_EQ(RelayFailureText(RelayFailure::BadRequest, "登录服务器"), "网络初始化失败(5)，无法登录服务器。  ");
  EXPECT_EQ(RelayFailureText(RelayFailure::RelayNoReply, "修改密码"), "网络初始化失败(9)，无法修改密码。  ");
  EXPECT_EQ(RelayFailureText(RelayFailure::None, "修改密码"), "");
}

class ListenerTest : public ::testing::Test {
 protected:
  // Shorter than the 2000 ms that SendLine waits for an answer, so the listener's time-out can run
  // out while its caller is still connected.
  void SetUp() override { SetAccountRelayTimeoutForTests(1500); }
  void TearDown() override { SetAccountRelayTimeoutForTests(0); }
};

TEST_F(ListenerTest, TakesTheFirstFreePortFrom1024AndCapturesOneLine) {
  // Hold the first free port: the listener must go past it.
  std::uint16_t held = 0;
  const plat::SOCKET holder = plat::SocketOpen(plat::SocketKind::Stream);
  ASSERT_EQ(plat::SocketBindFirstFree(holder, plat::kLoopbackAddress, kListenerFirstPort, 65535, &held), 0);
  AccountRequestListener listener;
  listener.Start();
  ASSERT_TRUE(listener.WaitPort());
  EXPECT_GT(listener.Port(), held);
  // The holder must stay bound until the listener has its port; closed any earlier, the held port
  // would be free again and the comparison above would prove nothing.
  plat::SocketClose(holder);
  // SendLine needs a thread of its own because it stays in its receive until the listener closes
  // or two seconds pass, while this thread has to be in WaitRequest.
  std::thread library([port = listener.Port()] { SendLine("127.0.0.1", port, "VERIFY|demo|x\r\n"); });
  EXPECT_TRUE(listener.WaitRequest());
  library.join();
  EXPECT_EQ(listener.Request(), "VERIFY|demo|x\r\n");
  EXPECT_EQ(listener.Error(), RelayFailure::None);
}

TEST_F(ListenerTest, RefusesWhatIsNotOneLineOfTextAndGivesUpWithoutACaller) {
  // The text with the NUL is given its length, 11, since a string made from the bare literal would
  // end after "nul" and test something else.
  for (const std::string& bad : {std::string("two\nlines\n"), std::string("nul\0inside\n", 11), std::string("no end"),
                                std::string("bell\a\n"), std::string(200, 'x') + "\n"}) {
    AccountRequestListener listener;
    listener.Start();
    ASSERT_TRUE(listener.WaitPort());
    std::thread library([&, port = listener.Port()] { SendLine("127.0.0.1", port, bad); });
    EXPECT_FALSE(listener.WaitRequest()) << bad;
    library.join();
    EXPECT_EQ(listener.Error(), RelayFailure::BadRequest) << bad;
  }
  AccountRequestListener idle;
  idle.Start();
  ASSERT_TRUE(idle.WaitPort());
  EXPECT_FALSE(idle.WaitRequest());
  EXPECT_EQ(idle.Error(), RelayFailure::AcceptFailed);
}

class RelayExchangeTest : public testing::QuoteLinkFixture {
 protected:
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    StartServer();
    SetAccountRelayTimeoutForTests(2000);
    // The proxy settings can be written only after StartServer, as the SOCKS5 port is read from
    // the running server.
    const std::string ini = UserFile(Context().Settings(), "SERVER.INI");
    plat::IniWriteInt(ini, "ProxyServer", "UseProxy", 1);
    plat::IniWriteString(ini, "ProxyServer", "Address", "127.0.0.1");
    plat::IniWriteInt(ini, "ProxyServer", "Port", server->Proxies().Socks5Port());
  }
  void TearDown() override {
    SetAccountRelayTimeoutForTests(0);
    QuoteLinkFixture::TearDown();
  }
  RelayFailure Exchange(std::uint16_t port, AccountReply& reply, std::string line = "MODIFY|demo|a|b\r\n") {
    // The callback stands where the library would be called: it gets the host and port to connect
    // to from the relay, not the verifier's, which is passed separately.
    return RelayAccountExchange(Context().Sockets(), Context().Settings(), [&](const char* host, int p) { SendLine(host, p, line); },
                                "127.0.0.1", port, reply);
  }
  LineServer verifier;
};

TEST_F(RelayExchangeTest, CarriesTheCapturedLineThroughTheProxyAndReadsTheReply) {
  verifier.Answer("R|-1|" + plat::Utf8ToGbk("密码错误") + "\n");
  AccountReply reply;
  ASSERT_EQ(Exchange(verifier.Port(), reply), RelayFailure::None);
  EXPECT_EQ(reply.result, -1);
  EXPECT_EQ(reply.message, "密码错误");
  EXPECT_EQ(verifier.Lines(), std::vector<std::string>{"MODIFY|demo|a|b\r\n"});
  // The reply alone would look the same over a direct connection; the server's log shows that the
  // line really went through its SOCKS5 side.
  EXPECT_TRUE(server->Log().WaitFor("carrying to 127.0.0.1:" + std::to_string(verifier.Port()), 2000));
  EXPECT_TRUE(server->Log().WaitFor("socks5#1 carrying", 0));
}

TEST_F(RelayExchangeTest, FailuresOfTheServerSideAreNeverASuccess) {
  struct Case {
    std::string answer;
    RelayFailure failure;
  } cases[] = {
      {"R|ok|fine\n", RelayFailure::RelayBadReply},
      {"just text\n", RelayFailure::RelayBadReply},
      {"", RelayFailure::RelayNoReply},
      {"R|0|no line end", RelayFailure::RelayNoReply},
  };
  // The last case has good fields and a result of 0, and ParseAccountReply takes a line without an
  // end, yet the exchange must report RelayNoReply: an answer cut off before its line end may not
  // pass for a success.
  for (const Case& c : cases) {
    verifier.Answer(c.answer);
    AccountReply reply;
    EXPECT_EQ(Exchange(verifier.Port(), reply), c.failure) << c.answer;
  }
  AccountReply reply;
  EXPECT_EQ(Exchange(static_cast<std::uint16_t>(testing::ClosedPort()), reply), RelayFailure::RelayNotConnected);
  // A library that never calls back leaves the listener waiting until the time-out.
  EXPECT_EQ(RelayAccountExchange(Context().Sockets(), Context().Settings(), [](const char*, int) {}, "127.0.0.1", verifier.Port(), reply),
            RelayFailure::AcceptFailed);
}

}  // namespace
}  // namespace zenterm
