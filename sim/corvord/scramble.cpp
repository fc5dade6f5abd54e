/*
 * XORs text with a keystream drawn from a sliding window of key bytes and can print the result as
 * hex; the stream depends on key and position alone, never on the text.
 */
#include "sim/corvord/scramble.h"

#include <cstdint>
#include <deque>

#include "sim/gbk.h"

namespace sim::corvord {

std::string Scramble(std::string_view bytes) {
  const std::string key = ToGbk(kScrambleKey);
  std::deque<uint8_t> window(key.begin(), key.end());
  std::string out(bytes);
  for (char& c : out) {
    uint16_t sum = 0;
    uint8_t x = 0;
    for (uint8_t b : window) {
      sum = static_cast<uint16_t>(sum + b);
      x ^= b;
    }
    const uint8_t k = static_cast<uint8_t>((sum + x) % 255);
    c = static_cast<char>(static_cast<uint8_t>(c) ^ k);
    // The window keeps the key's length, with k (0 to 254) replacing its oldest byte.
    window.pop_front();
    window.push_back(k);
  }
  return out;
}

std::string ScrambledHex(std::string_view plain) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : Scramble(plain)) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace sim::corvord
