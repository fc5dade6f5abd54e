/*
 * Checks how market times are shifted to a chosen zone and how that choice is loaded, applied and
 * stored. LoadTimeZones reads systime.dat into the table and takes the zone number from the user's
 * SETTING.INI. Zone 0 uses each market's base entries; another zone fills the active entries with
 * its own offset less the market's standard one. The shift functions read the active entries, so
 * the first test sets those directly and needs no files.
 */
#include "analysis/core/time_zones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/profile.h"
#include "settings_fixture.h"

namespace zenterm {
namespace {

void SetEntry(TimeZoneEntry& e, int offset, const char* name) {
  e.offset = static_cast<std::int8_t>(offset);
  std::memset(e.name, 0, sizeof e.name);
  std::strncpy(e.name, name, 31);
}

// systime.dat built field by field: zone count, current zone, standard offsets, base entries, zones.
std::string SysTimeFile(std::int32_t zoneCount, const TimeZoneTable& t) {
  // The count is a parameter of its own so that a test can write one the table cannot hold, such
  // as 40.
  std::string out(reinterpret_cast<const char*>(&zoneCount), 4);
  out.append(reinterpret_cast<const char*>(&t.currentZone), 4);
  out.append(reinterpret_cast<const char*>(t.marketStandardOffset), sizeof t.marketStandardOffset);
  out.append(reinterpret_cast<const char*>(t.base), sizeof t.base);
  out.append(reinterpret_cast<const char*>(t.zones), sizeof t.zones);
  return out;
}

TEST(TimeZones, ShiftsCarryAcrossDayMonthYearAndLeapDay) {
  auto table = std::make_unique<TimeZoneTable>();
  table->active[1][2].offset = 2;
  table->active[3][0].offset = -3;
  PackedTime t = MakePackedTime(2011, 12, 31, 23, 10);
  ShiftToZoneTime(*table, 1, 2, t);
  EXPECT_EQ(t, MakePackedTime(2012, 1, 1, 1, 10));
  t = MakePackedTime(2012, 3, 1, 1, 0);
  ShiftToZoneTime(*table, 3, 0, t);
  EXPECT_EQ(t, MakePackedTime(2012, 2, 29, 22, 0));
  t = MakePackedTime(2012, 3, 1, 1, 0);
  // Markets run from 0 to 47, so this is the last one, and market 48 on the next line must leave t
  // alone.
  ShiftToZoneTime(*table, 47, 14, t);   // offset 0
  ShiftToZoneTime(*table, 48, 0, t);    // outside the table
  EXPECT_EQ(t, MakePackedTime(2012, 3, 1, 1, 0));

  plat::DateTime dt;
  dt.year = 2012;
  dt.month = 12;
  dt.day = 31;
  dt.hour = 22;
  dt.minute = 5;
  EXPECT_EQ(PackZoneTime(*table, 1, 2, dt), MakePackedTime(2013, 1, 1, 0, 5));

  struct Case { int offset, hour, shifted, carry; };
  // The result tells the day the shifted hour falls on: 1 for the day before, 2 for the same day,
  // 3 for the next. Hour 1 less 2 gives 23 and 1; hour 23 plus 1 gives 0 and 3.
  for (const Case& c : {Case{-2, 1, 23, 1}, Case{1, 23, 0, 3}, Case{0, 13, 13, 2}, Case{5, 3, 8, 2}}) {
    table->active[0][0].offset = static_cast<std::int8_t>(c.offset);
    int hour = c.hour;
    EXPECT_EQ(ShiftZoneHour(*table, 0, 0, hour), c.carry) << c.offset << " " << c.hour;
    EXPECT_EQ(hour, c.shifted);
  }
}

class TimeZoneFiles : public testing::SettingsFixture {
 protected:
  void SetUp() override {
    // The base comes first because it makes the folders and redirects the configuration paths that
    // the tests write to.
    SettingsFixture::SetUp();
    file = std::make_unique<TimeZoneTable>();
    file->marketStandardOffset[0] = 8;
    file->marketStandardOffset[5] = -5;
    SetEntry(file->base[0][0], 0, "Beijing");
    SetEntry(file->base[5][3], 1, "NYMEX");
    SetEntry(file->zones[0], 0, "market");
    SetEntry(file->zones[1], 9, "Tokyo");
    SetEntry(file->zones[2], 0, "London");
  }
  std::string Setting() const { return UserFile(UserSettings(), "SETTING.INI"); }

  std::unique_ptr<TimeZoneTable> file;
};

TEST_F(TimeZoneFiles, LoadAppliesTheStoredZoneAndSetTimeZoneSwitchesEveryMarket) {
  tmp.Write("prog/CFG/systime.dat", SysTimeFile(3, *file));
  plat::IniWriteInt(Setting(), "Parameter", "TimeZone", 1);
  auto t = std::make_unique<TimeZoneTable>();
  LoadTimeZones(Context().Settings(), *t);
  EXPECT_EQ(t->zoneCount, 3);
  EXPECT_EQ(t->currentZone, 1);
  EXPECT_EQ(t->active[0][0].offset, 1);    // 9 - 8
  EXPECT_EQ(t->active[5][14].offset, 14);  // 9 - (-5)
  EXPECT_STREQ(t->active[5][14].name, "Tokyo");

  // Zone 0 brings back the base entries, so each column of a market has its own offset and name
  // again, and entries the file left blank become blank.
  SetTimeZone(Context().Settings(), *t, 0);
  EXPECT_EQ(t->active[5][3].offset, 1);
  EXPECT_STREQ(t->active[5][3].name, "NYMEX");
  EXPECT_EQ(t->active[0][1].offset, 0);
  EXPECT_STREQ(t->active[0][1].name, "");
  EXPECT_EQ(plat::IniGetInt(Setting(), "Parameter", "TimeZone", -1), 0);

  SetTimeZone(Context().Settings(), *t, 2);
  // London's 0 less the first market's standard 8.
  EXPECT_EQ(t->active[0][0].offset, -8);
  // 77 is a marker: a rejected call that still wrote its zone would replace it.
  plat::IniWriteInt(Setting(), "Parameter", "TimeZone", 77);
  SetTimeZone(Context().Settings(), *t, 3);    // n equal to the zone count: nothing changes, nothing is written
  SetTimeZone(Context().Settings(), *t, -1);
  EXPECT_EQ(t->currentZone, 2);
  EXPECT_EQ(t->active[0][0].offset, -8);
  EXPECT_EQ(plat::IniGetInt(Setting(), "Parameter", "TimeZone", -1), 77);
}

TEST_F(TimeZoneFiles, BadCountsAndStoredZonesFallBack) {
  tmp.Write("prog/CFG/systime.dat", SysTimeFile(40, *file));
  plat::IniWriteInt(Setting(), "Parameter", "TimeZone", 35);
  auto t = std::make_unique<TimeZoneTable>();
  LoadTimeZones(Context().Settings(), *t);
  // The count 40 is cut to 32. The stored zone 35 would pass against 40, so its rejection shows
  // that the check uses the cut count.
  EXPECT_EQ(t->zoneCount, 32);
  EXPECT_EQ(t->currentZone, 0);   // 35 is no zone
  EXPECT_EQ(t->active[5][3].offset, 1);

  // A file cut inside the base entries leaves the rest of the table as it was.
  std::string whole = SysTimeFile(3, *file);
  // The first 56 bytes are two 4-byte numbers and 48 market offsets; five whole entries of 33
  // bytes follow. The zones come after the cut, so zones[1] must keep its preset value.
  tmp.Write("prog/CFG/systime.dat", whole.substr(0, 56 + 33 * 5));
  auto cut = std::make_unique<TimeZoneTable>();
  SetEntry(cut->zones[1], 4, "kept");
  LoadTimeZones(Context().Settings(), *cut);
  EXPECT_EQ(cut->zoneCount, 3);
  EXPECT_EQ(cut->marketStandardOffset[5], -5);
  EXPECT_STREQ(cut->base[0][0].name, "Beijing");
  EXPECT_STREQ(cut->zones[1].name, "kept");

  plat::RemoveFile(Cfg("systime.dat"));
  auto missing = std::make_unique<TimeZoneTable>();
  missing->zoneCount = 7;
  LoadTimeZones(Context().Settings(), *missing);
  EXPECT_EQ(missing->zoneCount, 7);
}

}  // namespace
}  // namespace zenterm
