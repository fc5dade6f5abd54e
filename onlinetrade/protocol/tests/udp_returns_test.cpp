/*
 * Exercises the way of a pushed return: a datagram goes into ReturnsReceiver, which checks its
 * sender, cuts it into segments, hands records and notices to the host and adds lines to
 * ReturnsList. Most tests call the receiver directly and read the outcome from a recording host
 * and the list. Others cover opening the push sockets, the ageing of highlights and the choice of
 * sound. The last two send real datagrams from a simulated back end, where the client must
 * register before anything can be pushed to it.
 */
#include "onlinetrade/protocol/udp_returns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/proxies.h"

namespace deltrex {
namespace {

constexpr std::uint32_t kLoop = plat::kLoopbackAddress;
constexpr std::uint16_t kBackEndPort = 4001;

std::string Gbk(std::string_view s) { return plat::Utf8ToGbk(s); }

// Type, the length in five characters, the payload.
std::string Seg(char type, const std::string& payload) {
  // Seven characters and the terminator fit. The width 5 pads with blanks on the left, so a
  // 12-character payload gives "   12".
  char len[8];
  std::snprintf(len, sizeof len, "%5zu", payload.size());
  return type + std::string(len) + payload;
}
// A type '3' record: client in field 10, status in field 20.
std::string Rec3(const std::string& order, const std::string& client, char status) {
  // Fields count from 0, the order number being field 0, and the unnamed ones stay empty: order 77
  // gives "77", ten commas, the client, ten commas, the status and "&".
  std::string r = order;
  for (int i = 1; i <= 20; ++i) r += "," + (i == 10 ? client : i == 20 ? std::string(1, status) : std::string());
  return r + "&";
}

// Stands in for the program around the receiver: it counts or stores each call that matters to a
// test and gives fixed answers to the questions.
struct FakeReturnsHost : ReturnsHost {
  void RefreshOrderList() override { ++refreshes; }
  bool NormalTicketShown() override { return ticketShown; }
  void CheckNormalEntrustCode() override { ++codeChecks; }
  void ClosePrefillCandidate(const ClosePrefill& p) override { prefills.push_back(p); }
  std::string ProcessRealBackRecord(std::string_view record) override {
    records.emplace_back(record);
    // The display text is built from the record's first field, in GBK; the list line compared in
    // the tests is its UTF-8 form.
    return Gbk("成交回报:") + std::string(record.substr(0, record.find(',')));
  }
  // Returns for a client outside these two add no line to the list.
  std::vector<std::string> QueryClients() override { return {"10001", "10002"}; }
  bool OrderKnown(std::string_view) override { return true; }
  void ShowSystemNotice(const std::string& text) override { notices.push_back(text); }
  void PlaySoundEvent(int e) override { sounds.push_back(e); }
  double TimeOfDay() override { return now; }

  bool ticketShown = false;
  int refreshes = 0, codeChecks = 0;
  // Times are fractions of a day, so 0.5 is noon.
  double now = 0.5;
  std::vector<ClosePrefill> prefills;
  std::vector<std::string> records, notices;
  std::vector<int> sounds;
};

class Returns : public ::testing::Test {
 protected:
  Returns() {
    op.ServerAddress = "127.0.0.1";
    op.UdpServerPort = kBackEndPort;
    op.ServerVersion = "2006";
  }
  // Direct and Proxy hand over a datagram as if it came from the configured back end, without a
  // socket.
  void Direct(const std::string& d) { rx.DirectDatagram(d, kLoop, kBackEndPort); }
  void Proxy(const std::string& d) { rx.ProxyDatagram(d, kLoop, kBackEndPort); }

  TROperator op;
  ReturnsList list;
  FakeReturnsHost host;
  // Members are built in the order they are declared, so op, list and host have to stand above the
  // receiver that takes them. The constructor body fills op afterwards, and tests change it later
  // still; the receiver goes by the values op has when a datagram arrives.
  ReturnsReceiver rx{op, list, host};
};

TEST_F(Returns, SegmentsOfOneDatagram) {
  // Twelve payload characters behind the length, then a second segment.
  std::string first = "1234567890a&";
  ASSERT_EQ(first.size(), 12u);
  Direct("3   12" + first + Seg('3', Rec3("77", "10002", '8')));
  std::string second = Rec3("77", "10002", '8');
  second.pop_back();   // the record without its '&'
  EXPECT_EQ(host.records, (std::vector<std::string>{"1234567890a", second}));
  EXPECT_TRUE(rx.ReturnArrived);
  // Only the second names a query client.
  ASSERT_EQ(list.Lines().size(), 1u);
  EXPECT_EQ(list.Lines()[0], "成交回报:77");
  EXPECT_EQ(host.sounds, std::vector<int>{4});
}

TEST_F(Returns, SplitSegmentIsJoinedDirectlyAndDroppedThroughTheRelay) {
  std::string whole = Seg('3', Rec3("5", "10001", '2'));
  // Nine characters are the type, the five of the length and the first three of a 28-character
  // payload, so the cut falls inside the record.
  std::string head = whole.substr(0, 9), tail = whole.substr(9);
  Direct(head);
  EXPECT_EQ(rx.ReturnsPendingText, head);
  EXPECT_TRUE(host.records.empty());
  Direct(tail);
  EXPECT_EQ(host.records.size(), 1u);
  EXPECT_TRUE(rx.ReturnsPendingText.empty());

  // The relay way keeps no unfinished piece: the head is not stored, and the tail alone yields no
  // record.
  Proxy(head);
  Proxy(tail);
  EXPECT_EQ(host.records.size(), 1u);
  EXPECT_TRUE(rx.ReturnsPendingText.empty());
}

TEST_F(Returns, RepeatedDatagramIsHandledOnce) {
  std::string d = Seg('3', Rec3("9", "10001", '8'));
  Direct(d);
  Direct(d);
  // The repeat is recognised across both ways, so a copy through the relay is ignored as well.
  Proxy(d);
  EXPECT_EQ(host.records.size(), 1u);
  Direct(Seg('3', Rec3("10", "10001", '8')));
  EXPECT_EQ(host.records.size(), 2u);
}

TEST_F(Returns, OtherBackEndVersionStopsTheDatagram) {
  // For version 2006 a type '1' segment ends the datagram, so the valid type '3' segment behind it
  // is not reached.
  Direct(Seg('1', Gbk("下单成功|1|10001|&")) + Seg('3', Rec3("1", "10001", '2')));
  EXPECT_TRUE(host.records.empty());
  EXPECT_TRUE(list.Lines().empty());
  op.ServerVersion = "2005";
  // With the older version the roles swap: now the type '3' segment is the foreign one and yields
  // no record.
  Direct(Seg('3', Rec3("2", "10001", '2')) + Seg('1', Gbk("下单成功|1|10001|&")));
  EXPECT_TRUE(host.records.empty());
}

TEST_F(Returns, DatagramsFromAnotherAddressChangeNothing) {
  std::string d = Seg('3', Rec3("1", "10001", '8'));
  // Right address with a wrong port, then a wrong address with the right port: both must match.
  rx.DirectDatagram(d, kLoop, kBackEndPort + 1);
  rx.ProxyDatagram(d, 0x7F000002, kBackEndPort);
  // An unfinished piece from elsewhere must not be kept either, or it would be joined to the back
  // end's next datagram.
  rx.DirectDatagram(d.substr(0, 8), 0x7F000002, kBackEndPort);
  EXPECT_TRUE(host.records.empty());
  EXPECT_TRUE(rx.ReturnsPendingText.empty());
  EXPECT_FALSE(rx.ReturnArrived);
  EXPECT_TRUE(rx.LastReturnDatagram.empty());
}

TEST_F(Returns, OlderBackEndReturnsRefreshAndOfferTheClosingPrefill) {
  op.ServerVersion = "2005";
  rx.PrefillCloseOption = true;
  host.ticketShown = true;
  // The trade opened by selling, so the prefill that closes it buys. The price ends where the
  // label for the amount begins, with no comma between them.
  std::string display = Gbk("成交回报,cu2701,卖出,开仓,成价:72140数量:2主场单号:00000001");
  Direct(Seg('1', display + "|1|10001|&") + Seg('1', Gbk("撤单成功|2|30000|&")));
  EXPECT_EQ(host.refreshes, 2);
  EXPECT_EQ(host.codeChecks, 1);
  ASSERT_EQ(host.prefills.size(), 1u);
  EXPECT_EQ(host.prefills[0].Code, "cu2701");
  EXPECT_TRUE(host.prefills[0].Buy);
  EXPECT_EQ(host.prefills[0].Amount, "2");
  EXPECT_EQ(host.prefills[0].Price, "72140");
  // Client 30000 is not in the query client box: no line, no sound.
  EXPECT_EQ(list.Lines().size(), 1u);
  // The relay receiver never prefills.
  Proxy(Seg('1', display + "|3|10001|&"));
  EXPECT_EQ(host.prefills.size(), 1u);
}

TEST_F(Returns, NoticesAndMalformedSegments) {
  // An unknown type '9' is passed over by its length; the segments behind it are still read.
  Direct(Seg('8', Gbk("今晚停机维护|&")) + Seg('9', "xx") + "3abcde" + Seg('3', Rec3("4", "10001", '2')));
  EXPECT_EQ(host.notices, std::vector<std::string>{"今晚停机维护"});
  // A length that is no number counts as 0: the segment is empty and the next one is read.
  EXPECT_EQ(host.records.size(), 2u);
  // A notice of nothing but blanks ends the datagram, so record 5 is not handled and the count
  // stays at 2.
  Direct(Seg('8', "  &") + Seg('3', Rec3("5", "10001", '2')));
  EXPECT_EQ(host.records.size(), 2u);
}

TEST(PushSockets, BindTheLocalAddressAtTheNextFreePortAndKnowTheirPeers) {
  plat::UdpSocket first, second;
  int port = 0;
  ASSERT_TRUE(OpenPushSocket(first, "127.0.0.1", port));
  int wanted = port;
  // The port goes in as the wish and comes out as the one bound: starting from the first socket's
  // port, the second has to move up.
  ASSERT_TRUE(OpenPushSocket(second, "localhost", wanted));
  EXPECT_GT(wanted, port);
  // A local back end: the receivers listen on the loopback only, not on every interface.
  for (plat::UdpSocket* s : {&first, &second}) {
    std::uint32_t local = 0;
    std::uint16_t bound = 0;
    plat::SocketLocalAddress(s->Handle(), &local, &bound);
    EXPECT_EQ(local, kLoop);
  }
  plat::UdpSocket third;
  int any = 0;
  EXPECT_FALSE(OpenPushSocket(third, "no.such.host.invalid", any));
  EXPECT_FALSE(third.IsOpen());

  TROperator op;
  op.ServerAddress = "127.0.0.1";
  op.UdpServerPort = 4001;
  op.PriceServerAddress = "127.0.0.1";
  op.PriceServerPort = 4002;
  EXPECT_TRUE(IsFromBackEnd(op, kLoop, 4001));
  EXPECT_FALSE(IsFromBackEnd(op, kLoop, 4002));
  EXPECT_TRUE(IsFromPriceServer(op, kLoop, 4002));
  EXPECT_FALSE(IsFromPriceServer(op, 0x7F000002, 4002));
}

TEST(ReturnsListTest, KeepsTheLastTwentyOneLinesWithTheirHighlights) {
  ReturnsList list;
  // Line i gets the time noon plus i seconds, so the check below can work out from a highlight's
  // time which line it belongs to.
  for (int i = 0; i < 25; ++i) list.AddLine("回报" + std::to_string(i), 0.5 + i / 86400.0);
  ASSERT_EQ(list.Lines().size(), 21u);
  EXPECT_EQ(list.Lines().front(), "回报4");
  EXPECT_EQ(list.TopRow(), 20);
  ASSERT_EQ(list.Highlights().size(), 21u);
  // Each entry still names its own line.
  for (const auto& h : list.Highlights())
    EXPECT_EQ(list.Lines()[h.Row], "回报" + std::to_string(static_cast<int>(std::lround((h.Time - 0.5) * 86400))));
}

TEST(ReturnsListTest, HighlightsAgeAndErrorsAreRed) {
  ReturnsList list;
  // A colour unlike the highlight colours, so that a restored cell can be told from a marked one.
  list.FontColor = 0x111111;
  list.AddLine("错误：接收成交回报出错", 0.5);
  list.AddLine("下单成功", 0.5);
  auto s = list.DrawCell(0, 0);
  EXPECT_TRUE(s.Bold);
  EXPECT_EQ(s.Color, ReturnsList::kRed);
  EXPECT_EQ(s.Size, list.FontSize + 2);
  s = list.DrawCell(1, 0);
  EXPECT_EQ(s.Color, ReturnsList::kGreen);
  list.AgeHighlights(0.5 + 4.9 / 86400);
  EXPECT_TRUE(list.DrawCell(1, 0).Bold);
  list.AgeHighlights(0.5 + 5.0 / 86400);
  s = list.DrawCell(1, 0);   // restored once, then the entry goes
  EXPECT_FALSE(s.Bold);
  EXPECT_EQ(s.Color, 0x111111u);
  // The error line keeps its red after the highlight is gone. This draw also has to come before
  // the next check, since an aged entry leaves the list when its row is drawn.
  EXPECT_EQ(list.DrawCell(0, 0).Color, ReturnsList::kRed);
  EXPECT_TRUE(list.Highlights().empty());
}

TEST(ReturnsSounds, FirstTextFoundChoosesTheEvent) {
  const std::pair<const char*, int> cases[] = {{"撤单成功回报", 2}, {"撤单失败", 3}, {"下单成功", 0},
                                               {"下单废单", 1},     {"成交回报", 4}, {"其他", -1}};
  // -1 means that no known text was found.
  for (auto [text, event] : cases) EXPECT_EQ(ReturnSoundEvent(text), event) << text;
}

// The simulated returns back end over loopback, directly and through the SOCKS5 relay.
class ReturnsLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::deltrex::DeltrexSimOptions opt;
    opt.feed_step_ms = 0;
    sim_ = std::make_unique<sim::deltrex::DeltrexSim>(opt);
    sim::deltrex::BuildDemoBook(sim_->GetBook(), "20261218", 7);
    ASSERT_TRUE(sim_->Start(0, 0, 0));
    op.ClientNo = 10001;
    op.ServerAddress = "127.0.0.1";
    // The port is known once the simulator has started, so it is read after Start.
    op.UdpServerPort = sim_->Returns().Port();
    op.ServerVersion = "2006";
  }
  std::unique_ptr<sim::deltrex::DeltrexSim> sim_;
  TROperator op;
  ReturnsList list;
  FakeReturnsHost host;
  ReturnsReceiver rx{op, list, host};
};

TEST_F(ReturnsLoopback, DirectSocketRegistersAndReceives) {
  plat::UdpSocket socket;
  ASSERT_TRUE(socket.Open(kLoop, 0));
  socket.SetReadHandler([&] { rx.WSocketRealBackDataAvailable(socket, 0); });
  UdpPushSender sender(op, &socket, nullptr);
  ASSERT_TRUE(sender.SendToBackEnd(RegistrationDatagram(op.ClientNo, "LoginIn")));
  // The back end learns where to send from the registration, so the push has to wait for it.
  ASSERT_TRUE(sim_->Returns().WaitRegistered(10001, 5000));
  sim_->Returns().SetDuplicate(true);
  ASSERT_TRUE(sim_->Returns().SendRaw(10001, Seg('3', Rec3("31", "10001", '8'))));
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return !host.records.empty(); }));
  // Gives the second copy time to arrive; without the wait a count of 1 would prove nothing.
  plat::testing::PumpFor(50);
  EXPECT_EQ(host.records.size(), 1u);   // the copy is ignored
}

TEST_F(ReturnsLoopback, RelaySocketRegistersAndReceives) {
  sim::EventLog log;
  sim::ProxyServers proxies(log, {});
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  op.UseProxy = true;
  TqxUDPSocket proxy;
  proxy.Proxy = {true, "127.0.0.1", proxies.Socks5Port(), "", ""};
  proxy.LocalAddress = kLoop;
  proxy.OnDataAvailable = [&](TqxUDPSocket& s) { rx.ProxyRealBackDataAvailable(s); };
  proxy.SetActive(true);
  rx.ReturnsProxyReady = true;
  // With no direct sockets given, a datagram that reaches the back end must have gone through the
  // relay.
  UdpPushSender sender(op, nullptr, nullptr);
  sender.ReturnsProxy = &proxy;
  // The sender looks at the receiver's own flag through this pointer, so clearing it below stops
  // the sending at once.
  sender.ReturnsProxyReady = &rx.ReturnsProxyReady;
  ASSERT_TRUE(sender.SendToBackEnd(RegistrationDatagram(op.ClientNo, "LoginIn")));
  ASSERT_TRUE(sim_->Returns().WaitRegistered(10001, 5000));
  ASSERT_TRUE(sim_->Returns().SendRaw(10001, Seg('3', Rec3("32", "10001", '8')) + Seg('8', Gbk("通知|&"))));
  // The notice is the last segment, so once it shows, the record before it has been handled.
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return !host.notices.empty(); }));
  EXPECT_EQ(host.records.size(), 1u);
  // Without its ready flag the relay sends nothing.
  rx.ReturnsProxyReady = false;
  EXPECT_FALSE(sender.SendToBackEnd(RegistrationDatagram(op.ClientNo, "KeepConnect")));
}

}  // namespace
}  // namespace deltrex
