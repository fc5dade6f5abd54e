// The positions window: a sum view (one row per account, exchange and contract) and a detail
// view (one row per position record with its floating profit) on one tab set. A double click
// fills the order ticket with the order that closes the position.
#pragma once

#include <memory>

#include "orderclient/engine/trade_tables.h"
#include "orderclient/windows/list_window.h"

namespace corvord {

class TAllHoldFind_Form : public TFatherForm {
 public:
  TAllHoldFind_Form(ListEngine& engine, ListHost& host);
  ~TAllHoldFind_Form() override;

  plat::TreeList& dxTreeList() { return *detail_; }
  plat::TreeList& dxTreeListSum() { return *sum_; }
  std::vector<plat::TreeList*> Grids() override { return {sum_.get(), detail_.get()}; }

  int TabIndex() const { return tab_; }
  // Menu state of the tab in view.
  bool StopItemsVisible = false;   // "启用止损止盈", "禁用止损止盈" (no effect)
  bool QueryItemVisible = false;
  bool FootItemVisible = false;
  bool FootChecked = false;
  // Docked beside the working-orders list in double-list mode 2.
  bool DockedBesideWorkingOrders = false;

  void RefreshData() override;
  void ShowTab(int index);
  void TabSetChange(int index) { ShowTab(index); }
  void OnPositionChanged(TOrderRec* rec);
  void OnSumHoldChanged(TSumHold* rec);
  void ReloadDetail();
  void ReloadSum();
  void UpdateDetailRow(TOrderRec& rec);
  void UpdateSumRow(TSumHold& rec);
  void RefreshProfit();
  std::string GetFooterText() const;
  void btnRefClick() { RefreshProfit(); }
  void nFootClick();
  void dxTreeListClick();
  void dxTreeListSumClick(std::string_view columnName);
  void dxTreeListDblClick();
  // The column under the mouse names the side and the offset.
  void dxTreeListSumDblClick(std::string_view columnName);
  void FormClose();

 protected:
  void OnShow() override;

 private:
  bool WorkingOrdersShowsMe();
  void WriteDetail(int row, const TOrderRec& rec, const OrderRowWriter& writer);
  void WriteSum(int row, const TSumHold& rec);
  void GridBecameEmpty();
  void FillTicket(const std::string& account, const std::string& contract, char direct, char offset,
                  std::int32_t vol, double price);
  std::unique_ptr<plat::TreeList> sum_, detail_;
  int tab_ = 1;
};

}  // namespace corvord
