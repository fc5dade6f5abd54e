/*
 * Shows the orders with status number 6, 17 or 22 that pass the window's filter, and offers to
 * cancel them, commit them or load one into the order ticket. A reload rebuilds the grid from the
 * order table, while a single changed order rewrites or removes its own row. The order number in
 * the key column ties a row to its record. Changes and menu actions are ignored while another
 * window is current.
 */
#include "orderclient/windows/local_orders_window.h"

#include <cstdlib>

#include "orderclient/share/global.h"
#include "orderclient/windows/list_grids.h"
#include "platform/checked_number.h"

namespace corvord {

namespace {

int StatusNo(const TOrderRec& r) { return plat::LeadingInteger<int>(TrimText(r.OrderStatus.view())); }
// Decides both what a reload lists and whether FillRow writes or deletes. A status added here must
// also be let through by the switch in UpdateRow.
bool IsLocalStatus(int s) { return s == 6 || s == 17 || s == 22; }


}  // namespace

TLocalFind_Form::TLocalFind_Form(ListEngine& engine, ListHost& host)
    : TFatherForm(engine, host, "LocalFind_Form", "  本地挂单"), grid_(std::make_unique<plat::TreeList>()) {
  AddColumns(*grid_,
             {{"dxOrderNo", "定单编号"}, {"dxUserNo", "资金帐号"}, {"dxOrderStatus", "委托状态"}, {"dxCommodity", "合约"},
              {"dxDirect", "买卖"}, {"dxOffset", "开平"}, {"dxPrice", "价格"}, {"dxVol", "数量"},
              {"dxCVol", "成交数量"}, {"dxCommodity2", "合约2"}, {"dxHedge", "投保"}, {"dxCPrice", "强平状态"},
              {"dxOrdertype", "定单类型"}, {"dxOrderTime", "委托时间"}, {"dxTriggerMode", "触发方式"},
              {"dxTriggerCondition", "条件"}, {"dxTriggerPrice", "触发价格"}, {"dxCommitTime", "提交时间"},
              {"dxValidTime", "有效时间"}, {"dxOrderDate", "委托日期"}, {"dxOrderOperator", "下单人"},
              {"dxOrderEcho", "反馈信息"}, {"dxTrade", "交易所"}, {"dxLocalNo", "本地号"}, {"dxSysNo", "系统号"},
              {"dxTradeNo", "交易帐号"}, {"dxMember", "会员号"}, {"dxPos", "席位号"},
              {"dxStopProfitPrice", "止盈价"}, {"dxStopLosePrice", "止损价"}},
             "dxOrderNo");
  grid_->SetMultiSelect(true);
  RestoreLayout(*grid_, "dxTreeList", "LocalFind");
  FilterBar().Visible = IsTrader();
  // Set after RestoreLayout, so that the user type has the last word over a saved layout.
  grid_->SetColumnVisible(grid_->ColumnByName("dxUserNo"), IsTrader());
  FilterBar().SetTreeList(grid_.get());
  host.SetDictColumns(*grid_);
}

TLocalFind_Form::~TLocalFind_Form() = default;

void TLocalFind_Form::OnShow() {
  if (grid_->RowCount() > 0) grid_->SetFocusedRow(0);
  if (FilterBar().Visible) FilterBar().ResetAccounts();
}

void TLocalFind_Form::RefreshData() {
  TFatherForm::RefreshData();
  Reload();
}

void TLocalFind_Form::OnLocalOrderChanged(TOrderRec* rec) {
  // A change arriving while another window is current is dropped; the rows catch up at the next
  // reload.
  if (!IsCurrent()) return;
  if (rec)
    UpdateRow(*rec);
  else
    Reload();
}

void TLocalFind_Form::Reload() {
  // Held to the end, because the sorted list holds pointers into the order table, not copies of
  // the records.
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  std::vector<TOrderRec*> records = engine_.Tables().Orders.Values();
  SortByOrderNoDesc(records);
  m.Clear();
  grid_->SetSortMark(KeyColumn(), plat::SortMark::Descending);
  // AddRow runs only after both tests pass, so a rejected order leaves no empty row, and FillRow
  // takes its writing branch here, not the deleting one.
  for (TOrderRec* r : records)
    if (IsLocalStatus(StatusNo(*r)) && MatchRecord(*r)) FillRow(*r, m.AddRow());
  m.EndUpdate();
}

void TLocalFind_Form::UpdateRow(TOrderRec& rec) {
  // Statuses 6, 17 and 22 rewrite the row; 2, 7, 18 and 23 go on so that FillRow can delete it.
  // Others leave the grid untouched.
  switch (StatusNo(rec)) {
    case 2: case 6: case 7: case 17: case 18: case 22: case 23: break;
    default: return;
  }
  if (!MatchRecord(rec)) return;
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = grid_->Model();
  const GridSpot spot = SaveSpot(*grid_);
  m.BeginUpdate();
  const int row = FindTreeListNode(m, KeyColumn(), false, true, rec.OrderNO.view());
  if (row >= 0) FillRow(rec, row);
  m.EndUpdate();
  RestoreSpot(*grid_, spot);
  KeepTopRowFocused(*grid_);
}

void TLocalFind_Form::FillRow(const TOrderRec& rec, int row) {
  plat::TreeListModel& m = grid_->Model();
  if (IsLocalStatus(StatusNo(rec))) {
    OrderRowWriter(m, engine_.Work(), CPriceStyle::ContractFormat).Write(m, row, rec);
    return;
  }
  // Sent (2) or deleted (7, 18, 23): it is no longer a local order.
  m.DeleteRow(row);
  // With one row left, a change from 6 to 2 empties the list and brings up the orders window,
  // while UpdateRow still holds the data lock.
  if (m.RowCount() == 0) Host().ShowOrdersWindow();
}

void TLocalFind_Form::dxTreeListDblClick() {
  const int focused = grid_->FocusedRow();
  if (focused < 0) return;
  const std::string key = grid_->Cell(focused, KeyColumn());
  if (TrimText(key).empty()) return;
  TOrderRec* o = engine_.Tables().Orders.Get(key);
  if (!o) return;
  OrderTicketPort* t = Host().OrderTicket();
  if (!t || Global().Config.DoubleClickCancel) {
    engine_.Work().CancelSelectedOrders(RowsOf(*grid_), KeyColumn(), nullptr, false, '\0', true);
    return;
  }
  const std::string contract = TrimText(o->Commodity.view());
  double price = o->Price;
  double trigger = o->TriggerPrice;
  if (const RecSingleQuote* q = engine_.SingleQuote(contract)) {
    // With bid 100 and ask 101, Direct '1' proposes 101 and any other value 100. Without a quote
    // the order's own price and trigger price stay.
    price = o->Direct == '1' ? q->Levels[0].AskPrice : q->Levels[0].BidPrice;
    trigger = q->LastPrice;
  }
  t->SetDirect(o->Direct);
  t->SetContract(contract);
  t->SetVolume(std::to_string(o->Vol));
  t->SetPrice(PlainNumber(price));
  t->SetOffset(o->Offset);
  // Other condition values switch the ticket's condition off explicitly. With a quote, the
  // proposed trigger is the last price, not the order's stored one.
  if (o->TriggerCondition == '1' || o->TriggerCondition == '2')
    t->SetCondition(true, o->TriggerCondition, o->TriggerMode, PlainNumber(trigger));
  else
    t->SetCondition(false, '\0', '\0', {});
  t->SetCustomer(o->UserNO.str());
}

void TLocalFind_Form::FormClose() { SaveLayout(*grid_, "dxTreeList", "LocalFind"); }

void TLocalFind_Form::aSelectAll() {
  if (!IsCurrent()) return;
  for (int r = 0; r < grid_->RowCount(); ++r) grid_->SelectRow(r, true);
}
// Differs from actAllCancle only in the last argument, true here and false there; the two commit
// actions differ likewise.
void TLocalFind_Form::aCancel() {
  if (IsCurrent()) engine_.Work().CancelSelectedOrders(RowsOf(*grid_), KeyColumn(), nullptr, false, '\0', true);
}
void TLocalFind_Form::actAllCancle() {
  if (IsCurrent()) engine_.Work().CancelSelectedOrders(RowsOf(*grid_), KeyColumn(), nullptr, false, '\0', false);
}
void TLocalFind_Form::actOrderCommitEnter() {
  if (IsCurrent()) engine_.Work().CommitParkOrders(RowsOf(*grid_), KeyColumn(), true);
}
void TLocalFind_Form::actAllOrderCommitEnter() {
  if (IsCurrent()) engine_.Work().CommitParkOrders(RowsOf(*grid_), KeyColumn(), false);
}

}  // namespace corvord
