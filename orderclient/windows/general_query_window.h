// The general query window: all orders, fills or close records of the day in one grid, picked by
// a tab. A snapshot: no engine notification and no row cap; it reloads on show, on a tab change,
// on a filter change and on "刷新". The orders tab offers the orders window's actions.
#pragma once

#include <memory>

#include "orderclient/windows/list_window.h"
#include "orderclient/windows/orders_window.h"

namespace corvord {

class TfrmCurrentQuery : public TFatherForm {
 public:
  TfrmCurrentQuery(ListEngine& engine, ListHost& host);
  ~TfrmCurrentQuery() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }
  bool OffersOperatorRow() const override { return tab_ == 0; }

  int TabIndex() const { return tab_; }
  bool ActionsEnabled() const { return actionsEnabled_; }
  bool LockActionsVisible = false;

  void RefreshData() override;
  // Saves the shown tab's layout, then reloads the grid for the tab.
  void ShowTab(int index);
  void SaveTabLayout(int index);
  void SetTabColumns(int index);
  void TabSetChange(int index) { ShowTab(index); }
  void btnRefClick() { ShowTab(tab_); }
  void mExportClick();
  void dxTreeListDblClick();
  void FormClose() { SaveTabLayout(tab_); }
  // The orders window's actions; nothing unless this window is current and shows its orders tab.
  void Action(OrderAction a);

  static const char* TabLayoutStem(int index);

 private:
  void ApplyVersionColumns();
  std::unique_ptr<plat::TreeList> grid_;
  int tab_ = -1;   // none shown yet
  bool actionsEnabled_ = false;
};

}  // namespace corvord
