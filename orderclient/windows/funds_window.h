// The funds window "资金查询": one row per account the login may see, with balances, deposits and
// withdrawals, fees, margin, risk rate and the profits trade by trade and marked to market. A
// trader login (several accounts) also gets the account filter bar and the totals row "资金合计"
// on top, kept in step with every change. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "orderclient/share/trading_records.h"
#include "orderclient/windows/list_window.h"

namespace corvord {

class TMoneyFind_Form : public TFatherForm {
 public:
  static constexpr const char* kTotalsAccount = "资金合计";

  TMoneyFind_Form(ListEngine& engine, ListHost& host);
  ~TMoneyFind_Form() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }

  void RefreshData() override;
  // The engine's notification: a changed record, or nullptr for a reload. Only while current.
  void FundsChanged(TMoney* rec);
  void FillRows();
  void UpdateRow(const TMoney& rec);
  void FilterBarsbtnRefClick() { RefreshData(); }
  void nHeadClick() { ColumnHeadsClick(*grid_); }
  void nAutoWidthClick() { FitColumnsClick(*grid_); }
  void nExportClick() { ExportClick(*grid_); }
  void FormClose();
  // A header click: sorts the accounts by that column, ascending first, then the other way.
  void SortByColumn(int column);
  const TMoney& Totals() const { return totals_; }

 protected:
  void OnShow() override;

 private:
  std::string LayoutPath() const;
  bool Shows(const std::string& account) const { return MatchFilter(account, {}, {}, {}, {}, {}); }
  void FillRow(int row, const TMoney& rec, bool totals = false);
  void ResetTotals();
  void AddToTotals(const TMoney& rec);
  // The sums again from the engine's records that the filter lets through, into the top row.
  void RefreshTotalsRow();
  // The accounts in the order of the marked column, by value; the totals row first.
  void SortShownRows();

  std::unique_ptr<plat::TreeList> grid_;
  TMoney totals_;
};

}  // namespace corvord
