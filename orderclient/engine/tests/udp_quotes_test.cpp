// The UDP quote receiver: datagrams built here (binary, text and short text records, malformed
// ones, other senders) and a run against the simulated back end's UDP feed.
#include "orderclient/engine/udp_quotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/engine/tests/quote_fakes.h"
#include "platform/socket.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/server.h"

namespace corvord {
namespace {

using testing::FakeBoards;
using testing::FakeLookups;
using testing::SinglePackage;
using Bytes = std::vector<std::uint8_t>;

// Writes v lowest byte first, so 345678 (0x0005464E) lands as 4E 46 05 00. The four bytes from at
// must lie inside b, because operator[] does not check the range.
void Le(Bytes& b, int at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
// Highest byte first, the order the binary record uses for its last trade lot: 5 lands as 00 00 00
// 05. Written with Le, the same lot would be read as 83886080.
void Be(Bytes& b, int at, std::int32_t v) {
  for (int i = 0; i < 4; ++i)
    b[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * (3 - i)));
}
// Copies the characters without a terminator, so a field ends in whatever the record was filled
// with: zeros after Binary, blanks after TextRecord. The text must fit between at and the end of
// b.
void Text(Bytes& b, int at, const std::string& s) { std::memcpy(&b[static_cast<std::size_t>(at)], s.data(), s.size()); }

// A binary record with prices scaled by 10^d; the open price is set so that the last one counts.
Bytes Binary(char trade, int d, const std::string& code) {
  // Zero-filled, so that a field the test does not set reads as 0.
  Bytes b(kUdpBinaryRecordSize, 0);
  b[0] = 'a';
  b[1] = static_cast<std::uint8_t>(trade);
  // The number of decimals goes in as a plain byte value, unlike the exchange before it, which is
  // a character. With d = 2 a stored 345678 means 3456.78.
  b[2] = static_cast<std::uint8_t>(d);
  Text(b, 3, code);
  Le(b, 48, 100);
  return b;
}

// A text record of fixed-width fields, blank-filled.
Bytes TextRecord(std::size_t size, char trade, const std::string& code) {
  Bytes b(size, ' ');
  b[6] = static_cast<std::uint8_t>(trade);
  Text(b, 17, code);
  return b;
}

// The default sender. The receiver drops datagrams from addresses it does not expect, and this
// machine's own address is one it accepts.
constexpr std::uint32_t kLocal = plat::kLoopbackAddress;

// Puts the real quote module, feed and UDP receiver on top of fake lookups and boards. Members are
// built in the order they are declared, and feed and udp are handed the ones above them, so they
// must stay last.
class UdpQuotes : public ::testing::Test {
 protected:
  UdpQuotes() {
    // Port 0 lets the system pick a free port, so test runs side by side cannot collide;
    // udp.Port() tells which one it became.
    dir.Write("Config.ini", "[UdpListenSocket]\r\nPort=0\r\n");
    lookups.Add("cu2606", '3', 10);
    lookups.Add("SR701", '1', 1);
    lookups.Add("SR705", '1', 1);
    // Subscribed like the others but left out of SingleList below, which makes it the contract
    // that has a quote and is still not watched.
    lookups.Add("m2609", '2', 1);
    for (const char* code : {"cu2606", "SR701", "SR705", "m2609"})
      quotes.SubscribeSingleQuote(lookups.GetExchangeOf(code), code, '1');
    quotes.SubscribeCmbQuote('1', "SR701", "SR705");
    feed.SingleList() = {"cu2606", "SR701", "SR705"};
    feed.CmbList() = {"SR701/SR705"};
    // Has to follow every change of the two lists; the simulated feed test calls it again after
    // adding its contract.
    feed.RebuildWatchedList();
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The log is printed
  // because it holds the receiver's reason.
  void Start() { ASSERT_TRUE(udp.StartListen("")) << log.Text(); }
  // Hands the bytes straight to the receiver without a socket, so the quote can be checked as soon
  // as the call returns. The size is passed twice, as received and as full length; equal values
  // mean nothing was cut off.
  void Send(const Bytes& b, std::uint32_t from = kLocal) {
    udp.HandleDatagram(b.data(), static_cast<int>(b.size()), static_cast<int>(b.size()), from);
  }
  // Returns the live record, not a copy, so a reference taken once shows later datagrams too. The
  // pointer is not checked, so the code must be a subscribed one.
  RecSingleQuote& Quote(const char* code) { return *feed.GetSingleQuote(code); }

  testing::DailyLogCapture log;
  plat::testing::TempDir dir;
  FakeLookups lookups;
  FakeBoards boards;
  plat::CriticalSection dataLock;
  TQuoteModule quotes;
  TQuoteFeed feed{quotes, lookups, boards, dataLock};
  TUdpDM udp{quotes, feed, dir / "Config.ini"};
};

TEST_F(UdpQuotes, BinaryRecordScalesItsPricesWhateverTheCodesLetterCase) {
  Start();
  // The third spelling adds a leading blank and a trailing control byte, which must not keep the
  // code from being found.
  for (const char* code : {"cu2606", "CU2606", " Cu2606\x01"}) {
    SCOPED_TRACE(code);
    Bytes b = Binary('3', 2, code);
    // With two decimals this is 3450.00, and the last price 3456.78 less 3450.00 gives the
    // expected change of 6.78.
    Le(b, 40, 345000);     // PreSettle
    Le(b, 52, 345678);     // LastPrice
    Le(b, 80, 120);        // TradeLot
    Be(b, 100, 5);         // LastTradeLot, big-endian
    Le(b, 104, 345600);    // BidPrice
    Le(b, 108, 9);         // BidLot
    Le(b, 136, 345500);    // BidPrice3
    // An eight-byte turnover, lowest byte first: 0x2710 is 10000. It is scaled like the prices, so
    // the quote shows 10000 / 100 = 100.
    for (int i = 0; i < 8; ++i) b[static_cast<std::size_t>(184 + i)] = i == 0 ? 0x10 : i == 1 ? 0x27 : 0;   // 10000
    Send(b);
    const RecSingleQuote& r = Quote("cu2606");
    EXPECT_DOUBLE_EQ(r.LastPrice, 3456.78);
    EXPECT_NEAR(r.PriceChange, 6.78, 1e-9);
    EXPECT_EQ(r.LastTradeLot, 5);
    EXPECT_DOUBLE_EQ(r.Levels[0].BidPrice, 3456);
    EXPECT_EQ(r.Levels[0].BidLot, 9);
    EXPECT_DOUBLE_EQ(r.Levels[2].BidPrice, 3455);
    EXPECT_DOUBLE_EQ(r.TurnOver, 100);
    EXPECT_EQ(r.Commodity, "cu2606");   // the exchange's spelling stays
    ASSERT_FALSE(boards.futuresRows.empty());
    EXPECT_EQ(boards.futuresRows.back(), "cu2606");
    // The quote keeps its values from one pass to the next, so only a new board row proves that
    // the later spellings were accepted as well.
    boards.futuresRows.clear();
  }
  EXPECT_EQ(log.Text(), "");
}

TEST_F(UdpQuotes, BinaryRecordWithoutLastLotDerivesItFromTheVolume) {
  Start();
  Bytes b = Binary('1', 0, "SR701");
  Le(b, 80, 100);
  Send(b);
  // The total volume grows from 100 to 130 and the last lot field stays 0, so the lot is the
  // difference, 30.
  Le(b, 80, 130);
  Send(b);
  EXPECT_EQ(Quote("SR701").LastTradeLot, 30);
  Le(b, 48, 0);   // no open price: no last price either
  Le(b, 52, 5000);
  Send(b);
  EXPECT_DOUBLE_EQ(Quote("SR701").LastPrice, 0);
}

TEST_F(UdpQuotes, MalformedDatagramsAreDroppedAndSomeLogged) {
  Start();
  struct Case {
    std::uint8_t first;
    int length, fullLength;
    const char* logged;   // nullptr: silently
  };
  // The first byte x alone is dropped silently at 200 bytes, but the same byte is logged when only
  // 1024 of 1500 bytes arrived: a cut datagram is reported even if its version is unknown.
  const Case cases[] = {
      {'b', 193, 193, nullptr},
      {'a', 192, 192, "TUdpDM.UdpClientUDPRead, 收到非法的UDP数据：长度192, Version:a"},
      {'x', 200, 200, nullptr},
      {'x', 1024, 1500, "TUdpDM.UdpClientUDPRead, UDP缓冲长度1024小于需要接收的数据长度1500, Version:x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // A capture for each case, so that a line logged by an earlier case can neither satisfy nor
    // spoil this one.
    testing::DailyLogCapture one;
    Bytes b = Binary('1', 0, "SR701");
    // A price that would show in the quote if the datagram were taken after all.
    Le(b, 52, 5000);
    b.resize(static_cast<std::size_t>(c.length), 0);
    b[0] = c.first;
    udp.HandleDatagram(b.data(), c.length, c.fullLength, kLocal);
    EXPECT_DOUBLE_EQ(Quote("SR701").LastPrice, 0);
    if (c.logged)
      EXPECT_TRUE(one.Contains(c.logged)) << one.Text();
    else
      EXPECT_EQ(one.Text(), "");
  }
}

TEST_F(UdpQuotes, ShortTextRecordUpdatesLevelOneAndClearsTheOthers) {
  Start();
  // Fills levels 2 and 5 and a volume of 100 through the package path first, so the record has
  // something to clear and a volume to count from.
  auto p = SinglePackage('1', "SR701", 0x9011);
  p->PutField(96, 4999.0);   // BidPrice2
  p->PutField(108, 4990.0);  // BidPrice5
  p->PutField(51, 100);
  quotes.DispatchQuotePackage(*p);

  Bytes b = TextRecord(kUdpShortTextRecordSize, '1', "sr701");
  Text(b, 24, "5000");
  Text(b, 31, "5001.5");
  Text(b, 38, "12");
  Text(b, 59, "4990");
  Text(b, 80, "5002");
  // The volume: 130 less the 100 from the package gives the last lot of 30.
  Text(b, 94, "130");
  Text(b, 156, "5400");
  Send(b);
  const RecSingleQuote& r = Quote("SR701");
  EXPECT_DOUBLE_EQ(r.Levels[0].BidPrice, 5001.5);
  EXPECT_EQ(r.Levels[0].BidLot, 12);
  EXPECT_DOUBLE_EQ(r.LastPrice, 5002);
  EXPECT_DOUBLE_EQ(r.LimitUp, 5400);
  EXPECT_EQ(r.LastTradeLot, 30);
  for (int n = 1; n < 5; ++n) EXPECT_DOUBLE_EQ(r.Levels[static_cast<std::size_t>(n)].BidPrice, 0) << n;

  Bytes full = TextRecord(kUdpTextRecordSize, '1', "SR701");
  Text(full, 59, "4990");
  Text(full, 177 + 28, "4998");   // BidPrice3
  // The last lot is given here, so 7 is taken as it stands and not worked out from the volume.
  Text(full, 170, "7");
  Text(full, 80, "bad");          // not a number: 0
  Send(full);
  EXPECT_DOUBLE_EQ(r.Levels[2].BidPrice, 4998);
  EXPECT_EQ(r.LastTradeLot, 7);
  EXPECT_DOUBLE_EQ(r.LastPrice, 0);
}

TEST_F(UdpQuotes, CombinationRecordUpdatesTheSubscribedPairOnly) {
  Start();
  auto legs = [&](const char* code, int bid, int ask) {
    auto p = SinglePackage('1', code, 0x9011);
    testing::PutBook(*p, bid, 5, ask, 5);
    quotes.DispatchQuotePackage(*p);
  };
  legs("SR701", 3500, 3502);
  legs("SR705", 3400, 3401);
  // The record joins the legs with &, while the watched list writes the pair with a slash; letter
  // case does not matter here either.
  Bytes b = Binary('1', 0, "sr701&SR705");
  // The same price the legs yield: the bid of SR701 less the ask of SR705, 3500 - 3401 = 99. Only
  // at an equal price do the lots add up, 5 + 3 = 8.
  Le(b, 104, 99);
  Le(b, 108, 3);
  Le(b, 112, 103);
  Le(b, 116, 1);
  // In a pair's record these bytes hold two four-byte lots, where a single contract has its
  // eight-byte turnover.
  Le(b, 184, 11);
  Le(b, 188, 12);
  Send(b);
  const RecCmbQuote& c = *feed.GetCmbQuote("SR701", "SR705");
  EXPECT_DOUBLE_EQ(c.BidPrice, 99);
  EXPECT_EQ(c.VolBidLot, 11);
  EXPECT_EQ(c.VolAskLot, 12);
  EXPECT_EQ(c.DeriveBidLot, 8);   // the legs' 5 and the exchange's 3 at 99

  Bytes other = Binary('1', 0, "SR701&SR709");
  Le(other, 104, 1);
  Send(other);
  // A record for an unknown pair must not create a quote for it.
  EXPECT_EQ(quotes.FindCmbQuote('1', "SR701", "SR709"), nullptr);
}

TEST_F(UdpQuotes, UnwatchedContractsAndOtherSendersChangeNothing) {
  Start();
  Bytes m = Binary('2', 0, "m2609");
  Le(m, 52, 3000);
  Send(m);
  EXPECT_DOUBLE_EQ(Quote("m2609").LastPrice, 0);

  Bytes b = Binary('1', 0, "SR701");
  Le(b, 52, 5000);
  Send(b, 0x0A000001);   // 10.0.0.1: neither the quote server nor this machine
  EXPECT_DOUBLE_EQ(Quote("SR701").LastPrice, 0);
  // The same bytes from this machine are taken, so the sender's address alone decided the drop
  // above.
  Send(b);
  EXPECT_DOUBLE_EQ(Quote("SR701").LastPrice, 5000);
}

TEST_F(UdpQuotes, ListensOnlyOnAnInterfaceItUnderstands) {
  // Rewritten after udp was built: the settings are read at the time of listening, not in the
  // constructor.
  dir.Write("Config.ini", "[UdpListenSocket]\r\nPort=0\r\nInterface=not-an-address\r\n");
  EXPECT_FALSE(udp.StartListen("127.0.0.1"));
  EXPECT_FALSE(udp.Listening());
  EXPECT_TRUE(log.Contains("UDP行情的接口地址无效"));
  dir.Write("Config.ini", "[UdpListenSocket]\r\nPort=0\r\nInterface=127.0.0.1\r\n");
  ASSERT_TRUE(udp.ChooseQuoteSource(kUdpQuoteSource, "127.0.0.1"));
  EXPECT_NE(udp.Port(), 0);
  // Choosing another source returns false and also closes the port that was listening.
  EXPECT_FALSE(udp.ChooseQuoteSource("", "127.0.0.1"));
  EXPECT_FALSE(udp.Listening());
}

// The simulated back end sends every layout of a contract and its spreads to our port.
TEST_F(UdpQuotes, SimulatedFeedReachesTheSubscribedQuote) {
  sim::EventLog events;
  sim::corvord::ServerOptions o;
  o.feed_ms = 0;
  sim::corvord::CorvordServer server(o, events);
  ASSERT_TRUE(server.Start());
  const sim::corvord::Contract* c = nullptr;
  for (const auto& k : server.GetMarket().Contracts())
    if (k.exchange == '3') c = &k;   // a lower-case code of the exchange
  ASSERT_NE(c, nullptr);
  lookups.Add(c->code, c->exchange, c->tick);
  quotes.SubscribeSingleQuote(c->exchange, c->code, '1');
  feed.SingleList().push_back(c->code);
  feed.RebuildWatchedList();
  Start();
  // Possible only after Start, since the port is not known before the system has picked it.
  server.SetUdpTarget(udp.Port());

  // Three ticks above the previous settlement, rounded to a price the contract can trade at, so
  // the wait below ends on this move.
  const double moved = server.GetMarket().RoundToTick(*c, server.GetMarket().QuoteOf(c->code).pre_settle + 3 * c->tick);
  server.MoveMarket(c->code, moved);
  const RecSingleQuote& r = Quote(c->code.c_str());
  // These datagrams cross a real socket, so the test has to pump until they arrive instead of
  // checking at once.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return std::fabs(r.LastPrice - moved) < 1e-6; }, 5000))
      << r.LastPrice << " " << moved << " " << log.Text();
  // A binary, a text and a short text record of the contract: three updates.
  const std::size_t rows = boards.futuresRows.size();
  server.SendUdpRecords(c->code);
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return boards.futuresRows.size() >= rows + 3; }, 5000)) << log.Text();
  EXPECT_DOUBLE_EQ(r.Levels[4].BidPrice, 0);   // the short record came last
  server.Stop();
}

}  // namespace
}  // namespace corvord
