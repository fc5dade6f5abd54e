// The main window's side of the trigger order pages and the orders from the holdings: what their
// controller reaches of the window.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

namespace deltrex {

class TfrmMain::Families::TriggerLinks : public TriggerHost {
 public:
  explicit TriggerLinks(TfrmMain& w) : w_(w) {}
  ConditionalLists& ConditionalOrders() override { return w_.Conditionals().Lists(); }
  NormalTicket& Ticket() override { return w_.NormalTicketPage().Ticket(); }
  QWidget* HoldingsPanel() override { return w_.pnlHold; }
  bool PageShown(FramePage page) override { return w_.PageShown(page); }
  void QueryHold() override { w_.hosts_->QueryHold(); }
  void ExpandQuickCode(QWidget* changed, QLineEdit* code) override { w_.SettingsPages().ExpandQuickCode(changed, code); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::BuildTriggerPages(TfrmMain& w) {
  triggers_ = std::make_unique<TriggerController>(w, Keep(std::make_shared<Families::TriggerLinks>(w)));
  triggers_->Build();
}

}  // namespace deltrex
