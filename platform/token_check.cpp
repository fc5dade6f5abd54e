/*
 * Answers questions about a DER certificate and checks it against trusted authorities and a
 * revocation list. CertValidDays and CertDetail stand alone and parse their input with ParseDer,
 * as VerifyCertificate does. CertVerifier works in two steps: SetConfiguration reads the PEM files
 * into trust_, then VerifyCertificate builds a fresh OpenSSL store from it for the one
 * certificate. Without a successful SetConfiguration there is no trust_, and verification stops at
 * once. The time comes from UnixNow in both date checks.
 */
#include "platform/token_check.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstring>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace plat {

namespace {

constexpr std::uint64_t kMaxTrustFile = 4u << 20;

struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
struct CrlFree {
  void operator()(X509_CRL* c) const { X509_CRL_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct StoreFree {
  void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct CtxFree {
  void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
using CertPtr = std::unique_ptr<X509, CertFree>;

// The whole buffer must be one certificate.
CertPtr ParseDer(const std::uint8_t* cert, std::uint16_t certLength) {
  if (!cert || certLength == 0) return nullptr;
  const unsigned char* p = cert;
  CertPtr x(d2i_X509(nullptr, &p, certLength));
  // p now stands behind the parsed certificate; bytes left over make the input invalid.
  if (!x || p != cert + certLength) {
    ERR_clear_error();
    return nullptr;
  }
  return x;
}

// The memory BIO reads straight from bytes without copying them, so the caller holds that string
// and must keep it alive as long as the BIO. The result is null for an empty path or an unreadable
// file.
std::unique_ptr<BIO, BioFree> OpenPem(const std::string& path, std::optional<std::string>& bytes) {
  if (path.empty()) return nullptr;
  bytes = ReadFileBytes(path, kMaxTrustFile);
  if (!bytes) return nullptr;
  return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())));
}

}  // namespace

std::uint32_t CertValidDays(const std::uint8_t* cert, std::uint16_t certLength, std::int32_t* days) {
  if (!days) return kTokenNullParameter;
  CertPtr x = ParseDer(cert, certLength);
  if (!x) return kTokenCertError;
  ASN1_TIME* now = ASN1_TIME_set(nullptr, static_cast<time_t>(UnixNow()));
  int d = 0, s = 0;
  // The difference runs from now to the end date, with d and s sharing a sign: 36 hours left give
  // d = 1, s = 43200. An hour past the end gives d = 0, s = -3600, which the step below turns into
  // -1.
  bool ok = now && ASN1_TIME_diff(&d, &s, now, X509_get0_notAfter(x.get()));
  ASN1_TIME_free(now);
  if (!ok) {
    ERR_clear_error();
    return kTokenCertError;
  }
  // Whole days left; part of a day over the end counts as expired.
  if (d == 0 && s < 0) d = -1;
  *days = d;
  return kTokenOk;
}

std::uint32_t CertDetail(const std::uint8_t* cert, std::uint16_t certLength, int item, std::uint8_t* buffer,
                         std::uint16_t* length) {
  if (!buffer || !length) return kTokenNullParameter;
  if (item != kCertDetailSubject) return kTokenCertError;
  CertPtr x = ParseDer(cert, certLength);
  if (!x) return kTokenCertError;
  X509_NAME* name = X509_get_subject_name(x.get());
  // Starting after -1 finds the first common name. With none, at is negative and the result is an
  // empty text with kTokenOk.
  int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
  std::string utf8;
  if (at >= 0) {
    unsigned char* out = nullptr;
    int n = ASN1_STRING_to_UTF8(&out, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (n < 0) {
      ERR_clear_error();
      return kTokenCertError;
    }
    utf8.assign(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
    OPENSSL_free(out);
  }
  std::string gbk = Utf8ToGbk(utf8);
  // The room is measured after the conversion, in GBK bytes. A text that fills it exactly is
  // accepted and gets no NUL.
  if (gbk.size() > *length) return kTokenBufferTooShort;
  std::memcpy(buffer, gbk.data(), gbk.size());
  if (gbk.size() < *length) buffer[gbk.size()] = 0;
  *length = static_cast<std::uint16_t>(gbk.size());
  return kTokenOk;
}

struct CertVerifier::Trust {
  std::vector<CertPtr> authorities;
  std::unique_ptr<X509_CRL, CrlFree> blackList;
};

CertVerifier::CertVerifier(std::string caFile, std::string blackListFile)
    : caFile_(std::move(caFile)), blackListFile_(std::move(blackListFile)) {}
CertVerifier::~CertVerifier() = default;

std::uint32_t CertVerifier::SetConfiguration(int mode) {
  // The old trust goes first, so a failure below leaves the verifier unconfigured instead of
  // running on the earlier files.
  trust_.reset();
  if (mode != 1) return kTokenConfigError;
  auto trust = std::make_unique<Trust>();
  // Declared before the BIOs and so destroyed after them, because the BIOs read from these
  // strings.
  std::optional<std::string> caBytes, crlBytes;
  auto caBio = OpenPem(caFile_, caBytes);
  if (!caBio) return kTokenConfigError;
  while (X509* c = PEM_read_bio_X509(caBio.get(), nullptr, nullptr, nullptr)) trust->authorities.emplace_back(c);
  // The loop ends when no further certificate is found, which OpenSSL records as an error.
  ERR_clear_error();
  if (trust->authorities.empty()) return kTokenConfigError;
  auto crlBio = OpenPem(blackListFile_, crlBytes);
  if (!crlBio) return kTokenBlackListError;
  trust->blackList.reset(PEM_read_bio_X509_CRL(crlBio.get(), nullptr, nullptr, nullptr));
  ERR_clear_error();
  if (!trust->blackList) return kTokenBlackListError;
  trust_ = std::move(trust);
  return kTokenOk;
}

std::uint32_t CertVerifier::VerifyCertificate(const std::uint8_t* cert, std::uint16_t certLength) {
  if (!trust_) return kTokenChainError;
  CertPtr x = ParseDer(cert, certLength);
  if (!x) return kTokenCertError;
  std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
  std::unique_ptr<X509_STORE_CTX, CtxFree> ctx(X509_STORE_CTX_new());
  if (!store || !ctx) return kTokenMemoryError;
  // The store takes references of its own, so trust_ still owns the authorities for the next call.
  for (const CertPtr& a : trust_->authorities) X509_STORE_add_cert(store.get(), a.get());
  X509_STORE_add_crl(store.get(), trust_->blackList.get());
  // This flag looks up the certificate itself in the list, not its issuers, and makes a missing
  // list an error.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_CRL_CHECK);
  if (!X509_STORE_CTX_init(ctx.get(), store.get(), x.get(), nullptr)) {
    ERR_clear_error();
    return kTokenMemoryError;
  }
  // Must follow the init, which sets up the parameters anew, and precede the verification that
  // uses the time.
  X509_STORE_CTX_set_time(ctx.get(), 0, static_cast<time_t>(UnixNow()));
  int ok = X509_verify_cert(ctx.get());
  int err = X509_STORE_CTX_get_error(ctx.get());
  ERR_clear_error();
  if (ok == 1) return kTokenOk;
  // Expired and not yet valid share one code. Trouble with the list itself, such as its own
  // expiry, is told apart from a certificate that is on it.
  switch (err) {
    case X509_V_ERR_CERT_REVOKED:
      return kTokenCertRevoked;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return kTokenCertExpired;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
      return kTokenBlackListError;
    default:
      return kTokenChainVerifyFailed;
  }
}

}  // namespace plat
