/*
 * Checks the string grid and the list view with painted pictures, golden images and simulated
 * mouse and keyboard input. Two fixtures build a shown control of fixed sizes, so the tests can
 * work out where a line, cell or column must be in pixels. Many tests build on their own earlier
 * steps: a column moved by one drag sets the positions that the next click relies on.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include "analysis/controls/tests/control_fixture.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/controls/xp_string_grid.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::MatchesGolden;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;
using plat::testing::PumpFor;
using plat::testing::PumpUntil;
using testing::Golden;
using testing::Host;
using testing::Picture;

constexpr COLORREF kLine = RGB(192, 192, 192);

// A 4 x 5 grid of 40 x 18 cells, one fixed row and column, texts "c,r".
struct GridFixture {
  // Declared before the grid because the grid takes it as its parent: it is built first and
  // destroyed last.
  Host host{300, 200};
  TXPStringGrid grid{&host};
  GridFixture() {
    // The cells need 40 + 3 * 41 = 163 by 18 + 4 * 19 = 94 pixels, so the whole grid fits inside
    // the frame without scrolling.
    grid.SetBounds(10, 10, 200, 120);
    grid.SetColCount(4);
    grid.SetRowCount(5);
    grid.SetDefaultColWidth(40);
    grid.SetDefaultRowHeight(18);
    grid.SetScrollBars(ssNone);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 5; ++r) grid.SetCells(c, r, std::to_string(c) + std::to_string(r));
    host.ShowNow();
  }
  // A client pixel of the picture (the frame is one pixel).
  COLORREF At(const QImage& img, int x, int y) { return PixelOf(img, x + 1, y + 1); }
};

TEST(XPStringGrid, PaintsFlatLinesFixedCellsAndTheCurrentCell) {
  GridFixture f;
  int drawCell = 0;
  f.grid.OnDrawCell = [&](TObject*, int, int, const RECT&, TGridDrawState) { ++drawCell; };
  f.grid.SetRow(2);
  f.grid.SetCol(2);
  QImage img = Picture(f.grid);
  // The handler is set but must stay silent: this grid paints its cells itself.
  EXPECT_EQ(drawCell, 0);
  EXPECT_EQ(PixelOf(img, 0, 0), kXPFrameColor);
  // Fixed rows advance by their height, scrolling rows by height + 1.
  EXPECT_EQ(f.At(img, 100, 18), kLine);
  // Each scrolling cell begins with its line: row 1 at y = 18 and row 2 at 37, and in x column 1
  // at 40 and column 2 at 81.
  EXPECT_EQ(f.At(img, 100, 18 + 19), kLine);
  EXPECT_EQ(f.At(img, 40, 60), kLine);
  EXPECT_EQ(f.At(img, 40 + 41, 60), kLine);
  EXPECT_EQ(f.At(img, 20, 30), GetSysColor(COLOR_BTNFACE));   // fixed column
  EXPECT_EQ(f.At(img, 60, 5), GetSysColor(COLOR_BTNFACE));    // fixed row
  // The current cell (2, 2) from x = 40 + 41, y = 18 + 19: highlighted from one pixel in.
  EXPECT_EQ(f.At(img, 82, 38), GetSysColor(COLOR_HIGHLIGHT));
  // The far corner of the same cell, (121, 55), is still highlighted, so the fill covers the full
  // 40 x 18 pixels.
  EXPECT_EQ(f.At(img, 82 + 39, 38 + 17), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(f.At(img, 45, 40), GetSysColor(COLOR_WINDOW));
  EXPECT_TRUE(MatchesGolden(img, Golden("xp_string_grid.png")));

  // With whole-row selection the scrolling part of the row is highlighted, not the fixed cell.
  f.grid.SetOptions(f.grid.Options() | goRowSelect);
  img = Picture(f.grid);
  EXPECT_EQ(f.At(img, 45, 40), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(f.At(img, 20, 40), GetSysColor(COLOR_BTNFACE));
  // y = 60 lies in row 3, which starts at 56, so the highlight has not spread beyond the current
  // row.
  EXPECT_EQ(f.At(img, 45, 60), GetSysColor(COLOR_WINDOW));
}

TEST(XPStringGrid, TheInPlaceEditorKeepsWorking) {
  GridFixture f;
  f.grid.SetOptions(f.grid.Options() | goEditing);
  std::vector<std::string> set;
  // Logs column and row, then the value, so "11=75" means cell (1, 1) received "75".
  f.grid.OnSetEditText = [&](TObject*, int c, int r, const std::string& v) { set.push_back(std::to_string(c) + std::to_string(r) + "=" + v); };
  f.grid.SetFocus();
  // No cell was chosen, so this edits the starting cell (1, 1). Its old text "11" is replaced by
  // the typed characters, not added to.
  SendKeyInput(0, '7', true);   // typing opens the editor with the character
  ASSERT_TRUE(f.grid.EditorMode());
  SendKeyInput(0, '5', true);
  SendKeyInput(0, VK_RETURN, true);
  EXPECT_FALSE(f.grid.EditorMode());
  EXPECT_EQ(f.grid.Cells(1, 1), "75");
  // Unlike typing, F2 opens the editor with the cell's text kept.
  SendKeyInput(0, VK_F2, true);
  ASSERT_TRUE(f.grid.EditorMode());
  EXPECT_EQ(f.grid.InplaceEditor()->text().toStdString(), "75");
  SendKeyInput(0, '9', true);
  // Escape throws the '9' away. The log below has one entry, so neither the typing nor the
  // cancelled edit raised the event, only the Return.
  SendKeyInput(0, VK_ESCAPE, true);
  EXPECT_EQ(f.grid.Cells(1, 1), "75");
  EXPECT_EQ(set, (std::vector<std::string>{"11=75"}));
}

// Columns of 60, 80 and 60 pixels put the right edges at 60, 140 and 200, the numbers used
// throughout the header checks. The third title is too long for its column on purpose, and forty
// rows are more than the list can show.
struct ListFixture {
  Host host{400, 300};
  TXPListView list{&host};
  ListFixture() {
    list.SetBounds(10, 10, 300, 150);
    list.AddColumn("合约", 60);
    list.AddColumn("价格", 80, taCenter);
    list.AddColumn("非常长的一个标题文字", 60, taRightJustify);
    for (int i = 0; i < 40; ++i) {
      TListItem* it = list.AddItem("IF" + std::to_string(2400 + i));
      it->SetSubItem(0, std::to_string(3500 + i));
    }
    host.ShowNow();
  }
  QImage Header() {
    HWND h = list.HeaderHandle();
    // Invalidating and then updating paints the header at once. The copy keeps the picture as it
    // is now, whatever is painted later.
    InvalidateRect(h, nullptr, true);
    UpdateWindow(h);
    return MsgWindowOf(h)->BackingImage().copy();
  }
};

TEST(XPListView, FlatHeaderRoutinesPaintTitlesAndSeparators) {
  ListFixture f;
  HWND h = f.list.HeaderHandle();
  EXPECT_EQ(f.list.Perform(LVM_GETHEADER, 0, 0), static_cast<LRESULT>(h));
  QImage classic = f.Header();
  EXPECT_EQ(PixelOf(classic, 2, 1), GetSysColor(COLOR_BTNHIGHLIGHT));   // raised buttons until replaced
  // Replaces the header's painting for as long as this object lives; the reset further down brings
  // the raised buttons back.
  auto flat = std::make_unique<TXPFlatHeaderProc>(h);
  QImage img = f.Header();
  int hh = img.height();
  EXPECT_EQ(PixelOf(img, 2, 1), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(img, 280, hh - 1), kXPFrameColor);   // the bottom line
  EXPECT_EQ(PixelOf(img, 60, hh / 2), kXPFrameColor);    // separators at the items' right edges
  EXPECT_EQ(PixelOf(img, 140, hh / 2), kXPFrameColor);
  // Ink of each title: left, centred, right-aligned with an ellipsis in its 60 pixels.
  auto ink = [&](int from, int to) {
    // Finds the first and last pixel column holding anything but white, or -1 and -1 if there is
    // none. Two rows at the top and bottom are left out so that the bottom line does not count as
    // ink.
    int first = -1, last = -1;
    for (int x = from; x < to; ++x)
      if (PixelsNotOf(img, QRect(x, 2, 1, hh - 4), RGB(255, 255, 255)) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    return std::pair{first, last};
  };
  auto [l0, r0] = ink(1, 59);
  EXPECT_EQ(l0, 6);
  auto [l1, r1] = ink(61, 139);
  // The second column runs from 60 to 140, so its centre is 100. The tolerance allows for uneven
  // space around the glyphs.
  EXPECT_NEAR((l1 + r1) / 2, 100, 3);
  auto [l2, r2] = ink(141, 199);
  EXPECT_LE(r2, 200 - 6);
  EXPECT_GE(l2, 141 + 4);
  EXPECT_TRUE(MatchesGolden(img, Golden("xp_list_header.png")));
  // Every other message still reaches the header's own procedure.
  EXPECT_EQ(SendMessage(h, HDM_GETITEMCOUNT, 0, 0), 3);
  flat.reset();
  EXPECT_EQ(PixelOf(f.Header(), 2, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST(XPListView, FirstFramePaintSetsTheExtendedStylesAndDragMovesColumns) {
  ListFixture f;
  // Must come before the styles are read, since it is the first painting of the frame that sets
  // them.
  Picture(f.list);
  auto ex = static_cast<DWORD>(f.list.Perform(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  EXPECT_EQ(ex, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_FLATSB);
  EXPECT_EQ(f.list.Tree()->selectionBehavior(), QAbstractItemView::SelectRows);
  QImage img = Picture(f.list);
  EXPECT_EQ(PixelOf(img, 0, 0), kXPFrameColor);

  HWND h = f.list.HeaderHandle();
  SendMouseInput(h, WM_LBUTTONDOWN, 20, 5, MK_LBUTTON);
  // The drag starts in column 0 and ends at 120, past the middle (100) of column 1, so the two
  // change places.
  SendMouseInput(h, WM_MOUSEMOVE, 60, 5, MK_LBUTTON);
  SendMouseInput(h, WM_MOUSEMOVE, 120, 5, MK_LBUTTON);
  SendMouseInput(h, WM_LBUTTONUP, 120, 5);
  EXPECT_EQ(f.list.ColumnOrder(), (std::vector<int>{1, 0, 2}));
  HDITEM item;
  // The mask tells the header which fields to fill in; iOrder is only meaningful with HDI_ORDER
  // set.
  item.mask = HDI_ORDER;
  SendMessage(h, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
  // ColumnOrder lists columns by position, while iOrder gives a column's position, so column 0
  // reports 1.
  EXPECT_EQ(item.iOrder, 1);
  RECT r;
  SendMessage(h, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  // Column 1, 80 pixels wide, now stands in front of column 0.
  EXPECT_EQ(r.left, 80);
  // A click without dragging is a column click.
  int clicked = -1;
  f.list.OnColumnClick = [&](TObject*, TListColumn* c) { clicked = c->Index(); };
  SendMouseInput(h, WM_LBUTTONDOWN, 170, 5, MK_LBUTTON);
  SendMouseInput(h, WM_LBUTTONUP, 170, 5);
  EXPECT_EQ(clicked, 2);
  // Dragging a divider sizes the column on its left.
  SendMouseInput(h, WM_LBUTTONDOWN, 200, 5, MK_LBUTTON);
  SendMouseInput(h, WM_MOUSEMOVE, 230, 5, MK_LBUTTON);
  SendMouseInput(h, WM_LBUTTONUP, 230, 5);
  // The divider moved from 200 to 230, so the width grows from 60 to 90.
  EXPECT_EQ(f.list.Column(2)->Width(), 90);
  EXPECT_EQ(clicked, 2);
}

TEST(XPListView, HandledScrollsDoNotHappenAndDoubleClicksComeAfterTheList) {
  ListFixture f;
  std::vector<UINT> codes;
  bool take = true;
  f.list.OnVScroll = [&](UINT code, UINT, HWND, bool& handled) {
    codes.push_back(code);
    handled = take;
  };
  QScrollBar* bar = f.list.Tree()->verticalScrollBar();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // The handler said the scroll was handled, so the bar does not move, though the event was
  // raised.
  EXPECT_EQ(bar->value(), 0);
  take = false;
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(codes, (std::vector<UINT>{SB_LINEDOWN, SB_LINEDOWN}));

  std::vector<std::string> order;
  QObject::connect(f.list.Tree(), &QTreeWidget::itemDoubleClicked, [&] { order.push_back("list"); });
  f.list.OnLButtonDblClk = [&](int x, int y) { order.push_back("owner " + std::to_string(x) + "," + std::to_string(y)); };
  QRect row = f.list.Tree()->visualItemRect(f.list.Tree()->topLevelItem(2));
  QWidget* vp = f.list.Tree()->viewport();
  QPoint vpPoint = row.center();
  // Mapping to the list counts the frame, but the event reports client coordinates, hence one
  // pixel less each way.
  QPoint client = vp->mapTo(&f.list, vpPoint) - QPoint(1, 1);   // inside the one-pixel frame
  QMouseEvent press(QEvent::MouseButtonPress, vpPoint, vp->mapToGlobal(vpPoint), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, vpPoint, vp->mapToGlobal(vpPoint), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vp, &press);
  QCoreApplication::sendEvent(vp, &dbl);
  // Waits for both entries, as the owner's event need not have arrived when sendEvent returns.
  ASSERT_TRUE(PumpUntil([&] { return order.size() >= 2; }));
  EXPECT_EQ(client.y(), vpPoint.y() + f.list.HeaderHeight());
  EXPECT_EQ(order, (std::vector<std::string>{"list", "owner " + std::to_string(client.x()) + "," + std::to_string(client.y())}));
}

}  // namespace
}  // namespace zenterm
