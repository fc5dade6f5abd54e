// Bands of the grid: columns kept together under their band's caption, and a fixed band that
// stays at the left edge while the other columns scroll under it.
#include "platform/tree_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace plat {
namespace {

void Click(QWidget* w, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
  QApplication::sendEvent(w, &release);
}

// Columns left to right, by name.
std::vector<std::string> Order(const TreeList& g) {
  std::vector<std::string> out(g.ColumnCount());
  for (int c = 0; c < g.ColumnCount(); ++c) out[g.VisualIndex(c)] = g.Column(c).name;
  return out;
}

// Two code columns in a fixed band, eight value columns in a second band.
class BandsTest : public ::testing::Test {
 protected:
  BandsTest() {
    grid.resize(400, 200);
    grid.AddColumn("code", "代码", 1, 60);
    grid.AddColumn("name", "名称", 2, 70);
    for (int i = 0; i < 8; ++i) grid.AddColumn("v" + std::to_string(i), "值" + std::to_string(i), 3 + i, 50);
    const int fixed = grid.AddBand("合约", true);
    const int values = grid.AddBand("行情");
    for (int c = 0; c < grid.ColumnCount(); ++c) grid.SetColumnBand(c, c < 2 ? fixed : values);
    for (int r = 0; r < 20; ++r) {
      std::vector<std::string> cells;
      for (int c = 0; c < grid.ColumnCount(); ++c) cells.push_back(std::to_string(r) + ":" + std::to_string(c));
      grid.Model().AddRow(std::move(cells));
    }
    // Each column its own colour.
    grid.onCustomDrawCell = [](TreeListCellDraw& d) { d.background = RGB(20 * d.column, 0, 255 - 20 * d.column); };
  }
  TreeList grid;
};

TEST_F(BandsTest, ColumnsStayInTheirBandInBandOrder) {
  // Columns given their bands one by one keep their order.
  EXPECT_EQ(grid.BandVisualIndex(0), 0);
  EXPECT_EQ(Order(grid), (std::vector<std::string>{"code", "name", "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7"}));
  struct Case {
    int column, to;
    std::vector<std::string> first4;
  } cases[] = {
      {3, 0, {"code", "name", "v1", "v0"}},   // a value column cannot pass into the fixed band
      {1, 9, {"code", "name", "v1", "v0"}},   // nor a fixed column out of it
      {0, 1, {"name", "code", "v1", "v0"}},   // inside its band it moves freely
      {2, 3, {"name", "code", "v1", "v0"}},
  };
  for (const Case& c : cases) {
    grid.MoveColumn(c.column, c.to);
    std::vector<std::string> order = Order(grid);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4), c.first4) << c.column << "->" << c.to;
  }
  grid.MoveBand(1, 0);   // the fixed band keeps the left edge
  EXPECT_EQ(grid.BandVisualIndex(0), 0);
  EXPECT_EQ(Order(grid)[2], "v1");
  EXPECT_EQ(grid.BandWidth(0), 130);
  EXPECT_EQ(grid.BandWidth(1), 400);
  grid.SetBandVisible(1, false);   // a hidden band hides its columns, which keep their own flag
  EXPECT_TRUE(grid.isColumnHidden(5));
  EXPECT_TRUE(grid.Column(5).visible);
  EXPECT_EQ(grid.BandWidth(1), 0);
  grid.SetBandVisible(1, true);
  EXPECT_FALSE(grid.isColumnHidden(5));
}

TEST_F(BandsTest, CaptionRowSpansEachBandAndTakesNoClicks) {
  std::vector<int> clicked;
  grid.onHeaderClick = [&](int c) { clicked.push_back(c); };
  grid.show();
  QHeaderView* h = grid.horizontalHeader();
  const int plain = h->height();
  EXPECT_TRUE(grid.BandCaptionRect(0).isEmpty());
  grid.SetBandsShown(true);
  QApplication::processEvents();
  EXPECT_GT(h->height(), plain + plain / 2);
  const QRect fixed = grid.BandCaptionRect(0), values = grid.BandCaptionRect(1);
  EXPECT_EQ(fixed.left(), 0);
  EXPECT_EQ(fixed.width(), 130);
  EXPECT_EQ(values.left(), 130);
  EXPECT_EQ(values.width(), 400);
  EXPECT_LE(fixed.bottom(), grid.ColumnHeaderRect(0).top());
  Click(h->viewport(), QPoint(140, fixed.center().y()));   // on the caption: no sort
  EXPECT_TRUE(clicked.empty());
  Click(h->viewport(), QPoint(140, grid.ColumnHeaderRect(2).center().y()));
  EXPECT_EQ(clicked, std::vector<int>{2});
}

TEST_F(BandsTest, FixedBandStaysWhileTheOthersScrollUnderIt) {
  std::vector<int> clicked;
  grid.onHeaderClick = [&](int c) { clicked.push_back(c); };
  grid.show();
  QApplication::processEvents();
  const int y = grid.rowViewportPosition(1) + 5;
  // Unscrolled, the cells of code, name and the value columns v1, v3 where they stand.
  const QImage before = grid.viewport()->grab().toImage();
  const QColor code = before.pixelColor(5, y), name = before.pixelColor(125, y);
  const QColor v1 = before.pixelColor(185, y), v3 = before.pixelColor(285, y);
  ASSERT_NE(code, v1);
  ASSERT_NE(v1, v3);
  grid.ScrollColumns(1);
  ASSERT_TRUE(grid.FixedOverlaid());
  // The first value column went under the fixed band: the next one stands right of it.
  EXPECT_EQ(grid.indexAt(QPoint(135, y)).column(), 3);
  EXPECT_EQ(grid.indexAt(QPoint(5, y)).column(), 0);
  EXPECT_EQ(grid.indexAt(QPoint(65, y)).column(), 1);
  EXPECT_EQ(grid.visualRect(grid.Model().index(1, 1)).left(), 60);
  QImage img = grid.viewport()->grab().toImage();
  EXPECT_EQ(img.pixelColor(5, y), code);
  EXPECT_EQ(img.pixelColor(125, y), name);
  EXPECT_EQ(img.pixelColor(135, y), v1);
  grid.ScrollColumns(2);
  EXPECT_EQ(grid.indexAt(QPoint(135, y)).column(), 5);
  img = grid.viewport()->grab().toImage();
  EXPECT_EQ(img.pixelColor(135, y), v3);
  EXPECT_EQ(img.pixelColor(5, y), code);
  grid.ScrollColumns(-1);
  EXPECT_EQ(grid.indexAt(QPoint(135, y)).column(), 4);

  // A click on a fixed cell selects its row and leaves the scroll where it is.
  const int scrolled = grid.horizontalScrollBar()->value();
  Click(grid.viewport(), QPoint(5, y));
  EXPECT_EQ(grid.SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(grid.horizontalScrollBar()->value(), scrolled);
  // The fixed headers stay too, and a click on one sorts by the fixed column.
  QHeaderView* h = grid.horizontalHeader();
  EXPECT_EQ(grid.ColumnHeaderRect(1).left(), 60);
  Click(h->viewport(), QPoint(65, h->height() / 2));
  EXPECT_EQ(clicked, std::vector<int>{1});
  grid.ScrollColumns(-10);
  EXPECT_FALSE(grid.FixedOverlaid());
  EXPECT_EQ(grid.indexAt(QPoint(135, y)).column(), 2);
}

}  // namespace
}  // namespace plat
