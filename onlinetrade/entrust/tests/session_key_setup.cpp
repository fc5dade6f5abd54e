// The program sets the packet key from its settings file at start-up; these tests talk to the
// simulated back end, which holds the deployment's key.
#include "onlinetrade/protocol/packet_cipher.h"

namespace {
const bool kKeySet = (deltrex::SetSessionCipherKey("Hx7#pQ2k"), true);
}
