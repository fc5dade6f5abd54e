/*
 * Opens a PKCS#12 file with a PIN and answers certificate requests from the copy held in memory
 * under a session handle. InitialSession comes first: it decrypts the file through OpenFile and
 * stores key, certificate and chain in sessions_, where the other calls look the handle up.
 * Results made of bytes leave through Copy, which checks the caller's room. ChangePassword goes
 * back to the file itself with the old PIN, and ClearSession drops the entry and frees its
 * objects.
 */
#include "platform/token_cert.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cstring>

#include "platform/files.h"

namespace plat {

namespace {

constexpr std::uint64_t kMaxTokenFile = 1u << 20;

struct Pkcs12Free {
  void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
struct ChainFree {
  void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

struct Opened {
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  std::unique_ptr<X509, CertFree> cert;
  std::unique_ptr<STACK_OF(X509), ChainFree> chain;
};

// The size check comes before any write, so on kTokenBufferTooShort both buffer and *length stay
// as the caller left them. No NUL is added.
std::uint32_t Copy(const std::string& bytes, std::uint8_t* buffer, std::uint16_t* length) {
  if (!buffer || !length) return kTokenNullParameter;
  if (bytes.size() > *length) return kTokenBufferTooShort;
  std::memcpy(buffer, bytes.data(), bytes.size());
  *length = static_cast<std::uint16_t>(bytes.size());
  return kTokenOk;
}

// Reads and opens the token file with the PIN.
std::uint32_t OpenFile(const std::string& path, std::string_view pin, Opened& out) {
  if (path.empty()) return kTokenDeviceError;
  std::optional<std::string> bytes = ReadFileBytes(path, kMaxTokenFile);
  if (!bytes) return kTokenDeviceError;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
  std::unique_ptr<PKCS12, Pkcs12Free> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(bytes->size())));
  if (!p12) {
    // OpenSSL leaves its errors in a per-thread queue; clearing it keeps this failure from being
    // taken for a later call's.
    ERR_clear_error();
    return kTokenBadPkcs12;
  }
  std::string pinText(pin);
  // The MAC is keyed by the PIN, so a mismatch shows up here, before any of the contents are
  // decrypted.
  if (!PKCS12_verify_mac(p12.get(), pinText.c_str(), static_cast<int>(pinText.size()))) {
    ERR_clear_error();
    return kTokenWrongPin;
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  if (!PKCS12_parse(p12.get(), pinText.c_str(), &key, &cert, &chain)) {
    ERR_clear_error();
    return kTokenWrongPin;
  }
  // Ownership passes to out before the check below, so a file lacking a key or certificate still
  // has its other parts freed.
  out.key.reset(key);
  out.cert.reset(cert);
  out.chain.reset(chain);
  if (!out.cert || !out.key) return kTokenReadCertError;
  return kTokenOk;
}

}  // namespace

struct SoftToken::Session {
  Opened opened;
};

SoftToken::SoftToken(std::string path) : path_(std::move(path)) {}
SoftToken::~SoftToken() = default;

bool SoftToken::IsDevice(int deviceKind, std::string_view device) const {
  return deviceKind == kTokenDeviceKind && device == kTokenDeviceName;
}

SoftToken::Session* SoftToken::Find(std::uint32_t session) {
  auto it = sessions_.find(session);
  return it == sessions_.end() ? nullptr : it->second.get();
}

// The handle is written and next_ advanced once the file has opened, so a failed call leaves
// *session and the table untouched. Handles count up from 1.
std::uint32_t SoftToken::InitialSession(std::uint32_t* session, int deviceKind, std::string_view device,
                                        std::string_view pin) {
  if (!session) return kTokenNullParameter;
  if (!IsDevice(deviceKind, device)) return kTokenDeviceError;
  auto s = std::make_unique<Session>();
  if (std::uint32_t rc = OpenFile(path_, pin, s->opened); rc != kTokenOk) return rc;
  *session = next_++;
  sessions_[*session] = std::move(s);
  return kTokenOk;
}

std::uint32_t SoftToken::GetSelfCertificate(std::uint32_t session, int deviceKind, std::string_view device,
                                            std::string_view, std::uint8_t* buffer, std::uint16_t* length) {
  Session* s = Find(session);
  if (!s || !IsDevice(deviceKind, device)) return kTokenDeviceError;
  // A null output pointer asks for the encoded length. The second call writes the bytes and moves
  // p to their end, which is why it gets a pointer of its own.
  int n = i2d_X509(s->opened.cert.get(), nullptr);
  if (n <= 0) return kTokenReadCertError;
  std::string der(static_cast<std::size_t>(n), '\0');
  auto* p = reinterpret_cast<unsigned char*>(der.data());
  if (i2d_X509(s->opened.cert.get(), &p) != n) return kTokenReadCertError;
  return Copy(der, buffer, length);
}

std::uint32_t SoftToken::GetCertUniqueID(std::uint32_t session, const std::uint8_t* cert, std::uint16_t certLength,
                                         std::uint8_t* buffer, std::uint16_t* length) {
  if (!Find(session)) return kTokenDeviceError;
  if (!cert) return kTokenNullParameter;
  const unsigned char* p = cert;
  std::unique_ptr<X509, CertFree> x(d2i_X509(nullptr, &p, certLength));
  // d2i_X509 stops after one certificate. If p falls short of the end there are trailing bytes,
  // and they are refused because the digest below covers the whole input.
  if (!x || p != cert + certLength) {
    ERR_clear_error();
    return kTokenCertIdError;
  }
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(cert, certLength, digest);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (unsigned char b : digest) {
    // High half first: the byte 0x3F adds '3' and then 'F'. The 20 digest bytes give 40
    // characters.
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return Copy(id, buffer, length);
}

std::uint32_t SoftToken::ChangePassword(std::uint32_t session, int deviceKind, std::string_view device,
                                        std::string_view oldPin, std::string_view newPin) {
  if (!Find(session) || !IsDevice(deviceKind, device)) return kTokenDeviceError;
  // The file is opened afresh with the old PIN, which both checks that PIN and yields the key to
  // encipher again. The session's own copy stays as it is.
  Opened opened;
  if (std::uint32_t rc = OpenFile(path_, oldPin, opened); rc != kTokenOk) return rc;
  std::string pinText(newPin);
  // The zeros leave ciphers, iteration counts and key type to OpenSSL's defaults.
  std::unique_ptr<PKCS12, Pkcs12Free> p12(PKCS12_create(pinText.c_str(), nullptr, opened.key.get(), opened.cert.get(),
                                                        opened.chain.get(), 0, 0, 0, 0, 0));
  if (!p12) {
    ERR_clear_error();
    return kTokenPkcs12EncodeError;
  }
  int n = i2d_PKCS12(p12.get(), nullptr);
  if (n <= 0) return kTokenPkcs12EncodeError;
  std::string der(static_cast<std::size_t>(n), '\0');
  auto* p = reinterpret_cast<unsigned char*>(der.data());
  if (i2d_PKCS12(p12.get(), &p) != n) return kTokenPkcs12EncodeError;
  return WriteFileAtomic(path_, der) ? kTokenOk : kTokenDeviceError;
}

std::uint32_t SoftToken::ClearSession(std::uint32_t session) {
  return sessions_.erase(session) ? kTokenOk : kTokenClearError;
}

}  // namespace plat
