/*
 * Checks the rules behind the block editor without opening a form: which names are refused, how a
 * name is cut, when the table is full, and how the member list accepts, moves and numbers its
 * items. The tables live in memory over empty settings and markets, and start without blocks. Ids
 * count slots from 0, so SlotCount() serves as the id of a block not stored yet. Deleting is
 * imitated by clearing inUse, which leaves the slot where it is.
 */
#include "analysis/quotes/block_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Settings with no user folder and no markets, for tables that never reach a user file or a code.
const UtilSettings kNoUserFolder{};
const MarketRegistry kNoMarkets;

// Returns the table's own entry, so a caller can go on to change its kind or clear inUse.
BlockGroupEntry* AddBlock(TBlockGroup& table, const char* utf8Name) {
  BlockGroupEntry* block = table.NewGroup();
  plat::Utf8ToField(block->name, sizeof block->name, utf8Name);
  return block;
}

TEST(BlockEditor, NameRefusedOnlyWhenAnotherBlockHoldsItInAnyCase) {
  TBlockGroup table{kNoUserFolder, kNoMarkets};
  const int mine = AddBlock(table, "Metals")->id;
  const int other = AddBlock(table, "Grains")->id;
  BlockGroupEntry* gone = AddBlock(table, "Oils");
  gone->inUse = 0;
  const int newId = table.SlotCount();

  struct Case {
    int ownId;
    const char* name;
    bool refused;
  } cases[] = {
      {mine, "METALS", false},    // its own name in another case
      {mine, "grains", true},     // another block's name in another case
      {other, "Grains", false},
      {newId, "GRAINS", true},    // a new block has no entry of its own
      {newId, "oils", false},     // a deleted block's name is free
      {newId, "板块99", false},
  };
  for (const Case& c : cases) {
    // An empty result means the name may be used. The id passed in exempts one block, the one
    // being edited, from the comparison.
    const std::string refusal = BlockNameRefusal(table, c.ownId, plat::Utf8ToGbk(c.name));
    EXPECT_EQ(!refusal.empty(), c.refused) << c.name;
  }
  // The refusal quotes the name as typed, "metals", and not the stored "Metals".
  EXPECT_EQ(BlockNameRefusal(table, newId, "metals"), "板块“metals”已存在，请使用其它的板块名称。  ");
}

TEST(BlockEditor, ChineseNameIsComparedWholeAndShownInTheRefusal) {
  TBlockGroup table{kNoUserFolder, kNoMarkets};
  AddBlock(table, "有色金属");
  EXPECT_EQ(BlockNameRefusal(table, table.SlotCount(), plat::Utf8ToGbk("有色金属")),
            "板块“有色金属”已存在，请使用其它的板块名称。  ");
  // Only the start of the stored name matches here, which is not enough for a refusal.
  EXPECT_TRUE(BlockNameRefusal(table, table.SlotCount(), plat::Utf8ToGbk("有色")).empty());
}

TEST(BlockEditor, NameIsCutToFifteenBytesWithoutSplittingACharacter) {
  // Eight characters take 16 GBK bytes. Fifteen would end inside the eighth, so seven characters,
  // 14 bytes, remain; the ASCII name uses all 15.
  EXPECT_EQ(BlockNameFromEdit(plat::Utf8ToGbk("一二三四五六七八")), plat::Utf8ToGbk("一二三四五六七"));
  EXPECT_EQ(BlockNameFromEdit("ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKLMNO");
}

TEST(BlockEditor, TableRefusesTheFiveHundredThirteenthBlockButReusesAFreedSlot) {
  TBlockGroup table{kNoUserFolder, kNoMarkets};
  for (int i = 0; i < kMaxBlockSlots; ++i) {
    ASSERT_TRUE(BlockTableHasRoom(table)) << i;
    ASSERT_NE(table.NewGroup(), nullptr);
  }
  EXPECT_FALSE(BlockTableHasRoom(table));
  EXPECT_STREQ(kBlockTableFullText, "自定义板块个数达到上限，无法添加。   ");
  // One freed slot in the middle is enough to make room; the table need not shrink.
  table.Slot(100)->inUse = 0;
  EXPECT_TRUE(BlockTableHasRoom(table));
}

// The braces zero the fields not set here. The casts fit the numbers to the fields, one byte for
// market and group and two for index.
BlockItem Item(int market, int index, int group = 0) {
  BlockItem item{};
  item.market = static_cast<std::uint8_t>(market);
  item.group = static_cast<std::uint8_t>(group);
  item.index = static_cast<std::uint16_t>(index);
  return item;
}

TEST(BlockEditor, MembersRefuseDuplicatesUnnamedInstrumentsAndOverflow) {
  BlockMembers members;
  EXPECT_TRUE(members.Add(Item(0, 5), true));
  EXPECT_FALSE(members.Add(Item(0, 5, 3), true));   // same market and index, other group
  EXPECT_TRUE(members.Add(Item(1, 5), true));
  // The item is new, so it is the false in the second argument, an instrument without a name, that
  // gets it refused.
  EXPECT_FALSE(members.Add(Item(2, 5), false));
  EXPECT_EQ(members.Count(), 2);

  BlockMembers full;
  // Each i gives its own pair, for example 1234 becomes market 1 and index 234, so none is refused
  // as a duplicate before the limit.
  for (int i = 0; i < kMaxBlockItems; ++i) ASSERT_TRUE(full.Add(Item(i / 1000, i % 1000), true));
  EXPECT_FALSE(full.Add(Item(9, 9), true));
}

TEST(BlockEditor, SelectedMembersMoveOnlyPastUnselectedNeighbours) {
  // Rows start as 0, 1, 2, 3. In the second case 1 passes 0 and then 2 passes 0, giving 1, 2, 0,
  // 3. In the first, row 0 has nowhere to go and 2 passes 1.
  struct Case {
    const char* name;
    std::vector<bool> selected;
    bool up;
    std::vector<int> order;
    std::vector<bool> after;
  } cases[] = {
      {"top row stays, row 2 moves up", {true, false, true, false}, true, {0, 2, 1, 3}, {true, true, false, false}},
      {"rows 1 and 2 move up together", {false, true, true, false}, true, {1, 2, 0, 3}, {true, true, false, false}},
      {"rows 1 and 2 move down together", {false, true, true, false}, false, {0, 3, 1, 2}, {false, false, true, true}},
      {"bottom row stays", {false, true, false, true}, false, {0, 2, 1, 3}, {false, false, true, true}},
      {"all selected stay", {true, true, true, true}, true, {0, 1, 2, 3}, {true, true, true, true}},
  };
  // The case is not const because MoveSelected writes the moved selection back into the vector it
  // is given.
  for (Case& c : cases) {
    BlockMembers members;
    for (int i = 0; i < 4; ++i) members.Add(Item(0, i), true);
    members.MoveSelected(c.selected, c.up);
    std::vector<int> order;
    for (const BlockItem& item : members.Items()) order.push_back(item.index);
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_EQ(c.selected, c.after) << c.name;
  }
}

TEST(BlockEditor, PositionsFollowTheMemberOrderAndListsKeepKindRange) {
  BlockMembers members;
  for (int i : {7, 3, 9}) members.Add(Item(0, i), true);
  // Takes out index 3, so 9 moves up to row 1 and is numbered 1.
  members.Remove(1);
  members.NumberPositions();
  ASSERT_EQ(members.Count(), 2);
  EXPECT_EQ(members.Items()[0].index, 7);
  EXPECT_EQ(members.Items()[1].position, 1);

  TBlockGroup table{kNoUserFolder, kNoMarkets};
  AddBlock(table, "a");
  AddBlock(table, "b")->kind = kBlockPreset;
  BlockGroupEntry* deleted = AddBlock(table, "c");
  AddBlock(table, "d");
  deleted->inUse = 0;
  // Slot 1 is a preset and slot 2 is deleted. The wider range below brings the preset back, but
  // the deleted slot stays out.
  EXPECT_EQ(ListBlocks(table, kBlockUser, kBlockUser), (std::vector<int>{0, 3}));
  EXPECT_EQ(ListBlocks(table, kBlockMarket, kBlockUser), (std::vector<int>{0, 1, 3}));
}

}  // namespace
}  // namespace zenterm
