/*
 * Copies numbered fields of a received package into the trading records, builds the text keys of
 * those records, and turns finished records into fixed-width log lines. Data goes one way, from
 * the package through a decoder into a record that the caller owns, and the log functions read
 * that record later. Order records keep their text as GBK bytes, which the key limits and log
 * columns count, while the other records take text from FStr and are converted where GBK is
 * needed. In the order decoder the key comes last, because its rule reads fields and a client tag
 * set earlier in the same call.
 */
#include "orderclient/share/package_decoders.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "orderclient/share/byte_scrambler.h"
#include "platform/text.h"

namespace corvord {

namespace {

// Narrowing has no range check here: a number outside 32 bits is not reported.
std::int32_t Int32(const TISO8583Package& p, int fid) { return static_cast<std::int32_t>(p.FInt64(fid)); }
std::uint8_t Byte(const TISO8583Package& p, int fid) { return static_cast<std::uint8_t>(p.FByte(fid)); }
std::string Gbk(const TISO8583Package& p, int fid) { return p.FStrGbk(fid); }

// NUL stands for a field that was not sent. It adds nothing to a key or a log column, where a raw
// zero byte would end up inside the text.
std::string CharText(char c) { return c ? std::string(1, c) : std::string(); }

std::string Cut(std::string s, std::size_t n) { return plat::GbkTruncate(s, n); }

bool In(std::uint16_t v, std::initializer_list<std::uint16_t> set) {
  for (std::uint16_t x : set)
    if (x == v) return true;
  return false;
}

// The whole trimmed text must be one number, otherwise the result is 0: "12" gives 12, while
// "12a", "+12", an empty text and a value too big for 32 bits all give 0. A caller cannot tell a
// sent 0 from a rejected text.
std::int32_t TextInt(const TISO8583Package& p, int fid) {
  std::string t = TrimText(p.FStr(fid));
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size() ? v : 0;
}

// Same all-or-nothing rule as TextInt. The parser takes a point as the decimal sign whatever the
// locale, so "3520.5" reads the same on every machine, and "3520,5" gives 0.
double TextFloat(const TISO8583Package& p, int fid) {
  std::string t = TrimText(p.FStr(fid));
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && end == t.data() + t.size() ? v : 0;
}

// The position key without its exchange-dependent tail.
std::string PositionKey(const TOrderRec& r) {
  // The widths are upper limits and nothing is padded, so a short account moves the later parts
  // forward: account "1001", contract "cu2406", direction '0' and hedge '1' give "1001cu240601" if
  // the first limit leaves room for ten bytes. When account and contract are too long together,
  // the end of the contract is lost first, and the direction and hedge still follow.
  std::string k = Cut(r.UserNO.str() + r.Commodity.str(), kAccountContractWidth);
  k = Cut(k + CharText(r.Direct), kAccountContractWidth + 1);
  return Cut(k + CharText(r.Hedge), kAccountContractWidth + 2);
}

}  // namespace

// Reads only fields already in the record, so they must be filled first. The protocol picks what
// makes a record unique, and two records with equal keys cannot be told apart by key.
bool BuildOrderKey(std::uint16_t protocol, TOrderRec& r) {
  std::string key;
  if (In(protocol, {0x1011, 0x1016, 0x3001, 0x3002, 0x3003, 0x3004, 0x3005, 0x3006, 0x3008, 0x3009, 0x3010, 0x3019,
                    0x3029, 0x9001, 0x9002, 0x9003, 0x9004, 0x9005, 0x9006, 0x9008, 0x9009, 0x9010, 0x9011, 0x9019,
                    0x9029})) {
    // The order number alone identifies the record, so later packages about the same order give
    // the same key.
    key = r.OrderNO.str();
  } else if (In(protocol, {0x1020, 0x9020})) {
    // The limit of 20 covers only time and exchange; tag and direction are added whole. Time
    // "09:30:15", exchange '3', tag "00001234" and direction '0' give "09:30:153000012340".
    key = Cut(r.CTime.str() + CharText(r.Trade), 20) + GetClientTag(r) + CharText(r.Direct);
  } else if (In(protocol, {0x1023, 0x9023})) {
    // An echo text, when present, replaces the composed key completely.
    if (!r.OrderEcho.empty()) {
      key = r.OrderEcho.str();
    } else {
      key = PositionKey(r);
      // On exchanges '3' and '4' the fill time is part of the key, so positions equal in account,
      // contract, direction and hedge but different in time stay separate. On the others they
      // share one key. The limit leaves 2 bytes for direction and hedge and 19 for the time.
      if (r.Trade == '3' || r.Trade == '4') key = Cut(key + r.CTime.str(), kAccountContractWidth + 2 + 19);
    }
  } else if (In(protocol, {0x1024, 0x9024})) {
    // The match number, up to 18 bytes, separates combinations that agree in account, contract,
    // direction and hedge. As above, an echo text takes precedence.
    key = r.OrderEcho.empty() ? Cut(PositionKey(r) + r.CmbMatchNO.str(), kAccountContractWidth + 2 + 18) : r.OrderEcho.str();
  } else if (In(protocol, {0x1025, 0x9025})) {
    // Time and account share the first 35 bytes and the close number may fill up to 53. Time
    // "10:15:30", account "1001" and number "00000042" give "10:15:30100100000042".
    key = Cut(Cut(r.OrderTime.str() + r.UserNO.str(), 35) + r.LiquidateNO.str(), 53);
  } else {
    return false;
  }
  r.Key = key;   // cut to 50
  return true;
}

// Field numbers are specific to this record: field 10 is the exchange here but the user index in
// DecodeMoney, so numbers must not be carried from one decoder to another.
void DecodeOrderRec(const TISO8583Package& p, TOrderRec& r) {
  r.UserNO = Gbk(p, 8);
  r.LocalNO = Gbk(p, 17);
  r.OrderNO = Gbk(p, 87);
  r.SysNO = Gbk(p, 16);
  r.Trade = p.FChar(10);
  r.TradeNO = Gbk(p, 11);
  r.Commodity = Gbk(p, 18);
  r.CType = p.FChar(81);
  r.Hedge = p.FChar(27);
  r.Offset = p.FChar(28);
  r.Direct = p.FChar(29);
  r.Price = p.FFloat(30);
  r.OrderStatus = Gbk(p, 40);
  r.MatchCondition = p.FChar(36);
  r.Vol = Int32(p, 37);
  r.OrderType = Byte(p, 24);
  r.AssociationID = Gbk(p, 22);
  r.CommitMode = p.FChar(21);
  r.TriggerMode = p.FChar(31);
  r.TriggerCondition = p.FChar(32);
  r.TriggerPrice = p.FFloat(33);
  r.CmbType = Byte(p, 19);
  r.Commodity2 = Gbk(p, 20);
  r.StopLosePrice = p.FFloat(34);
  r.StopProfitPrice = p.FFloat(35);
  r.Member = Gbk(p, 12);
  r.POS = Gbk(p, 13);
  r.CommitTime = Gbk(p, 23);
  r.ValidTime = DatePart(Gbk(p, 39));
  // Field 38 holds date and time together and is read twice, once for each half. The time half
  // goes into the key of a close.
  r.OrderDate = DatePart(Gbk(p, 38));
  r.OrderTime = TimePart(Gbk(p, 38));
  r.OrderEcho = Gbk(p, 61);
  r.OrderOperator = Gbk(p, 14);
  r.OrderCanceler = Gbk(p, 15);
  r.WDTime = Gbk(p, 60);
  r.UserIndex = Int32(p, 9);
  r.CPrice = p.FFloat(47);
  r.CVol = Int32(p, 48);
  r.CTime = TimePart(Gbk(p, 45));
  r.MatchWay = p.FChar(42);
  r.ManualFlag = p.FChar(26);
  r.Fee = p.FFloat(52);
  r.Premium = p.FFloat(51);
  // Stored in the form PadZero8 returns, and BuildOrderKey uses that stored form. Changing the
  // padding here changes the keys of closes; the same holds for CmbMatchNO and combinations.
  r.LiquidateNO = PadZero8(Gbk(p, 85));
  r.LiquidateDate = Gbk(p, 59);
  r.OpenPrice = p.FFloat(56);
  r.Profit = p.FFloat(53);
  r.Dayprofit = p.FFloat(55);
  r.CmbMatchNO = PadZero8(Gbk(p, 84));
  r.HoldDate = Gbk(p, 58);
  r.Margin = p.FFloat(50);
  r.StreamNO = Gbk(p, 6);

  // These values do not come from the package. Decoding into a record already in use wipes them,
  // so a caller that needs them must save them before the call.
  r.AutoCancelled = 0;
  r.Locked = 0;
  r.Leg1FillVol = 0;
  r.Leg2FillVol = 0;
  r.Leg1AvgPrice = 0;
  r.Leg2AvgPrice = 0;
  r.Modifying = 0;

  // The tags must be set before the key is built, since the rule for 0x1020 and 0x9020 reads the
  // client tag back from the record.
  SetClientTag2(r, Gbk(p, 57));
  SetClientTag(r, PadZero8(Gbk(p, 46)));
  BuildOrderKey(p.protocol, r);
}

void DecodeMoney(const TISO8583Package& p, TMoney& r) {
  r.UserIndex = Int32(p, 10);
  r.UserNO = p.FStr(8);
  r.Key = r.UserNO;
  // This list and kFids are parallel: entry i takes field kFids[i]. The numbers have gaps, so Fee
  // at index 2 comes from 74, not 73, and Premium at index 22 from 96. Inserting a value in one
  // list without the other shifts all the amounts after it.
  double* const values[] = {&r.Tin, &r.Tout, &r.Fee, &r.Freeze, &r.Margin, &r.LiquidateProfit, &r.FloatProfit,
                            &r.TLiquidateProfit, &r.TFloatProfit, &r.Dayprofit, &r.YBalance, &r.YRightAndBalance,
                            &r.TBalance, &r.TRightAndBalance, &r.YAvailablefund, &r.TAvailablefund, &r.RiskRate,
                            &r.HoldFund, &r.MCashAvailable, &r.MFreeze, &r.MMargin, &r.MRiskRate, &r.Premium};
  constexpr int kFids[] = {71, 72, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 96};
  // Checks the length of kFids only. The loop also runs by kFids, so the pointer list must have as
  // many entries.
  static_assert(std::size(kFids) == 23);
  for (std::size_t i = 0; i < std::size(kFids); ++i) *values[i] = p.FFloat(kFids[i]);
}

void DecodeCustomer(const TISO8583Package& p, TCustomer& r) {
  r.UserIndex = static_cast<std::int32_t>(p.FInt64(10));
  r.UserNO = p.FStr(8);
  r.Key = r.UserNO;
  r.UserType = p.FChar(11);
  r.UserState = p.FChar(18);
  r.UserName = p.FStr(16);
  r.UserRemark = p.FStr(17);
  r.UserIDNumber = p.FStr(19);
  r.UserEmail = p.FStr(20);
  r.UserTel = p.FStr(21);
  r.UserAddr = p.FStr(22);
  r.UserRegDate = p.FStr(23);
  r.RemoteRight = p.FChar(25);
  r.LoginCount = Int32(p, 26);
  r.TraderCan = p.FChar(27);
  r.CusParamGrp = p.FStr(28);
  r.UserRole = p.FStr(24);
  r.OperatorGrp = p.FStr(29);
  // One byte per hexadecimal pair: unscrambling past them would leave keystream after the text.
  std::string scrambled = Gbk(p, 14);
  std::uint8_t buffer[kHexFieldSize];
  // Two hex digits make one byte, so 32 characters ask for 16 bytes and an odd last digit is not
  // counted. The upper bound keeps the count within the buffer.
  DecodeHexField(scrambled, buffer, static_cast<int>(std::min<std::size_t>(scrambled.size() / 2, kHexFieldSize)));
  std::string_view plain(reinterpret_cast<const char*>(buffer), kHexFieldSize);
  // The text ends at the first NUL; without one, find gives npos and the whole buffer is taken.
  plain = plain.substr(0, plain.find('\0'));
  // The limit of 19 counts GBK bytes, so the cut comes before the conversion. A Chinese character
  // usually grows from two bytes to three in UTF-8, and cutting afterwards would keep fewer
  // characters.
  r.Password2 = TrimText(plat::GbkToUtf8(plat::GbkTruncate(plain, 19)));
  r.Spare = '0';
  r.Commodity = p.FStr(42);
  r.TradeNO = p.FStr(44);
}

void DecodeMemberMoney(const TISO8583Package& p, TMemberMoney& r) {
  r.Trade = p.FChar(41);
  // One record per exchange: the key has no account in it. The amounts whose names also occur in
  // TMoney come from the same field numbers as there.
  r.Key = CharText(r.Trade);
  r.Tin = p.FFloat(71);
  r.Tout = p.FFloat(72);
  r.YAvailablefund = p.FFloat(86);
  r.TAvailablefund = p.FFloat(87);
  r.MFreeze = p.FFloat(91);
  r.MMargin = p.FFloat(92);
  r.MReturn = p.FFloat(94);
  r.LiquidateProfit = p.FFloat(77);
}

void DecodeRent(const TISO8583Package& p, TRent& r) {
  r.UserIndex = Int32(p, 10);
  // For these two protocols in group 1 the account field is not read and "0" is stored. The key
  // then starts with "0", as in "0cu1" for commodity "cu" and type '1', which keeps these rates
  // apart from those of a named account.
  r.UserNO = p.group == 1 && (p.protocol == 0x1029 || p.protocol == 0x3028) ? "0" : p.FStr(8);
  r.Trade = p.FChar(41);
  r.Commodity = p.FStr(42);
  r.CType = p.FChar(43);
  r.FeeK = p.FFloat(47);
  r.FeePJ = p.FFloat(49);
  r.FeeKA = p.FFloat(50);
  r.FeePJA = p.FFloat(52);
  r.MarginMode = p.FChar(53);
  r.MarginParam = p.FFloat(54);
  r.SeatMarginParam = p.FFloat(61);
  r.Key = r.UserNO + r.Commodity + CharText(r.CType);
}

void DecodeDepositRent(const TISO8583Package& p, TDepositRent& r) {
  r.UserIndex = Int32(p, 10);
  r.UserNO = p.FStr(8);
  r.Trade = p.FChar(41);
  r.Commodity = p.FStr(42);
  // Kind is part of the key, so the two kinds can exist side by side for the same account and
  // commodity.
  r.Kind = p.group == 1 && (p.protocol == 0x1068 || p.protocol == 0x9068) ? '1' : '2';
  r.MarginMode = p.FChar(53);
  r.MarginParam = p.FFloat(54);
  r.Key = r.UserNO + r.Commodity + r.Kind;
}

void DecodeCommodity(const TISO8583Package& p, TCommodity& r) {
  r.Trade = p.FChar(10);
  r.Commodity = p.FStr(20);
  // The exchange is stored but left out of the key, so the same code on two exchanges gives the
  // same key.
  r.Key = r.Commodity;
  r.CName = p.FStr(21);
  r.CStatus = p.FChar(23);
  r.CType = p.FChar(22);
  r.StartTrdDate = p.FStr(24);
  r.EndTrdDate = p.FStr(25);
  r.EndDelvDate = p.FStr(26);
  r.Unit = Int32(p, 17);
  r.Tick = p.FFloat(28);
  r.ExecPrice = p.FFloat(67);
  r.OptionsType = p.FChar(68);
  r.DesCommodity = p.FStr(69);
  r.FeeMode = p.FChar(46);
  r.FeeK = p.FFloat(47);
  r.FeeP = p.FFloat(48);
  r.FeePJ = p.FFloat(49);
  r.FeeKA = p.FFloat(50);
  r.FeePA = p.FFloat(51);
  r.FeePJA = p.FFloat(52);
  r.MarginMode = p.FChar(53);
  r.MarginParam = p.FFloat(54);
  r.SeatMarginMode = p.FChar(60);
  r.SeatMarginParam = p.FFloat(61);
}

void DecodeCmbCommodity(const TISO8583Package& p, TCmbCommodity& r) {
  r.Trade = p.FChar(10);
  r.Commodity = p.FStr(20);
  r.Commodity2 = p.FStr(31);
  // The order of the legs counts: the same two contracts swapped give another key.
  r.Key = r.Commodity + r.Commodity2;
  r.CmbType = Byte(p, 32);
  r.CStatus = p.FChar(23);
}

void DecodeGoodsInfor(const TISO8583Package& p, TGoodsInfor& r) {
  r.Trade = p.FChar(10);
  r.Goods = p.FStr(14);
  r.GoodsMonth = p.FStr(15);
  r.GoodsName = p.FStr(16);
  r.Unit = Int32(p, 17);
  r.FuturesTick = p.FFloat(18);
  r.OptionsTick = p.FFloat(19);
  // The month is not in the key, so records of one product with different months share it.
  r.Key = r.Goods;
}

void DecodeDot(const TISO8583Package& p, TDot& r) {
  r.Trade = p.FChar(10);
  // Each part is trimmed before joining, so "cu " and "2406" give "cu2406" without a gap. No key
  // is set in this record.
  r.Commodity = TrimText(p.FStr(14)) + TrimText(p.FStr(15));
  r.Unit = Int32(p, 17);
}

void DecodeTrade(const TISO8583Package& p, TTrade& r) {
  r.Trade = p.FChar(10);
  r.Key = CharText(r.Trade);
  r.MarketName = p.FStr(11);
  r.MarketStatusId = p.FChar(13);
  std::string when = p.FStr(12);
  r.Date = DatePart(when);
  r.Time = TimePart(when);
}

void DecodeMyMsg(const TISO8583Package& p, TMyMsg& r) {
  r.MsgID = p.FStr(33);
  r.MsgType = p.FChar(34);
  r.MsgSenderAcc = p.FStr(35);
  r.MsgSendTime = p.FStr(36);
  r.MsgTitle = p.FStr(70);
  r.MsgContent = p.FStr(37);
  r.MsgValidTime = p.FStr(66);
  // The send time leads, so keys compared as text go by time first; type and number separate
  // messages sent at the same moment.
  r.Key = r.MsgSendTime + CharText(r.MsgType) + r.MsgID;
}

void DecodeCommodityPrice(const TISO8583Package& p, TCommodityPrice& r) {
  r.Account = p.FStr(8);
  r.Commodity = p.FStr(20);
  r.Trade = p.FChar(10);
  r.Side = p.FChar(13);
  r.CType = p.FChar(22);
  // Price and values arrive as text and are parsed strictly, so an unreadable one becomes 0
  // without affecting the others.
  r.Price = TextFloat(p, 21);
  r.Values[0] = TextInt(p, 31);
  r.Values[1] = TextInt(p, 33);
  r.Values[2] = TextInt(p, 14);
  r.Values[3] = TextInt(p, 16);
  // A copy of the last value, from field 16, so the two agree after decoding.
  r.Volume = r.Values[3];
}

// ---- log lines

namespace {

// Builds a line of GBK columns; widths count bytes, as the log's columns do.
class Line {
 public:
  explicit Line(const plat::DateTime& t) {
    char buf[32];
    // The time takes 12 characters, as in "09:05:03:007", and the width of 13 leaves one space
    // before the next column.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", t.hour, t.minute, t.second, t.millisecond);
    S(buf, 13);
  }
  // Pads but never cuts. With width 9, "12345678" gets one space, while a text of 9 bytes or more
  // touches the next column and a longer one pushes the rest of the line right. Width 0 adds no
  // padding.
  Line& S(std::string_view gbk, int width = 0) {
    out_ += gbk;
    if (static_cast<int>(gbk.size()) < width) out_.append(static_cast<std::size_t>(width) - gbk.size(), ' ');
    return *this;
  }
  template <int N>
  Line& S(const ShortText<N>& t, int width) { return S(t.view(), width); }
  Line& C(char c, int width) { return S(CharText(c), width); }
  Line& D(long long v, int width) { return S(std::to_string(v), width); }
  // Two decimals, so 3520.5 in width 10 becomes "3520.50" and three spaces. snprintf stops at the
  // buffer size, so a huge value is shortened and cannot overrun it.
  Line& F(double v, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return S(buf, width);
  }
  // Conversion waits until the line is complete, because the padding was counted in GBK bytes and
  // UTF-8 lengths differ.
  std::string Utf8() const { return plat::GbkToUtf8(out_); }

 private:
  std::string out_;
};

template <class Build>
std::string Guarded(Build&& build) {
  // Catches everything, including a failed allocation, so a log line that cannot be built does not
  // interrupt the caller's work.
  try {
    return build();
  } catch (...) {
    return "Error";
  }
}

}  // namespace

std::string FormatOrderLogLine(const TOrderRec& r, const plat::DateTime& now) {
  return Guarded([&] {
    Line l(now);
    l.S(r.OrderNO, 9).S(r.StreamNO, 11).S(r.LocalNO, 18).S(r.SysNO, 18).S(r.OrderDate, 11).S(r.OrderTime, 10);
    l.S(r.Commodity, 10).S(r.OrderStatus, 5).C(r.Direct, 5).C(r.Offset, 5).S(r.UserNO, 10).F(r.Price, 10);
    l.D(r.Vol, 6).D(r.CVol, 6).S(r.Commodity2, 10).C(r.TriggerMode, 9).C(r.TriggerCondition, 5);
    l.F(r.TriggerPrice, 10).F(r.StopLosePrice, 10).F(r.StopProfitPrice, 10).C(r.MatchCondition, 9);
    l.D(r.CmbType, 9).D(r.OrderType, 9).C(r.CommitMode, 9).S(r.CommitTime, 9).S(r.ValidTime, 11);
    // The echo text comes last with width 0, so its length disturbs no other column.
    l.S(r.WDTime, 9).S(r.OrderOperator, 9).S(r.OrderCanceler, 9).S(r.POS, 9).S(r.Member, 9).S(r.OrderEcho, 0);
    return l.Utf8();
  });
}

std::string FormatMatchLogLine(const TOrderRec& r, const plat::DateTime& now) {
  return Guarded([&] {
    Line l(now);
    // The tag area is a fixed-size array that need not contain a NUL, so the view is bounded by
    // kTagSize first and then ended at the first NUL, if there is one.
    std::string_view tags(r.Tags.data(), kTagSize);
    l.S(r.StreamNO, 11).S(tags.substr(0, tags.find('\0')), 18).S(r.LocalNO, 18).S(r.SysNO, 18).S(r.UserNO, 9);
    l.S(r.Commodity, 10).C(r.Direct, 5).C(r.Offset, 5).D(r.CVol, 6).F(r.CPrice, 10).C(r.Hedge, 5).S(r.CTime, 11);
    l.C(r.ManualFlag, 9).F(r.Fee, 10).S(r.Member, 9).C(r.Trade, 9).S(r.POS, 10).D(r.CmbType, 10).S(r.Key, 0);
    return l.Utf8();
  });
}

std::string FormatHoldLogLine(const TOrderRec& r, const plat::DateTime& now) {
  return Guarded([&] {
    Line l(now);
    std::string_view tags(r.Tags.data(), kTagSize);
    l.S(r.UserNO, 9).S(tags.substr(0, tags.find('\0')), 18).S(r.CmbMatchNO, 18).S(r.Commodity, 10).C(r.Direct, 5);
    l.F(r.CPrice, 10).D(r.CVol, 6).C(r.Hedge, 5).S(r.HoldDate, 11).S(r.CTime, 11).D(r.CmbType, 9).C(r.CType, 9);
    // The key closes the line, which lets a reader match a logged position to the record it was
    // stored under.
    l.S(r.TradeNO, 9).C(r.Trade, 9).S(r.LocalNO, 18).S(r.SysNO, 18).S(r.Key, 0);
    return l.Utf8();
  });
}

std::string FormatMoneyLogLine(const TMoney& r, const plat::DateTime& now) {
  return Guarded([&] {
    Line l(now);
    // The account is UTF-8 in this record, unlike in TOrderRec, and must become GBK before Line
    // measures and later converts it.
    l.S(plat::Utf8ToGbk(r.UserNO), 9);
    // Only the first 13 amounts are logged, in the order DecodeMoney fills them, each 13 bytes
    // wide.
    for (double v : {r.Tin, r.Tout, r.Fee, r.Freeze, r.Margin, r.LiquidateProfit, r.FloatProfit, r.TLiquidateProfit,
                     r.TFloatProfit, r.Dayprofit, r.YBalance, r.YRightAndBalance, r.TBalance})
      l.F(v, 13);
    return l.Utf8();
  });
}

}  // namespace corvord
