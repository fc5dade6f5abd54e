/*
 * Converts between packed times, Unix seconds and file write times, and performs the capped writes
 * behind the answer files. A file's modification time serves as a data stamp: StampFile sets it
 * from the feed's clocks, and FileWriteTime and FileDateNumber read it back in UTC, so no local
 * time zone shifts it.
 */
#include "analysis/core/info_files.h"

#include <algorithm>

#include "analysis/core/date_util.h"
#include "analysis/core/file_util.h"
#include "analysis/core/market_data.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/realtime_client.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace zenterm {
namespace {

// Days since 1970-01-01. The year is taken to start in March, which puts the leap day last, and
// 400-year eras have 146097 days each. For 1970-01-01 the year becomes 1969, era 4, day 135080 of
// the era: 584388 + 135080 - 719468 = 0.
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t UnixOfPacked(PackedTime t) {
  return DaysFromCivil(static_cast<int>(PackedYear(t)), static_cast<int>(PackedMonth(t)), static_cast<int>(PackedDay(t))) *
             86400 +
         PackedHour(t) * 3600 + PackedMinute(t) * 60;
}

PackedTime PackedOfUnix(std::int64_t seconds) { return PackSystemTime(plat::UtcFromUnix(seconds)); }

std::optional<PackedTime> FileWriteTime(const std::string& path) {
  std::optional<std::int64_t> modified = plat::FileModifiedTime(path);
  if (!modified) return std::nullopt;
  return PackedOfUnix(*modified);
}

void StampFile(const std::string& path, const QuoteFeed& feed) {
  plat::SetFileModifiedTime(path, UnixOfPacked(std::max(feed.clock, feed.serverClock)));
}

std::uint32_t FileDateNumber(const std::string& path) {
  std::optional<std::int64_t> modified = plat::FileModifiedTime(path);
  if (!modified) return 0;
  const plat::DateTime t = plat::UtcFromUnix(*modified);
  // 5 March 2024 gives 20240305.
  return static_cast<std::uint32_t>(t.year * 10000 + t.month * 100 + t.day);
}

void SetFileDateNumber(const std::string& path, std::uint32_t date) {
  const unsigned y = date / 10000, m = date / 100 % 100, d = date % 100;
  // An impossible date, such as 20230230, leaves the file's time unchanged.
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return;
  plat::SetFileModifiedTime(path, UnixOfPacked(MakePackedTime(y, m, d)));
}

PackedTime LastCompleteTradingDay(PackedTime t, const TMarketData& store, int group) {
  // A group outside the store's range falls back to group 0.
  const int g = group >= 0 && group < store.GroupCount() ? group : 0;
  const unsigned minuteOfDay = PackedHour(t) * 60 + PackedMinute(t);
  // With an opening at minute 570 (9:30), 9:31 still belongs to the day before and 9:32 to the new
  // day.
  if (minuteOfDay < static_cast<unsigned>(store.info.groups[g].openMinute) + 2) PackedTimePrevDay(&t);
  // Monday before the opening has become Sunday here; two steps lead over Saturday to Friday,
  // where the loop ends.
  for (int guard = 0; guard < 3; ++guard) {
    const int weekday = WeekdayOfDate(t);
    if (weekday != 0 && weekday != 6) break;
    PackedTimePrevDay(&t);
  }
  return PackedDateOf(t);
}

bool AppendToFile(const std::string& path, const void* data, std::size_t length) {
  const std::uint64_t size = plat::FileSizeOf(path).value_or(0);
  // Checked before opening, so a refused append leaves the file untouched.
  if (size + length > kLargestAnswerFile) return false;
  const int h = FileOpen(path.c_str(), "ab");
  if (h <= 0) return false;
  const bool ok = length == 0 || FileWrite(h, data, 1, length) == length;
  FileClose(h);
  return ok;
}

bool WriteAtOffset(const std::string& path, std::uint64_t offset, const void* data, std::size_t length) {
  if (offset + length > kLargestAnswerFile) return false;
  // "r+b" keeps the existing content but fails on a missing file; only then does "wb", which would
  // truncate, create it.
  const int h = FileOpen(path.c_str(), "r+b");
  const int handle = h > 0 ? h : FileOpen(path.c_str(), "wb");
  if (handle <= 0) return false;
  const bool ok = FileSeek(handle, static_cast<std::int64_t>(offset), FILE_BEGIN) == static_cast<std::int64_t>(offset) &&
                  (length == 0 || FileWrite(handle, data, 1, length) == length);
  FileClose(handle);
  return ok;
}

}  // namespace zenterm
