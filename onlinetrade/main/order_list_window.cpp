// The order list's side of the window: what the list reaches of the window and of the other
// pages, the list made after the ticket, and the navigation's keys on the order lists.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"
#include "onlinetrade/main/main_hosts.h"

namespace deltrex {

class TfrmMain::OrderListLinks : public OrderListControllerHost {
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

void TfrmMain::ConnectOrderList() {
  f_->orderLists_ = std::make_unique<OrderListController>(*this, f_->Keep(std::make_shared<OrderListLinks>(*this)));
  f_->navigation_->OnClearNormalTicket = [this] {
    NormalTicketPage().Ticket().BrnNormalEntrustCancelClick();
    NormalTicketPage().RefreshNormalTicket();
  };
  f_->navigation_->OnRefreshActivePage = [this] { f_->queries_->Pages().mnuFlashClick(); };
  f_->navigation_->OnOrderListItem = [this](std::string_view item) { f_->orderLists_->OrderListItem(item); };
}

}  // namespace deltrex
