/*
 * Feeds a hand-built login answer to SetRights and checks the decoded date and the edges of both
 * rights bitmaps.
 */
#include "analysis/core/quote_account.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zenterm {
namespace {

TEST(QuoteAccountTest, RightsBitsAndDateFromTheLoginAnswer) {
  QuoteAccount account;
  std::uint8_t answer[128] = {};
  const std::uint16_t date = static_cast<std::uint16_t>((12 << 9) | (3 << 5) | 5);   // 2012-03-05
  std::memcpy(answer, &date, 2);
  // Bits run from the top of each byte, 16 to a market: 47 * 16 + 14 = 766, so byte 95, mask 0x80
  // >> 6 = 0x02.
  answer[2 + 95] = 0x02;        // bit 766: market 47, group 14
  answer[2] = 0x80;             // bit 0: market 0, group 0
  answer[98 + 15] = 0x01;       // the last category bit: 128
  account.SetRights(answer);
  EXPECT_EQ(account.rightsDate, 120305);
  EXPECT_TRUE(account.HasMarketRight(0, 0));
  EXPECT_FALSE(account.HasMarketRight(0, 1));
  EXPECT_TRUE(account.HasMarketRight(47, 14));
  EXPECT_FALSE(account.HasMarketRight(48, 0));
  EXPECT_FALSE(account.HasMarketRight(0, 15));
  EXPECT_TRUE(account.HasInfoRight(128));
  EXPECT_FALSE(account.HasInfoRight(127));
  EXPECT_FALSE(account.HasInfoRight(0));
  EXPECT_FALSE(account.HasInfoRight(129));
}

}  // namespace
}  // namespace zenterm
