/*
 * Checks AES in ECB mode against known vectors, then against properties that need no vector: how
 * blocks, key texts and odd lengths are treated. Test data is written as hex; Bytes turns it into
 * raw strings for the cipher, and Hex turns cipher output back so that a failure prints readably.
 * Several tests pass short texts as keys, so they also rely on the key filling that the key test
 * pins down.
 */
#include "platform/aes_cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace plat {
namespace {

std::string Bytes(const std::string& hex) {
  std::string out;
  // The bound i + 1 < size leaves an odd last digit unread: "abc" gives the single byte 0xab.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string Hex(const std::string& bytes) {
  static constexpr char k[] = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned because a negative char would index before the table; 0x69
  // gives k[6] and k[9].
  for (unsigned char b : bytes) {
    out += k[b >> 4];
    out += k[b & 15];
  }
  return out;
}

struct Vector {
  AesKeySize size;
  const char* key;
  const char* cipher;
};

// The example vectors of FIPS-197 appendix C for the plain text 00112233...eeff.
TEST(AesCipher, FipsVectorsBothWays) {
  const Vector vectors[] = {
      {AesKeySize::Aes128, "009e604a6e419cd6a010ed980eea3d8a", "691f40f880bf48bf793a4bd923d220f5"},
      {AesKeySize::Aes192, "00409c63d0243109bd5b24f2db8e7218a2f4230f377e400e", "dd27950c3f53647dd30b3af6b202a354"},
      {AesKeySize::Aes256, "000819304d06603ce44daf5fc05ed62e689b1ee62bc7f7831c7e8cec6557a7c0",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  const std::string plain = Bytes("00112233445566778899aabbccddeeff");
  for (const Vector& v : vectors) {
    SCOPED_TRACE(static_cast<int>(v.size));
    EXPECT_EQ(Hex(AesEcbEncrypt(Bytes(v.key), v.size, plain)), v.cipher);
    EXPECT_EQ(AesEcbDecrypt(Bytes(v.key), v.size, Bytes(v.cipher)), plain);
  }
}

TEST(AesCipher, BlocksAreEncipheredAloneInEcb) {
  const std::string block = Bytes("00112233445566778899aabbccddeeff");
  std::string two = AesEcbEncrypt("k", AesKeySize::Aes128, block + block);
  ASSERT_EQ(two.size(), 32u);
  // Equal plain blocks must give equal cipher blocks, which chaining would prevent. The size of 32
  // shows that no padding block is added.
  EXPECT_EQ(two.substr(0, 16), two.substr(16));
  EXPECT_EQ(AesEcbEncrypt("k", AesKeySize::Aes128, ""), "");
}

TEST(AesCipher, KeyTextIsZeroFilledOrCut) {
  EXPECT_EQ(AesKeyFromText("ab", AesKeySize::Aes128), std::string("ab") + std::string(14, '\0'));
  EXPECT_EQ(AesKeyFromText(std::string(40, 'k'), AesKeySize::Aes192), std::string(24, 'k'));
  EXPECT_EQ(AesKeyFromText("", AesKeySize::Aes256), std::string(32, '\0'));
  const std::string block(16, 'p');
  // The explicit length 3 keeps the two zero bytes, which a bare literal would lose.
  EXPECT_EQ(AesEcbEncrypt("a", AesKeySize::Aes256, block), AesEcbEncrypt(std::string("a\0\0", 3), AesKeySize::Aes256, block));
  EXPECT_EQ(AesEcbEncrypt(std::string(16, 'z') + "tail", AesKeySize::Aes128, block),
            AesEcbEncrypt(std::string(16, 'z'), AesKeySize::Aes128, block));
}

TEST(AesCipher, PartialBlocksRaise) {
  EXPECT_THROW(AesEcbEncrypt("k", AesKeySize::Aes128, std::string(17, 'x')), AesError);
  EXPECT_THROW(AesEcbDecrypt("k", AesKeySize::Aes128, std::string(15, 'x')), AesError);
}

}  // namespace
}  // namespace plat
