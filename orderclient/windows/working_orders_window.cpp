/*
 * Lists the orders that are still working and can dock one of three other windows beside the grid.
 * A full reload and a single-order update both write through FillRow, which deletes the row
 * instead once the order is final. Double-clicks and menu actions start from the grid's rows and
 * either go to the shared order actions or copy the order into the ticket. The grid is keyed by
 * order number, and order records are read from the engine's tables under its data lock.
 */
#include "orderclient/windows/working_orders_window.h"

#include <algorithm>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/fills_window.h"
#include "orderclient/windows/list_grids.h"
#include "orderclient/windows/positions_window.h"
#include "orderclient/windows/trade_lists.h"
#include "platform/profile.h"

namespace corvord {

// For order types 2 and 7 only half of CVol counts as filled. With Vol 10 and CVol 6, such an
// order has 10 - 3 = 7 left and any other has 4. The halving is integer division, so a CVol of 5
// counts as 2.
std::int32_t RemainingVolume(const TOrderRec& o) {
  const bool twoLegs = o.OrderType == 2 || o.OrderType == 7;
  return o.Vol - (twoLegs ? o.CVol / 2 : o.CVol);
}

TCancelFind_Form::TCancelFind_Form(ListEngine& engine, ListHost& host)
    : TFatherForm(engine, host, "CancelFind_Form", "  所有挂单"), grid_(std::make_unique<plat::TreeList>()) {
  AddColumns(*grid_,
             {{"dxUserNo", "资金帐号"}, {"dxOrderNo", "定单编号"}, {"dxOrderStatus", "委托状态"}, {"dxCommodity", "合约"},
              {"dxDirect", "买卖"}, {"dxOffset", "开平"}, {"dxPrice", "委托价"}, {"dxVol", "委托量"},
              {"dxLoseVol", "剩余数量"}, {"dxCPrice", "成交均价"}, {"dxCVol", "成交量"}, {"dxCommodity2", "合约2"},
              {"dxHedge", "投保"}, {"dxOrdertype", "定单类型"}, {"dxOrderTime", "委托时间"},
              {"dxTriggerMode", "触发方式"}, {"dxTriggerCondition", "条件"}, {"dxTriggerPrice", "触发价格"},
              {"dxCommitTime", "提交时间"}, {"dxValidTime", "有效时间"}, {"dxOrderDate", "委托日期"},
              {"dxOrderOperator", "下单人"}, {"dxOrderEcho", "反馈信息"}, {"dxTrade", "交易所"},
              {"dxLocalNo", "本地号"}, {"dxSysNo", "系统号"}, {"dxTradeNo", "交易帐号"}, {"dxMember", "会员号"},
              {"dxPos", "席位号"}, {"dxStopProfitPrice", "止盈价"}, {"dxStopLosePrice", "止损价"},
              {"dxManualFlag", "下单类型"}, {"dxCoverType", "平仓类型"}},
             "dxOrderNo");
  grid_->SetColumnVisible(grid_->ColumnByName("dxLoseVol"), false);
  grid_->SetMultiSelect(true);
  grid_->onGetStateImage = [this](int row) { return RowStateImage(row); };
  RestoreLayout(*grid_, "dxTreeList", "CancelFind");
  // Without a stored width the docked side gets half of the main window's client width.
  RightWidth = plat::IniGetInt(engine.ConfigFile(), "系统设置", "DbRightWidth", host.MainClientWidth() / 2);
  // Runs after RestoreLayout, so the column visibility set here, and for dxUserNo below, overrides
  // the restored layout.
  InitColumns();
  SetSysNoCancelShortCut(Global().Config.CancelOfSysNo);
  const bool trader = IsTrader();
  grid_->SetColumnVisible(grid_->ColumnByName("dxUserNo"), trader);
  FilterBar().Visible = trader;
  LockActionsVisible = TOrderWork::IsOwnAccountUser(engine.UserType());
  FilterBar().SetTreeList(grid_.get());
  host.SetDictColumns(*grid_);
}

TCancelFind_Form::~TCancelFind_Form() = default;

void TCancelFind_Form::InitColumns() {
  for (const char* n : {"dxStopLosePrice", "dxStopProfitPrice", "dxCommitTime", "dxCommodity2", "dxTriggerMode",
                        "dxTriggerCondition", "dxTriggerPrice"})
    grid_->SetColumnTag(grid_->ColumnByName(n), 0);
  const int c = grid_->ColumnByName("dxCPrice");
  if (ProtocolAtLeast22()) {
    grid_->SetColumnTag(c, 0);
  } else {
    grid_->SetColumnTag(c, 1000);
    grid_->SetColumnVisible(c, false);
  }
  BatchSeparatorVisible = BatchModifyEnabled;
}

void TCancelFind_Form::SetSysNoCancelShortCut(int shortCut) {
  if (shortCut != SysNoShortCut) SysNoShortCut = shortCut;
}

void TCancelFind_Form::OnShow() {
  const TConfig& c = Global().Config;
  // Applied at each show, so the docked window follows the current two-column settings.
  SetDoubleList(c.TwoColumns, c.TwoColumnMode);
  if (FilterBar().Visible) FilterBar().ResetAccounts();
}

void TCancelFind_Form::RefreshData() {
  TFatherForm::RefreshData();
  ReloadRows();
}

void TCancelFind_Form::ReloadRows() {
  // Held for the whole reload because the vector holds pointers to the engine's records.
  std::lock_guard lock(engine_.DataLock());
  std::vector<TOrderRec*> records = engine_.Tables().Orders.Values();
  // The arguments to KeyAfter are swapped, so an order goes first when the other's number comes
  // after it. Orders that compare equal keep the table's order.
  std::stable_sort(records.begin(), records.end(),
                   [](const TOrderRec* a, const TOrderRec* b) { return KeyAfter(b->OrderNO.view(), a->OrderNO.view()); });
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  m.Clear();
  for (const TOrderRec* o : records)
    if (IsWorkingStatus(o->OrderStatus.view()) && MatchRecord(*o)) FillRow(m.AddRow(), *o);
  // The grid shows its rows in the order of its sort mark, which the single-row finds rely on.
  if (const int sorted = m.SortedColumn(); sorted >= 0) m.SortRows(sorted, m.SortMarkOf(sorted));
  m.EndUpdate();
}

void TCancelFind_Form::UpdateOrder(TOrderRec* order) {
  // An update that arrives while the window is not current is dropped, not queued. A null order
  // asks for a full reload.
  if (!IsCurrent()) return;
  if (order)
    UpdateRow(*order);
  else
    ReloadRows();
}

void TCancelFind_Form::UpdateRow(const TOrderRec& order) {
  const std::string_view status = order.OrderStatus.view();
  // A status that is neither final nor working leaves the grid as it is.
  if (!IsFinalStatus(status) && !IsWorkingStatus(status)) return;
  if (!MatchRecord(order)) return;
  // No row cap applies here, so adding a working order never pushes another one out. A final order
  // without a row gets one inserted, which FillRow then deletes.
  WriteKeyedRow(*this, *grid_, order.OrderNO.view(), false, [&](int row) { FillRow(row, order); });
}

void TCancelFind_Form::FillRow(int row, const TOrderRec& order) {
  plat::TreeListModel& m = grid_->Model();
  // After the deletion the index no longer belongs to this order, so nothing more may be written
  // to it. When the grid becomes empty, the orders window is shown if ReturnToOrder is set and the
  // two-column view is off.
  if (IsFinalStatus(order.OrderStatus.view())) {
    m.DeleteRow(row);
    const TConfig& c = Global().Config;
    if (m.RowCount() == 0 && c.ReturnToOrder && !c.TwoColumns) Host().ShowOrdersWindow();
    return;
  }
  OrderRowWriter(m, engine_.Work(), CPriceStyle::Fixed2).Write(m, row, order);
  m.SetCell(row, m.ColumnByName("dxLoseVol"), std::to_string(RemainingVolume(order)));
  // Blanked after the shared writer has run, so these four columns stay empty whatever it put
  // there.
  for (const char* n : {"dxCommitTime", "dxOrderDate", "dxMember", "dxPos"}) m.SetCell(row, m.ColumnByName(n), {});
}

namespace {

// Whether the window stands beside the working-orders list; its live-update rules follow it.
void MarkDocked(TFatherForm& w, bool docked) {
  // Each cast succeeds only for its own window type, so other windows are left unmarked.
  if (auto* orders = dynamic_cast<TDownList_Form*>(&w)) orders->DockedInForm = docked;
  if (auto* fills = dynamic_cast<TContractFind_Form*>(&w)) fills->DockedBesideWorkingOrders = docked;
  if (auto* positions = dynamic_cast<TAllHoldFind_Form*>(&w)) positions->DockedBesideWorkingOrders = docked;
}

}  // namespace

void TCancelFind_Form::SetDoubleList(bool on, int kind) {
  if (!IsCurrent()) return;
  ListHost& host = Host();
  // A kind outside 0 to 2 is pulled into range, for example 5 becomes 2. Switched off, it becomes
  // -1, which matches no window, so the loop below hides and unmarks all three.
  kind = on ? std::clamp(kind, 0, 2) : -1;
  for (int k = 0; k < 3; ++k)
    if (k != kind)
      if (TFatherForm* w = host.DoubleListWindow(k, false)) {
        w->Hide();
        MarkDocked(*w, false);
      }
  if (!on) {
    SplitterVisible = false;
    docked_ = nullptr;
    host.DockBesideWorkingOrders(nullptr, 0);
    return;
  }
  TFatherForm* w = host.DoubleListWindow(kind, true);
  docked_ = w;
  if (!w) return;
  // Marked before DoShow, so the window already has its docked state when it is shown.
  MarkDocked(*w, true);
  // The form itself moves into the splitter, so what it shows there stays live.
  host.DockBesideWorkingOrders(w, RightWidth);
  w->FilterBar().Visible = false;
  w->DoShow();
  // Repeated so that the filter bar ends up hidden whatever DoShow did to it.
  w->FilterBar().Visible = false;
  SplitterVisible = true;
}

int TCancelFind_Form::RowStateImage(int row) { return OrderRowStateImage(engine_, *grid_, KeyColumn(), row); }

void TCancelFind_Form::SplitterMoved(int gridWidth, int splitterWidth) {
  // The docked side gets what the grid and the splitter leave: a client width of 1200, a grid of
  // 700 and a splitter of 4 give 496.
  RightWidth = Host().MainClientWidth() - gridWidth - splitterWidth;
}

void TCancelFind_Form::dxTreeListDblClick() {
  const int focused = grid_->FocusedRow();
  if (focused < 0) return;
  TOrderRec o;
  {
    std::lock_guard lock(engine_.DataLock());
    // The row may outlive its order in the engine's map: then there is nothing to act on.
    const TOrderRec* found = engine_.Tables().Orders.Get(TrimText(grid_->Cell(focused, KeyColumn())));
    if (!found) return;
    // Copied under the lock, so the steps below need neither the lock nor a pointer into the
    // table.
    o = *found;
  }
  const TConfig& c = Global().Config;
  // Without a ticket the double-click always takes the cancel path, so CopyIntoTicket can rely on
  // having one. With a ticket, a locked order is copied into it even when double-click cancelling
  // is on.
  if (!Host().OrderTicket() || (c.DoubleClickCancel && o.Locked != 1)) {
    // An order still being sent is left alone.
    if (TrimText(o.OrderStatus.view()) != "8")
      engine_.Work().CancelSelectedOrders(RowsOf(*grid_), KeyColumn(), nullptr, false, '\0', true);
    return;
  }
  CopyIntoTicket(o);
}

void TCancelFind_Form::CopyIntoTicket(const TOrderRec& o) {
  OrderTicketPort* t = Host().OrderTicket();
  const std::string contract = TrimText(o.Commodity.view());
  // The order's own prices are kept when the contract has no quote.
  double price = o.Price, trigger = o.TriggerPrice;
  if (const RecSingleQuote* q = engine_.SingleQuote(contract)) {
    // Direction '1' takes the best ask and any other the best bid. With bid 3500 and ask 3501, a
    // '1' order fills in 3501.
    price = o.Direct == '1' ? q->Levels[0].AskPrice : q->Levels[0].BidPrice;
    trigger = q->LastPrice;
  }
  t->SetDirect(o.Direct);
  t->SetContract(contract);
  // This is the full order volume, not the remainder: an order for 10 with 4 filled puts 10 in the
  // ticket.
  t->SetVolume(std::to_string(o.Vol));
  t->SetPrice(PlainNumber(price));
  t->SetOffset(o.Offset);
  if (o.TriggerCondition == '1' || o.TriggerCondition == '2')
    t->SetCondition(true, o.TriggerCondition, o.TriggerMode, PlainNumber(trigger));
  else
    t->SetCondition(false, '\0', '\0', {});
  t->SetCustomer(o.UserNO.str());
  t->FocusItem(Global().Config.ActiveDownIndex);
}

void TCancelFind_Form::Action(WorkingAction a) {
  // Cancelling by system number is the one action that also runs while the window is not current.
  if (a != WorkingAction::SysNoCancel && !IsCurrent()) return;
  if ((a == WorkingAction::Lock || a == WorkingAction::Unlock) && !LockActionsVisible) return;
  if (a == WorkingAction::BatchModify && !BatchModifyEnabled) return;
  // Handled here because it only changes the grid's selection and has no entry in the table below.
  if (a == WorkingAction::SelectAll) {
    for (int r = 0; r < grid_->RowCount(); ++r) grid_->SelectRow(r, true);
    return;
  }
  static constexpr std::pair<WorkingAction, OrderAction> kSame[] = {
      {WorkingAction::SysNoCancel, OrderAction::SysNo},   {WorkingAction::Cancel, OrderAction::Cancel},
      {WorkingAction::AllCancel, OrderAction::AllCancel}, {WorkingAction::BatchCancel, OrderAction::BatchCancel},
      {WorkingAction::ChangePrice, OrderAction::ChangePrice}, {WorkingAction::BatchModify, OrderAction::BatchModify},
      {WorkingAction::Commit, OrderAction::Commit},       {WorkingAction::AllCommit, OrderAction::AllCommit},
      {WorkingAction::Lock, OrderAction::Lock},           {WorkingAction::Unlock, OrderAction::Unlock},
      {WorkingAction::QuickCancel, OrderAction::QuickCancel},
  };
  // Each action appears once in the table, so at most one order action runs, and an unlisted one
  // does nothing.
  for (const auto& [mine, order] : kSame)
    if (mine == a) RunOrderAction(order, *this, *grid_);
}

// Stores the layout and the docked width under the same keys the constructor reads, before telling
// the host that the window has closed.
void TCancelFind_Form::FormClose() {
  SaveLayout(*grid_, "dxTreeList", "CancelFind");
  plat::IniWriteInt(engine_.ConfigFile(), "系统设置", "DbRightWidth", RightWidth);
  Host().ListWindowClosed(this);
}

}  // namespace corvord
