/*
 * Converts text between UTF-8 and GBK through iconv and cuts GBK text to a byte limit. Both
 * directions share Convert, which puts '?' for what iconv can't convert and goes on, so a bad
 * character doesn't lose the rest.
 */
#include "sim/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace sim {
namespace {

std::string Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  // Without a converter for this pair the text goes back in its old encoding.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  size_t done = 0;
  while (src_left > 0) {
    char* dst = out.data() + done;
    size_t dst_left = out.size() - done;
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    // A failing call has still written what it converted before it stopped, so done moves on
    // before errno is examined.
    done = out.size() - dst_left;
    if (r != size_t(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // An unconvertible or broken sequence: one '?' for it, then go on.
      if (out.size() - done < 1) out.resize(out.size() * 2);
      out[done++] = '?';
      size_t skip = 1;
      if (std::string_view(from) == "UTF-8") {
        auto lead = static_cast<unsigned char>(*src);
        // The lead byte tells the sequence length: 0xE4 skips 3 bytes for one '?'.
        skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      } else if (static_cast<unsigned char>(*src) >= 0x81 && src_left >= 2) {
        skip = 2;
      }
      if (skip > src_left) skip = src_left;
      src += skip;
      src_left -= skip;
    }
  }
  out.resize(done);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string ToGbk(std::string_view utf8) { return Convert("GBK", "UTF-8", utf8); }
std::string FromGbk(std::string_view gbk) { return Convert("UTF-8", "GBK", gbk); }

// With max 3, two double-byte characters are cut to 2 bytes, because the second would end at 4.
std::string GbkCut(std::string_view gbk, size_t max) {
  size_t i = 0;
  while (i < gbk.size()) {
    size_t w = static_cast<unsigned char>(gbk[i]) >= 0x81 && i + 1 < gbk.size() ? 2 : 1;
    if (i + w > max) break;
    i += w;
  }
  return std::string(gbk.substr(0, i));
}

}  // namespace sim
