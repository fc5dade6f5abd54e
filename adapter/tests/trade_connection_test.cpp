// The adapter's connection against the simulated trade back end and proxies, on loopback.
#include "adapter/trade_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/text.h"
#include "sim/proxies.h"
#include "adapter/tests/trade_sim_market.h"
#include "sim/trade_server.h"

namespace kobaltrader {
namespace {

// Drives a TradeConnection through login, polling, keep-alive and proxy handshakes by scripting
// what the other end sends, then compares the delivered messages and error texts. The fixture
// starts a server and copies its port, public key and tag into settings_, which tests copy and
// alter. A test connects, makes the server act, then pumps Poll through PollUntil, because the
// sink is handed over only there. Recorder keeps copies of what Poll delivers, so the order of
// arrival can be checked afterwards.
struct Recorder : TradeWireSink {
  std::vector<std::vector<std::string>> answers;
  std::vector<bool> finals;
  std::vector<std::string> pushes, infos;
  void OnAnswer(const std::vector<std::string_view>& messages, bool final) override {
    // The views are copied into strings, so the record doesn't depend on how long they stay valid.
    // answers and finals grow together: finals[i] belongs to answers[i].
    answers.emplace_back(messages.begin(), messages.end());
    finals.push_back(final);
  }
  void OnPush(std::string_view m) override { pushes.emplace_back(m); }
  void OnInformation(std::string_view m) override { infos.emplace_back(m); }
};

class TradeLink : public ::testing::Test {
 protected:
  void SetUp() override {
    AddCopperMarket(model_);
    sim::TradeServerOptions opt;
    opt.accounts.push_back({"00123", "pw123"});
    opt.writes.split = true;  // frames arrive in pieces
    server_ = std::make_unique<sim::TradeServer>(model_, log_, opt);
    // Must come before Port() is read below: port 0 lets the system choose a free one. A fatal
    // failure here makes gtest skip the test body.
    ASSERT_TRUE(server_->Start(0));
    settings_.address = "127.0.0.1";
    settings_.port = server_->Port();
    settings_.publicKey = server_->PublicKeyDer();
    const auto tag = server_->Tag();
    std::copy(tag.begin(), tag.end(), settings_.serverTag.begin());
  }
  // The keep-alive test installs a lambda that refers to one of its locals. Left in place, it
  // would read a dead variable in whichever test runs next.
  void TearDown() override { plat::SetTickCountSource(nullptr); }

  // Returns the connection's error text, empty on success, and leaves the server's login reply in
  // loginAnswer_.
  std::string Connect(TradeConnection& c, const ServerSettings& s, const char* investor = "00123",
                      const char* password = "pw123") {
    return c.Connect(s, *LoginText(investor, password), nullptr, &loginAnswer_);
  }

  // Polls until pred holds or the connection ends; false on time-out.
  bool PollUntil(TradeConnection& c, Recorder& r, const std::function<bool()>& pred, PollResult* last = nullptr) {
    // The deadline uses steady_clock, so a replaced tick source can't stretch or shorten it. pred
    // is tested before each Poll; if it already holds, nothing is polled and *last keeps the
    // caller's value.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred() && std::chrono::steady_clock::now() < end) {
      const PollResult p = c.Poll(50, r);
      if (last) *last = p;
      // The poll that ended the connection may also have made pred true, so it is asked once more
      // instead of returning false.
      if (p == PollResult::Broken || p == PollResult::Kicked) return pred();
    }
    return pred();
  }

  // Members are destroyed in reverse order, so server_ goes before the log_ and model_ it was
  // built from. Keep it declared after them.
  sim::EventLog log_;
  sim::MarketModel model_;
  std::unique_ptr<sim::TradeServer> server_;
  ServerSettings settings_;
  std::string loginAnswer_;
};

TEST_F(TradeLink, HelloThenLoginWithTheAccountAsGiven) {
  TradeConnection c;
  ASSERT_EQ(Connect(c, settings_), "");
  EXPECT_TRUE(c.Connected());
  const sim::Bytes hello = server_->LastHello();
  ASSERT_EQ(hello.size(), kClientHelloTagSize + kWrappedKeySize);
  EXPECT_EQ(std::string(hello.begin(), hello.begin() + 5), "ZKTR1");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(loginAnswer_.rfind("A|||Y|", 0), 0u);
  EXPECT_EQ(server_->Requests(), std::vector<std::string>{"6011"});
  EXPECT_EQ(settings_.publicKey.size(), 140u);
}

TEST_F(TradeLink, FailedAttemptsNameTheirCause) {
  // Each case spoils one thing: the password, one bit of the tag, the key's length, the port, or
  // the host name, where .invalid is a reserved ending that never resolves.
  struct Case {
    const char* name;
    std::function<void(ServerSettings&)> change;
    const char* password;
    std::string error;
  } cases[] = {
      {"password", [](ServerSettings&) {}, "wrong", "客户号或密码错误"},
      {"tag", [](ServerSettings& s) { s.serverTag[0] ^= 1; }, "pw123", "数据无法识别"},
      {"key", [](ServerSettings& s) { s.publicKey.resize(20); }, "pw123", "RSA 初始化失败"},
      {"port", [](ServerSettings& s) { s.port = 1; }, "pw123", "连接服务器失败"},
      {"name", [](ServerSettings& s) { s.address = "no-such-host.invalid"; }, "pw123", "解析服务器地址失败"},
  };
  for (const Case& k : cases) {
    // A fresh copy for each case, so one case's damage doesn't carry into the next.
    ServerSettings s = settings_;
    k.change(s);
    TradeConnection c;
    EXPECT_EQ(Connect(c, s, "00123", k.password), k.error) << k.name;
    EXPECT_FALSE(c.Connected()) << k.name;
    EXPECT_EQ(c.ErrorText(), k.error) << k.name;
    // Sending on a failed connection replaces the error text, so the cause has to be checked
    // before this call.
    EXPECT_FALSE(c.SendText("R|||6012|||00123|pw123|"));
    EXPECT_EQ(c.ErrorText(), "未连通服务器");
  }
}

TEST_F(TradeLink, AnswersPushesAndInformation) {
  TradeConnection c;
  ASSERT_EQ(Connect(c, settings_), "");
  Recorder r;
  ASSERT_TRUE(c.SendText(*RequestText(6018, "00123", "pw123")));
  ASSERT_TRUE(PollUntil(c, r, [&] { return !r.finals.empty() && r.finals.back(); }));
  ASSERT_EQ(r.answers.size(), 1u);
  EXPECT_EQ(r.answers[0].size(), 1u);
  EXPECT_EQ(MessageField(r.answers[0][0], 6, 8), "cu2601");

  // Partial lines and the final one, in one frame and over two.
  server_->SendText(std::string("P|||Y|1|\0P|||Y|2|\0", 18));
  // The length is given because a plain literal would stop at its first NUL: two messages of 8
  // characters plus a NUL each make 18. The frame before holds only P lines and is recorded as not
  // final; this one ends with an A line and is final. With the reply to 6018 that gives true,
  // false, true.
  server_->SendText(std::string("P|||Y|3|\0A|||Y|4|\0", 18));
  ASSERT_TRUE(PollUntil(c, r, [&] { return r.answers.size() == 3; }));
  EXPECT_EQ(r.finals, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(r.answers[2], (std::vector<std::string>{"P|||Y|3|", "A|||Y|4|"}));

  // Only the messages of the frame's own kind go on.
  server_->SendText(std::string("N|1|\0I|skip|\0N|2|\0", 19));
  server_->SendText(std::string("I|" "\xCF\xB5\xCD\xB3" "|\0N|x|\0", 12), false);
  ASSERT_TRUE(PollUntil(c, r, [&] { return r.infos.size() == 1; }));
  EXPECT_EQ(r.pushes, (std::vector<std::string>{"N|1|", "N|2|"}));
  // Fields count from 1 and the type letter is field 1, so the text after "I|" is field 2.
  EXPECT_EQ(plat::GbkToUtf8(MessageField(r.infos[0], 2, 64)), "系统");

  // An order fills at the market's last price and comes back as a push.
  ASSERT_TRUE(c.SendText(*RequestText(6021, "00123", "pw123",
                                      {"SHFE", "cu2601", "0", "0", "0", "2", PriceField(76000), "00123", "", ""})));
  // Three, because N|1| and N|2| are already recorded; the fill is therefore pushes[2].
  ASSERT_TRUE(PollUntil(c, r, [&] { return r.pushes.size() == 3; }));
  // Field n of a push is its f(n - 1): status f8, fill price f9, fill volume f10.
  EXPECT_EQ(MessageField(r.pushes[2], 9, 4), "c");
  // The order was sent at 76000, so 75000 shows that the fill price is reported and not the
  // order's own.
  EXPECT_EQ(FieldDouble(r.pushes[2], 10), 75000.0);
  EXPECT_EQ(FieldInt(r.pushes[2], 11), 2);
  EXPECT_TRUE(c.Connected());
}

TEST_F(TradeLink, ServerEndsTheSession) {
  // Stopping the server has to stay the last case, since every case connects to the same one. 4089
  // is one more than the longest length accepted.
  struct Case {
    std::function<void()> send;
    PollResult result;
    std::string error;
  } cases[] = {
      {[&] { server_->SendText(std::string("K|||\0", 5)); }, PollResult::Kicked, "被其他同名用户踢出"},
      {[&] { server_->SendText(std::string("E|||N|1|bad|\0", 13)); }, PollResult::Broken, "接收的数据格式错误"},
      {[&] { server_->SendLength(4089); }, PollResult::Broken, "接收的数据长度错误"},
      {[&] { server_->Stop(); }, PollResult::Broken, "接收数据失败"},
  };
  for (const Case& k : cases) {
    TradeConnection c;
    ASSERT_EQ(Connect(c, settings_), "");
    ASSERT_TRUE(server_->WaitForLogins(1, 5000));
    k.send();
    Recorder r;
    // No case expects Idle, so a connection that ended before any Poll would fail the comparison.
    PollResult last = PollResult::Idle;
    PollUntil(c, r, [&] { return !c.Connected(); }, &last);
    EXPECT_EQ(last, k.result) << k.error;
    EXPECT_EQ(c.ErrorText(), k.error);
    EXPECT_FALSE(c.Connected());
  }
}

TEST_F(TradeLink, LongestFrameIsTaken) {
  TradeConnection c;
  ASSERT_EQ(Connect(c, settings_), "");
  ASSERT_TRUE(server_->WaitForLogins(1, 5000));
  server_->SendLength(4088);
  Recorder r;
  ASSERT_TRUE(PollUntil(c, r, [&] { return !r.infos.empty(); }));
  // Together with the 4089 case above, this pins the limit from both sides.
  EXPECT_EQ(r.infos[0].size(), 4088u);
  EXPECT_TRUE(c.Connected());
}

TEST_F(TradeLink, KeepAliveEvery45SecondsWhileAnswersArrive) {
  std::atomic<std::uint32_t> now{1000};
  // Installed before Connect, so that the connection never mixes real ticks with the test's. now
  // is declared before c and so outlives it.
  plat::SetTickCountSource([&] { return now.load(); });
  TradeConnection c;
  ASSERT_EQ(Connect(c, settings_), "");
  ASSERT_TRUE(server_->WaitForLogins(1, 5000));
  Recorder r;
  for (int step = 1; step <= 9; ++step) {
    // Time moves before the push is sent, so the Poll that receives the push already sees the new
    // tick. Data arrives at every step, which shows that the keep-alive doesn't wait for a quiet
    // line.
    now += 15000;
    server_->SendText(std::string("N|p|\0", 5));
    ASSERT_TRUE(PollUntil(c, r, [&] { return r.pushes.size() == std::size_t(step); }));
    // Integer division: steps 1 and 2 give 0, step 3 (45000 ticks on) gives 1, step 9 gives 3. The
    // wait covers the delay in arrival, and the equality after it catches extra ones.
    const int due = step / 3;  // one every third 15-second step
    ASSERT_TRUE(server_->WaitForKeepAlives(due, 2000)) << step;
    EXPECT_EQ(server_->KeepAlives(), due) << step;
  }
}

// Adds proxies in front of the same server. gtest calls only the most derived SetUp, so the base
// one has to be called explicitly, and first.
class TradeProxy : public TradeLink {
 protected:
  void SetUp() override {
    TradeLink::SetUp();
    proxies_ = std::make_unique<sim::ProxyServers>(log_, sim::ProxyOptions{});
    ASSERT_TRUE(proxies_->Start(0, 0, 0, 0));
  }
  std::unique_ptr<sim::ProxyServers> proxies_;
};

TEST_F(TradeProxy, HandshakesAndTheirRefusals) {
  // The values are stored in proxy.useProxy as they are, so they must match the numbers the
  // connection expects.
  enum Kind { Socks5 = 1, Socks4 = 2, Http = 3 };
  // An empty error means the connection must succeed. host is the trade server's address as passed
  // through the proxy: SOCKS5 and HTTP accept a name there, SOCKS4 only a numeric address.
  struct Case {
    const char* name;
    Kind kind;
    const char* host;
    const char* user;
    const char* password;
    sim::Socks5Auth socks5;
    bool httpAuth;
    sim::HttpStatusStyle style;
    std::string error;
  } cases[] = {
      {"socks4", Socks4, "127.0.0.1", "", "", sim::Socks5Auth::None, false, sim::HttpStatusStyle::Http10, ""},
      {"socks4 name", Socks4, "localhost", "", "", sim::Socks5Auth::None, false, sim::HttpStatusStyle::Http10,
       "SOCKS4 代理不支持域名"},
      {"socks5 name", Socks5, "localhost", "", "", sim::Socks5Auth::None, false, sim::HttpStatusStyle::Http10, ""},
      {"socks5 user", Socks5, "127.0.0.1", "proxy", "proxy123", sim::Socks5Auth::UserPassword, false,
       sim::HttpStatusStyle::Http10, ""},
      {"socks5 insists", Socks5, "127.0.0.1", "", "", sim::Socks5Auth::ForceUserPassword, false,
       sim::HttpStatusStyle::Http10, "代理服务器需要身份验证"},
      {"socks5 wrong", Socks5, "127.0.0.1", "proxy", "nope", sim::Socks5Auth::UserPassword, false,
       sim::HttpStatusStyle::Http10, "无法通过代理服务器连接"},
      {"http", Http, "127.0.0.1", "", "", sim::Socks5Auth::None, false, sim::HttpStatusStyle::Http11, ""},
      {"http lower case", Http, "localhost", "", "", sim::Socks5Auth::None, false, sim::HttpStatusStyle::LowerCase, ""},
      {"http user", Http, "127.0.0.1", "proxy", "proxy123", sim::Socks5Auth::None, true, sim::HttpStatusStyle::Http10,
       ""},
      {"http no user", Http, "127.0.0.1", "", "", sim::Socks5Auth::None, true, sim::HttpStatusStyle::Http10,
       "代理服务器需要身份验证。"},
      {"http wrong", Http, "127.0.0.1", "proxy", "nope", sim::Socks5Auth::None, true, sim::HttpStatusStyle::Http10,
       "代理服务器认证失败。"},
  };
  for (const Case& k : cases) {
    // Starts from the current options, so the user and password the proxies accept stay unchanged
    // while the three settings below vary.
    sim::ProxyOptions o = proxies_->Options();
    o.socks5_auth = k.socks5;
    o.http_auth = k.httpAuth;
    o.http_style = k.style;
    proxies_->SetOptions(o);
    ServerSettings s = settings_;
    s.address = k.host;
    s.proxy.useProxy = k.kind;
    s.proxy.address = "127.0.0.1";
    s.proxy.port = k.kind == Socks4 ? proxies_->Socks4Port() : k.kind == Socks5 ? proxies_->Socks5Port() : proxies_->HttpPort();
    s.proxy.user = k.user;
    s.proxy.password = k.password;
    TradeConnection c;
    EXPECT_EQ(Connect(c, s), k.error) << k.name;
    EXPECT_EQ(c.Connected(), k.error.empty()) << k.name;
  }
  {
    // Credentials whose Base64 form runs past 72 characters stay one header line.
    sim::ProxyOptions o = proxies_->Options();
    // Basic authentication joins the two with a colon: 31 + 1 + 31 = 63 bytes, which become 84
    // Base64 characters.
    o.user = std::string(31, 'u');
    o.password = std::string(31, 'p');
    o.http_auth = true;
    proxies_->SetOptions(o);
    ServerSettings s = settings_;
    s.proxy = {3, "127.0.0.1", proxies_->HttpPort(), o.user, o.password};
    TradeConnection c;
    EXPECT_EQ(Connect(c, s), "");
    EXPECT_TRUE(c.Connected());
  }
  ServerSettings s = settings_;
  s.proxy.useProxy = Socks5;
  s.proxy.address = "localhost";  // a proxy address is never resolved
  s.proxy.port = proxies_->Socks5Port();
  TradeConnection c;
  // The proxy is listening on that port, so the name alone causes the failure. It is reported as a
  // failed proxy connection, not as a failed lookup.
  EXPECT_EQ(Connect(c, s), "连接代理服务器失败");
}

}  // namespace
}  // namespace kobaltrader
