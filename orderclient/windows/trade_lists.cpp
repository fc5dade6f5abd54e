/*
 * Writes order records into list grids while the engine's data lock is held, either one row by key
 * or a whole list. The single-row path checks the filter first and then hands its cell writing to
 * WriteKeyedRow as a callback.
 */
#include "orderclient/windows/trade_lists.h"

#include <mutex>

#include "orderclient/windows/list_grids.h"

namespace corvord {

void WriteKeyedRow(TFatherForm& form, plat::TreeList& grid, std::string_view key, bool capped,
                   const std::function<void(int row)>& write) {
  std::lock_guard lock(form.Engine().DataLock());
  plat::TreeListModel& m = grid.Model();
  const GridSpot spot = SaveSpot(grid);
  m.BeginUpdate();
  const int row = FindTreeListNode(m, m.KeyColumn(), capped, true, key);
  // The callback may delete the row, so the index must not be used after this call.
  if (row >= 0) write(row);
  m.EndUpdate();
  RestoreSpot(grid, spot);
  form.KeepTopRowFocused(grid);
}

void TKeyedRecordsForm::ReloadKeyed(plat::TreeList& grid, const RecordTable<TOrderRec>& table) {
  // The reply dispatch writes the maps: the list reads them under the engine's data lock.
  std::lock_guard lock(engine_.DataLock());
  // These are pointers to the table's records, so the lock has to last until the rows are written.
  std::vector<TOrderRec*> records = table.Values();
  SortByKeyDesc(records);
  const OrderRowWriter writer(grid.Model(), engine_.Work(), CPriceStyle::ContractFormat);
  ReloadWithGauge(
      grid, records, true, [&](const TOrderRec& r) { return MatchRecord(r); },
      [&](int row, const TOrderRec& r) { writer.Write(grid.Model(), row, r); });
}

void TKeyedRecordsForm::UpdateKeyed(plat::TreeList& grid, const TOrderRec& rec) {
  if (!MatchRecord(rec)) return;
  plat::TreeListModel& m = grid.Model();
  WriteKeyedRow(*this, grid, rec.Key.view(), true, [&](int row) {
    OrderRowWriter(m, engine_.Work(), CPriceStyle::ContractFormat).Write(m, row, rec);
  });
}

}  // namespace corvord
