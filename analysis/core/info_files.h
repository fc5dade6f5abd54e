// File helpers of the information client: last-write times read and set as packed times, the
// write stamp the request side reads back, appends with a size cap, and the last complete
// trading day of a moment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/core/packed_time.h"

namespace zenterm {

struct QuoteFeed;

class TMarketData;

// Files the answers append to never grow past this; an answer that would is dropped.
inline constexpr std::uint64_t kLargestAnswerFile = 16u << 20;

std::int64_t UnixOfPacked(PackedTime utc);
PackedTime PackedOfUnix(std::int64_t seconds);
// The file's last write as a packed UTC time; nullopt when the file is missing.
std::optional<PackedTime> FileWriteTime(const std::string& path);
// Sets the file's last write to the feed's clock (its fields as they are, second 0), or to its
// serverClock, the latest a clock record gave, while the clock is earlier (a new link not yet
// told the time).
void StampFile(const std::string& path, const QuoteFeed& feed);
// yyyymmdd of a file's last write, taken from its time without conversion to local time; 0 when
// missing. And the reverse: the last write set to midnight of that date.
std::uint32_t FileDateNumber(const std::string& path);
void SetFileDateNumber(const std::string& path, std::uint32_t date);

// The last complete trading day (a date) of a market-time moment in a group of the store: the
// day before when the group's day has not been open for 2 minutes, then back over weekends.
PackedTime LastCompleteTradingDay(PackedTime marketTime, const TMarketData& store, int group);

// Appends bytes to a file (created when missing), keeping it below kLargestAnswerFile. False
// when refused or the write failed.
bool AppendToFile(const std::string& path, const void* data, std::size_t length);
// Writes bytes at an offset of the file (created when missing) without shortening it.
bool WriteAtOffset(const std::string& path, std::uint64_t offset, const void* data, std::size_t length);

}  // namespace zenterm
