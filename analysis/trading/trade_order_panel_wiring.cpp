// The trading panel's list actions: a row's contract, double click and stop column, cancellation,
// modify and close from the lists, the quick operations, 刷新 and the funds asked again.
#include <QApplication>
#include <QTreeWidget>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

namespace zenterm {

void TTradePanel::WireListRows() {
  TradeListViews& lists = Lists();
  // A double click first selects the row under the pointer.
  lists.XPListView1().OnLButtonDblClk = [this](int, int) { OrderRowDoubleClicked(Lists().OrderIndexOfRow(Lists().XPListView1().ItemIndex(), tables.orders)); };
  lists.XPListView3().OnLButtonDblClk = [this](int, int) { PositionRowDoubleClicked(Lists().XPListView3().ItemIndex()); };
  // A row the trader selects carries its contract into the active order panel; the lists'
  // own rebuilds move no contract.
  auto carry = [this](TXPListView& list, bool caption) {
    list.OnSelectItem = [this, &list, caption](TObject*, TListItem* item, bool selected) {
      if (!selected || !item || !list.Tree()->hasFocus()) return;
      OrderEntry().CarryContract(caption ? item->Caption() : item->SubItem(0));
    };
  };
  carry(lists.XPListView1(), false);
  carry(lists.XPListView2(), false);
  carry(lists.XPListView3(), true);
  // A left press in the 止损止盈 column opens the row's stop dialog, once the press is over.
  static constexpr int kStopColumn = 9;
  QTreeWidget* positions = lists.XPListView3().Tree();
  QObject::connect(positions, &QTreeWidget::itemPressed, positions, [this, positions](QTreeWidgetItem* item, int column) {
    if (!item || column != kStopColumn || QApplication::mouseButtons() != Qt::LeftButton) return;
    const int row = positions->indexOfTopLevelItem(item);
    QMetaObject::invokeMethod(positions, [this, row] { OpenStopDialogFor({row}); }, Qt::QueuedConnection);
  });
}

void TTradePanel::OnOrderCancelClick(const std::vector<int>& selected) {
  CancelSelectedOrders(tables, OrderEntry().ListActions(), selected);
}

void TTradePanel::ModifyOrders(const std::vector<int>& selected) {
  TradeOrderEntry& entry = OrderEntry();
  PreparedOrder order;
  if (!ModifyOrder(tables, entry.ListActions(), selected, order)) return;
  entry.LoadAndPoint(order);
  entry.KeepReplacement(order);
}

void TTradePanel::OrderRowDoubleClicked(int index) {
  TradeOrderEntry& entry = OrderEntry();
  PreparedOrder close;
  if (OrderListDoubleClick(tables, entry.ListActions(), index, settings.DirectCancelOrder != 0, settings.ClickOrderToClose != 0, close))
    entry.LoadAndPoint(close);
}

void TTradePanel::PositionRowDoubleClicked(int index) {
  TradeOrderEntry& entry = OrderEntry();
  PreparedOrder close;
  const int what = PositionDoubleClick(tables, entry.ListActions(), index, settings.FastClosePosition != 0, close);
  if (what == 1) entry.LoadAndPoint(close);
  if (what == 2) StartOrderScripts(tables, Scripts());
}

void TTradePanel::OnQuickOpClick(bool positions, QuickOp op, const std::vector<int>& selected) {
  if (positions)
    OnPositionQuickOp(tables, Scripts(), OrderEntry().ListActions(), op, selected);
  else
    OnOrderQuickOp(tables, Scripts(), OrderEntry().ListActions(), op, selected);
}

void TTradePanel::RefreshLists(bool byUser) {
  if (byUser) {
    const std::string refusal = CheckUserRefresh(OrderEntry().Gate(), plat::TickCount(), refreshChain_);
    if (!refusal.empty()) {
      ShowBox(refusal, "提示", plat::MB_ICONWARNING);
      return;
    }
    refreshChain_ = true;
    tables.trades.RemoveAll();
    FreeStopStores(tables.positions);
    tables.positions.RemoveAll();
  }
  tables.orders.RemoveAll();
  // Only the login sequence waits for the answer; later the answer comes as events.
  const int r = TradeAdapter().QueryOrder ? TradeAdapter().QueryOrder(WaitForLibrary()) : -1;
  if (r != 0) {
    const std::string text = FailureText("查询当日委托失败", r);
    refreshChain_ = false;
    if (state_ == kStateOrders) return EndSessionWith(text);
    Lists().SetOrderHint(text, ordersTag_);
    if (state_ != kStateOrderTab) ShowBox(text, "提示", plat::MB_ICONERROR);
    return;
  }
  if (state_ == kStateOrders)
    login_->SetStatus("正在查询当日委托...");
  else
    Lists().SetOrderHint("", ordersTag_);
}

void TTradePanel::RequeryAfterReconnect() {
  // As the 刷新 button with its interval passed: the answers the line lost are asked again.
  OrderEntry().Gate().Forget();
  fundsAfterRefresh_ = true;
  RefreshLists(true);
}

void TTradePanel::AskFundsAgain() {
  if (OrderEntry().AskOpenableAgain()) return;
  TradeAdapterTable& t = TradeAdapter();
  if (!t.GetTradeDate || !t.QueryTradingAccount) return;
  char day[32] = {};
  t.GetTradeDate(day);
  day[sizeof day - 1] = 0;
  (void)t.QueryTradingAccount(day, 0);   // busy: the next answer of 查可开 brings them
}

void TTradePanel::ForgetFundsFigures(bool all) { OrderEntry().ForgetFigures(all); }

}  // namespace zenterm
