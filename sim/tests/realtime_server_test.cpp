/*
 * Runs a real-time quote server on a loopback port and checks what raw clients receive from it.
 * The fixture builds a small model and starts the server; a test logs in, sends a subscription and
 * then changes the model or calls the server, and the pushed frames are cut into 128-byte records
 * and compared. Clock, quote and control records all arrive under code 8, so the helpers tell
 * clock from quote by the empty code field. Tests that need other options stop the server, change
 * opt_ and start again.
 */
#include "sim/realtime_server.h"

#include <gtest/gtest.h>

#include <cstring>

#include "sim/gbk.h"
#include "sim/tests/fixtures.h"
#include "sim/tests/raw_client.h"

namespace {

using sim::Bytes;
using simtest::RawClient;

// Spelled out byte by byte and sent as it stands, so the login does not depend on
// sim::MakeFrame().
const Bytes kLogin = {'@', 202, 1, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0};

// The body has 256 slots of three bytes, then count, fresh and flag from offset 768, low byte
// first. Index 299 becomes 43, 1 and a count of 256 becomes 0, 1. The list must not exceed 256
// entries, or the slots would run into the count.
Bytes Subscription(const std::vector<std::pair<int, int>>& list, uint16_t fresh, uint16_t flag = 1) {
  Bytes b(774, 0);
  for (size_t k = 0; k < list.size(); ++k) {
    b[k * 3] = uint8_t(list[k].first);
    b[k * 3 + 1] = uint8_t(list[k].second);
    b[k * 3 + 2] = uint8_t(list[k].second >> 8);
  }
  b[768] = uint8_t(list.size());
  b[769] = uint8_t(list.size() >> 8);
  b[770] = uint8_t(fresh);
  b[771] = uint8_t(fresh >> 8);
  b[772] = uint8_t(flag);
  return b;
}

struct Record {
  uint16_t market, index;
  std::string code;
  Bytes raw;
};

// Cuts the payload at multiples of 128 and ignores a shorter tail. In a clock record the index
// field holds the minute of the day and the code is empty.
std::vector<Record> Records(const simtest::Frame& f) {
  std::vector<Record> out;
  for (size_t at = 0; at + 128 <= f.payload.size(); at += 128) {
    Bytes r(f.payload.begin() + std::ptrdiff_t(at), f.payload.begin() + std::ptrdiff_t(at + 128));
    out.push_back({sim::GetU16(r, 0), sim::GetU16(r, 2), sim::GetField(r, 116, 8), r});
  }
  return out;
}

class RealtimeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simtest::BuildSmallModel(model_);
    opt_.codecs = {sim::Codec::Plain};
    Start();
  }
  void Start() {
    // Assigning builds the new server before the old one is destroyed, which is why tests that
    // restart call Stop() first.
    server_ = std::make_unique<sim::RealtimeServer>(model_, logins_, log_, opt_);
    ASSERT_TRUE(server_->Start(0));
  }
  // Logs a client in and takes the clock record that answers the login.
  void LogIn(RawClient& c) {
    ASSERT_TRUE(c.Connect(server_->Port()));
    ASSERT_TRUE(c.Send(kLogin));
    // Taking this record here keeps it from being mistaken for a later push, since those use code
    // 8 too.
    auto clock = c.ReadFrameWithCode(8);
    ASSERT_TRUE(clock);
  }
  // Reads quote records until n have arrived.
  std::vector<Record> ReadRecords(RawClient& c, size_t n, int timeout_ms = 3000) {
    std::vector<Record> out;
    // Clock records are dropped and do not count. A frame is taken whole, so the result can exceed
    // n; it falls short when no frame comes within the time-out, which applies to each wait.
    while (out.size() < n) {
      auto f = c.ReadFrameWithCode(8, timeout_ms);
      if (!f) break;
      for (auto& r : Records(*f))
        if (!r.code.empty()) out.push_back(r);
    }
    return out;
  }

  // The order of these members matters: logins_ is built from model_, and server_, declared last,
  // is destroyed first, while the model, registry and log it was given still exist.
  sim::MarketModel model_;
  sim::LoginRegistry logins_{model_, 1};
  sim::EventLog log_;
  sim::RealtimeOptions opt_;
  std::unique_ptr<sim::RealtimeServer> server_;
};

TEST_F(RealtimeServerTest, LoginIsAnsweredWithTheClockAndAnythingElseFirstCloses) {
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Send(kLogin));
  auto f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.tag, '@');
  EXPECT_EQ(f->header.code, 8);
  ASSERT_EQ(f->payload.size(), 128u);
  EXPECT_EQ(sim::GetU16(f->payload, 0), 0) << "market 0 and no code: a clock record";
  EXPECT_EQ(sim::GetU16(f->payload, 2), 2 * 60) << "minutes since midnight, UTC";
  EXPECT_EQ(sim::GetField(f->payload, 116, 8), "");

  RawClient early(server_->Port());
  ASSERT_TRUE(early.SendFrame(1, {}));
  EXPECT_TRUE(early.WaitClosed());
  EXPECT_TRUE(log_.WaitFor("before the login", 1000));
}

TEST_F(RealtimeServerTest, SubscriptionOfOneSendsItsQuoteLaidOutAsTheRecord) {
  RawClient c;
  LogIn(c);
  ASSERT_TRUE(c.SendFrame(100, Subscription({{0, 7}}, 1)));
  auto recs = ReadRecords(c, 1);
  ASSERT_EQ(recs.size(), 1u);
  const Bytes& r = recs[0].raw;
  const sim::Quote q = simtest::QuoteOf(7);
  EXPECT_EQ(recs[0].market, 0);
  EXPECT_EQ(recs[0].index, 7);
  EXPECT_EQ(recs[0].code, "cu0007");
  EXPECT_EQ(sim::GetU32(r, 4), q.prev_close);
  EXPECT_EQ(sim::GetU32(r, 20), q.last);
  EXPECT_EQ(sim::GetF32(r, 24), q.volume);
  EXPECT_EQ(sim::GetF32(r, 32), q.last_volume);
  EXPECT_EQ(sim::GetU32(r, 36), q.bids[0].price);
  EXPECT_EQ(sim::GetF32(r, 40), q.bids[0].volume);
  // Each depth level takes eight bytes, price then volume: five bids from 36 end at 76, where the
  // asks begin, and the fifth ask is at 76 + 4 * 8 = 108.
  EXPECT_EQ(sim::GetU32(r, 76), q.asks[0].price);
  EXPECT_EQ(sim::GetU32(r, 108), q.asks[4].price);
  EXPECT_EQ(sim::GetU32(r, 124), q.settlement);

  auto s = server_->Sessions();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].subscription, (std::vector<std::pair<int, int>>{{0, 7}}));
  EXPECT_EQ(s[0].new_count, 1);
  EXPECT_EQ(s[0].flag, 1);
}

TEST_F(RealtimeServerTest, SubscriptionOf256WithSplitWritesAndMixedCodecs) {
  server_->Stop();
  opt_.codecs = {sim::Codec::Plain, sim::Codec::Lzw, sim::Codec::Zlib};
  opt_.writes = {true, 6, 1, 11};
  Start();
  RawClient c;
  LogIn(c);
  std::vector<std::pair<int, int>> all;
  // Indices run down from 299 to 44, so the check below shows that records come in the order of
  // the list, not of the market. Together they are 32,768 bytes, twice what Inflate() can return,
  // so a zlib answer cannot fit in one frame.
  for (int i = 0; i < 256; ++i) all.emplace_back(0, 299 - i);
  ASSERT_TRUE(c.SendFrame(100, Subscription(all, 256)));
  auto recs = ReadRecords(c, 256);
  ASSERT_EQ(recs.size(), 256u);
  for (size_t k = 0; k < recs.size(); ++k) EXPECT_EQ(recs[k].index, 299 - int(k));
  // How the client's receives fall depends on scheduling; what the server sent does not.
  auto sessions = server_->Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_GT(sessions[0].short_sends, 0u) << "some writes end inside a header";
}

TEST_F(RealtimeServerTest, ScriptedChangesReachOnlyTheirSubscribers) {
  RawClient a, b;
  LogIn(a);
  LogIn(b);
  ASSERT_TRUE(a.SendFrame(100, Subscription({{0, 1}, {1, 2}}, 0)));
  ASSERT_TRUE(b.SendFrame(100, Subscription({{0, 3}}, 0)));
  // Both subscriptions must be in place before the quote changes, or the change could pass before
  // a is listening.
  ASSERT_TRUE(log_.WaitFor("subscribe count=1", 2000));
  ASSERT_TRUE(log_.WaitFor("subscribe count=2", 2000));
  sim::Quote q = simtest::QuoteOf(2);
  q.last = 312345;
  model_.SetQuote(1, 2, q);
  auto recs = ReadRecords(a, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].market, 1);
  EXPECT_EQ(recs[0].code, "000300");
  EXPECT_EQ(sim::GetU32(recs[0].raw, 20), 312345u);
  EXPECT_TRUE(ReadRecords(b, 1, 300).empty()) << "b never subscribed to it";
}

TEST_F(RealtimeServerTest, ClockAdvancesArePushed) {
  RawClient c;
  LogIn(c);
  // The model starts at 02:00, minute 120; adding 1,319 gives 1,439, the last minute of the day.
  model_.AdvanceClock(22 * 60 - 1);  // 23:59 UTC
  auto f = c.ReadFrameWithCode(8);
  ASSERT_TRUE(f);
  EXPECT_EQ(sim::GetU16(f->payload, 2), 23 * 60 + 59);
}

TEST_F(RealtimeServerTest, SameUserElsewhereIsCode52With148BytesThenClose) {
  RawClient c;
  LogIn(c);
  server_->KickOut(0, "10.0.0.9", "您的帐号在其他地方登录。");
  auto f = c.ReadFrameWithCode(52);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->payload.size(), 148u);
  EXPECT_EQ(sim::GetField(f->payload, 0, 16), "10.0.0.9");
  EXPECT_EQ(sim::FromGbk(sim::GetField(f->payload, 20, 128)), "您的帐号在其他地方登录。");
  EXPECT_TRUE(c.WaitClosed());
}

TEST_F(RealtimeServerTest, ControlRecordsSlowTagHeartbeatsAndIdleClose) {
  server_->Stop();
  opt_.force_slow = true;
  opt_.idle_timeout_ms = 400;
  Start();
  RawClient c;
  LogIn(c);
  sim::NewsItem n{4711, 3, {2012, 3, 5, 10, 1, 0}, "铜价上涨", ""};
  server_->PushNewsFlash(n);
  auto f = c.ReadFrameWithCode(8);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->header.tag, '#');
  EXPECT_EQ(f->payload[0], 2 + 1) << "market count + 1";
  EXPECT_EQ(f->payload[1], 3);
  EXPECT_EQ(sim::GetU32(f->payload, 2), 4711u);
  // The time as hours and minutes, 1001, sits above bit 20; the date 120305 fits in the 20 bits
  // below.
  EXPECT_EQ(sim::GetU32(f->payload, 6), (1001u << 20) | 120305u);
  EXPECT_EQ(sim::FromGbk(sim::GetField(f->payload, 10, 80)), "铜价上涨");
  server_->PushInstantNotice();
  f = c.ReadFrameWithCode(8);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->payload[0], 2 + 2);

  // Three beats 200 ms apart span more than the 400 ms idle limit, yet no single gap reaches it,
  // so only the beats can have kept the link open.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(c.SendFrame(1, {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  auto s = server_->Sessions();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].heartbeats, 3) << "heartbeats kept the link past the idle time";
  EXPECT_TRUE(c.WaitClosed(3000)) << "then silence closes it";
}

TEST_F(RealtimeServerTest, RandomWalkMovesSubscribedQuotesInSession) {
  server_->Stop();
  opt_.random_walk = true;
  opt_.step_ms = 20;
  Start();
  RawClient c;
  LogIn(c);
  std::vector<std::pair<int, int>> some;
  for (int i = 0; i < 20; ++i) some.emplace_back(0, i);
  // With a fresh count of 0 no unchanged quote should come first; one would fail the strict volume
  // comparison below.
  ASSERT_TRUE(c.SendFrame(100, Subscription(some, 0)));
  auto recs = ReadRecords(c, 10);
  ASSERT_GE(recs.size(), 10u);
  for (const auto& r : recs) {
    EXPECT_LT(r.index, 20);
    EXPECT_GT(sim::GetF32(r.raw, 24), simtest::QuoteOf(r.index).volume) << "volume grows with trades";
  }
}

// Started on a Saturday, the demo clock waits for a client, then steps over the
// weekend to Monday's open with a stop on each side of every midnight, and
// the feed trades again.
TEST_F(RealtimeServerTest, DemoClockStepsOverTheWeekendOnceAClientIsIn) {
  server_->Stop();
  opt_.random_walk = true;
  opt_.demo_clock = true;
  opt_.step_ms = 20;
  const sim::CivilTime saturday = {2012, 3, 10, 10, 0, 0};  // 18:00 in the markets
  opt_.client_clock = [saturday] { return sim::UnixFromCivil(saturday); };
  model_.RunClockFrom(saturday);
  Start();
  // Ten steps' worth of time, enough for the clock to have moved if it did not wait for a client.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(model_.Now().day, 10) << "no client, no steps";

  RawClient c;
  LogIn(c);
  ASSERT_TRUE(c.SendFrame(100, Subscription({{0, 0}, {0, 1}, {0, 2}}, 0)));
  std::vector<int> minutes;
  std::vector<Record> quotes;
  // The first quote ends the loop, so minutes holds just the clock stops told between the login's
  // own record and the start of trading.
  while (quotes.empty()) {
    auto f = c.ReadFrameWithCode(8);
    ASSERT_TRUE(f);
    for (auto& r : Records(*f)) {
      if (!r.code.empty())
        quotes.push_back(r);
      else if (r.market == 0)
        minutes.push_back(r.index);
    }
  }
  EXPECT_EQ(minutes, (std::vector<int>{1439, 0, 1439, 0, 60})) << "Monday 09:00 in the markets";
  const sim::CivilTime now = model_.Now();
  EXPECT_EQ(now.day, 12);
  EXPECT_EQ(now.hour, 1);

  // A client started now takes Saturday from its machine: its login walks it over both midnights.
  RawClient later(server_->Port());
  ASSERT_TRUE(later.Send(kLogin));
  auto f = later.ReadFrameWithCode(8);
  ASSERT_TRUE(f);
  std::vector<int> told;
  for (auto& r : Records(*f)) told.push_back(r.index);
  ASSERT_EQ(told.size(), 7u);
  // Each midnight is told as 23:58, 23:59 and 00:00, twice over for Sunday and Monday; the seventh
  // record may be later than 60 because the clock can have run on.
  EXPECT_EQ(std::vector<int>(told.begin(), told.begin() + 6), (std::vector<int>{1438, 1439, 0, 1438, 1439, 0}));
  EXPECT_GE(told[6], 60) << "then Monday's time";
}

TEST_F(RealtimeServerTest, BadSubscriptionsClose) {
  // One body is a byte short of 774; the other has the right size but a count of 1 * 256 + 1, one
  // above the limit.
  for (const Bytes& body : {Bytes(773, 0), [] {
                              Bytes b(774, 0);
                              b[769] = 1;  // 257 instruments
                              b[768] = 1;
                              return b;
                            }()}) {
    RawClient c;
    LogIn(c);
    ASSERT_TRUE(c.SendFrame(100, body));
    EXPECT_TRUE(c.WaitClosed());
  }
}

}  // namespace
