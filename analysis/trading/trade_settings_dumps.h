// The trade log's settings channel ('s'): what the trading options, the stop items, the condition
// orders and the pending orders stood at whenever one of them was saved or confirmed, so that the
// log shows later which automatic orders were armed. The *Lines functions build the entries (UTF-8);
// the Log* functions write each with a time stamp. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "analysis/core/earray.h"
#include "analysis/trading/condition_orders.h"
#include "analysis/trading/trade_records.h"

namespace zenterm {

class MarketRegistry;
class TradeLibrary;
struct TradeSessionSettings;

// One entry; oneClick: the simple panel's one-click box.
std::string TradeSettingsText(const TradeSessionSettings& settings, bool oneClick);
// The title line, then one line per stop item; a store shared by a contract's today and earlier
// rows is listed once, under the today row.
std::vector<std::string> StopSettingsLines(const EArray<InvestorPosition_Lite>& positions);
// The title line, then the condition orders from the last to the first.
std::vector<std::string> ConditionSettingsLines(const MarketRegistry& markets, const EArray<ConditionOrder>& orders);
// The title line, then every pending order (status 'p').
std::vector<std::string> PendingSettingsLines(const EArray<CZentrikOrderField>& orders);

// Into the log of the account and the trading date the library reports.
void LogTradeSettings(const TradeLibrary& library, const TradeSessionSettings& settings, bool oneClick);
void LogStopSettings(const TradeLibrary& library, const EArray<InvestorPosition_Lite>& positions);
void LogConditionSettings(const TradeLibrary& library, const EArray<ConditionOrder>& orders);
// The number of orders in the order list, pending or not.
int LogPendingSettings(const TradeLibrary& library, const EArray<CZentrikOrderField>& orders);

}  // namespace zenterm
