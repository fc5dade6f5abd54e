// The indicator choices of the K-line view that need no view: stepping through the library's
// sub-chart indicators, the captions of the library's menu items and the name a caption stands
// for, and what a change of the pane count removes. GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenterm {

class CZkIndexManager;

// One library indicator in the library's order: its name (GBK) and chart kind.
struct LibraryIndexRef {
  std::string name;
  std::uint32_t chartKind = 0;
};
// Every indicator of the library, group by group.
std::vector<LibraryIndexRef> LibraryIndexList(const CZkIndexManager& library);

// The sub-chart indicator (kinds 0 and 3) before the reference; the library's last one when the
// reference is the first or not there. Empty when the library has none.
std::string PrevSubIndexName(const std::vector<LibraryIndexRef>& library, std::string_view reference);
// The first one after the reference with another name; from the start when the reference is the
// last; empty when the reference is not in the library.
std::string NextSubIndexName(const std::vector<LibraryIndexRef>& library, std::string_view reference);

// An indicator item's caption (GBK): the name padded with blanks to 16 characters and the
// description, cut to 111 bytes without splitting a character.
std::string IndexMenuCaption(std::string_view name, std::string_view description);
// The name an item's caption (GBK) stands for: its first 15 bytes, blanks trimmed.
std::string IndexNameOfCaption(std::string_view caption);

// A change of the pane count from oldCount to newCount (both 1..6): the panes that go and the
// selected pane after it.
struct PaneCountChange {
  std::vector<int> removed;
  std::vector<int> added;
  int selected = 0;
};
PaneCountChange ChangePaneCount(int oldCount, int newCount, int selected);

}  // namespace zenterm
