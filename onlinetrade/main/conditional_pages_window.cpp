// The main window's side of the conditional order pages: what their controller reaches of the
// window, and the refresh command and order-list items handed to it first.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

namespace deltrex {

class TfrmMain::Families::ConditionalLinks : public ConditionalHost {
 public:
  explicit ConditionalLinks(TfrmMain& w) : w_(w) {}
  AnswerReception& Reception() override { return w_.Reception(); }
  QTabWidget* MainPages() override { return w_.PageControlHalvix; }
  QTabWidget* ConfigPages() override { return w_.PageControlConfig; }
  bool PageShown(FramePage page) override { return w_.PageShown(page); }
  void ExpandQuickCode(QWidget* changed, QLineEdit* code) override { w_.SettingsPages().ExpandQuickCode(changed, code); }

 private:
  TfrmMain& w_;
};

void TfrmMain::Families::BuildConditionalPages(TfrmMain& w) {
  conditional_ = std::make_unique<ConditionalController>(w, Keep(std::make_shared<Families::ConditionalLinks>(w)));
  conditional_->Build();
  // A shown conditional list takes the refresh command and the order lists' cancel and detail.
  auto refresh = navigation_->OnRefreshActivePage;
  navigation_->OnRefreshActivePage = [this, refresh] {
    if (!conditional_->RefreshShownList() && refresh) refresh();
  };
  auto item = navigation_->OnOrderListItem;
  navigation_->OnOrderListItem = [this, item](FocusMenuItem menuItem) {
    if (!conditional_->OrderListItem(menuItem) && item) item(menuItem);
  };
}

}  // namespace deltrex
