/*
 * Lists the spread engine's orders and passes cancel requests back to it. The constructor installs
 * two callbacks: one delivers the whole list to FillRows, the other a single changed order, which
 * is written only while this window is the current list. Both paths end in FillRow and apply the
 * two hide switches. Because the callbacks point into the window, Detach must clear them before it
 * goes, and both FormClose and the destructor see to that.
 */
#include "orderclient/windows/combination_orders_window.h"

#include <algorithm>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/trade_lists.h"
#include "platform/profile.h"

namespace corvord {

namespace {

// An unset character becomes an empty string, so its cell is blank and does not hold a NUL
// character.
std::string Char1(char c) { return c ? std::string(1, c) : std::string(); }

}  // namespace

TGroupDownList_Form::TGroupDownList_Form(ListEngine& engine, ListHost& host, TAutoSpread* spread)
    : TFatherForm(engine, host, "GroupDownList_Form", "  本地套利"),
      grid_(std::make_unique<plat::TreeList>()),
      spread_(spread) {
  AddColumns(*grid_,
             {{"dxGroupNo", "定单编号"}, {"dxOrderNo2", "定单编号2"}, {"dxUserNo", "资金帐号"},
              {"dxOrderStatus", "委托状态"}, {"dxCommodity1", "合约1"}, {"dxCommodity2", "合约2"},
              {"dxDirect", "买卖"}, {"dxOffset", "开平"}, {"dxPrice1", "委价"}, {"dxPrice2", "委价2"},
              {"dxVol1", "委量"}, {"dxVol2", "委量2"}, {"dxCVol1", "触发数量"}, {"dxCVol2", "成量2"},
              {"dxOrderEcho", "反馈信息"}, {"dxHedge", "投保"}, {"dxOrderType", "定单类型"},
              {"dxOrderDate", "委托日期"}, {"dxOrderTime", "委托时间"}, {"dxWDTime", "撤单时间"}},
             "dxGroupNo");
  for (const char* n : {"dxOrderNo2", "dxPrice2", "dxVol2", "dxCVol2", "dxWDTime"}) {
    grid_->SetColumnTag(grid_->ColumnByName(n), 1000);
    grid_->SetColumnVisible(grid_->ColumnByName(n), false);
  }
  grid_->SetColumnVisible(grid_->ColumnByName("dxOrderEcho"), false);
  grid_->SetSortMark(KeyColumn(), plat::SortMark::Descending);
  RestoreLayout(*grid_, "dxTreeList", "GroupDownList");
  HideCancel = plat::IniGetInt(engine.ConfigFile(), "Parpare", "HideCancel", 0) != 0;
  HideSended = plat::IniGetInt(engine.ConfigFile(), "Parpare", "HideSended", 0) != 0;
  // Installed after the layout and the hide switches are loaded, so a list that arrives is already
  // filtered by the saved settings.
  if (spread_) {
    spread_->OnRowChanged = [this](const SpreadRec& r) { OnSpreadChanged(r); };
    spread_->OnList = [this](const std::vector<const SpreadRec*>& list) { FillRows(list); };
  }
  const bool trader = IsTrader();
  // Set after the layout is restored, so the account column follows IsTrader() whatever the saved
  // layout says.
  grid_->SetColumnVisible(grid_->ColumnByName("dxUserNo"), trader);
  FilterBar().Visible = trader;
  FilterBar().SetTreeList(grid_.get());
  host.SetDictColumns(*grid_);
}

TGroupDownList_Form::~TGroupDownList_Form() { Detach(); }

// A second call finds spread_ null and returns, so closing and then destroying the window is fine.
// Once detached, refreshing empties the grid and the cancel actions do nothing.
void TGroupDownList_Form::Detach() {
  // The spread engine outlives no window it calls: the callbacks go with the window.
  if (!spread_) return;
  spread_->OnRowChanged = nullptr;
  spread_->OnList = nullptr;
  spread_ = nullptr;
}

void TGroupDownList_Form::OnShow() {
  Tag = 0;
  // The ticket's first input takes the focus only when both this window and the main window are
  // visible.
  if (!Visible() || !Host().MainVisible()) return;
  FilterBar().ResetAccounts();
  if (OrderTicketPort* t = Host().OrderTicket()) t->FocusFirstInput();
}

void TGroupDownList_Form::RefreshData() {
  TFatherForm::RefreshData();
  if (spread_)
    spread_->RefreshAll();
  else
    grid_->Model().Clear();
}

bool TGroupDownList_Form::IsHidden(const SpreadRec& r) const {
  const std::string status = TrimText(r.Status);
  return (HideCancel && status == "5") || (HideSended && status == "253");
}

void TGroupDownList_Form::FillRows(const std::vector<const SpreadRec*>& records) {
  std::vector<std::pair<std::string, const SpreadRec*>> sorted;
  // The id is built once per record and kept beside it, so the sort need not build it again for
  // each comparison. Records with equal ids keep the order in which they were delivered.
  for (const SpreadRec* r : records) sorted.emplace_back(SpreadIdOf(r->Tags), r);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return KeyAfter(a.first, b.first); });
  plat::TreeListModel& m = grid_->Model();
  m.BeginUpdate();
  m.Clear();
  for (const auto& [id, r] : sorted)
    if (!IsHidden(*r)) FillRow(m.AddRow(), *r);
  m.EndUpdate();
}

void TGroupDownList_Form::OnSpreadChanged(const SpreadRec& rec) {
  // A change that arrives while another list is current is not written; the next full list brings
  // the row up to date.
  if (IsCurrent()) UpdateRow(rec);
}

void TGroupDownList_Form::UpdateRow(const SpreadRec& rec) {
  WriteKeyedRow(*this, *grid_, SpreadIdOf(rec.Tags), false, [&](int row) { FillRow(row, rec); });
}

void TGroupDownList_Form::FillRow(int row, const SpreadRec& r) {
  plat::TreeListModel& m = grid_->Model();
  // An order can become hidden while its row exists: with HideCancel on, a change to status "5"
  // removes the row. The row number must not be used for this order afterwards.
  if (IsHidden(r)) {
    m.DeleteRow(row);
    return;
  }
  TOrderWork& work = engine_.Work();
  // Columns are found by name, so the cells do not depend on the column order.
  auto set = [&](const char* n, std::string v) { m.SetCell(row, m.ColumnByName(n), std::move(v)); };
  set("dxGroupNo", SpreadIdOf(r.Tags));
  set("dxOrderNo2", r.OrderNo);
  set("dxUserNo", r.Account);
  set("dxOrderStatus", r.Status);
  set("dxCommodity1", r.Contract1);
  set("dxCommodity2", r.Contract2);
  set("dxDirect", Char1(r.Direct));
  set("dxOffset", Char1(r.Offset));
  set("dxPrice1", work.FormatPrice(r.Contract1, {}, "UnUses", r.Price));
  set("dxPrice2", work.FormatPrice(r.Contract2, {}, "UnUses", r.Price2));
  set("dxVol1", std::to_string(r.Vol));
  set("dxVol2", std::to_string(r.Vol2));
  set("dxCVol1", std::to_string(r.Filled));
  set("dxCVol2", std::to_string(r.Filled2));
  set("dxHedge", Char1(r.Hedge));
  set("dxOrderType", std::to_string(r.Kind));
  set("dxOrderDate", r.Date);
  set("dxOrderTime", r.Time);
  set("dxWDTime", r.EndTime);
}

void TGroupDownList_Form::actCancleExecute() {
  if (!spread_ || !IsCurrent()) return;
  const int r = grid_->FocusedRow();
  if (r < 0 || r >= grid_->RowCount()) return;
  const std::string id = TrimText(grid_->Cell(r, KeyColumn()));
  // An empty id is not passed on. Cancelling all orders is the separate call without an id in
  // actAllCancleExecute.
  if (!id.empty()) spread_->CancelSpread(id);
}

void TGroupDownList_Form::actAllCancleExecute() {
  if (spread_ && IsCurrent()) spread_->CancelSpread();
}

void TGroupDownList_Form::actHideCancelExecute() {
  HideCancel = !HideCancel;
  // Hidden orders have no row in the grid, so showing them again takes a fresh list from the
  // engine.
  RefreshData();
}

void TGroupDownList_Form::actHideSendedExecute() {
  HideSended = !HideSended;
  RefreshData();
}

void TGroupDownList_Form::FormClose() {
  SaveLayout(*grid_, "dxTreeList", "GroupDownList");
  plat::IniWriteInt(engine_.ConfigFile(), "Parpare", "HideCancel", HideCancel ? 1 : 0);
  plat::IniWriteInt(engine_.ConfigFile(), "Parpare", "HideSended", HideSended ? 1 : 0);
  // The callbacks are cleared before the host hears of the closing, so no change reaches the
  // window after that.
  Detach();
  Host().ListWindowClosed(this);
}

}  // namespace corvord
