/*
 * Turns packages of numbered fields into byte images and back, and cuts a received stream into
 * frames. On the way out the setters fill the field map, EncodePackage writes it behind the
 * header, and PackageFrame wraps the image. On the way in FrameCutter collects bytes until a frame
 * is whole, and PackagesOfFrame unwraps it and passes the plain frames to DecodePackage. An image
 * begins with the same six bytes as a plain frame, which lets one cutter split both the link and
 * the inside of a wrapped frame. Floats travel as scaled integers whose type nibble holds the
 * decimals, so the reader needs no table.
 */
#include "sim/corvord/package.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sim/gbk.h"

namespace sim::corvord {

namespace {

// Both ends of the range of field ids belong to it.
struct DecimalRange {
  uint16_t group;
  uint8_t first, last;
  uint8_t decimals;
};

// Fields whose numbers carry a fixed number of decimals; all other floats go with 4.
constexpr DecimalRange kDecimals[] = {
    {1, 70, 72, 2}, {1, 74, 87, 2}, {1, 89, 92, 2}, {1, 94, 94, 2}, {1, 88, 88, 4},
    {1, 93, 93, 4}, {1, 96, 97, 4}, {1, 54, 54, 6}, {1, 59, 59, 6}, {1, 61, 61, 6},
    {1, 98, 99, 6}, {1, 47, 52, 8},
};

void PutBigEndian(Bytes& out, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// Sign and magnitude, most significant byte first, a zero byte added when the
// top bit of the magnitude is taken.
Bytes EncodeInteger(int64_t v) {
  // Adding one before the negation and again after it keeps the lowest int64_t from overflowing.
  uint64_t mag = v < 0 ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
  Bytes le;
  // The test comes last so that zero still yields one byte.
  do {
    le.push_back(uint8_t(mag & 0xFF));
    mag >>= 8;
  } while (mag);
  // The top bit is the sign, so a magnitude that uses it needs one more byte: 200 is 00 C8, -200
  // is 80 C8, while -5 fits in the single byte 85.
  if (le.back() & 0x80) le.push_back(0);
  if (v < 0) le.back() |= 0x80;
  return Bytes(le.rbegin(), le.rend());
}

// Writes a two-byte id, then the type in the high nibble. Types up to 10 keep the length in the
// low nibble, so their data must not exceed 15 bytes; the callers see to that. Higher types use 12
// bits of length: 300 bytes of type 11 start with B1 2C.
bool AppendField(Bytes& area, uint8_t fid, uint8_t type, std::span<const uint8_t> data) {
  area.push_back(0);
  area.push_back(fid);
  const size_t n = data.size();
  if (type == 10 || type < 10) {
    area.push_back(uint8_t((type << 4) | n));
  } else {
    if (n > 4095) return false;
    area.push_back(uint8_t((type << 4) | (n >> 8)));
    area.push_back(uint8_t(n & 0xFF));
  }
  area.insert(area.end(), data.begin(), data.end());
  return true;
}

}  // namespace

int FloatDecimals(uint16_t group, uint8_t fid) {
  for (const auto& r : kDecimals)
    if (r.group == group && fid >= r.first && fid <= r.last) return r.decimals;
  return 4;  // groups 2 and 3 send every float with 4, and fields without decimals fall back to 4
}

Package& Package::Int(uint8_t fid, int64_t v) {
  // A number beyond the limit is stored as 0, not cut to the limit. Values within it need at most
  // eight bytes, which is also the most that DecodePackage takes.
  fields[fid] = (v > kMaxFieldInteger || v < -kMaxFieldInteger) ? int64_t(0) : v;
  return *this;
}

Package& Package::Float(uint8_t fid, double v) {
  fields[fid] = v;
  return *this;
}

Package& Package::Text(uint8_t fid, std::string_view gbk) {
  // Keeps what stands before the first zero byte, or everything if there is none. Char with a zero
  // character therefore stores an empty text, for which Chr gives its default.
  fields[fid] = std::string(gbk.substr(0, gbk.find('\0')));
  return *this;
}

Package& Package::Utf8(uint8_t fid, std::string_view utf8) { return Text(fid, ToGbk(utf8)); }

std::string Package::Str(uint8_t fid) const {
  auto it = fields.find(fid);
  if (it == fields.end()) return {};
  if (auto s = std::get_if<std::string>(&it->second)) return *s;
  if (auto i = std::get_if<int64_t>(&it->second)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&it->second)) {
    char b[64];
    // At most ten significant digits and no trailing zeros: 76500.0 reads as "76500".
    std::snprintf(b, sizeof b, "%.10g", *d);
    return b;
  }
  return {};
}

int64_t Package::Num(uint8_t fid, int64_t def) const {
  auto it = fields.find(fid);
  if (it == fields.end()) return def;
  if (auto i = std::get_if<int64_t>(&it->second)) return *i;
  if (auto d = std::get_if<double>(&it->second)) return std::llround(*d);
  if (auto s = std::get_if<std::string>(&it->second)) {
    char* end = nullptr;
    long long v = std::strtoll(s->c_str(), &end, 10);
    // The whole text must be a number: "12a" gives the default. Dbl is looser and reads 12 from
    // the same text.
    return (end && end != s->c_str() && *end == 0) ? v : def;
  }
  return def;
}

double Package::Dbl(uint8_t fid, double def) const {
  auto it = fields.find(fid);
  if (it == fields.end()) return def;
  if (auto i = std::get_if<int64_t>(&it->second)) return double(*i);
  if (auto d = std::get_if<double>(&it->second)) return *d;
  if (auto s = std::get_if<std::string>(&it->second)) {
    char* end = nullptr;
    double v = std::strtod(s->c_str(), &end);
    return (end && end != s->c_str()) ? v : def;
  }
  return def;
}

char Package::Chr(uint8_t fid, char def) const {
  const std::string s = Str(fid);
  return s.empty() ? def : s[0];
}

// Null both for an absent field and for one of another kind. The pointer leads into the field map,
// so it is good only until that field is replaced or the package goes.
const Cell* Package::CellOf(uint8_t fid) const {
  auto it = fields.find(fid);
  return it == fields.end() ? nullptr : std::get_if<Cell>(&it->second);
}

std::optional<Bytes> EncodePackage(const Package& p) {
  Bytes area;
  // The map is ordered, so fields go out by ascending id whatever the order of the setter calls.
  for (const auto& [fid, value] : p.fields) {
    if (auto i = std::get_if<int64_t>(&value)) {
      Bytes d = EncodeInteger(*i);
      AppendField(area, fid, 0, d);
    } else if (auto f = std::get_if<double>(&value)) {
      const int dec = FloatDecimals(p.group, fid);
      // Field 70 of group 1 has two decimals, so 76500.5 goes out as the integer 7650050 with type
      // 2.
      double scaled = *f * std::pow(10.0, dec);
      // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
      if (!(std::fabs(scaled) <= double(kMaxFieldInteger))) scaled = 0;
      Bytes d = EncodeInteger(std::llrint(scaled));
      AppendField(area, fid, uint8_t(dec), d);
    } else if (auto s = std::get_if<std::string>(&value)) {
      if (s->size() > 4095) return std::nullopt;
      const uint8_t type = s->size() <= 15 ? 10 : 11;
      AppendField(area, fid, type, std::span(reinterpret_cast<const uint8_t*>(s->data()), s->size()));
    } else if (auto c = std::get_if<Cell>(&value)) {
      if (!AppendField(area, fid, 14, c->bytes)) return std::nullopt;
    }
  }
  // The length written below is 9 + area.size() and must fit in 16 bits.
  if (area.size() > 0xFFFF - 9) return std::nullopt;
  Bytes out;
  out.reserve(15 + area.size());
  out.push_back(0);
  out.push_back(0);
  // Counts what follows the first six bytes: the other nine header bytes and the fields.
  PutBigEndian(out, 9 + area.size(), 2);
  PutBigEndian(out, 0, 2);
  PutBigEndian(out, p.group, 2);
  PutBigEndian(out, p.protocol, 2);
  PutBigEndian(out, 1, 2);
  out.push_back(0);
  PutBigEndian(out, area.size(), 2);
  out.insert(out.end(), area.begin(), area.end());
  return out;
}

int DecodePackage(std::span<const uint8_t> b, Package& out) {
  // Cleared first, so no field of an earlier package survives in a reused object.
  out = Package{};
  if (b.size() <= 6) return 0;
  const size_t len = (size_t(b[2]) << 8) | b[3];
  if (len <= 6) return 0;
  const size_t total = len + 6;
  if (b.size() < total) return -1;
  if (total < 10) return -1;
  out.group = uint16_t((b[6] << 8) | b[7]);
  out.protocol = uint16_t((b[8] << 8) | b[9]);
  // A package of no more than a header is accepted without fields, before the group is checked.
  if (total <= 15) return int(total);
  if (out.group < 1 || out.group > 3) return -1;
  size_t pos = 15;
  while (pos < total) {
    if (pos + 3 > total) return -1;
    const unsigned fid = (unsigned(b[pos]) << 8) | b[pos + 1];
    // The id takes two bytes on the wire, but the map's key is a single byte.
    if (fid > 255) return -1;
    const uint8_t type = b[pos + 2] >> 4;
    const size_t nib = b[pos + 2] & 0x0F;
    if (type <= 9) {
      // Types 0 to 8 are numbers with that many decimals. More than eight bytes would not fit the
      // 64-bit sum below.
      if (type == 9 || pos + 3 + nib > total || nib > 8) return -1;
      int64_t v = 0;
      if (nib) {
        // Strips the sign bit from the first byte and adds the rest: 80 C8 gives 200 and then,
        // with the sign, -200. A length of zero stands for 0.
        uint64_t m = b[pos + 3] & 0x7F;
        for (size_t k = 1; k < nib; ++k) m = (m << 8) | b[pos + 3 + k];
        if (m > uint64_t(kMaxFieldInteger)) return -1;
        v = (b[pos + 3] & 0x80) ? -int64_t(m) : int64_t(m);
      }
      // Undoes the scaling: 7650050 with type 2 becomes 76500.5. If an id comes twice, the later
      // value replaces the earlier one.
      if (type == 0)
        out.fields[uint8_t(fid)] = v;
      else
        out.fields[uint8_t(fid)] = double(v) * std::pow(0.1, type);
      pos += 3 + nib;
    } else if (type == 10) {
      if (pos + 3 + nib > total) return -1;
      out.Text(uint8_t(fid), std::string_view(reinterpret_cast<const char*>(&b[pos + 3]), nib));
      pos += 3 + nib;
    } else if (type == 11 || type == 14) {
      if (pos + 4 > total) return -1;
      const size_t n = nib * 256 + b[pos + 3];
      if (n >= 4096 || pos + 4 + n > total) return -1;
      const uint8_t* d = &b[pos + 4];
      if (type == 11)
        out.Text(uint8_t(fid), std::string_view(reinterpret_cast<const char*>(d), n));
      else
        out.fields[uint8_t(fid)] = Cell{Bytes(d, d + n)};
      pos += 4 + n;
    } else {
      return -1;
    }
  }
  return int(total);
}

Bytes MakeFrame(uint8_t kind, std::span<const uint8_t> body) {
  // The length covers the body only, not these six bytes.
  Bytes out{kind, 0, uint8_t(body.size() >> 8), uint8_t(body.size() & 0xFF), 0, 0};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void FrameCutter::Feed(std::span<const uint8_t> bytes) {
  // Once everything is consumed the buffer is emptied cheaply; otherwise the unread tail stays in
  // front of the new bytes.
  if (pos_ > 0 && pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  }
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

std::optional<FrameCutter::Frame> FrameCutter::Next() {
  if (buf_.size() - pos_ < 6) return std::nullopt;
  const size_t len = (size_t(buf_[pos_ + 2]) << 8) | buf_[pos_ + 3];
  // An unfinished frame leaves pos_ alone, so the next call tries it again with whatever Feed has
  // added.
  if (buf_.size() - pos_ < 6 + len) return std::nullopt;
  Frame f{buf_[pos_], Bytes(buf_.begin() + pos_, buf_.begin() + pos_ + 6 + len)};
  pos_ += 6 + len;
  // Consumed bytes are dropped only past 64 KiB, so the rest is not moved down for every small
  // frame.
  if (pos_ > 65536) {
    buf_.erase(buf_.begin(), buf_.begin() + pos_);
    pos_ = 0;
  }
  return f;
}

std::vector<Package> PackagesOfFrame(const FrameCutter::Frame& f, int& bad, int depth) {
  std::vector<Package> out;
  // Needs the six header bytes to be there, as they are in frames from Next; a shorter one would
  // make the subtraction wrap round.
  const size_t len = f.whole.size() - 6;
  if (len <= 6) return out;  // heartbeat or empty frame
  if (f.kind == kPlainFrame) {
    Package p;
    if (DecodePackage(f.whole, p) > 0)
      out.push_back(std::move(p));
    else
      ++bad;
  } else if (f.kind <= kKey1Frame && depth < 2) {
    FrameCutter inner;
    inner.Feed(std::span(f.whole).subspan(6));
    while (auto g = inner.Next()) {
      auto ps = PackagesOfFrame(*g, bad, depth + 1);
      for (auto& p : ps) out.push_back(std::move(p));
    }
    // Bytes left over mean that the last inner frame was cut short; they count as one bad package.
    if (inner.Buffered()) ++bad;
  }
  return out;
}

Bytes PackageFrame(const Package& p) {
  auto image = EncodePackage(p);
  // A package that cannot be encoded gives no bytes at all, not an empty frame.
  if (!image) return {};
  return MakeFrame(kKey0Frame, *image);
}

std::string Describe(const Package& p) {
  char head[32];
  // Group and protocol appear as one hex number: group 1 with protocol 0x2001 prints as $12001.
  std::snprintf(head, sizeof head, "$%X", p.Command());
  std::string s = head;
  for (const auto& [fid, v] : p.fields) {
    // These ids are left out in group 1 only; in the other groups the same numbers are printed.
    if (p.group == 1 && (fid == 13 || fid == 14 || fid == 121)) continue;
    s += " " + std::to_string(fid) + "=";
    if (std::holds_alternative<Cell>(v))
      s += "<cell>";
    else
      s += FromGbk(p.Str(fid));
  }
  return s;
}

}  // namespace sim::corvord
