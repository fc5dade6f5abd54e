/*
 * Prepares the user's folder at start-up and moves settings between the INI files and
 * UtilSettings. The TUtilData constructor sets the current directory, settles the user folder,
 * puts missing files in place, and then reads the clock and the settings. The order matters
 * because UserFile builds its paths from the folder found first. The other functions work on the
 * UtilSettings passed to them and can run again later, for instance to load another theme.
 */
#include "analysis/core/user_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/core/app_context.h"
#include "analysis/core/file_util.h"
#include "analysis/core/hotkeys.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/theme_colors.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr char kUserPathIni[] = "..\\CFG\\UserPath.INI";
constexpr char kProgramSettingIni[] = "..\\CFG\\SETTING.INI";
// Each entry is a shown flag followed by a token of kCycleTokens: "0T" is a hidden T, "115" a
// shown 15, not 115.
constexpr char kDefaultCycleOrder[] = "0T,11,13,15,115,130,160,1120,1240,0Y,1D,1W,1M,1S,0X";
constexpr char kDefaultFont[] = "0,11,宋体";
// Tokens of the period codes 0-14 in CycleOrder.
constexpr const char* kCycleTokens[15] = {"T", "1", "3", "Y", "5", "15", "30", "60", "D", "W", "M", "S", "X", "120", "240"};

// "COLOR07", "FONT12": the prefix and a two-digit number.
std::string NumberedKey(const char* prefix, int n) {
  return prefix + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithSeparator(std::string path) {
  if (path.empty() || !IsSeparator(path.back())) path.push_back('/');
  return path;
}

// The absolute, "."- and ".."-free, lower-case spelling of a path, for comparisons only.
std::string PathKey(std::string_view path) {
  std::string p = plat::SlashPath(path);
  // A drive prefix is dropped, so "C:/cfg" and "/cfg" give the same key.
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p.erase(0, 2);
  if (p.empty()) return p;
  if (p.front() != '/') p = plat::ProgramDir() + p;
  std::vector<std::string_view> steps;
  // The steps are views into p, so p must stay unchanged until the key is built.
  const std::string_view all(p);
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('/', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view step = all.substr(start, end - start);
    if (step == "..") {
      // A ".." at the root has nothing to remove and is ignored; "/a/b/../c" becomes "/a/c".
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string key;
  for (std::string_view step : steps) {
    key += '/';
    key += step;
  }
  return plat::Utf8AsciiLower(key);
}

// The per-user application-data folder, or the program's own user folder when it cannot be made.
std::string AppDataFolder() {
  std::string dir = plat::UserConfigDir() + "zentrik";
  if (plat::MakeDirs(dir)) return dir;
  return ProgramFile("..\\cfg\\user");
}

// Tests by really creating a file and then removing it. The folder must end in a separator, since
// the file name is appended directly.
bool CanWriteIn(const std::string& folder) {
  std::string probe = folder + "AccesChk.tmp";
  int h = FileOpen(probe.c_str(), "wb");
  if (h <= 0) return false;
  FileClose(h);
  plat::RemoveFile(probe);
  return true;
}

// Uses the configured folder if a file can be created there. With none configured it takes the
// application-data folder and leaves UserPath.INI alone.
std::string FindUserFolder() {
  std::string configured = plat::IniGetString(ProgramFile(kUserPathIni), "Path", "UserPath", "");
  if (configured.size() > 259) configured.resize(259);
  configured = plat::SlashPath(configured);
  if (configured.empty()) {
    std::string folder = WithSeparator(AppDataFolder());
    plat::MakeDirs(folder);
    return folder;
  }
  std::string folder = WithSeparator(configured);
  // The result is not needed here: if the folder could not be made, the write test below fails and
  // the fallback is taken.
  MakeDirs(folder.c_str());
  if (CanWriteIn(folder)) return folder;

  // Unwritable: move to the application-data folder under the configured folder's own name.
  while (!configured.empty() && IsSeparator(configured.back())) configured.pop_back();
  std::size_t cut = configured.find_last_of("\\/");
  std::string last = cut == std::string::npos ? configured : configured.substr(cut + 1);
  folder = WithSeparator(AppDataFolder() + "/" + last);
  plat::MakeDirs(folder);
  // Storing the new place lets the next start find it as the configured folder.
  plat::IniWriteString(ProgramFile(kUserPathIni), "Path", "UserPath", folder);
  return folder;
}

// Writes the values over whatever the four themes hold for these keys. The ThemeVer entry set at
// the end makes the constructor skip this on later starts.
void WriteThemeDefaults(const std::string& settingIni) {
  plat::IniFile ini(settingIni);
  struct Value { const char* key; const char* value; };
  // Colours are decimal numbers, as ReadColorTheme parses them: 15198183 is 0xE7E7E7. Color40 has
  // to stay last, because theme 2 takes just the first four entries.
  const Value colour0[] = {{"Color32", "15198183"}, {"Color56", "8404992"}, {"Color62", "12615680"},
                           {"Color61", "2631720"}, {"Color40", "5263440"}};
  const Value colour1[] = {{"Color32", "16761992"}, {"Color56", "16768185"}, {"Color62", "16772829"},
                           {"Color61", "15198183"}};
  for (const Value& v : colour0) ini.SetString("COLOR0", v.key, v.value);
  for (const Value& v : colour1) ini.SetString("COLOR1", v.key, v.value);
  for (std::size_t i = 0; i < 4; ++i) ini.SetString("COLOR2", colour0[i].key, colour0[i].value);
  for (const Value& v : colour0) ini.SetString("COLOR3", v.key, v.value);
  const Value fonts[] = {{"Font01", "0,19,黑体"}, {"Font08", "0,16,Tahoma"}, {"Font09", "0,19,Tahoma"},
                         {"Font11", "0,32,Tahoma"}, {"Font15", "0,15,Tahoma"}};
  for (int theme = 0; theme < 4; ++theme) {
    std::string section = "Font" + std::to_string(theme);
    for (const Value& v : fonts) ini.SetString(section, v.key, v.value);
  }
  ini.SetString("Parameter", "ThemeVer", "1");
  ini.Save();
}

}  // namespace

std::string UserFile(const UtilSettings& settings, std::string_view name) { return settings.userFolder + std::string(name); }

std::string ProgramFile(std::string_view windowsPath) { return plat::ProgramDir() + plat::SlashPath(windowsPath); }

bool SamePath(std::string_view a, std::string_view b) { return PathKey(a) == PathKey(b); }

TUtilData::TUtilData(UtilSettings& settings, PackedTime& clock) : settings_(settings) {
  // Relative paths of the program ("..\cfg\x", ".\x") are relative to the program folder.
  plat::SetCurrentDir(plat::ProgramDir());
  settings_.userFolder = FindUserFolder();

  std::string settingIni = UserFile(settings_, "SETTING.INI");
  if (!plat::FileExists(settingIni)) plat::CopyFileTo(ProgramFile(kProgramSettingIni), settingIni, true);
  // A file without ThemeVer reads as 0 and gets the defaults too, including one just copied from
  // the program's folder.
  if (plat::IniGetInt(settingIni, "Parameter", "ThemeVer", 0) == 0) WriteThemeDefaults(settingIni);
  std::string blocksIni = UserFile(settings_, "blocks.ini");
  if (!plat::FileExists(blocksIni)) {
    plat::WriteFileAtomic(blocksIni, plat::Utf8ToGbk("[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n"));
  }
  clock = ReadSystemClock();
  ReadUserSettings(settings_);
}

TUtilData::~TUtilData() {
  // The scratch buffer belongs to the settings but is released here, so the settings must outlive
  // this object. Clearing the pointer makes a later GetBarScratchBuffer allocate again instead of
  // returning freed memory.
  MemFree(settings_.barScratch);
  settings_.barScratch = nullptr;
}

void ReadUserSettings(UtilSettings& settings) {
  settings.lastTheme = plat::IniGetInt(UserFile(settings, "SETTING.INI"), "Parameter", "LastTheme", 0);
  ReadMaxDataRecords(settings);
  ReadColorTheme(settings, settings.lastTheme);
  ReadFontTheme(settings, settings.lastTheme);
  ReadCycleOrder(settings);
  ReadHotKeys(settings);
}

void ReadColorTheme(UtilSettings& settings, int n) {
  plat::IniFile ini(UserFile(settings, "SETTING.INI"));
  std::string section = "Color" + std::to_string(n);
  for (int i = 0; i < 64; ++i) {
    // A key the theme lacks keeps the shipped colour, never black on the black panes.
    const std::string v = ini.GetString(section, NumberedKey("COLOR", i + 1), "");
    // The default is looked up by key number, which starts at 1, while the colour array starts at
    // 0.
    settings.colors[i] = v.empty() ? DefaultThemeColor(i + 1) : static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
  }
}

void ReadFontTheme(UtilSettings& settings, int n) {
  plat::IniFile ini(UserFile(settings, "SETTING.INI"));
  std::string section = "Font" + std::to_string(n);
  for (int i = 0; i < 16; ++i) {
    std::string text = plat::Utf8ToGbk(ini.GetString(section, NumberedKey("FONT", i + 1), kDefaultFont));
    text = plat::GbkTruncate(text, 31);
    // These values stand when the text does not parse. %n is not counted in sscanf's result, so
    // faceAt stays 0 if the second comma is missing, and the default face is kept. "1,16,Courier
    // New" gives flags 1, height 16 and faceAt 5, where the face begins.
    int flags = 0;
    int height = 11;
    int faceAt = 0;
    std::string face = plat::Utf8ToGbk("宋体");
    // The face is the rest of the text, blanks and all ("Courier New").
    if (std::sscanf(text.c_str(), "%d,%d,%n", &flags, &height, &faceAt) == 2 && faceAt > 0) {
      const std::size_t from = text.find_first_not_of(' ', static_cast<std::size_t>(faceAt));
      const std::size_t to = text.find_last_not_of(' ');
      // A face of nothing but blanks also keeps the default.
      if (from != std::string::npos) face = text.substr(from, to - from + 1);
    }
    FontSetting& f = settings.fonts[i];
    f.bold = (flags & 1) ? 1 : 0;
    f.height = height;
    plat::CopyToField(f.face, sizeof f.face, face);
  }
}

void ReadMaxDataRecords(UtilSettings& settings) {
  // This limit comes from the program's SETTING.INI, not from the user's copy.
  int n = plat::IniGetInt(ProgramFile(kProgramSettingIni), "Parameter", "MaxDataRecords", 15000);
  // A value out of range is replaced by 15000, not clamped. Testing n > 0 first keeps a negative
  // number from becoming a huge unsigned one.
  settings.maxDataRecords = n > 0 && static_cast<std::uint32_t>(n) <= kMaxDataRecordsCeiling ? static_cast<std::uint32_t>(n) : 15000;
}

void* GetBarScratchBuffer(UtilSettings& settings) {
  // Allocated at the first call and then reused, so maxDataRecords must be read before: 15000
  // records give 480100 bytes.
  if (!settings.barScratch) settings.barScratch = MemAlloc(static_cast<std::size_t>(settings.maxDataRecords) * 32 + 100);
  return settings.barScratch;
}

// Fills all 15 slots with each period code exactly once, whatever the text holds. Listed tokens
// come first in their order; unknown and repeated ones are dropped.
void ReadCycleOrder(UtilSettings& settings) {
  std::string text = plat::IniGetString(UserFile(settings, "SETTING.INI"), "Parameter", "CycleOrder", kDefaultCycleOrder);
  // A complete list takes 51 characters, so it fits.
  if (text.size() > 63) text.resize(63);
  CycleSlot* order = settings.cycleOrder;
  bool present[15] = {};
  int count = 0;
  std::size_t start = 0;
  while (start <= text.size() && count < 15) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      // Any first character other than '0' means shown.
      char shown = text[start];
      std::string token = text.substr(start + 1, end - start - 1);
      for (int code = 0; code < 15; ++code) {
        if (token == kCycleTokens[code] && !present[code]) {
          present[code] = true;
          order[count++] = CycleSlot{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(shown != '0')};
        }
      }
    }
    start = end + 1;
  }
  // Codes the text did not name follow as hidden slots, in code order.
  for (int code = 0; code < 15 && count < 15; ++code) {
    if (!present[code]) order[count++] = CycleSlot{static_cast<std::uint8_t>(code), 0};
  }
}

// Writes the form ReadCycleOrder parses. Hidden slots are written too, with flag 0, so they keep
// their place.
void WriteCycleOrder(const UtilSettings& settings, int count) {
  std::string text;
  for (int i = 0; i < count && i < 15; ++i) {
    const CycleSlot& slot = settings.cycleOrder[i];
    // A larger code would index past the token table.
    if (slot.code > 14) continue;
    text += slot.shown ? "1" : "0";
    text += kCycleTokens[slot.code];
    text += ',';
  }
  if (!text.empty()) text.pop_back();
  plat::IniWriteString(UserFile(settings, "SETTING.INI"), "Parameter", "CycleOrder", text);
}

int CompareColorIndex(double value, double reference) {
  // A value of 0 counts as unchanged, so it is not coloured as a fall against a positive
  // reference. The result is a colour table index, not a key number: 10.5 against 10 gives 18, the
  // entry of COLOR19.
  if (value == 0 || value == reference) return ColorIndex(colour::kUnchanged);
  return value > reference ? ColorIndex(colour::kRise) : ColorIndex(colour::kFall);
}

}  // namespace zenterm
