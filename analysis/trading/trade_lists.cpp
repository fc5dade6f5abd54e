/*
 * Turns the trading library's raw order, fill and position records into status texts, an activity
 * test and lighter rows, and puts the trading tables in order. The comparisons build on each
 * other: Digits trims a fixed-size number field, CompareTradeNumbers compares two of them, and
 * CompareOrders and CompareTrades rely on that before SortBy sorts a table in place. The contract
 * short-cuts travel to Consign.ini and back through a save and load pair that must agree on key
 * numbering. PurgeTradeLogs works on file names alone. No state is kept between calls; tables and
 * buffers belong to the caller.
 */
#include "analysis/trading/trade_lists.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "analysis/core/market_registry.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_adapter.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/profile.h"

namespace zenterm {

namespace {

// The order status picks the group and the submit status refines it: status '3' with submit '5'
// gives the refused-cancel text, while an unlisted submit falls back to the group's plain text.
// The traded volume matters only for status '5', where it tells a partly filled cancelled order
// from an unfilled one.
const char* StatusText(char status, char submit, int traded) {
  switch (status) {
    case '1':
      switch (submit) {
        case '1': return "部分成交，申请撤单";
        case '2': return "部分成交，申请修改";
        case '5': return "部分成交，拒绝撤单";
        case '6': return "部分成交，拒绝修改";
        default: return "部分成交";
      }
    case '2': return "部分成交 (NQ)";
    case '3':
      switch (submit) {
        case '0': return "正在申报";
        case '1': return "未成交，申请撤单";
        case '2': return "未成交，申请修改";
        case '3': return "已申报，未成交";
        case '5': return "未成交，拒绝撤单";
        case '6': return "未成交，拒绝修改";
        default: return "未成交 (Q)";
      }
    case '4': return submit == '4' ? "拒绝申报" : "未成交 (NQ)";
    case '0': return "已成交";
    case '5': return traded > 0 ? "部分成交，已撤单" : "未成交，已撤单";
    case 'a': return "正在申报";
    case 'p': return "等待申报";
    default: return "未知";
  }
}

// strnlen stops at size, so a field that fills its whole array without a NUL is still read within
// bounds.
std::string_view Field(const char* text, std::size_t size) { return {text, strnlen(text, size)}; }

// Bytes that are not capitals come back unsigned, so those above 127 sort after ASCII even where
// char is signed.
int LowerByte(char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : static_cast<unsigned char>(c); }

// The sort is stable: rows that compare equal keep the order they already had in the table.
template <typename T>
void SortBy(EArray<T>& table, int (*compare)(const T&, const T&)) {
  T* data = table.GetData();
  std::stable_sort(data, data + table.GetCount(), [compare](const T& a, const T& b) { return compare(a, b) < 0; });
}

}  // namespace

char* GetOrderStatusText(const CZentrikOrderField& order, char* out) {
  const char* text = StatusText(order.OrderStatus, order.SubmitStatus, order.VolumeTraded);
  // The longest texts are nine characters of three UTF-8 bytes each, 27 in all, which leaves
  // exactly the last of the 28 bytes for the NUL. out must have room for the full size, because
  // strncpy also zero-fills the rest.
  std::strncpy(out, text, kOrderStatusTextSize - 1);
  out[kOrderStatusTextSize - 1] = 0;
  return out;
}

// An order in status '1' or '3' stops counting as active as soon as its submit status is '1', the
// cancel request, before the cancel is confirmed. Unknown statuses count as active.
bool IsOrderActive(const CZentrikOrderField& order) {
  switch (order.OrderStatus) {
    case '1':
    case '3': return order.SubmitStatus != '1';
    case '2': return true;
    case '4': return order.SubmitStatus != '4';
    case '0':
    case '5': return false;
    default: return true;
  }
}

bool NeedCloseToday(const TradeAdapterTable& library, const char* exchange) {
  const auto fn = library.ProcessCloseToday;
  return fn && fn(exchange) != 0;
}

namespace {
// Returns a view into text, not a copy: "  00120" gives "120". A field of only blanks and zeros
// gives an empty view, so such fields compare equal to each other.
std::string_view Digits(const char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size && (text[i] == ' ' || text[i] == '0')) ++i;
  std::size_t end = i;
  while (end < size && text[end] >= '0' && text[end] <= '9') ++end;
  return {text + i, end - i};
}
}  // namespace

int CompareTradeNumbers(const char* a, std::size_t aSize, const char* b, std::size_t bSize) {
  const std::string_view x = Digits(a, aSize), y = Digits(b, bSize);
  // Without leading zeros the longer number is the larger, so "99" sorts before "100" although '9'
  // is above '1'. Bytes are compared only at equal length, and since nothing is converted to an
  // integer, long numbers cannot overflow.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareContracts(const CContractInfo& a, const CContractInfo& b) {
  if (a.stock.market != b.stock.market) return a.stock.market - b.stock.market;
  if (a.stock.group != b.stock.group) return a.stock.group - b.stock.group;
  return int(a.stock.index) - int(b.stock.index);
}

int CompareOrders(const CZentrikOrderField& a, const CZentrikOrderField& b) {
  return CompareTradeNumbers(a.OrderNo, sizeof a.OrderNo, b.OrderNo, sizeof b.OrderNo);
}

int CompareTrades(const Trade_Lite& a, const Trade_Lite& b) {
  // The time is compared as raw bytes over the whole array, which follows the clock only while
  // times are written at a fixed width. Fills with the same time are ordered by their trade
  // number.
  const int byTime = std::memcmp(a.TradeTime, b.TradeTime, sizeof a.TradeTime);
  if (byTime != 0) return byTime;
  return CompareTradeNumbers(a.TradeNo, sizeof a.TradeNo, b.TradeNo, sizeof b.TradeNo);
}

int ComparePositions(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b) {
  for (std::size_t i = 0; i < sizeof a.ContractCode; ++i) {
    const int d = LowerByte(a.ContractCode[i]) - LowerByte(b.ContractCode[i]);
    if (d != 0) return d;
    // Both bytes are equal here, so a zero in one means both codes have ended; whatever follows
    // the NUL must not affect the order.
    if (a.ContractCode[i] == 0) break;
  }
  if (a.PosiDirection != b.PosiDirection) return a.PosiDirection - b.PosiDirection;
  return int(a.DateKind) - int(b.DateKind);
}

std::string StripSpaces(const char* text) {
  std::string stripped;
  for (; *text; ++text)
    if (*text != ' ') stripped += *text;
  return stripped;
}

void LoadShortContractNames(EArray<ShortContractName>& list, const std::string& consignIni) {
  list.RemoveAll();
  for (int i = 1;; ++i) {
    const std::string value = plat::IniGetString(consignIni, "ShortCut", "sc" + std::to_string(i), "").substr(0, 31);
    // The first missing or empty key ends the list, so keys after a gap are not read. A value
    // without a comma or without a contract is merely skipped.
    if (value.empty()) break;
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos || comma + 1 == value.size()) continue;
    ShortContractName e{};
    // Seven characters at most leave the last byte of an 8-byte field as the NUL that e{} put
    // there. "m1,SR501" has its comma at 2 and yields "m1" and "SR501".
    const std::string shortCode = value.substr(0, std::min<std::size_t>(comma, 7));
    const std::string contract = value.substr(comma + 1, 7);
    std::memcpy(e.ShortCode, shortCode.data(), shortCode.size());
    std::memcpy(e.ContractCode, contract.data(), contract.size());
    if (list.Add(e) < 0) {
      plat::MessageBox(0, "内存不足，部分快捷键设置未能读入。  ", "错误", plat::MB_TOPMOST | plat::MB_ICONWARNING);
      return;
    }
  }
}

void SaveShortContractNames(const EArray<ShortContractName>& list, const std::string& consignIni) {
  // The section goes first, as a shorter list would otherwise leave old higher keys behind for the
  // next load to pick up. Numbering from 1 without gaps is what LoadShortContractNames needs to
  // reach the last entry.
  plat::IniDeleteSection(consignIni, "ShortCut");
  for (int i = 0; i < list.GetCount(); ++i) {
    const ShortContractName& e = list.GetData()[i];
    plat::IniWriteString(consignIni, "ShortCut", "sc" + std::to_string(i + 1),
                         std::string(Field(e.ShortCode, 8)) + "," + std::string(Field(e.ContractCode, 8)));
  }
}

void SortOrders(EArray<CZentrikOrderField>& orders) { SortBy(orders, &CompareOrders); }
void SortTrades(EArray<Trade_Lite>& trades) { SortBy(trades, &CompareTrades); }
void SortPositions(EArray<InvestorPosition_Lite>& positions) { SortBy(positions, &ComparePositions); }

void PurgeTradeLogs(const std::string& accountDir, std::uint32_t date) {
  static constexpr const char* kOldLayout[] = {"tradeodr.txt", "tradeodr.dat", "tradere0.txt", "tradere0.dat",
                                               "tradere1.txt", "tradere1.dat", "tradere2.txt", "tradere2.dat",
                                               "traderec.txt", "traderec.dat"};
  for (const char* name : kOldLayout) plat::RemoveFile(accountDir + name);
  const std::string logDir = accountDir + "tradelog/";
  using namespace std::chrono;
  for (const plat::DirEntry& e : plat::ListDir(logDir, "*trade*.*")) {
    if (e.isDir) continue;
    // The capitals serve only the search for "TRADE"; deletion uses e.name as the directory gave
    // it.
    std::string upper = e.name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const std::size_t at = upper.find("TRADE");
    if (at == std::string::npos || at == 0) continue;
    std::uint32_t fileDate = 0;
    for (std::size_t i = 0; i < at && upper[i] >= '0' && upper[i] <= '9'; ++i)
      fileDate = fileDate * 10 + std::uint32_t(upper[i] - '0');
    const year_month_day ymd{year(int(fileDate / 10000)), month(fileDate / 100 % 100), day(fileDate % 100)};
    if (!ymd.ok()) continue;   // a name that is no date is not a log of ours to age out
    // Going through sys_days carries the 30 days over month and year ends: 20240115 becomes
    // 20240214. The test below is strict, so that log survives on 20240214 and goes from 20240215
    // on.
    const year_month_day later{sys_days(ymd) + days(30)};
    const std::uint32_t laterDate = std::uint32_t(int(later.year())) * 10000 + unsigned(later.month()) * 100 +
                                    unsigned(later.day());
    if (laterDate < date) plat::RemoveFile(logDir + e.name);
  }
}

// The copies are sized by this record's arrays, so the library's matching fields must be at least
// as long.
Trade_Lite::Trade_Lite(const CZentrikTradeField& f) {
  std::memcpy(ContractCode, f.ContractCode, sizeof ContractCode);
  Direction = f.Direction;
  OffsetFlag = f.OffsetFlag;
  HedgeFlag = f.HedgeFlag;
  std::memcpy(OrderNo, f.OrderNo, sizeof OrderNo);
  std::memcpy(SysOrderNo, f.SysOrderNo, sizeof SysOrderNo);
  std::memcpy(TradeNo, f.TradeNo, sizeof TradeNo);
  std::memcpy(TradeTime, f.TradeTime, sizeof TradeTime);
  TradePrice = f.TradePrice;
  TradeVolume = f.TradeVolume;
}

InvestorPosition_Lite::InvestorPosition_Lite(const CZentrikPositionField& f, const MarketRegistry& markets)
    : PosiDirection(f.PosiDirection), HedgeFlag(f.HedgeFlag), DateKind(0), RefreshWanted(0), Volume(f.Volume),
      FrozenVolume(0), CommittedVolume(0),
      OpenAvgPrice(f.OpenAvgPrice), PositionAvgPrice(f.PositionProfit), OpenAvgPrice2(f.OpenAvgPrice),
      PositionAvgPrice2(f.PositionProfit), stops(nullptr) {
  std::memcpy(ContractCode, f.ContractCode, sizeof ContractCode);
  // Ends the code even if the library filled all the bytes, since the lookup below takes it
  // without a length.
  ContractCode[7] = 0;
  if (const NameTableEntry* e = markets.FindPositionStock(ContractCode, 3)) {
    stock = STKPTR(3, 0, e->ownIndex);
  } else {
    // No contract found under this code: market and group 255 with index 0xFFFF mark the row as
    // tied to no stock, and the row itself is still kept.
    stock.market = 255;
    stock.group = 255;
    stock.index = 0xFFFF;
  }
}

}  // namespace zenterm
