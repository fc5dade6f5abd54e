// Passwords and server entries of the configuration are kept as hexadecimal AES cipher texts:
// an 8-byte little-endian length, then the AES-ECB blocks of the text, the last one zero-filled.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/aes_cipher.h"

namespace corvord {

// Raised by HexToStr for a pair that is not hexadecimal.
class HexConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value of a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c);

// Two upper-case hexadecimal digits per byte.
std::string StrToHex(std::string_view bytes);
// Each pair from the first read as a hexadecimal number, a last single character alone.
std::string HexToStr(std::string_view hex);

// The hexadecimal cipher text of text (bytes as given); an empty text gives "".
std::string EncryptString(std::string_view text, std::string_view keyText, plat::AesKeySize size);
// Every deciphered byte: the text followed by the zero bytes that filled its last block, which
// the caller trims. An empty input gives "". Raises HexConvertError for bad hexadecimal and
// plat::AesError when the cipher part is shorter than the length or not whole blocks.
std::string DecryptString(std::string_view hex, std::string_view keyText, plat::AesKeySize size);

}  // namespace corvord
