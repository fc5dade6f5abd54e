// The combination orders list: the spread orders of the spread engine, one row per spread order,
// following their changes while it is the current list window, and the place to cancel them.
#pragma once

#include <memory>
#include <vector>

#include "orderclient/windows/auto_spread.h"
#include "orderclient/windows/list_window.h"

namespace corvord {

class TGroupDownList_Form : public TFatherForm {
 public:
  // spread: the session's spread engine, nullptr when there is none.
  TGroupDownList_Form(ListEngine& engine, ListHost& host, TAutoSpread* spread);
  ~TGroupDownList_Form() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }
  // The rows ignore the account range and the query dialog.
  bool TakesQueryFilter() const override { return false; }

  // "不显示已撤单的记录" (status 5) and "不显示已触发的记录" (status 253).
  bool HideCancel = false;
  bool HideSended = false;

  void RefreshData() override;
  void FillRows(const std::vector<const SpreadRec*>& records);
  void OnSpreadChanged(const SpreadRec& rec);
  void UpdateRow(const SpreadRec& rec);
  bool IsHidden(const SpreadRec& rec) const;
  // "撤单（选中）" (also the double click) and "撤单（全部）".
  void actCancleExecute();
  void actAllCancleExecute();
  void dxTreeListDblClick() { actCancleExecute(); }
  void actHideCancelExecute();
  void actHideSendedExecute();
  void FormClose();

 protected:
  void OnShow() override;

 private:
  void FillRow(int row, const SpreadRec& rec);
  void Detach();
  int KeyColumn() const { return grid_->ColumnByName("dxGroupNo"); }
  std::unique_ptr<plat::TreeList> grid_;
  TAutoSpread* spread_;
};

}  // namespace corvord
