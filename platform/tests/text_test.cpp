#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, EveryValidGbkDoubleByteCharacterRoundTrips) {
  int valid = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8 = plat::GbkToUtf8(gbk);
      if (utf8 == "\xEF\xBF\xBD") continue;   // not a GBK character
      ++valid;
      ASSERT_EQ(plat::Utf8ToGbk(utf8), gbk) << std::hex << lead << " " << trail;
    }
  }
  // GBK assigns well over 20,000 double-byte codes.
  EXPECT_GT(valid, 21000);
}

TEST(Text, KnownCharactersAndReplacements) {
  EXPECT_EQ(plat::GbkToUtf8("\xD6\xD0\xCE\xC4"), "中文");
  EXPECT_EQ(plat::Utf8ToGbk("宋体"), "\xCB\xCE\xCC\xE5");
  EXPECT_EQ(plat::Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");   // no emoji in GBK
  EXPECT_EQ(plat::GbkToUtf8("a\xD6"), "a\xEF\xBF\xBD");          // a lead byte cut off at the end
}

TEST(Text, TruncationNeverSplitsACharacter) {
  const std::string s = "A\xD6\xD0\xCE\xC4" "B";   // A 中 文 B
  struct Case { std::size_t max; std::string want; };
  for (const Case& c : {Case{0, ""}, Case{1, "A"}, Case{2, "A"}, Case{3, "A\xD6\xD0"}, Case{4, "A\xD6\xD0"},
                        Case{5, "A\xD6\xD0\xCE\xC4"}, Case{6, s}, Case{60, s}}) {
    EXPECT_EQ(plat::GbkTruncate(s, c.max), c.want) << c.max;
  }
  char field[4];
  plat::CopyToField(field, sizeof field, s);
  EXPECT_EQ(std::string(field, 4), std::string("A\xD6\xD0\0", 4));
  EXPECT_EQ(plat::FieldToUtf8(field, sizeof field), "A中");
}

TEST(Text, AsciiCaseLeavesGbkTrailBytesAlone) {
  // 0xB0 0x61 is a GBK character whose trail byte is 'a'.
  std::string s = "ab\xB0" "a" "cD";
  EXPECT_EQ(plat::AsciiUpper(s), "AB\xB0" "a" "CD");
  EXPECT_EQ(plat::AsciiLower("AB\xB0" "A" "Cd"), "ab\xB0" "A" "cd");
  EXPECT_TRUE(plat::Utf8EqualNoCase("Color01", "COLOR01"));
  EXPECT_TRUE(plat::Utf8EqualNoCase("板块A", "板块a"));
  EXPECT_FALSE(plat::Utf8EqualNoCase("板块", "板"));
}

}  // namespace
