// Dates and times of the quote wire: broken-down UTC times, the packed
// minute-resolution time word and the small date forms the answers carry.
#pragma once

#include <cstdint>
#include <ctime>

namespace sim {

// A broken-down time; which clock it is on (UTC or a market's) is the caller's.
struct CivilTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

CivilTime CivilFromUnix(int64_t unix_seconds);
int64_t UnixFromCivil(const CivilTime& t);
CivilTime AddMinutes(const CivilTime& t, int64_t minutes);
CivilTime AddDays(const CivilTime& t, int days);
// 0 Sunday .. 6 Saturday.
int Weekday(const CivilTime& t);
inline bool IsWeekend(const CivilTime& t) {
  int w = Weekday(t);
  return w == 0 || w == 6;
}

// Minute in bits 0-5, hour 6-10, day 11-15, month 16-19, year 20-31.
uint32_t PackTime(const CivilTime& t);
CivilTime UnpackTime(uint32_t packed);
// The date alone: minute and hour bits cleared.
inline uint32_t PackedDate(uint32_t packed) { return packed & ~0x7FFu; }
// year * 10000 + month * 100 + day.
inline uint32_t Yyyymmdd(const CivilTime& t) { return uint32_t(t.year * 10000 + t.month * 100 + t.day); }
// Second in bits 0-5, minute 6-11, hour 12-16 (the live quote's time of day).
inline uint32_t PackTimeOfDay(int hour, int minute, int second) {
  return uint32_t(second) | uint32_t(minute) << 6 | uint32_t(hour) << 12;
}

}  // namespace sim
