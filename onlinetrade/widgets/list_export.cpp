/*
 * Writes a query list as GBK comma-separated text, either under a name built from the list's
 * component name and a date, or at a path the caller gives. ExportListToCsv settles folder and
 * name, then leaves the rest to ExportListToCsvPath, which builds the whole text in memory before
 * one write. Whichever way an export ends, the user sees one box.
 */
#include "onlinetrade/widgets/list_export.h"

#include <QDir>
#include <QStandardPaths>

#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/files.h"
#include "platform/text.h"

namespace deltrex {

std::string DocumentsFolder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  std::string out = dir.toStdString();
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

std::string ExportFileName(std::string_view listName, int yyyymmdd) {
  const char* stem = nullptr;
  if (listName == "dxTreeListQueryEntrust") stem = "委托查询";
  else if (listName == "dxTreeListQueryBusin") stem = "成交查询";
  else if (listName == "lstCombinehold" || listName == "dxTreeListHoldsInfo") stem = "持仓查询";
  if (!stem) return {};
  return std::string(stem) + std::to_string(yyyymmdd) + ".csv";
}

std::string ExportListToCsv(const TCustomNewList& list, std::string_view listName, std::string_view folder,
                            int yyyymmdd, const std::function<void(std::string_view, bool)>& showBox) {
  std::string name = ExportFileName(listName, yyyymmdd);
  // Tested before the name, so an empty list with an unknown component name reports missing data
  // and not a failed export.
  if (list.Lines().empty()) {
    showBox("没有数据可以导出！", false);
    return {};
  }
  if (name.empty()) {
    showBox("数据导出失败！", true);
    return {};
  }
  std::string path = std::string(folder);
  // An empty folder gets no slash, which leaves a bare file name relative to the working
  // directory.
  if (!path.empty() && path.back() != '/') path += '/';
  return ExportListToCsvPath(list, path + name, showBox);
}

// --- export to a path the user chose ---
std::string ExportListToCsvPath(const TCustomNewList& list, std::string_view chosen,
                                const std::function<void(std::string_view, bool)>& showBox) {
  if (list.Lines().empty()) {
    showBox("没有数据可以导出！", false);
    return {};
  }
  std::string path(chosen);
  std::string text;
  for (int c = 0; c < list.ColumnCount(); ++c) text += plat::Utf8ToGbk(list.Column(c).caption) + ",";
  text += "\r\n";
  for (const std::string& row : list.Lines()) {
    // Tags count from 1 and fields from 0: a column with tag 3 takes field 2. Values are written
    // without quotes, so a comma left in one would start a new cell.
    for (int c = 0; c < list.ColumnCount(); ++c) text += RemoveCommas(GetField(row, list.Column(c).tag - 1, list.MaskChar)) + ",";
    text += "\r\n";
  }
  if (path.empty() || !plat::WriteFileAtomic(path, text)) {
    showBox("数据导出失败！", true);
    return {};
  }
  showBox("数据导出成功！" + path, false);
  return path;
}

}  // namespace deltrex
