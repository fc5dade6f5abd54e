// Stands in for the checking half of the USB-key certificate library: the days a certificate is
// still valid, its subject name (detail item 17), the library configuration (the trusted
// authority and the revocation list) and the verification of a certificate against both.
// Certificates are DER; result codes are the library's. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/token_cert.h"

namespace plat {

inline constexpr std::uint32_t kTokenCertError = 0x8204000F;         // no DER certificate
inline constexpr std::uint32_t kTokenCertExpired = 0x82040012;
inline constexpr std::uint32_t kTokenChainError = 0x82040014;        // verify before configuration
inline constexpr std::uint32_t kTokenChainVerifyFailed = 0x82040015;
inline constexpr std::uint32_t kTokenCertRevoked = 0x82040016;
inline constexpr std::uint32_t kTokenBlackListError = 0x82040017;    // revocation list missing or bad
inline constexpr std::uint32_t kTokenConfigError = 0x82040035;       // authority file missing or bad

// The detail item that is the subject name.
inline constexpr int kCertDetailSubject = 17;

// Whole days from now (the platform clock) to the end of the certificate's validity; 0 or less
// once it has expired.
std::uint32_t CertValidDays(const std::uint8_t* cert, std::uint16_t certLength, std::int32_t* days);
// Detail item 17: the subject's common name as GBK text, NUL-terminated when there is room;
// *length is the room going in and the text's length coming out.
std::uint32_t CertDetail(const std::uint8_t* cert, std::uint16_t certLength, int item, std::uint8_t* buffer,
                         std::uint16_t* length);

class CertVerifier {
 public:
  // caFile: the trusted authorities (PEM); blackListFile: their revocation list (PEM CRL).
  CertVerifier(std::string caFile, std::string blackListFile);
  ~CertVerifier();
  CertVerifier(const CertVerifier&) = delete;
  CertVerifier& operator=(const CertVerifier&) = delete;

  // Mode 1 reads both files; any other mode is a configuration error.
  std::uint32_t SetConfiguration(int mode);
  // Chain to a trusted authority, validity at the platform clock's time, not revoked.
  std::uint32_t VerifyCertificate(const std::uint8_t* cert, std::uint16_t certLength);

 private:
  struct Trust;
  std::string caFile_;
  std::string blackListFile_;
  std::unique_ptr<Trust> trust_;
};

}  // namespace plat
