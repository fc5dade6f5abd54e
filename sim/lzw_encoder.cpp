#include "sim/lzw_encoder.h"

#include <unordered_map>

namespace sim {
namespace {

constexpr uint32_t kEnd = 256;
constexpr uint32_t kWiden = 257;
constexpr uint32_t kReset = 258;
constexpr uint32_t kFirstFree = 259;

class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}
  void Put(uint32_t code, int width) {
    for (int b = width - 1; b >= 0; --b) {
      acc_ = uint8_t(acc_ << 1 | ((code >> b) & 1));
      if (++n_ == 8) {
        out_.push_back(acc_);
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  void Flush() {
    if (n_) out_.push_back(uint8_t(acc_ << (8 - n_)));
    n_ = 0;
  }

 private:
  Bytes& out_;
  uint8_t acc_ = 0;
  int n_ = 0;
};

}  // namespace

Bytes LzwEncode(std::span<const uint8_t> in, int max_bits) {
  if (max_bits < 9) max_bits = 9;
  if (max_bits > 15) max_bits = 15;
  const uint32_t limit = 1u << max_bits;

  Bytes out{'W', 'M', 'C', '1', '5'};
  BitWriter bits(out);
  std::unordered_map<uint32_t, uint32_t> dict;  // (prefix code << 8 | byte) -> code
  uint32_t next = kFirstFree;
  int width = 9;

  auto emit = [&](uint32_t code) {
    while (code >= (1u << width)) bits.Put(kWiden, width++);
    bits.Put(code, width);
  };

  if (!in.empty()) {
    uint32_t w = in[0];
    for (size_t i = 1; i < in.size(); ++i) {
      const uint8_t c = in[i];
      auto it = dict.find(w << 8 | c);
      if (it != dict.end()) {
        w = it->second;
        continue;
      }
      emit(w);
      // The decoder defines one entry for every code after a block's first,
      // so w + c is learnt here and a full dictionary starts a new block only
      // after the code that the decoder pairs with the last entry.
      if (next == limit) {
        emit(kReset);
        dict.clear();
        next = kFirstFree;
        width = 9;
      } else {
        dict.emplace(w << 8 | c, next++);
      }
      w = c;
    }
    emit(w);
  }
  emit(kEnd);
  bits.Flush();
  return out;
}

}  // namespace sim
