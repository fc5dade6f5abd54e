/*
 * Runs the main frame's connection code against scripted links, a login dialog with a preset
 * result and recorded message boxes. ConnectionTest covers the first start through FormCreate,
 * ConnectedTest the manual connect and disconnect on a frame whose markets are there already, and
 * ThreadedReconnectTest the silent reconnection with a real worker thread. The outcome is read
 * from the shared call log, whose order matters, from the progress messages a dialog window got,
 * and from the clients the connection still holds. frame->reconnectBudget ties the parts together:
 * it is 12 after a full success and -1 when no automatic reconnection may follow.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

#include "analysis/core/news_index.h"
#include "analysis/core/stored_password.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/clock.h"
#include "platform/ipc.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm::frametest {
namespace {

// The frame makes the registry itself, as the connect path does.
class ConnectionTest : public FrameFixture {
 protected:
  // With the preload off, the market data has to come from FormCreate itself, so a start can fail
  // for want of it, as OfflineWithoutMarketDataCloses shows.
  bool PreloadMarkets() const override { return false; }
};

// The numbers are the results of the three steps in the order they run: login, version check,
// market information. 0 lets the connect go on to the next step. The notice is the server's text
// for a refused login.
LinkScript Script(int login, int version, int marketInfo, std::string notice = "") {
  LinkScript s;
  s.loginResult = login;
  s.versionResult = version;
  s.marketInfoResult = marketInfo;
  s.notice = std::move(notice);
  return s;
}

TEST_F(ConnectionTest, ConnectInfoServerResults) {
  // One connect: the scripted answers, then the expected return value, progress messages and
  // message box.
  struct Case {
    LinkScript script;
    bool skipVersion;
    int result;
    std::vector<MessageLog::Seen> progress;
    // A login result of 1 or 2 shows no box even with a notice, as the "x" of the first row
    // proves. Result 4 shows the notice, and nothing when the notice is empty.
    const char* box;   // text, or null for none
  };
  const plat::UINT error = LOGIN_PROGRESS_ERROR, connected = LOGIN_PROGRESS_CONNECTED;
  // The last number of a progress entry is not always the return value: a refused login passes its
  // own code on, so 4 gives {error, 0, 4}, while a failed version check or market information
  // returns 3 but reports 0. The version check comes before the connected message and the market
  // information after it, so Script(0, 2, 0) reports only the error and Script(0, 0, 1) reports
  // connected first. A started updater reports nothing at all.
  const Case cases[] = {
      {Script(1, 0, 0, "x"), false, 1, {{error, 0, 1}}, nullptr},
      {Script(2, 0, 0), false, 2, {{error, 0, 2}}, nullptr},
      {Script(4, 0, 0, "用户名或密码错误。"), false, 4, {{error, 0, 4}}, "用户名或密码错误。"},
      {Script(4, 0, 0), false, 4, {{error, 0, 4}}, nullptr},
      {Script(0, 1, 0), false, kConnectUpdaterStarted, {}, nullptr},
      {Script(0, 2, 0), false, 3, {{error, 0, 0}}, "网络故障，与服务器的连接已断开。  "},
      {Script(0, 2, 0), true, 0, {{connected, 0, 0}}, nullptr},
      {Script(0, 0, 1), true, 3, {{connected, 0, 0}, {error, 0, 0}}, "网络故障，与服务器的连接已断开。  "},
      {Script(0, 0, 0), false, 0, {{connected, 0, 0}}, nullptr},
  };
  for (const Case& c : cases) {
    plat::testing::MessageBoxRecorder boxes;
    MessageLog dialogWindow;
    // The script has to be in place before the call, since the connect makes its client from
    // links.
    links.script = c.script;
    const int result = frame->Connection().ConnectInfoServer(frame->Handle(), dialogWindow.Handle(), c.skipVersion, true, true);
    EXPECT_EQ(result, c.result) << c.script.loginResult << c.script.versionResult << c.script.marketInfoResult;
    EXPECT_EQ(dialogWindow.seen, c.progress) << result;
    // The client is kept only on complete success. A failure after a good login, such as Script(0,
    // 0, 1), must drop it too.
    EXPECT_EQ(frame->Connection().InfoClient() != nullptr, result == 0);
    ASSERT_EQ(boxes.count(), c.box ? 1u : 0u) << result;
    if (c.box) {
      EXPECT_EQ(boxes.last().text, c.box);
    }
    // Without this the client of a successful row would still be there in the next one, and the
    // check for a null client would fail.
    frame->Connection().DestroyInfoClient();
  }
}

TEST_F(ConnectionTest, StartWithTheRealtimeLogin) {
  dialog.frame = frame.get();
  ASSERT_TRUE(frame->FormCreate());
  // The indicator library comes first; the page menus name the start page and the status bar is
  // shown as the settings say.
  EXPECT_EQ(log, (std::vector<std::string>{"index library load", "dialog", "info login", "version", "market info", "info async",
                                           "realtime login", "realtime notices", "row background", "row measure", "row layout keep", "page name",
                                           "status bar shown", "news 0 0"}));
  ASSERT_NE(frame->DataIO(), nullptr);
  // The budget is filled only once the real-time login has succeeded; compare
  // StartWhenTheRealtimeLoginFails.
  EXPECT_EQ(frame->reconnectBudget, 12);
  EXPECT_EQ(Markets().GetMarket(1)->quotes[0].last, 0u) << "yesterday's quotes are cleared";
  EXPECT_TRUE(Context().News().refreshing);
  Context().News().refreshing = false;
}

TEST_F(ConnectionTest, StartWhenTheRealtimeLoginFails) {
  plat::testing::MessageBoxRecorder boxes;
  // Only the real-time login fails. The start still counts as successful and the information
  // client stays, so the program runs without live quotes.
  links.script.realtimeLogin = false;
  ASSERT_TRUE(frame->FormCreate());
  EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
  EXPECT_NE(frame->Connection().InfoClient(), nullptr);
  EXPECT_EQ(frame->reconnectBudget, -1) << "no automatic reconnection before a first success";
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "连接服务器失败，无法取得即时数据。  ");
  EXPECT_EQ(boxes.last().caption, "网络错误");
  Context().News().refreshing = false;
}

TEST_F(ConnectionTest, QuitInTheLoginDialogClosesTheProgram) {
  // A dialog result of 2 is the user's quit. On a first start it ends the program before the
  // blocks are made, hence the null Blocks() below.
  dialog.result = 2;
  EXPECT_FALSE(frame->FormCreate());
  EXPECT_TRUE(frame->closing);
  EXPECT_EQ(frame->Blocks(), nullptr);
  // The window does not have to be gone when FormCreate returns, so the messages are pumped until
  // it is.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !plat::IsWindow(frame->Handle()); }));

  dialog.result = 2;
  // Cleared by hand, as the first part left it set and the check below would otherwise fail
  // whatever the reconnection did.
  frame->closing = false;
  EXPECT_EQ(frame->Connection().ShowLoginDialog(true), 0);
  EXPECT_FALSE(frame->closing) << "a cancelled reconnection keeps the program";
}

TEST_F(ConnectionTest, OfflineBrowsing) {
  plat::testing::MessageBoxRecorder boxes;
  // A dialog result of 3 goes on without a connection: data and blocks are loaded from the local
  // files, no information client is made and no news are asked for.
  dialog.result = 3;
  ASSERT_TRUE(frame->FormCreate());
  ASSERT_NE(frame->DataIO(), nullptr);
  EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
  EXPECT_NE(frame->Blocks(), nullptr);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "脱机浏览时不会显示即时数据。  ");
  EXPECT_EQ(boxes.last().flags, plat::MB_TOPMOST | plat::MB_ICONWARNING);
  EXPECT_FALSE(Has("news 0 0"));
}

TEST_F(ConnectionTest, OfflineWithoutMarketDataCloses) {
  plat::testing::MessageBoxRecorder boxes;
  // This is what sets the test apart from OfflineBrowsing: with no server to ask and no local
  // file, there are no markets to start with.
  plat::RemoveFile(Cfg("mkinfo.cfg"));
  dialog.result = 3;
  EXPECT_FALSE(frame->FormCreate());
  EXPECT_TRUE(frame->closing);
  EXPECT_EQ(boxes.last().text, "初始化数据失败。  ");
}

TEST_F(ConnectionTest, TheDialogLeavesTheAccountInTheFrame) {
  const std::string serverIni = UserFile(Context().Settings(), "SERVER.INI");
  plat::IniWriteString(serverIni, "Server", "UserName", "demo");
  ASSERT_TRUE(WriteStoredPassword(serverIni, "Server", "Password", "demo123"));
  // The file must not hold the password as typed, while the account in memory gets it back in
  // plain form.
  EXPECT_NE(plat::IniGetString(serverIni, "Server", "Password", ""), "demo123");
  // Even a cancelled dialog leaves the saved name and password in the account.
  dialog.result = 2;
  frame->Connection().ShowLoginDialog(true);
  EXPECT_EQ(QuoteUserName(frame->Context().App().Account().user), "demo");
  EXPECT_EQ(plat::FieldToString(Context().Account().user.password, sizeof Context().Account().user.password), "demo123");
}

TEST_F(ConnectionTest, TheDialogsWorkerStartsTheRealtimeClientOnTheGuiThread) {
  plat::testing::MessageBoxRecorder boxes;
  frame->Connection().SetInfoClient(links.NewInfoClient());
  // links now yields no real-time client, which brings up the out-of-memory box. That box shows
  // which thread reported the failure.
  links.noRealtime = true;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    frame->Connection().StartRealtimeClient(0, true);
    done = true;
  });
  // Pumping has to come before the join: the worker's call is carried out on this thread, so
  // joining first would leave both threads waiting for each other.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(links.realtimeThread, std::this_thread::get_id());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "内存不足，无法取得即时数据。  ");
  EXPECT_FALSE(boxes.last().fromWorkerThread);
  // The information client is switched to its asynchronous mode although no real-time client could
  // be made.
  EXPECT_TRUE(Has("info async"));
}

class ConnectedTest : public FrameFixture {};

TEST_F(ConnectedTest, ManualDisconnectAsksFirst) {
  plat::testing::MessageBoxRecorder boxes;
  // The answers are used up in order: the first call gets No and changes nothing, the second gets
  // Yes and disconnects.
  boxes.Answer(plat::IDNO);
  boxes.Answer(plat::IDYES);
  ConnectLinks();
  // Budget and lamp start out as on a live connection, so that the drop to -1 and to tag 0 is seen
  // to come from the disconnect.
  frame->reconnectBudget = 12;
  frame->lamp = ConnectionLamp{2, "已联机，网络正常"};
  frame->Connection().ConnectOrDisconnect();
  EXPECT_NE(frame->Connection().InfoClient(), nullptr);
  EXPECT_EQ(boxes.last().text, "断开与服务器的连接？  ");
  EXPECT_EQ(boxes.last().flags, plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO);
  frame->Connection().ConnectOrDisconnect();
  EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
  EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
  // A disconnect the user asked for must not be undone by the timer, which reconnects only while
  // there is a budget.
  EXPECT_EQ(frame->reconnectBudget, -1);
  EXPECT_EQ(frame->lamp.tag, 0);
}

TEST_F(ConnectedTest, ManualConnectRunsTheFreshSequenceAndTellsTheCompanion) {
  // A window of this same process plays the companion program and counts the WM_COPYDATA messages
  // that reach it.
  struct Companion : plat::WindowProc {
    plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
      if (msg == plat::WM_COPYDATA) ++handovers;
      return plat::DefWindowProc(h, msg, w, l);
    }
    int handovers = 0;
  } companion;
  const plat::HWND window = plat::CreateMessageWindow(&companion);
  frame->Companion().window = window;
  frame->Companion().pid = static_cast<int>(getpid());
  AddPane<FakeReport>("list", kViewReport).sortColumn = 5;
  AddPane("chart", kViewTrend, STKPTR(1, 0, 0));
  AddPane("news", kViewNews);

  frame->Connection().ConnectOrDisconnect();

  EXPECT_EQ(frame->reconnectBudget, 12);
  // Unlike the first start, this sequence has no version check and no market information step. The
  // views are refreshed only after the real-time login: the chart reloads, the list sorts again
  // and the news list is filled last.
  EXPECT_EQ(log, (std::vector<std::string>{"dialog reconnect", "info login", "info async", "realtime login",
                                           "realtime notices", "chart reload chart", "list sort number", "list resort full",
                                           "system messages", "news 0 0", "news news list"}));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return companion.handovers == 1; }));
  // The window refers to the local companion object, so it has to go before that object does.
  plat::DestroyWindow(window);
  Context().News().refreshing = false;
}

TEST_F(ConnectedTest, ManualConnectWithoutRealtime) {
  plat::testing::MessageBoxRecorder boxes;
  links.script.realtimeLogin = false;
  ShowPage();
  frame->Connection().ConnectOrDisconnect();
  EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
  EXPECT_NE(frame->Connection().InfoClient(), nullptr);
  EXPECT_EQ(boxes.last().text, "连接服务器失败，无法取得即时数据。  ");
  EXPECT_TRUE(Has("system messages"));
  // The information client stays and the system messages are still fetched, but without a
  // real-time login there is no automatic reconnection.
  EXPECT_EQ(frame->reconnectBudget, -1);
  Context().News().refreshing = false;
}

// 取消 while connecting, here once the information client has logged in: the real-time login is
// given up, what the connect made goes and nothing is told.
TEST_F(ConnectedTest, ACancelledManualConnectLeavesTheFrameOffline) {
  plat::testing::MessageBoxRecorder boxes;
  struct CancellingDialog : IConnectDialog {
    // Plays the dialog's whole course in one call: log in, ask for the real-time client, then
    // cancel. The result 2 tells the frame that the user gave up.
    int Run(bool reconnecting) override {
      frame->Connection().ConnectInfoServer(frame->Handle(), 0, reconnecting, false, false);
      frame->Connection().StartRealtimeClient(0, reconnecting);
      frame->Connection().CancelLogin();
      return 2;
    }
    // A local struct cannot reach the fixture's members, so the frame is handed in.
    TMFrame* frame = nullptr;
  } cancelling;
  cancelling.frame = frame.get();
  frame->Env().connectDialog = &cancelling;
  ShowPage();
  frame->Connection().ConnectOrDisconnect();
  EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
  EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
  EXPECT_TRUE(Has("realtime abort"));
  // StartRealtimeClient was called, yet the login itself never ran: the cancel came first and the
  // client was aborted instead.
  EXPECT_FALSE(Has("realtime login"));
  EXPECT_FALSE(Has("system messages"));
}

TEST_F(ConnectedTest, BroadcastReachesInitialisedViewsAndTheQuoteRow) {
  ConnectLinks();
  AddPane("list", kViewReport);
  // A view that is not initialised yet must be passed over, so "sleeping" does not turn up in the
  // log.
  AddPane("sleeping", kViewKLine).initialised = 0;
  AddPane<TMultiViewChild>("empty", kViewEmpty);
  row.visible = true;
  frame->quoteRowBlockId = 30;
  // Block 29 is not the quote row's block 30, so only the list gets the command. With 30 the row
  // is laid out, subscribed and repainted before the views are told.
  frame->BroadcastViewCommand(10, STKPTR(0, 0, 0), 29, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"list cmd 10 0:0 29 0"}));
  log.clear();
  frame->BroadcastViewCommand(10, STKPTR(0, 0, 0), 30, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"row layout keep", "subscribe", "statics", "row repaint",
                                           "list cmd 10 0:0 30 0"}));
}

// Market rights are one bit per market and group, the highest bit of a byte first: market * 16 +
// group, so 47 * 16 + 14 = 766, which is byte 95, mask 0x02. Information rights count from
// category 1, so category 128 is bit 127, byte 15, mask 0x01, and category 0 is never granted.
TEST_F(ConnectedTest, Rights) {
  QuoteUserInfo& user = Context().Account().user;
  std::memset(&user, 0, sizeof user);
  user.marketRights[95] = 0x02;   // bit 766: market 47, group 14
  user.marketRights[0] = 0x80;    // bit 0
  user.infoRights[15] = 0x01;     // category 128
  user.infoRights[0] = 0x80;      // category 1
  struct Case {
    std::uint32_t market, group;
    bool right;
  };
  for (const Case& c : {Case{47, 14, true}, Case{47, 13, false}, Case{0, 0, true}, Case{48, 0, false},
                        Case{0, 15, false}, Case{1, 0, false}}) {
    EXPECT_EQ(frame->HasMarketRight(c.market, c.group), c.right) << c.market << "," << c.group;
  }
  for (const auto& [category, right] : {std::pair{0u, false}, {1u, true}, {2u, false}, {128u, true}, {129u, false}}) {
    EXPECT_EQ(frame->HasInfoRight(category), right) << category;
  }
}

// A login that takes its time, on the connector's worker.
class SlowInfoLink : public FakeInfoLink {
 public:
  // The flags are held by reference and belong to SlowLinks, which therefore has to outlive the
  // links it makes.
  SlowInfoLink(CallLog& log, std::atomic<bool>& inLogin, std::atomic<bool>& release)
      : FakeInfoLink(log, LinkScript{}), inLogin_(inLogin), release_(release) {}
  int Login(plat::HWND, bool) override {
    worker = std::this_thread::get_id();
    // Set after worker and before the wait, so a test that has seen inLogin knows the login is
    // under way and can read worker without a race.
    inLogin_ = true;
    while (!release_) plat::SleepMs(5);
    return 0;
  }
  std::thread::id worker;

 private:
  std::atomic<bool>& inLogin_;
  std::atomic<bool>& release_;
 public:
  void Install() override {}
};

class SlowLinks : public FakeLinks {
 public:
  using FakeLinks::FakeLinks;
  // Notes the calling thread, so that the test can tell where a client is made from where it logs
  // in.
  std::unique_ptr<IInfoLink> NewInfoClient() override {
    made = std::this_thread::get_id();
    auto link = std::make_unique<SlowInfoLink>(dummy, inLogin, release);
    last = link.get();
    return link;
  }
  // The slow links write here and not into the fixture's log, which the worker thread must not
  // touch while the GUI thread uses it.
  CallLog dummy;
  std::atomic<bool> inLogin{false}, release{false};
  std::thread::id made;
  // Not owned: valid only as long as the connection keeps the client.
  SlowInfoLink* last = nullptr;
};

// The frame with the program's threaded connector and slow logins.
class ThreadedReconnectTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    connector = MakeThreadLinkConnector();
    env.links = &slow;
    env.connector = connector.get();
    // The base class has already made a frame with the old env. It goes first, so that two frames
    // never exist side by side.
    frame.reset();
    frame = std::make_unique<TMFrame>(env);
    ASSERT_TRUE(frame->CreateFrameWindow(false));
    GrantAllRights();
  }
  void TearDown() override {
    // The frame goes before the connector, as its env holds only a plain pointer to it.
    frame.reset();
    connector.reset();
    FrameFixture::TearDown();
  }
  SlowLinks slow{log};
  std::unique_ptr<ILinkConnector> connector;
};

TEST_F(ThreadedReconnectTest, SilentReconnectionNeverBlocksTheGuiThread) {
  // With a real-time client in place, only the information client is missing. It comes from links
  // and not from slow, so nothing here waits.
  frame->Connection().SetRealtimeClient(links.NewRealtimeClient());
  frame->reconnectBudget = 12;

  frame->Timer1Timer();
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return slow.inLogin.load(); }));
  EXPECT_TRUE(connector->Busy());
  // The client being logged in belongs to the attempt and is not visible in the frame until the
  // login has succeeded.
  EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
  // The GUI thread goes on: the timer ticks and messages are handled while the login waits.
  frame->tickCounter = 4;
  frame->Timer1Timer();
  EXPECT_EQ(plat::SendMessage(frame->Handle(), WM_SUBSCRIBE, 0, 0), 0);
  // The login loops until this is set, so a test that leaves it out would never get its worker
  // back.
  slow.release = true;
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return frame->Connection().InfoClient() != nullptr; }));
  EXPECT_EQ(slow.made, std::this_thread::get_id()) << "clients are made on the GUI thread";
  EXPECT_NE(slow.last->worker, std::this_thread::get_id()) << "and logged in on the worker";
  EXPECT_EQ(frame->reconnectBudget, 12);
  Context().News().refreshing = false;
}

TEST_F(ThreadedReconnectTest, ADisconnectDuringAnAttemptDropsItsResult) {
  frame->reconnectBudget = 12;
  frame->Timer1Timer();
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return slow.inLogin.load(); }));
  // The login still succeeds afterwards. Its result is dropped because the budget, looked at when
  // the attempt comes back, no longer allows a reconnection.
  frame->reconnectBudget = -1;   // pushed out meanwhile
  slow.release = true;
  // Waits for the connector and not for a client, since the point is that no client appears.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !connector->Busy(); }));
  EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
  EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
}

}  // namespace
}  // namespace zenterm::frametest
