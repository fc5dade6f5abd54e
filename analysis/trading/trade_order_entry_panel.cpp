// The trading panel's order entry: its host over the panel, the frame's calls handed on, and the
// funds asked again or forgotten on the panels.
#include "analysis/controls/xp_combo.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_lists_part.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "platform/msgwindow.h"

namespace zenterm {

// The order entry's host over the panel.
class TTradePanel::OrderEntryGlue final : public TradeOrderEntryHost {
 public:
  // The widgets are handed over once, at construction, so w_ and its three panels must exist
  // before the first call of OrderEntry().
  explicit OrderEntryGlue(TTradePanel& panel)
      : p(panel),
        part({panel.w_->Panel7, panel.w_->Panel12, panel.w_->Panel1012, panel.host_.FrameWidget()}, *this) {}

  TradeLibrary& Library() override { return p.library_; }
  const TradeSessionSettings& Options() const override { return p.settings; }
  // The setting is a number, and the switch is stored in it as 1 or 0.
  void KeepExpressOrder(bool on) override { p.settings.ExpressOrder = on ? 1 : 0; }
  unsigned QueryInterval() const override { return p.queryIntervalMs_; }
  TradingTables& Tables() override { return p.tables; }
  int PanelState() const override { return p.state_; }
  bool PanelDocked() const override { return p.docked_; }
  int CollapseTag() const override { return p.collapseTag_; }
  int ShownNode() const override { return p.tabIndex_; }
  void CheckNodeChange(int node, bool& allowChange) override { p.Navigation().CheckNodeChange(false, node, allowChange); }
  void SwitchToNode(int node) override { p.Navigation().SwitchTo(node); }
  void BackToTradingTab() override {
    // Set before the layout, so that whatever asks PanelState() while the panel is laid out
    // already gets the trading state.
    p.state_ = kStateTrading;
    p.LayOutForState(false);
  }
  plat::HWND FrameWindow() const override { return p.host_.FrameWindow(); }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  void SetTradeInstrument(const STKPTR& stock) override { p.host_.SetTradeInstrument(stock); }
  void ShowInstrument(const STKPTR& stock) override { p.host_.ShowInstrument(stock); }
  void ShowPositionRow(const STKPTR& stock) override { p.ListsPart().ShowPositionRow(stock); }
  // After a refused code or a question: the order panel (its contract box, or the control a
  // refusal named) while it is shown, else the function tree or the tab strip.
  void ReturnFocus() override { p.ReturnFocusToPanel(); }
  void SetOrderHint(std::string_view error) override { p.ListsPart().SetOrderHint(error); }
  void RefreshOrderList() override { p.RefreshOrderList(); }
  void LogPendingSettings() override { p.LogPendingSettings(); }
  void SetConditionContract(std::string_view code) override {
    // Without condition pages the code is dropped, not kept for later; pages made afterwards do
    // not get it from here.
    if (TConditionPages* pages = p.Stops().ConditionPages()) pages->Panel18->XPComboBox6->SetText(std::string(code));
  }
  void ShowTradingPanel() override { p.host_.PressTradeButton(); }
  void MinimizePanel() override { p.host_.ReleaseTradeButton(); }
  // The last stop of TradeOrderEntry::Control(), for controls that belong to the panel and not to
  // the order widgets. A control unknown here too gives 0. The login cases go through login_,
  // which must be set by then.
  plat::HWND PanelControl(TradeCtl control) const override {
    switch (control) {
      case TradeCtl::Panel7: return plat::HandleOf(p.w_->Panel7);
      case TradeCtl::Panel11: return plat::HandleOf(p.login_->LoginWidget());
      case TradeCtl::XPEdit4: return p.login_->AccountBox();
      case TradeCtl::XPEdit5: return p.login_->PasswordBox();
      case TradeCtl::XPTreeView1: return plat::HandleOf(p.w_->XPTreeView1);
      default: return 0;
    }
  }
  std::string LoginAccount() const override { return p.login_->Account(); }
  void SetLoginAccount(std::string_view text) override { p.login_->SetAccount(text); }

  // Must stay declared before part: members are built in this order, and part receives a host
  // whose answers all go through p.
  TTradePanel& p;
  TradeOrderEntry part;
};

// Built on first use, which may come from a const method such as SimplePriceText(); hence the
// const_cast. The glue refers back to the panel, so it must not outlive it, and the returned
// reference is good only as long as orderEntry_ holds the glue.
TradeOrderEntry& TTradePanel::OrderEntry() const {
  if (!orderEntry_) orderEntry_ = std::make_shared<OrderEntryGlue>(const_cast<TTradePanel&>(*this));
  return orderEntry_->part;
}

// The order entry itself is the keys' interface, so this is never null, and asking for it builds
// the entry if need be.
ITradingKeys* TTradePanel::Keys() { return &OrderEntry(); }
std::string TTradePanel::SimplePriceText() const { return OrderEntry().SimplePriceText(); }
void TTradePanel::UpdateOrderPanelQuote(const RealQuote& quote) { OrderEntry().UpdateQuote(quote); }
bool TTradePanel::SetTradeContract(const STKPTR& stock) { return OrderEntry().SetTradeContract(stock); }
bool TTradePanel::SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) {
  return OrderEntry().SetOrderPriceFromChart(stock, price, buy);
}
STKPTR TTradePanel::TradeContract() const { return OrderEntry().Contract(); }

void TTradePanel::AskFundsAgain() {
  // When the entry has taken the request itself, nothing more is sent. Only otherwise are the
  // funds queried directly, for the current trade date.
  if (OrderEntry().AskOpenableAgain()) return;
  TradeAdapterTable& t = library_.Table();
  // The library's functions are pointers that may be null; without either of these two the call
  // does nothing.
  if (!t.GetTradeDate || !t.QueryTradingAccount) return;
  char day[32] = {};
  t.GetTradeDate(day);
  // The buffer starts as zeros and its last byte is set to zero again after the call, so the date
  // handed on ends inside the 32 bytes even if the library filled them all.
  day[sizeof day - 1] = 0;
  (void)t.QueryTradingAccount(day, 0);   // busy: the next answer of 查可开 brings them
}
void TTradePanel::ForgetFundsFigures(bool all) { OrderEntry().ForgetFigures(all); }

}  // namespace zenterm
