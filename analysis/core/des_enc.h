// CDesEnc: the DES variant of the indicator files, export files and trade logs, and
// two-key triple DES built on it.
//
// The FIPS 46 tables with three differences that stored files depend on: bits are
// numbered least significant first within each byte, each S-box result is written least
// significant bit first, and the halves are not exchanged after the 16th round. Not
// interoperable with standard DES. This is obfuscation of the file formats, never
// protection: the key texts are fixed compatibility constants.
//
// Each object keeps its own key schedules and every call works in its own storage, so
// objects may be used on several threads at once. Shared with the trading adapter: this
// unit depends on nothing but the platform's file handles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zenterm {

// Key text of the trade-log records, the same for the host and the trading adapter.
inline constexpr char kTradeLogKeyText[] = "KDWQ2ZLXGJSUEQO9";

class CDesEnc {
 public:
  // Sets the key as SetKey does; a refused text leaves the object without a key.
  explicit CDesEnc(const char* keyText);
  virtual ~CDesEnc() = default;

  // 0 when the text is null, empty or longer than 16 characters (nothing changes);
  // else 1. Up to 8 characters: single DES; 9 to 16: triple DES whose second key is
  // characters 9-16 (missing characters count as zero bytes).
  int SetKey(const char* keyText);
  bool HasKey() const { return hasKey_; }
  bool IsTriple() const { return triple_ != 0; }

  // Electronic code book over length / 8 whole blocks; a shorter remainder is neither
  // enciphered nor copied. Output and input may be the same buffer. Without a key
  // nothing is written.
  void Encrypt(void* output, const void* input, std::size_t length) const;
  void Decrypt(void* output, const void* input, std::size_t length) const;

  // The file form: u32 version 1, u32 plain length, the 16-byte key text enciphered as
  // key check, then the plain file enciphered in pieces of 10240 bytes, the last one
  // zero-filled to a multiple of 8. 1 on success, 0 on any failure; the target is
  // replaced only on success.
  int EncryptFile(const char* plainPath, const char* cipherPath) const;
  int DecryptFile(const char* cipherPath, const char* plainPath) const;

 private:
  int triple_ = 0;
  char keyText_[16] = {};
  std::uint64_t firstKeys_[16] = {};    // 48-bit subkeys K1..K16 from characters 1-8
  std::uint64_t secondKeys_[16] = {};   // from characters 9-16, when triple
  // The same subkeys as the iterations take them: the 6-bit groups of S-boxes 0, 2, 4, 6
  // in the bytes of the first word, those of 1, 3, 5, 7 in the second (des_enc.cpp).
  std::uint32_t firstRoundKeys_[16][2] = {};
  std::uint32_t secondRoundKeys_[16][2] = {};
  bool hasKey_ = false;
};

}  // namespace zenterm
