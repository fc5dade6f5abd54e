/*
 * Allocates, finds and frees the counted instrument lists: New enters one in the table under a
 * fresh handle, Of looks it up, and the last release takes it out and frees it.
 */
#include "analysis/shell/row_list.h"

#include <new>

#include "analysis/core/mem_alloc.h"

namespace zenterm {

RowLists::~RowLists() {
  // Clears the back pointer so that a later release does not reach into the destroyed table.
  for (auto& [handle, list] : byHandle_) list->table = nullptr;
}

RowList* RowLists::New(int count) {
  if (count < 0) return nullptr;
  void* block = MemAlloc(sizeof(RowList) + sizeof(STKPTR) * static_cast<std::size_t>(count));
  if (!block) return nullptr;
  auto* list = static_cast<RowList*>(block);
  list->items = reinterpret_cast<STKPTR*>(list + 1);
  for (int i = 0; i < count; ++i) new (&list->items[i]) STKPTR();
  list->count = static_cast<std::uint32_t>(count);
  list->refCount = 0;
  list->table = this;
  list->handle = nextHandle_++;
  // Zero names no list in Of, so the counter skips it when it wraps.
  if (nextHandle_ == 0) nextHandle_ = 1;
  byHandle_[list->handle] = list;
  return list;
}

RowList* RowLists::Of(std::uint32_t handle) const {
  if (handle == 0) return nullptr;
  auto it = byHandle_.find(handle);
  return it == byHandle_.end() ? nullptr : it->second;
}

void AddRowListRef(RowList* list) {
  if (list) ++list->refCount;
}

void ReleaseRowList(RowList* list) {
  if (!list) return;
  if (list->refCount > 0) --list->refCount;
  if (list->refCount >= 1) return;
  if (list->table) list->table->byHandle_.erase(list->handle);
  MemFree(list);
}

}  // namespace zenterm
