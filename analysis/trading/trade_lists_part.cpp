// The lists' handlers that act on orders: 撤单, 改单, the double clicks that cancel or load a
// closing order, the quick operations and 刷新.
#include "analysis/trading/trade_lists_part.h"

#include <cstdio>

#include "analysis/trading/order_script.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_library.h"
#include "analysis/trading/trade_panel.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

namespace zenterm {

TradeListsPart::TradeListsPart(QWidget* listsArea, QWidget* tradesPage, int* positionShare, TradingTables& tables,
                               TradeListsHost& host)
    : listsArea_(listsArea), tradesPage_(tradesPage), positionShare_(positionShare), tables_(tables), host_(host) {}

TradeListsPart::~TradeListsPart() = default;

void TradeListsPart::SetOrderHint(std::string_view errorText) { Views().SetOrderHint(errorText, ordersTag_); }

void TradeListsPart::OnOrderCancelClick(const std::vector<int>& selected) {
  CancelSelectedOrders(tables_, host_.OrderActions(), selected);
}

// Only a successful ModifyOrder fills the order; the true flag makes the order panel keep it as
// the replacement as well as show it.
void TradeListsPart::ModifyOrders(const std::vector<int>& selected) {
  PreparedOrder order;
  if (ModifyOrder(tables_, host_.OrderActions(), selected, order)) host_.LoadIntoOrderPanel(order, true);
}

void TradeListsPart::OrderRowDoubleClicked(int index) {
  const TradeSessionSettings& s = host_.SessionSettings();
  PreparedOrder close;
  if (OrderListDoubleClick(tables_, host_.OrderActions(), index, s.DirectCancelOrder != 0, s.ClickOrderToClose != 0,
                           close))
    host_.LoadIntoOrderPanel(close, false);
}

// PositionDoubleClick answers with a number: 1 means a closing order was prepared for the panel, 2
// means order scripts are to be started, and other values need nothing more here.
void TradeListsPart::PositionRowDoubleClicked(int index) {
  PreparedOrder close;
  const int what =
      PositionDoubleClick(tables_, host_.OrderActions(), index, host_.SessionSettings().FastClosePosition != 0, close);
  if (what == 1) host_.LoadIntoOrderPanel(close, false);
  if (what == 2) StartOrderScripts(tables_, host_.Scripts());
}

void TradeListsPart::OnQuickOpClick(bool positions, QuickOp op, const std::vector<int>& selected) {
  if (positions)
    OnPositionQuickOp(tables_, host_.Scripts(), host_.OrderActions(), op, selected);
  else
    OnOrderQuickOp(tables_, host_.Scripts(), host_.OrderActions(), op, selected);
}

// A user refresh empties fills and positions too, because its chain queries them again after the
// orders; any other call replaces the orders alone.
void TradeListsPart::RefreshLists(bool byUser) {
  if (byUser) {
    // The check comes before anything is cleared, so a refused refresh leaves the lists as they
    // were.
    const std::string refusal = CheckUserRefresh(host_.SharedQueryGate(), plat::TickCount(), host_.RefreshRunning());
    if (!refusal.empty()) {
      host_.ShowBox(refusal, "提示", plat::MB_ICONWARNING);
      return;
    }
    host_.SetRefreshRunning(true);
    tables_.trades.RemoveAll();
    // The stop stores hang on the position rows, so they must be freed while the rows still exist.
    FreeStopStores(tables_.positions);
    tables_.positions.RemoveAll();
  }
  tables_.orders.RemoveAll();
  // Only the login sequence waits for the answer; later the answer comes as events.
  const auto query = host_.Library().Table().QueryOrder;
  // An unbound QueryOrder counts as a failed query with code -1 and takes the same error path.
  const int r = query ? query(host_.WaitForLibrary()) : -1;
  const int state = host_.PanelState();
  if (r != 0) {
    char text[96];
    std::snprintf(text, sizeof text, "查询当日委托失败 (%i) ", r);
    // The chain never started, so its flag must drop again; the next user refresh hands it to
    // CheckUserRefresh.
    host_.SetRefreshRunning(false);
    // During login a failure ends the session. Later it only shows in the order hint, with a box
    // added unless the order tab is the current state.
    if (state == kStateOrders) return host_.EndSessionWith(text);
    SetOrderHint(text);
    if (state != kStateOrderTab) host_.ShowBox(text, "提示", plat::MB_ICONERROR);
    return;
  }
  // The request is accepted: login shows its progress, while elsewhere the empty text clears an
  // error left by an earlier query.
  if (state == kStateOrders)
    host_.ShowLoginStatus("正在查询当日委托...");
  else
    SetOrderHint("");
}

}  // namespace zenterm
