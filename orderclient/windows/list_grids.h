// The list windows' grid helpers: the rows an order-work action takes from a grid, finding or
// inserting the row of a key, and the grid as fixed-width text through the save dialog.
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orderclient/engine/order_work.h"

namespace plat {
class TreeListModel;
class TreeList;
}  // namespace plat

namespace corvord {

// The rows of a grid as the user left them; the cells are read from the grid while it lives.
GridRows RowsOf(const plat::TreeList& grid);

// The row of the key, inserted (key column set) where the descending order puts it when absent.
int FindTreeListNode(plat::TreeListModel& grid, int keyColumn, bool trim, bool keepSort, std::string_view key);
// The grid as text lines (captions, then one line per row), columns left-aligned.
std::vector<std::string> TreeListText(const plat::TreeListModel& grid, bool visibleOnly);
// The file name an export proposes: the form's caption, with " 合计", " 小计" or " 自成交" for a
// grid whose name holds "Sum", "Sub" or "Self".
std::string ExportFileName(const std::string& formCaption, const std::string& gridName);
// Asks for a file through the save dialog and writes TreeListText there; false when cancelled
// or not written. formCaption names the file when no name is given.
bool ExportTreeListToText(const plat::TreeListModel& grid, bool visibleOnly, const std::string& name,
                          const std::string& formCaption, const std::string& gridName);

}  // namespace corvord
