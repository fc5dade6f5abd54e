/*
 * Converts an order record to and from its fixed binary form, and reads and writes the small
 * values packed into a tag area. One field list feeds the layout table, the writer and the reader,
 * so all three share the same offsets, while overloads chosen by field type do the byte work.
 * Contract codes take a second step, because their tail lies apart from their first 8 bytes. The
 * tag functions keep no state: they work in place on the caller's characters at fixed positions.
 * Small text helpers cut dates, pad numbers and build keys.
 */
#include "orderclient/share/trading_records.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace corvord {

namespace {

// ---- one field at its offset, little-endian

template <int N>
constexpr int WidthOf(const ShortText<N>*) { return N + 1; }
constexpr int WidthOf(const std::int32_t*) { return 4; }
constexpr int WidthOf(const double*) { return 8; }
constexpr int WidthOf(const char*) { return 1; }
constexpr int WidthOf(const std::uint8_t*) { return 1; }
constexpr int WidthOf(const std::array<char, kTagAreaSize>*) { return kTagAreaSize; }
// ContractText derives from ShortText<16>, so the template above would also accept it and give 17.
// This exact match wins and gives 9, the width in the file.
constexpr int WidthOf(const ContractText*) { return kStoredContractWidth + 1; }

template <int N>
void Put(std::uint8_t* p, const ShortText<N>& t) {
  std::string_view v = t.view();
  p[0] = static_cast<std::uint8_t>(v.size());
  std::memcpy(p + 1, v.data(), v.size());
}
void Put(std::uint8_t* p, std::int32_t v) {
  // Shifting the unsigned value fixes the byte order whatever the host's own is: 258 is stored as
  // 2, 1, 0, 0.
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
void Put(std::uint8_t* p, double v) {
  auto u = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
void Put(std::uint8_t* p, char c) { p[0] = static_cast<std::uint8_t>(c); }
void Put(std::uint8_t* p, std::uint8_t b) { p[0] = b; }
void Put(std::uint8_t* p, const std::array<char, kTagAreaSize>& a) { std::memcpy(p, a.data(), a.size()); }
// The stored short text holds the code's first 8 characters, as every reader of the file expects.
void Put(std::uint8_t* p, const ContractText& t) {
  const std::string_view v = t.view();
  // The count is in bytes and may come out below 8, since a two-byte character is not split.
  const std::size_t n = plat::GbkPrefixLength(v, kStoredContractWidth);
  p[0] = static_cast<std::uint8_t>(n);
  std::memcpy(p + 1, v.data(), n);
}

template <int N>
void Get(const std::uint8_t* p, ShortText<N>& t) {
  std::size_t n = std::min<std::size_t>(p[0], N);
  t.assign(std::string_view(reinterpret_cast<const char*>(p + 1), n));
}
void Get(const std::uint8_t* p, std::int32_t& v) {
  std::uint32_t u = 0;
  // Each byte is widened before the shift. A plain uint8_t would be promoted to int, where a shift
  // by 24 can reach the sign bit.
  for (int i = 0; i < 4; ++i) u |= std::uint32_t{p[i]} << (8 * i);
  v = static_cast<std::int32_t>(u);
}
void Get(const std::uint8_t* p, double& v) {
  std::uint64_t u = 0;
  // The 64-bit widening is required here: shifts run up to 56, beyond the width of an int.
  for (int i = 0; i < 8; ++i) u |= std::uint64_t{p[i]} << (8 * i);
  v = std::bit_cast<double>(u);
}
void Get(const std::uint8_t* p, char& c) { c = static_cast<char>(p[0]); }
void Get(const std::uint8_t* p, std::uint8_t& b) { b = p[0]; }
void Get(const std::uint8_t* p, std::array<char, kTagAreaSize>& a) { std::memcpy(a.data(), p, a.size()); }
void Get(const std::uint8_t* p, ContractText& t) {
  std::size_t n = std::min<std::size_t>(p[0], kStoredContractWidth);
  t.assign(std::string_view(reinterpret_cast<const char*>(p + 1), n));
}

// Where the characters of a contract code past the stored 8 go: bytes no field of the record
// uses, NUL-filled behind the code. A file of an older version holds zeros there.
struct Span {
  int offset, width;
};
// The gap between Margin, which ends at 600, and CmbMatchNO at 608. LayoutIsSound knows only the
// field list, so a new field must be kept off these spans by hand.
constexpr Span kCommodityRest[] = {{600, 8}};
// Two gaps of 4 bytes make up the 8, filled in order. For "IO2606-C-4000" the field holds
// "IO2606-C", "-400" goes to 644-647 and the last "0" to 660.
constexpr Span kCommodity2Rest[] = {{644, 4}, {660, 4}};

void PutRest(std::uint8_t* out, const ContractText& t, std::span<const Span> spans) {
  const std::string_view v = t.view();
  // Starts at the same prefix length Put used, so no byte is stored twice or dropped between the
  // two places. A code that fitted whole leaves the loops nothing to write.
  std::size_t at = plat::GbkPrefixLength(v, kStoredContractWidth);
  for (const Span& s : spans)
    for (int i = 0; i < s.width && at < v.size(); ++i) out[s.offset + i] = static_cast<std::uint8_t>(v[at++]);
}

void GetRest(const std::uint8_t* in, ContractText& t, std::span<const Span> spans) {
  // Only a code that filled its stored characters goes on.
  if (t.size() != kStoredContractWidth) return;
  std::string code = t.str();
  for (const Span& s : spans)
    for (int i = 0; i < s.width; ++i) {
      // The first zero ends the code, even in the first span. A record with zeros there keeps its
      // 8-character code unchanged.
      if (in[s.offset + i] == 0) {
        t = code;
        return;
      }
      code.push_back(static_cast<char>(in[s.offset + i]));
    }
  // Reached only when all 8 extra bytes are in use, which makes a code of the full 16.
  t = code;
}

// Each entry is a member of TOrderRec and its byte offset, in ascending order. An entry added here
// enters the table, the writer and the reader at once, but its type needs a WidthOf, a Put and a
// Get. Changing an existing offset makes records already on disk read wrongly.
#define CORV_ORDER_REC_FIELDS(X)                                                                                  \
  X(Key, 0) X(UserIndex, 52) X(UserNO, 56) X(OrderNO, 73) X(LocalNO, 84) X(SysNO, 103) X(Trade, 122)              \
  X(TradeNO, 123) X(Commodity, 134) X(CType, 143) X(Hedge, 144) X(Offset, 145) X(Direct, 146) X(Price, 152)        \
  X(OrderStatus, 160) X(MatchCondition, 164) X(Vol, 168) X(OrderType, 172) X(AssociationID, 173)                   \
  X(CommitMode, 192) X(TriggerMode, 193) X(TriggerCondition, 194) X(TriggerPrice, 200) X(CmbType, 208)             \
  X(Commodity2, 209) X(StopLosePrice, 224) X(StopProfitPrice, 232) X(Member, 240) X(POS, 249)                      \
  X(CommitTime, 258) X(ValidTime, 278) X(OrderDate, 298) X(OrderTime, 318) X(WDTime, 338) X(OrderEcho, 358)        \
  X(OrderOperator, 409) X(OrderCanceler, 426) X(CPrice, 448) X(CVol, 456) X(CTime, 460) X(MatchWay, 480)           \
  X(ManualFlag, 481) X(Fee, 488) X(Premium, 496) X(LiquidateNO, 504) X(LiquidateDate, 523) X(OpenPrice, 544)       \
  X(Profit, 552) X(Dayprofit, 560) X(HoldDate, 568) X(Margin, 592) X(CmbMatchNO, 608) X(StreamNO, 627)             \
  X(AutoCancelled, 638) X(Locked, 640) X(NewFillVol, 648) X(Leg1FillVol, 652) X(Leg2FillVol, 656)                  \
  X(Leg1AvgPrice, 664) X(Leg2AvgPrice, 672) X(Modifying, 680) X(Tags, 684)

// The null pointer only carries the member's type into overload resolution; it is not
// dereferenced.
#define CORV_LAYOUT_ROW(name, offset) {#name, offset, WidthOf(static_cast<const decltype(TOrderRec::name)*>(nullptr))},
constexpr OrderRecField kLayout[] = {CORV_ORDER_REC_FIELDS(CORV_LAYOUT_ROW)};
#undef CORV_LAYOUT_ROW

// Walks the fields in list order, allowing gaps but no overlap: Key takes bytes 0-50, so UserIndex
// may start at 52. The last field must close the record exactly, as Tags does with 684 + 60 = 744.
constexpr bool LayoutIsSound() {
  int end = 0;
  for (const OrderRecField& f : kLayout) {
    if (f.offset < end) return false;
    end = f.offset + f.width;
  }
  return end == kOrderRecSize;
}
static_assert(LayoutIsSound(), "the order record's fields overlap or do not end at its size");

// Turns a 1-based character position into a pointer. Nothing is checked, so callers must keep from
// at 1 or more and the last character they touch at 60 or less.
char* At(TagArea area, int from) { return area.data() + (from - 1); }

}  // namespace

std::span<const OrderRecField> OrderRecLayout() { return kLayout; }

void WriteOrderRec(const TOrderRec& rec, std::uint8_t (&out)[kOrderRecSize]) {
  // Must come first: Put writes only the characters a text has, and PutRest adds no terminator.
  // The zeros left here fill the gaps and end a contract code's tail.
  std::memset(out, 0, sizeof out);
#define CORV_PUT(name, offset) Put(out + (offset), rec.name);
  CORV_ORDER_REC_FIELDS(CORV_PUT)
#undef CORV_PUT
  PutRest(out, rec.Commodity, kCommodityRest);
  PutRest(out, rec.Commodity2, kCommodity2Rest);
}

TOrderRec ReadOrderRec(const std::uint8_t (&in)[kOrderRecSize]) {
  TOrderRec rec;
#define CORV_GET(name, offset) Get(in + (offset), rec.name);
  CORV_ORDER_REC_FIELDS(CORV_GET)
#undef CORV_GET
  GetRest(in, rec.Commodity, kCommodityRest);
  // The tails can be added only after the field reads, because GetRest extends the stored
  // characters already in the record.
  GetRest(in, rec.Commodity2, kCommodity2Rest);
  return rec;
}

bool ContractCodeFits(std::string_view code) { return code.size() <= static_cast<std::size_t>(kContractWidth); }

std::string ContractTooLongText(std::string_view code) {
  return "合约代码" + std::string(code) + "超过" + std::to_string(kContractWidth) + "个字符，不能下单";
}

std::string DatePart(std::string_view text) {
  if (text.size() > 10) return std::string(text.substr(0, 10));
  if (text.size() <= 8) return {};
  return std::string(text);
}

std::string TimePart(std::string_view text) {
  // "2024-01-02 09:30:00" gives "09:30:00", while a bare 10-character date comes back whole.
  if (text.size() > 10) return std::string(text.substr(text.size() - 8));
  return std::string(text);
}

std::string TrimText(std::string_view s) { return std::string(plat::Trim(s)); }

std::string PadZero8(std::string_view text) {
  // An empty text stays empty instead of becoming "00000000"; "42" becomes "00000042".
  if (text.empty() || text.size() >= 8) return std::string(text);
  return std::string(8 - text.size(), '0') + std::string(text);
}

// ---- tags

void NormalizeTags(TagArea area) {
  // Blanks replace the NULs between tags because TagText stops at the first NUL: "AB", two NULs,
  // "CD" would otherwise read as "AB". The unsigned cast below lets GBK bytes above 127 count as
  // printable where char is signed.
  bool printable = false;
  for (std::size_t i = area.size(); i-- > 0;) {
    if (static_cast<unsigned char>(area[i]) >= 32)
      printable = true;
    else if (area[i] == '\0' && printable)
      area[i] = ' ';
  }
}

std::string TagText(TagArea area, int from, int width) {
  std::string_view v(At(area, from), static_cast<std::size_t>(width));
  // Without a NUL, find returns npos and substr keeps the full width.
  return std::string(v.substr(0, v.find('\0')));
}

void SetTagText(TagArea area, int from, int width, std::string_view text) {
  char* p = At(area, from);
  // Every position is written, so a shorter text leaves nothing of the old one behind, and a
  // longer one is cut before the next tag.
  for (int i = 0; i < width; ++i) p[i] = static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : '\0';
}

int TagNumber(TagArea area, int from, int width) {
  std::string t = TrimText(std::string_view(At(area, from), static_cast<std::size_t>(width)));
  int v = 0;
  const char* b = t.data();
  const char* e = b + t.size();
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  // The whole trimmed text must be a decimal int: "  12" gives 12, "12a" and an out-of-range
  // number give 0. A caller can't tell these from a stored 0.
  return (t.empty() || ec != std::errc() || p != e) ? 0 : v;
}

void SetTagNumber(TagArea area, int from, int width, std::int64_t v, bool hex) {
  char buf[32];
  if (hex)
    std::snprintf(buf, sizeof buf, "%*llx", width, static_cast<unsigned long long>(v));
  else
    std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
  // Copies without the terminating NUL, so the next tag stays intact. The format pads on the left,
  // 7 in width 4 being three blanks and "7"; of a longer number only the first width characters
  // are kept.
  std::memcpy(At(area, from), buf, static_cast<std::size_t>(width));
}

namespace {

std::string OrderIdOf(TagArea area, int serialFrom) {
  // Trimming removes the blanks SetTagNumber puts in front, so PadZero8 can put zeros there:
  // serial 42 and link "1f" give "00000042.1f".
  return PadZero8(TrimText(TagText(area, serialFrom, 8))) + "." + TrimText(TagText(area, 1, 8));
}

void SetFlag(TagArea area, int at, int v) { *At(area, at) = static_cast<char>('0' + (v & 127)); }

}  // namespace

void NormalizeClientTags(TOrderRec& rec) { NormalizeTags(rec.Tags); }
std::string GetClientTag(TOrderRec& rec) {
  // Changes the caller's record: its inner NULs become blanks before the text is read.
  NormalizeClientTags(rec);
  return TagText(rec.Tags, 1, kTagSize);
}
// Replaces characters 1-30, and with them the link ID, the serial and the first six characters of
// the user tag. Set those afterwards.
void SetClientTag(TOrderRec& rec, std::string_view text) { SetTagText(rec.Tags, 1, kTagSize, text); }
std::string GetClientTag2(TOrderRec& rec) {
  NormalizeClientTags(rec);
  return TagText(rec.Tags, kTagSize + 1, kTagSize);
}
void SetClientTag2(TOrderRec& rec, std::string_view text) { SetTagText(rec.Tags, kTagSize + 1, kTagSize, text); }
std::string GetTagLinkIDText(TOrderRec& rec) { return TagText(rec.Tags, 1, 8); }
void SetTagLinkIDText(TOrderRec& rec, std::string_view text) { SetTagText(rec.Tags, 1, 8, text); }
std::string GetTagPart2(TOrderRec& rec) { return TagText(rec.Tags, 9, 8); }
std::string GetTagSerialText(TOrderRec& rec) { return TagText(rec.Tags, 17, 8); }
void SetTagSerialText(TOrderRec& rec, std::string_view text) { SetTagText(rec.Tags, 17, 8, text); }
std::string GetTagUser(TOrderRec& rec) { return TagText(rec.Tags, 25, 8); }
void SetTagUser(TOrderRec& rec, std::string_view text) { SetTagText(rec.Tags, 25, 8, text); }
std::string GetTagAutoNoText(TOrderRec& rec) { return TagText(rec.Tags, 33, 8); }
void SetTagAutoNoText(TOrderRec& rec, std::string_view text) { SetTagText(rec.Tags, 33, 8, text); }
// Hexadecimal makes the largest 32-bit value, ffffffff, fit the 8 characters; decimal would need
// 10.
void SetTagLinkID(TOrderRec& rec, std::uint32_t linkId) { SetTagNumber(rec.Tags, 1, 8, linkId, true); }
void SetTagSerial(TOrderRec& rec, int serial) { SetTagNumber(rec.Tags, 17, 8, serial); }
int GetTagSerial(TOrderRec& rec) { return TagNumber(rec.Tags, 17, 8); }
void SetTagAutoNo(TOrderRec& rec, int n) { SetTagNumber(rec.Tags, 33, 8, n); }
int GetTagAutoNo(TOrderRec& rec) { return TagNumber(rec.Tags, 33, 8); }
void SetTagHitCount(TOrderRec& rec, int n) { SetTagNumber(rec.Tags, 41, 4, n); }
int GetTagHitCount(TOrderRec& rec) { return TagNumber(rec.Tags, 41, 4); }
void SetTagStyle(TOrderRec& rec, int n) { SetTagNumber(rec.Tags, 45, 2, n); }
int GetTagStyle(TOrderRec& rec) { return TagNumber(rec.Tags, 45, 2); }
void SetTagFlag1(TOrderRec& rec, int v) { SetFlag(rec.Tags, 47, v); }
// Index 46 is character position 47. Only '1' counts as set, so a blank or NUL reads as false.
bool GetTagFlag1(TOrderRec& rec) { return rec.Tags[46] == '1'; }
void SetTagFlag2(TOrderRec& rec, int v) { SetFlag(rec.Tags, 48, v); }
bool GetTagFlag2(TOrderRec& rec) { return rec.Tags[47] == '1'; }
std::string GetTagOrderID(TOrderRec& rec) { return OrderIdOf(rec.Tags, 9); }
std::string GetTagSerialID(TOrderRec& rec) { return OrderIdOf(rec.Tags, 17) + "." + TrimText(TagText(rec.Tags, 25, 8)); }

void NormalizePairTags(TagArea area) { NormalizeTags(area); }
std::string GetSpreadLegTag1(TagArea area) { return TagText(area, 1, kTagSize); }
void SetSpreadLegTag1(TagArea area, std::string_view text) { SetTagText(area, 1, kTagSize, text); }
std::string GetSpreadLegTag2(TagArea area) { return TagText(area, kTagSize + 1, kTagSize); }
void SetSpreadLegTag2(TagArea area, std::string_view text) { SetTagText(area, kTagSize + 1, kTagSize, text); }
std::string GetPairTagLinkIDText(TagArea area) { return TagText(area, 1, 8); }
void SetPairTagLinkIDText(TagArea area, std::string_view text) { SetTagText(area, 1, 8, text); }
std::string GetPairTagSerialText(TagArea area) { return TagText(area, 9, 8); }
void SetPairTagSerialText(TagArea area, std::string_view text) { SetTagText(area, 9, 8, text); }
void SetPairTagLinkID(TagArea area, std::uint32_t linkId) { SetTagNumber(area, 1, 8, linkId, true); }
// A pair's serial sits at characters 9-16, where an order's sits at 17-24, so the two sets of
// functions are not interchangeable.
void SetPairTagSerial(TagArea area, int serial) { SetTagNumber(area, 9, 8, serial); }
int GetPairTagSerial(TagArea area) { return TagNumber(area, 9, 8); }
void SetPairTagFlag(TagArea area, int v) { SetFlag(area, 47, v); }
// Unlike OrderIdOf, nothing is trimmed: a serial written as the number 42 keeps its six blanks,
// and zeros are added only when a NUL ended the text early.
std::string GetPairOrderID(TagArea area) { return PadZero8(TagText(area, 9, 8)) + "." + TagText(area, 1, 8); }

std::string GetSelfMatchKey(const TSelfMatch& m) {
  // A zero Trade adds no character, yet both separators stay, so the later parts keep their places
  // in the key.
  std::string trade = m.Trade ? std::string(1, m.Trade) : std::string();
  return m.UserNO + "^" + trade + "^" + m.Commodity + "^" + m.BuyTag1;
}

std::string DepthPriceKey(const TCommodityPrice& p) {
  char price[64];
  // Fixed decimals give equal prices equal text: "SR701", side '1' and 5400.5 make
  // "SR70115400.5000". Prices that agree after rounding to 4 decimals share a key.
  std::snprintf(price, sizeof price, "%.4f", p.Price);
  return p.Commodity + (p.Side ? std::string(1, p.Side) : std::string()) + price;
}

}  // namespace corvord
