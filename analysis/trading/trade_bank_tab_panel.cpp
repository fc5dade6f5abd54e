// The trading panel's bank transfer page: the handlers over the bank events' page, and its
// widgets inside the page's place.
#include "analysis/trading/trade_bank_tab_widgets.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"

namespace zenterm {

BankTab& TTradePanel::Bank() {
  if (!bankTab_) bankTab_ = std::make_shared<BankTab>(BankEvents().page, tables.banks);
  return *bankTab_;
}

BankTabWidgets& TTradePanel::BankWidgets() {
  if (!bankWidgets_) {
    bankWidgets_ = std::make_shared<BankTabWidgets>(w_->XPTabControl3, Bank(), BankEvents().page);
    bankWidgets_->fallbackText = [this] { return bankNotice; };
  }
  return *bankWidgets_;
}

void TTradePanel::OpenBankPage() {
  Bank().Open();
  BankWidgets().Resize();
  RefreshBankPage();
}

void TTradePanel::RefreshBankPage() {
  if (bankWidgets_) bankWidgets_->Render();
}

}  // namespace zenterm
