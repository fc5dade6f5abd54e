// What the trading lists and the trade event handler share: order status texts, the activity
// test, the sort orders of the four trading tables, the flat list headers, the purge of old trade
// logs, and the session's tables themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/core/earray.h"
#include "analysis/trading/condition_orders.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class TradeLibrary;
struct TradeAdapterTable;

struct CContractInfo;

// Writes the order's status text (UTF-8, at most 27 bytes with the NUL) into out and returns it.
inline constexpr int kOrderStatusTextSize = 28;
char* GetOrderStatusText(const CZentrikOrderField& order, char* out);
bool IsOrderActive(const CZentrikOrderField& order);
// The library's ProcessCloseToday for the exchange; false while unbound.
bool NeedCloseToday(const TradeAdapterTable& library, const char* exchange);

// Order and fill numbers compared as decimal numbers of any length (up to 20 digits in a fill
// number): blanks and leading zeros skipped, digits up to the first other byte.
int CompareTradeNumbers(const char* a, std::size_t aSize, const char* b, std::size_t bSize);

int CompareContracts(const CContractInfo& a, const CContractInfo& b);
int CompareOrders(const CZentrikOrderField& a, const CZentrikOrderField& b);
int CompareTrades(const Trade_Lite& a, const Trade_Lite& b);
int ComparePositions(const InvestorPosition_Lite& a, const InvestorPosition_Lite& b);

// The text without its blanks.
std::string StripSpaces(const char* text);

// Deletes the older log layout's files in accountDir and the logs in accountDir/tradelog whose
// date (the digits before "TRADE" in the name) is more than 30 days before `date` (yyyymmdd).
void PurgeTradeLogs(const std::string& accountDir, std::uint32_t date);

// The lists' column headers are painted flat by TXPFlatHeaderProc (analysis/controls/xp_list_view.h),
// one per header, which keeps the header's previous procedure.

// The trading session's tables, kept by the trading panel as long as the main window lives.
struct TradingTables {
  EArray<CZentrikOrderField> orders{128};
  EArray<Trade_Lite> trades{256};
  EArray<InvestorPosition_Lite> positions{16};
  EArray<CZentrikTransferBankField> banks{4};
  EArray<ShortContractName> shortNames{32};
  EArray<OrderScript> scripts{128};
  EArray<ConditionOrder> conditionOrders{128};
  EArray<ConditionOrderPreset> presets{16};

  // After a login and before the lists are queried again.
  void EmptySessionLists() {
    FreeStopStores(positions);
    orders.RemoveAll();
    trades.RemoveAll();
    positions.RemoveAll();
  }
};

// The contract short-cuts of the account's Consign.ini, section ShortCut, keys "sc1", "sc2", ...
// holding "short,contract".
void LoadShortContractNames(EArray<ShortContractName>& list, const std::string& consignIni);
void SaveShortContractNames(const EArray<ShortContractName>& list, const std::string& consignIni);

void SortOrders(EArray<CZentrikOrderField>& orders);
void SortTrades(EArray<Trade_Lite>& trades);
void SortPositions(EArray<InvestorPosition_Lite>& positions);

}  // namespace zenterm
