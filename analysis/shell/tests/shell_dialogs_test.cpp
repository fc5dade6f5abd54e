/*
 * Drives the shell's dialogs without a modal loop: a test builds a form, fills its edits, clicks a
 * button and then looks at result(), the visibility and the getters. Refusals are read from the
 * message box recorder, and a refused form has to stay open with its result not yet given.
 * Settings that shape a form are written before the form is built or prepared. The texts and
 * pixels compared here are exact, so a change of wording, trailing blanks included, must be made
 * in both places.
 */
#include "analysis/shell/shell_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/tests/settings_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/tests/account_fixture.h"
#include "analysis/shell/tests/form_test.h"
#include "platform/dynlib.h"
#include "platform/modal_form.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/profile.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm {
namespace {

using plat::testing::MessageBoxRecorder;
using testing::Click;

class ShellDialogsTest : public testing::SettingsFixture {
 protected:
  // Collects the message boxes for the length of one test; count() runs on across several forms in
  // the same test.
  MessageBoxRecorder boxes;
};

TEST_F(ShellDialogsTest, TheServerFormOffersTheDefaultsAndRefusesEmptyNamesAndAddresses) {
  TForm_AddSrv form(nullptr);
  EXPECT_EQ(form.windowTitle().toStdString(), "新增服务器");
  EXPECT_EQ(form.PortEdit->Text(), "13130");
  EXPECT_TRUE(form.TelecomButton->Checked());
  EXPECT_FALSE(form.PortEdit->isHidden());
  form.show();

  // Name and address are both empty here, and only the name is reported, so one click gives one
  // message.
  Click(form.OkButton);
  EXPECT_EQ(boxes.last().text, "服务器名称不能为空。  ");
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_TRUE(form.isVisible());
  form.NameEdit->SetText("网通主站");
  Click(form.OkButton);
  EXPECT_EQ(boxes.last().text, "服务器地址不能为空。  ");
  EXPECT_TRUE(form.isVisible());
  form.AddressEdit->SetText("quotes.example");
  form.UnicomButton->SetChecked(true);
  form.PortEdit->SetText("7100");
  Click(form.OkButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), plat::mrOk);
  const ServerEntry e = form.Entry();
  EXPECT_EQ(e.name, "网通主站");
  EXPECT_EQ(e.address, "quotes.example");
  EXPECT_EQ(e.port, 7100);
  EXPECT_EQ(e.network, kNetworkUnicom);

  // SetEntry followed by Entry must give back an equal record, so opening a server for editing and
  // confirming it unchanged alters nothing.
  TForm_AddSrv again(nullptr);
  again.SetEntry(e);
  EXPECT_EQ(again.Entry(), e);
}

TEST_F(ShellDialogsTest, WithoutADispatcherOnlyNameAndAddressAreAsked) {
  // Written before the form is built, since the form is examined right after construction with no
  // further call.
  plat::IniWriteInt(ProgramFile(".\\server.ini"), "Server", "NOJH", 1);
  TForm_AddSrv form(nullptr);
  // The casts give labels, buttons and edits the one pointer type the braced list needs.
  for (QWidget* w : {static_cast<QWidget*>(form.NetworkLabel), static_cast<QWidget*>(form.TelecomButton),
                     static_cast<QWidget*>(form.UnicomButton), static_cast<QWidget*>(form.PortLabel),
                     static_cast<QWidget*>(form.PortEdit)}) {
    // The form is never shown, so isVisible() would be false for every child. isHidden() is true
    // only for those hidden explicitly.
    EXPECT_TRUE(w->isHidden());
  }
  EXPECT_FALSE(form.NameEdit->isHidden());
  EXPECT_FALSE(form.AddressEdit->isHidden());
}

// A wrong current password clears only that edit; a mismatch or a too short new password clears
// the new and the confirming edit and keeps the current one. Five characters are too short.
TEST_F(ShellDialogsTest, ThePasswordFormChecksInOrderAndClearsWhatWasWrong) {
  struct Case {
    const char* current;
    const char* fresh;
    const char* confirm;
    const char* message;   // null: accepted
    bool currentCleared;
  } cases[] = {
      {"wrong", "abcdef", "abcdef", "输入的“当前密码”不正确，请重新输入。  ", true},
      {"old123", "abcdef", "abcdeg", "两次输入的“新密码”不相同，请重新输入。  ", false},
      {"old123", "abcde", "abcde", "输入的“新密码”太短，请重新输入。  ", false},
      {"old123", "abcdefghijk", "abcdefghijk", nullptr, false},
  };
  for (const Case& c : cases) {
    TChangeDiag form(nullptr);
    form.SetAccount("demo", "old123");
    EXPECT_TRUE(form.UserNameEdit->ReadOnly());
    EXPECT_EQ(form.NewEdit->Editor()->echoMode(), QLineEdit::Password);
    form.show();
    form.CurrentEdit->SetText(c.current);
    form.NewEdit->SetText(c.fresh);
    form.ConfirmEdit->SetText(c.confirm);
    // The recorder is shared by all cases of the loop, so each case compares with the count before
    // its own click.
    const std::size_t before = boxes.count();
    Click(form.OkButton);
    if (!c.message) {
      EXPECT_EQ(boxes.count(), before);
      EXPECT_EQ(form.result(), plat::mrOk);
      EXPECT_EQ(form.NewPassword(), "abcdefghijk");
      continue;
    }
    // Stops the test if no box came, because last() would otherwise be that of an earlier case or
    // none.
    ASSERT_EQ(boxes.count(), before + 1) << c.message;
    EXPECT_EQ(boxes.last().text, c.message);
    EXPECT_EQ(boxes.last().caption, "提示");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.CurrentEdit->Text().empty(), c.currentCleared) << c.message;
    EXPECT_EQ(form.NewEdit->Text().empty(), !c.currentCleared) << c.message;
    EXPECT_EQ(form.ConfirmEdit->Text().empty(), !c.currentCleared) << c.message;
  }
  // The form takes at most 11 characters for a new password.
  TChangeDiag form(nullptr);
  // The limit holds for text set by code as well as typed text: 14 letters go in and the first 11
  // come out.
  form.NewEdit->SetText("abcdefghijklmn");
  EXPECT_EQ(form.NewPassword(), "abcdefghijk");
}

TEST_F(ShellDialogsTest, WithTheAccountLibraryTheLibraryJudgesTheCurrentPassword) {
  testing::InstallAccountLibrary(ZEN_VXACCOUNT_FAKE);
  // Makes sure the fake library really loads; otherwise the form would compare the password itself
  // and the failure below would point at the wrong cause.
  ASSERT_NE(plat::LoadLibrary("VXAccountDll.dll"), nullptr);
  TChangeDiag form(nullptr);
  form.SetAccount("demo", "");
  form.show();
  form.CurrentEdit->SetText("anything");
  // Six characters pass, one more than the length refused in the test above.
  form.NewEdit->SetText("abcdef");
  form.ConfirmEdit->SetText("abcdef");
  Click(form.OkButton);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(form.result(), plat::mrOk);
}

TEST_F(ShellDialogsTest, TheTextPromptIsPreparedForEachUse) {
  TInputTextDlg form(nullptr);
  EXPECT_EQ(form.PromptLabel->text().toStdString(), "请输入:");
  form.Edit->SetText("left over");
  // The arguments are caption, prompt, check box text, password mode and length limit. No check
  // box text hides the box, and -1 sets no limit that 300 characters would reach.
  form.Prepare("密码", "交易密码:", std::nullopt, 1, -1);
  EXPECT_EQ(form.windowTitle().toStdString(), "密码");
  EXPECT_EQ(form.PromptLabel->text().toStdString(), "交易密码:");
  EXPECT_TRUE(form.CheckBox->isHidden());
  EXPECT_TRUE(form.Text().empty());
  EXPECT_EQ(form.Edit->Editor()->echoMode(), QLineEdit::Password);
  form.Edit->SetText(std::string(300, 'x'));
  EXPECT_EQ(form.Text().size(), 300u);

  // The same form is used again, so this call has to undo the password echo, the hidden check box
  // and the missing limit left by the first. With a limit of 8, the ten digits below are cut to
  // 01234567.
  form.Prepare("新建", "名称:", "全部品种", 0, 8);
  EXPECT_FALSE(form.CheckBox->isHidden());
  EXPECT_EQ(form.CheckBox->Caption(), "全部品种");
  EXPECT_TRUE(form.Checked());
  EXPECT_EQ(form.Edit->Editor()->echoMode(), QLineEdit::Normal);
  form.Edit->SetText("0123456789");
  EXPECT_EQ(form.Text(), "01234567");
  form.show();
  // Moves the focus away so that the second show() has to bring it back to the edit.
  form.OkButton->SetFocus();
  form.hide();
  form.show();
  // The edit wraps a QLineEdit, and either of the two may be reported as holding the focus.
  EXPECT_TRUE(form.focusWidget() == form.Edit || form.focusWidget() == form.Edit->Editor());
  Click(form.OkButton);
  EXPECT_EQ(form.result(), plat::mrOk);
}

TEST_F(ShellDialogsTest, TheUserInformationBoxShowsTheLoginOrNotLoggedIn) {
  TAboutBox off(nullptr);
  off.Prepare();
  EXPECT_EQ(off.UserValue->text().toStdString(), "未登录");
  EXPECT_EQ(off.ServerValue->text().toStdString(), "－");
  EXPECT_FALSE(off.UserValue->isEnabled());
  EXPECT_FALSE(off.ExpiryCaption->isEnabled());

  plat::IniWriteString(ProgramFile("..\\CFG\\USERSETTING.INI"), "UserInfo", "company", "某期货公司");
  plat::IniWriteString(ProgramFile(".\\server.ini"), "Server", "dsAddr", "10.2.3.4");
  TAboutBox on(nullptr);
  // The login fields are set by the caller first; Prepare() then turns them into label texts and
  // enables the labels.
  on.LoggedIn = true;
  std::snprintf(on.UserName, sizeof on.UserName, "demo");
  // The date is packed as yymmdd, so 120930 becomes 30 September 2012.
  on.ExpiryDate = 120930;
  on.Prepare();
  EXPECT_TRUE(on.UserValue->isEnabled());
  EXPECT_EQ(on.UserValue->text().toStdString(), "demo");
  EXPECT_EQ(on.ServerValue->text().toStdString(), "10.2.3.4");
  EXPECT_EQ(on.ExpiryValue->text().toStdString(), "2012年09月30日");
  EXPECT_EQ(on.CompanyLabel->text().toStdString(), "某期货公司");

  // Renders the form off screen and samples the painted background at three heights of one column:
  // white near the top, a fixed colour at 52 and no longer white at 60.
  const QImage picture = on.grab().toImage();
  EXPECT_EQ(plat::testing::PixelOf(picture, 300, 5), plat::RGB(255, 255, 255));
  EXPECT_EQ(plat::testing::PixelOf(picture, 300, 52), 10070188u);
  EXPECT_NE(plat::testing::PixelOf(picture, 300, 60), plat::RGB(255, 255, 255));
}

TEST(ShellTexts, VersionAndExpiryDate) {
  // The last four digits are the build, the three before them the minor number and the rest the
  // major: 2|000|0137 gives 2.0.137, leading zeros dropped.
  EXPECT_EQ(FormatProgramVersion(20000137), "2.0.137");
  EXPECT_EQ(FormatProgramVersion(31230005), "3.123.5");
  EXPECT_EQ(FormatExpiryDate(120930), "2012年09月30日");
  // As a number the date loses its leading zero, so 70105 has to be read as 070105.
  EXPECT_EQ(FormatExpiryDate(70105), "2007年01月05日");
}

TEST_F(ShellDialogsTest, TheVersionBoxOpensTheUpdateLogAndTheSite) {
  std::vector<std::string> opened;
  bool works = true;
  // Captures by reference, so setting works to false later makes the same opener report failure.
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return works;
  });
  Trighrbox box(nullptr, 20000137);
  EXPECT_EQ(box.VersionLabel->text().toStdString(), "2.0.137");
  box.VersionClick();
  box.WebClick();
  // The anchor in the log's address uses the plain version number, not the dotted text shown in
  // the label.
  EXPECT_EQ(opened, (std::vector<std::string>{std::string(kMakerSite) + "/helponline/updatelog.htm#v20000137", kMakerSite}));
  EXPECT_EQ(boxes.count(), 0u);
  works = false;
  box.WebClick();
  EXPECT_EQ(boxes.last().text, "无法启动浏览器。  ");
  EXPECT_EQ(boxes.last().caption, "错误");
  // The opener refers to local variables of this test and must be taken out before they go.
  plat::testhooks::SetDesktopOpener({});
}

}  // namespace
}  // namespace zenterm
