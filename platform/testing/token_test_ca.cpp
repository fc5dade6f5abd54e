/*
 * Builds a P-256 authority once in the constructor, then uses its key to sign whatever the tests
 * request. Token certificates get their own fresh key and are packed by Pkcs12Image, while the
 * authority certificate and revocation lists leave as PEM text. The const methods only read the
 * shared key and certificate, so they can be called in any order and as often as needed.
 */
#include "platform/testing/token_test_ca.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <utility>

#include "platform/testing/token_test_file.h"

namespace plat::testing {

namespace {

// Takes over the memory BIO. The data pointer refers to the BIO's own buffer, so the bytes are
// copied out before it is freed.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return out;
}

void SetName(X509_NAME* name, const std::string& cn) {
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1,
                             0);
}

}  // namespace

struct TestCertAuthority::Impl {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

TestCertAuthority::TestCertAuthority(const std::string& name) : impl_(std::make_unique<Impl>()) {
  impl_->key = EVP_EC_gen("P-256");
  impl_->cert = X509_new();
  // Versions are stored one below their name: 2 means X.509 v3, which extensions require.
  X509_set_version(impl_->cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(impl_->cert), 1);
  ASN1_TIME_set(X509_getm_notBefore(impl_->cert), 0);
  ASN1_TIME_set(X509_getm_notAfter(impl_->cert), 4102444800);   // 2100-01-01
  SetName(X509_get_subject_name(impl_->cert), name);
  // Copies the subject, so the name must already be filled in; equal subject and issuer make this
  // certificate a root.
  X509_set_issuer_name(impl_->cert, X509_get_subject_name(impl_->cert));
  X509_set_pubkey(impl_->cert, impl_->key);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both issuer and subject here. The "hash" value below is computed from its
  // public key, so the key must be set before this loop runs.
  X509V3_set_ctx(&ctx, impl_->cert, impl_->cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                            std::pair{NID_key_usage, "critical,keyCertSign,cRLSign"},
                            std::pair{NID_subject_key_identifier, "hash"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(impl_->cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // The signature covers all the fields above, so signing comes last.
  X509_sign(impl_->cert, impl_->key, EVP_sha256());
}

TestCertAuthority::~TestCertAuthority() {
  X509_free(impl_->cert);
  EVP_PKEY_free(impl_->key);
}

// The certificate gets no extensions, so nothing marks it as an authority. Its serial is what
// RevocationListPem must be given to revoke it; the default 2 differs from the authority's own 1.
std::string TestCertAuthority::IssueToken(const TokenCertSpec& spec) const {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), spec.serial);
  ASN1_TIME_set(X509_getm_notBefore(cert), static_cast<time_t>(spec.notBefore));
  ASN1_TIME_set(X509_getm_notAfter(cert), static_cast<time_t>(spec.notAfter));
  SetName(X509_get_subject_name(cert), spec.subject);
  X509_set_issuer_name(cert, X509_get_subject_name(impl_->cert));
  X509_set_pubkey(cert, key);
  X509_sign(cert, impl_->key, EVP_sha256());
  std::string out = Pkcs12Image(spec.pin, key, cert);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

std::string TestCertAuthority::CertificatePem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, impl_->cert);
  return BioText(bio);
}

std::string TestCertAuthority::RevocationListPem(const std::vector<long>& revoked, std::int64_t now) const {
  X509_CRL* crl = X509_CRL_new();
  X509_CRL_set_version(crl, 1);
  X509_CRL_set_issuer_name(crl, X509_get_subject_name(impl_->cert));
  // Dated an hour before now, so the list is already in force at now; it stays current for 3650
  // days after. The setters copy the time, which lets one object serve all three dates.
  ASN1_TIME* t = ASN1_TIME_set(nullptr, static_cast<time_t>(now - 3600));
  X509_CRL_set1_lastUpdate(crl, t);
  ASN1_TIME_set(t, static_cast<time_t>(now + 86400L * 3650));
  X509_CRL_set1_nextUpdate(crl, t);
  ASN1_TIME_set(t, static_cast<time_t>(now - 3600));
  for (long serial : revoked) {
    X509_REVOKED* r = X509_REVOKED_new();
    ASN1_INTEGER* s = ASN1_INTEGER_new();
    ASN1_INTEGER_set(s, serial);
    X509_REVOKED_set_serialNumber(r, s);
    X509_REVOKED_set_revocationDate(r, t);
    // The list takes ownership of r, whereas the serial was copied into it and is still freed
    // here.
    X509_CRL_add0_revoked(crl, r);
    ASN1_INTEGER_free(s);
  }
  ASN1_TIME_free(t);
  X509_CRL_sort(crl);
  X509_CRL_sign(crl, impl_->key, EVP_sha256());
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509_CRL(bio, crl);
  X509_CRL_free(crl);
  return BioText(bio);
}

}  // namespace plat::testing
