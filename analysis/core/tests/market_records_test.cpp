/*
 * Checks the packed stock reference, the trimming of name entries and the two searches by time.
 * The reference tests install a lookup that reads a shared map and edit that map between
 * constructions, which shows that a reference works out its group anew on each copy instead of
 * carrying it along. The other tests need no lookup and run on records built in place.
 */
#include "analysis/core/market_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "analysis/core/earray.h"

namespace zenterm {
namespace {

// A registry stand-in: one market (slot 2) whose name table gives each index a group.
std::map<std::uint16_t, int> groupsOfMarket2;
int LookupGroup(std::uint8_t market, std::uint16_t index) {
  if (market != 2) return -1;
  auto it = groupsOfMarket2.find(index);
  return it == groupsOfMarket2.end() ? 4 : it->second;   // beyond the table: the last group
}

class StkPtrTest : public ::testing::Test {
 protected:
  // The tests edit the global map, so it is filled afresh before each one.
  void SetUp() override {
    groupsOfMarket2 = {{0, 0}, {1, 1}, {7, 2}};
    SetStkGroupLookup(&LookupGroup);
  }
  void TearDown() override { SetStkGroupLookup(nullptr); }
};

TEST_F(StkPtrTest, EveryConstructionCopyAndAssignmentRecomputesTheGroup) {
  STKPTR p(2, 99, 7);
  EXPECT_EQ(p.group, 2);
  // LookupGroup would answer 4 for an index outside the map, so the 255 expected from the copy
  // cannot be its answer for kNone.
  STKPTR none(2, 0, STKPTR::kNone);
  none.group = 3;   // whatever the source holds
  STKPTR copied(none);
  EXPECT_EQ(copied.group, 255);
  EXPECT_TRUE(copied.IsEmpty());

  groupsOfMarket2[7] = 1;   // the name table was reloaded and the instrument moved
  STKPTR copy(p);
  EXPECT_EQ(copy.group, 1);
  STKPTR assigned;
  assigned = p;
  EXPECT_EQ(assigned.group, 1);
  EXPECT_EQ(STKPTR(2, 0, 300).group, 4);    // beyond the table
  // LookupGroup returns -1 for market 9, which the group holds as 255.
  EXPECT_EQ(STKPTR(9, 0, 1).group, 255);    // no market in the slot

  EArray<STKPTR> list(4);
  list.Add(p);
  EXPECT_EQ(list.GetAt(0).group, 1);
  groupsOfMarket2[7] = 0;
  EXPECT_EQ(list.GetAt(0).group, 0);   // GetAt copies
}

TEST_F(StkPtrTest, PackedFormAndEqualityUseMarketAndIndex) {
  STKPTR p(2, 0, 0x1234);
  EXPECT_EQ(p.Packed() & 0xFF, 2u);
  EXPECT_EQ(p.Packed() >> 16, 0x1234u);
  EXPECT_EQ(STKPTR::FromPacked(p.Packed()), p);
  STKPTR other = p;
  other.group = 9;
  EXPECT_TRUE(other == p);
  EXPECT_FALSE(STKPTR(3, 0, 0x1234) == p);
  // In memory the market comes first and the index follows from byte 2, low byte first: 0x1234 is
  // stored as 0x34, 0x12.
  std::uint8_t bytes[4];
  std::memcpy(bytes, &p, 4);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[2], 0x34);
  EXPECT_EQ(bytes[3], 0x12);
}

TEST(MarketRecords, NameEntriesTrimAndReadAZeroVolumeUnitAsOne) {
  NameTableEntry e{};
  std::memcpy(e.code, "cu0601 ", 7);
  std::memcpy(e.name, "\xcd\xad  \0", 5);
  e.TrimFields();
  // The explicit length keeps the read inside the seven bytes copied above.
  EXPECT_STREQ(std::string(e.code, 7).c_str(), "cu0601");
  EXPECT_STREQ(e.name, "\xcd\xad");
  EXPECT_EQ(e.VolumeUnit(), 1u);
  e.volumeUnit = 10;
  EXPECT_EQ(e.VolumeUnit(), 10u);
}

TEST(MarketRecords, TimeSearchesAreExactAndBounded) {
  BarRecord bars[5] = {};
  std::uint32_t times[5] = {};
  // The bars lie two days apart, on March 5, 7, 9, 11 and 13, so March 6 falls in a gap.
  for (int i = 0; i < 5; ++i) times[i] = bars[i].time = MakePackedTime(2012, 3, 5 + 2 * i);
  struct Case {
    std::uint32_t time;
    int count;
    int expected;
  };
  // The count bounds the search, not the array: times[3] is found within 4 entries, while times[4]
  // is not, although it is there.
  const Case cases[] = {
      {times[0], 5, 0}, {times[1], 5, 1}, {times[2], 5, 2}, {times[3], 5, 3}, {times[4], 5, 4},
      {MakePackedTime(2012, 3, 6), 5, -1},   // between bars
      {MakePackedTime(2012, 3, 1), 5, -1},   // before the first
      {MakePackedTime(2012, 4, 1), 5, -1},   // after the last
      {times[0], 0, -1},
      {times[0], 1, 0},
      {times[3], 4, 3},
      {times[4], 4, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindBarByTime(bars, c.count, c.time), c.expected) << c.time << " in " << c.count;
    EXPECT_EQ(FindTime(times, c.count, c.time), c.expected) << c.time << " in " << c.count;
  }
  EXPECT_EQ(FindTime(nullptr, 5, times[0]), -1);
}

}  // namespace
}  // namespace zenterm
