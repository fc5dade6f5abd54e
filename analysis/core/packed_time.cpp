/*
 * Checks packed times, moves them by days and hours, and packs date-time values into the minute,
 * second and 64-bit layouts. Hour shifts go through the day steps, which test the date first, so a
 * market's clock crosses month and year ends correctly.
 */
#include "analysis/core/packed_time.h"

#include "analysis/core/date_util.h"

namespace zenterm {

bool IsValidPackedDate(PackedTime t) {
  unsigned length = DaysInMonth(PackedYear(t), PackedMonth(t));
  return length != 0 && PackedDay(t) >= 1 && PackedDay(t) <= length && PackedHour(t) <= 23 && PackedMinute(t) <= 59;
}

void PackedTimeNextDay(PackedTime* t) {
  if (t && IsValidPackedDate(*t)) *t = NextDay(*t);
}

void PackedTimePrevDay(PackedTime* t) {
  if (!t || !IsValidPackedDate(*t)) return;
  unsigned year = PackedYear(*t), month = PackedMonth(*t), day = PackedDay(*t);
  PackedTime clock = *t & 0x7FF;
  // The month's last day comes from DaysInMonth: 1 March 2024 08:30 becomes 29 February 08:30,
  // with the clock bits put back.
  if (day > 1) {
    *t = WithPackedDay(*t, day - 1);
  } else if (month > 1) {
    *t = MakePackedTime(year, month - 1, DaysInMonth(year, month - 1)) | clock;
  } else {
    *t = MakePackedTime(year - 1, 12, 31) | clock;
  }
}

// 22:00 plus 5 is 27, so the day advances and the hour becomes 3; 02:00 minus 8 is -6, giving
// 18:00 the day before.
PackedTime AddPackedHours(PackedTime t, int hours) {
  int h = static_cast<int>(PackedHour(t)) + hours;
  while (h > 23) {
    PackedTimeNextDay(&t);
    h -= 24;
  }
  while (h < 0) {
    PackedTimePrevDay(&t);
    h += 24;
  }
  return WithPackedHour(t, static_cast<unsigned>(h));
}

PackedTime PackSystemTime(const plat::DateTime& time) {
  return MakePackedTime(static_cast<unsigned>(time.year), static_cast<unsigned>(time.month),
                        static_cast<unsigned>(time.day), static_cast<unsigned>(time.hour),
                        static_cast<unsigned>(time.minute));
}

PackedTime ReadSystemClock() { return PackSystemTime(plat::UtcNow()); }

PackedTime ToMarketTime(PackedTime utc, int hourOffset) { return AddPackedHours(utc, hourOffset); }

void PackDateTimeSec(PackedTimeSec& out, const plat::DateTime& time) {
  // Masking keeps an oversized value out of its neighbours; the year field covers 2000 to 2063.
  auto field = [](int v, unsigned bits) { return static_cast<std::uint32_t>(v) & ((1u << bits) - 1); };
  out = field(time.second, 6) | (field(time.minute, 6) << 6) | (field(time.hour, 5) << 12) |
        (field(time.day, 5) << 17) | (field(time.month, 4) << 22) | (field(time.year - 2000, 6) << 26);
}

void CTime64::FromSystemTime(const plat::DateTime& time) {
  value = (static_cast<std::uint64_t>(PackSystemTime(time)) << 32) |
          (static_cast<std::uint64_t>(static_cast<unsigned>(time.second) & 0x3F) << 26);
}

void CTime64::NextDay() {
  // The qualifier is needed because the member hides the free function of the same name.
  value = (static_cast<std::uint64_t>(zenterm::NextDay(Time())) << 32) | (value & 0xFFFFFFFF);
}

}  // namespace zenterm
