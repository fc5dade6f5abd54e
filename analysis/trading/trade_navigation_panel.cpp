// The trading panel's tree and tab strip: the navigation over the panel's widgets, the page a
// node shows, and what the parameters dialog's 确定 changes in the panel.
#include "analysis/core/user_settings.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_parameters.h"
#include "analysis/trading/trade_query_page_part.h"
#include "analysis/trading/trade_settings_dumps.h"
#include "platform/msgbox.h"

namespace zenterm {

class TTradePanel::NavigationGlue : public TradeNavigationHost {
 public:
  explicit NavigationGlue(TTradePanel& panel)
      : p(panel),
        part({panel.w_->Panel7, panel.w_->XPTreeView1, panel.w_->XPTabControl1, panel.w_->Panel12,
              panel.w_->Panel1012},
             *this) {}

  int PanelState() const override { return p.state_; }
  int ShownNode() const override { return p.tabIndex_; }
  bool PanelDocked() const override { return p.docked_; }
  bool OrderPanelCollapsed() const override { return p.collapseTag_ != 0; }
  bool SimpleOrderPanel() const override { return p.settings.SimpleUI != 0; }
  void ShowPageState(int state) override {
    p.state_ = state;
    if (state == kStateBankTab) p.BankPage().Open();
    if (state == kStateQueryTab) p.Queries().Open();
    p.LayOutForState(true);
    p.Stops().TabShown(state);
  }
  void RunParameters(bool optionTab) override { p.Parameters().Run(optionTab); }
  void CloseSession() override { p.OnTradeCloseClick(true); }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  void ClickOrderPanel(bool simple) override { simple ? p.OrderEntry().SimplePanelClicked() : p.OrderEntry().MainPanelClicked(); }

  TTradePanel& p;
  TradeNavigation part;
};

TradeNavigation& TTradePanel::Navigation() const {
  if (!navigation_) navigation_ = std::make_shared<NavigationGlue>(const_cast<TTradePanel&>(*this));
  return navigation_->part;
}

void TTradePanel::ReturnFocusToPanel() { Navigation().ReturnFocus(); }

void TTradePanel::ApplyParameters(const TradeSessionSettings& before) {
  // What 确定 stored acts now in the automatic orders too.
  Stops().TakeEngineSettings(scriptSettings_);
  zenterm::LogTradeSettings(library_, settings, settings.ExpressOrder != 0);
  if (settings.SimpleUI != before.SimpleUI) {
    OrderEntry().PanelsSwitched();
    LayOutForState(false);
  }
  // Keyboard ordering just turned on for the main panel while 一键下单 is ticked: one key sends.
  const bool keysNow = settings.SimpleUI == 0 && settings.KeyboardOp != 0;
  const bool keysBefore = before.SimpleUI == 0 && before.KeyboardOp != 0;
  if (keysNow && !keysBefore && OrderEntry().Panels().express)
    ShowBox("您已同时启用“键盘下单”和“一键下单”。当下单区域激活时，按下“1”至“6”中任一按键委托将立即发出。  ", "警告",
            plat::MB_ICONWARNING | plat::MB_TOPMOST);
  if (settings.FloatUI != before.FloatUI) {
    // The float button toggles, saves and moves the panel from the old value.
    settings.FloatUI = before.FloatUI;
    OnTradeFloatClick(true);
  }
  // The order panels and the quick-order bar show the options now (key hints, the bar's place).
  OrderEntry().Refresh();
  ReturnFocusToPanel();
}

}  // namespace zenterm
