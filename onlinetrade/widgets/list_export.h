// Export of a query list to a CSV file in the user's documents folder, named after the list and
// today's date; the user is told the outcome in a box.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace deltrex {

class TCustomNewList;

// The user's documents folder (ending in '/'), the home folder when the desktop names none.
std::string DocumentsFolder();

// The file's name for a list's component name ("委托查询20261218.csv"); empty for a list that
// has none.
std::string ExportFileName(std::string_view listName, int yyyymmdd);

// Writes the list (captions, then one line per row, every value followed by ','; GBK) into
// `folder` and shows the outcome through `showBox` (text UTF-8, information or error).
// Returns the path written, empty when nothing was.
std::string ExportListToCsv(const TCustomNewList& list, std::string_view listName, std::string_view folder,
                            int yyyymmdd, const std::function<void(std::string_view text, bool error)>& showBox);

// --- export to a path the user chose ---
// The same file at `path` (the caller asked the user for it); the empty list is refused first.
std::string ExportListToCsvPath(const TCustomNewList& list, std::string_view path,
                                const std::function<void(std::string_view text, bool error)>& showBox);

}  // namespace deltrex
