/*
 * Keeps three things in step: the strip's captions, the list's block ids and the tab ids in the
 * pane record. All are reached by reference through ReportTabState, and each change of the ids is
 * stored in the record at once. The strip's change event is what tells the list to load a tab, so
 * it is unhooked around the moves that must stay silent; CloseLoaded leaves it on for its last
 * step so that the neighbour is loaded. The loaded index is read-only here and stays the list's to
 * update.
 */
#include "analysis/quotes/report_tabs.h"

#include <algorithm>

#include "analysis/controls/tab_set.h"
#include "analysis/core/blocks.h"
#include "analysis/quotes/report.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_attr.h"

namespace zenterm {

BlockGroupEntry* FindBlock(TBlockGroup* blocks, int id) {
  BlockGroupEntry* b = blocks ? blocks->FindGroup(id) : nullptr;
  return b && b->inUse ? b : nullptr;
}

void StoreTabIds(VIEW_ATTR_12& attributes, const std::uint16_t* blocks, int count) {
  constexpr int room = static_cast<int>(sizeof(VIEW_ATTR_12::tabIds) / sizeof(VIEW_ATTR_12::tabIds[0]));
  // Tabs beyond the record's room stay open but are not stored.
  const int n = std::min(count, room);
  attributes.tabCount = static_cast<std::uint32_t>(n);
  std::copy(blocks, blocks + n, attributes.tabIds);
}

void ReportTabs::Add(int block) {
  BlockGroupEntry* b = FindBlock(s_.shell.blockTable, block);
  Append(block, b ? BlockTabTitle(b->NameUtf8()) : std::string());
}

void ReportTabs::Append(int block, std::string_view captionUtf8) {
  if (s_.count >= kMaxReportTabs) return;
  s_.blocks[s_.count++] = static_cast<std::uint16_t>(block);
  s_.strip.Add(captionUtf8);
  StoreTabIds(s_.attributes, s_.blocks, s_.count);
}

void ReportTabs::Remove(int tab) {
  if (tab < 0 || tab >= s_.count) return;
  std::copy(s_.blocks + tab + 1, s_.blocks + s_.count, s_.blocks + tab);
  --s_.count;
  StoreTabIds(s_.attributes, s_.blocks, s_.count);
  const TNotifyEvent change = s_.strip.OnChange;
  s_.strip.OnChange = nullptr;
  s_.strip.Delete(tab);
  s_.strip.OnChange = change;
}

void ReportTabs::CloseLoaded() {
  // The only remaining tab cannot be closed.
  if (s_.count < 2 || s_.loaded < 0 || s_.loaded >= s_.count) return;
  const int tab = s_.loaded;
  Remove(tab);
  // The strip goes to -1 first so that the selection below is a change even when the index is the
  // same, as when tab 0 closes and the next tab becomes 0.
  SelectQuietly(-1);
  // The tab that followed the first one, or the one on the closed tab's left, is loaded.
  s_.strip.SetTabIndex(tab == 0 ? 0 : tab - 1);
}

int ReportTabs::Find(int block) const {
  const int tab = static_cast<int>(std::find(s_.blocks, s_.blocks + s_.count, block) - s_.blocks);
  return tab < s_.count ? tab : -1;
}

void ReportTabs::ResetTo(int block) {
  s_.blocks[0] = static_cast<std::uint16_t>(block);
  s_.count = 1;
  StoreTabIds(s_.attributes, s_.blocks, s_.count);
  BlockGroupEntry* shown = FindBlock(s_.shell.blockTable, block);
  const TNotifyEvent change = s_.strip.OnChange;
  s_.strip.OnChange = nullptr;
  s_.strip.Clear();
  s_.strip.Add(shown ? BlockTabTitle(shown->NameUtf8()) : std::string());
  s_.strip.SetTabIndex(0);
  s_.strip.OnChange = change;
}

void ReportTabs::SelectQuietly(int tab) {
  const TNotifyEvent change = s_.strip.OnChange;
  s_.strip.OnChange = nullptr;
  s_.strip.SetTabIndex(tab);
  s_.strip.OnChange = change;
}

void ReportTabs::Browse(bool left) {
  const int shown = s_.strip.TabIndex();
  // Stops at either end; on an empty strip a move right gives -1 and is skipped.
  const int next = left ? std::max(0, shown - 1) : std::min(s_.count - 1, shown + 1);
  if (next >= 0) SelectQuietly(next);
  s_.strip.SetSelectedColor(s_.strip.TabIndex() == s_.loaded ? clBtnFace : clTeal);
}

bool ReportTabs::Browsing() const { return s_.loaded >= 0 && s_.strip.TabIndex() != s_.loaded; }

void ReportTabs::EndBrowsing() {
  if (!Browsing()) return;
  SelectQuietly(s_.loaded);
  s_.strip.SetSelectedColor(clBtnFace);
}

}  // namespace zenterm
