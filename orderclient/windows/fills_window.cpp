/*
 * Shows the day's fills and self-trades in three grids filled from the engine's tables, and keeps
 * them in step with the engine's notifications. tab_ steers everything: 0 and 1 share the sum grid
 * but read different tables, 2 stands for the detail grid and 3 for the self-trades. ShowTab
 * switches the tab and rebuilds its list; after that OnFillChanged and OnSelfMatchChanged rewrite
 * the row of one record, or reload when they get none. The constructor restores the layouts and
 * the tab that FormClose saved but loads no rows; that is left to RefreshData.
 */
#include "orderclient/windows/fills_window.h"

#include <algorithm>
#include <cstdio>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/trade_lists.h"
#include "orderclient/windows/working_orders_window.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace corvord {

namespace {

// A zero char means the field is unset and gives an empty cell; std::string(1, c) would put a NUL
// character into the text instead.
std::string Char1(char c) { return c ? std::string(1, c) : std::string(); }

// Indexed by tab_, so the order must stay that of tabs 0 to 2. Tab 3 has no entry: its hint is the
// text of the self-trade counts.
const char* const kTabHints[] = {
    "合计：分客户、分合约、分买卖、分开平进行合计",
    "小计：分客户、分合约、分买卖、分开平、分价格进行合计",
    "明细：显示所有明细",
};

}  // namespace

std::string SelfMatchCountsText() {
  // Exchange codes are digits counted from '1', so '1' reads Trades[0] and '5' reads Trades[4].
  auto count = [](char code) { return Global().Trades[static_cast<std::size_t>(code - '1')].SelfTradeCount; };
  char text[96];
  // In UTF-8 the fixed text takes 38 bytes and four 32-bit counts at most 11 characters each, 82
  // in all, which fits the 96 with the final NUL. Check this sum again before adding an exchange.
  std::snprintf(text, sizeof text, "自成交次数 郑:%d  大:%d  沪:%d  金:%d", count('1'), count('2'), count('3'),
                count('5'));
  return text;
}

TContractFind_Form::TContractFind_Form(ListEngine& engine, ListHost& host)
    : TKeyedRecordsForm(engine, host, "ContractFind_Form", "  成交查询"),
      sum_(std::make_unique<plat::TreeList>()),
      detail_(std::make_unique<plat::TreeList>()),
      self_(std::make_unique<plat::TreeList>()) {
  AddColumns(*sum_,
             {{"dxSUserNo", "资金帐号"}, {"dxSCommodity", "合约"}, {"dxSDirect", "买卖"}, {"dxSOffset", "开平"},
              {"dxSPrice", "价格"}, {"dxSCVol", "数量"}, {"dxSCTime", "更新时间"}, {"dxSTrade", "交易所"},
              {"dxSKey", "关键字"}},
             "dxSKey");
  AddColumns(*detail_,
             {{"dxMatchNo", "成交编号"}, {"dxUserNo", "资金帐号"}, {"dxCommodity", "合约"}, {"dxDirect", "买卖"},
              {"dxOffset", "开平"}, {"dxPrice", "委托价"}, {"dxCPrice", "成交价"}, {"dxCVol", "数量"},
              {"dxHedge", "投保"}, {"dxCTime", "成交时间"}, {"dxManualFlag", "下单类型"}, {"dxTrade", "交易所"},
              {"dxLocal", "本地号"}, {"dxSysNo", "系统号"}, {"dxMember", "会员号"}, {"dxPos", "席位号"},
              {"dxKey", "关键字"}, {"dxCmbType", "组合类型"}, {"dxStreamNO", "流号"}},
             "dxKey");
  AddColumns(*self_,
             {{"dxSMUserNo", "资金帐号"}, {"dxSMTrade", "交易所"}, {"dxSMCommodity", "合约"}, {"dxSMCVol", "成交量"},
              {"dxSMCPrice", "成交价"}, {"dxSMBidMatchNo", "买成交号"}, {"dxSMAskMatchNo", "卖成交号"},
              {"dxSMCTime", "成交时间"}, {"dxSMKey", "关键字"}},
             "dxSMKey");
  // The key columns identify the rows for later updates and are not meant for the user, so they
  // are hidden but must stay in the grids.
  for (auto [grid, key] : {std::pair{sum_.get(), "dxSKey"}, {detail_.get(), "dxKey"}, {self_.get(), "dxSMKey"}}) {
    grid->SetColumnTag(grid->ColumnByName(key), 1000);
    grid->SetColumnVisible(grid->ColumnByName(key), false);
  }
  detail_->SetColumnVisible(detail_->ColumnByName("dxStreamNO"), false);
  for (const char* n : {"dxPrice", "dxCmbType"}) detail_->SetColumnAlign(detail_->ColumnByName(n), plat::CellAlign::Center);
  self_->SetColumnAlign(self_->ColumnByName("dxSMCTime"), plat::CellAlign::Center);
  detail_->SetSortMark(detail_->ColumnByName("dxMatchNo"), plat::SortMark::Ascending);

  RestoreLayout(*detail_, "dxTreeList", "ContractFind");
  RestoreLayout(*sum_, "dxSumTreeList", "SumContractFind");
  if (plat::FileExists(SelfMatchLayoutFile()))
    self_->LoadLayout(SelfMatchLayoutFile(), Name() + "_dxSelfMatchList");
  // Set after the layouts are restored, so that the login type and not a stored layout decides
  // whether the account column shows.
  const bool trader = IsTrader();
  detail_->SetColumnVisible(detail_->ColumnByName("dxUserNo"), trader);
  sum_->SetColumnVisible(sum_->ColumnByName("dxSUserNo"), trader);
  self_->SetColumnVisible(self_->ColumnByName("dxSMUserNo"), trader);
  FilterBar().Visible = trader;
  FilterBar().SetTreeList(detail_.get());
  for (plat::TreeList* g : Grids()) host.SetDictColumns(*g);
  // The stored number may be anything; clamped to 0..3 it is a valid tab, and with no entry the
  // window opens on 小计.
  tab_ = std::clamp(plat::IniGetInt(engine.ConfigFile(), "Contract", "Tab", 1), 0, 3);
  QueryItemVisible = tab_ == 1;
}

TContractFind_Form::~TContractFind_Form() = default;

std::string TContractFind_Form::SelfMatchLayoutFile() const { return engine_.StyleFolder() + "SelfMatchList.Ini"; }

plat::TreeList& TContractFind_Form::FrontGrid() {
  if (tab_ == 2) return *detail_;
  if (tab_ == 3) return *self_;
  return *sum_;
}

// When docked, the filter bar keeps the visibility it was given from outside; otherwise the login
// type decides. The account list is reset only for a bar that shows.
void TContractFind_Form::OnShow() {
  if (!DockedBesideWorkingOrders) FilterBar().Visible = IsTrader();
  if (FilterBar().Visible) FilterBar().ResetAccounts();
}

void TContractFind_Form::RefreshData() {
  TFatherForm::RefreshData();
  ShowTab(tab_);
}

void TContractFind_Form::ShowTab(int index) {
  tab_ = std::clamp(index, 0, 3);
  // The hint of tab 3 is set at the end of ReloadSelfMatch, which is why that tab is left out
  // here.
  if (tab_ < 3) SetHint(kTabHints[tab_]);
  if (tab_ <= 1)
    ReloadSum();
  else if (tab_ == 2)
    ReloadDetail();
  else
    ReloadSelfMatch();
  QueryItemVisible = tab_ == 1;
}

// True when a notification may be ignored because nobody sees this window. It counts as seen when
// it is the current list, or when the working-orders list is current and the two-column setting is
// on in mode 1.
bool TContractFind_Form::DropsNotification() {
  if (IsCurrent()) return false;
  // Docked beside the working-orders list in mode 1 this window is on screen.
  const TConfig& c = Global().Config;
  const bool dockedInView = dynamic_cast<TCancelFind_Form*>(Host().CurrentListForm()) != nullptr && c.TwoColumns &&
                            c.TwoColumnMode == 1;
  return !dockedInView;
}

void TContractFind_Form::OnFillChanged(TOrderRec* rec) {
  // Fill records have no place in the self-trade grid; its rows come through OnSelfMatchChanged.
  if (tab_ == 3) return;
  if (tab_ == 2) {
    // A long detail list is kept current even when hidden, so that a show need not rebuild it.
    const bool within = WithinMaxRefCount(detail_->RowCount());
    // Below the row limit a hidden list ignores the change, as ShowTab rebuilds it cheaply later.
    // Above the limit the code goes on, and a single record is written even while the window is
    // hidden.
    if (within && DropsNotification()) return;
    if (rec)
      UpdateDetailRow(*rec);
    else if (within)
      ReloadDetail();
    return;
  }
  if (DropsNotification()) return;
  if (rec)
    UpdateSumRow(*rec);
  else
    ReloadSum();
}

void TContractFind_Form::OnSelfMatchChanged(TSelfMatch* rec) {
  if (tab_ != 3 || DropsNotification()) return;
  if (rec)
    UpdateSelfMatchRow(*rec);
  else
    ReloadSelfMatch();
}

// Writes one group record into a row of the sum grid. Both sum tabs use it, and tab_ picks the
// price format: Fixed2 on 合计, where the group does not separate prices, and PlainNumber on 小计,
// where the price is part of the group. A record must therefore be written while its own tab is in
// view.
void TContractFind_Form::WriteSum(int row, const TOrderRec& r) {
  plat::TreeListModel& m = sum_->Model();
  auto set = [&](const char* n, std::string v) { m.SetCell(row, m.ColumnByName(n), std::move(v)); };
  set("dxSUserNo", r.UserNO.str());
  set("dxSCommodity", r.Commodity.str());
  set("dxSDirect", Char1(r.Direct));
  set("dxSOffset", Char1(r.Offset));
  set("dxSPrice", tab_ == 0 ? Fixed2(r.CPrice) : PlainNumber(r.CPrice));
  set("dxSCVol", std::to_string(r.CVol));
  set("dxSCTime", r.CTime.str());
  set("dxSTrade", Char1(r.Trade));
  set("dxSKey", r.Key.str());
}

void TContractFind_Form::ReloadSum() {
  // Values() hands out pointers to the engine's own records, so the lock has to last until the
  // final row is written.
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = sum_->Model();
  TTradeTables& t = engine_.Tables();
  std::vector<TOrderRec*> records = tab_ == 0 ? t.FillSumsBySide.Values() : t.FillSumsByPrice.Values();
  SortByKeyDesc(records);
  m.BeginUpdate();
  m.Clear();
  for (const TOrderRec* r : records)
    if (MatchRecord(*r)) WriteSum(m.AddRow(), *r);
  // The mark shows the order the records were sorted in above, newest key first, although the key
  // column itself is hidden.
  sum_->SetSortMark(m.ColumnByName("dxSKey"), plat::SortMark::Descending);
  m.EndUpdate();
  if (m.RowCount() > 0) sum_->SetFocusedRow(0);
}

// Updates the row that carries the record's key. WriteKeyedRow supplies the row number and
// WriteSum fills it; a record the filter rejects leaves the grid untouched.
void TContractFind_Form::UpdateSumRow(const TOrderRec& rec) {
  if (!MatchRecord(rec)) return;
  WriteKeyedRow(*this, *sum_, rec.Key.view(), false, [&](int row) { WriteSum(row, rec); });
}

void TContractFind_Form::ReloadDetail() { ReloadKeyed(*detail_, engine_.Tables().Fills); }

void TContractFind_Form::UpdateDetailRow(const TOrderRec& rec) { UpdateKeyed(*detail_, rec); }

bool TContractFind_Form::SelfMatchPasses(const TSelfMatch& rec) const {
  // Filter.Match takes text, so the exchange char becomes a one-character string; a zero char
  // becomes an empty one.
  const char trade[2] = {rec.Trade, 0};
  // No direction, offset or operator: such a filter leaves this view empty.
  return Filter.Match(rec.UserNO, trade, rec.Commodity, {}, {}, {});
}

// The key cell is built with GetSelfMatchKey, the same function UpdateSelfMatchRow searches with.
// If the two differed, an update would not find its row.
void TContractFind_Form::WriteSelfMatch(int row, const TSelfMatch& r) {
  plat::TreeListModel& m = self_->Model();
  auto set = [&](const char* n, std::string v) { m.SetCell(row, m.ColumnByName(n), std::move(v)); };
  set("dxSMUserNo", r.UserNO);
  set("dxSMTrade", Char1(r.Trade));
  set("dxSMCommodity", r.Commodity);
  set("dxSMCVol", std::to_string(r.CVol));
  set("dxSMCPrice", engine_.Work().FormatPrice(r.Commodity, {}, "UnUses", r.CPrice));
  set("dxSMBidMatchNo", r.BuyTag1);
  set("dxSMAskMatchNo", r.SellTag1);
  set("dxSMCTime", r.CTime);
  set("dxSMKey", GetSelfMatchKey(r));
}

void TContractFind_Form::ShowSelfMatchCounts() { SetHint(SelfMatchCountsText()); }

void TContractFind_Form::SetHint(std::string text) {
  // An unchanged text returns early, so the listener hears of real changes only. OnHintChanged may
  // be unset, and calling an empty std::function would throw.
  if (text == hint_) return;
  hint_ = std::move(text);
  if (OnHintChanged) OnHintChanged();
}

void TContractFind_Form::ReloadSelfMatch() {
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = self_->Model();
  // A self-trade's key has to be built from the record, so it is computed once and kept beside the
  // pointer instead of being rebuilt in each comparison of the sort.
  std::vector<std::pair<std::string, TSelfMatch*>> records;
  for (TSelfMatch* r : engine_.Tables().SelfMatches.Values()) records.emplace_back(GetSelfMatchKey(*r), r);
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return KeyAfter(a.first, b.first); });
  m.BeginUpdate();
  m.Clear();
  for (const auto& [key, r] : records)
    if (SelfMatchPasses(*r)) WriteSelfMatch(m.AddRow(), *r);
  self_->SetSortMark(m.ColumnByName("dxSMKey"), plat::SortMark::Descending);
  m.EndUpdate();
  if (m.RowCount() > 0) self_->SetFocusedRow(0);
  ShowSelfMatchCounts();
}

void TContractFind_Form::UpdateSelfMatchRow(const TSelfMatch& rec) {
  if (SelfMatchPasses(rec))
    WriteKeyedRow(*this, *self_, GetSelfMatchKey(rec), true, [&](int row) { WriteSelfMatch(row, rec); });
  // Runs even when the filter rejects the record: the counts belong to the exchanges and do not
  // depend on the rows shown.
  ShowSelfMatchCounts();
}

// Both sum tabs share one grid and so one export name, ending in 合计. The detail grid passes an
// empty name to the host.
void TContractFind_Form::ExportClick() {
  plat::TreeList& grid = FrontGrid();
  std::string name;
  if (&grid == sum_.get()) name = Caption() + " 合计";
  if (&grid == self_.get()) name = Caption() + " 自成交";
  Host().ExportGrid(grid, true, name);
}

// Must use the same files and section names as the constructor, or the next start would not find
// the layouts. The self-trade grid has a file of its own.
void TContractFind_Form::FormClose() {
  SaveLayout(*detail_, "dxTreeList", "ContractFind");
  SaveLayout(*sum_, "dxSumTreeList", "SumContractFind");
  self_->SaveLayout(SelfMatchLayoutFile(), Name() + "_dxSelfMatchList");
  plat::IniWriteInt(engine_.ConfigFile(), "Contract", "Tab", tab_);
}

}  // namespace corvord
