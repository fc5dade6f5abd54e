/*
 * Drops a pane's lines from the list, passing over empty entries, and sets both counts to what
 * remains.
 */
#include "analysis/charts/kline_lines.h"

#include "analysis/charts/line_object.h"

namespace zenterm {

void KLineLines::RemoveOfPane(int pane) {
  std::erase_if(lines, [pane](const std::shared_ptr<TLine>& line) { return line && static_cast<int>(line->Context.Pane) == pane; });
  count = countCopy = static_cast<std::uint32_t>(lines.size());
}

}  // namespace zenterm
