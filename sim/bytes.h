// Little-endian byte building and reading for the simulated servers' wire formats.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// Appends little-endian fields to a byte vector.
class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(Bytes& out) : out_(&out) {}

  ByteWriter& U8(uint8_t v) {
    Out().push_back(v);
    return *this;
  }
  ByteWriter& U16(uint16_t v) { return Raw(&v, 2); }
  ByteWriter& U32(uint32_t v) { return Raw(&v, 4); }
  ByteWriter& I16(int16_t v) { return Raw(&v, 2); }
  ByteWriter& I32(int32_t v) { return Raw(&v, 4); }
  ByteWriter& F32(float v) { return Raw(&v, 4); }
  ByteWriter& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    Out().insert(Out().end(), b, b + n);
    return *this;
  }
  ByteWriter& Append(std::span<const uint8_t> b) { return Raw(b.data(), b.size()); }
  // A fixed-size text field: the bytes as given, cut to width - 1 so that a
  // terminating zero always fits, then zero-padded.
  ByteWriter& Field(std::string_view bytes, size_t width) {
    size_t n = bytes.size() < width ? bytes.size() : (width ? width - 1 : 0);
    Raw(bytes.data(), n);
    return Zeros(width - n);
  }
  ByteWriter& Zeros(size_t n) {
    Out().insert(Out().end(), n, 0);
    return *this;
  }

  Bytes& Out() { return out_ ? *out_ : own_; }
  Bytes Take() { return std::move(Out()); }
  size_t Size() const { return out_ ? out_->size() : own_.size(); }

 private:
  Bytes own_;
  Bytes* out_ = nullptr;
};

// Reads little-endian fields from a span; reads past the end give zero, and
// Ok() tells whether every read was inside the span.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> b) : b_(b) {}

  uint8_t U8() {
    uint8_t v = 0;
    Get(&v, 1);
    return v;
  }
  uint16_t U16() {
    uint16_t v = 0;
    Get(&v, 2);
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    Get(&v, 4);
    return v;
  }
  int32_t I32() {
    int32_t v = 0;
    Get(&v, 4);
    return v;
  }
  float F32() {
    float v = 0;
    Get(&v, 4);
    return v;
  }
  // A zero-terminated text inside a fixed-size field.
  std::string Field(size_t width) {
    std::string s(width, '\0');
    Get(s.data(), width);
    s.resize(std::strlen(s.c_str()));
    return s;
  }
  void Skip(size_t n) { pos_ = pos_ + n > b_.size() ? (ok_ = false, b_.size()) : pos_ + n; }
  void Seek(size_t p) { pos_ = p > b_.size() ? (ok_ = false, b_.size()) : p; }
  size_t Pos() const { return pos_; }
  size_t Left() const { return b_.size() - pos_; }
  bool Ok() const { return ok_; }

 private:
  void Get(void* p, size_t n) {
    if (pos_ + n > b_.size()) {
      ok_ = false;
      pos_ = b_.size();
      return;
    }
    std::memcpy(p, b_.data() + pos_, n);
    pos_ += n;
  }
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  bool ok_ = true;
};

inline uint16_t GetU16(std::span<const uint8_t> b, size_t at) {
  uint16_t v = 0;
  if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
  return v;
}
inline uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}
inline float GetF32(std::span<const uint8_t> b, size_t at) {
  float v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}
// The zero-terminated text of a fixed-size field at `at`.
inline std::string GetField(std::span<const uint8_t> b, size_t at, size_t width) {
  std::string s;
  for (size_t i = at; i < at + width && i < b.size() && b[i]; ++i) s.push_back(char(b[i]));
  return s;
}

}  // namespace sim
