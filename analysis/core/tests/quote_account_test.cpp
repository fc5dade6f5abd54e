#include "analysis/core/quote_account.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zenterm {
namespace {

TEST(QuoteAccountTest, RightsBitsAndDateFromTheLoginAnswer) {
  std::uint8_t answer[128] = {};
  const std::uint16_t date = static_cast<std::uint16_t>((12 << 9) | (3 << 5) | 5);   // 2012-03-05
  std::memcpy(answer, &date, 2);
  answer[2 + 95] = 0x02;        // bit 766: market 47, group 14
  answer[2] = 0x80;             // bit 0: market 0, group 0
  answer[98 + 15] = 0x01;       // the last category bit: 128
  SetQuoteRights(answer);
  EXPECT_EQ(QuoteRightsDate(), 120305);
  EXPECT_TRUE(HasMarketRight(0, 0));
  EXPECT_FALSE(HasMarketRight(0, 1));
  EXPECT_TRUE(HasMarketRight(47, 14));
  EXPECT_FALSE(HasMarketRight(48, 0));
  EXPECT_FALSE(HasMarketRight(0, 15));
  EXPECT_TRUE(HasInfoRight(128));
  EXPECT_FALSE(HasInfoRight(127));
  EXPECT_FALSE(HasInfoRight(0));
  EXPECT_FALSE(HasInfoRight(129));
  QuoteUser() = QuoteUserInfo{};
}

}  // namespace
}  // namespace zenterm
