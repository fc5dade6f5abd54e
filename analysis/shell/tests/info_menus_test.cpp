/*
 * Drives TInfoCommands, the handlers behind the information and tools menus, on a frame built by
 * FrameFixture. Each test writes ini values or small shell scripts below a temporary program
 * folder, calls a command, and compares what reached the desktop opener with what was told in
 * message boxes. Both ends are captured: the opener hook collects addresses in a vector and the
 * recorder keeps the boxes, so no browser or dialog comes up. The commands read their settings
 * when clicked, so a test may write an ini value after the commands object exists.
 */
#include "analysis/shell/info_menus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/files.h"
#include "platform/ipc.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm::frametest {
namespace {

using plat::testing::MessageBoxRecorder;
using plat::testing::PumpUntil;

TEST(InfoMenusRulesTest, AWebValueOpensWhatFollowsItsFirstColon) {
  // The cut is at the first colon, so the colons of "http:" and ":8080" stay part of the address.
  EXPECT_EQ(WebItemAddress("行情:http://quotes.example.com:8080/a"), "http://quotes.example.com:8080/a");
  // Without a colon there is no address at all, which the menu handler treats as nothing to open.
  EXPECT_EQ(WebItemAddress("没有冒号"), "");
  EXPECT_EQ(WebItemAddress(""), "");
}

class InfoMenusTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // The hook answers with desktopWorks, so a test can make the desktop fail halfway through by
    // clearing the flag.
    plat::testhooks::SetDesktopOpener([this](const std::string& url) {
      opened.push_back(url);
      return desktopWorks;
    });
    // The commands refer to the frame, so they are made after the base SetUp has built it.
    commands = std::make_unique<TInfoCommands>(*frame);
  }
  void TearDown() override {
    // The hook captures this and must be gone before the fixture is, or a later opening would call
    // into a dead object.
    plat::testhooks::SetDesktopOpener({});
    // The opener is registered in the frame's context, so it is taken out while the frame still
    // exists. It may refer to locals of a test that has already returned.
    SetMessageWindowOpener(frame->Context(), nullptr);
    // Released before the base TearDown, because the commands were built on the frame.
    commands.reset();
    FrameFixture::TearDown();
  }
  std::string Shared() const { return tmp.path() + "prog/CFG/SETTING.INI"; }
  // An executable shell script below the program folder.
  std::string Script(const std::string& relative, const std::string& body) {
    const std::string path = tmp.path() + "prog/bin/" + relative;
    tmp.Write("prog/bin/" + relative, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // The tag is all that tells a handler which entry was picked. Web items count from 0 (tag 0 is
  // Web1), trading programs from 1 (tag 1 is Name0).
  static TMenuItem Item(int tag) { return TMenuItem("", "", tag); }

  std::unique_ptr<TInfoCommands> commands;
  std::vector<std::string> opened;
  bool desktopWorks = true;
  MessageBoxRecorder boxes;
};

TEST_F(InfoMenusTest, PagesAndMailOpenOnlyAsWebAndMailAddresses) {
  plat::IniWriteString(Shared(), "Help", "WebServer", "http://help.example.com");
  plat::IniWriteString(Shared(), "Help", "FeedbackMail", "fb@example.com");
  plat::IniWriteString(Shared(), "WEB", "Web1", "行情:http://quotes.example.com:8080/a");
  plat::IniWriteString(Shared(), "WEB", "Web2", "没有冒号");
  commands->UserGuide();
  commands->CommonQuestions();
  commands->Feedback();
  commands->MobileQuotes();   // no Wap page: nothing
  plat::IniWriteString(Shared(), "Web", "Wap", "http://m.example.com");
  commands->MobileQuotes();
  // Tags 0 and 1 stand for Web1 and Web2. Web2 has no colon, so its click opens nothing and, as
  // the box count below shows, says nothing either.
  TMenuItem first = Item(0), second = Item(1);
  commands->WebClick(first);
  commands->WebClick(second);
  // The order matters as well as the content: one entry per command that had an address, with a
  // single mobile page although that command ran twice.
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "http://help.example.com/helponline/mainindex.htm",
                        "http://help.example.com/faqlist.asp?col=%B3%A3%BC%FB%CE%CA%CC%E2&col2=%D2%F2%CC%D8%CD%F8%C6%BD%CC%A8",
                        "mailto:fb@example.com", "http://m.example.com", "http://quotes.example.com:8080/a"}));
  EXPECT_EQ(boxes.count(), 0u);

  // A web item naming something else than a web page, and a desktop that fails, are told.
  plat::IniWriteString(Shared(), "WEB", "Web3", "本地:file:///etc/passwd");
  TMenuItem third = Item(2);
  commands->WebClick(third);
  // The count stays at five: a file address is refused before it gets to the opener, which would
  // still have accepted it here.
  EXPECT_EQ(opened.size(), 5u);
  // From here the opener itself reports failure, so the feedback address is recorded but the user
  // is told that the mail program did not start.
  desktopWorks = false;
  commands->Feedback();
  const std::vector<std::string> told = {"无法启动浏览器。  ", "无法启动邮件编辑程序。  "};
  // Asserted rather than expected, since the loop below indexes the recorded boxes.
  ASSERT_EQ(boxes.count(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(boxes.shown()[i].text, told[i]);
    EXPECT_EQ(boxes.shown()[i].caption, "错误");
    EXPECT_EQ(boxes.shown()[i].flags, static_cast<unsigned>(plat::MB_TOPMOST | plat::MB_ICONERROR));
  }
}

TEST_F(InfoMenusTest, MissingProgramsAreToldAndTheUserFolderIsShown) {
  struct Case {
    void (TInfoCommands::*click)();
    const char* text;
    const char* caption;
  };
  // None of these programs exists in the temporary folder, so each click ends in its own text and
  // caption. The member pointers let one loop run all three commands.
  const Case cases[] = {{&TInfoCommands::Calculator, "无法启动计算器。   ", "错误"},
                        {&TInfoCommands::AutoUpgrade, "无法启动更新程序，升级失败。  ", "提示"},
                        {&TInfoCommands::ColorsAndFonts, "启动配置程序失败。  ", "错误"}};
  for (const Case& c : cases) {
    (commands.get()->*c.click)();
    // last() needs at least one recorded box, so the loop stops here if a command stayed silent.
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.last().text, c.text);
    EXPECT_EQ(boxes.last().caption, c.caption);
  }
  EXPECT_EQ(boxes.count(), 3u);
  // The user folder goes through the same opener as web pages but as a file address, which a web
  // item is not allowed to use.
  commands->MyFolder();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("file:///", 0), 0u);
  EXPECT_NE(opened[0].find("/user"), std::string::npos);
}

TEST_F(InfoMenusTest, TheColourToolGetsAHandleItMayPostItsChangeTo) {
  const std::string out = tmp.path() + "args.txt";
  // The script takes the place of the colour tool and writes the arguments it was started with to
  // a file the test can read.
  Script("Rasgun", "echo \"$@\" > '" + out + "'");
  Context().Settings().lastTheme = 2;
  commands->ColorsAndFonts();
  ASSERT_TRUE(PumpUntil([&] { return plat::FileExists(out); }, 5000));
  // The handle is computed a second time for the comparison below, so sharing the same window for
  // the same message has to give the value that the tool received.
  const plat::HWND shared = plat::ShareWindow(frame->Handle(), {WM_SETTINGS_CHANGED});
  // The shell creates the file before echo fills it, so its existence is not enough; the newline
  // marks a complete line.
  ASSERT_TRUE(PumpUntil([&] { return plat::ReadFileBytes(out).value_or("").find('\n') != std::string::npos; }, 5000));
  EXPECT_EQ(*plat::ReadFileBytes(out), "HWND:" + std::to_string(shared) + " MSG:2128 THEME:2\n");
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(InfoMenusTest, TradingProgramsStartInTheirOwnFolder) {
  const std::string ini = tmp.path() + "prog/CFG/TRADING.INI";
  const std::string folder = tmp.path() + "prog/bin/trader";
  // The script writes to a relative path, so both the place where started.txt turns up and the
  // folder printed in it prove the working directory.
  Script("trader/run.sh", "pwd > started.txt");
  // A folder name of 1100 characters takes the path past the length the command accepts, which has
  // a message of its own.
  const std::string deep(1100, 'd');
  const std::pair<const char*, std::string> programs[] = {
      {"期货下单", ""}, {"备用下单", "trader/missing"}, {"深层下单", deep + "/x"}, {"快速下单", "trader/run.sh"}};
  // The ini keys count from 0 while the menu tags used below count from 1, so Name3 is reached
  // with tag 4.
  for (int i = 0; i < 4; ++i) {
    plat::IniWriteString(ini, "CONSIGN", "Name" + std::to_string(i), programs[i].first);
    plat::IniWriteString(ini, "CONSIGN", "Exe" + std::to_string(i), programs[i].second);
  }
  const char* told[] = {"无法运行下单程序 期货下单 ，程序路径为空。  ", "无法运行下单程序 备用下单 。  ",
                        "无法运行下单程序 深层下单 ，安装路径太深。  "};
  for (int i = 0; i < 3; ++i) {
    TMenuItem item = Item(i + 1);
    commands->TradingProgram(item);
    ASSERT_EQ(boxes.count(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(boxes.last().text, told[i]);
    EXPECT_EQ(boxes.last().caption, "错误");
  }
  // Tag 0 belongs to no program; the box count further down stays at three, so the click is
  // ignored silently.
  TMenuItem none = Item(0);
  commands->TradingProgram(none);
  TMenuItem fast = Item(4);
  commands->TradingProgram(fast);
  EXPECT_EQ(boxes.count(), 3u);
  // The redirection creates an empty file first, so the wait is for its content and not for the
  // file.
  ASSERT_TRUE(PumpUntil([&] { return plat::ReadFileBytes(folder + "/started.txt").value_or("").size() > 1; }, 5000));
  EXPECT_EQ(*plat::ReadFileBytes(folder + "/started.txt"), folder + "\n");
}

TEST_F(InfoMenusTest, ExchangeNotesComeUpInThePage) {
  // The report pane is made active because it is the one that has to turn into the notes pane.
  AddPane("list", kViewReport).Activate();
  // Without a notes pane the active pane becomes one; list 2 is its block.
  NextViewName() = "notes";
  commands->ShenzhenNotes();
  ASSERT_EQ(page->ActivePane()->ViewKind(), kViewNotes);
  EXPECT_EQ(page->ActivePane()->attributes.currentBlock, 2u);

  // With one it is activated and told which list to show.
  AddPane("other", kViewReport).Activate();
  // Each command is paired with the end of the message it should send: list 0 for Shanghai, list 2
  // for Shenzhen. In the first round the active pane is the report pane "other", so the command
  // has to switch panes as well.
  for (auto [click, list] : {std::pair{&TInfoCommands::ShanghaiNotes, " 0 0"}, {&TInfoCommands::ShenzhenNotes, " 2 0"}}) {
    log.clear();
    (commands.get()->*click)();
    EXPECT_EQ(page->ActivePane()->ViewKind(), kViewNotes);
    const std::vector<std::string> told = Logged("notes cmd 1 ");
    ASSERT_EQ(told.size(), 1u);
    // Only the last four characters are compared, which hold the list number and the trailing
    // zero, for example " 2 0".
    EXPECT_EQ(told[0].substr(told[0].size() - 4), list);
  }
}

TEST_F(InfoMenusTest, InstallGivesTheItemsTheirHandlers) {
  TFrameMenus& menus = *frame->Menus();
  commands->Install(menus);
  for (const char* name : {"N44", "N45", "MenuItem167", "N66", "F1", "N21", "N24", "N67", "N30", "N50"}) {
    EXPECT_TRUE(menus.Item(name)->Enabled) << name;
  }
  EXPECT_FALSE(menus.Item("N52")->Enabled) << "no message window without the information views";
  EXPECT_FALSE(menus.Item("N63")->Enabled);
  ASSERT_TRUE(menus.WebClick);
  ASSERT_TRUE(menus.TradingProgramClick);

  // Declared before the opener that fills it by reference; TearDown removes that opener before
  // anything could call it again.
  std::vector<std::pair<int, std::string>> windows;
  SetMessageWindowOpener(frame->Context(), [&](int kind, std::string_view caption) { windows.emplace_back(kind, std::string(caption)); });
  // Installed again now that an opener is set, so N52 and N63 change from disabled items to ones
  // that open a window with their own kind and caption.
  commands->Install(menus);
  menus.Item("N52")->Click();
  menus.Item("N63")->Click();
  EXPECT_EQ(windows, (std::vector<std::pair<int, std::string>>{{97, "系统消息"}, {99, "免责公告"}}));
}

}  // namespace
}  // namespace zenterm::frametest
