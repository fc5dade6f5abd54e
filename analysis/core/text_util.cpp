#include "analysis/core/text_util.h"

#include <algorithm>
#include <cstring>

namespace zenterm {
namespace {

bool IsTrimmed(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 1 && u <= 32) || u == 127;
}

}  // namespace

char* TrimLeft(char* text) {
  if (!text) return text;
  std::size_t skip = 0;
  while (IsTrimmed(text[skip])) ++skip;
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
  std::size_t n = text.size();
  while (n > 0 && IsTrimmed(text[n - 1])) --n;
  std::size_t start = 0;
  while (start < n && IsTrimmed(text[start])) ++start;
  text = text.substr(start, n - start);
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
