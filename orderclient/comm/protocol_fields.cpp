/*
 * Turns compact text tables into a lookup from (group, FID) to names, type and decimals. The first
 * call of a getter with a valid pair makes Dict run BuildDictionary, which parses kGroups, lays
 * the names of kDisplayNames over the English ones and then fills the fixed-size texts of the
 * entries. Later calls only index the finished arrays. Groups count from 1 for callers and from 0
 * in the arrays. The dictionary stays unchanged and allocated until the process ends, so returned
 * pointers and views remain valid that long.
 */
#include "orderclient/comm/protocol_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/text.h"

namespace corvord {
namespace {

// Each group's fields as the server's documentation lists them: "FID Name" pairs, then the type
// codes and the decimals of the number fields as FID sets ("type:fids;..."). Parsed once.
struct GroupSource {
  // Adjacent literals join into one string, so each piece that is followed by another ends with a
  // comma and a blank.
  const char* names;
  // Names no type 5: that code comes from the decimals text, so a number field is listed there
  // instead.
  const char* types;
  const char* decimals;   // number fields (type 5): "decimals:fids;..."
};

// FIDs must stay below kMaxFid, because they index the arrays without a check while the tables are
// parsed. The order of the groups fixes their numbers: the first element is group 1.
constexpr GroupSource kGroups[kProtocolGroups] = {
    {"0 LinkID, 1 SenderAcc, 2 ErrorCode, 3 ErrorText, 4 Chain, 5 VaryType, 6 StreamNO, 7 OperateTime, "
     "8 UserNO, 9 ProtocolVersion, 10 UserIndex, 11 UserType, 12 LastLoginDT, 13 Password, 14 Password2, "
     "15 LoginAddr, 16 UserName, 17 UserRemark, 18 UserState, 19 UserIDNumber, 20 UserEmail, 21 UserTel, "
     "22 UserAddr, 23 UserRegDate, 24 UserRole, 25 RemoteRight, 26 LoginCount, 27 TraderCan, 28 CusParamGrp, "
     "29 OperatorGrp, 33 RoleDesc, 34 RolePower, 35 GroupNO, 36 GrpName, 37 GrpDesc, 38 GrpRegDate, 41 Trade, "
     "42 Commodity, 43 CType, 44 TradeNO, 46 FeeMode, 47 FeeK, 48 FeeP, 49 FeePJ, 50 FeeKA, 51 FeePA, "
     "52 FeePJA, 53 MarginMode, 54 MarginParam, 55 FundCalMode, 56 FeeTransMode, 57 FloatTransMode, "
     "58 RiskMode, 59 MarginRatioLine, 60 SeatMarginMode, 61 SeatMarginParam, 62 CasherAcc, 63 CashRemark, "
     "64 CashDateTime, 65 CashDateTime2, 66 CashFlow, 67 CashVirtual, 68 CashVirtualTime, 69 InOutFlag, "
     "70 CashValue, 71 Tin, 72 Tout, 73 FundDate, 74 Fee, 75 Freeze, 76 Margin, 77 LiquidateProfit, "
     "78 FloatProfit, 79 TLiquidateProfit, 80 TFloatProfit, 81 Dayprofit, 82 YBalance, 83 YRightAndBalance, "
     "84 TBalance, 85 TRightAndBalance, 86 YAvailablefund, 87 TAvailablefund, 88 RiskRate, 89 HoldFund, "
     "90 MCashAvailable, 91 MFreeze, 92 MMargin, 93 MRiskRate, 94 MReturn, 96 Premium, 97 InterestRate, "
     "98 SeatFeeKP, 99 SeatFeePJ, 100 MaxLocalNO, 101 CPQRight, 102 B_Bank_TrTime, 103 B_Bank_OperNo, "
     "104 B_Bank_RetCode, 105 B_Bank_Note1, 106 B_Bank_Note2, 107 B_Bank_Note3, 108 B_Bank_Note4, "
     "109 B_Bank_Mac, 110 B_PersonID2, 121 B_AuthenticationCode, 122 B_LoginMode",
     "1:101,122;2:4-5,11,18,25,27,41,43,46,53,55-58,60,67,69;3:2;6:73;7:7,12,23,38,64-65,68;"
     "8:1,3,8-9,13-17,19-22,24,28-29,33-37,42,44,62-63,66,102-110",
     "0:0,6,10,26,100,121;2:70-72,74-87,89-92,94;4:88,93,96-97;6:54,59,61,98-99;8:47-52"},
    {"0 LinkID, 1 SenderAcc, 2 ErrorCode, 3 ErrorText, 4 Chain, 5 VaryType, 6 StreamNO, 8 UserNO, "
     "9 UserIndex, 10 Trade, 11 TradeNO, 12 Member, 13 POS, 14 OrderOperator, 15 OrderCanceler, 16 SysNO, "
     "17 LocalNO, 18 Commodity, 19 CmbType, 20 Commodity2, 21 CommitMode, 22 AssociationID, 23 CommitTime, "
     "24 OrderType, 25 ActionType, 26 ManualFlag, 27 Hedge, 28 Offset, 29 Direct, 30 Price, 31 TriggerMode, "
     "32 TriggerCondition, 33 TriggerPrice, 34 StopLosePrice, 35 StopProfitPrice, 36 MatchCondition, 37 Vol, "
     "38 OrderTime, 39 ValidTime, 40 OrderStatus, 41 OrderAction, 42 MatchWay, 43 MatchLocalNO, "
     "44 MatchSysNO, 45 CTime, 46 MatchNO, 47 CPrice, 48 CVol, 49 UnCVol, 50 Margin, 51 Premium, 52 Fee, "
     "53 Profit, 54 FloatProfit, 55 Dayprofit, 56 OpenPrice, 57 OpenMatchNO, 58 HoldDate, 59 LiquidateDate, "
     "60 WDTime, 61 OrderEcho, 62 AlwQty, 63 Balance, 64 Unbalance, 65 VirtualQty, 66 ReqDate, 67 AlwDate, "
     "68 AlwHisDate, 69 DealQty, 70 DealStatus, 71 StartDate, 72 EndDate, 73 BuyOffsetFlag, 74 BuyPrice, "
     "75 SellOffsetFlag, 76 SellPrice, 77 ReqSeqNum, 78 BidVolume, 79 StayTime, 80 ResponseTime, 81 CType, "
     "82 RequestBy, 83 QueryFrom, 84 CmbMatchNO, 85 LiquidateNO, 86 CmbVol, 87 OrderNO, 88 MinCVol",
     "1:19,24,40;2:4-5,10,21,25-29,31-32,36,41-42,70,73,75,81-83;3:2,69;6:58-59,66-68;"
     "7:23,38-39,45,60,71-72,80;8:1,3,8,11-18,20,22,43-44,46,57,61,77,84-85,87",
     "0:0,6,9,37,48-49,62-65,78-79,86,88;4:30,33-35,47,50-56,74,76"},
    {"0 LinkID, 1 SenderAcc, 2 ErrorCode, 3 ErrorText, 4 Chain, 5 VaryType, 6 StreamNO, 8 UserNO, "
     "9 UserIndex, 10 Trade, 11 MarketName, 12 ExchangeDateTime, 13 MarketStatusId, 14 Goods, 15 GoodsMonth, "
     "16 GoodsName, 17 Unit, 18 FuturesTick, 19 OptionsTick, 20 Commodity, 21 CName, 22 CType, 23 CStatus, "
     "24 StartTrdDate, 25 EndTrdDate, 26 EndDelvDate, 27 TradeRights, 28 Tick, 29 Volatile, "
     "30 SubscibeAction, 31 Commodity2, 32 CmbType, 33 MsgID, 34 MsgType, 35 MsgSenderAcc, 36 MsgSendTime, "
     "37 MsgContent, 38 AskPrice, 39 BidPrice, 40 AskLot, 41 BidLot, 42 VolAskLot, 43 VolBidLot, "
     "44 LastPrice, 45 HighPrice, 46 LowPrice, 47 AveragePrice, 48 BHighPrice, 49 SLowPrice, "
     "50 OpenInterest, 51 TradeLot, 52 LastTradeLot, 53 TurnOver, 54 UpdateTime, 55 LifeHigh, 56 LifeLow, "
     "57 SettlePrice, 58 PreSettle, 59 PreClose, 60 PreOpenInterest, 61 OpenPrice, 62 LimitUp, "
     "63 LimitDown, 64 ClosePrice, 65 ClearPrice, 66 MsgValidTime, 67 ExecPrice, 68 OptionsType, "
     "69 DesCommodity, 70 MsgTitle, 72 IPAddr, 73 Port, 74 Load, 75 LoadMax, 80 SettlementType, "
     "81 SettlementDate, 82 AgreeSettlement, 83 SignTime, 84 SignStamp, 85 DeriveBidPrice, "
     "86 DeriveAskPrice, 87 DeriveBidLot, 88 DeriveAskLot, 89 MergedGoods, 90 AdjustType, 91 AdjustValue, "
     "92 ValueType, 93 AdjustStatus, 94 POS, 95 StockCode, 96 BidPrice2, 97 BidLot2, 98 AskPrice2, "
     "99 AskLot2, 100 BidPrice3, 101 BidLot3, 102 AskPrice3, 103 AskLot3, 104 BidPrice4, 105 BidLot4, "
     "106 AskPrice4, 107 AskLot4, 108 BidPrice5, 109 BidLot5, 110 AskPrice5, 111 AskLot5",
     "2:4-5,10,13,22-23,27,30,32,34,68,80,82,90,92-93;3:2;6:24-26,66,81;7:12,36,54,83;"
     "8:1,3,8,11,14-16,20-21,31,33,35,37,69-70,72,84,89,94-95",
     "0:0,6,9,17,40-43,50-52,60,73-75,87-88,97,99,101,103,105,107,109,111;"
     "4:18-19,28-29,38-39,44-49,53,55-59,61-65,67,85-86,91,96,98,100,102,104,106,108,110"},
};

// The names the package logs show; a FID not named here shows its English name.
struct DisplayName {
  // The mask lets one row serve several groups: 5 is binary 101, groups 1 and 3, and 6 is groups 2
  // and 3.
  int groupMask;   // bit 0 group 1, bit 1 group 2, bit 2 group 3
  int fid;
  const char* name;
};

// A FID listed here also needs a name in kGroups for the same group, since entries without an
// English name get no short texts. Should two rows cover the same group and FID, the later one
// wins.
constexpr DisplayName kDisplayNames[] = {
    {7, 0, "LinkID"},   {1, 1, "发送者帐号"}, {6, 1, "发送者"},   {5, 2, "错误代码"}, {2, 2, "错误号"},
    {7, 3, "错误描述"}, {3, 4, "报文链"},     {4, 4, "报文连"},   {7, 5, "变更类型"}, {1, 6, "数据流"},
    {2, 6, "流序号"},   {4, 6, "流编号"},     {1, 8, "用户帐号"}, {2, 8, "用户编号"}, {4, 8, "资金帐号"},
    {1, 13, "口令"},    {1, 121, "认证码"},   {1, 122, "登录方式"}, {2, 18, "合约"},  {2, 30, "价格"},
    {2, 37, "数量"},    {2, 40, "报单状态"},  {4, 44, "最新价"},  {4, 50, "持仓量"},
};

struct Dictionary {
  // The braces zero every entry, which gives unlisted FIDs type 0 and text length 0.
  std::array<std::array<TProtocolField, kMaxFid>, kProtocolGroups> entries{};
  std::array<std::array<std::string, kMaxFid>, kProtocolGroups> display;   // UTF-8
  std::array<std::array<std::string, kMaxFid>, kProtocolGroups> english;
};

// Stores the text without a terminator: readers must go by length, as a text of 30 bytes fills the
// array. The cut is left to GbkTruncate, since cutting at a plain byte count could split a
// two-byte GBK character.
void SetShortText(ProtocolShortText& out, std::string_view gbk) {
  std::string cut = plat::GbkTruncate(gbk, sizeof(out.text));
  out.length = static_cast<std::uint8_t>(cut.size());
  std::memcpy(out.text, cut.data(), cut.size());
}

// Reads a number and moves s past it, skipping blanks and commas in front: ", 12 UserNO" returns
// 12 and leaves " UserNO". Without a digit it returns 0 and takes only the separators, so the
// tables must have a number wherever one is read.
int ParseInt(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == ',')) s.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  s.remove_prefix(static_cast<std::size_t>(p - s.data()));
  return v;
}

// Calls fn(key, fid) for every FID of a "key:fids;key:fids" text, ranges "a-b" included.
template <class Fn>
void ForEachInSets(std::string_view sets, Fn fn) {
  // "2:4-5,11;3:2" calls fn with (2, 4), (2, 5), (2, 11) and (3, 2), in that order.
  while (!sets.empty()) {
    std::size_t end = sets.find(';');
    std::string_view set = sets.substr(0, end);
    sets = end == std::string_view::npos ? std::string_view{} : sets.substr(end + 1);
    int key = ParseInt(set);
    set.remove_prefix(1);   // ':'
    // Each pass must use up some text for the loop to end, so a set may hold only numbers,
    // separators and ranges after its colon.
    while (!set.empty()) {
      int first = ParseInt(set);
      // A single FID is treated as a range of one, so both forms share the loop below.
      int last = first;
      if (!set.empty() && set.front() == '-') {
        set.remove_prefix(1);
        last = ParseInt(set);
      }
      for (int f = first; f <= last; ++f) fn(key, f);
    }
  }
}

// Works in an order that matters: English names first, as the default for display, then types and
// decimals, then the display names, and the short texts last because they copy the finished names.
Dictionary* BuildDictionary() {
  auto* d = new Dictionary;
  for (int g = 0; g < kProtocolGroups; ++g) {
    std::string_view names = kGroups[g].names;
    while (!names.empty()) {
      int fid = ParseInt(names);
      names.remove_prefix(1);   // ' '
      std::size_t end = names.find(',');
      std::string_view name = names.substr(0, end);
      // The rest starts at the comma, which the next ParseInt skips: after "0 LinkID" it is ", 1
      // SenderAcc" and so on. Without a comma this was the last pair.
      names = end == std::string_view::npos ? std::string_view{} : names.substr(end);
      d->english[g][fid] = std::string(name);
      d->display[g][fid] = std::string(name);
    }
    ForEachInSets(kGroups[g].types, [&](int type, int fid) { d->entries[g][fid].type = static_cast<std::uint8_t>(type); });
    // A set such as "4:88,93" makes both FIDs number fields with four decimals.
    ForEachInSets(kGroups[g].decimals, [&](int decimals, int fid) {
      d->entries[g][fid].type = 5;
      d->entries[g][fid].decimals = static_cast<std::uint8_t>(decimals);
    });
  }
  for (const DisplayName& n : kDisplayNames)
    for (int g = 0; g < kProtocolGroups; ++g)
      if (n.groupMask & (1 << g)) d->display[g][n.fid] = n.name;
  for (int g = 0; g < kProtocolGroups; ++g)
    for (int f = 0; f < kMaxFid; ++f) {
      // The English name decides whether a FID exists; skipping the others keeps their entries all
      // zero.
      if (d->english[g][f].empty()) continue;
      // Converted before it is cut, because the limit of 30 counts GBK bytes, while a Chinese
      // character usually takes three bytes in UTF-8. The English names are plain ASCII and need
      // no conversion.
      SetShortText(d->entries[g][f].displayName, plat::Utf8ToGbk(d->display[g][f]));
      SetShortText(d->entries[g][f].englishName, d->english[g][f]);
    }
  return d;
}

// Built once, never freed: package logs may be written while the process ends.
const Dictionary& Dict() {
  // Initialization of a local static runs once even when several threads arrive together; the
  // others wait until the dictionary is complete. After that it is only read, so lookups need no
  // lock.
  static const Dictionary* d = BuildDictionary();
  return *d;
}

// Must be asked before the arrays are indexed; group 0 would otherwise become index -1.
bool InRange(int group, int fid) { return group >= 1 && group <= kProtocolGroups && fid >= 0 && fid < kMaxFid; }

}  // namespace

// A non-null result does not prove that the FID is known: callers tell an unlisted one by type 0.
const TProtocolField* GetProtocolField(int group, int fid) {
  if (!InRange(group, fid)) return nullptr;
  return &Dict().entries[group - 1][fid];
}

// Gives the full UTF-8 name, not the text cut to 30 bytes that the entry holds. An invalid pair
// and an unlisted FID both give an empty view.
std::string_view ProtocolFieldName(int group, int fid) {
  if (!InRange(group, fid)) return {};
  return Dict().display[group - 1][fid];
}

std::string_view ProtocolFieldEnglishName(int group, int fid) {
  if (!InRange(group, fid)) return {};
  return Dict().english[group - 1][fid];
}

}  // namespace corvord
