#include "analysis/shell/row_list.h"

#include <new>
#include <unordered_map>

#include "analysis/core/mem_alloc.h"

namespace zenterm {

namespace {

struct Lists {
  std::unordered_map<std::uint32_t, RowList*> byHandle;
  std::uint32_t nextHandle = 1;
};

Lists& Registry() {
  static Lists lists;
  return lists;
}

}  // namespace

RowList* NewRowList(int count) {
  if (count < 0) return nullptr;
  void* block = MemAlloc(sizeof(RowList) + sizeof(STKPTR) * static_cast<std::size_t>(count));
  if (!block) return nullptr;
  auto* list = static_cast<RowList*>(block);
  list->items = reinterpret_cast<STKPTR*>(list + 1);
  for (int i = 0; i < count; ++i) new (&list->items[i]) STKPTR();
  list->count = static_cast<std::uint32_t>(count);
  list->refCount = 0;
  Lists& lists = Registry();
  list->handle = lists.nextHandle++;
  if (lists.nextHandle == 0) lists.nextHandle = 1;
  lists.byHandle[list->handle] = list;
  return list;
}

RowList* RowListOf(std::uint32_t handle) {
  if (handle == 0) return nullptr;
  auto& map = Registry().byHandle;
  auto it = map.find(handle);
  return it == map.end() ? nullptr : it->second;
}

void AddRowListRef(RowList* list) {
  if (list) ++list->refCount;
}

void ReleaseRowList(RowList* list) {
  if (!list) return;
  if (list->refCount > 0) --list->refCount;
  if (list->refCount >= 1) return;
  Registry().byHandle.erase(list->handle);
  MemFree(list);
}

int LiveRowLists() { return static_cast<int>(Registry().byHandle.size()); }

}  // namespace zenterm
