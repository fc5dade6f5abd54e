// LCompressLite: the decoder of the quote servers' LZW bodies, tagged "WMC15".
//
// Codes are read most significant bit first; each block starts with 9-bit codes and the
// dictionary cleared; 256 ends the data, 257 widens the codes by one bit, 258 starts a new
// block. One object per client, allocated once (its table is large) and reused for every
// body: nothing carries over from one body to the next.
//
// Every string of the dictionary has already been written to the output of the same body
// (a code's string is the previous code's string plus one character, and the two were
// written one after the other), so an entry holds where its string lies in the output and
// how long it is, and a code is decoded by copying those bytes forward, as LZ77 does.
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
  static constexpr int kDictSize = 35072;
  static constexpr int kMaxCodeWidth = 16;

  // Decodes length bytes of body into out (capacity bytes); outLength gets the bytes written
  // (also on failure: what was decoded so far). Never reads past the body or writes past
  // capacity; bytes of out past outLength may have been used as scratch.
  int Decompress(const std::uint8_t* body, int length, std::uint8_t* out, int capacity, int& outLength);

 private:
  // Code c (259 and up) of the current block: its string is out[offset, offset + length),
  // and it was defined with prefix (the code before it) as the string it extends.
  struct Entry {
    std::uint32_t offset;
    std::uint16_t length;
    std::uint16_t prefix;
  };
  struct Cursor;
  struct Block;
  int DecodeBlock(Cursor& c);
  int DefineInBlock(std::uint32_t code, Block& b, Cursor& c);
  int DefineInFullTable(std::uint32_t code, Block& b, Cursor& c);

  Entry dict_[kDictSize];
};

static_assert(sizeof(LCompressLite) == 8 * LCompressLite::kDictSize);

}  // namespace zenterm
