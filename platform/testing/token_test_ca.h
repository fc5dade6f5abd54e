// A small certificate authority for the tests of certificate checks: token files whose
// certificate it issues (subject, validity and serial chosen by the test), its own certificate
// as the trusted-authority file and revocation lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::testing {

struct TokenCertSpec {
  std::string pin;
  std::string subject = "test token";   // common name, UTF-8
  std::int64_t notBefore = 0;           // seconds since 1970
  std::int64_t notAfter = 0;
  long serial = 2;
};

class TestCertAuthority {
 public:
  explicit TestCertAuthority(const std::string& name = "test authority");
  ~TestCertAuthority();
  TestCertAuthority(const TestCertAuthority&) = delete;
  TestCertAuthority& operator=(const TestCertAuthority&) = delete;

  // A PKCS#12 token image under spec.pin holding a fresh key and the issued certificate.
  std::string IssueToken(const TokenCertSpec& spec) const;
  // The authority's certificate (PEM).
  std::string CertificatePem() const;
  // A revocation list (PEM) naming these serials, issued at `now` (seconds since 1970).
  std::string RevocationListPem(const std::vector<long>& revoked, std::int64_t now) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::testing
