/*
 * Converts between broken-down times and Unix seconds with the C library's UTC calendar routines,
 * and does minute and day arithmetic by going through seconds and back.
 */
#include "sim/packed_time.h"

namespace sim {

CivilTime CivilFromUnix(int64_t unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t UnixFromCivil(const CivilTime& c) {
  struct tm tm {};
  tm.tm_year = c.year - 1900;
  tm.tm_mon = c.month - 1;
  tm.tm_mday = c.day;
  tm.tm_hour = c.hour;
  tm.tm_min = c.minute;
  tm.tm_sec = c.second;
  return static_cast<int64_t>(timegm(&tm));
}

CivilTime AddMinutes(const CivilTime& t, int64_t minutes) { return CivilFromUnix(UnixFromCivil(t) + minutes * 60); }

CivilTime AddDays(const CivilTime& t, int days) { return AddMinutes(t, int64_t(days) * 1440); }

int Weekday(const CivilTime& t) {
  CivilTime d = t;
  d.hour = d.minute = d.second = 0;
  int64_t days = UnixFromCivil(d) / 86400;  // 1970-01-01 was a Thursday
  // The remainder lies between -6 and 6, so adding 11 keeps it positive and shifts day 0 to
  // Thursday: 11 % 7 = 4, and day -1 gives 10 % 7 = 3, Wednesday.
  return int(((days % 7) + 11) % 7);
}

// The masks keep an out-of-range field from spilling into its neighbours; seconds are dropped.
uint32_t PackTime(const CivilTime& t) {
  return uint32_t(t.minute & 63) | uint32_t(t.hour & 31) << 6 | uint32_t(t.day & 31) << 11 |
         uint32_t(t.month & 15) << 16 | uint32_t(t.year & 0xFFF) << 20;
}

CivilTime UnpackTime(uint32_t p) {
  return {int(p >> 20), int((p >> 16) & 15), int((p >> 11) & 31), int((p >> 6) & 31), int(p & 63), 0};
}

}  // namespace sim
