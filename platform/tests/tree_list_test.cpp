#include "platform/tree_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>

#include <functional>

#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "platform/vkeys.h"

namespace plat {
namespace {

std::vector<std::string> Column0(const TreeListModel& m) {
  std::vector<std::string> out;
  for (int r = 0; r < m.RowCount(); ++r) out.push_back(m.Cell(r, 0));
  return out;
}

class TreeListTest : public ::testing::Test {
 protected:
  TreeListTest() {
    grid.resize(400, 200);
    grid.AddColumn("dxCode", "代码", 1, 60);
    grid.AddColumn("dxName", "名称", 2, 80);
    grid.AddColumn("dxVol", "数量", 3, 50);
  }
  void Fill(std::initializer_list<const char*> codes) {
    for (const char* c : codes) grid.Model().AddRow({c, std::string("n") + c, "1"});
  }
  TreeList grid;
};

TEST_F(TreeListTest, RowsInsertDeleteAndCellsOutOfRange) {
  TreeListModel& m = grid.Model();
  Fill({"b", "d"});
  EXPECT_EQ(m.InsertRow(-5, {"a"}), 0);
  EXPECT_EQ(m.InsertRow(99, {"e"}), 3);
  EXPECT_EQ(m.InsertRow(2, {"c"}), 2);
  EXPECT_EQ(Column0(m), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // Short rows are padded with empty cells; reads past the ends give empty text.
  EXPECT_EQ(m.Cell(0, 2), "");
  EXPECT_EQ(m.Cell(9, 0), "");
  EXPECT_EQ(m.Cell(0, -1), "");
  m.SetCell(0, 1, "x");
  m.SetCell(42, 1, "ignored");
  EXPECT_EQ(m.Cell(0, 1), "x");
  m.DeleteRow(1);
  m.DeleteRow(17);
  EXPECT_EQ(Column0(m), (std::vector<std::string>{"a", "c", "d", "e"}));
  EXPECT_EQ(grid.model()->rowCount(), 4);
  m.Clear();
  EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST_F(TreeListTest, BatchedUpdateShowsEveryRowAtTheEnd) {
  TreeListModel& m = grid.Model();
  int resets = 0;
  QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
  m.BeginUpdate();
  m.BeginUpdate();
  for (int i = 0; i < 100; ++i) m.AddRow({std::to_string(i)});
  m.EndUpdate();
  EXPECT_EQ(resets, 0);   // the inner end is not the last
  m.EndUpdate();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(grid.model()->rowCount(), 100);
  EXPECT_EQ(grid.model()->data(grid.model()->index(99, 0)).toString(), "99");
  m.EndUpdate();   // unbalanced: harmless
  EXPECT_EQ(resets, 1);
}

TEST_F(TreeListTest, ColumnsByNameAndRowsByKey) {
  EXPECT_EQ(grid.ColumnByName("DXNAME"), 1);
  EXPECT_EQ(grid.ColumnByName("dxvol"), 2);
  EXPECT_EQ(grid.ColumnByName("dxMissing"), -1);
  Fill({"IF2406", "m2405", "cu2407"});
  EXPECT_EQ(grid.Model().FindKey("m2405"), -1);   // no key column yet
  grid.Model().SetKeyColumn(1);
  EXPECT_EQ(grid.Model().FindKey("NM2405"), 1);
  EXPECT_EQ(grid.Model().FindKey("m2405"), -1);
}

// Windows index their rows by key and trust the index while the stamp stays: every change
// that moves a key to another row, or gives a row another key, must change it.
TEST_F(TreeListTest, KeysStampChangesWithEveryChangeOfWhichRowHoldsAKey) {
  TreeListModel& m = grid.Model();
  m.SetKeyColumn(0);
  struct Case {
    const char* what;
    std::function<void()> change;
    bool moves;
  };
  const std::vector<Case> cases = {
      {"row added", [&] { m.AddRow({"z"}); }, true},
      {"row inserted", [&] { m.InsertRow(0, {"y"}); }, true},
      {"row deleted", [&] { m.DeleteRow(0); }, true},
      {"rows sorted", [&] { m.SortRows(0, SortMark::Ascending); }, true},
      {"key rewritten", [&] { m.SetCell(0, 0, "q"); }, true},
      {"key rewritten inside an update", [&] { m.BeginUpdate(); m.SetCell(1, 0, "r"); m.EndUpdate(); }, true},
      {"rows cleared", [&] { m.Clear(); }, true},
      {"other cell written", [&] { m.SetCell(0, 1, "n"); }, false},
      {"key written unchanged", [&] { m.SetCell(0, 0, m.Cell(0, 0)); }, false},
      {"sort mark alone", [&] { m.SortRows(1, SortMark::None); }, false},
  };
  for (const Case& k : cases) {
    if (m.RowCount() < 3) Fill({"c", "a", "b"});
    const std::uint64_t before = m.KeysStamp();
    k.change();
    EXPECT_EQ(m.KeysStamp() != before, k.moves) << k.what;
  }
}

TEST_F(TreeListTest, SortKeepsOneMarkAndLowerBoundFindsTheInsertPlace) {
  TreeListModel& m = grid.Model();
  Fill({"b", "D", "a", "c"});
  m.SetSortMark(1, SortMark::Ascending);
  grid.SortRows(0, SortMark::Descending);
  EXPECT_EQ(Column0(m), (std::vector<std::string>{"D", "c", "b", "a"}));
  EXPECT_EQ(m.SortMarkOf(0), SortMark::Descending);
  EXPECT_EQ(m.SortMarkOf(1), SortMark::None);
  EXPECT_EQ(m.SortedColumn(), 0);
  EXPECT_TRUE(grid.horizontalHeader()->isSortIndicatorShown());

  struct Case {
    const char* key;
    int row;
  } cases[] = {{"e", 0}, {"d", 0}, {"C", 1}, {"bb", 2}, {"a", 3}, {"0", 4}};
  for (const Case& c : cases) EXPECT_EQ(m.LowerBound(0, c.key, SortMark::Descending), c.row) << c.key;

  grid.SortRows(0, SortMark::Ascending);
  EXPECT_EQ(Column0(m), (std::vector<std::string>{"a", "b", "c", "D"}));
  EXPECT_EQ(m.LowerBound(0, "bb", SortMark::Ascending), 2);
  // A mark of none leaves the rows where they are.
  grid.SortRows(0, SortMark::None);
  EXPECT_EQ(Column0(m), (std::vector<std::string>{"a", "b", "c", "D"}));
  EXPECT_EQ(m.SortedColumn(), -1);
  EXPECT_FALSE(grid.horizontalHeader()->isSortIndicatorShown());
}

TEST_F(TreeListTest, SingleAndMultiSelection) {
  Fill({"a", "b", "c", "d"});
  grid.SelectRow(1);
  grid.SelectRow(3);
  EXPECT_EQ(grid.SelectedRows(), std::vector<int>{3});
  grid.SetMultiSelect(true);
  grid.SelectRow(1);
  grid.SelectRow(2);
  EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{1, 2, 3}));
  grid.SelectRow(2, false);
  EXPECT_FALSE(grid.IsRowSelected(2));
  EXPECT_FALSE(grid.IsRowSelected(99));
  grid.SetFocusedRow(2);
  EXPECT_EQ(grid.FocusedRow(), 2);
  EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{1, 3}));   // focus alone selects nothing in multi mode
  grid.SetMultiSelect(false);
  grid.SetFocusedRow(0);
  EXPECT_EQ(grid.SelectedRows(), std::vector<int>{0});
  grid.SetFocusedRow(-1);
  EXPECT_EQ(grid.FocusedRow(), -1);
}

TEST_F(TreeListTest, ClickedRowIsSelectedWithAHiddenColumn) {
  Fill({"a", "b", "c"});
  grid.SetColumnVisible(0, false);
  grid.show();
  QPointF at(grid.columnViewportPosition(1) + 5, grid.rowViewportPosition(2) + 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(grid.viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, {}, {});
  QApplication::sendEvent(grid.viewport(), &release);
  EXPECT_EQ(grid.SelectedRows(), std::vector<int>{2});
  EXPECT_TRUE(grid.IsRowSelected(2));
  EXPECT_EQ(grid.FocusedRow(), 2);
}

TEST_F(TreeListTest, HeaderClickNamesTheModelColumnAfterAMove) {
  std::vector<int> clicked;
  grid.onHeaderClick = [&](int c) { clicked.push_back(c); };
  grid.MoveColumn(2, 0);
  EXPECT_EQ(grid.VisualIndex(2), 0);
  grid.show();
  QHeaderView* h = grid.horizontalHeader();
  QPointF at(h->sectionViewportPosition(2) + 5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, h->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(h->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, h->viewport()->mapToGlobal(at), Qt::LeftButton, {}, {});
  QApplication::sendEvent(h->viewport(), &release);
  EXPECT_EQ(clicked, std::vector<int>{2});
}

TEST_F(TreeListTest, CustomDrawColoursTheCellsItNames) {
  Fill({"a", "b"});
  grid.SetHeaderShown(false);
  grid.onCustomDrawCell = [](TreeListCellDraw& d) {
    if (!d.selected && d.row == 1) d.background = RGB(255, 0, 0);
    if (d.row == 0) {
      d.font = LOGFONT{};
      d.font->lfHeight = -40;
    }
  };
  EXPECT_EQ(grid.DrawInfo(1, 0, false).background, RGB(255, 0, 0));
  EXPECT_NE(grid.DrawInfo(0, 0, false).background, RGB(255, 0, 0));
  EXPECT_NE(grid.DrawInfo(1, 0, true).background, RGB(255, 0, 0));
  // The delegate lays out and paints with what the hook chose.
  QStyleOptionViewItem opt;
  opt.initFrom(grid.viewport());
  int big = grid.itemDelegate()->sizeHint(opt, grid.model()->index(0, 0)).height();
  int normal = grid.itemDelegate()->sizeHint(opt, grid.model()->index(1, 0)).height();
  EXPECT_GE(big, 40);
  EXPECT_LT(normal, 40);
  grid.show();
  QImage img = grid.viewport()->grab().toImage();
  int y1 = grid.rowViewportPosition(1) + 3;
  int y0 = grid.rowViewportPosition(0) + 3;
  int x = grid.columnViewportPosition(1) + 40;
  EXPECT_EQ(img.pixelColor(x, y1), QColor(255, 0, 0));
  EXPECT_NE(img.pixelColor(x, y0), QColor(255, 0, 0));
}

TEST_F(TreeListTest, StateImageGoesToTheLeftmostShownColumn) {
  Fill({"a", "b"});
  EXPECT_EQ(grid.DrawInfo(0, 0, false).stateImage, -1) << "no hook, no image";
  grid.onGetStateImage = [](int row) { return row == 1 ? 1 : 0; };
  EXPECT_EQ(grid.DrawInfo(1, 0, false).stateImage, 1);
  EXPECT_EQ(grid.DrawInfo(0, 0, false).stateImage, 0);
  EXPECT_EQ(grid.DrawInfo(1, 1, false).stateImage, -1);
  // Moved or hidden, the image follows what the user sees leftmost.
  grid.MoveColumn(2, 0);
  EXPECT_EQ(grid.DrawInfo(1, 2, false).stateImage, 1);
  EXPECT_EQ(grid.DrawInfo(1, 0, false).stateImage, -1);
  grid.SetColumnVisible(2, false);
  EXPECT_EQ(grid.DrawInfo(1, 0, true).stateImage, 1);
  // The mark is painted: the same row looks different locked and unlocked.
  grid.show();
  auto firstCell = [&] {
    QImage img = grid.viewport()->grab().toImage();
    return img.copy(grid.columnViewportPosition(0), grid.rowViewportPosition(1), 14, grid.rowHeight(1));
  };
  const QImage locked = firstCell();
  grid.onGetStateImage = [](int) { return 0; };
  EXPECT_NE(locked, firstCell());
}

// Grid lines run along every cell's right and bottom edge over the cells' fills, in one colour,
// and end with the last row and column; without them the fill reaches the edge.
TEST_F(TreeListTest, GridLinesEdgeTheCellsAndEndWithTheLastOnes) {
  Fill({"a", "b"});
  grid.SetHeaderShown(false);
  grid.onCustomDrawCell = [](TreeListCellDraw& d) { d.background = RGB(255, 0, 0); };
  grid.show();
  const QColor red(255, 0, 0);
  const int right0 = grid.columnViewportPosition(0) + grid.columnWidth(0) - 1;
  const int bottom0 = grid.rowViewportPosition(0) + grid.rowHeight(0) - 1;
  const int lastRight = grid.columnViewportPosition(2) + grid.columnWidth(2) - 1;
  const int lastBottom = grid.rowViewportPosition(1) + grid.rowHeight(1) - 1;
  QImage img = grid.viewport()->grab().toImage();
  const QColor line = img.pixelColor(right0, 5);
  EXPECT_NE(line, red);
  EXPECT_EQ(img.pixelColor(5, bottom0), line);
  EXPECT_EQ(img.pixelColor(right0 - 1, 5), red);
  EXPECT_EQ(img.pixelColor(5, bottom0 - 1), red);
  EXPECT_EQ(img.pixelColor(lastRight + 5, bottom0), img.pixelColor(lastRight + 5, 5));
  EXPECT_EQ(img.pixelColor(right0, lastBottom + 5), img.pixelColor(5, lastBottom + 5));
  EXPECT_EQ(grid.visualRect(grid.Model().index(0, 0)).right(), right0 - 1);

  grid.SetGridLines(false);
  img = grid.viewport()->grab().toImage();
  EXPECT_EQ(img.pixelColor(right0, 5), red);
  EXPECT_EQ(img.pixelColor(5, bottom0), red);
  EXPECT_EQ(grid.visualRect(grid.Model().index(0, 0)).right(), right0);
}

// The grid fills its own background: beyond the last row and column it is the viewport's colour.
// Drawn into part of a frame at an offset, the lines land where the cells' edges land and nothing
// outside the part is touched.
TEST_F(TreeListTest, GridLinesFollowTheTargetAndStayInsideThePartDrawn) {
  Fill({"a", "b"});
  grid.SetHeaderShown(false);
  grid.onCustomDrawCell = [](TreeListCellDraw& d) { d.background = RGB(255, 0, 0); };
  grid.show();
  QWidget* vp = grid.viewport();
  const QColor base = vp->palette().color(vp->backgroundRole());
  const int right0 = grid.columnViewportPosition(0) + grid.columnWidth(0) - 1;
  const int lastBottom = grid.rowViewportPosition(1) + grid.rowHeight(1) - 1;
  const QImage whole = vp->grab().toImage();
  const QColor line = whole.pixelColor(right0, 5);
  EXPECT_EQ(whole.pixelColor(right0, lastBottom + 5), base);
  EXPECT_EQ(whole.pixelColor(vp->width() - 2, 5), base);

  const QColor marker(0, 200, 0);
  QImage part(vp->size() + QSize(10, 10), QImage::Format_RGB32);
  part.fill(marker);
  // The left column and a strip of the next, drawn 7 px right and 3 px down: the left column's
  // edge line is in, the next column's is not.
  const QRect left(0, 0, right0 + 11, lastBottom + 1);
  vp->render(&part, QPoint(7, 3), QRegion(left));
  EXPECT_EQ(part.pixelColor(right0 + 7, 5 + 3), line);
  EXPECT_EQ(part.pixelColor(right0 + 7 - 1, 5 + 3), QColor(255, 0, 0));
  const int right1 = grid.columnViewportPosition(1) + grid.columnWidth(1) - 1;
  EXPECT_EQ(part.pixelColor(right1 + 7, 5 + 3), marker);
  EXPECT_EQ(part.pixelColor(right0 + 7, lastBottom + 3 + 5), marker);
}

// A frame taller than the grid paints at a time is painted in bands of whole rows: every row
// comes out as when it is painted alone, so none is painted twice or cut at a band's edge.
TEST_F(TreeListTest, ATallFramePaintsEveryRowOnce) {
  for (int i = 0; i < 60; ++i) grid.Model().AddRow({"W" + std::to_string(i), "名称" + std::to_string(i), "8"});
  grid.SetHeaderShown(false);
  std::vector<int> drawn(60, 0);
  grid.onCustomDrawCell = [&](TreeListCellDraw& d) {
    ++drawn[d.row];
    if (d.row % 3 == 0) d.background = RGB(255, 255, 200);
  };
  grid.verticalHeader()->resizeSection(7, 45);   // rows of other heights
  grid.setRowHidden(20, true);
  grid.resize(400, 60 * grid.rowHeight(0) + 80);
  grid.show();
  QWidget* vp = grid.viewport();
  ASSERT_GT(grid.rowViewportPosition(59), 600);
  std::fill(drawn.begin(), drawn.end(), 0);
  const QImage whole = vp->grab().toImage();
  for (int r = 0; r < 60; ++r) EXPECT_EQ(drawn[r], r == 20 ? 0 : 3) << "row " << r;
  // Two parts at once, the second cutting through rows: each row still drawn once.
  std::fill(drawn.begin(), drawn.end(), 0);
  QImage part(vp->size(), QImage::Format_RGB32);
  vp->render(&part, QPoint(), QRegion(0, 0, 100, 300) + QRegion(150, 250, 100, 400));
  for (int r = 0; r < 60; ++r) EXPECT_LE(drawn[r], 3) << "row " << r;
  for (int r = 0; r < 60; ++r) {
    if (r == 20) continue;
    const QRect row(0, grid.rowViewportPosition(r), vp->width(), grid.rowHeight(r));
    // Drawn alone, the row's top left lands at the image's.
    QImage alone(row.size(), QImage::Format_RGB32);
    alone.fill(Qt::black);
    vp->render(&alone, QPoint(), QRegion(row));
    ASSERT_EQ(whole.convertToFormat(QImage::Format_RGB32).copy(row), alone) << "row " << r;
  }
}

// Cells in the hook's text colour keep their column's alignment and stay inside their cell,
// a text too long for it elided rather than spilling into the next column.
TEST_F(TreeListTest, CellTextKeepsAlignmentColourAndBounds) {
  grid.Model().AddRow({"", "WWWWWWWWWWWWWWWWWWWWWWWW", ""});
  grid.Model().AddRow({"", "", "7"});
  grid.Model().SetAlign(2, CellAlign::Right);
  grid.SetHeaderShown(false);
  grid.SetGridLines(false);
  grid.onCustomDrawCell = [](TreeListCellDraw& d) { d.text = RGB(0, 0, 255); };
  grid.show();
  const QImage img = grid.viewport()->grab().toImage();
  auto inked = [&](int row, int x0, int x1) {
    int n = 0;
    for (int y = grid.rowViewportPosition(row); y < grid.rowViewportPosition(row) + grid.rowHeight(row); ++y)
      for (int x = x0; x < x1; ++x) {
        QColor px = img.pixelColor(x, y);
        n += px.blue() - px.red() > 60;
      }
    return n;
  };
  const int long0 = grid.columnViewportPosition(1), long1 = long0 + grid.columnWidth(1);
  const int vol0 = grid.columnViewportPosition(2), volMid = vol0 + grid.columnWidth(2) / 2;
  EXPECT_GT(inked(0, long0, long1), 0);
  EXPECT_EQ(inked(0, long1, img.width()), 0);
  EXPECT_GT(inked(1, volMid, vol0 + grid.columnWidth(2)), 0);
  EXPECT_EQ(inked(1, vol0, volMid), 0);
}

// A board under a live feed paints new prices all day: the texts the grid keeps shaped for its
// cells stay a bounded set, whatever number of different texts it has shown.
TEST_F(TreeListTest, EverNewCellTextsKeepTheGridsMemoryBounded) {
  grid.resize(400, 600);
  for (int r = 0; r < 20; ++r) grid.Model().AddRow({"", "", ""});
  grid.show();
  int next = 0;
  auto paintNewTexts = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 3; ++c) grid.Model().SetCell(r, c, std::to_string(100000 + next++));
      grid.viewport()->grab();
    }
  };
  paintNewTexts(80);   // 4,800 texts: the cache has grown to its bound
  const std::size_t settled = testing::AllocatedBytes();
  paintNewTexts(150);   // 9,000 more
  EXPECT_LT(testing::AllocatedBytes(), settled + (1u << 20));
  // What is shown is painted all the same.
  const QImage img = grid.viewport()->grab().toImage();
  int inked = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) inked += img.pixelColor(x, y).lightness() < 100;
  EXPECT_GT(inked, 0);
}

// A number column is edited in a spin box over its range, through the view as the user does;
// the other columns stay read-only and a text or a number out of range never reaches a cell.
TEST_F(TreeListTest, NumberColumnEditsInItsRangeAndOthersStayReadOnly) {
  Fill({"a"});
  grid.SetColumnNumberEditing(2, 0, 100);
  grid.show();
  ProcessMessages();
  TreeListModel& m = grid.Model();
  EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);

  grid.setCurrentIndex(m.index(0, 0));
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(&grid, &f2);
  EXPECT_EQ(grid.findChild<QSpinBox*>("TreeListCellEditor"), nullptr) << "the code cell opens no editor";

  grid.setCurrentIndex(m.index(0, 2));
  QApplication::sendEvent(&grid, &f2);
  auto* spin = grid.findChild<QSpinBox*>("TreeListCellEditor");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->minimum(), 0);
  EXPECT_EQ(spin->maximum(), 100);
  EXPECT_EQ(spin->value(), 1);
  spin->setValue(42);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(spin, &enter);
  ProcessMessages();
  EXPECT_EQ(m.Cell(0, 2), "42");

  struct Case { QVariant value; std::string cell; } cases[] = {{"7", "7"}, {"x", "7"}, {"101", "7"}, {"-1", "7"}, {"100", "100"}};
  for (const Case& c : cases) {
    m.setData(m.index(0, 2), c.value);
    EXPECT_EQ(m.Cell(0, 2), c.cell) << c.value.toString().toStdString();
  }
  EXPECT_FALSE(m.setData(m.index(0, 0), "5"));
  EXPECT_EQ(m.Cell(0, 0), "a");
}

TEST_F(TreeListTest, KeyHookConsumesOrPassesKeys) {
  Fill({"a", "b", "c"});
  grid.SetFocusedRow(0);
  std::vector<int> keys;
  grid.onKeyDown = [&](int vk, bool shift, bool, bool) {
    keys.push_back(vk);
    return vk == VK_RIGHT && !shift;
  };
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&grid, &right);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(&grid, &down);
  EXPECT_EQ(keys, (std::vector<int>{VK_RIGHT, VK_DOWN}));
  EXPECT_EQ(grid.FocusedRow(), 1);   // Down went on to the grid
}

TEST_F(TreeListTest, LayoutAndLookSurviveInOneSection) {
  testing::TempDir dir;
  std::string ini = dir / "layout.ini";
  EXPECT_FALSE(grid.LoadLayout(ini, "_frm_list"));
  EXPECT_FALSE(grid.LoadLook(ini, "_frm_list"));

  grid.MoveColumn(2, 0);
  grid.SetColumnVisible(1, false);
  grid.SetColumnWidth(0, 123);
  grid.SetColumnAlign(0, CellAlign::Right);
  grid.SetSortMark(2, SortMark::Descending);
  grid.SetColor(RGB(1, 2, 3));
  grid.SetHeaderShown(false);
  grid.SetLook(GridLook::UltraFlat);
  LOGFONT f;
  f.lfFaceName = "黑体";
  f.lfHeight = -15;
  f.lfWeight = FW_BOLD;
  grid.SetHeaderFont(f, RGB(0, 0, 255));
  ASSERT_TRUE(grid.SaveLook(ini, "_frm_list"));
  ASSERT_TRUE(grid.SaveLayout(ini, "_frm_list"));
  ASSERT_TRUE(grid.SaveLook(ini, "_frm_other"));

  TreeList other;
  // Columns created in another order still find their own saved place by name.
  other.AddColumn("dxVol", "数量", 3);
  other.AddColumn("dxCode", "代码", 1);
  other.AddColumn("dxName", "名称", 2);
  ASSERT_TRUE(other.LoadLayout(ini, "_frm_list"));
  ASSERT_TRUE(other.LoadLook(ini, "_frm_list"));
  EXPECT_EQ(other.VisualIndex(0), 0);   // dxVol
  EXPECT_EQ(other.VisualIndex(1), 1);   // dxCode
  EXPECT_EQ(other.VisualIndex(2), 2);   // dxName
  EXPECT_EQ(other.Column(1).width, 123);
  EXPECT_EQ(other.Column(1).align, CellAlign::Right);
  EXPECT_EQ(other.Column(0).align, CellAlign::Left);
  EXPECT_FALSE(other.Column(2).visible);
  EXPECT_TRUE(other.isColumnHidden(2));
  EXPECT_EQ(other.Model().SortMarkOf(0), SortMark::Descending);
  EXPECT_EQ(other.Color(), RGB(1, 2, 3));
  EXPECT_FALSE(other.HeaderShown());
  EXPECT_EQ(other.Look(), GridLook::UltraFlat);
  EXPECT_EQ(other.HeaderFont().lfFaceName, "黑体");
  EXPECT_EQ(other.HeaderFont().lfHeight, -15);
  EXPECT_EQ(other.HeaderFont().lfWeight, FW_BOLD);
  EXPECT_EQ(other.HeaderFontColor(), RGB(0, 0, 255));
}

TEST_F(TreeListTest, DamagedLayoutValuesLeaveColumnsAlone) {
  testing::TempDir dir;
  std::string ini = dir / "layout.ini";
  IniWriteString(ini, "_f_l", "Columns", "3");
  IniWriteString(ini, "_f_l", "dxCode", "x,y");
  IniWriteString(ini, "_f_l", "dxName", "9,-4,1,none,7");
  ASSERT_TRUE(grid.LoadLayout(ini, "_f_l"));
  EXPECT_EQ(grid.Column(0).width, 60);
  EXPECT_EQ(grid.Column(1).width, 80);   // a width below 1 is not taken
  EXPECT_EQ(grid.VisualIndex(1), 1);     // a place past the end is not taken
  EXPECT_EQ(grid.Column(1).align, CellAlign::Right);   // an alignment out of range is held at the last
}

}  // namespace
}  // namespace plat
