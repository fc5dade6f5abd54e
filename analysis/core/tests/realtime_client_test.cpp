/*
 * Drives the real-time quote client over loopback sockets, first against a bare listener to pin
 * the bytes it sends, then against the simulated server. Incoming records change the market store,
 * the clock, the news index or the advice files, and the client reports them to the recording
 * frame. Reports arrive through the message loop, so a test sends something and pumps messages
 * until the expected one has been seen. Tests on the simulated server start it before connecting,
 * because the client finds its address in server.ini.
 */
#include "analysis/core/realtime_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/news_index.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/testing/lzw_test_encoder.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using plat::testing::PumpUntil;
using testing::QuoteOf;
using testing::ReadExactly;

// Takes ints so that character literals and values above 127, such as 202, can share one list
// without a narrowing error.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Builds a list of count instruments with consecutive indexes from first. It is returned as a
// unique_ptr because Subscribe takes ownership of it.
std::unique_ptr<EArray<STKMS>> List(int market, int first, int count) {
  auto list = std::make_unique<EArray<STKMS>>(count);
  for (int i = 0; i < count; ++i) list->Add(STKMS{static_cast<std::uint8_t>(market), static_cast<std::uint16_t>(first + i)});
  return list;
}

class RealtimeClientTest : public testing::QuoteLinkFixture {
 protected:
  // Quote events the frame was sent for one instrument, in order.
  std::vector<QuoteEvent> EventsOf(int market, int index) const {
    std::vector<QuoteEvent> out;
    // Walks the copies in arrival order, so element 0 is the first event for the instrument and a
    // test can address later ones by position.
    for (const auto& s : events) {
      if (s.stock.market == market && s.stock.index == index) out.push_back(s);
    }
    return out;
  }
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    frame.onMessage = [this](plat::UINT msg, plat::WPARAM w, plat::LPARAM l) {
      // The same message also carries clock reports, whose l is a number and not a pointer, so w
      // is tested before the cast. The event is copied during the call, since the log itself keeps
      // no more than the message values.
      if (msg == WM_QUOTE_DATA && w == 0x10005) events.push_back(*reinterpret_cast<const QuoteEvent*>(l));
    };
  }
  // A listening socket the program's server.ini names as its real-time server.
  plat::SOCKET ListenAsQuoteServer() {
    std::uint16_t port = 0;
    // The port actually obtained comes back in port and goes into server.ini, so this has to run
    // before the client connects. The caller closes the socket.
    const plat::SOCKET listener = plat::ListenLocal(21000, 2, &port);
    const std::string ini = ProgramFile(".\\server.ini");
    plat::IniWriteString(ini, "Server", "dsAddr", "127.0.0.1");
    plat::IniWriteInt(ini, "Server", "Port2", port);
    return listener;
  }
  // The server answered the login with its first clock record.
  bool LoggedIn() const {
    for (const auto& s : frame.seen) {
      if (s.msg == WM_QUOTE_DATA && s.w == 2) return true;
    }
    return false;
  }
  // Filled by the handler set in SetUp; a test that installs its own handler leaves this empty.
  std::vector<QuoteEvent> events;
};

TEST_F(RealtimeClientTest, LoginHeartbeatAndSubscriptionBytes) {
  const plat::SOCKET listener = ListenAsQuoteServer();
  ASSERT_NE(listener, plat::INVALID_SOCKET);

  TRealDataClnt client{Context()};
  // Succeeds before anything is accepted: the system completes the connection for a listening
  // socket, and the login bytes wait there until the peer reads them.
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  plat::SOCKET peer = plat::SocketAccept(listener);
  // Bounds the reads, so a message that is too short fails the comparison instead of blocking the
  // test.
  plat::SocketSetTimeouts(peer, 3000, 3000);
  EXPECT_EQ(ReadExactly(peer, 14), Bytes({'@', 202, 1, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0}));

  ASSERT_EQ(client.SendHeartbeat(), 1);
  EXPECT_EQ(ReadExactly(peer, 10), Bytes({'@', 1, 1, 0, 0, 0, 0, 0, 0, 0}));

  ASSERT_EQ(client.Subscribe(List(1, 0x0102, 1), 1, 7), 0);
  std::string one = ReadExactly(peer, 784);
  ASSERT_EQ(one.size(), 784u);
  // Body length 0x0306 is 774, sent low byte first: 256 slots of 3 bytes make 768, and three
  // 16-bit fields add 6. With the 10-byte header that gives 784, whatever number of slots is in
  // use.
  EXPECT_EQ(one.substr(0, 10), Bytes({'@', 100, 1, 0, 0, 0, 0x06, 0x03, 0, 0}));
  // One slot is the market byte and then the index 0x0102, low byte first.
  EXPECT_EQ(one.substr(10, 3), Bytes({1, 0x02, 0x01}));
  EXPECT_EQ(one.substr(13, 765), std::string(765, '\0'));   // slots past the count stay zero
  EXPECT_EQ(one.substr(778), Bytes({1, 0, 1, 0, 1, 0}));   // count, new, flag stored as 1

  ASSERT_EQ(client.Subscribe(List(0, 0, 256), 0, 0), 0);
  std::string full = ReadExactly(peer, 784);
  ASSERT_EQ(full.size(), 784u);
  // The last of the 256 slots, filled with market 0 and index 255, directly before the trailing
  // fields.
  EXPECT_EQ(full.substr(10 + 255 * 3, 3), Bytes({0, 255, 0}));
  // A count of 256 needs the second byte: 0, 1.
  EXPECT_EQ(full.substr(778), Bytes({0, 1, 0, 0, 0, 0}));
  ASSERT_NE(client.Subscription(), nullptr);
  EXPECT_EQ(client.Subscription()->GetCount(), 256);

  plat::SocketClose(peer);
  plat::SocketClose(listener);
  // The closed peer is noticed through the message loop, so IsOpen changes only while messages are
  // pumped.
  EXPECT_TRUE(PumpUntil([&] { return !client.IsOpen(); }));
  EXPECT_TRUE(SawLinkEvent(0));
}

// A client reports to the frame of the context it was made in, whichever context is in use.
TEST_F(RealtimeClientTest, TheLinksEndReachesTheFrameOfTheClientsOwnContext) {
  const plat::SOCKET listener = ListenAsQuoteServer();
  ASSERT_NE(listener, plat::INVALID_SOCKET);

  TRealDataClnt client{Context()};
  testing::MessageLog otherFrame;
  // From here on another context is in use while the client connects and loses its link. A client
  // that looked up the current context when reporting would post to otherFrame.
  ScopedContext<AppContext> other;
  other.Get().Account().mainFrame = otherFrame.Handle();
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  plat::SOCKET peer = plat::SocketAccept(listener);
  plat::SocketClose(peer);
  plat::SocketClose(listener);
  EXPECT_TRUE(PumpUntil([&] { return !client.IsOpen(); }));
  EXPECT_TRUE(SawLinkEvent(0));
  EXPECT_TRUE(otherFrame.seen.empty());
}

TEST_F(RealtimeClientTest, QuotesReachTheStoreWithChangeFlagsAndHistory) {
  sim::QuoteServerOptions opt;
  // Several codecs and split writes send the quotes through decompression and reassembly before
  // they reach the store.
  opt.realtime.codecs = {sim::Codec::Lzw, sim::Codec::Zlib, sim::Codec::Plain};
  opt.realtime.writes.split = true;
  StartServer(opt);
  LoadStoreFromModel();
  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  ASSERT_EQ(client.Subscribe(List(0, 5, 1), 1, 1), 0);
  ASSERT_TRUE(PumpUntil([&] { return !EventsOf(0, 5).empty(); }));

  const TMarketData* store = Markets().GetMarket(0);
  // A reference into the store, so later reads through q see the newest record.
  const RealQuote& q = store->quotes[5];
  EXPECT_EQ(q.last, 68105u);
  EXPECT_EQ(q.volume, 1505.0f);
  EXPECT_EQ(q.asks[4].price, 68150u);
  EXPECT_EQ(q.settlement, 68050u);
  const std::uint32_t first = EventsOf(0, 5)[0].ChangeFlags;
  EXPECT_EQ(first & (kChangeLast | kChangeVolume | kChangeTrade | kChangePrevClose | kChangeBid1),
            kChangeLast | kChangeVolume | kChangeTrade | kChangePrevClose | kChangeBid1);
  EXPECT_EQ(first & (kChangeTradeAtAsk | kChangeTradeAtBid), 0u);   // judged on the record's own book

  // A trade at the ask.
  sim::Quote next = QuoteOf(5);
  // The book in the store has its best ask at 68110 and its best bid at 68090, so a last price of
  // 68110 with 10 more volume counts as a trade at the ask.
  next.last = 68110;
  next.volume += 10;
  next.last_volume = 10;
  server->Model().SetQuote(0, 5, next);
  ASSERT_TRUE(PumpUntil([&] { return EventsOf(0, 5).size() >= 2; }));
  EXPECT_EQ(EventsOf(0, 5)[1].ChangeFlags,
            kChangeLast | kChangeLastVolume | kChangeVolume | kChangeTrade | kChangeTradeAtAsk);
  const QuoteHistory& h = store->history[5];
  // The history receives the price that was replaced, 68105, and not the new 68110. The slot
  // behind it is still 0 because there was just one earlier price.
  EXPECT_EQ(h.lastPrices[0], 68105u);
  EXPECT_EQ(h.bidPrices[0], 68090u);
  EXPECT_EQ(h.askPrices[0], 68110u);
  EXPECT_EQ(h.lastPrices[1], 0u);

  // The same quote again: an event without flags, and the time of day left alone.
  const std::uint32_t stamped = q.timeOfDay;
  server->Model().SetQuote(0, 5, next);
  ASSERT_TRUE(PumpUntil([&] { return EventsOf(0, 5).size() >= 3; }));
  EXPECT_EQ(EventsOf(0, 5)[2].ChangeFlags, 0u);
  EXPECT_EQ(q.timeOfDay, stamped);
  const QuoteFeed& feed = Context().Feed();
  // writeIndex is the next slot to fill, so the latest event is one behind it. Adding the ring
  // size before subtracting 1 keeps the result from going below zero when the index has wrapped to
  // 0.
  EXPECT_EQ(feed.ring[(feed.writeIndex + kQuoteEventRingSize - 1) % kQuoteEventRingSize].stock,
            STKPTR(0, 0, 5));

  ASSERT_EQ(client.Subscribe(List(0, 0, 256), 0, 0), 0);
  EXPECT_TRUE(PumpUntil([&] {
    auto sessions = server->Realtime().Sessions();
    return !sessions.empty() && sessions[0].subscription.size() == 256;
  }));
  EXPECT_NE(Context().RealtimeCodec(), 0);   // compressed frames came in
}

TEST_F(RealtimeClientTest, NoBookGroupsAndStockMarketsCountOnlyVolumeAsTrades) {
  StartServer();
  LoadStoreFromModel();
  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  ASSERT_EQ(client.Subscribe(List(1, 0, 1), 1, 1), 0);
  ASSERT_TRUE(PumpUntil([&] { return !EventsOf(1, 0).empty(); }));
  // Starts from the server's present quote, so the two prices changed below are the only
  // differences in the next record.
  sim::Quote q = server->Model().GetQuote(1, 0);
  q.last += 5;               // a new price without volume
  q.bids[0].price += 5;      // and a changed book, which a no-book group does not report
  server->Model().SetQuote(1, 0, q);
  ASSERT_TRUE(PumpUntil([&] { return EventsOf(1, 0).size() >= 2; }));
  // Compared as a whole, not masked, so a trade or bid flag raised by mistake would fail here.
  EXPECT_EQ(EventsOf(1, 0)[1].ChangeFlags, kChangeLast);
}

TEST_F(RealtimeClientTest, ClockRecordsMoveTheClockAcrossMidnight) {
  StartServer();
  LoadStoreFromModel();
  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  // Quote events use the same message number, so their count is taken off to leave the clock
  // reports.
  auto clockPosts = [&] { return Seen(WM_QUOTE_DATA).size() - events.size(); };
  ASSERT_TRUE(PumpUntil([&] { return clockPosts() >= 1; }));
  // The value posted is the minute of the day on the reference clock: 120 is 02:00.
  EXPECT_EQ(Seen(WM_QUOTE_DATA).back().l, 120);

  server->Model().SetClock({2012, 3, 5, 23, 10, 0});
  server->Realtime().PushClock();
  ASSERT_TRUE(PumpUntil([&] { return clockPosts() >= 2; }));
  EXPECT_EQ(Context().Feed().clock, MakePackedTime(2012, 3, 5, 23, 10));
  // Market clocks run eight hours ahead here: 23:10 becomes 07:10 on the next day, and 7 * 60 + 10
  // = 430 is the minute of day.
  EXPECT_EQ(Markets().GetMarket(0)->marketClock, MakePackedTime(2012, 3, 6, 7, 10));
  EXPECT_EQ(Markets().GetMarket(0)->minuteOfDay, 430);

  server->Realtime().PushClock();   // the same minute: nothing
  server->Model().SetClock({2012, 3, 6, 0, 5, 0});
  server->Realtime().PushClock();
  ASSERT_TRUE(PumpUntil([&] { return clockPosts() >= 3; }));
  // Records arrive in order on one link, so a report for the repeated 23:10 would come ahead of
  // the one for 00:05 and spoil the count or the last value.
  EXPECT_EQ(clockPosts(), 3u);
  EXPECT_EQ(Seen(WM_QUOTE_DATA).back().l, 5);
  EXPECT_EQ(Context().Feed().clock, MakePackedTime(2012, 3, 6, 0, 5));
  EXPECT_EQ(Markets().GetMarket(1)->marketClock, MakePackedTime(2012, 3, 6, 8, 5));
}

TEST_F(RealtimeClientTest, PushOutClosesTheLinkAfterItsNotice) {
  StartServer();
  LoadStoreFromModel();
  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  ASSERT_TRUE(PumpUntil([&] { return LoggedIn(); }));
  server->Realtime().KickOut(0, "10.0.0.9", "您的帐号已在其他地方登录。");
  ASSERT_TRUE(PumpUntil([&] { return SawLinkEvent(0); }));
  const auto links = Seen(WM_QUOTE_LINK_EVENT);
  // Exactly two, in this order: the notice with its text, then the end of the link. The other way
  // round, the frame would learn of the closing before it had the reason.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].w, 2u);
  auto* block = reinterpret_cast<char*>(links[0].l);
  ASSERT_NE(block, nullptr);
  // The text starts 20 bytes into the block and is GBK, so it is converted before the comparison.
  EXPECT_EQ(plat::GbkToUtf8(block + 20), "您的帐号已在其他地方登录。");
  // The message passes the block to its receiver, which has to release it with MemFree.
  MemFree(block);
  EXPECT_EQ(links[1].w, 0u);
  EXPECT_EQ(links[1].l, 1);
  EXPECT_FALSE(client.IsOpen());
}

TEST_F(RealtimeClientTest, BodySizeLimitAndSkippedRecords) {
  StartServer();
  LoadStoreFromModel();
  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  ASSERT_TRUE(PumpUntil([&] { return LoggedIn(); }));

  // 64 records: an unknown code first, then cu0003 with a price; the largest body.
  std::string body(8192, '\0');
  // Writes one 128-byte record: the code at offset 116 and the last price at 4 + 16 = 20. The
  // other fields stay zero.
  auto put = [&](int slot, const char* code, std::uint32_t last) {
    char* rec = body.data() + slot * 128;
    std::memcpy(rec + 116, code, std::strlen(code));
    std::memcpy(rec + 4 + 16, &last, 4);
  };
  put(0, "zz9999", 1);
  put(1, "cu0003", 70000);
  // 64 * 128 = 8192 fills the body to its limit. Codes the market doesn't know, before and after
  // cu0003, must be passed over without losing it or closing the link.
  for (int i = 2; i < 64; ++i) put(i, "nope", 1);
  const std::string frame8192 = testing::FrameBytes(8, body);
  server->Realtime().PushRaw(sim::Bytes(frame8192.begin(), frame8192.end()));
  ASSERT_TRUE(PumpUntil([&] { return !EventsOf(0, 3).empty(); }));
  EXPECT_EQ(Markets().GetMarket(0)->quotes[3].last, 70000u);
  EXPECT_TRUE(client.IsOpen());

  // One byte over the limit. No body follows, so the link has to close on the header alone.
  FrameHeader tooLong{'@', 8, 1, 0, 8193, 0, 0};
  server->Realtime().PushRaw(sim::Bytes(reinterpret_cast<std::uint8_t*>(&tooLong),
                                        reinterpret_cast<std::uint8_t*>(&tooLong) + sizeof tooLong));
  EXPECT_TRUE(PumpUntil([&] { return !client.IsOpen(); }));
  EXPECT_TRUE(SawLinkEvent(0));
}

TEST_F(RealtimeClientTest, VolumesThatAreNoNumbersOrPastAnyIntegerStillCompare) {
  StartServer();
  LoadStoreFromModel();
  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  ASSERT_TRUE(PumpUntil([&] { return LoggedIn(); }));
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // The fraction doesn't count for the last trade volume: 5 and 5.9 are equal, 5 and 6 are not. A
  // stored NaN matches an incoming NaN, although a plain float comparison would call them
  // different. A change of the total volume raises the last-volume flag too, even when that value
  // is 5 both times.
  struct Case {
    float storedVolume, volume;
    float storedLast, last;   // last trade volumes
    std::uint32_t flags;
  } cases[] = {
      {100, 100, 5, 5.9f, 0},
      {100, 100, 5, 6, kChangeLastVolume},
      {100, 100, 1e30f, -1e30f, kChangeLastVolume},
      {100, 100, -kInf, 1e30f, kChangeLastVolume},
      {100, 100, kNaN, kNaN, 0},
      {100, 100, kInf, kInf, 0},
      {kNaN, 7, 5, 5, kChangeVolume | kChangeLastVolume},
      {3e38f, -3e38f, 5, 5, kChangeVolume | kChangeLastVolume},
  };
  for (const Case& c : cases) {
    // The stored side is set directly, so a case doesn't depend on what the one before left
    // behind.
    RealQuote& q = Markets().GetMarket(0)->quotes[3];
    q.volume = c.storedVolume;
    q.lastVolume = c.storedLast;
    std::string record(128, '\0');
    std::memcpy(record.data() + 116, "cu0003", 6);
    // The stored price goes into the record unchanged, so the volumes are what the case is about.
    std::memcpy(record.data() + 4 + 16, &q.last, 4);
    std::memcpy(record.data() + 4 + 20, &c.volume, 4);
    std::memcpy(record.data() + 4 + 28, &c.last, 4);
    // Waits for one more event and not for a flag, because some cases expect no flags at all.
    const std::size_t before = EventsOf(0, 3).size();
    const std::string bytes = testing::FrameBytes(8, record);
    server->Realtime().PushRaw(sim::Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(PumpUntil([&] { return EventsOf(0, 3).size() > before; }));
    EXPECT_EQ(EventsOf(0, 3).back().ChangeFlags & (kChangeVolume | kChangeLastVolume), c.flags)
        << c.storedVolume << " " << c.volume << " " << c.storedLast << " " << c.last;
  }
}

TEST_F(RealtimeClientTest, NewsFlashesInstantNoticesAndAdvice) {
  StartServer();
  LoadStoreFromModel();
  Connect();
  Context().News().Load();
  testing::GrantAllQuoteRights(Context().Account());
  std::vector<std::string> flashes;
  // Replaces the fixture's handler, so events stays empty in this test. The headline is copied
  // during the call, while l still points to the entry.
  frame.onMessage = [&](plat::UINT msg, plat::WPARAM, plat::LPARAM l) {
    if (msg == WM_NEWS_FLASH) flashes.push_back(reinterpret_cast<const NewsEntry*>(l)->headline);
  };
  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  ASSERT_TRUE(PumpUntil([&] { return LoggedIn(); }));

  sim::NewsItem item;
  item.id = 4711;
  item.category = 3;
  item.title = "沪铜期货涨停";
  server->Realtime().PushNewsFlash(item);
  server->Realtime().PushInstantNotice();
  std::uint8_t advice[108] = {};
  // Each advice record is 108 bytes and begins with its key, so sending 200 before 100 tests the
  // order in which the file keeps them.
  for (std::uint32_t key : {200u, 100u}) {   // the older one arrives second
    std::memcpy(advice, &key, 4);
    server->Realtime().PushAdvice(0, 7, advice);
  }
  ASSERT_TRUE(PumpUntil([&] { return Seen(WM_INFO_DATA).size() == 2; }));
  ASSERT_TRUE(PumpUntil([&] { return std::count(infoLog.calls.begin(), infoLog.calls.end(), "instant -1") == 1; }));

  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(plat::GbkToUtf8(flashes[0]), "沪铜期货涨停");
  NewsEntry stored{};
  ASSERT_TRUE(Context().News().Find(3, plat::Utf8ToGbk("沪铜期货涨停"), stored));
  EXPECT_EQ(stored.id, 4711u);
  EXPECT_EQ(Seen(WM_INFO_DATA)[0].w, plat::MAKEWPARAM(0, 33));
  EXPECT_EQ(Seen(WM_INFO_DATA)[0].l, static_cast<plat::LPARAM>(STKPTR(0, 0, 7).Packed()));
  std::optional<std::string> file = plat::ReadFileBytes(DataFile("SHFE", "advice/cu0007.adv"));
  // Both records are kept: 2 * 108 = 216 bytes.
  ASSERT_TRUE(file && file->size() == 216);
  std::uint32_t keys[2];
  std::memcpy(&keys[0], file->data(), 4);
  std::memcpy(&keys[1], file->data() + 108, 4);
  // The file is ordered by key and not by arrival, so the record that came second stands first.
  EXPECT_EQ(keys[0], 100u);
  EXPECT_EQ(keys[1], 200u);
  Context().News().count = 0;   // nothing for the process's end to save
  Context().News().dirty = false;
}

TEST_F(RealtimeClientTest, SlowNetworkNoticeIsAskedOnceADayAtMost) {
  std::uint32_t tick = 5000;
  // The tick source reads the local variable, which lets the test skip the waiting times by adding
  // to it.
  plat::SetTickCountSource([&] { return tick; });
  sim::QuoteServerOptions opt;
  opt.realtime.force_slow = true;
  StartServer(opt);
  LoadStoreFromModel();
  Connect();   // a recording information client
  auto instants = [&] { return std::count(infoLog.calls.begin(), infoLog.calls.end(), "instant 3"); };

  TRealDataClnt client{Context()};
  ASSERT_EQ(client.ConnectAndLogin(), 1);
  ASSERT_TRUE(PumpUntil([&] { return client.SlowNetwork == 1; }));
  EXPECT_EQ(instants(), 1);

  tick += 1000;   // the next notice within 45 minutes asks nothing
  server->Realtime().PushClock();
  // That nothing happens can't be waited for as a condition, so messages are pumped for a fixed
  // time and the count is checked again.
  plat::testing::PumpFor(100);
  EXPECT_EQ(instants(), 1);

  const plat::DateTime today = plat::LocalNow();
  // The day is stored as one decimal number, year * 10000 + month * 100 + day: 5 March 2012 would
  // be 20120305.
  plat::IniWriteInt(UserFile(Context().Settings(), "SETTING.INI"), "PARAMETER", "Networkblocked",
                    today.year * 10000 + today.month * 100 + today.day);
  // The interval has now run out, so the stored date is the one thing left to hold the request
  // back.
  tick += kQuoteBlockedNoticeMs;   // shown today already
  server->Realtime().PushClock();
  plat::testing::PumpFor(100);
  EXPECT_EQ(instants(), 1);

  // With an old date stored and the interval passed again, neither condition stands in the way and
  // the second request goes out.
  plat::IniWriteInt(UserFile(Context().Settings(), "SETTING.INI"), "PARAMETER", "Networkblocked", 20000101);
  tick += kQuoteBlockedNoticeMs;
  server->Realtime().PushClock();
  ASSERT_TRUE(PumpUntil([&] { return instants() == 2; }));

  opt.realtime.force_slow = false;
  server->Realtime().SetOptions(opt.realtime);
  // SlowNetwork follows the frames that arrive, so after the option is turned off another one has
  // to be sent before it falls back to 0.
  server->Realtime().PushClock();
  EXPECT_TRUE(PumpUntil([&] { return client.SlowNetwork == 0; }));
  // Removes the source that refers to tick before the variable goes out of scope.
  plat::SetTickCountSource(nullptr);
}

}  // namespace
}  // namespace zenterm
