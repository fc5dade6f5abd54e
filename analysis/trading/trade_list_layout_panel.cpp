// The trading panel's side of the lists area: its state and split share, the averages after a
// single-position answer, and the scrolling to a contract's positions.
#include <cstring>
#include <string>

#include "analysis/controls/xp_list_view.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/trade_list_draw.h"
#include "analysis/trading/trade_list_layout.h"
#include "analysis/trading/trade_panel.h"

namespace zenterm {

void TTradePanel::WireListActions(TradeListViews& l) {
  TradeListActions& a = l.actions;
  a.OnOrderRadioClick = [this] { OnOrderRadioClick(); };
  a.XPButton4Click = [this] { XPButton4Click(true); };
  a.XPButton21Click = [this] { XPButton4Click(true); };
  a.XPButton1Click = [this] { OnOrderCancelClick(SelectedOrders()); };
  a.XPButton3Click = [this] { OnOrderCancelAllClick(); };
  a.XPButton30Click = [this] { XPButton30Click(SelectedOrders()); };
  a.XPButton40Click = [this] { OnQuickOpClick(false, QuickOp::Close, SelectedOrders()); };
  a.XPButton26Click = [this] { OnQuickOpClick(false, QuickOp::Reverse, SelectedOrders()); };
  a.XPButton41Click = [this] { OnQuickOpClick(false, QuickOp::Lock, SelectedOrders()); };
  a.XPButton22Click = [this] { OnQuickOpClick(true, QuickOp::Close, SelectedPositions()); };
  a.XPButton23Click = [this] { OnQuickOpClick(true, QuickOp::Reverse, SelectedPositions()); };
  a.XPButton24Click = [this] { OnQuickOpClick(true, QuickOp::Lock, SelectedPositions()); };
  a.ParamsLinkClick = [this] { OnPositionOptionClick(); };
  a.HelpLinkClick = [this] { OnPositionHelpClick(false); };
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
  const std::vector<std::string> cells = PositionRowCells(tables.positions.GetData()[row]);
  for (int column = 5; column <= 8; ++column) TradeListViews::SetCell(list, row, column, cells[std::size_t(column)]);
}

}  // namespace zenterm
