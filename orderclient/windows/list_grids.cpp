/*
 * Finds or inserts rows by key in a list grid, hands its rows to the order work, and writes it out
 * as aligned text. The key search relies on a descending sort of the key column, which it sets up
 * itself and can undo afterwards. The export first builds all lines in memory, measured in GBK
 * bytes, and then writes them in that same encoding so the columns line up in the file.
 */
#include "orderclient/windows/list_grids.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "orderclient/share/dictionaries.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "platform/tree_list.h"

namespace corvord {

namespace {

// A Chinese character is two bytes in GBK and takes two cells in a fixed-width font, so the byte
// count is the width: "合约" is 4, though 6 bytes in UTF-8.
int PaddedWidth(std::string_view utf8) { return static_cast<int>(plat::Utf8ToGbk(utf8).size()); }

// The order work reads the grid's own model.
class TreeListCells final : public GridCells {
 public:
  explicit TreeListCells(const plat::TreeListModel& model) : model_(model) {}
  int RowCount() const override { return model_.RowCount(); }
  const std::string& Cell(int row, int column) const override { return model_.Cell(row, column); }

 private:
  const plat::TreeListModel& model_;
};

}  // namespace

// The adapter only refers to the grid's model, so the result must not outlive the grid; focus and
// selection are those at the time of the call.
GridRows RowsOf(const plat::TreeList& grid) {
  GridRows rows;
  rows.model = std::make_shared<TreeListCells>(grid.Model());
  rows.focused = grid.FocusedRow();
  rows.selected = grid.SelectedRows();
  return rows;
}

// Returns the row of the key, inserting one when none matches without regard to case. A new row
// has only its key cell set, and the caller can't tell it from a found one. A bad column returns
// before `BeginUpdate`, which keeps the update calls paired.
int FindTreeListNode(plat::TreeListModel& grid, int keyColumn, bool trim, bool keepSort, std::string_view key) {
  if (keyColumn < 0 || keyColumn >= grid.ColumnCount()) return -1;
  grid.BeginUpdate();
  const int sortedColumn = grid.SortedColumn();
  const plat::SortMark sortedMark = sortedColumn >= 0 ? grid.SortMarkOf(sortedColumn) : plat::SortMark::None;
  // Rows already in the key's descending order stay as they are: no sort per find.
  if (sortedColumn != keyColumn || sortedMark != plat::SortMark::Descending)
    grid.SortRows(keyColumn, plat::SortMark::Descending);
  // In descending order the last row holds the smallest key, so that one goes. Trimming before the
  // search keeps the index found below valid.
  if (trim && grid.RowCount() > 0 && ReachedListMaxCount(grid.RowCount())) grid.DeleteRow(grid.RowCount() - 1);
  int row = grid.LowerBound(keyColumn, key, plat::SortMark::Descending);
  if (row >= grid.RowCount() || plat::Utf8CompareNoCase(grid.Cell(row, keyColumn), key) != 0) {
    row = grid.InsertRow(row);
    grid.SetCell(row, keyColumn, std::string(key));
  }
  // Without `keepSort`, or when no column was sorted, the grid stays sorted by the key.
  if (keepSort && sortedColumn >= 0 && sortedColumn != keyColumn) {
    // Back to the user's order; the row moves with it.
    const std::string k(key);
    grid.SortRows(sortedColumn, sortedMark);
    row = grid.LowerBound(keyColumn, k, plat::SortMark::Descending);
    // The rows are no longer in key order here, so a scan has to find where the row went.
    for (int r = 0; r < grid.RowCount(); ++r)
      if (plat::Utf8CompareNoCase(grid.Cell(r, keyColumn), k) == 0) {
        row = r;
        break;
      }
  }
  grid.EndUpdate();
  return row;
}

std::vector<std::string> TreeListText(const plat::TreeListModel& grid, bool visibleOnly) {
  std::vector<int> columns;
  for (int c = 0; c < grid.ColumnCount(); ++c)
    if (!visibleOnly || grid.Column(c).visible) columns.push_back(c);
  std::vector<int> widths;
  // `widths` runs parallel to `columns`, and cells are measured by the dictionary text that is
  // printed, not by the stored code.
  for (int c : columns) {
    int w = PaddedWidth(grid.Column(c).caption);
    for (int r = 0; r < grid.RowCount(); ++r)
      w = std::max(w, PaddedWidth(GetDictText(grid.Column(c).name, grid.Cell(r, c))));
    widths.push_back(w);
  }
  // The extra 1 keeps a space between columns even after the widest text: width 6 with "买入" (4)
  // adds 3 spaces.
  auto pad = [](std::string& line, const std::string& text, int width) {
    line += text;
    line.append(static_cast<std::size_t>(std::max(0, width + 1 - PaddedWidth(text))), ' ');
  };
  std::vector<std::string> lines;
  std::string header;
  for (std::size_t i = 0; i < columns.size(); ++i) pad(header, grid.Column(columns[i]).caption, widths[i]);
  lines.push_back(header);
  for (int r = 0; r < grid.RowCount(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i)
      pad(line, GetDictText(grid.Column(columns[i]).name, grid.Cell(r, columns[i])), widths[i]);
    lines.push_back(line);
  }
  return lines;
}

std::string ExportFileName(const std::string& formCaption, const std::string& gridName) {
  // The first match decides, so a name holding both "Sum" and "Self" gets the suffix for "Sum".
  if (gridName.find("Sum") != std::string::npos) return formCaption + " 合计";
  if (gridName.find("Sub") != std::string::npos) return formCaption + " 小计";
  if (gridName.find("Self") != std::string::npos) return formCaption + " 自成交";
  return formCaption;
}

bool ExportTreeListToText(const plat::TreeListModel& grid, bool visibleOnly, const std::string& name,
                          const std::string& formCaption, const std::string& gridName) {
  plat::OPENFILENAME ofn;
  ofn.defExt = "txt";
  ofn.filters = {{"文本文件(*.txt)", "*.txt"}};
  ofn.nFilterIndex = 0;
  ofn.flags = plat::OFN_OVERWRITEPROMPT;
  ofn.file = name.empty() ? ExportFileName(formCaption, gridName) : name;
  if (!plat::GetSaveFileName(ofn) || ofn.file.empty()) return false;
  // Binary mode keeps the CR LF written below as it is; text mode on Windows would add a second
  // CR.
  std::ofstream out(ofn.file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // Saved as the program's other text files are: GBK lines.
  for (const std::string& line : TreeListText(grid, visibleOnly)) out << plat::Utf8ToGbk(line) << "\r\n";
  // Output is buffered, so a full disk may show only at the flush; true means the stream took
  // every line.
  return static_cast<bool>(out.flush());
}

}  // namespace corvord
