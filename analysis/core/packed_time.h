// Packed date-time of minute resolution: minute bits 0-5, hour 6-10, day 11-15,
// month 16-19, full year 20-31. Values compare chronologically as unsigned integers.
#pragma once

#include <cstdint>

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

}  // namespace zenterm
