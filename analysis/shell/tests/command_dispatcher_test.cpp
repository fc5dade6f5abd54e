/*
 * Runs the frame's numbered commands against logging panes and checks the calls each one leaves
 * behind. A test adds panes of chosen kinds, activates one and runs a number; the command then
 * acts on the active pane, reuses one already on the page or brings up another, which logs under
 * the name "new". Many checks compare the whole log, so entries of an earlier Run must not linger
 * in it. What one pane hands to the next travels in its view record (instrument, block, period,
 * tabs) and in reference-counted row lists, whose counts are checked too.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "analysis/core/blocks.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/tests/command_fixture.h"
#include "analysis/shell/tests/shell_fixture.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"

namespace zenterm::commandtest {
namespace {

using testing::ShellBlocks;

class CommandTest : public CommandFixture {
 protected:
  int Kind(int pane) const { return page->panes.GetAt(pane)->ViewKind(); }
  // The pane showed a tick chart before.
  static void RememberTickChart(CommandView& view) {
    // The record goes into the view's history, where a later command that opens a trend from this
    // pane can find it. The flags are assigned rather than or-ed, so the tick chart flag is the
    // only one set.
    VIEW_ATTR_12 tick;
    InitViewAttr(view.Shell(), kViewTrend, &tick);
    tick.viewFlags = kViewFlagTickChart;
    view.history->Add(tick);
  }
};

TEST_F(CommandTest, NumbersOutsideTheTableDoNothing) {
  CommandView& kline = Add("kline", kViewKLine);
  kline.Activate();
  for (int command : {0, 83, 127, -1, -128}) {
    Run(command);
    EXPECT_TRUE(log.empty()) << command;
  }
  // A number beyond a signed byte is the byte it is carried in: 300 is 44, the news.
  log.clear();
  frame->ExecCommand(static_cast<std::int8_t>(300));
  EXPECT_EQ(Kind(1), kViewNews);
}

TEST_F(CommandTest, FrameCommandsRunTheirMenuHandlers) {
  // Numbers 61 and 75 share a handler; the others here each have their own. The log must hold the
  // handler's name and nothing else.
  const std::pair<int, const char*> cases[] = {{58, "QuoteCycling"},         {59, "ToggleFullScreen"}, {61, "CyclePages"},
                                               {75, "CyclePages"}, {62, "RefreshData"}, {76, "ExitProgram"},
                                               {81, "AlarmSettings"},           {48, "TradingItem"}};
  for (const auto& [command, handler] : cases) {
    Run(command);
    EXPECT_EQ(log, CallLog{handler}) << command;
  }
}

TEST_F(CommandTest, PeriodCommandsSetTheKLinePeriod) {
  CommandView& kline = Add("kline", kViewKLine);
  kline.Activate();
  // Indexed by command number; entries 0 and 1 are fillers, as the loop starts at 2. The order is
  // not monotonic: command 8 gives period 13, 10 gives 8 and 14 gives 3.
  const int periods[16] = {-1, 0, 1, 2, 4, 5, 6, 7, 13, 14, 8, 9, 10, 11, 3, 12};
  for (int command = 2; command <= 15; ++command) {
    Run(command);
    EXPECT_EQ(log, CallLog{"kline cycle " + std::to_string(periods[command])}) << command;
  }
}

TEST_F(CommandTest, PeriodFromAQuoteListHandsItsRowsToANewKLine) {
  CommandView& report = Add("report", kViewReport, STKPTR(1, 0, 2));
  report.rows = {STKPTR(1, 0, 0), STKPTR(1, 0, 1), STKPTR(1, 0, 2)};
  // Grid rows count the title row, so row 3 is list entry 2, the instrument the report is on.
  report.gridRow = 3;
  report.attributes.currentBlock = 5;
  report.Activate();
  Run(2);
  auto* kline = Active();
  ASSERT_NE(kline, nullptr);
  EXPECT_EQ(kline->ViewKind(), kViewKLine);
  EXPECT_EQ(kline->attributes.cycle, 1);
  EXPECT_EQ(kline->attributes.stock.Get(), STKPTR(1, 0, 2));
  EXPECT_EQ(kline->attributes.currentBlock, 5u);
  ASSERT_NE(kline->held, nullptr);
  EXPECT_EQ(kline->held->count, 3u);
  EXPECT_EQ(kline->held->items[1], STKPTR(1, 0, 1));
  // One reference, the new chart's own: the command that made the list must not keep a share in
  // it.
  EXPECT_EQ(kline->held->refCount, 1u);
  EXPECT_EQ(kline->heldPos, 2);   // the grid's row less the title row
}

TEST_F(CommandTest, PeriodFromAQuoteListReusesALinkedKLine) {
  CommandView& kline = Add("kline", kViewKLine, STKPTR(0, 0, 0), true);
  CommandView& report = Add("report", kViewReport, STKPTR(1, 0, 1));
  report.rows = {STKPTR(1, 0, 0), STKPTR(1, 0, 1)};
  report.Activate();
  Run(4);
  EXPECT_EQ(Active(), &kline);
  // The reused chart gets the report's instrument, 1:1, through a command that carries a view
  // record, instead of a new chart being made.
  EXPECT_EQ(Of("kline"), (CallLog{"kline cmd 1 1:1 0 +attr"}));
  EXPECT_EQ(kline.attributes.cycle, 4);
  ASSERT_NE(kline.held, nullptr);
  EXPECT_EQ(kline.held->refCount, 1u);
  // No list is left behind once its views are gone.
  frame->SetPage(nullptr);
  page.reset();
  testing::FlushDeletes();
  EXPECT_EQ(frame->Context().rowLists.Live(), 0);
}

// A reused chart that keeps no list gives the handed one back at once: the list goes then, and
// the command that made it finds it gone rather than reading it.
TEST_F(CommandTest, PeriodFromAQuoteListToAChartThatKeepsNoRows) {
  CommandView& kline = Add("kline", kViewKLine, STKPTR(0, 0, 0), true);
  kline.keepsRows = false;
  CommandView& report = Add("report", kViewReport, STKPTR(1, 0, 1));
  report.rows = {STKPTR(1, 0, 0), STKPTR(1, 0, 1)};
  report.Activate();
  Run(4);
  EXPECT_EQ(Active(), &kline);
  EXPECT_EQ(kline.attributes.cycle, 4);
  EXPECT_EQ(frame->Context().rowLists.Live(), 0);
}

TEST_F(CommandTest, AnyNumberOfMinutesIsAskedByTheNewKLine) {
  Add("report", kViewReport).Activate();
  Run(14);
  ASSERT_EQ(Active()->ViewKind(), kViewKLine);
  // Command 14 stands for period 3 in the table of periods. The new chart must receive it as a
  // cycle call, not merely find it in its record.
  EXPECT_EQ(Of("new"), (CallLog{"new cycle 3"}));
  EXPECT_EQ(Active()->attributes.cycle, 3);
}

TEST_F(CommandTest, TickChartCommand) {
  CommandView& trend = Add("trend", kViewTrend);
  trend.Activate();
  Run(1);
  EXPECT_EQ(log, CallLog{"trend tick toggle"});
  Run(1);   // already the tick chart
  EXPECT_TRUE(log.empty());

  Add("kline", kViewKLine).Activate();
  Run(1);
  Drain();
  ASSERT_EQ(Active()->ViewKind(), kViewTrend);
  EXPECT_NE(Active()->attributes.viewFlags & kViewFlagTickChart, 0u);
}

TEST_F(CommandTest, BlockCommandsSelectOrAddTheGroupBlockTab) {
  ShellBlocks blocks(frame->Context(), "[期货市场]\r\nI1=SHFE cu0601\r\n");
  CommandView& report = Add("report", kViewReport);
  // Block 5 already has a tab, so the first command just selects it; block 6 has none, so the
  // second must append one before selecting.
  report.tabs = {5};
  report.Activate();
  Run(16);   // market 0's first group block: 4 markets + 1
  EXPECT_EQ(Of("report"), CallLog{"report select tab 0"});
  Run(19);   // market 1's: 4 markets + 1 group of market 0 + 1
  EXPECT_EQ(Of("report"), (CallLog{"report append tab 6 组1", "report select tab 1"}));
  EXPECT_EQ(report.attributes.tabCount, 2u);
  EXPECT_EQ(report.attributes.tabIds[1], 6);

  // A name ending in 市场 loses it; a number that names no block adds nothing.
  log.clear();
  frame->ShowBlockQuotes(blocks.Id("期货市场"));
  EXPECT_EQ(log[0], "report append tab " + std::to_string(blocks.Id("期货市场")) + " 期货");
  log.clear();
  frame->ShowBlockQuotes(400);
  EXPECT_TRUE(log.empty());

  // A 65th block takes the last tab's place.
  report.tabs.assign(64, 5);
  log.clear();
  frame->ShowBlockQuotes(7);
  EXPECT_EQ(Of("report"), (CallLog{"report select tab 0", "report remove tab 63", "report append tab 7 组0",
                                   "report select tab 63"}));
  EXPECT_EQ(report.attributes.tabCount, 60u);   // what the record has room for
}

TEST_F(CommandTest, SortedBlockCommandsCreateTheQuoteListFirst) {
  Add("trend", kViewTrend).Activate();
  // Command 22 names the same block 5 as command 16 but also a sort order, which reaches the new
  // list as a message with parameter 11.
  Run(22);
  Drain();
  CommandView* report = Active();
  ASSERT_EQ(report->ViewKind(), kViewReport);
  EXPECT_EQ(report->attributes.currentBlock, 5u);
  const std::uint32_t tabs = report->attributes.tabCount;
  ASSERT_GE(tabs, 1u);
  EXPECT_LE(tabs, 16u);
  // The wanted block takes the last tab of a new list, after however many tabs the list starts
  // with.
  EXPECT_EQ(report->attributes.tabIds[tabs - 1], 5);
  EXPECT_EQ(Of("new"), CallLog{"new message " + std::to_string(WM_REPORT_SORT) + " 11"});
}

TEST_F(CommandTest, ChartKeysGoToTheirCharts) {
  CommandView& trend = Add("trend", kViewTrend);
  CommandView& kline = Add("kline", kViewKLine);
  CommandView& report = Add("report", kViewReport);
  const std::pair<CommandView*, const char*> panes[] = {{&trend, "trend"}, {&kline, "kline"}, {&report, "report"}};
  for (const auto& [view, name] : panes) {
    view->Activate();
    for (int command : {28, 31, 77, 80}) {
      Run(command);
      // The kline takes all four keys, the trend just 28 and 31, and the report none, where the
      // log must stay empty.
      const bool wanted = view == &kline || (view == &trend && command <= 31);
      EXPECT_EQ(log, wanted ? CallLog{std::string(name) + " key " + std::to_string(command)} : CallLog{})
          << name << " " << command;
    }
  }
}

TEST_F(CommandTest, ZoomCommandPressesTheCaptionStripsFirstButton) {
  Add("report", kViewReport).Activate();
  Run(40);
  Drain();
  EXPECT_EQ(page->zoomedPane, page->activePane);
}

TEST_F(CommandTest, PeriodCyclingFollowsTheOrder) {
  CycleSlot* order = Context().Settings().cycleOrder;
  // The whole order is blanked first so that settings defaults cannot take part. After that 8 and
  // 10 are enabled, with the disabled 9 between them to be skipped.
  for (int i = 0; i < 15; ++i) order[i] = CycleSlot{99, 0};
  order[0] = {8, 1};
  order[1] = {9, 0};
  order[2] = {10, 1};
  CommandView& kline = Add("kline", kViewKLine, STKPTR(0, 0, 0), true);
  kline.Activate();
  kline.attributes.cycle = 4;   // not in the order: the search starts at the second entry
  // The search begins at entry 1, period 9, which is disabled, and so stops at 10. The next step
  // runs past the disabled rest of the order and wraps round to 8.
  Run(42);
  EXPECT_EQ(log, CallLog{"kline cycle 10"});
  Run(42);
  EXPECT_EQ(log, CallLog{"kline cycle 8"});
  Run(74);
  EXPECT_EQ(log, CallLog{"kline cycle 10"});

  CommandView& trend = Add("trend", kViewTrend, STKPTR(0, 0, 0), true);
  trend.Activate();
  Run(43);   // a minute trend goes to the first enabled period
  // The linked kline is reused, so the log shows a command with a record, and the period then
  // reads 8, the order's first enabled entry.
  EXPECT_EQ(Of("kline"), (CallLog{"kline cmd 1 0:0 0 +attr"}));
  EXPECT_EQ(kline.attributes.cycle, 8);
}

TEST_F(CommandTest, PeriodCyclingWithoutPeriodsAsksForTheOrder) {
  for (CycleSlot& slot : Context().Settings().cycleOrder) slot.shown = 0;
  Add("kline", kViewKLine).Activate();
  plat::testing::MessageBoxRecorder boxes;
  int modal = -1;
  // The responder answers the form in place of a user. The modal count is read inside it, because
  // by the time Run returns the count is back at 0.
  plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog& form) {
    modal = frame->Context().input.modal;
    EXPECT_EQ(form.windowTitle().toStdString(), "周期循环次序");
    return plat::mrCancel;
  });
  Run(42);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "请先设定周期循环次序。  ");
  EXPECT_EQ(boxes.shown()[0].caption, "提示");
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(frame->Context().input.modal, 0);
}

TEST_F(CommandTest, OwnBlockIsMadeOnceAndShown) {
  ShellBlocks blocks(frame->Context(), "");
  Add("trend", kViewTrend).Activate();
  Run(38);
  const BlockGroupEntry* own = blocks.table->FindGroupByName("我的板块");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->kind, kBlockUser);
  // The new block has to hang under the user list, not just carry the user kind.
  EXPECT_EQ(own->listIndex, blocks.table->FindUserList()->listIndex);
  EXPECT_EQ(Logged("Build"), CallLog{"BuildUserBlockMenu"});
  EXPECT_EQ(Active()->ViewKind(), kViewReport);
  EXPECT_EQ(Active()->attributes.currentBlock, own->id);
  // Saved, and found again rather than made twice.
  TBlockGroup reread{Context().Settings(), Context().Markets()};
  EXPECT_NE(reread.FindGroupByName("我的板块"), nullptr);
  Run(39);
  // No menu rebuild means no second block was made; the list already has a tab for it, which is
  // selected.
  EXPECT_TRUE(Logged("Build").empty());
  EXPECT_EQ(Of("new").back(), "new select tab 0");
}

TEST_F(CommandTest, GraphSwitchTakesTheHistoryEntryWithTheCurrentInstrument) {
  CommandView& trend = Add("trend", kViewTrend, STKPTR(1, 0, 2));
  trend.attributes.currentBlock = 6;
  // Initialised for a kline first, then given a period and an indicator name that can be
  // recognised later, so the test can tell this record from a fresh one.
  VIEW_ATTR_12 kept;
  InitViewAttr(trend.Shell(), kViewKLine, &kept);
  kept.cycle = 9;
  std::strcpy(kept.indicatorNames[1], "KDJ");
  trend.history->Add(kept);
  trend.Activate();
  // The result merges two sources: period and indicators come from the history record, instrument
  // and block from the trend that was active. Taking the record whole would lose the current
  // instrument.
  Run(36);
  CommandView* kline = Active();
  ASSERT_EQ(kline->ViewKind(), kViewKLine);
  EXPECT_EQ(kline->attributes.cycle, 9);
  EXPECT_STREQ(kline->attributes.indicatorNames[1], "KDJ");
  EXPECT_EQ(kline->attributes.stock.Get(), STKPTR(1, 0, 2));
  EXPECT_EQ(kline->attributes.currentBlock, 6u);
}

TEST_F(CommandTest, TrendsFollowTheTickPreference) {
  // A new trend that comes up as a tick chart while the preference is off turns to minutes.
  CommandView& kline = Add("kline", kViewKLine);
  RememberTickChart(kline);
  kline.Activate();
  Run(37);
  EXPECT_EQ(Of("new"), CallLog{"new tick toggle"});
  EXPECT_EQ(Active()->attributes.viewFlags & kViewFlagTickChart, 0u);

  // One that comes up in minutes stays so, whatever the preference.
  frame->menu.tickFirst = true;
  // This kline has no tick chart in its history, so the trend opened from it starts in minutes,
  // and the preference, now on, must not toggle it.
  Add("kline1", kViewKLine).Activate();
  Run(37);
  ASSERT_EQ(Active()->ViewKind(), kViewTrend);
  EXPECT_TRUE(Of("new").empty());

  // A reused trend follows the preference either way.
  CommandView& trend = Add("trend", kViewTrend, STKPTR(0, 0, 0), true);
  Add("kline2", kViewKLine).Activate();
  Run(36);
  EXPECT_EQ(Active(), &trend);
  // The preference is still on and the linked trend shows minutes, so it is toggled after it has
  // taken over the instrument and record.
  EXPECT_EQ(Of("trend"), (CallLog{"trend cmd 1 0:0 0 +attr", "trend tick toggle"}));
}

TEST_F(CommandTest, IndexTrendsGoToLinkedPanesAndATrend) {
  Add("kline", kViewKLine, STKPTR(0, 0, 0), true);
  CommandView& trend = Add("trend", kViewTrend, STKPTR(0, 0, 0), true);
  Add("report", kViewReport).Activate();
  // An index of -1 marks a slot without an index; the command then has to stop before telling any
  // pane.
  frame->indexSlots[1].index = -1;
  Run(34);
  EXPECT_TRUE(log.empty());
  frame->indexSlots[1].index = 2;
  Run(35);
  // The slot's index 2 arrives as the second part of 1:2. Both linked panes follow it, and the
  // trend is the one that ends up active.
  EXPECT_EQ(Of("kline"), (CallLog{"kline cmd 1 1:2 1 +attr"}));
  EXPECT_EQ(Of("trend"), (CallLog{"trend cmd 1 1:2 1 +attr"}));
  EXPECT_EQ(Active(), &trend);
}

TEST_F(CommandTest, NewsComesUpWithItsList) {
  Add("report", kViewReport).Activate();
  Run(44);
  ASSERT_EQ(Active()->ViewKind(), kViewNews);
  EXPECT_EQ(Of("new"), CallLog{"new news back"});
  CommandView* news = Active();
  Add("kline", kViewKLine).Activate();
  // The existing news pane is brought back although the test never marks it as linked, and it is
  // sent to its list again.
  Run(45);
  EXPECT_EQ(Active(), news);
  EXPECT_EQ(log, CallLog{"new news back"});
}

TEST_F(CommandTest, F10TakesTheRankingsSelectionOrThePanesInstrument) {
  CommandView& ranking = Add("ranking", kViewRanking);
  ranking.Activate();
  Run(46);
  EXPECT_EQ(Active(), &ranking);   // nothing selected
  ranking.selected = STKPTR(3, 0, 1);
  Run(46);
  ASSERT_EQ(Active()->ViewKind(), kViewF10);
  EXPECT_EQ(Active()->attributes.stock.Get(), STKPTR(3, 0, 1));
  // A ranking passes on its selected instrument alone, without a row list.
  EXPECT_EQ(Active()->held, nullptr);
  Run(47);   // an active F10 text stays
  EXPECT_TRUE(log.empty());

  // A chart passes its own list on to a linked F10 text.
  CommandView& f10 = *Active();
  f10.linked = 1;
  CommandView& trend = Add("trend", kViewTrend, STKPTR(1, 0, 1));
  trend.held = trend.Shell().rowLists.New(2);
  // This reference stands for the trend's own share. Handing the list on must add one for the F10
  // text, hence the count of 2 at the end; with fewer, the first view to let go would free rows
  // the other still uses.
  AddRowListRef(trend.held);
  trend.heldPos = 1;
  trend.Activate();
  Run(46);
  EXPECT_EQ(Active(), &f10);
  EXPECT_EQ(f10.held, trend.held);
  EXPECT_EQ(trend.held->refCount, 2u);
}

TEST_F(CommandTest, NotesAndRankingsCarryTheirNumbers) {
  Add("report", kViewReport).Activate();
  Run(51);
  ASSERT_EQ(Active()->ViewKind(), kViewNotes);
  // Command 51 carries the number 2 in the block field of the record.
  EXPECT_EQ(Active()->attributes.currentBlock, 2u);
  CommandView& notes = *Active();
  Add("kline", kViewKLine).Activate();
  Run(50);
  EXPECT_EQ(Active(), &notes);
  // The notes pane is reused for command 50, and its number, 0, now travels as the last argument
  // of a cmd call rather than in a record.
  EXPECT_EQ(log, CallLog{"new cmd 1 0:0 0"});

  Run(55);   // market 1's first group block
  ASSERT_EQ(Active()->ViewKind(), kViewRanking);
  EXPECT_EQ(Active()->attributes.tabCount, 1u);
  // Tab 6 is 4 markets + 1 group block of market 0 + 1.
  EXPECT_EQ(Active()->attributes.tabIds[0], 6);
  CommandView& ranking = *Active();
  // Linked by hand so that the next ranking command reuses this pane instead of opening a second
  // one.
  ranking.linked = 1;
  Add("trend", kViewTrend).Activate();
  Run(57);
  EXPECT_EQ(Active(), &ranking);
  EXPECT_EQ(Of("new"), CallLog{"new cmd 1 0:0 10"});
}

TEST_F(CommandTest, ActivePaneCommands) {
  CommandView& report = Add("report", kViewReport);
  CommandView& kline = Add("kline", kViewKLine);
  struct Case {
    int command;
    CommandView* pane;
    CallLog expected;
  };
  // Commands 63, 66 and 67 are listed for both pane kinds: the kind that does not support the
  // command must leave the log empty.
  const Case cases[] = {
      {63, &report, {"report add block tab"}},  {64, &report, {"report close block tab"}},
      {63, &kline, {}},                          {66, &kline, {"InfoWindow"}},
      {66, &report, {}},                         {67, &kline, {"kline overlay"}},
      {68, &kline, {"kline arbitrage"}},         {69, &kline, {"kline drawing tools"}},
      {72, &kline, {"kline indicator manager"}}, {73, &kline, {"kline axis reversal"}},
      {67, &report, {}},                         {49, &report, {"report cmd 20 0:0 0"}},
  };
  for (const Case& c : cases) {
    c.pane->Activate();
    Run(c.command);
    EXPECT_EQ(log, c.expected) << c.command;
  }
}

TEST_F(CommandTest, ExRightsTogglesReturnToNoAdjustment) {
  CommandView& kline = Add("kline", kViewKLine);
  kline.Activate();
  Run(70);
  EXPECT_EQ(log, CallLog{"kline ex-rights 1"});
  Run(70);
  EXPECT_EQ(log, CallLog{"kline ex-rights 0"});
  // Command 71 leaves an adjustment other than 1 in force, so 70 switches to 1. If it merely
  // flipped between on and off, the result here would be 0.
  Run(71);
  Run(70);
  EXPECT_EQ(log, CallLog{"kline ex-rights 1"});
}

TEST_F(CommandTest, AddToOwnBlockAsksForTheBlockModally) {
  CommandView& report = Add("report", kViewReport);
  CommandView& trend = Add("trend", kViewTrend);
  int modal = -1;
  std::string caption;
  // Modal state and caption are captured while the chooser runs, since the modal count is back at
  // 0 once the command ends.
  SetUserBlockChooser(frame->Context(), [&](plat::HWND, std::string_view text) -> std::optional<int> {
    modal = frame->Context().input.modal;
    caption = text;
    return 12;
  });
  report.Activate();
  Run(65);
  // The chosen number 12 reaches a list as its current row and, further down, a chart as its own
  // instrument: the same command, worded by the active pane.
  EXPECT_EQ(log, CallLog{"report row to block 12"});
  EXPECT_EQ(caption, "加入自选板块");
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(frame->Context().input.modal, 0);
  trend.Activate();
  Run(65);
  EXPECT_EQ(log, CallLog{"trend chart to block 12"});
  // An empty answer stands for a cancelled choice, after which no pane is called.
  SetUserBlockChooser(frame->Context(), [](plat::HWND, std::string_view) -> std::optional<int> { return std::nullopt; });
  Run(65);
  EXPECT_TRUE(log.empty());
  // The chooser is cleared so that it does not outlast the test.
  SetUserBlockChooser(frame->Context(), nullptr);
}

TEST_F(CommandTest, CloseCommandClosesTheActivePane) {
  Add("report", kViewReport).Activate();
  Run(60);
  Drain();
  EXPECT_EQ(page->panes.GetCount(), 1);
}

TEST_F(CommandTest, MinuteTrendNeverReturnsAsATickChart) {
  CommandView& kline = Add("kline", kViewKLine);
  RememberTickChart(kline);
  kline.Activate();
  Run(82);
  Drain();
  ASSERT_EQ(Active()->ViewKind(), kViewTrend);
  // The history holds a tick chart record, yet the trend must come up without the flag.
  EXPECT_EQ(Active()->attributes.viewFlags & kViewFlagTickChart, 0u);

  // The flag is set by hand to imitate a trend showing ticks; the same command must then toggle
  // the active pane back instead of opening another.
  Active()->attributes.viewFlags = kViewFlagTickChart;
  Run(82);
  EXPECT_EQ(log, CallLog{"new tick toggle"});
}

TEST_F(CommandTest, CaptionsShowTheCommandsKeys) {
  ShowPage();
  CommandView& first = Add("first", kViewReport);
  Add("second", kViewKLine);
  (void)first;
  log.clear();
  frame->UpdateHotkeyCaptions();
  // The full-screen command has two menu items, and both must show the same key.
  EXPECT_EQ(shell.captions["MenuItem95"], "全屏显示      CTRL+P");
  EXPECT_EQ(shell.captions["N4"], "全屏显示      CTRL+P");
  EXPECT_EQ(shell.captions["MenuItem119"], "日线      6");
  // A command without a key keeps its padding and gets no key text.
  EXPECT_EQ(shell.captions["N1201"], "120分钟   ");
  EXPECT_EQ(shell.captions["CtrlR1"], "启用          CTRL+R");
  EXPECT_EQ(shell.hints["ToolButton17"], "交易 F12");
  EXPECT_EQ(shell.hints["LineBtn"], "画线工具 ALT+F12");
  // The totals pin how many captions and hints are written, so adding an item to the update means
  // raising the number here.
  EXPECT_EQ(shell.captions.size(), 34u);
  EXPECT_EQ(shell.hints.size(), 8u);
  // The panes are told in reverse order of being added.
  EXPECT_EQ(log, (CallLog{"second hotkey captions", "first hotkey captions"}));
}

TEST_F(CommandTest, ActivationNoticesReachTheActivePane) {
  Add("kline", kViewKLine).Activate();
  log.clear();
  EXPECT_EQ(Send(plat::WM_ACTIVATE, 1, 0), 1);
  Send(plat::WM_ACTIVATE, 0, 0);
  Send(plat::WM_NCMOUSEMOVE, 2, 5);
  Drain();
  // Activation and deactivation turn into messages 45056 and 45057. The mouse message keeps its
  // own number, 160, but the pane gets 0, not the 2 or 5 that was sent.
  EXPECT_EQ(log, (CallLog{"kline message 45056 0", "kline message 45057 0", "kline message 160 0"}));
}

}  // namespace
}  // namespace zenterm::commandtest
