// The login window against the simulated back end over loopback: the checks before connecting,
// the request as the back end reads it, success on both layouts, the failures and time-out, the
// remembered client number, the port probes and the proxy.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <functional>

#include "onlinetrade/main/deltrex_ini.h"
#include "onlinetrade/main/login_window.h"
#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/protocol/stored_text.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/udp.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/proxies.h"

namespace deltrex {
namespace {

using plat::testing::PumpUntil;

// Drives the login window against a simulated back end on a loopback port, from the site file to
// the filled session. SetUp starts the simulator and writes its port to the settings file as the
// only site; Open builds a window over the fixture's op, socket, outcome and env. A test then
// types an account, calls ConnectToSite and pumps events until the window's result, the session or
// the recorded message boxes show the outcome. The session and socket outlive each window, so
// tests that open a second one reset op first. A site changed while a window is open counts only
// after LoadSites.
class LoginWindow : public ::testing::Test {
 protected:
  void SetUp() override { StartSim("20261218", "2006"); }
  void StartSim(const std::string& date, const std::string& serverVersion) {
    // SetUp has already started a simulator, so a test asking for another date or version replaces
    // it here; the old one is gone before the new one is built. Anything set on the old simulator
    // is lost with it.
    sim_.reset();
    sim::deltrex::DeltrexSimOptions opt;
    opt.feed_step_ms = 0;
    opt.book.trade_date = date;
    opt.book.server_version = serverVersion;
    opt.trade.writes.split = true;   // answers arrive over several reads
    sim_ = std::make_unique<sim::deltrex::DeltrexSim>(opt);
    // The book is filled before Start, so the first request already finds its clients.
    sim::deltrex::BuildDemoBook(sim_->GetBook(), date, 7);
    ASSERT_TRUE(sim_->Start(0, 0, 0));
    // The port is known only once the simulator has started, so the site is written last.
    WriteSite(sim_->Trade().Port());
  }
  void WriteSite(int port) {
    WriteSites(file, "Address", {{"模拟站点", "127.0.0.1", std::to_string(port), "0"}});
    plat::IniWriteString(file, "Address", "Index", "1");
  }
  std::unique_ptr<TfrmLogin> Open() {
    env.settingsFile = file;
    env.fileVersion = "6.1.3.0042";
    // Tests that build the window through Open do not pass through RunLogin, so the session key is
    // loaded here, before a request is enciphered.
    SetSessionCipherKey(ReadSessionCipherKey(file));
    // While this is false ConnectToSite refuses to send and reports an unanswered request.
    op.ReadyToSend = true;
    op.LocalReturnPort = 0;   // any free port: the probe's own behaviour is tested apart
    op.LocalPricePort = 0;
    return std::make_unique<TfrmLogin>(op, socket, outcome, env);
  }
  void Type(TfrmLogin& w, const char* id, const char* password) {
    w.EdtClientId->setText(id);
    w.EdtClientPass->setText(password);
  }
  bool Press(TfrmLogin& w, int answers = 1) {
    w.ConnectToSite();
    return PumpUntil([&] { return w.AnswerCount >= answers || boxes.count() > 0; });
  }

  plat::testing::TempDir dir;
  std::string file = dir / "Deltrex.ini";
  std::unique_ptr<sim::deltrex::DeltrexSim> sim_;
  plat::testing::MessageBoxRecorder boxes;
  // The window works on this very object: tests change ReadyToSend after Open and read the login's
  // results from here.
  TROperator op;
  TradeSocket socket;
  LoginOutcome outcome;
  LoginEnv env;
};

TEST_F(LoginWindow, InputIsCheckedBeforeAnyConnection) {
  auto w = Open();
  // The expected messages also fix the order of the checks. The account of 16 digits is reported
  // as too long, not as invalid, while the one of 11 digits passes the length limit of 15 and
  // fails as a number. The bar is refused in a password because it separates the request's fields.
  const struct {
    const char *id, *password, *message;
  } cases[] = {{"", "123456", "资产帐号不能为空!"},
               {"10a01", "123456", "不是有效的资产帐号!"},
               {" 10001", "123456", "不是有效的资产帐号!"},
               {"-10001", "123456", "不是有效的资产帐号!"},
               {"99999999999", "123456", "不是有效的资产帐号!"},   // beyond the session's number
               {"10001", "", "登录密码不能为空!"},
               // Over-long texts are refused whole, never cut: a ninth password character would
               // otherwise be dropped and the first eight sent.
               {"1234567890123456", "123456", "资产帐号不能超过15位!"},
               {"10001", "123456789", "登录密码不能超过8位!"},
               {"10001", "12|45", "登录密码不能包含字符“|”!"}};
  for (const auto& c : cases) {
    Type(*w, c.id, c.password);
    // The fields must hold the text as typed; a length limit on the input itself would cut it
    // before the check could refuse it.
    EXPECT_EQ(w->EdtClientId->text().toStdString(), c.id);
    EXPECT_EQ(w->EdtClientPass->text().toStdString(), c.password);
    // The recorder keeps the boxes of earlier cases, so each case is measured against the count
    // before it.
    const std::size_t before = boxes.count();
    w->ConnectToSite();
    ASSERT_EQ(boxes.count(), before + 1) << c.id;
    EXPECT_EQ(boxes.last().text, c.message) << c.id;
  }
  EXPECT_TRUE(sim_->Trade().Requests().empty());
  EXPECT_FALSE(socket.Connected());

  op.ReadyToSend = false;
  // Account and password are valid here, which leaves the pending request as the reason for
  // refusing.
  Type(*w, "10001", "123456");
  w->ConnectToSite();
  EXPECT_EQ(boxes.last().text, "上次请求未应答，请稍候!");
  op.ReadyToSend = true;

  // The file disappears after the window was built, so both buttons must look for it again when
  // pressed.
  plat::RemoveFile(file);
  w->ConnectToSite();
  EXPECT_EQ(boxes.last().text, "配置文件『Deltrex.ini』不存在！");
  w->SpeedButtonClick();
  EXPECT_EQ(boxes.last().text, "配置文件『Deltrex.ini』不存在！");
}

TEST_F(LoginWindow, KeysInThePasswordNeedASiteAndEnterLogsIn) {
  WriteSites(file, "Address", {});
  auto w = Open();
  // sendEvent delivers the key before it returns, so the box can be checked on the next line
  // without pumping.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(w->EdtClientPass, &key);
  EXPECT_EQ(boxes.last().text, "交易地址未设置!");
  WriteSite(sim_->Trade().Port());
  w->LoadSites();
  Type(*w, "10001", "123456");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w->EdtClientPass, &enter);
  EXPECT_TRUE(PumpUntil([&] { return w->result() == plat::mrOk; }));
}

TEST_F(LoginWindow, TheBackEndReadsTheLoginRequestAsTyped) {
  // A bare listener takes the simulator's place so that the test can read the request's raw bytes.
  std::uint16_t port = 0;
  plat::SOCKET listener = plat::ListenLocal(20000, 4, &port);
  ASSERT_NE(listener, plat::INVALID_SOCKET);
  WriteSite(port);
  auto w = Open();
  Type(*w, "10001", "pw12");
  w->ConnectToSite();
  // One thread plays both ends: the listener's backlog holds the window's connection until it is
  // accepted here.
  plat::SOCKET peer = plat::SocketAccept(listener);
  ASSERT_NE(peer, plat::INVALID_SOCKET);
  plat::SocketSetTimeouts(peer, 3000, 3000);
  std::string bytes;
  char chunk[512];
  sim::deltrex::PacketHeader h;
  // Reads the 80-byte header first, then as many bytes as it announces: with a body_length of 40
  // the loop ends at 120. The first condition keeps body_length from counting before the header
  // has been parsed.
  while (bytes.size() < 80 || bytes.size() < 80 + static_cast<std::size_t>(h.body_length)) {
    int n = plat::SocketRecv(peer, chunk, sizeof chunk);
    ASSERT_GT(n, 0);
    bytes.append(chunk, n);
    if (bytes.size() >= 80)
      sim::deltrex::ParseHeader({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, h);
  }
  EXPECT_EQ(h.function, 5100);
  // The last argument gives the direction: false turns the enciphered body back into plain text.
  auto body = sim::deltrex::ApplyCipher(h.cipher, bytes.substr(80), {}, false);
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(*body, "0||10001|||pw12|6.1.3.0042|1|1|0|");
  // Stays false because this listener never answers, which is what blocks a second request
  // meanwhile.
  EXPECT_FALSE(op.ReadyToSend);
  EXPECT_EQ(w->TypedClientNo, 10001);
  plat::SocketClose(peer);
  plat::SocketClose(listener);
}

TEST_F(LoginWindow, SuccessFillsTheSessionAndLeavesTheClockAlone) {
  // A date far ahead of the machine's, so that a login which set the clock from it would be
  // noticed below.
  StartSim("20301231", "2006");
  auto w = Open();
  w->SaveName->setChecked(true);
  Type(*w, "10001", "123456");
  w->ConnectToSite();
  ASSERT_TRUE(PumpUntil([&] { return w->result() == plat::mrOk; }));
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(op.ClientNo, 10001);
  EXPECT_EQ(plat::GbkToUtf8(op.ClientName), "张三");
  EXPECT_EQ(op.TradePassword, "123456");
  EXPECT_EQ(op.ServerVersion, "2006");
  EXPECT_EQ(op.PasswordChangeTail, "0");
  EXPECT_EQ(plat::GbkToUtf8(op.ServerIpText), "模拟站点");
  EXPECT_FALSE(outcome.CertificateLoginRequired);
  EXPECT_TRUE(socket.Connected());   // the main window takes the link over
  // The back end's date is kept; the machine's clock stays where it was.
  EXPECT_EQ(outcome.ServerDate, "20301231");
  // The limit lies almost a year before the back end's 20301231, so a clock moved to that date
  // would fail here.
  EXPECT_LT(std::chrono::system_clock::now(), std::chrono::sys_days(std::chrono::year{2030} / 1 / 1));
  int codes = 0;
  for (const auto& c : op.ExchangeAccount) codes += !c.empty();
  EXPECT_GT(codes, 0);

  // The next start shows the remembered client; unchecking forgets it at the next login.
  socket.Close();
  TROperator fresh;
  op = fresh;
  auto again = Open();
  EXPECT_TRUE(again->SaveName->isChecked());
  EXPECT_EQ(again->EdtClientId->text(), "10001");
  again->SaveName->setChecked(false);
  Type(*again, "10001", "123456");
  again->ConnectToSite();
  ASSERT_TRUE(PumpUntil([&] { return again->result() == plat::mrOk; }));
  EXPECT_EQ(plat::IniGetString(file, "Param", "LastId", "<none>"), "");
  EXPECT_EQ(plat::IniGetString(file, "Param", "SaveName", ""), "0");
}

TEST_F(LoginWindow, AnOlderBackEndLogsInWithItsLayout) {
  // A version written as a date before 2006's layout marker's kind selects the older field layout.
  StartSim("20261218", "20070516");
  auto w = Open();
  Type(*w, "10001", "123456");
  w->ConnectToSite();
  ASSERT_TRUE(PumpUntil([&] { return w->result() == plat::mrOk; }));
  EXPECT_EQ(op.ServerVersion, "20070516");
  EXPECT_EQ(op.PasswordChangeTail, "0");
  EXPECT_EQ(op.BillParam2, "1");      // field 19
  EXPECT_EQ(op.BillParam3, "1");      // field 23: the fund-fare flag
  EXPECT_EQ(op.LoginField23, "");     // no service page on an older back end
  EXPECT_EQ(op.BackEndLevel, "2006");
}

TEST_F(LoginWindow, AnswerFaultsCloseTheLinkWithoutLoggingIn) {
  // A well-formed answer for client 10002, while the test types 10001; the number alone makes it
  // foreign to this login.
  sim::deltrex::Answer other;
  other.body = "6.1.3.0042|10002|李四|1|1|1||0|||0|||||||||\r\n";
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::string box;
  } cases[] = {
      {"cipher 0",
       [&] {
         auto o = sim_->Trade().Options();
         o.answer_cipher = '0';
         sim_->Trade().SetOptions(o);
       },
       "不支持该种加密方式"},
      {"another client", [&] { sim_->Trade().ScriptAnswer(5100, other); },
       "应答超时,请点最快站点，手动选择其他交易站点"},
  };
  for (const auto& c : cases) {
    StartSim("20261218", "2006");
    op = TROperator{};
    // Must follow StartSim, which replaces the simulator: a fault arranged earlier would go to the
    // one just destroyed.
    c.arrange();
    auto w = Open();
    const std::size_t before = boxes.count();
    Type(*w, "10001", "123456");
    w->ConnectToSite();
    ASSERT_TRUE(PumpUntil([&] { return boxes.count() > before; })) << c.what;
    EXPECT_EQ(boxes.last().text, c.box) << c.what;
    EXPECT_EQ(op.ClientNo, 0) << c.what;
    EXPECT_NE(w->result(), plat::mrOk) << c.what;
    EXPECT_FALSE(socket.Connected()) << c.what;
  }
}

TEST_F(LoginWindow, AForeignPacketDoesNotStallTheNextAttempt) {
  auto w = Open();
  sim_->Trade().InjectFault(sim::deltrex::Fault::BadStartByte, 5100);
  Type(*w, "10001", "123456");
  w->ConnectToSite();
  // Bytes that form no valid answer still release the send flag, but they are not counted as an
  // answer.
  ASSERT_TRUE(PumpUntil([&] { return op.ReadyToSend; }));   // the stray bytes arrived
  EXPECT_EQ(w->AnswerCount, 0);
  // Ends the spoiled attempt as the timer would, without waiting for it; the next login must not
  // stumble over what was left of it.
  w->TmrTimeOutTimer();
  w->ConnectToSite();
  ASSERT_TRUE(PumpUntil([&] { return w->result() == plat::mrOk; }));
  EXPECT_EQ(op.ClientNo, 10001);
}

TEST_F(LoginWindow, ACertificateDemandRunsTheCertificateStep) {
  std::vector<std::string> f(33);
  // Fields count from 0. Field 1 must match the typed account, field 18 selects the newer layout,
  // field 19 is the suffix the hook expects in PasswordChangeTail, and "1" in field 20 demands the
  // certificate.
  f[0] = "6.1.3.0042", f[1] = "10001", f[2] = "张三", f[9] = "46374", f[18] = "2006", f[19] = "9", f[20] = "1";
  sim::deltrex::Answer demand;
  for (const auto& v : f) demand.body += v + "|";
  demand.body += "\r\n";
  for (bool passes : {true, false}) {
    sim_->Trade().ScriptAnswer(5100, demand);
    op = TROperator{};
    env.settingsFile = file;
    env.fileVersion = "6.1.3.0042";
    int asked = 0;
    env.hooks.ExecuteCALogin = [&](TROperator& o, TradeSocket&) {
      ++asked;
      EXPECT_EQ(o.PasswordChangeTail, "9");
      return passes;
    };
    // RunLogin shows the window modally, so a responder plays the user: it types, connects, pumps
    // until the login succeeds and hands back the form's result.
    auto previous = plat::SetModalFormResponder([&](QDialog& form) {
      auto& w = dynamic_cast<TfrmLogin&>(form);
      EXPECT_EQ(w.windowTitle(), "登录...");
      // Open's zero ports are not used here. Busy ports are probed upward, so only a lower bound
      // can be expected.
      EXPECT_GE(op.LocalReturnPort, 2910);
      Type(w, "10001", "123456");
      w.ConnectToSite();
      PumpUntil([&] { return w.result() == plat::mrOk; });
      return w.result();
    });
    EXPECT_EQ(RunLogin(op, socket, outcome, env), passes);
    plat::SetModalFormResponder(previous);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(outcome.CertificateLoginRequired);
    // A refused certificate step must also drop the link, although the password login before it
    // succeeded.
    EXPECT_EQ(socket.Connected(), passes);
    EXPECT_EQ(DeploymentCipherSettings().key, plat::IniGetString(file, "Param", "SessionCipherKey", ""));
    socket.Close();
  }
}

TEST_F(LoginWindow, TheThirdFailedAnswerEndsTheLogin) {
  auto w = Open();
  for (int i = 1; i <= 3; ++i) {
    Type(*w, "10001", "wrong");
    w->ConnectToSite();
    ASSERT_TRUE(PumpUntil([&] { return w->AnswerCount == i; })) << i;
  }
  // Each failed answer brings its own box and the third adds the closing one, so 3 + 1 = 4.
  ASSERT_GE(boxes.count(), 4u);
  EXPECT_EQ(boxes.shown()[0].text, "客户不存在或密码错误,请重试");
  EXPECT_EQ(boxes.last().text, "三次密码输入错误，系统将自动退出！");
  EXPECT_EQ(w->result(), plat::mrCancel);
  EXPECT_EQ(op.ClientNo, 0);
}

TEST_F(LoginWindow, SilenceTimesOutAndTurnsTheAutomaticChoiceOff) {
  // Written before Open, because the window takes the automatic choice from the file when it is
  // built.
  plat::IniWriteString(file, "Address", "ChooseBestTradeServer", "1");
  int choices = 0;
  // The comma counts the call, then returns true as the hook's result.
  env.hooks.ChooseBestSite = [&](TfrmLogin&) { return ++choices, true; };
  auto w = Open();
  EXPECT_TRUE(w->AutoChooseSite);
  sim_->Trade().InjectFault(sim::deltrex::Fault::Silence, 5100);
  Type(*w, "10001", "123456");
  w->ConnectToSite();
  EXPECT_EQ(choices, 1);
  // Waits until the back end has the request, so that the state checked below is that of a sent
  // but unanswered login.
  ASSERT_TRUE(PumpUntil([&] { return sim_->Trade().Requests().size() == 1; }));
  EXPECT_FALSE(op.ReadyToSend);
  EXPECT_TRUE(w->TmrTimeOut->isActive());
  EXPECT_EQ(w->TmrTimeOut->interval(), 6000);
  w->TmrTimeOutTimer();   // what the timer runs when it fires
  EXPECT_EQ(boxes.last().text, "服务器应答超时！请点最快站点手动选择其他交易站点重新尝试！");
  EXPECT_TRUE(op.ReadyToSend);
  EXPECT_FALSE(w->AutoChooseSite);
  EXPECT_EQ(plat::IniGetString(file, "Address", "ChooseBestTradeServer", ""), "0");
  EXPECT_FALSE(socket.Connected());
}

TEST_F(LoginWindow, TheFundPasswordKindLogsInWithTheFundPassword) {
  auto w = Open();
  w->mnuSwitchClick();
  EXPECT_EQ(op.PasswordKind, 3);
  EXPECT_EQ(w->lblPass->text(), "资金密码：");
  // The other logins use 123456; this password differs, so success shows that the chosen kind
  // reached the back end.
  Type(*w, "10001", "654321");
  w->ConnectToSite();
  ASSERT_TRUE(PumpUntil([&] { return w->result() == plat::mrOk; }));
  w->mnuSwitchClick();
  EXPECT_EQ(op.PasswordKind, 1);
  EXPECT_EQ(w->lblPass->text(), "交易密码：");
}

// A right click on the window offers the password kind; the menu's hidden exit stays hidden.
TEST_F(LoginWindow, TheWindowsMenuSwitchesThePasswordKind) {
  auto w = Open();
  std::vector<plat::PopupMenuItem> offered;
  plat::testing::Scoped<plat::PopupMenuResponder> answer(
      plat::SetPopupMenuResponder, [&](const plat::PopupMenuRequest& r) {
        offered = r.items;
        // The same menu item is picked both times, so the first click moves the kind from 1 to 3
        // and the second back to 1.
        return r.IdOf("交易密码/客户密码");
      });
  auto rightClick = [&] {
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 250), w->mapToGlobal(QPoint(20, 250)));
    QApplication::sendEvent(w.get(), &click);
  };
  rightClick();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(op.PasswordKind, 3);
  EXPECT_EQ(w->lblPass->text(), "资金密码：");
  EXPECT_FALSE(w->MnuExit->isVisible());
  EXPECT_EQ(w->MnuExit->shortcut(), QKeySequence(Qt::Key_Escape));
  rightClick();
  EXPECT_EQ(op.PasswordKind, 1);
  EXPECT_EQ(w->lblPass->text(), "交易密码：");
  // The hidden exit closes the window with no result, as 退出 does.
  w->show();
  w->MnuExit->trigger();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), plat::mrNone);
}

TEST_F(LoginWindow, AConnectionErrorIsShownAndTurnsTheAutomaticChoiceOff) {
  // Opening and closing a listener yields a port number on which a connection is refused.
  std::uint16_t port = 0;
  plat::SOCKET listener = plat::ListenLocal(20000, 4, &port);
  plat::SocketClose(listener);   // nobody listens there now
  WriteSite(port);
  plat::IniWriteString(file, "Address", "ChooseBestTradeServer", "1");
  auto w = Open();
  Type(*w, "10001", "123456");
  w->ConnectToSite();
  // Only the start and the end of the message are compared; the error text between them depends on
  // the system.
  EXPECT_EQ(boxes.last().text.rfind("通讯连接出错：", 0), 0u);
  EXPECT_NE(boxes.last().text.find("，请点最快站点，手动选择交易最快的站点"), std::string::npos);
  EXPECT_FALSE(w->TmrTimeOut->isActive());
  EXPECT_FALSE(w->tmrChooseBestServer->isActive());
  EXPECT_EQ(plat::IniGetString(file, "Address", "ChooseBestTradeServer", ""), "0");
}

TEST_F(LoginWindow, BusyLocalPortsAreProbedUpward) {
  // These sockets hold their ports for the whole test, so the window cannot bind the numbers it is
  // given.
  plat::UdpSocket busyReturns, busyPrice;
  ASSERT_TRUE(busyReturns.Open(0, 0));
  ASSERT_TRUE(busyPrice.Open(0, 0));
  env.settingsFile = file;
  op.LocalReturnPort = busyReturns.Port();
  op.LocalPricePort = busyPrice.Port();
  // Built directly, because Open would set both ports back to 0 and leave nothing to probe.
  TfrmLogin w(op, socket, outcome, env);
  EXPECT_EQ(w.TimrLocalUdpPort->interval(), 50);
  EXPECT_EQ(w.TimrLocalPricePort->interval(), 50);
  ASSERT_TRUE(PumpUntil([&] { return w.ReturnPortHeld() != 0 && w.PricePortHeld() != 0; }));
  // If the busy port were 40000, the session would have to end with 40001 or higher, and the
  // checks below require it to be the port the window really holds.
  EXPECT_GT(op.LocalReturnPort, busyReturns.Port());
  EXPECT_GT(op.LocalPricePort, busyPrice.Port());
  EXPECT_EQ(w.ReturnPortHeld(), op.LocalReturnPort);
  EXPECT_EQ(w.PricePortHeld(), op.LocalPricePort);
}

TEST_F(LoginWindow, ThroughSocks5AndSocks4WithAPlainPasswordInTheFile) {
  sim::EventLog log;
  sim::ProxyOptions popt;
  popt.socks5_auth = sim::Socks5Auth::UserPassword;
  sim::ProxyServers proxies(log, popt);
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  for (const char* type : {"1", "2"}) {
    // ProxyType "1" goes through SOCKS5 and "2" through SOCKS4, each on the port of its own
    // simulated proxy.
    const int port = std::string(type) == "1" ? proxies.Socks5Port() : proxies.Socks4Port();
    for (auto [key, value] : {std::pair<const char*, std::string>{"UseProxy", "1"}, {"ProxyType", type},
                              {"ProxyIp", "127.0.0.1"}, {"ProxyPort", std::to_string(port)},
                              {"UserCheck", "1"}, {"UserName", "proxy"}, {"UserPassword", "proxy123"}})
      plat::IniWriteString(file, "Address", key, value);
    op = TROperator{};
    auto w = Open();
    Type(*w, "10001", "123456");
    w->ConnectToSite();
    ASSERT_TRUE(PumpUntil([&] { return w->result() == plat::mrOk; })) << type;
    EXPECT_EQ(op.SocksLevel, std::string(type) == "1" ? "5" : "4");
    // The password stands in the file as plain text and must be read unchanged. It is expected for
    // SOCKS4 too, although that protocol carries no password.
    EXPECT_EQ(op.ProxyPassword, "proxy123");
    socket.Close();
  }
}

}  // namespace
}  // namespace deltrex
