#include "analysis/core/des_enc.h"

#include <bit>
#include <type_traits>
#include <cstring>
#include <string>

#include "platform/filehandle.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Bit n of a table (1-based) is bit n - 1 of the block read as a little-endian integer:
// that is exactly "least significant bit of each byte first".
constexpr std::uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t kIPInverse[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                         38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                         36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                         34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr std::uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                 12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                   10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                   63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                   14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

template <std::size_t N>
constexpr std::uint64_t Permute(std::uint64_t in, const std::uint8_t (&table)[N]) {
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < N; ++i) out |= ((in >> (table[i] - 1)) & 1) << i;
  return out;
}

// The S-boxes and P in one table per S-box, indexed by a byte whose low 6 bits are the group
// (b1 in bit 0) and whose top 2 bits are ignored: each entry is that group's share of f.
struct SPTables {
  std::uint32_t sp[8][256];
};
constexpr SPTables MakeSP() {
  SPTables t{};
  for (int j = 0; j < 8; ++j) {
    for (int v = 0; v < 256; ++v) {
      const int g = v & 0x3F;
      int b[6];
      for (int i = 0; i < 6; ++i) b[i] = (g >> i) & 1;
      int row = 2 * b[0] + b[5];
      int col = 8 * b[1] + 4 * b[2] + 2 * b[3] + b[4];
      // The result lands least significant bit first: v & 1 becomes bit 4j + 1.
      std::uint64_t s = static_cast<std::uint64_t>(kS[j][row][col]) << (4 * j);
      t.sp[j][v] = static_cast<std::uint32_t>(Permute(s, kP));
    }
  }
  return t;
}
constexpr SPTables kSP = MakeSP();

constexpr std::uint32_t RotateLeft(std::uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }
constexpr std::uint32_t RotateRight(std::uint32_t v, int s) { return (v >> s) | (v << (32 - s)); }

// E takes group j of a half from bits 4j - 1 .. 4j + 4 (0-based, modulo 32), so the groups
// of S-boxes 0, 2, 4, 6 are the low 6 bits of the bytes of the half rotated left by 1, and
// those of S-boxes 1, 3, 5, 7 the low 6 bits of the bytes of the half rotated right by 3.
// A subkey is kept in the same two words: its 6-bit groups moved to the same places.
constexpr std::uint32_t EvenGroups(std::uint32_t half) { return RotateLeft(half, 1); }
constexpr std::uint32_t OddGroups(std::uint32_t half) { return RotateRight(half, 3); }
constexpr void SplitSubkey(std::uint64_t subkey, std::uint32_t& even, std::uint32_t& odd) {
  even = odd = 0;
  for (int k = 0; k < 4; ++k) {
    even |= static_cast<std::uint32_t>((subkey >> (12 * k)) & 0x3F) << (8 * k);
    odd |= static_cast<std::uint32_t>((subkey >> (12 * k + 6)) & 0x3F) << (8 * k);
  }
}

// f(half, K) with K split as above.
inline std::uint32_t F(std::uint32_t half, const std::uint32_t key[2]) {
  std::uint32_t u = EvenGroups(half) ^ key[0];
  std::uint32_t t = OddGroups(half) ^ key[1];
#if defined(__GNUC__)
  // Keeps the table indexes in general registers: vectorising the blocks' iterations only
  // moves every index out of a vector register again before its load.
  asm("" : "+r"(u), "+r"(t));
#endif
  return kSP.sp[0][u & 0xFF] ^ kSP.sp[2][(u >> 8) & 0xFF] ^ kSP.sp[4][(u >> 16) & 0xFF] ^ kSP.sp[6][u >> 24] ^
         kSP.sp[1][t & 0xFF] ^ kSP.sp[3][(t >> 8) & 0xFF] ^ kSP.sp[5][(t >> 16) & 0xFF] ^ kSP.sp[7][t >> 24];
}

// The reference form of f: E as a table, then the S-boxes and P. Only checks the split form.
constexpr std::uint32_t ReferenceF(std::uint32_t half, std::uint64_t subkey) {
  const std::uint64_t x = Permute(half, kE) ^ subkey;
  std::uint32_t out = 0;
  for (int j = 0; j < 8; ++j) out |= kSP.sp[j][(x >> (6 * j)) & 0x3F];
  return out;
}
constexpr bool SplitFormMatches() {
  std::uint64_t subkey = 0x123456789ABCull;
  std::uint32_t half = 0x89ABCDEFu;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t key[2] = {};
    SplitSubkey(subkey, key[0], key[1]);
    const std::uint32_t u = EvenGroups(half) ^ key[0];
    const std::uint32_t t = OddGroups(half) ^ key[1];
    std::uint32_t f = 0;
    for (int k = 0; k < 4; ++k) f ^= kSP.sp[2 * k][(u >> (8 * k)) & 0xFF] ^ kSP.sp[2 * k + 1][(t >> (8 * k)) & 0xFF];
    if (f != ReferenceF(half, subkey)) return false;
    subkey = (subkey * 6364136223846793005ull + 1442695040888963407ull) & 0xFFFFFFFFFFFFull;
    half = half * 1664525u + 1013904223u;
  }
  return true;
}
static_assert(SplitFormMatches());

// IP and its inverse as byte reversal and delta swaps (each exchanges two index bits of the
// 64 bit positions, or flips one): IP sends bit 8 * (7 - k) + s(o) to bit 8 * o + k.
constexpr std::uint64_t DeltaSwap(std::uint64_t x, std::uint64_t mask, int shift) {
  const std::uint64_t t = ((x >> shift) ^ x) & mask;
  return x ^ t ^ (t << shift);
}
constexpr std::uint64_t ByteSwap(std::uint64_t x) {
#if defined(__GNUC__)
  if (!std::is_constant_evaluated()) return __builtin_bswap64(x);
#endif
  std::uint64_t out = 0;
  for (int k = 0; k < 8; ++k) out |= ((x >> (8 * k)) & 0xFF) << (8 * (7 - k));
  return out;
}
constexpr std::uint64_t InitialPermutation(std::uint64_t x) {
  x = ByteSwap(x);
  x = DeltaSwap(x, 0x5555555555555555ull, 1);   // flips bit index 0
  x = DeltaSwap(x, 0x2222222222222222ull, 1);   // exchanges bit indexes 0 and 1
  x = DeltaSwap(x, 0x00AA00AA00AA00AAull, 7);   // 0 and 3
  x = DeltaSwap(x, 0x0C0C0C0C0C0C0C0Cull, 2);   // 1 and 2
  x = DeltaSwap(x, 0x0000CCCC0000CCCCull, 14);  // 1 and 4
  return DeltaSwap(x, 0x00000000F0F0F0F0ull, 28);  // 2 and 5
}
constexpr std::uint64_t FinalPermutation(std::uint64_t x) {
  x = DeltaSwap(x, 0x00000000F0F0F0F0ull, 28);
  x = DeltaSwap(x, 0x0000CCCC0000CCCCull, 14);
  x = DeltaSwap(x, 0x0C0C0C0C0C0C0C0Cull, 2);
  x = DeltaSwap(x, 0x00AA00AA00AA00AAull, 7);
  x = DeltaSwap(x, 0x2222222222222222ull, 1);
  x = DeltaSwap(x, 0x5555555555555555ull, 1);
  return ByteSwap(x);
}
// Bit permutations agree when they agree on every single bit.
constexpr bool PermutationsMatch() {
  for (int i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (InitialPermutation(bit) != Permute(bit, kIP) || FinalPermutation(bit) != Permute(bit, kIPInverse)) return false;
  }
  return true;
}
static_assert(PermutationsMatch());

void MakeSchedule(const char* key8, std::uint64_t (&keys)[16]) {
  std::uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(key8[i])) << (8 * i);
  std::uint64_t cd = Permute(key, kPC1);
  std::uint32_t c = static_cast<std::uint32_t>(cd & 0xFFFFFFF);
  std::uint32_t d = static_cast<std::uint32_t>(cd >> 28);
  auto rotate = [](std::uint32_t v, int s) { return ((v >> s) | (v << (28 - s))) & 0xFFFFFFF; };
  for (int n = 0; n < 16; ++n) {
    c = rotate(c, kShifts[n]);
    d = rotate(d, kShifts[n]);
    keys[n] = Permute(static_cast<std::uint64_t>(c) | (static_cast<std::uint64_t>(d) << 28), kPC2);
  }
}

// Loops the compiler must unroll, so that the blocks' halves stay in registers.
#if defined(__clang__)
#define ZEN_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define ZEN_UNROLL _Pragma("GCC unroll 16")
#else
#define ZEN_UNROLL
#endif

// The 16 iterations on B blocks at once (ECB blocks are independent, so their iterations
// interleave). In place: after each pair of iterations l and r hold L and R again.
template <int B>
inline void Encipher16(std::uint32_t (&l)[B], std::uint32_t (&r)[B], const std::uint32_t (*keys)[2]) {
  ZEN_UNROLL
  for (int n = 0; n < 16; n += 2) {
    ZEN_UNROLL
    for (int b = 0; b < B; ++b) l[b] ^= F(r[b], keys[n]);
    ZEN_UNROLL
    for (int b = 0; b < B; ++b) r[b] ^= F(l[b], keys[n + 1]);
  }
}
// The halves were not exchanged at the end, so deciphering runs with their roles exchanged.
template <int B>
inline void Decipher16(std::uint32_t (&l)[B], std::uint32_t (&r)[B], const std::uint32_t (*keys)[2]) {
  ZEN_UNROLL
  for (int n = 15; n > 0; n -= 2) {
    ZEN_UNROLL
    for (int b = 0; b < B; ++b) r[b] ^= F(l[b], keys[n]);
    ZEN_UNROLL
    for (int b = 0; b < B; ++b) l[b] ^= F(r[b], keys[n - 1]);
  }
}

std::uint64_t LoadLE(const unsigned char* p) {
  std::uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  }
  return v;
}
void StoreLE(unsigned char* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

using RoundKeys = std::uint32_t[16][2];

// B blocks from in to out: IP, the iterations, the inverse IP. Triple: enciphered with the
// first keys, deciphered with the second, enciphered with the first (and the reverse for
// deciphering); the inverse IP of one stage and the IP of the next cancel out.
template <int B, bool Triple, bool Encipher>
inline void CipherBlocks(unsigned char* out, const unsigned char* in, const RoundKeys& first, const RoundKeys& second) {
  std::uint32_t l[B], r[B];
  ZEN_UNROLL
  for (int b = 0; b < B; ++b) {
    const std::uint64_t x = InitialPermutation(LoadLE(in + 8 * b));
    l[b] = static_cast<std::uint32_t>(x);
    r[b] = static_cast<std::uint32_t>(x >> 32);
  }
  if constexpr (Encipher) {
    Encipher16(l, r, first);
    if constexpr (Triple) {
      Decipher16(l, r, second);
      Encipher16(l, r, first);
    }
  } else {
    Decipher16(l, r, first);
    if constexpr (Triple) {
      Encipher16(l, r, second);
      Decipher16(l, r, first);
    }
  }
  ZEN_UNROLL
  for (int b = 0; b < B; ++b) {
    StoreLE(out + 8 * b, FinalPermutation(static_cast<std::uint64_t>(l[b]) | (static_cast<std::uint64_t>(r[b]) << 32)));
  }
}

// Four blocks at a time while they last (unless output and input overlap without being the
// same buffer: then block by block, each read before it is written, as always).
template <bool Triple, bool Encipher>
void CipherBuffer(unsigned char* out, const unsigned char* in, std::size_t length, const RoundKeys& first,
                  const RoundKeys& second) {
  const std::size_t blocks = length / 8;
  std::size_t i = 0;
  const bool apart = out == in || out + length <= in || in + length <= out;
  if (apart) {
    for (; i + 4 <= blocks; i += 4) CipherBlocks<4, Triple, Encipher>(out + 8 * i, in + 8 * i, first, second);
  }
  for (; i < blocks; ++i) CipherBlocks<1, Triple, Encipher>(out + 8 * i, in + 8 * i, first, second);
}

void PutU32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t GetU32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::size_t kPiece = 10240;
constexpr std::size_t kHeaderSize = 24;

std::size_t RoundUp8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// The output file of a file operation: written beside the target and put in its place
// only when complete, so a failure never leaves a damaged target behind.
class PendingFile {
 public:
  explicit PendingFile(const char* target) : target_(target) { handle_ = plat::FileHandleCreateTemp(target, temp_); }
  ~PendingFile() {
    if (handle_ > 0) plat::FileHandleClose(handle_);
    if (!temp_.empty()) plat::RemoveFile(temp_);
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int handle() const { return handle_; }
  bool Write(const void* p, std::size_t n) {
    return plat::FileHandleWrite(handle_, p, n) == static_cast<std::int64_t>(n);
  }
  bool Commit() {
    bool ok = plat::FileHandleFlush(handle_);
    ok = plat::FileHandleClose(handle_) && ok;
    handle_ = -1;
    if (!ok || !plat::RenameFile(temp_, target_)) return false;
    temp_.clear();
    return true;
  }

 private:
  std::string target_;
  std::string temp_;
  int handle_ = -1;
};

class InputFile {
 public:
  explicit InputFile(const char* path)
      : handle_(plat::FileHandleOpen(path, true, false, plat::FileDisposition::OpenExisting)) {}
  ~InputFile() {
    if (handle_ > 0) plat::FileHandleClose(handle_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int handle() const { return handle_; }

 private:
  int handle_;
};

}  // namespace

CDesEnc::CDesEnc(const char* keyText) { SetKey(keyText); }

int CDesEnc::SetKey(const char* keyText) {
  if (!keyText) return 0;
  std::size_t n = std::strlen(keyText);
  if (n == 0 || n > 16) return 0;
  std::memset(keyText_, 0, sizeof keyText_);
  std::memcpy(keyText_, keyText, n);
  MakeSchedule(keyText_, firstKeys_);
  triple_ = n > 8 ? 1 : 0;
  if (triple_) MakeSchedule(keyText_ + 8, secondKeys_);
  for (int k = 0; k < 16; ++k) {
    SplitSubkey(firstKeys_[k], firstRoundKeys_[k][0], firstRoundKeys_[k][1]);
    SplitSubkey(secondKeys_[k], secondRoundKeys_[k][0], secondRoundKeys_[k][1]);
  }
  hasKey_ = true;
  return 1;
}

void CDesEnc::Encrypt(void* output, const void* input, std::size_t length) const {
  if (!hasKey_ || !output || !input) return;
  auto* out = static_cast<unsigned char*>(output);
  auto* in = static_cast<const unsigned char*>(input);
  if (triple_) {
    CipherBuffer<true, true>(out, in, length, firstRoundKeys_, secondRoundKeys_);
  } else {
    CipherBuffer<false, true>(out, in, length, firstRoundKeys_, secondRoundKeys_);
  }
}

void CDesEnc::Decrypt(void* output, const void* input, std::size_t length) const {
  if (!hasKey_ || !output || !input) return;
  auto* out = static_cast<unsigned char*>(output);
  auto* in = static_cast<const unsigned char*>(input);
  if (triple_) {
    CipherBuffer<true, false>(out, in, length, firstRoundKeys_, secondRoundKeys_);
  } else {
    CipherBuffer<false, false>(out, in, length, firstRoundKeys_, secondRoundKeys_);
  }
}

int CDesEnc::EncryptFile(const char* plainPath, const char* cipherPath) const {
  if (!hasKey_ || !plainPath || !cipherPath) return 0;
  InputFile in(plainPath);
  if (in.handle() <= 0) return 0;
  std::int64_t size = plat::FileHandleSize(in.handle());
  if (size < 0 || size > 0xFFFFFFFF) return 0;
  PendingFile out(cipherPath);
  if (out.handle() <= 0) return 0;

  unsigned char header[kHeaderSize];
  PutU32(header, 1);
  PutU32(header + 4, static_cast<std::uint32_t>(size));
  Encrypt(header + 8, keyText_, sizeof keyText_);
  if (!out.Write(header, sizeof header)) return 0;

  unsigned char piece[kPiece];
  for (;;) {
    std::int64_t n = plat::FileHandleRead(in.handle(), piece, kPiece);
    if (n < 0) return 0;
    auto got = static_cast<std::size_t>(n);
    if (got > 0) {
      std::size_t padded = RoundUp8(got);
      std::memset(piece + got, 0, padded - got);
      Encrypt(piece, piece, padded);
      if (!out.Write(piece, padded)) return 0;
    }
    if (got < kPiece) break;
  }
  return out.Commit() ? 1 : 0;
}

int CDesEnc::DecryptFile(const char* cipherPath, const char* plainPath) const {
  if (!hasKey_ || !cipherPath || !plainPath) return 0;
  InputFile in(cipherPath);
  if (in.handle() <= 0) return 0;
  unsigned char header[kHeaderSize];
  if (plat::FileHandleRead(in.handle(), header, sizeof header) != static_cast<std::int64_t>(sizeof header)) {
    return 0;
  }
  unsigned char check[16];
  Decrypt(check, header + 8, sizeof check);
  if (GetU32(header) != 1 || std::memcmp(check, keyText_, sizeof check) != 0) return 0;
  std::uint32_t plainLength = GetU32(header + 4);

  PendingFile out(plainPath);
  if (out.handle() <= 0) return 0;
  unsigned char piece[kPiece];
  std::uint64_t bodyRead = 0;
  for (;;) {
    std::int64_t n = plat::FileHandleRead(in.handle(), piece, kPiece);
    if (n < 0) return 0;
    auto got = static_cast<std::size_t>(n);
    if (got > 0) {
      std::size_t padded = RoundUp8(got);
      std::memset(piece + got, 0, padded - got);
      Decrypt(piece, piece, padded);
      if (!out.Write(piece, padded)) return 0;
      bodyRead += padded;
    }
    if (got < kPiece) break;
  }
  // The counts read, each brought up to whole blocks, must cover the stored length; a last
  // piece cut inside its final block still does (that block is completed with zero bytes).
  if (bodyRead < plainLength) return 0;
  if (plat::FileHandleSeek(out.handle(), plainLength, plat::FILE_BEGIN) != plainLength ||
      !plat::FileHandleSetEnd(out.handle())) {
    return 0;
  }
  return out.Commit() ? 1 : 0;
}

}  // namespace zenterm
