/*
 * Makes a key and self-signed certificate, rebuilding the certificate until its DER has the
 * requested length, and packs both into a PKCS#12 image. Pkcs12Image also serves callers that
 * bring their own key and certificate, which they keep owning.
 */
#include "platform/testing/token_test_file.h"

#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>

namespace plat::testing {

namespace {

// A self-signed certificate whose comment extension carries pad bytes.
X509* MakeCert(EVP_PKEY* key, int pad) {
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * 365);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test token"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509_set_pubkey(cert, key);
  if (pad > 0) {
    std::string comment(static_cast<std::size_t>(pad), 'x');
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, nullptr, NID_netscape_comment, comment.c_str());
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert, key, EVP_sha256());
  return cert;
}

}  // namespace

std::string MakeTokenFile(const std::string& pin, int certBytes) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) return {};
  // An ECDSA signature varies by a byte or two, so the pad is tuned and the size checked.
  X509* cert = nullptr;
  int pad = 0;
  for (int round = 0; round < 40; ++round) {
    X509_free(cert);
    cert = MakeCert(key, pad);
    if (certBytes <= 0) break;
    int n = i2d_X509(cert, nullptr);
    if (n == certBytes) break;
    // Corrects the pad by the miss. For 1000 wanted and 400 measured, pad becomes 600; if the
    // extension's own overhead then gives 1030, pad drops to 570. A target below the unpadded size
    // keeps pad at 0 and never matches.
    pad = std::max(0, pad + certBytes - n);
  }
  std::string out;
  // Measured again because the rounds may have run out without a match; out then stays empty.
  if (certBytes <= 0 || i2d_X509(cert, nullptr) == certBytes) out = Pkcs12Image(pin, key, cert);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

std::string Pkcs12Image(const std::string& pin, EVP_PKEY* key, X509* cert) {
  std::string out;
  if (PKCS12* p12 = PKCS12_create(pin.c_str(), nullptr, key, cert, nullptr, 0, 0, 0, 0, 0)) {
    // The first call only measures. The second writes and advances the pointer it is given, hence
    // the separate p.
    int n = i2d_PKCS12(p12, nullptr);
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    i2d_PKCS12(p12, &p);
    PKCS12_free(p12);
  }
  return out;
}

}  // namespace plat::testing
