// What the tick chart (闪电图) of the trend view decides beside its model: which ticks get a
// time label under the price line, and where paging moves the first visible tick.
#pragma once

#include <cstdint>
#include <vector>

namespace zenterm {

struct TickTimeLabel {
  int x = 0;
  int hour = 0;
  int minute = 0;
};

// Labels at minutes ending in 0, one per minute, each more than labelWidth right of the one
// before. xs[k] is the x of point k, hours and minutes the (display time zone) time of its tick;
// point 0 never gets a label.
std::vector<TickTimeLabel> PickTickTimeLabels(const int* xs, const int* hours, const int* minutes, int count,
                                              int labelWidth);

// The first visible tick after a page (or half page) to the left (step < 0) or right (step > 0),
// kept within 0 .. tickCount - 1.
int PagedFirstIndex(int first, int step, int tickCount);

}  // namespace zenterm
