// The review page that follows every trading login: the pending orders, the stop-loss/take-profit
// items and the condition orders left from earlier runs are listed, the user deletes single items
// or all of them, and only 确认 lets them act. GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/trading/condition_orders.h"
#include "analysis/trading/pending_orders.h"
#include "analysis/trading/stop_store.h"

class QLabel;
class QPushButton;

namespace zenterm {

struct TradingTables;
class TXPButton;
class TXPFlatHeaderProc;
class TXPListView;

// What the review needs of the trading panel besides its tables.
class LoginReviewHost : public virtual PendingOrderHost {
 public:
  // The dump of the stop settings after a stop store was written; null for none.
  virtual StopSettingsLog* StopLog() = 0;
  // The account folder with its separator; empty without a login.
  virtual std::string ReviewAccountDir() const = 0;
  virtual ConditionOrderHost& ConditionHost() = 0;
  // A row naming an instrument was selected: the active pane follows it when the account's
  // SyncContract option is on.
  virtual void SyncInstrument(const STKPTR& stock) = 0;
};

// The item a row names: 100000000 + i * 10000 pending order i of the order list, 200000000 +
// p * 10000 + k item k of position p, 300000000 + c * 10000 condition order c; 0 a blank row.
inline constexpr std::int64_t kReviewPending = 100000000;
inline constexpr std::int64_t kReviewStop = 200000000;
inline constexpr std::int64_t kReviewCondition = 300000000;

struct ReviewRow {
  std::int64_t data = 0;
  std::string caption, contract, volume, trigger, action;
};

// True when a pending order, a stop-loss/take-profit item or a condition order waits.
bool HasAutomaticItems(const TradingTables& tables);
// The review list's rows: pending orders, a blank row, stop items, a blank row, condition orders
// (newest first). A store shared by the two records of one position is listed once.
std::vector<ReviewRow> ReviewRows(const MarketRegistry& markets, const TradingTables& tables);
// "止损: %.2f" in 16 bytes, "浮动止损: %.2f" in 20, "止盈: %.2f" in 16 ("---" for an unset value).
std::string StopTriggerText(const StopItem& item);
// "当 最新价>=3000.00 时以 卖一价 调整2价位 买开仓" and its variants.
std::string ReviewConditionText(const ConditionOrder& order, int decimals);
// Deletes the item a row names and saves its file; false when the number names none.
bool DeleteReviewItem(TradingTables& tables, std::int64_t data, LoginReviewHost& host);
// 全部删除: every pending order, stop item and condition order, each file saved.
void DeleteAllReviewItems(TradingTables& tables, LoginReviewHost& host);

// Panel21 with its text Label47, the list XPListView5 and the buttons 确认 (XPButton50, its
// handler is the panel's), 全部删除 (XPButton51) and 退出 (XPButton52, the panel's).
class TLoginReviewPage : public QWidget {
 public:
  TLoginReviewPage(QWidget* parent, TradingTables& tables, LoginReviewHost& host);
  ~TLoginReviewPage() override;

  void FillReviewList();
  // A click in the 操作 column of a row deletes its item.
  void DeleteRow(int row);
  void DeleteAll();
  // The context menu of a selected row: 删除 and 全部删除.
  void RowMenu(int row);
  void RowSelected(int row);
  int RowCount() const;
  std::vector<ReviewRow> Rows() const { return rows_; }

  QLabel* Label47;
  TXPListView* XPListView5;
  TXPButton* XPButton50;
  TXPButton* XPButton51;
  TXPButton* XPButton52;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TradingTables& tables_;
  LoginReviewHost& host_;
  std::vector<ReviewRow> rows_;
  std::unique_ptr<TXPFlatHeaderProc> headerProc_;
};

}  // namespace zenterm
