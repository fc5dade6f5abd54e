// The trading panel's condition tab (editor, list, history), its event-log page and the review
// page that ends every login, on the placeholders of the panel's widgets.
#include <QVBoxLayout>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/trade_account.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"

namespace zenterm {

namespace {

// The page fills its placeholder whatever size the panel's layout gives it.
template <typename Page>
Page* FillPlaceholder(QWidget* placeholder, Page* page) {
  auto* layout = new QVBoxLayout(placeholder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
  return page;
}

}  // namespace

void TTradePanel::BuildConditionPages() {
  TradePanelWidgets& w = *w_;
  conditionPages_ = FillPlaceholder(w.XPTabControl4, new TConditionPages(w.XPTabControl4, tables, *this));
  eventLogPage_ = FillPlaceholder(w.XPTabControl5, new TEventLogPage(w.XPTabControl5));
  eventLogPage_->accountDir = [] { return TradeAccountDir(); };
  eventLogPage_->tradeDate = [] { return TradeDateText(); };
  reviewPage_ = FillPlaceholder(w.Panel21, new TLoginReviewPage(w.Panel21, tables, *this));
  reviewPage_->XPButton50->OnClick = [this](TObject*) { ConfirmLoginReview(); };
  reviewPage_->XPButton52->OnClick = [this](TObject*) { OnTradeCloseClick(true); };
}

StopSettingsLog* TTradePanel::StopLog() { return dynamic_cast<StopSettingsLog*>(this); }

std::string TTradePanel::ReviewAccountDir() const { return TradeAccountDir(); }

std::uint32_t TTradePanel::ConditionTradeDate() const { return TradeDateNumber(); }

void TTradePanel::StartConditionScripts() { StartOrderScripts(tables, Scripts()); }

void TTradePanel::ConditionOrdersFired() { conditionPages_->RefreshIfListing(); }

void TTradePanel::ClearReviewList() { reviewPage_->XPListView5->Clear(); }

void TTradePanel::FocusReviewPage() { reviewPage_->XPButton50->SetFocus(); }

void TTradePanel::FillReviewList() { reviewPage_->FillReviewList(); }

void TTradePanel::XPButton51Click() { reviewPage_->XPButton51Click(); }

void TTradePanel::ConditionContractsLoaded() {
  TConditionEditor* editor = conditionPages_->Panel18;
  editor->FillContracts();
  editor->ResetEditor();
  editor->SetValidityDefault(settings.COExpiredDefault);
  conditionPages_->ShowTab(0);
}

void TTradePanel::ConditionTabShown(int state) {
  if (state == kStateLogTab) eventLogPage_->XPTabControl5Change(TradeAccountDir(), TradeDateText());
  if (state == kStateConditionTab) conditionPages_->RefreshIfListing();
}

void TTradePanel::ConfirmLoginReview() {
  relogin_ = false;
  state_ = kStateTrading;
  // A floating panel was docked for the login sequence; it floats again.
  if (settings.FloatUI && docked_) OnTradeFloatClick(false);
  if (StopSettingsLog* log = StopLog()) log->LogStopSettings();
  LogConditionSettings();
  LogPendingSettings();
  WriteTradeLog('c', "止损止盈和条件单已启用。");
  autoOrders_ = true;
  SendPendingOrders(tables, *this, "", autoOrders_);
  Panel7Resize(true);
  AskFundsAgain();   // the new session's volume and funds
}

}  // namespace zenterm
