// The handle table: every GDI object and device context lives in a slot, reached only through a
// handle that names the slot and its generation.
#include <limits>
#include <vector>

#include "platform/gdi_internal.h"

namespace plat::gdi {
namespace {

static_assert(sizeof(std::uintptr_t) == 8, "handles carry a 32-bit generation above the slot");

constexpr int kKindShift = 24;
constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kKindShift) - 1;
constexpr int kGenerationShift = 32;

struct Slot {
  std::unique_ptr<GdiItem> item;
  std::uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> entries;
  std::vector<std::uint32_t> free;   // reused last-freed first
  std::size_t live = 0;
};

// Never destroyed: objects held by static caches may be freed during exit.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

std::uintptr_t Encode(std::uint32_t slot, GdiKind kind, std::uint32_t generation) {
  return (static_cast<std::uintptr_t>(generation) << kGenerationShift) |
         (static_cast<std::uintptr_t>(kind) << kKindShift) | slot;
}

}  // namespace

std::uintptr_t Insert(std::unique_ptr<GdiItem> item) {
  Table& t = TheTable();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    if (t.entries.size() > kSlotMask) return 0;
    index = static_cast<std::uint32_t>(t.entries.size());
    t.entries.emplace_back();
  }
  Slot& slot = t.entries[index];
  item->handle = Encode(index, item->gdiKind, slot.generation);
  std::uintptr_t handle = item->handle;
  slot.item = std::move(item);
  ++t.live;
  return handle;
}

GdiItem* Find(std::uintptr_t handle) {
  Table& t = TheTable();
  std::uintptr_t index = handle & kSlotMask;
  if (handle == 0 || index >= t.entries.size()) return nullptr;
  const Slot& slot = t.entries[index];
  if (!slot.item || slot.item->handle != handle) return nullptr;
  return slot.item.get();
}

GdiItem* Find(std::uintptr_t handle, GdiKind kind) {
  GdiItem* item = Find(handle);
  return item && item->gdiKind == kind ? item : nullptr;
}

GdiKind KindOf(std::uintptr_t handle) { return static_cast<GdiKind>((handle >> kKindShift) & 0xFF); }

void Erase(GdiItem* item) {
  Table& t = TheTable();
  std::uintptr_t index = item->handle & kSlotMask;
  if (index >= t.entries.size() || t.entries[index].item.get() != item) return;
  Slot& slot = t.entries[index];
  // Out of the table before it goes: its destructor may free other items.
  std::unique_ptr<GdiItem> gone = std::move(slot.item);
  --t.live;
  // A slot whose generation would wrap is retired rather than let an old handle come back.
  if (++slot.generation != std::numeric_limits<std::uint32_t>::max())
    t.free.push_back(static_cast<std::uint32_t>(index));
  gone.reset();
}

std::size_t LiveCount() {
  std::size_t stock = 0;
  for (const Slot& slot : TheTable().entries)
    if (slot.item && slot.item->gdiKind != GdiKind::Dc && static_cast<const GdiObj&>(*slot.item).stock) ++stock;
  return TheTable().live - stock;
}

}  // namespace plat::gdi
