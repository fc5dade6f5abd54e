// Token files for the tests of the software certificate token: a fresh key and a self-signed
// certificate in a PKCS#12 file under a PIN.
#pragma once

#include <string>

namespace plat::testing {

// The PKCS#12 image; with certBytes > 0 the certificate's DER is padded to exactly that length
// (an empty string when that cannot be reached).
std::string MakeTokenFile(const std::string& pin, int certBytes = 0);

}  // namespace plat::testing
