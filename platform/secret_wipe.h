// SecureZeroMemory: wiping buffers that held a password. A plain memset of a buffer that is not
// read again may be dropped by the compiler; OpenSSL's cleanse is kept.
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <string>

namespace plat {

inline void WipeSecret(void* bytes, std::size_t size) { OPENSSL_cleanse(bytes, size); }

// Wipes the characters and empties the text.
inline void WipeSecret(std::string& text) {
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace plat
