// The trading server's package: a group (1-3), a 16-bit protocol number and up to 64 typed
// fields addressed by FID (0-255), with its big-endian wire image, its log text and the
// process-wide pool the receive path takes its packages from.
//
// Ownership: a package is held by one thread at a time. AllocatePackage hands one out; whoever
// holds it gives it back with Recycle (a package a caller built and sent stays the caller's).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/clock.h"

namespace corvord {

// A block of bytes a package refers to (the certificate of the login, group 1 field 121). The
// creator owns it and keeps it alive until the package has been written.
struct TISO8583Cell {
  int length = 0;
  const std::uint8_t* data = nullptr;
};

enum class FieldKind : std::uint8_t { Empty = 0, Integer = 1, Float = 2, Text = 3, Cell = 4 };

// One field value. Texts are held as GBK bytes, as the wire carries them.
class FieldValue {
 public:
  FieldValue() = default;
  static FieldValue Integer(std::int64_t v);
  static FieldValue Float(double v);
  static FieldValue Text(std::string_view utf8);     // converted to GBK
  static FieldValue TextGbk(std::string_view gbk);
  // The locale's short date-time text: "yyyy-mm-dd hh:nn:ss".
  static FieldValue DateTime(const plat::DateTime& t);
  static FieldValue Cell(const TISO8583Cell* cell);

  FieldKind kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == FieldKind::Empty; }
  std::int64_t AsInteger() const { return i_; }
  double AsFloat() const { return f_; }
  const std::string& AsTextGbk() const { return text_; }
  const TISO8583Cell* AsCell() const { return cell_; }

  // Keeps the text's storage, so that a pooled package reuses it.
  void SetEmpty() { kind_ = FieldKind::Empty; text_.clear(); }
  void SetInteger(std::int64_t v) { kind_ = FieldKind::Integer; i_ = v; text_.clear(); }
  void SetFloat(double v) { kind_ = FieldKind::Float; f_ = v; text_.clear(); }
  void SetTextGbk(std::string_view gbk) { kind_ = FieldKind::Text; text_.assign(gbk.data(), gbk.size()); }
  void SetCell(const TISO8583Cell* c) { kind_ = FieldKind::Cell; cell_ = c; text_.clear(); }

 private:
  FieldKind kind_ = FieldKind::Empty;
  std::int64_t i_ = 0;
  double f_ = 0;
  const TISO8583Cell* cell_ = nullptr;
  std::string text_;
};

// What PutField raises when a field is put before the group is set.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TISO8583Package {
 public:
  static constexpr int kMaxFields = 64;
  static constexpr int kMaxFid = 256;
  static constexpr int kHeaderSize = 15;
  static constexpr int kMaxText = 4095;      // longest text the wire can carry
  static constexpr std::int64_t kMaxValue = 999'999'999'999'999'999;

  std::uint16_t protocol = 0;
  std::uint16_t group = 0;

  bool IsValidGroup() const { return group >= 1 && group <= 3; }
  std::uint32_t ProtocolID() const { return (std::uint32_t{group} << 16) | protocol; }
  // The same subject whatever the protocol's top nibble (request, reply or push).
  std::uint32_t BaseProtocolID() const { return (std::uint32_t{group} << 16) | (protocol & 0xFFFu); }
  // "$" and ProtocolID in upper-case hex, at least 5 places: "$22001".
  std::string ProtocolText() const;

  // Empties every field, group and protocol.
  void Clear();
  // Back to the pool (or destroyed when there is none or it is full). A second recycle of a
  // pooled package is logged and ignored.
  void Recycle();
  bool IsRecycled() const { return recycled_; }

  // Puts with the checks and coercions of the wire: integers beyond +-kMaxValue and floats
  // beyond it or under 1e-7 become the integer 0; texts stop at their first NUL. A text over
  // kMaxText bytes is not kept and leaves the package unfit (logged). Raises PackageError before
  // the group is set.
  void PutField(int fid, const FieldValue& value);
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  void PutField(int fid, I v) {
    if constexpr (std::is_unsigned_v<I>)
      PutField(fid, FieldValue::Integer(v > static_cast<std::uint64_t>(kMaxValue) ? kMaxValue + 1 : static_cast<std::int64_t>(v)));
    else
      PutField(fid, FieldValue::Integer(static_cast<std::int64_t>(v)));
  }
  void PutField(int fid, double v) { PutField(fid, FieldValue::Float(v)); }
  void PutField(int fid, std::string_view utf8);
  void PutField(int fid, const char* utf8) { PutField(fid, std::string_view(utf8 ? utf8 : "")); }
  void PutField(int fid, const plat::DateTime& t) { PutField(fid, FieldValue::DateTime(t)); }
  void PutField(int fid, char c) { PutChar(fid, c); }
  void PutField(int fid, bool) = delete;   // no boolean goes on the wire
  // Stores the value as it is (only the group is checked).
  void PutField_(int fid, const FieldValue& value);

  void PutChar(int fid, char c) { PutField(fid, FieldValue::TextGbk(std::string_view(&c, c ? 1 : 0))); }
  void PutInt(int fid, std::int32_t v) { PutField_(fid, FieldValue::Integer(v)); }
  void PutCell(int fid, const TISO8583Cell* cell) { PutField_(fid, FieldValue::Cell(cell)); }
  // Beyond +-kMaxValue or under 1e-7 in magnitude the float becomes 0.0.
  void PutFloat(int fid, double v);
  void PutStr(int fid, std::string_view utf8);
  void PutStrGbk(int fid, std::string_view gbk);

  // The slot of a FID, given out on first use; the spare slot (kMaxFields) when the FID is out
  // of range or every slot is taken: what lands there is lost and the package is unfit.
  int GetFieldPos(int fid);
  // False once a field did not fit (a text too long for the wire, a FID without a slot): such a
  // package is never written, so that no request goes out with a field missing or emptied.
  bool Fits() const { return !unfit_; }
  bool HasField(int fid) const { return fid >= 0 && fid < kMaxFid && map_[fid] < kMaxFields; }
  int FieldCount() const { return count_; }

  // Readers never fail on absence or a bad conversion: they give the default.
  FieldValue GetField(int fid) const;
  std::string FStr(int fid, std::string_view def = {}) const;         // UTF-8
  std::string FStrGbk(int fid, std::string_view def = {}) const;      // as stored
  char FChar(int fid, char def = '\0') const;                          // first byte, GBK
  int FByte(int fid, int def = 0) const;
  std::int64_t FInt64(int fid, std::int64_t def = 0) const;
  double FFloat(int fid, double def = 0) const;
  // "2010-05-06 09:30:00" gives "2010-05-06"; 8 characters or fewer give "".
  std::string FDate(int fid, std::string_view def = {}) const;
  // "2010-05-06 09:30:00" gives "09:30:00".
  std::string FTime(int fid, std::string_view def = {}) const;

  // The wire image into buffer: its length, or 0 when it does not fit, a text is too long or a
  // field did not fit the package.
  int WriteBuffer(std::uint8_t* buffer, int size) const;
  // Parses one image: bytes consumed, 0 when the bytes hold no package (heartbeat, too short),
  // -1 when malformed or longer than the bytes given.
  int ReadBuffer(const std::uint8_t* bytes, int length);

  // "协议组:02命令:$2001 @用户编号=8001 @合约=IF1001" (UTF-8); passwords and the certificate
  // of group 1 show as "******".
  std::string ToString() const;

 private:
  friend TISO8583Package* AllocatePackage();
  friend struct PackagePool;
  TISO8583Package();
  ~TISO8583Package() = default;
  TISO8583Package(const TISO8583Package&) = delete;
  TISO8583Package& operator=(const TISO8583Package&) = delete;

  void CheckGroup(int fid, const FieldValue& value) const;
  void Store(int fid, const FieldValue& value);
  void StoreCoerced(int fid, const FieldValue& value);
  // Cuts at the first NUL; over kMaxText bytes keeps nothing and marks the package unfit (logged).
  void StoreTextCoerced(int fid, std::string_view gbk);
  void StoreText(int fid, std::string_view gbk, const char* where);
  void ClearFields();

  bool recycled_ = false;
  bool unfit_ = false;
  FieldValue slots_[kMaxFields + 1];
  std::uint8_t map_[kMaxFid];
  int count_ = 0;
};

// A package from the pool (a new one when the pool is empty), cleared.
TISO8583Package* AllocatePackage();
// Recycles the package and sets the variable to nullptr; nothing for nullptr.
void Recycle(TISO8583Package*& pkg);
// Creates the pool once per process (later calls do nothing): a ring of size packages that
// never waits, primed with one package. AllocatePackage makes it with 1024 when nobody did.
void InitPackagePool(int size);
// Packages in the pool now.
int PackagePoolCount();

// Holds a package and recycles it when it goes.
struct PackageRecycler {
  void operator()(TISO8583Package* p) const { if (p) p->Recycle(); }
};
using PackagePtr = std::unique_ptr<TISO8583Package, PackageRecycler>;
inline PackagePtr AllocatePackageHeld() { return PackagePtr(AllocatePackage()); }

// A float as the logs and FStr show it: up to 15 significant digits, exponents as "1E-5".
std::string FloatText(double v);

}  // namespace corvord
