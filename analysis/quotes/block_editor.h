// The rules of the user-block editors: which names a block may take, which instruments it may
// hold and in which order, and when a new block is refused. The dialogs show the texts these
// return; the block table itself changes only after the edit was accepted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/blocks.h"

namespace zenterm {

// Shown when the table has no room for one more block.
inline constexpr const char* kBlockTableFullText = "自定义板块个数达到上限，无法添加。   ";
// Shown (with the name) when another block already holds the name.
inline constexpr const char* kBlockNameTakenText = "板块“%s”已存在，请使用其它的板块名称。  ";
inline constexpr const char* kBlockEmptyText = "请先选择商品。  ";
inline constexpr const char* kBlockDeleteAskText = "确实要删除选中的板块吗？  ";
inline constexpr const char* kNewBlockName = "新板块";
inline constexpr int kBlockNameBytes = 15;

// False when every one of the table's slots holds a block.
bool BlockTableHasRoom(TBlockGroup& table);

// The UTF-8 text of the refusal when an in-use block other than ownId holds nameGbk in any
// letter case; empty when the name may be used. ownId is the table size for a new block.
std::string BlockNameRefusal(TBlockGroup& table, int ownId, std::string_view nameGbk);

// The members of the block being edited.
class BlockMembers {
 public:
  const std::vector<BlockItem>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }

  // False (nothing added) when the block is full, the instrument is a member already
  // (same market and index) or it has no name entry.
  bool Add(const BlockItem& item, bool hasNameEntry);
  void Remove(int row);
  void Clear() { items_.clear(); }
  // Moves the selected rows one place; selected has one flag per member and follows the rows.
  void MoveSelected(std::vector<bool>& selected, bool up);
  // Numbers the members' order fields 0, 1, ... as the block is stored.
  void NumberPositions();

 private:
  std::vector<BlockItem> items_;
};

// A block's name as typed: at most 15 bytes, never cut inside a character.
std::string BlockNameFromEdit(std::string_view gbk);

// The ids of the in-use blocks whose kind lies in lowest..highest, in table order.
std::vector<int> ListBlocks(TBlockGroup& table, int lowest, int highest);

}  // namespace zenterm
