// The data module against the simulated trade server over TLS, directly and through its SOCKS5
// proxy: the login, the initialisation chain of a trader and of a personal user, the certificate
// login that keeps the PIN at home, the password checks without an echoed password, and the
// scrambled second password that holds a zero byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orderclient/comm/tests/log_capture.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "orderclient/share/package_decoders.h"
#include "orderclient/share/trading_records.h"
#include "platform/profile.h"
#include "platform/testing/token_test_file.h"
#include "sim/corvord/scramble.h"
#include "sim/corvord/server.h"
#include "sim/proxies.h"

namespace corvord {
namespace {

using plat::testing::PumpUntil;

constexpr char kPersonal[] = "80001";
constexpr char kTrader[] = "20001";

// The packages of the trade link, handed to the test's main thread.
struct Inbox : testing::LinkHost {
  std::mutex mu;
  std::vector<TISO8583Package*> packages;
  void WireLink(int kind, TCommClientE& link) override {
    LinkHost::WireLink(kind, link);
    if (kind == kLinkTrade) link.AddNotify(&Keep, this);
  }
  static bool Keep(void* self, TISO8583Package* pkg, TCommCorvane*) {
    auto* in = static_cast<Inbox*>(self);
    std::lock_guard<std::mutex> hold(in->mu);
    in->packages.push_back(pkg);
    return true;
  }
  std::vector<TISO8583Package*> Take() {
    std::lock_guard<std::mutex> hold(mu);
    return std::exchange(packages, {});
  }
  ~Inbox() override {
    for (TISO8583Package* p : Take()) p->Recycle();
  }
};

class SimLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreadPool(8);
    InitPackagePool(50);
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    server = std::make_unique<sim::corvord::CorvordServer>(o, events);
    sim::corvord::Account personal;
    personal.id = kPersonal;
    personal.password = "888888";
    personal.name = "模拟个人客户";
    personal.second_password = SecondPasswordWithAZeroByte();
    server->AddAccount(personal);
    sim::corvord::Account trader;
    trader.id = kTrader;
    trader.password = "222222";
    trader.type = '2';
    trader.name = "模拟交易员";
    server->AddAccount(trader);
    ASSERT_TRUE(server->Start());
    ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=100000\r\n[ClientSocket]\r\nServerCertSHA256=" +
                              server->Fingerprint() + "\r\n");
    dir.Write("key.p12", plat::testing::MakeTokenFile("1234"));
    plat::IniWriteString(dir / "Config.ini", "系统设置", "TokenFile", dir / "key.p12");
    inbox.commIni = dir / "Comm.ini";
    dm = std::make_unique<TDM>(inbox, inbox, ui, TDMOptions{dir.path(), false, false});
    dm->SetLinkEvents(&sink);
    window.RegisterWith(*dm);
  }
  void TearDown() override {
    dm.reset();
    proxies.Stop();
    server->Stop();
  }

  // A second password whose scrambled form holds a zero byte: one of its characters equals the
  // keystream byte at its place.
  static std::string SecondPasswordWithAZeroByte() {
    const std::string keystream = sim::corvord::Scramble(std::string(12, '\0'));
    std::string password = "pw";
    for (std::size_t i = 2; i < keystream.size(); ++i) {
      char k = keystream[i];
      if (k >= '!' && k <= '~') {
        password += k;
        return password;
      }
      password += 'x';
    }
    return "";
  }

  void LogIn(const char* account, const char* password, bool throughProxy, int mode = 0) {
    dm->CreateLink("127.0.0.1", server->TradePort(), kLinkTrade, throughProxy ? "127.0.0.1" : "",
                   throughProxy ? proxies.Socks5Port() : 0, 5, "", "");
    LoginInputs& in = dm->LoginInput();
    in.account = account;
    in.password = password;
    in.mode = mode;
    in.userType = account == std::string(kTrader) ? '2' : '8';
    dm->StartConnect(kConnectTrade);
  }
  bool LoginResult(const std::string& expected) {
    return PumpUntil([&] {
      Handle();
      auto r = window.Of(WM_LOGINRESULT);
      return std::find(r.begin(), r.end(), expected) != r.end();
    });
  }

  // What the initialisation window does with each package of the trade link.
  void Handle() {
    for (TISO8583Package* p : inbox.Take()) {
      PackagePtr held(p);
      if (dm->TakeLoginReply(*p)) continue;
      if (p->protocol >= 0x9000) continue;   // pushes
      if (p->ProtocolID() == 0x11004) DecodeCustomer(*p, customer);
      const char chain = p->FChar(4);
      if (!chaining || (chain != '0' && chain != '2')) continue;
      ended.push_back(p->ProtocolID());
      TDM::InitStep step = dm->SendNextInitRequest(p->ProtocolID(), p->FChar(82));
      if (step == TDM::InitStep::WaitForAgreement) dm->ConfirmSettlement('Y');
      if (step == TDM::InitStep::Finished) finished = true;
      if (step == TDM::InitStep::NotSent || step == TDM::InitStep::Unknown) chaining = false;
    }
  }
  void RunInitialisation() {
    chaining = true;
    ASSERT_EQ(dm->SendNextInitRequest(0), TDM::InitStep::Sent);
    ASSERT_TRUE(PumpUntil([&] {
      Handle();
      return finished || !chaining;
    }, 15000));
    EXPECT_TRUE(finished) << "stopped after " << std::hex << (ended.empty() ? 0 : ended.back());
    EXPECT_EQ(server->Violations(), 0);
  }
  std::vector<std::uint32_t> ServerReceived() {
    std::vector<std::uint32_t> r = server->Received();
    r.erase(std::remove(r.begin(), r.end(), 0u), r.end());
    return r;
  }

  testing::DailyLogCapture log;
  plat::testing::TempDir dir;
  sim::EventLog events;
  std::unique_ptr<sim::corvord::CorvordServer> server;
  sim::ProxyServers proxies{events, sim::ProxyOptions{}};
  Inbox inbox;
  testing::LinkSink sink;
  testing::LinkRecordingWindow window;
  testing::RecordingUi ui;
  std::unique_ptr<TDM> dm;
  bool chaining = false, finished = false;
  std::vector<std::uint32_t> ended;
  TCustomer customer;
};

// The requests the server saw from the login to the end of the initialisation.
std::vector<std::uint32_t> Chain(bool trader) {
  std::vector<std::uint32_t> r = {0x12001, 0x10004, 0x30004, 0x30005, 0x30008, 0x10029, 0x20011, 0x20020,
                                  0x20025, 0x20023, 0x20024, 0x10021, 0x30001, 0x30015, 0x30016};
  if (trader) r.push_back(0x10034);
  r.push_back(0x30030);
  return r;
}

TEST_F(SimLinks, TraderInitialisesDirectly) {
  LogIn(kTrader, "222222", false);
  ASSERT_TRUE(LoginResult("1,1"));
  EXPECT_GT(dm->LinkID(), 0);
  EXPECT_EQ(dm->LoginReply().queryAccount, "*");
  RunInitialisation();
  PumpUntil([&] { return ServerReceived().size() >= Chain(true).size(); });
  EXPECT_EQ(ServerReceived(), Chain(true));
}

TEST_F(SimLinks, PersonalUserInitialisesThroughTheProxy) {
  LogIn(kPersonal, "888888", true);
  ASSERT_TRUE(LoginResult("1,1"));
  EXPECT_EQ(dm->LoginReply().queryAccount, kPersonal);
  RunInitialisation();
  PumpUntil([&] { return ServerReceived().size() >= Chain(false).size(); });
  EXPECT_EQ(ServerReceived(), Chain(false));
}

// The quote link may log in before the trade link has found the login address: it then sends the
// address its own socket reports, never a blank one.
TEST_F(SimLinks, QuoteLoginAheadOfTheTradeLinkCarriesTheAddress) {
  Global().LoginAddress.clear();
  Global().TradeLocalAddress.clear();
  dm->LoginInput().account = kPersonal;
  dm->LoginInput().password = "888888";
  dm->LoginInput().userType = '8';
  dm->SetQuotesWanted(true, false);
  dm->CreateLink("127.0.0.1", server->QuotePort(), kLinkQuote, "", 0, 0, "", "");
  dm->StartConnect(kConnectQuote);
  ASSERT_TRUE(PumpUntil([&] { return server->LoginsAccepted() == 1; }));
  LogIn(kPersonal, "888888", false);
  ASSERT_TRUE(LoginResult("1,1"));
  const auto logins = server->LoginAddresses();
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[0].first, sim::corvord::LinkKind::Quote);
  for (const auto& login : logins) EXPECT_EQ(login.second.rfind("127.0.0.1 ", 0), 0u) << "[" << login.second << "]";
}

TEST_F(SimLinks, CertificateLoginKeepsThePinAtHome) {
  LogIn(kPersonal, "1234", false, 1);
  ASSERT_TRUE(LoginResult("1,1"));
  EXPECT_EQ(server->Violations(), 0);
  EXPECT_FALSE(dm->LoginReply().certIdentity.empty());
  EXPECT_TRUE(dm->LoginReply().echoedPassword.empty());
  // The strict server reports a certificate login that carries the PIN.
  window.Clear();
  PackagePtr leaky = AllocatePackageHeld();
  dm->SetUserHeader(*leaky);
  leaky->protocol = 0x2001;
  leaky->PutField(8, kPersonal);
  leaky->PutField(13, "1234");
  leaky->PutField(122, 1);
  ASSERT_TRUE(dm->SendTrade(*leaky));
  ASSERT_TRUE(LoginResult("0,1"));
  EXPECT_EQ(server->Violations(), 1);
}

TEST_F(SimLinks, PasswordChecksNeedNoEchoedPassword) {
  server->SetEchoPassword(false);
  LogIn(kPersonal, "888888", false);
  ASSERT_TRUE(LoginResult("1,1"));
  EXPECT_TRUE(dm->LoginReply().echoedPassword.empty());
  EXPECT_TRUE(dm->PasswordMatches("888888"));
  EXPECT_FALSE(dm->PasswordMatches(""));
  EXPECT_FALSE(dm->PasswordMatches("888889"));
}

TEST_F(SimLinks, NewPasswordIsThePasswordOfTheNextLogins) {
  sim::corvord::Account fresh;
  fresh.id = "80002";
  fresh.password = "111111";
  fresh.must_change_password = true;
  server->AddAccount(fresh);
  LogIn("80002", "111111", false);
  ASSERT_TRUE(LoginResult("2,1"));
  EXPECT_FALSE(dm->TradeUp() && dm->LinkID() > 0);
  window.Clear();
  dm->LoginInput().newPassword = "654321";
  dm->StartConnect(kConnectTrade);
  ASSERT_TRUE(LoginResult("1,1"));
  EXPECT_TRUE(dm->PasswordMatches("654321"));
  EXPECT_FALSE(dm->PasswordMatches("111111"));
  // A reconnection logs in with the new password (the old one is refused now).
  window.Clear();
  dm->StartConnect(kConnectTrade);
  ASSERT_TRUE(LoginResult("1,1"));
  EXPECT_EQ(server->LoginsAccepted(), 2);
}

TEST_F(SimLinks, ScrambledSecondPasswordWithAZeroByteArrivesWhole) {
  const std::string second = SecondPasswordWithAZeroByte();
  ASSERT_FALSE(second.empty());
  ASSERT_NE(sim::corvord::Scramble(second).find('\0'), std::string::npos);
  LogIn(kPersonal, "888888", false);
  ASSERT_TRUE(LoginResult("1,1"));
  ASSERT_TRUE(dm->QueryCustomer());
  ASSERT_TRUE(PumpUntil([&] {
    Handle();
    return !customer.UserNO.empty();
  }));
  EXPECT_EQ(customer.Password2, second);
}

}  // namespace
}  // namespace corvord
