// The transfer, scheduled-withdrawal and password pages' side of the main window: what their
// controller reaches of the window beyond the frame.
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

namespace deltrex {

class TfrmMain::Families::BankLinks : public BankHost {
 public:
  explicit BankLinks(TfrmMain& w) : w_(w) {}
  QWidget* AddPage(QTabWidget* control, FramePage page, const char* caption) override {
    return w_.AddPage(control, page, caption);
  }
  QTabWidget* MainPageControl() override { return w_.PageControlHalvix; }
  void BindListModel(TCustomNewList* list, ListState* state) override { w_.BindListState(list, state); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::ConnectBankPages(TfrmMain& w) {
  bank_ = std::make_unique<BankController>(w, Keep(std::make_shared<Families::BankLinks>(w)));
  bank_->Build();
}


}  // namespace deltrex
