#include "analysis/core/lzw_decoder.h"

#include <cstring>

namespace zenterm {
namespace {

constexpr std::uint32_t kEndCode = 256;
constexpr std::uint32_t kWidenCode = 257;
constexpr std::uint32_t kResetCode = 258;
constexpr std::uint32_t kFirstFree = 259;
constexpr std::uint32_t kLongestChainStart = 35023;
constexpr int kLongestString = 35023;
constexpr std::uint32_t kLargestPrefix = 32767;
constexpr int kTagLength = 5;

// Most significant bit first, across byte boundaries. A code that the body does not hold
// whole counts as the end of the input: well-formed bodies end on a code boundary.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, int length, int startByte)
      : data_(data), length_(length), bitPos_(static_cast<std::int64_t>(startByte) * 8) {}

  // Whether a byte not yet touched remains: the spec's reader loads bytes whole.
  bool BytesLeft() const { return (bitPos_ + 7) >> 3 < length_; }

  // width is at most 16, so a code spans at most three bytes.
  bool Read(int width, std::uint32_t& code) {
    if (bitPos_ + width > static_cast<std::int64_t>(length_) * 8) return false;
    const int byte = static_cast<int>(bitPos_ >> 3);
    const int shift = static_cast<int>(bitPos_ & 7);
    std::uint32_t window = static_cast<std::uint32_t>(data_[byte]) << 16;
    if (byte + 1 < length_) window |= static_cast<std::uint32_t>(data_[byte + 1]) << 8;
    if (byte + 2 < length_) window |= data_[byte + 2];
    code = (window >> (24 - shift - width)) & ((1u << width) - 1);
    bitPos_ += width;
    return true;
  }

 private:
  const std::uint8_t* data_;
  int length_;
  std::int64_t bitPos_;
};

}  // namespace

int LCompressLite::Decompress(const std::uint8_t* body, int length, std::uint8_t* out, int capacity, int& outLength) {
  outLength = 0;
  if (!body || length < kTagLength || std::memcmp(body, "WMC15", kTagLength) != 0) return kBadTag;
  if (!out || capacity <= 0) return kOutputFull;

  BitReader bits(body, length, kTagLength);
  int written = 0;
  std::uint32_t code = 0;

  for (;;) {
    // Block start: the dictionary is cleared by resetting the next free code.
    int width = 9;
    std::uint32_t nextFree = kFirstFree;
    if (!bits.Read(width, code) || code == kEndCode) {
      outLength = written;
      return kOk;
    }
    // Any other code opening a block is a literal: its low 8 bits are written, and that byte
    // is the previous code's string from here on.
    if (written >= capacity) {
      outLength = written;
      return kOutputFull;
    }
    code &= 0xFF;
    out[written++] = static_cast<std::uint8_t>(code);
    std::uint32_t prev = code;
    std::uint8_t firstChar = static_cast<std::uint8_t>(code);

    bool reset = false;
    while (!reset) {
      // The limit holds while input bytes remain; input used up ends the data with success.
      if (!bits.BytesLeft()) {
        outLength = written;
        return kOk;
      }
      if (written > capacity - 5) {
        outLength = written;
        return kOutputFull;
      }
      if (!bits.Read(width, code) || code == kEndCode) {
        outLength = written;
        return kOk;
      }
      if (code == kResetCode) {
        reset = true;
        continue;
      }
      if (code == kWidenCode) {
        if (++width > kMaxCodeWidth) {
          outLength = written;
          return kBadCode;
        }
        continue;
      }
      if (code > nextFree) {   // never defined: a corrupt stream
        outLength = written;
        return kBadCode;
      }

      // Expand the string onto the stack, last character first.
      int depth = 0;
      std::uint32_t c = code;
      if (code == nextFree) {   // the string being defined: previous string + its first char
        stack_[depth++] = firstChar;
        c = prev;
      }
      if (c >= kLongestChainStart) {
        outLength = written;
        return kBadCode;
      }
      while (c >= kFirstFree) {
        if (depth >= kLongestString || dict_[c].prefix > kLargestPrefix) {
          outLength = written;
          return kBadCode;
        }
        stack_[depth++] = static_cast<std::uint8_t>(dict_[c].ch);
        c = dict_[c].prefix;
      }
      if (c > 0xFF || depth >= kLongestString) {
        outLength = written;
        return kBadCode;
      }
      stack_[depth++] = static_cast<std::uint8_t>(c);

      if (depth > capacity - written) {
        outLength = written;
        return kOutputFull;
      }
      firstChar = stack_[depth - 1];
      while (depth > 0) out[written++] = stack_[--depth];

      if (nextFree >= static_cast<std::uint32_t>(kDictSize)) {   // only a stream far beyond 8 KB gets here
        outLength = written;
        return kBadCode;
      }
      dict_[nextFree].prefix = prev;
      dict_[nextFree].ch = firstChar;
      ++nextFree;
      prev = code;
    }
  }
}

}  // namespace zenterm
