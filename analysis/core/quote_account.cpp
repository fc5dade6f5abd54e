/*
 * Unpacks the rights part of a login answer into bitmaps and a decimal date, then answers right
 * queries by testing single bits.
 */
#include "analysis/core/quote_account.h"

#include <cstring>

namespace zenterm {
namespace {

bool TestBit(const std::uint8_t* bits, std::uint32_t n) { return (bits[n / 8] & (0x80u >> (n % 8))) != 0; }

}  // namespace

void QuoteAccount::SetRights(const std::uint8_t* accountInfo) {
  std::memcpy(user.marketRights, accountInfo + 2, sizeof user.marketRights);
  std::memcpy(user.infoRights, accountInfo + 98, sizeof user.infoRights);
  // Little-endian word: day in bits 0-4, month in bits 5-8, year above. 0x3065 gives day 5, month
  // 3, year 24, so 240305.
  const std::uint16_t packed = static_cast<std::uint16_t>(accountInfo[0] | accountInfo[1] << 8);
  const int day = packed & 0x1F;
  const int month = (packed >> 5) & 0xF;
  const int year = packed >> 9;   // years since 2000
  rightsDate = year * 10000 + month * 100 + day;
}

bool QuoteAccount::HasMarketRight(std::uint32_t market, std::uint32_t group) const {
  // Each market has 16 bits, yet group 15 is refused.
  if (market > 47 || group > 14) return false;
  return TestBit(user.marketRights, market * 16 + group);
}

bool QuoteAccount::HasInfoRight(std::uint32_t category) const {
  if (category < 1 || category > 128) return false;
  return TestBit(user.infoRights, category - 1);
}

}  // namespace zenterm
