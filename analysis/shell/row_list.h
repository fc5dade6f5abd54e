// RowList: the reference-counted list of instruments a chart or F10 view steps through with its
// neighbour keys. One allocation: the header, then count instruments. Built with no reference;
// whoever hands it to a view (the page building the view, or the opener of a reused pane) adds
// the view's one reference, which the view releases when it closes; the list is freed once no
// reference is left.
//
// Records carry a list by its handle (a u32 the shell's table never reuses), so a stale or stored
// value resolves to nothing instead of a dangling pointer. GUI thread only.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "analysis/core/market_records.h"

namespace zenterm {

class RowLists;

struct RowList {
  STKPTR* items;            // follow the header
  std::uint32_t count;
  std::uint32_t refCount;
  std::uint32_t handle;
  RowLists* table;          // the table it is known in; null once that table is gone
};

// The shell's lists by handle.
class RowLists {
 public:
  RowLists() = default;
  RowLists(const RowLists&) = delete;
  RowLists& operator=(const RowLists&) = delete;
  // Lists still referenced outlive the table and are freed with their last reference.
  ~RowLists();

  // A list of count instruments (all empty references) with no reference; null when no memory.
  RowList* New(int count);
  // The list with that handle; null for 0, a freed list or a value that never named one.
  RowList* Of(std::uint32_t handle) const;
  // Lists alive now (tests).
  int Live() const { return static_cast<int>(byHandle_.size()); }

 private:
  friend void ReleaseRowList(RowList* list);
  std::unordered_map<std::uint32_t, RowList*> byHandle_;
  std::uint32_t nextHandle_ = 1;
};

void AddRowListRef(RowList* list);
// Drops one reference; the list is freed when fewer than one remain.
void ReleaseRowList(RowList* list);

}  // namespace zenterm
