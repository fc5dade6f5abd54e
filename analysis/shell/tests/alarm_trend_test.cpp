/*
 * Checks how ShowAlarmTrend picks the pane for an alarm's instrument on a page filled with fake
 * views. A linked trend pane takes the instrument; without one the active pane is turned into a
 * trend. The tests send pane messages, drain the queue, and then read the pane's fields and the
 * call log.
 */
#include <gtest/gtest.h>

#include "analysis/core/zen_messages.h"
#include "analysis/shell/alarm_windows.h"
#include "analysis/shell/multi_view_child.h"
#include "shell_fixture.h"

namespace zenterm::testing {
namespace {

constexpr plat::UINT kShowMinute = WM_PANE_SHOW + 2;

class AlarmTrendTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    RegisterFakeViews(shell.Get(), {kViewTrend, kViewKLine, kViewReport});
  }
  static bool Tick(const TMultiViewChild* pane) { return (pane->attributes.viewFlags & kViewFlagTickChart) != 0; }
};

TEST_F(AlarmTrendTest, ALinkedTrendPaneIsActivatedZoomedAndPutInTickMode) {
  NewPage(800, 300, kPageDefault);
  Send(WM_PANE_SPLIT_H + 1, Pane(0));
  SplitNode* right = Pane(1)->splitNode;
  Send(kShowMinute, Pane(1));
  // Looked up through the saved node, so the test reads whichever pane stands there after the view
  // message.
  TMultiViewChild* trend = PaneOf(right);
  TMultiViewChild* list = PaneOf(Pane(0)->splitNode);
  ASSERT_EQ(trend->ViewKind(), kViewTrend);
  trend->linked = 1;
  list->Activate();
  Send(WM_PANE_ZOOM, list);
  Drain();
  Calls().clear();

  ShowAlarmTrend(*page, STKPTR(1, 0, 2), true);
  Drain();
  EXPECT_EQ(CountCalls("4097 command 1 1:2 0"), 1);
  EXPECT_EQ(page->ActivePane(), trend);
  EXPECT_EQ(page->ZoomedPane(), trend);
  EXPECT_TRUE(Tick(trend));
  EXPECT_EQ(CountCalls("8193 command 1 1:2 0"), 0);   // an unlinked list is left alone

  ShowAlarmTrend(*page, STKPTR(1, 0, 1), false);   // already minute: toggled back once
  EXPECT_FALSE(Tick(trend));
  // The log was not cleared between the two calls: one toggle to tick mode and one back make 2.
  EXPECT_EQ(CountCalls("4097 toggle"), 2);
}

TEST_F(AlarmTrendTest, WithoutOneTheActivePaneBecomesATrendChart) {
  NewPage(400, 300, kPageDefault);
  SplitNode* leaf = Pane(0)->splitNode;
  ShowAlarmTrend(*page, STKPTR(1, 0, 2), false);
  TMultiViewChild* trend = PaneOf(leaf);
  ASSERT_EQ(trend->ViewKind(), kViewTrend);
  EXPECT_EQ(trend->attributes.stock.Get(), STKPTR(1, 0, 2));
  EXPECT_FALSE(Tick(trend));
  EXPECT_EQ(page->ActivePane(), trend);
}

}  // namespace
}  // namespace zenterm::testing
