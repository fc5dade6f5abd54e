/*
 * Keeps a package's fields in slots, turns them into the big-endian wire image and back, and pools
 * the packages. A put checks the group, coerces or limits the value and asks GetFieldPos for the
 * slot of its FID; the readers go through the same FID map and convert from whatever kind is
 * stored. The group must therefore be set before the first field. A field that finds no slot or is
 * too long marks the package unfit, and WriteBuffer then refuses it until it is cleared. Recycle
 * clears a package before it goes back, so AllocatePackage hands it out empty.
 */
#include "orderclient/comm/field_package.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "orderclient/comm/daily_log.h"
#include "orderclient/comm/protocol_fields.h"
#include "orderclient/comm/ts_queues.h"
#include "platform/text.h"

namespace corvord {

namespace {

// One past the last ordinary slot, so HasField's test against kMaxFields fails for it. It must fit
// a byte, because memset fills the map with it.
constexpr std::uint8_t kAbsent = TISO8583Package::kMaxFields;
constexpr std::int64_t kMaxValue = TISO8583Package::kMaxValue;

// The group 1 fields that carry secrets: the passwords, the certificate and the site password.
// Before the group is set any of these FIDs may be one, so they are masked then too.
bool IsSecretField(int group, int fid) {
  return group != 2 && group != 3 && (fid == 13 || fid == 14 || fid == 121 || fid == 126);
}

constexpr const char* kMask = "******";

// ASCII bytes are the same in UTF-8 and GBK, so a text that passes can be stored without
// conversion.
bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string Hex(unsigned v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, v);
  return buf;
}

// The whole text must be a decimal number, apart from blanks around it: " 12 " gives 12, while
// "12a", an empty text and a number beyond 64 bits fail and leave out unchanged. The copy gives
// strtoll the closing NUL that a string_view need not have.
bool ParseInteger(std::string_view s, std::int64_t& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  std::string t(s);
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end != t.c_str() + t.size()) return false;
  out = v;
  return true;
}

bool ParseFloat(std::string_view s, double& out) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return false;
  std::string t(s);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // Besides trailing characters this refuses "inf", "nan" and numbers too large for a double.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// A value as text: integers in decimal, floats as FloatText, texts as they are (GBK).
bool ValueTextGbk(const FieldValue& v, std::string& out) {
  switch (v.kind()) {
    case FieldKind::Integer: out = std::to_string(v.AsInteger()); return true;
    case FieldKind::Float: out = FloatText(v.AsFloat()); return true;
    case FieldKind::Text: out = v.AsTextGbk(); return true;
    default: return false;
  }
}

// Sign and magnitude, most significant byte first, as few bytes as hold the magnitude with a
// clear top bit. Writes into out (9 bytes at most); the byte count.
int EncodeInteger(std::int64_t value, std::uint8_t* out) {
  // Negating as unsigned keeps the lowest 64-bit value defined, as its magnitude has no signed
  // form.
  std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::uint8_t le[9];
  int n = 0;
  do {
    le[n++] = static_cast<std::uint8_t>(mag & 0xFF);
    mag >>= 8;
  } while (mag != 0);
  if (le[n - 1] & 0x80) le[n++] = 0;
  if (value < 0) le[n - 1] = static_cast<std::uint8_t>(le[n - 1] + 0x80);
  for (int i = 0; i < n; ++i) out[i] = le[n - 1 - i];
  return n;
}

// False when the magnitude passes kMaxValue.
bool DecodeInteger(const std::uint8_t* p, int n, std::int64_t& out) {
  if (n == 0) {
    out = 0;
    return true;
  }
  std::uint64_t mag = p[0] & 0x7F;
  for (int i = 1; i < n; ++i) {
    // Tested before multiplying, because a field may claim up to 15 bytes and the 64-bit magnitude
    // would otherwise wrap round to a small number and pass the last check.
    if (mag > static_cast<std::uint64_t>(kMaxValue) / 256) return false;   // the next byte passes the range
    mag = mag * 256 + p[i];
  }
  if (mag > static_cast<std::uint64_t>(kMaxValue)) return false;
  out = (p[0] & 0x80) ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag);
  return true;
}

void PutU16(std::uint8_t* p, unsigned v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

unsigned GetU16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }

constexpr double kPow10[9] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Runs fn; an exception on its way out is written to the daily log under the operation's name
// and passed on to the caller.
template <class Fn>
auto Logged(const char* operation, Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const std::exception& e) {
    WriteDailyLog(e, operation);
    throw;
  }
}

}  // namespace

// ---- values

FieldValue FieldValue::Integer(std::int64_t v) {
  FieldValue f;
  f.SetInteger(v);
  return f;
}

FieldValue FieldValue::Float(double v) {
  FieldValue f;
  f.SetFloat(v);
  return f;
}

FieldValue FieldValue::Text(std::string_view utf8) { return TextGbk(plat::Utf8ToGbk(utf8)); }

FieldValue FieldValue::TextGbk(std::string_view gbk) {
  FieldValue f;
  f.SetTextGbk(gbk);
  return f;
}

FieldValue FieldValue::DateTime(const plat::DateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return TextGbk(buf);
}

FieldValue FieldValue::Cell(const TISO8583Cell* cell) {
  FieldValue f;
  f.SetCell(cell);
  return f;
}

// The C library writes at least two exponent digits and a plus sign; both are trimmed here, so
// "1E-05" becomes "1E-5" and "1E+20" becomes "1E20".
std::string FloatText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s = buf;
  std::size_t e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + exp;
}

// ---- package

TISO8583Package::TISO8583Package() { std::memset(map_, kAbsent, sizeof map_); }

// Short numbers are padded with blanks, not zeros: with group 0 and protocol hex 2001 the text is
// "$ 2001".
std::string TISO8583Package::ProtocolText() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%5X", static_cast<unsigned>(ProtocolID()));
  return buf;
}

// Slots from count_ upwards have not been given out since the last clearing, so emptying those
// below it and the spare one is enough.
void TISO8583Package::ClearFields() {
  for (int i = 0; i < count_; ++i) slots_[i].SetEmpty();
  slots_[kMaxFields].SetEmpty();
  std::memset(map_, kAbsent, sizeof map_);
  count_ = 0;
  unfit_ = false;
}

void TISO8583Package::Clear() {
  ClearFields();
  group = 0;
  protocol = 0;
}

// Slots are given out in order of first use, not of FID: in an empty package a put to FID 49 takes
// slot 0 and the next new FID takes slot 1. Putting a FID again finds its old slot and replaces
// the value.
int TISO8583Package::GetFieldPos(int fid) {
  if (fid < 0 || fid >= kMaxFid) {
    WriteDailyLog("TISO8583Package.GetFieldPos fid>constMaxFID");
    unfit_ = true;
    return kMaxFields;
  }
  if (map_[fid] != kAbsent) return map_[fid];
  if (count_ >= kMaxFields) {
    WriteDailyLog("TISO8583Package.GetFieldPos 字段已满 命令号:" + ProtocolText() + " 字段号:" + std::to_string(fid));
    unfit_ = true;
    return kMaxFields;
  }
  map_[fid] = static_cast<std::uint8_t>(count_);
  return count_++;
}

// Callers run this inside Logged, so the text of the exception also lands in the daily log; that
// is why secret fields are masked here. Empty and cell values have no text and show as nothing.
void TISO8583Package::CheckGroup(int fid, const FieldValue& value) const {
  if (IsValidGroup()) return;
  std::string text;
  if (IsSecretField(group, fid))
    text = kMask;
  else if (ValueTextGbk(value, text))
    text = plat::GbkToUtf8(text);
  throw PackageError("先填写组编号再填写字段：Fid=" + std::to_string(fid) + " Value=" + text);
}

// Stores without coercion. Even an Empty value takes a slot for its FID, so HasField is true
// afterwards, though WriteBuffer leaves the field out.
void TISO8583Package::Store(int fid, const FieldValue& value) {
  FieldValue& slot = slots_[GetFieldPos(fid)];
  switch (value.kind()) {
    case FieldKind::Empty: slot.SetEmpty(); break;
    case FieldKind::Integer: slot.SetInteger(value.AsInteger()); break;
    case FieldKind::Float: slot.SetFloat(value.AsFloat()); break;
    case FieldKind::Text: slot.SetTextGbk(value.AsTextGbk()); break;
    case FieldKind::Cell: slot.SetCell(value.AsCell()); break;
  }
}

void TISO8583Package::StoreCoerced(int fid, const FieldValue& value) {
  switch (value.kind()) {
    case FieldKind::Integer: {
      std::int64_t v = value.AsInteger();
      Store(fid, FieldValue::Integer(v > kMaxValue || v < -kMaxValue ? 0 : v));
      return;
    }
    case FieldKind::Float: {
      double v = value.AsFloat();
      double mag = std::fabs(v);
      // Written as a negated comparison so that NaN, which compares false with everything, also
      // becomes 0. A float of 0.0 is below the limit too and is stored as an integer.
      if (!(mag <= static_cast<double>(kMaxValue)) || mag < 1e-7)
        Store(fid, FieldValue::Integer(0));
      else
        Store(fid, value);
      return;
    }
    case FieldKind::Text: StoreTextCoerced(fid, value.AsTextGbk()); return;
    default: Store(fid, value); return;
  }
}

void TISO8583Package::StoreTextCoerced(int fid, std::string_view gbk) {
  // Without a NUL find gives npos and min falls back to the whole length.
  StoreText(fid, gbk.substr(0, std::min(gbk.find('\0'), gbk.size())), "TISO8583Package.PutField");
}

// A text the wire cannot carry would have to go out empty or cut, as another value: the
// package is left unfit instead, and its send fails.
void TISO8583Package::StoreText(int fid, std::string_view gbk, const char* where) {
  // The slot is taken before the length check, so a refused text leaves its FID present but empty,
  // and an earlier value of that FID is gone.
  FieldValue& slot = slots_[GetFieldPos(fid)];
  if (gbk.size() > static_cast<std::size_t>(kMaxText)) {
    WriteDailyLog(std::string(where) + " 字符串长度越界，不能发送 命令号:" + ProtocolText() + " 字段号:" +
                  std::to_string(fid) + " 长度:" + std::to_string(gbk.size()));
    unfit_ = true;
    slot.SetEmpty();
    return;
  }
  slot.SetTextGbk(gbk);
}

// Texts are converted only when they hold more than ASCII, so that a pooled package reuses
// its slots' storage without allocating.
void TISO8583Package::PutField(int fid, std::string_view utf8) {
  return Logged("TISO8583Package.PutField", [&] {
    // The value is built for the error message alone, so the usual path with a valid group skips
    // that conversion and copy.
    if (!IsValidGroup()) CheckGroup(fid, FieldValue::Text(utf8));
    if (IsAscii(utf8))
      StoreTextCoerced(fid, utf8);
    else
      StoreTextCoerced(fid, plat::Utf8ToGbk(utf8));
  });
}

void TISO8583Package::PutField(int fid, const FieldValue& value) {
  return Logged("TISO8583Package.PutField", [&] {
    CheckGroup(fid, value);
    StoreCoerced(fid, value);
  });
}

void TISO8583Package::PutField_(int fid, const FieldValue& value) {
  return Logged("TISO8583Package.PutField_", [&] {
    CheckGroup(fid, value);
    Store(fid, value);
  });
}

// Goes through PutField_ so that the field stays a float even when it is zero, where PutField
// would store an integer 0. WriteBuffer then sends it with its decimals in the descriptor. NaN
// becomes 0.0 as well.
void TISO8583Package::PutFloat(int fid, double v) {
  double mag = std::fabs(v);
  if (!(mag <= static_cast<double>(kMaxValue)) || mag < 1e-7) v = 0.0;
  PutField_(fid, FieldValue::Float(v));
}

void TISO8583Package::PutStr(int fid, std::string_view utf8) {
  if (IsAscii(utf8))
    PutStrGbk(fid, utf8);
  else
    PutStrGbk(fid, plat::Utf8ToGbk(utf8));
}

void TISO8583Package::PutStrGbk(int fid, std::string_view gbk) {
  gbk = gbk.substr(0, std::min(gbk.find('\0'), gbk.size()));
  return Logged("TISO8583Package.PutField_", [&] {
    if (!IsValidGroup()) CheckGroup(fid, FieldValue::TextGbk(gbk));
    StoreText(fid, gbk, "TISO8583Package.PutField_");
  });
}

// ---- readers

FieldValue TISO8583Package::GetField(int fid) const {
  if (!HasField(fid)) return {};
  return slots_[map_[fid]];
}

std::string TISO8583Package::FStrGbk(int fid, std::string_view def) const {
  std::string out;
  if (!HasField(fid) || !ValueTextGbk(slots_[map_[fid]], out)) return std::string(def);
  return out;
}

std::string TISO8583Package::FStr(int fid, std::string_view def) const {
  if (!HasField(fid)) return std::string(def);
  const FieldValue& v = slots_[map_[fid]];
  std::string out;
  if (!ValueTextGbk(v, out)) return std::string(def);
  return v.kind() == FieldKind::Text ? plat::GbkToUtf8(out) : out;
}

// The default travels as a one-byte text, or as an empty one when it is NUL. An empty stored text
// also gives the default.
char TISO8583Package::FChar(int fid, char def) const {
  std::string s = FStrGbk(fid, std::string_view(&def, def ? 1 : 0));
  return s.empty() ? def : s[0];
}

// Floats are rounded to the nearest integer, not cut. A text is tried as an integer first, which
// keeps all its digits, and then as a float: "12.7" gives 13. Values beyond the range give the
// default, since casting a float too large for 64 bits is undefined.
std::int64_t TISO8583Package::FInt64(int fid, std::int64_t def) const {
  if (!HasField(fid)) return def;
  const FieldValue& v = slots_[map_[fid]];
  switch (v.kind()) {
    case FieldKind::Integer: return v.AsInteger();
    case FieldKind::Float: {
      double r = std::nearbyint(v.AsFloat());
      return std::fabs(r) <= static_cast<double>(kMaxValue) ? static_cast<std::int64_t>(r) : def;
    }
    case FieldKind::Text: {
      std::int64_t i = 0;
      if (ParseInteger(v.AsTextGbk(), i)) return i;
      double f = 0;
      if (ParseFloat(v.AsTextGbk(), f) && std::fabs(f) <= static_cast<double>(kMaxValue))
        return static_cast<std::int64_t>(std::nearbyint(f));
      return def;
    }
    default: return def;
  }
}

// Despite the name the result is a full int: 300 comes back as 300, and 5000000000 gives the
// default.
int TISO8583Package::FByte(int fid, int def) const {
  std::int64_t v = FInt64(fid, def);
  return v < INT32_MIN || v > INT32_MAX ? def : static_cast<int>(v);
}

double TISO8583Package::FFloat(int fid, double def) const {
  if (!HasField(fid)) return def;
  const FieldValue& v = slots_[map_[fid]];
  switch (v.kind()) {
    case FieldKind::Integer: return static_cast<double>(v.AsInteger());
    case FieldKind::Float: return v.AsFloat();
    case FieldKind::Text: {
      double f = 0;
      return ParseFloat(v.AsTextGbk(), f) ? f : def;
    }
    default: return def;
  }
}

// The default passes through the same cutting as a stored text, so a default of 8 characters or
// fewer comes back as "".
std::string TISO8583Package::FDate(int fid, std::string_view def) const {
  std::string s = FStr(fid, def);
  if (s.size() > 10) return s.substr(0, 10);
  if (s.size() <= 8) return {};
  return s;
}

// Texts of 10 characters or fewer come back whole, so a bare "09:30:00" is kept, and so is a bare
// date.
std::string TISO8583Package::FTime(int fid, std::string_view def) const {
  std::string s = FStr(fid, def);
  if (s.size() > 10) return s.substr(s.size() - 8);
  return s;
}

// ---- log text

std::string TISO8583Package::ToString() const {
  return Logged("TISO8583Package.ToString:", [&] {
    std::string out = "协议组:" + Hex(group, 2) + "命令:$" + Hex(protocol, 4);
    for (int fid = 0; fid < kMaxFid; ++fid) {
      if (map_[fid] == kAbsent) continue;
      out += " @";
      out += ProtocolFieldName(group, fid);
      out += "=";
      const FieldValue& v = slots_[map_[fid]];
      if (v.IsEmpty()) continue;
      if (IsSecretField(group, fid)) {
        out += kMask;
      } else if (v.kind() == FieldKind::Cell) {
        out += "(" + std::to_string(v.AsCell() ? v.AsCell()->length : 0) + " bytes)";
      } else {
        std::string t;
        ValueTextGbk(v, t);
        out += v.kind() == FieldKind::Text ? plat::GbkToUtf8(t) : t;
      }
    }
    return out;
  });
}

// ---- wire image

int TISO8583Package::WriteBuffer(std::uint8_t* buffer, int size) const {
  auto where = [&](int fid) { return " 命令号:" + ProtocolText() + " 字段号:" + std::to_string(fid); };
  if (!buffer || size < kHeaderSize) {
    WriteDailyLog("TISO8583Package.WriteBuffer 指针越界" + where(0));
    return 0;
  }
  if (unfit_) {
    WriteDailyLog("TISO8583Package.WriteBuffer 有字段没有放入数据包，不能发送" + where(0));
    return 0;
  }
  std::memset(buffer, 0, kHeaderSize);
  PutU16(buffer + 6, group);
  PutU16(buffer + 8, protocol);
  PutU16(buffer + 10, 1);
  bool groupOk = IsValidGroup();
  if (!groupOk) WriteDailyLog("TISO8583Package.WriteBuffer,协议组号错 Data:" + ToString());

  int pos = kHeaderSize;
  for (int fid = 0; fid < kMaxFid; ++fid) {
    if (map_[fid] == kAbsent) continue;
    const FieldValue& v = slots_[map_[fid]];
    std::uint8_t num[9];
    int n = 0;
    std::uint8_t descriptor = 0;
    const std::uint8_t* data = num;
    bool longForm = false;   // a length byte at offset 3
    switch (v.kind()) {
      case FieldKind::Empty: continue;
      case FieldKind::Integer:
        n = EncodeInteger(v.AsInteger(), num);
        descriptor = static_cast<std::uint8_t>(n);
        break;
      // Sent as an integer scaled by the field's decimals, 4 when the table has no usable entry.
      // 12.5 with 4 decimals is 125000, the bytes 01 E8 48, and the descriptor 43 holds the
      // decimals and the byte count. The table is looked up by group, so without a valid group the
      // scale is unknown.
      case FieldKind::Float: {
        if (!groupOk) continue;
        const TProtocolField* entry = GetProtocolField(group, fid);
        int d = entry && entry->decimals > 0 && entry->decimals <= 8 ? entry->decimals : 4;
        double scaled = v.AsFloat() * kPow10[d];
        if (!(std::fabs(scaled) <= static_cast<double>(kMaxValue))) scaled = 0;
        n = EncodeInteger(static_cast<std::int64_t>(std::nearbyint(scaled)), num);
        descriptor = static_cast<std::uint8_t>((d << 4) | n);
        break;
      }
      case FieldKind::Text: {
        const std::string& t = v.AsTextGbk();
        if (t.size() > static_cast<std::size_t>(kMaxText)) {
          WriteDailyLog("TISO8583Package.WriteBuffer 字符串长度越界" + where(fid));
          return 0;
        }
        n = static_cast<int>(t.size());
        data = reinterpret_cast<const std::uint8_t*>(t.data());
        // The descriptor has four bits for the length. A longer text puts the upper four of its 12
        // length bits there and the rest in an extra byte: 300 bytes give B1 2C.
        longForm = n > 15;
        descriptor = static_cast<std::uint8_t>(longForm ? (0xB0 | (n >> 8)) : (0xA0 | n));
        break;
      }
      case FieldKind::Cell: {
        const TISO8583Cell* c = v.AsCell();
        if (group != 1 || fid != 121) {
          WriteDailyLog("TISO8583Package.WriteBuffer 数据包对象中出现了非法数据类型:" +
                        std::to_string(static_cast<int>(v.kind())) + where(fid));
          continue;
        }
        if (!c || c->length < 0 || c->length > kMaxText || (c->length > 0 && !c->data)) {
          WriteDailyLog("TISO8583Package.WriteBuffer 处理指针类型时出现异常" + where(fid));
          return 0;
        }
        n = c->length;
        data = c->data;
        // A cell has no short form: even an empty one carries the extra length byte.
        longForm = true;
        descriptor = static_cast<std::uint8_t>(0xE0 | (n >> 8));
        break;
      }
    }
    int fieldSize = (longForm ? 4 : 3) + n;
    // Compared with the room left before anything is written, so pos does not pass size.
    if (fieldSize > size - pos) {
      WriteDailyLog("TISO8583Package.WriteBuffer 指针越界" + where(fid));
      return 0;
    }
    PutU16(buffer + pos, static_cast<unsigned>(fid));
    buffer[pos + 2] = descriptor;
    if (longForm) buffer[pos + 3] = static_cast<std::uint8_t>(n & 0xFF);
    if (n > 0) std::memcpy(buffer + pos + (longForm ? 4 : 3), data, static_cast<std::size_t>(n));
    pos += fieldSize;
  }
  int area = pos - kHeaderSize;
  // The length at offset 2 has 16 bits and counts everything after the first 6 bytes, so the field
  // area may be 65526 bytes at most. With the 7-byte field above, the area is 7, the length 16 and
  // the image 22 bytes.
  if (9 + area > 0xFFFF) {
    WriteDailyLog("TISO8583Package.WriteBuffer 指针越界" + where(kMaxFid - 1));
    return 0;
  }
  PutU16(buffer + 13, static_cast<unsigned>(area));
  PutU16(buffer + 2, static_cast<unsigned>(9 + area));
  buffer[0] = 0;
  return pos;
}

// The results of 0 come before Clear and leave the package as it was. A result of -1 comes after
// it, and fields parsed before the bad one stay in the package, so the caller must not use them.
int TISO8583Package::ReadBuffer(const std::uint8_t* bytes, int length) {
  return Logged("TISO8583Package.ReadBuffer", [&] {
    if (!bytes || length <= 6) return 0;
    int bodyLength = static_cast<int>(GetU16(bytes + 2));
    // A length of at least 7 makes the image 13 bytes or more, so the reads of group and protocol
    // below stay inside it.
    if (bodyLength <= 6) return 0;
    int total = bodyLength + 6;
    Clear();
    // A frame that claims more bytes than were given is cut short: nothing of it is trusted.
    if (total > length) return -1;
    group = static_cast<std::uint16_t>(GetU16(bytes + 6));
    protocol = static_cast<std::uint16_t>(GetU16(bytes + 8));
    if (total <= kHeaderSize) return total;
    if (!IsValidGroup()) return -1;

    int pos = kHeaderSize;
    // Runs to the end given by the length at offset 2; the area size at 13 is not consulted. A
    // repeated FID overwrites its earlier value. More than 64 different FIDs do not stop the
    // parse: the surplus is logged and lost, and Fits turns false.
    while (pos < total) {
      if (total - pos < 3) return -1;
      int fid = static_cast<int>(GetU16(bytes + pos));
      if (fid >= kMaxFid) return -1;
      int type = bytes[pos + 2] >> 4;
      int nibble = bytes[pos + 2] & 0x0F;
      // The type is the number of decimals: 0 is an integer and 1 to 8 a scaled float, so 43 01 E8
      // 48 gives 125000 / 10000 = 12.5. Type 9 is refused because kPow10 ends at 8.
      if (type <= 9) {
        if (nibble > total - pos - 3) return -1;
        std::int64_t value = 0;
        if (!DecodeInteger(bytes + pos + 3, nibble, value)) return -1;
        if (type == 0) {
          StoreCoerced(fid, FieldValue::Integer(value));
        } else if (type <= 8) {
          StoreCoerced(fid, FieldValue::Float(static_cast<double>(value) / kPow10[type]));
        } else {
          WriteDailyLog("TISO8583Package.ReadBuffer==> 错误的精度：" + std::to_string(type) + "__" +
                        std::to_string(value) + "__" + std::to_string(fid));
          return -1;
        }
        pos += 3 + nibble;
      } else if (type == 10) {
        if (nibble > total - pos - 3) return -1;
        StoreTextCoerced(fid, std::string_view(reinterpret_cast<const char*>(bytes + pos + 3), static_cast<std::size_t>(nibble)));
        pos += 3 + nibble;
      } else if (type == 11) {
        if (total - pos < 4) return -1;
        int n = nibble * 256 + bytes[pos + 3];
        if (n >= 4096 || n > total - pos - 4) return -1;
        StoreTextCoerced(fid, std::string_view(reinterpret_cast<const char*>(bytes + pos + 4), static_cast<std::size_t>(n)));
        pos += 4 + n;
      } else {
        return -1;
      }
    }
    return total;
  });
}

// ---- pool

struct PackagePool {
  explicit PackagePool(int size) : queue(size) { queue.SetTimeout(0); }
  TSCircleQueue<TISO8583Package> queue;
  static void Destroy(TISO8583Package* p) { delete p; }
};

namespace {

// Never destroyed: packages are recycled from threads that may run while the process ends.
std::atomic<PackagePool*> g_pool{nullptr};
// Serialises the creation alone; later readers of g_pool take no lock.
std::mutex g_poolInit;

constexpr int kPackagePoolSize = 1024;

// The acquire load pairs with the release store in InitPackagePool, so a thread that sees the
// pointer also sees a fully built pool.
PackagePool* Pool() {
  PackagePool* p = g_pool.load(std::memory_order_acquire);
  if (p) return p;
  InitPackagePool(kPackagePoolSize);
  return g_pool.load(std::memory_order_acquire);
}

}  // namespace

void InitPackagePool(int size) {
  {
    std::lock_guard hold(g_poolInit);
    if (g_pool.load(std::memory_order_acquire)) return;
    g_pool.store(new PackagePool(size < 1 ? 1 : size), std::memory_order_release);
  }
  // The pool is published by now, so the call of Pool inside AllocatePackage finds it and does not
  // come back here.
  TISO8583Package* first = AllocatePackage();
  first->Recycle();
}

// Recycle has already cleared a pooled package, so just its flag is reset here. The caller sets
// the group before it puts fields.
TISO8583Package* AllocatePackage() {
  return Logged("AllocatePackage", [&] {
    TISO8583Package* p = Pool()->queue.PopFront();
    if (!p) p = new TISO8583Package;
    p->recycled_ = false;
    return p;
  });
}

// The caller must drop its pointer: afterwards the package may be deleted or held by another
// thread.
void TISO8583Package::Recycle() {
  if (recycled_) {
    WriteDailyLog("重复回收了ISO8583包对象");
    return;
  }
  return Logged("TISO8583Package.Recycle;", [&] {
    Clear();
    // Must come before PushBack: once queued, the package can be taken by another thread, which
    // resets the flag, and setting it later would mark a package in use as recycled.
    recycled_ = true;
    if (!Pool()->queue.PushBack(this)) PackagePool::Destroy(this);
  });
}

void Recycle(TISO8583Package*& pkg) {
  if (!pkg) return;
  TISO8583Package* p = pkg;
  // Cleared before the recycling, so the caller's variable does not keep the old pointer even when
  // an exception comes out.
  pkg = nullptr;
  p->Recycle();
}

// Creates the pool when there is none yet, so a first call counts the priming package and gives 1
// if no other thread has taken it.
int PackagePoolCount() { return Pool()->queue.Count(); }

}  // namespace corvord
