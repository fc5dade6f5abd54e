/*
 * Converts batch order groups between memory and the group file, and answers the lookups and
 * volume sums made on them. Encoding writes the count, the fixed-size group records and then the
 * members of all groups in one run, so a member's group follows only from its position and the
 * counts. Decoding checks the sizes first and touches the caller's list last. InitBrtchGroups
 * clears the list and fills it from the old flat format or the new one; the lookups hand out
 * pointers into the records held there.
 */
#include "orderclient/windows/batch_groups.h"

#include <cmath>

#include "orderclient/windows/auto_host.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {

namespace {

constexpr std::size_t kShortText = 12;
constexpr std::uint64_t kMaxFileBytes = 64ull << 20;

// A text takes a 13-byte slot: one length byte, then at most 12 GBK bytes. The caller's record is
// already zeroed, so the unused tail stays zero, and replacing n bytes by n keeps the record's
// size.
void PutShort(std::string& out, std::size_t at, std::string_view utf8) {
  const std::string gbk = plat::GbkTruncate(plat::Utf8ToGbk(utf8), kShortText);
  out[at] = static_cast<char>(gbk.size());
  out.replace(at + 1, gbk.size(), gbk);
}

std::string GetShort(std::string_view in, std::size_t at) {
  // Clamping keeps the read inside the slot: a length byte of 200 still reads 12 bytes.
  const std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(in[at]), kShortText);
  return plat::GbkToUtf8(in.substr(at + 1, n));
}

std::string EncodeMember(const BrtchMemberRecord& m) {
  std::string out(kBrtchMemberSize, '\0');
  PutShort(out, 0, m.UserNo);
  out[13] = m.General ? 1 : 0;
  out[14] = m.Plain ? 1 : 0;
  PutLE32(out, 15, m.GeneralRatio);
  PutLE32(out, 19, m.PlainRatio);
  return out;
}

BrtchMemberRecord DecodeMember(std::string_view in) {
  BrtchMemberRecord m;
  m.UserNo = GetShort(in, 0);
  m.General = in[13] != 0;
  m.Plain = in[14] != 0;
  m.GeneralRatio = GetLE32(in, 15);
  m.PlainRatio = GetLE32(in, 19);
  return m;
}

}  // namespace

std::string EncodeBrtchGroups(const BrtchGroupList& list) {
  std::string out(4, '\0');
  PutLE32(out, 0, static_cast<std::int32_t>(list.groups.size()));
  for (const auto& g : list.groups) {
    std::string rec(kBrtchGroupSize, '\0');
    PutShort(rec, 0, g->GroupNo);
    PutShort(rec, 13, g->GroupName);
    PutShort(rec, 26, g->RefCustomer);
    PutLE32(rec, 39, static_cast<std::int32_t>(g->Members.size()));
    out += rec;
  }
  for (const auto& g : list.groups)
    for (const BrtchMemberRecord& m : g->Members) out += EncodeMember(m);
  return out;
}

bool DecodeBrtchGroups(BrtchGroupList& list, std::string_view bytes) {
  if (bytes.size() < 4) return false;
  const std::int32_t n = GetLE32(bytes, 0);
  if (n < 0) return false;
  // The group records must fit before any member is read; what is left is whole members.
  const std::uint64_t groupBytes = static_cast<std::uint64_t>(n) * kBrtchGroupSize;
  // The product is 64-bit, so a huge count cannot wrap past this test. Two groups and three
  // members make 4 + 94 + 69 = 167 bytes, which leaves rest at 69, three members.
  if (groupBytes > bytes.size() - 4) return false;
  const std::size_t rest = bytes.size() - 4 - static_cast<std::size_t>(groupBytes);
  if (rest % kBrtchMemberSize != 0) return false;
  std::vector<std::unique_ptr<BrtchGroupRecord>> read;
  std::vector<std::int64_t> counts;
  std::size_t at = 4;
  for (std::int32_t i = 0; i < n; ++i, at += kBrtchGroupSize) {
    auto g = std::make_unique<BrtchGroupRecord>();
    const std::string_view rec = bytes.substr(at, kBrtchGroupSize);
    g->GroupNo = GetShort(rec, 0);
    g->GroupName = GetShort(rec, 13);
    g->RefCustomer = GetShort(rec, 26);
    // A negative count is taken as 0, so the running sum below cannot go down.
    counts.push_back(std::max<std::int32_t>(GetLE32(rec, 39), 0));
    read.push_back(std::move(g));
  }
  const std::size_t k = rest / kBrtchMemberSize;
  std::size_t group = 0;
  std::int64_t upTo = counts.empty() ? 0 : counts[0];
  for (std::size_t i = 0; i < k; ++i, at += kBrtchMemberSize) {
    // upTo is the member index at which the current group ends. With counts 2, 0, 1 members 0 and
    // 1 go to the first group; at i = 2 the loop steps over the empty group and the third takes
    // the member.
    while (group < counts.size() && static_cast<std::int64_t>(i) >= upTo) {
      ++group;
      if (group < counts.size()) upTo += counts[group];
    }
    if (group >= counts.size()) break;   // beyond the sum of the counts
    read[group]->Members.push_back(DecodeMember(bytes.substr(at, kBrtchMemberSize)));
  }
  for (auto& g : read) list.groups.push_back(std::move(g));
  return true;
}

bool LoadBrtchGroups(BrtchGroupList& list, const std::string& file) {
  const auto bytes = plat::ReadFileBytes(file, kMaxFileBytes);
  return bytes && DecodeBrtchGroups(list, *bytes);
}

bool SaveBrtchGroups(const BrtchGroupList& list, const std::string& file) {
  return plat::WriteFileAtomic(file, EncodeBrtchGroups(list));
}

std::optional<std::vector<BrtchOldMember>> LoadOldBrtchMembers(const std::string& file) {
  const auto bytes = plat::ReadFileBytes(file, kMaxFileBytes);
  if (!bytes || bytes->size() % kBrtchOldMemberSize != 0) return std::nullopt;
  std::vector<BrtchOldMember> out;
  const std::string_view in(*bytes);
  for (std::size_t at = 0; at < in.size(); at += kBrtchOldMemberSize)
    out.push_back({DecodeMember(in.substr(at, kBrtchMemberSize)), in[at + kBrtchMemberSize] != 0});
  return out;
}

void MakeDefaultBrtchGroup(BrtchGroupList& list, std::vector<BrtchOldMember> old) {
  auto g = std::make_unique<BrtchGroupRecord>();
  for (const BrtchOldMember& o : old) {
    if (o.reference && g->RefCustomer.empty()) g->RefCustomer = o.member.UserNo;
    g->Members.push_back(o.member);
  }
  g->GroupNo = plat::GbkToUtf8(plat::GbkTruncate(plat::Utf8ToGbk(g->RefCustomer), kShortText));
  g->GroupName = "默认分组";
  list.Clear();
  list.groups.push_back(std::move(g));
}

void InitBrtchGroups(BrtchGroupList& list, const std::string& file, bool newFormat) {
  list.Clear();
  if (!newFormat) {
    // Only the size is tested here: one new-format group with three members is 4 + 47 + 69 = 120
    // bytes, which also reads as five old records. The caller's newFormat flag therefore decides
    // first.
    if (auto old = LoadOldBrtchMembers(file)) {
      MakeDefaultBrtchGroup(list, std::move(*old));
      return;
    }
  }
  LoadBrtchGroups(list, file);
}

BrtchGroupRecord* FindBrtchGroup(BrtchGroupList& list, std::string_view groupNo) {
  // Trying current first settles duplicates: of two groups with one number the shown one is
  // returned.
  if (list.current && list.current->GroupNo == groupNo) return list.current;
  for (auto& g : list.groups)
    if (g->GroupNo == groupNo) return g.get();
  return nullptr;
}

const BrtchMemberRecord* FindReferenceMember(const BrtchGroupRecord& group) {
  for (const BrtchMemberRecord& m : group.Members)
    if (m.UserNo == group.RefCustomer) return &m;
  return nullptr;
}

const BrtchMemberRecord* FindReferenceMember(BrtchGroupList& list, std::string_view groupNo) {
  const BrtchGroupRecord* g = FindBrtchGroup(list, groupNo);
  return g ? FindReferenceMember(*g) : nullptr;
}

std::int32_t BrtchMemberVolume(std::int32_t volume, std::int32_t ratio, std::int32_t refRatio) {
  if (refRatio <= 0) return 0;
  // 10 x 7 / 5 gives 14, and 5 x 1 / 2 = 2.5 gives 2. Working in double keeps volume x ratio from
  // overflowing 32 bits.
  return static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(volume) * ratio / refRatio));
}

}  // namespace corvord
