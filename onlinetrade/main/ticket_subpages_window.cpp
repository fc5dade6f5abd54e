// The normal ticket page's side of the window: what the ticket reaches of the window and of the
// other pages, the ticket made after the widgets, and its sub-pages after the order list.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

namespace deltrex {

class TfrmMain::Families::TicketLinks : public TicketHost {
 public:
  explicit TicketLinks(TfrmMain& w) : w_(w) {}
  AnswerReception& Reception() override { return w_.Reception(); }
  bool OrderPageActive() override { return w_.OrderPageActive(); }
  QTabWidget* TicketPages() override { return w_.PageControlEntrust; }
  QWidget* AddPage(QTabWidget* control, FramePage page, const char* caption) override {
    return w_.AddPage(control, page, caption);
  }
  void ExpandQuickCode(QWidget* changed, QLineEdit* code) override { w_.SettingsPages().ExpandQuickCode(changed, code); }
  void QueryHoldings() override { w_.Queries().Pages().QueryHold(); }
  void QueryTodayEntrust() override { w_.hosts_->QueryTodayEntrust(); }
  void ArrangeTicketPanels() override {
    if (w_.f_->navigation_->Built()) w_.NavigationPages().ArrangeTicketPanels();
  }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectNormalTicket(TfrmMain& w) {
  ticket_ = std::make_unique<TicketController>(w, Keep(std::make_shared<Families::TicketLinks>(w)));
  w.NormalTicketQuotes = &ticket_->Quotes();
}

void TfrmMain::Families::BuildTicketSubPages(TfrmMain&) {
  ticket_->BuildSubPages();
  navigation_->OnNormalSubPage = [this](int sub) { ticket_->NormalSubPage(sub); };
  navigation_->OnArrangeNormalTicket = [this](const std::vector<FieldPlace>& places, bool horizontal) {
    ticket_->PlaceNormalTicket(places, horizontal);
  };
}

}  // namespace deltrex
