/*
 * Checks the scrambled form in which texts are stored, the hex and XOR helpers, and the order log
 * written with them. A stored text is a six-digit seed followed by three digits for each byte,
 * which carry the byte mixed with a keystream grown from that seed, so the seed travels with the
 * text. The log tests write into a temporary folder, and the lines are turned back with the same
 * helpers.
 */
#include "onlinetrade/protocol/stored_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

TEST(StoredText, TwoStoredFormsReadBackToTheText) {
  std::string a = ScrambleStoredText("123456", 100000), b = ScrambleStoredText("123456", 734521);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 6u + 18u);
  EXPECT_EQ(UnscrambleStoredText(a), "123456");
  EXPECT_EQ(UnscrambleStoredText(b), "123456");
  std::string r1 = ScrambleStoredText("pass"), r2 = ScrambleStoredText("pass");
  EXPECT_EQ(UnscrambleStoredText(r1), "pass");
  EXPECT_EQ(UnscrambleStoredText(r2), "pass");
  std::string all;
  // All byte values but 0, which also makes 255 bytes, the longest text accepted; 256 throws
  // below.
  for (int i = 0; i < 255; ++i) all += static_cast<char>(i + 1);
  EXPECT_EQ(UnscrambleStoredText(ScrambleStoredText(all, 999998)), all);
  EXPECT_THROW(ScrambleStoredText(std::string(256, 'x')), std::length_error);
}

TEST(StoredText, MalformedAndEdgeForms) {
  EXPECT_EQ(ScrambleStoredText("", 123456), "123456");
  EXPECT_EQ(UnscrambleStoredText("123456"), "");
  EXPECT_EQ(UnscrambleStoredText("1234561234"), "");   // not whole groups: empty, well formed
  EXPECT_EQ(UnscrambleStoredText("12345"), std::nullopt);
  EXPECT_EQ(UnscrambleStoredText("12a456001"), std::nullopt);
  EXPECT_EQ(UnscrambleStoredText("1234560a1"), std::nullopt);
  // A group above 255 counts modulo 256.
  EXPECT_EQ(UnscrambleStoredText("123456300"), UnscrambleStoredText("123456044"));
}

TEST(StoredText, KeepsTheSharedConstants) {
  // The back end scrambles the agents' passwords with the same constants; this form is fixed.
  EXPECT_EQ(ScrambleStoredText("ab", 100000), ScrambleStoredText("ab", 100000, StoredTextConstants{52845, 22719}));
  std::string s = ScrambleStoredText("ab", 100000);
  // seed 100000: state 34464, first byte 'a' ^ (34464 >> 8 = 134) = 231.
  EXPECT_EQ(s.substr(0, 9), "100000231");
  // A seed whose multiplier is 32768 or more: the keystream wraps at 16 bits, never overflows.
  const std::string stored = "200000060187155144013096223113163";
  // 200000 modulo 65,536 is 3392, whose high byte is 13; '1' is 49, and 49 ^ 13 gives 60, the
  // first group 060.
  EXPECT_EQ(ScrambleStoredText("127.0.0.1", 200000), stored);
  EXPECT_EQ(UnscrambleStoredText(stored), "127.0.0.1");
}

TEST(XorHex, ScrambleAndHexRules) {
  EXPECT_EQ(StrToHex("abc"), "616263");
  // Characters go in pairs, and a pair's value stops at a non-hex sign: 4g gives 04, 14 gives 14,
  // the lone 2 gives 02.
  EXPECT_EQ(HexToStr("4g142"), std::string("\x04\x14\x02", 3));
  EXPECT_EQ(HexToStr("61zz"), "a");
  EXPECT_EQ(HexToStr("6a6B"), "jk");
  EXPECT_EQ(XorScramble(XorScramble("order line")), "order line");
  EXPECT_NE(XorScramble("abc"), "abc");
  EXPECT_EQ(HexToUnscramble(ScrambleToHex("10001#13#10x|y|")), "10001#13#10x|y|");
}

TEST(OrderLog, FirstLineOfTheDayCarriesTheClient) {
  plat::testing::TempDir dir;
  // WriteOrderLog does not make the folder, as the next log test shows by leaving it out and
  // getting false.
  ASSERT_TRUE(plat::MakeDirs(dir.path() + "/10001/Log"));
  EXPECT_TRUE(WriteOrderLog(dir.path(), 10001, 20261218, "2026-12-18 09:30:00|10001|a|"));
  EXPECT_TRUE(WriteOrderLog(dir.path(), 10001, 20261218, "2026-12-18 09:31:00|10001|b|"));
  std::ifstream in(OrderLogPath(dir.path(), 10001, 20261218), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  auto cut = text.find("\r\n");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(HexToUnscramble(text.substr(0, cut)), "10001#13#102026-12-18 09:30:00|10001|a|");
  // Starts behind the first line's two-byte line end; the 4 takes off that one and the one closing
  // the file.
  EXPECT_EQ(HexToUnscramble(text.substr(cut + 2, text.size() - cut - 4)), "2026-12-18 09:31:00|10001|b|");
}

TEST(OrderLog, AFailedWriteIsReportedNotThrown) {
  plat::testing::TempDir dir;
  std::string logged;
  EXPECT_FALSE(WriteOrderLog(dir.path(), 10001, 20261218, "x|", [&](const std::string& l) { logged = l; }));
  EXPECT_NE(logged.find("order log"), std::string::npos);
  EXPECT_FALSE(WriteOrderLog(dir.path(), 10001, 20261218, "x|"));
}

}  // namespace
}  // namespace deltrex
