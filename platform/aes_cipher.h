// Stands in for the AES component under the order terminal's string wrapper: the AES block
// cipher (FIPS-197) in ECB mode without padding, over OpenSSL.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace plat {

// Key sizes by the component's kind numbers: 0 AES-128, 1 AES-192, 2 AES-256.
enum class AesKeySize { Aes128 = 0, Aes192 = 1, Aes256 = 2 };

// Raised for data that is not a whole number of blocks or a cipher failure.
class AesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kAesBlockSize = 16;

// Bytes of the key of a size: 16, 24 or 32.
int AesKeyBytes(AesKeySize size);

// The key the component makes of a key text: its first bytes, zero-filled up to the key size.
std::string AesKeyFromText(std::string_view keyText, AesKeySize size);

// Enciphers or deciphers data of whole 16-byte blocks, each on its own, with the key made of
// keyText. Raises AesError when data is not a whole number of blocks.
std::string AesEcbEncrypt(std::string_view keyText, AesKeySize size, std::string_view data);
std::string AesEcbDecrypt(std::string_view keyText, AesKeySize size, std::string_view data);

}  // namespace plat
