// Batch order groups: accounts that receive one order together, each in proportion to its ratio
// against the group's reference customer. The list lives from login to exit; its file in the data
// folder is named after the login account with ".brt": an int32 group count, the 47-byte group
// records, then every group's 23-byte member records in turn. An older file of the same name is a
// flat run of 24-byte member records (a reference byte added), read once and turned into one group.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvord {

inline constexpr std::size_t kBrtchGroupSize = 47;
inline constexpr std::size_t kBrtchMemberSize = 23;
inline constexpr std::size_t kBrtchOldMemberSize = 24;

// Texts are UTF-8 in memory and at most 12 GBK bytes in the file.
struct BrtchMemberRecord {
  std::string UserNo;          // 资金帐号
  bool General = false;        // 通用下单
  bool Plain = false;          // 普通下单
  std::int32_t GeneralRatio = 0;  // 通用比例
  std::int32_t PlainRatio = 0;    // 普通比例
};

struct BrtchOldMember {
  BrtchMemberRecord member;
  bool reference = false;
};

struct BrtchGroupRecord {
  std::string GroupNo;         // 组号
  std::string GroupName;       // 组名
  std::string RefCustomer;     // 参照客户; empty when none was chosen
  std::vector<BrtchMemberRecord> Members;
};

class BrtchGroupList {
 public:
  std::vector<std::unique_ptr<BrtchGroupRecord>> groups;
  // The group the settings window shows; the lookup tries it first.
  BrtchGroupRecord* current = nullptr;

  void Clear() {
    groups.clear();
    current = nullptr;
  }
};

// New format into the list (appended); false, nothing added, when the file is missing or its
// size does not fit its group count.
bool LoadBrtchGroups(BrtchGroupList& list, const std::string& file);
// Replaces the file as a whole; false when it could not be written.
bool SaveBrtchGroups(const BrtchGroupList& list, const std::string& file);
std::string EncodeBrtchGroups(const BrtchGroupList& list);
bool DecodeBrtchGroups(BrtchGroupList& list, std::string_view bytes);
// The old flat format; nullopt when the file is missing or not a whole number of records.
std::optional<std::vector<BrtchOldMember>> LoadOldBrtchMembers(const std::string& file);
// One group "默认分组" holding the old records; its number and reference are the account of the
// first record marked as reference.
void MakeDefaultBrtchGroup(BrtchGroupList& list, std::vector<BrtchOldMember> old);
// After login: the old format first unless newFormat, then the new one.
void InitBrtchGroups(BrtchGroupList& list, const std::string& file, bool newFormat);

BrtchGroupRecord* FindBrtchGroup(BrtchGroupList& list, std::string_view groupNo);
const BrtchMemberRecord* FindReferenceMember(BrtchGroupList& list, std::string_view groupNo);
const BrtchMemberRecord* FindReferenceMember(const BrtchGroupRecord& group);

// A member's share of the reference volume: volume x ratio / reference ratio, halves to even;
// 0 when the reference ratio is not above 0.
std::int32_t BrtchMemberVolume(std::int32_t volume, std::int32_t ratio, std::int32_t refRatio);

}  // namespace corvord
