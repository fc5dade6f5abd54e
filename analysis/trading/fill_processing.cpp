/*
 * Carries one fill into the local position records. ProcessFill looks for the first record the
 * fill belongs to and hands it to the opening or the closing path; an opening fill without a
 * record creates one. Opening fills may also attach protective items, from the values kept for the
 * order or else from the contract's automatic stops. The two records of a split position can share
 * one counted stop store, so each path trims and saves the store before records are removed or
 * sorted. Closing averages are worked out from the day's trade list, which must already hold the
 * fill.
 */
#include "analysis/trading/fill_processing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/core/market_registry.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists.h"
#include "analysis/trading/trade_log_writer.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// Prices and distances up to this value count as not set, which also turns negative input off.
constexpr double kSet = 0.0001;

std::string_view CodeOf(const char (&code)[8]) { return {code, strnlen(code, sizeof code)}; }

bool SameCode(std::string_view a, std::string_view b) {
  return a.size() == b.size() && plat::AsciiUpper(a) == plat::AsciiUpper(b);
}

const char* SideText(char direction) { return direction == '0' ? "买" : "卖"; }
const char* HedgeText(char hedge) { return hedge == '1' ? "投" : "保"; }

// The fill is an opening (true) or a closing (false) fill of the record, or does not touch it.
std::optional<bool> Matches(const InvestorPosition_Lite& p, const Trade_Lite& fill) {
  // PosiDirection '2' is long and '3' short. DateKind 0 is an undivided position, 1 the part from
  // before today, 2 today's part.
  const bool longSide = p.PosiDirection == '2';
  if (!longSide && p.PosiDirection != '3') return std::nullopt;
  const char opener = longSide ? '0' : '1';
  if (fill.Direction == opener) {
    // Opening lots never join the part from before today; the caller's search goes on to today's
    // record or ends in a new one.
    if (fill.OffsetFlag == '0' && (p.DateKind == 0 || p.DateKind == 2)) return true;
    return std::nullopt;
  }
  // On a split position the offset picks the part: '1' reduces the earlier lots, '3' today's.
  if (fill.OffsetFlag == '1' && (p.DateKind == 0 || p.DateKind == 1)) return false;
  if (fill.OffsetFlag == '3' && p.DateKind == 2) return false;
  return std::nullopt;
}

// Attaches the protective items of an opening fill; true when an item went to the record.
bool AttachProtection(TradingTables& tables, InvestorPosition_Lite& record, const CContractInfo& contract,
                      const Trade_Lite& fill, const std::optional<OrderProtection>& perOrder, int validity,
                      const TradeLibrary& library) {
  // Items valid for the trading day carry its date; 0 means no expiry.
  const std::int32_t expiry = validity == 1 ? std::int32_t(library.TradeDateNumber()) : 0;
  const std::string code(CodeOf(fill.ContractCode));
  const char* side = SideText(fill.Direction);
  const char* hedge = HedgeText(fill.HedgeFlag);
  const int q = fill.TradeVolume;
  const double x = fill.TradePrice;
  const char* validText = validity == 1 ? "当日有效" : "永久有效";

  // A stop loss or take profit kept for the order replaces the contract's automatic values
  // completely. A trailing distance alone does not count, so such an order falls through to the
  // automatic stops.
  if (perOrder && (perOrder->stopLoss > kSet || perOrder->takeProfit > kSet)) {
    const double stop = perOrder->stopLoss > kSet ? perOrder->stopLoss : 0;
    const double trailing = perOrder->stopLoss > kSet && perOrder->trailing > kSet ? perOrder->trailing : 0;
    const double profit = perOrder->takeProfit > kSet ? perOrder->takeProfit : 0;
    TradeLogWrite(library, '1',
                  TradeFormat("收到成交回报，根据条件单参数设置止损止盈。%s（%s，%s）%i手，止损: %.2f、浮动止损: %.2f、止盈: "
                         "%.2f，%s。",
                         code.c_str(), side, hedge, q, stop, trailing, profit, validText),
                  true);
    return AddStopItem(library.Markets(), tables.positions, record, q, stop, trailing, profit, x, expiry);
  }

  const bool buy = fill.Direction == '0';
  const std::uint32_t sl = buy ? contract.AutoBuyStop1 : contract.AutoSellStop1;
  const std::uint32_t tp = buy ? contract.AutoBuyStop2 : contract.AutoSellStop2;
  const std::uint32_t tr = buy ? contract.AutoBuyStop3 : contract.AutoSellStop3;
  const double tick = contract.PriceTick;
  if (sl == 0 && tp == 0) {
    TradeLogWrite(library, '1',
                  TradeFormat("收到成交回报，未启用自动止损止盈。%s（%s，%s）%i手，成价: %.2f。", code.c_str(), side, hedge,
                              q, x),
                  true);
    return false;
  }
  // Ticks become prices on either side of the fill price. Buying at 3500 with a tick of 0.2 and
  // stops of 10, 20 and 5 ticks gives a stop loss of 3498, a take profit of 3504 and a trailing
  // distance of 1; a sale mirrors the two prices to 3502 and 3496.
  const double profit = tp == 0 ? 0 : buy ? x + tp * tick : x - tp * tick;
  const double stop = sl == 0 ? 0 : buy ? x - sl * tick : x + sl * tick;
  const double trailing = sl == 0 ? 0 : tr * tick;
  TradeLogWrite(library, '1',
                TradeFormat("收到成交回报，自动设置止损止盈。%s（%s，%s）%i手，止损: %.2f、浮动止损: %.2f、止盈: %.2f，%s。",
                       code.c_str(), side, hedge, q, stop, trailing, profit, validText),
                true);
  return AddStopItem(library.Markets(), tables.positions, record, q, stop, trailing, profit, sl == 0 ? 0 : x, expiry);
}

void OpenOnRecord(TradingTables& tables, int index, const CContractInfo& contract, const Trade_Lite& fill,
                  const std::optional<OrderProtection>& perOrder, const std::string& accountDir, FillHost& host) {
  InvestorPosition_Lite& record = tables.positions.GetData()[index];
  const double v = record.Volume;
  const double q = fill.TradeVolume;
  const double x = fill.TradePrice;
  // Averages are weighted by lots and need the volume from before the fill: 2 lots at 100 plus 1
  // at 103 give 303 / 3 = 101. OpenAvgPrice2 and PositionAvgPrice2 stay untouched because
  // CloseOnRecord uses them as the price of lots not opened today.
  record.OpenAvgPrice = (v * record.OpenAvgPrice + q * x) / (v + q);
  record.PositionAvgPrice = (v * record.PositionAvgPrice + q * x) / (v + q);
  record.Volume += fill.TradeVolume;
  if (AttachProtection(tables, record, contract, fill, perOrder, host.StopExpiredDefault(), host.Library()) &&
      record.stops) {
    SortStopItems(record);
    TrimStopItems(tables.positions, record.stops);
    SaveStopStore(tables.positions, &record, accountDir, &host);
  }
  host.StopItemsChanged(record);
  host.PositionRowChanged(index);
}

void CloseOnRecord(TradingTables& tables, int index, const Trade_Lite& fill, const std::string& accountDir,
                   FillHost& host) {
  EArray<InvestorPosition_Lite>& positions = tables.positions;
  InvestorPosition_Lite& record = positions.GetData()[index];
  // Reduced first: the averages and the trimming below work on what remains. Zero or less leads to
  // the removal at the end.
  record.Volume -= fill.TradeVolume;
  const std::string_view code = CodeOf(record.ContractCode);
  if (record.Volume > 0) {
    // The day's trades say nothing about the price of earlier lots, so the averages stay and a
    // refresh is requested.
    if (record.DateKind == 1) {
      record.RefreshWanted = 1;
    } else {
      const bool todayPart = record.DateKind == 2;
      const OpenPart part = TodayOpenAverage(tables.trades, code, record.PosiDirection, record.HedgeFlag, todayPart,
                                             record.Volume);
      if (part.volume == 0 && todayPart) {
        // Without today's opening fills the average cannot be worked out here.
        record.RefreshWanted = 1;
      } else if (todayPart) {
        record.OpenAvgPrice = part.average;
        record.PositionAvgPrice = part.average;
      } else {
        // Lots opened today are priced from the trades, the rest at the earlier average. With 5
        // lots left, 2 of them from today at 110 and an earlier average of 100, the result is (3 *
        // 100 + 2 * 110) / 5 = 104. Q cannot exceed V, since TodayOpenAverage treats the surplus
        // as closed.
        const double V = record.Volume;
        const double Q = part.volume;
        record.OpenAvgPrice = ((V - Q) * record.OpenAvgPrice2 + Q * part.average) / V;
        record.PositionAvgPrice = ((V - Q) * record.PositionAvgPrice2 + Q * part.average) / V;
        if (part.volume < record.Volume) record.RefreshWanted = 1;
      }
    }
    if (record.stops && TrimStopItems(positions, record.stops)) SaveStopStore(positions, &record, accountDir, &host);
    host.StopItemsChanged(record);
    host.PositionRowChanged(index);
    return;
  }

  // Counted while the record still has its store; the number decides below whether the save gets
  // the host for logging.
  const int items = CountStopItems(record);
  if (StopStore* store = record.stops) {
    // True means this was the last holder, so the store is deleted here; otherwise another record
    // still uses it.
    if (ReleaseStopStore(store)) {
      delete store;
      record.stops = nullptr;
    } else {
      // The other record of a split position keeps the store, cut to what it still holds.
      record.Volume = 0;
      TrimStopItems(positions, store);
    }
  }
  SaveStopStore(positions, &record, accountDir, items > 0 ? &host : nullptr);
  host.CloseStopDialog();
  // The references record and code point into this element, so the save has to come before the
  // removal and neither may be used after it.
  positions.RemoveAt(index, 1);
  host.PositionsRebuilt();
}

void OpenNewRecord(TradingTables& tables, const CContractInfo& contract, const Trade_Lite& fill, bool closeToday,
                   const std::optional<OrderProtection>& perOrder, const std::string& accountDir, FillHost& host) {
  EArray<InvestorPosition_Lite>& positions = tables.positions;
  InvestorPosition_Lite record{};
  std::memcpy(record.ContractCode, fill.ContractCode, 7);
  record.ContractCode[7] = 0;
  record.PosiDirection = fill.Direction == '0' ? '2' : '3';
  record.HedgeFlag = fill.HedgeFlag;
  // Where the exchange wants today's lots closed separately, the new record is today's part;
  // elsewhere it stands for the whole position.
  record.DateKind = closeToday ? 2 : 0;
  record.Volume = fill.TradeVolume;
  record.OpenAvgPrice = record.PositionAvgPrice = record.OpenAvgPrice2 = record.PositionAvgPrice2 = fill.TradePrice;
  const NameTableEntry* entry = host.Library().Markets().FindPositionStock(record.ContractCode, 3);
  record.stock = entry ? STKPTR(3, 0, entry->ownIndex) : STKPTR(255, 255, STKPTR::kNone);
  // The yesterday's part of the same position lends its store.
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& other = positions.GetData()[i];
    // Sharing comes before AttachProtection so that new items join the existing store. Each record
    // holding the pointer must be counted, or the first one to close would delete the store under
    // the other.
    if (other.stops && SameStopPosition(other, record)) {
      record.stops = other.stops;
      AcquireStopStore(record.stops);
      break;
    }
  }
  AttachProtection(tables, record, contract, fill, perOrder, host.StopExpiredDefault(), host.Library());
  const int index = positions.Add(record);
  if (index < 0) {
    // No room for the record: its share of the store goes with it.
    if (record.stops && ReleaseStopStore(record.stops)) delete record.stops;
    host.PositionsRebuilt();
    return;
  }
  // From here the element in the array is the one to work on; the local record was only its
  // source.
  InvestorPosition_Lite& added = positions.GetData()[index];
  if (added.stops) {
    SortStopItems(added);
    TrimStopItems(positions, added.stops);
    SaveStopStore(positions, &added, accountDir, &host);
  }
  // Sorting comes last because it can move records, after which index and added may refer to a
  // different one.
  SortPositions(positions);
  host.PositionsRebuilt();
}

}  // namespace

std::optional<OrderProtection> ReadOrderProtection(const std::string& accountDir, std::string_view orderRef) {
  if (accountDir.empty() || orderRef.empty()) return std::nullopt;
  std::string value = plat::IniGetString(accountDir + "scriptorder.ini", "Order", orderRef, "");
  if (value.size() > 255) value.resize(255);
  // The value reads stop loss, trailing distance, take profit: "3480,5,3550" gives 3480, 5 and
  // 3550. A part without a number becomes 0, so ",,3550" sets only the take profit.
  const std::size_t first = value.find(',');
  const std::size_t second = first == std::string::npos ? first : value.find(',', first + 1);
  if (second == std::string::npos) return std::nullopt;
  OrderProtection p;
  p.stopLoss = std::atof(value.substr(0, first).c_str());
  p.trailing = std::atof(value.substr(first + 1, second - first - 1).c_str());
  p.takeProfit = std::atof(value.substr(second + 1).c_str());
  return p;
}

// Works in two passes: the first totals the opened and closed lots, the second walks the openings
// again, skips the closed lots from the oldest on and averages the rest.
OpenPart TodayOpenAverage(const EArray<Trade_Lite>& trades, std::string_view code, char posDirection, char hedge,
                          bool todayPart, int recordVolume) {
  const char opener = posDirection == '2' ? '0' : '1';
  const char closer = posDirection == '2' ? '1' : '0';
  long long opened = 0, closed = 0;
  for (int i = 0; i < trades.GetCount(); ++i) {
    const Trade_Lite& t = trades.GetData()[i];
    if (t.HedgeFlag != hedge || !SameCode(CodeOf(t.ContractCode), code)) continue;
    if (t.OffsetFlag == '0' && t.Direction == opener) opened += t.TradeVolume;
    if (todayPart && t.OffsetFlag == '3' && t.Direction == closer) closed += t.TradeVolume;
  }
  if (opened == 0) return {};
  // Without a separate today's part, closes are taken to use up earlier lots first. With 5 opened
  // and 3 left in the record, 2 count as closed; with 2 opened and 5 left, none do.
  if (!todayPart) closed = std::max(0LL, opened - recordVolume);

  long long lots = 0;
  double amount = 0;
  long long skip = closed;
  for (int i = 0; i < trades.GetCount(); ++i) {
    const Trade_Lite& t = trades.GetData()[i];
    if (t.HedgeFlag != hedge || t.OffsetFlag != '0' || t.Direction != opener ||
        !SameCode(CodeOf(t.ContractCode), code)) {
      continue;
    }
    long long take = t.TradeVolume;
    // The oldest openings are used up first. With 3 lots at 100, then 2 at 110, and 2 closed, 1
    // lot at 100 and 2 at 110 remain: 320 / 3, about 106.67.
    if (skip > 0) {
      const long long used = std::min(skip, take);
      skip -= used;
      take -= used;
    }
    if (take <= 0) continue;
    lots += take;
    amount += double(take) * t.TradePrice;
  }
  // Everything opened today is closed again; returning here also avoids a division by zero.
  if (lots <= 0) return {};
  return {int(lots), amount / double(lots)};
}

void ProcessFill(TradingTables& tables, const std::string& accountDir, const Trade_Lite& fill, FillHost& host) {
  // A positive volume also keeps the divisor of the averages in OpenOnRecord above zero.
  if (fill.TradeVolume <= 0) return;
  const std::string_view code = CodeOf(fill.ContractCode);
  const CContractInfo* contract = host.Library().FindContract(code);
  if (!contract) return;
  const bool closeToday = NeedCloseToday(host.Library().Table(), contract->ExchangeCode);
  const std::optional<OrderProtection> perOrder =
      ReadOrderProtection(accountDir, std::string_view(fill.OrderNo, strnlen(fill.OrderNo, sizeof fill.OrderNo)));

  EArray<InvestorPosition_Lite>& positions = tables.positions;
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = positions.GetData()[i];
    if (p.HedgeFlag != fill.HedgeFlag || !SameCode(CodeOf(p.ContractCode), code)) continue;
    const std::optional<bool> opening = Matches(p, fill);
    if (!opening) continue;
    if (*opening) {
      OpenOnRecord(tables, i, *contract, fill, perOrder, accountDir, host);
    } else {
      CloseOnRecord(tables, i, fill, accountDir, host);
    }
    // One record takes the whole fill. Leaving at once matters because the closing path may have
    // removed the element p refers to.
    return;
  }
  // A closing fill that matches no record changes nothing.
  if (fill.OffsetFlag == '0') OpenNewRecord(tables, *contract, fill, closeToday, perOrder, accountDir, host);
}

bool TakenFills::Take(const std::string& investor, const std::string& tradingDay, const Trade_Lite& t) {
  const std::string no(t.TradeNo, strnlen(t.TradeNo, sizeof t.TradeNo));
  // Without a number a repeat cannot be recognised, so the fill is let through and not remembered.
  if (no.empty()) return true;
  constexpr std::size_t kMaxTakenFills = 100000;
  // Keeps the set bounded; fills taken before the clearing are forgotten.
  if (keys_.size() >= kMaxTakenFills) keys_.clear();
  // The side is part of the key, so a buy and a sale with the same number are two fills.
  const std::string key = investor + "|" + tradingDay + "|" +
                          std::string(t.ContractCode, strnlen(t.ContractCode, sizeof t.ContractCode)) + "|" +
                          t.Direction + "|" + no;
  return keys_.insert(key).second;
}

}  // namespace zenterm
