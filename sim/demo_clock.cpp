#include "sim/demo_clock.h"

#include "sim/sessions.h"

namespace sim {
namespace {

CivilTime MinuteOf(CivilTime t) {
  t.second = 0;
  return t;
}

}  // namespace

bool InTradingTime(const ModelData& d, const CivilTime& utc) {
  for (const Market& m : d.markets) {
    const CivilTime t = AddMinutes(utc, int64_t(m.def.hour_offset) * 60);
    for (const GroupDef& g : m.def.groups)
      if (!IsWeekend(TradingDate(g, t)) && TradingMinuteAt(g, t.hour * 60 + t.minute)) return true;
  }
  return false;
}

std::vector<CivilTime> StepsToTradingTime(const ModelData& d, const CivilTime& utc) {
  if (InTradingTime(d, utc)) return {};
  constexpr int kSearchMinutes = 8 * 1440;
  CivilTime target = MinuteOf(utc);
  int k = 1;
  for (; k <= kSearchMinutes; ++k) {
    target = AddMinutes(MinuteOf(utc), k);
    if (InTradingTime(d, target)) break;
  }
  if (k > kSearchMinutes) return {};

  std::vector<CivilTime> steps;
  CivilTime day = MinuteOf(utc);
  day.hour = day.minute = 0;
  const CivilTime last_day = {target.year, target.month, target.day, 0, 0, 0};
  const int64_t from = UnixFromCivil(MinuteOf(utc));
  while (day != last_day) {
    const CivilTime before_midnight = {day.year, day.month, day.day, 23, 59, 0};
    if (UnixFromCivil(before_midnight) > from) steps.push_back(before_midnight);
    day = AddDays(day, 1);
    if (day != target) steps.push_back(day);
  }
  steps.push_back(target);
  return steps;
}

}  // namespace sim
