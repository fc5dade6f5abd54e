// Moving the selected rows of a list one place up or down, as the block and column editors do:
// a selected row swaps with its neighbour only when that neighbour is not selected, so a
// selection at the edge stays put and a run of selected rows moves as one.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zenterm {

// rows and selected have the same length; swap(i, j) exchanges the caller's data of rows i and j.
template <typename Swap>
void MoveSelectedRows(std::vector<bool>& selected, bool up, Swap swap) {
  const int n = static_cast<int>(selected.size());
  auto step = [&](int row, int other) {
    if (!selected[row] || selected[other]) return;
    swap(row, other);
    selected[row] = false;
    selected[other] = true;
  };
  if (up) {
    for (int row = 1; row < n; ++row) step(row, row - 1);
  } else {
    for (int row = n - 2; row >= 0; --row) step(row, row + 1);
  }
}

template <typename T>
void MoveSelectedItems(std::vector<T>& rows, std::vector<bool>& selected, bool up) {
  MoveSelectedRows(selected, up, [&](int a, int b) { std::swap(rows[a], rows[b]); });
}

}  // namespace zenterm
