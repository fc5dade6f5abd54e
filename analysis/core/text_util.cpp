/*
 * Trims control characters and blanks from the ends of a text and makes bounded, zero-terminated
 * copies. The char pointer versions share one character test and edit the caller's array in place;
 * the std::string version hands the platform trim a list of the same characters.
 */
#include "analysis/core/text_util.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace zenterm {
namespace {

bool IsTrimmed(char c) {
  auto u = static_cast<unsigned char>(c);
  // Zero is outside the range, so the scan in TrimLeft stops at the terminator even when the whole
  // text is blank.
  return (u >= 1 && u <= 32) || u == 127;
}

}  // namespace

char* TrimLeft(char* text) {
  if (!text) return text;
  std::size_t skip = 0;
  while (IsTrimmed(text[skip])) ++skip;
  // The + 1 moves the terminator along.
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return text;
}

char* TrimRight(char* text) {
  if (!text) return text;
  std::size_t n = std::strlen(text);
  while (n > 0 && IsTrimmed(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

char* TrimText(char* text) { return TrimLeft(TrimRight(text)); }

void TrimText(std::string& text) {
  static constexpr char kTrimmed[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
                                     "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20\x7f";
  text = std::string(plat::Trim(text, kTrimmed));
}

int AnsiToBuffer(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

const char* AnsiToStatic(std::string_view text) {
  thread_local char buffer[512];
  AnsiToBuffer(text, buffer, sizeof buffer);
  return buffer;
}

}  // namespace zenterm
