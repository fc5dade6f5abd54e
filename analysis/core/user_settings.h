// TUtilData and the settings the whole analysis client shares: the user folder, the colour
// and font tables of the theme in use, the order of chart periods, the largest bar series
// and the hot-key table.
//
// Paths: the Windows-style "..\cfg\x" and ".\x" are relative to the program folder (ProgramFile);
// per-user files lie in the user folder (UserFile). GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/core/hotkey_text.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/theme_colors.h"
#include "analysis/core/time_zones.h"

namespace zenterm {

// Market data live under data\<market folder>\ below this root, relative to the program folder.
inline constexpr char kDataRoot[] = "..\\";

struct FontSetting {
  std::uint8_t bold;     // 1 = bold weight
  char face[15];         // GBK, zero-terminated
  std::int32_t height;   // the height given to the platform's font creation
};

struct CycleSlot {
  std::uint8_t code;     // ChartCycle 0-14
  std::uint8_t shown;    // 0 hidden, 1 shown
};

struct UtilSettings {
  std::string userFolder;   // ends in a separator
  std::uint32_t maxDataRecords = 15000;
  void* barScratch = nullptr;
  std::uint32_t colors[64] = {};   // 0x00BBGGRR; index 0 is COLOR01
  FontSetting fonts[16] = {};      // index 0 is FONT01
  CycleSlot cycleOrder[15] = {};
  int lastTheme = 0;
  HotkeyDef hotkeys[128] = {};
  TimeZoneTable timeZones;   // the display time zones, loaded with the markets
};

// A per-user file: the user folder followed by the name ("%sSETTING.INI").
std::string UserFile(const UtilSettings& settings, std::string_view name);
// A Windows-style path relative to the program folder ("..\CFG\SETTING.INI", ".\server.ini"),
// spelled with '/' alone.
std::string ProgramFile(std::string_view windowsPath);

// Paths name the same file when they differ only in their separators, "." and ".." steps and
// ASCII letter case, as on the Windows file system the files come from ("..\USER\ZKPAGE0.PPG"
// and "../user/zkpage0.ppg"); relative paths are taken from the program folder.
bool SamePath(std::string_view a, std::string_view b);

// The settings object: constructed once at start-up over the settings of the program's
// context. It makes the program folder the current folder, finds or creates the user folder,
// makes sure SETTING.INI and blocks.ini exist there, writes the theme defaults once, reads the
// clock into clock and loads the shared settings; at the end it frees the bar scratch buffer.
class TUtilData {
 public:
  TUtilData(UtilSettings& settings, PackedTime& clock);
  ~TUtilData();
  TUtilData(const TUtilData&) = delete;
  TUtilData& operator=(const TUtilData&) = delete;

 private:
  UtilSettings& settings_;
};

void ReadUserSettings(UtilSettings& settings);
void ReadColorTheme(UtilSettings& settings, int n);
void ReadFontTheme(UtilSettings& settings, int n);
// [Parameter] MaxDataRecords of the program's SETTING.INI; a value of 0 or less, or above
// kMaxDataRecordsCeiling (it sizes the bar scratch buffer and every bar series), gives 15000.
inline constexpr std::uint32_t kMaxDataRecordsCeiling = 1000000;
void ReadMaxDataRecords(UtilSettings& settings);
// Max data records x 32 + 100 zero-filled bytes, allocated on first use; null when refused.
void* GetBarScratchBuffer(UtilSettings& settings);
void ReadCycleOrder(UtilSettings& settings);
// Writes the first count positions of the order.
void WriteCycleOrder(const UtilSettings& settings, int count = 15);

// Colour-table index for a price against its reference: 18 (COLOR19, rise) above it, 20
// (COLOR21, fall) below it, 19 (COLOR20, unchanged) when equal or value is 0. Every view colours
// rise and fall by this one rule.
int CompareColorIndex(double value, double reference);

}  // namespace zenterm
