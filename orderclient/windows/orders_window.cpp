/*
 * Fills a grid from the engine's order records, keeps it in step with changes, and turns double
 * clicks and actions into calls on TOrderWork or into ticket input. Full loads go through Reload
 * and single changes through OnOrderChanged and UpdateRow; both paths apply the same two tests,
 * IsHiddenRow and MatchRecord. A row is tied to its record only by the order number in the key
 * column, so the record is looked up again when a row is used. The free functions take the grid as
 * an argument and so do not depend on this window.
 */
#include "orderclient/windows/orders_window.h"

#include <algorithm>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/list_grids.h"

namespace corvord {

namespace {

// A zero price gives empty text, so the ticket's price field receives a blank and not a formatted
// zero.
std::string PriceText(TOrderWork& work, std::string_view code, double v) {
  return v == 0 ? std::string() : work.FormatPrice(code, {}, "UnUses", v);
}


}  // namespace

TDownList_Form::TDownList_Form(ListEngine& engine, ListHost& host)
    : TFatherForm(engine, host, "DownList_Form", " 委托信息", 1000), grid_(std::make_unique<plat::TreeList>()) {
  AddColumns(*grid_,
             {{"dxOrderNo", "定单编号"}, {"dxUserNo", "资金帐号"}, {"dxOrderStatus", "委托状态"}, {"dxCommodity", "合约"},
              {"dxDirect", "买卖"}, {"dxOffset", "开平"}, {"dxVol", "委托量"}, {"dxPrice", "委托价"},
              {"dxCVol", "成交量"}, {"dxCPrice", "成交均价"}, {"dxHedge", "投保"}, {"dxCommodity2", "合约2"},
              {"dxOrdertype", "定单类型"}, {"dxOrderTime", "委托时间"}, {"dxTriggerMode", "触发方式"},
              {"dxTriggerCondition", "条件"}, {"dxTriggerPrice", "触发价格"}, {"dxCommitTime", "提交时间"},
              {"dxValidTime", "有效日期"}, {"dxOrderDate", "委托日期"}, {"dxOrderOperator", "下单人"},
              {"dxOrderCanceler", "撤单人"}, {"dxWDTime", "撤单时间"}, {"dxOrderEcho", "反馈信息"},
              {"dxTrade", "交易所"}, {"dxLocalNo", "本地号"}, {"dxSysNo", "系统号"}, {"dxTradeNo", "交易帐号"},
              {"dxMember", "会员号"}, {"dxPos", "席位号"}, {"dxStopProfitPrice", "止盈价"},
              {"dxStopLosePrice", "止损价"}, {"dxManualFlag", "下单类型"}, {"dxCoverType", "平仓类型"}},
             "dxOrderNo");
  grid_->SetColumnAlign(grid_->ColumnByName("dxCPrice"), plat::CellAlign::Center);
  grid_->SetMultiSelect(true);
  grid_->SetSortMark(0, plat::SortMark::Descending);
  grid_->onCustomDrawCell = [this](plat::TreeListCellDraw& c) { dxCVolCustomDrawCell(c); };
  grid_->onGetStateImage = [this](int row) { return RowStateImage(row); };
  // The stored layout comes before the version and account-column calls, so their visibility
  // settings are applied last and override it.
  RestoreLayout(*grid_, "dxTreeList", "DownList");
  ApplyVersionColumns();
  SetSysNoShortCut(Global().Config.CancelOfSysNo);
  FilterBar().Visible = IsTrader();
  LockActionsVisible = TOrderWork::IsOwnAccountUser(engine.UserType());
  grid_->SetColumnVisible(grid_->ColumnByName("dxUserNo"), IsTrader());
  FilterBar().SetTreeList(grid_.get());
  host.SetDictColumns(*grid_);
}

TDownList_Form::~TDownList_Form() = default;

// The hiding of dxCPrice works one way: no branch here shows the column again, so a later call
// under a newer protocol would not bring it back.
void TDownList_Form::ApplyVersionColumns() {
  for (const char* n : {"dxStopLosePrice", "dxStopProfitPrice", "dxCommitTime", "dxCommodity2", "dxTriggerMode",
                        "dxTriggerCondition", "dxTriggerPrice"})
    grid_->SetColumnTag(grid_->ColumnByName(n), 0);
  if (!ProtocolAtLeast22()) {
    const int c = grid_->ColumnByName("dxCPrice");
    grid_->SetColumnVisible(c, false);
    grid_->SetColumnTag(c, 1000);
  }
  SendStartOrStopVisible = false;
}

void TDownList_Form::SetSysNoShortCut(int shortCut) {
  if (shortCut != SysNoShortCut) SysNoShortCut = shortCut;
}

void TDownList_Form::OnShow() {
  Tag = 0;   // from the second show on the common style step copies this grid's own look
  if (!DockedInForm) FilterBar().Visible = IsTrader();
  // While this window or the main window is hidden, the account filter is not reset and the ticket
  // does not take the focus.
  if (!Visible() || !Host().MainVisible()) return;
  if (FilterBar().Visible) FilterBar().ResetAccounts();
  if (OrderTicketPort* t = Host().OrderTicket()) t->FocusFirstInput();
}

void TDownList_Form::RefreshData() {
  TFatherForm::RefreshData();
  const TConfig& c = Global().Config;
  // Mode 0 becomes notOrders false and any other mode true; OnOrderChanged converts it the same
  // way, so both paths filter alike.
  Reload(c.TwoColumns, c.TwoColumnMode != 0);
}

bool TDownList_Form::IsHiddenRow(bool doubleList, bool notOrders, std::string_view status) const {
  // The qualifier selects the free function. Unqualified, the name would find this three-argument
  // member and the call would not compile.
  return corvord::IsHiddenRow(doubleList, notOrders, DockedInForm, status);
}

// The lock is held for the whole load because the vector holds plain pointers to the engine's
// records, which are read until the last row is written.
void TDownList_Form::Reload(bool doubleList, bool notOrders) {
  std::lock_guard lock(engine_.DataLock());
  std::vector<TOrderRec*> records = engine_.Tables().Orders.Values();
  SortByOrderNoDesc(records);
  OrderRowWriter writer(grid_->Model(), engine_.Work(), CPriceStyle::Fixed2);
  ReloadWithGauge(
      *grid_, records, true,
      [&](const TOrderRec& r) { return !IsHiddenRow(doubleList, notOrders, r.OrderStatus.view()) && MatchRecord(r); },
      [&](int row, const TOrderRec& r) { writer.Write(grid_->Model(), row, r); });
}

// True means the change is to be skipped. Beyond the row limit nothing is skipped, since
// OnOrderChanged refuses a full reload there and single-row updates are the only ones left. Within
// the limit, a window that is neither current nor docked on screen ignores changes.
bool TDownList_Form::DropsUpdate() {
  if (!WithinMaxRefCount(grid_->RowCount())) return false;
  if (IsCurrent()) return false;
  // Docked beside the working-orders list in double-list mode 0 this window is on screen.
  const TConfig& c = Global().Config;
  return !(DockedInForm && c.TwoColumns && c.TwoColumnMode == 0 && Visible());
}

void TDownList_Form::OnOrderChanged(TOrderRec* rec) {
  if (DropsUpdate()) return;
  const TConfig& c = Global().Config;
  // A null record stands for "everything may have changed" and asks for a full reload, which is
  // done only within the row limit.
  if (!rec) {
    if (WithinMaxRefCount(grid_->RowCount())) Reload(c.TwoColumns, c.TwoColumnMode != 0);
    return;
  }
  UpdateRow(*rec, c.TwoColumns, c.TwoColumnMode != 0);
}

void TDownList_Form::UpdateRow(TOrderRec& rec, bool doubleList, bool notOrders) {
  if (IsHiddenRow(doubleList, notOrders, rec.OrderStatus.view())) return;
  if (!MatchRecord(rec)) return;
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = grid_->Model();
  // The spot is saved before the model changes and restored only after EndUpdate, so the user's
  // place in the grid survives the write.
  const GridSpot spot = SaveSpot(*grid_);
  m.BeginUpdate();
  const int row = FindTreeListNode(m, KeyColumn(), true, true, rec.OrderNO.view());
  // A negative row means there is nothing to write to, and the model is left as it is.
  if (row >= 0) OrderRowWriter(m, engine_.Work(), CPriceStyle::Fixed2).Write(m, row, rec);
  m.EndUpdate();
  RestoreSpot(*grid_, spot);
  KeepTopRowFocused(*grid_);
}

int TDownList_Form::KeyColumn() const { return grid_->ColumnByName("dxOrderNo"); }

// The two names must match those given to RestoreLayout in the constructor, or the saved layout
// would not be found again.
void TDownList_Form::FormClose() { SaveLayout(*grid_, "dxTreeList", "DownList"); }

void TDownList_Form::dxCVolCustomDrawCell(plat::TreeListCellDraw& cell) const {
  // Selected rows keep the text colour the grid has already chosen; only the filled-volume column
  // is coloured by its value.
  if (cell.selected || cell.column != grid_->ColumnByName("dxCVol")) return;
  cell.text = GetStatusColor(grid_->Cell(cell.row, cell.column), cell.text);
}

void TDownList_Form::dxTreeListChangeNode() {
  const int r = grid_->FocusedRow();
  // A row without an order number leaves the state text as it was.
  if (r < 0 || grid_->Cell(r, KeyColumn()).empty()) return;
  Host().ShowStateInfo(grid_->Cell(r, grid_->ColumnByName("dxOrderEcho")));
}

void TDownList_Form::dxTreeListDblClick() { FillTicketFromOrder(*this, *grid_, KeyColumn(), false); }

// The order is looked up under the data lock by the trimmed key text. Only a Locked value of
// exactly 1 gives image 1; a row out of range, a missing order or another value gives 0.
int OrderRowStateImage(ListEngine& engine, const plat::TreeList& grid, int keyColumn, int row) {
  if (row < 0 || row >= grid.RowCount()) return 0;
  std::lock_guard lock(engine.DataLock());
  const TOrderRec* o = engine.Tables().Orders.Get(TrimText(grid.Cell(row, keyColumn)));
  return o && o->Locked == 1 ? 1 : 0;
}

// Works in three steps: cancel the order if the double click is set to do so, otherwise work out
// side, offset and volume, then fill either the general ticket or the ordinary one. The local
// copies start from the order's own values, and each later step overwrites only what it has a
// better value for.
void FillTicketFromOrder(TFatherForm& form, plat::TreeList& grid, int keyColumn, bool generalQuery) {
  const int focused = grid.FocusedRow();
  if (focused < 0) return;
  const std::string key = grid.Cell(focused, keyColumn);
  if (TrimText(key).empty()) return;
  ListEngine& engine = form.Engine();
  ListHost& host = form.Host();
  TOrderWork& work = engine.Work();
  const TConfig& cfg = Global().Config;
  TOrderRec* o = engine.Tables().Orders.Get(key);
  if (!o) return;
  const std::string status = TrimText(o->OrderStatus.view());
  // A cancelling double click ends here, so the same click never also fills a ticket.
  if (DoubleClickCancels(status, cfg.DoubleClickCancel, o->Locked == 1)) {
    work.CancelSelectedOrders(RowsOf(grid), keyColumn, nullptr, false, '\0', true);
    return;
  }
  const std::string contract = TrimText(o->Commodity.view());
  const std::string leg2 = TrimText(o->Commodity2.view());
  const std::string account = o->UserNO.str();
  char direct = o->Direct;
  char offset = o->Offset;
  std::int32_t vol = o->Vol;
  double price = o->Price;
  // An order with status "3" and offset '1' is offered as its closing counterpart: opposite side,
  // offset '2' and the closable volume. With an order volume of 5 and 3 closable, the general
  // query gets 3, while the orders window passes the 3 through CloseVolume. If nothing is
  // closable, the order's own side, offset and volume stay.
  if (status == "3" && o->Offset == '1') {
    const char exchange = work.GetExchangeOf(contract);
    const std::int32_t closable =
        leg2.empty() ? work.GetCanCloseVolByOffset(o->Direct, account, contract, cfg.CloseCancels, exchange, '2')
                     : work.GetCmbCanCloseVol(o->Direct, account, true, contract, leg2);
    if (closable > 0) {
      direct = TOrderWork::OppositeDirect(o->Direct);
      offset = '2';
      vol = closable;
      if (!generalQuery) {
        // For a two-leg order the default volume is looked up under both legs joined by a slash.
        const std::int32_t def = work.GetDefaultOrderVol(leg2.empty() ? contract : contract + "/" + leg2, '2');
        vol = CloseVolume(closable, def, cfg.CloseMode, host.CtrlDown(), cfg.RetakeCoveStyle);
      }
    }
  }
  if (o->OrderType != 0) {
    // Uses the side after a possible flip above: '1' takes the ask and any other side the bid.
    // Without a quote the order's own price stays.
    if (RecCmbQuote* q = engine.CmbQuote(contract, leg2)) price = direct == '1' ? q->AskPrice : q->BidPrice;
    GeneralTicketPort* t = host.ShowGeneralTicket();
    if (!t) return;
    if (generalQuery) {
      // With 10 in the ticket and 4 held, the volume becomes 4.
      if (vol <= 0 && cfg.CloseCancels)
        vol = std::min(t->Volume(), work.GetCmbHoldVol(direct, account, contract, leg2));
      t->SetVolume(std::to_string(vol));
    } else if (vol > 0) {
      t->SetVolume(std::to_string(vol));
    }
    t->SetCustomer(account);
    t->SetOrderType(o->OrderType, o->StopLosePrice);
    if (generalQuery) t->OrderTypeChanged();
    t->SetDirect(direct);
    t->SetOffset(offset);
    // Values up to 0.01 count as no price. With a stop-loss of 3500 and a take-profit of 3600, the
    // general query shows 3500, because its take-profit is only an else branch, while the orders
    // window ends with 3600.
    if (o->StopLosePrice > 0.01)
      t->SetStopPrice(work.FormatPrice(contract, {}, "UnUses", o->StopLosePrice));
    else if (generalQuery && o->StopProfitPrice > 0.01)
      t->SetStopPrice(PlainNumber(o->StopProfitPrice));
    // The take-profit price goes into the same field after the stop-loss price, so it wins.
    if (!generalQuery && o->StopProfitPrice > 0.01)
      t->SetStopPrice(work.FormatPrice(contract, {}, "UnUses", o->StopProfitPrice));
    t->SetPrice(generalQuery ? PlainNumber(price) : work.FormatPrice(contract, {}, "UnUses", price));
    t->SetLeg2(leg2);
    t->SetLeg1(contract);
    t->SetMatchCondition(o->MatchCondition);
    t->OrderTypeChanged();
    if (!generalQuery) t->FocusPrice();
    return;
  }
  OrderTicketPort* t = host.OrderTicket();
  if (!t) return;
  double trigger = o->TriggerPrice;
  const RecSingleQuote* quote = engine.SingleQuote(contract);
  // The side may already be flipped for closing, so the price is picked for the order about to be
  // sent and not for the one clicked.
  price = PriceByKind(quote, form.Options().fillPriceKind, direct, price);
  if (generalQuery) {
    // The general query replaces the order's trigger price with the last traded price, and keeps
    // the old one when there is no quote.
    if (quote) trigger = quote->LastPrice;
    if (vol <= 0 && cfg.CloseCancels)
      vol = std::min(t->Volume(), work.GetHoldVol(direct, account, false, contract));
    t->SetDirect(direct);
    t->SetCustomer(account);
    t->SetContract(contract);
    t->SetVolume(std::to_string(vol));
    t->SetPrice(PlainNumber(price));
  } else {
    if (vol > 0) t->SetVolume(std::to_string(vol));
    t->SetDirect(direct);
    t->SetCustomer(account);
    t->SetContract(contract);
    t->SetPrice(PriceText(work, contract, price));
  }
  t->SetOffset(offset);
  // Only conditions '1' and '2' are carried over. Any other value switches the condition off
  // explicitly, so one left by an earlier fill does not stay in the ticket.
  if (o->TriggerCondition == '1' || o->TriggerCondition == '2')
    t->SetCondition(true, o->TriggerCondition, o->TriggerMode, PlainNumber(trigger));
  else
    t->SetCondition(false, '\0', '\0', {});
  if (!generalQuery) t->ContractChanged();
  t->FocusItem(cfg.ActiveDownIndex);
}

// Several actions share one call and differ only in its flags. The last argument of
// CancelSelectedOrders and CommitParkOrders is true for the selected rows and false for all rows;
// the third of ModifySelectedOrders marks the batch form. The grid must have the dxOrderNo and
// dxCommodity2 columns, as both are looked up by name.
void RunOrderAction(OrderAction a, TFatherForm& form, plat::TreeList& grid) {
  TOrderWork& work = form.Engine().Work();
  const GridRows rows = RowsOf(grid);
  const int key = grid.ColumnByName("dxOrderNo");
  const int leg2 = grid.ColumnByName("dxCommodity2");
  switch (a) {
    case OrderAction::Cancel: work.CancelSelectedOrders(rows, key, nullptr, false, '\0', true); break;
    case OrderAction::AllCancel: work.CancelSelectedOrders(rows, key, nullptr, false, '\0', false); break;
    case OrderAction::BatchCancel: work.CancelSelectedOrders(rows, key, nullptr, true, '\0', true); break;
    case OrderAction::QuickCancel:
      work.CancelSelectedOrders(rows, key, nullptr, false, '\0', Global().Config.QuickCancelMode == 0);
      break;
    case OrderAction::ChangePrice: work.ModifySelectedOrders(rows, key, false, leg2); break;
    case OrderAction::BatchModify: work.ModifySelectedOrders(rows, key, true, leg2); break;
    case OrderAction::SysNo: form.Host().ShowCancelBySysNo(); break;
    case OrderAction::Commit: work.CommitParkOrders(rows, key, true); break;
    case OrderAction::AllCommit: work.CommitParkOrders(rows, key, false); break;
    case OrderAction::Lock: work.LockSelectedOrders(rows, key); break;
    case OrderAction::Unlock: work.UnlockSelectedOrders(rows, key); break;
  }
}

void TDownList_Form::Action(OrderAction a) {
  // Quick cancel and the system-number dialog act whichever list is in view.
  const bool anyTime = a == OrderAction::QuickCancel || a == OrderAction::SysNo;
  if (!anyTime && !IsCurrent()) return;
  // The flag is tested here as well as governing visibility, so a shortcut that reaches Action
  // cannot lock or unlock when the actions are not offered.
  if ((a == OrderAction::Lock || a == OrderAction::Unlock) && !LockActionsVisible) return;
  RunOrderAction(a, *this, *grid_);
}

void TDownList_Form::actExport() { ExportClick(*grid_); }

}  // namespace corvord
