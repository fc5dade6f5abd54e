// LCompressLite: the decoder of the quote servers' LZW bodies, tagged "WMC15".
//
// Codes are read most significant bit first; each block starts with 9-bit codes and the
// dictionary cleared; 256 ends the data, 257 widens the codes by one bit, 258 starts a new
// block. One object per client, allocated once (its tables are large) and reused for every
// body: nothing carries over from one body to the next.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zenterm {

class LCompressLite {
 public:
  enum : int {
    kOk = 0,
    kOutputFull = 201,
    kBadTag = 203,
    kBadCode = 206,
  };
  static constexpr int kStackSize = 35024;
  static constexpr int kDictSize = 35072;
  static constexpr int kMaxCodeWidth = 16;

  // Decodes length bytes of body into out (capacity bytes); outLength gets the bytes written
  // (also on failure: what was decoded so far). Never reads past the body or writes past
  // capacity.
  int Decompress(const std::uint8_t* body, int length, std::uint8_t* out, int capacity, int& outLength);

 private:
  struct Entry {
    std::uint32_t prefix;
    std::uint32_t ch;
  };
  std::uint8_t stack_[kStackSize];
  Entry dict_[kDictSize];
};

static_assert(sizeof(LCompressLite) == 315600);

}  // namespace zenterm
