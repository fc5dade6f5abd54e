/*
 * Lists the engine's close records in a grid keyed by dxKey. A refresh reloads the whole table,
 * while a change notice can update just one record; the column layout is restored on construction
 * and stored again by FormClose.
 */
#include "orderclient/windows/closes_window.h"

#include "orderclient/share/dictionaries.h"
#include "orderclient/windows/trade_lists.h"

namespace corvord {

TCoverFind_Form::TCoverFind_Form(ListEngine& engine, ListHost& host)
    : TKeyedRecordsForm(engine, host, "CoverFind_Form", "  平仓查询"), grid_(std::make_unique<plat::TreeList>()) {
  AddColumns(*grid_,
             {{"dxUserNo", "资金帐号"}, {"dxLiquidateNo", "平仓编号"}, {"dxCommodity", "合约"}, {"dxDirect", "买卖"},
              {"dxCVol", "数量"}, {"dxCPrice", "平仓价"}, {"dxOpenPrice", "开仓价"}, {"dxHedge", "投保"},
              {"dxProfit", "平仓总盈亏"}, {"dxDayProfit", "平仓盯市盈亏"}, {"dxLiquidateDate", "平仓日期"},
              {"dxTrade", "交易所"}, {"dxLocalNo", "本地号"}, {"dxSysNo", "系统号"}, {"dxMatchNo", "平仓成交号"},
              {"dxKey", "关键字"}, {"dxOpenMatchNo", "开仓成交号"}, {"dxStreamNO", "流号"}},
             "dxKey");
  grid_->SetColumnTag(grid_->ColumnByName("dxKey"), 1000);
  grid_->SetColumnVisible(grid_->ColumnByName("dxKey"), false);
  grid_->SetColumnVisible(grid_->ColumnByName("dxStreamNO"), false);
  grid_->SetSortMark(grid_->ColumnByName("dxDayProfit"), plat::SortMark::Ascending);
  // Comes after the default visibility and sort mark, so those defaults cannot overwrite what the
  // restore applies.
  RestoreLayout(*grid_, "dxTreeList", "CoverFind");
  const bool trader = IsTrader();
  // Set after the restore so that the user's role, not the stored layout, decides whether the
  // account column shows.
  grid_->SetColumnVisible(grid_->ColumnByName("dxUserNo"), trader);
  FilterBar().Visible = trader;
  FilterBar().SetTreeList(grid_.get());
  host.SetDictColumns(*grid_);
}

TCoverFind_Form::~TCoverFind_Form() = default;

void TCoverFind_Form::OnShow() { FilterBar().ResetAccounts(); }

void TCoverFind_Form::RefreshData() {
  TFatherForm::RefreshData();
  Reload();
}

void TCoverFind_Form::OnCloseChanged(TOrderRec* rec) {
  const bool within = WithinMaxRefCount(grid_->RowCount());
  // Up to the row limit, a window that is not current skips the notice. Past the limit a given
  // record is still applied, current or not, but a null one does nothing, which avoids a full
  // reload of a large list.
  if (within && !IsCurrent()) return;
  if (rec)
    UpdateRow(*rec);
  else if (within)
    Reload();
}

void TCoverFind_Form::Reload() { ReloadKeyed(*grid_, engine_.Tables().Closes); }

void TCoverFind_Form::UpdateRow(const TOrderRec& rec) { UpdateKeyed(*grid_, rec); }

// The two names must match those given to RestoreLayout in the constructor, or the saved layout
// would not be found again.
void TCoverFind_Form::FormClose() { SaveLayout(*grid_, "dxTreeList", "CoverFind"); }

}  // namespace corvord
