/*
 * Works on the block table and on a working copy of one block's members, without showing anything
 * itself. The table functions walk slot ids from 0 to SlotCount() and read only, so an editor can
 * ask them before it writes. BlockMembers holds its own items, so a cancelled edit leaves the
 * table as it was.
 */
#include "analysis/quotes/block_editor.h"

#include <cstdio>

#include "analysis/quotes/row_moves.h"
#include "platform/text.h"

namespace zenterm {

bool BlockTableHasRoom(TBlockGroup& table) {
  // A deleted block's slot is taken again, so only slots in use count.
  if (table.SlotCount() < kMaxBlockSlots) return true;
  for (int id = 0; id < table.SlotCount(); ++id) {
    if (!table.Slot(id)->inUse) return true;
  }
  return false;
}

std::string BlockNameRefusal(TBlockGroup& table, int ownId, std::string_view nameGbk) {
  const std::string wanted = plat::AsciiUpper(nameGbk);
  // A new block passes SlotCount() as ownId, an id this loop doesn't reach, so no slot is exempt.
  for (int id = 0; id < table.SlotCount(); ++id) {
    const BlockGroupEntry* entry = table.Slot(id);
    if (!entry || !entry->inUse || id == ownId) continue;
    if (plat::AsciiUpper(plat::FieldToString(entry->name, sizeof entry->name)) != wanted) continue;
    const std::string name = plat::GbkToUtf8(nameGbk);
    char text[160];
    std::snprintf(text, sizeof text, kBlockNameTakenText, name.c_str());
    return text;
  }
  return {};
}

bool BlockMembers::Add(const BlockItem& item, bool hasNameEntry) {
  if (Count() >= kMaxBlockItems || !hasNameEntry) return false;
  for (const BlockItem& member : items_) {
    // Market and index alone decide: the same pair with another group still counts as a duplicate.
    if (member.market == item.market && member.index == item.index) return false;
  }
  items_.push_back(item);
  return true;
}

void BlockMembers::Remove(int row) {
  if (row >= 0 && row < Count()) items_.erase(items_.begin() + row);
}

void BlockMembers::MoveSelected(std::vector<bool>& selected, bool up) {
  // Flags missing at the end become false, so there is one for each member before the rows move.
  selected.resize(items_.size());
  MoveSelectedItems(items_, selected, up);
}

void BlockMembers::NumberPositions() {
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i].position = static_cast<std::uint16_t>(i);
}

std::string BlockNameFromEdit(std::string_view gbk) { return plat::GbkTruncate(gbk, kBlockNameBytes); }

std::vector<int> ListBlocks(TBlockGroup& table, int lowest, int highest) {
  std::vector<int> ids;
  for (int id = 0; id < table.SlotCount(); ++id) {
    const BlockGroupEntry* entry = table.Slot(id);
    if (entry && entry->inUse && entry->kind >= lowest && entry->kind <= highest) ids.push_back(id);
  }
  return ids;
}

}  // namespace zenterm
