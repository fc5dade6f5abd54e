/*
 * Shows positions in two grids, one row per sum record on tab 0 and one row per position on tab 1,
 * and fills a closing order from the row clicked. ShowTab reloads the chosen grid, while
 * OnPositionChanged and OnSumHoldChanged patch single rows by key. Profit figures and ticket
 * values are worked out from cell text and not from the records, so the cells must be written
 * before RefreshProfit or a double click reads them. Both double clicks end in a closing volume
 * from CloseVolume and the side opposite to the position.
 */
#include "orderclient/windows/positions_window.h"

#include <cstdlib>

#include "orderclient/share/dictionaries.h"
#include "orderclient/share/global.h"
#include "orderclient/windows/list_grids.h"
#include "platform/checked_number.h"
#include "platform/profile.h"

namespace corvord {

namespace {

// A zero character gives an empty string and not a string holding one NUL.
std::string Char1(char c) { return c ? std::string(1, c) : std::string(); }

bool SumMatches(const TFatherForm& f, const TSumHold& s) {
  // The terminator makes the single exchange character a C string; a zero Trade therefore matches
  // as empty text.
  const char trade[2] = {s.Trade, 0};
  return f.Filter.Match(s.UserNO, trade, s.Commodity, {}, {}, {});
}

}  // namespace

TAllHoldFind_Form::TAllHoldFind_Form(ListEngine& engine, ListHost& host)
    : TFatherForm(engine, host, "AllHoldFind_Form", "  持仓查询"),
      sum_(std::make_unique<plat::TreeList>()),
      detail_(std::make_unique<plat::TreeList>()) {
  sum_->setObjectName("dxTreeListSum");
  detail_->setObjectName("dxTreeList");
  AddColumns(*sum_,
             {{"dxSUserNo", "资金帐号"}, {"dxSCommodity", "合约"}, {"dxSBidVol", "总持买"}, {"dxSAskVol", "总持卖"},
              {"dxSBidPrice", "买均价"}, {"dxSAskPrice", "卖均价"}, {"dxSDayBidVol", "今持买"},
              {"dxSDayAskVol", "今持卖"}, {"dxSTradeNo", "交易账号"}, {"dxSTrade", "交易所"}, {"dxSKey", "关键字"},
              {"dxSCType", "合约类型"}, {"dxAskSumPrice", "卖总价"}, {"dxBidSumPrice", "卖总价"}},
             "dxSKey");
  for (const char* n : {"dxSKey", "dxAskSumPrice", "dxBidSumPrice"}) sum_->SetColumnTag(sum_->ColumnByName(n), 1000);
  for (const char* n : {"dxSTradeNo", "dxAskSumPrice", "dxBidSumPrice", "dxSKey"})
    sum_->SetColumnVisible(sum_->ColumnByName(n), false);
  AddColumns(*detail_,
             {{"dxUserNo", "资金帐号"}, {"dxMatchNo", "成交号 "}, {"dxCommodity", "合约"}, {"dxDirect", "买卖"},
              {"dxCPrice", "均价"}, {"dxCVol", "数量"}, {"dxHedge", "投保"}, {"dxHoldStyle", "持仓类型"},
              {"dxCmbType", "组合类型"}, {"dxCType", "合约类型"}, {"dxTradeNo", "交易帐号"}, {"dxTrade", "交易所"},
              {"dxLocalNo", "本地号"}, {"dxKey", "关键字"}, {"dxSysNo", "系统号"}, {"dxProfitTBT", "逐笔浮盈"},
              {"dxProfitMTM", "盯市浮盈"}, {"dxPriceDiff", "单笔盈亏"}},
             "dxKey");
  detail_->SetColumnTag(detail_->ColumnByName("dxKey"), 1000);
  detail_->SetColumnVisible(detail_->ColumnByName("dxKey"), false);
  for (const char* n : {"dxProfitTBT", "dxProfitMTM", "dxPriceDiff"})
    detail_->SetColumnAlign(detail_->ColumnByName(n), plat::CellAlign::Center);
  // Layouts are restored before the account columns are shown or hidden, so the user type has the
  // last word on those columns.
  RestoreLayout(*detail_, "dxTreeList", "AllHoldFind");
  RestoreLayout(*sum_, "dxTreeListSum", "SumAllHoldFind");
  const bool trader = IsTrader();
  detail_->SetColumnVisible(detail_->ColumnByName("dxUserNo"), trader);
  sum_->SetColumnVisible(sum_->ColumnByName("dxSUserNo"), trader);
  FilterBar().Visible = trader;
  FilterBar().SetTreeList(detail_.get());
  host.SetDictColumns(*detail_);
  host.SetDictColumns(*sum_);
  // A missing entry gives tab 1, and so does any stored value other than 0.
  tab_ = plat::IniGetInt(engine.ConfigFile(), "AllHold", "Tab", 1) == 0 ? 0 : 1;
  // The text is built when the footer asks for it, so it reflects the sum grid's rows at that
  // moment.
  OnGatFooterText = [this](std::string& text) { text = GetFooterText(); };
}

TAllHoldFind_Form::~TAllHoldFind_Form() = default;

void TAllHoldFind_Form::OnShow() {
  FilterBar().Visible = IsTrader();
  if (FilterBar().Visible) FilterBar().ResetAccounts();
}

void TAllHoldFind_Form::RefreshData() {
  TFatherForm::RefreshData();
  ShowTab(tab_);
}

// Any index other than 0 counts as the detail tab. Only the chosen grid is loaded, and the menu
// flags and the footer follow the tab.
void TAllHoldFind_Form::ShowTab(int index) {
  tab_ = index == 0 ? 0 : 1;
  if (tab_ == 1)
    ReloadDetail();
  else
    ReloadSum();
  StopItemsVisible = tab_ == 0;
  QueryItemVisible = tab_ == 1;
  FootItemVisible = tab_ == 0;
  ShowFooter(FootItemVisible);
}

void TAllHoldFind_Form::nFootClick() {
  FootChecked = !FootChecked;
  ShowFooter(FootChecked);
}

// In double-list mode 2 this window can be on screen without being the current one, so the change
// handlers must not skip its updates.
bool TAllHoldFind_Form::WorkingOrdersShowsMe() {
  const TConfig& c = Global().Config;
  return DockedBesideWorkingOrders && c.TwoColumns && c.TwoColumnMode == 2;
}

void TAllHoldFind_Form::OnPositionChanged(TOrderRec* rec) {
  // The change is dropped only when all four conditions hold, so the detail rows are still updated
  // while the sum tab is chosen or when the grid is past the row limit.
  if (WithinMaxRefCount(detail_->RowCount()) && !IsCurrent() && !WorkingOrdersShowsMe() && tab_ == 1) return;
  if (rec)
    UpdateDetailRow(*rec);
  else if (WithinMaxRefCount(detail_->RowCount()))
    ReloadDetail();
}

void TAllHoldFind_Form::OnSumHoldChanged(TSumHold* rec) {
  if (tab_ == 0 && !IsCurrent() && !WorkingOrdersShowsMe()) return;
  if (rec)
    UpdateSumRow(*rec);
  else
    ReloadSum();
}

// The writer fills the whole row first, and three cells are then replaced with the position's own
// values, so the order of the steps matters. Style "0" means HoldDate equals CTime, and "1" that
// they differ; RefreshProfit and the double click read this mark back from the cell.
void TAllHoldFind_Form::WriteDetail(int row, const TOrderRec& r, const OrderRowWriter& writer) {
  plat::TreeListModel& m = detail_->Model();
  writer.Write(m, row, r);
  m.SetCell(row, m.ColumnByName("dxCPrice"), Fixed2(r.CPrice));
  m.SetCell(row, m.ColumnByName("dxHoldStyle"), r.HoldDate.view() != r.CTime.view() ? "1" : "0");
  // The engine keeps the one match number of a position in CmbMatchNO.
  m.SetCell(row, m.ColumnByName("dxMatchNo"), r.CmbMatchNO.str());
}

void TAllHoldFind_Form::ReloadDetail() {
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = detail_->Model();
  std::vector<TOrderRec*> records = engine_.Tables().Positions.Values();
  // Combination positions join the single ones before sorting, so both kinds share one key order.
  for (TOrderRec* r : engine_.Tables().CmbPositions.Values()) records.push_back(r);
  SortByKeyDesc(records);
  const OrderRowWriter writer(m, engine_.Work(), CPriceStyle::Fixed2);
  ReloadWithGauge(
      *detail_, records, false, [&](const TOrderRec& r) { return r.CVol > 0 && MatchRecord(r); },
      [&](int row, const TOrderRec& r) { WriteDetail(row, r, writer); });
  detail_->SetSortMark(m.ColumnByName("dxKey"), plat::SortMark::Descending);
  // Runs last because it reads the cells just written. It takes the data lock again on the same
  // thread, so that lock must allow re-entry.
  RefreshProfit();
}

// Leaves the emptied list for the orders window, or for the working orders in double-list mode.
// Mode 2 stays put, as does everything when ReturnToOrder is off.
void TAllHoldFind_Form::GridBecameEmpty() {
  const TConfig& c = Global().Config;
  if (!c.ReturnToOrder) return;
  if (!c.TwoColumns)
    Host().ShowOrdersWindow();
  else if (c.TwoColumnMode != 2)
    Host().ShowWorkingOrdersWindow();
}

void TAllHoldFind_Form::UpdateDetailRow(TOrderRec& rec) {
  if (!MatchRecord(rec)) return;
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = detail_->Model();
  const GridSpot spot = SaveSpot(*detail_);
  m.BeginUpdate();
  const int row = FindTreeListNode(m, m.ColumnByName("dxKey"), false, true, rec.Key.view());
  if (row >= 0) {
    // A position at zero volume loses its row, in line with the load, which takes only volumes
    // above zero.
    if (rec.CVol == 0) {
      m.DeleteRow(row);
    } else {
      WriteDetail(row, rec, OrderRowWriter(m, engine_.Work(), CPriceStyle::Fixed2));
    }
  }
  m.EndUpdate();
  RestoreSpot(*detail_, spot);
  // An empty grid alone does not switch windows; the changed position must itself be at zero.
  if (m.RowCount() == 0 && rec.CVol == 0) {
    GridBecameEmpty();
    return;
  }
  KeepTopRowFocused(*detail_);
}

// The two sum prices are average price times volume: a buy average of 3500 with a volume of 4
// gives 14000.
void TAllHoldFind_Form::WriteSum(int row, const TSumHold& s) {
  plat::TreeListModel& m = sum_->Model();
  auto set = [&](const char* n, std::string v) { m.SetCell(row, m.ColumnByName(n), std::move(v)); };
  set("dxSUserNo", s.UserNO);
  set("dxSCommodity", s.Commodity);
  set("dxSBidVol", std::to_string(s.BuyVol));
  set("dxSAskVol", std::to_string(s.SellVol));
  set("dxSBidPrice", Fixed2(s.BuyPrice));
  set("dxSAskPrice", Fixed2(s.SellPrice));
  set("dxSDayBidVol", std::to_string(s.TodayBuyVol));
  set("dxSDayAskVol", std::to_string(s.TodaySellVol));
  set("dxSTradeNo", s.TradeNO);
  set("dxSTrade", Char1(s.Trade));
  set("dxSKey", s.Key);
  set("dxSCType", s.CType);
  set("dxAskSumPrice", Fixed2(s.SellPrice * s.SellVol));
  set("dxBidSumPrice", Fixed2(s.BuyPrice * s.BuyVol));
}

void TAllHoldFind_Form::ReloadSum() {
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = sum_->Model();
  m.BeginUpdate();
  std::vector<TSumHold*> records = engine_.Tables().PositionSums.Values();
  std::stable_sort(records.begin(), records.end(),
                   [](const TSumHold* a, const TSumHold* b) { return KeyAfter(a->Key, b->Key); });
  const int count = static_cast<int>(records.size());
  StartGauge(count);
  // Clearing and refilling happen between BeginUpdate and EndUpdate, and the first row takes the
  // focus only if one was added.
  m.Clear();
  for (int i = 0; i < count; ++i) {
    SetGaugeProgress(i);
    const TSumHold& s = *records[static_cast<std::size_t>(i)];
    // The row is created only after both tests pass, so skipped records leave no blank rows.
    if (s.BuyVol + s.SellVol > 0 && SumMatches(*this, s)) WriteSum(m.AddRow(), s);
  }
  sum_->SetSortMark(m.ColumnByName("dxSKey"), plat::SortMark::Descending);
  m.EndUpdate();
  if (m.RowCount() > 0) sum_->SetFocusedRow(0);
  SetGaugeVisible(false);
}

void TAllHoldFind_Form::UpdateSumRow(TSumHold& s) {
  if (!SumMatches(*this, s)) return;
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = sum_->Model();
  const GridSpot spot = SaveSpot(*sum_);
  m.BeginUpdate();
  const int row = FindTreeListNode(m, m.ColumnByName("dxSKey"), false, true, s.Key);
  // Both sides must be zero: a sum with buy 0 and sell 3 keeps its row.
  const bool gone = s.BuyVol == 0 && s.SellVol == 0;
  if (row >= 0) {
    if (gone)
      m.DeleteRow(row);
    else
      WriteSum(row, s);
  }
  m.EndUpdate();
  RestoreSpot(*sum_, spot);
  if (gone && m.RowCount() == 0) {
    GridBecameEmpty();
    return;
  }
  KeepTopRowFocused(*sum_);
}

std::string TAllHoldFind_Form::GetFooterText() const { return SumFooterText(sum_->Model()); }

// Recomputes the three profit columns from the text of the other cells and the current quotes, so
// it can run without reloading the positions.
void TAllHoldFind_Form::RefreshProfit() {
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = detail_->Model();
  TOrderWork& work = engine_.Work();
  const int cVol = m.ColumnByName("dxCVol"), cPrice = m.ColumnByName("dxCPrice"), cDir = m.ColumnByName("dxDirect");
  const int cStyle = m.ColumnByName("dxHoldStyle"), cCode = m.ColumnByName("dxCommodity");
  const int cTbt = m.ColumnByName("dxProfitTBT"), cMtm = m.ColumnByName("dxProfitMTM");
  const int cDiff = m.ColumnByName("dxPriceDiff"), cTrade = m.ColumnByName("dxTrade");
  m.BeginUpdate();
  for (int r = 0; r < m.RowCount(); ++r) {
    const std::string code = TrimText(m.Cell(r, cCode));
    const std::string& dir = m.Cell(r, cDir);
    const std::string& trade = m.Cell(r, cTrade);
    const std::optional<PositionProfit> p =
        CalcProfit(engine_.SingleQuote(code), work.GetCommodityOf(code) != nullptr,
                   IsExchangeClosed(trade.empty() ? work.GetExchangeOf(code) : trade[0]), work.GetContractUnit(code),
                   dir.empty() ? '\0' : dir[0], m.Cell(r, cStyle) == "0", plat::LeadingInteger<int>(m.Cell(r, cVol)),
                   std::atof(m.Cell(r, cPrice).c_str()));
    // When no profit can be worked out, the default values are written, so figures from an earlier
    // pass do not remain.
    const PositionProfit v = p.value_or(PositionProfit{});
    m.SetCell(r, cTbt, Fixed2(v.byTrade));
    m.SetCell(r, cMtm, Fixed2(v.markToMarket));
    m.SetCell(r, cDiff, Fixed2(v.priceDiff));
  }
  m.EndUpdate();
}

void TAllHoldFind_Form::dxTreeListClick() {
  if (Global().Config.ClickFillsTicket) dxTreeListDblClick();
}

void TAllHoldFind_Form::dxTreeListSumClick(std::string_view columnName) {
  if (Global().Config.ClickFillsTicket) dxTreeListSumDblClick(columnName);
}

// Common last step of both double clicks. A volume or price of zero or less is not sent, so the
// ticket keeps what it had in that field. ContractChanged comes after the fields are set, and the
// focus moves last.
void TAllHoldFind_Form::FillTicket(const std::string& account, const std::string& contract, char direct, char offset,
                                   std::int32_t vol, double price) {
  OrderTicketPort* t = Host().OrderTicket();
  if (!t) return;
  TOrderWork& work = engine_.Work();
  t->SetCustomer(account);
  t->SetOffset(offset);
  if (vol > 0) t->SetVolume(std::to_string(vol));
  t->SetContract(contract);
  t->SetDirect(direct);
  if (price > 0)
    t->SetPrice(work.FormatPrice(contract, {}, "UnUses", price));
  t->ContractChanged();
  t->FocusItem(Global().Config.ActiveDownIndex);
}

// Splits into two paths: a combination row goes to the general ticket with both legs, and a single
// position goes to the ordinary ticket through FillTicket.
void TAllHoldFind_Form::dxTreeListDblClick() {
  plat::TreeListModel& m = detail_->Model();
  const int r = detail_->FocusedRow();
  if (r < 0 || r >= m.RowCount()) return;
  TOrderWork& work = engine_.Work();
  const TConfig& cfg = Global().Config;
  const std::string contract = TrimText(m.Cell(r, m.ColumnByName("dxCommodity")));
  const std::string cmbType = TrimText(m.Cell(r, m.ColumnByName("dxCmbType")));
  const std::string& dirText = m.Cell(r, m.ColumnByName("dxDirect"));
  char side = dirText.empty() ? '1' : dirText[0];
  const std::string account = m.Cell(r, m.ColumnByName("dxUserNo"));
  const bool yesterday = m.Cell(r, m.ColumnByName("dxHoldStyle")) == "1";
  const char exchange = work.GetExchangeOf(contract);
  const int kind = Options().fillPriceKind;
  const bool ctrl = Host().CtrlDown();
  // Empty text and "99" both mark a row that is treated as a single position.
  if (!cmbType.empty() && cmbType != "99") {
    const int cMatch = m.ColumnByName("dxMatchNo");
    std::string leg1 = contract, leg2;
    for (int o = 0; o < m.RowCount(); ++o) {
      // The other leg is the first other row with the same match number; the search stops there.
      if (o == r || m.Cell(o, cMatch) != m.Cell(r, cMatch)) continue;
      leg2 = TrimText(m.Cell(o, m.ColumnByName("dxCommodity")));
      // The pair must be named in the order the engine knows. If the clicked row is B, its partner
      // is A and only A/B exists, the legs are swapped and the side is taken from A's row, so that
      // it belongs to the first leg.
      if (!work.ContractOrCmbExists(leg1, leg2)) {
        std::swap(leg1, leg2);
        const std::string& d = m.Cell(o, m.ColumnByName("dxDirect"));
        if (!d.empty()) side = d[0];
      }
      break;
    }
    const std::int32_t closable = work.GetCmbCanCloseVol(side, account, true, leg1, leg2);
    const std::int32_t def = work.GetDefaultOrderVol(leg1 + "/" + leg2, '2');
    const std::int32_t vol = CloseVolume(closable, def, cfg.CloseMode, ctrl, cfg.RetakeCoveStyle);
    const char direct = TOrderWork::OppositeDirect(side);
    double price = 0;
    if (const RecCmbQuote* q = engine_.CmbQuote(leg1, leg2)) {
      const bool sell = direct == '3';
      // Kinds 1 and 2 take the opposite side of the quote, so a sell gets the bid and a buy the
      // ask; kind 4 takes the reverse. For other kinds no price is sent to the ticket.
      if (kind == 1 || kind == 2) price = sell ? q->DeriveBidPrice : q->DeriveAskPrice;
      if (kind == 4) price = sell ? q->DeriveAskPrice : q->DeriveBidPrice;
    }
    GeneralTicketPort* t = Host().ShowGeneralTicket();
    if (!t) return;
    t->SetCustomer(account);
    t->SetOrderType(4, 0);
    t->OrderTypeChanged();
    t->SetOffset('2');
    if (vol > 0) t->SetVolume(std::to_string(vol));
    if (kind == 1 || kind == 2 || kind == 4) t->SetPrice(work.FormatPrice(leg1, {}, "UnUses", price));
    t->SetDirect(direct);
    t->SetLeg2(leg2);
    t->SetLeg1(leg1);
    t->FocusPrice();
    return;
  }
  // Offset '3' needs both an exchange that separates today's positions and a position from an
  // earlier day. Otherwise it is '2'.
  const char offset = TOrderWork::HasCloseToday(exchange) && yesterday ? '3' : '2';
  const std::int32_t closable = work.GetCanCloseVolByOffset(side, account, contract, cfg.CloseCancels, exchange, offset);
  const std::int32_t def = work.GetDefaultOrderVol(contract, offset);
  const std::int32_t vol = CloseVolume(closable, def, cfg.CloseMode, ctrl, cfg.RetakeCoveStyle);
  const char direct = TOrderWork::OppositeDirect(side);
  // Falls back on 0 and not on the position's average price; FillTicket then leaves the ticket's
  // price alone.
  const double price = PriceByKind(engine_.SingleQuote(contract), kind, direct, 0);
  FillTicket(account, contract, direct, offset, vol, price);
}

// The clicked column decides what is closed, since one sum row holds both sides and both ages of a
// position.
void TAllHoldFind_Form::dxTreeListSumDblClick(std::string_view columnName) {
  if (!Host().OrderTicket() || columnName.empty()) return;
  plat::TreeListModel& m = sum_->Model();
  const int r = sum_->FocusedRow();
  if (r < 0 || r >= m.RowCount()) return;
  TOrderWork& work = engine_.Work();
  const TConfig& cfg = Global().Config;
  // A name without "Bid" counts as the sell side, including neutral columns such as dxSCommodity.
  const char side = columnName.find("Bid") != std::string_view::npos ? '1' : '3';
  const std::string contract = TrimText(m.Cell(r, m.ColumnByName("dxSCommodity")));
  const std::string account = m.Cell(r, m.ColumnByName("dxSUserNo"));
  const std::string& tradeText = m.Cell(r, m.ColumnByName("dxSTrade"));
  const char exchange = tradeText.empty() ? work.GetExchangeOf(contract) : tradeText[0];
  // On an exchange with a separate close for today, dxSDayBidVol gives side '1' with offset '2',
  // while dxSBidVol gives side '1' with offset '3'.
  const char offset =
      TOrderWork::HasCloseToday(exchange) && columnName.find("Day") == std::string_view::npos ? '3' : '2';
  const std::int32_t closable = work.GetCanCloseVolByOffset(side, account, contract, cfg.CloseCancels, exchange, offset);
  const std::int32_t def = work.GetDefaultOrderVol(contract, offset);
  const std::int32_t vol = CloseVolume(closable, def, cfg.CloseMode, Host().CtrlDown(), cfg.RetakeCoveStyle);
  const char direct = TOrderWork::OppositeDirect(side);
  const double price = PriceByKind(engine_.SingleQuote(contract), Options().fillPriceKind, direct, 0);
  FillTicket(account, contract, direct, offset, vol, price);
}

// Section names and the Tab key must stay the same as in the constructor, which reads them back.
void TAllHoldFind_Form::FormClose() {
  SaveLayout(*detail_, "dxTreeList", "AllHoldFind");
  SaveLayout(*sum_, "dxTreeListSum", "SumAllHoldFind");
  plat::IniWriteInt(engine_.ConfigFile(), "AllHold", "Tab", tab_);
}

}  // namespace corvord
