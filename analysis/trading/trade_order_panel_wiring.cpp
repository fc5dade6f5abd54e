// The trading panel's side of its order entry (the host over the panel and the frame's calls
// handed on) and its list actions: a row's contract, double click and stop column, cancellation,
// modify and close from the lists, the quick operations, 刷新 and the funds asked again.
#include <QApplication>
#include <QTreeWidget>

#include "analysis/controls/xp_combo.h"
#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/condition_editor.h"
#include "analysis/trading/condition_list.h"
#include "analysis/trading/trade_adapter.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_list_views.h"
#include "analysis/trading/trade_login_page.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_panel_widgets.h"
#include "platform/clock.h"
#include "platform/msgbox.h"

namespace zenterm {

// The order entry's host over the panel.
class TTradePanel::OrderEntryGlue final : public TradeOrderEntryHost {
 public:
  explicit OrderEntryGlue(TTradePanel& panel)
      : p(panel),
        part({panel.w_->Panel7, panel.w_->Panel12, panel.w_->Panel1012, panel.host_.FrameWidget()}, *this) {}

  const TradeSessionSettings& Options() const override { return p.settings; }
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
    p.state_ = kStateTrading;
    p.LayOutForState(false);
  }
  plat::HWND FrameWindow() const override { return p.host_.FrameWindow(); }
  int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
    return p.ShowBox(text, caption, flags);
  }
  void SetTradeInstrument(const STKPTR& stock) override { p.host_.SetTradeInstrument(stock); }
  void ShowInstrument(const STKPTR& stock) override { p.host_.ShowInstrument(stock); }
  void ShowPositionRow(const STKPTR& stock) override { p.ShowPositionRow(stock); }
  // After a refused code or a question: the order panel (its contract box, or the control a
  // refusal named) while it is shown, else the function tree or the tab strip.
  void ReturnFocus() override { p.ReturnFocusToPanel(); }
  void SetOrderHint(std::string_view error) override { p.Lists().SetOrderHint(error, p.ordersTag_); }
  void RefreshOrderList() override { p.RefreshOrderList(); }
  void LogPendingSettings() override { p.LogPendingSettings(); }
  void SetConditionContract(std::string_view code) override {
    if (TConditionPages* pages = p.Stops().ConditionPages()) pages->Panel18->XPComboBox6->SetText(std::string(code));
  }
  void ShowTradingPanel() override { p.host_.PressTradeButton(); }
  void MinimizePanel() override { p.host_.ReleaseTradeButton(); }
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

  TTradePanel& p;
  TradeOrderEntry part;
};

TradeOrderEntry& TTradePanel::OrderEntry() const {
  if (!orderEntry_) orderEntry_ = std::make_shared<OrderEntryGlue>(const_cast<TTradePanel&>(*this));
  return orderEntry_->part;
}

ITradingKeys* TTradePanel::Keys() { return &OrderEntry(); }
std::string TTradePanel::SimplePriceText() const { return OrderEntry().SimplePriceText(); }
void TTradePanel::UpdateOrderPanelQuote(const RealQuote& quote) { OrderEntry().UpdateQuote(quote); }
bool TTradePanel::SetTradeContract(const STKPTR& stock) { return OrderEntry().SetTradeContract(stock); }
bool TTradePanel::SetOrderPriceFromChart(const STKPTR& stock, double price, bool buy) {
  return OrderEntry().SetOrderPriceFromChart(stock, price, buy);
}
STKPTR TTradePanel::TradeContract() const { return OrderEntry().Contract(); }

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
