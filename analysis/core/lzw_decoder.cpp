#include "analysis/core/lzw_decoder.h"

#include <cstring>

namespace zenterm {
namespace {

constexpr std::uint32_t kEndCode = 256;
constexpr std::uint32_t kWidenCode = 257;
constexpr std::uint32_t kResetCode = 258;
constexpr std::uint32_t kFirstFree = 259;
constexpr std::uint32_t kLongestChainStart = 35023;
constexpr std::uint32_t kLongestString = 35023;
constexpr std::uint32_t kLargestPrefix = 32767;
constexpr int kTagLength = 5;

// Below this next free code no chain can start at 35,023 or more, meet a prefix above
// 32,767 or be longer than 35,023 characters, and the dictionary cannot be full: every
// prefix is below the code it defines, and a string grows by one character per code.
constexpr std::uint32_t kChecksFrom = kLargestPrefix + 1;

#if defined(__GNUC__)
#define ZEN_LIKELY(x) __builtin_expect(!!(x), 1)
#define ZEN_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define ZEN_LIKELY(x) (x)
#define ZEN_UNLIKELY(x) (x)
#endif

// Four body bytes from p, the first one most significant.
inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Every byte value at its own index, padded so that 16 bytes can be read from any of them:
// the source of a literal code when it is copied like a dictionary string.
struct ByteTable {
  std::uint8_t bytes[256 + 16];
};
constexpr ByteTable MakeByteTable() {
  ByteTable t{};
  for (int i = 0; i < 256; ++i) t.bytes[i] = static_cast<std::uint8_t>(i);
  return t;
}
constexpr ByteTable kBytes = MakeByteTable();

// Copies n bytes forward from src to dst, each byte read after the bytes before it were
// written (so a source that runs into dst repeats itself, as LZ77 copies do).
inline void CopyExact(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
}

#if defined(__GNUC__)
#define ZEN_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define ZEN_ALWAYS_INLINE inline
#endif

// A block that a reset code ends, with another one after it.
constexpr int kNextBlock = -1;

}  // namespace

// Where the body is read, a bit at a time, and where the output is written.
struct LCompressLite::Cursor {
  const std::uint8_t* body;
  std::size_t size;
  std::size_t bitPos;
  std::uint8_t* const out;
  std::uint8_t* w;   // next byte to write
  std::uint8_t* const end;

  // One code of width bits at bitPos, most significant bit first. False when the body does
  // not hold it whole: well-formed bodies end on a code boundary, so that is the end of input.
  ZEN_ALWAYS_INLINE bool ReadCode(int width, std::uint32_t& code) {
    const std::size_t byte = bitPos >> 3;
    const unsigned shift = static_cast<unsigned>(bitPos & 7);
    std::uint32_t window;
    if (ZEN_LIKELY(byte + 4 <= size)) {
      window = LoadBigEndian32(body + byte);
    } else {
      if (bitPos + static_cast<std::size_t>(width) > size * 8) return false;
      window = static_cast<std::uint32_t>(body[byte]) << 24;
      if (byte + 1 < size) window |= static_cast<std::uint32_t>(body[byte + 1]) << 16;
      if (byte + 2 < size) window |= static_cast<std::uint32_t>(body[byte + 2]) << 8;
    }
    // width <= 16 and shift <= 7: the code lies in the top 23 bits of the window.
    code = (window << shift) >> (32 - width);
    bitPos += static_cast<std::size_t>(width);
    return true;
  }
  // Input used up (the limit holds while input bytes remain: the reader loads bytes whole).
  ZEN_ALWAYS_INLINE bool InputUsedUp() const {
    return ZEN_UNLIKELY((bitPos >> 3) + 4 > size) && (bitPos + 7) >> 3 >= size;
  }
  std::uint32_t Written() const { return static_cast<std::uint32_t>(w - out); }
};

// The block being decoded: its code width, its next free code and the previous code, whose
// string is out[prevPos, prevPos + prevLength).
struct LCompressLite::Block {
  int width = 9;
  std::uint32_t nextFree = kFirstFree;
  std::uint32_t prev = 0;
  std::uint32_t prevPos = 0;
  std::uint32_t prevLength = 0;
};

int LCompressLite::Decompress(const std::uint8_t* body, int length, std::uint8_t* out, int capacity, int& outLength) {
  outLength = 0;
  if (!body || length < kTagLength || std::memcmp(body, "WMC15", kTagLength) != 0) return kBadTag;
  if (!out || capacity <= 0) return kOutputFull;

  Cursor c{body, static_cast<std::size_t>(length), static_cast<std::size_t>(kTagLength) * 8, out, out,
           out + static_cast<std::size_t>(capacity)};
  int result;
  do {
    result = DecodeBlock(c);
  } while (result == kNextBlock);
  outLength = static_cast<int>(c.w - out);
  return result;
}

// One block from its first code: kNextBlock when a reset code ends it, else the body's result.
ZEN_ALWAYS_INLINE int LCompressLite::DecodeBlock(Cursor& c) {
  // Block start: the dictionary is cleared by resetting the next free code.
  Block b;
  std::uint32_t code = 0;
  if (!c.ReadCode(b.width, code) || code == kEndCode) return kOk;
  // Any other code opening a block is a literal: its low 8 bits are written, and that byte
  // is the previous code's string from here on.
  if (c.w == c.end) return kOutputFull;
  code &= 0xFF;
  *c.w = static_cast<std::uint8_t>(code);
  b.prev = code;
  b.prevPos = c.Written();
  b.prevLength = 1;
  ++c.w;

  for (;;) {
    // Input used up ends the data with success.
    if (c.InputUsedUp()) return kOk;
    if (ZEN_UNLIKELY(c.end - c.w < 5)) return kOutputFull;   // more than capacity - 5 written
    if (!c.ReadCode(b.width, code)) return kOk;

    if (ZEN_UNLIKELY(code - kEndCode <= kResetCode - kEndCode)) {
      if (code == kEndCode) return kOk;
      if (code == kResetCode) return kNextBlock;
      if (++b.width > kMaxCodeWidth) return kBadCode;
      continue;
    }
    if (ZEN_UNLIKELY(code > b.nextFree)) return kBadCode;   // never defined: a corrupt stream
    const int step = ZEN_LIKELY(b.nextFree < kChecksFrom) ? DefineInBlock(code, b, c) : DefineInFullTable(code, b, c);
    if (step != kOk) return step;
  }
}

// A code while the dictionary cannot be full: its string is copied and the next code defined.
ZEN_ALWAYS_INLINE int LCompressLite::DefineInBlock(std::uint32_t code, Block& b, Cursor& c) {
  // The code about to be defined is the previous string and the first character of
  // this one, which follows it: out[prevPos, prevPos + prevLength + 1). Defined first,
  // it is also the string of the code being defined (previous string + its own first
  // character), read as it is written.
  dict_[b.nextFree] = Entry{b.prevPos, static_cast<std::uint16_t>(b.prevLength + 1), static_cast<std::uint16_t>(b.prev)};
  const std::uint8_t* from;
  std::size_t n;
  if (code < kEndCode) {
    from = &kBytes.bytes[code];
    n = 1;
  } else {
    from = c.out + dict_[code].offset;
    n = dict_[code].length;
  }
  std::uint8_t* const w = c.w;
  if (ZEN_UNLIKELY(n > static_cast<std::size_t>(c.end - w))) return kOutputFull;   // does not fit
  // Strings of codes already defined lie wholly before w, so whole 16-byte pieces copy
  // them right (what runs past n is rewritten later): one piece read whole before it is
  // written, or several when the string, and so its distance back, is longer than 16.
  // The code being defined overlaps its source by one character and is copied so only
  // when that lies 16 or more back.
  if (ZEN_LIKELY(static_cast<std::size_t>(c.end - w) >= n + 15 && (code != b.nextFree || n > 16))) {
    if (n <= 16) {
      std::uint8_t piece[16];
      std::memcpy(piece, from, 16);
      std::memcpy(w, piece, 16);
    } else {
      for (std::size_t i = 0; i < n; i += 16) std::memcpy(w + i, from + i, 16);
    }
  } else {
    CopyExact(w, from, n);
  }
  ++b.nextFree;
  b.prev = code;
  b.prevPos = c.Written();
  b.prevLength = static_cast<std::uint32_t>(n);
  c.w = w + n;
  return kOk;
}

// Past 32,767 codes in one block (a body far beyond 8 KB): the dictionary is full.
ZEN_ALWAYS_INLINE int LCompressLite::DefineInFullTable(std::uint32_t code, Block& b, Cursor& c) {
  std::size_t from;
  std::uint32_t n;
  std::uint32_t chainStart;
  if (code < kEndCode) {
    from = 0;
    n = 1;
    chainStart = code;
  } else if (code == b.nextFree) {
    from = b.prevPos;
    n = b.prevLength + 1;
    chainStart = b.prev;
  } else {
    from = dict_[code].offset;
    n = dict_[code].length;
    chainStart = code;
  }
  // Prefixes lie below the codes they define, so the first link of a chain has the
  // largest prefix.
  if (chainStart >= kLongestChainStart || (chainStart >= kFirstFree && dict_[chainStart].prefix > kLargestPrefix) ||
      n > kLongestString) {
    return kBadCode;
  }
  if (n > static_cast<std::size_t>(c.end - c.w)) return kOutputFull;
  if (code < kEndCode) {
    *c.w = static_cast<std::uint8_t>(code);
  } else {
    CopyExact(c.w, c.out + from, n);
  }
  const std::uint32_t at = c.Written();
  c.w += n;
  if (b.nextFree >= static_cast<std::uint32_t>(kDictSize)) return kBadCode;   // the dictionary is full
  dict_[b.nextFree] = Entry{b.prevPos, static_cast<std::uint16_t>(b.prevLength + 1), static_cast<std::uint16_t>(b.prev)};
  ++b.nextFree;
  b.prev = code;
  b.prevPos = at;
  b.prevLength = n;
  return kOk;
}

}  // namespace zenterm
