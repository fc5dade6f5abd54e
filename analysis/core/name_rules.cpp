/*
 * Decides which names may become file names and compares GBK text without regard to ASCII case.
 * GbkEqualNoCase and GbkFoldCase step over double-byte characters in the same way and must be
 * changed together, since folded text serves as a lookup key for the comparison.
 */
#include "analysis/core/name_rules.h"

#include <cstring>

#include "platform/text.h"

namespace zenterm {
namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsSafeNoteKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool IsSafePathName(std::string_view name) {
  // Two dots are refused anywhere, so "a..b" fails while "a.b" passes.
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool GbkEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A lead byte at the very end has no partner and is compared as a single byte.
    if (plat::IsGbkLeadByte(static_cast<std::uint8_t>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::string GbkFoldCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (plat::IsGbkLeadByte(static_cast<std::uint8_t>(out[i])) && i + 1 < out.size()) {
      ++i;
    } else {
      out[i] = FoldAscii(out[i]);
    }
  }
  return out;
}

std::string_view FieldText(const char* field, std::size_t size) {
  // A completely filled field has no zero byte, so the search stops at its size. The view points
  // into the field and must not outlive it.
  const void* zero = std::memchr(field, 0, size);
  return std::string_view(field, zero ? static_cast<const char*>(zero) - field : size);
}

}  // namespace zenterm
