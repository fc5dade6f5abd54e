/*
 * Checks how the main frame comes up and what it leaves behind. Most tests write values to the
 * user's or the shared ini files and then call FormCreate, which reads them into the menu state,
 * timer intervals, quote row and index slots; written afterwards they would not be seen by these
 * checks. Others cover the order in which the indicator library, page index and login come, the
 * frame's entries in the shell context, skin colours, and saved window positions. The link opener
 * is tested at the end without a frame.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/blocks.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/index_messages.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/link_opener.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "platform/files.h"
#include "platform/msgwindow.h"
#include "platform/process.h"
#include "platform/shell_open.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm::frametest {
namespace {

// Starts from the fixture's frame with its window made but FormCreate not yet run, so each test
// can prepare its settings first.
class MainFrameTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    dialog.frame = nullptr;   // the dialog answers "connected" without clients
  }
  // Writes to the user's own SETTING.INI, always in section "Parameter". Shared() writes to the
  // program's file of the same name, where the section is chosen by the caller.
  void User(const char* key, const char* value) { plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", key, value); }
  void Shared(const char* section, const char* key, const char* value) {
    plat::IniWriteString(Cfg("SETTING.INI"), section, key, value);
  }
};

TEST_F(MainFrameTest, StartUpSettings) {
  User("TickFirst", "0");
  User("ReportGridding", "1");
  User("ToolBar", "0");
  User("Directbysell", "0");
  User("QuoteBoard", "1");
  // Below the smallest column count; it is raised to 1, whereas a count above the range falls back
  // to the default of 2.
  User("QuoteCol", "0");
  User("QuoteBlock", "上期所");
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Color0", "Name", "经典");
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Color1", "Name", "白底");
  // Color2 is missing, and the themes are read up to the first gap, so this name must not appear
  // among themeNames.
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Color3", "Name", "after a gap");
  Shared("Parameter", "SortTime", "12");
  Shared("Parameter", "Caption", "模拟行情");
  Shared("WEB", "MenuName", "网址");
  Shared("WEB", "Web1", "首页:http://www.example.com/");
  // An entry without a colon has no address and is left out, but it does not end the list. The
  // next one keeps its own number, so Web3 appears with tag 2 and its click still finds the right
  // key.
  Shared("WEB", "Web2", "no colon here");
  Shared("WEB", "Web3", "论坛:https://bbs.example.com/");
  // Web4 is not set and ends the list, so this entry is not reached.
  Shared("WEB", "Web5", "skipped:http://x/");
  plat::IniWriteString(UserFile(Context().Settings(), "Consign.ini"), "UI", "WndHeight", "100");

  ASSERT_TRUE(frame->FormCreate());

  const FrameMenuState& m = frame->menu;
  EXPECT_FALSE(m.tickFirst);
  EXPECT_TRUE(m.trendFirst);
  EXPECT_TRUE(m.reportGridding);
  EXPECT_FALSE(m.toolBar);
  EXPECT_TRUE(m.statusBar);
  EXPECT_FALSE(m.tradeButtonDown);
  EXPECT_TRUE(m.quoteBoard);
  EXPECT_EQ(m.quoteColumns, 1);
  EXPECT_EQ(m.themeNames, (std::vector<std::string>{"经典", "白底"}));
  EXPECT_EQ(m.menuCaption, "模拟行情");
  // The mobile menu depends on a Wap address in the shared settings, which this test leaves out.
  EXPECT_FALSE(m.mobileMenu);
  EXPECT_EQ(m.webMenuName, "网址");
  EXPECT_EQ(m.webItems, (std::vector<std::pair<std::string, int>>{{"首页", 0}, {"论坛", 2}}));
  EXPECT_EQ(frame->sortTime, 12u);
  EXPECT_EQ(frame->pageTime, 15u);
  EXPECT_EQ(frame->tradePanelHeight, 214) << "never below the splitter's minimum";
  // Asserted because the next line reads the block's name through the pointer.
  ASSERT_NE(frame->quoteRowBlock, nullptr);
  EXPECT_EQ(frame->quoteRowBlock->NameUtf8(), "上期所");
  // Every letter is followed by a zero byte, so each of the four can be used as a string of its
  // own.
  EXPECT_EQ(frame->lampLabel, (std::array<char, 8>{'V', 0, 'X', 0, 'L', 0, 'O', 0}));

  // The trading panel follows the 交易 button once the loop runs.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return Has("trade button"); }));
}

// The pages' indicator names are looked up in the library: it is loaded before the page index.
TEST_F(MainFrameTest, TheIndicatorLibraryLoadsBeforeThePageIndexAndTheLogin) {
  // A count no loaded index can have. The library double notes the count it sees while loading, so
  // finding -1 there proves that the page index had not been read yet.
  frame->Context().pages.Count() = -1;
  ASSERT_TRUE(frame->FormCreate());
  EXPECT_EQ(indexLibrary.pageCountAtLoad, -1);
  EXPECT_GE(frame->Context().pages.Count(), 0);
  EXPECT_EQ(indexLibrary.boxOwner, frame->Handle());
  const auto load = std::find(log.begin(), log.end(), "index library load");
  ASSERT_NE(load, log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "index library load"), 1);
  // Both entries are in the same log, so comparing their positions compares their times: the
  // library has to be ready before the login dialog runs.
  EXPECT_LT(load, std::find(log.begin(), log.end(), "dialog"));
}

// Settings that size memory stay within reason: beyond it they count as missing.
// 指标管理 and Ctrl+F (command 72 without a K-line pane) run the library's manager for the frame;
// a posted indicator name is the frame's to free once the panes have had it.
TEST_F(MainFrameTest, TheIndicatorManagerOpensFromItsMenuItemAndCtrlF) {
  ASSERT_TRUE(frame->FormCreate());
  TMenuItem* item = frame->Menus()->Item("N81");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Enabled);
  // Loading the library has already set the owner to the frame, so it is cleared to prove that the
  // manager is given the owner too.
  indexLibrary.boxOwner = 0;
  item->Click();
  EXPECT_EQ(std::count(log.begin(), log.end(), "index manager dialog"), 1);
  EXPECT_EQ(indexLibrary.boxOwner, frame->Handle());
  frame->ExecCommand(72);
  EXPECT_EQ(std::count(log.begin(), log.end(), "index manager dialog"), 2);
  PostIndexChanged(frame->Handle(), "MACD");
  plat::testing::PumpFor(50);   // under the leak checker, the copy must be gone
}

TEST_F(MainFrameTest, StartUpSettingsThatSizeMemoryAreBounded) {
  struct Case {
    const char* columns;
    const char* panelHeight;
    int quoteColumns;
    int tradePanelHeight;
    const char* notice;
  };
  // 64 columns and a height of 16384 are the largest values accepted. One more of either gives the
  // defaults, 2 and 214, but only the columns are reported, so the out-of-range cases expect one
  // box and not two.
  for (const Case& c : {Case{"64", "16384", 64, 16384, nullptr},
                        Case{"65", "16385", 2, 214, "报价排的列数 QuoteCol=65 超出 1 - 64，改用 2 列。  "},
                        Case{"2147483647", "2147483647", 2, 214, "报价排的列数 QuoteCol=2147483647 超出 1 - 64，改用 2 列。  "}}) {
    // A fresh recorder for each case keeps the counts below from adding up over the loop.
    plat::testing::MessageBoxRecorder boxes;
    User("QuoteCol", c.columns);
    plat::IniWriteString(UserFile(Context().Settings(), "Consign.ini"), "UI", "WndHeight", c.panelHeight);
    // The old frame is destroyed before the next one is made, because a frame takes its entries
    // out of the shared context when it goes.
    frame.reset();
    frame = std::make_unique<TMFrame>(env);
    ASSERT_TRUE(frame->CreateFrameWindow(false));
    // The dialog double must follow the new frame, since any earlier pointer would refer to the
    // destroyed one.
    dialog.frame = frame.get();
    ASSERT_TRUE(frame->FormCreate());
    EXPECT_EQ(frame->menu.quoteColumns, c.quoteColumns) << c.columns;
    if (c.notice) {
      ASSERT_EQ(boxes.count(), 1u) << c.columns;
      EXPECT_EQ(boxes.last().text, c.notice);
    } else {
      EXPECT_EQ(boxes.count(), 0u) << c.columns;
    }
    EXPECT_EQ(frame->tradePanelHeight, c.tradePanelHeight) << c.panelHeight;
  }
}

// The frame is found through the context it is handed, its block table once made, and is gone
// from it with the frame; code with the frame at hand and the fixture's shell find the same.
TEST_F(MainFrameTest, TheFrameLivesInTheContextItIsHanded) {
  // Taken from the environment and not from the frame, because it is read again after the frame is
  // gone.
  ShellContext& context = *env.context;
  EXPECT_EQ(context.frame, frame.get());
  EXPECT_EQ(shell->Get().frame, frame.get());
  EXPECT_NE(context.pageFrame, nullptr);
  EXPECT_EQ(frame->Context().pageFrame, context.pageFrame);
  // The block table is made in here, so it can be compared with the context only from this point
  // on.
  ASSERT_TRUE(frame->FormCreate());
  ASSERT_NE(frame->Blocks(), nullptr);
  EXPECT_EQ(context.blockTable, frame->Blocks());
  EXPECT_EQ(frame->Context().blockTable, frame->Blocks());
  EXPECT_EQ(&context.App(), &Context());
  frame.reset();
  EXPECT_EQ(context.frame, nullptr);
  EXPECT_EQ(context.pageFrame, nullptr);
  EXPECT_EQ(context.blockTable, nullptr);
  EXPECT_EQ(shell->Get().frame, nullptr);
}

TEST_F(MainFrameTest, StartUpDefaults) {
  // A name that matches no block leaves the quote row without one: the id stays -1 and the pointer
  // null.
  User("QuoteBlock", "没有这个板块");
  Shared("WEB", "Web2", "论坛:https://bbs.example.com/");
  Shared("Web", "Wap", "http://wap.example.com/");
  // Above the minimum of 214 and within the upper bound, so the height is taken as written.
  plat::IniWriteString(UserFile(Context().Settings(), "Consign.ini"), "UI", "WndHeight", "500");
  ASSERT_TRUE(frame->FormCreate());
  const FrameMenuState& m = frame->menu;
  EXPECT_TRUE(m.tickFirst);
  EXPECT_TRUE(m.tradeButtonDown);
  EXPECT_FALSE(m.quoteBoard);
  EXPECT_EQ(m.quoteColumns, 2);
  EXPECT_TRUE(m.webItems.empty()) << "the list stops at the first empty WebN";
  EXPECT_TRUE(m.mobileMenu);
  EXPECT_EQ(m.webMenuName, "网站");
  EXPECT_EQ(frame->quoteRowBlockId, -1);
  EXPECT_EQ(frame->quoteRowBlock, nullptr);
  EXPECT_EQ(frame->tradePanelHeight, 500);
  EXPECT_EQ(frame->sortTime, 30u);
  EXPECT_EQ(frame->refreshTime, 30u);
  EXPECT_EQ(frame->indexSlots[0].index, -1);
  EXPECT_EQ(frame->indexSlots[1].index, -1);
}

TEST_F(MainFrameTest, IndexSlotsTakeTheirQuotes) {
  TMarketData& sh = *Markets().GetMarket(0);
  // Seven bytes copy the six digits and the terminating zero. The first index slot finds its
  // instrument by this code, so it has to point at entry 4.
  std::memcpy(sh.nameTable[4].code, "000001", 7);
  sh.quotes[4].previousClose = 2100;
  sh.quotes[4].last = 2150;
  sh.quotes[4].amount = 3.5e9f;
  // The quotes are in place before this call, which both looks up the index and copies its values
  // to the slot. The second slot finds no match and keeps -1.
  ASSERT_TRUE(frame->FormCreate());
  EXPECT_EQ(frame->indexSlots[0].index, 4);
  EXPECT_EQ(frame->indexSlots[0].previousClose, 2100u);
  EXPECT_EQ(frame->indexSlots[0].last, 2150u);
  EXPECT_EQ(frame->indexSlots[0].amount, 3.5e9f);
  EXPECT_EQ(frame->indexSlots[1].index, -1);
}

TEST_F(MainFrameTest, SkinColours) {
  const std::string skin = tmp.path() + "prog/bin/skin/default/skin.ini";
  // No skin file exists yet, so these are the built-in colours.
  EXPECT_EQ(frame->SkinColors(), (std::array<std::uint32_t, 4>{16777215, 13041111, 12566463, 0}));
  ASSERT_TRUE(plat::MakeDirs(tmp.path() + "prog/bin/skin/default"));
  plat::IniWriteString(skin, "Color", "Background", "255");
  plat::IniWriteString(skin, "Color", "CtrlBorder", "65280");
  // A second frame is built now that the file exists. Only the first and last colours are set
  // there; the two in the middle keep their defaults.
  TMFrame other(env);
  EXPECT_EQ(other.SkinColors(), (std::array<std::uint32_t, 4>{255, 13041111, 12566463, 65280}));
}

TEST_F(MainFrameTest, WindowPositionFromTheSavedText) {
  // The text holds a state followed by left, top, width and height. Only state 0 with all four
  // numbers and a plausible size gives a normal window; a missing number, a zero or negative size
  // or a huge one leaves it maximised.
  struct Case {
    const char* text;
    bool maximised;
  };
  // A size no screen has would size the window's backing image: the frame stays maximised.
  for (const Case& c : {Case{"", true}, Case{"2,10,10,800,600", true}, Case{"1,10,10,800,600", true},
                        Case{"0,10,10,800,600", false}, Case{"0,10,10", true}, Case{"0,10,10,100000,600", true},
                        Case{"0,10,10,800,2147483647", true}, Case{"0,10,10,0,600", true}, Case{"0,10,10,800,-1", true}}) {
    const WindowPlacement p = ParseWndPos(c.text);
    EXPECT_EQ(p.maximised, c.maximised) << c.text;
    // A maximised result promises nothing about its rectangle, so the numbers are compared only
    // for a normal window.
    if (!p.maximised) {
      EXPECT_EQ((std::array<int, 4>{p.left, p.top, p.width, p.height}), (std::array<int, 4>{10, 10, 800, 600}));
    }
  }
}

TEST_F(MainFrameTest, AWidgetFrameIsPlacedAsSaved) {
  // Only the context is supplied, without the dialog and other doubles that the fixture's
  // environment carries.
  FrameEnv bare{&shell->Get()};
  // The fixture's frame leaves first, so that the context they share is free for the widget frame.
  frame.reset();
  TMFrame widgetFrame(bare);
  ASSERT_TRUE(widgetFrame.CreateFrameWindow(true));
  ASSERT_NE(widgetFrame.Widget(), nullptr);
  // The minimum before placement; applying the saved position lowers it to 250 by 275.
  EXPECT_EQ(widgetFrame.Widget()->minimumSize(), QSize(640, 480));
  widgetFrame.Placement().Apply(ParseWndPos("0,10,10,800,600"));
  EXPECT_TRUE(widgetFrame.Placement().restoredOnce);
  EXPECT_EQ(widgetFrame.Widget()->minimumSize(), QSize(250, 275));
  EXPECT_EQ(widgetFrame.Widget()->size(), QSize(800, 600));
  EXPECT_TRUE(widgetFrame.Widget()->isVisible());
  // The resizable border has to be present once the window is shown at its normal size.
  EXPECT_NE(plat::GetWindowLong(widgetFrame.Handle(), plat::GWL_STYLE) & plat::WS_THICKFRAME, 0);
}

TEST(LinkOpenerTest, OnlyWebAddressesOfAtMost511CharactersOpen) {
  std::vector<std::string> opened;
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  plat::testing::MessageBoxRecorder boxes;
  const std::string base = "http://example.com/";
  // The base has 19 characters, so 492 letters are added to reach exactly 511, the longest address
  // accepted.
  const std::string longest = base + std::string(511 - base.size(), 'a');
  EXPECT_EQ(OpenMessageLink(0, longest), 1);
  EXPECT_EQ(boxes.count(), 0u);
  // One character more, 512 in all, is refused with its own warning. The result is 1 here too, so
  // it does not tell whether the link opened.
  EXPECT_EQ(OpenMessageLink(0, longest + "a"), 1);
  EXPECT_EQ(boxes.last().text, "链接地址太长。  ");
  EXPECT_EQ(boxes.last().flags, plat::MB_TOPMOST | plat::MB_ICONWARNING);
  // Other schemes, a space within the address and a missing host all end in the same message and
  // do not reach the opener.
  for (const char* refused : {"file:///etc/passwd", "mailto:a@b.c", "javascript:alert(1)", "http://a b", "https://"}) {
    OpenMessageLink(0, refused);
    EXPECT_EQ(boxes.last().text, "无法启动浏览器。  ") << refused;
  }
  // The scheme is compared without regard to case. With the longest address this makes two
  // openings in total.
  EXPECT_EQ(OpenMessageLink(0, "HTTPS://Example.com/x"), 1);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], longest);
  // The hook refers to local variables and has to be removed before they go out of scope.
  plat::testhooks::SetDesktopOpener(nullptr);
}

}  // namespace
}  // namespace zenterm::frametest
