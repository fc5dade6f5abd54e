/*
 * Enciphers and deciphers whole blocks with AES through OpenSSL's EVP interface. Both public calls
 * go through Run, which checks the length, makes the key from the text and uses a cipher context
 * of its own, so no state outlives a call.
 */
#include "platform/aes_cipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace plat {

namespace {

// The default must match the one in AesKeyBytes: OpenSSL reads as many key bytes as the cipher
// needs, 16 for AES-128.
const EVP_CIPHER* CipherOf(AesKeySize size) {
  switch (size) {
    case AesKeySize::Aes192: return EVP_aes_192_ecb();
    case AesKeySize::Aes256: return EVP_aes_256_ecb();
    default: return EVP_aes_128_ecb();
  }
}

std::string Run(std::string_view keyText, AesKeySize size, std::string_view data, bool encrypt) {
  if (data.size() % kAesBlockSize != 0) throw AesError("AES data is not a whole number of blocks");
  if (data.empty()) return {};
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx) throw AesError("AES context");
  std::string key = AesKeyFromText(keyText, size);
  if (EVP_CipherInit_ex(ctx.get(), CipherOf(size), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                        nullptr, encrypt ? 1 : 0) != 1)
    throw AesError("AES key");
  // Without padding 32 bytes in give 32 out; OpenSSL's default would add a 16-byte block when
  // enciphering.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // Room for a block more than the input, as OpenSSL may ask for; the resize below cuts the spare
  // part off.
  std::string out(data.size() + kAesBlockSize, '\0');
  int n = 0;
  int tail = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                       reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
    throw AesError("AES cipher");
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

}  // namespace

int AesKeyBytes(AesKeySize size) {
  switch (size) {
    case AesKeySize::Aes192: return 24;
    case AesKeySize::Aes256: return 32;
    default: return 16;
  }
}

std::string AesKeyFromText(std::string_view keyText, AesKeySize size) {
  std::string key(static_cast<std::size_t>(AesKeyBytes(size)), '\0');
  // Replaced and inserted lengths are equal, so the key keeps its size: "abc" for AES-128 gives 3
  // bytes and 13 zeros, and a 20-byte text loses its last 4.
  key.replace(0, std::min(keyText.size(), key.size()), keyText.substr(0, key.size()));
  return key;
}

std::string AesEcbEncrypt(std::string_view keyText, AesKeySize size, std::string_view data) {
  return Run(keyText, size, data, true);
}

std::string AesEcbDecrypt(std::string_view keyText, AesKeySize size, std::string_view data) {
  return Run(keyText, size, data, false);
}

}  // namespace plat
