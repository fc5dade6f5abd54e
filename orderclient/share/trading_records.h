// The records Corvord keeps its trading data in. TOrderRec (orders, fills, positions, closes) is
// also the 744-byte record of the local .db files: it is written and read field by field at the
// offsets of OrderRecLayout, its texts are short texts of GBK bytes (a length byte and room for
// their width) and its 60-character tag area carries the client's own tags. The other records
// live in memory only and hold UTF-8 texts.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace corvord {

// A length byte and room for N bytes of GBK text; a longer text is cut to N bytes without
// splitting a character.
template <int N>
class ShortText {
 public:
  static constexpr int kWidth = N;
  ShortText() = default;
  ShortText(std::string_view gbk) { assign(gbk); }  // NOLINT: assigned like a text
  ShortText& operator=(std::string_view gbk) {
    assign(gbk);
    return *this;
  }
  void assign(std::string_view gbk) {
    std::size_t n = plat::GbkPrefixLength(gbk, N);
    for (std::size_t i = 0; i < N; ++i) text_[i] = i < n ? gbk[i] : '\0';
    len_ = static_cast<std::uint8_t>(n);
  }
  std::string_view view() const { return {text_, len_}; }
  std::string str() const { return std::string(view()); }
  std::string Utf8() const { return plat::GbkToUtf8(view()); }
  bool empty() const { return len_ == 0; }
  int size() const { return len_; }
  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint8_t len_ = 0;
  char text_[N] = {};
};

// A contract code as an order record holds it. Option codes run longer than the 8 characters
// the .db record gives the contract ("SR701C5400", "IO2606-C-4000"): the record keeps 16, and
// the file keeps the characters past the 8th in bytes of the record no field uses.
inline constexpr int kContractWidth = 16;
inline constexpr int kStoredContractWidth = 8;
class ContractText : public ShortText<kContractWidth> {
 public:
  using ShortText::ShortText;
  using ShortText::operator=;
};
// Keys made of an account (16 characters) and a contract keep both whole.
inline constexpr int kAccountContractWidth = 16 + kContractWidth;
// An order for a longer code could not be kept as sent: refused before it goes out.
bool ContractCodeFits(std::string_view code);
// "合约代码<code>超过16个字符，不能下单"
std::string ContractTooLongText(std::string_view code);

inline constexpr int kOrderRecSize = 744;
inline constexpr int kTagAreaSize = 60;
inline constexpr int kTagSize = 30;

struct TOrderRec {
  ShortText<50> Key;
  std::int32_t UserIndex = 0;   // the order handlers also keep the close type here
  ShortText<16> UserNO;
  ShortText<10> OrderNO;
  ShortText<18> LocalNO;
  ShortText<18> SysNO;
  char Trade = 0;               // exchange code '1'-'5'
  ShortText<10> TradeNO;
  ContractText Commodity;
  char CType = 0;
  char Hedge = 0;
  char Offset = 0;
  char Direct = 0;              // '1' buy, '3' sell
  double Price = 0;
  ShortText<3> OrderStatus;
  char MatchCondition = 0;
  std::int32_t Vol = 0;
  std::uint8_t OrderType = 0;
  ShortText<18> AssociationID;
  char CommitMode = 0;
  char TriggerMode = 0;
  char TriggerCondition = 0;
  double TriggerPrice = 0;
  std::uint8_t CmbType = 0;     // 99 a single contract
  ContractText Commodity2;
  double StopLosePrice = 0;
  double StopProfitPrice = 0;
  ShortText<8> Member;
  ShortText<8> POS;
  ShortText<19> CommitTime;
  ShortText<19> ValidTime;
  ShortText<19> OrderDate;
  ShortText<19> OrderTime;
  ShortText<19> WDTime;
  ShortText<50> OrderEcho;
  ShortText<16> OrderOperator;
  ShortText<16> OrderCanceler;
  double CPrice = 0;
  std::int32_t CVol = 0;
  ShortText<19> CTime;
  char MatchWay = 0;
  char ManualFlag = 0;
  double Fee = 0;
  double Premium = 0;
  ShortText<18> LiquidateNO;
  ShortText<19> LiquidateDate;
  double OpenPrice = 0;
  double Profit = 0;
  double Dayprofit = 0;
  ShortText<19> HoldDate;
  double Margin = 0;
  ShortText<18> CmbMatchNO;
  ShortText<10> StreamNO;
  std::uint8_t AutoCancelled = 0;  // the timed-cancel or re-pricing engine cancelled it
  std::int32_t Locked = 0;         // the user locked the queued order against cancels
  std::int32_t NewFillVol = 0;     // filled since the previous update
  std::int32_t Leg1FillVol = 0;
  std::int32_t Leg2FillVol = 0;
  double Leg1AvgPrice = 0;
  double Leg2AvgPrice = 0;
  std::uint8_t Modifying = 0;      // a price change of the order is under way
  // Tag1 (characters 1-30) and Tag2 (31-60), NUL-filled.
  std::array<char, kTagAreaSize> Tags = {};
};

// Where a field lies in the 744-byte record; bytes of no field are written as zero.
struct OrderRecField {
  const char* name;
  int offset;
  int width;
};
std::span<const OrderRecField> OrderRecLayout();

void WriteOrderRec(const TOrderRec& rec, std::uint8_t (&out)[kOrderRecSize]);
// Every short text's length byte is held to its width: the bytes come from a file.
TOrderRec ReadOrderRec(const std::uint8_t (&in)[kOrderRecSize]);

// Date part of a date-time text: its first 10 characters when longer than 10, itself when 9 or
// 10 long, empty when 8 or shorter. Time part: its last 8 characters when longer than 10,
// otherwise itself.
std::string DatePart(std::string_view text);
std::string TimePart(std::string_view text);
// A non-empty text shorter than 8 characters gets "0"s before it up to 8.
std::string PadZero8(std::string_view text);
// Without the blanks and control characters at either end.
std::string TrimText(std::string_view text);

// ---- client tags in the 60-character tag area (character positions 1-based)

using TagArea = std::span<char, kTagAreaSize>;

// From the last character to the first: once a character of code 32 or more was met, every NUL
// becomes a blank. NULs after the last printable character stay.
void NormalizeTags(TagArea area);
// Numbers the tags show, 0 when the characters are not a number.
int TagNumber(TagArea area, int from, int width);
// "%<width>d" (hex: "%<width>x") of v into the characters, exactly width characters.
void SetTagNumber(TagArea area, int from, int width, std::int64_t v, bool hex = false);
// Exactly width characters of text (NUL-filled when shorter).
void SetTagText(TagArea area, int from, int width, std::string_view text);
// The characters up to the first NUL.
std::string TagText(TagArea area, int from, int width);

void NormalizeClientTags(TOrderRec& rec);
std::string GetClientTag(TOrderRec& rec);
void SetClientTag(TOrderRec& rec, std::string_view text);
std::string GetClientTag2(TOrderRec& rec);
void SetClientTag2(TOrderRec& rec, std::string_view text);
std::string GetTagLinkIDText(TOrderRec& rec);
void SetTagLinkIDText(TOrderRec& rec, std::string_view text);
std::string GetTagPart2(TOrderRec& rec);
std::string GetTagSerialText(TOrderRec& rec);
void SetTagSerialText(TOrderRec& rec, std::string_view text);
std::string GetTagUser(TOrderRec& rec);
void SetTagUser(TOrderRec& rec, std::string_view text);
std::string GetTagAutoNoText(TOrderRec& rec);
void SetTagAutoNoText(TOrderRec& rec, std::string_view text);
void SetTagLinkID(TOrderRec& rec, std::uint32_t linkId);
void SetTagSerial(TOrderRec& rec, int serial);
int GetTagSerial(TOrderRec& rec);
void SetTagAutoNo(TOrderRec& rec, int n);
int GetTagAutoNo(TOrderRec& rec);
void SetTagHitCount(TOrderRec& rec, int n);
int GetTagHitCount(TOrderRec& rec);
void SetTagStyle(TOrderRec& rec, int n);
int GetTagStyle(TOrderRec& rec);
void SetTagFlag1(TOrderRec& rec, int v);
bool GetTagFlag1(TOrderRec& rec);
void SetTagFlag2(TOrderRec& rec, int v);
bool GetTagFlag2(TOrderRec& rec);
// "<characters 9-16 padded to 8>.<characters 1-8>", trimmed.
std::string GetTagOrderID(TOrderRec& rec);
// "<characters 17-24 padded to 8>.<characters 1-8>.<characters 25-32>", trimmed.
std::string GetTagSerialID(TOrderRec& rec);

// The same tags in the tag area of an automatic-spread pair record (its bytes 188-247).
void NormalizePairTags(TagArea area);
std::string GetSpreadLegTag1(TagArea area);
void SetSpreadLegTag1(TagArea area, std::string_view text);
std::string GetSpreadLegTag2(TagArea area);
void SetSpreadLegTag2(TagArea area, std::string_view text);
std::string GetPairTagLinkIDText(TagArea area);
void SetPairTagLinkIDText(TagArea area, std::string_view text);
std::string GetPairTagSerialText(TagArea area);
void SetPairTagSerialText(TagArea area, std::string_view text);
void SetPairTagLinkID(TagArea area, std::uint32_t linkId);
void SetPairTagSerial(TagArea area, int serial);
int GetPairTagSerial(TagArea area);
void SetPairTagFlag(TagArea area, int v);
std::string GetPairOrderID(TagArea area);

// ---- records with managed texts

struct TMoney {
  std::string Key;   // UserNO
  std::int32_t UserIndex = 0;
  std::string UserNO;
  double Tin = 0, Tout = 0, Fee = 0, Freeze = 0, Margin = 0, LiquidateProfit = 0, FloatProfit = 0,
         TLiquidateProfit = 0, TFloatProfit = 0, Dayprofit = 0, YBalance = 0, YRightAndBalance = 0, TBalance = 0,
         TRightAndBalance = 0, YAvailablefund = 0, TAvailablefund = 0, RiskRate = 0, HoldFund = 0,
         MCashAvailable = 0, MFreeze = 0, MMargin = 0, MRiskRate = 0, Premium = 0;
};

struct TCustomer {
  std::string Key;   // UserNO
  std::int32_t UserIndex = 0;
  std::string UserNO;
  char UserType = 0;
  char UserState = 0;
  std::string UserName, UserRemark, UserIDNumber, UserEmail, UserTel, UserAddr, UserRegDate;
  char RemoteRight = 0;
  std::int32_t LoginCount = 0;
  char TraderCan = 0;
  std::string CusParamGrp, UserRole, OperatorGrp;
  // The second password, unscrambled. Kept in memory only; never logged.
  std::string Password2;
  char Spare = '0';
  std::string Commodity, TradeNO;
};

struct TMemberMoney {
  std::string Key;   // exchange code
  char Trade = 0;
  double Tin = 0, Tout = 0, YAvailablefund = 0, TAvailablefund = 0, MFreeze = 0, MMargin = 0, MReturn = 0,
         LiquidateProfit = 0;
};

struct TRent {
  std::string Key;   // UserNO + Commodity + CType
  std::int32_t UserIndex = 0;
  std::string UserNO;
  char Trade = 0;
  std::string Commodity;
  char CType = 0;
  double FeeK = 0, FeePJ = 0, FeeKA = 0, FeePJA = 0;
  char MarginMode = 0;
  double MarginParam = 0, SeatMarginParam = 0;
};

struct TDepositRent {
  std::string Key;   // UserNO + Commodity + Kind
  std::int32_t UserIndex = 0;
  std::string UserNO;
  char Trade = 0;
  std::string Commodity;
  char Kind = 0;     // '1' from the margin-parameter replies and pushes, '2' otherwise
  char MarginMode = 0;
  double MarginParam = 0;
};

struct TCommodity {
  std::string Key;   // Commodity
  char Trade = 0;
  std::string Commodity, CName;
  char CStatus = 0;
  char CType = 0;
  std::string StartTrdDate, EndTrdDate, EndDelvDate;
  std::int32_t Unit = 0;
  double Tick = 0, ExecPrice = 0;
  char OptionsType = 0;
  std::string DesCommodity;
  char FeeMode = 0;
  double FeeK = 0, FeeP = 0, FeePJ = 0, FeeKA = 0, FeePA = 0, FeePJA = 0;
  char MarginMode = 0;
  double MarginParam = 0;
  char SeatMarginMode = 0;
  double SeatMarginParam = 0;
};

struct TCmbCommodity {
  std::string Key;   // Commodity + Commodity2
  char Trade = 0;
  std::string Commodity, Commodity2;
  std::uint8_t CmbType = 0;
  char CStatus = 0;
};

struct TGoodsInfor {
  char Trade = 0;
  std::string Goods, GoodsMonth, GoodsName;
  std::int32_t Unit = 0;
  double FuturesTick = 0, OptionsTick = 0;
  std::string Key;          // Goods
  std::string PriceFormat;  // set from the tick by the commodities handler
};

struct TDot {
  char Trade = 0;
  std::string Commodity;    // trimmed Goods + trimmed GoodsMonth
  std::int32_t Unit = 0;
};

struct TMyMsg {
  std::string Key;   // MsgSendTime + MsgType + MsgID
  std::string MsgID;
  char MsgType = 0;
  std::string MsgSenderAcc, MsgSendTime, MsgTitle, MsgContent, MsgValidTime;
};

struct TCommodityPrice {
  std::string Account;      // FID 8
  std::string Commodity;
  char Trade = 0;
  char Side = 0;            // '1' buy, anything else sell
  char CType = 0;
  double Price = 0;
  std::int32_t Values[4] = {0, 0, 0, 0};   // FIDs 31, 33, 14, 16 as the server sends them
  std::int32_t Volume = 0;                  // FID 16 again: the volume the level shows
};

struct TSelfMatch {
  std::string UserNO;
  char Trade = 0;
  std::string Commodity;
  double CPrice = 0;
  std::int32_t CVol = 0;
  std::string CTime;
  std::string BuyTag1, SellTag1;
};

struct TBalance {
  std::string Key;   // UserNO + Date
  std::string UserNO, Date, Statement;
};

// "<account>^<exchange>^<contract>^<buy-side tag>".
std::string GetSelfMatchKey(const TSelfMatch& m);
// "<contract><side><price with 4 decimals>".
std::string DepthPriceKey(const TCommodityPrice& p);

// Position totals of one account, exchange and contract.
struct TSumHold {
  std::string Key;      // UserNO + Trade + Commodity
  std::string UserNO;
  char Trade = 0;
  std::string Commodity;
  std::string CType;
  std::string TradeNO;
  std::int32_t BuyVol = 0;
  std::int32_t TodayBuyVol = 0;
  double BuyPrice = 0;
  std::int32_t SellVol = 0;
  std::int32_t TodaySellVol = 0;
  double SellPrice = 0;
  std::uint8_t Created = 1;
};

// One line of the returned-message list.
struct TReturnMsgHint {
  std::string Key;    // running number, 8 digits
  std::string Time;   // hh:mm:ss
  std::string Text;
};

// Margin parameters of an order's contract.
struct TCalcParam {
  std::string Commodity;
  double Margin = 0;
};

// One bank account of the customer (a code-67 reply).
struct TBankCustomer {
  std::string Branch, UserNo, BankId, BankAccount, Name, IdNumber, Date, Time, Usable, CustomerName, Key;
};

// One transfer (replies with codes 1, 2, 11, 12 and 66).
struct TBankCash {
  std::string Key, Organiger, TransCode, DeviceId, BankId, BankAccount, UserNo, PersonName, Money, BankSerial,
      SecuSerial, Date, Time, State, BankReturn, Branch;
};

}  // namespace corvord
