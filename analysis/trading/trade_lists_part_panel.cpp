// The trading panel's side of its lists: the part over the lists area and the trade page, what
// it asks of the panel, and the steps of the login sequence after each list query.
#include <utility>

#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_bank_page.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_lists_part.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_query_page_part.h"
#include "analysis/trading/trade_session_flow.h"

namespace zenterm {

// Joins the lists part to the panel: it owns the part and is also the host that part calls back.
// Most calls are passed straight to the panel's session, order entry or pages, so the state stays
// in the panel and the part needs to know only the TradeListsHost interface.
class TTradePanel::ListsGlue : public TradeListsHost {
 public:
  // The part receives *this while this object is still being built. That works because the part's
  // constructor only stores the reference; it must not call the host yet.
  explicit ListsGlue(TTradePanel& panel)
      : p(panel), part(panel.w_->Panel4, panel.w_->Panel14, &panel.positionListShare_, panel.tables, *this) {}

  TradeLibrary& Library() override { return p.library_; }
  InputState& Input() override { return p.host_.Input(); }
  int PanelState() const override { return p.state_; }
  void EnterState(int state) override {
    // The state is stored before the layout runs, so anything the layout triggers that asks for
    // PanelState() already gets the new one.
    p.state_ = state;
    p.LayOutForState(true);
  }
  void QueryTrades() override { p.Session().StartTradeQuery(); }
  void QueryPositions() override { p.Session().StartPositionQuery(); }
  void PositionsLoaded() override {
    p.BankEvents().Reset();
    const TradeAdapterTable& t = p.library_.Table();
    // Zero means the bank query was accepted and login waits for its answer. If the function is
    // unbound or returns another value, no answer is to be expected, so the panel posts itself a
    // message instead.
    if (t.QueryBank && t.QueryBank() == 0) {
      p.login_->SetStatus("正在查询转帐银行...");
      return;
    }
    p.Session().PostSelf(0x40017);
  }
  void EndSessionWith(std::string_view text) override { p.Session().EndSessionWith(text); }
  void ShowLoginStatus(std::string_view text) override { p.login_->SetStatus(text); }
  void ReturnRecord() override { p.Session().ReturnRecord(); }
  int WaitForLibrary() const override { return p.Session().WaitForLibrary(); }
  bool RefreshRunning() const override { return p.refreshChain_; }
  void SetRefreshRunning(bool running) override { p.refreshChain_ = running; }
  // Reads and clears the flag in one step, so one request leads to one funds query even if this is
  // asked again.
  bool TakeFundsAfterRefresh() override { return std::exchange(p.fundsAfterRefresh_, false); }
  void AskFundsAgain() override { p.AskFundsAgain(); }
  void ForgetFundsFigures() override { p.ForgetFundsFigures(false); }
  bool TakeFill(const Trade_Lite& fill) override {
    // The investor and trade date go along with the fill, so fills are told apart per account and
    // trading day.
    return p.takenFills_.Take(p.Session().Investor(), p.library_.TradeDate(), fill);
  }
  const TradeSessionSettings& SessionSettings() const override { return p.settings; }
  int TradeSystemNumber() const override { return p.TradeSystemNumber(); }
  TradeOrderEntry& OrderEntry() override { return p.OrderEntry(); }
  OrderScriptHost& Scripts() override { return p.Scripts(); }
  PendingOrderHost& PendingOrders() override { return p; }
  ConditionStopPart& Stops() override { return p.Stops(); }
  QueryPagePart& Queries() override { return p.Queries(); }
  void ShowFuturesFunds(std::string_view funds) override {
    // The page keeps its own string, as the view may not outlive the call; Refresh then shows it.
    p.BankEvents().page.futuresBalance = std::string(funds);
    p.BankPage().Refresh();
  }
  OrderListHost& OrderActions() override { return p.OrderEntry().ListActions(); }
  QueryGate& SharedQueryGate() override { return p.OrderEntry().Gate(); }
  void LoadIntoOrderPanel(const PreparedOrder& order, bool replacement) override {
    TradeOrderEntry& entry = p.OrderEntry();
    // Loading comes first for both uses. Only a modified order is then kept as a replacement; a
    // closing order is just shown.
    entry.LoadAndPoint(order);
    if (replacement) entry.KeepReplacement(order);
  }
  void CancelAllOrders() override { p.OrderEntry().OnOrderCancelAllClick(); }
  void OpenOptionsLink() override { p.Navigation().OptionLinkClick(); }
  void OpenHelpLink() override { p.Navigation().ShowHelp(false); }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  plat::HWND BoxOwner() const override { return p.host_.FrameWindow(); }
  QWidget* DialogParent() const override { return p.Widget(); }
  void ReturnFocus() override { p.ReturnFocusToPanel(); }
  void ReturnFocusAfterBox() override {
    if (p.w_->Panel7->isVisible()) p.ReturnFocusToPanel();
  }

  // Must stay declared before part: members are built in this order, and part is destroyed first,
  // while p is still valid.
  TTradePanel& p;
  TradeListsPart part;
};

TradeListsPart& TTradePanel::ListsPart() const {
  // Built at first use, so the panel's widgets must exist by then. The const_cast lets const
  // callers trigger this, as the host needs a panel it can change. make_shared records the deleter
  // here, where ListsGlue is a complete type.
  if (!lists_) lists_ = std::make_shared<ListsGlue>(const_cast<TTradePanel&>(*this));
  return lists_->part;
}

void TTradePanel::RefreshOrderList() { ListsPart().OnOrderRadioClick(); }

int TTradePanel::TradeSystemNumber() const {
  const auto fn = library_.Table().GetShortNameOfTradeSystem;
  // Only the returned number is wanted, so no name buffer is passed; 0 stands for an unbound
  // function.
  return fn ? fn(nullptr) : 0;
}

}  // namespace zenterm
