// Order scripts: the automatic order tasks of the trading panel (quick close, reverse and lock,
// triggered stops, fired condition orders). Creators append OrderScript records to the
// session's script list; the engine prices each order from the live quote, sends it, follows
// its status pushes, cancels it after its time-out, sends the unfilled rest again when asked,
// keeps orders refused for a closed market as pending orders and chains dependent tasks.
// Every step is reported on the panel's message page and in the trade log. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/trading/pending_orders.h"
#include "analysis/trading/trade_records.h"

namespace zenterm {

class MarketRegistry;
struct CContractInfo;
struct TradingTables;

enum OrderScriptKind : std::uint8_t {
  kScriptQuick = 0,      // quick close, reverse and lock
  kScriptStop = 1,       // stop-loss, trailing stop, take-profit
  kScriptCondition = 2,  // condition orders
};

// Creators zero the whole record, then fill what they want; the engine owns cancelRequested,
// orderNo, priceMode, volume, sendTick, timeOut and hasOrder while the task runs.
struct OrderScript {
  char ContractCode[8];
  char Description[128];  // UTF-8, shown in every message about the task
  char Direction;         // '0' buy, '1' sell
  char OffsetFlag;        // '0' open, '1' close, '3' close today
  char HedgeFlag;         // '1' speculation, '3' hedge
  std::uint8_t cancelRequested;
  char OrderNo[16];        // the library's order reference; empty until sent
  std::uint8_t chained;    // start only when first in the list
  std::uint8_t priceMode;  // 0 opposite best +- kind's offset ticks, 1 +- price, 2 price
  std::uint8_t kind;       // OrderScriptKind
  std::uint8_t reInput;    // kind 2: send the rest again after an automatic cancel
  std::uint32_t volume;    // still to trade
  std::uint32_t sendTick;  // tick count of the send, never 0 once sent
  std::int32_t timeOut;    // seconds: > 0 own, 0 the kind's, < 0 never cancelled
  double price;            // mode 2 price, mode 1 delta
  double stopLoss;         // for the position this order opens
  double takeProfit;
  double trailing;
  // Set by the order's first status push; the order itself is found by OrderNo in the order
  // list, which may grow and move.
  std::uint32_t hasOrder;
  std::uint32_t reserved;
};
static_assert(sizeof(OrderScript) == 216);

// Copies the text into the description, cut at a character boundary.
void SetOrderScriptDescription(OrderScript& script, std::string_view utf8);

// The account's Consign.ini [Script] settings of the engine; index 0 for kinds 0 and 2, 1 for
// kind 1.
struct OrderScriptSettings {
  int priceOffset[2] = {0, 0};             // PriceOffset, PriceOffsetS
  int timeOut[2] = {5, 5};                 // TimeOut, TimeOutS
  bool reInputOrder[2] = {true, true};     // ReInputOrder, ReInputOrderS
  bool actionOnLimit[2] = {false, false};  // ActionOnLimit, ActionOnLimitS
  bool autopending3 = true;                // Autopending3
};
// Reads the settings; autopending3 is off unless the library's trade-system code is 1.
OrderScriptSettings LoadOrderScriptSettings(const std::string& consignIni, bool pendingAllowed);

// The best prices of a contract's instrument, already divided by its price divisor; 0 when
// that side is empty.
struct ContractQuote {
  double bid = 0;
  double ask = 0;
  int decimals = 2;
};
ContractQuote LiveContractQuote(const MarketRegistry& markets, const CContractInfo& contract);

// What the engine needs of the trading panel (its order list view and boxes through
// PendingOrderHost).
class OrderScriptHost : public virtual PendingOrderHost {
 public:
  // The message page (panel state 20).
  virtual void ClearScriptPage() = 0;
  virtual void AddScriptLine(std::string_view utf8) = 0;
  virtual void SetScriptButtonCaption(std::string_view caption) = 0;
  // The run's failure count, kept with the page's button.
  virtual int ScriptFailures() const = 0;
  virtual void SetScriptFailures(int failures) = 0;
  // Remembers the current page state and shows the message page.
  virtual void ShowScriptPage() = 0;
  // The page button's handler, as if pressed.
  virtual void PressScriptButton() = 0;
  virtual const OrderScriptSettings& ScriptSettings() const = 0;
  // The live best prices (divided) of an instrument.
  virtual ContractQuote QuoteOf(const CContractInfo& contract) = 0;
};

// Starts a run over the script list: clears the page, "中止" on the button, failures 0, shows
// the page and runs the executor. Nothing when the list is empty.
void StartOrderScripts(TradingTables& tables, OrderScriptHost& host);
// One pass over the list, sending every task that may go now.
void OrderScriptExecutor(TradingTables& tables, OrderScriptHost& host);
// The time-out pass; the main timer's trading tick calls it once a second.
void TrackOrderScripts(TradingTables& tables, OrderScriptHost& host);
inline void OrderScriptTick(TradingTables& tables, OrderScriptHost& host) { TrackOrderScripts(tables, host); }
// An order push, after the order list was updated; null when the order could not be stored.
void OrderScriptOrderUpdate(TradingTables& tables, OrderScriptHost& host, const CZentrikOrderField* order);
inline void TrackOrderScript(TradingTables& tables, OrderScriptHost& host, const CZentrikOrderField* order) {
  OrderScriptOrderUpdate(tables, host, order);
}
// The page button's "中止" while tasks are left: asks "中止所有的任务吗？  " and on yes deletes
// every task and logs it. False when the user keeps them.
bool AbortOrderScripts(TradingTables& tables, OrderScriptHost& host);
// A refused cancel (order reference, the library's text). True when it belonged to a task; the
// caller then shows no box of its own.
bool OrderScriptCancelFailed(TradingTables& tables, OrderScriptHost& host, std::string_view orderNo,
                             std::string_view text);

}  // namespace zenterm
