// The trade link's packet pieces: the DES block cipher against a published
// vector, the two body ciphers, the header fields and the '|' fields.
#include "sim/deltrex/packet.h"

#include <gtest/gtest.h>

#include "sim/deltrex/functions.h"
#include "sim/deltrex/upgrade.h"
#include "sim/gbk.h"

namespace {

using namespace sim::deltrex;

// Takes two digits at a time, so an odd last digit is dropped; std::stoi throws on a pair that
// does not start with a hex digit.
std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

TEST(DeltrexCipher, DesMatchesThePublishedVectorAndPadsWithBlanks) {
  // FIPS 46 worked example: key 133457799BBCDFF1, plain 0123456789ABCDEF.
  const std::string key = Unhex("133457799BBCDFF1");
  EXPECT_EQ(Hex(DesCipherText(Unhex("0123456789ABCDEF"), key, true)), "85e813540f0ab405");
  // 13 bytes become 16; deciphering keeps the blank fill.
  const std::string enc = DesCipherText("hello, world!", "k", true);
  EXPECT_EQ(enc.size(), 16u);
  EXPECT_EQ(DesCipherText(enc, "k", false), "hello, world!   ");
  // Fill is added only to complete a block: empty text stays empty, and exactly 8 bytes stay 8
  // instead of gaining a block of blanks.
  EXPECT_EQ(DesCipherText("", "k", true), "");
  EXPECT_EQ(DesCipherText("12345678", "k", true).size(), 8u);
}

TEST(DeltrexCipher, TableCipherKeepsLengthsAndRoundTrips) {
  CipherSettings s;
  // Deciphering depends on this: the same table must undo its own substitution, so a failure here
  // stops the test before the round trips.
  ASSERT_TRUE(IsSelfInverse(s.table));
  for (size_t i = 0; i < 256; ++i) EXPECT_NE(s.table[i], i) << "every byte moves";
  std::string text;
  // text grows by one letter at the end of each pass, so it holds n bytes when checked. Lengths 0
  // to 200 cover every remainder modulo the 8-byte block, with and without full blocks before it.
  for (size_t n = 0; n <= 200; ++n) {
    const std::string enc = TableDesCipher(text, s, true);
    ASSERT_EQ(enc.size(), n);
    ASSERT_EQ(TableDesCipher(enc, s, false), text) << n;
    text += char('a' + n % 26);
  }
  // 13 bytes: one enciphered block, five bytes through the table.
  const std::string plain = "0123456789abc";
  const std::string enc = TableDesCipher(plain, s, true);
  // 13 bytes are one block of 8 and a tail of 5, so indexes 8 to 12 must be plain table lookups.
  for (size_t i = 8; i < 13; ++i) EXPECT_EQ(uint8_t(enc[i]), s.table[uint8_t(plain[i])]);
  EXPECT_NE(enc.substr(0, 8), plain.substr(0, 8));
  // The two passes use the key and its table image: one DES pass alone is not it.
  EXPECT_NE(enc.substr(0, 8), DesCipherText(plain.substr(0, 8), s.key, true));
  // A table that is not its own inverse is noticed.
  auto broken = s.table;
  // If 0 maps to a and 1 to b, the swap sends 0 to b while b still leads to 1, so the way back is
  // lost. This relies on the default table not pairing 0 with 1, as that swap would leave both
  // mapped to themselves and still self-inverse.
  std::swap(broken[0], broken[1]);
  EXPECT_FALSE(IsSelfInverse(broken));
}

TEST(DeltrexHeader, BuildsAndReadsTheFields) {
  PacketHeader h;
  h.function = 5202;
  h.more = '1';
  h.compress = '1';
  h.cipher = '1';
  h.error = '1';
  // 21 characters of two bytes each make 42 bytes in GBK, more than the 32-byte field can take,
  // which forces the cut checked below.
  h.message = sim::ToGbk("委托价格超出涨跌停板，请重新输入价格后再试");
  h.sequence = "7";
  const std::string s = BuildHeader(h, 13);
  ASSERT_EQ(s.size(), 80u);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s.substr(1, 4), "0001");
  EXPECT_EQ(s.substr(7, 8), std::string(8, '\0'));
  EXPECT_EQ(s.substr(21, 4), "5202");
  // Lengths are right-aligned in their five columns, while the sequence at 68 is left-aligned and
  // filled with blanks; parsing strips that fill again, giving "7".
  EXPECT_EQ(s.substr(26, 5), "   13");
  EXPECT_EQ(s.substr(31, 5), "   50");
  EXPECT_EQ(s.substr(68, 4), "7   ");
  // The message is cut to 32 bytes without splitting a character.
  const std::string msg = s.substr(36, 32);
  EXPECT_EQ(sim::FromGbk(msg).find('?'), std::string::npos);
  PacketHeader back;
  const std::vector<uint8_t> bytes(s.begin(), s.end());
  ASSERT_EQ(ParseHeader(bytes, back), HeaderProblem::None);
  EXPECT_EQ(back.function, 5202);
  EXPECT_EQ(back.body_length, 13);
  EXPECT_EQ(back.more, '1');
  EXPECT_EQ(back.sequence, "7");
}

TEST(DeltrexHeader, RefusesBrokenHeaders) {
  struct Case {
    size_t at;
    std::string text;
    HeaderProblem want;
  };
  // Each case spoils one field of an otherwise valid header. The last is the control: a length of
  // 0 is accepted, while a negative, a mixed and an all-blank length are refused.
  for (const Case& c : {Case{0, "\x02", HeaderProblem::StartByte}, Case{26, "   -8", HeaderProblem::BodyLength},
                        Case{26, "  1x2", HeaderProblem::BodyLength}, Case{26, "     ", HeaderProblem::BodyLength},
                        Case{19, "5", HeaderProblem::Cipher}, Case{26, "    0", HeaderProblem::None}}) {
    std::string s = BuildHeader(PacketHeader{}, 0);
    // Replaces as many bytes as it inserts, so the header stays 80 bytes long and the later fields
    // keep their offsets.
    s.replace(c.at, c.text.size(), c.text);
    PacketHeader h;
    EXPECT_EQ(ParseHeader(std::vector<uint8_t>(s.begin(), s.end()), h), c.want) << c.text;
  }
}

TEST(DeltrexFields, SplitsFieldsAndRows) {
  // Three separators give four fields: text ending in '|' yields an empty last field. JoinFields
  // ends every field with '|', so splitting its result gives one field more than went in.
  EXPECT_EQ(SplitFields("a|b||"), (std::vector<std::string>{"a", "b", "", ""}));
  EXPECT_EQ(SplitFields("a|b"), (std::vector<std::string>{"a", "b"}));
  // An index past the end reads as empty, so callers can ask for optional trailing fields without
  // checking the count.
  EXPECT_EQ(Field(SplitFields("a|"), 5), "");
  EXPECT_EQ(SplitRows("1|\r\n2|\r\n3|"), (std::vector<std::string>{"1|", "2|"})) << "a last row without CR LF drops";
  EXPECT_EQ(JoinFields({"0", "", "10001"}), "0||10001|");
}

TEST(DeltrexStoredText, ScramblesAndReadsBack) {
  const std::string stored = ScrambleStoredText("222222", 424242);
  // The six-digit seed leads in clear and each character takes three more: 6 + 3 * 6 = 24.
  EXPECT_EQ(stored.size(), 6u + 3 * 6);
  EXPECT_EQ(stored.substr(0, 6), "424242");
  EXPECT_EQ(UnscrambleStoredText(stored), "222222");
  EXPECT_NE(ScrambleStoredText("222222", 500001), stored) << "another seed, another form";
  EXPECT_EQ(ScrambleStoredText("", 5), "100005") << "small seeds are raised to six digits";
  // After the seed 100005 come four characters, which cannot be divided into groups of three, so
  // the result is empty.
  EXPECT_EQ(UnscrambleStoredText("1000051234"), "") << "not whole groups";
}

TEST(DeltrexUpgrade, NamesAndSignatures) {
  // Accepted names have one to three parts joined by backslashes. A fourth part, a ".." part
  // anywhere, a leading backslash, a colon, a forward slash or an empty name is refused.
  for (const auto& [name, ok] : std::vector<std::pair<std::string, bool>>{{"a.txt", true},
                                                                          {"Help\\a.txt", true},
                                                                          {"a\\b\\c.txt", true},
                                                                          {"a\\b\\c\\d.txt", false},
                                                                          {"..\\a.txt", false},
                                                                          {"a\\..\\b", false},
                                                                          {"\\a", false},
                                                                          {"c:a", false},
                                                                          {"a/b", false},
                                                                          {"", false}})
    EXPECT_EQ(SafeUpgradeName(name), ok) << name;
  UpgradeStore store(std::string(32, '\x07'));
  UpgradeStore same(std::string(32, '\x07'));
  EXPECT_EQ(store.PublicKey(), same.PublicKey()) << "a seed reproduces the key";
  EXPECT_FALSE(store.Add({"..\\evil.exe", "x", "20261218"}));
  ASSERT_TRUE(store.Add({"a.bin", "content", "20261218"}));
  const auto list = store.Listing();
  // One added file is listed as two entries, the file first and its signature right after it; the
  // refused name above left nothing behind.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "a.bin.sig");
  EXPECT_TRUE(VerifySignature(store.PublicKey(), "content", list[1].content));
  // The signature covers the exact content, so one extra letter must make it fail.
  EXPECT_FALSE(VerifySignature(store.PublicKey(), "contents", list[1].content));
}

}  // namespace
