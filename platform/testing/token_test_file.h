// Token files for the tests of the software certificate token: a fresh key and a self-signed
// certificate in a PKCS#12 file under a PIN.
#pragma once

#include <openssl/types.h>

#include <string>

namespace plat::testing {

// The PKCS#12 image; with certBytes > 0 the certificate's DER is padded to exactly that length
// (an empty string when that cannot be reached).
std::string MakeTokenFile(const std::string& pin, int certBytes = 0);
// The PKCS#12 image of a key and its certificate under the PIN; empty when it cannot be made.
std::string Pkcs12Image(const std::string& pin, EVP_PKEY* key, X509* cert);

}  // namespace plat::testing
