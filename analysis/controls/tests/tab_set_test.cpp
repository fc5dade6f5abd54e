/*
 * Drives a tab strip and a draw grid with simulated mouse input and checks the selection, column
 * widths and events that follow. Both tests place their control on a Host and show it before
 * sending input. The handlers only count or record their calls, so a missing or extra event shows
 * up as a wrong total.
 */
#include "analysis/controls/tab_set.h"

#include <gtest/gtest.h>

#include "analysis/controls/msg_draw_grid.h"
#include "analysis/controls/tests/control_fixture.h"

namespace zenterm {
namespace {

using namespace plat;
using testing::Host;

TEST(TabSet, SelectionFollowsEditsAndOnChangeOnlyWhenSet) {
  Host host(300, 60);
  TTabSet tabs(&host);
  tabs.SetBounds(0, 0, 300, 20);
  host.ShowNow();
  int changes = 0;
  tabs.OnChange = [&](TObject*) { ++changes; };
  for (const char* t : {"上海", "大连", "郑州"}) tabs.Add(t);
  EXPECT_EQ(tabs.TabIndex(), -1);
  tabs.SetTabIndex(2);
  tabs.SetTabIndex(2);
  EXPECT_EQ(changes, 1) << "selecting the selected tab changes nothing";
  // The selected index drops from 2 to 1 because a tab before it goes. Deleting that last tab then
  // leaves index 0, the one title remaining.
  tabs.Delete(0);
  EXPECT_EQ(tabs.TabIndex(), 1) << "the selection stays on its title";
  EXPECT_EQ(tabs.Title(1), "郑州");
  tabs.Delete(1);
  EXPECT_EQ(tabs.TabIndex(), 0);
  tabs.OnChange = nullptr;
  tabs.Add("LME");
  tabs.SetTabIndex(1);
  // The count is still 1, so neither Delete raised OnChange, although the handler was set during
  // both.
  EXPECT_EQ(changes, 1);

  tabs.OnChange = [&](TObject*) { ++changes; };
  const int x = 10;
  ASSERT_EQ(tabs.TabAt(x, 5), 0);
  SendMouseInput(tabs.Handle(), WM_LBUTTONDOWN, x, 5, MK_LBUTTON);
  SendMouseInput(tabs.Handle(), WM_LBUTTONUP, x, 5);
  EXPECT_EQ(tabs.TabIndex(), 0) << "a click selects the tab under the mouse";
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(tabs.TabAt(299, 5), -1);
}

TEST(DrawGridColumnMoving, ATitleDraggedOntoAnotherColumnMovesItOnlyWithTheOption) {
  Host host(400, 200);
  TMsgDrawGrid grid(&host);
  grid.SetBounds(0, 0, 400, 150);
  grid.SetColCount(5);
  grid.SetRowCount(4);
  // Widths 50 to 54 tell the columns apart: after column 1 moves to 3, width 51 is found at 3 and
  // width 52 has shifted down to 1.
  for (int c = 0; c < 5; ++c) grid.SetColWidths(c, 50 + c);
  host.ShowNow();
  std::vector<std::pair<int, int>> moves;
  grid.OnColumnMoved = [&](TObject*, int from, int to) { moves.push_back({from, to}); };
  const auto drag = [&](int from, int to) {
    const RECT a = grid.CellRect(from, 0), b = grid.CellRect(to, 0);
    // CellRect leaves out the non-client inset, so it is added to both cell centres.
    const int i = grid.NcInset();
    SendMouseInput(grid.Handle(), WM_LBUTTONDOWN, (a.left + a.right) / 2 + i, (a.top + a.bottom) / 2 + i, MK_LBUTTON);
    SendMouseInput(grid.Handle(), WM_LBUTTONUP, (b.left + b.right) / 2 + i, (b.top + b.bottom) / 2 + i);
  };
  // Presses at different places, so that none becomes a double click.
  drag(2, 4);
  EXPECT_TRUE(moves.empty());
  grid.SetOptions(grid.Options() | goColMoving);
  drag(1, 3);
  ASSERT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(grid.ColWidths(3), 51);
  EXPECT_EQ(grid.ColWidths(1), 52);
  drag(0, 2);
  EXPECT_EQ(moves.size(), 1u) << "a fixed column stays";
}

}  // namespace
}  // namespace zenterm
