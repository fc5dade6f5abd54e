/*
 * Closes the main frame under test conditions and checks what it asks, what it writes and the
 * order in which it lets go. The cases build a frame over fakes, set the page, menu flags or
 * trading layout, and send WM_CLOSE. They judge the result by the window handle, the recorded
 * message boxes, the shared log and the files read back from the user's folder. Setting
 * frame->closing before the close skips the question, so cases about saved state use it. A closed
 * frame cannot be used again, so table-driven tests call FreshFrame for each row.
 */
#include "analysis/shell/frame_close.h"

#include <gtest/gtest.h>

#include "analysis/core/blocks.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/files.h"
#include "platform/keystate.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm::frametest {
namespace {

using plat::testing::MessageBoxRecorder;

// Both texts are compared whole, so the two trailing spaces count.
constexpr char kPlainQuestion[] = "退出金融投资分析系统？  ";
constexpr char kSaveOffer[] = "对默认页面所作的修改不会被保存，是否另存当前页面？  ";

// The trading panel's side of the close.
struct ClosingTrading : FakeTrading, TradingCloseOps {
  using FakeTrading::FakeTrading;
  // Hands the close the account id under which the layout tests look for Consign.ini; an empty id
  // stands for no trading login.
  std::string EndTrading() override {
    log.push_back("trading ended");
    return investor;
  }
  TradePanelLayout PanelLayout() const override { return layout; }
  int LoginState() const override { return loginState; }
  bool FloatUI() const override { return floatUI; }
  std::string investor;
  TradePanelLayout layout;
  int loginState = 0;
  bool floatUI = false;
 public:
  // Stays empty even when investor is set, so an account folder in the results can come only from
  // what EndTrading returned.
  std::string InvestorId() const override { return {}; }
  void InitTradePanel(int) override {}
  void ShowPanel(bool) override {}
};

class FrameCloseTest : public FrameFixture {
 protected:
  // A saver set by a test captures that test's locals by reference, so it is dropped before the
  // base fixture takes the rest down.
  void TearDown() override {
    SetTableDefsSaver(nullptr);
    FrameFixture::TearDown();
  }
  // Returns true when the window is gone. The handle is checked as soon as Send returns, so a
  // close that was merely put off counts as refused.
  bool Close() {
    Send(plat::WM_CLOSE);
    return !plat::IsWindow(frame->Handle());
  }
  std::string User(const char* key) { return plat::IniGetString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", key, "<none>"); }
  // A fresh frame for the next case (the last one may have closed); with closingTrading its
  // trading panel takes part in the close.
  void FreshFrame(bool closingTrading = false) {
    // The frame must let go of the page before the page is destroyed, and the old frame goes
    // before env is changed for the new one.
    if (frame) frame->SetPage(nullptr);
    page.reset();
    frame.reset();
    env.trading = closingTrading ? static_cast<ITradingPanel*>(&closer) : &trading;
    frame = std::make_unique<TMFrame>(env);
    ASSERT_TRUE(frame->CreateFrameWindow(false));
    // The dialog holds a raw pointer to the frame, which has to follow each replacement.
    dialog.frame = frame.get();
  }
  // Reads the account's own Consign.ini, in a folder named after the investor; the user folder's
  // file of the same name is checked separately.
  std::string Account(const std::string& investor, const char* key) {
    return plat::IniGetString(UserFile(Context().Settings(), investor + "/Consign.ini"), "UI", key, "<none>");
  }

  ClosingTrading closer{log};
  MessageBoxRecorder boxes;
};

TEST_F(FrameCloseTest, TheQuestionDependsOnThePage) {
  struct Case {
    const char* path;
    int answer;
    const char* asked;
    bool closes;
  };
  // Folder, letter case and extension do not matter in recognising the default page, and an empty
  // path counts as default too. IDNO has opposite effects: it refuses the plain question, but
  // after the save offer it closes without saving.
  const Case cases[] = {
      {"zkpage3.ppg", plat::IDNO, kPlainQuestion, false},       {"zkpage3.ppg", plat::IDYES, kPlainQuestion, true},
      {"Default", plat::IDCANCEL, kSaveOffer, false},            {"..\\cfg\\DEFAULT.ppg", plat::IDNO, kSaveOffer, true},
      {"", plat::IDNO, kSaveOffer, true},                       {"../CFG/./default.PPG", plat::IDNO, kSaveOffer, true},
  };
  for (const Case& c : cases) {
    FreshFrame();
    ShowPage();
    page->pagePath = c.path;
    frame->menu.autoSavePage = false;
    boxes.Answer(c.answer);
    EXPECT_EQ(Close(), c.closes) << c.path << " " << c.answer;
    EXPECT_EQ(boxes.last().text, c.asked) << c.path;
    EXPECT_EQ(User("TickFirst") != "<none>", c.closes) << "a refused close writes nothing";
    // Each case must start without the keys of the one before: the second case closes and writes
    // TickFirst, which would make the refused third case look as if it had written.
    plat::IniDeleteSection(UserFile(Context().Settings(), "SETTING.INI"), "Parameter");
  }
  // Each case shows one box, so index 0 is the first plain question and index 2 the first save
  // offer. The default button is No in the one and Cancel in the other, so a stray Enter keeps the
  // program open.
  EXPECT_EQ(boxes.shown()[0].flags, static_cast<unsigned>(plat::MB_TOPMOST | plat::MB_DEFBUTTON2 |
                                                          plat::MB_ICONQUESTION | plat::MB_YESNO));
  EXPECT_EQ(boxes.shown()[2].flags, static_cast<unsigned>(plat::MB_TOPMOST | plat::MB_DEFBUTTON3 |
                                                          plat::MB_ICONQUESTION | plat::MB_YESNOCANCEL));
}

// The close command arrives again and again while its question is up (Alt+F4 held down, the
// window manager's close): one question, one answer.
TEST_F(FrameCloseTest, OneQuestionHoweverManyClosesArrive) {
  struct CloseCommand : FakeCommands {
    using FakeCommands::FakeCommands;
    // What the menu item does: the frame's system close, which becomes WM_CLOSE.
    void ExitProgram() override {
      log.push_back("close command");
      plat::SendMessage(frame, plat::WM_CLOSE, 0, 0);
    }
    plat::HWND frame = 0;
   public:
    bool FullScreen() const override { return false; }
    void BuildUserBlockMenu() override {}
    void ToggleFullScreen() override {}
    void TradingItem() override {}
    void QuoteCycling() override {}
    void OpenPageClick() override {}
    void AlarmSettings() override {}
    void SetHint(std::string_view, std::string_view) override {}
    void SetItemCaption(std::string_view, std::string_view) override {}
    void SetPageNumber(int) override {}
    void InfoWindow() override {}
    void CyclePages() override {}
    void RefreshData() override {}
  } command{log};
  // The command must be in env before the frame is built from it, while its window handle can be
  // filled in only afterwards.
  env.commands = &command;
  FreshFrame();
  command.frame = frame->Handle();
  ShowPage();
  // In the user's folder: the close stores the page, which must not land in the working folder.
  page->pagePath = UserFile(Context().Settings(), "zkpage3.ppg");
  frame->InstallAppMessageHook();
  // With Alt reported as held, the WM_SYSKEYDOWN for VK_F4 sent below reads as Alt+F4.
  plat::SetKeyStateOverride([](int vk) { return vk == plat::VK_MENU; });
  int questions = 0;
  int answer = plat::IDNO;
  {
    plat::testing::Scoped<plat::MessageBoxResponder> user(plat::SetMessageBoxResponder, [&](const plat::MessageBoxRequest&) {
      if (++questions > 1) return static_cast<int>(plat::IDNO);   // the fault: keep it from running on and on
      // Five rounds of a key and a direct WM_CLOSE make ten further attempts, all while the first
      // question is still waiting for its answer.
      for (int i = 0; i < 5; ++i) {
        plat::MSG key;
        key.hwnd = frame->Handle();
        key.message = plat::WM_SYSKEYDOWN;
        key.wParam = plat::VK_F4;
        plat::DispatchQueuedMessage(key);
        Send(plat::WM_CLOSE);
      }
      return answer;
    });
    EXPECT_FALSE(Close());
    EXPECT_EQ(questions, 1);
    // The key must be stopped before it reaches the command, not just kept from asking a second
    // time.
    EXPECT_TRUE(Logged("close command").empty());
    // Answered, the close can be asked for again, and goes.
    questions = 0;
    // The responder captured answer by reference, so the change takes effect without installing it
    // again.
    answer = plat::IDYES;
    EXPECT_TRUE(Close());
    EXPECT_EQ(questions, 1);
  }
  // The override is global and would leave Alt held for later tests; env likewise must not keep
  // pointing at the local command.
  plat::SetKeyStateOverride(nullptr);
  env.commands = &commands;
}

// A start that ended at the login dialog read no settings: its close leaves them as they were.
TEST_F(FrameCloseTest, AStartEndedAtTheLoginLeavesTheSavedStateAsItWas) {
  const std::string setting = UserFile(Context().Settings(), "SETTING.INI");
  plat::IniWriteString(setting, "Parameter", "WndPos", "0,10,10,800,600");
  plat::IniWriteString(setting, "Parameter", "QuoteBoard", "1");
  plat::IniWriteString(setting, "Parameter", "QuoteBlock", "上海期货");
  const std::optional<std::string> before = plat::ReadFileBytes(setting);
  // Without a file here the comparison at the end would pass on two empty results.
  ASSERT_TRUE(before);
  dialog.result = 2;   // 退出, after a refused login
  EXPECT_FALSE(frame->FormCreate());
  // FormCreate only reports the failure; the window may go later, so events are pumped until it
  // has.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return !plat::IsWindow(frame->Handle()); }));
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(plat::ReadFileBytes(setting), before);
}

// Answering Yes leads to a check of the panes before anything is saved. ShowPage leaves the first
// one empty, so a notice follows the question and the frame stays open with its page.
TEST_F(FrameCloseTest, SavingTheDefaultPageNeedsEveryPaneFilled) {
  ShowPage();
  page->pagePath = "Default";
  boxes.Answer(plat::IDYES);
  EXPECT_FALSE(Close()) << "the first pane is empty";
  EXPECT_EQ(boxes.last().text, "请先指定空白窗口的内容。  ");
  EXPECT_EQ(boxes.last().caption, "提示");
  EXPECT_NE(frame->Page(), nullptr);
}

// No page is shown here, hence no LASTPAGE.DAT. The next test also sets closing but has a page,
// and there the file is written.
TEST_F(FrameCloseTest, ACancelledLoginClosesWithoutQuestionOrPageRecord) {
  frame->closing = true;
  EXPECT_TRUE(Close());
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_FALSE(plat::FileExists(UserFile(Context().Settings(), "LASTPAGE.DAT")));
}

TEST_F(FrameCloseTest, CloseWritesExactlyTheParameterSettingsAndThePageToReopen) {
  // A key the close does not know must survive, and the old TickFirst of 1 must be replaced by 0
  // rather than added a second time.
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "Other", "kept");
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "TickFirst", "1");
  std::vector<std::string> replaced;
  plat::testhooks::SetBeforeRenameHook([&](const std::string& temp) { replaced.push_back(temp); });
  BlockGroupEntry block{};
  // The block name is held in GBK while the expected setting is UTF-8, so the text has to be
  // converted on its way to the comparison.
  plat::CopyToField(block.name, sizeof block.name, plat::Utf8ToGbk("我的报价"));
  frame->quoteRowBlock = &block;
  frame->menu.tickFirst = false;
  frame->menu.trendFirst = true;
  frame->menu.tradeButtonDown = false;
  frame->menu.quoteBoard = true;
  frame->menu.quoteColumns = 3;
  frame->menu.autoSavePage = false;
  Context().Settings().lastTheme = 2;
  ShowPage();
  page->pagePath = "zkpage1.ppg";
  bool tablesSaved = false;
  SetTableDefsSaver([&] { tablesSaved = true; });
  frame->closing = true;

  ASSERT_TRUE(Close());
  plat::testhooks::SetBeforeRenameHook({});
  // The whole section is compared, so an extra key fails the test as surely as a missing one.
  const plat::IniPairs expected = {{"Other", "kept"},     {"TickFirst", "0"}, {"TrendFirst", "1"},
                                   {"Directbysell", "0"}, {"LastTheme", "2"}, {"QuoteBoard", "1"},
                                   {"QuoteCol", "3"},     {"QuoteBlock", "我的报价"}, {"WndPos", "0,0,0,0,0"}};
  EXPECT_EQ(plat::IniReadSection(UserFile(Context().Settings(), "SETTING.INI"), "Parameter"), expected);
  EXPECT_TRUE(tablesSaved);
  const std::optional<std::string> last = plat::ReadFileBytes(UserFile(Context().Settings(), "LASTPAGE.DAT"));
  ASSERT_TRUE(last);
  // The file has a fixed size: 260 bytes here, although the name takes only 11.
  ASSERT_EQ(last->size(), 260u);
  EXPECT_EQ(plat::FieldToString(last->data(), 260), "zkpage1.ppg");
  EXPECT_EQ(frame->Page(), nullptr);
  // Both files went through a temporary file and a rename.
  auto replacedFile = [&](const std::string& name) {
    // A temporary file is recognised by having the target's name within its own.
    return std::any_of(replaced.begin(), replaced.end(), [&](const std::string& t) { return t.find(name) != std::string::npos; });
  };
  EXPECT_TRUE(replacedFile("SETTING.INI"));
  EXPECT_TRUE(replacedFile("LASTPAGE.DAT"));
}

TEST_F(FrameCloseTest, WithoutAQuoteRowBlockTheBlockIsWrittenEmpty) {
  frame->closing = true;
  ASSERT_TRUE(Close());
  EXPECT_EQ(User("QuoteBlock"), "");
}

TEST_F(FrameCloseTest, CloseEndsTheLinksAndLetsGoInOrder) {
  ConnectLinks();
  FakeWindow companion(log, "companion");
  frame->Companion().window = companion.Window();
  frame->newsTicker.push_back(NewsTickerItem{10, "headline"});
  frame->closing = true;
  ASSERT_TRUE(Close());
  // The companion's message arrives only once events are pumped, after the close has returned.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return Has("companion message 2564"); }));
  EXPECT_EQ(frame->Companion().window, 0u);
  EXPECT_EQ(frame->Connection().InfoClient(), nullptr);
  EXPECT_EQ(frame->Connection().RealtimeClient(), nullptr);
  EXPECT_EQ(frame->reconnectBudget, -1);
  EXPECT_TRUE(frame->newsTicker.empty());
  // A save of the indicator library still writing ends before the frame lets go of its windows.
  const std::vector<std::string> order = {"info gone", "realtime gone", "index library save joined",
                                          "status bar closing"};
  // Other log lines are skipped, but the equality still demands that each of the four appears
  // exactly once and in this order.
  std::vector<std::string> seen;
  for (const std::string& line : log) {
    if (std::find(order.begin(), order.end(), line) != order.end()) seen.push_back(line);
  }
  EXPECT_EQ(seen, order);
}

TEST_F(FrameCloseTest, TheTradingPanelKeepsItsLayoutPerAccount) {
  struct Case {
    std::string investor;
    bool visible, docked;
    const char* height;     // per account
    const char* floatPos;
    const char* userHeight;   // the user folder's Consign.ini
  };
  // A docked panel stores only its height and a floating one only its position. For 8001 the
  // height goes to the account's file and the user folder's as well; 8002 writes to its own file
  // alone.
  const Case cases[] = {
      {"8001", true, true, "214", "<none>", "214"},             // 180 is below the splitter's minimum
      {"8002", true, false, "<none>", "10,20,400,300", "<none>"},
      {"", true, true, "<none>", "<none>", "<none>"},             // no trading login
      {"8003", false, true, "<none>", "<none>", "<none>"},        // the panel is hidden
      {"../8004", true, true, "<none>", "<none>", "<none>"},      // no folder name
  };
  for (const Case& c : cases) {
    FreshFrame(true);
    // The folder is made even for "../8004", so the missing file checked at the end cannot be put
    // down to a missing folder.
    if (!c.investor.empty()) plat::MakeDirs(UserFile(Context().Settings(), c.investor));
    closer.investor = c.investor;
    closer.layout = TradePanelLayout{c.visible, c.docked, 10, 20, 400, 180, 1, 30, 4};
    // Docked cases offer 180, which is stored as 214; the floating 8002 gets 300, which ends its
    // FloatPos of 10,20,400,300.
    closer.layout.height = c.docked ? 180 : 300;
    frame->closing = true;
    log.clear();
    ASSERT_TRUE(Close());
    // Trading is ended once in every case, even when no layout is stored.
    EXPECT_EQ(Logged("trading ended").size(), 1u);
    const std::string who = c.investor.empty() ? "none" : c.investor;
    EXPECT_EQ(Account(c.investor, "WndHeight"), c.height) << who;
    EXPECT_EQ(Account(c.investor, "FloatPos"), c.floatPos) << who;
    EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "Consign.ini"), "UI", "WndHeight", "<none>"), c.userHeight) << who;
    // The other three keys are written together with either the height or the position, and are
    // absent when neither is.
    const bool written = std::string(c.height) != "<none>" || std::string(c.floatPos) != "<none>";
    EXPECT_EQ(Account(c.investor, "HideTradePanel"), written ? "1" : "<none>") << who;
    EXPECT_EQ(Account(c.investor, "PPercent"), written ? "30" : "<none>") << who;
    EXPECT_EQ(Account(c.investor, "OrderTag"), written ? "4" : "<none>") << who;
    // This file is shared by all accounts: the 214 left by 8001 would otherwise show up in the
    // case of 8002, which expects none.
    plat::RemoveFile(UserFile(Context().Settings(), "Consign.ini"));
  }
  EXPECT_FALSE(plat::FileExists(UserFile(Context().Settings(), "../8004/Consign.ini")));
}

TEST_F(FrameCloseTest, AFloatingLoggedInPanelReopensAtTheNextStart) {
  struct Case {
    bool button;
    int loginState;
    bool floatUI;
    const char* written;
  };
  // A pressed button is enough by itself. Without it the panel must float and the login state must
  // be 12: the same state docked, or state 10 while floating, gives 0.
  for (const Case& c : {Case{false, 12, true, "1"}, Case{false, 12, false, "0"}, Case{false, 10, true, "0"},
                        Case{true, 0, false, "1"}}) {
    FreshFrame(true);
    frame->menu.tradeButtonDown = c.button;
    closer.loginState = c.loginState;
    closer.floatUI = c.floatUI;
    frame->closing = true;
    ASSERT_TRUE(Close());
    EXPECT_EQ(User("Directbysell"), c.written) << c.loginState << " " << c.floatUI;
  }
}

}  // namespace
}  // namespace zenterm::frametest
