// The day's orders, fills and positions as the three trading lists show them, and what keeps the
// session's tables in step with the library's order, fill and position records: the order merge,
// the fill reports inside order pushes, the average prices and today's part of a position, the
// lots frozen by working closing orders. The row models carry no Qt; TradeListViews puts them on
// the report-style list views. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/trading/trade_list_menus.h"
#include "analysis/trading/trade_lists.h"

class QWidget;
class QLabel;
class QRadioButton;

namespace zenterm {

class MarketRegistry;
class TXPListView;
class TradeListArea;
struct CContractInfo;

// ---- Rows

// One row of a trading list. Rows never keep array indexes: the order list finds its row by the
// order number, and a summary row adds its fills up in numbers rather than from its texts.
struct TradeListRow {
  std::string key;                 // order number (orders), fill number (trades), "" (positions)
  std::vector<std::string> cells;  // caption first
  std::int64_t volume = 0;         // summary rows: lots and price times lots of their fills
  double amount = 0;
};

enum class TradeListMode { Detail, ByOrder, ByContract };

std::vector<std::string> OrderCells(const CZentrikOrderField& order);
std::vector<std::string> TradeCells(const Trade_Lite& trade);

// What the position cells need besides the record: the contract (null when not tradable), the
// live last price and previous close in money (0 without a quote) and the trade-system number.
struct PositionPricing {
  const CContractInfo* contract = nullptr;
  double last = 0;
  double previousClose = 0;
  int tradeSystem = 0;
};
std::vector<std::string> PositionCells(const InvestorPosition_Lite& position, const PositionPricing& pricing);
// The store's live quote of the contract's instrument, in money.
PositionPricing LivePricing(const MarketRegistry& markets, const CContractInfo* contract, int tradeSystem);
// A position's cells priced live, its contract looked up by code.
std::vector<std::string> PositionRowCells(const TradeLibrary& library, const InvestorPosition_Lite& position,
                                          int tradeSystem);

// Newest first; with cancellableOnly the orders that can no longer change are left out.
std::vector<TradeListRow> BuildOrderRows(const EArray<CZentrikOrderField>& orders, bool cancellableOnly);
std::vector<TradeListRow> BuildTradeRows(const EArray<Trade_Lite>& trades, TradeListMode mode);
// One fill joins its summary row, or a new row goes on top.
void AddTradeRow(std::vector<TradeListRow>& rows, const Trade_Lite& trade, TradeListMode mode);

// ---- Orders and fills

// Copies a newer record of an order into the older one.
void MergeOrder(CZentrikOrderField& older, const CZentrikOrderField& newer);
// Index of the first order with that number (case-insensitive), -1 when none.
int FindOrderIndex(const EArray<CZentrikOrderField>& orders, const char* orderNo);
// The exchange order number of the first order with that number into out; false when none.
bool FindSysOrderNo(const EArray<CZentrikOrderField>& orders, const char* orderNo, char (&out)[21]);
// Close today becomes close where the contract's exchange has no close-today orders; forced
// close and close yesterday become close.
void NormaliseOffset(const TradeLibrary& library, Trade_Lite& trade);
// The fill a fill report (an order record with VolumeTotal 0) stands for; its number is the
// 21-byte text at offset 174 of the record.
CZentrikTradeField FillOfReport(const CZentrikOrderField& report);
// The stored order of a fill report takes the reported state; the report then becomes the stored
// order, so that what follows works on the whole order.
void ApplyFillReport(EArray<CZentrikOrderField>& orders, CZentrikOrderField& report);
// True when the push repeats an older state of the stored order.
bool IsOlderPush(const CZentrikOrderField& push, const CZentrikOrderField& stored);

// ---- Positions

// Today's opening lots still held of one position side and their average price.
struct TodayOpen {
  int volume = 0;
  double average = 0;
};
using TodayOpenFn = std::function<TodayOpen(const InvestorPosition_Lite& position, bool todayPart)>;
// One answer of the position query: none (volume 0), one record, or yesterday's and today's
// parts. closeToday: the contract's exchange needs close-today orders.
std::vector<InvestorPosition_Lite> PositionRecords(const MarketRegistry& markets, const CZentrikPositionField& answer,
                                                   const CContractInfo* contract, bool closeToday,
                                                   const TodayOpenFn& todayOpen);
// The records of an answer's contract (case-insensitive), direction and hedge, and their lots.
std::vector<int> PositionSide(const EArray<InvestorPosition_Lite>& positions, const CZentrikPositionField& answer,
                              std::int64_t& held);
// Averages of a single-position answer for the records of its side that add up to its volume;
// their refresh flag goes. The indexes changed.
std::vector<int> ApplySinglePosition(EArray<InvestorPosition_Lite>& positions, const CZentrikPositionField& answer,
                                     const CContractInfo* contract);

// Lots of working closing orders held against each position.
void RecalcFrozenVolumes(const TradeLibrary& library, EArray<InvestorPosition_Lite>& positions,
                         const EArray<CZentrikOrderField>& orders);
// The same for the positions one changed order can close; the indexes of those positions.
std::vector<int> UpdateFrozenForOrder(const TradeLibrary& library, EArray<InvestorPosition_Lite>& positions,
                                      const EArray<CZentrikOrderField>& orders, const CZentrikOrderField& changed);

// ---- Funds and refusals

// Label1005 after a funds answer: a volume part ("可开: ...") stays, with one funds part behind it.
std::string FundsLabelText(std::string_view label, double funds);
// A refused order's text without the back end's "Server message:" tail, with the help for a close
// beyond the closable lots.
std::string OrderRefusalText(std::string_view text);

// ---- The list views

// The three lists with their radio buttons and hint labels; made by the trading panel inside its
// lists area and trade page.
class TradeListViews {
 public:
  // library: where the position rows look their contracts up.
  TradeListViews(QWidget* listsArea, QWidget* tradePage, const TradeLibrary& library);
  ~TradeListViews();
  TradeListViews(const TradeListViews&) = delete;
  TradeListViews& operator=(const TradeListViews&) = delete;

  TXPListView& XPListView1() { return *orders_; }
  TXPListView& XPListView2() { return *trades_; }
  TXPListView& XPListView3() { return *positions_; }
  QLabel* Label13;   // above the orders
  QLabel* Label14;   // above the positions
  QLabel* Label15;   // above the fills
  QRadioButton* XPRadioButton1;   // 全部
  QRadioButton* XPRadioButton2;   // 可撤单
  QRadioButton* XPRadioButton3;   // 成交明细
  QRadioButton* XPRadioButton4;   // 按委托汇总
  QRadioButton* XPRadioButton5;   // 按合约汇总

  bool CancellableOnly() const;
  TradeListMode TradeMode() const;
  // Puts the rows on a list (its selection goes).
  static void Show(TXPListView& list, const std::vector<TradeListRow>& rows);
  // Rewrites one cell of the row at index; nothing when there is no such row.
  static void SetCell(TXPListView& list, int row, int column, const std::string& text);
  // Colour 0x00BBGGRR.
  static void SetLabel(QLabel* label, std::string_view text, std::uint32_t color);

  std::vector<TradeListRow> orderRows, tradeRows;
  // The order behind a row of the order list (-1 none), and the selected orders and positions.
  int OrderIndexOfRow(int row, const EArray<CZentrikOrderField>& orders) const;
  std::vector<int> SelectedOrders(const EArray<CZentrikOrderField>& orders);
  std::vector<int> SelectedPositions();
  // The lists again from the session's records: the orders (all or the cancellable ones), the
  // fills in the chosen view, the positions; a position row in place; the available volumes.
  void ShowOrders(const EArray<CZentrikOrderField>& orders, bool cancellableOnly);
  void ShowTrades(const EArray<Trade_Lite>& trades);
  void ShowPositions(const EArray<InvestorPosition_Lite>& positions, int tradeSystem);
  void RefreshPositionRow(int index, const EArray<InvestorPosition_Lite>& positions, int tradeSystem);
  void ShowAvailableVolumes(const EArray<InvestorPosition_Lite>& positions);
  // The label above the orders: an error in red, else the blue hint unless the list's own
  // out-of-memory warning stands.
  void SetOrderHint(std::string_view error, bool keepWarning);
  // What the list pages' buttons and menus run.
  TradeListActions actions;
  // The panels, splitter and buttons of the lists area.
  TradeListArea& Area() { return *area_; }

 private:
  const TradeLibrary& library_;
  // Goes after the lists: its panels hold them.
  std::unique_ptr<TradeListArea> area_;
  std::unique_ptr<TXPListView> orders_, trades_, positions_;
};

}  // namespace zenterm
