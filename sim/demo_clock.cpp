/*
 * Leads a clock from closed hours to the next trading minute: a minute-by-minute search over the
 * markets' sessions finds it, and the stops on the way come back as a list to apply in order. A
 * login gets its own list, which carries the client's date up to the server's. No state is kept
 * between calls.
 */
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
    // Strictly later, so a start at 23:59 does not repeat that minute: 23:59 to 01:00 gives 00:00,
    // 01:00.
    if (UnixFromCivil(before_midnight) > from) steps.push_back(before_midnight);
    day = AddDays(day, 1);
    // A target at midnight itself is added once, after the loop.
    if (day != target) steps.push_back(day);
  }
  steps.push_back(target);
  return steps;
}

std::vector<int> LoginClockMinutes(const CivilTime& utc, const CivilTime& client_utc) {
  const CivilTime server_day = {utc.year, utc.month, utc.day, 0, 0, 0};
  const CivilTime client_day = {client_utc.year, client_utc.month, client_utc.day, 0, 0, 0};
  // Zero or negative when the client's date is not behind; then only the time itself is sent.
  const int64_t days = (UnixFromCivil(server_day) - UnixFromCivil(client_day)) / 86400;
  std::vector<int> minutes;
  // Two minutes before midnight: a client that already shows one of them takes the other.
  for (int64_t k = 0; k < days && k < 31; ++k) minutes.insert(minutes.end(), {1438, 1439, 0});
  minutes.push_back(utc.hour * 60 + utc.minute);
  return minutes;
}

}  // namespace sim
