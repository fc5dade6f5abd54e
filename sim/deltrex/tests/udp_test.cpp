// The UDP peers: the returns back end's registrations and pushes, the price
// server's records sent directly and through the SOCKS5 proxy's UDP relay.
#include <gtest/gtest.h>

#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/tests/client.h"
#include "sim/gbk.h"
#include "sim/proxies.h"

namespace {

using namespace sim::deltrex;
using deltrextest::TradeClient;

// One decoded piece of a push datagram: its kind byte and the leading record of its payload, which
// the tests then split at commas.
struct Segment {
  char kind = 0;
  std::string record;  // UTF-8, up to the first '&' (or the first two parts of a combination)
};

// The segments of one datagram: kind, five-digit length, the payload.
std::vector<Segment> Segments(const std::string& data) {
  // The first byte is the kind, the next five are decimal digits, so a "00012" length moves the
  // cursor by 6 + 12 = 18 bytes. Fewer than six bytes at the end are ignored, and a length that
  // doesn't start with a number makes stoul throw.
  std::vector<Segment> out;
  for (size_t at = 0; at + 6 <= data.size();) {
    const size_t len = std::stoul(data.substr(at + 1, 5));
    // The length counts GBK bytes, so the payload is cut out before it is converted to UTF-8.
    const std::string payload = sim::FromGbk(data.substr(at + 6, len));
    // A combination's code holds an '&' itself: its record is the first two parts.
    size_t end = payload.find('&');
    if (data[at] == '9' && end != std::string::npos) end = payload.find('&', end + 1);
    out.push_back({data[at], payload.substr(0, end)});
    at += 6 + len;
  }
  return out;
}

class DeltrexUdp : public ::testing::Test {
 protected:
  void SetUp() override {
    DeltrexSimOptions opt;
    opt.feed_step_ms = 0;
    sim_ = std::make_unique<DeltrexSim>(opt);
    BuildDemoBook(sim_->GetBook(), "20261218", 3);
    ASSERT_TRUE(sim_->Start(0, 0, 0));
  }

  // Reads datagrams until one carries a record of kind with code; nullopt on time-out.
  static std::optional<std::vector<std::string>> Await(UdpSocket& s, char kind, const std::string& code) {
    // A match returns at once and drops the remaining segments of that datagram; records read
    // before the match are lost too. One silent wait of 500 ms ends the search, as do 50 datagrams
    // without a match.
    for (int i = 0; i < 50; ++i) {
      auto d = s.Receive(500);
      if (!d) return std::nullopt;
      for (const auto& seg : Segments(d->data)) {
        const auto f = SplitFields(seg.record, ',');
        if (seg.kind == kind && f[0] == code) return f;
      }
    }
    return std::nullopt;
  }

  std::unique_ptr<DeltrexSim> sim_;
};

TEST_F(DeltrexUdp, ReturnsGoOnlyToRegisteredClients) {
  UdpSocket mine, other;
  ASSERT_TRUE(mine.Bind(0));
  ASSERT_TRUE(other.Bind(0));
  // The literal is split after "\x02" because a hex escape takes as many hex digits as follow, and
  // would swallow the digits of the client number.
  ASSERT_TRUE(mine.SendTo(sim_->Returns().Port(), "\x02" "10001|LoginIn"));
  ASSERT_TRUE(other.SendTo(sim_->Returns().Port(), "10002|LoginIn")) << "no start byte: ignored";
  // UDP gives the sender no answer, so the test waits for the back end's own record of the
  // registration.
  ASSERT_TRUE(sim_->Returns().WaitRegistered(10001, 2000));
  EXPECT_FALSE(sim_->Returns().Registered(10002));
  ASSERT_TRUE(mine.SendTo(sim_->Returns().Port(), "\x02" "10001|KeepConnect"));

  sim_->Returns().Notice("今日16:00系统维护");
  auto d = mine.Receive(2000);
  ASSERT_TRUE(d);
  const auto segs = Segments(d->data);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].kind, '8');
  EXPECT_EQ(segs[0].record, "今日16:00系统维护|");
  EXPECT_EQ(d->from.sin_port, htons(sim_->Returns().Port())) << "pushed from the registration socket";
  // The datagram is counted on another thread, hence the polling for up to 100 x 10 ms. The count
  // of 1 also shows that LoginIn is not taken for a KeepConnect.
  for (int i = 0; i < 100 && sim_->Returns().KeepAlives() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sim_->Returns().KeepAlives(), 1);

  // A duplicated return, then nothing after LogOut.
  sim_->Returns().SetDuplicate(true);
  TradeClient c(sim_->Trade().Port());
  ASSERT_EQ(c.Login(10001, "123456")->error, '0');
  ASSERT_EQ(c.Call(5202, c.Prefix() + "||m2701|1|1|0|1|0|1|2|1")->error, '0');
  // Collects pushes until 300 ms pass without one.
  std::vector<std::string> texts;
  while (auto r = mine.Receive(300)) texts.push_back(r->data);
  ASSERT_EQ(texts.size(), 4u) << "queued and filled, each twice";
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(SplitFields(Segments(texts[3])[0].record, ',')[20], "8");
  EXPECT_FALSE(other.Receive(100)) << "another client's socket hears nothing";

  ASSERT_TRUE(mine.SendTo(sim_->Returns().Port(), "\x02" "10001|LogOut"));
  // The order below must not go out before the back end has handled LogOut, or its returns could
  // still be pushed.
  for (int i = 0; i < 100 && sim_->Returns().Registered(10001); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(sim_->Returns().Registered(10001));
  // The order itself still succeeds over TCP; only its pushes stop.
  ASSERT_EQ(c.Call(5202, c.Prefix() + "||m2701|1|1|0|1|0|1|2|1")->error, '0');
  EXPECT_FALSE(mine.Receive(300));
}

TEST_F(DeltrexUdp, QuotesForTheAskedCodes) {
  UdpSocket s;
  ASSERT_TRUE(s.Bind(0));
  // Each code is followed by a comma, the last one too, and '|' ends the list.
  ASSERT_TRUE(s.SendTo(sim_->Prices().Port(), "\x02" "10001|Login|cu2701,SP m2701&m2702,|"));
  // Step() must come after the subscription is known, or this socket could miss the quotes it
  // waits for.
  ASSERT_TRUE(sim_->Prices().WaitSubscribers(1, 2000));
  sim_->Prices().Step();
  auto q = Await(s, '0', "cu2701");
  ASSERT_TRUE(q);
  ASSERT_EQ(q->size(), 47u);
  EXPECT_EQ((*q)[19], "3");
  Contract c;
  {
    // The contract is copied out under the book's lock, so the comparisons below run without
    // holding it.
    std::lock_guard lock(sim_->GetBook().Mutex());
    c = *sim_->GetBook().FindContract("cu2701");
  }
  EXPECT_EQ((*q)[17], FormatPrice(c.LimitUp()));
  EXPECT_EQ((*q)[1], FormatPrice(c.prev_settle));
  auto combo = Await(s, '9', "SP m2701&m2702");
  ASSERT_TRUE(combo);
  EXPECT_EQ((*combo)[1], "2");

  ASSERT_TRUE(s.SendTo(sim_->Prices().Port(), "\x02" "10001|LogOut|cu2701,|"));
  for (int i = 0; i < 100 && sim_->Prices().Subscribers() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sim_->Prices().Subscribers(), 0u);
  // Empties the socket of quotes sent before the logout, so that the last check sees only what the
  // next Step() sends.
  while (s.Receive(100)) {
  }
  sim_->Prices().Step();
  EXPECT_FALSE(s.Receive(200));
}

TEST_F(DeltrexUdp, QuotesThroughTheSocks5Relay) {
  sim::EventLog log;
  sim::ProxyOptions popt;
  popt.socks5_auth = sim::Socks5Auth::UserPassword;
  sim::ProxyServers proxies(log, popt);
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  UdpSocket s;
  ASSERT_TRUE(s.Bind(0));

  // The control connection: both methods offered, user and password, UDP ASSOCIATE.
  TradeClient control(proxies.Socks5Port());
  // The length is given because the bytes include a zero, where a plain C string would end. They
  // are version 5, two methods, then 0 (none) and 2 (user and password); the proxy has to pick 2.
  ASSERT_TRUE(control.SendRaw(std::string("\x05\x02\x00\x02", 4)));
  EXPECT_EQ(control.ReadBytes(2), std::string("\x05\x02", 2));
  // Version 1, then each text behind its length byte: 1 + 1 + 5 + 1 + 8 = 16 bytes.
  ASSERT_TRUE(control.SendRaw(std::string("\x01\x05proxy\x08proxy123", 16)));
  EXPECT_EQ(control.ReadBytes(2), std::string("\x01\x00", 2));
  const uint16_t mine = s.Port();
  ASSERT_TRUE(control.SendRaw(std::string("\x05\x03\x00\x01\x00\x00\x00\x00", 8) + char(mine >> 8) + char(mine & 0xFF)));
  auto reply = control.ReadBytes(10);
  ASSERT_TRUE(reply);
  ASSERT_EQ((*reply)[1], 0);
  // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended into the high byte:
  // 0x1F and 0x90 give 8080.
  const uint16_t relay = uint16_t(uint8_t((*reply)[8]) << 8 | uint8_t((*reply)[9]));

  auto header = [](uint16_t port, char fragment = 0) {
    return std::string("\x00\x00", 2) + fragment + std::string("\x01\x7f\x00\x00\x01", 5) + char(port >> 8) +
           char(port & 0xFF);
  };
  const uint16_t price = sim_->Prices().Port();
  ASSERT_TRUE(s.SendTo(relay, header(price, 1) + "\x02" "10001|Login|cu2701,|"));
  EXPECT_FALSE(sim_->Prices().WaitSubscribers(1, 300)) << "fragments are dropped";
  ASSERT_TRUE(s.SendTo(relay, header(price) + "\x02" "10001|Login|cu2701,|"));
  ASSERT_TRUE(sim_->Prices().WaitSubscribers(1, 2000));
  auto d = s.Receive(2000);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->from.sin_port, htons(relay));
  ASSERT_GT(d->data.size(), 10u);
  EXPECT_EQ(d->data.substr(0, 10), header(price)) << "the relay names the price server as the source";
  const auto segs = Segments(d->data.substr(10));
  ASSERT_FALSE(segs.empty());
  EXPECT_EQ(segs[0].kind, '0');
  EXPECT_EQ(SplitFields(segs[0].record, ',')[0], "cu2701");
}

}  // namespace
