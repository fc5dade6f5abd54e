/*
 * Fills and saves the fixed table of quote-list blocks. Reload empties it, then adds the category
 * blocks made from the loaded markets, the preset file and the user file, in that order; each
 * block takes a slot through NewGroup, and its id goes into the list that owns it. Files name an
 * instrument by market folder and code, while memory holds market and name table index, so reading
 * resolves each line and writing turns the indexes back into text. The indexes fit only the name
 * tables they were built from, hence the reload when the markets change.
 */
#include "analysis/core/blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/core/market_registry.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/name_rules.h"
#include "analysis/core/user_settings.h"
#include "platform/checked_number.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kFileInfo[] = "FileInfo";
// Longest item value, in GBK bytes, that ReadBlockFile looks at; the rest is cut before the words
// are split.
constexpr std::size_t kMaxValueBytes = 63;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first two blank-separated words of a GBK line.
std::pair<std::string_view, std::string_view> TwoWords(std::string_view line) {
  // Skips blanks and takes everything up to the next blank. pos moves along, so the second call
  // goes on where the first stopped; at the end of the line the word is empty.
  auto word = [&](std::size_t& pos) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    std::size_t start = pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    return line.substr(start, pos - start);
  };
  std::size_t pos = 0;
  std::string_view first = word(pos);
  return {first, word(pos)};
}

std::string Trimmed(std::string_view s) { return std::string(plat::Trim(s, " \t")); }

// "folder code" of a block file resolved to a store and its entry index; -1 when either is unknown.
int ResolveItem(const MarketRegistry& markets, std::string_view gbkLine, TMarketData*& store) {
  // The store is set even when only the code is unknown. ReadOldBlockFile needs this to tell an
  // unknown code from a line without a market folder.
  auto [folder, code] = TwoWords(gbkLine);
  store = markets.FindMarketByName(folder);
  const NameTableEntry* e = MarketRegistry::FindCodeEntry(code, store);
  // The entry lies inside the store's name table, so the pointer distance is its index.
  return e ? static_cast<int>(e - store->nameTable) : -1;
}

void AddEntry(BlockGroupEntry& b, const TMarketData& store, int index) {
  b.AddItem(store.marketIndex, store.nameTable[index].group, static_cast<std::uint16_t>(index));
}

void AppendId(BlockList& list, const BlockGroupEntry& b) {
  // A list has as many places as the table has slots, so one id per slot always fits.
  if (list.blockCount < kMaxBlockSlots) list.blockIds[list.blockCount++] = b.id;
}

}  // namespace

std::string BlockGroupEntry::NameUtf8() const { return plat::FieldToUtf8(name, sizeof name); }

bool BlockGroupEntry::AddItem(std::uint8_t market, std::uint8_t group, std::uint16_t index) {
  // A block whose storage was never allocated refuses items just like a full one.
  if (!items || itemCount >= kMaxBlockItems) return false;
  items[itemCount] = BlockItem{market, group, index, itemCount, {}};
  ++itemCount;
  return true;
}

// Example: "ab\0cd\0" with remaining 6. The first call copies "ab" and leaves 4, the second skips
// the zero, copies "cd" and leaves 1, the third skips the last zero and returns null.
const char* TakeProfileToken(const char* text, char* out, std::size_t outSize, int& remaining) {
  if (!text) return nullptr;
  while (remaining > 0 && (*text == '\0' || IsBlank(*text))) {
    ++text;
    --remaining;
  }
  if (remaining <= 0) return nullptr;
  std::size_t n = 0;
  while (remaining > 0 && *text != '\0') {
    // A token too long for out is still consumed whole, so the next call starts at the next token
    // and not in the middle of this one.
    if (out && n + 1 < outSize) out[n++] = *text;
    ++text;
    --remaining;
  }
  if (out && outSize > 0) out[n] = '\0';
  return text;
}

TBlockGroup::TBlockGroup(const UtilSettings& settings, const MarketRegistry& markets)
    : settings_(settings), markets_(markets) {
  Reload();
}

TBlockGroup::~TBlockGroup() { Clear(true); }

void TBlockGroup::Clear(bool releaseItems) {
  for (BlockList& list : lists_) {
    list.path.clear();
    std::memset(list.name, 0, sizeof list.name);
    list.kind = 0;
    list.listIndex = 0;
    list.blockCount = 0;
  }
  for (BlockGroupEntry& b : blocks_) {
    // The reset below would wipe the pointer, so it is carried across; a reload then reuses the
    // storage instead of allocating it again.
    BlockItem* items = b.items;
    if (releaseItems) {
      MemFree(items);
      items = nullptr;
    }
    b = BlockGroupEntry{};
    b.items = items;
  }
  listCount_ = 0;
  slotCount_ = 0;
}

void TBlockGroup::Reload() {
  // Ids and entry pointers taken before this point are void afterwards. Categories come first, so
  // the slots of file blocks shift when the number of markets or groups changes.
  Clear(false);
  BuildCategories();
  if (listCount_ < kMaxBlockLists) {
    if (BlockList* preset = NewList("预设板块", ProgramFile("..\\cfg\\blocks.ini"), kListPreset)) {
      ReadBlockFile(*preset, kBlockPreset);
    }
  }
  if (listCount_ < kMaxBlockLists) {
    // The list is entered even when its file is missing, so FindUserList still finds it.
    if (BlockList* user = NewList("用户板块", UserFile(settings_, "blocks.ini"), kListUser)) ReadBlockFile(*user, kBlockUser);
  }
}

BlockList* TBlockGroup::NewList(const char* captionUtf8, std::string path, std::int32_t kind) {
  if (listCount_ >= kMaxBlockLists) return nullptr;
  BlockList& list = lists_[listCount_];
  plat::Utf8ToField(list.name, sizeof list.name, captionUtf8);
  list.path = std::move(path);
  list.kind = kind;
  // The place in lists_; blocks refer to their list by this number.
  list.listIndex = static_cast<std::uint16_t>(listCount_++);
  list.blockCount = 0;
  return &list;
}

BlockGroupEntry* TBlockGroup::NewGroup() {
  int slot = 0;
  while (slot < slotCount_ && blocks_[slot].inUse) ++slot;
  if (slot == slotCount_ && slotCount_ >= kMaxBlockSlots) return nullptr;
  BlockGroupEntry& b = blocks_[slot];
  // Allocated at the first use of a slot and kept with it afterwards: 7168 items of 12 bytes,
  // 86016 bytes per slot.
  if (!b.items) b.items = static_cast<BlockItem*>(MemAlloc(kMaxBlockItems * sizeof(BlockItem)));
  if (!b.items) return nullptr;
  // The table grows only after the allocation succeeded, so a failed call leaves it unchanged.
  if (slot == slotCount_) ++slotCount_;
  b.listIndex = 0;
  b.id = static_cast<std::uint16_t>(slot);
  b.market = 0;
  b.position = 0;
  b.inUse = 1;
  b.kind = kBlockUser;
  b.itemCount = 0;
  char name[16];
  // The two characters take 4 GBK bytes and the slot number at most 3 digits (up to 511), which
  // fits the 15 bytes of a name.
  std::snprintf(name, sizeof name, "%s%02d", plat::Utf8ToGbk("板块").c_str(), slot);
  plat::CopyToField(b.name, sizeof b.name, name);
  return &b;
}

BlockGroupEntry* TBlockGroup::FindGroup(int id) {
  BlockGroupEntry* b = Slot(id);
  return b && b->inUse ? b : nullptr;
}

BlockGroupEntry* TBlockGroup::FindGroupByKind(int kind, int position) {
  for (int i = 0; i < slotCount_; ++i) {
    BlockGroupEntry& b = blocks_[i];
    if (b.inUse && b.kind == kind && b.position == position) return &b;
  }
  return nullptr;
}

BlockGroupEntry* TBlockGroup::FindGroupByName(std::string_view name) {
  if (name.empty()) return nullptr;
  // Names are stored in GBK, so the text is converted once and compared as bytes. A name that was
  // shortened when stored is found only in its short form.
  std::string gbk = plat::Utf8ToGbk(name);
  for (int i = 0; i < slotCount_; ++i) {
    BlockGroupEntry& b = blocks_[i];
    if (b.inUse && FieldText(b.name, sizeof b.name) == gbk) return &b;
  }
  return nullptr;
}

BlockList* TBlockGroup::FindUserList() {
  for (int i = listCount_ - 1; i >= 0; --i) {
    if (lists_[i].kind == kListUser) return &lists_[i];
  }
  return nullptr;
}

// Two passes, so that the blocks of all markets come before the blocks of their groups.
void TBlockGroup::BuildCategories() {
  BlockList* list = NewList("分类股板块", std::string(), kListCategories);
  if (!list) return;
  for (int m = 0; m < markets_.MarketCount(); ++m) {
    TMarketData* store = markets_.GetMarket(m);
    BlockGroupEntry* b = store ? NewGroup() : nullptr;
    if (!b) continue;
    b->listIndex = list->listIndex;
    b->kind = kBlockMarket;
    b->market = static_cast<std::uint16_t>(m);
    b->position = static_cast<std::uint16_t>(m);
    plat::CopyToField(b->name, sizeof b->name, FieldText(store->info.name, sizeof store->info.name));
    // Nothing is left out here, so an item's position equals its index in the name table until the
    // block is full.
    for (int i = 0; i < store->instrumentCount && b->itemCount < kMaxBlockItems; ++i) AddEntry(*b, *store, i);
    AppendId(*list, *b);
  }
  int groupBlocks = 0;
  for (int m = 0; m < markets_.MarketCount(); ++m) {
    TMarketData* store = markets_.GetMarket(m);
    for (int g = 0; store && g < store->GroupCount(); ++g) {
      BlockGroupEntry* b = NewGroup();
      if (!b) continue;
      b->listIndex = list->listIndex;
      b->kind = kBlockGroup;
      b->market = static_cast<std::uint16_t>(m);
      // Counts on across markets: with 3 groups in the first market, the second market's groups
      // start at position 3. A group that got no slot uses up no number.
      b->position = static_cast<std::uint16_t>(groupBlocks++);
      const MarketGroupRecord& group = store->info.groups[g];
      // The limit is 9 bytes, not the 16 of the field, so a longer group name is cut here.
      plat::CopyToField(b->name, 9, FieldText(group.name, sizeof group.name));
      for (int i = 0; i < store->instrumentCount; ++i) {
        // A full block ignores further items, so this loop needs no limit of its own.
        if (store->nameTable[i].group == g) AddEntry(*b, *store, i);
      }
      AppendId(*list, *b);
    }
  }
}

BlockGroupEntry* TBlockGroup::NewFileBlock(BlockList& list, std::uint16_t position, std::uint8_t kind,
                                           std::string_view nameUtf8) {
  // Tested before a slot is taken; otherwise a full list would leave a slot in use that no list
  // refers to.
  if (list.blockCount >= kMaxBlockSlots) return nullptr;
  BlockGroupEntry* b = NewGroup();
  if (!b) return nullptr;
  b->listIndex = list.listIndex;
  b->position = position;
  b->kind = kind;
  plat::Utf8ToField(b->name, sizeof b->name, nameUtf8);
  return b;
}

void TBlockGroup::ReadBlockFile(BlockList& list, std::uint8_t blockKind) {
  // A file that cannot be read leaves the list empty (and is not created).
  if (!plat::FileExists(list.path)) return;
  plat::IniFile ini(list.path);
  // No version, or version 0, means the old layout. It is read by its own reader and written back
  // at once with Version 1, so the next load takes the path below. Entries that could not be
  // resolved are not carried over.
  if (ini.GetInt(kFileInfo, "Version", 0) == 0) {
    ReadOldBlockFile(list, blockKind);
    WriteBlockFile(list);
    return;
  }
  for (const std::string& section : ini.SectionNames()) {
    if (plat::Utf8EqualNoCase(section, kFileInfo)) continue;
    BlockGroupEntry* b = NewFileBlock(list, list.blockCount, blockKind, section);
    if (!b) continue;
    // Keys run I1, I2, I3 without a gap, and the first missing or empty one ends the block: with
    // I1, I2 and I4 only two are read. An entry that cannot be resolved is skipped and the count
    // goes on.
    for (int k = 1; b->itemCount < kMaxBlockItems; ++k) {
      std::string value = ini.GetString(section, "I" + std::to_string(k), "");
      if (value.empty()) break;
      TMarketData* store = nullptr;
      int index = ResolveItem(markets_, plat::GbkTruncate(plat::Utf8ToGbk(value), kMaxValueBytes), store);
      if (index >= 0) AddEntry(*b, *store, index);
    }
    AppendId(list, *b);
  }
}

void TBlockGroup::ReadOldBlockFile(BlockList& list, std::uint8_t blockKind) {
  plat::IniFile ini(list.path);
  // Counts sections, not blocks: the number moves on even when a section gets no slot.
  std::uint16_t sectionNumber = 0;
  for (const std::string& section : ini.SectionNames()) {
    if (plat::Utf8EqualNoCase(section, kFileInfo)) continue;
    BlockGroupEntry* b = NewFileBlock(list, sectionNumber++, blockKind, section);
    if (!b) continue;
    // The section as the zero-separated lines the profile functions hand out.
    std::string text;
    // The added zero is where TakeProfileToken ends a token; blanks inside a line stay part of it.
    for (const std::string& line : ini.ReadSectionLines(section)) text += plat::Utf8ToGbk(line) + '\0';
    int remaining = static_cast<int>(text.size());
    const char* p = text.c_str();
    // One byte more than the whole text, so no line can be cut.
    std::vector<char> token(text.size() + 1);
    // The limit counts lines read, including those that resolve to nothing.
    for (int lines = 0; lines < kMaxBlockItems && (p = TakeProfileToken(p, token.data(), token.size(), remaining));
         ++lines) {
      std::string_view line(token.data());
      TMarketData* store = nullptr;
      int index = ResolveItem(markets_, line, store);
      // Tried only when the first word names no market; a known folder with an unknown code is
      // dropped. More than 4 characters are needed for a code to be left.
      if (index < 0 && !store && line.size() > 4) {
        // No market folder: a two-digit market index, the code from the fifth character.
        auto market = static_cast<std::uint16_t>(plat::LeadingInteger<int>(line.substr(0, 2)));
        // The third and fourth characters are ignored: "01--600000" means market 1, code 600000.
        std::string code = Trimmed(line.substr(4));
        if (const NameTableEntry* e = markets_.FindStockByCode(code, market, false)) {
          store = markets_.GetMarket(market);
          index = static_cast<int>(e - store->nameTable);
        }
      }
      if (index >= 0) AddEntry(*b, *store, index);
    }
    AppendId(list, *b);
  }
}

bool TBlockGroup::WriteBlockFile(const BlockList& list) {
  if (list.path.empty()) return false;
  plat::IniFile ini(list.path);
  // Old sections go first, so a block no longer in the list disappears from the file too.
  for (const std::string& section : ini.SectionNames()) ini.DeleteSection(section);
  ini.SetString(kFileInfo, "Version", "1");
  for (int i = 0; i < list.blockCount; ++i) {
    const BlockGroupEntry* b = FindGroup(list.blockIds[i]);
    if (!b) continue;
    plat::IniPairs pairs;
    for (int k = 0; k < b->itemCount; ++k) {
      const BlockItem& item = b->items[k];
      // The market sits in the low half and the index in the high half: market 2, index 5 gives
      // 0x00050002.
      const NameTableEntry* e = markets_.GetNameEntry(item.market | (static_cast<std::uint32_t>(item.index) << 16));
      if (!e) continue;
      const TMarketData* store = markets_.GetMarket(item.market);
      std::string value = plat::FieldToUtf8(store->info.folder, sizeof store->info.folder) + " " +
                          plat::FieldToUtf8(e->code, sizeof e->code);
      // Numbered by the pairs written so far, not by k, so a skipped item leaves no gap at which
      // ReadBlockFile would stop.
      pairs.emplace_back("I" + std::to_string(pairs.size() + 1), value);
    }
    ini.WriteSection(b->NameUtf8(), pairs);
  }
  return ini.Save();
}

bool TBlockGroup::SaveUserBlocks() {
  BlockList* user = FindUserList();
  // Without a user list there is nothing to save, which counts as success.
  return user ? WriteBlockFile(*user) : true;
}

}  // namespace zenterm
