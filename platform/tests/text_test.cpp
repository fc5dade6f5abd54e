/*
 * Checks the text helpers on literal byte strings: conversion between GBK and UTF-8, cutting to a
 * byte limit, ASCII case, trimming and Base64. The tests share no state, and most run a small
 * table through one helper. Expected GBK text is written as hex escapes, so a wrong conversion
 * cannot hide behind the encoding of the source.
 */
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
      // Counting keeps the skip above honest: a decoder that gave the replacement character for
      // everything would pass the loop but fail the total.
      ++valid;
      // Coming back to the same two bytes also shows that no two counted codes decode to one
      // character, as only one of them could return unchanged.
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
  // The literal is split before B because B is a hex digit and would otherwise be read as part of
  // the \xC4 escape.
  const std::string s = "A\xD6\xD0\xCE\xC4" "B";   // A 中 文 B
  struct Case { std::size_t max; std::string want; };
  // The limit counts bytes. 中 fills bytes 2 and 3 and 文 bytes 4 and 5, so a limit of 2 gives only
  // A and a limit of 4 stops after 中.
  for (const Case& c : {Case{0, ""}, Case{1, "A"}, Case{2, "A"}, Case{3, "A\xD6\xD0"}, Case{4, "A\xD6\xD0"},
                        Case{5, "A\xD6\xD0\xCE\xC4"}, Case{6, s}, Case{60, s}}) {
    EXPECT_EQ(plat::GbkTruncate(s, c.max), c.want) << c.max;
  }
  char field[4];
  plat::CopyToField(field, sizeof field, s);
  // The explicit length of 4 brings the closing zero into the comparison; without it the string
  // would end at that zero.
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

TEST(Text, TrimTakesOffWhatTheCallerPadsWith) {
  struct Case {
    std::string_view in, chars, want;
    // Picks the one-argument Trim, since an empty chars column alone would not tell the default
    // set from an empty one.
    bool defaultSet;
  };
  const Case cases[] = {
      {std::string_view("\0\t a b\r\n\x01", 8), "", "a b", true},  // every byte up to the blank
      {"\xD6\xD0 ", "", "\xD6\xD0", true},                           // GBK stays whole
      {"   ", "", "", true},
      {"", "", "", true},
      {" \ta\v\f\r\n", plat::kAsciiSpaces, "a", false},
      {"\t a \x01", " \t", "a \x01", false},  // only the bytes asked for
      {" \r\na\t", " \t\r\n", "a", false},
      {"\t a\t", " ", "\t a\t", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
    EXPECT_EQ(c.defaultSet ? plat::Trim(c.in) : plat::Trim(c.in, c.chars), c.want);
  }
  EXPECT_EQ(plat::TrimLeft(" \ta \t", " \t"), "a \t");
  // The trailing \r is not in the set, so trimming stops at once and the blank and tab before it
  // stay.
  EXPECT_EQ(plat::TrimRight(" \ta \t\r", " \t"), " \ta \t\r");
  EXPECT_EQ(plat::TrimRight(" \ta \t", " \t"), " \ta");
  EXPECT_EQ(plat::TrimLeft("  ", " "), "");
}

TEST(Text, Base64StandardAlphabetAndPadding) {
  struct Case {
    std::string_view in, out;
  };
  // Lengths that leave one, two or no bytes over after groups of three give two, one or no padding
  // signs. In the last row FF FE FD splits into 63, 63, 59, 61, which is //79 and so reaches the
  // slash of the alphabet.
  const Case cases[] = {{"", ""},           {"a:", "YTo="},         {"u:p", "dTpw"},
                        {"ab:cd", "YWI6Y2Q="}, {"ab:cde", "YWI6Y2Rl"}, {"user:pw", "dXNlcjpwdw=="},
                        {"a:bc", "YTpiYw=="},  {"\xff\xfe\xfd?", "//79Pw=="}};
  for (const Case& c : cases) EXPECT_EQ(plat::Base64Encode(c.in), c.out) << c.in;
  // Credentials of any length stay one header line.
  EXPECT_EQ(plat::Base64Encode(std::string(63, 'a')).find_first_of("\r\n"), std::string::npos);
}

}  // namespace
