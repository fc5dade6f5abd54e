// What the fills, closes, working-orders and combination-orders windows share: writing one
// record's row in place, and the reload and update of a list of fill or close records.
#pragma once

#include <functional>
#include <string_view>

#include "orderclient/engine/trade_tables.h"
#include "orderclient/windows/list_window.h"

namespace corvord {

// Under the engine's data lock and the grid's update lock: finds the row of the key or inserts it
// at its place (first dropping the last row at ListMaxCount when `capped`), lets `write` fill it
// (or delete it), puts the user's focus and selection back and keeps the top row in view.
void WriteKeyedRow(TFatherForm& form, plat::TreeList& grid, std::string_view key, bool capped,
                   const std::function<void(int row)>& write);

// A list of the engine's fill or close records keyed by dxKey, prices in the contract's format.
class TKeyedRecordsForm : public TFatherForm {
 protected:
  using TFatherForm::TFatherForm;
  // Under the data lock: every record, newest key first, by the reload-with-gauge pattern with
  // the ListMaxCount cap and the filter.
  void ReloadKeyed(plat::TreeList& grid, const RecordTable<TOrderRec>& table);
  // The record's row found or inserted (with the cap) and written, when the filter takes it.
  void UpdateKeyed(plat::TreeList& grid, const TOrderRec& rec);
};

}  // namespace corvord
