#include "orderclient/windows/trade_lists.h"

#include <mutex>

namespace corvord {

void WriteKeyedRow(TFatherForm& form, plat::TreeList& grid, std::string_view key, bool capped,
                   const std::function<void(int row)>& write) {
  std::lock_guard lock(form.Engine().DataLock());
  plat::TreeListModel& m = grid.Model();
  const GridSpot spot = SaveSpot(grid);
  m.BeginUpdate();
  const int row = TOrderWork::FindTreeListNode(m, m.KeyColumn(), capped, true, key);
  if (row >= 0) write(row);
  m.EndUpdate();
  RestoreSpot(grid, spot);
  form.KeepTopRowFocused(grid);
}

}  // namespace corvord
