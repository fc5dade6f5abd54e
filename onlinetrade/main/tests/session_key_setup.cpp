// The program sets the packet key from Deltrex.ini at start-up; tests that build packets without
// the login start from the value a new settings file gets.
#include "onlinetrade/main/deltrex_ini.h"
#include "onlinetrade/protocol/packet_cipher.h"

namespace {
const bool kKeySet = (deltrex::SetSessionCipherKey(deltrex::kDefaultSessionCipherKey), true);
}
