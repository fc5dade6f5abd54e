/*
 * Checks the hexadecimal and AES string helpers, the byte scrambler with its hex field decoder,
 * and the stream number maxima. The cipher tests pin the text layout, a length field followed by
 * whole blocks, as well as key filling and the errors for damaged input. The scrambler tests go
 * from a known keystream to the round trip and then to the decoder built on it. The scrambler key
 * is process-wide state, so a test that changes it has to put the default back.
 */
#include "orderclient/share/aes_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "orderclient/share/byte_scrambler.h"
#include "orderclient/share/stream_numbers.h"
#include "platform/text.h"

namespace corvord {
namespace {

using plat::AesKeySize;

TEST(AesString, HexadecimalBothWays) {
  EXPECT_EQ(StrToHex(std::string("\x00\x1f\xab\xff", 4)), "001FABFF");
  EXPECT_EQ(HexToStr("4142"), "AB");
  EXPECT_EQ(HexToStr("4a4B"), "JK");
  // An odd last digit becomes a byte of its own, 04 here, rather than an error.
  EXPECT_EQ(HexToStr("414"), std::string("A\x04"));
  EXPECT_EQ(HexToStr(""), "");
  EXPECT_THROW(HexToStr("4G"), HexConvertError);
  EXPECT_THROW(HexToStr("41 2"), HexConvertError);
  EXPECT_THROW(HexToStr("41Z"), HexConvertError);
}

// The length field takes 8 bytes, 16 hex characters, lowest byte first. A text of 17 bytes needs
// two 16-byte blocks, so 16 + 64 = 80 characters. Decryption returns the zero filling too; it does
// not cut the text to the stored length.
TEST(AesString, CipherTextIsLengthThenZeroFilledBlocks) {
  struct Case {
    std::size_t length;
    std::size_t hexChars;
  };
  for (Case c : {Case{1, 48}, Case{16, 48}, Case{17, 80}, Case{32, 80}, Case{33, 112}}) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'p');
    std::string hex = EncryptString(text, "key", AesKeySize::Aes128);
    EXPECT_EQ(hex.size(), c.hexChars);
    EXPECT_EQ(HexToStr(hex.substr(0, 16)), std::string(1, static_cast<char>(c.length)) + std::string(7, '\0'));
    std::string padded = text + std::string((16 - c.length % 16) % 16, '\0');
    EXPECT_EQ(DecryptString(hex, "key", AesKeySize::Aes128), padded);
  }
  EXPECT_EQ(EncryptString("", "key", AesKeySize::Aes256), "");
  EXPECT_EQ(DecryptString("", "key", AesKeySize::Aes256), "");
}

TEST(AesString, FipsVectorThroughTheWrapper) {
  std::string key = HexToStr("000102030405060708090A0B0C0D0E0F");
  std::string plain = HexToStr("00112233445566778899AABBCCDDEEFF");
  EXPECT_EQ(EncryptString(plain, key, AesKeySize::Aes128), "1000000000000000" "69AB6CAA16042C634139F9256B9CD6D8");
}

// A short key equals itself with zero bytes appended, and bytes beyond the key size have no
// effect.
TEST(AesString, KeyTextIsZeroFilledAndCut) {
  for (AesKeySize size : {AesKeySize::Aes128, AesKeySize::Aes192, AesKeySize::Aes256}) {
    SCOPED_TRACE(static_cast<int>(size));
    EXPECT_EQ(EncryptString("secret", "k", size), EncryptString("secret", std::string("k\0\0\0", 4), size));
    std::string full(static_cast<std::size_t>(plat::AesKeyBytes(size)), 'q');
    EXPECT_EQ(EncryptString("secret", full + "extra", size), EncryptString("secret", full, size));
    EXPECT_NE(EncryptString("secret", "k", size), EncryptString("secret", "j", size));
  }
  EXPECT_NE(EncryptString("secret", "k", AesKeySize::Aes128), EncryptString("secret", "k", AesKeySize::Aes256));
}

// Dropping two characters leaves an incomplete block, and "0100" is shorter than the length field;
// both raise AesError. Non-hexadecimal text fails earlier, in the conversion, with its own error
// type.
TEST(AesString, MalformedCipherTextsRaise) {
  std::string hex = EncryptString("secret", "k", AesKeySize::Aes128);
  EXPECT_THROW(DecryptString(hex.substr(0, hex.size() - 2), "k", AesKeySize::Aes128), plat::AesError);
  EXPECT_THROW(DecryptString("0100", "k", AesKeySize::Aes128), plat::AesError);
  EXPECT_THROW(DecryptString("XX" + hex.substr(2), "k", AesKeySize::Aes128), HexConvertError);
}

TEST(ByteScrambler, KnownKeystream) {
  // Key "AB": k0 = (0x41+0x42 + 0x41^0x42) % 255 = 0x86, then the window slides over the ks.
  std::uint8_t data[3] = {0, 0, 0};
  ScrambleBytes("AB", data, 3);
  EXPECT_EQ(data[0], 0x86);
  // From 0x42 and 0x86: (200 + 196) % 255 = 141, 0x8D. From 0x86 and 0x8D: (275 + 11) % 255 = 31,
  // 0x1F.
  EXPECT_EQ(data[1], 0x8D);
  EXPECT_EQ(data[2], 0x1F);
}

TEST(ByteScrambler, TwiceIsTheIdentityAndCountLimitsIt) {
  const std::string key = ScrambleKeyText();
  EXPECT_EQ(key.size(), 46u);
  std::uint8_t data[64];
  for (int i = 0; i < 64; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  std::uint8_t copy[64];
  std::memcpy(copy, data, sizeof data);

  ScrambleBytes(key, data, 0);
  EXPECT_EQ(0, std::memcmp(data, copy, sizeof data));
  ScrambleBytes(key, data, 10);
  EXPECT_NE(0, std::memcmp(data, copy, 10));
  EXPECT_EQ(0, std::memcmp(data + 10, copy + 10, 54));
  ScrambleBytes(key, data, 10);
  EXPECT_EQ(0, std::memcmp(data, copy, sizeof data));
  // The key ends at its first NUL.
  std::uint8_t a[4] = {1, 2, 3, 4};
  std::uint8_t b[4] = {1, 2, 3, 4};
  ScrambleBytes(std::string("AB\0CD", 5), a, 4);
  ScrambleBytes("AB", b, 4);
  EXPECT_EQ(0, std::memcmp(a, b, 4));
}

TEST(ByteScrambler, HexFieldIsUnscrambled) {
  std::string plain = "pw2024";
  std::string bytes = plain;
  ScrambleBytes(ScrambleKeyText(), reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  std::uint8_t buffer[kHexFieldSize];
  // The 0xEE filling shows that the zeros after the text and at the buffer's end are written by
  // DecodeHexField.
  std::memset(buffer, 0xEE, sizeof buffer);
  DecodeHexField(StrToHex(bytes), buffer, static_cast<int>(bytes.size()));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), plain);
  EXPECT_EQ(buffer[79], 0);

  // Conversion stops at the first non-hexadecimal character; the count is held to 80.
  std::string stopped = StrToHex(bytes.substr(0, 2)) + "zz" + StrToHex(bytes.substr(3));
  DecodeHexField(stopped, buffer, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), plain.substr(0, 2));
  // The count of 500 must not write past the buffer. The next call, with a negative count and no
  // digits, must still clear the old contents.
  DecodeHexField(std::string(400, 'A'), buffer, 500);
  DecodeHexField("", buffer, -3);
  EXPECT_EQ(buffer[0], 0);
}

TEST(ByteScrambler, KeyTextIsASetting) {
  SetScrambleKeyText("AB");
  EXPECT_EQ(ScrambleKeyText(), "AB");
  std::uint8_t buffer[kHexFieldSize];
  // These digits are the keystream of "AB" from the test above, so unscrambling them gives zeros.
  DecodeHexField("868D1F", buffer, 3);
  EXPECT_EQ(buffer[0] | buffer[1] | buffer[2], 0);
  // Without this, later tests in the same process would scramble with "AB" and the 46-byte key
  // check could fail.
  SetScrambleKeyText(kDefaultScrambleKeyText);
  EXPECT_EQ(ScrambleKeyText(), plat::Utf8ToGbk(kDefaultScrambleKeyText));
}

TEST(StreamNumbers, NeverLower) {
  TStreamNo s;
  for (int kind = 0; kind < 3; ++kind) {
    EXPECT_EQ(s.GetLastNo(kind), 0);
    EXPECT_EQ(s.GetInitNo(kind), 0);
  }
  s.NoteLastNo(kStreamOrders, 5);
  s.NoteLastNo(kStreamOrders, 3);
  s.NoteLastNo(kStreamOrders, -1);
  s.NoteInitNo(kStreamCloses, 9);
  s.NoteInitNo(kStreamCloses, 8);
  // Kind 7 must be dropped without disturbing the values of the valid kinds checked below.
  s.NoteLastNo(7, 100);
  EXPECT_EQ(s.GetLastNo(kStreamOrders), 5);
  EXPECT_EQ(s.GetInitNo(kStreamOrders), 0);
  EXPECT_EQ(s.GetLastNo(kStreamFills), 0);
  EXPECT_EQ(s.GetInitNo(kStreamCloses), 9);
  EXPECT_EQ(s.GetLastNo(kStreamCloses), 0);
  EXPECT_EQ(s.GetLastNo(7), 0);
}

}  // namespace
}  // namespace corvord
