// The program's main frame with the connect dialog, against the simulated quote servers: the
// user picks a server and connects; the frame logs in, loads the market data while the dialog
// shows it, and the dialog ends with the clients made.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"

#include "analysis/core/data_agent.h"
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

}  // namespace
}  // namespace zenterm
