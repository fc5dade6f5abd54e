// The field-order list, restore-defaults' files and the show-mode boxes; the sound rules with a
// fake clock and a recording device; quick-code expansion, the set choice and the code box list.
#include "onlinetrade/main/settings_pages.h"

#include <gtest/gtest.h>

#include "onlinetrade/main/client_settings.h"
#include "onlinetrade/main/quick_codes.h"
#include "onlinetrade/main/sounds.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace deltrex {
namespace {

// Sets the flags at the given places over the default names. The indices are not checked against
// the vector of five, so they must be 0 to 4.
OrderRows Rows(std::vector<int> selected) {
  OrderRows r{DefaultEntrustOrder(), std::vector<bool>(5, false), -1};
  for (int i : selected) r.Selected[i] = true;
  return r;
}

TEST(FieldOrder, SelectedRowsMoveOnePlaceAndEndsStay) {
  struct Case {
    bool up;
    std::vector<int> selected;
    std::vector<std::string> want;
    // Selection travels with the name it marks. In the third case 开平仓 and 价格 at 2 and 3 go up past
    // 买卖 and come out selected at 1 and 2. With {1, 4} the rows are not neighbours, so each
    // changes places with the one above it.
    std::vector<int> selectedAfter;
  } cases[] = {
      {true, {0}, {"合约", "买卖", "开平仓", "价格", "手数"}, {0}},
      {false, {4}, {"合约", "买卖", "开平仓", "价格", "手数"}, {4}},
      {true, {2, 3}, {"合约", "开平仓", "价格", "买卖", "手数"}, {1, 2}},
      {false, {1, 2}, {"合约", "价格", "买卖", "开平仓", "手数"}, {2, 3}},
      {true, {0, 1}, {"合约", "买卖", "开平仓", "价格", "手数"}, {0, 1}},
      {true, {1, 4}, {"买卖", "合约", "开平仓", "手数", "价格"}, {0, 3}},
  };
  for (const Case& c : cases) {
    OrderRows r = Rows(c.selected);
    // The result says that some row was selected, not that one moved. With {0, 1} going up it is
    // true, yet row 1 must not swap with the stuck row 0, or the block would turn over at the
    // edge.
    EXPECT_TRUE(c.up ? MoveOrderRowsUp(r) : MoveOrderRowsDown(r));
    EXPECT_EQ(r.Names, c.want);
    std::vector<int> after;
    for (int i = 0; i < 5; ++i)
      if (r.Selected[i]) after.push_back(i);
    EXPECT_EQ(after, c.selectedAfter);
  }
  OrderRows none = Rows({});
  EXPECT_FALSE(MoveOrderRowsUp(none));
  EXPECT_FALSE(MoveOrderRowsDown(none));
}

TEST(FieldOrder, TheDefaultOrderIsSavedAsFiveNamesEachClosedByABar) {
  plat::testing::TempDir dir;
  std::string ini = dir / "HalvixNormal.ini";
  ASSERT_TRUE(SaveEntrustOrder(ini, DefaultEntrustOrder(), false));
  plat::IniFile f(ini);
  EXPECT_EQ(f.GetString("EntrustOrder", "Order", "?"), "合约|买卖|开平仓|价格|手数|");
  EXPECT_EQ(f.GetString("FormSize", "CombinePrice", "?"), "0");
  // The bar after the last name must not yield a sixth, empty name, or the lists would differ.
  EXPECT_EQ(EntrustOrderFromText(f.GetString("EntrustOrder", "Order", "")), DefaultEntrustOrder());
}

TEST(RestoreDefaults, OnlyTheFieldOrderAndTheLayoutsGo) {
  plat::testing::TempDir dir;
  std::string ini = dir / "HalvixNormal.ini", store = dir / "layouts.ini";
  {
    plat::IniFile f(ini);
    f.SetString("EntrustOrder", "Order", "价格|合约|手数|买卖|开平仓|");
    f.SetString("Sound", "委托成功", "/x/a.WAV");
    f.SetString("QuickCode", "1", "cu0509");
    f.SetString("configs", "bshowTray", "1");
    ASSERT_TRUE(f.Save());
    plat::IniFile s(store);
    s.SetString("_frmMain_dxTreeListHold", "Width", "3");
    s.SetString("_frmOther_list", "Width", "4");
    ASSERT_TRUE(s.Save());
  }
  ASSERT_EQ(RestoreDefaultFiles(ini, store), "");
  plat::IniFile f(ini);
  // The key stays with an empty value: a removed key would give the "?" default.
  EXPECT_EQ(f.GetString("EntrustOrder", "Order", "?"), "");
  EXPECT_EQ(f.GetString("Sound", "委托成功", ""), "/x/a.WAV");
  EXPECT_EQ(f.GetString("QuickCode", "1", ""), "cu0509");
  EXPECT_EQ(f.GetString("configs", "bshowTray", ""), "1");
  EXPECT_TRUE(plat::IniFile(store).SectionNames().empty());
}

TEST(ShowMode, WithoutQuoteRightsOnlyTheReturnsBoxIsOffered) {
  ShowModeBoxes b = ShowModeFor(true, false, false);
  EXPECT_FALSE(b.ShowPriceEnabled);
  EXPECT_FALSE(b.ShowReal);
  EXPECT_TRUE(ShowModeFor(true, true, true).ShowPriceEnabled);
}

// --- sounds ---

struct RecordingDevice : SoundDevice {
  std::vector<std::string> played;
  bool fail = false;
  // The attempt is recorded even when it fails, which lets a test see the failed file followed by
  // the default sound.
  bool PlayWave(const std::string& p) override {
    played.push_back("wave " + p);
    return !fail;
  }
  void StopWave() override { played.push_back("stop wave"); }
  bool PlayMedia(const std::string& p) override {
    played.push_back("media " + p);
    return !fail;
  }
  std::string StopMedia() override {
    played.push_back("stop media");
    return fail ? "not open" : "";
  }
  void PlayDefault() override { played.push_back("default"); }
};

class Sounds : public ::testing::Test {
 protected:
  Sounds() {
    for (int i = 0; i < kSoundEventCount; ++i) settings.Files[i] = "/s/" + std::to_string(i) + ".WAV";
  }
  double now = 5000;
  RecordingDevice device;
  // Reads now through the lambda at each call, so a test moves the clock by changing now. device
  // is declared first and therefore outlives it.
  SoundEvents events{device, [this] { return now; }};
  SoundSettingsState settings;
};

// One clock serves all events: event 4 sounds at 5000, the try at 5000.6 is silent, event 0 sounds
// at 5001.1. Had the silent try moved the clock, only 0.5 s would have passed and event 0 would be
// silent too.
TEST_F(Sounds, WithinTheGapFurtherEventsAreSilentAndDoNotMoveTheClock) {
  EXPECT_TRUE(events.PlayEvent(4, settings));
  now += 0.6;
  EXPECT_FALSE(events.PlayEvent(4, settings));
  EXPECT_EQ(*events.LastSoundTime, 5000);
  now += 0.5;
  EXPECT_TRUE(events.PlayEvent(0, settings));
  EXPECT_EQ(device.played, (std::vector<std::string>{"wave /s/4.WAV", "wave /s/0.WAV"}));
}

// A text that is no number falls back to one second: "abc" is silent after 0.9 and sounds at 1.0,
// so reaching the gap is enough. An empty text does not count as 0, and the blanks around 3 do not
// spoil the number, since 2.5 s is still too early.
TEST_F(Sounds, GapTextDecidesTheGap) {
  struct Case {
    const char* text;
    double after;
    bool sounds;
  } cases[] = {{"0", 0.0, true}, {"abc", 0.9, false}, {"abc", 1.0, true}, {" 3 ", 2.5, false},
               {"3", 3.0, true}, {"", 0.5, false}};
  for (const Case& c : cases) {
    // A new object per case has no last sound yet, so its first PlayEvent sounds whatever the case
    // before left in now.
    SoundEvents e{device, [this] { return now; }};
    settings.GapText = c.text;
    ASSERT_TRUE(e.PlayEvent(1, settings));
    now += c.after;
    EXPECT_EQ(e.PlayEvent(1, settings), c.sounds) << c.text << " after " << c.after;
  }
}

TEST_F(Sounds, SwitchSourceAndExtensionRouteTheSound) {
  settings.Switch = 1;
  EXPECT_FALSE(events.PlayEvent(0, settings));
  EXPECT_FALSE(events.LastSoundTime);
  // The play button ignores the switch.
  EXPECT_EQ(events.PlayFile("/s/0.WAV"), "");
  settings.Switch = 0;
  settings.Source = 1;
  // now stands still for the rest of the test; without a zero gap the second event would be
  // silenced.
  settings.GapText = "0";
  EXPECT_TRUE(events.PlayEvent(3, settings));
  settings.Source = 0;
  // The extension test is case-sensitive: ".WAV" goes to PlayWave, ".wav" to PlayMedia like an
  // mp3.
  settings.Files[2] = "/s/lower.wav";
  EXPECT_TRUE(events.PlayEvent(2, settings));
  settings.Files[2] = "/s/tune.mp3";
  EXPECT_TRUE(events.PlayEvent(2, settings));
  EXPECT_FALSE(events.PlayEvent(9, settings));
  EXPECT_EQ(device.played, (std::vector<std::string>{"wave /s/0.WAV", "default", "media /s/lower.wav",
                                                     "media /s/tune.mp3"}));
}

TEST_F(Sounds, AFileThatCannotPlayFallsBackToTheDefaultOrReportsOnTheButton) {
  device.fail = true;
  // True although the file failed, because the default sound was played in its place.
  EXPECT_TRUE(events.PlayEvent(5, settings));
  EXPECT_EQ(device.played, (std::vector<std::string>{"wave /s/5.WAV", "default"}));
  EXPECT_EQ(events.PlayFile("/s/x.mp3").rfind("播放媒体文件出错：", 0), 0u);
  device.played.clear();
  // StopWave returns nothing, so fail cannot reach this result.
  EXPECT_EQ(events.StopFile("/s/a.WAV"), "");
  EXPECT_EQ(events.StopFile("/s/a.wav"), "停止播放媒体文件出错：not open");
  EXPECT_EQ(device.played, (std::vector<std::string>{"stop wave", "stop media"}));
}

TEST(SoundSettings, SaveWritesTheSectionInOrder) {
  plat::testing::TempDir dir;
  std::string ini = dir / "HalvixNormal.ini";
  SoundSettingsState s;
  s.Source = 1;
  s.Switch = 1;
  s.Files[6] = "/s/错误.WAV";
  ASSERT_TRUE(SaveSoundSettings(ini, s));
  ClientSettings loaded = LoadClientSettings(ini, {dir.path(), ""});
  EXPECT_EQ(loaded.SoundSource, 1);
  EXPECT_EQ(loaded.SoundSwitch, 1);
  EXPECT_EQ(loaded.SoundFiles[6], "/s/错误.WAV");
  EXPECT_EQ(loaded.SoundFiles[0], "");
}

// --- quick codes ---

TEST(QuickCodes, ADigitExpandsByTheSetInForce) {
  QuickCodeTexts contracts, products;
  contracts[1] = "cu0509";
  products[3] = "ru";
  // codes keeps the initial choice, which is the contract set; the menu click puts types on the
  // product set.
  QuickCodeChoice codes, types;
  types.MenuTypeClick();
  struct Case {
    const char* typed;
    const QuickCodeChoice* choice;
    bool expanded;
    const char* text;
    bool selectAll;
    // A contract comes back wholly selected with the caret at 0, a product unselected with the
    // caret behind it, 2 for "ru".
    int caret;
  } cases[] = {
      {"1", &codes, true, "cu0509", true, 0}, {"3", &types, true, "ru", false, 2},
      {"3", &codes, false, "", false, 0},     {" 1", &codes, false, "", false, 0},
      {"1 ", &codes, false, "", false, 0},    {"11", &codes, false, "", false, 0},
      {"a", &codes, false, "", false, 0},     {"1", &types, false, "", false, 0},
  };
  // Only a text of exactly one digit is taken, so " 1", "1 " and "11" do not expand. Nor does a
  // digit whose slot is empty in the set in force, like "3" with contracts.
  for (const Case& c : cases) {
    QuickCodeExpansion e = ExpandQuickCode(c.typed, *c.choice, contracts, products);
    EXPECT_EQ(e.Expanded, c.expanded) << c.typed;
    EXPECT_EQ(e.Text, c.text) << c.typed;
    EXPECT_EQ(e.SelectAll, c.selectAll) << c.typed;
    EXPECT_EQ(e.Caret, c.caret) << c.typed;
  }
  QuickCodeChoice neither{false, false, false, false};
  EXPECT_FALSE(ExpandQuickCode("1", neither, contracts, products).Expanded);
}

TEST(QuickCodes, MenuItemsAndBoxesStayInStep) {
  QuickCodeChoice c;
  c.MenuTypeClick();
  // The flags pair up: first and third stand for contracts, second and fourth for products, and a
  // click must change both pairs together.
  EXPECT_EQ(c, (QuickCodeChoice{false, true, false, true}));
  c.MenuTypeClick();   // the checked item again checks the other
  EXPECT_EQ(c, (QuickCodeChoice{true, false, true, false}));
  c.MenuCodeClick();
  EXPECT_EQ(c, (QuickCodeChoice{false, true, false, true}));
  EXPECT_TRUE(c.BoxCodeClick(true));
  EXPECT_EQ(c, (QuickCodeChoice{true, false, true, false}));
  EXPECT_TRUE(c.BoxTypeClick(true));
  EXPECT_EQ(c, (QuickCodeChoice{false, true, false, true}));
}

TEST(QuickCodes, TheCodeBoxListsTheSavedValuesOfTheSetInForce) {
  plat::testing::TempDir dir;
  std::string ini = dir / "HalvixNormal.ini";
  QuickCodeTexts contracts, products;
  products[2] = "ru";
  products[0] = " cu ";
  ASSERT_TRUE(SaveQuickCodes(ini, false, products));

  // Items follow the digits, not the order of assignment: slot 0 comes first though slot 2 was
  // filled before it. Unused slots leave no line, and the blanks saved around "cu" are gone.
  QuickCodeHints h = BuildQuickCodeHints(ini, false, products);
  EXPECT_EQ(h.Items, (std::vector<std::string>{"cu", "ru"}));
  EXPECT_EQ(h.Hint, "快捷品种：\r\ncu -> 0\r\nru -> 2\r\n");
  // Contracts in force, none defined: nothing offered.
  h = BuildQuickCodeHints(ini, true, contracts);
  EXPECT_TRUE(h.Items.empty());
  EXPECT_EQ(h.Hint, "");
  // An edit filled but not saved gives the title only; the list keeps the file's values.
  contracts[4] = "al";
  h = BuildQuickCodeHints(ini, true, contracts);
  EXPECT_EQ(h.Hint, "快捷合约：\r\n");
  EXPECT_TRUE(h.Items.empty());
}

}  // namespace
}  // namespace deltrex
