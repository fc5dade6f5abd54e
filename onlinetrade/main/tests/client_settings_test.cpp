// A client's HalvixNormal.ini and the program's Deltrex.ini as fixtures in a temporary program
// folder: defaults, stored values, corrections written back, the close-time save; the window's
// sizing rules; the client folder's housekeeping; the quote code file rows.
#include "onlinetrade/main/client_settings.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Checks how settings travel between ini files and memory, and the rules applied on the way. The
// ClientIni tests write a file, load it, and then often read the file again, because loading may
// correct stored values as well as return them. The remaining tests call free functions for
// program settings, caption, window sizes, the client folder and quote rows, with inputs written
// out beside their results. Ini files are stored as GBK while the loaded texts are compared as
// UTF-8, so fixtures with Chinese text go through G().
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// The members are initialised in order, and dir must come first because the other two are built
// from its path. That path ends in a slash, which lets names be appended directly. The file itself
// is not created, so each test writes the content it needs.
class ClientIni : public ::testing::Test {
 protected:
  plat::testing::TempDir dir;
  std::string ini = dir / "10001/HalvixNormal.ini";
  ClientSettingsContext ctx{dir.path(), "2006"};
};

// No file is written first, so every value here is a default. List options have a default for each
// name: one of the two below is on, the other off.
TEST_F(ClientIni, MissingFileGivesTheDefaults) {
  ClientSettings s = LoadClientSettings(ini, ctx);
  EXPECT_TRUE(s.ShowTotal);
  EXPECT_TRUE(s.CombinePrice);
  EXPECT_EQ(s.Heigth, 610);
  EXPECT_EQ(s.Width, 700);
  EXPECT_EQ(s.EntrustHeight, 280);
  EXPECT_EQ(s.pnlEnTrustBottomHeight, 50);
  EXPECT_TRUE(s.ListOption("代理委托隐藏已撤"));
  EXPECT_FALSE(s.ListOption("预委托重复发送"));
  EXPECT_EQ(s.LockTime, 600);
  EXPECT_EQ(s.AlphaBlendValue, 50);
  EXPECT_TRUE(s.showDefaultBS);
  EXPECT_TRUE(s.QuickCode);
  EXPECT_EQ(s.PlaySoundTime, "1");
  // The path is made from the folder in ctx, so it follows the program folder.
  EXPECT_EQ(s.SoundFiles[4], dir.path() + "sound/成交回报.WAV");
  EXPECT_EQ(s.EntrustOrder, DefaultEntrustOrder());
  // Reading creates nothing.
  EXPECT_FALSE(plat::FileExists(ini));
}

TEST_F(ClientIni, NamesIgnoreCaseAndBooleansAreNumbers) {
  dir.Write("10001/HalvixNormal.ini",
            G("[CONFIGS]\r\nbCheckDoubleClickPickPrice=1\r\nshowdefaultbs=0\r\nbEntrustHint=2\r\n"
              "[quick]\r\nShowHedge=0\r\n[formsize]\r\n是否显示回报=0\r\nHeigth=700\r\n"));
  ClientSettings s = LoadClientSettings(ini, ctx);
  EXPECT_TRUE(s.bCheckDoubleClickPickPrice);
  EXPECT_FALSE(s.showDefaultBS);
  EXPECT_TRUE(s.bEntrustHint);
  EXPECT_FALSE(s.ShowHedge);
  EXPECT_FALSE(s.ShowReturnsPanel);
  EXPECT_EQ(s.Heigth, 700);
}

// The limit is applied in memory and in the file: 70000 becomes 59940 in both, so the next load
// finds a valid value.
TEST_F(ClientIni, OverlongLockTimeIsCorrectedInTheFile) {
  dir.Write("10001/HalvixNormal.ini", "[Configs]\r\nLockScreenFlag=1\r\nLockTime=70000\r\n");
  ClientSettings s = LoadClientSettings(ini, ctx);
  EXPECT_EQ(s.LockTime, 59940);
  EXPECT_TRUE(s.LockScreenFlag);
  EXPECT_EQ(plat::IniGetInt(ini, "Configs", "LockTime", 0), 59940);
}

// Two back-end versions read the same file with opposite results: the newer keeps the query mode
// and refuses combined holdings, the older does the reverse. The second load still finds
// bshowCombinehold=1, so the first must not have written its refusal back.
TEST_F(ClientIni, JournalModeAndCombinedHoldingsDependOnTheBackEnd) {
  dir.Write("10001/HalvixNormal.ini", "[configs]\r\nsQueryMode=1\r\nbshowCombinehold=1\r\n");
  ClientSettings newer = LoadClientSettings(ini, ctx);
  EXPECT_EQ(newer.sQueryMode, "1");
  EXPECT_FALSE(newer.bshowCombinehold);
  ClientSettings older = LoadClientSettings(ini, {dir.path(), "20050101"});
  EXPECT_EQ(older.sQueryMode, "0");
  EXPECT_TRUE(older.bshowCombinehold);
}

// Either switch is enough: the button shows when the machine or the client has 1, and is hidden
// only when both have 0. In the first case the client's stored 0 is rewritten to 1, so the
// machine's choice stays in the client's file.
TEST_F(ClientIni, MachineWideGeneralOrderSwitchDecidesForEveryClient) {
  struct Case {
    const char* machine;
    const char* client;
    bool shown;
    const char* storedAfter;
  };
  const Case cases[] = {{"1", "0", true, "1"}, {"0", "1", true, "1"}, {"0", "0", false, "0"}, {nullptr, "1", true, "1"}};
  for (const Case& c : cases) {
    // Removes the file of the previous case, so that the nullptr case really runs without a
    // machine-wide setting.
    plat::RemoveFile(dir / "Deltrex.ini");
    if (c.machine) dir.Write("Deltrex.ini", std::string("[Param]\r\nbShowNewCombineBtn=") + c.machine + "\r\n");
    dir.Write("10001/HalvixNormal.ini", std::string("[configs]\r\nbShowNewCombineBtn=") + c.client + "\r\n");
    ClientSettings s = LoadClientSettings(ini, ctx);
    EXPECT_EQ(s.bShowNewCombineBtn, c.shown) << c.client;
    EXPECT_EQ(plat::IniGetString(ini, "configs", "bShowNewCombineBtn", ""), c.storedAfter);
  }
}

// An order is taken as a whole or not at all. It needs all five names, spelt exactly and each
// once, so a missing, shortened or repeated name gives the default. The last case is a full
// reversal and is kept.
TEST(EntrustOrder, IncompleteOrMisspeltOrdersFallBackToTheDefault) {
  const std::vector<std::string> def = DefaultEntrustOrder();
  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"", def},
      {"合约|买卖|开平仓|价格|", def},
      {"合约|买卖|开平|价格|手数|", def},
      {"合约|合约|开平仓|价格|手数|", def},
      {"手数|价格|开平仓|买卖|合约|", {"手数", "价格", "开平仓", "买卖", "合约"}},
  };
  for (const Case& c : cases) EXPECT_EQ(EntrustOrderFromText(c.text), c.want) << c.text;
}

// Only the keys that the save knows are written, so LockTime keeps its 900. The last argument
// tells whether the drop options may be written: with false the file keeps its 1 although the
// setting is off, with true it becomes 0.
TEST_F(ClientIni, CloseSaveWritesItsKeysAndLeavesDisabledDropOptions) {
  dir.Write("10001/HalvixNormal.ini", "[Quick]\r\nShowDropOpen=1\r\n[Configs]\r\nLockTime=900\r\n");
  ClientSettings s = LoadClientSettings(ini, ctx);
  s.Heigth = 640;
  s.Left = 12;
  s.pnlEnTrustBottomHeight = 70;
  s.ShowDropOpen = false;
  s.SetListOption("预委托显示作废", true);
  ASSERT_TRUE(SaveClientSettings(ini, s, false));
  EXPECT_EQ(plat::IniGetInt(ini, "FormSize", "Heigth", 0), 640);
  // The fallback of -1 cannot be mistaken for a stored position.
  EXPECT_EQ(plat::IniGetInt(ini, "FormSize", "Left", -1), 12);
  EXPECT_EQ(plat::IniGetString(ini, "FormSize", "pnlEntrustBottomHeight", ""), "70");
  EXPECT_EQ(plat::IniGetString(ini, "FormSize", "预委托显示作废", ""), "1");
  EXPECT_EQ(plat::IniGetString(ini, "Quick", "ShowDropOpen", ""), "1");   // its box was disabled
  EXPECT_EQ(plat::IniGetInt(ini, "Configs", "LockTime", 0), 900);          // untouched keys stay
  ASSERT_TRUE(SaveClientSettings(ini, s, true));
  EXPECT_EQ(plat::IniGetString(ini, "Quick", "ShowDropOpen", ""), "0");
  // Loading again shows that the save and the load agree on this key.
  EXPECT_EQ(LoadClientSettings(ini, ctx).pnlEnTrustBottomHeight, 70);
}

TEST(ProgramIni, LinksHintsAndOptions) {
  plat::testing::TempDir dir;
  // Without a file the built-in hint is used, with its carets already turned into line breaks.
  EXPECT_EQ(LoadProgramSettings(dir.path()).TransferHint, CaretsToLines(kDefaultTransferHint));
  // Link 0 has only a caption and link 1 only an address. The number of entries comes from
  // iLinkNum, so both must be present, counted from 0.
  dir.Write("Deltrex.ini", G("[Param]\r\nCompany=Acme期货\r\n密码修改提示信息=a^b\r\n查流水允许查询全部=0\r\n"
                             "[characterlink]\r\niLinkNum=2\r\nlinkcaption0=One\r\nlinkaddress1=https://x.test/\r\n"));
  ProgramSettings p = LoadProgramSettings(dir.path());
  EXPECT_EQ(p.Company, "Acme期货");
  EXPECT_EQ(p.PasswordHint, "a\r\nb");
  EXPECT_FALSE(p.JournalAllowAll);
  ASSERT_EQ(p.Links.size(), 2u);
  EXPECT_EQ(p.Links[0].Caption, "One");
  EXPECT_EQ(p.Links[1].Address, "https://x.test/");
  // The withdrawal hint is written once, as shown; an existing one stays.
  ASSERT_TRUE(SaveProgramSettings(dir.path(), p, "x\r\ny", true));
  EXPECT_EQ(plat::IniGetString(dir / "Deltrex.ini", "Param", "预约取款提示信息", ""), "x^y");
  ASSERT_TRUE(SaveProgramSettings(dir.path(), p, "other", false));
  EXPECT_EQ(plat::IniGetString(dir / "Deltrex.ini", "Param", "预约取款提示信息", ""), "x^y");
  // The file had no such key, so the save adds it as off.
  EXPECT_EQ(plat::IniGetString(dir / "Deltrex.ini", "Param", "bShowNewCombineBtn", ""), "0");
}

TEST(WindowCaption, CompanyVersionAndClient) {
  EXPECT_EQ(MainWindowCaption("Acme期货", "6.1.3.42", 10001), "Acme期货(V6.1.3.42)--『10001』");
  // An empty company name falls back to a built-in title.
  EXPECT_EQ(MainWindowCaption("", "1.0", 7), "Quorix网上交易系统(V1.0)--『7』");
}

// Default settings hold no position, so the window is centred: (1280 - 700) / 2 = 290 and (1024 -
// 610) / 2 = 207.
TEST(WindowGeometryRules, DefaultsCentreAndEdgesFitTheScreen) {
  ClientSettings s;
  WindowGeometry g = ComputeWindowGeometry(s, true, false, {1280, 1024});
  EXPECT_EQ(g.Width, 700);
  EXPECT_EQ(g.Height, 610);
  EXPECT_EQ(g.Left, 290);
  EXPECT_EQ(g.Top, 207);
  EXPECT_EQ(g.TradePanelHeight, 280);
  EXPECT_EQ(g.FundPanelHeight, 125);
  EXPECT_EQ(ComputeWindowGeometry(s, true, true, {1280, 1024}).FundPanelHeight, 135);

  struct Case {
    int top, left, width, height;
    int wantTop, wantLeft, wantWidth, wantHeight;
  };
  // Each case sets all four values, as s is reused. For the bottom edge, 700 + 610 passes 1024, so
  // the top moves up to 384. For the right edge, 900 + 700 passes 1280, so the left becomes 578.
  // In the last case the left is worked out from the full 1400, giving -122, and only then is the
  // width cut to 1230.
  const Case cases[] = {
      {10, 20, 500, 300, 10, 20, 700, 580},         // below the minimums
      {700, 20, 700, 610, 1024 - 610 - 30, 20, 700, 610},   // bottom edge off the screen
      {10, 900, 700, 610, 10, 1280 - 700 - 2, 700, 610},    // right edge off the screen
      {10, 0, 1400, 610, 10, 1280 - 1400 - 2, 1230, 610},   // wider than the screen
  };
  for (const Case& c : cases) {
    s.Top = c.top, s.Left = c.left, s.Width = c.width, s.Heigth = c.height;
    WindowGeometry w = ComputeWindowGeometry(s, true, false, {1280, 1024});
    EXPECT_EQ(w.Top, c.wantTop) << c.top << "," << c.left;
    EXPECT_EQ(w.Left, c.wantLeft) << c.top << "," << c.left;
    EXPECT_EQ(w.Width, c.wantWidth) << c.top << "," << c.left;
    EXPECT_EQ(w.Height, c.wantHeight) << c.top << "," << c.left;
  }
}

TEST(WindowGeometryRules, SizingLimits) {
  struct Case {
    int height;
    bool quotes, returns;
    int want;
  };
  // With quotes the window is at least 480 high, and with returns alone at least 310. With neither
  // the height is always 110, whether 400 or 90 was asked for.
  const Case window[] = {{300, true, true, 480},  {600, true, true, 600},   {200, false, true, 310},
                         {400, false, true, 400}, {400, false, false, 110}, {90, false, false, 110}};
  for (const Case& c : window) EXPECT_EQ(LimitWindowHeight(c.height, c.quotes, c.returns), c.want) << c.height;
  // With true, 280 is the minimum and larger heights stay; with false the panel is held at 280.
  EXPECT_EQ(LimitTradePanelHeight(200, true), 280);
  EXPECT_EQ(LimitTradePanelHeight(400, true), 400);
  EXPECT_EQ(LimitTradePanelHeight(400, false), 280);
}

TEST(ClientFolder, CreatedWithItsLogOrTheFailingPathIsTheError) {
  plat::testing::TempDir dir;
  EXPECT_EQ(PrepareClientFolder(dir.path(), 10001), dir / "10001/");
  EXPECT_TRUE(plat::DirExists(dir / "10001/Log"));
  // A file where the folder should be.
  dir.Write("10002", "x");
  try {
    // A plain file has the name the folder needs, so creation must fail. The exception text is the
    // bare path, without the slash that a successful call returns.
    PrepareClientFolder(dir.path(), 10002);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), dir / "10002");
  }
}

TEST(ClientFolder, PreEnteredOrdersLiveOneDay) {
  plat::testing::TempDir dir;
  std::string file = dir / "VQClientPreEntrust.ini";
  plat::DateTime now = plat::LocalNow();
  // The day as one number, year first: 18 December 2026 gives 20261218. It is taken from local
  // time to match the file's own day.
  int today = now.year * 10000 + now.month * 100 + now.day;
  dir.Write("VQClientPreEntrust.ini", "[1]\r\nCode=a\r\n");
  EXPECT_FALSE(ClearStalePreEntrust(dir.path(), today));
  // 13 is the full size of the text written above, so a file from today is left untouched.
  EXPECT_EQ(plat::FileSizeOf(file).value_or(0), 13u);
  // 86400 seconds back puts the last change on the day before.
  ASSERT_TRUE(plat::SetFileModifiedTime(file, plat::UnixNow() - 86400));
  EXPECT_TRUE(ClearStalePreEntrust(dir.path(), today));
  // The file is emptied, not deleted. The fallback of 99 makes a missing file fail here.
  EXPECT_EQ(plat::FileSizeOf(file).value_or(99), 0u);
  // A folder that does not exist counts as nothing to clear and raises no error.
  EXPECT_FALSE(ClearStalePreEntrust(dir.path() + "none/", today));
}

TEST(ClientFolder, CloseRemovesTempAndTheClientsPrintFilesOnly) {
  plat::testing::TempDir dir;
  dir.Write("temp/a/b.txt", "x");
  dir.Write("temp/c.txt", "x");
  dir.Write("keep.PRN", "x");
  dir.Write("10001/a.PRN", "x");
  dir.Write("10001/b.prn", "x");
  dir.Write("10001/c.txt", "x");
  RemoveTempFolder(dir.path());
  RemoveTempFolder(dir.path());   // a missing folder is no error
  EXPECT_FALSE(plat::DirExists(dir / "temp"));
  // Both spellings of the extension count. Only the given folder is searched, so the print file
  // one level up survives.
  EXPECT_EQ(DeletePrintFiles(dir / "10001/"), 2);
  EXPECT_TRUE(plat::FileExists(dir / "10001/c.txt"));
  EXPECT_TRUE(plat::FileExists(dir / "keep.PRN"));
}

TEST(QuoteCodeFiles, RowsOfSelectedCodesAndCombinations) {
  EXPECT_EQ(SelectedQuoteRow("cu0812"), "cu0812|-|-|-|-|-|-|-|-|-|-|-|-|");
  // Both parts of a line are trimmed and its closing bar is optional. The leading SP is left out
  // of the leg codes but stays in the combination's name. The 上海 line has an & and still gets two
  // empty legs, just like the last line, which has no & at all.
  const std::pair<std::string, std::string> cases[] = {
      {"SR809&SR901|" + G("郑州") + "|", "SR809|SR901|-|-|-|-|-|-|-|-|-|-|-|SR809&SR901|" + G("郑州") + "|"},
      {" SP a0809&a0901 | " + G("大连"), "a0809|a0901|-|-|-|-|-|-|-|-|-|-|-|SP a0809&a0901|" + G("大连") + "|"},
      {"cu0809&cu0810|" + G("上海"), "||-|-|-|-|-|-|-|-|-|-|-|cu0809&cu0810|" + G("上海") + "|"},
      {"SR809|" + G("郑州"), "||-|-|-|-|-|-|-|-|-|-|-|SR809|" + G("郑州") + "|"},
  };
  for (const auto& [line, row] : cases) EXPECT_EQ(CombinationQuoteRow(line), row) << line;
}

}  // namespace
}  // namespace deltrex
