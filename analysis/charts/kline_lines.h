// The K-line view's self-drawn lines: the lines of the instrument and period, how many of them
// are laid out and painted, and the line being drawn or moved. Reached through the view
// (TTechForm::LineSet()). GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zenterm {

class TLine;

struct KLineLines {
  std::vector<std::shared_ptr<TLine>> lines;   // at most kMaxKLineLines
  std::uint32_t count = 0;                     // the lines laid out and painted
  std::uint32_t countCopy = 0;                 // kept equal to count
  std::int32_t active = -1;                    // the line being drawn or moved
  std::int32_t editState = 0;                  // 0 none, 1 drawing a new line, 2 moving one
};

}  // namespace zenterm
