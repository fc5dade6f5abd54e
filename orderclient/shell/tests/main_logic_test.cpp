// The main window's logic without widgets: list tabs, function keys, market layout, stored
// position, caption, user-choice files and the closing steps.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "orderclient/shell/main_actions.h"
#include "orderclient/shell/main_status.h"
#include "orderclient/shell/user_choice_files.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

// A short-cut holds the key code in its low byte and the modifiers above it: 0x4000 is Ctrl,
// 0x2000 Shift and 0x8000 Alt. So 0xC000 | 'L' reads "Ctrl+Alt+L", and 0, no key at all, gives an
// empty text.
TEST(MainActions, ShortCutTexts) {
  struct Case {
    ShortCut sc;
    const char* text;
  } cases[] = {{0x78, "F9"},         {0x1B, "Esc"},          {kAltSpace, "Alt+Space"},
               {0x4000 | 'L', "Ctrl+L"}, {0xC000 | 'L', "Ctrl+Alt+L"}, {0x6000 | 'S', "Shift+Ctrl+S"},
               {0x4000 | 0x27, "Ctrl+Right"}, {0x4000 | 0x2E, "Ctrl+Del"}, {0x6000 | 0x2E, "Shift+Ctrl+Del"},
               {0, ""}};
  for (const auto& c : cases) EXPECT_EQ(ShortCutToText(c.sc), c.text) << c.text;
}

TEST(ListTabsTest, SavedTabsNamingNoActionLeaveOnlyTheOrdersTab) {
  MainActions actions;
  ListTabs tabs(actions);
  // 本地套利 is hidden without automatic spreads, 期货报价 is no visible action.
  actions.ApplyUserRights(false, false, false);
  // All three entries are dropped, for lack of a visible action. The orders tab is then put in and
  // selected, so the list never starts empty here.
  tabs.LoadListTabs(std::vector<std::string>{"不存在", "本地套利", "期货报价"});
  ASSERT_EQ(tabs.Tabs(), std::vector<std::string>{"F9委托信息"});
  EXPECT_EQ(tabs.Selected(), 0);
  ASSERT_NE(tabs.TabListChange(), nullptr);
  EXPECT_EQ(tabs.TabListChange()->name, "actConsignIfor");
}

TEST(ListTabsTest, ShortCutCaptionsOffRewriteSavedTabs) {
  MainActions actions;
  ListTabs tabs(actions);
  tabs.SetShowShortCut(false);
  // The saved texts carry key prefixes (0x73 is F4) and lack the orders tab. Loading must match
  // them to their actions despite the prefix and put 委托信息 in front.
  tabs.LoadListTabs(std::vector<std::string>{ShortCutToText(0x73) + "所有挂单", "F5持仓查询"});
  EXPECT_EQ(tabs.Tabs(), (std::vector<std::string>{"委托信息", "所有挂单", "持仓查询"}));
  EXPECT_EQ(tabs.Selected(), 0);
  // Switching the captions back relabels the tabs already loaded; no second load is needed.
  tabs.SetShowShortCut(true);
  EXPECT_EQ(tabs.Tabs(), (std::vector<std::string>{"F9委托信息", "F4所有挂单", "F5持仓查询"}));
}

TEST(ListTabsTest, WithoutAFileTheDesignedTabsGetTheirKeys) {
  MainActions actions;
  ListTabs tabs(actions);
  // No value stands for a missing file and brings the full designed set, unlike a saved list,
  // which gets only its own usable entries and the orders tab.
  tabs.LoadListTabs(std::nullopt);
  EXPECT_EQ(tabs.Tabs(), (std::vector<std::string>{"F9委托信息", "F4所有挂单", "F5持仓查询", "F1成交查询",
                                                   "F6平仓查询", "F7资金查询"}));
}

TEST(ListTabsTest, SelectAppendsAndDeleteSelectsTheSameIndexOrTheLast) {
  MainActions actions;
  ListTabs tabs(actions);
  tabs.LoadListTabs(std::vector<std::string>{"委托信息"});
  // The tab is not in the list yet, so selecting it appends it, with its key in the caption, and
  // moves the selection to it.
  tabs.SelectListTab("通用查询");
  EXPECT_EQ(tabs.Tabs().back(), "F8通用查询");
  EXPECT_EQ(tabs.Selected(), 1);
  tabs.SelectListTab("不认识");   // no action: the text as given
  EXPECT_EQ(tabs.Tabs().back(), "不认识");
  EXPECT_EQ(tabs.TabListChange(), nullptr);
  // The selected last tab goes, so index 2 no longer exists and the selection falls back to 1.
  // Deleting index 0 twice more leaves first one tab at 0, then none at -1, where there is no
  // action to return.
  tabs.DeleteTab(2);
  EXPECT_EQ(tabs.Selected(), 1);
  tabs.DeleteTab(0);
  EXPECT_EQ(tabs.Selected(), 0);
  tabs.DeleteTab(0);
  EXPECT_EQ(tabs.Selected(), -1);
  EXPECT_EQ(tabs.TabListChange(), nullptr);
}

TEST(ListTabsTest, StepWraps) {
  MainActions actions;
  ListTabs tabs(actions);
  tabs.LoadListTabs(std::vector<std::string>{"委托信息", "所有挂单", "持仓查询"});
  // Loading selects index 0, so a step back from there lands on the last of the three tabs, and a
  // step forward from 2 returns to 0.
  tabs.Step(-1);
  EXPECT_EQ(tabs.Selected(), 2);
  tabs.Step(1);
  EXPECT_EQ(tabs.Selected(), 0);
}

TEST(MainActions, HotkeyStylesMoveTheFunctionKeys) {
  MainActions actions;
  actions.ApplyUserRights(false, false, true);
  struct Case {
    int style;
    int fkey;
    const char* action;
  } cases[] = {{0, 9, "actConsignIfor"}, {0, 2, "actLocalOrder"}, {1, 2, "actConsignIfor"},
               {1, 9, "actLocalOrder"},  {1, 1, "actAllHold"},    {1, 3, "actMoneyQuery"},
               {1, 7, "actArbitrage"},   {1, 4, "actDelQuery"},   {0, 1, "actOkQuery"}};
  // The last case goes back to style 0 after several of style 1: applying a style must restore its
  // keys completely, with nothing left over from the previous one.
  for (const auto& c : cases) {
    actions.ApplyHotkeyStyle(c.style);
    // Function keys run on from 0x70 for F1, so F9 is 0x70 + 9 - 1 = 0x78.
    const MainAction* a = actions.ByShortCut(static_cast<ShortCut>(0x70 + c.fkey - 1));
    ASSERT_NE(a, nullptr) << c.style << " F" << c.fkey;
    EXPECT_EQ(a->name, c.action) << c.style << " F" << c.fkey;
  }
  // The hidden re-login keeps its short-cut working; the switch key follows the setting.
  EXPECT_EQ(actions.ByShortCut(0xC000 | 'L')->name, "actReRun");
  actions.SetSwitchDownShortCut(0x4000 | 'W');
  EXPECT_EQ(actions.ByShortCut(0x4000 | 'W')->name, "actChangDown");
  // With the switch key set to Ctrl+W, Alt+Space finds no action, and the lookup answers null.
  EXPECT_EQ(actions.ByShortCut(kAltSpace), nullptr);
}

TEST(MainActions, UserRights) {
  MainActions actions;
  actions.ApplyUserRights(true, true, false);
  EXPECT_TRUE(actions.Find("actBrtchDown")->visible);
  EXPECT_TRUE(actions.Find("actBankTrans")->enabled);
  EXPECT_FALSE(actions.Find("actSpreadSet")->visible);
  // Rights are applied again to the same object, so the second call must undo what the first one
  // granted: the bank transfer goes from enabled to hidden.
  actions.ApplyUserRights(false, false, true);
  EXPECT_FALSE(actions.Find("actBankTrans")->visible);
  EXPECT_TRUE(actions.Find("actArbitrage")->enabled);
}

TEST(MainLayout, MarketTabs) {
  // The first argument picks the view: 0 futures only, 1 combinations only, 2 both with a splitter
  // between them.
  const MarketLayout both = MarketTabLayout(2, 301);
  EXPECT_TRUE(both.futures && both.combination && both.splitter);
  // 180 of 301 agrees with three fifths (180.6) cut to a whole number; the splitter's top lies 10
  // further on. A single view has no splitter, and futures alone take the full 301.
  EXPECT_EQ(both.futuresHeight, 180);
  EXPECT_EQ(both.splitterTop, 190);
  const MarketLayout futures = MarketTabLayout(0, 301);
  EXPECT_FALSE(futures.splitter || futures.combination);
  EXPECT_EQ(futures.futuresHeight, 301);
  EXPECT_TRUE(MarketTabLayout(1, 301).combination);
  EXPECT_FALSE(MarketTabLayout(1, 301).futures);
}

TEST(MainLayout, StoredPlace) {
  struct Case {
    WindowPlace in, out;
  } cases[] = {{{-5, -1, 100, 100}, {-2, -1, 100, 100}},
               {{0, -2, 5000, 700}, {0, -2, 1282, 700}},
               {{10, 20, 1000, 5000}, {10, 20, 1000, 802}}};
  for (const auto& c : cases) {
    // On a 1280 by 800 area, left and top go no lower than -2, and width and height no higher than
    // the area plus 2. The size limit ignores the position: a top of 20 still allows a height of
    // 802.
    const WindowPlace p = ClampStoredPlace(c.in, 1280, 800);
    EXPECT_EQ(p.left, c.out.left);
    EXPECT_EQ(p.top, c.out.top);
    EXPECT_EQ(p.width, c.out.width);
    EXPECT_EQ(p.height, c.out.height);
  }
  EXPECT_EQ(ClampResizedEdge(-7), -2);
  EXPECT_EQ(ClampResizedEdge(-1), -1);
}

TEST(MainActions, DictionaryColumns) {
  // The count is fixed here, so adding or removing a dictionary column means changing this number
  // too.
  EXPECT_EQ(DictColumnNames().size(), 37u);
  EXPECT_TRUE(IsDictColumn("dxOrderEcho"));
  EXPECT_TRUE(IsDictColumn("dxSMTrade"));
  EXPECT_FALSE(IsDictColumn("dxPrice"));
}

TEST(MainLayout, Caption) {
  // With the first flag set the title stands alone, even though account, name and lines are passed
  // in.
  EXPECT_EQ(MainCaption(true, "Corvane下单", "A1", "张三", "电信", "联通"), "Corvane下单");
  EXPECT_EQ(MainCaption(false, "Corvane下单", "A1", "张三", "电信", "联通"),
            "Corvane下单 - [帐号:A1 姓名:张三] [交易:电信 行情:联通]");
}

// GoogleTest builds a new fixture for each test, so each one works in its own temporary folder and
// sees no files of another.
class UserFiles : public ::testing::Test {
 protected:
  plat::testing::TempDir dir;
};

TEST_F(UserFiles, ListLinesRoundTripAsGbkWithCrLf) {
  ASSERT_TRUE(WriteListLines(dir / "TabList.dat", {"F9委托信息", "所有挂单"}));
  const auto bytes = plat::ReadFileBytes(dir / "TabList.dat");
  ASSERT_TRUE(bytes);
  // F9, four characters, CR LF, four characters, CR LF: 22 bytes. The last line is ended too.
  EXPECT_EQ(bytes->size(), 2 + 8 + 2 + 8 + 2u);   // GBK: two bytes a character
  EXPECT_EQ(ReadListLines(dir / "TabList.dat"), (std::vector<std::string>{"F9委托信息", "所有挂单"}));
  // Bare LF is accepted on reading, and a line without "=" becomes a name with an empty value.
  dir.Write("lf.dat", "a=1\nb\n");
  const auto map = NameValueMap(ReadListLines(dir / "lf.dat"));
  EXPECT_EQ(map.at("a"), "1");
  EXPECT_EQ(map.at("b"), "");
  EXPECT_TRUE(ReadListLines(dir / "missing.dat").empty());
}

TEST_F(UserFiles, QuoteBoardListsDropUnknownCodes) {
  dir.Write("ShowCommodity.dat", "cu2501\r\n zz9999 \r\n al2502 \r\n");
  const std::set<std::string> known = {"cu2501", "al2502", "m2505"};
  auto single = LoadShowCommodity(dir / "ShowCommodity.dat", [&](const std::string& c) { return known.count(c) > 0; });
  // The lookup gets the code without its blanks, or " al2502 " would not be found, but the line is
  // returned as it was written, blanks included.
  EXPECT_EQ(single, (std::vector<std::string>{"cu2501", " al2502 "}));
  // A pair stays only if it has a slash and both codes are known; the file's order is kept.
  dir.Write("ShowCmbCommodity.dat", "cu2501/al2502\r\ncu2501/xx\r\nnoslash\r\nm2505/cu2501\r\n");
  auto cmb = LoadShowCmbCommodity(dir / "ShowCmbCommodity.dat", [&](std::string_view a, std::string_view b) {
    return known.count(std::string(a)) && known.count(std::string(b));
  });
  EXPECT_EQ(cmb, (std::vector<std::string>{"cu2501/al2502", "m2505/cu2501"}));
}

TEST_F(UserFiles, DownParamRecords) {
  const std::vector<DownParamRecord> recs = {{"CU", 5, 3}, {"ABCDEFGHIJKLMNOPQRSTUV", -1, 70000}};
  ASSERT_TRUE(SaveDownParams(dir / "DownParam.dat", recs));
  const auto bytes = *plat::ReadFileBytes(dir / "DownParam.dat");
  // Each record takes 28 bytes: a length byte, the code's characters, then the volumes from byte
  // 20, low byte first. The second record therefore starts at byte 28.
  ASSERT_EQ(bytes.size(), 56u);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[28], 18);   // cut at 18 characters
  EXPECT_EQ(static_cast<unsigned char>(bytes[20]), 5u);
  const auto back = DecodeDownParams(bytes);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].code, "ABCDEFGHIJKLMNOPQR");
  EXPECT_EQ(back[1].openVol, -1);
  EXPECT_EQ(back[1].closeVol, 70000);
  // 30 bytes is no multiple of 28, so nothing is decoded, not even the complete first record.
  EXPECT_TRUE(DecodeDownParams(bytes.substr(0, 30)).empty());
  // A length byte beyond the field never reads past the record.
  std::string bad = bytes.substr(0, 28);
  bad[0] = static_cast<char>(200);
  EXPECT_EQ(DecodeDownParams(bad).at(0).code.size(), 18u);
}

TEST_F(UserFiles, OldDefaultVolumesAreConvertedOnce) {
  // The old format has one volume per code, which becomes both the opening and the closing volume.
  // A value that is no number, like "abc", becomes 1, and long codes are cut to 18 characters.
  dir.Write("CodeVolValue.dat", "CU=5\r\nAL=abc\r\nABCDEFGHIJKLMNOPQRSTUV=7\r\n");
  const auto recs = LoadDownParam(dir.path());
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].openVol, 5);
  EXPECT_EQ(recs[0].closeVol, 5);
  EXPECT_EQ(recs[1].openVol, 1);
  EXPECT_EQ(recs[2].code, "ABCDEFGHIJKLMNOPQR");
  // The conversion removes the old file once its content is in the new one: three records of 28
  // bytes, 84 in all.
  EXPECT_FALSE(plat::FileExists(dir / "CodeVolValue.dat"));
  EXPECT_EQ(plat::FileSizeOf(dir / "DownParam.dat").value_or(0), 84u);
  // The new file wins from then on.
  dir.Write("CodeVolValue.dat", "ZN=9\r\n");
  EXPECT_EQ(LoadDownParam(dir.path()).size(), 3u);
  // With the new file present, the old one is neither read nor deleted.
  EXPECT_TRUE(plat::FileExists(dir / "CodeVolValue.dat"));
}

TEST(CloseSteps, AFailureStillSavesTheLayoutAndEndsNonZero) {
  std::vector<std::string> ran;
  std::vector<std::string> logged;
  CloseSteps steps;
  // The step notes its name before it throws, so the list below shows that it ran and that the
  // later steps still followed in order.
  steps.saveUserFiles = [&] { ran.push_back("files"); throw std::runtime_error("disk full"); };
  steps.closeOwnedForms = [&] { ran.push_back("forms"); };
  steps.saveLayout = [&] { ran.push_back("layout"); };
  steps.freeEngine = [&] { ran.push_back("engine"); };
  steps.logError = [&](const std::string& t) { logged.push_back(t); };
  EXPECT_EQ(RunCloseSteps(steps), 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"files", "forms", "layout", "engine"}));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("disk full"), std::string::npos);
  // The same steps run again with the failing one replaced: the result comes from the current run
  // alone, so it is 0.
  steps.saveUserFiles = [] {};
  EXPECT_EQ(RunCloseSteps(steps), 0);
}

}  // namespace
}  // namespace corvord
