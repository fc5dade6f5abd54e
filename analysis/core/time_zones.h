// The display time zones: per market and group an hour offset that shifts the times charts
// and lists show, loaded from ..\cfg\systime.dat and chosen by [Parameter] TimeZone.
#pragma once

#include <cstdint>

#include "analysis/core/packed_time.h"
#include "platform/clock.h"

namespace zenterm {

struct UtilSettings;

constexpr int kZoneMarkets = 48;
constexpr int kZoneGroups = 15;
constexpr int kMaxZones = 32;

#pragma pack(push, 1)
struct TimeZoneEntry {
  std::int8_t offset;   // whole hours
  char name[32];        // GBK, zero-terminated, at most 31 characters
};
#pragma pack(pop)
static_assert(sizeof(TimeZoneEntry) == 33);

struct TimeZoneTable {
  std::int32_t zoneCount = 0;
  std::int32_t currentZone = 0;
  std::int8_t marketStandardOffset[kZoneMarkets] = {};
  TimeZoneEntry base[kZoneMarkets][kZoneGroups] = {};     // zone 0: market time
  TimeZoneEntry active[kZoneMarkets][kZoneGroups] = {};   // what the shift functions use
  TimeZoneEntry zones[kMaxZones] = {};
};

// Size of ..\cfg\systime.dat.
constexpr std::size_t kSysTimeFileSize = 4 + 4 + kZoneMarkets + kZoneMarkets * kZoneGroups * 33 + kMaxZones * 33;
static_assert(kSysTimeFileSize == 24872);

// Packs the broken-down time and shifts it into the display zone of (market, group).
PackedTime PackZoneTime(const TimeZoneTable& table, int market, int group, const plat::DateTime& time);
// Adds the active offset of (market, group) to t's hour, carrying into the next or previous day.
void ShiftToZoneTime(const TimeZoneTable& table, int market, int group, PackedTime& t);
// Shifts an hour of day: returns 1 for the previous day, 2 the same day, 3 the next day.
int ShiftZoneHour(const TimeZoneTable& table, int market, int group, int& hour);
// Makes zone n current (0: each market's own time) and stores it in [Parameter] TimeZone.
void SetTimeZone(const UtilSettings& settings, TimeZoneTable& table, int n);
// Reads ..\cfg\systime.dat and applies the stored zone; a missing file leaves the table as it was.
void LoadTimeZones(const UtilSettings& settings, TimeZoneTable& table);

}  // namespace zenterm
