// The trading panel's side of the login and query sequence: its state, layout, pages and lists.
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_order_panel.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_query_page_part.h"
#include "analysis/trading/trade_session_flow.h"

namespace zenterm {

// Adapts the trading panel to the host interface that the session flow is given. The glue holds
// the panel by reference and the flow by value, so flow and host live and die together. Session()
// builds the glue on first use and hands out the flow inside it. Panel state, tables and library
// stay in the panel, so the flow and the panel's own code work on the same values.
class TTradePanel::SessionGlue final : public TradeSessionHost {
 public:
  // p is declared before part, so the panel reference is already set when the flow receives this
  // host.
  explicit SessionGlue(TTradePanel& panel) : p(panel), part(*this) {}

  plat::HWND FrameWindow() const override { return p.host_.FrameWindow(); }
  TradeLoginPage& LoginPage() override { return *p.login_; }
  TradeLibrary& Library() override { return p.library_; }
  int PanelState() const override { return p.state_; }
  void SetPanelState(int state) override { p.state_ = state; }
  void LayOut() override { p.LayOutForState(true); }
  void CloseTrading(bool fromExitButton) override { p.OnTradeCloseClick(fromExitButton); }
  void ResetPanel(int mode) override { p.InitTradePanel(mode); }
  void SetApplicationTitle(std::string_view utf8) override { p.host_.SetApplicationTitle(utf8); }
  bool TradeButtonDown() const override { return p.host_.TradeButtonDown(); }
  void PressTradeButton() override { p.host_.PressTradeButton(); }
  void ShowMessageOfKind(char kind, std::string_view captionUtf8) override {
    p.host_.ShowMessageOfKind(kind, captionUtf8);
  }
  void ShowLinkState() override {
    // Panel7 is repainted here only while the panel floats; the splitter is handled in both cases.
    if (!p.docked_) p.w_->Panel7->update();
    p.ShowSplitter();
  }
  void RequeryAfterReconnect() override {
    // As the 刷新 button with its interval passed: the answers the line lost are asked again.
    p.OrderEntry().Gate().Forget();
    // Set before the refresh starts, so the flag already stands while the lists are being asked
    // for.
    p.fundsAfterRefresh_ = true;
    p.ListsPart().RefreshLists(true);
  }
  void EndRefreshChain() override { p.refreshChain_ = false; }
  void HandBackStatement(const std::string& file, const std::string& error) override {
    p.Queries().ShowStatement(file, error);
  }
  TradingTables& Tables() override { return p.tables; }
  PendingOrderHost& PendingOrders() override { return p; }
  void ForgetTakenFills() override { p.takenFills_.Clear(); }
  void LoadAccountConditions(const std::string& account) override {
    p.Stops().LoadAccountConditions(account, p.library_.TradeDateNumber());
  }
  void EndSessionParts() override {
    p.takenFills_.Clear();
    p.fundsAfterRefresh_ = false;
    p.ForgetFundsFigures(true);
    p.Stops().EndSession();
  }
  // The zenterm:: prefix is needed: inside the class this method's own name hides the free
  // function.
  bool AbortOrderScripts() override { return zenterm::AbortOrderScripts(p.tables, p.Scripts()); }

  TTradePanel& p;
  TradeSessionFlow part;
};

TradeSessionFlow& TTradePanel::Session() const {
  // Created here, where SessionGlue is a complete type. The glue needs a mutable panel, hence the
  // cast in this const method.
  if (!session_) session_ = std::make_shared<SessionGlue>(const_cast<TTradePanel&>(*this));
  return session_->part;
}

}  // namespace zenterm
