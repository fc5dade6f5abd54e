// The program's main frame with the connect dialog, against the simulated quote servers: the
// user picks a server and connects; the frame logs in, loads the market data while the dialog
// shows it, and the dialog ends with the clients made.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"

#include "analysis/core/data_agent.h"
#include "analysis/core/esock.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/news_index.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "analysis/shell/frame_connect_dialog.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/program_links.h"
#include "analysis/shell/shell_globals.h"
#include "analysis/shell/tests/form_test.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {

using plat::testing::PumpUntil;

class FrameConnectDialogTest : public testing::QuoteLinkFixture {
 protected:
  void TearDown() override {
    frame_.reset();
    // The frame's window ends the program's loop as it goes; let that happen here, so that
    // the loops of later tests run.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FreeDataAgents();
    ResetInfoQueue();
    NewsIndex().refreshing = false;
    SetUnsavedQuotePassword("");
    QuoteLinkFixture::TearDown();
  }

  std::unique_ptr<IQuoteLinkFactory> links_ = MakeProgramLinks();
  std::unique_ptr<ILinkConnector> connector_ = MakeThreadLinkConnector();
  FrameEnv env_;
  std::unique_ptr<TMFrame> frame_;
};

TEST_F(FrameConnectDialogTest, TheStartConnectsThroughTheDialogAndLoadsTheMarkets) {
  StartServer();
  SetQuoteAccount("", "");
  const std::string ini = ProgramFile(".\\SERVER.INI");
  plat::IniWriteString(ini, "RIGHT", "company0", "模拟主站");
  plat::IniWriteString(ini, "RIGHT", "svraddr0", "127.0.0.1");
  plat::IniWriteInt(ini, "RIGHT", "svrport0", server->Dispatcher().Port());
  tmp.Write("prog/bin/version.txt", "20000137");
  plat::testing::MessageBoxRecorder boxes;
  env_.links = links_.get();
  env_.connector = connector_.get();
  frame_ = std::make_unique<TMFrame>(env_);
  FrameConnectDialog dialog(*frame_);
  frame_->SetConnectDialog(&dialog);
  ASSERT_TRUE(frame_->CreateFrameWindow(true));

  bool shown = false;
  plat::testing::Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
    auto& d = dynamic_cast<TClientRight&>(f);
    shown = true;
    EXPECT_EQ(ModalInputActive, 1);
    EXPECT_EQ(d.ServerListBox->Item(d.ServerListBox->ItemIndex()), "模拟主站");
    d.UserNameEdit->SetText("demo");
    d.PasswordEdit->SetText("secret1");
    testing::Click(d.ConnectButton);
    PumpUntil([&] { return !d.isVisible(); }, 15000);
    return plat::mrCancel;
  });
  ASSERT_TRUE(frame_->FormCreate());
  EXPECT_TRUE(shown);
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
  ASSERT_NE(frame_->InfoClient(), nullptr);
  ASSERT_NE(frame_->RealtimeClient(), nullptr);
  EXPECT_EQ(MarketCount(), 2);
  EXPECT_EQ(std::string(QuoteUser().userName), "demo");
  EXPECT_EQ(std::string(QuoteUser().password), "secret1");
  EXPECT_EQ(ModalInputActive, 0);
}

// A server that takes the connection and never answers holds the login until its time-out: the
// dialog stays painted with its progress moving meanwhile, tells the failure and is idle again.
TEST_F(FrameConnectDialogTest, TheDialogStaysPaintedWhileASilentServerHoldsTheLogin) {
  sim::QuoteServerOptions opt;
  opt.info.silent = true;
  StartServer(opt);
  SetSocketTimeoutsForTests(2000, 1500);
  const std::string ini = ProgramFile(".\\SERVER.INI");
  plat::IniWriteString(ini, "RIGHT", "company0", "模拟主站");
  plat::IniWriteString(ini, "RIGHT", "svraddr0", "127.0.0.1");
  plat::IniWriteInt(ini, "RIGHT", "svrport0", server->Dispatcher().Port());
  plat::testing::MessageBoxRecorder boxes;
  env_.links = links_.get();
  frame_ = std::make_unique<TMFrame>(env_);
  FrameConnectDialog dialog(*frame_);
  frame_->SetConnectDialog(&dialog);
  ASSERT_TRUE(frame_->CreateFrameWindow(true));

  // Counts the paints of the dialog and its controls.
  struct PaintCounter : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
    int paints = 0;
  } counter;
  int paintsDuringLogin = -1;
  std::int64_t loginMs = 0;
  bool idleAfter = false;
  plat::testing::Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
    auto& d = dynamic_cast<TClientRight&>(f);
    f.installEventFilter(&counter);
    for (QWidget* w : f.findChildren<QWidget*>()) w->installEventFilter(&counter);
    PumpUntil([&] { return counter.paints > 0; }, 2000);
    const int before = counter.paints;
    d.UserNameEdit->SetText("demo");
    d.PasswordEdit->SetText("secret1");
    const auto start = std::chrono::steady_clock::now();
    testing::Click(d.ConnectButton);   // returns once the login has failed
    loginMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    paintsDuringLogin = counter.paints - before;
    idleAfter = d.isVisible() && d.ConnectButton->Enabled();
    return plat::mrCancel;
  });
  EXPECT_FALSE(frame_->FormCreate());
  SetSocketTimeoutsForTests(0, 0);
  EXPECT_GE(loginMs, 1000) << "the silent server held the login";
  EXPECT_GT(paintsDuringLogin, 0);
  EXPECT_TRUE(idleAfter);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(frame_->InfoClient(), nullptr);
}

}  // namespace
}  // namespace zenterm
