/*
 * Lists the funds of the accounts the filter lets through and, for a trader login, a totals row
 * above them. FillRows rebuilds the grid from the engine's table, while FundsChanged passes a
 * single changed record to UpdateRow. Both write cells through FillRow and end up in
 * SortShownRows, which orders the rows by the text in the cells, not by the records. The totals
 * row is an ordinary row known by its account name kTotalsAccount, which drawing, sorting and
 * updating look for.
 */
#include "orderclient/windows/funds_window.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "orderclient/engine/order_work.h"
#include "orderclient/share/shared_utils.h"
#include "orderclient/windows/list_filters.h"
#include "orderclient/windows/list_grids.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord {

namespace {

// A COLORREF holds its bytes as 0x00BBGGRR, so the high byte set here is blue, not red.
constexpr plat::COLORREF kBlue = 0xFF0000;

std::string Whole(double v) {
  const double r = RoundHalfAway(v);
  char buf[64];
  // Adding 0.0 turns a negative zero into a plain one: -0.3 rounds to -0.0, which would print as
  // "-0".
  std::snprintf(buf, sizeof buf, "%.0f", r + 0.0);
  return buf;
}

// Amounts order by value ("-5.00" before "20.00" before "100.00"); a text that is no number
// (an empty rate) goes after the numbers, by its text.
bool CellBefore(const std::string& a, const std::string& b) {
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  // A text is a number only if strtod used all of it, so "12a" is not. The empty text needs its
  // own test, since there the end pointer also stands on the final NUL.
  const bool numA = !a.empty() && *endA == '\0', numB = !b.empty() && *endB == '\0';
  if (numA != numB) return numA;
  if (numA) return x < y;
  return plat::Utf8CompareNoCase(a, b) < 0;
}

}  // namespace

TMoneyFind_Form::TMoneyFind_Form(ListEngine& engine, ListHost& host)
    : TFatherForm(engine, host, "MoneyFind_Form", "  资金查询"), grid_(std::make_unique<plat::TreeList>()) {
  AddColumns(*grid_,
             {{"dxUserNo", "资金帐号"},        {"dxYAvailableFund", "昨可用"},    {"dxYRightAndBalance", "昨权益"},
              {"dxYBalance", "昨结存"},        {"dxTIn", "入金"},                 {"dxTOut", "出金"},
              {"dxFee", "手续费"},             {"dxTBalance", "今结存"},          {"dxTAvailableFund", "今可用"},
              {"dxTRightAndBalance", "今权益"}, {"dxFreeze", "冻结资金"},         {"dxMargin", "保证金"},
              {"dxRiskRate", "风险率"},        {"dxPayoff", "净盈利"},            {"dxPayoffRate", "盈利率"},
              {"dxFloatProfitTBT", "逐笔浮盈"}, {"dxCoverProfitTBT", "逐笔平盈"}, {"dxTotalProfitTBT", "逐笔总盈亏"},
              {"dxFloatProfitMTM", "盯市浮盈"}, {"dxCoverProfitMTM", "盯市平盈"}, {"dxTotalProfitMTM", "盯市总盈亏"}},
             "dxUserNo");
  // Default order for a grid without a stored layout; the layout is loaded further down and comes
  // after it.
  grid_->SetSortMark(grid_->ColumnByName("dxCoverProfitTBT"), plat::SortMark::Ascending);
  grid_->onHeaderClick = [this](int c) { SortByColumn(c); };
  grid_->SetColumnVisible(grid_->ColumnByName("dxPayoffRate"), false);
  // Paints the totals row blue unless it is selected, when the selection colours stay. The handler
  // captures this, which is sound because the form owns the grid.
  grid_->onCustomDrawCell = [this](plat::TreeListCellDraw& d) {
    if (!d.selected && grid_->Cell(d.row, grid_->ColumnByName("dxUserNo")) == kTotalsAccount) d.text = kBlue;
  };
  if (plat::FileExists(LayoutPath())) grid_->LoadLayout(LayoutPath(), Name() + "_dxTreeList");
  if (IsTrader()) {
    FilterBar().Visible = true;
    FilterBar().SetTreeList(grid_.get());
    FilterBar().QueryButtonVisible = false;
    FilterBar().StatButtonVisible = false;
    FilterBar().RefreshButtonVisible = true;
  }
  // Gives Totals() zero sums and the totals name before the first fill.
  ResetTotals();
}

TMoneyFind_Form::~TMoneyFind_Form() = default;

std::string TMoneyFind_Form::LayoutPath() const { return engine_.StyleFolder() + "MoneyGrid.Ini"; }

void TMoneyFind_Form::OnShow() { FilterBar().ResetAccounts(); }

void TMoneyFind_Form::FormClose() {
  grid_->SaveLayout(LayoutPath(), Name() + "_dxTreeList");
  Hide();
}

void TMoneyFind_Form::RefreshData() {
  TFatherForm::RefreshData();
  FillRows();
}

void TMoneyFind_Form::FundsChanged(TMoney* rec) {
  // A change that comes while another list is current is dropped and not remembered; FillRows
  // reads the whole table afresh when the window is refreshed.
  if (!IsCurrent()) return;
  if (rec)
    UpdateRow(*rec);
  else
    FillRows();
}

// Start of every summing run: without it the amounts of the previous run would be counted again.
// The name set here is what marks the row as the totals row.
void TMoneyFind_Form::ResetTotals() {
  totals_ = TMoney{};
  totals_.Key = totals_.UserNO = kTotalsAccount;
}

// Adds one account to the sums. An amount that FillRow prints must also be added here, or its
// totals cell would stay at zero.
void TMoneyFind_Form::AddToTotals(const TMoney& r) {
  TMoney& t = totals_;
  t.Tin += r.Tin;
  t.Tout += r.Tout;
  t.Fee += r.Fee;
  t.Freeze += r.Freeze;
  t.Margin += r.Margin;
  t.LiquidateProfit += r.LiquidateProfit;
  t.FloatProfit += r.FloatProfit;
  t.TLiquidateProfit += r.TLiquidateProfit;
  t.TFloatProfit += r.TFloatProfit;
  t.Dayprofit += r.Dayprofit;
  t.YBalance += r.YBalance;
  t.YRightAndBalance += r.YRightAndBalance;
  t.TBalance += r.TBalance;
  t.TRightAndBalance += r.TRightAndBalance;
  t.YAvailablefund += r.YAvailablefund;
  t.TAvailablefund += r.TAvailablefund;
  // A sum of the accounts' risk rates means nothing: the totals row leaves that cell empty.
}

// Writes one record into a row, for an account as well as for the totals. Derived cells are
// computed from the record passed in, so the totals row gets its net profit and rate from the
// summed amounts, not from a sum of rates.
void TMoneyFind_Form::FillRow(int row, const TMoney& r, bool totals) {
  plat::TreeListModel& m = grid_->Model();
  auto set = [&](const char* column, std::string text) { m.SetCell(row, m.ColumnByName(column), std::move(text)); };
  set("dxUserNo", r.UserNO);
  set("dxYAvailableFund", Fixed2(r.YAvailablefund));
  set("dxYRightAndBalance", Fixed2(r.YRightAndBalance));
  set("dxYBalance", Fixed2(r.YBalance));
  set("dxTIn", Fixed2(r.Tin));
  set("dxTOut", Fixed2(r.Tout));
  set("dxFee", Fixed2(r.Fee));
  set("dxTBalance", Fixed2(r.TBalance));
  set("dxTAvailableFund", Fixed2(r.TAvailablefund));
  set("dxTRightAndBalance", Fixed2(r.TRightAndBalance));
  set("dxFreeze", Fixed2(r.Freeze));
  set("dxMargin", Fixed2(r.Margin));
  set("dxRiskRate", totals ? std::string() : Whole(r.RiskRate * 100));
  set("dxPayoff", Fixed2(r.LiquidateProfit - r.Fee));
  // Net profit as a percentage of the closed profit: 200 with a fee of 50 gives 150 * 100 / 200 =
  // 75. The test keeps a zero profit from being a divisor; the cell is then not written.
  if (r.LiquidateProfit != 0) set("dxPayoffRate", Whole((r.LiquidateProfit - r.Fee) * 100 / r.LiquidateProfit));
  set("dxFloatProfitTBT", Fixed2(r.FloatProfit));
  set("dxCoverProfitTBT", Fixed2(r.LiquidateProfit));
  set("dxTotalProfitTBT", Fixed2(r.LiquidateProfit + r.FloatProfit));
  set("dxFloatProfitMTM", Fixed2(r.TFloatProfit));
  set("dxCoverProfitMTM", Fixed2(r.TLiquidateProfit));
  set("dxTotalProfitMTM", Fixed2(r.TFloatProfit + r.TLiquidateProfit));
}

void TMoneyFind_Form::FillRows() {
  // Held to the end because the records are read through pointers into the engine's table.
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = grid_->Model();
  std::vector<TMoney*> records = engine_.Tables().Funds.Values();
  // This order by account survives among rows that tie in the marked column, since SortShownRows
  // sorts stably.
  std::stable_sort(records.begin(), records.end(),
                   [](const TMoney* a, const TMoney* b) { return KeyAfter(a->UserNO, b->UserNO); });
  m.BeginUpdate();
  m.Clear();
  ResetTotals();
  for (const TMoney* r : records) {
    // Hidden accounts are left out of the totals too, so the top row is the sum of the rows below
    // it.
    if (!Shows(r->UserNO)) continue;
    FillRow(m.AddRow(), *r);
    AddToTotals(*r);
  }
  SortShownRows();
  // Inserted after the sort, straight at the top. Other logins have their sums computed but get no
  // such row.
  if (IsTrader()) FillRow(m.InsertRow(0), totals_, true);
  m.EndUpdate();
}

void TMoneyFind_Form::SortByColumn(int column) {
  plat::TreeListModel& m = grid_->Model();
  if (column < 0 || column >= m.ColumnCount()) return;
  // Read the old mark before ClearSortMarks removes it: a second click on an ascending column
  // turns it to descending, and a click on another column starts ascending.
  const plat::SortMark order = m.SortedColumn() == column && m.SortMarkOf(column) == plat::SortMark::Ascending
                                   ? plat::SortMark::Descending
                                   : plat::SortMark::Ascending;
  // Sorting clears and refills the grid, so the user's place is saved before and restored after.
  const GridSpot spot = SaveSpot(*grid_);
  m.BeginUpdate();
  m.ClearSortMarks();
  m.SetSortMark(column, order);
  SortShownRows();
  m.EndUpdate();
  RestoreSpot(*grid_, spot);
}

// Copies the cells out, sorts them and writes them back. Values compare as shown, so amounts that
// look the same tie and keep their order. It needs no engine data and does nothing when no column
// is marked.
void TMoneyFind_Form::SortShownRows() {
  plat::TreeListModel& m = grid_->Model();
  const int sorted = m.SortedColumn();
  if (sorted < 0) return;
  const bool descending = m.SortMarkOf(sorted) == plat::SortMark::Descending;
  // The totals row is no account: it stays on top whatever the order of the accounts.
  const int account = m.ColumnByName("dxUserNo");
  std::vector<std::string> totals;
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < m.RowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < m.ColumnCount(); ++c) cells.push_back(m.Cell(r, c));
    if (totals.empty() && cells[account] == kTotalsAccount)
      totals = std::move(cells);
    else
      rows.push_back(std::move(cells));
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    // Descending swaps the arguments instead of negating the result, so equal rows still compare
    // as equal, which stable_sort requires. It also puts empty cells first: ascending gives "5",
    // "20", "" and descending "", "20", "5".
    return descending ? CellBefore(b[sorted], a[sorted]) : CellBefore(a[sorted], b[sorted]);
  });
  m.BeginUpdate();
  m.Clear();
  if (!totals.empty()) m.AddRow(std::move(totals));
  for (auto& cells : rows) m.AddRow(std::move(cells));
  m.EndUpdate();
}

// Rewrites the row of one account already in the grid; new rows are made by FillRows. An account
// the filter hides can be skipped at once because it is not in the totals either.
void TMoneyFind_Form::UpdateRow(const TMoney& rec) {
  if (!Shows(rec.UserNO)) return;
  std::lock_guard lock(engine_.DataLock());
  plat::TreeListModel& m = grid_->Model();
  const GridSpot spot = SaveSpot(*grid_);
  m.BeginUpdate();
  const int row = FindTreeListNode(m, m.ColumnByName("dxUserNo"), false, true, rec.UserNO);
  if (row >= 0) FillRow(row, rec);
  if (IsTrader()) RefreshTotalsRow();
  // The new value may belong elsewhere in the marked order. Row numbers found before this call no
  // longer hold after it.
  SortShownRows();
  m.EndUpdate();
  RestoreSpot(*grid_, spot);
}

// Sums all shown accounts again, because the record's former amounts are not kept and no
// difference could be added. It reads the engine's table without locking, so the caller must hold
// the data lock, as UpdateRow does.
void TMoneyFind_Form::RefreshTotalsRow() {
  ResetTotals();
  for (const TMoney* r : engine_.Tables().Funds.Values())
    if (Shows(r->UserNO)) AddToTotals(*r);
  plat::TreeListModel& m = grid_->Model();
  const int column = m.ColumnByName("dxUserNo");
  int row = -1;
  for (int r = 0; r < m.RowCount() && row < 0; ++r)
    if (m.Cell(r, column) == kTotalsAccount) row = r;
  if (row < 0) row = m.InsertRow(0);
  FillRow(row, totals_, true);
}

}  // namespace corvord
