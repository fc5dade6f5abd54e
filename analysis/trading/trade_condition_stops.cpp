/*
 * Connects condition orders, stop orders and the login review with the trading panel. Its pages
 * are made inside their placeholders at first use, and many methods only pass a call on to the
 * host or to an engine function, which gets this object to call back. LoadStopWiring puts the
 * account folder into stopSettings_; while that is empty, RunEngine and OnPositionListComplete do
 * nothing. Quotes enter through RunEngine and TestConditionOrders, and failures of the stop engine
 * are collected and shown once the quote is done.
 */
#include "analysis/trading/trade_condition_stops.h"

#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/stop_order_dialog.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_settings_dumps.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

// The page fills its placeholder whatever size the panel's layout gives it.
template <typename Page>
Page* FillPlaceholder(QWidget* placeholder, Page* page) {
  // Constructing the layout with the placeholder installs it there and gives it to the placeholder
  // to own.
  auto* layout = new QVBoxLayout(placeholder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
  return page;
}

}  // namespace

ConditionStopPart::ConditionStopPart(TradingTables& tables, ConditionStopHost& host)
    : tables_(tables), host_(host), context_(std::make_unique<QObject>()) {}

ConditionStopPart::~ConditionStopPart() = default;

// Only remembers the places. It must run before the pages are needed: until then the page getters
// return null, and callers such as FillReviewList and LoadAccountConditions use the result without
// a test.
void ConditionStopPart::BuildPages(QWidget* conditionPlace, QWidget* logPlace, QWidget* reviewPlace) {
  conditionPlace_ = conditionPlace;
  logPlace_ = logPlace;
  reviewPlace_ = reviewPlace;
}

// Makes the page at the first call and returns the same one later, so the two buttons are wired
// once.
TLoginReviewPage* ConditionStopPart::ReviewPage() {
  if (!reviewPage_ && reviewPlace_) {
    reviewPage_ = FillPlaceholder(reviewPlace_, new TLoginReviewPage(reviewPlace_, tables_, *this));
    reviewPage_->XPButton50->OnClick = [this](TObject*) { host_.ReviewConfirmed(); };
    reviewPage_->XPButton52->OnClick = [this](TObject*) { host_.ReviewClosed(); };
  }
  return reviewPage_;
}

TConditionPages* ConditionStopPart::ConditionPages() {
  if (!conditionPages_ && conditionPlace_)
    conditionPages_ = FillPlaceholder(conditionPlace_, new TConditionPages(conditionPlace_, tables_, *this));
  return conditionPages_;
}

TEventLogPage* ConditionStopPart::EventLogPage() {
  if (!eventLogPage_ && logPlace_) {
    eventLogPage_ = FillPlaceholder(logPlace_, new TEventLogPage(logPlace_));
    // Given as callbacks and not as values, so the page gets the folder and date that hold when it
    // asks, also after a change of session.
    eventLogPage_->accountDir = [this] { return host_.Library().AccountDir(); };
    eventLogPage_->tradeDate = [this] { return host_.Library().TradeDate(); };
  }
  return eventLogPage_;
}

// Both lists are loaded before the page is filled and shown. The session's validity default is set
// after ResetEditor, so it has the last word on that field.
void ConditionStopPart::LoadAccountConditions(const std::string& accountDir, std::uint32_t tradeDate) {
  LoadConditionOrders(tables_, accountDir, tradeDate, *this);
  LoadConditionPresets(tables_, accountDir, *this);
  TConditionEditor* editor = ConditionPages()->Panel18;
  editor->FillContracts();
  editor->ResetEditor();
  editor->SetValidityDefault(host_.SessionSettings().COExpiredDefault);
  ConditionPages()->ShowTab(0);
}

// The log is read again each time its tab is shown. States other than these two need nothing.
void ConditionStopPart::TabShown(int state) {
  if (state == kStateLogTab) EventLogPage()->LoadLog(host_.Library().AccountDir(), host_.Library().TradeDate());
  if (state == kStateConditionTab) ConditionPages()->RefreshIfListing();
}

void ConditionStopPart::FillReviewList() { ReviewPage()->FillReviewList(); }

void ConditionStopPart::ClearReviewList() {
  if (reviewPage_) reviewPage_->XPListView5->Clear();   // a page not made yet has no rows
}

void ConditionStopPart::FocusReviewPage() { ReviewPage()->XPButton50->SetFocus(); }

int ConditionStopPart::ShowBox(std::string_view text, std::string_view caption, unsigned flags) {
  return host_.ShowBox(text, caption, flags);
}

bool ConditionStopPart::AutoOrdersEnabled() const { return host_.AutoOrdersEnabled(); }

// The zenterm:: prefix is needed: without it the name would find this member function, which hides
// the free one.
void ConditionStopPart::LogConditionSettings() { zenterm::LogConditionSettings(host_.Library(), tables_.conditionOrders); }

void ConditionStopPart::ConditionOrdersFired() { ConditionPages()->RefreshIfListing(); }

void ConditionStopPart::ConditionInstrumentsChanged() { host_.RenewSubscription(); }

plat::HWND ConditionStopPart::BoxOwner() const { return host_.PendingOrders().BoxOwner(); }

void ConditionStopPart::RefreshOrderList() { host_.PendingOrders().RefreshOrderList(); }

void ConditionStopPart::LogPendingSettings() { host_.PendingOrders().LogPendingSettings(); }

std::string ConditionStopPart::ReviewAccountDir() const { return host_.Library().AccountDir(); }

// Called for an instrument the pages want shown; the panel follows only when the SyncContract
// setting is on.
void ConditionStopPart::SyncInstrument(const STKPTR& stock) {
  if (host_.SessionSettings().SyncContract) host_.ShowInstrument(stock);
}

std::uint32_t ConditionStopPart::ConditionTradeDate() const { return host_.Library().TradeDateNumber(); }

void ConditionStopPart::StartConditionScripts() { StartOrderScripts(tables_, host_.Scripts()); }

// Replaces stopSettings_ as a whole, so what TakeEngineSettings copied in before is overwritten
// and has to be taken again afterwards.
void ConditionStopPart::LoadStopWiring(const std::string& accountIni) {
  stopSettings_ = LoadStopEngineSettings(accountIni);
  // Kept for the per-quote checks, which must not build paths.
  stopSettings_.accountDir = host_.Library().AccountDir();
  stopProblems_.clear();
  // Counts how many entries of stopProblems_ have been shown, so it must go back to 0 together
  // with the list. A failure shown in the last session can then be shown again in this one.
  stopProblemsShown_ = 0;
}

// Copies the session's settings into the stop engine's settings and the caller's script settings.
// In each pair of o, slot 0 takes the plain setting and slot 1 the one whose name ends in S.
// Numeric switches become true for a value other than 0.
void ConditionStopPart::TakeEngineSettings(OrderScriptSettings& o) {
  const TradeSessionSettings& s = host_.SessionSettings();
  stopSettings_.triggerMethodL = s.StopTriggerMethodL;
  stopSettings_.triggerMethodP = s.StopTriggerMethodP;
  stopSettings_.trigger = s.StopTrigger;
  stopSettings_.triggerP = s.StopTriggerP;
  stopSettings_.lossAtPrice = s.StopLossPrice != 0;
  stopSettings_.profitAtPrice = s.StopProfitPrice != 0;
  o.priceOffset[0] = s.PriceOffset, o.priceOffset[1] = s.PriceOffsetS;
  o.timeOut[0] = s.TimeOut, o.timeOut[1] = s.TimeOutS;
  o.reInputOrder[0] = s.ReInputOrder != 0, o.reInputOrder[1] = s.ReInputOrderS != 0;
  o.actionOnLimit[0] = s.ActionOnLimit != 0, o.actionOnLimit[1] = s.ActionOnLimitS != 0;
  // Takes effect only with trade system 1, whatever the setting says.
  o.autopending3 = s.Autopending3 != 0 && host_.TradeSystemNumber() == 1;
}

void ConditionStopPart::RunEngine(const STKPTR& stock, const RealQuote& quote) {
  if (stopSettings_.accountDir.empty()) return;   // no session
  zenterm::StopOrderEngine(tables_, host_.Library().Contracts(), stopSettings_, *this, stock, quote);
}

void ConditionStopPart::TestConditionOrders(const STKPTR& stock, const RealQuote& quote) {
  CheckConditionOrders(tables_, stopSettings_.accountDir, stock, quote, *this);
}

// startRun begins the order scripts; later calls pass false and move the running ones on by a
// tick.
void ConditionStopPart::RunOrderScripts(bool startRun) {
  if (startRun) StartOrderScripts(tables_, host_.Scripts());
  else OrderScriptTick(tables_, host_.Scripts());
}

// Sub-items 6, 7 and 8 of the positions list: columns 7, 8 and 9. A list that does not show the
// positions array row for row is left to its next rebuild.
void ConditionStopPart::SetStopMark(int row, bool hasItems) {
  TXPListView& list = host_.PositionList();
  // Equal counts are taken as the sign that list row and array index match. During a rebuild they
  // can differ, and the mark would land on another position's row.
  if (list.ItemCount() == tables_.positions.GetCount()) TradeListViews::SetCell(list, row, 9, hasItems ? "√" : "");
}

void ConditionStopPart::SetFloatingProfit(int row, const std::string& byOpen, const std::string& byPosition) {
  TXPListView& list = host_.PositionList();
  if (list.ItemCount() != tables_.positions.GetCount()) return;
  TradeListViews::SetCell(list, row, 7, byOpen);
  TradeListViews::SetCell(list, row, 8, byPosition);
}

// The open dialog decides by itself whether the position is the one it shows.
void ConditionStopPart::StopItemsChanged(const InvestorPosition_Lite& position) {
  if (openStopDialog) openStopDialog->RefreshIfPosition(position);
}

// The dialog is the receiver of the queued call, so Qt drops the call if the dialog is deleted
// first.
void ConditionStopPart::CloseStopDialog() {
  // Posted: the fill is still being processed, and the dialog may be inside a question box.
  if (openStopDialog) QMetaObject::invokeMethod(openStopDialog, &QDialog::reject, Qt::QueuedConnection);
}

void ConditionStopPart::ReportStopProblem(const std::string& text) {
  // The engine runs inside the quote handler: the box waits until the quote is done, and a
  // failure that repeats on every quote is shown once per session (the trade log has them all).
  if (std::find(stopProblems_.begin(), stopProblems_.end(), text) != stopProblems_.end()) return;
  // Kept after it has been shown, because the search above uses the list to recognise repeats.
  stopProblems_.push_back(text);
  // Example: the first text makes 1 - 0 = 1 and starts the timer. A second text before the timer
  // fires makes 2 - 0 = 2 and returns, as the waiting loop will show both.
  if (stopProblems_.size() - stopProblemsShown_ > 1) return;   // a box is already on its way
  // context_ is the timer's receiver and dies with this object, so a waiting call cannot run on a
  // destroyed part.
  QTimer::singleShot(0, context_.get(), [this] {
    while (stopProblemsShown_ < stopProblems_.size()) {
      // The text is copied and counted before the box opens. The box runs its own event loop, in
      // which new problems can make the vector move its strings or a new session can clear it.
      const std::string text = stopProblems_[stopProblemsShown_++];
      ShowBox(text, "错误", plat::MB_ICONWARNING);
    }
  });
}

// Writes one line per stop item under a heading; the heading appears even when no position has
// stops.
void ConditionStopPart::LogStopOrders() {
  TradeLogWrite(host_.Library(), 's', "当前止损止盈设置:", true);
  for (int i = 0; i < tables_.positions.GetCount(); ++i) {
    const InvestorPosition_Lite& p = tables_.positions.GetAt(i);
    if (!p.stops) continue;
    // A list the today's and the earlier record share is written once, at the today's part.
    if (p.DateKind == 1 && p.stops->shareCount > 1) continue;
    const std::string code(p.ContractCode, strnlen(p.ContractCode, sizeof p.ContractCode));
    // Only '2' is written as the buy side and, below, only '3' as hedge; other values fall to the
    // second word.
    const char* direction = p.PosiDirection == '2' ? "买" : "卖";
    const char* hedge = p.HedgeFlag == '3' ? "保" : "投";
    for (int k = 0; k < p.stops->items.GetCount(); ++k) {
      const StopItem& item = p.stops->items.GetAt(k);
      // An expiry of 0 is logged as permanent, another value as valid for the day.
      TradeLogWrite(host_.Library(), 's',
                    TradeFormat("%s%s%s %i手，止损:%.2f、浮动止损:%.2f、止盈:%.2f、参考价:%.2f，有效期：%s。", code.c_str(),
                                direction, hedge, item.volume, item.stopLoss, item.trailing, item.takeProfit,
                                item.reference, item.expiry != 0 ? "当日" : "永久"),
                    false);
    }
  }
}

// True when LoadStopStores reports something other than 0; without a session nothing is loaded and
// the answer is false.
bool ConditionStopPart::OnPositionListComplete() {
  if (stopSettings_.accountDir.empty()) return false;
  return LoadStopStores(tables_.positions, stopSettings_.accountDir, host_.Library().TradeDateNumber(), this) != 0;
}

// Counterpart of OnPositionListComplete: the stop stores hang on the position records, so they are
// released while those records still exist and are loaded again from the account folder once the
// new list is complete.
void ConditionStopPart::BeforePositionListRebuild() { FreeStopStores(tables_.positions); }

}  // namespace zenterm
