/*
 * Tests how a trade session sends requests, notices a lost link and connects again. The first half
 * runs on fakes, with the operator record and the model shared between test and session, and steps
 * the countdown by hand. The second half joins a real socket, the session and the answer reception
 * to a simulated back end, and waits for answers with PumpUntil. A break starts a five-second
 * countdown, its fifth tick begins the connect, and a connect that succeeds sends the client
 * checks.
 */
#include "onlinetrade/protocol/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "onlinetrade/protocol/answer_reception.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/testing/test_support.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/proxies.h"

namespace deltrex {
namespace {

using testing::FakeLink;

// The session is built from op, model, host and link, so these are declared ahead of it.
// ReadyToSend is set by hand, as the fake link starts out connected.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.ReadyToSend = true;
    // Keeps each text in order, so a test can still find one that a later status has replaced.
    model.OnStatus = [this](const TRDisplay& d) { statuses.push_back(d.Text); };
  }
  bool Request(int function, std::string body) {
    SetRequestFunction(op, function);
    op.RequestBody = std::move(body);
    return session.SendRequest();
  }
  TROperator op;
  SessionModel model;
  testing::FakeHost host;
  FakeLink link;
  TradeSession session{op, model, host, link};
  std::vector<std::string> statuses;
};

TEST_F(SessionTest, OneRequestAtATime) {
  EXPECT_TRUE(Request(5300, "0||10001|123456|"));
  EXPECT_FALSE(op.ReadyToSend);
  EXPECT_TRUE(op.TimeoutArmed);
  EXPECT_EQ(model.statusHint.Text, "正在等待『查资金』应答...");
  EXPECT_FALSE(Request(5301, "0||10001|123456|"));
  EXPECT_EQ(host.boxes, std::vector<std::string>{"上次请求未应答！"});
  EXPECT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(FakeLink::BodyOf(link.sent[0]), "0||10001|123456|");
  // The answer time-out counts from the send.
  EXPECT_FALSE(session.AnswerOverdue());
  // Eight seconds as a fraction of a day; the fake clock has stood still until here, so the check
  // above saw no time pass.
  host.now += 8.0 / 86400;
  EXPECT_TRUE(session.AnswerOverdue());
}

TEST_F(SessionTest, RefusedSendsLeaveTheSessionReady) {
  link.connected = false;
  // A link already down costs only a red status line, with no box, and must not leave the session
  // waiting for an answer.
  EXPECT_FALSE(Request(5300, "x|"));
  EXPECT_TRUE(op.ReadyToSend);
  EXPECT_EQ(model.statusHint.Text, "服务器忙或者与Internet连接断开！");
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);

  // A send the link does not take breaks the link: one box, then the status line says so.
  link.connected = true;
  link.shortSend = true;
  EXPECT_FALSE(Request(5300, "x|"));
  EXPECT_EQ(host.boxes, std::vector<std::string>{"发送失败，请检查通讯线路！"});
  EXPECT_TRUE(op.ReadyToSend);
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(model.linkStatus.Text, "通讯断开");
  EXPECT_TRUE(session.ReconnectTimerEnabled());
  EXPECT_FALSE(Request(5300, "x|"));
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(model.statusHint.Text, "服务器忙或者与Internet连接断开！");

  // A request past the 8,192-byte send buffer is refused, not sent.
  link.connected = true;
  link.shortSend = false;
  // The fake link recorded the short send too, so the list is emptied before proving that nothing
  // goes out.
  link.sent.clear();
  // 8,113 bytes of body and 80 of header make 8,193; the 8,112 below fill the buffer exactly and
  // are sent.
  EXPECT_FALSE(Request(5202, std::string(8192 - 80 + 1, 'x')));
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(model.statusHint.Color, TextColor::Red);
  EXPECT_TRUE(Request(5202, std::string(8192 - 80, 'x')));
}

TEST_F(SessionTest, ShowStatusKeepsAFailureOnceAndIgnoresOtherKinds) {
  ShowStatus(model, {'1', "委托确认失败：资金不足"});
  model.KeepFailureOnce = true;
  // The flag swallows this one status and is cleared by it, so the failure stays readable once and
  // later statuses show again.
  ShowStatus(model, {'0', "正在等待"});
  EXPECT_EQ(model.statusHint.Text, "委托确认失败：资金不足");
  EXPECT_FALSE(model.KeepFailureOnce);
  ShowStatus(model, {'3', "不显示"});
  EXPECT_EQ(model.statusHint.Text, "委托确认失败：资金不足");
  EXPECT_EQ(model.LastStatusText, "不显示");
  ShowStatus(model, {'2', "好"});
  EXPECT_EQ(model.statusHint.Color, TextColor::Green);
}

TEST_F(SessionTest, CountdownThenReconnectChecksOwnThenAgentClients) {
  // The two lists run in different orders: the checks must follow CheckedAgentClients, with the
  // passwords looked up in AgentClients. The own client, 10001, goes first with the password from
  // op.
  model.CheckedAgentClients = {"10002", "10003"};
  model.AgentClients = {"10001|张三|123456|", "10003|王五|333333|", "10002|李四|222222|"};
  // Stands, with the file name below, for work cut short by the break: pages locked and a download
  // under way, both of which the close must undo.
  model.pagesEnabled = false;
  model.download.fileName = "a.zip";
  session.TradeSocketSessionClosed(0);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(model.linkStatus.Text, "通讯断开");
  EXPECT_EQ(model.linkStatus.Color, TextColor::Red);
  EXPECT_EQ(model.statusHint.Text, "通讯断开，请检查线路，离断线自动重新连接还剩：5秒");
  EXPECT_TRUE(model.pagesEnabled);
  EXPECT_TRUE(model.download.fileName.empty());
  ASSERT_TRUE(session.ReconnectTimerEnabled());
  EXPECT_EQ(host.timerStates, std::vector<bool>{true});
  // The close showed 5, so four ticks count from 4 to 1, and the fifth, below, connects instead of
  // showing 0.
  for (int left = 4; left >= 1; --left) {
    session.ReconnectTick();
    EXPECT_EQ(model.statusHint.Text, "通讯断开，请检查线路，离断线自动重新连接,还剩：" + std::to_string(left) + "秒");
  }
  link.connected = false;
  // A request still unanswered at the break must not hold back the checks after the reconnect.
  op.ReadyToSend = false;
  session.ReconnectTick();
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "断线自动重新连接..."), statuses.end());
  EXPECT_EQ(link.connects, 1);
  EXPECT_FALSE(session.ReconnectTimerEnabled());
  EXPECT_EQ(host.timerStates, (std::vector<bool>{true, false}));
  // The connect runs on; the link is down until it ends.
  EXPECT_TRUE(link.Connecting());
  EXPECT_EQ(model.linkStatus.Text, "通讯断开");
  EXPECT_TRUE(link.sent.empty());
  link.FinishConnect();
  EXPECT_EQ(model.linkStatus.Text, "通讯正常");
  EXPECT_TRUE(model.RequeryOrders && model.RequeryHoldings && model.RequeryFunds);
  // All three go out in a row without waiting for answers, unlike ordinary requests.
  ASSERT_EQ(link.sent.size(), 3u);
  std::vector<std::string> clients, passwords;
  for (const std::string& p : link.sent) {
    EXPECT_EQ(FakeLink::FunctionOf(p), 5100);
    std::string body = FakeLink::BodyOf(p);
    clients.push_back(GetField(body, 2));
    passwords.push_back(GetField(body, 5));
    EXPECT_EQ(GetField(body, 3), "");
    EXPECT_EQ(GetField(body, 6), "6.1.3.0042");
  }
  EXPECT_EQ(clients, (std::vector<std::string>{"10001", "10002", "10003"}));
  EXPECT_EQ(passwords, (std::vector<std::string>{"123456", "222222", "333333"}));
}

TEST_F(SessionTest, AFailedReconnectStartsTheCountdownAgain) {
  session.TradeSocketError();
  EXPECT_EQ(model.statusHint.Text, "通讯断开，请检查线路，离断线自动重新连接,还剩：5秒");
  // The fake link hands this over only in FinishConnect, so the countdown below runs as usual and
  // the timer stays off until the connect has ended.
  link.connectError = 10061;
  for (int i = 0; i < 5; ++i) session.ReconnectTick();
  EXPECT_FALSE(session.ReconnectTimerEnabled());
  link.FinishConnect();
  EXPECT_TRUE(session.ReconnectTimerEnabled());
  EXPECT_EQ(model.LastDisconnectText, "通讯断开:连接请求被拒绝，错误号:10061");
  EXPECT_EQ(session.ReconnectTag(), 0);
}

// A break in a tick shows at once; its countdown, and a reconnect's checks, wait for the tick's end.
TEST_F(SessionTest, LinkBreaksDuringATimerTickShowAtOnceAndCountAfterIt) {
  // Leaves a request without an answer, so the break has an order to report as being in an unknown
  // state.
  ASSERT_TRUE(Request(5202, "x|"));
  session.BeginTimerTick();
  link.connected = false;
  session.TradeSocketSessionClosed(10054);
  EXPECT_EQ(model.linkStatus.Text, "通讯断开");
  EXPECT_EQ(model.statusHint.Text, "通讯断开:虚电路被远端复位，错误号:10054，离断线自动重新连接还剩：5秒");
  EXPECT_TRUE(op.ReadyToSend) << "the lost link answers nothing more";
  ASSERT_EQ(model.LostOrderNotices.size(), 1u);
  EXPECT_NE(model.LostOrderNotices[0].find("委托状态未知"), std::string::npos);
  EXPECT_TRUE(model.RequeryOrders);
  EXPECT_FALSE(session.ReconnectTimerEnabled());
  session.EndTimerTick();
  EXPECT_TRUE(session.ReconnectTimerEnabled());
  EXPECT_EQ(model.LastDisconnectText, "通讯断开:虚电路被远端复位，错误号:10054");
  // Drops the 5202 packet, so that what is counted below is only the client check: one, as no
  // agent clients are set.
  link.sent.clear();
  for (int i = 0; i < 5; ++i) session.ReconnectTick();
  session.BeginTimerTick();
  link.FinishConnect();
  EXPECT_TRUE(link.sent.empty());
  session.EndTimerTick();
  EXPECT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(model.linkStatus.Text, "通讯正常");
  // While the main timer is off (the window closing) breaks are ignored.
  TradeSession closing{op, model, host, link};
  // This second session shares the model but has its own timer state, so the first session's
  // countdown cannot show in the result.
  closing.SetSystemTimerEnabled(false);
  closing.TradeSocketError();
  EXPECT_FALSE(closing.ReconnectTimerEnabled());
}

TEST_F(SessionTest, SiteSwitchRestartsOnlyWhenConfirmed) {
  host.answer = kAnswerNo;
  session.OfferServerSwitch();
  EXPECT_EQ(host.restarts, 0);
  host.answer = kAnswerYes;
  session.OfferServerSwitch();
  EXPECT_EQ(host.restarts, 1);
  EXPECT_EQ(host.boxes.back(), "是否要切换交易服务器地址？");
}

// The real socket against the simulated back end over loopback.
class LoopbackSession : public ::testing::Test {
 protected:
  // Start gets zeros for ports, so ServerPort is read after it. The callbacks pass data from the
  // socket to the reception, which calls the handler set for the answer's family once op holds the
  // answer.
  void SetUp() override {
    sim::deltrex::DeltrexSimOptions opt;
    opt.feed_step_ms = 0;
    opt.trade.writes.split = true;
    sim_ = std::make_unique<sim::deltrex::DeltrexSim>(opt);
    sim::deltrex::BuildDemoBook(sim_->GetBook(), "20261218", 7);
    ASSERT_TRUE(sim_->Start(0, 0, 0));
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerAddress = "127.0.0.1";
    op.ServerPort = sim_->Trade().Port();
    link.OnDataAvailable = [this](std::string_view b, int e) { reception.HandleAnswerData(b, e); };
    link.OnSessionClosed = [this](int e) { session.TradeSocketSessionClosed(e); };
    // Keeps the header character at offset 25, where '0' is what ConnectAndCheck takes as success.
    reception.SetHandler(AnswerFamily::ClientCheck, [this](TFunctionNumber) { checks.push_back(op.AnswerHeader[25]); });
    reception.SetHandler(AnswerFamily::AccountQuery, [this](TFunctionNumber) { funds.push_back(op.AnswerBody); });
  }
  // Connect returns its result directly, and the connected event is then raised by hand, which
  // sends the client check. A second use needs checks emptied first, or the old entry would end
  // the wait at once.
  bool ConnectAndCheck() {
    if (link.Connect(session.ConnectSettings()) != 0) return false;
    session.TradeSocketSessionConnected(0);
    return plat::testing::PumpUntil([&] { return !checks.empty(); }) && checks.back() == '0';
  }

  std::unique_ptr<sim::deltrex::DeltrexSim> sim_;
  TROperator op;
  SessionModel model;
  testing::FakeHost host;
  TradeSocket link;
  TradeSession session{op, model, host, link};
  AnswerReception reception{op, model, host};
  std::vector<char> checks;
  std::vector<std::string> funds;
};

TEST_F(LoopbackSession, ChecksTheClientQueriesAndReconnectsAfterABreak) {
  ASSERT_TRUE(ConnectAndCheck());
  EXPECT_EQ(model.statusHint.Text, "『客户校验』返回成功！");
  SetRequestFunction(op, 5300);
  op.RequestBody = "0||10001|123456|";
  ASSERT_TRUE(session.SendRequest());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !funds.empty(); }));
  EXPECT_NE(funds[0].find("\r\n"), std::string::npos);

  // The connection closes on this request, so the break arrives while the session is waiting for
  // an answer.
  sim_->Trade().InjectFault(sim::deltrex::Fault::Close, 5300);
  op.RequestBody = "0||10001|123456|";
  SetRequestFunction(op, 5300);
  ASSERT_TRUE(session.SendRequest());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return session.ReconnectTimerEnabled(); }));
  EXPECT_EQ(model.linkStatus.Text, "通讯断开");
  // Emptied so that the wait below ends on the new check and not on the one from the first
  // connect.
  checks.clear();
  for (int i = 0; i < 5; ++i) session.ReconnectTick();
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !checks.empty(); }));
  EXPECT_EQ(checks.back(), '0');
  EXPECT_EQ(model.linkStatus.Text, "通讯正常");
}

// The back end closes right behind its answer while the answer's handler has a box open: the
// break is told inside the box's loop, not once the box is gone.
TEST_F(LoopbackSession, ACloseBehindAnAnswerIsToldWhileItsHandlerWaits) {
  ASSERT_TRUE(ConnectAndCheck());
  bool toldInHandler = false;
  reception.SetHandler(AnswerFamily::AccountQuery, [&](TFunctionNumber) {
    toldInHandler = plat::testing::PumpUntil([&] { return model.linkStatus.Text == "通讯断开"; }, 15000);
  });
  sim_->Trade().InjectFault(sim::deltrex::Fault::CloseAfterAnswer, 5300);
  SetRequestFunction(op, 5300);
  op.RequestBody = "0||10001|123456|";
  ASSERT_TRUE(session.SendRequest());
  // The answer and the close are both on the wire before the event loop hands the answer over.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (sim_->Trade().OpenConnections() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  // This wait delivers the answer and so contains the handler's own wait. Its limit is the larger
  // one, 20000 against 15000, so a break missed inside can still be seen here, and toldInHandler
  // tells the two cases apart.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return model.linkStatus.Text == "通讯断开"; }, 20000));
  EXPECT_TRUE(toldInHandler);
  EXPECT_FALSE(link.Connected());
  EXPECT_TRUE(session.ReconnectTimerEnabled());
}

TEST_F(LoopbackSession, AnswersInManyCompressedPacketsUnderEachCipher) {
  ASSERT_TRUE(ConnectAndCheck());
  for (char cipher : {'0', '1', '2'}) {
    sim::deltrex::TradeBackendOptions opt = sim_->Trade().Options();
    opt.answer_cipher = cipher;
    opt.compression = sim::deltrex::Compression::Always;
    opt.packet_body = 16;
    sim_->Trade().SetOptions(opt);
    // Without this the answer under the previous cipher would end the wait below.
    funds.clear();
    SetRequestFunction(op, 5300);
    op.RequestBody = "0||10001|123456|";
    ASSERT_TRUE(session.SendRequest()) << cipher;
    ASSERT_TRUE(plat::testing::PumpUntil([&] { return !funds.empty(); })) << cipher;
    EXPECT_EQ(model.statusHint.Text, "『查资金』返回成功！");
    // The closing line break shows that the last piece arrived and that nothing from the cipher is
    // left behind it.
    EXPECT_EQ(funds[0].substr(funds[0].size() - 2), "\r\n") << cipher;
    EXPECT_GT(funds[0].size(), 20u);
  }
}

TEST_F(LoopbackSession, ThroughSocks4AndSocks5Proxies) {
  sim::EventLog log;
  sim::ProxyOptions popt;
  popt.socks5_auth = sim::Socks5Auth::UserPassword;
  sim::ProxyServers proxies(log, popt);
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  op.UseProxy = true;
  op.ProxyHost = "127.0.0.1";
  op.ProxyAuth = true;
  op.ProxyUser = "proxy";
  op.ProxyPassword = "proxy123";
  for (const char* level : {"4", "5"}) {
    op.SocksLevel = level;
    op.ProxyPort = std::to_string(std::string(level) == "4" ? proxies.Socks4Port() : proxies.Socks5Port());
    checks.clear();
    op.ReadyToSend = true;
    EXPECT_TRUE(ConnectAndCheck()) << "SOCKS" << level;
    link.Close();
  }
  op.ProxyPassword = "wrong";
  // SocksLevel is still "5" from the last pass, the level whose login carries a password, so the
  // wrong one makes Connect fail.
  EXPECT_NE(link.Connect(session.ConnectSettings()), 0);
}

TEST(TradeSocket, AProxyThatNeverAnswersTimesOut) {
  std::uint16_t port = 0;
  // Nothing accepts on this listener, yet the system completes the TCP connection from its
  // backlog. The connect therefore gets as far as the SOCKS greeting and must give up there after
  // timeoutMs; the target port 1 is never reached.
  plat::SOCKET listener = plat::ListenLocal(20000, 4, &port);
  ASSERT_NE(listener, plat::INVALID_SOCKET);
  TradeSocket link;
  TradeConnectSettings s;
  s.address = "127.0.0.1";
  s.port = 1;
  s.useProxy = true;
  s.socksLevel = "5";
  s.proxyHost = "127.0.0.1";
  s.proxyPort = port;
  s.timeoutMs = 300;
  EXPECT_EQ(link.Connect(s), plat::WSAETIMEDOUT);
  EXPECT_FALSE(link.Connected());
  plat::SocketClose(listener);
}

}  // namespace
}  // namespace deltrex
