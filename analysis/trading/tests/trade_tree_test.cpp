// The function tree and tab strip, the panel's float/dock rules, the help links, the close
// question and where the keyboard goes back to.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTabBar>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_help.h"
#include "analysis/trading/tests/panel_host_fake.h"
#include "analysis/trading/tests/stop_fixture.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_parameters.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm {
namespace {


class TradeTreeTest : public testing::StopFixture {
 protected:
  void SetUp() override {
    StopFixture::SetUp();
    LogIn();
    // Records each address in place of opening it; openWorks decides whether the panel is told
    // that this succeeded.
    plat::testhooks::SetDesktopOpener([this](const std::string& url) {
      opened.push_back(url);
      return openWorks;
    });
    panel = std::make_unique<TTradePanel>(host, tradeLibrary);
    panel->Widget()->resize(800, 240);
    panel->SetState(kStateTrading);
    panel->LayOutForState(false);
  }
  void TearDown() override {
    // The panel goes first, while the host and the opener it may call still exist. The opener is
    // then removed because it holds a pointer to this fixture.
    panel.reset();
    plat::testhooks::SetDesktopOpener(nullptr);
    StopFixture::TearDown();
  }
  // The account's own file. A second Consign.ini in the user's folder also receives the docked
  // height.
  std::string Consign() const { return account + "Consign.ini"; }
  QRect Geometry() const { return panel->Widget()->geometry(); }

  testing::FakePanelHost host;
  plat::testing::MessageBoxRecorder boxes;
  std::unique_ptr<TTradePanel> panel;
  std::vector<std::string> opened;
  bool openWorks = true;
};

TEST_F(TradeTreeTest, PageNodesShowTheirStatesFromTheTreeTheKeysAndTheTabs) {
  // Node 0 comes last because the fixture already starts in kStateTrading, where it would pass
  // without any switch. Nodes 7, 8 and 10 are missing as they run a dialog, the help and the close
  // question and refuse to be selected.
  struct Case {
    int node, state;
  } cases[] = {{1, kStateOrderTab},     {2, kStateTradeTab}, {3, kStatePositionTab}, {4, kStateConditionTab},
               {5, kStateQueryTab},     {6, kStateLogTab},   {9, kStateBankTab},     {0, kStateTrading}};
  std::vector<int> prepared;
  panel->Navigation().beforeTabShown = [&](int node) { prepared.push_back(node); };
  for (const Case& c : cases) {
    // Starts false, so TreeNodeChanging has to grant the change itself. Asking and switching are
    // two calls: the page changes in TreeNodeChanged.
    bool allow = false;
    panel->OrderEntry().TreeNodeChanging(c.node, allow);   // the F-keys' way
    ASSERT_TRUE(allow) << c.node;
    panel->OrderEntry().TreeNodeChanged(c.node);
    EXPECT_EQ(panel->State(), c.state) << c.node;
    EXPECT_EQ(panel->OrderEntry().SelectedTreeNode(), c.node);
    EXPECT_EQ(panel->Navigation().SelectedTab(), c.node) << "the tab strip follows the tree";
  }
  EXPECT_EQ(prepared, (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 0})) << "each page prepares itself first";
  // Floating, the tab strip chooses the same pages.
  panel->OnTradeFloatClick(true);
  auto* tabs = panel->Widget()->findChild<QTabBar*>("XPTabControl1");
  ASSERT_NE(tabs, nullptr);
  // Indexes 0 to 9 match the tree's nodes, so the close node 10 has no tab.
  EXPECT_EQ(tabs->count(), 10);
  EXPECT_EQ(tabs->tabText(9).toStdString(), "￥ 银期转帐");
  // The loop ended on node 0, so this is a real change of index; Qt sends no change signal for the
  // tab that is already current.
  tabs->setCurrentIndex(3);
  EXPECT_EQ(panel->State(), kStatePositionTab);
  // Before the trading tabs nothing switches.
  panel->SetState(kStateCustomerText);
  panel->OrderEntry().TreeNodeChanged(1);
  EXPECT_EQ(panel->State(), kStateCustomerText);
}

TEST_F(TradeTreeTest, ParametersNodeIsRefusedAndRunsTheDialogOnTheRightTab) {
  // Gives the refused click a page other than the first one to return to.
  panel->OrderEntry().TreeNodeChanged(2);
  std::vector<bool> dialogs;
  // Replaces the real dialog and notes which tab was asked for: false from the tree node, true
  // from the link on the position page.
  panel->Parameters().dialog = [&](bool optionTab) { dialogs.push_back(optionTab); };
  auto* tree = panel->Widget()->findChild<QListWidget*>("XPTreeView1");
  ASSERT_NE(tree, nullptr);
  tree->setCurrentRow(7);   // a click on "参数设置"
  // The braces make a vector of one element, so this also checks that the refused click ran the
  // dialog just once.
  EXPECT_EQ(dialogs, std::vector<bool>{false});
  EXPECT_EQ(tree->currentRow(), 2) << "the previous node stays selected";
  EXPECT_EQ(panel->State(), kStateTradeTab) << "and its page stays";
  panel->Navigation().OptionLinkClick();   // the position page's link opens the second tab
  EXPECT_EQ(dialogs, (std::vector<bool>{false, true}));

  // Turning floating on in the dialog floats the panel and keeps the choice.
  panel->Parameters().dialog = [&](bool) { panel->Parameters().Options().FloatUI = 1; };
  // Starts true this time, so the refusal has to be written by the call. The dialog only changes
  // the option; the panel floats itself afterwards and stores the choice in the account's file.
  bool allow = true;
  panel->OrderEntry().TreeNodeChanging(7, allow);
  EXPECT_FALSE(allow);
  EXPECT_FALSE(panel->OrderEntry().Docked());
  EXPECT_EQ(panel->SessionOptions().FloatUI, 1);
  EXPECT_EQ(plat::IniGetString(Consign(), "Script", "FloatUI", ""), "1");
}

TEST_F(TradeTreeTest, HelpOpensTheDocumentWithTheAnchorOfItsLink) {
  bool allow = true;
  // The help node opens the bare address, which is the first of the three recorded below; the two
  // ShowHelp calls then add #position for false and #conditionorder for true.
  panel->OrderEntry().TreeNodeChanging(8, allow);
  EXPECT_FALSE(allow);
  panel->Navigation().ShowHelp(false);
  panel->Navigation().ShowHelp(true);
  const std::string help = panel->Navigation().HelpAddress();
  EXPECT_EQ(help, TradeHelpPage()) << "one help document for every trading page";
  EXPECT_EQ(opened, (std::vector<std::string>{help, help + "#position", help + "#conditionorder"}));
  EXPECT_EQ(boxes.count(), 0u);

  // From here the opener reports failure, which must lead to a message box.
  openWorks = false;
  panel->Navigation().ShowHelp(true);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "无法启动浏览器。  ");
  EXPECT_EQ(boxes.last().caption, "错误");
}

TEST_F(TradeTreeTest, CancellingTheCloseQuestionKeepsTheSession) {
  // The answer is set in advance because the question is asked inside TreeNodeChanging.
  boxes.Answer(plat::IDNO);
  bool allow = true;
  panel->OrderEntry().TreeNodeChanging(10, allow);
  EXPECT_FALSE(allow);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "关闭交易系统？  ");
  EXPECT_EQ(panel->State(), kStateTrading);
  EXPECT_EQ(host.title, "");
  EXPECT_TRUE(host.log.empty()) << "the panel stays";
}

TEST_F(TradeTreeTest, FloatingPositionsOutsideTheFrameTakeTheCentredDefault) {
  // Without a frame widget the frame counts as 1024 x 768.
  struct Case {
    // Saved as left, top, width, height. For example -880 + 900 = 20 is less than 30, and 1000 +
    // 30 = 1030 is past the frame's 1024; both give the default at (1024 - 800) / 2 = 112 and (768
    // - 265) / 2 = 251. A bad height discards the whole rectangle, its width included.
    const char* saved;
    QRect want;
  } cases[] = {
      {"0,0,900,100", QRect((1024 - 800) / 2, (768 - 265) / 2, 800, 265)},   // too low
      {"0,0,0,0", QRect(112, 251, 800, 265)},                                  // never floated
      {"-880,10,900,300", QRect(112, 251, 800, 265)},                          // left + width < 30
      {"1000,10,600,300", QRect(112, 251, 800, 265)},                          // left + 30 >= width
      {"50,60,700,300", QRect(50, 60, 700, 300)},                              // kept
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::IniWriteString(Consign(), "UI", "FloatPos", c.saved));
    panel->OnTradeFloatClick(true);
    ASSERT_FALSE(panel->OrderEntry().Docked());
    EXPECT_EQ(Geometry(), c.want) << c.saved;
    panel->OnTradeFloatClick(false);   // dock again without touching FloatUI
    ASSERT_TRUE(panel->OrderEntry().Docked());
  }
}

TEST_F(TradeTreeTest, FloatAndDockKeepTheirPlacesAndCloseDocksButKeepsFloatUI) {
  // Differs from the 240 of SetUp, so the 300 expected later can only come from this size.
  panel->Widget()->resize(800, 300);
  panel->OnTradeFloatClick(true);
  EXPECT_EQ(plat::IniGetInt(Consign(), "UI", "WndHeight", 0), 300);
  EXPECT_EQ(plat::IniGetInt(UserFile(Context().Settings(), "Consign.ini"), "UI", "WndHeight", 0), 300);
  // Stands for moving and sizing the floating window. Its height of 280 is saved in FloatPos and
  // must not replace the docked 300.
  panel->Widget()->setGeometry(40, 50, 640, 280);
  // The same call toggles: it docks a floating panel, and with true it also stores the choice,
  // here as "0".
  panel->OnTradeFloatClick(true);   // the user docks it
  EXPECT_TRUE(panel->OrderEntry().Docked());
  EXPECT_EQ(plat::IniGetString(Consign(), "UI", "FloatPos", ""), "40,50,640,280");
  EXPECT_EQ(plat::IniGetString(Consign(), "Script", "FloatUI", ""), "0");
  EXPECT_EQ(panel->Widget()->height(), 300) << "the docked height comes back";

  panel->OnTradeFloatClick(true);
  EXPECT_EQ(Geometry(), QRect(40, 50, 640, 280));
  boxes.Answer(plat::IDYES);
  // Closing docks the panel too, but unlike the user's own docking it leaves FloatUI at "1".
  panel->OnTradeCloseClick(false);
  EXPECT_TRUE(panel->OrderEntry().Docked());
  EXPECT_EQ(panel->State(), kStateLoggedOut);
  EXPECT_EQ(plat::IniGetString(Consign(), "Script", "FloatUI", ""), "1") << "the next session floats again";
  EXPECT_EQ(host.title, "Vexlo大师");
}

TEST_F(TradeTreeTest, FocusGoesBackToTheOrderPanelOrToTheTreeOrTabs) {
  // On the order pages SimpleUI picks the panel. Elsewhere the floating state decides: the tree
  // when docked, the tab strip when floating, even when logged out.
  struct Case {
    int state;
    bool simple, floating;
    const char* want;
  } cases[] = {
      {kStateTrading, true, false, "Panel1012"},     {kStatePositionTab, false, false, "Panel12"},
      {kStateQueryTab, true, false, "XPTreeView1"},  {kStateQueryTab, true, true, "XPTabControl1"},
      {kStateLoggedOut, false, true, "XPTabControl1"},
  };
  for (const Case& c : cases) {
    // Equal values mean the panel is in the wrong state, for instance docked when the case wants
    // it floating, and one toggle puts that right.
    if (panel->OrderEntry().Docked() == c.floating) panel->OnTradeFloatClick(true);
    ASSERT_EQ(panel->OrderEntry().Docked(), !c.floating);
    panel->Parameters().Options().SimpleUI = c.simple;
    panel->SetState(c.state);
    EXPECT_EQ(panel->Navigation().FocusReturnTarget(), c.want) << c.state << " " << c.simple << " " << c.floating;
  }
}

TEST_F(TradeTreeTest, TheNoticeLinkShowsTheDisclaimerOrTheTradingNotice) {
  const std::string program = tmp.path() + "bin/";
  // The settings file is addressed as ..\cfg from the program folder, so bin and cfg have to lie
  // side by side.
  ASSERT_TRUE(plat::MakeDirs(program));
  ASSERT_TRUE(plat::MakeDirs(tmp.path() + "cfg"));
  plat::SetProgramDirOverride(program);
  // Drops what SetUp logged, leaving only the two link presses.
  host.log.clear();
  // With no TradeAD text stored, the link sends "message c " with nothing after it; once the text
  // is there it sends kind d with that text.
  panel->LoginPage().PressNoticeLink();
  ASSERT_TRUE(plat::IniWriteString(ProgramFile("..\\cfg\\usersetting.ini"), "UserInfo", "TradeAD", "交易须知"));
  panel->LoginPage().PressNoticeLink();
  plat::SetProgramDirOverride({});
  EXPECT_EQ(host.log, (std::vector<std::string>{"message c ", "message d 交易须知"}));
}

}  // namespace
}  // namespace zenterm
