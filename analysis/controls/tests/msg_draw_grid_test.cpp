/*
 * Drives a shown grid with simulated mouse, key and window messages and checks which ones the
 * grid's own handlers may swallow. The first three tests cover the message events with their
 * handled flag; the last two cover the plain grid behaviour beneath them: drawing, scrolling,
 * selection and column sizing. They share a fixture that lays out and shows the grid before any
 * input is sent. Handlers capture local variables by reference, so a test can change their answer
 * between two presses.
 */
#include "analysis/controls/msg_draw_grid.h"

#include <gtest/gtest.h>

#include "analysis/controls/tests/control_fixture.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::PixelOf;
using testing::Host;
using testing::Picture;

// A shown grid of 64 x 24 cells with one fixed row and column.
struct GridFixture {
  Host host{400, 300};
  TMsgDrawGrid grid{&host};
  // Five columns of 64 need about 320 of the 340 pixels, while 20 rows of 24 need 480 of 150, so
  // only the vertical direction has to scroll.
  GridFixture() {
    grid.SetBounds(0, 0, 340, 150);
    grid.SetColCount(5);
    grid.SetRowCount(20);
    host.ShowNow();
  }
  // CellRect is in client coordinates, but the simulated mouse counts from the control's outer
  // corner, so the inset is added.
  POINT CellCentre(int c, int r) const {
    RECT rc = grid.CellRect(c, r);
    int i = grid.NcInset();
    return POINT{(rc.left + rc.right) / 2 + i, (rc.top + rc.bottom) / 2 + i};
  }
  void Press(int c, int r) {
    POINT p = CellCentre(c, r);
    SendMouseInput(grid.Handle(), WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    SendMouseInput(grid.Handle(), WM_LBUTTONUP, p.x, p.y);
  }
};

TEST(MsgDrawGrid, HandledLeftPressKeepsSelectionAndFocusClearedFlagActsAsPlainGrid) {
  GridFixture f;
  QWidget other(&f.host);
  other.setFocusPolicy(Qt::StrongFocus);
  other.setGeometry(350, 0, 20, 20);
  other.show();
  // Another widget takes the focus first; otherwise the later check that the grid is not focused
  // would prove nothing about the press.
  SetFocus(HandleOf(&other));
  int clicks = 0;
  f.grid.OnClick = [&](TObject*) { ++clicks; };
  bool keep = true;
  std::vector<std::pair<int, int>> downs;
  f.grid.OnLButtonDown = [&](TObject* sender, int x, int y, bool& handled) {
    EXPECT_EQ(sender, &f.grid);
    downs.push_back({x, y});
    handled = keep;
  };
  f.Press(3, 4);
  ASSERT_EQ(downs.size(), 1u);
  POINT p = f.CellCentre(3, 4);
  // The handler receives client coordinates, so the inset that CellCentre added is taken off
  // again.
  EXPECT_EQ(downs[0], (std::pair<int, int>{p.x - f.grid.NcInset(), p.y - f.grid.NcInset()}));
  // Cell 1,1 is where the selection starts, just past the fixed row and column.
  EXPECT_EQ(f.grid.Col(), 1);
  EXPECT_EQ(f.grid.Row(), 1);
  EXPECT_FALSE(f.grid.Focused());
  EXPECT_EQ(clicks, 0);

  // The same handler now leaves the press unhandled, and the same click selects the cell, takes
  // the focus and counts as a click.
  keep = false;
  f.Press(3, 4);
  EXPECT_EQ(f.grid.Col(), 3);
  EXPECT_EQ(f.grid.Row(), 4);
  EXPECT_TRUE(f.grid.Focused());
  EXPECT_EQ(clicks, 1);
}

TEST(MsgDrawGrid, HandledKeysNeverReachNavigation) {
  GridFixture f;
  f.grid.SetFocus();
  std::vector<WPARAM> keys2, keyUps, ordinary;
  f.grid.OnKeyDown2 = [&](TObject*, WPARAM key, bool& handled) {
    keys2.push_back(key);
    // Only Down is swallowed; Right passes through and shows that navigation still works.
    handled = key == VK_DOWN;
  };
  f.grid.OnKeyUp2 = [&](TObject*, WPARAM key, bool&) { keyUps.push_back(key); };
  f.grid.OnKeyDown = [&](TObject*, WORD& key, TShiftState) { ordinary.push_back(key); };
  SendKeyInput(f.grid.Handle(), VK_DOWN, true);
  SendKeyInput(f.grid.Handle(), VK_DOWN, false);
  // Still the starting row, so the swallowed Down did not move the selection.
  EXPECT_EQ(f.grid.Row(), 1);
  SendKeyInput(f.grid.Handle(), VK_RIGHT, true);
  SendKeyInput(f.grid.Handle(), VK_RIGHT, false);
  EXPECT_EQ(f.grid.Col(), 2);
  EXPECT_EQ(keys2, (std::vector<WPARAM>{VK_DOWN, VK_RIGHT}));
  // Swallowing a key press does not suppress its release: both keys are reported going up.
  EXPECT_EQ(keyUps, (std::vector<WPARAM>{VK_DOWN, VK_RIGHT}));
  EXPECT_EQ(ordinary, (std::vector<WPARAM>{VK_RIGHT}));   // the swallowed key goes nowhere
}

TEST(MsgDrawGrid, RightButtonEventsAndPositionsAsUnsignedWords) {
  GridFixture f;
  std::vector<std::string> seen;
  f.grid.OnRButtonDown = [&](TObject*, int x, int y, bool&) { seen.push_back("rd " + std::to_string(x) + "," + std::to_string(y)); };
  f.grid.OnRButtonUp = [&](TObject*, int x, int y, bool&) { seen.push_back("ru " + std::to_string(x) + "," + std::to_string(y)); };
  f.grid.OnLButtonUp = [&](TObject*, int x, int y, bool&) { seen.push_back("lu " + std::to_string(x) + "," + std::to_string(y)); };
  f.grid.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 30));
  f.grid.Perform(WM_RBUTTONUP, 0, MAKELPARAM(21, 30));
  // Left of and above the grid while it holds the capture.
  f.grid.Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-2), static_cast<WORD>(-1)));
  // Coordinates travel as 16-bit words and are not sign-extended: -2 arrives as 65536 - 2 = 65534
  // and -1 as 65535.
  EXPECT_EQ(seen, (std::vector<std::string>{"rd 20,30", "ru 21,30", "lu 65534,65535"}));
}

TEST(DrawGrid, NavigatesScrollsAndDrawsItsCells) {
  GridFixture f;
  std::vector<std::tuple<int, int, TGridDrawState>> drawn;
  f.grid.OnDrawCell = [&](TObject*, int c, int r, const RECT& rect, TGridDrawState st) {
    drawn.emplace_back(c, r, st);
    if (c == 2 && r == 2) FillSolid(f.grid.Canvas(), rect, RGB(0, 128, 0));
  };
  // Focus comes before the picture, because the current cell is expected to be drawn with
  // gdFocused as well as gdSelected.
  f.grid.SetFocus();
  QImage img = Picture(f.grid);
  RECT c22 = f.grid.CellRect(2, 2);
  int i = f.grid.NcInset();
  EXPECT_EQ(PixelOf(img, c22.left + i + 3, c22.top + i + 3), RGB(0, 128, 0));
  // Returns the state from the first recorded drawing of a cell; 99 marks a cell that was never
  // drawn, so a missing cell fails the comparison.
  auto stateOf = [&](int c, int r) {
    for (auto& [dc, dr, st] : drawn)
      if (dc == c && dr == r) return st;
    return TGridDrawState{99};
  };
  EXPECT_EQ(stateOf(0, 3), TGridDrawState{gdFixed});
  EXPECT_EQ(stateOf(1, 1), TGridDrawState{gdSelected | gdFocused});
  EXPECT_EQ(stateOf(2, 1), TGridDrawState{0});

  // Rows that do not fit bring a vertical scroll bar; paging scrolls with the current row.
  int visible = f.grid.VisibleRowCount();
  ASSERT_GT(visible, 1);
  RECT area = f.grid.ClientRect();
  EXPECT_LT(f.grid.CellRect(4, 0).right, area.right);   // the columns fit beside the bar
  SendKeyInput(f.grid.Handle(), VK_NEXT, true);
  // Page Down moves by the number of visible rows, and the top row moves by the same amount.
  EXPECT_EQ(f.grid.Row(), 1 + visible);
  EXPECT_EQ(f.grid.TopRow(), 1 + visible);
  // Control stays down while End is sent, which makes it a jump to the last row, 19 of 0 to 19. It
  // is released afterwards so it does not affect later keys.
  SendKeyInput(f.grid.Handle(), VK_CONTROL, true);
  SendKeyInput(f.grid.Handle(), VK_END, true);
  SendKeyInput(f.grid.Handle(), VK_CONTROL, false);
  EXPECT_EQ(f.grid.Row(), 19);
  RECT last = f.grid.CellRect(1, 19);
  EXPECT_FALSE(IsRectEmpty(last));
  EXPECT_LE(last.bottom, area.bottom);   // the last row is fully in view

  int col, row;
  f.grid.MouseToCell(last.left + 1, last.top + 1, col, row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 19);
  // A point left of the grid belongs to no column, reported as -1.
  f.grid.MouseToCell(-1, 5, col, row);
  EXPECT_EQ(col, -1);
}

TEST(DrawGrid, SelectCellCanRefuseAndColumnsResizeByDragging) {
  GridFixture f;
  // Column 3 is refused and others are allowed, so the first press leaves the selection on column
  // 1.
  f.grid.OnSelectCell = [](TObject*, int c, int, bool& can) { can = c != 3; };
  f.Press(3, 2);
  EXPECT_EQ(f.grid.Col(), 1);
  f.Press(2, 2);
  EXPECT_EQ(f.grid.Col(), 2);

  f.grid.SetOptions(f.grid.Options() | goColSizing);
  int i = f.grid.NcInset();
  RECT c1 = f.grid.CellRect(1, 0);
  // The right edge of column 1, taken at a height inside the fixed top row, is where a sizing drag
  // begins.
  int lineX = c1.right + i;
  SendMouseInput(f.grid.Handle(), WM_LBUTTONDOWN, lineX, 5 + i, MK_LBUTTON);
  SendMouseInput(f.grid.Handle(), WM_MOUSEMOVE, lineX + 30, 5 + i, MK_LBUTTON);
  SendMouseInput(f.grid.Handle(), WM_LBUTTONUP, lineX + 30, 5 + i);
  // Dragging 30 pixels widens the column from 64 to 94; the check after it shows that the drag
  // selected no cell.
  EXPECT_EQ(f.grid.ColWidths(1), 64 + 30);
  EXPECT_EQ(f.grid.Col(), 2);
}

}  // namespace
}  // namespace zenterm
