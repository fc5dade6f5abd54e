// What the main window's kit does to the list windows' grids without a server: dictionary
// columns read as their texts, and the export's text.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QStyledItemDelegate>

#include "orderclient/shell/main_parts.h"
#include "platform/text.h"
#include "platform/tree_list.h"

namespace corvord {
namespace {

void Fill(plat::TreeList& grid) {
  grid.AddColumn("dxCommodity", "合约");
  grid.AddColumn("dxDirect", "买卖");
  grid.AddColumn("dxOrderStatus", "委托状态");
  grid.Model().AddRow({"cu2702", "1", "10"});
}

TEST(MainParts, DictionaryColumnsShowTheirTexts) {
  plat::TreeList grid;
  Fill(grid);
  SetDictColumns(grid);
  EXPECT_EQ(grid.itemDelegateForColumn(0), nullptr);
  for (int c : {1, 2}) {
    auto* d = dynamic_cast<QStyledItemDelegate*>(grid.itemDelegateForColumn(c));
    ASSERT_NE(d, nullptr) << c;
    const QString shown = d->displayText(QString::fromStdString(grid.Cell(0, c)), QLocale());
    EXPECT_EQ(shown.toStdString(), c == 1 ? "买　" : "部分成交");
  }
}

TEST(MainParts, ExportTextFollowsTheUsersColumns) {
  plat::TreeList grid;
  Fill(grid);
  grid.MoveColumn(2, 0);
  grid.SetColumnVisible(1, false);
  EXPECT_EQ(plat::GbkToUtf8(GridText(grid, true)), "委托状态\t合约\r\n部分成交\tcu2702\r\n");
  EXPECT_EQ(plat::GbkToUtf8(GridText(grid, false)), "委托状态\t合约\t买卖\r\n部分成交\tcu2702\t买　\r\n");
}

}  // namespace
}  // namespace corvord
