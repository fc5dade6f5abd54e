/*
 * Checks the packet ciphers and the 80-byte request header against known results and against the
 * simulated back end. The plain DES function is tested first, then the one that combines it with a
 * byte table, then the header builder that enciphers a body and puts the header in front. The
 * client and the simulator have to agree byte for byte, so comparisons are made on whole outputs
 * and fixed offsets.
 */
#include <gtest/gtest.h>

#include <random>

#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/protocol/packet_header.h"
#include "sim/deltrex/packet.h"

namespace deltrex {
namespace {

std::string Hex(std::string_view s) {
  static const char d[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned so that bytes from 0x80 up give an index of 0 to 15 and not a
  // negative one.
  for (unsigned char c : s) out += {d[c >> 4], d[c & 15]};
  return out;
}

// Reads two digits per byte; a single digit left at the end is ignored.
std::string Bytes(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// The last argument picks the direction, 1 to encipher and 0 to decipher, and each vector is run
// both ways.
TEST(DesCipherText, HoldsPublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
      {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
      {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(DesCipherText(Bytes(c.plain), Bytes(c.key), 1)), c.cipher) << c.key;
    EXPECT_EQ(Hex(DesCipherText(Bytes(c.cipher), Bytes(c.key), 0)), c.plain) << c.key;
  }
}

// Output comes in blocks of eight, so 13 bytes become 16. Deciphering leaves the three added
// blanks in place, because nothing in the result tells them from text.
TEST(DesCipherText, FillsTheLastBlockWithBlanks) {
  const std::string key = DeploymentCipherSettings().key;
  EXPECT_EQ(DesCipherText("", key, 1), "");
  EXPECT_EQ(DesCipherText("12345678", key, 1).size(), 8u);
  std::string enc = DesCipherText("thirteen byte", key, 1);
  ASSERT_EQ(enc.size(), 16u);
  EXPECT_EQ(DesCipherText(enc, key, 0), "thirteen byte   ");
  // A short key is blank-filled: "ab" and "ab      " are one key.
  EXPECT_EQ(DesCipherText("abcdefgh", "ab", 1), DesCipherText("abcdefgh", "ab      ", 1));
}

// Whole blocks go through DES and the rest through the table: of 13 bytes, 8 are a block and 5 are
// mapped one by one, so nothing has to be padded. The table is its own inverse, so one table
// serves both directions.
TEST(TableDesCipherText, KeepsTheLengthAndMapsTheTail) {
  const PacketCipherSettings& s = DeploymentCipherSettings();
  ASSERT_TRUE(IsSelfInverse(s.table));
  std::string text = "0|||10001|123";
  std::string enc = TableDesCipherText(text, 1, s);
  ASSERT_EQ(enc.size(), 13u);
  for (int i = 8; i < 13; ++i) EXPECT_EQ(static_cast<unsigned char>(enc[i]), s.table[static_cast<unsigned char>(text[i])]);
  EXPECT_NE(enc.substr(0, 8), text.substr(0, 8));
}

TEST(TableDesCipherText, RoundTripsEveryLengthUpToTheOldBufferAndBeyond) {
  // A fixed seed gives the same bytes on each run, so a failing length can be repeated.
  std::mt19937 gen(7);
  std::string data(20000, '\0');
  for (char& c : data) c = static_cast<char>(gen());
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 16384; ++n) lengths.push_back(n);
  lengths.push_back(20000);   // past the old fixed work buffer
  for (std::size_t n : lengths) {
    std::string_view text(data.data(), n);
    std::string enc = TableDesCipherText(text, 1);
    ASSERT_EQ(enc.size(), n);
    ASSERT_EQ(TableDesCipherText(enc, 0), text) << n;
  }
}

TEST(PacketCipher, MatchesTheSimulatedBackEnd) {
  sim::deltrex::CipherSettings peer;
  const PacketCipherSettings& own = DeploymentCipherSettings();
  // Key and table are compared first; if they differed, each comparison below would fail without
  // showing why.
  ASSERT_EQ(peer.key, own.key);
  ASSERT_TRUE(std::equal(peer.table.begin(), peer.table.end(), own.table.begin()));
  // The texts cover no bytes, a tail alone and blocks with a tail: the last has 30 bytes, three
  // blocks and six over.
  for (std::string text : {std::string(""), std::string("abc"), std::string("0||10001|123456|5202|cu2701|1|")}) {
    EXPECT_EQ(TableDesCipherText(text, 1), sim::deltrex::TableDesCipher(text, peer, true)) << text;
    EXPECT_EQ(DesCipherText(text, own.key, 1), sim::deltrex::DesCipherText(text, peer.key, true)) << text;
  }
}

// Build fills in the function and body and makes the packet. The counter belongs to the fixture,
// so repeated calls within a test carry the sequence on.
class RequestHeaderTest : public ::testing::Test {
 protected:
  std::string Build(std::string body, int function = 5202) {
    SetRequestFunction(op, function);
    op.RequestBody = std::move(body);
    return BuildRequestHeader(op, counter);
  }
  static std::string At(const std::string& p, int offset, int width) { return p.substr(offset, width); }
  TROperator op;
  int counter = 0;
};

// Offsets count from the start of the packet. The body length is right-aligned in five bytes,
// while the sequence number is left-aligned in four, and the peer's parser must accept the result.
TEST_F(RequestHeaderTest, WritesTheFixedLayout) {
  std::string p = Build("0||10001|123456|");
  ASSERT_EQ(p.size(), 80u + 16u);
  EXPECT_EQ(p[0], '\x01');
  EXPECT_EQ(At(p, 1, 6), "00010" "0");
  EXPECT_EQ(At(p, 7, 8), std::string(8, '\0'));
  EXPECT_EQ(At(p, 15, 6), "0 1123");
  EXPECT_EQ(At(p, 21, 4), "5202");
  EXPECT_EQ(At(p, 25, 1), "0");
  EXPECT_EQ(At(p, 26, 5), "   16");
  EXPECT_EQ(At(p, 31, 5), "   50");
  EXPECT_EQ(At(p, 36, 32), std::string(32, ' '));
  EXPECT_EQ(At(p, 68, 4), "1   ");
  EXPECT_EQ(At(p, 72, 8), std::string(8, ' '));
  // The body is enciphered in place and the peer reads it back.
  EXPECT_EQ(op.RequestBody, p.substr(80));
  sim::deltrex::PacketHeader h;
  ASSERT_EQ(sim::deltrex::ParseHeader({reinterpret_cast<const uint8_t*>(p.data()), p.size()}, h),
            sim::deltrex::HeaderProblem::None);
  EXPECT_EQ(h.function, 5202);
  EXPECT_EQ(*sim::deltrex::ApplyCipher('2', p.substr(80), {}, false), "0||10001|123456|");
}

TEST_F(RequestHeaderTest, LengthsOfBodies) {
  EXPECT_EQ(Build("").size(), 80u);
  EXPECT_EQ(At(Build(""), 26, 5), "    0");
  std::string p = Build("0||10001|123|");
  EXPECT_EQ(At(p, 26, 5), "   13");
  EXPECT_EQ(p.size(), 93u);
}

// The number is raised before it is written, so 9997 gives 9998 first. Its field has four digits,
// so it goes back to 1 after 9999 and skips 0.
TEST_F(RequestHeaderTest, SequenceRunsTo9999ThenStartsAtOne) {
  counter = 9997;
  EXPECT_EQ(At(Build(""), 68, 4), "9998");
  EXPECT_EQ(At(Build(""), 68, 4), "9999");
  EXPECT_EQ(At(Build(""), 68, 4), "1   ");
  EXPECT_EQ(At(Build(""), 68, 4), "2   ");
}

// In this variant the count at offset 31 starts at the left, unlike the right-aligned "   50" the
// plain header has there.
TEST_F(RequestHeaderTest, CountedHeaderWritesTheCountLeftAligned) {
  SetRequestFunction(op, 5202);
  op.RequestBody = "x|";
  std::string p = BuildCountedRequestHeader(op, counter, 1);
  EXPECT_EQ(At(p, 31, 5), "1    ");
}

}  // namespace
}  // namespace deltrex
