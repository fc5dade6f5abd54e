#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

namespace deltrex {

// The query pages' side of the window: its panels and page control, the window's lists, and the
// quick codes and the order list of the other pages.
class TfrmMain::Families::QueryLinks : public QueryHost {
 public:
  explicit QueryLinks(TfrmMain& w) : w_(w) {}
  QWidget* FundPanel() override { return w_.pnlFund; }
  QWidget* HoldPanel() override { return w_.pnlHold; }
  QTabWidget* MainPageControl() override { return w_.PageControlHalvix; }
  QRadioButton* FundJournalButton() override { return w_.rbFundJour; }
  void AddList(FrameList id, TCustomNewList* list, ListState* state) override {
    w_.lists_[id] = list;
    w_.BindListState(list, state);
  }
  void ExpandQuickCode(QWidget* changed, QLineEdit* code) override { w_.SettingsPages().ExpandQuickCode(changed, code); }
  void WithdrawAllOrders() override { w_.OrderLists().OrderListOfTicket().List.btnWidthdrwAllClick(); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectQueryPages(TfrmMain& w) {
  queries_ = std::make_unique<QueryController>(w, Keep(std::make_shared<Families::QueryLinks>(w)));
  queries_->Build();
}

}  // namespace deltrex
