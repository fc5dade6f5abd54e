// The main frame of the program, offscreen, against the simulated quote servers on loopback:
// the start connects and logs both clients in from an empty data root, the subscription goes
// out, pushed quotes reach the panes and the index slot, and the close ends both links.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QEvent>
#include <set>
#include <string>
#include <utility>

#include "analysis/core/data_agent.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/news_index.h"
#include "analysis/core/realtime_client.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/alarm_engine.h"
#include "analysis/shell/program_links.h"
#include "analysis/shell/tests/frame_fakes.h"
#include "platform/msgwindow.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm::frametest {

using namespace zenterm::testing;
namespace {

using plat::testing::PumpUntil;

bool VisibleWindowTitled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowTitle() == title) return true;
  }
  return false;
}

// The real-time connections the server took, and those that logged in, by connection.
std::pair<std::set<std::string>, std::set<std::string>> RealtimeConnections(const sim::EventLog& events) {
  std::set<std::string> connected, loggedIn;
  for (const std::string& line : events.Lines()) {
    if (line.rfind("realtime#", 0) != 0) continue;
    const std::string id = line.substr(0, line.find(' '));
    if (line.find(" connected from ") != std::string::npos) connected.insert(id);
    if (line.find(" login user=") != std::string::npos) loggedIn.insert(id);
  }
  return {connected, loggedIn};
}

class FrameEndToEndTest : public QuoteLinkFixture {
 protected:
  void SetUp() override {
    QuoteLinkFixture::SetUp();
    ViewLog() = &log_;
    RegisterFrameFakeViews(shell_.Get());
  }
  void TearDown() override {
    frame_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UnregisterFrameFakeViews(shell_.Get());
    ViewLog() = nullptr;
    Context().Agents().FreeAll();
    Context().InfoRequests().Reset();
    Context().News().refreshing = false;
    QuoteLinkFixture::TearDown();
  }
  // The program's own parts: real clients, the threaded connector, the alarm engine and the
  // connect path to the configured server.
  void MakeFrame() {
    env_.links = links_.get();
    env_.connector = connector_.get();
    env_.makeAlarms = [](TMFrame& frame) { return MakeProgramAlarms(frame); };
    frame_ = std::make_unique<TMFrame>(env_);
    connect_ = std::make_unique<DirectConnect>(*frame_);
    frame_->Env().connectDialog = connect_.get();
    ASSERT_TRUE(frame_->CreateFrameWindow(true));
  }
  bool PaneSaw(const std::string& prefix) const {
    for (const std::string& line : log_) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  std::unique_ptr<IQuoteLinkFactory> links_ = MakeProgramLinks(Context());
  std::unique_ptr<ILinkConnector> connector_ = MakeThreadLinkConnector();
  ScopedContext<ShellContext> shell_{Context()};   // the frame's own, over the fixture's
  FrameEnv env_{&shell_.Get()};
  std::unique_ptr<TMFrame> frame_;
  std::unique_ptr<DirectConnect> connect_;
  CallLog log_;
};

TEST_F(FrameEndToEndTest, StartsConnectsSubscribesTakesQuotesAndCloses) {
  StartServer();
  sim::Quote index = simtest::QuoteOf(0);
  index.prev_close = 1050000;
  index.last = 1061234;
  server->Model().SetQuote(1, 1, index);
  SetQuoteAccount("demo", "secret1");
  tmp.Write("prog/bin/version.txt", "20000137");
  plat::testing::MessageBoxRecorder boxes;
  MakeFrame();

  ASSERT_TRUE(frame_->FormCreate());
  ASSERT_EQ(boxes.count(), 0u) << boxes.last().text;
  ASSERT_NE(frame_->Connection().InfoClient(), nullptr);
  ASSERT_NE(frame_->Connection().RealtimeClient(), nullptr);
  EXPECT_EQ(frame_->Connection().LinkState(), 3u);
  EXPECT_EQ(frame_->reconnectBudget, 12);
  ASSERT_EQ(Markets().MarketCount(), 2);
  EXPECT_EQ(Markets().GetMarket(0)->instrumentCount, kFutures);
  EXPECT_TRUE(Context().Account().HasMarketRight(0, 0)) << "the login brought the account's rights";
  EXPECT_EQ(frame_->indexSlots[0].index, -1);
  EXPECT_EQ(frame_->indexSlots[1].index, 1) << "399001 of market 1";
  ASSERT_NE(frame_->Context().alarms, nullptr);
  NextViewName() = "start";
  frame_->FormShow();
  EXPECT_TRUE(frame_->Widget()->isVisible());
  ASSERT_NE(frame_->Page(), nullptr) << "the show handler opened the start page";

  // On the page: a quote list of two futures and a chart.
  FakeView& list = AddPaneTo(*frame_->Page(), "list", kViewReport);
  list.codes = {STKMS{0, 5}, STKMS{0, 6}};
  AddPaneTo(*frame_->Page(), "chart", kViewKLine, STKPTR(0, 0, 7));
  plat::PostMessage(frame_->Handle(), WM_SUBSCRIBE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return PaneSaw("list cmd 0 0:5 ") && frame_->indexSlots[1].previousClose != 0; },
                        10000));
  const EArray<STKMS>* subscribed = frame_->Connection().RealtimeClient()->Subscription();
  ASSERT_NE(subscribed, nullptr);
  EXPECT_EQ(Keys(*subscribed), (std::vector<STKMS>{{0, 5}, {0, 6}, {1, 1}}));
  EXPECT_EQ(Markets().GetMarket(0)->quotes[5].last, 68105u);
  EXPECT_EQ(frame_->indexSlots[1].previousClose, 1050000u);
  EXPECT_EQ(frame_->indexSlots[1].last, 1061234u);

  // A pushed change: the chart pane hears of it after the list (last pane first), and the
  // alarm on the instrument fires and brings up the triggered-alarms window.
  AlarmData alarm = AlarmData::For(STKPTR(0, 0, 6));
  alarm.upper = 0.01f;
  ASSERT_GE(frame_->Context().alarms->AddAlarm(alarm), 0);
  log_.clear();
  sim::Quote q = simtest::QuoteOf(6);
  q.last = 68222;
  server->Model().SetQuote(0, 6, q);
  ASSERT_TRUE(PumpUntil([&] { return PaneSaw("list cmd 0 0:6 "); }, 10000));
  EXPECT_EQ(log_.front().rfind("chart cmd 0 0:6 ", 0), 0u);
  EXPECT_EQ(Markets().GetMarket(0)->quotes[6].last, 68222u);
  EXPECT_NE(frame_->Context().alarms->alarms.GetAt(0).fired, 0u);
  ASSERT_TRUE(PumpUntil([] { return VisibleWindowTitled("预警系统"); }, 5000));

  // One timer tick with both links up lights the lamp.
  frame_->Timer1Timer();
  EXPECT_EQ(frame_->lamp.tag, 1);

  // On the default page the close offers to save it as a new page; No closes.
  boxes.Answer(plat::IDNO);
  plat::PostMessage(frame_->Handle(), plat::WM_CLOSE, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return !plat::IsWindow(frame_->Handle()); }));
  EXPECT_EQ(boxes.last().text, "对默认页面所作的修改不会被保存，是否另存当前页面？  ");
  EXPECT_EQ(frame_->Connection().InfoClient(), nullptr);
  EXPECT_EQ(frame_->Connection().RealtimeClient(), nullptr);
  EXPECT_EQ(frame_->reconnectBudget, -1);
  EXPECT_EQ(frame_->Connection().LinkState(), 0u);
}

TEST_F(FrameEndToEndTest, ALostLinkComesBackSilentlyAndAPushOutStaysOut) {
  StartServer();
  SetQuoteAccount("demo", "secret1");
  tmp.Write("prog/bin/version.txt", "20000137");
  MakeFrame();
  ASSERT_TRUE(frame_->FormCreate());
  frame_->FormShow();
  AddPaneTo(*frame_->Page(), "list", kViewReport).codes = {STKMS{0, 3}};

  // The real-time server drops the link: the frame lets the client go and the next tick
  // brings it back, logged in and subscribed again.
  server->Realtime().PushRaw({}, true);
  ASSERT_TRUE(PumpUntil([&] { return frame_->Connection().RealtimeClient() == nullptr; }, 10000));
  frame_->Timer1Timer();
  ASSERT_TRUE(PumpUntil([&] { return frame_->Connection().RealtimeClient() != nullptr; }, 10000));
  EXPECT_EQ(frame_->reconnectBudget, 12);
  ASSERT_TRUE(PumpUntil([&] { return PaneSaw("list cmd 0 0:3 "); }, 10000));
  const auto [connected, loggedIn] = RealtimeConnections(server->Log());
  EXPECT_EQ(connected.size(), 2u) << "the start's link and the reconnection's";
  EXPECT_EQ(connected, loggedIn) << "every connection to the real-time server is a login";

  // Pushed out by a login elsewhere: both links go, the notice is shown, no reconnection.
  plat::testing::MessageBoxRecorder boxes;
  server->Realtime().KickOut(0, "10.1.2.3", "您的帐号已在其他地方登录。");
  ASSERT_TRUE(PumpUntil([&] { return boxes.count() == 1; }, 10000));
  EXPECT_EQ(boxes.last().text, "您的帐号已在其他地方登录。");
  EXPECT_EQ(frame_->Connection().InfoClient(), nullptr);
  EXPECT_EQ(frame_->Connection().RealtimeClient(), nullptr);
  frame_->Timer1Timer();
  plat::testing::PumpFor(100);
  EXPECT_EQ(frame_->Connection().LinkState(), 0u);
}

}  // namespace
}  // namespace zenterm::frametest
