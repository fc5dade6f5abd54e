/*
 * Turns bodies and header values into the trade link's packets and back. A sender enciphers the
 * body first and builds the header from the result, because the header carries the enciphered
 * length; a receiver parses the header first, since its flag picks the cipher. Both ciphers share
 * the key schedule and block helpers, and the functions hold no state between calls. The macro
 * must stand before the OpenSSL header, or the low-level DES calls draw deprecation warnings.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sim/deltrex/packet.h"

#include <openssl/des.h>
#include <zlib.h>

#include <cstring>

#include "sim/gbk.h"

namespace sim::deltrex {
namespace {

void Schedule(std::string_view key8, DES_key_schedule& ks) {
  DES_cblock k;
  // Filling with blanks first gives a short key a defined ending; a longer one is cut to 8 bytes.
  std::memset(k, ' ', 8);
  std::memcpy(k, key8.data(), std::min<size_t>(8, key8.size()));
  // The unchecked call accepts keys without odd parity, as plain text keys mostly are.
  DES_set_key_unchecked(&k, &ks);
}

// Works in place on the whole blocks within n bytes. Up to 7 bytes at the end stay untouched, and
// the caller has to deal with them.
void EcbBlocks(std::string& data, size_t n, DES_key_schedule& ks, bool encipher) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    auto* p = reinterpret_cast<DES_cblock*>(data.data() + i);
    DES_ecb_encrypt(p, p, &ks, encipher ? DES_ENCRYPT : DES_DECRYPT);
  }
}

// Only blanks are cut, so NUL bytes and line ends stay; a field of nothing but blanks becomes
// empty.
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::array<uint8_t, 256> DefaultTableCipherMap() {
  // The byte values shuffled by a fixed generator and swapped in neighbouring
  // pairs: a permutation that is its own inverse and moves every byte.
  std::array<uint8_t, 256> order{};
  for (size_t i = 0; i < 256; ++i) order[i] = uint8_t(i);
  uint32_t x = 0x5A17u;
  for (size_t i = 255; i > 0; --i) {
    // The product wraps at 32 bits by design. Any change to these constants gives another table,
    // and a peer still holding the old one can no longer read the packets.
    x = x * 1103515245u + 12345u;
    std::swap(order[i], order[(x >> 16) % (i + 1)]);
  }
  std::array<uint8_t, 256> t{};
  // Each pair maps to each other: if the shuffle puts 7 and 200 side by side, 7 becomes 200 and
  // 200 becomes 7.
  for (size_t k = 0; k < 256; k += 2) {
    t[order[k]] = order[k + 1];
    t[order[k + 1]] = order[k];
  }
  return t;
}

// Passing also proves a permutation: two bytes sharing one image could not both map back to
// themselves.
bool IsSelfInverse(const std::array<uint8_t, 256>& table) {
  for (size_t i = 0; i < 256; ++i)
    if (table[table[i]] != i) return false;
  return true;
}

std::string DesCipherText(std::string_view text, std::string_view key, bool encipher) {
  std::string data(text);
  // 10 bytes grow to 16, while 16 or 0 stay as they are. The blanks are still there after
  // deciphering.
  if (data.size() % 8) data.append(8 - data.size() % 8, ' ');
  DES_key_schedule ks;
  Schedule(key, ks);
  EcbBlocks(data, data.size(), ks, encipher);
  return data;
}

std::string TableDesCipher(std::string_view text, const CipherSettings& s, bool encipher) {
  std::string data(text);
  // For 21 bytes this is 16, and the last 5 go through the table alone.
  const size_t whole = data.size() / 8 * 8;
  std::string k2(8, ' ');
  // A short key is blank-filled before the lookup, matching what Schedule does for the first key.
  for (size_t i = 0; i < 8; ++i) k2[i] = char(s.table[uint8_t(i < s.key.size() ? s.key[i] : ' ')]);
  DES_key_schedule ks1, ks2;
  Schedule(s.key, ks1);
  Schedule(k2, ks2);
  // Deciphering must undo the passes in reverse, so it begins with the second key.
  EcbBlocks(data, whole, encipher ? ks1 : ks2, encipher);
  EcbBlocks(data, whole, encipher ? ks2 : ks1, encipher);
  // One lookup serves both directions because the table is its own inverse. The cast keeps bytes
  // above 127 from becoming negative indexes.
  for (size_t i = whole; i < data.size(); ++i) data[i] = char(s.table[uint8_t(data[i])]);
  return data;
}

std::optional<std::string> ApplyCipher(char flag, std::string_view body, const CipherSettings& s, bool encipher) {
  switch (flag) {
    case '0':
      return std::string(body);
    case '1':
      return DesCipherText(body, s.key, encipher);
    case '2':
      return TableDesCipher(body, s, encipher);
    default:
      return std::nullopt;
  }
}

std::string ZlibCompress(std::string_view data) {
  uLongf n = compressBound(uLong(data.size()));
  // The buffer starts at zlib's worst-case size; compress2 then sets n to the real length, to
  // which the string is cut.
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()),
            Z_BEST_COMPRESSION);
  out.resize(n);
  return out;
}

// Returns the text only when the stream reached its end, so cut-off or damaged data gives no
// value.
std::optional<std::string> ZlibInflate(std::string_view data, size_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  std::string out;
  int rc = Z_OK;
  char buf[16384];
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    // Passing the limit in mid-stream leaves rc at Z_OK, which counts as failure below.
    if (out.size() > limit || (rc == Z_BUF_ERROR && z.avail_in == 0)) break;
  }
  // The state is released before the result is judged, so failures free it too.
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

HeaderProblem ParseHeader(std::span<const uint8_t> b, PacketHeader& h) {
  if (b.size() < kHeaderSize) return HeaderProblem::BodyLength;
  if (b[0] != 0x01) return HeaderProblem::StartByte;
  auto text = [&](size_t at, size_t n) { return std::string_view(reinterpret_cast<const char*>(b.data()) + at, n); };
  h.compress = char(b[5]);
  h.more = char(b[16]);
  h.cipher = char(b[19]);
  h.function = std::atoi(Trim(text(21, 4)).c_str());
  h.error = char(b[25]);
  const std::string len = Trim(text(26, 5));
  // Accepting digits only refuses a sign, and with at most 5 of them stol cannot throw.
  if (len.empty() || len.find_first_not_of("0123456789") != std::string::npos) return HeaderProblem::BodyLength;
  h.body_length = std::stol(len);
  h.count = std::string(text(31, 5));
  h.message = Trim(text(36, 32));
  h.sequence = Trim(text(68, 4));
  // Checked last, so the other fields are already filled when the cipher flag is refused.
  if (h.cipher != '0' && h.cipher != '1' && h.cipher != '2') return HeaderProblem::Cipher;
  return HeaderProblem::None;
}

std::string BuildHeader(const PacketHeader& h, size_t body_length) {
  // Starting from blanks leaves every unset position blank; each replacement below keeps its
  // width, so later offsets hold.
  std::string s(kHeaderSize, ' ');
  s[0] = 0x01;
  s.replace(1, 4, "0001");
  s[5] = h.compress;
  s[6] = '0';
  s.replace(7, 8, std::string(8, '\0'));
  s[15] = '0';
  s[16] = h.more;
  s.replace(17, 2, "11");
  s[19] = h.cipher;
  s[20] = '3';
  char fn[8];
  std::snprintf(fn, sizeof fn, "%04d", h.function % 10000);
  s.replace(21, 4, fn);
  s[25] = h.error;
  char len[8];
  std::snprintf(len, sizeof len, "%5zu", body_length % 100000);
  s.replace(26, 5, len);
  // Padding before the cut makes the field exactly 5 wide whatever the length of the count.
  s.replace(31, 5, (h.count + "     ").substr(0, 5));
  const std::string msg = GbkCut(h.message, 32);
  s.replace(36, msg.size(), msg);
  s.replace(68, 4, (h.sequence + "    ").substr(0, 4));
  return s;
}

std::string BuildRequest(int function, std::string_view body, const CipherSettings& s, int sequence) {
  PacketHeader h;
  h.function = function;
  h.cipher = '2';
  h.sequence = std::to_string(sequence);
  const std::string enc = TableDesCipher(body, s, true);
  std::string p = BuildHeader(h, enc.size());
  return p + enc;
}

// The result is never empty: an empty text gives one empty field.
std::vector<std::string> SplitFields(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      return out;
    }
    out.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// An index past the end gives empty text, so handlers can read optional fields without checking
// the size.
std::string Field(const std::vector<std::string>& f, size_t n) { return n < f.size() ? f[n] : std::string(); }

std::vector<std::string> SplitRows(std::string_view body) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t at; (at = body.find("\r\n", start)) != std::string_view::npos; start = at + 2)
    rows.emplace_back(body.substr(start, at - start));
  return rows;
}

// Values are not escaped, so one containing '|' would read back as two fields.
std::string JoinFields(std::initializer_list<std::string_view> values) {
  std::string s;
  for (auto v : values) {
    s += v;
    s += '|';
  }
  return s;
}

}  // namespace sim::deltrex
