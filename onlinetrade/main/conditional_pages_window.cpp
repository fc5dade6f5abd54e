// The main window's side of the conditional order pages: what their controller reaches of the
// window, and the refresh command and order-list items handed to it first.
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/main_families.h"

namespace deltrex {

class TfrmMain::ConditionalLinks : public ConditionalHost {
 public:
  explicit ConditionalLinks(TfrmMain& w) : w_(w) {}
  AnswerReception& Reception() override { return w_.Reception(); }
  QTabWidget* MainPages() override { return w_.PageControlHalvix; }
  QTabWidget* ConfigPages() override { return w_.PageControlConfig; }
  bool PageShown(std::string_view page) override { return w_.PageShown(page); }
  void ExpandQuickCode(QLineEdit* edit, std::string_view name) override { w_.SettingsPages().ExpandQuickCode(edit, name); }

 private:
  TfrmMain& w_;
};

void TfrmMain::BuildConditionalPages() {
  f_->conditional_ = std::make_unique<ConditionalController>(*this, f_->Keep(std::make_shared<ConditionalLinks>(*this)));
  f_->conditional_->Build();
  // A shown conditional list takes the refresh command and the order lists' cancel and detail.
  auto refresh = f_->navigation_->OnRefreshActivePage;
  f_->navigation_->OnRefreshActivePage = [this, refresh] {
    if (!f_->conditional_->RefreshShownList() && refresh) refresh();
  };
  auto item = f_->navigation_->OnOrderListItem;
  f_->navigation_->OnOrderListItem = [this, item](std::string_view name) {
    if (!f_->conditional_->OrderListItem(name) && item) item(name);
  };
}

}  // namespace deltrex
