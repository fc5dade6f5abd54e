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
