// The batch-group file: members shared out by the groups' counts, sizes that do not fit refused,
// the old flat file turned into one group, and a save read back whole.
#include "orderclient/windows/batch_groups.h"

#include <gtest/gtest.h>

#include "orderclient/windows/auto_host.h"
#include "platform/files.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace corvord::ticket_test {
namespace {

// Builds batch-group files byte by byte, so that the decoder is checked against a fixed layout and
// not against its own encoder. Count, then GroupBytes records, then MemberBytes records are joined
// in that order, and the tests decode the result. Each text takes 13 bytes: a length byte, then up
// to 12 GBK bytes, zero padded. A longer text would make the string grow and shift every field
// behind it.
std::string Short(const std::string& gbk) {
  std::string out(13, '\0');
  out[0] = static_cast<char>(gbk.size());
  out.replace(1, gbk.size(), gbk);
  return out;
}

// 47 bytes: three 13-byte texts fill 0 to 38, the member count sits at 39 and a leftover value at
// 43. That leftover is nonzero so that a decoder relying on it would show up.
std::string GroupBytes(const std::string& no, const std::string& ref, std::int32_t count) {
  std::string rec = Short(no) + Short("name") + Short(ref) + std::string(8, '\0');
  PutLE32(rec, 39, count);
  PutLE32(rec, 43, 0x12345678);   // a stale list reference
  return rec;
}

// 23 bytes: the account in 0 to 12, two flag bytes set, then two 32-bit numbers at 15 and 19, the
// second being PlainRatio.
std::string MemberBytes(const std::string& account, int plainRatio) {
  std::string rec = Short(account) + std::string(10, '\0');
  rec[13] = 1;
  rec[14] = 1;
  PutLE32(rec, 15, 1);
  PutLE32(rec, 19, plainRatio);
  return rec;
}

std::string Count(std::int32_t n) {
  std::string out(4, '\0');
  PutLE32(out, 0, n);
  return out;
}

std::vector<std::string> Accounts(const BrtchGroupRecord& g) {
  std::vector<std::string> out;
  for (const auto& m : g.Members) out.push_back(m.UserNo);
  return out;
}

TEST(BatchGroupsFile, MembersFollowTheCountsAndExtraOnesAreDropped) {
  std::string bytes = Count(2) + GroupBytes("G1", "A2", 3) + GroupBytes("G2", "", 1);
  // Five members against counts of 3 and 1: G1 takes A1 to A3, G2 takes A4, and A5 belongs to no
  // group.
  for (int i = 1; i <= 5; ++i) bytes += MemberBytes("A" + std::to_string(i), i);
  BrtchGroupList list;
  ASSERT_TRUE(DecodeBrtchGroups(list, bytes));
  ASSERT_EQ(list.groups.size(), 2u);
  EXPECT_EQ(Accounts(*list.groups[0]), (std::vector<std::string>{"A1", "A2", "A3"}));
  EXPECT_EQ(Accounts(*list.groups[1]), (std::vector<std::string>{"A4"}));
  EXPECT_EQ(list.groups[0]->RefCustomer, "A2");
  EXPECT_EQ(list.groups[0]->Members[1].PlainRatio, 2);
  // The result points into the group's own Members, so it is good only while that vector is
  // unchanged. G2 names no reference and yields null.
  EXPECT_EQ(FindReferenceMember(list, "G1"), &list.groups[0]->Members[1]);
  EXPECT_EQ(FindReferenceMember(list, "G2"), nullptr);
}

TEST(BatchGroupsFile, SizesThatDoNotFitAreRefused) {
  const std::string two = Count(2) + GroupBytes("G1", "", 0) + GroupBytes("G2", "", 0);
  const std::string cases[] = {
      two + std::string(10, '\0'),                  // 10 is no whole member
      Count(3) + GroupBytes("G1", "", 0),           // fewer groups than counted
      Count(0x7FFFFFFF) + GroupBytes("G1", "", 0),  // a count far past the end
      Count(-1),
      std::string(3, '\0'),
  };
  for (const std::string& bytes : cases) {
    BrtchGroupList list;
    EXPECT_FALSE(DecodeBrtchGroups(list, bytes));
    EXPECT_TRUE(list.groups.empty());
  }
  // The same two groups without the 10 stray bytes decode, so it was the tail alone that got the
  // first case refused.
  BrtchGroupList list;
  EXPECT_TRUE(DecodeBrtchGroups(list, two));
  EXPECT_FALSE(LoadBrtchGroups(list, "/nonexistent/x.brt"));
}

TEST(BatchGroupsFile, OldFlatFileBecomesTheDefaultGroup) {
  plat::testing::TempDir dir;
  std::string bytes;
  // An old record is the 23-byte member plus one byte that marks the reference. Only 802 has it
  // set, and the new group takes both its number and its reference from that account.
  for (int i = 1; i <= 3; ++i) bytes += MemberBytes("80" + std::to_string(i), i) + std::string(1, i == 2 ? 1 : 0);
  dir.Write("8001.brt", bytes);
  BrtchGroupList list;
  InitBrtchGroups(list, dir / "8001.brt", false);
  ASSERT_EQ(list.groups.size(), 1u);
  const BrtchGroupRecord& g = *list.groups[0];
  EXPECT_EQ(g.GroupName, "默认分组");
  EXPECT_EQ(g.GroupNo, "802");
  EXPECT_EQ(g.RefCustomer, "802");
  EXPECT_EQ(Accounts(g), (std::vector<std::string>{"801", "802", "803"}));

  // Saved in the new format and read back as such.
  ASSERT_TRUE(SaveBrtchGroups(list, dir / "8001.brt"));
  BrtchGroupList again;
  InitBrtchGroups(again, dir / "8001.brt", true);
  ASSERT_EQ(again.groups.size(), 1u);
  EXPECT_EQ(again.groups[0]->GroupName, "默认分组");
  EXPECT_EQ(Accounts(*again.groups[0]), Accounts(g));
  const auto stored = plat::ReadFileBytes(dir / "8001.brt");
  ASSERT_TRUE(stored);
  // 120 bytes: the count, one group and three members of 23, the marker byte of the old records
  // being gone.
  EXPECT_EQ(stored->size(), 4 + 47 + 3 * 23u);
  // The name's text starts at 18: 4 for the count, 13 for the group number, 1 for the name's
  // length byte.
  EXPECT_EQ(stored->substr(4 + 14, 8), plat::Utf8ToGbk("默认分组"));
}

TEST(BatchGroupsFile, LongTextsAreCutToTwelveBytes) {
  BrtchGroupList list;
  auto g = std::make_unique<BrtchGroupRecord>();
  g->GroupNo = "ABCDEFGHIJKLMNOP";
  // Eight characters are 16 bytes in GBK, so the cut at 12 leaves six whole ones. Cutting the
  // UTF-8 form at 12 would leave only four.
  g->GroupName = "七个汉字的组名字";
  list.groups.push_back(std::move(g));
  BrtchGroupList back;
  ASSERT_TRUE(DecodeBrtchGroups(back, EncodeBrtchGroups(list)));
  EXPECT_EQ(back.groups[0]->GroupNo, "ABCDEFGHIJKL");
  EXPECT_EQ(back.groups[0]->GroupName, "七个汉字的组");
}

TEST(BatchGroups, MemberVolumeRoundsHalvesToEven) {
  struct Case {
    int volume, ratio, ref, want;
  };
  // Volume * ratio / ref: 5 * 1 / 2 = 2.5 goes to 2 while 7 * 1 / 2 = 3.5 goes to 4, which
  // rounding halves up would not give. A ref of 0 yields 0 instead of a division.
  const Case cases[] = {{5, 1, 2, 2}, {7, 1, 2, 4}, {10, 7, 5, 14}, {5, 0, 2, 0}, {5, 3, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(BrtchMemberVolume(c.volume, c.ratio, c.ref), c.want);
}

}  // namespace
}  // namespace corvord::ticket_test
