/*
 * Turns text into upper-case hexadecimal cipher text and back. EncryptString puts the length in
 * front of the ciphered blocks and hands the whole to StrToHex; DecryptString takes the same steps
 * backwards through HexToStr. Both directions work on raw bytes, so the encoding of the text is
 * the caller's concern.
 */
#include "orderclient/share/aes_string.h"

#include <cstdint>

namespace corvord {

namespace {

constexpr int kLengthBytes = 8;

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string StrToHex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Read as unsigned, because a negative char would give a negative index after the shift.
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string HexToStr(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2 + 1);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigitValue(hex[i]);
    // A last single digit has no partner to read, so it becomes a byte of its own: "ABC" gives AB
    // 0C.
    if (i + 1 == hex.size()) {
      if (hi < 0) throw HexConvertError("'" + std::string(hex.substr(i)) + "' is not a valid hexadecimal value");
      out += static_cast<char>(hi);
      break;
    }
    int lo = HexDigitValue(hex[i + 1]);
    if (hi < 0 || lo < 0) throw HexConvertError("'" + std::string(hex.substr(i, 2)) + "' is not a valid hexadecimal value");
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::string EncryptString(std::string_view text, std::string_view keyText, plat::AesKeySize size) {
  if (text.empty()) return {};
  std::string image(kLengthBytes, '\0');
  std::uint64_t n = text.size();
  // Shifting writes the low byte first whatever the host's byte order: 300 gives 2C 01 and six
  // zeros.
  for (int i = 0; i < kLengthBytes; ++i) image[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  std::string plain(text);
  // Rounds up to whole blocks: 17 bytes become 32, while 16 stay 16 with no extra block.
  plain.resize((plain.size() + plat::kAesBlockSize - 1) / plat::kAesBlockSize * plat::kAesBlockSize, '\0');
  image += plat::AesEcbEncrypt(keyText, size, plain);
  return StrToHex(image);
}

std::string DecryptString(std::string_view hex, std::string_view keyText, plat::AesKeySize size) {
  if (hex.empty()) return {};
  std::string image = HexToStr(hex);
  if (image.size() < kLengthBytes) throw plat::AesError("AES cipher text shorter than its length");
  return plat::AesEcbDecrypt(keyText, size, std::string_view(image).substr(kLengthBytes));
}

}  // namespace corvord
