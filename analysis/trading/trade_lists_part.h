// The trading panel's lists as a part: the library's answers that fill the session's orders,
// fills and positions (and the funds, openable volume and refusals shown beside them), and the
// handlers of the list pages' buttons, menus and double clicks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/shell/input_state.h"
#include "analysis/trading/trade_columns.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_order_panel.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class TradeLibrary;
class ConditionStopPart;
class OrderScriptHost;
class PendingOrderHost;
class QueryPagePart;
class TradeOrderEntry;
struct TradeSessionSettings;
struct TradingTables;

// What the lists need of the panel.
class TradeListsHost {
 public:
  // The library the panel bound, with its contract table.
  virtual TradeLibrary& Library() = 0;
  virtual int PanelState() const = 0;
  // The login sequence: the next state laid out; the fill and position queries after the lists.
  virtual void EnterState(int state) = 0;
  virtual void QueryTrades() = 0;
  virtual void QueryPositions() = 0;
  // The login's position list is in: the bank list is asked next.
  virtual void PositionsLoaded() = 0;
  // Ends a session that failed during the login sequence, with its text on the login page.
  virtual void EndSessionWith(std::string_view text) = 0;
  virtual void ShowLoginStatus(std::string_view text) = 0;
  // The posted record of the event being handled goes back to the library, once.
  virtual void ReturnRecord() = 0;
  // 1 while the login sequence may wait for the library's previous request, else 0.
  virtual int WaitForLibrary() const = 0;
  // 刷新 runs its chain: orders, then fills, then positions.
  virtual bool RefreshRunning() const = 0;
  virtual void SetRefreshRunning(bool running) = 0;
  // True once when the running refresh is to end with the funds asked again.
  virtual bool TakeFundsAfterRefresh() = 0;
  virtual void AskFundsAgain() = 0;
  // A fill made the openable volume and funds out of date.
  virtual void ForgetFundsFigures() = 0;
  // The fill is counted unless it was seen before in the session; false: seen before.
  virtual bool TakeFill(const Trade_Lite& fill) = 0;
  virtual const TradeSessionSettings& SessionSettings() const = 0;
  virtual int TradeSystemNumber() const = 0;
  // The funds, openable volumes and refusals the answers bring go onto the order panels.
  virtual TradeOrderEntry& OrderEntry() = 0;
  virtual OrderScriptHost& Scripts() = 0;
  virtual PendingOrderHost& PendingOrders() = 0;
  virtual ConditionStopPart& Stops() = 0;
  virtual QueryPagePart& Queries() = 0;
  // The bank page's 期货资金.
  virtual void ShowFuturesFunds(std::string_view funds) = 0;
  // Cancelling, modifying and closing from the lists act through the order panels.
  virtual OrderListHost& OrderActions() = 0;
  virtual QueryGate& SharedQueryGate() = 0;
  // The frame's keyboard flags, for the stop dialog.
  virtual InputState& Input() = 0;
  // An order loaded into the active order panel; replacement: 改单's, sent once the old one stopped.
  virtual void LoadIntoOrderPanel(const PreparedOrder& order, bool replacement) = 0;
  virtual void CancelAllOrders() = 0;
  // The position page's "参数设置" and "帮助" links.
  virtual void OpenOptionsLink() = 0;
  virtual void OpenHelpLink() = 0;
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The window the library's boxes stand over, which also receives the subscription message.
  virtual plat::HWND BoxOwner() const = 0;
  virtual QWidget* DialogParent() const = 0;
  // The keyboard back to the panel; AfterBox: only while the panel shows.
  virtual void ReturnFocus() = 0;
  virtual void ReturnFocusAfterBox() = 0;

 protected:
  ~TradeListsHost() = default;
};

class TradeListsPart {
 public:
  // The lists are made inside listsArea and tradesPage at first use; positionShare is the
  // panel's share of the position list, in millionths.
  TradeListsPart(QWidget* listsArea, QWidget* tradesPage, int* positionShare, TradingTables& tables,
                 TradeListsHost& host);
  ~TradeListsPart();
  TradeListsPart(const TradeListsPart&) = delete;
  TradeListsPart& operator=(const TradeListsPart&) = delete;

  TradeListViews& Views();

  // ---- The library's answers
  void OnOrderAnswer(bool error, const void* record);
  void OnTradeAnswer(bool error, const void* record);
  void OnOrderChanged(const void* record);
  void OnNewFill(const void* record, bool own);   // own: made from an order push
  void OnPositionAnswer(bool error, const void* record);
  void OnSinglePosition(bool error, const void* record);
  void OnReport(bool error, const void* record);
  void OnMaxVolume(bool error, const void* record);
  void OnOrderRefused(bool error, const void* record);
  void OnCancelRefused(bool error, const void* record);
  void OnPasswordChanged(bool error, std::intptr_t value);

  // ---- The lists' handlers
  void OnOrderCancelClick(const std::vector<int>& selected);
  void ModifyOrders(const std::vector<int>& selected);   // 改单
  // A double click on a row of the order list (the order behind it) or of the position list.
  void OrderRowDoubleClicked(int index);
  void PositionRowDoubleClicked(int index);
  // 快捷平仓/反手/锁仓 of the position list (positions) or the order page.
  void OnQuickOpClick(bool positions, QuickOp op, const std::vector<int>& selected);
  // 刷新 of the order, trade and position pages (byUser: the button, else the orders only).
  void RefreshLists(bool byUser);
  // 止损止盈 of the position list and its menu: the stop dialog for the selected position.
  void OpenStopDialogForSelection() { OpenStopDialogFor(Views().SelectedPositions()); }
  void OpenStopDialogFor(const std::vector<int>& rows);
  // The widths of the orders, trades and positions lists' columns, and setting them.
  TradeColumnWidths ListColumnWidths();
  void ApplyColumnWidths(const TradeColumnWidths& widths);
  void OnOrderRadioClick();   // rebuilds the order list for its filter
  // F1 and F2 each keep their filter (the tens and units digit of orderTag): the page shown takes its own.
  void FollowOrderTag();
  // The position list rebuilt with the subscription renewed.
  void PositionsChanged();
  // The periodic single-position refresh of the panel's timer.
  void RefreshFlaggedPositions();
  // The order panels took a contract: its position rows scroll into view.
  void ShowPositionRow(const STKPTR& stock);
  // A single-position answer: the averages and money cells of the row it settles.
  void UpdatePositionAverages(const CZentrikPositionField& answer);
  // The order hint above the list (red error text, or empty for the blue hint).
  void SetOrderHint(std::string_view errorText);

  int orderTag = 10;   // the cancellable filters of F1 (tens) and F2 (units)

 private:
  void WireListActions(TradeListViews& lists);
  void ShowOrderBox(std::string_view text, const char* caption, unsigned icon);
  // Hooks of the automatic-order engine.
  void ProcessFill(const Trade_Lite& fill);
  TodayOpenFn TodayOpenPart() const;

  QWidget* listsArea_;
  QWidget* tradesPage_;
  int* positionShare_;
  TradingTables& tables_;
  TradeListsHost& host_;
  std::unique_ptr<TradeListViews> views_;
  // The order, fill and position lists show their query ran out of memory instead of their hint.
  bool ordersTag_ = false, tradesTag_ = false, positionsTag_ = false;
  int refreshCounter_ = 0;
};

}  // namespace zenterm
