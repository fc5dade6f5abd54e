// The quote list's strip of block tabs: the blocks behind the tabs, kept in the pane record as
// they change, opening, closing and browsing them. Loading a tab stays with the list: the strip's
// change tells it, and the quiet moves here never do. GUI thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace zenterm {

class ShellContext;
class TBlockGroup;
class TTabSet;
struct BlockGroupEntry;
struct VIEW_ATTR_12;

inline constexpr int kMaxReportTabs = 64;

// The block of an id while it is in use, else null.
BlockGroupEntry* FindBlock(TBlockGroup* blocks, int id);
// The pane record's tab list: the first blocks of the tabs, as many as it has room for.
void StoreTabIds(VIEW_ATTR_12& attributes, const std::uint16_t* blocks, int count);

// What the part reads and changes of its list directly.
struct ReportTabState {
  TTabSet& strip;
  std::uint16_t (&blocks)[kMaxReportTabs];
  int& count;
  const int& loaded;
  VIEW_ATTR_12& attributes;
  const ShellContext& shell;   // the block table
};

class ReportTabs {
 public:
  explicit ReportTabs(ReportTabState state) : s_(state) {}

  // A tab appended for the block, titled by its name (empty when it does not exist).
  void Add(int block);
  // A tab appended with a caption; nothing when the strip is full.
  void Append(int block, std::string_view captionUtf8);
  void Remove(int tab);
  // The loaded tab closed and its left neighbour (or the new first tab) loaded.
  void CloseLoaded();
  // The tab of the block, -1 when none.
  int Find(int block) const;
  // Only the block's tab left, selected quietly.
  void ResetTo(int block);
  // The strip on a tab without telling the list.
  void SelectQuietly(int tab);
  // Left and Right: the strip shows a neighbour without loading it.
  void Browse(bool left);
  // The strip back on the loaded tab after browsing.
  void EndBrowsing();
  // The tab the list shows, -1 before the first.
  int Loaded() const { return s_.loaded; }
  // The strip shows another tab than the loaded one.
  bool Browsing() const;

 private:
  ReportTabState s_;
};

}  // namespace zenterm
