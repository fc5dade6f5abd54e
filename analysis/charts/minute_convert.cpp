#include "analysis/charts/minute_convert.h"

#include <algorithm>
#include <cstring>

namespace zenterm {

int ConvertMinuteSeries(bool cumulativeAmount, const MinuteRecord* records, int count, MinuteRecord* day,
                        int capacity) {
  if (!records || !day || count < 1 || capacity < 1) return 0;
  // A group whose day has more minutes than the buffer holds keeps its first minutes.
  const int n = std::min(count, capacity);
  for (int k = 0; k < n; ++k) {
    day[k] = MinuteRecord{};
    std::memcpy(&day[k], &records[k], 16);
  }
  for (int k = n - 1; k >= 1; --k) {
    day[k].volume -= day[k - 1].volume;
    if (cumulativeAmount) day[k].amount -= day[k - 1].amount;
  }
  return n;
}

}  // namespace zenterm
