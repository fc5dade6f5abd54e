/*
 * Both functions are pure arithmetic over their arguments: one filters label positions, the other
 * moves an index.
 */
#include "analysis/charts/tick_chart.h"

#include <algorithm>

namespace zenterm {

std::vector<TickTimeLabel> PickTickTimeLabels(const int* xs, const int* hours, const int* minutes, int count,
                                              int labelWidth) {
  std::vector<TickTimeLabel> labels;
  int lastX = -10, lastMinute = -1;
  for (int k = 1; k < count; ++k) {
    // The whole clock minute is compared: 9:10 and 10:10 are different labels.
    const int m = hours[k] * 60 + minutes[k];
    // With labelWidth 30 and a label at x 100, the next x must be 131 or more.
    if (minutes[k] % 10 != 0 || xs[k] - lastX <= labelWidth || m == lastMinute) continue;
    labels.push_back({xs[k], hours[k], minutes[k]});
    lastX = xs[k];
    lastMinute = m;
  }
  return labels;
}

int PagedFirstIndex(int first, int step, int tickCount) {
  int next = first + step;
  if (step < 0) return std::max(next, 0);
  if (next >= tickCount) next = tickCount - 1;
  // With no ticks next has become -1, and this brings it back to 0.
  return std::max(next, 0);
}

}  // namespace zenterm
