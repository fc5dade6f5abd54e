/*
 * Converts text between GBK and UTF-8 through iconv and handles GBK bytes in fixed-width fields
 * without cutting a double-byte character. Pure ASCII reads the same in both encodings, so the two
 * conversion functions return it directly, and other text goes through a converter kept for the
 * calling thread. GbkPrefixLength decides where text may be cut, and the truncating and
 * field-writing functions rely on it. The remaining helpers fold ASCII case, trim and encode
 * Base64, and keep no state.
 */
#include "platform/text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace plat {
namespace {

// iconv descriptors are not thread-safe: one pair per thread.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts in; on a byte sequence it cannot take, emits replacement and skips skip bytes.
  std::string Run(std::string_view in, std::string_view replacement, bool fromGbk) {
    std::string out;
    // Without a usable descriptor the input comes back unconverted.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    // The converter is reused, so conversion state left by the previous call is cleared before new
    // input is read.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.reserve(in.size() * 3 / 2 + 8);
    const char* src = in.data();
    std::size_t left = in.size();
    char buf[1024];
    while (left > 0) {
      char* dst = buf;
      std::size_t room = sizeof buf;
      std::size_t r = iconv(cd_, const_cast<char**>(&src), &left, &dst, &room);
      // iconv can write output before it stops at an error, so the converted bytes are kept before
      // the result is examined.
      out.append(buf, static_cast<std::size_t>(dst - buf));
      if (r != static_cast<std::size_t>(-1)) continue;
      // A full buffer is no failure: src and left already stand past the consumed input, and the
      // next round starts with an empty buf.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (truncated sequence at the end): replace and step over.
      out.append(replacement);
      std::size_t skip = 1;
      if (fromGbk) {
        auto b = static_cast<std::uint8_t>(*src);
        if (IsGbkLeadByte(b) && left >= 2) skip = 2;
      } else {
        auto b = static_cast<std::uint8_t>(*src);
        // The lead byte tells how long the sequence claims to be, so one character gives one
        // replacement: F0 9F 98 80 becomes a single '?'. The clamp below keeps left from wrapping
        // around when the input ends inside a sequence.
        if (b >= 0xF0) skip = 4; else if (b >= 0xE0) skip = 3; else if (b >= 0xC0) skip = 2;
        if (skip > left) skip = left;
      }
      src += skip;
      left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& GbkDecoder() {
  thread_local Converter c("UTF-8", "CP936");
  return c;
}
Converter& GbkEncoder() {
  thread_local Converter c("CP936", "UTF-8");
  return c;
}

bool IsAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<std::uint8_t>(ch) >= 0x80) return false;
  return true;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return GbkDecoder().Run(gbk, "\xEF\xBF\xBD", true);
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return GbkEncoder().Run(utf8, "?", false);
}

// Walks from the start because a byte alone does not show whether it is a lead or a trail byte.
// For 41 C4 E3 with maxBytes 2 the result is 1, since the pair would end at byte 3. A lead byte
// that ends the input counts as one byte.
std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes) {
  std::size_t i = 0;
  std::size_t n = gbk.size();
  while (i < n && gbk[i] != '\0') {
    auto b = static_cast<std::uint8_t>(gbk[i]);
    std::size_t w = (IsGbkLeadByte(b) && i + 1 < n) ? 2 : 1;
    if (i + w > maxBytes) break;
    i += w;
  }
  return i;
}

std::string GbkTruncate(std::string_view gbk, std::size_t maxBytes) {
  return std::string(gbk.substr(0, GbkPrefixLength(gbk, maxBytes)));
}

void CopyToField(char* field, std::size_t size, std::string_view gbk) {
  if (size == 0) return;
  // The field is cleared before the copy, so gbk must not point into it. Copying at most size - 1
  // bytes then leaves a terminating zero.
  std::memset(field, 0, size);
  std::size_t n = GbkPrefixLength(gbk, size - 1);
  std::memcpy(field, gbk.data(), n);
}

std::string FieldToString(const char* field, std::size_t size) {
  std::size_t n = 0;
  while (n < size && field[n] != '\0') ++n;
  return std::string(field, n);
}

std::string FieldToUtf8(const char* field, std::size_t size) {
  return GbkToUtf8(FieldToString(field, size));
}

void Utf8ToField(char* field, std::size_t size, std::string_view utf8) {
  CopyToField(field, size, Utf8ToGbk(utf8));
}

// In GBK a trail byte can be an ASCII letter (0x40-0x7E), so case mapping must step over pairs.
void AsciiUpperInPlace(std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<std::uint8_t>(s[i]);
    // Skips the trail byte together with its lead; a lead byte at the very end just finishes the
    // loop.
    if (IsGbkLeadByte(b)) { ++i; continue; }
    if (b >= 'a' && b <= 'z') s[i] = static_cast<char>(b - 32);
  }
}

void AsciiLowerInPlace(std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<std::uint8_t>(s[i]);
    if (IsGbkLeadByte(b)) { ++i; continue; }
    if (b >= 'A' && b <= 'Z') s[i] = static_cast<char>(b + 32);
  }
}

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  AsciiUpperInPlace(r);
  return r;
}

std::string AsciiLower(std::string_view s) {
  std::string r(s);
  AsciiLowerInPlace(r);
  return r;
}

namespace {
inline unsigned char FoldByte(char ch) {
  auto b = static_cast<unsigned char>(ch);
  return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b + 32) : b;
}
}  // namespace

// Compares folded bytes as unsigned values, so bytes of multi-byte characters sort after ASCII. If
// the common length is equal, the shorter text comes first: "AB" against "abc" gives -1.
int Utf8CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = FoldByte(a[i]), y = FoldByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string Utf8AsciiLower(std::string_view s) {
  std::string r(s);
  for (char& ch : r) ch = static_cast<char>(FoldByte(ch));
  return r;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s, std::string_view chars) {
  const std::size_t b = s.find_first_not_of(chars);
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

std::string_view TrimRight(std::string_view s, std::string_view chars) {
  const std::size_t e = s.find_last_not_of(chars);
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view Trim(std::string_view s, std::string_view chars) { return TrimRight(TrimLeft(s, chars), chars); }

std::string Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 | static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                            static_cast<std::uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // The missing bytes count as zero bits and their output places become '='. The single byte "M"
    // (0x4D) gives the indices 19 and 16, hence "TQ==".
    std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace plat
