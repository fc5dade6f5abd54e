// The little-endian plain images of the indicator files (the library's and the export file):
// reading, where every read takes bytes that are there or fails, so that a length stored in a file
// never reaches past its data; and writing their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace zenterm {

class ByteCursor {
 public:
  explicit ByteCursor(std::string_view bytes) : rest_(bytes) {}
  std::size_t Left() const { return rest_.size(); }
  bool Bytes(std::size_t n, std::string_view& out) {
    if (n > rest_.size()) return false;
    out = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
  }
  bool U8(std::uint8_t& v) {
    std::string_view b;
    if (!Bytes(1, b)) return false;
    v = static_cast<std::uint8_t>(b[0]);
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::string_view b;
    if (!Bytes(4, b)) return false;
    v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[i]);
    return true;
  }
  // A u32 length and that many bytes.
  bool Text(std::string_view& out) {
    std::uint32_t n = 0;
    return U32(n) && Bytes(n, out);
  }

 private:
  std::string_view rest_;
};

inline void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
// A fixed field: the text up to its NUL, zero-filled to the field's size.
inline void PutField(std::string& out, const char* field, std::size_t size) {
  const std::size_t n = strnlen(field, size);
  out.append(field, n);
  out.append(size - n, '\0');
}
// A u32 length and the text without its NUL.
inline void PutText(std::string& out, const char* text, std::size_t n) {
  PutU32(out, static_cast<std::uint32_t>(n));
  out.append(text, n);
}
inline void PutText(std::string& out, const char* text) {
  PutText(out, text ? text : "", text ? std::strlen(text) : 0);
}

// The fixed field of a file copied into a field of the same or smaller size, cut at its NUL and
// to the field (never inside a double-byte character).
inline void TakeField(char* field, std::size_t size, std::string_view stored) {
  plat::CopyToField(field, size, plat::FieldToString(stored.data(), stored.size()));
}

}  // namespace zenterm
