/*
 * Maps between minutes of the day and trading minutes by walking a group's sessions in listed
 * order, so breaks between sessions take no numbers.
 */
#include "sim/sessions.h"

namespace sim {

int DayMinutes(const GroupDef& g) {
  int sum = 0;
  for (const auto& s : g.sessions) sum += s.end - s.start;
  return sum;
}

std::optional<int> TradingMinuteAt(const GroupDef& g, int m) {
  int before = 0;
  for (const auto& s : g.sessions) {
    // With a session of 1260 to 1500, minute 30 matches as 1470, 210 minutes in.
    for (int mm : {m, m + 1440})
      if (mm >= s.start && mm < s.end) return before + (mm - s.start);
    before += s.end - s.start;
  }
  return std::nullopt;
}

int MinuteOfTradingMinute(const GroupDef& g, int k) {
  for (const auto& s : g.sessions) {
    if (k < s.end - s.start) return s.start + k;
    k -= s.end - s.start;
  }
  // A k beyond the last session gives its final minute.
  return g.sessions.empty() ? 0 : g.sessions.back().end - 1;
}

CivilTime TradingDate(const GroupDef& g, const CivilTime& t) {
  CivilTime d = t;
  d.hour = d.minute = d.second = 0;
  if (t.hour * 60 + t.minute < g.open_minute) d = AddDays(d, -1);
  return d;
}

CivilTime PreviousTradingDay(const CivilTime& d) {
  CivilTime p = AddDays(d, -1);
  while (IsWeekend(p)) p = AddDays(p, -1);
  return p;
}

}  // namespace sim
