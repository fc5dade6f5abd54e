// The trade back end's side of its wire: the RSA key pair that unwraps a client's session key,
// the DES-CBC frame (length, compression flag, payload enciphered with a zero vector) and the
// '|' fields. Written apart from the adapter so that a wrong shared assumption shows up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bytes.h"

namespace sim {

// A 1024-bit RSA key pair with exponent 65537: made per run, or the one that follows from a
// seed, so that a back end started again with its seed keeps the key its clients were given.
class TradeKeyPair {
 public:
  explicit TradeKeyPair(uint64_t seed = 0);
  ~TradeKeyPair();
  TradeKeyPair(const TradeKeyPair&) = delete;
  TradeKeyPair& operator=(const TradeKeyPair&) = delete;

  bool Ok() const { return key_ != nullptr; }
  // The public half as DER RSAPublicKey (PKCS#1), 140 bytes.
  Bytes PublicDer() const;
  // PKCS#1 v1.5 decryption of one 128-byte block; nullopt when it does not decrypt.
  std::optional<Bytes> Unwrap(std::span<const uint8_t> block) const;

 private:
  void* key_ = nullptr;  // EVP_PKEY
};

class TradeCipher {
 public:
  // The session key text up to its NUL, through DES_string_to_key.
  void SetKey(std::string_view keyText);
  void Run(uint8_t* data, size_t size, bool encrypt) const;

 private:
  alignas(8) unsigned char schedule_[128] = {};
};

// A frame for the text: compressed when allowed and shorter, else plain.
Bytes TradeFrame(const TradeCipher& cipher, std::string_view text, bool allowCompress = true);
// A frame whose length field says `length` and whose payload is that many bytes enciphered
// (padding included), for clients that must refuse it.
Bytes TradeFrameWithLength(const TradeCipher& cipher, uint16_t length, uint8_t fill);

enum class TradeTake { Frame, More, Bad };
// The first frame of buf; *size is its size on Frame. Bad: length over 4088 or a payload that
// does not inflate.
TradeTake TakeTradeFrame(const TradeCipher& cipher, std::span<const uint8_t> buf, size_t* size, std::string* text);

// The '|' fields of one request, each ended by '|', read as a server reads them: a GBK
// double-byte character is one unit, so a trail byte '|' ends no field.
std::vector<std::string> SplitBars(std::string_view text);

std::string ToHex(std::span<const uint8_t> bytes);

}  // namespace sim
