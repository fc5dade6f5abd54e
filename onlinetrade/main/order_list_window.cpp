// The order list's side of the window: what the list reaches of the window and of the other
// pages, the list made after the ticket, and the navigation's keys on the order lists.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

namespace deltrex {

class TfrmMain::Families::OrderListLinks : public OrderListControllerHost {
 public:
  explicit OrderListLinks(TfrmMain& w) : w_(w) {}
  AnswerReception& Reception() override { return w_.Reception(); }
  MainTimer& Timer() override { return *w_.mainTimer_; }
  NormalTicket& Ticket() override { return w_.NormalTicketPage().Ticket(); }
  bool NormalTicketShown() override { return w_.hosts_->NormalTicketShown(); }
  void DeleteOnQueryOrderList() override { w_.Queries().Pages().DeleteOnOrderList(); }
  bool QueryEntrustHistory() override { return w_.Queries().Pages().State().EntrustHistory; }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectOrderList(TfrmMain& w) {
  orderLists_ = std::make_unique<OrderListController>(w, Keep(std::make_shared<Families::OrderListLinks>(w)));
  orderLists_->OrderListOfTicket().Returns.OnOrdersListed = [&w] { w.receiver_.OrdersListed(); };
  navigation_->OnClearNormalTicket = [this] {
    ticket_->Ticket().BrnNormalEntrustCancelClick();
    ticket_->RefreshNormalTicket();
  };
  navigation_->OnRefreshActivePage = [this] { queries_->Pages().mnuFlashClick(); };
  navigation_->OnKeySwitch = [this](bool running) {
    if (queries_) queries_->Pages().KeySwitch(running);
  };
  navigation_->OnOrderListItem = [this](FocusMenuItem item) { orderLists_->OrderListItem(item); };
}

}  // namespace deltrex
