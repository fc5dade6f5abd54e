// The trading panel's automatic orders: the part over the panel's tables, its pages on the
// placeholders of the panel's widgets, and the review page's 确认 that starts them.
#include <QWidget>

#include "analysis/controls/xp_button.h"
#include "analysis/core/zen_messages.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_log_writer.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "analysis/trading/trade_session_flow.h"
#include "platform/msgwindow.h"

namespace zenterm {

// Stands between the panel and its automatic orders: each override forwards to the panel when
// called, so the part sees the current state and no copy. It holds the panel by reference and must
// not outlive it.
class TTradePanel::StopsGlue : public ConditionStopHost {
 public:
  // p is declared before part, so it is already bound when part's constructor receives *this.
  explicit StopsGlue(TTradePanel& panel) : p(panel), part(panel.tables, *this) {}

  TradeLibrary& Library() override { return p.library_; }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  bool AutoOrdersEnabled() const override { return p.Session().AutoOrders(); }
  PendingOrderHost& PendingOrders() override { return p; }
  OrderScriptHost& Scripts() override { return p.Scripts(); }
  const TradeSessionSettings& SessionSettings() const override { return p.settings; }
  int TradeSystemNumber() const override { return p.TradeSystemNumber(); }
  TXPListView& PositionList() override { return p.ListsPart().Views().XPListView3(); }
  void ShowInstrument(const STKPTR& stock) override { p.host_.ShowInstrument(stock); }
  void RenewSubscription() override {
    // Posted, not sent, so the caller goes on before the frame handles it. Without a frame window
    // nothing is posted.
    if (plat::HWND frame = p.host_.FrameWindow()) plat::PostMessage(frame, WM_SUBSCRIBE, 0, 0);
  }
  void ReviewConfirmed() override { p.ConfirmLoginReview(); }
  void ReviewClosed() override { p.OnTradeCloseClick(true); }

  TTradePanel& p;
  ConditionStopPart part;
};

// Builds the part on first use and returns the same one afterwards, which is why a const method
// needs the const_cast.
ConditionStopPart& TTradePanel::Stops() const {
  if (!stops_) stops_ = std::make_shared<StopsGlue>(const_cast<TTradePanel&>(*this));
  return stops_->part;
}

// The three placeholders come from BuildTradingPages, which must have run first.
void TTradePanel::BuildConditionPages() {
  TradePanelWidgets& w = *w_;
  Stops().BuildPages(w.XPTabControl4, w.XPTabControl5, w.Panel21);
}

void TTradePanel::ConfirmLoginReview() {
  Session().LoginConfirmed();
  // Set before the layout call below, because CurrentLayout picks the page from state_.
  state_ = kStateTrading;
  // A floating panel was docked for the login sequence; it floats again.
  if (settings.FloatUI && docked_) OnTradeFloatClick(false);
  // Stop orders, conditions and pending settings are logged before automatic orders are enabled,
  // so the log shows what is in force ahead of anything it triggers.
  Stops().LogStopOrders();
  Stops().LogConditionSettings();
  LogPendingSettings();
  TradeLogWrite(library_, 'c', "止损止盈和条件单已启用。", true);
  Session().EnableAutoOrders();
  SendPendingOrders(tables, *this, "", true);
  // Passing true also moves the keyboard focus into the order panel, unless that is collapsed.
  LayOutForState(true);
  AskFundsAgain();   // the new session's volume and funds
}

void TTradePanel::StopOrderEngine(const STKPTR& stock, const RealQuote& quote) { Stops().RunEngine(stock, quote); }

}  // namespace zenterm
