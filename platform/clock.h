// Stands in for the platform clocks: GetTickCount, GetLocalTime/GetSystemTime and Sleep.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

// Milliseconds since an arbitrary start; wraps at 2^32 like the platform's counter.
std::uint32_t TickCount();

struct DateTime {
  int year = 0;
  int month = 0;      // 1-12
  int day = 0;        // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 0;    // 0 Sunday .. 6 Saturday
};

DateTime LocalNow();
DateTime UtcNow();
// Seconds since 1970-01-01 UTC.
std::int64_t UnixNow();
DateTime UtcFromUnix(std::int64_t seconds);
// The other way: seconds since 1970 of a UTC date and time (weekday and milliseconds unused).
std::int64_t UnixFromUtc(const DateTime& utc);
DateTime LocalFromUnix(std::int64_t seconds);

void SleepMs(std::uint32_t ms);

// Test clocks: replace the tick count or the wall clock (UTC seconds) until reset with nullptr.
void SetTickCountSource(std::function<std::uint32_t()> source);
void SetUnixTimeSource(std::function<std::int64_t()> source);

}  // namespace plat
