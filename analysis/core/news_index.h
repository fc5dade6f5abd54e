// The local index of news headlines: sorted by news id, at most 5000 kept in
// <data root>data\info\news.ntl, written when the program ends. The texts live beside it in
// "%08u.txt" files, one per id. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/core/packed_time.h"

namespace zenterm {

constexpr std::uint32_t kMaxNewsFileEntries = 5000;

#pragma pack(push, 1)
struct NewsEntry {
  std::uint32_t flags;      // bit 0 read; type = flags >> 1
  PackedTime time;
  std::uint32_t id;         // names the text file
  char headline[80];        // GBK, zero-terminated

  std::uint32_t Type() const { return flags >> 1; }
  bool IsRead() const { return (flags & 1) != 0; }
};
#pragma pack(pop)
static_assert(sizeof(NewsEntry) == 92);

class TNewsIndex {
 public:
  TNewsIndex() = default;
  // Saves a changed index, then frees the entries.
  ~TNewsIndex();
  TNewsIndex(const TNewsIndex&) = delete;
  TNewsIndex& operator=(const TNewsIndex&) = delete;

  // Reads the newest 5000 entries of the file; a missing or foreign file gives an empty index.
  void Load();
  // Writes the newest 5000 entries when the index changed; false when nothing was written
  // (then it stays dirty if it was).
  bool Save();
  // Stores the entry at its place by id (replacing one with the same id) and deletes the
  // item's text file so that it is fetched again. False only without a buffer.
  bool Put(const NewsEntry& entry, bool markDirty);
  // Room for n more entries; without memory the oldest entries make room instead.
  bool Reserve(std::uint32_t n);
  // The newest entry of the type (0 any) whose headline equals the GBK text without regard
  // to the case of Latin letters.
  bool Find(std::uint32_t type, std::string_view headline, NewsEntry& out) const;
  // The newest m entries of the type (0 any), oldest first; how many were copied.
  std::uint32_t GetLatest(std::uint32_t type, NewsEntry* out, std::uint32_t m) const;
  bool MarkRead(std::uint32_t id, NewsEntry& out);
  // Id of the oldest or newest entry of the type (0 any); -1 when there is none.
  std::int64_t GetEdgeId(bool oldest, std::uint32_t type) const;

  // "<data root>data\info\news.ntl" and the text file of an id.
  static std::string IndexPath();
  static std::string TextPath(std::uint32_t id);

  bool dirty = false;
  bool refreshing = false;
  NewsEntry* entries = nullptr;   // MemAlloc, owned
  std::uint32_t capacity = 0;
  std::uint32_t count = 0;

 private:
  bool Allocate(std::uint32_t n);
};

}  // namespace zenterm
