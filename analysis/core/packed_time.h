// Packed date-time of minute resolution: minute bits 0-5, hour 6-10, day 11-15,
// month 16-19, full year 20-31. Values compare chronologically as unsigned integers.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace zenterm {

using PackedTime = std::uint32_t;

constexpr unsigned PackedYear(PackedTime t) { return t >> 20; }
constexpr unsigned PackedMonth(PackedTime t) { return (t >> 16) & 0xF; }
constexpr unsigned PackedDay(PackedTime t) { return (t >> 11) & 0x1F; }
constexpr unsigned PackedHour(PackedTime t) { return (t >> 6) & 0x1F; }
constexpr unsigned PackedMinute(PackedTime t) { return t & 0x3F; }
// The date alone: hour and minute cleared.
constexpr PackedTime PackedDateOf(PackedTime t) { return t & ~PackedTime{0x7FF}; }

constexpr PackedTime MakePackedTime(unsigned year, unsigned month, unsigned day, unsigned hour = 0,
                                    unsigned minute = 0) {
  return (year << 20) | ((month & 0xF) << 16) | ((day & 0x1F) << 11) | ((hour & 0x1F) << 6) | (minute & 0x3F);
}
constexpr PackedTime WithPackedDay(PackedTime t, unsigned day) {
  return (t & ~(PackedTime{0x1F} << 11)) | ((day & 0x1F) << 11);
}
constexpr PackedTime WithPackedHour(PackedTime t, unsigned hour) {
  return (t & ~(PackedTime{0x1F} << 6)) | ((hour & 0x1F) << 6);
}

constexpr bool IsLeapYear(unsigned year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }
// Days of the month; 0 for a month outside 1-12.
constexpr unsigned DaysInMonth(unsigned year, unsigned month) {
  constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Month 1-12, day within the month, hour 0-23, minute 0-59.
bool IsValidPackedDate(PackedTime t);
// One calendar day forward / back, keeping hour and minute; an invalid value stays as it is.
void PackedTimeNextDay(PackedTime* t);
void PackedTimePrevDay(PackedTime* t);
// Adds whole hours, carrying into the next or previous days.
PackedTime AddPackedHours(PackedTime t, int hours);
PackedTime PackSystemTime(const plat::DateTime& time);

// The computer's UTC date, hour and minute.
PackedTime ReadSystemClock();
// A market's clock: a UTC clock plus the market's hour offset, with the day carry.
PackedTime ToMarketTime(PackedTime utc, int hourOffset);

// Second bits 0-5, minute 6-11, hour 12-16, day 17-21, month 22-25, year - 2000 in 26-31.
using PackedTimeSec = std::uint32_t;
void PackDateTimeSec(PackedTimeSec& out, const plat::DateTime& time);

// Eight bytes read as a little-endian u64: a PackedTime in the high half, the second in bits
// 26-31 of the low half, bits 0-25 zero. Compares chronologically as a u64.
struct CTime64 {
  std::uint64_t value = 0;

  CTime64() = default;
  CTime64(unsigned year, unsigned month, unsigned day)
      : value(static_cast<std::uint64_t>(MakePackedTime(year, month, day)) << 32) {}
  void FromSystemTime(const plat::DateTime& time);
  // One calendar day forward; the time fields stay.
  void NextDay();
  PackedTime Time() const { return static_cast<PackedTime>(value >> 32); }
  unsigned Second() const { return static_cast<unsigned>((value >> 26) & 0x3F); }
  friend auto operator<=>(const CTime64&, const CTime64&) = default;
};
static_assert(sizeof(CTime64) == 8);

}  // namespace zenterm
