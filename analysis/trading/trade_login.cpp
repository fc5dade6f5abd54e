// The login and message pages in the panel, whose buttons run the sequence's steps, and the
// soft keypad's shuffle.
#include <algorithm>
#include <random>

#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/msgwindow.h"

namespace zenterm {

std::array<int, 10> ShuffleKeypad() {
  // Where the digits stand must not be guessable from the time of the reset.
  std::random_device source;
  std::array<int, 10> candidates{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::array<int, 10> order{};
  int left = 10;
  for (int digit = 0; digit < 10; ++digit, --left) {
    std::uniform_int_distribution<int> pick(0, left - 1);
    const int j = pick(source);
    order[digit] = candidates[j];
    std::copy(candidates.begin() + j + 1, candidates.begin() + left, candidates.begin() + j);
  }
  return order;
}

// The pages' buttons run the panel's steps.
class TTradePanel::LoginGlue : public TradeLoginHost {
 public:
  explicit LoginGlue(TTradePanel& panel) : p_(panel) {}
  plat::HWND FocusCheckWindow() const override { return p_.host_.FrameWindow(); }
  void LoginPressed() override { p_.Session().Login(); }
  void NextStepPressed() override { p_.Session().NextStep(); }
  void ExitPressed() override { p_.OnTradeCloseClick(true); }
  void NoticeLinkPressed() override { p_.Session().ShowNotice(); }

 private:
  TTradePanel& p_;
};

void TTradePanel::BuildLoginPage() {
  loginGlue_ = std::make_shared<LoginGlue>(*this);
  login_ = std::make_unique<TradeLoginPage>(w_->Panel7, *loginGlue_);
}

void TTradePanel::FocusCheck(plat::LPARAM control) {
  if (plat::HWND(control) == OrderEntry().Control(TradeCtl::XPButton39)) {
    OrderEntry().ButtonAreaFocusCheck();
    return;
  }
  if (plat::HWND(control) == login_->PasswordBox()) login_->CheckPasswordFocus();
}

}  // namespace zenterm
