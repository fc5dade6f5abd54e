// The order panels of the trading panel as values: the contract, volume and price of the main
// panel, the simple panel and the quick-order bar, the contract entry (short codes, the test
// against the tradable contracts, default volumes), the live prices beside the price field, and
// the "一键下单" switch. Beside them the list actions that act on the session's tables:
// cancellation, modify and close from the lists, quick close/reverse/lock and the trading
// queries with their minimum interval. The widgets read and write these values; tests drive them
// through small fakes of the hosts. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/pending_orders.h"
#include "analysis/trading/trade_lists.h"

namespace zenterm {

class ContractTable;
class TradeLibrary;

struct CContractInfo;

inline constexpr int kVolumeMin = 1;
inline constexpr int kVolumeMax = 32767;
inline constexpr char kCurrentPriceText[] = "当前价";
inline constexpr char kMarketPriceText[] = "市价";
// The simple panel's open/close choice by index.
inline constexpr const char* kOffsetChoices[3] = {"1.开仓", "2.平今", "3.平仓"};

// One order entry place: the contract box, the volume with its up-down, the price field.
struct OrderEntryValues {
  std::string contract;
  int contractIndex = -1;   // the box's item (the row of the tradable-contract table); -1 none
  int caret = 0;            // the box's caret (bytes)
  std::string volume = "1";
  int upDown = 1;
  std::string price;
  bool priceEnabled = true;
  int orderType = 0;        // 0 "1.限价", 1 "3.市价"
  bool hedge = false;       // "保值"
  int offsetChoice = 0;     // simple panel: 0 "1.开仓", 1 "2.平今", 2 "3.平仓"
  std::string buyHint, sellHint;   // simple panel: the buttons' hints ("^" + price)
  std::string askLabel, bidLabel;  // main panel: Label36, Label20
};

// The order panel's contract: the short code's full code (case-insensitive), or the text itself.
std::string ExpandShortCode(const EArray<ShortContractName>& list, std::string_view text);
// The contract's default volume limited to the up-down's range; 1 without a contract.
int DefaultOrderVolume(const CContractInfo* contract);
// The price as the panels show it: rounded half up to the instrument's decimals.
std::string PanelPriceText(double price, int decimals);
inline std::string PanelHintText(double price, int decimals) { return "^" + PanelPriceText(price, decimals); }
// The number a price field holds; 0 when it holds none.
double PanelPriceNumber(std::string_view text);
// The row of the contract in `contracts`, -1 when absent.
int ContractRow(const ContractTable& contracts, std::string_view code);

// What the order panel needs of the trading panel.
class OrderPanelHost {
 public:
  virtual ~OrderPanelHost() = default;
  // The library the panels trade through, with their contract table.
  virtual TradeLibrary& Library() = 0;
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The panels' contract changed (the frame's copy follows it).
  virtual void ContractChanged(const STKPTR& stock) = 0;
  // The volume field takes the focus (typing a tradable code).
  virtual void FocusVolume() = 0;
  // The focus leaves the contract box (after a refused code) or returns to the panel.
  virtual void FocusAway() = 0;
  // 查可开 for the panels' contract (a user action).
  virtual void QueryOpenable() = 0;
  // The chart or quote list shows the instrument (SyncContract).
  virtual void SyncContract(const STKPTR&) = 0;
  // The positions list scrolls the instrument's positions into view.
  virtual void ShowPositionsOf(const STKPTR&) = 0;
  // Writes ExpressOrder to the account's Consign.ini.
  virtual void SaveExpressOrder(bool on) = 0;
  // The live best prices (divided) of an instrument.
  virtual ContractQuote LiveQuote(const CContractInfo& contract) = 0;
};

class OrderPanel {
 public:
  explicit OrderPanel(OrderPanelHost& host) : host_(host) {}

  bool simpleUI = true;
  bool keyboardOp = false;
  bool syncContract = true;
  OrderEntryValues main, simple, quick;
  std::string openable;      // XPEdit7
  std::string simpleInfo;    // Label1005
  bool simpleInfoRed = false;  // refusals and warnings show in red, other texts in blue
  bool express = false;      // 一键下单 of the three panels
  STKPTR contract{255, 255, STKPTR::kNone};

  OrderEntryValues& Active() { return simpleUI ? simple : main; }
  const OrderEntryValues& Active() const { return simpleUI ? simple : main; }

  // Change event of the main contract box; focusInBox: the box has the focus (the caret goes to
  // the end of an expanded code).
  void ContractEdited(const EArray<ShortContractName>& shortCuts, bool focusInBox = true);
  // Applies the box's text. byUser: left by the user (a refusal is shown and 查可开 is sent);
  // focusToList: the focus went to the orders, trades or positions list (nothing is applied).
  void ContractLeft(bool byUser, bool focusToList = false);
  // Applies a contract to the active panel and the bar (the lists' loading and the quick bar).
  void SetContract(std::string_view code);
  // Order type of the main or simple panel: market disables the price field.
  void OrderTypeChanged(int orderType);
  // 一键下单 checked or unchecked in the main panel (or the strip beside it).
  void MainExpressClicked(bool checked);
  // 一键下单 of the simple panel (or the strip beside it): its own question, and a warning on
  // the message line while it is on.
  void SimpleExpressClicked(bool checked);
  void CopyOrderToQuickBar(bool contractFlag, bool volumeFlag, bool priceFlag);
  void CopyQuickBarToOrder(bool contractFlag, bool volumeFlag, bool priceFlag);
  // The prices beside the price field; quote null: the live quote of the panels' contract.
  void UpdateOrderPanelQuote(const ContractQuote* quote = nullptr);
  // Label1005 of the simple panel: the closable volumes of its contract.
  void UpdateSimpleCloseVolumes(const EArray<InvestorPosition_Lite>& positions);
  // Volume of the active panel (and its up-down) limited to the range.
  void SetVolume(OrderEntryValues& entry, int volume);
  // One price tick up (+1) or down (-1) of the active panel's price field.
  void StepPrice(int direction);
  // "复位" of the simple panel: default volume, "1.开仓", no price, "1.限价".
  void ResetSimplePanel();
  // simpleUI has just changed: the simple panel takes the main panel's contract and is reset; the
  // main panel takes the current contract (when tradable) with its default volume, no price and
  // "1.限价". The strip then follows the active panel.
  void PanelsSwitched();
  // The simple panel's price edited: the hints of 买入/卖出 follow it ("^" + a typed price, the
  // best prices for "当前价", none for other texts, a market order or without a contract).
  void SimplePriceHints();
  // The active panel's price field left: a price not above 0.0001 becomes "当前价" with a
  // contract, else empty.
  void PriceLeft();
  // A best-price label of the main panel clicked: its number, when above 0.0001, is the price.
  void BestPriceClicked(std::string_view label);
  // After an accepted order. resetToOpen: a close from the simple panel turns it back to
  // "1.开仓" with the default volume; resetToNow: a limit price becomes "当前价".
  void ResetAfterOrder(bool resetToOpen, bool resetToNow);

 private:
  void ClearContract();
  // Turning one-click ordering on asks the question first; the choice is saved.
  void SetExpress(bool checked, const char* question);
  OrderPanelHost& host_;
};

// ---- Page layouts (client coordinates of the page)
struct PageRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool shown = true;
  bool operator==(const PageRect&) const = default;
};
// Panel13, the message page: 确认 (XPButton19), 退出 (XPButton18) and the text by panel state.
struct MessagePageLayout {
  PageRect confirm, exit, text;
};
MessagePageLayout MessagePageResize(int state, int width, int height, int confirmWidth, int exitWidth);
// Panel21, the review page.
struct ReviewPageLayout {
  PageRect label47, list, deleteAll, confirm, exit;
  int column3 = 0;
};
ReviewPageLayout ReviewPageResize(int width, int height, int confirmWidth, int exitWidth, int deleteWidth);
// Panel14, the trade page: the list's top under the message label, or without it.
inline PageRect TradePageList(int width, int height, bool label15Visible) {
  const int top = label15Visible ? 46 : 27;
  return {0, top, width, height - top, true};
}

// ---- Cancellation, modify, close from the lists

// What the list actions need of the trading panel.
class OrderListHost : public virtual PendingOrderHost {
 public:
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  virtual int PanelState() const = 0;
  // Label13 of the order page: red error text, or empty for the blue hint.
  virtual void SetOrderHint(std::string_view errorText) = 0;
  // The focus goes back to the order panel or the function tree.
  virtual void ReturnFocus() = 0;
};

inline constexpr char kCancelNote[] = "手工撤单";
// The note as the wire carries it (GBK).
const char* CancelNoteGbk();
bool OrderHasNumber(const CZentrikOrderField& order);

// 撤单 over the selected rows (order indexes); 全部撤单 over all orders.
void CancelSelectedOrders(TradingTables& tables, OrderListHost& host, const std::vector<int>& selected);
void CancelAllOrders(TradingTables& tables, OrderListHost& host);

// An order prepared for the active order panel.
struct PreparedOrder {
  std::string contract;
  char hedge = '1';
  char direction = '0';   // '0' buy, '1' sell
  char offset = '0';      // '0' open, '1' close, '3' close today
  int volume = 1;
  // Modify: the replaced order; the replacement may go only once it is no longer working.
  std::string replacesOrderNo;
};
// The send button's caption for direction and offset ("买平今", "卖开仓", ...; simple: "买入"/"卖出").
std::string SendButtonText(char direction, char offset, bool simpleUI);
// Loads a prepared order into the panel (values as the user would enter them).
void LoadPreparedOrder(OrderPanel& panel, const PreparedOrder& order);

// Double-click on an order row: cancel it, or (ClickOrderToClose) prepare its closing order.
// Returns true and fills `close` when a closing order was prepared.
bool OrderListDoubleClick(TradingTables& tables, OrderListHost& host, int index, bool directCancel,
                          bool clickToClose, PreparedOrder& close);
// 改单: cancels the first selected order and prepares the remainder. False when ended.
bool ModifyOrder(TradingTables& tables, OrderListHost& host, const std::vector<int>& selected, PreparedOrder& out);
// Whether a modify's replacement may be sent now, and with how many lots: -1 while the replaced
// order still works (wait), otherwise the lots left over from it (0: nothing left, it filled).
int ModifyReplacementVolume(const TradingTables& tables, const PreparedOrder& order);
// Double-click on a position row. 1: a closing order prepared in `out`; 2: a quick close queued
// (fastClose); 0: nothing.
int PositionDoubleClick(TradingTables& tables, OrderListHost& host, int index, bool fastClose, PreparedOrder& out);

// ---- Quick close, reverse and lock
enum class QuickOp { Close, Reverse, Lock };
// Queues the items for the selected positions or filled opening orders; the count queued.
int QueuePositionQuickOp(TradingTables& tables, QuickOp op, const std::vector<int>& selected, int* frozenSum);
int QueueOrderQuickOp(TradingTables& tables, const TradeLibrary& library, QuickOp op, const std::vector<int>& selected);
// The buttons: queue, then start the runner, or the boxes when nothing was queued.
void OnPositionQuickOp(TradingTables& tables, OrderScriptHost& scripts, OrderListHost& host, QuickOp op,
                       const std::vector<int>& selected);
void OnOrderQuickOp(TradingTables& tables, OrderScriptHost& scripts, OrderListHost& host, QuickOp op,
                    const std::vector<int>& selected);

// ---- Queries
// The minimum interval between the user's queries, shared by the refresh buttons and the query
// page; 查可开 keeps its own per contract.
class QueryGate {
 public:
  explicit QueryGate(unsigned intervalMs = 10000) : intervalMs(intervalMs) {}
  unsigned intervalMs;
  // True (and the time taken) when the interval since the last accepted query has elapsed.
  bool Accept(std::uint32_t now);
  // 查可开: refused (enforce: a user's click) only for the same contract within the interval;
  // an accepted one is remembered.
  bool AcceptMaxVolume(std::uint32_t now, std::string_view contract, bool enforce = true);
  unsigned Seconds() const { return intervalMs / 1000; }
  // The next query is accepted whatever came before (the line came back).
  void Forget() { last_ = 0; }

 private:
  std::uint32_t last_ = 0;
  std::uint32_t lastMax_ = 0;
  std::string lastMaxContract_;
};

// Texts of the refusals.
std::string RefreshIntervalText(unsigned seconds);
std::string QueryIntervalText(unsigned seconds);

// The query page: tab 0..6, the date fields (start in/out, end in/out), tradingTime: market 3
// trades now (or has no store). Returns the text for Label22 (red when error is set).
struct QueryPageResult {
  std::string text;
  bool error = false;
  bool passed = false;   // the interval had passed: the last result text goes
};
// start is XPEdit3 (also the date of tab 0), end XPEdit11 (also the date of tab 1); the dates
// may be rewritten (an end after the trading day becomes the trading day).
QueryPageResult RunQueryPage(QueryGate& gate, const TradeAdapterTable& library, std::uint32_t now, int tab,
                             std::string& start, std::string& end, bool dailyStatement, bool tradingTime);
// A user's 刷新: empty when it may go, else the refusal's text (interval, or the previous one
// still running).
std::string CheckUserRefresh(QueryGate& gate, std::uint32_t now, bool refreshRunning);

// 查可开 of the main panel. byUser: a click (the interval rule applies).
void QueryMaxVolume(QueryGate& gate, std::uint32_t now, const OrderPanel& panel, OrderPanelHost& host, bool byUser);
// "查可开数量" of the simple panel, for "1.开仓" only: its outcome goes onto the message line.
// True when that is a refusal or failure (shown in red).
bool SimpleQueryMaxVolume(QueryGate& gate, std::uint32_t now, OrderPanel& panel, OrderPanelHost& host, bool byUser);

}  // namespace zenterm
