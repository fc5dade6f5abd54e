/*
 * Creates the bank tab and its widgets on first use and redraws them from the page model that the
 * bank event handlers fill. Open builds both, sizes the widgets and draws them.
 */
#include "analysis/trading/trade_bank_page.h"

#include "analysis/trading/trade_bank_events.h"
#include "analysis/trading/trade_bank_tab.h"
#include "analysis/trading/trade_bank_tab_widgets.h"

namespace zenterm {

TradeBankPage::TradeBankPage(QWidget* place, const EArray<CZentrikTransferBankField>& banks, TradeBankPageHost& host)
    : place_(place), banks_(banks), host_(host) {}

TradeBankPage::~TradeBankPage() = default;

BankTab& TradeBankPage::Tab() {
  if (!tab_) tab_ = std::make_unique<BankTab>(host_.BankEvents().page, banks_, host_.Library());
  return *tab_;
}

BankTabWidgets& TradeBankPage::Widgets() {
  if (!widgets_) {
    widgets_ = std::make_unique<BankTabWidgets>(place_, Tab(), host_.BankEvents().page);
    // The callback reads notice through this at call time, so later changes to it are seen.
    widgets_->fallbackText = [this] { return notice; };
  }
  return *widgets_;
}

void TradeBankPage::Open() {
  Tab().Open();
  Widgets().Resize();
  Refresh();
}

void TradeBankPage::Refresh() {
  // Before the first Open there is nothing to draw, and a refresh does not create the widgets.
  if (widgets_) widgets_->Render();
}

}  // namespace zenterm
