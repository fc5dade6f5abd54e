/*
 * Sends pane messages to a page of split panes and checks what survives when a pane's view is
 * replaced, zoomed or stepped back. Changing to another kind puts a new view object into the same
 * split leaf, so the tests fetch the pane again after such a Send. State passes from the old
 * object to the new one through the attributes, the history and the pane's data record, while
 * shared row lists are tracked by reference count. The registered views are fakes whose calls are
 * logged as text and counted, and Drain comes before results that may arrive late.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "platform/vkeys.h"
#include "shell_fixture.h"

namespace zenterm {
namespace {

using testing::Drain;

// The wanted view is coded as an offset from WM_PANE_SHOW, so these values must keep step with the
// message handler. Offsets 1 and 2 both lead to kViewTrend and are told apart by the tick chart
// flag.
constexpr plat::UINT kShowList = WM_PANE_SHOW, kShowTick = WM_PANE_SHOW + 1, kShowMinute = WM_PANE_SHOW + 2,
                     kShowKLine = WM_PANE_SHOW + 3;

class PaneSwitchingTest : public testing::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    // Registered before a test body calls NewPage, so that panes of these four kinds can be
    // created as fakes with countable calls.
    testing::RegisterFakeViews(shell.Get(), {kViewTrend, kViewKLine, kViewReport, kViewF10});
  }
  // Lists the kinds from oldest to newest: the back is the view the pane left last, and the one
  // WM_PANE_BACK returns to.
  std::vector<int> HistoryKinds(TMultiViewChild* pane) {
    std::vector<int> kinds;
    for (int i = 0; i < pane->history->GetCount(); ++i) kinds.push_back(pane->history->GetData()[i].kind);
    return kinds;
  }
  // On a newly created trend view the tests call Drain before reading this flag; on an existing
  // one it is read straight after the Send.
  static bool Tick(TMultiViewChild* pane) { return (pane->attributes.viewFlags & kViewFlagTickChart) != 0; }
};

TEST_F(PaneSwitchingTest, QuoteListToKLineAndBackLeavesAnEmptyHistory) {
  NewPage(400, 300, kPageDefault);
  TMultiViewChild* list = Pane(0);
  const std::uint32_t id = list->paneId;
  list->attributes.stock.Set(1, 0, 2);
  Send(kShowKLine, list);
  ASSERT_EQ(page->panes.GetCount(), 1);
  TMultiViewChild* kline = Pane(0);
  EXPECT_EQ(kline->ViewKind(), kViewKLine);
  // The replacement inherits the pane id, the instrument, the active state and the split leaf, so
  // the rest of the page still finds the pane where it was.
  EXPECT_EQ(kline->paneId, id);
  EXPECT_EQ(kline->attributes.stock.index, 2);
  EXPECT_EQ(page->ActivePane(), kline);
  EXPECT_EQ(kline->splitNode, page->Tree().Root()->first.get());
  EXPECT_EQ(HistoryKinds(kline), (std::vector<int>{kViewReport}));
  EXPECT_EQ(frame.frameActivations, 1);

  Send(kShowKLine, kline);   // already showing it
  EXPECT_EQ(Pane(0), kline);

  // Going back uses up the last history entry and records nothing for the K-line being left.
  // Otherwise the history would never run empty and two views could swap for ever.
  Send(WM_PANE_BACK, kline);
  TMultiViewChild* back = Pane(0);
  EXPECT_EQ(back->ViewKind(), kViewReport);
  EXPECT_TRUE(HistoryKinds(back).empty());
  Send(WM_PANE_BACK, back);   // a quote list with no history stays
  EXPECT_EQ(Pane(0), back);
}

TEST_F(PaneSwitchingTest, AKLineComesBackWithItsSettingsAndTheListsInstrument) {
  NewPage(400, 300, kPageDefault);
  Send(kShowKLine, Pane(0));
  TMultiViewChild* kline = Pane(0);
  kline->attributes.cycle = 11;
  plat::CopyToField(kline->attributes.indicatorNames[0], 16, "BAR");
  kline->attributes.stock.Set(1, 0, 1);
  kline->attributes.currentBlock = 42;

  Send(kShowList, kline);
  TMultiViewChild* list = Pane(0);
  EXPECT_EQ(list->attributes.stock.index, 1);   // the K-line's instrument and block
  EXPECT_EQ(list->attributes.currentBlock, 42u);
  // A different market from the K-line's 1, so the checks below can tell an instrument taken from
  // the list from one restored out of the history.
  list->attributes.stock.Set(3, 0, 2);

  Send(kShowKLine, list);
  kline = Pane(0);
  EXPECT_EQ(kline->attributes.cycle, 11);
  EXPECT_EQ(plat::FieldToString(kline->attributes.indicatorNames[0], 16), "BAR");
  EXPECT_EQ(kline->attributes.stock.market, 3);
  // The pane left the list, the K-line and the list again. Only the later list entry remains,
  // behind the K-line's, which shows that a repeated kind moves to the end and does not pile up.
  EXPECT_EQ(HistoryKinds(kline), (std::vector<int>{kViewKLine, kViewReport}));   // one entry per kind
}

TEST_F(PaneSwitchingTest, TrendModesToggleInPlaceAndHistoryDaysReachTheView) {
  NewPage(400, 300);
  Send(kShowTick, Pane(0));   // from the empty pane: a trend view, turned to the tick chart
  TMultiViewChild* trend = Pane(0);
  EXPECT_EQ(trend->ViewKind(), kViewTrend);
  Drain();
  EXPECT_TRUE(Tick(trend));
  // The view is created as a minute trend and then toggled once, which is how a request for the
  // tick chart is met.
  EXPECT_EQ(testing::CountCalls("4097 toggle"), 1);

  Send(kShowMinute, trend);
  EXPECT_EQ(Pane(0), trend);
  EXPECT_FALSE(Tick(trend));
  // Asking for the mode already shown must not toggle, or it would switch back to the tick chart.
  // The count stays at 2: one toggle to tick, one to minute.
  Send(kShowMinute, trend);
  EXPECT_EQ(testing::CountCalls("4097 toggle"), 2);

  // Leaving a tick chart and asking for a minute trend of a history day.
  Send(kShowTick, trend);
  Send(kShowList, trend);
  Send(kShowMinute, Pane(0), 20120305);
  trend = Pane(0);
  EXPECT_EQ(testing::CountCalls("4097 day 20120305"), 1);
  Drain();
  // The last trend view left in this pane was a tick chart, so the remembered mode must give way
  // to the requested one.
  EXPECT_FALSE(Tick(trend));
  Send(kShowList, trend);
  // Both trend modes are remembered, one entry each.
  std::vector<int> kinds = HistoryKinds(Pane(0));
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kViewTrend), 2);
}

TEST_F(PaneSwitchingTest, ZoomStaysWithTheNewContent) {
  NewPage(400, 300);
  Send(WM_PANE_SPLIT_H + 1, Pane(0));
  TMultiViewChild* right = Pane(1);
  Send(WM_PANE_ZOOM, right);
  // Replacing a zoomed view must move the zoom to its successor, including the restore code in the
  // command box; otherwise the page would be left with a zoomed pane that is gone.
  Send(kShowKLine, right);
  TMultiViewChild* kline = page->ZoomedPane();
  ASSERT_NE(kline, nullptr);
  EXPECT_EQ(kline->ViewKind(), kViewKLine);
  EXPECT_EQ(kline->zoomed, 1);
  EXPECT_EQ(kline->cmdBox->codes[0], kCmdRestore);
  // The zoomed pane fills the 400 x 300 page less a border: 2 pixels at the left and top, and 400
  // - 2 - 395 = 3 at the right, likewise 300 - 2 - 295 = 3 at the bottom.
  EXPECT_EQ(kline->geometry(), QRect(2, 2, 395, 295));
  EXPECT_FALSE(Pane(0)->isVisible());
}

TEST_F(PaneSwitchingTest, TheHistoryDropsItsFiveOldestAtTwenty) {
  NewPage(400, 300, kPageDefault);
  TMultiViewChild* list = Pane(0);
  VIEW_ATTR_12 entry(shell.Get().App().Settings());
  // Distinct kinds from 100 to 119 keep the entries from replacing one another, so the history
  // really reaches twenty.
  for (int k = 0; k < 20; ++k) {
    entry.kind = static_cast<std::uint16_t>(100 + k);
    list->history->Add(entry);
  }
  Send(kShowKLine, list);
  std::vector<int> kinds = HistoryKinds(Pane(0));
  // Recording the list finds twenty entries, drops 100 to 104 and appends itself: 20 - 5 + 1 = 16,
  // with 105 now the oldest.
  ASSERT_EQ(kinds.size(), 16u);
  EXPECT_EQ(kinds.front(), 105);
  EXPECT_EQ(kinds.back(), kViewReport);
}

TEST_F(PaneSwitchingTest, FindPaneAndLinkedPanes) {
  NewPage(800, 300, kPageDefault);
  Send(WM_PANE_SPLIT_H + 1, Pane(0));
  Send(WM_PANE_SPLIT_H + 1, Pane(1));
  Send(WM_PANE_SPLIT_H + 1, Pane(2));
  // A replaced pane's view joins the end of the pane list; the leaves stay.
  SplitNode* leaves[4];
  for (int i = 0; i < 4; ++i) leaves[i] = Pane(i)->splitNode;
  Send(kShowKLine, PaneOf(leaves[1]));
  Send(kShowKLine, PaneOf(leaves[2]));
  Send(WM_PANE_SHOW + 4, PaneOf(leaves[3]));   // F10 text
  TMultiViewChild* list = PaneOf(leaves[0]);
  TMultiViewChild* first = PaneOf(leaves[1]);
  TMultiViewChild* second = PaneOf(leaves[2]);
  TMultiViewChild* f10 = PaneOf(leaves[3]);
  // Leaves 1, 2 and 3 were replaced in that order and each new view went to the end, so the pane
  // list is back in leaf order with the F10 view last.
  ASSERT_EQ(Pane(3), f10);
  ASSERT_EQ(second->ViewKind(), kViewKLine);
  ASSERT_EQ(f10->ViewKind(), kViewF10);
  second->linked = 1;
  f10->linked = 1;
  first->Activate();

  EXPECT_EQ(page->FindPane(kViewKLine, false), second);   // the active one is not linked
  EXPECT_EQ(page->FindPane(kViewKLine, true), first);
  // With false, only linked panes qualify. The quote list is not linked, so it is found only with
  // true.
  EXPECT_EQ(page->FindPane(kViewReport, false), nullptr);
  EXPECT_EQ(page->FindPane(kViewReport, true), list);

  RowList* rows = shell.Get().rowLists.New(4);
  VIEW_ATTR_12 attr;
  InitViewAttr(shell.Get(), kViewKLine, &attr);
  attr.stock.Set(1, 0, 2);
  attr.currentBlock = 9;
  attr.rowList = rows->handle;
  // The return value follows the last pane served: 0 when that is the F10 view, 1 below when only
  // the K-line is linked.
  EXPECT_EQ(page->ShowInLinkedPanes(&attr, true), 0);   // the last one served is an F10 view
  EXPECT_EQ(testing::CountCalls("4098 command 1 1:2 9"), 1);
  EXPECT_EQ(testing::CountCalls("8196 command 1 1:2 9"), 1);
  EXPECT_EQ(rows->refCount, 2u);   // one per pane served, each holds it
  EXPECT_EQ(dynamic_cast<testing::FakeView*>(second)->held, rows);
  Drain();
  EXPECT_EQ(page->ZoomedPane(), second);

  f10->linked = 0;
  EXPECT_EQ(page->ShowInLinkedPanes(&attr, false), 1);
  // The unlinked F10 view keeps its reference, and the K-line takes one and releases one: 2 + 1 -
  // 1 = 2.
  EXPECT_EQ(rows->refCount, 2u);   // the K-line gave up its earlier reference to the same list
}

TEST_F(PaneSwitchingTest, GoingBackHandsTheChartsRowListToTheNewView) {
  NewPage(400, 300, kPageDefault);
  Send(kShowTick, Pane(0));
  Drain();
  RowList* rows = shell.Get().rowLists.New(5);
  // Kept apart from the pointer, because rows dangles once the last reference is gone; the final
  // check can only look the list up by handle.
  const std::uint32_t handle = rows->handle;
  VIEW_ATTR_12 attr;
  InitViewAttr(shell.Get(), kViewKLine, &attr);
  attr.rowList = handle;
  attr.rowListPos = 3;
  page->ShowViewInPane(Pane(0)->splitNode, &attr, 1);
  auto* kline = View(0);
  EXPECT_EQ(kline->held, rows);
  EXPECT_EQ(rows->refCount, 1u);
  // The trend entry is the newer one, so the step back below returns to the tick chart and leaves
  // just the quote list.
  EXPECT_EQ(HistoryKinds(kline), (std::vector<int>{kViewReport, kViewTrend}));

  Send(WM_PANE_BACK, kline);
  auto* trend = View(0);
  EXPECT_EQ(trend->ViewKind(), kViewTrend);
  EXPECT_TRUE(Tick(trend));
  EXPECT_EQ(trend->held, rows);
  EXPECT_EQ(trend->heldPos, 3);
  EXPECT_EQ(HistoryKinds(trend), (std::vector<int>{kViewReport}));
  testing::FlushDeletes();   // the K-line view drops its reference as it goes
  // The trend view took its own reference before the K-line's deletion, so the list outlives the
  // view that handed it over.
  ASSERT_EQ(shell.Get().rowLists.Of(handle), rows);
  EXPECT_EQ(rows->refCount, 1u);
  // Destroying the page and running the deferred deletions releases the last reference, which also
  // removes the list from the registry.
  page.reset();
  testing::FlushDeletes();
  EXPECT_EQ(shell.Get().rowLists.Of(handle), nullptr);
}

TEST_F(PaneSwitchingTest, StepMessagesReachOnlyChartViews) {
  NewPage(400, 300, kPageDefault);
  Send(WM_PANE_PREV, Pane(0));
  Send(kShowKLine, Pane(0));
  Send(WM_PANE_PREV, Pane(0));
  Send(kShowMinute, Pane(0));
  Send(WM_PANE_PREV + 1, Pane(0));
  // A step message reaches a chart as an arrow key: previous as VK_LEFT, next as VK_RIGHT. The
  // first Send went to the quote list and must leave no key call.
  EXPECT_EQ(testing::CountCalls("4098 key " + std::to_string(plat::VK_LEFT) + " 1"), 1);
  EXPECT_EQ(testing::CountCalls("4097 key " + std::to_string(plat::VK_RIGHT) + " 1"), 1);
  EXPECT_EQ(testing::CountCalls("8193 key " + std::to_string(plat::VK_LEFT) + " 1"), 0);
}

TEST_F(PaneSwitchingTest, StoredStateOfKLinesAndQuoteLists) {
  NewPage(400, 300, kPageDefault);
  auto* list = View(0);
  // In order: top row, tab ids, current block, columns, sort column and fixed column count. Each
  // is checked in the record below, except the top row, which goes into the history entry.
  list->report = ReportPaneState{12, {3, 5}, 5, {0, 1, 6}, 7, 1};
  list->linked = 1;
  Send(kShowKLine, list);   // the list's state is kept before it goes
  // The record belongs to the pane and not to the view, so the list's values are found through the
  // new K-line, and d stays valid for the second half of the test.
  MVCDATA_12& d = *Pane(0)->data;
  EXPECT_EQ(d.tabCount, 2u);
  EXPECT_EQ(d.tabIds[1], 5);
  EXPECT_EQ(d.currentBlock, 5u);
  EXPECT_EQ(d.columnCount, 3u);
  EXPECT_EQ(d.columns[2], 6);
  EXPECT_EQ(d.sortColumn, 7u);
  EXPECT_EQ(d.fixedColumns, 1);
  EXPECT_EQ(d.linked, 1);
  EXPECT_EQ(Pane(0)->history->GetLast().topRow, 12);
  EXPECT_EQ(Pane(0)->linked, 1);

  auto* kline = View(0);
  KLineIndicatorState k{"K", {}, {5, 10}};
  k.refLines.push_back({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x24, 0x40});
  KLineIndicatorState vol{"VOL", {}, {}};
  KLineOverlaidStock overlaid{STKPTR(1, 0, 2), false, 0, 4};
  kline->kline = KLinePaneState{8, {k, vol}, {0.7f, 0.3f}, {overlaid}, {KLineIndicatorState{"MA", {}, {5}}}, false};
  kline->attributes.property = 9;
  kline->attributes.detailItems[0] = 77;
  // Stores without replacing the view, overwriting the list's values in the shared record:
  // currentBlock goes from 5 to 8.
  page->StorePaneState(kline);
  EXPECT_EQ(d.currentBlock, 8u);
  EXPECT_EQ(d.indicatorCount, 2u);
  EXPECT_EQ(plat::FieldToString(d.indicatorNames[1], 16), "VOL");
  EXPECT_EQ(d.refLines[0][0][14], 0x24);
  // Indexed by indicator, line and byte. A line after the last one used is marked with 0xFF, so a
  // reader can stop there without a stored count.
  EXPECT_EQ(d.refLines[0][1][8], 0xFF);   // the end of K's lines
  EXPECT_EQ(d.refLines[1][0][15], 0xFF);  // VOL has none
  double p;
  // Parameters lie in the record as raw 8-byte doubles, so they are copied out and not read
  // through a cast pointer. Index [0][1] is K's second parameter, 10.
  std::memcpy(&p, d.params[0][1], 8);
  EXPECT_EQ(p, 10.0);
  EXPECT_FLOAT_EQ(d.areaFractions[1], 0.3f);
  EXPECT_EQ(d.overlaid[0].index, 2);
  EXPECT_TRUE(d.overlaid[1].IsEndMarker());
  EXPECT_EQ(plat::FieldToString(d.overlayNames[0], 16), "MA");
  // Overlay names end at the first empty name, as overlaid stocks end at an end marker.
  EXPECT_EQ(d.overlayNames[1][0], 0);
  std::memcpy(&p, d.overlayParams[0][0], 8);
  EXPECT_EQ(p, 5.0);
  EXPECT_EQ(d.overlayFlag, 1);
  EXPECT_EQ(d.overlaySetting2, 0);
  EXPECT_EQ(d.overlaySetting, 4u);
  EXPECT_EQ(d.infoVisible, 0);
  EXPECT_EQ(d.property, 9u);
  EXPECT_EQ(d.detailItems[0], 77);
}

}  // namespace
}  // namespace zenterm
