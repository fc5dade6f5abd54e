// The K-line view's self-drawn lines: the lines of the instrument and period, how many of them
// are laid out and painted, and the line being drawn or moved. Reached through the view
// (TTechForm::DrawnLines()). GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zenterm {

class TLine;

constexpr int kMaxKLineLines = 128;

struct KLineLines {
  std::vector<std::shared_ptr<TLine>> lines;   // at most kMaxKLineLines
  std::uint32_t count = 0;                     // the lines laid out and painted
  std::uint32_t countCopy = 0;                 // kept equal to count
  std::int32_t active = -1;                    // the line being drawn or moved
  std::int32_t editState = 0;                  // 0 none, 1 drawing a new line, 2 moving one

  // The line at index taken away, none active; false when there is no such line.
  bool Remove(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return false;
    lines.erase(lines.begin() + index);
    count = countCopy = static_cast<std::uint32_t>(lines.size());
    active = -1;
    return true;
  }
  // The lines drawn on the pane taken away.
  void RemoveOfPane(int pane);
};

}  // namespace zenterm
