/*
 * Turns text into enciphered trade frames and back, and holds the RSA key that recovers a session
 * key. TradeKeyPair publishes its public half and unwraps the block a client sends; the text
 * recovered goes to TradeCipher::SetKey, which must run before frames are built or taken.
 * TradeFrame compresses, pads and enciphers, and TakeTradeFrame undoes those steps in reverse. The
 * cipher keeps nothing between frames but its key schedule, so each frame can be read alone.
 * SplitBars then cuts the plain text into fields.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sim/trade_codec.h"

#include <openssl/bn.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <cstring>
#include <random>

namespace sim {

namespace {
constexpr size_t kMaxLength = 4088;
// Rounds up to whole DES blocks: 0 stays 0, 8 stays 8, 9 becomes 16.
size_t Padded(size_t n) { return (n + 7) / 8 * 8; }
EVP_PKEY* Key(void* k) { return static_cast<EVP_PKEY*>(k); }
}  // namespace

namespace {
// A 512-bit prime drawn from the generator: a random odd start with its top two bits set, then
// the next probable prime, so that the product of two has exactly 1024 bits.
BIGNUM* SeededPrime(std::mt19937_64& gen, BN_CTX* ctx) {
  unsigned char bytes[64];
  for (size_t i = 0; i < sizeof bytes; i += 8) {
    const uint64_t v = gen();
    std::memcpy(bytes + i, &v, 8);
  }
  bytes[0] |= 0xC0;
  bytes[63] |= 1;
  BIGNUM* p = BN_bin2bn(bytes, sizeof bytes, nullptr);
  BIGNUM* e = BN_new();
  BIGNUM* pm1 = BN_new();
  BIGNUM* g = BN_new();
  BN_set_word(e, 65537);
  for (;;) {
    BN_sub(pm1, p, BN_value_one());
    // The exponent must share no factor with p-1, or SeededKey could not invert it modulo phi.
    // Steps of 2 keep the candidate odd.
    BN_gcd(g, pm1, e, ctx);
    if (BN_is_one(g) && BN_check_prime(p, ctx, nullptr) == 1) break;
    BN_add_word(p, 2);
  }
  BN_free(e);
  BN_free(pm1);
  BN_free(g);
  return p;
}

// The key pair that follows from a seed: the same seed gives the same key in every run.
EVP_PKEY* SeededKey(uint64_t seed) {
  std::mt19937_64 gen(seed);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* p = SeededPrime(gen, ctx);
  BIGNUM* q = SeededPrime(gen, ctx);
  // Ordering comes before p1, q1, dp, dq and qinv are derived, since each depends on which prime
  // is p.
  if (BN_cmp(p, q) < 0) std::swap(p, q);
  BIGNUM* n = BN_new();
  BIGNUM* e = BN_new();
  BIGNUM* d = BN_new();
  BIGNUM* p1 = BN_new();
  BIGNUM* q1 = BN_new();
  BIGNUM* phi = BN_new();
  BIGNUM* dp = BN_new();
  BIGNUM* dq = BN_new();
  BIGNUM* qinv = BN_new();
  BN_set_word(e, 65537);
  BN_mul(n, p, q, ctx);
  BN_sub(p1, p, BN_value_one());
  BN_sub(q1, q, BN_value_one());
  BN_mul(phi, p1, q1, ctx);
  BN_mod_inverse(d, e, phi, ctx);
  BN_mod(dp, d, p1, ctx);
  BN_mod(dq, d, q1, ctx);
  BN_mod_inverse(qinv, q, p, ctx);
  BN_free(p1);
  BN_free(q1);
  BN_free(phi);
  BN_CTX_free(ctx);
  RSA* rsa = RSA_new();
  // The set0 calls hand these numbers to rsa, so only the temporaries are freed above.
  RSA_set0_key(rsa, n, e, d);
  RSA_set0_factors(rsa, p, q);
  RSA_set0_crt_params(rsa, dp, dq, qinv);
  EVP_PKEY* key = EVP_PKEY_new();
  // On success the key owns rsa; on failure both must still be freed here.
  if (EVP_PKEY_assign_RSA(key, rsa) != 1) {
    RSA_free(rsa);
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}
}  // namespace

// Seed 0 means a fresh random key. A failed generation leaves key_ null, which Ok reports.
TradeKeyPair::TradeKeyPair(uint64_t seed) { key_ = seed ? SeededKey(seed) : EVP_RSA_gen(1024); }
TradeKeyPair::~TradeKeyPair() { EVP_PKEY_free(Key(key_)); }

Bytes TradeKeyPair::PublicDer() const {
  // A null pointer makes i2d_PublicKey allocate the buffer, which is released once copied.
  unsigned char* der = nullptr;
  const int n = i2d_PublicKey(Key(key_), &der);
  if (n <= 0) return {};
  Bytes out(der, der + n);
  OPENSSL_free(der);
  return out;
}

std::optional<Bytes> TradeKeyPair::Unwrap(std::span<const uint8_t> block) const {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(Key(key_), nullptr);
  if (!ctx) return std::nullopt;
  std::optional<Bytes> result;
  // Holds the buffer's capacity going in and the plaintext length coming out.
  size_t n = 256;
  Bytes out(n);
  if (EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
      EVP_PKEY_decrypt(ctx, out.data(), &n, block.data(), block.size()) == 1) {
    out.resize(n);
    result = std::move(out);
  }
  EVP_PKEY_CTX_free(ctx);
  return result;
}

void TradeCipher::SetKey(std::string_view keyText) {
  static_assert(sizeof(DES_key_schedule) <= sizeof schedule_);
  // Without a NUL, find gives npos and the whole text is kept.
  const std::string text(keyText.substr(0, keyText.find('\0')));
  DES_cblock key;
  DES_string_to_key(text.c_str(), &key);
  DES_set_key_unchecked(&key, reinterpret_cast<DES_key_schedule*>(schedule_));
}

void TradeCipher::Run(uint8_t* data, size_t size, bool encrypt) const {
  if (size == 0) return;
  // DES_ncbc_encrypt writes the last cipher block back into the vector, so it starts from zero
  // again on every call.
  DES_cblock iv = {};
  DES_ncbc_encrypt(data, data, long(size), reinterpret_cast<DES_key_schedule*>(const_cast<unsigned char*>(schedule_)),
                   &iv, encrypt ? DES_ENCRYPT : DES_DECRYPT);
}

Bytes TradeFrame(const TradeCipher& cipher, std::string_view text, bool allowCompress) {
  Bytes payload(text.begin(), text.end());
  uint8_t flag = 0;
  if (allowCompress && !text.empty()) {
    uLongf n = compressBound(text.size());
    Bytes packed(n);
    // A failed or no shorter result leaves the plain payload and flag 0 in place.
    if (compress2(packed.data(), &n, reinterpret_cast<const Bytef*>(text.data()), text.size(), 6) == Z_OK &&
        n < text.size()) {
      packed.resize(n);
      payload = std::move(packed);
      flag = 1;
    }
  }
  Bytes frame;
  ByteWriter w(frame);
  // The length field counts the payload without its padding: 10 bytes give length 10, six zeros
  // and a 19-byte frame.
  w.U16(uint16_t(payload.size())).U8(flag).Append(payload).Zeros(Padded(payload.size()) - payload.size());
  cipher.Run(frame.data() + 3, frame.size() - 3, true);
  return frame;
}

// The length is not capped: 4089 gives 4096 payload bytes, which TakeTradeFrame answers with Bad.
Bytes TradeFrameWithLength(const TradeCipher& cipher, uint16_t length, uint8_t fill) {
  Bytes frame;
  ByteWriter w(frame);
  w.U16(length).U8(0);
  frame.insert(frame.end(), Padded(length), fill);
  cipher.Run(frame.data() + 3, frame.size() - 3, true);
  return frame;
}

TradeTake TakeTradeFrame(const TradeCipher& cipher, std::span<const uint8_t> buf, size_t* size, std::string* text) {
  if (buf.size() < 3) return TradeTake::More;
  const size_t length = buf[0] | (size_t(buf[1]) << 8);
  // Checked before waiting for the payload, so an oversized length is refused from the header
  // alone.
  if (length > kMaxLength) return TradeTake::Bad;
  const size_t total = 3 + Padded(length);
  if (buf.size() < total) return TradeTake::More;
  Bytes plain(buf.begin() + 3, buf.begin() + total);
  cipher.Run(plain.data(), plain.size(), false);
  *size = total;
  if (buf[2] == 1 && length > 0) {
    uLongf n = 4096;
    Bytes out(n);
    // Passing length, not the padded size, keeps the zeros out of the stream. Text inflating
    // beyond 4096 bytes does not fit and makes the frame Bad.
    if (uncompress(out.data(), &n, plain.data(), length) != Z_OK) return TradeTake::Bad;
    text->assign(reinterpret_cast<const char*>(out.data()), n);
  } else {
    text->assign(reinterpret_cast<const char*>(plain.data()), length);
  }
  return TradeTake::Frame;
}

std::vector<std::string> SplitBars(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = uint8_t(text[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < text.size() && uint8_t(text[i + 1]) >= 0x40 && uint8_t(text[i + 1]) <= 0xFE) {
      ++i;  // a double-byte character: its trail byte ends no field, even a '|'
      continue;
    }
    if (c != '|') continue;
    out.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  // "a|b|" gives two fields and so does "a|b"; "a||" gives "a" and an empty one.
  if (start < text.size()) out.emplace_back(text.substr(start));  // the last '|' ends a field
  return out;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace sim
