// The data module's links over a scripted socket: the login request of each mode, the login
// replies, the link state the windows are told, the reconnect timer, the login time-out, the
// send paths with their link and rights checks, the request headers and the data module's queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "orderclient/comm/tests/fake_socket.h"
#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/testing/token_test_file.h"
#include "sim/corvord/package.h"

namespace corvord {
namespace {

using testing::FakeSocket;
using plat::testing::PumpUntil;

std::string Today() {
  plat::DateTime n = plat::LocalNow();
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", n.year, n.month, n.day);
  return b;
}

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreadPool(8);
    InitPackagePool(50);
    plat::SetTickCountSource([this] { return tick; });
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=100000\r\n");
    token = plat::testing::MakeTokenFile("1234");
    dir.Write("key.p12", token);
    plat::IniWriteString(dir / "Config.ini", "系统设置", "TokenFile", dir / "key.p12");
    host.commIni = dir / "Comm.ini";
    dm = std::make_unique<TDM>(host, host, ui, TDMOptions{dir.path(), false, false});
    dm->SetLinkEvents(&sink);
    window.RegisterWith(*dm);
    dm->AdoptLink(kLinkTrade, CreateDirectLink("127.0.0.1", 7000, nullptr, std::make_unique<FakeSocket>(trade)));
    LoginInputs& in = dm->LoginInput();
    in.account = "80001";
    in.password = "888888";
    in.userType = '8';
  }
  void TearDown() override {
    dm.reset();
    plat::SetTickCountSource(nullptr);
  }

  std::size_t Writes() { return Count(trade); }
  static std::size_t Count(FakeSocket::Shared& socket) {
    std::lock_guard<std::mutex> hold(socket.mu);
    return socket.writes.size();
  }
  // Connects the trade link and waits for the login request.
  void Connect() {
    std::size_t before = Writes();
    dm->StartConnect(kConnectTrade);
    ASSERT_TRUE(PumpUntil([&] { return dm->TradeUp() && Writes() > before && !dm->ConnectRunning(kConnectTrade); }));
  }
  // The package of a write to the trade socket (the last one by default).
  PackagePtr Sent(int index = -1) {
    std::lock_guard<std::mutex> hold(trade.mu);
    const std::string& w = trade.writes.at(index < 0 ? trade.writes.size() - 1 : static_cast<std::size_t>(index));
    PackagePtr p = AllocatePackageHeld();
    p->ReadBuffer(reinterpret_cast<const std::uint8_t*>(w.data()) + 6, static_cast<int>(w.size()) - 6);
    return p;
  }
  // The last write as the simulated server decodes it (it also reads the certificate cell).
  sim::corvord::Package SentAsServerReadsIt() { return SentAsServerReadsIt(trade); }
  static sim::corvord::Package SentAsServerReadsIt(FakeSocket::Shared& socket) {
    std::lock_guard<std::mutex> hold(socket.mu);
    const std::string& w = socket.writes.back();
    sim::corvord::Package p;
    int used = sim::corvord::DecodePackage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(w.data()) + 6, w.size() - 6), p);
    EXPECT_GT(used, 0);
    return p;
  }
  sim::corvord::Bytes CertificateOfTheKey() {
    TDogCA ca(dir / "key.p12");
    const TISO8583Cell* c = ca.GetCertCell("1234");
    return c ? sim::corvord::Bytes(c->data, c->data + c->length) : sim::corvord::Bytes{};
  }
  static PackagePtr Reply(std::int64_t error, char type = '8', const std::string& date = Today()) {
    PackagePtr p = AllocatePackageHeld();
    p->group = 1;
    p->protocol = 0x3001;
    p->PutField(0, 7);
    p->PutField(2, FieldValue::Integer(error));
    p->PutField(7, date + " 09:00:00");
    p->PutField(8, "80001");
    p->PutField(9, "2.2");
    p->PutChar(11, type);
    p->PutField(13, "888888");
    p->PutChar(18, '0');
    p->PutField(23, "2026-12-15");
    p->PutField(73, date);
    return p;
  }
  // Logs in with an accepted reply of the user type.
  void LoggedIn(char type = '8') {
    Connect();
    dm->TakeLoginReply(*Reply(0, type));
  }

  std::uint32_t tick = 1000000;
  testing::DailyLogCapture log;
  plat::testing::TempDir dir;
  std::string token;
  testing::LinkHost host;
  testing::LinkSink sink;
  testing::LinkRecordingWindow window;
  FakeSocket::Shared trade, quote, depth;
  testing::RecordingUi ui;
  std::unique_ptr<TDM> dm;
};

TEST_F(LinkTest, LoginRequestCarriesWhatItsModeNeeds) {
  struct Case {
    const char* what;
    int mode;
    const char* newPassword;
    bool password, change, certificate;
  } cases[] = {
      {"password", 0, "", true, false, false},
      {"new password", 0, "999999", true, true, false},
      {"certificate: the PIN stays home", 1, "", false, false, true},
  };
  for (const Case& c : cases) {
    dm->LoginInput().mode = c.mode;
    dm->LoginInput().password = c.mode == 1 ? "1234" : "888888";
    dm->LoginInput().newPassword = c.newPassword;
    Connect();
    sim::corvord::Package p = SentAsServerReadsIt();
    EXPECT_EQ(p.Command(), 0x12001u) << c.what;
    EXPECT_EQ(p.Str(1), "80001") << c.what;
    EXPECT_EQ(p.Str(8), "80001") << c.what;
    EXPECT_EQ(p.Has(13), c.password) << c.what;
    if (c.password) {
      EXPECT_EQ(p.Str(13), "888888") << c.what;
    }
    EXPECT_EQ(p.Has(113), c.change) << c.what;
    EXPECT_EQ(p.Has(14), c.change) << c.what;
    if (c.change) {
      EXPECT_EQ(p.Num(113), 1) << c.what;
    }
    if (c.change) {
      EXPECT_EQ(p.Str(14), "999999") << c.what;
    }
    EXPECT_EQ(p.Num(122, -1), c.mode) << c.what;
    EXPECT_EQ(p.Str(15), LocalAddressText()) << c.what;
    EXPECT_EQ(p.Chr(11), '8') << c.what;
    EXPECT_EQ(p.Str(9), "2.2") << c.what;
    EXPECT_TRUE(p.Has(7)) << c.what;
    ASSERT_EQ(p.CellOf(121) != nullptr, c.certificate) << c.what;
    if (c.certificate) {
      EXPECT_EQ(p.CellOf(121)->bytes, CertificateOfTheKey()) << c.what;
    }
  }
  EXPECT_TRUE(host.HasMessage("发送交易登录请求"));
}

TEST_F(LinkTest, UnreadableCertificateIsReportedAndTheLoginGoesWithoutIt) {
  dm->LoginInput().mode = 1;
  dm->LoginInput().password = "0000";   // not the key's PIN
  Connect();
  PackagePtr p = Sent();
  EXPECT_FALSE(p->HasField(121));
  EXPECT_FALSE(p->HasField(13));
  EXPECT_TRUE(host.HasMessage(dm->DogCA().ResultText()));
}

TEST_F(LinkTest, LoginRepliesTellTheLoginWindow) {
  struct Case {
    const char* what;
    std::int64_t error;
    int mustChange;
    char type;
    const char* result;
    const char* queryAccount;
  } cases[] = {
      {"personal user accepted", 0, 0, '8', "1,1", "80001"},
      {"trader accepted", 0, 0, '2', "1,1", "*"},
      {"refused", -1, 0, '8', "0,1", nullptr},
      {"refused, new password wanted", -1, 1, '8', "2,1", nullptr},
      {"error reply, new password wanted", 1, 1, '8', "2,1", nullptr},
      {"error reply", 3, 0, '8', "0,1", nullptr},
  };
  for (const Case& c : cases) {
    Connect();
    window.Clear();
    host.sounds.clear();
    PackagePtr r = Reply(c.error, c.type);
    r->PutField(113, c.mustChange);
    EXPECT_TRUE(dm->TakeLoginReply(*r));
    EXPECT_EQ(window.Of(WM_LOGINRESULT), std::vector<std::string>{c.result}) << c.what;
    if (c.error == 0) {
      EXPECT_EQ(dm->LinkID(), 7) << c.what;
      EXPECT_EQ(dm->LoginReply().queryAccount, c.queryAccount) << c.what;
      EXPECT_TRUE(host.HasMessage("客户80001于")) << c.what;
      EXPECT_TRUE(window.Of(WM_LINKSTATE).empty()) << c.what;
    } else {
      EXPECT_EQ(dm->LinkID(), -1) << c.what;
      EXPECT_FALSE(dm->TradeUp()) << c.what;
      EXPECT_EQ(window.Of(WM_LINKSTATE), std::vector<std::string>{"0,0"}) << c.what;
      // Only the refused reply itself plays the failure; the error path leaves it to the dispatch.
      EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), kSoundLoginFailed), c.error < 0 ? 1 : 0) << c.what;
    }
  }
  EXPECT_FALSE(dm->TakeLoginReply(*Sent()));   // not a login reply
}

TEST_F(LinkTest, ExchangeDateOtherThanTodayIsReportedInOwnedTexts) {
  Connect();
  dm->TakeLoginReply(*Reply(0));
  EXPECT_TRUE(window.Of(WM_REQUESTFAILED).empty());
  dm->TakeLoginReply(*Reply(0, '8', "2020-01-02"));
  dm->TakeLoginReply(*Reply(0, '8', "2020-01-03"));
  const std::string head = "1:本地日期" + Today() + "与交易所日期";
  const std::string tail = "不一致，建议立即修改本地日期，如需修改请按【确定】按钮！";
  EXPECT_EQ(window.Of(WM_REQUESTFAILED),
            (std::vector<std::string>{head + "2020-01-02" + tail, head + "2020-01-03" + tail}));
  EXPECT_EQ(dm->LoginReply().exchangeDate, "2020-01-03");
}

TEST_F(LinkTest, ReloginContinuesOnTheSameDayAndRefreshesOnANewOne) {
  LoggedIn();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"log on", "engines"}));
  dm->SetInitialised(true);
  sink.calls.clear();
  tick += 2000;   // within MinReConnectSleep: still on from the stream numbers
  dm->TakeLoginReply(*Reply(0));
  tick += 4000;
  dm->TakeLoginReply(*Reply(0));
  tick += 1000;   // a new day within MinReConnectSleep: no whole refresh yet
  dm->TakeLoginReply(*Reply(0, '8', "2030-01-02"));
  tick += 4000;
  dm->TakeLoginReply(*Reply(0, '8', "2030-01-03"));
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"continue", "engines", "continue", "engines", "continue", "engines",
                                                  "refresh", "engines"}));
  EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), kSoundLoggedIn), 4);
}

TEST_F(LinkTest, ReconnectTimerArmsOnlyAfterInitialisation) {
  LoggedIn();
  dm->OnLinkDisconnected(dm->Link(kLinkTrade));
  EXPECT_FALSE(dm->Timer1Enabled());
  EXPECT_EQ(dm->LinkID(), -1);
  dm->SetInitialised(true);
  std::uint32_t low = 99999, high = 0;
  for (int i = 0; i < 60; ++i) {
    dm->OnLinkDisconnected(dm->Link(kLinkTrade));
    EXPECT_TRUE(dm->Timer1Enabled());
    low = std::min(low, dm->Timer1Interval());
    high = std::max(high, dm->Timer1Interval());
  }
  EXPECT_GE(low, 3000u);
  EXPECT_LE(high, 12000u);
  EXPECT_EQ(low % 1000 + high % 1000, 0u);
  dm->StopReconnectTimer();   // the main window closing
  EXPECT_FALSE(dm->Timer1Enabled());
  dm->OnLinkDisconnected(dm->Link(kLinkTrade));
  // A connect switches it off again.
  dm->OnLinkConnected(dm->Link(kLinkTrade));
  EXPECT_FALSE(dm->Timer1Enabled());
  EXPECT_EQ(host.sounds.back(), kSoundTradeUp);
}

TEST_F(LinkTest, QuoteDropWithUdpQuotesIsSilent) {
  dm->AdoptLink(kLinkQuote, CreateDirectLink("127.0.0.1", 7001, nullptr, std::make_unique<FakeSocket>(quote)));
  dm->SetInitialised(true);
  dm->OnLinkConnected(dm->Link(kLinkQuote));
  EXPECT_TRUE(dm->QuoteUp());
  window.Clear();
  host.sounds.clear();
  dm->SetQuotesWanted(true, true);
  dm->OnLinkDisconnected(dm->Link(kLinkQuote));
  EXPECT_EQ(window.Of(WM_LINKSTATE), std::vector<std::string>{"0,255"});
  EXPECT_TRUE(dm->QuoteUp());
  EXPECT_TRUE(host.sounds.empty());
  EXPECT_FALSE(dm->Timer1Enabled());
  // Quotes over the link: the drop counts.
  dm->SetQuotesWanted(true, false);
  dm->OnLinkDisconnected(dm->Link(kLinkQuote));
  EXPECT_EQ(window.Of(WM_LINKSTATE).back(), "0,1");
  EXPECT_FALSE(dm->QuoteUp());
  EXPECT_EQ(host.sounds, std::vector<int>{kSoundQuoteDown});
  EXPECT_TRUE(dm->Timer1Enabled());
}

TEST_F(LinkTest, SilenceAfterALoginSendIsReportedOnce) {
  Connect();
  ASSERT_TRUE(dm->LoginTimeoutArmed());
  tick += 60000;
  EXPECT_FALSE(dm->CheckLoginTimeout());
  tick += 100;
  EXPECT_TRUE(dm->CheckLoginTimeout());
  EXPECT_FALSE(dm->CheckLoginTimeout());
  EXPECT_EQ(window.Of(WM_LOGINRESULT), std::vector<std::string>{"0,1"});
  EXPECT_EQ(window.Of(WM_INITSTEP), std::vector<std::string>{"0,0"});
  // A reply in time ends the wait.
  Connect();
  dm->NoteTradeReply();
  tick += 70000;
  EXPECT_FALSE(dm->CheckLoginTimeout());
  EXPECT_FALSE(dm->LoginTimeoutArmed());
}

TEST_F(LinkTest, LinkDownAfterInitialisationLetsOnlyTheLoginThrough) {
  LoggedIn();
  dm->SetInitialised(true);
  dm->OnLinkDisconnected(dm->Link(kLinkTrade));
  struct Case {
    std::uint16_t group, protocol;
    bool sent;
  } cases[] = {{1, 0x2001, true}, {2, 0x2001, false}, {1, 0x0021, false}};
  for (const Case& c : cases) {
    sink.states.clear();
    sink.sent.clear();
    std::size_t before = Writes();
    PackagePtr p = AllocatePackageHeld();
    p->group = c.group;
    p->protocol = c.protocol;
    p->PutChar(28, '3');
    EXPECT_EQ(dm->SendTrade(*p), c.sent) << c.group << " " << c.protocol;
    EXPECT_EQ(Writes() - before, c.sent ? 1u : 0u);
    EXPECT_EQ(sink.sent.size(), c.sent ? 1u : 0u);
    EXPECT_EQ(sink.states, c.sent ? std::vector<std::string>{} : std::vector<std::string>{"交易主机链接己断"});
  }
}

TEST_F(LinkTest, RightsOfTheAccountStateDecideWhatGoesOut) {
  struct Case {
    char type, state;
    std::uint16_t group, protocol;
    char offset;
    const char* refusal;   // nullptr: sent
  } cases[] = {
      {'2', '1', 2, 0x2001, '3', "对不起，您没有下单权限！"},
      {'3', '1', 2, 0x2010, '3', "对不起，您没有下单权限！"},
      {'2', '1', 1, 0x0021, '3', nullptr},
      {'8', '1', 2, 0x2001, '1', "对不起，您只有平仓权限！"},
      {'9', '1', 2, 0x2002, '1', "对不起，您只有平仓权限！"},
      {'8', '1', 2, 0x2001, '3', nullptr},
      {'8', '0', 2, 0x2001, '1', nullptr},
  };
  Connect();
  for (const Case& c : cases) {
    PackagePtr r = Reply(0, c.type);
    r->PutChar(18, c.state);
    dm->TakeLoginReply(*r);
    sink.states.clear();
    sink.sent.clear();
    PackagePtr p = AllocatePackageHeld();
    p->group = c.group;
    p->protocol = c.protocol;
    p->PutChar(28, c.offset);
    EXPECT_EQ(dm->SendTrade(*p), c.refusal == nullptr) << c.type << c.state << std::hex << c.protocol;
    EXPECT_EQ(sink.sent.empty(), c.refusal != nullptr);
    if (c.refusal) { EXPECT_EQ(sink.states, std::vector<std::string>{c.refusal}); }
  }
  PackagePtr disabled = Reply(0, '8');
  disabled->PutChar(18, '2');
  ui = {};
  dm->TakeLoginReply(*disabled);
  ASSERT_EQ(ui.count(), 1u);   // told first, then the program ends
  EXPECT_EQ(ui.last().kind, testing::RecordingUi::Kind::Warning);
  EXPECT_EQ(ui.last().text, "对不起，您的帐户已被停用，系统即将退出！");
  EXPECT_EQ(sink.endText, "对不起，您的帐户已被停用，系统即将退出！");
}

TEST_F(LinkTest, ReconnectTimerStartsTheMissingLinks) {
  dm->AdoptLink(kLinkQuote, CreateDirectLink("127.0.0.1", 7001, nullptr, std::make_unique<FakeSocket>(quote)));
  LoggedIn();
  dm->SetInitialised(true);
  dm->OnLinkDisconnected(dm->Link(kLinkTrade));
  ASSERT_TRUE(dm->Timer1Enabled());
  dm->Timer1Timer();   // no main window yet: nothing starts
  EXPECT_TRUE(sink.states.empty());
  sink.mainWindow = true;
  std::size_t before = Writes();
  dm->Timer1Timer();
  ASSERT_TRUE(PumpUntil([&] { return dm->TradeUp() && dm->QuoteUp() && Writes() > before && Count(quote) > 0; }));
  EXPECT_EQ(sink.states, (std::vector<std::string>{"正在连接交易主机", "正在连接行情主机"}));
  EXPECT_EQ(SentAsServerReadsIt().Command(), 0x12001u);
  EXPECT_EQ(SentAsServerReadsIt(quote).Command(), 0x12001u);
  EXPECT_FALSE(dm->Timer1Enabled());
  // Closing: the timer stops and nothing reconnects.
  dm->SetClosing(true);
  dm->OnLinkDisconnected(dm->Link(kLinkTrade));
  EXPECT_TRUE(dm->TradeUp());
}

TEST_F(LinkTest, DepthLinkLogsInWithItsOwnAccount) {
  dm->AdoptLink(kLinkDepth, CreateDirectLink("127.0.0.1", 7002, nullptr, std::make_unique<FakeSocket>(depth)));
  dm->LoginInput().depthAccount = "D0001";
  dm->LoginInput().depthPassword = "666666";
  dm->StartConnect(kConnectDepth);
  ASSERT_TRUE(PumpUntil([&] { return dm->DepthUp() && !dm->ConnectRunning(kConnectDepth) && Count(depth) > 0; }));
  sim::corvord::Package p = SentAsServerReadsIt(depth);
  EXPECT_EQ(p.Command(), 0x12001u);
  EXPECT_EQ(p.Str(8), "D0001");
  EXPECT_EQ(p.Str(1), "D0001");
  EXPECT_EQ(p.Str(13), "666666");
  EXPECT_TRUE(host.HasMessage("发送深度行情登录请求"));
  PackagePtr reply = Reply(0);
  dm->OnDepthLoginReply(*reply);
  EXPECT_EQ(dm->DepthLoginsAccepted(), 1);
  EXPECT_EQ(window.Of(WM_REQUESTFAILED), std::vector<std::string>{"77825:0"});
  // Depth through the trade link: the depth link is never connected.
  dm->Link(kLinkDepth)->Close();
  PackagePtr through = Reply(0);
  through->PutChar(101, '1');
  dm->TakeLoginReply(*through);
  const std::size_t before = Count(depth);
  dm->ConnectDepth(true);
  EXPECT_EQ(Count(depth), before);
  EXPECT_FALSE(dm->DepthUp());
}

TEST_F(LinkTest, HeadersOfTheThreeGroups) {
  LoggedIn();
  struct Case {
    int group;
    std::uint16_t protocol;
    bool time, echo;
  } cases[] = {
      {1, 0x0021, true, false}, {2, 0x2010, false, true}, {2, 0x2029, false, true},
      {2, 0x0024, false, false}, {2, 0x2011, false, false}, {3, 0x0001, false, false},
  };
  for (const Case& c : cases) {
    PackagePtr p = AllocatePackageHeld();
    if (c.group == 1) dm->SetUserHeader(*p);
    if (c.group == 2) dm->SetTradeHeader(*p, c.protocol);
    if (c.group == 3) dm->SetQueryHeader(*p);
    EXPECT_EQ(p->group, c.group);
    EXPECT_EQ(p->FStr(1), "80001");
    EXPECT_EQ(p->FInt64(2, -1), 0);
    EXPECT_EQ(p->FStr(3), "OK");
    EXPECT_EQ(p->FChar(4), '0');
    EXPECT_EQ(p->HasField(7), c.time) << std::hex << c.protocol;
    EXPECT_EQ(p->HasField(61), c.echo) << std::hex << c.protocol;
    if (c.echo) { EXPECT_EQ(p->FStr(61), LocalAddressText()); }
  }
}

TEST_F(LinkTest, QueriesCarryTheirAccounts) {
  LoggedIn('8');
  ASSERT_TRUE(dm->QueryFromStream(0x0020, 1234));
  PackagePtr p = Sent();
  EXPECT_EQ(p->ProtocolID(), 0x20020u);
  EXPECT_EQ(p->FStr(8), "80001");
  EXPECT_EQ(p->FInt64(6), 1234);
  EXPECT_FALSE(p->HasField(61));

  ASSERT_TRUE(dm->QueryDepth("zz9999"));   // a contract nobody knows
  p = Sent();
  EXPECT_EQ(p->ProtocolID(), 0x30020u);
  EXPECT_EQ(p->FChar(10), '1');
  EXPECT_EQ(p->FStr(22), " ");
  EXPECT_EQ(p->FStr(20), "zz9999");

  dm->TakeLoginReply(*Reply(0, '2'));
  dm->SetInitialised(true);
  ASSERT_TRUE(dm->QueryCustomer());
  p = Sent();
  EXPECT_EQ(p->ProtocolID(), 0x10004u);
  EXPECT_EQ(p->FStr(8), "*");
  ASSERT_TRUE(dm->QueryFromStream(0x0011, 5));
  EXPECT_EQ(Sent()->FStr(8), "*");
}

}  // namespace
}  // namespace corvord
