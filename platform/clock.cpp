/*
 * Gives the tick count, the wall clock, and conversions between Unix seconds and calendar dates.
 * UnixNow, UtcNow and LocalNow start from NowMs, while TickCount runs on a steady clock; both look
 * first for a replacement source. The sources share one mutex that is held while a source runs, so
 * a source must not read these clocks or call the setters.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace plat {
namespace {

std::mutex& SourceMutex() {
  static std::mutex m;
  return m;
}
std::function<std::uint32_t()>& TickSource() {
  static std::function<std::uint32_t()> f;
  return f;
}
std::function<std::int64_t()>& TimeSource() {
  static std::function<std::int64_t()> f;
  return f;
}

DateTime FromTm(const std::tm& tm, int ms) {
  // tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.millisecond = ms;
  d.weekday = tm.tm_wday;
  return d;
}

// Wall clock in milliseconds, or the test source's seconds.
std::int64_t NowMs() {
  {
    std::lock_guard lock(SourceMutex());
    // A source gives whole seconds, so the milliseconds of UtcNow and LocalNow are then 0.
    if (TimeSource()) return TimeSource()() * 1000;
  }
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::uint32_t TickCount() {
  {
    std::lock_guard lock(SourceMutex());
    if (TickSource()) return TickSource()();
  }
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // The cast keeps the low 32 bits: 4294967301 ms gives 5.
  return static_cast<std::uint32_t>(ms);
}

std::int64_t UnixNow() { return NowMs() / 1000; }

DateTime UtcFromUnix(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return FromTm(tm, 0);
}

std::int64_t UnixFromUtc(const DateTime& utc) {
  std::tm tm{};
  tm.tm_year = utc.year - 1900;
  tm.tm_mon = utc.month - 1;
  tm.tm_mday = utc.day;
  tm.tm_hour = utc.hour;
  tm.tm_min = utc.minute;
  tm.tm_sec = utc.second;
  // timegm reads the fields as UTC, where mktime would apply the local zone.
  return static_cast<std::int64_t>(timegm(&tm));
}

DateTime LocalFromUnix(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromTm(tm, 0);
}

DateTime UtcNow() {
  // One reading serves both parts, as two could fall in different seconds: 1500 ms gives second 1
  // and millisecond 500.
  std::int64_t ms = NowMs();
  DateTime d = UtcFromUnix(ms / 1000);
  d.millisecond = static_cast<int>(ms % 1000);
  return d;
}

DateTime LocalNow() {
  std::int64_t ms = NowMs();
  DateTime d = LocalFromUnix(ms / 1000);
  d.millisecond = static_cast<int>(ms % 1000);
  return d;
}

void SleepMs(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SetTickCountSource(std::function<std::uint32_t()> source) {
  std::lock_guard lock(SourceMutex());
  TickSource() = std::move(source);
}

void SetUnixTimeSource(std::function<std::int64_t()> source) {
  std::lock_guard lock(SourceMutex());
  TimeSource() = std::move(source);
}

}  // namespace plat
