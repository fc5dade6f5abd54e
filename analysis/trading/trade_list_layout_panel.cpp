// The trading panel's side of the lists area: its state and split share, the averages after a
// single-position answer, and the scrolling to a contract's positions.
#include <algorithm>
#include <cstring>
#include <utility>
#include <string>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_order_dialog.h"
#include "analysis/trading/trade_account.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_navigation.h"
#include "analysis/trading/trade_condition_stops.h"
#include "analysis/trading/trade_order_entry.h"
#include "analysis/trading/trade_panel.h"
#include "analysis/trading/trade_query_page.h"

namespace zenterm {

void TTradePanel::WireListActions(TradeListViews& l) {
  TradeListActions& a = l.actions;
  a.OnOrderRadioClick = [this] { OnOrderRadioClick(); };
  a.XPButton4Click = [this] { RefreshLists(true); };
  a.XPButton21Click = [this] { RefreshLists(true); };
  a.XPButton1Click = [this] { OnOrderCancelClick(Lists().SelectedOrders(tables.orders)); };
  a.XPButton3Click = [this] { OrderEntry().OnOrderCancelAllClick(); };
  a.XPButton30Click = [this] { ModifyOrders(Lists().SelectedOrders(tables.orders)); };
  a.XPButton40Click = [this] { OnQuickOpClick(false, QuickOp::Close, Lists().SelectedOrders(tables.orders)); };
  a.XPButton26Click = [this] { OnQuickOpClick(false, QuickOp::Reverse, Lists().SelectedOrders(tables.orders)); };
  a.XPButton41Click = [this] { OnQuickOpClick(false, QuickOp::Lock, Lists().SelectedOrders(tables.orders)); };
  a.XPButton22Click = [this] { OnQuickOpClick(true, QuickOp::Close, Lists().SelectedPositions()); };
  a.XPButton23Click = [this] { OnQuickOpClick(true, QuickOp::Reverse, Lists().SelectedPositions()); };
  a.XPButton24Click = [this] { OnQuickOpClick(true, QuickOp::Lock, Lists().SelectedPositions()); };
  a.XPButton31Click = [this] { OpenStopDialogForSelection(); };
  a.ParamsLinkClick = [this] { Navigation().OptionLinkClick(); };
  a.HelpLinkClick = [this] { Navigation().HelpLinkClick(false); };
}

// 止损止盈 of the position list: the stop-loss/take-profit dialog for the first of the rows, its
// list reloaded by the stop engine while it shows, the rows' marks set after it.
void TTradePanel::OpenStopDialogFor(const std::vector<int>& rows) {
  class Opener final : public StopOpenerHost {
   public:
    explicit Opener(TTradePanel& panel) : p_(panel) {}
    int ShowBox(std::string_view text, std::string_view caption, unsigned flags) override {
      return p_.ShowBox(text, caption, flags);
    }
    void ReturnFocus() override { p_.ReturnFocusToPanel(); }
    void RunStopDialog(InvestorPosition_Lite& position, double priceTick) override {
      StopDialogSession session;
      session.positions = &p_.tables.positions;
      session.log = &p_.Stops();
      session.accountDir = TradeAccountDir();
      session.tradeDate = TradeDateNumber();
      session.expiredDefault = p_.settings.StopExpiredDefault;
      TSetStopOrderDlg dialog(p_.Widget(), std::move(session));
      dialog.Setup(position, priceTick);
      p_.Stops().onStopItemsChanged = [&dialog](const InvestorPosition_Lite& changed) { dialog.RefreshIfPosition(changed); };
      (void)dialog.Execute();
      p_.Stops().onStopItemsChanged = nullptr;
    }
    void SetStopMark(int row, bool marked) override { p_.Stops().SetStopMark(row, marked); }

   private:
    TTradePanel& p_;
  } opener(*this);
  StopButtonClick(tables.positions, rows, opener);
}

namespace {

template <typename Visit>
void EachListColumn(TradeListViews& l, Visit visit) {
  for (auto [list, view] : {std::pair{TradeList::Orders, &l.XPListView1()}, std::pair{TradeList::Trades, &l.XPListView2()},
                            std::pair{TradeList::Positions, &l.XPListView3()}}) {
    const int count = std::min(view->ColumnCount(), int(TradeColumns(list).size()));
    for (int k = 0; k < count; ++k) visit(*view->Column(k), TradeColumnIndex(list, k));
  }
}

}  // namespace

TradeColumnWidths TTradePanel::ListColumnWidths() {
  TradeColumnWidths widths{};
  EachListColumn(Lists(), [&](TListColumn& c, int entry) { widths[std::size_t(entry)] = c.Width(); });
  return widths;
}

void TTradePanel::ApplyColumnWidths(const TradeColumnWidths& widths) {
  EachListColumn(Lists(), [&](TListColumn& c, int entry) { c.SetWidth(std::max(0, widths[std::size_t(entry)])); });
}

void TTradePanel::ShowPositionRow(const STKPTR& stock) {
  zenterm::ShowPositionRow(Lists().XPListView3(), tables.positions, stock);
}

void TTradePanel::UpdatePositionAverages(const CZentrikPositionField& answer) {
  const std::string code(answer.ContractCode, strnlen(answer.ContractCode, sizeof answer.ContractCode));
  const CContractInfo* c = FindContractInfo(code);
  const bool closeToday = c && NeedCloseToday(std::string(c->ExchangeCode, strnlen(c->ExchangeCode, sizeof c->ExchangeCode)).c_str());
  const int row = zenterm::UpdatePositionAverages(tables.positions, tables.trades, answer, c, closeToday);
  TXPListView& list = Lists().XPListView3();
  if (row < 0 || list.ItemCount() != tables.positions.GetCount()) return;
  const std::vector<std::string> cells = PositionRowCells(tables.positions.GetData()[row], TradeSystemNumber());
  for (int column = 5; column <= 8; ++column) TradeListViews::SetCell(list, row, column, cells[std::size_t(column)]);
}

}  // namespace zenterm
