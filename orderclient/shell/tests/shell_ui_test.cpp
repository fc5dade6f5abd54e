// The engine's boxes and pictures on the program's screen: each kind of the program's message
// box with the title Config.ini gives, the question's two answers, and the data module's
// exception handler with a real window, whose picture lands in the log folder as a PNG.
#include "orderclient/shell/shell_ui.h"
#include "orderclient/shell/app_exceptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QPushButton>
#include <QImage>

#include <memory>
#include <string>

#include "orderclient/engine/data_module.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/share/shared_ui.h"
#include "orderclient/share/tests/msg_box_answers.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord {
namespace {

class ShellUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCaption_ = MsgBoxCaption();
    ASSERT_TRUE(plat::IniWriteString(dir / "Config.ini", "系统设置", "Title", "期货下单终端"));
    dm = std::make_unique<TDM>(host, host, ui, TDMOptions{dir.path(), false, false});
  }
  void TearDown() override {
    dm.reset();
    SetMsgBoxCaption(savedCaption_);
  }

  plat::testing::TempDir dir;
  testing::LinkHost host;
  ShellUi ui;
  std::unique_ptr<TDM> dm;
  testing::MsgBoxAnswers boxes;

 private:
  std::string savedCaption_;
};

TEST_F(ShellUiTest, EachCallShowsTheProgramsBoxOfItsKind) {
  ASSERT_EQ(dm->Config().Title, "期货下单终端");
  struct Case {
    const char* text;
    void (ShellUi::*show)(const std::string&);
    int kind;
    const char* caption;
  } cases[] = {
      {"通知", &ShellUi::Inform, kMsgInfo, "提示 - 期货下单终端"},
      {"注意", &ShellUi::Warn, kMsgWarning, "警告 - 期货下单终端"},
      {"出错", &ShellUi::ShowError, kMsgError, "错误 - 期货下单终端"},
  };
  for (const Case& c : cases) {
    (ui.*c.show)(c.text);
    ASSERT_FALSE(boxes.shown().empty()) << c.text;
    EXPECT_EQ(boxes.last().text, c.text);
    EXPECT_EQ(boxes.last().kind, c.kind) << c.text;
    EXPECT_EQ(boxes.last().caption, c.caption) << c.text;
    EXPECT_EQ(boxes.last().results.size(), 1u) << c.text;
  }
  boxes.Answer(plat::IDCANCEL);
  EXPECT_FALSE(ui.AskOk("继续吗？"));
  boxes.Answer(plat::IDOK);
  EXPECT_TRUE(ui.AskOk("继续吗？"));
  ASSERT_EQ(boxes.count(), 5u);
  EXPECT_EQ(boxes.last().kind, kMsgQuestion);
  EXPECT_EQ(boxes.last().results.size(), 2u);
}

// The refresh question of the data module reaches the user as the program's question box.
TEST_F(ShellUiTest, TheDataModulesQuestionIsTheRealBox) {
  dm->SetInitialised(true);
  boxes.Answer(plat::IDCANCEL);
  dm->RefreshData(true);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().kind, kMsgQuestion);
  EXPECT_EQ(boxes.last().text, "【刷新数据】会清空本地数据，重新从服务器请求，您确定要进行此操作吗？");
}

TEST_F(ShellUiTest, AnExceptionLeavesThePictureOfTheWindowAndTheErrorBox) {
  plat::MsgWindow main;
  ASSERT_TRUE(main.CreateHandle());
  main.resize(120, 80);
  main.show();
  dm->Windows().Main = main.Handle();
  dm->OnAppException("TButton", std::runtime_error("boom"));
  dm->Windows().Main = 0;

  const std::vector<plat::DirEntry> pictures = plat::ListDir(dir / "Log", "AppExcept*.png");
  ASSERT_EQ(pictures.size(), 1u);
  const std::string png = *plat::ReadFileBytes(dir / ("Log/" + pictures[0].name));
  const QImage shot = QImage::fromData(QByteArray(png.data(), static_cast<int>(png.size())), "PNG");
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), 120);
  EXPECT_EQ(shot.height(), 80);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().kind, kMsgError);
  EXPECT_EQ(boxes.last().text, "TButton boom");
}

// A button whose click handler fails: the exception leaves through Qt's own delivery.
class FailingButton : public QPushButton {
 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("委托失败");
    return QPushButton::event(e);
  }
};

TEST_F(ShellUiTest, AnExceptionEscapingAWindowIsLoggedAndShownAndTheProgramGoesOn) {
  FailingButton button;
  QEvent failing(QEvent::User), harmless(QEvent::Polish);
  {
    DataModuleExceptions handler(*dm);
    EXPECT_FALSE(QApplication::sendEvent(&button, &failing));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, kMsgError);
    EXPECT_EQ(boxes.last().text, "QPushButton 委托失败");
    const std::optional<std::string> log = plat::ReadFileBytes(dir / "Log/AppExcept.log");
    ASSERT_TRUE(log);
    EXPECT_NE(plat::GbkToUtf8(*log).find("  QPushButton  委托失败"), std::string::npos) << *log;
    // Later events reach the window as before.
    EXPECT_TRUE(QApplication::sendEvent(&button, &harmless));
    EXPECT_EQ(boxes.count(), 1u);
  }
  // Without the data module's handler (before it exists) the application's own stop box shows it.
  plat::testing::MessageBoxRecorder plain;
  EXPECT_FALSE(QApplication::sendEvent(&button, &failing));
  EXPECT_EQ(boxes.count(), 1u);
  ASSERT_EQ(plain.count(), 1u);
  EXPECT_EQ(plain.last().text, "委托失败");
  EXPECT_TRUE(plain.last().flags & plat::MB_ICONSTOP);
}

TEST_F(ShellUiTest, NoWindowNoPicture) { EXPECT_EQ(ui.WindowPicture(0), ""); }

}  // namespace
}  // namespace corvord
