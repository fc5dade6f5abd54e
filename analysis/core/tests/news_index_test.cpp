/*
 * Exercises the stored news index: loading and saving news.ntl, inserting by id, marking as read,
 * querying, and carrying on when memory or the file write fails. The fixture makes entries and
 * writes index files made of a six-byte tag, 92-byte entries and an incomplete tail. The tests
 * then compare the entries, count, capacity and dirty flag in memory with the size and content of
 * the file on disk.
 */
#include "analysis/core/news_index.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/mem_alloc.h"
#include "platform/files.h"
#include "settings_fixture.h"

namespace zenterm {
namespace {

class NewsIndex : public testing::SettingsFixture {
 protected:
  // The type is stored one bit up, so type 4 becomes 8 and bit 0 stays clear. Copying one byte
  // less than the field into a zeroed entry keeps the headline terminated.
  static NewsEntry Item(std::uint32_t id, std::uint32_t type = 1, const char* headline = "") {
    NewsEntry e{};
    e.flags = type << 1;
    e.time = MakePackedTime(2012, 3, 5, 9, 0);
    e.id = id;
    std::strncpy(e.headline, headline, sizeof e.headline - 1);
    return e;
  }
  static std::vector<std::uint32_t> Ids(const TNewsIndex& index) {
    return std::vector<std::uint32_t>(IdsOf(index.entries, index.count));
  }
  static std::vector<std::uint32_t> IdsOf(const NewsEntry* entries, std::uint32_t n) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < n; ++i) ids.push_back(entries[i].id);
    return ids;
  }
  // Ids run from 1 to n in file order. The seven bytes at the end are too short for an entry, so a
  // load must drop them.
  void WriteFile(std::uint32_t n) {
    std::string bytes = "zkni01";
    for (std::uint32_t i = 0; i < n; ++i) {
      NewsEntry e = Item(i + 1);
      bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    tmp.Write("prog/data/info/news.ntl", bytes + "partial");
  }
  std::string File() const { return tmp.path() + "prog/data/info/news.ntl"; }
};

TEST_F(NewsIndex, LoadKeepsTheNewest5000AndSaveOnlyWhenChanged) {
  WriteFile(6001);
  TNewsIndex index;
  index.Load();
  ASSERT_EQ(index.count, 5000u);
  EXPECT_EQ(index.capacity, 6000u);
  // Of the ids 1 to 6001 the last 5000 stay, which begin at 1002. The capacity is the loaded count
  // plus 1000.
  EXPECT_EQ(index.entries[0].id, 1002u);
  EXPECT_FALSE(index.Save());   // never changed: not written
  EXPECT_EQ(plat::FileSizeOf(File()), 6u + 6001 * 92 + 7);

  // This makes one entry more than 5000, yet the file ends up with 5000 of them, and id 9000 is
  // still the last after a reload.
  ASSERT_TRUE(index.Put(Item(9000), true));
  EXPECT_TRUE(index.Save());
  EXPECT_EQ(plat::FileSizeOf(File()), 6u + 5000 * 92);
  TNewsIndex again;
  again.Load();
  EXPECT_EQ(again.count, 5000u);
  EXPECT_EQ(again.entries[4999].id, 9000u);

  // A foreign file gives an empty index with room to grow.
  tmp.Write("prog/data/info/news.ntl", "zkni02" + std::string(92, '\0'));
  // The last character of the tag differs, so the 92 bytes after it must not be taken for an
  // entry.
  TNewsIndex foreign;
  foreign.Load();
  EXPECT_EQ(foreign.count, 0u);
  EXPECT_EQ(foreign.capacity, 1000u);
}

TEST_F(NewsIndex, PutKeepsIdsSortedAndUnique) {
  TNewsIndex index;
  index.Load();
  tmp.Write("prog/data/info/00000003.txt", "old text");
  // The ids are put out of order on purpose; the index has to end up as 3, 5, 9.
  for (std::uint32_t id : {5u, 3u, 9u}) ASSERT_TRUE(index.Put(Item(id), true));
  NewsEntry read;
  ASSERT_TRUE(index.MarkRead(3, read));
  ASSERT_TRUE(index.Put(Item(3, 4, "again"), false));
  EXPECT_EQ(Ids(index), (std::vector<std::uint32_t>{3, 5, 9}));
  EXPECT_EQ(index.entries[0].Type(), 4u);
  EXPECT_FALSE(index.entries[0].IsRead());   // replaced as a whole
  EXPECT_FALSE(plat::FileExists(tmp.path() + "prog/data/info/00000003.txt"));   // to be fetched again
}

TEST_F(NewsIndex, QueriesByTypeAndHeadline) {
  TNewsIndex index;
  index.Load();
  std::uint32_t types[] = {2, 1, 2, 2, 2};
  for (std::uint32_t i = 0; i < 5; ++i) index.Put(Item(10 + i, types[i], i == 1 ? "Copper Up" : "x"), false);
  // Cleared by hand, so that the flag checked below reflects MarkRead alone.
  index.dirty = false;

  NewsEntry out[5];
  // Type 2 has the ids 10, 12, 13 and 14. The newest three are returned, but in rising order.
  ASSERT_EQ(index.GetLatest(2, out, 3), 3u);
  EXPECT_EQ(IdsOf(out, 3), (std::vector<std::uint32_t>{12, 13, 14}));
  ASSERT_EQ(index.GetLatest(1, out, 3), 1u);
  EXPECT_EQ(out[0].id, 11u);
  // Type 0 matches every type.
  EXPECT_EQ(index.GetLatest(0, out, 5), 5u);

  NewsEntry found;
  EXPECT_TRUE(index.Find(0, "COPPER up", found));
  EXPECT_EQ(found.id, 11u);
  EXPECT_FALSE(index.Find(2, "copper up", found));
  // True asks for the lowest id of the type, false for the highest; a type without entries gives
  // -1.
  EXPECT_EQ(index.GetEdgeId(true, 2), 10);
  EXPECT_EQ(index.GetEdgeId(false, 1), 11);
  EXPECT_EQ(index.GetEdgeId(false, 7), -1);

  EXPECT_FALSE(index.MarkRead(99, found));
  EXPECT_FALSE(index.dirty);
  EXPECT_TRUE(index.MarkRead(12, found));
  EXPECT_TRUE(found.IsRead());
  EXPECT_TRUE(index.dirty);
}

TEST_F(NewsIndex, WithoutMemoryTheOldestMakeRoomAndSavesLeaveNoStaleTail) {
  WriteFile(1500);
  TNewsIndex index;
  index.Load();
  ASSERT_EQ(index.capacity, 2500u);
  while (index.count < index.capacity) index.Put(Item(10000 + index.count), true);
  ASSERT_TRUE(index.Save());
  // The index is full at this point, so the next put would have to grow it. With each allocation
  // failing, it drops id 1 instead and the count stays at 2500.
  testhooks::SetMemAllocFailure([](std::size_t) { return true; });
  EXPECT_TRUE(index.Put(Item(50000), true));
  testhooks::SetMemAllocFailure(nullptr);
  EXPECT_EQ(index.count, 2500u);
  EXPECT_EQ(index.entries[0].id, 2u);   // the oldest went
  EXPECT_EQ(index.entries[2499].id, 50000u);

  // Written through a temporary file: a failed write keeps the old file and the changes.
  auto before = plat::ReadFileBytes(File());
  // Removing the temporary file just before the rename leaves nothing to move into place, so the
  // save fails at its last step.
  plat::testhooks::SetBeforeRenameHook([](const std::string& temp) { plat::RemoveFile(temp); });
  EXPECT_FALSE(index.Save());
  // The hook has to go before the retry, which would fail the same way.
  plat::testhooks::SetBeforeRenameHook(nullptr);
  EXPECT_TRUE(index.dirty);
  EXPECT_EQ(plat::ReadFileBytes(File()), before);
  ASSERT_TRUE(index.Save());
  EXPECT_EQ(plat::FileSizeOf(File()), 6u + 2500 * 92);
}

}  // namespace
}  // namespace zenterm
