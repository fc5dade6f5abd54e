// The stop-loss, trailing-stop and take-profit engine: run for every real-time quote, it moves
// the trailing stops of the quoted instrument's positions, turns the items the market reached
// into closing order scripts, refreshes the positions' floating profit and hands over to the
// condition orders and the script runner. GUI thread only; it allocates nothing but the
// scripts it queues.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/core/market_records.h"
#include "analysis/trading/stop_store.h"

namespace zenterm {

class TradeLibrary;

class ContractTable;
struct TradingTables;

// The account's Consign.ini, section Script.
struct StopEngineSettings {
  int triggerMethodL = 0;     // StopTriggerMethodL: 0 last price, 1 the counter price
  int triggerMethodP = 1;     // StopTriggerMethodP
  int trigger = 2;            // StopTrigger: consecutive quotes that must reach a stop-loss
  int triggerP = 1;           // StopTriggerP: the same for a take-profit
  bool lossAtPrice = false;   // StopLossPrice: order a fired stop-loss at its own price
  bool profitAtPrice = false; // StopProfitPrice
  std::string accountDir;     // where the .sto files are rewritten
};
StopEngineSettings LoadStopEngineSettings(const std::string& consignIni);

// What the engine needs of the trading panel.
class StopEngineHost : public StopSettingsLog {
 public:
  // The library in use (which trade system it is decides the position average shown).
  virtual TradeLibrary& Library() = 0;
  virtual bool AutoOrdersEnabled() const = 0;
  // Row `row` of the positions list (the positions array's order): "√" in sub-item 8 or empty.
  virtual void SetStopMark(int row, bool hasItems) = 0;
  // Sub-items 6 and 7 of the row: floating profit by open and by position average; "" empties.
  virtual void SetFloatingProfit(int row, const std::string& byOpen, const std::string& byPosition) = 0;
  // The stop dialog reloads its list when it shows this record.
  virtual void StopItemsChanged(const InvestorPosition_Lite& position) = 0;
  // Something the user must hear of (a file not written, a script not queued).
  virtual void ReportStopProblem(const std::string& text) = 0;
  // The condition orders of the quoted instrument get their test.
  virtual void TestConditionOrders(const STKPTR& stock, const RealQuote& quote) = 0;
  // Scripts are queued: start the runner (the list was empty before this quote) or step it.
  virtual void RunOrderScripts(bool startRun) = 0;
};

// Whether the current price and the count - 1 preceding trade quotes of its history group (newest
// first, divisor units) all reach `level`: price <= level when `below`, else price >= level. A
// count below 1 acts as 1, above 6 as 6; an unfilled (zero) history entry fails the test.
bool QuotesReachLevel(double current, const std::uint32_t history[5], std::uint32_t divisor, int count, double level,
                      bool below);

// The fixed price of a stop order at `level` on the tick grid: a sell rounds down, a buy rounds up
// unless the level lies less than a tenth of a tick above the grid. A tick of 0 keeps the level.
double StopOrderPrice(double level, double tick, bool buy);

// Step one alone (trailing, tests and firing of the quoted instrument's items); true when a
// script was queued.
bool RunStopItems(TradingTables& tables, const ContractTable& contracts, const StopEngineSettings& settings,
                  StopEngineHost& host, const STKPTR& stock, const RealQuote& quote);

// The whole engine for one real-time quote, stored and shifted into the instrument's history.
void StopOrderEngine(TradingTables& tables, const ContractTable& contracts, const StopEngineSettings& settings,
                     StopEngineHost& host, const STKPTR& stock, const RealQuote& quote);

}  // namespace zenterm
