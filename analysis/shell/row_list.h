// RowList: the reference-counted list of instruments a chart or F10 view steps through with its
// neighbour keys. One allocation: the header, then count instruments. Built with no reference;
// whoever hands it to a view (the page building the view, or the opener of a reused pane) adds
// the view's one reference, which the view releases when it closes; the list is freed once no
// reference is left.
//
// Records carry a list by its handle (a u32 that is never reused), so a stale or stored value
// resolves to nothing instead of a dangling pointer. GUI thread only.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"

namespace zenterm {

struct RowList {
  STKPTR* items;            // follow the header
  std::uint32_t count;
  std::uint32_t refCount;
  std::uint32_t handle;
};

// A list of count instruments (all empty references) with no reference; null when no memory.
RowList* NewRowList(int count);
// The list with that handle; null for 0, a freed list or a value that never named one.
RowList* RowListOf(std::uint32_t handle);
void AddRowListRef(RowList* list);
// Drops one reference; the list is freed when fewer than one remain.
void ReleaseRowList(RowList* list);
// Lists alive now (tests).
int LiveRowLists();

}  // namespace zenterm
