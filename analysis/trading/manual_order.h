// Placing one order entered by hand in an order panel of the trading panel: the entries are
// checked against the contract's price tick, confirmed unless one-click ordering is on, sent,
// and a refusal for a closed market can turn the order into a pending order. GUI thread only.
#pragma once

#include <string>

#include "analysis/trading/order_script.h"
#include "analysis/trading/pending_orders.h"

namespace zenterm {

struct TradingTables;

// What the active order panel holds when a buy or sell button is pressed (UTF-8 texts).
struct ManualOrderEntries {
  std::string contract;   // the contract box's text
  int orderType = 0;      // 0 "1.限价", 1 "3.市价"
  std::string volume;     // the volume edit's text
  std::string price;      // the price edit's text; "当前价" is the opposite best price
  bool oneClick = false;  // "一键下单"
  bool hedge = false;     // "保值"
  int volumeMin = 1;      // the volume up-down's range
  int volumeMax = 32767;
};

// The account's Consign.ini [Script] settings of manual orders.
struct ManualOrderSettings {
  int manualOffset = 0;  // ManualOffset: ticks added to the opposite best price of "当前价"
  int autopending1 = 0;  // Autopending1: 0 ask, 1 keep as pending order, 2 never
};
// autopending1 is 2 unless the library's trade-system code is 1.
ManualOrderSettings LoadManualOrderSettings(const std::string& consignIni, bool pendingAllowed);

// Where the focus goes back after a box.
enum class ManualOrderFocus {
  kPriceEdit,     // after a refused price: the active panel's price edit
  kAfterConfirm,  // after the question: the main panel's button area, or the simple panel
  kOrderPanel,    // after a refusal: the order panel, or the function tree or tab strip
};

// What PlaceManualOrder needs of the trading panel; shares PendingOrderHost with
// OrderScriptHost when one panel object serves both.
class ManualOrderHost : public virtual PendingOrderHost {
 public:
  virtual const ManualOrderSettings& ManualSettings() const = 0;
  // Clears the simple panel's message line.
  virtual void ClearMessageLine() = 0;
  // Sets the volume up-down to the clamped volume.
  virtual void SetVolume(int volume) = 0;
  // Gives the focus back, when the trading panel is visible.
  virtual void ReturnFocus(ManualOrderFocus target) = 0;
  // The live best prices (divided) of an instrument.
  virtual ContractQuote QuoteOf(const CContractInfo& contract) = 0;
};

// buy: a buy button; offsetChoice 0 open, 1 close today, 2 close. True when the library took
// the order or it was kept as a pending order.
bool PlaceManualOrder(const ManualOrderEntries& entries, bool buy, int offsetChoice, TradingTables& tables,
                      ManualOrderHost& host);

}  // namespace zenterm
