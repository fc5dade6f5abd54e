// The local orders window: the parked, conditional and automatic orders the terminal holds and
// has not sent. They are submitted or deleted from here; a double click fills the order ticket.
#pragma once

#include <memory>

#include "orderclient/windows/list_window.h"

namespace corvord {

class TLocalFind_Form : public TFatherForm {
 public:
  TLocalFind_Form(ListEngine& engine, ListHost& host);
  ~TLocalFind_Form() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }
  bool OffersOperatorRow() const override { return true; }

  void RefreshData() override;
  void OnLocalOrderChanged(TOrderRec* rec);
  void Reload();
  void UpdateRow(TOrderRec& rec);
  void FillRow(const TOrderRec& rec, int row);
  void dxTreeListDblClick();
  void FormClose();

  void aSelectAll();
  void aCancel();
  void actAllCancle();
  void actOrderCommitEnter();
  void actAllOrderCommitEnter();

 protected:
  void OnShow() override;

 private:
  int KeyColumn() const { return grid_->ColumnByName("dxOrderNo"); }
  std::unique_ptr<plat::TreeList> grid_;
};

}  // namespace corvord
