// Blocks: named lists of instruments that a quote list shows as one tab. Every market and
// every group of a market is a category block; preset blocks come from ..\cfg\blocks.ini and
// the user's own from blocks.ini in the user folder. All blocks share one table of 512 slots,
// grouped into at most 32 lists; a block's id is its slot number. GUI thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zenterm {

class MarketRegistry;
struct UtilSettings;

constexpr int kMaxBlockSlots = 512;
constexpr int kMaxBlockLists = 32;
constexpr int kMaxBlockItems = 7168;

#pragma pack(push, 1)
struct BlockItem {
  std::uint8_t market;
  std::uint8_t group;
  std::uint16_t index;      // instrument index in the market's name table
  std::uint16_t position;   // order within the block
  std::uint8_t unused[6];
};
#pragma pack(pop)
static_assert(sizeof(BlockItem) == 12);

enum BlockKind : std::uint8_t { kBlockMarket = 0, kBlockGroup = 1, kBlockPreset = 2, kBlockUser = 3 };
enum BlockListKind : std::int32_t { kListCategories = 0, kListPreset = 1, kListUser = 2 };

struct BlockGroupEntry {
  char name[16];            // GBK, at most 15 bytes
  std::uint16_t listIndex;
  std::uint16_t id;
  std::uint16_t market;     // category blocks: the market
  std::uint16_t position;   // market blocks: the market; group blocks: running number; file blocks: place in list
  std::uint8_t inUse;
  std::uint8_t kind;        // BlockKind
  std::uint16_t itemCount;
  BlockItem* items;         // room for kMaxBlockItems, kept with the slot

  std::string NameUtf8() const;
  // Appends an item (position = item count); false when the block is full.
  bool AddItem(std::uint8_t market, std::uint8_t group, std::uint16_t index);
};

struct BlockList {
  char name[16];            // GBK caption
  std::string path;         // the list's file; empty for the categories
  std::int32_t kind;        // BlockListKind
  std::uint16_t listIndex;
  std::uint16_t blockCount;
  std::uint16_t blockIds[kMaxBlockSlots];
};

class TBlockGroup {
 public:
  // The user's block file lies in the settings' user folder; codes are looked up in markets
  // (both borrowed; they outlive the table).
  TBlockGroup(const UtilSettings& settings, const MarketRegistry& markets);
  ~TBlockGroup();
  TBlockGroup(const TBlockGroup&) = delete;
  TBlockGroup& operator=(const TBlockGroup&) = delete;

  // Empties every list and block; with releaseItems the item storage goes too.
  void Clear(bool releaseItems);
  // Categories from the markets, then the preset and user files. Called again after the
  // market list changed.
  void Reload();
  // A free slot as a new, empty user block named "板块%02d"; null when none is left.
  BlockGroupEntry* NewGroup();
  BlockGroupEntry* FindGroup(int id);
  BlockGroupEntry* FindGroupByKind(int kind, int position);
  // Exact (case-sensitive) match of a UTF-8 name.
  BlockGroupEntry* FindGroupByName(std::string_view name);
  // The last user list, or null.
  BlockList* FindUserList();
  // Writes the user list back to its file (temporary file and rename); false when that failed
  // and the old file stays.
  bool SaveUserBlocks();

  int ListCount() const { return listCount_; }
  int SlotCount() const { return slotCount_; }
  BlockList* List(int i) { return i >= 0 && i < listCount_ ? &lists_[i] : nullptr; }
  BlockGroupEntry* Slot(int id) { return id >= 0 && id < slotCount_ ? &blocks_[id] : nullptr; }

 private:
  BlockList* NewList(const char* captionUtf8, std::string path, std::int32_t kind);
  void BuildCategories();
  void ReadBlockFile(BlockList& list, std::uint8_t blockKind);
  void ReadOldBlockFile(BlockList& list, std::uint8_t blockKind);
  bool WriteBlockFile(const BlockList& list);
  BlockGroupEntry* NewFileBlock(BlockList& list, std::uint16_t position, std::uint8_t kind, std::string_view nameUtf8);

  std::array<BlockList, kMaxBlockLists> lists_{};
  std::array<BlockGroupEntry, kMaxBlockSlots> blocks_{};
  int listCount_ = 0;
  int slotCount_ = 0;
  const UtilSettings& settings_;
  const MarketRegistry& markets_;
};

// Walks a list of zero-separated texts: skips zero and blank characters while remaining > 0
// (null when nothing is left), copies the token up to the next zero or the end of remaining
// into out (zero-terminated, cut to outSize - 1 bytes) and returns the position after it.
const char* TakeProfileToken(const char* text, char* out, std::size_t outSize, int& remaining);

}  // namespace zenterm
