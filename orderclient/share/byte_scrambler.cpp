/*
 * XORs data with a keystream worked out from a key text, and decodes hexadecimal fields scrambled
 * that way. The key text in use is one process-wide string behind a mutex; DecodeHexField takes a
 * copy of it and passes that to ScrambleBytes.
 */
#include "orderclient/share/byte_scrambler.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "orderclient/share/aes_string.h"
#include "platform/text.h"

namespace corvord {

namespace {

std::mutex& KeyLock() {
  static std::mutex m;
  return m;
}

// Built on first use from the default key text; callers hold KeyLock while they use the reference.
std::string& KeyText() {
  static std::string key = plat::Utf8ToGbk(kDefaultScrambleKeyText);
  return key;
}

}  // namespace

void SetScrambleKeyText(std::string_view utf8) {
  std::lock_guard lock(KeyLock());
  KeyText() = plat::Utf8ToGbk(utf8);
}

std::string ScrambleKeyText() {
  std::lock_guard lock(KeyLock());
  return KeyText();
}

void ScrambleBytes(std::string_view keyText, std::uint8_t* data, int count) {
  if (!data || count <= 0) return;
  try {
    // The window as a ring: start is its first byte.
    std::string window(keyText.substr(0, keyText.find('\0')));
    const std::size_t n = window.size();
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
      std::uint16_t sum = 0;
      std::uint8_t x = 0;
      for (char c : window) {
        auto b = static_cast<std::uint8_t>(c);
        sum = static_cast<std::uint16_t>(sum + b);
        x ^= b;
      }
      // The remainder keeps k within 0-254. For the window "AB", sum 131 and XOR 3 give 134. An
      // empty window gives 0 and leaves the data as it is.
      auto k = static_cast<std::uint8_t>((sum + x) % 255);
      data[i] ^= k;
      if (n > 0) {
        // The key byte replaces the oldest window byte, and sum and XOR do not depend on order, so
        // nothing has to be shifted. Data never enters the window, which is why a second run
        // restores it.
        window[start] = static_cast<char>(k);
        start = (start + 1) % n;
      }
    }
  } catch (...) {
    // A scrambled field that cannot be worked out stays as it came.
  }
}

void DecodeHexField(std::string_view hex, std::uint8_t (&buffer)[kHexFieldSize], int count) {
  std::memset(buffer, 0, sizeof buffer);
  count = std::clamp(count, 0, kHexFieldSize);
  int bytes = 0;
  for (std::size_t i = 0; i + 1 < hex.size() && bytes < count; i += 2) {
    int hi = HexDigitValue(hex[i]);
    int lo = HexDigitValue(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    buffer[bytes++] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  // Covers count bytes even when fewer were converted, so the zeros after a short text are XORed
  // too.
  ScrambleBytes(ScrambleKeyText(), buffer, count);
}

}  // namespace corvord
