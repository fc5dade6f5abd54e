/*
 * Calendar arithmetic on packed date-times, whose low 11 bits carry the time and whose bits from
 * 16 up carry year and month. The weekday tells how many day steps lead to Saturday, and two dates
 * share a week when they reach the same Saturday, even across a year's end. No state is kept.
 */
#include "analysis/core/date_util.h"

namespace zenterm {

int WeekdayOfDate(PackedTime t) {
  int m = static_cast<int>(PackedMonth(t));
  int y = static_cast<int>(PackedYear(t));
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  int k = y % 100;
  int j = y / 100;
  // The -8 turns Zeller's Saturday-based count into Sunday = 0. For 1 January 2024 (month 13 of
  // 2023): 1 + 36 - 8 + 23 + 5 + 5 - 40 = 22, and 22 % 7 = 1, Monday.
  int w = (static_cast<int>(PackedDay(t)) + (13 * (m + 1)) / 5 - 8 + k + k / 4 + j / 4 - 2 * j) % 7;
  return w < 0 ? w + 7 : w;
}

PackedTime NextDay(PackedTime t) {
  unsigned year = PackedYear(t);
  unsigned month = PackedMonth(t);
  unsigned length = DaysInMonth(year, month);
  if (length == 0) return t;
  unsigned day = PackedDay(t) + 1;
  if (day <= length) return WithPackedDay(t, day);
  if (month == 12) return MakePackedTime(year + 1, 1, 1) | (t & 0x7FF);
  return MakePackedTime(year, month + 1, 1) | (t & 0x7FF);
}

PackedTime WeekEndOf(PackedTime t) {
  for (int i = WeekdayOfDate(t); i < 6; ++i) t = NextDay(t);
  return t;
}

bool SameDay(PackedTime a, PackedTime b) { return PackedDateOf(a) == PackedDateOf(b); }
bool SameMonth(PackedTime a, PackedTime b) { return (a >> 16) == (b >> 16); }
bool SameQuarter(PackedTime a, PackedTime b) {
  return PackedYear(a) == PackedYear(b) && (PackedMonth(a) + 2) / 3 == (PackedMonth(b) + 2) / 3;
}
bool SameWeek(PackedTime a, PackedTime b) { return SameDay(WeekEndOf(a), WeekEndOf(b)); }

// a's date is given b's time bits, so only the dates can decide.
int CompareDateOnly(PackedTime a, PackedTime b) { return CompareUInt(PackedDateOf(a) | (b & 0x7FF), b); }

int CompareUInt(std::uint32_t a, std::uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool IsTickElapsed(std::uint32_t then, std::uint32_t now, std::uint32_t interval) {
  return static_cast<std::uint32_t>(now - then) >= interval;
}

double CalcScaleStep(float x, float y, float unit) {
  // Negated as a whole so that a NaN argument also returns unit.
  if (!(x >= 0.1f && y >= 0.1f && unit >= 0.0001f && y <= 1e15f)) return unit;
  double step = static_cast<double>(y) / x;
  double u = unit;
  // Each pass moves one power of ten; the range of the arguments bounds the passes.
  for (int i = 0; i < 64; ++i) {
    // With y / x = 25 and unit 0.01, three passes give 0.025, inside 0.005 to 0.05.
    if (step < 0.5 * u) {
      step *= 10;
    } else if (step > 5 * u) {
      step *= 0.1;
    } else {
      break;
    }
  }
  return step;
}

}  // namespace zenterm
