// The field dictionary of the trading server's packages: for every (group, FID) a display name,
// an English name, a type code and the decimals the package writer scales floats by.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvord {

// Short text as the dictionary keeps it: a length byte and up to 30 GBK characters.
struct ProtocolShortText {
  std::uint8_t length;
  char text[30];
};

// One dictionary entry, read-only. A FID without an entry is all zero bytes.
struct TProtocolField {
  ProtocolShortText displayName;   // GBK
  ProtocolShortText englishName;
  std::uint8_t type;               // 1 char, 2 code, 3 integer, 5 number, 6 date, 7 date-time, 8 text
  std::uint8_t decimals;
};
static_assert(sizeof(TProtocolField) == 64);

inline constexpr int kProtocolGroups = 3;
inline constexpr int kMaxFid = 256;

// The entry of a group's FID; nullptr when the group is not 1-3 or the FID is outside 0-255.
// A FID without an entry gives its zero entry (type 0).
const TProtocolField* GetProtocolField(int group, int fid);

// The display name as UTF-8 for logs; empty when the FID has no entry.
std::string_view ProtocolFieldName(int group, int fid);
// The English name; empty when the FID has no entry.
std::string_view ProtocolFieldEnglishName(int group, int fid);

}  // namespace corvord
