/*
 * Turns short texts into a digit-only stored form and back, and appends scrambled records to a
 * client's daily log. The stored form carries its own seed, from which both directions rebuild the
 * same 16-bit keystream. Log lines take a separate path, a repeating three-byte XOR followed by
 * hex, which is undone in the opposite order. Reader and writer must be given the same constants
 * or key, since neither form holds a check that would reveal a mismatch.
 */
#include "onlinetrade/protocol/stored_text.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>

#include "platform/files.h"

namespace deltrex {
namespace {

bool Digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The keystream is 16-bit unsigned arithmetic: promoted to int, the product passes INT_MAX.
std::uint16_t NextState(std::uint16_t state, std::uint8_t c, std::uint16_t mult, std::uint16_t addend) {
  // Unsigned wrap-around does no harm: the cast keeps the low 16 bits, which reduction modulo 2^32
  // leaves unchanged.
  return static_cast<std::uint16_t>((static_cast<unsigned>(state) + c) * mult + addend);
}

}  // namespace

// With seed 100000 and the default constants the state starts at 34464, whose high byte is 134;
// "A" (65) becomes 65 ^ 134 = 199, so the result is "100000199".
std::string ScrambleStoredText(std::string_view text, std::optional<int> seed, const StoredTextConstants& k) {
  if (text.size() > 255) throw std::length_error("stored text longer than 255 bytes");
  int s;
  if (seed) {
    s = *seed;
  } else {
    static std::mt19937 gen(std::random_device{}());
    s = static_cast<int>(gen() % 999999);
    // Lifts short draws to six digits, because the reader takes exactly six characters as the
    // seed.
    if (s < 100000) s += 100000;
  }
  std::uint16_t state = static_cast<std::uint16_t>(s);
  std::uint16_t mult = static_cast<std::uint16_t>(s + k.multiplierBase);
  std::string out = std::to_string(s);
  char group[4];
  for (unsigned char b : text) {
    std::uint8_t c = b ^ static_cast<std::uint8_t>(state >> 8);
    // The state advances on the scrambled byte, which the reader also has before it recovers the
    // text.
    state = NextState(state, c, mult, k.addend);
    std::snprintf(group, sizeof group, "%03u", static_cast<unsigned>(c));
    out += group;
  }
  return out;
}

std::optional<std::string> UnscrambleStoredText(std::string_view stored, const StoredTextConstants& k) {
  if (stored.size() <= 5) return std::nullopt;
  std::string_view seedText = stored.substr(0, 6);
  if (!Digits(seedText)) return std::nullopt;
  int s = std::stoi(std::string(seedText));
  std::string_view rest = stored.substr(seedText.size());
  std::string out;
  for (std::size_t i = 0; i < rest.size(); i += 3)
    if (!Digits(rest.substr(i, 3))) return std::nullopt;
  // Digits that don't fill the last group of three give an empty text, while a non-digit anywhere
  // gives nullopt.
  if (rest.size() % 3) return std::string();
  std::uint16_t state = static_cast<std::uint16_t>(s);
  std::uint16_t mult = static_cast<std::uint16_t>(s + k.multiplierBase);
  for (std::size_t i = 0; i < rest.size(); i += 3) {
    std::uint8_t c = static_cast<std::uint8_t>(std::stoi(std::string(rest.substr(i, 3))) % 256);
    out += static_cast<char>(c ^ static_cast<std::uint8_t>(state >> 8));
    state = NextState(state, c, mult, k.addend);
  }
  return out;
}

std::string XorScramble(std::string_view text, const OrderLogKey& key) {
  std::string out(text);
  // The key index starts at 1 and restarts with each call, so a text must be unscrambled from its
  // first byte; applying the same key twice restores it.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key.bytes[(i + 1) % 3]);
  return out;
}

std::string StrToHex(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Characters that aren't hex digits are skipped between pairs, line ends included. "4G31" gives
// the bytes 0x04 and 0x31.
std::string HexToStr(std::string_view hex) {
  std::string out;
  std::size_t i = 0;
  while (i < hex.size()) {
    int hi = HexValue(hex[i]);
    if (hi < 0) {
      ++i;
      continue;
    }
    int lo = i + 1 < hex.size() ? HexValue(hex[i + 1]) : -1;
    out += static_cast<char>(lo < 0 ? hi : hi * 16 + lo);
    i += 2;   // a lone digit passes over the character behind it
  }
  return out;
}

std::string ScrambleToHex(std::string_view text, const OrderLogKey& key) { return StrToHex(XorScramble(text, key)); }
std::string HexToUnscramble(std::string_view hex, const OrderLogKey& key) { return XorScramble(HexToStr(hex), key); }

std::string OrderLogPath(std::string_view programDir, int clientNo, int yyyymmdd) {
  std::string dir(programDir);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + std::to_string(clientNo) + "/Log/" + std::to_string(yyyymmdd) + ".log";
}

bool WriteOrderLog(std::string_view programDir, int clientNo, int yyyymmdd, std::string_view record,
                   const std::function<void(const std::string&)>& logFailure, const OrderLogKey& key) {
  std::string path = OrderLogPath(programDir, clientNo, yyyymmdd);
  // Must be tested before the stream opens, since opening for append creates the file.
  std::string prefix = plat::FileExists(path) ? std::string() : std::to_string(clientNo) + "#13#10";
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (out) out << ScrambleToHex(prefix + std::string(record), key) << "\r\n";
  // Flushing brings a failed write to light before success is returned.
  if (out) out.flush();
  if (out) return true;
  // The answer that wrote the record goes on; the lost line is only noted.
  if (logFailure) logFailure("order log not written: " + path);
  return false;
}

}  // namespace deltrex
