/*
 * Works on a flat list of library indicators and on plain pane numbers, so it changes neither
 * library nor view. LibraryIndexList builds the list in library order, and the two stepping
 * functions walk it, ignoring case and passing over main and overlay kinds. An empty result means
 * there is nothing to step to.
 */
#include "analysis/charts/kline_indexes.h"

#include <algorithm>

#include "analysis/formula/index_manager.h"
#include "platform/text.h"

namespace zenterm {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsSubKind(const LibraryIndexRef& r) { return r.chartKind != 1 && r.chartKind != 2; }

}  // namespace

std::vector<LibraryIndexRef> LibraryIndexList(const CZkIndexManager& library) {
  std::vector<LibraryIndexRef> list;
  for (const CZkIndexGroup* g = library.Groups(); g; g = g->Next.get()) {
    for (const CZkIndex* index = g->Indexes.get(); index; index = index->Next.get()) {
      list.push_back({plat::FieldToString(index->Name, sizeof index->Name), index->ChartKind()});
    }
  }
  return list;
}

// Remembers the last sub-chart entry passed until the reference turns up. With MACD, KDJ and RSI,
// KDJ gives MACD, while MACD has nothing before it and wraps to RSI.
std::string PrevSubIndexName(const std::vector<LibraryIndexRef>& library, std::string_view reference) {
  const LibraryIndexRef* before = nullptr;
  for (const LibraryIndexRef& r : library) {
    if (!IsSubKind(r)) continue;
    if (SameName(r.name, reference)) {
      if (before) return before->name;
      break;
    }
    before = &r;
  }
  for (auto it = library.rbegin(); it != library.rend(); ++it) {
    if (IsSubKind(*it)) return it->name;
  }
  return {};
}

std::string NextSubIndexName(const std::vector<LibraryIndexRef>& library, std::string_view reference) {
  auto found = std::find_if(library.begin(), library.end(),
                            [&](const LibraryIndexRef& r) { return IsSubKind(r) && SameName(r.name, reference); });
  if (found == library.end()) return {};
  // Entries with the reference's own name are skipped, so a name listed in two groups cannot stop
  // the stepping.
  auto differs = [&](const LibraryIndexRef& r) { return IsSubKind(r) && !SameName(r.name, reference); };
  if (auto next = std::find_if(found + 1, library.end(), differs); next != library.end()) return next->name;
  // This search ends at found, so found, not end(), means that nothing matched.
  if (auto first = std::find_if(library.begin(), found, differs); first != found) return first->name;
  return {};
}

std::string IndexMenuCaption(std::string_view name, std::string_view description) {
  std::string caption(name);
  // Padding to 16 keeps a name of up to 15 bytes apart from the description, which lets
  // IndexNameOfCaption recover it from the first 15 bytes.
  if (caption.size() < 16) caption.append(16 - caption.size(), ' ');
  caption += description;
  return plat::GbkTruncate(caption, 111);
}

std::string IndexNameOfCaption(std::string_view caption) {
  return std::string(plat::Trim(caption.substr(0, plat::GbkPrefixLength(caption, 15)), " "));
}

PaneCountChange ChangePaneCount(int oldCount, int newCount, int selected) {
  PaneCountChange change;
  for (int p = newCount; p < oldCount; ++p) change.removed.push_back(p);
  for (int p = oldCount; p < newCount; ++p) change.added.push_back(p);
  change.selected = selected;
  // Pane 0 gives way to the last pane once there are several, and a selection that no longer
  // exists moves there too: from 5 panes to 2, selected 4 becomes 1.
  if ((selected == 0 && newCount > 1) || selected >= newCount) change.selected = newCount - 1;
  return change;
}

}  // namespace zenterm
