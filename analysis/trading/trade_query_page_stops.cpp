#include "analysis/trading/contract_table.h"
#include "analysis/trading/stop_store.h"
#include "analysis/trading/trade_query_page.h"
#include "platform/msgbox.h"

namespace zenterm {

void StopButtonClick(EArray<InvestorPosition_Lite>& positions, const std::vector<int>& selected,
                     const ContractTable& contracts, StopOpenerHost& host) {
  if (selected.empty()) {
    if (positions.GetCount() > 0) {
      host.ShowBox("请先选中需要修改止损止盈价的合约。  ", "提示", plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
      host.ReturnFocus();
    }
    return;
  }
  OpenStopOrderDialog(positions, selected.front(), contracts, host);
}

void OpenStopOrderDialog(EArray<InvestorPosition_Lite>& positions, int row, const ContractTable& contracts,
                         StopOpenerHost& host) {
  if (row < 0 || row >= positions.GetCount()) return;
  InvestorPosition_Lite& p = positions.GetData()[row];
  if (p.Volume <= 0 || (p.PosiDirection != '2' && p.PosiDirection != '3')) return;
  if (p.stock.market == 255) {
    host.ShowBox("该合约不存在或不可交易。  ", "提示", plat::MB_TOPMOST | plat::MB_ICONINFORMATION);
    return;
  }
  const CContractInfo* contract = contracts.FindStock(p.stock);
  // Fills while the dialog shows can remove or add records: the position is found again after it.
  const InvestorPosition_Lite edited = p;
  host.RunStopDialog(p, contract ? contract->PriceTick : 0);
  // The dialog saved the shared store: every row of the same position shows whether items remain.
  for (int i = 0; i < positions.GetCount(); ++i) {
    const InvestorPosition_Lite& other = positions.GetData()[i];
    if (other.Volume > 0 && SameStopPosition(other, edited)) host.SetStopMark(i, CountStopItems(other) > 0);
  }
  host.ReturnFocus();
}

}  // namespace zenterm
