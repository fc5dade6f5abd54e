/*
 * Exercises the frame's menus, tool bar and drawing palette against recording views and checks
 * what reaches the log, the INI files and the item states. Test views append a line to the shared
 * log for each operation they record, so a test clicks an item or calls a menu handler and then
 * compares the lines under the view's name. FrameMenusTest supplies the menus and a one-pane page;
 * WidgetFrameMenusTest rebuilds the frame as a real window for layout and style checks, and
 * PaletteFrameMenusTest adds a palette factory to that. Settings have to be written before
 * FormCreate where a test wants the menus filled from them, and the log is cleared after setup so
 * that it holds the commands under test.
 */
#include "analysis/shell/frame_menus.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "analysis/core/blocks.h"
#include "analysis/core/hotkeys.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/shell/display_options.h"
#include "analysis/shell/menu_bar.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_dialogs.h"
#include "analysis/shell/tests/command_fixture.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/view_attr.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/screen.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"

namespace zenterm::frametest {
namespace {

using commandtest::CommandView;

// A view of any kind with every operation the menus ask of it.
class MenuView : public CommandView,
                 public ChartKeyOps,
                 public ChartFrameOps,
                 public ReportFrameOps,
                 public KLineMenuOps {
 public:
  using CommandView::CommandView;
  // Zooming a chart arrives here as a plain key press, so the key code goes into the log for the
  // test to compare with VK_UP and VK_DOWN.
  void FormKeyDown(std::uint16_t key, unsigned) override { Log("keydown " + std::to_string(key)); }
  void RefreshChart() override {}
  void RepaintDetailGrid() override {}
  void SetZoomLevel(int) override {}
  void RecalcAll() override {}
  void RequestData() override { Log("request data"); }
  void ToggleInfoWindow() override { Log("info panel"); }
  void RepaintGrid() override { Log("grid"); }
  int SortColumn() const override { return 0; }
  void AdvanceSortRequest() override {}
  void RefreshSort(bool) override {}
  void RemoveBlockTab(int) override {}
  void AddMissingStatCodes(EArray<STKMS>*) override {}
  void SetGridLines(bool on) override { Log(on ? "grid lines" : "no grid lines"); }
  // The three getters return public fields that a test sets directly, which lets it put the view
  // into a state and then see how an opening menu ticks or hides its items.
  Overlay OverlayState() const override { return overlay; }
  bool AxisReversed() const override { return axisReversed; }
  bool SubChartsReversed() const override { return subReversed; }
  void SetOverlayAxis(int tag) override { Log("overlay axis " + std::to_string(tag)); }
  void SetMainScale(int tag) override { Log("main axis " + std::to_string(tag)); }
  void ReverseSubCharts() override { Log("reverse sub-charts"); }
  void EditIndexParams() override { Log("indicator parameters"); }
  void EditReferenceLines() override { Log("reference lines"); }

  // The tests fill this as a triple: {true, 0, false} is an overlay record with no instruments,
  // which leaves D1 and P1 hidden, while {true, 2, true} shows both and ticks R1.
  Overlay overlay;
  bool axisReversed = false;
  bool subReversed = false;
 public:
  void EditColumns() override {}
  void LocateStock(const zenterm::STKPTR&) override {}
};

// Registers one factory per view kind, so that whichever pane a menu command creates or replaces
// gets a MenuView that logs. The kind is captured by value because the factory is called long
// after the loop variable is gone.
void RegisterMenuViews(ShellContext& shell) {
  for (int kind : {kViewTrend, kViewKLine, kViewRanking, kViewReport, kViewNews, kViewF10, kViewNotes}) {
    shell.views.Register(kind, [kind](TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                     EArray<VIEW_ATTR_12>* history, SplitNode* node) -> TMultiViewChild* {
      return new MenuView(page, attr, data, history, node, kind);
    });
  }
}

// Captions of a menu's children, "-" for lines.
std::vector<std::string> Captions(const TMenuItem& menu) {
  // Goes one level deep: submenus appear by their own caption, and a test calls this again on the
  // child to see what is inside.
  std::vector<std::string> out;
  for (int i = 0; i < menu.Count(); ++i) out.push_back(menu.Items(i)->Caption);
  return out;
}

class FrameMenusTest : public FrameFixture {
 protected:
  void SetUp() override {
    // The base fixture makes the frame, so it has to run before the factories are registered in
    // the frame's context and before the menu pointer is fetched.
    FrameFixture::SetUp();
    RegisterMenuViews(frame->Context());
    menus = frame->Menus();
  }
  // Writes to the user's own SETTING.INI, not the shared one that Cfg names. A value meant for
  // start-up must be written before FormCreate.
  void User(const char* key, const char* value) {
    plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", key, value);
  }
  // The lookup result is dereferenced without a check, so the name must be one the menus really
  // have.
  TMenuItem& Item(const char* name) { return *menus->Item(name); }
  // The first pane of the page shows a view of the kind and is active.
  template <typename View>
  View& FirstPane(int kind, STKPTR stock = STKPTR(1, 0, 1)) {
    // The page has to exist first, since the view goes into its pane 0, which is indexed without a
    // check.
    ShowPage();
    VIEW_ATTR_12 attr;
    InitViewAttr(frame->Context(), kind, &attr);
    attr.stock.Set(stock);
    // Names the view about to be created; its log lines then start with "view", the prefix the
    // tests filter by.
    NextViewName() = "view";
    TMultiViewChild* shown = page->ShowViewInPane(page->panes.GetAt(0)->splitNode, &attr, 0);
    // Activation comes before the clear, so whatever showing and activating the view logged is
    // dropped and a test sees just its own commands.
    shown->Activate();
    log.clear();
    // A reference cast throws std::bad_cast if the factory made another class, so a wrong kind
    // fails at once and not through a bad pointer.
    return dynamic_cast<View&>(*shown);
  }

  // Borrowed from the frame. Whoever replaces the frame must fetch it again, as
  // WidgetFrameMenusTest::SetUp does.
  TFrameMenus* menus = nullptr;
};

TEST_F(FrameMenusTest, StartUpFillsTheMenusFromTheSettings) {
  User("TickFirst", "0");
  User("ReportGridding", "1");
  User("AutoSavePage", "0");
  User("ToolBar", "0");
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Color0", "Name", "经典");
  plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Color1", "Name", "白底");
  // Theme numbers count from 0, so 1 selects the second name written above, and the test expects
  // the tick on Items(1).
  Context().Settings().lastTheme = 1;
  const std::string shared = Cfg("SETTING.INI");
  plat::IniWriteString(shared, "Parameter", "Caption", "模拟行情");
  plat::IniWriteString(shared, "WEB", "Web1", "首页:http://www.example.com/");
  const std::string trading = Cfg("TRADING.INI");
  // Name1 is left out on purpose: the numbering has a gap, and the menu must skip it without
  // ending the list there. The result is two program items after the fixed item and its line.
  plat::IniWriteString(trading, "CONSIGN", "Name0", "期货下单");
  plat::IniWriteString(trading, "CONSIGN", "Name2", "网上交易");
  std::vector<int> programClicks;
  menus->TradingProgramClick = [&](TMenuItem& item) { programClicks.push_back(item.Tag); };

  ASSERT_TRUE(frame->FormCreate());

  EXPECT_FALSE(Item("T1").Checked);
  EXPECT_TRUE(Item("MenuItem94").Checked);
  EXPECT_TRUE(Item("N51").Checked);
  EXPECT_FALSE(Item("N17").Checked);
  EXPECT_FALSE(Item("MenuItem100").Checked);
  EXPECT_FALSE(Item("N5").Checked);
  // No alarm key is written in this test, so the tick shows the state the alarms start in.
  EXPECT_TRUE(Item("O1").Checked);
  EXPECT_EQ(Captions(Item("N7")), (std::vector<std::string>{"经典", "白底"}));
  EXPECT_TRUE(Item("N7").Items(1)->Checked);
  EXPECT_FALSE(Item("N7").Items(0)->Checked);
  EXPECT_EQ(menus->MenuBar()->Caption(), "模拟行情");
  EXPECT_FALSE(Item("N50").Visible) << "手机行情 without a Wap address";
  ASSERT_EQ(Item("N25").Count(), 1);
  EXPECT_FALSE(Item("N25").Items(0)->Enabled) << "web items wait for their handler";
  // The views that need them show the analysis and block menus.
  EXPECT_FALSE(Item("MenuItem117").Visible);
  EXPECT_FALSE(Item("N8").Visible);

  TMenuItem& trade = Item("N36");
  EXPECT_EQ(Captions(trade), (std::vector<std::string>{"Vexlo大师交易  F12", "-", "期货下单", "网上交易"}));
  EXPECT_EQ(trade.Items(3)->Tag, 3);
  // The handler gets the item itself and reads its Tag, which is how the program number travels
  // from the built menu to whoever starts the program.
  trade.Items(3)->Click();
  EXPECT_EQ(programClicks, std::vector<int>{3});
  // Emptying a name and building again must drop that item while the fixed first item and its line
  // stay and are not added a second time.
  plat::IniWriteString(trading, "CONSIGN", "Name2", "");
  menus->BuildTradingMenu();
  EXPECT_EQ(Captions(trade), (std::vector<std::string>{"Vexlo大师交易  F12", "-", "期货下单"}));
}

TEST_F(FrameMenusTest, BlockMenusComeFromTheMarketsAndBlocks) {
  const std::string blocks = "[FileInfo]\r\nVersion=1\r\n\r\n[沪深精选]\r\nI1=SHFE cu0601\r\n";
  // The block file is stored in GBK, so the UTF-8 literal is converted first. It has to be in
  // place before FormCreate, which loads the blocks.
  ASSERT_TRUE(plat::WriteFileAtomic(Cfg("blocks.ini"), plat::Utf8ToGbk(blocks)));
  ASSERT_TRUE(frame->FormCreate());
  TBlockGroup& table = *frame->Blocks();
  // The stored name ends in 市场, yet the menu is expected to show 上海期货: the builder drops that
  // ending. The name changes after FormCreate, so the menus are built again by hand.
  plat::Utf8ToField(table.Slot(1)->name, sizeof table.Slot(1)->name, "上海期货市场");
  menus->BuildBlockMenus();

  const int markets = Markets().MarketCount();
  TMenuItem& menu = Item("N8");
  // Four markets, a line after the third (market 2), a line, system blocks; no user block yet.
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"上海A股", "上海期货", "港股", "-", "郑商所", "-", "系统板块"}));
  TMenuItem& futures = *menu.Items(1);
  EXPECT_EQ(Captions(futures), (std::vector<std::string>{"所有品种", "-", "组0", "组1"}));
  // Tags share one number range. Values below the market count mean a whole market, and groups
  // follow, counted on across the markets. With four markets, market 1 has tag 1, and its two
  // groups have 5 and 6, because market 0 already uses 4 for its single group.
  EXPECT_EQ(futures.Items(0)->Tag, 1);
  EXPECT_EQ(futures.Items(2)->Tag, markets + 1) << "the second group overall";
  EXPECT_EQ(futures.Items(3)->Tag, markets + 2);
  // Position 6 follows from the captions above: three markets, a line, the fourth market, a line,
  // then the system blocks.
  TMenuItem& system = *menu.Items(6);
  ASSERT_EQ(system.Count(), 1);
  EXPECT_EQ(system.Items(0)->Caption, "沪深精选");
  // Blocks from the table carry their own id as tag, not a number counted on from the markets.
  EXPECT_EQ(system.Items(0)->Tag, table.FindGroupByName("沪深精选")->id);

  BlockGroupEntry* mine = table.NewGroup();
  ASSERT_NE(mine, nullptr);
  plat::Utf8ToField(mine->name, sizeof mine->name, "我的板块");
  // Called twice to show that the submenu replaces its earlier self: the seven entries from before
  // plus one make eight, where a second copy would make nine.
  menus->BuildUserBlockMenu();
  menus->BuildUserBlockMenu();
  ASSERT_EQ(menu.Last()->Caption, "自选板块");
  EXPECT_EQ(Captions(*menu.Last()), std::vector<std::string>{"我的板块"});
  EXPECT_EQ(menu.Last()->Items(0)->Tag, mine->id);
  EXPECT_EQ(Captions(menu).size(), 8u) << "rebuilt, not added twice";
}

TEST_F(FrameMenusTest, ABlockItemSelectsAddsOrRefusesATabOrOpensAQuoteList) {
  ASSERT_TRUE(frame->FormCreate());
  // The first number after the markets' own, plus one, so it names the second group overall. The
  // loose item below works as well as a real one because the click goes by the tag.
  const int group = Markets().MarketCount() + 1;
  TMenuItem item("组1", "", group);
  ShowPage();
  AddPane("chart", kViewKLine).Activate();
  NextViewName() = "view";

  // No quote list: the active pane becomes one with the block as its one tab.
  menus->NClick(item);
  TMultiViewChild* list = page->FindPane(kViewReport, true);
  ASSERT_NE(list, nullptr);
  // The new list is described by its attributes: one tab, whose id is also the current block. Both
  // must agree, or the list would open on a block that has no tab.
  EXPECT_EQ(list->attributes.tabCount, 1u);
  EXPECT_EQ(list->attributes.tabIds[0], group);
  EXPECT_EQ(list->attributes.currentBlock, static_cast<std::uint32_t>(group));

  auto& report = dynamic_cast<MenuView&>(*list);
  // The strip now holds block 0 and the group, so the group sits at index 1 and the click should
  // select tab 1 and add nothing.
  report.tabs = {0, group};
  // Focus moves to another pane so that the next click has to find the list and activate it, not
  // merely act on the active pane.
  page->panes.GetAt(0)->Activate();
  log.clear();
  menus->NClick(item);
  EXPECT_EQ(page->ActivePane(), list);
  EXPECT_TRUE(Has("view select tab 1"));

  TMenuItem market("上期所", "", 1);
  // Market 1 is not among the tabs {0, group}, so it is appended and becomes index 2, which is
  // then selected. The attributes follow: three tabs, the last with id 1.
  menus->NClick(market);
  EXPECT_TRUE(Has("view append tab 1 上期所"));
  EXPECT_TRUE(Has("view select tab 2"));
  EXPECT_EQ(list->attributes.tabCount, 3u);
  EXPECT_EQ(list->attributes.tabIds[2], 1);

  // Sixty-four tabs fill the strip, and as they all have id 0, market 1 is not found among them.
  // The click therefore has to add a tab and runs into the limit.
  report.tabs.assign(64, 0);
  log.clear();
  // Takes the place of the real message box, which would otherwise wait for a user, and keeps the
  // text for the checks below.
  plat::testing::MessageBoxRecorder boxes;
  menus->NClick(market);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ");
  EXPECT_EQ(report.tabs.size(), 64u);
  EXPECT_TRUE(Logged("view append").empty());
}

TEST_F(FrameMenusTest, ToolGroupsFollowTheActivePane) {
  ShowPage();
  // Each row names a pane kind and whether the analysis and the block menus should show. The
  // K-line comes twice, with other kinds between, to prove that its menus return after having been
  // hidden.
  for (auto [kind, analysis, blocks] : {std::tuple{kViewKLine, true, false}, {kViewReport, false, true},
                                        {kViewTrend, false, false}, {kViewKLine, true, false}}) {
    AddPane("p", kind).Activate();
    EXPECT_EQ(Item("MenuItem117").Visible, analysis) << kind;
    EXPECT_EQ(Item("MenuItem128").Visible, analysis) << kind;
    EXPECT_EQ(Item("N8").Visible, blocks) << kind;
  }
}

TEST_F(FrameMenusTest, ViewSwitchesReuseALinkedPaneOrReplaceTheActiveOne) {
  auto& report = FirstPane<MenuView>(kViewReport);
  report.attributes.currentBlock = 7;
  // No linked K-line: the active pane becomes one, on the same instrument.
  menus->Views().KLineChart();
  TMultiViewChild* kline = page->ActivePane();
  ASSERT_EQ(kline->ViewKind(), kViewKLine);
  EXPECT_EQ(kline->attributes.stock.Get(), STKPTR(1, 0, 1));

  // A linked trend pane takes the instrument with view command 1 and the block.
  auto& trend = AddPane<MenuView>("trend", kViewTrend, STKPTR(1, 0, 2));
  trend.linked = 1;
  kline->attributes.currentBlock = 7;
  log.clear();
  menus->Views().MinuteChart();
  // The line reads as command 1, instrument 1:1 and block 7. The trend pane started on item 2, so
  // 1:1 shows that the instrument came from the K-line pane.
  EXPECT_TRUE(Has("trend cmd 1 1:1 7"));
  EXPECT_TRUE(Logged("trend tick toggle").empty()) << "already the minute trend";
  // The trend pane is in minute mode, so asking for the tick chart toggles it. That leaves it in
  // tick mode, which the next MinuteChart has to undo.
  menus->Views().TickChart();
  EXPECT_TRUE(Has("trend tick toggle"));

  // An active trend stays and only changes its mode.
  trend.Activate();
  log.clear();
  // With the trend itself active there is no instrument to hand on, so the one line expected is
  // the toggle back to minutes, with no view command.
  menus->Views().MinuteChart();
  EXPECT_EQ(Logged("trend"), std::vector<std::string>{"trend tick toggle"});
  // The K-line pane is not linked: the active trend becomes a K-line.
  menus->Views().KLineChart();
  EXPECT_EQ(page->ActivePane()->ViewKind(), kViewKLine);
}

TEST_F(FrameMenusTest, ChartCommandsGoToTheActiveViewOfTheirKind) {
  auto& report = FirstPane<MenuView>(kViewReport);
  auto& trend = AddPane<MenuView>("trend", kViewTrend);
  report.Activate();
  log.clear();
  menus->Views().ZoomIn();
  menus->RefreshData();
  menus->InfoWindow();
  // Three commands were given and one line is expected: a quote list has no chart to zoom and no
  // information window, so two of them must pass it by without a trace.
  EXPECT_EQ(Logged("view"), std::vector<std::string>{"view cmd 15 0:0 1"});
  trend.Activate();
  log.clear();
  menus->Views().ZoomIn();
  menus->Views().ZoomOut();
  menus->RefreshData();
  menus->InfoWindow();
  // The same commands on a chart each give a line, in the order of the calls; zooming in is the up
  // key and zooming out the down key.
  EXPECT_EQ(Logged("trend"), (std::vector<std::string>{"trend keydown " + std::to_string(plat::VK_UP),
                                                       "trend keydown " + std::to_string(plat::VK_DOWN),
                                                       "trend request data", "trend info panel"}));

  // Closing goes to the page as a message about the active pane.
  menus->Views().ClosePane();
  // The pane is still there when ClosePane returns, because the close waits in the message queue.
  // The loop must be pumped before the count drops to one, and the rest relies on a single pane.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return page->panes.GetCount() == 1; }));

  menus->Views().ToggleLink();
  EXPECT_TRUE(Item("N11").Checked);
  EXPECT_EQ(page->panes.GetAt(0)->linked, 1);
}

TEST_F(FrameMenusTest, TheAnalysisMenuFollowsAndCommandsTheActiveKLine) {
  auto& kline = FirstPane<MenuView>(kViewKLine, STKPTR(0, 0, 1));
  // The opening menu copies the view's state into its items: kBackward ticks N43 and leaves N40
  // clear.
  kline.exRights = ExRightsItem::kBackward;
  kline.overlay = {true, 0, false};
  menus->Analysis().MenuOpens();
  EXPECT_TRUE(Item("W1").Visible) << "a stock-like market has ex-rights";
  EXPECT_TRUE(Item("N43").Checked);
  EXPECT_FALSE(Item("N40").Checked);
  EXPECT_FALSE(Item("D1").Visible);
  EXPECT_FALSE(Item("P1").Visible) << "an overlay record without instruments";

  kline.overlay = {true, 2, true};
  // Moving from market 0 to market 1 is what hides W1 on the next opening; the ex-rights setting
  // of the view itself has not changed.
  kline.attributes.stock.Set(STKPTR(1, 0, 1));
  menus->Analysis().MenuOpens();
  EXPECT_FALSE(Item("W1").Visible);
  EXPECT_TRUE(Item("D1").Visible);
  EXPECT_TRUE(Item("R1").Checked);
  EXPECT_TRUE(Item("P1").Visible);

  // Just one of the two reversal flags is set, so a menu that mixed them up would tick S2 as well.
  kline.axisReversed = true;
  menus->Analysis().ReverseMenuOpens();
  EXPECT_TRUE(Item("CtrlR1").Checked);
  EXPECT_FALSE(Item("S2").Checked);

  // Ten clicks must give ten lines in the same order, for example N42 gives "ex-rights 1" and N27
  // gives "cycle 12". The log was last cleared in FirstPane, so the exact match also proves that
  // opening the menus above sent the view nothing.
  for (const char* name : {"N42", "R2", "L2", "CtrlR1", "S2", "N65", "A1", "MenuItem127", "R3", "N27"}) Item(name).Click();
  EXPECT_EQ(Logged("view"), (std::vector<std::string>{"view ex-rights 1", "view overlay axis 1", "view main axis 2",
                                                      "view axis reversal", "view reverse sub-charts", "view overlay",
                                                      "view arbitrage", "view indicator parameters",
                                                      "view reference lines", "view cycle 12"}));
  // Another active pane: nothing.
  auto& report = AddPane<MenuView>("list", kViewReport);
  report.Activate();
  log.clear();
  for (const char* name : {"N42", "R2", "L2", "CtrlR1", "MenuItem119"}) Item(name).Click();
  // The whole log is checked, not just the new pane's lines, so a command that still reached the
  // inactive K-line would fail here too.
  EXPECT_TRUE(log.empty());
}

TEST_F(FrameMenusTest, ChoosingAnIndicatorPutsItIntoTheActiveKLine) {
  EXPECT_TRUE(Item("MenuItem126").Enabled);
  // Each entry pairs the text shown in the menu with the indicator's name. The padded text becomes
  // the caption, and the short name is what a click sends to the view.
  indexLibrary.menu = {{"超买超卖", {{"KDJ             随机指标", "KDJ"}, {"RSI             相对强弱", "RSI"}}},
                       {"趋势", {{"MA              均线", "MA"}}}};
  auto& kline = FirstPane<MenuView>(kViewKLine);
  menus->Analysis().MenuOpens();
  // This reference stays good when the menu is filled again, because its children are replaced and
  // not the item itself. The children are fetched anew after each opening.
  TMenuItem& choose = Item("MenuItem126");
  EXPECT_EQ(Captions(choose), (std::vector<std::string>{"超买超卖", "趋势"}));
  EXPECT_EQ(Captions(*choose.Items(0)), (std::vector<std::string>{"KDJ             随机指标", "RSI             相对强弱"}));
  choose.Items(0)->Items(0)->Click();
  EXPECT_EQ(Logged("view"), (std::vector<std::string>{"view index KDJ"}));

  // Opened again, the menu holds the library's groups once; without an active K-line nothing.
  indexLibrary.menu.pop_back();
  menus->Analysis().MenuOpens();
  EXPECT_EQ(Captions(choose), (std::vector<std::string>{"超买超卖"}));
  auto& report = AddPane<MenuView>("list", kViewReport);
  report.Activate();
  log.clear();
  choose.Items(0)->Items(1)->Click();
  EXPECT_TRUE(log.empty());
  (void)kline;
}

TEST_F(FrameMenusTest, TheChartButtonsHandTheRowsOnToALinkedChartOrReplaceThePane) {
  auto& report = FirstPane<MenuView>(kViewReport);
  // The row list, the grid row and the pane's own instrument are independent here: the pane shows
  // 1:1, which is not among the rows. That tells apart where each part of the hand-over comes
  // from.
  report.rows = {STKPTR(1, 0, 0), STKPTR(1, 0, 2), STKPTR(3, 0, 1)};
  report.gridRow = 2;
  report.attributes.currentBlock = 5;
  auto& kline = AddPane<MenuView>("kline", kViewKLine, STKPTR(3, 0, 0));
  kline.linked = 1;
  report.Activate();
  log.clear();
  menus->Views().ShowKLine();
  // Command 1 carries the pane's instrument 1:1 and block 5, not the instrument of the selected
  // row. The rows travel separately and are checked in held.
  EXPECT_EQ(Logged("kline "), std::vector<std::string>{"kline cmd 1 1:1 5 +attr"});
  ASSERT_NE(kline.held, nullptr);
  EXPECT_EQ(kline.held->count, 3u);
  EXPECT_EQ(kline.held->items[2], STKPTR(3, 0, 1));
  // Grid row 2 is list index 1, because row 0 of the grid is the title.
  EXPECT_EQ(kline.heldPos, 1) << "the grid's row less the title row";
  // One reference means that the K-line is the sole holder: the sender must not keep a count after
  // handing the list over.
  EXPECT_EQ(kline.held->refCount, 1u);

  // From the K-line to a trend: no linked trend, so the K-line becomes one with its own rows.
  frame->menu.tickFirst = true;
  kline.Activate();
  // Kept before the call, because ShowTrend replaces the view that holds the list. Comparing
  // pointers afterwards proves that the same list moved on and was not copied.
  RowList* rows = kline.held;
  NextViewName() = "trend";
  menus->Views().ShowTrend();
  auto* trend = dynamic_cast<MenuView*>(page->ActivePane());
  ASSERT_NE(trend, nullptr);
  EXPECT_EQ(trend->ViewKind(), kViewTrend);
  EXPECT_EQ(trend->held, rows);
  EXPECT_EQ(Logged("trend "), std::vector<std::string>{"trend tick toggle"}) << "闪电图优先 is ticked";
  // A news pane takes no part.
  auto& news = AddPane<MenuView>("news", kViewNews);
  news.Activate();
  const int panes = page->panes.GetCount();
  menus->Views().ShowKLine();
  menus->Views().ShowTrend();
  EXPECT_EQ(page->panes.GetCount(), panes);
  EXPECT_EQ(page->ActivePane(), &news);
}

TEST_F(FrameMenusTest, PeriodsQuoteScreenAndSystemMenuCaptions) {
  // The captions checked further down end in a hot key such as F7, so the keys must be read before
  // the system menu opens.
  ReadHotKeys(Context().Settings());
  auto& kline = FirstPane<MenuView>(kViewKLine);
  menus->Views().SwitchPeriod(9);
  EXPECT_EQ(Logged("view"), std::vector<std::string>{"view cycle 9"});
  menus->Views().ShowQuotes();
  ASSERT_EQ(page->ActivePane()->ViewKind(), kViewReport) << "the own-block quote list";
  const TMultiViewChild* list = page->ActivePane();
  menus->Views().ShowQuotes();
  // Asking again with the quote list already active must leave the same view in place and not
  // build a second one.
  EXPECT_EQ(page->ActivePane(), list);
  (void)kline;

  menus->Display().SystemMenuOpens();
  EXPECT_EQ(Item("C1").Caption, "连接主站(&C)");
  EXPECT_EQ(Item("N54").Caption, "窗口放大      F7");
  ConnectLinks();
  AddPane<MenuView>("other", kViewTrend);
  // A second pane was added first, so that zooming pane 0 is a real change. The menu works out its
  // caption on opening, which is why SystemMenuOpens is called again after each change.
  page->ZoomPane(page->panes.GetAt(0), 1);
  menus->Display().SystemMenuOpens();
  EXPECT_EQ(Item("C1").Caption, "断开连接(&D)");
  EXPECT_EQ(Item("N54").Caption, "窗口还原      F7");
}

TEST_F(FrameMenusTest, ThemesCycleAndOnlyANewThemeReloadsTheDisplay) {
  for (int n = 0; n < 4; ++n) {
    plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Color" + std::to_string(n), "Name", "风格" + std::to_string(n));
  }
  // Starts on the last of the four themes so that NextTheme has to wrap from 3 to 0.
  Context().Settings().lastTheme = 3;
  ASSERT_TRUE(frame->FormCreate());
  FirstPane<MenuView>(kViewReport);

  menus->Display().ChooseTheme(*Item("N7").Items(3));
  // Theme 3 is already in use, so choosing it must not make the view reload its colours.
  EXPECT_TRUE(Logged("view colors").empty());

  menus->Display().NextTheme();
  EXPECT_EQ(Context().Settings().lastTheme, 0);
  EXPECT_TRUE(Item("N7").Items(0)->Checked);
  EXPECT_FALSE(Item("N7").Items(3)->Checked);
  EXPECT_EQ(Logged("view colors").size(), 1u);

  menus->Display().ChooseTheme(*Item("N7").Items(2));
  EXPECT_EQ(Context().Settings().lastTheme, 2);
  EXPECT_TRUE(Item("N7").Items(2)->Checked);
  // The log is not cleared between the steps, so this counts both changes: one from the wrap to
  // theme 0 and one from choosing theme 2.
  EXPECT_EQ(Logged("view colors").size(), 2u);
}

TEST_F(FrameMenusTest, ChecksAreWrittenAndAlarmsAskToBeSwitchedOn) {
  FirstPane<MenuView>(kViewReport);
  menus->Display().ToggleReportGrid();
  // The order matters: the setting reaches the view before the repaint, or the grid would be drawn
  // with the old lines.
  EXPECT_EQ(Logged("view"), (std::vector<std::string>{"view grid lines", "view grid"}));
  menus->Display().ToggleStatusBar();
  menus->Pages().ToggleAutoSave();
  const std::string user = UserFile(Context().Settings(), "SETTING.INI");
  // One toggle each, so the written values are the opposite of the starting state: the grid lines
  // began off, the status bar and the automatic saving began on.
  EXPECT_EQ(plat::IniGetString(user, "Parameter", "ReportGridding", ""), "1");
  EXPECT_EQ(plat::IniGetString(user, "Parameter", "StatusBar", ""), "0");
  EXPECT_EQ(plat::IniGetString(user, "Parameter", "AutoSavePage", ""), "0");
  EXPECT_TRUE(Has("status bar hidden"));
  EXPECT_FALSE(Item("N6").Checked);

  menus->Tools().ToggleAlarms();
  EXPECT_FALSE(frame->menu.alarmsOn);
  plat::testing::MessageBoxRecorder boxes;
  // Answering no leaves the alarms off but does not block the command: the list still opens.
  // Answering yes, further down, switches them on before the settings open.
  boxes.Answer(plat::IDNO);
  menus->Tools().AlarmList();
  EXPECT_EQ(boxes.last().text, "预警功能已禁用。要启用吗?  ");
  EXPECT_FALSE(Item("O1").Checked);
  EXPECT_TRUE(Has("alarm list"));
  boxes.Answer(plat::IDYES);
  menus->AlarmSettings();
  EXPECT_TRUE(Item("O1").Checked);
  EXPECT_TRUE(frame->menu.alarmsOn);
  EXPECT_TRUE(Has("alarm settings"));
  menus->Tools().AlarmList();
  EXPECT_EQ(boxes.count(), 2u) << "no question while the alarms are on";
  // The list opened twice, once after the refusal and once with the alarms on, while the second
  // question belonged to the alarm settings.
  EXPECT_EQ(Logged("alarm list").size(), 2u);
}

TEST_F(FrameMenusTest, QuoteCyclingTakesItsSecondsFromThePrompt) {
  // The rows run in order on one frame, so each starts from the time the row before it left. The
  // second row expects 20 because the first one set it, and the last starts at 0, so a result of 0
  // shows that the cancelled 5 was not taken.
  struct Case {
    const char* typed;
    int result;
    std::uint32_t pageTime;
    bool cycling;
  } cases[] = {
      {"20", plat::mrOk, 20, true},
      {"", plat::mrOk, 20, true},   // an empty field keeps the time and still writes it
      {"0", plat::mrOk, 0, false},
      {"5", plat::mrCancel, 0, false},
  };
  for (const Case& c : cases) {
    // Blanked before each prompt, so that an empty value afterwards proves that cancelling wrote
    // nothing.
    plat::IniWriteString(Cfg("SETTING.INI"), "Parameter", "PageTime", "");
    std::string preset;
    plat::SetModalFormResponder([&](QDialog& form) {
      auto& prompt = dynamic_cast<TInputTextDlg&>(form);
      EXPECT_EQ(prompt.OkButton->Caption(), "开始循环");
      EXPECT_EQ(prompt.CancelButton->Caption(), "停止循环");
      // The two buttons stand around the middle of the form with two pixels on each side, which
      // makes a gap of four.
      EXPECT_EQ(prompt.OkButton->Left() + prompt.OkButton->Width() + 2, prompt.width() / 2);
      EXPECT_EQ(prompt.CancelButton->Left(), prompt.width() / 2 + 2);
      // Read before the field is overwritten, because this is the time the prompt offered, and it
      // must equal the one in force before.
      preset = prompt.Edit->Text();
      prompt.Edit->SetText(c.typed);
      return c.result;
    });
    const std::uint32_t before = frame->pageTime;
    menus->QuoteCycling();
    EXPECT_EQ(preset, std::to_string(before));
    EXPECT_EQ(frame->pageTime, c.pageTime) << c.typed;
    EXPECT_EQ(frame->quoteCycling, c.cycling) << c.typed;
    EXPECT_EQ(Item("N55").Checked, c.cycling);
    const std::string written = plat::IniGetString(Cfg("SETTING.INI"), "Parameter", "PageTime", "");
    EXPECT_EQ(written, c.result == plat::mrOk ? std::to_string(c.pageTime) : "") << c.typed;
  }
  // The responder captures locals of this test by reference, so it has to be removed before they
  // go out of scope.
  plat::SetModalFormResponder(nullptr);
}

TEST_F(FrameMenusTest, TheOptionsShowTheSavedDefaultsForNewWindows) {
  plat::IniWriteString(UserFile(Context().Settings(), "defui.ini"), "UI", "MainGraph", "K,BOLL");
  // The checks sit inside the responder and would silently not run if no dialog opened; this flag
  // turns that case into a failure.
  bool shown = false;
  plat::SetModalFormResponder([&](QDialog& form) {
    auto& options = dynamic_cast<TQuoteOptionDlg&>(form);
    shown = true;
    EXPECT_EQ(options.windowTitle().toStdString(), "修改默认属性（仅对新建窗口有效）");
    EXPECT_EQ(options.Stock().market, 255);
    EXPECT_TRUE(options.XPCheckBox100->isHidden());
    EXPECT_FALSE(options.Panel1->isHidden());
    EXPECT_EQ(options.XPEdit1->Text(), "K,BOLL");
    return plat::mrCancel;
  });
  menus->Tools().ViewOptions();
  plat::SetModalFormResponder(nullptr);
  EXPECT_TRUE(shown);
  // Opening the dialog has to leave the modal count balanced, even when it ends by cancelling.
  EXPECT_EQ(frame->Context().input.modal, 0);
}

TEST_F(FrameMenusTest, WithoutAnIndicatorLibraryTheOptionsSaveTheIndicatorNamesAsTheyAre) {
  // Takes the indicator library away, so there is nothing to check names against. That is why KDJX
  // and ANY are expected to be saved as typed, while an empty main chart is still refused.
  frame->Context().indexKinds.Register(nullptr);
  plat::testing::MessageBoxRecorder boxes;
  struct Case {
    const char* main;
    const char* sub;
    const char* message;   // null: saved
  } cases[] = {
      {"K,MA", "VOL,MACD", nullptr},
      {"KDJX,ANY", "", nullptr},
      {"", "VOL", "主图指标不能为空。  "},
  };
  for (const Case& c : cases) {
    // Each case starts without the file; otherwise names saved by an earlier case could be
    // mistaken for the result of this one.
    plat::RemoveFile(UserFile(Context().Settings(), "defui.ini"));
    plat::SetModalFormResponder([&](QDialog& form) {
      auto& options = dynamic_cast<TQuoteOptionDlg&>(form);
      options.XPEdit1->SetText(c.main);
      options.XPEdit2->SetText(c.sub);
      options.XPButton1Click();
      // Hands back the result the click itself set, so the modal call ends the way a real press of
      // the button would have ended it.
      return options.result();
    });
    const std::size_t before = boxes.count();
    menus->Tools().ViewOptions();
    plat::SetModalFormResponder(nullptr);
    // The default "-" tells a key that was never written from one saved empty, which matters for
    // the second case, whose sub-chart list is an empty string.
    const std::string saved = plat::IniGetString(UserFile(Context().Settings(), "defui.ini"), "UI", "MainGraph", "-");
    if (c.message) {
      ASSERT_EQ(boxes.count(), before + 1) << c.main;
      EXPECT_EQ(boxes.last().text, c.message);
      EXPECT_EQ(saved, "-");
      continue;
    }
    EXPECT_EQ(saved, c.main);
    EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "defui.ini"), "UI", "SubGraph", "-"), c.sub);
    ASSERT_EQ(boxes.count(), before + 1) << c.main;   // only the note that new windows take it
    EXPECT_EQ(boxes.last().caption, "提示");
  }
}

// The frame as the program has it: a widget window with the menu bar and the tool bar.
class WidgetFrameMenusTest : public FrameMenusTest {
 protected:
  void SetUp() override {
    FrameMenusTest::SetUp();
    // The frame from the base setup is destroyed before the environment changes, since the new one
    // is constructed from that environment.
    frame.reset();
    // The frame's own menus are its shell commands, as in the program.
    env.commands = nullptr;
    // A restored window of the size the layout checks assume (a maximised one takes the screen).
    plat::IniWriteString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "WndPos", "0,100,100,800,600");
    frame = std::make_unique<TMFrame>(env);
    ASSERT_TRUE(frame->CreateFrameWindow(true));
    // The dialog fixture and the menu pointer still refer to the destroyed frame and must both be
    // set to the new one before a test uses them.
    dialog.frame = frame.get();
    menus = frame->Menus();
    // The layout tests count on a client area of exactly 800 by 600, so the size is set here
    // whatever the window came up with.
    frame->Widget()->setGeometry(100, 100, 800, 600);
    frame->Widget()->show();
  }
  TToolButton* Button(const char* name) { return menus->ToolBar1()->Find(name); }
};

TEST_F(WidgetFrameMenusTest, TheBarsStackAboveThePageAndTheToolBarCanBeHidden) {
  ASSERT_TRUE(frame->FormCreate());
  frame->FormShow();
  ASSERT_NE(frame->Page(), nullptr);
  ASSERT_TRUE(menus->MenuBar()->Handle());
  EXPECT_EQ(menus->Panel9()->geometry(), QRect(0, 0, 800, kMenuBarHeight));
  EXPECT_EQ(menus->MenuBar()->Width(), 800);
  // The tool bar begins where the menu bar ends, and the page begins below both.
  EXPECT_EQ(menus->ToolBar1()->geometry().top(), kMenuBarHeight);
  EXPECT_EQ(frame->Page()->geometry().top(), kMenuBarHeight + TToolBar::kBarHeight);
  // QRect::bottom is the last row inside the rectangle, so 599 means that the page reaches the end
  // of a window 600 high.
  EXPECT_EQ(frame->Page()->geometry().bottom(), 599);

  menus->Display().ToggleToolBar();
  EXPECT_TRUE(menus->ToolBar1()->isHidden());
  // The page has to take over the freed strip at once, and the choice is saved for the next start.
  EXPECT_EQ(frame->Page()->geometry().top(), kMenuBarHeight);
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "SETTING.INI"), "Parameter", "ToolBar", ""), "0");

  // The period buttons, the drawing button and 信息窗口 follow the pane.
  EXPECT_FALSE(Button("Cycle1")->Visible);
  EXPECT_FALSE(Button("LineBtn")->Visible);
  VIEW_ATTR_12 attr;
  InitViewAttr(frame->Context(), kViewKLine, &attr);
  frame->Page()->ShowViewInPane(frame->Page()->panes.GetAt(0)->splitNode, &attr, 0)->Activate();
  EXPECT_TRUE(Button("Cycle1")->Visible);
  EXPECT_TRUE(Button("LineBtn")->Visible);
  EXPECT_TRUE(Button("ToolButton22")->Visible);
  // Visible and enabled are separate states: the K-line pane brings the button into view, but
  // without a palette to open it stays grey.
  EXPECT_FALSE(Button("LineBtn")->Enabled) << "no drawing palette in this program yet";
}

// The start page is made where the frame puts it, so its panes are laid out once, before it
// shows, and the frame's layout after it finds nothing to move.
TEST_F(WidgetFrameMenusTest, APageMadeAtItsPlaceHasItsPanesLaidOutBeforeItShows) {
  ASSERT_TRUE(frame->FormCreate());
  const QRect place = menus->PageRect();
  EXPECT_EQ(place, QRect(0, kMenuBarHeight + TToolBar::kBarHeight, 800, 600 - kMenuBarHeight - TToolBar::kBarHeight));
  // A local page, built next to the frame's own start page so that it can be examined before
  // anything shows it. It is destroyed at the end of the test body, before the fixture's frame
  // goes.
  TMultiViewMain page(frame->Context(), frame->Widget(), kPageNew, "", place);
  EXPECT_FALSE(page.isVisible());
  EXPECT_EQ(page.geometry(), place);
  ASSERT_EQ(page.panes.GetCount(), 1);
  // The single pane begins two pixels in from the page's corner and is five pixels smaller than
  // the page in each direction.
  EXPECT_EQ(page.panes.GetAt(0)->geometry(), QRect(2, 2, place.width() - 5, place.height() - 5));

  frame->FormShow();
  ASSERT_NE(frame->Page(), nullptr);
  EXPECT_EQ(frame->Page()->geometry(), menus->PageRect());
  ASSERT_GT(frame->Page()->panes.GetCount(), 0);
  // Just the corner is compared here, because the start page may hold more than one pane and the
  // first need not fill it.
  EXPECT_EQ(frame->Page()->panes.GetAt(0)->geometry().topLeft(), QPoint(2, 2));
}

TEST_F(WidgetFrameMenusTest, HotKeyTextsReachTheItemsAndHints) {
  ReadHotKeys(Context().Settings());
  // Reading the keys does not change the texts by itself; this call writes them into the captions
  // and hints. Two items stand for full screen, MenuItem95 and N4, and both have to be updated.
  frame->UpdateHotkeyCaptions();
  EXPECT_EQ(Item("N55").Caption, "循环报价      -");
  EXPECT_EQ(Item("MenuItem95").Caption, "全屏显示      CTRL+P");
  EXPECT_EQ(Item("N4").Caption, "全屏显示      CTRL+P");
  EXPECT_EQ(Button("ToolButton23")->Hint, "页面循环 CTRL+S");
  // With no command object in the environment, the frame falls back on its own menus.
  EXPECT_EQ(frame->Commands(), menus);
}

TEST_F(WidgetFrameMenusTest, FullScreenCoversTheScreenAndRestoresTheGeometryAndStyle) {
  const plat::HWND hwnd = frame->Handle();
  // Sets the sizing border explicitly, so that both its removal in full screen and its return
  // afterwards can be observed.
  plat::SetWindowLong(hwnd, plat::GWL_STYLE, plat::GetWindowLong(hwnd, plat::GWL_STYLE) | plat::WS_THICKFRAME);
  // Taken before the switch; leaving full screen must bring back exactly this rectangle.
  const QRect before = frame->Widget()->geometry();

  menus->ToggleFullScreen();
  EXPECT_TRUE(menus->FullScreen());
  EXPECT_TRUE(Item("MenuItem95").Checked);
  EXPECT_TRUE(Item("N4").Checked);
  EXPECT_TRUE(Button("ToolButton8")->Down);
  EXPECT_EQ(frame->Widget()->geometry(),
            QRect(0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN)));
  EXPECT_EQ(plat::GetWindowLong(hwnd, plat::GWL_STYLE) & plat::WS_THICKFRAME, 0);

  // Leaves by the tool button's handler although the mode was entered by the menu's, which shows
  // that both work on one state and keep the items and the button in step.
  menus->Display().FullScreenButton();
  EXPECT_FALSE(menus->FullScreen());
  EXPECT_FALSE(Item("N4").Checked);
  EXPECT_FALSE(Button("ToolButton8")->Down);
  EXPECT_EQ(frame->Widget()->geometry(), before);
  EXPECT_NE(plat::GetWindowLong(hwnd, plat::GWL_STYLE) & plat::WS_THICKFRAME, 0);
}

TEST_F(WidgetFrameMenusTest, ToolButtonsRunTheirCommandsAndDisabledOnesDoNothing) {
  ASSERT_TRUE(frame->FormCreate());
  TToolBar& bar = *menus->ToolBar1();
  std::vector<std::string> hints;
  menus->AppHint = [&](const std::string& hint) { hints.push_back(hint); };
  const plat::RECT zoom = Button("ToolButton6")->rect;
  // A point three pixels inside the button's rectangle, packed as mouse coordinates; the bar finds
  // the button from the position and passes its hint on.
  plat::SendMessage(bar.Handle(), plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(zoom.left + 3, zoom.top + 3));
  EXPECT_EQ(hints, std::vector<std::string>{"放大"});

  // 交易 with a trading panel: pressing it toggles the button, the menu item's check and the panel.
  const plat::RECT trade = Button("ToolButton17")->rect;
  // The starting state is read and not assumed, and the button, the menu tick and the frame's flag
  // are then each compared with its opposite.
  const bool down = Button("ToolButton17")->Down;
  plat::SendMessage(bar.Handle(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(trade.left + 3, 5));
  plat::SendMessage(bar.Handle(), plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(trade.left + 3, 5));
  EXPECT_EQ(Button("ToolButton17")->Down, !down);
  EXPECT_EQ(menus->Item("N37")->Checked, !down);
  EXPECT_EQ(frame->menu.tradeButtonDown, !down);

  // 显示风格 with fewer than two themes does nothing; 缩小 on no page does nothing either.
  bar.Click(Button("ToolButton15"));
  bar.Click(Button("ToolButton7"));
  EXPECT_EQ(Context().Settings().lastTheme, 0);
}

// The palette the frame makes on first use, recording what the frame does with it.
struct PaletteRecord {
  int made = 0;
  // -1 means that no tool is armed; Disarm goes back to it.
  int pressed = -1;
  bool visible = false;
  bool freed = false;
  LinePaletteLinks links;
};
class RecordingPalette : public LinePalette {
 public:
  explicit RecordingPalette(PaletteRecord& r) : r_(r) {}
  // Writes to the record while being destroyed, so the record must outlive the palette.
  ~RecordingPalette() override { r_.freed = true; }
  int ArmedTool() const override { return r_.pressed; }
  void PressTool(int code) override { r_.pressed = code; }
  void ReleaseToolButton() override {}
  void Disarm() override { r_.pressed = -1; }
  bool Visible() const override { return r_.visible; }
  void SetVisible(bool visible) override { r_.visible = visible; }

 private:
  PaletteRecord& r_;
};

class PaletteFrameMenusTest : public WidgetFrameMenusTest {
 protected:
  void SetUp() override {
    // Has to be set before the base setup runs, because that is where the frame is constructed
    // from the environment. The factory counts its calls, keeps the links for the test to call and
    // gives the new palette to the frame.
    env.makeLinePalette = [this](QWidget*, LinePaletteLinks links) -> std::unique_ptr<LinePalette> {
      ++record.made;
      record.links = std::move(links);
      return std::make_unique<RecordingPalette>(record);
    };
    WidgetFrameMenusTest::SetUp();
  }
  PaletteRecord record;
};

TEST_F(PaletteFrameMenusTest, DrawingToolsOpenThePaletteOverKLinePanesOnly) {
  ASSERT_TRUE(frame->FormCreate());
  ShowPage();
  AddPane("k", kViewKLine).Activate();
  // The item can be used because the environment has a factory; without one, the same kind of item
  // stays disabled.
  ASSERT_TRUE(Item("Line5").Enabled);
  // 黄金分割线 from the menu: the button goes down, the palette is made, shown and armed.
  Item("Line5").Click();
  EXPECT_EQ(record.made, 1);
  EXPECT_TRUE(Button("LineBtn")->Down);
  EXPECT_TRUE(record.visible);
  // The number in Line5 is the tool code that reaches the palette, so one click both opens it and
  // arms the tool.
  EXPECT_EQ(record.pressed, 5);
  EXPECT_EQ(frame->PageGlue().DrawingPalette(), menus->Palette());

  // Another kind of pane hides it; the K-line pane shows it again.
  AddPane("r", kViewReport).Activate();
  EXPECT_FALSE(record.visible);
  AddPane("k2", kViewKLine).Activate();
  EXPECT_TRUE(record.visible);

  // The chart's command toggles the button; the palette closing itself raises it.
  frame->PageGlue().ToggleDrawingPalette();
  EXPECT_FALSE(Button("LineBtn")->Down);
  EXPECT_FALSE(record.visible);
  frame->PageGlue().ToggleDrawingPalette();
  EXPECT_TRUE(record.visible);
  ASSERT_TRUE(record.links.Closed);
  // Plays the part of the palette closing itself: the frame must raise the button in answer, or
  // the button would stay down with nothing open.
  record.links.Closed();
  EXPECT_FALSE(Button("LineBtn")->Down);
  EXPECT_EQ(record.links.ActivePane(), page->ActivePane());
  EXPECT_EQ(record.made, 1) << "one palette for the frame's life";

  // The palette goes when the form closes, not later with the frame object, and the destructor
  // reports it through the record.
  frame->FormClose();
  EXPECT_TRUE(record.freed);
}

TEST_F(WidgetFrameMenusTest, WithoutAPaletteTheDrawingToolsStayDisabled) {
  ASSERT_TRUE(frame->FormCreate());
  EXPECT_FALSE(Item("Line1").Enabled);
  EXPECT_FALSE(Button("LineBtn")->Enabled);
  // Without a factory there is nothing to make, so the toggle must pass quietly and the palette
  // pointer stays null.
  frame->PageGlue().ToggleDrawingPalette();
  EXPECT_EQ(frame->PageGlue().DrawingPalette(), nullptr);
}

}  // namespace
}  // namespace zenterm::frametest
