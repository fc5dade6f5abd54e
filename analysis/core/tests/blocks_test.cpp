/*
 * Checks how TBlockGroup turns market data and GBK block files into lists, blocks and items, and
 * how it writes user blocks back. A test that needs a file writes it before constructing the
 * table, because the table is queried straight afterwards with no separate load call. Lists refer
 * to blocks by slot id, so the tests go from a list's blockIds through FindGroup to the items,
 * which the fixture renders as text. The last test covers the splitting of zero-separated profile
 * text and needs no fixture.
 */
#include "analysis/core/blocks.h"

#include <gtest/gtest.h>

#include "market_fixture.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

class Blocks : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
  }
  std::string UserBlocks() const { return UserFile(UserSettings(), "blocks.ini"); }
  void WriteUser(const std::string& utf8) { ASSERT_TRUE(plat::WriteFileAtomic(UserBlocks(), plat::Utf8ToGbk(utf8))); }
  // "market:code" of every item of a block.
  std::vector<std::string> Items(const BlockGroupEntry* b) {
    std::vector<std::string> out;
    // A null block gives an empty vector, so a lookup that found nothing shows up as a failed
    // comparison, not a crash.
    for (int i = 0; b && i < b->itemCount; ++i) {
      const BlockItem& item = b->items[i];
      // The key holds the market in the low 16 bits and the index above them: market 1, index 1 is
      // 65537, al0601.
      const NameTableEntry* e = Markets().GetNameEntry(item.market | (static_cast<std::uint32_t>(item.index) << 16));
      out.push_back(std::to_string(item.market) + ":" + (e ? e->code : "?") + "@" + std::to_string(item.position));
    }
    return out;
  }
};

TEST_F(Blocks, CategoryListHasEveryMarketAndGroup) {
  TBlockGroup table{Context().Settings(), Context().Markets()};
  ASSERT_GE(table.ListCount(), 1);
  BlockList* categories = table.List(0);
  EXPECT_EQ(categories->kind, kListCategories);
  EXPECT_EQ(plat::FieldToUtf8(categories->name, 16), "分类股板块");
  EXPECT_EQ(categories->blockCount, 4 + 1 + 2 + 1 + 3);   // markets, then the groups of each market
  BlockGroupEntry* shfe = table.FindGroupByKind(kBlockMarket, 1);
  ASSERT_NE(shfe, nullptr);
  EXPECT_EQ(shfe->NameUtf8(), "上期所");
  EXPECT_EQ(Items(shfe), (std::vector<std::string>{"1:cu0601@0", "1:al0601@1", "1:ru0601@2"}));
  EXPECT_EQ(table.FindGroupByKind(kBlockMarket, 0)->itemCount, 30);
  // Group blocks are numbered over all markets: SH's one group is 0, SHFE's are 1 and 2.
  BlockGroupEntry* shfeGroup0 = table.FindGroupByKind(kBlockGroup, 1);
  ASSERT_NE(shfeGroup0, nullptr);
  EXPECT_EQ(shfeGroup0->market, 1);
  EXPECT_EQ(shfeGroup0->NameUtf8(), "组0");
  // Positions count within the block: ru0601 is at 2 in the market block but at 1 here.
  EXPECT_EQ(Items(shfeGroup0), (std::vector<std::string>{"1:cu0601@0", "1:ru0601@1"}));
  // SH takes 0, SHFE 1 and 2, the next market 3, so market 3's groups are 4 to 6.
  EXPECT_EQ(Items(table.FindGroupByKind(kBlockGroup, 6)), (std::vector<std::string>{"3:SR1601@0", "3:zz999@1"}));
}

TEST_F(Blocks, ThePresetListIsTheProgramsFileSpelledWithOneSeparator) {
  ASSERT_TRUE(plat::MakeDirs(plat::ProgramDir() + "../cfg"));
  ASSERT_TRUE(plat::WriteFileAtomic(plat::ProgramDir() + "../cfg/blocks.ini",
                                    plat::Utf8ToGbk("[FileInfo]\r\nVersion=1\r\n[有色]\r\nI1=SHFE cu0601\r\n")));
  TBlockGroup table{Context().Settings(), Context().Markets()};
  BlockList* preset = table.List(1);
  ASSERT_NE(preset, nullptr);
  ASSERT_EQ(preset->kind, kListPreset);
  // The path is compared as text, so the "../" has to stay in it unresolved.
  EXPECT_EQ(preset->path, plat::ProgramDir() + "../cfg/blocks.ini");
  ASSERT_EQ(preset->blockCount, 1);
  EXPECT_EQ(Items(table.FindGroup(preset->blockIds[0])), (std::vector<std::string>{"1:cu0601@0"}));
}

TEST_F(Blocks, CurrentFilesReadKeysUntilTheFirstGap) {
  // The missing I3 ends the second block before I4. An entry that can't be resolved is no gap: in
  // the last block I1 and I2 are dropped, yet I3 is still read and gets position 0. Lower-case
  // "czce sr1601" finds SR1601.
  WriteUser("[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n[自选]\r\nI1=SHFE cu0601\r\nI2=czce sr1601\r\n"
            "I4=SHFE al0601\r\n[坏]\r\nI1=NOPE cu0601\r\nI2=SHFE xx\r\nI3=SH 600011\r\n");
  TBlockGroup table{Context().Settings(), Context().Markets()};
  BlockList* user = table.FindUserList();
  ASSERT_NE(user, nullptr);
  ASSERT_EQ(user->blockCount, 3);
  BlockGroupEntry* mine = table.FindGroup(user->blockIds[0]);
  EXPECT_EQ(mine->NameUtf8(), "我的板块");
  EXPECT_EQ(mine->itemCount, 0);
  EXPECT_EQ(mine->kind, kBlockUser);
  EXPECT_EQ(Items(table.FindGroupByName("自选")), (std::vector<std::string>{"1:cu0601@0", "3:SR1601@1"}));
  EXPECT_EQ(table.FindGroupByName("自选")->position, 1);
  EXPECT_EQ(Items(table.FindGroupByName("坏")), (std::vector<std::string>{"0:600011@0"}));   // unknown ones dropped
}

TEST_F(Blocks, OlderFilesAreReadAndRewrittenInTheCurrentFormat) {
  WriteUser("[旧板块]\r\n01  al0601\r\nCZCE TA1601\r\n09  cu0601\r\nSHFE gone\r\n[空]\r\n");
  TBlockGroup table{Context().Settings(), Context().Markets()};
  BlockGroupEntry* old = table.FindGroupByName("旧板块");
  EXPECT_EQ(Items(old), (std::vector<std::string>{"1:al0601@0", "3:TA1601@1"}));
  // Constructing the table has already rewritten the file; no save is called here.
  EXPECT_EQ(plat::IniGetString(UserBlocks(), "FileInfo", "Version", ""), "1");
  EXPECT_EQ(plat::IniGetString(UserBlocks(), "旧板块", "I1", ""), "SHFE al0601");
  EXPECT_EQ(plat::IniGetString(UserBlocks(), "旧板块", "I2", ""), "CZCE TA1601");
  // An empty block survives as a bare section header, which is why it has no lines but can still
  // be found by name.
  EXPECT_TRUE(plat::IniReadSectionLines(UserBlocks(), "空").empty());
  EXPECT_NE(table.FindGroupByName("空"), nullptr);

  // Read again: the same blocks from the current format.
  table.Reload();
  EXPECT_EQ(Items(table.FindGroupByName("旧板块")), (std::vector<std::string>{"1:al0601@0", "3:TA1601@1"}));
}

TEST_F(Blocks, SlotsAreReusedAndSavedBlocksDropLostInstruments) {
  WriteUser("[FileInfo]\r\nVersion=1\r\n[A]\r\nI1=SHFE cu0601\r\nI2=SHFE ru0601\r\n");
  TBlockGroup table{Context().Settings(), Context().Markets()};
  BlockGroupEntry* fresh = table.NewGroup();
  ASSERT_NE(fresh, nullptr);
  int id = fresh->id;
  EXPECT_EQ(id, table.SlotCount() - 1);
  char expected[16];
  std::snprintf(expected, sizeof expected, "板块%02d", id);
  EXPECT_EQ(fresh->NameUtf8(), expected);
  // Clearing inUse is all it takes to free a slot; the id then finds nothing until NewGroup hands
  // the slot out again.
  fresh->inUse = 0;
  EXPECT_EQ(table.FindGroup(id), nullptr);
  EXPECT_EQ(table.NewGroup()->id, id);   // the free slot comes back with its id
  EXPECT_EQ(table.FindGroupByName("a"), nullptr);   // names are case-sensitive
  EXPECT_EQ(table.FindGroupByName(""), nullptr);

  // Add the new block to the user list; an item whose instrument went away is not written.
  BlockList* user = table.FindUserList();
  BlockGroupEntry* added = table.FindGroup(id);
  plat::Utf8ToField(added->name, sizeof added->name, "新的");
  added->AddItem(1, 0, 1);
  added->AddItem(1, 0, 7);   // beyond SHFE's name table
  // The id in blockIds puts the block in the list, and blockCount has to grow with it.
  user->blockIds[user->blockCount++] = added->id;
  ASSERT_TRUE(table.SaveUserBlocks());
  EXPECT_EQ(plat::IniReadSection(UserBlocks(), "新的"), (plat::IniPairs{{"I1", "SHFE al0601"}}));
  EXPECT_EQ(plat::IniReadSection(UserBlocks(), "A"), (plat::IniPairs{{"I1", "SHFE cu0601"}, {"I2", "SHFE ru0601"}}));

  // A failed write keeps the old file.
  auto before = plat::ReadFileBytes(UserBlocks());
  // Deleting the temporary file just before the rename leaves nothing to move over the target, so
  // the save fails with the old file untouched.
  plat::testhooks::SetBeforeRenameHook([](const std::string& temp) { plat::RemoveFile(temp); });
  added->AddItem(1, 0, 2);
  EXPECT_FALSE(table.SaveUserBlocks());
  // The hook would outlive this save and break later atomic writes, so it is cleared at once.
  plat::testhooks::SetBeforeRenameHook(nullptr);
  EXPECT_EQ(plat::ReadFileBytes(UserBlocks()), before);

  // All 512 slots handed out: no more blocks.
  while (table.NewGroup()) {
  }
  EXPECT_EQ(table.SlotCount(), kMaxBlockSlots);
}

TEST(ProfileTokens, WalkZeroSeparatedLists) {
  const char text[] = "  first\0\0second line\0 ";
  // Leaves out the terminator the compiler adds, so the count ends at the final blank.
  int remaining = sizeof text - 1;
  char out[8];
  const char* p = TakeProfileToken(text, out, sizeof out, remaining);
  EXPECT_STREQ(out, "first");
  p = TakeProfileToken(p, out, sizeof out, remaining);
  // Seven characters and the terminator fill the 8 bytes. The rest of the token, "line", is
  // skipped: the next call meets only a blank and returns null.
  EXPECT_STREQ(out, "second ");   // cut to the buffer
  EXPECT_EQ(TakeProfileToken(p, out, sizeof out, remaining), nullptr);
}

}  // namespace
}  // namespace zenterm
