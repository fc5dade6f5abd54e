// The trading panel's automatic orders: the condition tab (editor, list, history), the event-log
// page, the review page that ends every login, and the stop-loss/take-profit engine's side of the
// panel (its settings, the marks and floating profits of the position list, the problems it
// reports). Every real-time quote runs the stop engine and the condition check through here.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_orders.h"
#include "analysis/trading/login_review.h"
#include "analysis/trading/order_script.h"
#include "analysis/trading/stop_engine.h"

class QObject;
class QWidget;

namespace zenterm {

class TradeLibrary;
class TConditionPages;
class TSetStopOrderDlg;
class TEventLogPage;
class TXPListView;
struct TradeSessionSettings;

// What the automatic orders need of the panel.
class ConditionStopHost {
 public:
  // The library the panel bound, with its contract table.
  virtual TradeLibrary& Library() = 0;
  // A modal box over the frame; the button pressed.
  virtual int ShowBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The switch the review's 确认 turns on; off, nothing fires.
  virtual bool AutoOrdersEnabled() const = 0;
  // The pending orders' owner of boxes, their list view and their settings dump.
  virtual PendingOrderHost& PendingOrders() = 0;
  // The script runner (the message page) the fired orders are queued to.
  virtual OrderScriptHost& Scripts() = 0;
  // The options of the session (stop triggers, the condition validity, SyncContract).
  virtual const TradeSessionSettings& SessionSettings() const = 0;
  virtual int TradeSystemNumber() const = 0;
  // The position list, whose rows get the stop marks and floating profits.
  virtual TXPListView& PositionList() = 0;
  // The active pane of the page shows the instrument.
  virtual void ShowInstrument(const STKPTR& stock) = 0;
  // The real-time subscription is renewed.
  virtual void RenewSubscription() = 0;
  // 确认 and 关闭 of the login-time review page.
  virtual void ReviewConfirmed() = 0;
  virtual void ReviewClosed() = 0;

 protected:
  ~ConditionStopHost() = default;
};

class ConditionStopPart : public ConditionOrderHost,
                          public LoginReviewHost,
                          public ConditionEditorHost,
                          public StopEngineHost {
 public:
  ConditionStopPart(TradingTables& tables, ConditionStopHost& host);
  ~ConditionStopPart() override;
  ConditionStopPart(const ConditionStopPart&) = delete;
  ConditionStopPart& operator=(const ConditionStopPart&) = delete;

  // The places of the three pages. Each page fills its place (a child of it, owned by Qt) when
  // first used: out of sight until a login, they are not made at start.
  void BuildPages(QWidget* conditionPlace, QWidget* logPlace, QWidget* reviewPlace);
  TConditionPages* ConditionPages();
  TEventLogPage* EventLogPage();
  TLoginReviewPage* ReviewPage();

  // The condition and preset orders of the account, after its contract list; the editor's
  // contract box and its first state follow.
  void LoadAccountConditions(const std::string& accountDir, std::uint32_t tradeDate);
  // A trading tab was chosen: the condition and log pages fill themselves.
  void TabShown(int state);
  void FillReviewList();
  void ClearReviewList();
  void FocusReviewPage();

  // Reads the account's stop settings and keeps its folder for the per-quote checks.
  void LoadStopWiring(const std::string& accountIni);
  // The session ended: the per-quote checks stop.
  void EndSession() { stopSettings_.accountDir.clear(); }
  const StopEngineSettings& StopSettings() const { return stopSettings_; }
  // The stop engine and the script runner take the session's options (after the dialog's 确定).
  void TakeEngineSettings(OrderScriptSettings& scripts);
  // One real-time quote through the stop engine and the condition check.
  void RunEngine(const STKPTR& stock, const RealQuote& quote);
  // "当前止损止盈设置:" and one line per stop item to the trade log (kind 's').
  void LogStopOrders();
  // The position list is complete: the stop items of its records are read (and logged). True
  // when memory ran out.
  bool OnPositionListComplete();
  // The positions are about to be queried again: their stores are let go.
  void BeforePositionListRebuild();
  // The stop dialog while it shows: reloaded when its position's items change, closed when a
  // fill closes a position (the record it edits may be gone).
  TSetStopOrderDlg* openStopDialog = nullptr;
  void CloseStopDialog();

  // ---- ConditionOrderHost
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override;
  bool AutoOrdersEnabled() const override;
  void LogConditionSettings() override;
  void ConditionOrdersFired() override;
  void ConditionInstrumentsChanged() override;
  // ---- PendingOrderHost of the review
  plat::HWND BoxOwner() const override;
  TradeLibrary& Library() override { return host_.Library(); }
  void RefreshOrderList() override;
  void LogPendingSettings() override;
  // ---- LoginReviewHost
  StopSettingsLog* StopLog() override { return this; }
  std::string ReviewAccountDir() const override;
  ConditionOrderHost& ConditionHost() override { return *this; }
  void SyncInstrument(const STKPTR& stock) override;
  // ---- ConditionEditorHost
  ConditionOrderHost& Conditions() override { return *this; }
  std::string ConditionAccountDir() const override { return ReviewAccountDir(); }
  std::uint32_t ConditionTradeDate() const override;
  void StartConditionScripts() override;
  // ---- StopEngineHost
  void LogStopSettings() override { LogStopOrders(); }
  void SetStopMark(int row, bool hasItems) override;
  void SetFloatingProfit(int row, const std::string& byOpen, const std::string& byPosition) override;
  void StopItemsChanged(const InvestorPosition_Lite& position) override;
  void ReportStopProblem(const std::string& text) override;
  void TestConditionOrders(const STKPTR& stock, const RealQuote& quote) override;
  void RunOrderScripts(bool startRun) override;

 private:
  TradingTables& tables_;
  ConditionStopHost& host_;
  QWidget* conditionPlace_ = nullptr;
  QWidget* logPlace_ = nullptr;
  QWidget* reviewPlace_ = nullptr;
  TConditionPages* conditionPages_ = nullptr;
  TEventLogPage* eventLogPage_ = nullptr;
  TLoginReviewPage* reviewPage_ = nullptr;
  StopEngineSettings stopSettings_;
  std::vector<std::string> stopProblems_;   // of this session, each shown once after its quote
  std::size_t stopProblemsShown_ = 0;
  // The context of the queued boxes: gone with the part.
  std::unique_ptr<QObject> context_;
};

}  // namespace zenterm
