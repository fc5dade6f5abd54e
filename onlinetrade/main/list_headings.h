// The column headings of the main window's lists, one per field of the list's row layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deltrex {

// The heading of each field of the list, in row order (UTF-8). A field with an empty heading
// stays in the row but its column is never shown; fields past the end are hidden too.
std::vector<std::string> ListHeadings(std::string_view list);

}  // namespace deltrex
