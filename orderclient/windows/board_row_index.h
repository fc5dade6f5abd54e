#pragma once
// A quote board's rows by the text of its grid's key column, ASCII letter case ignored: every
// quote looks up its row, on boards of thousands of rows.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/tree_list.h"

namespace corvord {

class BoardRowIndex {
 public:
  // The first row whose key equals `key` but for letter case, -1 when none does. The index is made
  // again whenever the grid's keys stamp has moved, and starts loading the found row's cells for
  // the writes that follow.
  int Find(const plat::TreeListModel& m, std::string_view key) const;

 private:
  // Open addressing by a 32-bit hash of the upper-case key; a slot is checked against its row's
  // own key, so a lookup on a large board waits for memory about once.
  struct Slot {
    std::uint32_t hash = 0;
    std::int32_t row = -1;
  };
  mutable std::vector<Slot> slots_;
  mutable std::uint64_t stamp_ = 0;
  mutable int column_ = -1;
  mutable bool built_ = false;
};

}  // namespace corvord
