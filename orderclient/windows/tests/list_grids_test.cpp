// The list windows' grid helpers on the platform's grid: find-or-insert in the descending key
// order with the row cap, the export through the save dialog, and the rows an action takes.
#include "orderclient/windows/list_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orderclient/share/global.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "platform/tree_list.h"

namespace corvord {
namespace {

// Exercises the helpers that the list windows use on their grids, on a bare model where that is
// enough and on the grid widget where focus and selection matter. Finding a key may sort, trim and
// insert, so the tests check both the returned row and the rows left behind. The export test
// answers the save dialog itself and reads the written file back.
TEST(TreeListRows, FindOrInsertKeepsTheDescendingOrder) {
  plat::TreeListModel grid;
  grid.AddColumn("dxKey", "键");
  for (const char* k : {"10", "30", "20"}) grid.AddRow({k});
  // The rows went in unsorted, yet 25 lands at row 1 between 30 and 20, so the grid is put in
  // order before the place is chosen.
  const int row = FindTreeListNode(grid, 0, false, false, "25");
  EXPECT_EQ(row, 1);
  std::vector<std::string> keys;
  for (int r = 0; r < grid.RowCount(); ++r) keys.push_back(grid.Cell(r, 0));
  EXPECT_EQ(keys, (std::vector<std::string>{"30", "25", "20", "10"}));
  // An existing key returns its row, counted after the insertion above, and adds nothing.
  EXPECT_EQ(FindTreeListNode(grid, 0, false, false, "20"), 2);
  EXPECT_EQ(grid.RowCount(), 4);
}

TEST(TreeListRows, ListMaxCountTrimsBeforeTheFind) {
  Global().Settings.ListMaxCount = 5000;
  plat::TreeListModel grid;
  grid.AddColumn("dxKey", "键");
  char key[16];
  // Gives the even keys 000010 to 010008, so 000011 is missing and 005000 is present.
  for (int i = 0; i < 5000; ++i) {
    std::snprintf(key, sizeof key, "%06d", 10 + i * 2);
    grid.AddRow({key});
  }
  // At the cap one row goes and the new key takes its place, so the count stays at 5000.
  FindTreeListNode(grid, 0, true, false, "000011");
  EXPECT_EQ(grid.RowCount(), 5000);
  // The trim comes first even when the key is found and nothing is inserted, which leaves 4999.
  FindTreeListNode(grid, 0, true, false, "005000");
  EXPECT_EQ(grid.RowCount(), 4999);
}

TEST(TreeListRows, ExportWritesAlignedColumnsThroughTheSaveDialog) {
  plat::TreeListModel grid;
  grid.AddColumn("dxOrderNo", "单号");
  grid.AddColumn("dxHidden", "隐藏");
  grid.MutableColumn(1).visible = false;
  grid.AddRow({"12345", "x"});
  const std::string file = ::testing::TempDir() + "export_test.txt";
  plat::OPENFILENAME seen;
  auto old = plat::SetCommonDialogResponder([&](plat::CommonDialogRequest& r) {
    // Copied before the answer overwrites the name, so the proposed name can be checked
    // afterwards.
    seen = *r.file;
    r.file->file = file;
    return true;
  });
  EXPECT_TRUE(ExportTreeListToText(grid, true, "", "委托", "dxSumList"));
  // The responder is shared by the whole process and this one refers to locals, so it must be
  // replaced before the test ends.
  plat::SetCommonDialogResponder(old);
  EXPECT_EQ(seen.file, "委托 合计");
  ASSERT_EQ(seen.filters.size(), 1u);
  EXPECT_EQ(seen.filters[0].first + "|" + seen.filters[0].second, "文本文件(*.txt)|*.txt");
  // Binary mode keeps the line ends and the GBK bytes as written. Both lines are six bytes wide:
  // the caption takes four and the value five before padding. The invisible column is left out.
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, plat::Utf8ToGbk("单号  \r\n12345 \r\n"));
}

TEST(TreeListRows, RowsOfReadTheGridAsTheUserLeftIt) {
  plat::TreeList grid;
  grid.AddColumn("dxOrderNo", "定单号");
  grid.AddColumn("dxCommodity2", "合约2");
  for (const char* k : {"30", "20", "10"}) grid.Model().AddRow({k, std::string("m") + k});
  grid.SetMultiSelect(true);
  // The focused row is kept out of the selection, so the two cannot be mistaken for each other.
  grid.SetFocusedRow(1);
  grid.SelectRow(0);
  grid.SelectRow(2);
  const GridRows rows = RowsOf(grid);
  ASSERT_NE(rows.model, nullptr);
  EXPECT_EQ(rows.focused, 1);
  std::vector<int> selected = rows.selected;
  // Sorted because the order of the selected rows is not part of what is checked.
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<int>{0, 2}));
  EXPECT_EQ(rows.model->RowCount(), 3);
  EXPECT_EQ(rows.model->Cell(2, 0), "10");
  EXPECT_EQ(rows.model->Cell(0, 1), "m30");
  EXPECT_EQ(rows.model->Cell(3, 0), "");   // past the last row
  grid.Model().AddRow({"5", ""});
  EXPECT_EQ(rows.model->RowCount(), 4) << "the grid itself, not a copy";
}

}  // namespace
}  // namespace corvord
