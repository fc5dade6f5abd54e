/*
 * Checks how message files from the program folder become a text and an optional link, and how two
 * windows present them. TakeLinkLine splits off the link; the message window and the popup then
 * show the text and offer a button when there is a link. The tests write the files first, open a
 * window through QuoteInfoDialogs and simulate clicks by calling its handlers. A hook collects
 * opened links in a list, so no browser starts.
 */
#include "analysis/quotes/message_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "analysis/core/tests/settings_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/quotes/info_dialogs.h"
#include "analysis/shell/shell_context.h"
#include "analysis/quotes/popup_message.h"
#include "analysis/quotes/text_view_box.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/text.h"

namespace zenterm {
namespace {

class MessageTest : public testing::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    // The hook captures this fixture, so TearDown has to remove it before the object is gone.
    plat::testhooks::SetDesktopOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    plat::testhooks::SetDesktopOpener(nullptr);
    SettingsFixture::TearDown();
  }
  static void WriteProgramFile(const std::string& windowsPath, const std::string& utf8) {
    // The message files hold GBK, while the literals in these tests are UTF-8.
    ASSERT_TRUE(plat::WriteFileAtomic(ProgramFile(windowsPath), plat::Utf8ToGbk(utf8)));
  }
  std::vector<std::string> opened;
};

// The prefix counts only as exact upper case with its colon; otherwise the line stays part of the
// text. A line may end in LF or CRLF, and without a line end the whole input is the link and the
// text is empty.
TEST(MessageText, TheFirstLineGivesTheLinkOnlyWhenItStartsWithUpperCaseUrl) {
  const struct {
    std::string in;
    std::string text;
    std::string link;
  } cases[] = {
      {"URL:\r\n正文", "正文", ""},
      {"URL:http://a.cn/x\r\n正文\r\n二", "正文\r\n二", "http://a.cn/x"},
      {"URL:https://b.cn\n正文", "正文", "https://b.cn"},
      {"url:http://a.cn\r\n正文", "url:http://a.cn\r\n正文", ""},
      {"URL\r\n正文", "URL\r\n正文", ""},
      {"URL:http://only", "", "http://only"},
      {"正文", "正文", ""},
  };
  for (const auto& c : cases) {
    const MessageText m = TakeLinkLine(plat::Utf8ToGbk(c.in));
    EXPECT_EQ(plat::GbkToUtf8(m.gbk), c.text) << c.in;
    EXPECT_EQ(m.link, c.link) << c.in;
  }
  // 7 + 600 = 607 bytes go in, and the link is cut to 511.
  EXPECT_EQ(TakeLinkLine("URL:http://" + std::string(600, 'x')).link.size(), 511u);
}

TEST_F(MessageTest, UpdateNoticeTurnsIntoTheSystemMessagesOnItsFirstClose) {
  WriteProgramFile(".\\update.txt", "URL:\r\n升级说明");
  WriteProgramFile(".\\SYSMSG.TXT", "URL:http://news.example.cn/a\r\n系统消息正文");
  ShellContext shell(Context());
  QuoteInfoDialogs dialogs(shell);
  dialogs.ShowUpdateNotice("软件更新提示");
  TSysMsgDlg* w = dialogs.MessageWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->XPRichEdit1->Text(), "升级说明");
  EXPECT_TRUE(w->XPButton2->isHidden()) << "an empty link shows no 查看";
  // The first close of the update notice does not hide the window but loads the system messages
  // into it; the second close hides it.
  w->close();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Kind(), 'a');
  EXPECT_EQ(w->windowTitle().toStdString(), "系统消息");
  EXPECT_EQ(w->XPRichEdit1->Text(), "系统消息正文");
  EXPECT_FALSE(w->XPButton2->isHidden());
  w->XPButton2Click();
  EXPECT_EQ(opened, (std::vector<std::string>{"http://news.example.cn/a"}));
  w->close();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(MessageTest, OnlyWebLinksOpen) {
  WriteProgramFile(".\\sysmsg.txt", "URL:file:///etc/passwd\r\n正文");
  std::vector<std::string> boxes;
  // The responder answers the box in place of a user, who would otherwise be waited for. It refers
  // to the local boxes, so the previous one must be put back before the test ends.
  plat::MessageBoxResponder previous = plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return plat::IDOK;
  });
  ShellContext shell(Context());
  QuoteInfoDialogs dialogs(shell);
  dialogs.ShowSystemMessages();
  dialogs.MessageWindow()->XPButton2Click();
  plat::SetMessageBoxResponder(std::move(previous));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(boxes, (std::vector<std::string>{"无法启动浏览器。  "}));
}

TEST_F(MessageTest, DisclaimerKeepsItsFirstLineAndSaysOk) {
  WriteProgramFile(".\\notice.txt", "URL:http://a.cn\r\n免责");
  ShellContext shell(Context());
  QuoteInfoDialogs dialogs(shell);
  TSysMsgDlg& w = dialogs.ShowMessageWindow('c', "免责公告");
  // This kind does not split off the link line, which is why the text keeps it and no view button
  // appears.
  EXPECT_EQ(w.XPRichEdit1->Text(), "URL:http://a.cn\n免责");
  EXPECT_EQ(w.Button1->text().toStdString(), "确定");
  EXPECT_TRUE(w.XPButton2->isHidden());
}

// The points sit on the edges of the parts. At x = 366 the title still includes y = 21, but the
// close part has ended by then, and x = 367 lies in the gap between them.
TEST(PopupRegions, PointsFallInTheirParts) {
  const struct {
    int x, y;
    PopupRegion region;
  } cases[] = {
      {0, 0, PopupRegion::kTitle},  {366, 21, PopupRegion::kTitle}, {367, 5, PopupRegion::kNone},
      {369, 0, PopupRegion::kClose}, {390, 19, PopupRegion::kClose}, {380, 21, PopupRegion::kNone},
      {312, 258, PopupRegion::kView}, {382, 277, PopupRegion::kView}, {7, 261, PopupRegion::kCheck},
      {94, 273, PopupRegion::kCheck}, {95, 273, PopupRegion::kNone}, {200, 100, PopupRegion::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(PopupRegionAt(c.x, c.y), c.region) << c.x << "," << c.y;
}

// The last two arguments are today and the stored day. An equal day returns nothing, since writing
// it again would change nothing.
TEST(PopupRegions, OnlyATickedModeThreeBoxStoresALaterDay) {
  EXPECT_EQ(BlockedDateToStore(3, true, 20121218, 20121217), 20121218);
  EXPECT_EQ(BlockedDateToStore(3, true, 20121218, 20121218), std::nullopt);
  EXPECT_EQ(BlockedDateToStore(3, false, 20121218, 0), std::nullopt);
  EXPECT_EQ(BlockedDateToStore(1, true, 20121218, 0), std::nullopt);
}

TEST_F(MessageTest, PopupShowsTheInstantMessageAndRemembersTheTick) {
  const std::string setting = UserFile(Context().Settings(), "SETTING.INI");
  WriteProgramFile(".\\RTMSG.TXT", "URL:http://msg.example.cn\r\n行情提示");
  {
    ShellContext shell(Context());
    QuoteInfoDialogs dialogs(shell);
    dialogs.ShowRealtimeMessage(3);
    TQQMsgDlg* p = dialogs.PopupMessage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->XPRichEdit1->Text(), "行情提示");
    EXPECT_FALSE(p->Flag());
    p->ImageClick(340, 265);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://msg.example.cn"}));
    p->ImageClick(20, 265);
    EXPECT_TRUE(p->Flag());
    EXPECT_EQ(p->Skin().pixelColor(12, 270), QColor(33, 161, 33));
    // Closing the popup is what writes the day; the tick alone just changes the flag and the
    // picture.
    p->ImageClick(380, 5);
    EXPECT_EQ(plat::IniGetInt(setting, "PARAMETER", "Networkblocked", 0), TodayNumber());
  }
  ShellContext shell(Context());
  QuoteInfoDialogs dialogs(shell);
  dialogs.ShowRealtimeMessage(3);
  EXPECT_TRUE(dialogs.PopupMessage()->Flag()) << "ticked today";
  dialogs.ShowRealtimeMessage(1);
  TQQMsgDlg* p = dialogs.PopupMessage();
  p->ImageClick(20, 265);
  p->ImageClick(20, 265);
  EXPECT_TRUE(p->Flag()) << "the box works in mode 3 only";
  // Without the file there is no link, so a click where the button was does nothing and that spot
  // shows the plain background.
  ASSERT_TRUE(plat::RemoveFile(ProgramFile(".\\RTMSG.TXT")));
  dialogs.ShowRealtimeMessage(2);
  opened.clear();
  dialogs.PopupMessage()->ImageClick(340, 265);
  EXPECT_TRUE(opened.empty()) << "no link, no view button";
  EXPECT_EQ(dialogs.PopupMessage()->Skin().pixelColor(340, 265), QColor(231, 243, 248));
}

}  // namespace
}  // namespace zenterm
