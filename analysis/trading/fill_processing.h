// What a fill does to the local positions before the next position query: the filled lots and
// average prices, the automatic protective items of an opening fill, the shrinking of the items
// when a closing fill reduces the position, and the removal of emptied records. GUI thread only,
// called by the trade event handler after the fill joined the day's trade list.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "analysis/core/earray.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_records.h"

namespace zenterm {

class TradeLibrary;

struct TradingTables;

// Fills already taken, by account, trading day, contract, side and fill number: a fill the
// library posts again (after a new login, or after the trade query brought it) is not counted
// twice.
class TakenFills {
 public:
  // True the first time the fill is seen, and for a fill without a number (nothing to know it
  // again by).
  bool Take(const std::string& investor, const std::string& tradingDay, const Trade_Lite& fill);
  void Clear() { keys_.clear(); }

 private:
  std::set<std::string> keys_;
};

// What fill processing needs of the trading panel; LogStopSettings runs after a logged save of
// the stop items.
class FillHost : public StopSettingsLog {
 public:
  // The library in use, with the contract table the fill is looked up in.
  virtual TradeLibrary& Library() = 0;
  // [Script] StopExpiredDefault: 1 the items hold for the trading day only, 0 until they fire.
  virtual int StopExpiredDefault() const = 0;
  // Position record `index` changed but stayed: its row is refreshed in place.
  virtual void PositionRowChanged(int index) = 0;
  // Records were added or removed: the position list is rebuilt, the order panels re-check their
  // contract and the real-time subscription is renewed.
  virtual void PositionsRebuilt() = 0;
  // The record's stop items changed: the stop dialog reloads when it shows that record.
  virtual void StopItemsChanged(const InvestorPosition_Lite& record) = 0;
  // A record went away: an open stop dialog is closed.
  virtual void CloseStopDialog() = 0;
};

// Protective values the order scripts kept for an opening order (scriptorder.ini, [Order], key
// the order reference, "stop,trailing,take-profit").
struct OrderProtection {
  double stopLoss = 0;
  double trailing = 0;
  double takeProfit = 0;
};
// nullopt when the order has no value with two commas.
std::optional<OrderProtection> ReadOrderProtection(const std::string& accountDir, std::string_view orderRef);

// Today's still-open opening lots of one position side and their average price, first in first
// out over the day's trades (kept in time order). todayPart: closes of today's part are the
// close-today fills; else the lots beyond recordVolume count as closed first. {0, 0} when none.
struct OpenPart {
  int volume = 0;
  double average = 0;
};
OpenPart TodayOpenAverage(const EArray<Trade_Lite>& trades, std::string_view code, char posDirection, char hedge,
                          bool todayPart, int recordVolume);

// One fill (offsets already normalised by the dispatcher).
void ProcessFill(TradingTables& tables, const std::string& accountDir, const Trade_Lite& fill, FillHost& host);

}  // namespace zenterm
