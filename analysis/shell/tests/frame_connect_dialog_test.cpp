// The program's main frame with the connect dialog, against the simulated quote servers: the
// user picks a server and connects; the frame logs in, loads the market data while the dialog
// shows it, and the dialog ends with the clients made.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"

#include "analysis/core/data_agent.h"
#include "analysis/core/esock.h"
#include "analysis/core/info_queue.h"
#include "analysis/core/news_index.h"
#include "analysis/core/tests/quote_link_fixture.h"
#include "analysis/shell/frame_connect_dialog.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/program_links.h"
#include "analysis/shell/tests/account_fixture.h"
#include "analysis/shell/tests/form_test.h"
#include "platform/input.h"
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
    dialog_.reset();
    // The frame's window ends the program's loop as it goes; let that happen here, so that
    // the loops of later tests run.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Context().Agents().FreeAll();
    Context().InfoRequests().Reset();
    Context().News().refreshing = false;
    Context().UnsavedAccount().SetUnsavedPassword("");
    QuoteLinkFixture::TearDown();
  }

  // The frame with the connect dialog and the simulated server as the only entry of the list.
  void MakeFrame() {
    const std::string ini = ProgramFile(".\\SERVER.INI");
    plat::IniWriteString(ini, "RIGHT", "company0", "模拟主站");
    plat::IniWriteString(ini, "RIGHT", "svraddr0", "127.0.0.1");
    plat::IniWriteInt(ini, "RIGHT", "svrport0", server->Dispatcher().Port());
    tmp.Write("prog/bin/version.txt", "20000137");   // current: no updater
    env_.links = links_.get();
    env_.connector = connector_.get();
    frame_ = std::make_unique<TMFrame>(env_);
    dialog_ = std::make_unique<FrameConnectDialog>(*frame_);
    frame_->Env().connectDialog = dialog_.get();
    ASSERT_TRUE(frame_->CreateFrameWindow(true));
  }
  static std::int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  }

  std::unique_ptr<IQuoteLinkFactory> links_ = MakeProgramLinks(Context());
  std::unique_ptr<ILinkConnector> connector_ = MakeThreadLinkConnector();
  ScopedContext<ShellContext> shell_{Context()};   // the frame's own, over the fixture's
  FrameEnv env_{&shell_.Get()};
  std::unique_ptr<TMFrame> frame_;
  std::unique_ptr<FrameConnectDialog> dialog_;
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
  frame_->Env().connectDialog = &dialog;
  ASSERT_TRUE(frame_->CreateFrameWindow(true));

  bool shown = false;
  plat::testing::Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
    auto& d = dynamic_cast<TClientRight&>(f);
    shown = true;
    EXPECT_EQ(frame_->Context().input.modal, 1);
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
  ASSERT_NE(frame_->Connection().InfoClient(), nullptr);
  ASSERT_NE(frame_->Connection().RealtimeClient(), nullptr);
  EXPECT_EQ(Markets().MarketCount(), 2);
  EXPECT_EQ(std::string(Context().Account().user.userName), "demo");
  EXPECT_EQ(std::string(Context().Account().user.password), "secret1");
  EXPECT_EQ(frame_->Context().input.modal, 0);
}

// A server that takes the connection and never answers holds the login until its time-out: the
// dialog stays painted with its progress moving meanwhile, tells the failure and is idle again.
TEST_F(FrameConnectDialogTest, TheDialogStaysPaintedWhileASilentServerHoldsTheLogin) {
  sim::QuoteServerOptions opt;
  opt.info.silent = true;
  StartServer(opt);
  Context().Sockets().SetTimeouts(2000, 1500);
  const std::string ini = ProgramFile(".\\SERVER.INI");
  plat::IniWriteString(ini, "RIGHT", "company0", "模拟主站");
  plat::IniWriteString(ini, "RIGHT", "svraddr0", "127.0.0.1");
  plat::IniWriteInt(ini, "RIGHT", "svrport0", server->Dispatcher().Port());
  plat::testing::MessageBoxRecorder boxes;
  env_.links = links_.get();
  frame_ = std::make_unique<TMFrame>(env_);
  FrameConnectDialog dialog(*frame_);
  frame_->Env().connectDialog = &dialog;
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
  Context().Sockets().SetTimeouts(0, 0);
  EXPECT_GE(loginMs, 1000) << "the silent server held the login";
  EXPECT_GT(paintsDuringLogin, 0);
  EXPECT_TRUE(idleAfter);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(frame_->Connection().InfoClient(), nullptr);
}

// 退出 while a server that took the connection never answers the login: the dialog ends at once
// and tells nothing, and the program's events went on meanwhile.
TEST_F(FrameConnectDialogTest, CancelEndsALoginTheServerNeverAnswersAtOnce) {
  sim::QuoteServerOptions opt;
  opt.info.silent = true;
  StartServer(opt);
  Context().Sockets().SetTimeouts(60000, 60000);
  plat::testing::MessageBoxRecorder boxes;
  MakeFrame();

  bool timerFired = false;
  bool otherControlActed = true;
  std::chrono::steady_clock::time_point cancelled;
  std::int64_t cancelToEndMs = -1;
  plat::testing::Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
    auto& d = dynamic_cast<TClientRight&>(f);
    d.UserNameEdit->SetText("demo");
    d.PasswordEdit->SetText("secret1");
    QTimer::singleShot(300, &d, [&] {
      timerFired = true;
      // While the login runs a click on another control does nothing; one on 退出 ends it.
      const bool saving = d.SavePassBox->Checked();
      for (TWinControl* control : std::initializer_list<TWinControl*>{d.SavePassBox, d.ExitButton}) {
        if (control == d.ExitButton) cancelled = std::chrono::steady_clock::now();
        plat::SendMouseInput(control->Handle(), plat::WM_LBUTTONDOWN, 5, 5, plat::MK_LBUTTON);
        plat::SendMouseInput(control->Handle(), plat::WM_LBUTTONUP, 5, 5);
        if (control == d.SavePassBox) otherControlActed = d.SavePassBox->Checked() != saving;
      }
    });
    testing::Click(d.ConnectButton);   // returns once the login has ended
    cancelToEndMs = MsSince(cancelled);
    return plat::mrOk;                 // not used: the dialog has ended
  });
  EXPECT_FALSE(frame_->FormCreate()) << "leaving the dialog at the start quits";
  Context().Sockets().SetTimeouts(0, 0);
  EXPECT_TRUE(timerFired);
  EXPECT_FALSE(otherControlActed);
  EXPECT_GE(cancelToEndMs, 0);
  EXPECT_LT(cancelToEndMs, 20000) << "the login ended with the Cancel, not at its time-out";
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
  EXPECT_EQ(frame_->Connection().InfoClient(), nullptr);
  EXPECT_TRUE(frame_->closing);
}

// The real-time login runs on the dialog's worker while the dialog stays up with its Cancel: a
// real-time server that never takes the connection holds it, and 退出 ends it at once.
TEST_F(FrameConnectDialogTest, TheRealtimeLoginKeepsTheDialogUpAndEndsWithItsCancel) {
  StartServer();
  testing::UnansweredPort silent;
  ASSERT_NE(silent.Port(), 0);
  plat::IniWriteInt(ProgramFile(".\\server.ini"), "Server", "Port2", silent.Port());
  Context().Sockets().SetTimeouts(60000, 60000);
  plat::testing::MessageBoxRecorder boxes;
  MakeFrame();

  bool upWhileLoggingIn = false;
  bool timerFired = false;
  std::chrono::steady_clock::time_point cancelled;
  plat::testing::Scoped<plat::ModalFormResponder> user(plat::SetModalFormResponder, [&](QDialog& f) {
    auto& d = dynamic_cast<TClientRight&>(f);
    d.UserNameEdit->SetText("demo");
    d.PasswordEdit->SetText("secret1");
    testing::Click(d.ConnectButton);
    // The markets are loaded; the worker now waits for the real-time server.
    PumpUntil([&] { return frame_->DataIO() != nullptr || !d.isVisible(); }, 20000);
    QTimer::singleShot(200, &d, [&] { timerFired = true; });
    PumpUntil([&] { return timerFired || !d.isVisible(); }, 20000);
    upWhileLoggingIn = frame_->DataIO() != nullptr && d.isVisible();
    cancelled = std::chrono::steady_clock::now();
    testing::Click(d.ExitButton);
    return plat::mrOk;
  });
  EXPECT_FALSE(frame_->FormCreate());
  const std::int64_t cancelToEndMs = MsSince(cancelled);
  Context().Sockets().SetTimeouts(0, 0);
  EXPECT_TRUE(upWhileLoggingIn) << "the dialog ended before the real-time login";
  EXPECT_TRUE(timerFired);
  EXPECT_LT(cancelToEndMs, 20000) << "the real-time login ended with the Cancel, not at its time-out";
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
  EXPECT_EQ(frame_->Connection().RealtimeClient(), nullptr);
  EXPECT_EQ(frame_->Connection().InfoClient(), nullptr);
}

}  // namespace
}  // namespace zenterm
