/*
 * Exports a small grid to a CSV file in a temporary folder and checks the returned path, the
 * reported message and the exact bytes. The list's name selects the title in the file name, and an
 * empty path means nothing was written.
 */
#include "onlinetrade/widgets/list_export.h"

#include <gtest/gtest.h>

#include "onlinetrade/widgets/new_list.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

TEST(ExportListToCsv, WritesCaptionsAndRowsWithoutCommas) {
  plat::testing::TempDir dir;
  TNewList list;
  // The tags cross over: the first column shows field 2 and the second field 1, so the file must
  // follow the columns and not the row text.
  list.AddColumn("dxCode", "合约", 2);
  list.AddColumn("dxPrice", "价格", 1);
  std::vector<std::pair<std::string, bool>> boxes;
  auto box = [&](std::string_view t, bool e) { boxes.emplace_back(std::string(t), e); };

  EXPECT_EQ(ExportListToCsv(list, "dxTreeListQueryBusin", dir.path(), 20261218, box), "");
  EXPECT_EQ(boxes.back().first, "没有数据可以导出！");

  list.AddLine("1,234.5|cu2701|");
  std::string path = ExportListToCsv(list, "dxTreeListQueryBusin", dir.path(), 20261218, box);
  EXPECT_EQ(path, dir.path() + "成交查询20261218.csv");
  EXPECT_EQ(boxes.back().first, "数据导出成功！" + path);
  // "1,234.5" loses its comma, which would otherwise split the value into two cells.
  EXPECT_EQ(plat::ReadFileBytes(path), plat::Utf8ToGbk("合约,价格,\r\ncu2701,1234.5,\r\n"));

  // The list still has its row, so the refusal comes from the name alone.
  EXPECT_EQ(ExportListToCsv(list, "dxTreeListOther", dir.path(), 20261218, box), "");
  EXPECT_EQ(boxes.back(), (std::pair<std::string, bool>{"数据导出失败！", true}));
  EXPECT_EQ(ExportFileName("lstCombinehold", 20260101), "持仓查询20260101.csv");
}

}  // namespace
}  // namespace deltrex
