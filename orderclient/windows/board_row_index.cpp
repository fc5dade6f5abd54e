/*
 * Looks up rows by key through a hash table that is kept between calls and rebuilt inside a lookup
 * once the model's keys stamp or key column differs from the remembered one. Slots hold only a
 * hash and a row number, so the key text is read from the model to confirm a match.
 */
#include "orderclient/windows/board_row_index.h"

#include <functional>
#include <string>

#include "platform/text.h"

namespace corvord {
namespace {

std::uint32_t HashOf(std::string_view upper) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(upper));
}

}  // namespace

int BoardRowIndex::Find(const plat::TreeListModel& m, std::string_view key) const {
  const int column = m.KeyColumn();
  if (column < 0) return -1;
  if (!built_ || stamp_ != m.KeysStamp() || column_ != column) {
    const int n = m.RowCount();
    // A power of two lets the mask wrap a probe, and at least twice the row count leaves empty
    // slots to end it: 20 rows give 64.
    std::size_t size = 16;
    while (size < 2 * static_cast<std::size_t>(n)) size *= 2;
    slots_.assign(size, {});
    for (int r = 0; r < n; ++r) {
      const std::string upper = plat::AsciiUpper(m.Cell(r, column));
      const std::uint32_t hash = HashOf(upper);
      std::size_t at = hash & (size - 1);
      while (slots_[at].row >= 0 && !(slots_[at].hash == hash && plat::AsciiUpper(m.Cell(slots_[at].row, column)) == upper))
        at = (at + 1) & (size - 1);
      // A repeated key adds no slot, so its lowest row is the one found.
      if (slots_[at].row < 0) slots_[at] = {hash, r};
    }
    stamp_ = m.KeysStamp();
    column_ = column;
    built_ = true;
  }
  const std::string upper = plat::AsciiUpper(key);
  const std::uint32_t hash = HashOf(upper);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot slot = slots_[at];
    if (slot.row < 0) return -1;
    if (slot.hash != hash) continue;
    m.PrefetchRow(slot.row);
    if (plat::AsciiUpper(m.Cell(slot.row, column)) == upper) return slot.row;
  }
}

}  // namespace corvord
