/*
 * Checks the user's settings from the choice of the user folder to the values read from its INI
 * files. Constructing TUtilData picks the folder, fills it with defaults where they are lacking
 * and loads the settings into the context; the Read and Write functions can then be called alone
 * on the same settings. Later tests cover colours, fonts, the period order and the hot keys. The
 * key matching tests build on the hot key table and replace the keyboard state with flags of their
 * own.
 */
#include "analysis/core/user_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/core/hotkeys.h"
#include "analysis/core/packed_time.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/theme_colors.h"
#include "platform/keystate.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/vkeys.h"
#include "settings_fixture.h"

namespace zenterm {
namespace {

using plat::IniGetString;
using plat::IniWriteString;

// Setting() works out its path on every call because constructing TUtilData can change userFolder.
// A path kept from before the construction could point into the folder the fixture set up, not the
// one in use.
class UtilData : public testing::SettingsFixture {
 protected:
  std::string Setting() { return UserFile(Context().Settings(), "SETTING.INI"); }
};

TEST_F(UtilData, FreshUserFolderGetsSettingsBlocksAndThemeDefaultsOnce) {
  tmp.Write("prog/CFG/SETTING.INI", "[Parameter]\r\nMaxDataRecords=2000\r\nLastTheme=2\r\n");
  {
    // The inner block ends this object's life before the check below that the scratch buffer
    // pointer is null again.
    TUtilData util(Context().Settings(), Context().Feed().clock);
    // With no UserPath configured, the constructor replaces the folder the fixture had set with
    // the one below XDG_CONFIG_HOME.
    EXPECT_EQ(Context().Settings().userFolder, AppData());
    EXPECT_EQ(plat::CurrentDir(), tmp.path() + "prog/bin/");
    EXPECT_EQ(*plat::ReadFileBytes(AppData() + "blocks.ini"), plat::Utf8ToGbk("[FileInfo]\r\nVersion=1\r\n\r\n[我的板块]\r\n"));
    // The name of the block is stored in GBK with two bytes a character: 12 + 11 + 2 bytes for the
    // first three lines and 12 for "[", four characters, "]" and the line end make 37.
    EXPECT_EQ(plat::ReadFileBytes(AppData() + "blocks.ini")->size(), 37u);
    EXPECT_EQ(IniGetString(Setting(), "Parameter", "LastTheme", ""), "2");   // copied from the program's file
    EXPECT_EQ(IniGetString(Setting(), "Parameter", "ThemeVer", ""), "1");
    EXPECT_EQ(IniGetString(Setting(), "Color2", "COLOR32", ""), "15198183");
    EXPECT_EQ(IniGetString(Setting(), "Color2", "COLOR40", ""), "");
    EXPECT_EQ(IniGetString(Setting(), "Color1", "COLOR61", ""), "15198183");
    EXPECT_EQ(IniGetString(Setting(), "font3", "font01", ""), "0,19,黑体");
    EXPECT_EQ(Context().Settings().lastTheme, 2);
    // The COLORnn keys count from 1 and the array from 0, so COLOR32 lands in colors[31].
    EXPECT_EQ(Context().Settings().colors[31], 15198183u);
    EXPECT_EQ(Context().Settings().maxDataRecords, 2000u);
    EXPECT_NE(Context().Feed().clock, 0u);
    void* scratch = GetBarScratchBuffer(Context().Settings());
    ASSERT_NE(scratch, nullptr);
    // The buffer is sized from MaxDataRecords, 2000 * 32 + 100 = 64100 bytes, and a second call
    // returns the same block instead of a new one.
    EXPECT_EQ(MemSize(scratch), 2000u * 32 + 100);
    EXPECT_EQ(GetBarScratchBuffer(Context().Settings()), scratch);
  }
  EXPECT_EQ(Context().Settings().barScratch, nullptr);

  // A second start keeps what the user changed.
  IniWriteString(Setting(), "Color2", "COLOR32", "1");
  // The user's block section is removed here while the file itself stays, so the second start must
  // not add it again.
  plat::WriteFileAtomic(AppData() + "blocks.ini", "[FileInfo]\r\nVersion=1\r\n");
  TUtilData again(Context().Settings(), Context().Feed().clock);
  EXPECT_EQ(IniGetString(Setting(), "Color2", "COLOR32", ""), "1");
  EXPECT_EQ(*plat::ReadFileBytes(AppData() + "blocks.ini"), "[FileInfo]\r\nVersion=1\r\n");
}

// The largest series size sizes memory: a value no machine could hold falls back as a missing one does.
TEST_F(UtilData, MaxDataRecordsStaysWithinItsCeiling) {
  struct Case {
    const char* value;
    std::uint32_t records;
  };
  // A value over the ceiling is not cut to it: 1000000 is kept, but 1000001 gives the default
  // 15000, as do zero, negative numbers and text.
  const Case cases[] = {{"2000", 2000},     {"1000000", 1000000}, {"1000001", 15000}, {"2147483647", 15000},
                        {"0", 15000},       {"-5", 15000},        {"lots", 15000}};
  for (const Case& c : cases) {
    // The limit is read from the program's own SETTING.INI, not from the one in the user folder.
    IniWriteString(ProgramFile("..\\CFG\\SETTING.INI"), "Parameter", "MaxDataRecords", c.value);
    ReadMaxDataRecords(Context().Settings());
    EXPECT_EQ(Context().Settings().maxDataRecords, c.records) << c.value;
  }
}

TEST_F(UtilData, ConfiguredUserFolderIsUsedWhenWritableAndMovedWhenNot) {
  // Given without a trailing separator, which the constructor adds.
  std::string mine = tmp.path() + "mine";
  IniWriteString(Cfg("UserPath.INI"), "Path", "UserPath", mine);
  {
    TUtilData util(Context().Settings(), Context().Feed().clock);
    EXPECT_EQ(Context().Settings().userFolder, mine + "/");
    EXPECT_TRUE(plat::FileExists(mine + "/blocks.ini"));
    // No AccesChk.tmp may remain in the user's folder after the start.
    EXPECT_FALSE(plat::FileExists(mine + "/AccesChk.tmp"));
  }
  // A plain file stands where the parent folder should be, so creating the folder fails whatever
  // rights the tests run with. The last part of the path, "alice", is kept below the per-user
  // folder, and the new path is written back to UserPath.INI so that the next start finds it.
  tmp.Write("blocker", "a file where a folder should be");
  IniWriteString(Cfg("UserPath.INI"), "Path", "UserPath", tmp.path() + "blocker\\alice\\");
  TUtilData util(Context().Settings(), Context().Feed().clock);
  EXPECT_EQ(Context().Settings().userFolder, AppData() + "alice/");
  EXPECT_TRUE(plat::FileExists(AppData() + "alice/SETTING.INI"));
  EXPECT_EQ(IniGetString(Cfg("UserPath.INI"), "Path", "UserPath", ""), AppData() + "alice/");
}

TEST_F(UtilData, AUserFolderGivenTheWindowsWayIsSpelledWithOneSeparator) {
  struct Case {
    const char* configured;
    const char* folder;   // relative to the program folder, which is current
  } cases[] = {
      {"..\\user", "../user/"},
      {"..\\user\\", "../user/"},
      {"..\\home\\/me/", "../home/me/"},
  };
  for (const Case& c : cases) {
    IniWriteString(Cfg("UserPath.INI"), "Path", "UserPath", c.configured);
    TUtilData util(Context().Settings(), Context().Feed().clock);
    EXPECT_EQ(Context().Settings().userFolder, c.folder) << c.configured;
    EXPECT_EQ(UserFile(Context().Settings(), "blocks.ini"), std::string(c.folder) + "blocks.ini");
    // c.folder + 3 skips the leading "../": seen from prog/bin, "../user/" is <tmp>/prog/user/.
    EXPECT_TRUE(plat::FileExists(tmp.path() + "prog/" + (c.folder + 3) + "SETTING.INI")) << c.configured;
  }
  // ProgramFile changes the separators but neither resolves ".." nor alters the case of "cfg".
  EXPECT_EQ(ProgramFile("..\\cfg\\blocks.ini"), tmp.path() + "prog/bin/../cfg/blocks.ini");
}

TEST_F(UtilData, ColoursFontsAndColourRoles) {
  IniWriteString(Setting(), "Color1", "COLOR01", "16777215");
  // 2147483904 is 0x80000100, above the largest signed 32-bit value, so the colour has to be read
  // as unsigned. The key in small letters must match as well.
  IniWriteString(Setting(), "Color1", "color64", "2147483904");
  ReadColorTheme(Context().Settings(), 1);
  EXPECT_EQ(Context().Settings().colors[0], 16777215u);
  EXPECT_EQ(Context().Settings().colors[63], 0x80000100u);
  EXPECT_EQ(Context().Settings().colors[1], DefaultThemeColor(2)) << "a colour the theme lacks keeps the shipped one";
  EXPECT_NE(DefaultThemeColor(2), 0u);

  // The text is bold, height and face. Any bold value but 0 counts as 1, blanks before the face
  // are dropped, and a missing face falls back to the default one. The face is cut at 14 bytes, so
  // "Times New Roman" loses its last letter.
  struct Font {
    const char* text;   // "" for none
    int bold, height;
    const char* face;
  } fonts[] = {
      {"", 0, 11, "宋体"},
      {"1,-12,Courier New", 1, -12, "Courier New"},              // a face with blanks is read whole
      {"0,12,Microsoft YaHei UI Light", 0, 12, "Microsoft YaHe"},   // cut to 14 bytes
      {"0,9,ABCDEFGHIJKLMNOPQ", 0, 9, "ABCDEFGHIJKLMN"},
      {"3,16,黑体", 1, 16, "黑体"},
      {"0,10,  Times New Roman", 0, 10, "Times New Roma"},
      {"0,13", 0, 13, "宋体"},
  };
  for (std::size_t i = 0; i < std::size(fonts); ++i) {
    // The first font has no key at all, so it shows the defaults for a missing setting.
    if (*fonts[i].text) IniWriteString(Setting(), "Font1", "FONT0" + std::to_string(i + 1), fonts[i].text);
  }
  ReadFontTheme(Context().Settings(), 1);
  for (std::size_t i = 0; i < std::size(fonts); ++i) {
    const FontSetting& f = Context().Settings().fonts[i];
    EXPECT_EQ(f.bold, fonts[i].bold) << fonts[i].text;
    EXPECT_EQ(f.height, fonts[i].height) << fonts[i].text;
    EXPECT_EQ(plat::FieldToUtf8(f.face, sizeof f.face), fonts[i].face) << fonts[i].text;
  }

  // A first value of 0 gets the unchanged colour although it lies below 1000, so a missing price
  // is not drawn as a fall.
  EXPECT_EQ(CompareColorIndex(0, 1000), 19);
  EXPECT_EQ(CompareColorIndex(1000, 1000), 19);
  EXPECT_EQ(CompareColorIndex(1001, 1000), 18);   // COLOR19: rise
  EXPECT_EQ(CompareColorIndex(999, 1000), 20);    // COLOR21: fall

  // The roles every view agrees on read their own COLORnn key of the theme section.
  const struct {
    colour::Role role;
    const char* key;
  } roles[] = {
      {colour::kBackground, "COLOR01"}, {colour::kRise, "COLOR19"},      {colour::kUnchanged, "COLOR20"},
      {colour::kFall, "COLOR21"},       {colour::kPaneFrame, "COLOR40"}, {colour::kActivePaneFrame, "COLOR41"},
      {colour::kGridText, "COLOR47"},
  };
  for (std::size_t i = 0; i < std::size(roles); ++i) {
    // Each role gets its own grey, 0x010101, 0x020202 and so on, so two roles reading each other's
    // key would show up.
    IniWriteString(Setting(), "Color1", roles[i].key, std::to_string(0x10101 * (i + 1)));
  }
  ReadColorTheme(Context().Settings(), 1);
  for (std::size_t i = 0; i < std::size(roles); ++i) {
    EXPECT_EQ(Context().Settings().colors[ColorIndex(roles[i].role)], 0x10101u * (i + 1)) << roles[i].key;
  }
  EXPECT_EQ(CompareColorIndex(1001, 1000), ColorIndex(colour::kRise));
  EXPECT_EQ(CompareColorIndex(999, 1000), ColorIndex(colour::kFall));
  EXPECT_EQ(CompareColorIndex(1000, 1000), ColorIndex(colour::kUnchanged));
}

// A theme without the key of a role still shows what the role draws: its shipped colour stands out
// from the colour it is drawn on.
TEST(ThemeColorDefaults, EveryRoleStandsOutFromWhatItIsDrawnOn) {
  using namespace colour;
  // Brightness from 0 to 255 with red in the lowest byte; the weights add up to 1000. The grey
  // 0xE7E7E7 gives 231.
  const auto luma = [](std::uint32_t c) {
    return ((c & 0xFF) * 299 + ((c >> 8) & 0xFF) * 587 + ((c >> 16) & 0xFF) * 114) / 1000;
  };
  // Each row names a ground and the roles drawn on it. A role drawn on several grounds must stand
  // out from each of them, so changing one default colour can break several rows.
  const struct {
    Role ground;
    std::vector<Role> drawn;
  } cases[] = {
      {kBackground, {kFallingBar, kRisingBar, kIndicatorLine2, kGrid, kChartText, kChartFrame, kSelectedSubPane,
                     kCrossHair, kRise, kUnchanged, kFall, kNameText, kReferenceLine, kChartTitle, kCaptionText,
                     kVolume, kDrawnLine, kPaneFrame, kActivePaneFrame, kExtremeLabel, kPriceLine, kAverageLine,
                     kGridText, kVolumeText, kAmount, kLastVolume, kOpenInterestLine, kTradeDetailHeader}},
      {kRowBackground, {kRowNumber, kRise, kUnchanged, kFall, kListGridLine, kCaptionText, kQuoteRowFrame,
                        kRiseChanged, kUnchangedChanged, kFallChanged, kVolumeChanged, kGridText, kVolumeText, kAmount,
                        kLastVolume}},
      {kEvenRow, {kRowNumber, kRise, kUnchanged, kFall, kCaptionText, kRiseChanged, kUnchangedChanged, kFallChanged,
                  kVolumeChanged, kGridText, kVolumeText, kAmount, kLastVolume}},
      {kSelectedRow, {kRowNumber, kRise, kUnchanged, kFall, kCaptionText, kRiseChanged, kUnchangedChanged,
                      kFallChanged, kVolumeChanged, kGridText, kVolumeText, kAmount, kLastVolume}},
      {kHeaderBackground, {kHeaderText, kSortedHeaderText, kFallChanged}},
      {kHighlight, {kHighlightText, kCrossHair}},
      {kTextViewBackground, {kTextViewListText, kTextViewText, kSectionTab, kCurrentSectionTab}},
      {kTabButton, {kTabText}},
      {kTabText, {kTabButton}},
      {kStatusPageBand, {kStatusPageName}},
      {kQuoteRowNameBand, {kNameText}},
      {kQuoteRowTimeBand, {kRowNumber}},
      {kPastDayBackground, {kPriceLine, kAverageLine, kVolume, kOpenInterestLine}},
  };
  for (const auto& c : cases) {
    for (Role role : c.drawn) {
      // luma returns an unsigned number, so without the casts a darker role on a lighter ground
      // would wrap to a huge difference and pass.
      const int a = static_cast<int>(luma(DefaultThemeColor(role)));
      const int b = static_cast<int>(luma(DefaultThemeColor(c.ground)));
      EXPECT_GE(std::abs(a - b), 32) << "COLOR" << static_cast<int>(role) << " on COLOR" << static_cast<int>(c.ground);
    }
  }
}

TEST_F(UtilData, CycleOrderReadsAppendsMissingPeriodsAndWritesBack) {
  // Writes the order as text, with "+" after the code of a shown period and "-" after a hidden
  // one.
  auto codes = [this] {
    std::string out;
    for (const CycleSlot& s : Context().Settings().cycleOrder) out += std::to_string(s.code) + (s.shown ? "+" : "-") + " ";
    return out;
  };
  ReadCycleOrder(Context().Settings());
  EXPECT_EQ(codes(), "0- 1+ 2+ 4+ 5+ 6+ 7+ 13+ 14+ 3- 8+ 9+ 10+ 11+ 12- ");
  WriteCycleOrder(Context().Settings());
  // The first character of a token is the shown flag and the rest names the period: "15" is code 4
  // shown, "115" is code 5 shown and "0T" is code 0 hidden.
  EXPECT_EQ(IniGetString(Setting(), "Parameter", "CycleOrder", ""),
            "0T,11,13,15,115,130,160,1120,1240,0Y,1D,1W,1M,1S,0X");

  // The repeated 1D counts once, and the periods not named follow as hidden in the order of their
  // codes, so all 15 slots stay filled.
  IniWriteString(Setting(), "Parameter", "CycleOrder", "1D,1D,0W");
  ReadCycleOrder(Context().Settings());
  EXPECT_EQ(codes(), "8+ 9- 0- 1- 2- 3- 4- 5- 6- 7- 10- 11- 12- 13- 14- ");
  // "x240" comes out as code 14 shown, so a flag other than 0 or 1 counts as shown here.
  IniWriteString(Setting(), "Parameter", "CycleOrder", "1Q,,x240,1T");   // unknown token, empty entry
  ReadCycleOrder(Context().Settings());
  EXPECT_EQ(codes(), "14+ 0+ 1- 2- 3- 4- 5- 6- 7- 8- 9- 10- 11- 12- 13- ");
  // Slot 3 held code 2, so its token "03" is the one absent from the text written below.
  Context().Settings().cycleOrder[3].code = 99;   // skipped when written
  WriteCycleOrder(Context().Settings());
  EXPECT_EQ(IniGetString(Setting(), "Parameter", "CycleOrder", ""), "1240,1T,01,0Y,05,015,030,060,0D,0W,0M,0S,0X,0120");
}

TEST_F(UtilData, HotKeysDefaultAndRoundTripThroughTheFile) {
  ReadHotKeys(Context().Settings());
  // t points at the table inside the settings, so the later reads show through it without fetching
  // it again.
  const HotkeyDef* t = Context().Settings().hotkeys;
  EXPECT_EQ(t[0].command, 1);
  EXPECT_EQ(t[0].keyFlags, HK_ENTER);
  EXPECT_STREQ(t[0].keys, "0");
  EXPECT_EQ(plat::FieldToUtf8(t[53].name, 16), "沪债券综合排名");
  EXPECT_EQ(t[81].row, 1);
  EXPECT_EQ(t[74].keyFlags, HK_CTRL | HK_SHIFT);
  // The table has more room than entries: 82 commands are in use, and command 0 marks an unused
  // slot.
  EXPECT_EQ(t[82].command, 0);

  // The keys count from 1, so h59 sets t[58]. Names of keys and modifiers are accepted in small
  // letters and written back in capitals.
  IniWriteString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h59", "ctrl+q");
  IniWriteString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h3", "shift+f5");
  ReadHotKeys(Context().Settings());
  EXPECT_STREQ(t[58].keys, "Q");
  EXPECT_EQ(t[2].keyFlags, HK_SHIFT | HotkeyF(5));
  WriteHotKeys(Context().Settings());
  EXPECT_EQ(IniGetString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h59", ""), "CTRL+Q");
  EXPECT_EQ(IniGetString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h75", ""), "CTRL+SHIFT+S");
  // The default "missing" tells an empty value from an absent key: h82 is written although it has
  // no keys.
  EXPECT_EQ(IniGetString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h82", "missing"), "");
  EXPECT_EQ(plat::IniKeyNames(UserFile(Context().Settings(), "HotKey.ini"), "HotKey").size(), 82u);
  HotkeyDef before[128];
  std::memcpy(before, t, sizeof before);
  ReadHotKeys(Context().Settings());
  // The comparison covers every byte of the 128 entries, so a read of the file just written must
  // restore names and unused slots too, not only the keys.
  EXPECT_EQ(std::memcmp(before, t, sizeof before), 0);
}

// Matches keys against the default table with a simulated keyboard: the flags stand for the
// modifier keys and NumLock, and a test changes them between calls.
class MatchKeys : public UtilData {
 protected:
  void SetUp() override {
    UtilData::SetUp();
    ReadHotKeys(Context().Settings());
    // The callback holds a pointer to this fixture, so TearDown has to remove it; left in place,
    // it would be called on a destroyed object by a later test.
    plat::SetKeyStateOverride([this](int vk) {
      if (vk == plat::VK_NUMLOCK) return numLock;
      if (vk == plat::VK_CONTROL) return ctrl;
      if (vk == plat::VK_SHIFT) return shift;
      if (vk == plat::VK_MENU) return alt;
      return false;
    });
  }
  void TearDown() override {
    plat::SetKeyStateOverride(nullptr);
    UtilData::TearDown();
  }
  bool numLock = true, ctrl = false, shift = false, alt = false;
};

TEST_F(MatchKeys, ModifiersMustMatchExactly) {
  // The result is the command number, or 0 when nothing matches: a bare P is no hot key, though
  // Ctrl+P is.
  EXPECT_EQ(MatchHotKey(Context().Settings(), 'P'), 0);
  ctrl = true;
  EXPECT_EQ(MatchHotKey(Context().Settings(), 'P'), 59);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_F4), 60);
  // The flags carry over, so Ctrl and Shift are both down here. Ctrl+P no longer matches with the
  // extra Shift, and S gives 75 with both keys but 61 with Ctrl alone.
  shift = true;
  EXPECT_EQ(MatchHotKey(Context().Settings(), 'P'), 0);
  EXPECT_EQ(MatchHotKey(Context().Settings(), 'S'), 75);
  shift = false;
  EXPECT_EQ(MatchHotKey(Context().Settings(), 'S'), 61);
  alt = true;
  EXPECT_EQ(MatchHotKey(Context().Settings(), 'P'), 0);
  // Alt alone is down now: F4 gives 76 where Ctrl+F4 gave 60, and F12 gives 69 where the bare key
  // gives 48.
  ctrl = false;
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_F4), 76);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_F12), 69);
  alt = false;
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_F12), 48);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_F1), 28);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_F8), 42);
  shift = true;
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_F8), 74);
}

TEST_F(MatchKeys, TypedCodesWithEnterBelongToTheKeyboardWizard) {
  // The entry for "0" carries the HK_ENTER flag, so neither the digit nor the Enter key may
  // trigger it here.
  EXPECT_EQ(MatchHotKey(Context().Settings(), '0'), 0);   // "0+ENTER"
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_RETURN), 0);
  EXPECT_EQ(MatchHotKey(Context().Settings(), 189), 58);   // '-' on the main keyboard
  EXPECT_EQ(MatchHotKey(Context().Settings(), 109), 58);   // and on the keypad
  // 111 and 106 are the divide and multiply keys of the keypad.
  EXPECT_EQ(MatchHotKey(Context().Settings(), 111), 77);
  EXPECT_EQ(MatchHotKey(Context().Settings(), 106), 79);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_HOME), 78);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_END), 80);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_PAUSE), 0);
}

TEST_F(MatchKeys, KeypadFollowsNumLock) {
  // UP and 7 are bound so that the keypad's 8 and 7 can be told apart as digit and as movement
  // key.
  IniWriteString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h81", "UP");
  IniWriteString(UserFile(Context().Settings(), "HotKey.ini"), "HotKey", "h62", "7");
  ReadHotKeys(Context().Settings());
  // With NumLock on this key is the digit 8, which has no command; with it off the same key acts
  // as UP and gives 81.
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_NUMPAD8), 0);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_NUMPAD7), 62);
  numLock = false;
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_NUMPAD8), 81);
  // The binding to the digit 7 no longer applies with NumLock off, so the key falls to the command
  // for HOME.
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_NUMPAD7), 78);   // HOME
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_NUMPAD1), 80);   // END
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_NUMPAD5), 0);
  EXPECT_EQ(MatchHotKey(Context().Settings(), plat::VK_UP), 81);
}

}  // namespace
}  // namespace zenterm
