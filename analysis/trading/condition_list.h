// The condition tab strip of the trading panel (价格触发 the editor, 条件单列表 the waiting condition
// orders with 修改, 删除 and 立即下单, 已触发的条件单 the fired ones from Dealed.dat) and the
// event-log page that shows the day's trade-log text files. GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/trading/condition_orders.h"

namespace zenterm {

class MarketRegistry;
struct TradingTables;
class TConditionEditor;
class TXPButton;
class TXPFlatHeaderProc;
class TXPListView;
class TXPMemo;
class TXPTabControl;
class ConditionEditorHost;

// The display decimals of an instrument (2 when it is unknown).
int InstrumentDecimals(const MarketRegistry& markets, const STKPTR& stock);
// "CF1601(最新价) >= 3000.00".
std::string ConditionText(const ConditionOrder& order, int decimals);
// Price mode 2 the specified price; else "卖一价 调整2价位" (a buy) or "买一价" without adjustment.
std::string ConditionPriceText(const ConditionOrder& order, int decimals);
// "买开仓 2 (投机)".
std::string ConditionVolumeText(const ConditionOrder& order);

// One fired condition order of Dealed.dat: its order head and the local time it fired.
struct FiredCondition {
  ConditionOrder order{};
  StoredTime firedAt{};
};
// The newest 100 records of Dealed.dat, oldest first. A file of 151 records or more is cut to
// those 100 (replaced in one step); a missing or foreign file gives none and is left alone.
std::vector<FiredCondition> ReadConditionHistory(const std::string& accountDir);

// The trade-log text file a tab of the event-log page shows: 0 all, 1 quick operations,
// 2 stop-loss/take-profit, 3 condition orders. Empty without an account or a trading date.
std::string EventLogFile(const std::string& accountDir, const std::string& tradeDate, int tab);

// XPTabControl4 with the editor Panel18, the list XPListView4 and its buttons.
class TConditionPages : public QWidget {
 public:
  TConditionPages(QWidget* parent, TradingTables& tables, ConditionEditorHost& host);
  ~TConditionPages() override;

  // Switches the strip to tab (0 editor, 1 list, 2 history) and fills it.
  void ShowTab(int tab);
  void TabChanged();
  void EditSelected();     // 修改
  void DeleteOrders();     // 删除 / 全部删除
  void SendSelectedNow();  // 立即下单
  // Rebuilds the list when it shows (after condition orders fired).
  void RefreshIfListing();
  int Tab() const;
  // The rows the list shows, each as its cells.
  std::vector<std::vector<std::string>> ListRows() const;
  void SelectRows(const std::vector<int>& rows);

  TXPTabControl* XPTabControl4;
  TConditionEditor* Panel18;
  TXPListView* XPListView4;
  TXPButton* Button6;
  TXPButton* Button5;
  TXPButton* XPButton29;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillList();
  void FillHistory();
  std::vector<int> SelectedRows() const;
  int Box(const char* text, unsigned flags);

  TradingTables& tables_;
  ConditionEditorHost& host_;
  std::unique_ptr<TXPFlatHeaderProc> headerProc_;
};

// XPTabControl5 (全部, 快捷操作, 止损止盈, 条件单) over the memo XPMemo2.
class TEventLogPage : public QWidget {
 public:
  explicit TEventLogPage(QWidget* parent);
  // Loads the chosen tab's file of the account's trade log for that trading date.
  void LoadLog(const std::string& accountDir, const std::string& tradeDate);
  void SetTab(int tab);
  std::string Text() const;

  TXPTabControl* XPTabControl5;
  TXPMemo* XPMemo2;
  // Where the log is read from when the tab changes.
  std::function<std::string()> accountDir;
  std::function<std::string()> tradeDate;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace zenterm
