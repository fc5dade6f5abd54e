// The simulated trade back end from a raw client: its hello checks, login, fills that follow the
// quote model, cancels and refusals.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sim/trade_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "sim/gbk.h"
#include "sim/tests/raw_client.h"

namespace {

using sim::Bytes;

// The client's half of the hello, made with OpenSSL's RSA calls as a client would.
Bytes WrapKey(const Bytes& der, const std::string& key) {
  const unsigned char* p = der.data();
  RSA* rsa = d2i_RSAPublicKey(nullptr, &p, long(der.size()));
  Bytes block(128);
  EXPECT_EQ(RSA_public_encrypt(int(key.size()), reinterpret_cast<const unsigned char*>(key.data()), block.data(), rsa,
                               RSA_PKCS1_PADDING),
            128);
  RSA_free(rsa);
  return block;
}

class TradeBackEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::MarketDef def;
    def.type = 2;
    def.folder = "SHFE";
    def.groups.push_back({"g", false, {{540, 900}}});
    const int m = model_.AddMarket(def);
    const int i = model_.AddInstrument(m, {"rb2605", "螺纹", "", 0, 1, 1, 0, 1, 1});
    sim::Quote q;
    q.last = 3300;
    model_.SetQuote(m, i, q);
    server_ = std::make_unique<sim::TradeServer>(model_, log_, sim::TradeServerOptions{{{"8001", "secret"}}, {}});
    ASSERT_TRUE(server_->Start(0));
    cipher_.SetKey("k3y-for-tests!!");
  }

  bool Hello(simtest::RawClient& c, const char* tag = "ZKTR1") {
    Bytes hello(tag, tag + 5);
    const Bytes block = WrapKey(server_->PublicKeyDer(), std::string("k3y-for-tests!!") + '\0');
    hello.insert(hello.end(), block.begin(), block.end());
    return c.Connect(server_->Port()) && c.Send(hello);
  }

  // The text of the next frame; empty when none comes or the link closed.
  std::string Next(simtest::RawClient& c) {
    for (;;) {
      size_t size = 0;
      std::string text;
      if (sim::TakeTradeFrame(cipher_, in_, &size, &text) == sim::TradeTake::Frame) {
        in_.erase(in_.begin(), in_.begin() + long(size));
        return text;
      }
      const auto more = c.ReadSome(4096, 2000);
      if (!more || more->empty()) return {};
      in_.insert(in_.end(), more->begin(), more->end());
    }
  }

  std::string Ask(simtest::RawClient& c, const std::string& request) {
    EXPECT_TRUE(c.Send(sim::TradeFrame(cipher_, request)));
    return Next(c);
  }

  // A back end of other options in place of the fixture's.
  bool Restart(const sim::TradeServerOptions& opt) {
    server_.reset();
    server_ = std::make_unique<sim::TradeServer>(model_, log_, opt);
    return server_->Start(0);
  }

  // Connects and logs in as 8001.
  bool LogIn(simtest::RawClient& c) {
    if (!Hello(c)) return false;
    Next(c);
    return Ask(c, "R|||6011|2||8001|secret|").rfind("A|||Y|", 0) == 0;
  }

  sim::EventLog log_;
  sim::MarketModel model_;
  std::unique_ptr<sim::TradeServer> server_;
  sim::TradeCipher cipher_;
  Bytes in_;  // received bytes not yet taken as a frame (one client per test)
};

TEST_F(TradeBackEnd, RefusesAForeignHello) {
  simtest::RawClient c;
  ASSERT_TRUE(Hello(c, "ZKTR2"));
  EXPECT_EQ(Next(c), "");
  in_.clear();
  simtest::RawClient d;
  ASSERT_TRUE(d.Connect(server_->Port()));
  ASSERT_TRUE(d.Send(Bytes(133, 'Z')));
  EXPECT_EQ(Next(d), "");
}

TEST_F(TradeBackEnd, SessionFromLoginToFills) {
  simtest::RawClient c;
  ASSERT_TRUE(Hello(c));
  const std::string first = Next(c);
  const auto tag = server_->Tag();
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first.substr(0, 4), std::string(tag.begin(), tag.end()));

  struct Step {
    std::string request, answer_starts;
  } steps[] = {
      {"R|||6012|||8001|secret|", "A|||N|-1|"},  // nothing before the login
      {"R|||6011|2||8001|wrong|", "A|||N|1001|" + sim::ToGbk("客户号或密码错误")},
      {"R|||6011|2||8001|secret|", "A|||Y|"},
      {"R|||6021|||8001|secret|SHFE|rb2605|0|0|0|3|3200.00|8001|||", "A|||Y|00000001|"},  // below the market: queued
      {"R|||6021|||8001|secret|SHFE|rb2605|0|0|0|2|3400.00|8001|||", "A|||Y|00000002|"},  // fills at 3300
      {"R|||6021|||8001|secret|SHFE|xx9999|0|0|0|1|1.00|8001|||", "A|||N|-4|"},
      {"R|||6014|||8001|secret|", std::string("A|||Y|rb2605|0|0|2|3300.00|")},
      {"R|||6044|||8001|secret|rb2605|SHFE|3300.00|0|0|1|", "A|||Y|7|"},  // 2 held, 3 working of 12
      {"R|||6044|||8001|secret|ag2606|SHFE|0.00|0|0|1|", "A|||Y|12|"},
      {"R|||6022|||8001|secret|00000002|||", "A|||N|-5|"},  // filled: not cancellable
      {"R|||6022|||8001|secret|00000001|||", "A|||Y|"},
      {"R|||6022|||8001|secret|00000001|||", "A|||N|-5|"},  // already cancelled
      {"R|||6044|||8001|secret|rb2605|SHFE|3300.00|0|0|1|", "A|||Y|10|"},
      {"R|||9999|||8001|secret|", "A|||N|-9|"},
      {"R|||6023|||8001|secret|newsecret|", "A|||Y|"},
  };
  for (const Step& s : steps) {
    const std::string answer = Ask(c, s.request);
    EXPECT_EQ(answer.rfind(s.answer_starts, 0), 0u) << s.request << " -> " << answer;
    // Every accepted order comes back as a push: queued ('a') or filled ('c') at the market.
    if (s.request.find("|6021|") != std::string::npos && answer.rfind("A|||Y|", 0) == 0) {
      const std::string push = Next(c);
      const char* want = s.request.find("3400.00") != std::string::npos
                             ? "N|00000002|S00000002|rb2605|0|0|0|2|c|3300.00|2|2|T00000002|3400.00|"
                             : "N|00000001|S00000001|rb2605|0|0|0|3|a|0.00|0|0||3200.00|";
      EXPECT_EQ(push.rfind(want, 0), 0u) << push;
    }
  }
  // Requests are kept for tests without any password in them.
  for (const std::string& r : server_->Requests()) EXPECT_EQ(r.find("secret"), std::string::npos) << r;
}

TEST_F(TradeBackEnd, PasswordChangesCheckTheCurrentOneAndHoldForTheNextLogin) {
  simtest::RawClient c;
  ASSERT_TRUE(LogIn(c));
  struct Step {
    std::string request, answer_starts;
  } steps[] = {
      {"R|||6023|||8001|wrong|n1|", "A|||N|-4|"},
      {"R|||6023|||8001|secret||", "A|||N|-3|"},
      {"R|||6023|||8001|secret|n1|", "A|||Y|"},
      {"R|||6023|||8001|secret|n2|", "A|||N|-4|"},   // the old one no longer counts
      {"R|||6024|||8001|n1|f1|", "A|||N|-4|"},       // the fund password is not the trading one
      {"R|||6024|||8001|fund-pw|f1|", "A|||Y|"},
      {"R|||6024|||8001|fund-pw|f2|", "A|||N|-4|"},
      {"R|||6043|||8001|n1|20260101|20261231|", "A|||Y|"},
  };
  for (const Step& s : steps) {
    const std::string answer = Ask(c, s.request);
    EXPECT_EQ(answer.rfind(s.answer_starts, 0), 0u) << s.request << " -> " << answer;
  }
  EXPECT_NE(Ask(c, "R|||6043|||8001|n1|20260101|20261231|").find("|1000000.00|"), std::string::npos);
  EXPECT_EQ(Ask(c, "R|||6011|2||8001|secret|").rfind("A|||N|1001|", 0), 0u);
  EXPECT_EQ(Ask(c, "R|||6011|2||8001|n1|").rfind("A|||Y|", 0), 0u);
}

TEST_F(TradeBackEnd, OffersTheContractsOfMarketSlotThreeOnly) {
  sim::MarketDef def;
  def.type = 2;
  def.groups.push_back({"g", false, {{540, 900}}});
  for (const char* folder : {"DCE", "CZCE", "CFFEX"}) {
    def.folder = folder;
    const int m = model_.AddMarket(def);
    model_.AddInstrument(m, {std::string("c") + folder, "合约", "", 0, 100, 1, 2, 20, 1});
  }
  simtest::RawClient c;
  ASSERT_TRUE(Hello(c));
  Next(c);
  ASSERT_EQ(Ask(c, "R|||6011|2||8001|secret|").rfind("A|||Y|", 0), 0u);
  const std::string answer = Ask(c, "R|||6018|||8001|secret|");
  EXPECT_EQ(answer.rfind("A|||Y|CFFEX|cCFFEX|10|0.20|", 0), 0u) << answer;
  EXPECT_EQ(answer.find("rb2605"), std::string::npos);
  EXPECT_EQ(answer.find("cDCE"), std::string::npos);
}

TEST_F(TradeBackEnd, ScriptedAnswersKickAndDrop) {
  simtest::RawClient c;
  ASSERT_TRUE(Hello(c));
  ASSERT_FALSE(Next(c).empty());
  ASSERT_EQ(Ask(c, "R|||6011|2||8001|secret|").rfind("A|||Y|", 0), 0u);
  server_->ScriptPollAnswers({"99|2|1|500.00|"});
  server_->RefuseFunction(6071, "结算单确认失败");
  struct Step {
    std::string request, answer_starts;
  } steps[] = {
      {"R|||4004|||8001|secret|1|bp|fp|1|500.00|", "A|||Y|1|"},  // the serial scripted rows speak for
      {"R|||4003|||8001|secret|1|", "A|||Y|99|2|1|500.00|"},     // a foreign serial number, as scripted
      {"R|||4003|||8001|secret|1|", "A|||Y|1|2|1|"},             // then as usual: done, by its kind
      {"R|||4003|||8001|secret|5|", "A|||Y|5|3|"},               // a serial never given out failed
      {"R|||6071|||8001|secret|20261218|", "A|||N|-7|" + sim::ToGbk("结算单确认失败")},
  };
  for (const Step& s : steps) {
    const std::string answer = Ask(c, s.request);
    EXPECT_EQ(answer.rfind(s.answer_starts, 0), 0u) << s.request << " -> " << answer;
  }
  server_->SetRefuseLogins(true);
  EXPECT_EQ(Ask(c, "R|||6011|2||8001|secret|").rfind("A|||N|1001|", 0), 0u);
  EXPECT_EQ(server_->Kick(), 1);
  EXPECT_EQ(Next(c).rfind("K|||", 0), 0u);
  EXPECT_EQ(server_->DropConnections(), 1);
  EXPECT_EQ(Next(c), "");
}

// The account's bank, transfers both ways finishing after a few polls, a balance at once and
// the margin-monitoring centre's account.
TEST_F(TradeBackEnd, AnswersBanksTransfersBothWaysAndTheCentreAccount) {
  sim::TradeServerOptions opt{{{"8001", "secret"}}, {}};
  opt.transfer_delay_ms = 60;
  ASSERT_TRUE(Restart(opt));
  simtest::RawClient c;
  ASSERT_TRUE(LogIn(c));
  const std::string banks = Ask(c, "R|||6042|||8001|secret|SIMBANK|");
  EXPECT_NE(banks.find("1|" + sim::ToGbk("模拟银行") + "|6222020000008001|"), std::string::npos) << banks;
  EXPECT_NE(Ask(c, "R|||4006|||8001|secret|").find("0001|1|cfmmc8001|"), std::string::npos);

  for (const char* kind : {"1", "2"}) {
    const std::string asked = Ask(c, std::string("R|||4004|||8001|secret|1|bp|fp|") + kind + "|500.00|");
    ASSERT_EQ(asked.rfind("A|||Y|", 0), 0u) << asked;
    const std::string serial = asked.substr(6, asked.find('|', 6) - 6);
    const std::string poll = "R|||4003|||8001|secret|" + serial + "|";
    EXPECT_EQ(Ask(c, poll), "A|||Y|" + serial + "|P|" + kind + "|" + '\0');
    std::string done = Ask(c, poll);
    for (int i = 0; i < 50 && done.find("|P|") != std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = Ask(c, poll);
    }
    EXPECT_EQ(done, "A|||Y|" + serial + "|2|" + kind + "|100000.00|" + '\0') << kind;
  }
  const std::string balance = Ask(c, "R|||6041|||8001|secret|1|bp|fp|");
  const std::string serial = balance.substr(6, balance.find('|', 6) - 6);
  EXPECT_EQ(Ask(c, "R|||4003|||8001|secret|" + serial + "|"), "A|||Y|" + serial + "|2|4|100000.00|" + '\0');
}

TEST_F(TradeBackEnd, ClosesOnAnOverlongFrame) {
  simtest::RawClient c;
  ASSERT_TRUE(Hello(c));
  ASSERT_FALSE(Next(c).empty());
  ASSERT_TRUE(c.Send(sim::TradeFrameWithLength(cipher_, 4089, 'x')));
  EXPECT_EQ(Next(c), "");
}

}  // namespace

namespace {

// The login answer's status flag (the tenth data field).
std::string SettlementFlagOf(const std::string& answer) {
  std::size_t p = 0;
  for (int i = 0; i < 4 + 9 && p != std::string::npos; ++i) p = answer.find('|', p + 1);
  return p == std::string::npos ? "" : answer.substr(p + 1, answer.find('|', p + 1) - p - 1);
}

}  // namespace

TEST_F(TradeBackEnd, DemoBookHoldsAPositionAndARestingCloseOnce) {
  sim::TradeAccount demo{"8003", "pw"};
  demo.demoBook = true;
  server_ = std::make_unique<sim::TradeServer>(model_, log_, sim::TradeServerOptions{{demo}, {}});
  ASSERT_TRUE(server_->Start(0));
  struct Step {
    const char* request;
    const char* answer_starts;
  };
  // The book: 3 lots long from before today at five ticks below the market, 1 lot bought today
  // at the market, 1 lot offered above it.
  const std::vector<Step> first = {
      {"R|||6011|2||8003|pw|", "A|||Y|"},
      {"R|||6014|||8003|pw|", "A|||Y|rb2605|0|0|4|3296.25|"},
      {"R|||6019|||8003|pw|", "P|||Y|SHFE|00000001|rb2605|c|"},
      {"R|||6013|||8003|pw|", "A|||Y|00000001|rb2605|0|0||0|1|3300.00|"},   // only today's fill
      {"R|||6044|||8003|pw|rb2605|SHFE|3300.00|1|1|0|", "A|||Y|3|"},    // 4 held, 1 offered
      {"R|||6044|||8003|pw|rb2605|SHFE|3300.00|0|1|0|", "A|||Y|0|"},    // no short to close
      {"R|||6044|||8003|pw|rb2605|SHFE|3300.00|0|0|0|", "A|||Y|8|"},   // 12 less 3 held from before and 1 bought today
      // A sell-close at the market fills: 3 lots are left at the price they were held at.
      {"R|||6021|||8003|pw|SHFE|rb2605|1|1|0|1|3300.00|8003|||", "A|||Y|00000003|"},
      {"R|||6014|||8003|pw|", "A|||Y|rb2605|0|0|3|3296.25|"},
      {"R|||6044|||8003|pw|rb2605|SHFE|3300.00|1|1|0|", "A|||Y|2|"},
  };
  // A second login finds the book as the first one left it: no second demo position.
  const std::vector<Step> second = {
      {"R|||6011|2||8003|pw|", "A|||Y|"},
      {"R|||6014|||8003|pw|", "A|||Y|rb2605|0|0|3|3296.25|"},
      {"R|||6044|||8003|pw|rb2605|SHFE|3300.00|1|1|0|", "A|||Y|2|"},
  };
  for (const std::vector<Step>* steps : {&first, &second}) {
    simtest::RawClient c;
    in_.clear();
    ASSERT_TRUE(Hello(c));
    ASSERT_FALSE(Next(c).empty());
    for (const Step& s : *steps) {
      const std::string answer = Ask(c, s.request);
      EXPECT_EQ(answer.rfind(s.answer_starts, 0), 0u) << s.request << " -> " << answer;
      if (std::string(s.request).find("|6021|") != std::string::npos) Next(c);   // the order's push
    }
  }
  // The market reaches the queued close: it fills at the last price and its push comes unasked.
  simtest::RawClient c;
  in_.clear();
  ASSERT_TRUE(Hello(c));
  ASSERT_FALSE(Next(c).empty());
  ASSERT_EQ(Ask(c, "R|||6011|2||8003|pw|").rfind("A|||Y|", 0), 0u);
  model_.Write([](sim::ModelData& d) { d.markets[0].instruments[0].quote.last = 3400; });
  const std::string push = Next(c);
  EXPECT_EQ(push.rfind("N|00000002|S00000002|rb2605|1|1|0|1|c|3400.00|1|1|T00000002|3340.00|", 0), 0u) << push;
  EXPECT_EQ(Ask(c, "R|||6014|||8003|pw|").rfind("A|||Y|rb2605|0|0|2|3296.25|", 0), 0u);
}

TEST_F(TradeBackEnd, StatementAwaitsConfirmationOncePerTradeDate) {
  sim::TradeAccount demo{"8002", "pw"};
  demo.settlementToConfirm = true;
  server_ = std::make_unique<sim::TradeServer>(model_, log_, sim::TradeServerOptions{{demo, {"8001", "secret"}}, {}});
  ASSERT_TRUE(server_->Start(0));
  struct Step {
    const char* investor;
    const char* login;
    bool confirm;
    const char* flag;
  } steps[] = {
      {"8001", "R|||6011|2||8001|secret|", false, "0"},   // an account without a statement
      {"8002", "R|||6011|2||8002|pw|", true, "1"},        // asks, then confirms
      {"8002", "R|||6011|2||8002|pw|", false, "0"},       // confirmed for this date
  };
  for (const Step& s : steps) {
    simtest::RawClient c;
    in_.clear();
    ASSERT_TRUE(Hello(c));
    ASSERT_FALSE(Next(c).empty());
    const std::string answer = Ask(c, s.login);
    ASSERT_EQ(answer.rfind("A|||Y|", 0), 0u) << answer;
    EXPECT_EQ(SettlementFlagOf(answer), s.flag) << s.login;
    if (s.confirm) {
      EXPECT_EQ(Ask(c, std::string("R|||6072|||") + s.investor + "|pw|1|||").rfind("A|||Y|", 0), 0u);
      EXPECT_EQ(Ask(c, std::string("R|||6071|||") + s.investor + "|pw|20261218|").rfind("A|||Y|", 0), 0u);
    }
  }
}

// A broker's refusals: orders while the exchange is closed and orders beyond the price limits;
// the opening is announced so that the client can send what it kept back.
TEST_F(TradeBackEnd, RefusesClosedMarketsAndPricesBeyondTheLimitsAndAnnouncesOpenings) {
  model_.Write([](sim::ModelData& d) { d.markets[0].instruments[0].quote.prev_close = 3300; });
  model_.SetClock({2026, 12, 18, 0, 30, 0});  // Friday 08:30 at the exchange, before the 09:00 open
  sim::TradeServerOptions opt{{{"8001", "secret"}}, {}};
  opt.price_limit_percent = 5;
  opt.refuse_when_closed = true;
  opt.announce_openings = true;
  ASSERT_TRUE(Restart(opt));

  simtest::RawClient c;
  ASSERT_TRUE(LogIn(c));
  const std::string order = "R|||6021|||8001|secret|SHFE|rb2605|0|0|0|1|";
  EXPECT_EQ(Ask(c, order + "3300.00|8001|||"), "A|||N|-11|" + sim::ToGbk("交易所未处于开盘状态，不能报单") + "|");

  EXPECT_TRUE(log_.WaitFor("trade: exchange SHFE is closed", 5000));
  model_.AdvanceClock(60);
  EXPECT_EQ(Next(c), std::string("S|1|1|SHFE|") + '\0');
  EXPECT_TRUE(log_.WaitFor("trade: exchange SHFE opens", 5000));
  for (const std::string& line : log_.Lines()) EXPECT_EQ(line.find("is open"), std::string::npos) << line;
  struct Case {
    const char* price;
    const char* answer;
  };
  for (const Case& k : {Case{"3466.00", "A|||N|-10|"}, Case{"3134.00", "A|||N|-10|"}, Case{"3465.00", "A|||Y|"},
                        Case{"3135.00", "A|||Y|"}, Case{"0.00", "A|||Y|"}}) {
    const std::string answer = Ask(c, order + k.price + "|8001|||");
    EXPECT_EQ(answer.rfind(k.answer, 0), 0u) << k.price << " -> " << answer;
    if (answer.rfind("A|||Y|", 0) == 0) Next(c);  // the order's push
  }
  EXPECT_EQ(Ask(c, order + "3500.00|8001|||"),
            "A|||N|-10|" + sim::ToGbk("报单价格超出涨跌停板范围(涨停板:3465.00,跌停板:3135.00)") + "|");
}

// Started inside a session there is no opening to announce; the log says the market trades, which
// is what a demo's watcher waits for before it looks at moving prices.
TEST_F(TradeBackEnd, AMarketFoundOpenAtTheStartIsLoggedSo) {
  model_.SetClock({2026, 12, 18, 2, 0, 0});  // Friday 10:00 at the exchange
  sim::TradeServerOptions opt{{{"8001", "secret"}}, {}};
  opt.announce_openings = true;
  ASSERT_TRUE(Restart(opt));
  EXPECT_TRUE(log_.WaitFor("trade: exchange SHFE is open", 5000));
}

namespace sim_strict {
// Reads the n-th '|' field of an answer line (0 = the kind).
std::string FieldOf(const std::string& line, int n) {
  const std::vector<std::string> f = sim::SplitBars(line);
  return n < int(f.size()) ? f[size_t(n)] : "";
}
}  // namespace sim_strict

// A server that keeps to the protocol refuses, and logs, what breaks it: one request at a time,
// the field count of each function, prices in the money form, the bank list with its key; a GBK
// character whose trail byte is '|' is one unit of its field.
TEST_F(TradeBackEnd, RefusesRequestsThatBreakTheProtocol) {
  simtest::RawClient c;
  ASSERT_TRUE(LogIn(c));
  const std::string note = sim::ToGbk("撤") + "\x81|";  // a lead byte before the field's end merges it with the next
  struct Step {
    std::string request;
    bool refused;
  } steps[] = {
      {"R|||6012|||8001|secret|", false},
      {"R|||6012|||8001|secret|x|", true},
      {"R|||6032|||8001|secret|", true},
      {"R|||6044|||8001|secret|rb2605|SHFE|3300.00|0|0|1|", false},
      {"R|||6044|||8001|secret|rb2605|SHFE|3300.005|0|0|1|", false},  // a third decimal that is needed
      {"R|||6044|||8001|secret|rb2605|SHFE|3300.000|0|0|1|", true},
      {"R|||6044|||8001|secret|rb2605|SHFE|3300|0|0|1|", true},
      {"R|||6021|||8001|secret|SHFE|rb2605|0|0|0|1|0.000|8001|||", true},
      {"R|||6021|||8001|secret|SHFE|rb2605|0|0|0|1|3200.00|8001|" + note + "|", true},
      {"R|||6042|||8001|secret|", true},
      {"R|||6042|||8001|secret|SIMBANK|", false},
      {"R|||4004|||8001|secret|1|bp|fp|1|500|", true},
  };
  for (const Step& s : steps) {
    const std::string answer = Ask(c, s.request);
    EXPECT_EQ(answer.rfind("A|||N|-2|" + sim::ToGbk("请求格式错误"), 0) == 0, s.refused) << s.request << " -> " << answer;
  }
  EXPECT_EQ(server_->Breaches().size(), 8u);

  // A request left unanswered holds its link: the next one is refused, not served.
  server_->SetSilentFunction(6013);
  ASSERT_TRUE(c.Send(sim::TradeFrame(cipher_, "R|||6013|||8001|secret|")));
  const std::string next = Ask(c, "R|||6014|||8001|secret|");
  EXPECT_EQ(next.rfind("A|||N|-2|", 0), 0u) << next;
  ASSERT_FALSE(server_->Breaches().empty());
  EXPECT_EQ(server_->Breaches().back(), "6014: while 6013 is still unanswered");
  EXPECT_EQ(sim_strict::FieldOf("a|" + sim::ToGbk("撤") + "|b|", 1), sim::ToGbk("撤"));
}

// The key pair and tag follow from the seed, so a back end started again keeps its clients; it
// stamps in the market's time, eight hours ahead of UTC.
TEST_F(TradeBackEnd, KeyFollowsTheSeedAndStampsAreInTheMarketsTime) {
  sim::TradeServerOptions opt{{{"8001", "secret"}}, {}};
  opt.key_seed = 5;
  sim::TradeServer a(model_, log_, opt), b(model_, log_, opt);
  EXPECT_EQ(a.PublicKeyDer(), b.PublicKeyDer());
  EXPECT_EQ(a.PublicKeyDer().size(), 140u);
  EXPECT_EQ(a.Tag(), b.Tag());
  opt.key_seed = 6;
  EXPECT_NE(sim::TradeServer(model_, log_, opt).PublicKeyDer(), a.PublicKeyDer());

  model_.SetClock({2026, 12, 17, 20, 30, 5});
  opt.key_seed = 5;
  ASSERT_TRUE(Restart(opt));
  simtest::RawClient c;
  ASSERT_TRUE(Hello(c));  // the seeded key unwraps the session key
  Next(c);
  const std::string login = Ask(c, "R|||6011|2||8001|secret|");
  EXPECT_EQ(sim_strict::FieldOf(login, 6), "20261218") << login;
  ASSERT_EQ(Ask(c, "R|||6021|||8001|secret|SHFE|rb2605|0|0|0|1|3400.00|8001|||").rfind("A|||Y|", 0), 0u);
  Next(c);  // the fill's push
  const std::string orders = Ask(c, "R|||6019|||8001|secret|");
  EXPECT_EQ(sim_strict::FieldOf(orders, 18), "043005") << orders;
}
