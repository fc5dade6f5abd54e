// The closes window: the close records of the trading day (which opening fill each closing fill
// closed, at which prices, with which profit), one row per record of the engine's closes map,
// kept current as close records arrive. Read-only apart from the common list actions.
#pragma once

#include <memory>

#include "orderclient/windows/trade_lists.h"

namespace corvord {

class TCoverFind_Form : public TKeyedRecordsForm {
 public:
  TCoverFind_Form(ListEngine& engine, ListHost& host);
  ~TCoverFind_Form() override;

  plat::TreeList& dxTreeList() { return *grid_; }
  std::vector<plat::TreeList*> Grids() override { return {grid_.get()}; }

  void RefreshData() override;
  // The engine's notification after each close record (nullptr: reload).
  void OnCloseChanged(TOrderRec* rec);
  void Reload();
  void UpdateRow(const TOrderRec& rec);
  void FormClose();

 protected:
  void OnShow() override;

 private:
  std::unique_ptr<plat::TreeList> grid_;
};

}  // namespace corvord
