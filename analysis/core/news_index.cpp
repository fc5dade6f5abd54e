/*
 * Keeps news headlines in one array sorted by ascending id, so that walking it backwards meets the
 * newest first. Load fills the array from the index file, Put inserts or replaces entries, and
 * Save writes the array back when it is marked dirty, at the latest from the destructor. Load has
 * to run before Put, which refuses entries while there is no buffer.
 */
#include "analysis/core/news_index.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/core/file_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/name_rules.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Six bytes without a terminating zero; the entries follow directly at offset 6.
constexpr char kMagic[6] = {'z', 'k', 'n', 'i', '0', '1'};
constexpr std::uint32_t kGrowth = 1000;

bool OfType(const NewsEntry& e, std::uint32_t type) { return type == 0 || e.Type() == type; }

}  // namespace

std::string TNewsIndex::IndexPath() { return DataRoot() + "data\\info\\news.ntl"; }

std::string TNewsIndex::TextPath(std::uint32_t id) {
  // Ten digits, the longest 32-bit id, plus ".txt" and the zero take 15 bytes. Id 123 gives
  // "00000123.txt".
  char name[16];
  std::snprintf(name, sizeof name, "%08u.txt", id);
  return DataRoot() + "data\\info\\" + name;
}

TNewsIndex::~TNewsIndex() {
  Save();
  MemFree(entries);
}

// Replaces the buffer by one of n entries holding the current ones.
bool TNewsIndex::Allocate(std::uint32_t n) {
  // The old buffer is released after the copy, so a failure leaves the index untouched. The new
  // size must not be below count.
  auto* fresh = static_cast<NewsEntry*>(MemAlloc(static_cast<std::size_t>(n) * sizeof(NewsEntry)));
  if (!fresh) return false;
  if (entries) std::memcpy(fresh, entries, static_cast<std::size_t>(count) * sizeof(NewsEntry));
  MemFree(entries);
  entries = fresh;
  capacity = n;
  return true;
}

void TNewsIndex::Load() {
  dirty = false;
  MakeDirs((DataRoot() + "data\\info").c_str());
  int h = FileOpen(IndexPath().c_str(), "rb");
  if (h > 0) {
    char magic[sizeof kMagic] = {};
    std::int64_t size = FileGetSize(h);
    if (FileRead(h, magic, sizeof magic, 1) == sizeof magic && std::memcmp(magic, kMagic, sizeof magic) == 0) {
      std::int64_t n = (size - static_cast<std::int64_t>(sizeof kMagic)) / static_cast<std::int64_t>(sizeof(NewsEntry));
      std::uint32_t take = static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 0, kMaxNewsFileEntries));
      // Emptied first so that Allocate does not copy old entries into the new buffer.
      count = 0;
      if (entries && capacity >= take) {
        // the buffer that is there will do
      } else if (!Allocate(take + kGrowth)) {
        take = 0;
      }
      if (take > 0) {
        // Skips the oldest entries when the file holds too many: with 5200 entries, reading starts
        // after the first 200, at byte 6 + 200 * 92 = 18406.
        FileSeek(h, static_cast<std::int64_t>(sizeof kMagic) + (n - take) * static_cast<std::int64_t>(sizeof(NewsEntry)),
                 FILE_BEGIN);
        count = static_cast<std::uint32_t>(FileRead(h, entries, sizeof(NewsEntry), take) / sizeof(NewsEntry));
      }
    }
    FileClose(h);
  }
  // Without a usable file there is still an empty buffer, so that Put can work.
  if (!entries && !Allocate(kGrowth)) capacity = 0;
}

bool TNewsIndex::Save() {
  if (!dirty || !entries) return false;
  std::uint32_t n = std::min(count, kMaxNewsFileEntries);
  std::string bytes(kMagic, sizeof kMagic);
  bytes.append(reinterpret_cast<const char*>(entries + (count - n)), static_cast<std::size_t>(n) * sizeof(NewsEntry));
  if (!plat::WriteFileAtomic(IndexPath(), bytes)) return false;
  dirty = false;
  return true;
}

// True means that entries may have moved, so pointers into the array are stale; false means that
// there was room already or there is no buffer.
bool TNewsIndex::Reserve(std::uint32_t n) {
  if (!entries || static_cast<std::uint64_t>(count) + n <= capacity) return false;
  // The spare entries save a reallocation per insert: a full buffer of 1000 grows to 2001 for one
  // more.
  if (Allocate(count + n + kGrowth)) return true;
  // No memory: the oldest entries make room.
  std::uint32_t drop = std::min(n, count);
  std::memmove(entries, entries + drop, static_cast<std::size_t>(count - drop) * sizeof(NewsEntry));
  count -= drop;
  return true;
}

bool TNewsIndex::Put(const NewsEntry& entry, bool markDirty) {
  if (!entries) return false;
  Reserve(1);
  // Reserve may have had nothing to drop, so the room is checked again.
  if (count >= capacity) return false;
  plat::RemoveFile(TextPath(entry.id));
  auto* end = entries + count;
  // Relies on the sorted order and preserves it. With ids 10, 20, 30, an entry 20 overwrites its
  // row, while 25 shifts 30 up by one.
  auto* at = std::lower_bound(entries, end, entry.id, [](const NewsEntry& e, std::uint32_t id) { return e.id < id; });
  if (at == end || at->id != entry.id) {
    std::memmove(at + 1, at, static_cast<std::size_t>(end - at) * sizeof(NewsEntry));
    ++count;
  }
  *at = entry;
  if (markDirty) dirty = true;
  return true;
}

bool TNewsIndex::Find(std::uint32_t type, std::string_view headline, NewsEntry& out) const {
  // The test happens before the decrement, so the unsigned index stops cleanly at 0.
  for (std::uint32_t i = count; entries && i-- > 0;) {
    const NewsEntry& e = entries[i];
    if (OfType(e, type) && GbkEqualNoCase(FieldText(e.headline, sizeof e.headline), headline)) {
      out = e;
      return true;
    }
  }
  return false;
}

std::uint32_t TNewsIndex::GetLatest(std::uint32_t type, NewsEntry* out, std::uint32_t m) const {
  if (!entries || !out || m == 0) return 0;
  std::uint32_t start = count;
  std::uint32_t found = 0;
  // Walks back until m matches are found, then copies forward from there to get oldest first. For
  // types 1, 2, 1, 1 with type 1 and m 2, start ends at 2 and rows 2 and 3 are copied.
  while (start > 0 && found < m) {
    if (OfType(entries[--start], type)) ++found;
  }
  std::uint32_t copied = 0;
  for (std::uint32_t i = start; i < count && copied < m; ++i) {
    if (OfType(entries[i], type)) out[copied++] = entries[i];
  }
  return copied;
}

bool TNewsIndex::MarkRead(std::uint32_t id, NewsEntry& out) {
  for (std::uint32_t i = count; entries && i-- > 0;) {
    if (entries[i].id != id) continue;
    entries[i].flags |= 1;
    dirty = true;
    // Copied after the flag is set, so the caller's entry already counts as read.
    out = entries[i];
    return true;
  }
  return false;
}

// The 64-bit result leaves -1 distinct from every 32-bit id.
std::int64_t TNewsIndex::GetEdgeId(bool oldest, std::uint32_t type) const {
  if (!entries) return -1;
  for (std::uint32_t k = 0; k < count; ++k) {
    const NewsEntry& e = entries[oldest ? k : count - 1 - k];
    if (OfType(e, type)) return e.id;
  }
  return -1;
}

}  // namespace zenterm
