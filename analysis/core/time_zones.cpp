/*
 * Shifts packed times and hours into the display zone the user chose. LoadTimeZones fills the
 * table from the file and ends in SetTimeZone, which rebuilds the active entries; the shift
 * functions then read just those, so a zone change takes effect at the next shift. A market or
 * group outside the table has no entry and is left unshifted.
 */
#include "analysis/core/time_zones.h"

#include <algorithm>
#include <cstring>

#include "analysis/core/user_settings.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace zenterm {
namespace {

const TimeZoneEntry* ActiveEntry(const TimeZoneTable& table, int market, int group) {
  if (market < 0 || market >= kZoneMarkets || group < 0 || group >= kZoneGroups) return nullptr;
  return &table.active[market][group];
}

// Copies what the file holds of a block; a short file leaves the rest as it was.
void CopyBlock(const std::string& file, std::size_t& pos, void* to, std::size_t size) {
  if (pos < file.size()) std::memcpy(to, file.data() + pos, std::min(size, file.size() - pos));
  // The position advances by the full block size even past the end, so the blocks after a short
  // one find nothing to copy.
  pos += size;
}

void TerminateNames(TimeZoneEntry* entries, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) entries[i].name[31] = '\0';
}

}  // namespace

PackedTime PackZoneTime(const TimeZoneTable& table, int market, int group, const plat::DateTime& time) {
  PackedTime t = PackSystemTime(time);
  ShiftToZoneTime(table, market, group, t);
  return t;
}

void ShiftToZoneTime(const TimeZoneTable& table, int market, int group, PackedTime& t) {
  if (const TimeZoneEntry* e = ActiveEntry(table, market, group)) t = AddPackedHours(t, e->offset);
}

int ShiftZoneHour(const TimeZoneTable& table, int market, int group, int& hour) {
  const TimeZoneEntry* e = ActiveEntry(table, market, group);
  // Two days are added so that the division also works for hours before midnight: offset -5 at
  // hour 3 gives 46, which is hour 22 and result 1.
  int h = (e ? e->offset : 0) + hour + 48;
  if (h < 0) h = 0;
  hour = h % 24;
  return h / 24;
}

void SetTimeZone(const UtilSettings& settings, TimeZoneTable& table, int n) {
  if (n < 0 || n >= table.zoneCount || n >= kMaxZones) return;
  for (int m = 0; m < kZoneMarkets; ++m) {
    for (int g = 0; g < kZoneGroups; ++g) {
      TimeZoneEntry& a = table.active[m][g];
      if (n == 0) {
        a = table.base[m][g];
      } else {
        // Times arrive in the market's own time, so the shift is the difference: a zone at 1 and a
        // market at 8 give -7.
        a.offset = static_cast<std::int8_t>(table.zones[n].offset - table.marketStandardOffset[m]);
        std::memset(a.name, 0, sizeof a.name);
        // After the memset, copying at most 31 bytes leaves the last one zero.
        std::memcpy(a.name, table.zones[n].name, strnlen(table.zones[n].name, 31));
      }
    }
  }
  table.currentZone = n;
  plat::IniWriteInt(UserFile(settings, "SETTING.INI"), "Parameter", "TimeZone", n);
}

void LoadTimeZones(const UtilSettings& settings, TimeZoneTable& table) {
  auto file = plat::ReadFileBytes(ProgramFile("..\\cfg\\systime.dat"), kSysTimeFileSize);
  if (!file) return;
  std::size_t pos = 0;
  CopyBlock(*file, pos, &table.zoneCount, sizeof table.zoneCount);
  CopyBlock(*file, pos, &table.currentZone, sizeof table.currentZone);
  CopyBlock(*file, pos, table.marketStandardOffset, sizeof table.marketStandardOffset);
  CopyBlock(*file, pos, table.base, sizeof table.base);
  CopyBlock(*file, pos, table.zones, sizeof table.zones);
  TerminateNames(&table.base[0][0], kZoneMarkets * kZoneGroups);
  TerminateNames(table.zones, kMaxZones);
  // The count bounds the zone number, which indexes zones, so it is limited before use.
  table.zoneCount = std::clamp(table.zoneCount, 0, kMaxZones);

  int zone = plat::IniGetInt(UserFile(settings, "SETTING.INI"), "Parameter", "TimeZone", 0);
  if (zone < 0 || zone >= table.zoneCount) zone = 0;
  // The setting overrides the zone number read from the file.
  table.currentZone = zone;
  SetTimeZone(settings, table, zone);
}

}  // namespace zenterm
