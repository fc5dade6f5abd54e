// The main window's side of the agent pages: what the pages reach of the window and of the
// order list and conditional pages, and the pages made after the order list.
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

namespace deltrex {

class TfrmMain::Families::AgentLinks : public AgentHost {
 public:
  explicit AgentLinks(TfrmMain& w) : w_(w) {}
  AnswerReception& Reception() override { return w_.Reception(); }
  const std::string& LayoutStore() const override { return w_.layoutStore_; }
  void AddList(FrameList id, TCustomNewList* list) override { w_.lists_[id] = list; }
  double* OrderListLastKeyQuery() override { return w_.OrderLists().OrderListOfTicket().List.LastKeyQuery; }
  OrderListHost& OrderListDialogs() override { return w_.OrderLists().OrderListDialogs(); }
  ConditionalLists& Conditionals() override { return w_.Conditionals().Lists(); }
  QTabWidget* MainPages() override { return w_.PageControlHalvix; }
  QTabWidget* ConfigPages() override { return w_.PageControlConfig; }
  QTabWidget* EntrustPages() override { return w_.PageControlEntrust; }
  std::function<void(FocusMenuItem item)>& OrderListItem() override { return w_.f_->navigation_->OnOrderListItem; }
  void PopUpOrderListMenu(QWidget* list, const QPoint& at) override { w_.FocusMenus().PopUpOrderListMenu(list, at); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectAgentPages(TfrmMain& w) {
  agents_ = std::make_unique<AgentController>(w, Keep(std::make_shared<Families::AgentLinks>(w)));
  agents_->Connect();
  w.QuoteBoard().AgentTicketQuotes = &agents_->Quotes();
}

}  // namespace deltrex
