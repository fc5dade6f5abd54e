/*
 * Shows orders, fills and closes on three tabs of a single grid, all as TOrderRec records. ShowTab
 * does the work: it saves the column layout of the tab being left, restores that of the new one,
 * hides the columns that do not apply, then sorts, filters and writes the records. Nothing here
 * updates single rows; RefreshData shows the tab again in full. Order actions and the double click
 * that fills the ticket work on the orders tab alone.
 */
#include "orderclient/windows/general_query_window.h"

#include <algorithm>
#include <cstdlib>

#include "orderclient/share/global.h"
#include "platform/checked_number.h"

namespace corvord {

namespace {

// Columns that make no sense for orders, as they describe a fill or a close. SetTabColumns looks
// them up by name and passes over a name the grid lacks, so a misspelt one stays visible without
// any error.
const char* const kHiddenOrders[] = {"dxMatchNo", "dxCTime", "dxLiquidateNo", "dxOpenPrice", "dxProfit",
                                     "dxDayProfit", "dxLiquidateDate", "dxOpenMatchNo"};
const char* const kHiddenFills[] = {
    "dxCoverType", "dxOrderNo", "dxOrderStatus", "dxPrice", "dxVol", "dxCommodity2", "dxOrdertype",
    "dxOrderTime", "dxTriggerMode", "dxTriggerCondition", "dxTriggerPrice", "dxCommitTime", "dxValidTime",
    "dxOrderDate", "dxOrderOperator", "dxOrderCanceler", "dxWDTime", "dxOrderEcho", "dxStopProfitPrice",
    "dxProfit", "dxOpenPrice", "dxLiquidateNo", "dxOpenMatchNo", "dxLiquidateDate", "dxDayProfit",
    "dxStopLosePrice"};
const char* const kHiddenCloses[] = {
    "dxCoverType", "dxOrderNo", "dxOrderStatus", "dxOffset", "dxPrice", "dxVol", "dxCommodity2", "dxOrdertype",
    "dxOrderTime", "dxTriggerMode", "dxTriggerCondition", "dxTriggerPrice", "dxCommitTime", "dxValidTime",
    "dxOrderDate", "dxOrderOperator", "dxOrderCanceler", "dxWDTime", "dxOrderEcho", "dxStopProfitPrice",
    "dxCTime", "dxStopLosePrice", "dxManualFlag", "dxCmbType"};

// With an order number: by it, newest first; without: by stream number, highest first, after them.
bool QueryOrderBefore(const TOrderRec* a, const TOrderRec* b) {
  const std::string na = TrimText(a->OrderNO.view()), nb = TrimText(b->OrderNO.view());
  if (!na.empty() && !nb.empty()) return KeyAfter(na, nb);
  if (na.empty() != nb.empty()) return !na.empty();
  // Compared as integers because the stream number is text: as strings "9" would come before "10"
  // here, as numbers 10 comes first.
  return plat::LeadingInteger<long long>(a->StreamNO.str()) > plat::LeadingInteger<long long>(b->StreamNO.str());
}

}  // namespace

// Names the stored layout of a tab. Anything but 0 and 1 counts as closes, the same rule ShowTab
// uses to pick its records, so the two must change together.
const char* TfrmCurrentQuery::TabLayoutStem(int index) {
  switch (index) {
    case 0: return "AllDownList";
    case 1: return "AllContractFind";
    default: return "AllCoverFind";
  }
}

TfrmCurrentQuery::TfrmCurrentQuery(ListEngine& engine, ListHost& host)
    : TFatherForm(engine, host, "frmCurrentQuery", " 通用查询"), grid_(std::make_unique<plat::TreeList>()) {
  AddColumns(*grid_,
             {{"dxOrderNo", "定单编号"}, {"dxUserNo", "资金帐号"}, {"dxOrderStatus", "委托状态"}, {"dxCommodity", "合约"},
              {"dxDirect", "买卖"}, {"dxOffset", "开平"}, {"dxPrice", "委托价"}, {"dxVol", "委托量"},
              {"dxCVol", "成交量"}, {"dxCPrice", "成交均价"}, {"dxHedge", "投保"}, {"dxCommodity2", "合约2"},
              {"dxOrdertype", "定单类型"}, {"dxOrderTime", "委托时间"}, {"dxTriggerMode", "触发方式"},
              {"dxTriggerCondition", "条件"}, {"dxTriggerPrice", "触发价格"}, {"dxCommitTime", "提交时间"},
              {"dxValidTime", "有效日期"}, {"dxOrderDate", "委托日期"}, {"dxOrderOperator", "下单人"},
              {"dxOrderCanceler", "撤单人"}, {"dxWDTime", "撤单时间"}, {"dxOrderEcho", "反馈信息"},
              {"dxTrade", "交易所"}, {"dxLocalNo", "本地号"}, {"dxSysNo", "系统号"}, {"dxTradeNo", "交易帐号"},
              {"dxMember", "会员号"}, {"dxPos", "席位号"}, {"dxStopProfitPrice", "止盈价"},
              {"dxStopLosePrice", "止损价"}, {"dxMatchNo", "成交编号"}, {"dxCTime", "成交时间"},
              {"dxManualFlag", "下单类型"}, {"dxCmbType", "组合类型"}, {"dxStreamNO", "流号"},
              {"dxLiquidateNo", "平仓编号"}, {"dxOpenPrice", "开仓价"}, {"dxProfit", "平仓总盈亏"},
              {"dxDayProfit", "平仓盯市盈亏"}, {"dxLiquidateDate", "平仓日期"}, {"dxOpenMatchNo", "开仓成交号"},
              {"dxCoverType", "平仓类型"}},
             "dxOrderNo");
  for (const char* n : {"dxCmbType", "dxStreamNO", "dxCoverType"})
    grid_->SetColumnAlign(grid_->ColumnByName(n), plat::CellAlign::Center);
  FilterBar().SetTreeList(grid_.get());
  FilterBar().Visible = IsTrader();
  host.SetDictColumns(*grid_);
  // Lock and unlock are offered to own-account users only; Action checks this flag again before it
  // runs one.
  LockActionsVisible = TOrderWork::IsOwnAccountUser(engine.UserType());
  // Showing the fills first and then the orders runs the fills layout through one restore and
  // save, and leaves the window on the orders tab.
  ShowTab(1);
  ShowTab(0);
}

TfrmCurrentQuery::~TfrmCurrentQuery() = default;

void TfrmCurrentQuery::RefreshData() {
  TFatherForm::RefreshData();
  // A negative tab_ means that no tab has been shown yet; the orders tab is taken then.
  ShowTab(tab_ < 0 ? 0 : tab_);
}

void TfrmCurrentQuery::SaveTabLayout(int index) {
  // The check is needed because TabLayoutStem maps a negative index to the closes, whose stored
  // layout would be overwritten.
  if (index >= 0) SaveLayout(*grid_, "dxTreeList", TabLayoutStem(index));
}

void TfrmCurrentQuery::ApplyVersionColumns() {
  for (const char* n : {"dxStopLosePrice", "dxStopProfitPrice", "dxCommitTime", "dxCommodity2", "dxTriggerMode",
                        "dxTriggerCondition", "dxTriggerPrice"})
    grid_->SetColumnTag(grid_->ColumnByName(n), 0);
}

// Decides which columns a tab shows. It runs after RestoreLayout, so these lists and not the
// stored layout settle the visibility.
void TfrmCurrentQuery::SetTabColumns(int index) {
  // The tabs share the grid, so everything is shown again first; otherwise columns hidden for the
  // previous tab would stay hidden.
  for (int c = 0; c < grid_->ColumnCount(); ++c) {
    grid_->SetColumnVisible(c, true);
    grid_->SetColumnTag(c, 0);
  }
  auto hide = [&](const char* n) {
    const int c = grid_->ColumnByName(n);
    if (c < 0) return;
    grid_->SetColumnVisible(c, false);
    grid_->SetColumnTag(c, 1000);
  };
  if (index == 0) {
    for (const char* n : kHiddenOrders) hide(n);
    if (!ProtocolAtLeast22()) hide("dxCPrice");
  } else if (index == 1) {
    for (const char* n : kHiddenFills) hide(n);
  } else {
    for (const char* n : kHiddenCloses) hide(n);
  }
}

void TfrmCurrentQuery::ShowTab(int index) {
  // Has to come before tab_ changes, or the columns of the old tab would be stored under the name
  // of the new one. Showing the same tab again saves and restores its own layout, so the user's
  // widths survive a refresh.
  SaveTabLayout(tab_);
  tab_ = index;
  // The maps change on the main thread only, but the automatic engines reach the orders from
  // their own threads: hold the data lock like every other list.
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  // Fills and closes are past events that can't be acted on, so the actions are open for the
  // orders tab only.
  actionsEnabled_ = index == 0;
  TTradeTables& t = engine_.Tables();
  std::vector<TOrderRec*> records = index == 0 ? t.Orders.Values() : index == 1 ? t.Fills.Values() : t.Closes.Values();
  RestoreLayout(*grid_, "dxTreeList", TabLayoutStem(index));
  if (index == 0) ApplyVersionColumns();
  Host().CopyGridStyle(*grid_);
  SetTabColumns(index);
  // Sorted before the filter is applied, so the rows can simply be appended in order. Records that
  // tie keep the order the table gave them.
  std::stable_sort(records.begin(), records.end(), QueryOrderBefore);
  m.Clear();
  OrderRowWriter writer(m, engine_.Work(), CPriceStyle::ContractFormat);
  for (const TOrderRec* r : records)
    if (MatchRecord(*r)) writer.Write(m, m.AddRow(), *r);
  m.EndUpdate();
  if (m.RowCount() > 0) grid_->SetFocusedRow(0);
}

void TfrmCurrentQuery::mExportClick() {
  const char* names[] = {"通用查询 委托", "通用查询 成交", "通用查询 平仓"};
  // The clamp keeps the index inside the three names even while tab_ is negative.
  Host().ExportGrid(*grid_, true, names[std::clamp(tab_, 0, 2)]);
}

void TfrmCurrentQuery::dxTreeListDblClick() {
  if (tab_ == 0) FillTicketFromOrder(*this, *grid_, grid_->ColumnByName("dxOrderNo"), true);
}

// Runs an order action on the grid, or silently ignores it: the orders tab must be shown, the
// window must be current, and lock or unlock also needs LockActionsVisible. Checking here covers
// callers that do not look at the menu state.
void TfrmCurrentQuery::Action(OrderAction a) {
  if (!actionsEnabled_ || !IsCurrent()) return;
  if ((a == OrderAction::Lock || a == OrderAction::Unlock) && !LockActionsVisible) return;
  RunOrderAction(a, *this, *grid_);
}

}  // namespace corvord
