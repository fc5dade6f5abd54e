/*
 * Converts single answer lines and push messages into the fixed-layout records that are posted to
 * the host. Each builder starts from a zeroed record, picks fields by number through D or F and
 * passes one-letter codes through the shared mapping functions, so answers and pushes give the
 * host the same characters. Nothing here keeps state. A missing value is not reported as an error:
 * it ends up as the mapping's fallback character, and callers decide by key fields, such as an
 * empty order number, whether a record is worth posting.
 */
#include "adapter/trade_records.h"

#include <cstdio>
#include <cstring>

#include "adapter/trade_wire.h"
#include "platform/checked_number.h"
#include "platform/text.h"

namespace kobaltrader {
namespace {

// dN of an answer line is its field N + 4; fN of a push message its field N + 1.
std::string D(std::string_view line, int n, std::size_t size = 256) { return MessageField(line, n + 4, size); }
// The two offsets differ because an answer has four leading fields and a push one: D(line, 3)
// reads field 7, F(msg, 3) field 4. FieldInt and FieldDouble take the raw number, hence the
// written-out sums such as 12 + 4 below.
std::string F(std::string_view msg, int n, std::size_t size = 256) { return MessageField(msg, n + 1, size); }

// Records go out as raw bytes, so memset clears the padding as well as the members. T must be a
// plain struct without constructors or owning members.
template <class T>
T Zeroed() {
  T r;
  std::memset(&r, 0, sizeof r);
  return r;
}

char FirstChar(std::string_view s) { return s.empty() ? '\0' : s.front(); }

}  // namespace

void PutText(char* field, std::size_t n, std::string_view text) { plat::CopyToField(field, n, text); }

char DirectionChar(std::string_view field) { return FirstChar(field) == '0' ? '0' : '1'; }

// A code counts only when the field is exactly one character long; otherwise the GBK text decides.
// Code "2" and the text 平今 both give '3'. Whatever matches neither gives '2', which is also the
// result for a push with an unknown code, since pushes pass no text.
char OffsetChar(std::string_view field, std::string_view offsetText) {
  const char c = field.size() == 1 ? field.front() : '\0';
  if (c == '0' || c == '1') return c;
  if (c == '2') return '3';
  const std::string text = plat::GbkToUtf8(offsetText);
  if (text == "平今") return '3';
  if (text == "平仓") return '1';
  if (text == "开仓") return '0';
  return '2';
}

char HedgeChar(std::string_view field) { return FirstChar(field) == '0' ? '1' : '3'; }

// The initialisers follow the member order: orderStatus first, then submitStatus. Letter 'f'
// therefore means order status '3' with submit status '1', the one pair OrderFromAnswer refines
// further. An empty field arrives as NUL and takes the default.
StatusLetter StatusOfLetter(char letter) {
  switch (letter) {
    case 'a': return {'3', '3', "已报"};
    case 'b': return {'5', '3', "部成部撤"};
    case 'c': return {'0', '3', "已成"};
    case 'd': return {'5', '3', "已撤"};
    case 'f': return {'3', '1', "待撤"};
    case 'm': return {'5', '3', "废单"};
    case 'n': return {'3', '0', "未报"};
    case 'p': return {'1', '3', "部成"};
    case 'q': return {'5', '3', "废单"};
    case 's': return {'3', '0', "未报"};
    default: return {'a', '\0', "未知"};
  }
}

// 93005 splits into 9, 30 and 5 and gives "09:30:05". The remainders keep every part to two
// digits, and a negative number is shown as 00:00:00.
std::string ClockText(long hhmmss) {
  if (hhmmss < 0) hhmmss = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned(hhmmss / 10000 % 100), unsigned(hhmmss / 100 % 100),
                unsigned(hhmmss % 100));
  return buf;
}

CZentrikOrderField OrderFromAnswer(std::string_view line) {
  auto o = Zeroed<CZentrikOrderField>();
  PutText(o.ExchangeCode, D(line, 1));
  PutText(o.ContractCode, D(line, 3));
  PutText(o.StatusText, D(line, 5));
  PutText(o.OrderNo, D(line, 2));
  o.Direction = DirectionChar(D(line, 6));
  o.OffsetFlag = OffsetChar(D(line, 7), D(line, 8));
  o.HedgeFlag = HedgeChar(D(line, 9));
  PutText(o.SysOrderNo, D(line, 14));
  const StatusLetter st = StatusOfLetter(FirstChar(D(line, 4)));
  o.SubmitStatus = st.submitStatus;
  o.OrderStatus = st.orderStatus;
  const int traded = FieldInt(line, 12 + 4);
  // Submit status '1' comes from letter 'f' alone, which says nothing about fills. The traded
  // volume decides: 3 of 10 lots traded gives '1', none traded gives '3'.
  if (o.SubmitStatus == '1') o.OrderStatus = traded > 0 ? '1' : '3';
  o.LimitPrice = FieldDouble(line, 11 + 4);
  // A zero limit price marks the order as price type '1'; any other price gives '2'.
  o.PriceType = o.LimitPrice != 0 ? '2' : '1';
  o.VolumeTotal = FieldInt(line, 10 + 4);
  o.VolumeTraded = traded;
  o.VolumeLeft = o.VolumeTotal - traded;
  PutText(o.InsertTime, ClockText(plat::LeadingInteger<long>(D(line, 15))));
  return o;
}

// A push has no status text of its own here, so the text comes from the letter table and is
// converted to GBK. Exchange, remaining volume and insert time are not filled and stay zero.
CZentrikOrderField OrderFromPush(std::string_view msg) {
  auto o = Zeroed<CZentrikOrderField>();
  PutText(o.ContractCode, F(msg, 3));
  const StatusLetter st = StatusOfLetter(FirstChar(F(msg, 8)));
  PutText(o.StatusText, plat::Utf8ToGbk(st.pushText));
  PutText(o.OrderNo, F(msg, 1));
  o.Direction = DirectionChar(F(msg, 4));
  o.OffsetFlag = OffsetChar(F(msg, 5), {});
  o.HedgeFlag = HedgeChar(F(msg, 6));
  PutText(o.SysOrderNo, F(msg, 2));
  o.SubmitStatus = st.submitStatus;
  o.OrderStatus = st.orderStatus;
  o.PriceType = '2';
  o.LimitPrice = FieldDouble(msg, 13 + 1);
  o.VolumeTotal = FieldInt(msg, 7 + 1);
  o.VolumeTraded = FieldInt(msg, 11 + 1);
  return o;
}

CZentrikTradeField TradeFromAnswer(std::string_view line) {
  auto t = Zeroed<CZentrikTradeField>();
  PutText(t.ContractCode, D(line, 2));
  PutText(t.OrderNo, D(line, 1));
  PutText(t.TradeNo, D(line, 9));
  t.Direction = DirectionChar(D(line, 3));
  PutText(t.SysOrderNo, D(line, 11));
  t.OffsetFlag = OffsetChar(D(line, 4), D(line, 5));
  t.HedgeFlag = HedgeChar(D(line, 6));  // the host reads '1' and '3', as in the order record
  t.TradePrice = FieldDouble(line, 8 + 4);
  t.TradeVolume = FieldInt(line, 7 + 4);
  PutText(t.TradeTime, ClockText(plat::LeadingInteger<long>(D(line, 10))));
  return t;
}

CZentrikTradeField TradeFromPush(std::string_view msg, std::string_view localTime) {
  auto t = Zeroed<CZentrikTradeField>();
  PutText(t.ContractCode, F(msg, 3));
  PutText(t.OrderNo, F(msg, 1));
  PutText(t.TradeNo, F(msg, 12));
  // The fill of a push carries the back end's characters as its order does: mapped the same way.
  t.Direction = DirectionChar(F(msg, 4));
  PutText(t.SysOrderNo, F(msg, 2));
  t.OffsetFlag = OffsetChar(F(msg, 5), {});
  t.HedgeFlag = HedgeChar(F(msg, 6));
  t.TradePrice = FieldDouble(msg, 9 + 1);
  t.TradeVolume = FieldInt(msg, 10 + 1);
  PutText(t.TradeTime, localTime);
  return t;
}

CZentrikPositionField PositionFromAnswer(std::string_view line) {
  auto p = Zeroed<CZentrikPositionField>();
  PutText(p.ContractCode, D(line, 1));
  const char dir = FirstChar(D(line, 2));
  // '0' becomes '2' and '1' becomes '3'. Anything else, an empty field included, becomes '1',
  // which PositionIsHeld rejects.
  p.PosiDirection = dir == '0' ? '2' : dir == '1' ? '3' : '1';
  p.HedgeFlag = HedgeChar(D(line, 3));
  p.PriceMode = 2;
  p.Volume = FieldInt(line, 4 + 4);
  p.OpenAvgPrice = FieldDouble(line, 5 + 4);
  p.ReferencePrice = FieldDouble(line, 8 + 4);
  // Without a reference price the profit sent by the server is dropped and 0 is shown.
  p.PositionProfit = p.ReferencePrice == 0 ? 0 : FieldDouble(line, 7 + 4);
  return p;
}

bool PositionIsHeld(const CZentrikPositionField& p) {
  return p.ContractCode[0] != '\0' && p.PosiDirection != '1' && p.Volume > 0;
}

CZentrikContractField ContractFromAnswer(std::string_view line) {
  auto c = Zeroed<CZentrikContractField>();
  PutText(c.ContractCode, D(line, 2));
  PutText(c.ExchangeCode, D(line, 1));
  PutText(c.ContractText, D(line, 5));
  c.VolumeMultiple = FieldInt(line, 3 + 4);
  c.Attr6 = FieldInt(line, 6 + 4);
  c.PriceTick = FieldDouble(line, 4 + 4);
  c.Valid = 1;
  return c;
}

CZentrikTransferBankField BankFromAnswer(std::string_view line) {
  auto b = Zeroed<CZentrikTransferBankField>();
  PutText(b.BankId, D(line, 1));
  PutText(b.BankName, D(line, 2));
  PutText(b.BankKey2, D(line, 3));
  return b;
}

CZentrikCfmmcField CfmmcFromAnswer(std::string_view line, std::string_view investor) {
  auto c = Zeroed<CZentrikCfmmcField>();
  PutText(c.CompanyId, D(line, 1));
  PutText(c.UserId, investor);
  c.KeyId = FieldInt(line, 2 + 4);
  PutText(c.Password, D(line, 3));
  return c;
}

CZentrikLoginField LoginFromAnswer(std::string_view line, std::string_view investor) {
  auto l = Zeroed<CZentrikLoginField>();
  const bool zero = FirstChar(D(line, 10)) == '0';
  // The two flags move together: a leading '0' in d10 gives '0' and '1', anything else '2' and
  // '0'.
  l.LoginFlag1 = zero ? '0' : '2';
  l.LoginFlag2 = zero ? '1' : '0';
  PutText(l.CustomerFile, ".\\" + std::string(investor) + ".txt");
  return l;
}

}  // namespace kobaltrader
