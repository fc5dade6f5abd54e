// Page file bytes built field by field for the tests of the readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace zenterm::testing {

class Bytes {
 public:
  explicit Bytes(std::size_t n) : b_(n, '\0') {}
  template <typename T>
  Bytes& Put(std::size_t at, T v) {
    std::memcpy(&b_[at], &v, sizeof v);
    return *this;
  }
  // A GBK text from UTF-8.
  Bytes& Text(std::size_t at, const std::string& utf8) {
    const std::string gbk = plat::Utf8ToGbk(utf8);
    std::memcpy(&b_[at], gbk.data(), gbk.size());
    return *this;
  }
  Bytes& Clear(std::size_t at, std::size_t n) {
    std::memset(&b_[at], 0, n);
    return *this;
  }
  Bytes& Stock(std::size_t at, std::uint8_t market, std::uint8_t group, std::uint16_t index) {
    return Put(at, market).Put(at + 1, group).Put(at + 2, index);
  }
  const std::string& str() const { return b_; }
  const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(b_.data()); }
  std::size_t size() const { return b_.size(); }

 private:
  std::string b_;
};

// A 20-byte node record.
inline std::string NodeRecord(std::int32_t first, std::int32_t second, std::int32_t leaf, std::int32_t side,
                              float ratio) {
  return Bytes(20).Put(0, first).Put(4, second).Put(8, leaf).Put(12, side).Put(16, ratio).str();
}

// A whole page file of a version around its tree data.
inline std::string PageFileBytes(int version, const std::string& tree, const std::string& nameUtf8 = "页面") {
  char magic[9];
  std::snprintf(magic, sizeof magic, "zkpage%02d", version);
  Bytes header(76);
  header.Text(8, nameUtf8).Put(72, static_cast<std::uint32_t>(tree.size()));
  std::string out = header.str();
  std::memcpy(out.data(), magic, 8);
  return out + tree;
}

}  // namespace zenterm::testing
