// Config.ini as the data module reads it: defaults of a missing file, keys that default to other
// keys, and the two forms of the quick-order keys.
#include "orderclient/engine/config.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/testing/test_support.h"

namespace corvord {
namespace {

using plat::testing::TempDir;

// Reads the settings through ReadConfig and the two quick-key readers, from a fresh temporary
// folder per test, and compares the filled structures with the expected defaults or with keys
// written just before. The readers overwrite what a structure held, as the changed title shows, so
// one structure can be read into repeatedly. The quick keys are zero-based: the names ending in 1
// and 2 fill index 0 and 1.
TEST(Config, MissingFileGivesTheDefaults) {
  TempDir dir;
  TConfig c;
  c.Title = "changed";
  TSystemSettings st;
  ReadConfig(dir / "Config.ini", c, st);
  EXPECT_EQ(c.DataFolder, "Data\\");
  EXPECT_EQ(c.Title, "Corvane下单");
  EXPECT_EQ(c.TradeSleep, 50);
  EXPECT_EQ(c.MinReConnectSleep, 3);
  EXPECT_EQ(c.CancelOpenKey, "-");
  EXPECT_EQ(c.CancelCloseKey, "-");
  EXPECT_TRUE(c.FOpen.On);
  EXPECT_EQ(c.SBigDel.Value, 48);
  EXPECT_EQ(c.CancelOfSysNo, 16451);
  EXPECT_EQ(c.SwitchDownForm, 32800);
  EXPECT_DOUBLE_EQ(c.VolMulDot, 1.0);
  EXPECT_EQ(st.MaxRefCount, 5000);
  EXPECT_EQ(c.QuickKeys.Counter[0].BuyKey, "1");
  EXPECT_EQ(c.QuickKeys.Queue[1].SellKey, "4");
}

TEST(Config, KeysThatDefaultToOtherKeys) {
  TempDir dir;
  const std::string ini = dir / "Config.ini";
  // Only the general keys are written here; the closing values that have no key of their own take
  // these.
  plat::IniWriteString(ini, "下单设置", "快键撤单键", "F9");
  plat::IniWriteInt(ini, "下单设置", "快速买卖价差", 3);
  plat::IniWriteInt(ini, "下单设置", "委价与最新价价差范围", 20);
  plat::IniWriteString(ini, "下单设置", "VolMulDot", "2.5");
  plat::IniWriteString(ini, "系统设置", "Title", "测试终端");
  TConfig c;
  TSystemSettings st;
  ReadConfig(ini, c, st);
  EXPECT_EQ(c.CancelCloseKey, "F9");
  EXPECT_EQ(c.QuickClosePriceOffset, 3);
  EXPECT_EQ(c.MaxClosePriceDistance, 20);
  EXPECT_DOUBLE_EQ(c.VolMulDot, 2.5);
  EXPECT_EQ(c.Title, "测试终端");

  // Once the closing offset has its own key, that value wins: 7 instead of the 3 taken over
  // before.
  plat::IniWriteInt(ini, "下单设置", "快速平仓买卖价差", 7);
  ReadConfig(ini, c, st);
  EXPECT_EQ(c.QuickClosePriceOffset, 7);
}

TEST(Config, NumberedQuickKeysWhenTheSecondLevelIsPresent) {
  TempDir dir;
  const std::string ini = dir / "Config.ini";
  // The presence of this second-level name selects the numbered form for the whole set, so the
  // older names and their tick count 7 are not read.
  plat::IniWriteString(ini, "下单设置", "超卖价买进2", "5");
  plat::IniWriteString(ini, "下单设置", "卖价买进", "9");   // an older name: ignored now
  plat::IniWriteInt(ini, "下单设置", "快速挂单超价点数", 7);
  TQuickOrderKeys k;
  // Values left from an earlier read; the reader has to clear them, or a stale pending key would
  // stay active.
  k.PendingKey = "x";
  k.PendingCount = 2;
  ReadQuickOrderKeys(ini, k);
  EXPECT_EQ(k.Counter[0].BuyKey, "1");
  EXPECT_EQ(k.Counter[1].BuyKey, "5");
  EXPECT_EQ(k.Counter[1].Ticks, 1);
  // The default of 1, not the 7 of the older tick key.
  EXPECT_EQ(k.Queue[0].Ticks, 1);
  EXPECT_EQ(k.Queue[1].BuyKey, "2");
  EXPECT_TRUE(k.PendingKey.empty());
  EXPECT_EQ(k.PendingCount, 0);
}

TEST(Config, OlderQuickKeyNamesFillTheSameLevels) {
  TempDir dir;
  const std::string ini = dir / "Config.ini";
  plat::IniWriteString(ini, "下单设置", "卖价买进", "9");
  plat::IniWriteString(ini, "下单设置", "买价买进", "7");
  plat::IniWriteInt(ini, "下单设置", "快速挂单超价点数", 4);
  // Without a second-level name the older form applies, so level 0 takes "9" from the older name
  // and not this "8".
  plat::IniWriteString(ini, "下单设置", "超卖价买进1", "8");   // a numbered name: ignored here
  TQuickOrderKeys k;
  ReadQuickOrderKeys(ini, k);
  EXPECT_EQ(k.Counter[0].BuyKey, "9");
  EXPECT_EQ(k.Counter[0].SellKey, "3");
  EXPECT_EQ(k.Queue[0].BuyKey, "7");
  // The older tick key reaches the first queue level only; the second keeps 0.
  EXPECT_EQ(k.Queue[0].Ticks, 4);
  EXPECT_EQ(k.Counter[1].Ticks, 1);
  EXPECT_EQ(k.Queue[1].BuyKey, "2");
  EXPECT_EQ(k.Queue[1].Ticks, 0);
}

TEST(Config, FurtherLevelsOnlyForProtocol22) {
  TempDir dir;
  TQuickOrderKeys k;
  // With false the call leaves the further levels as constructed. With true they get defaults even
  // though no file exists: 2 ticks for the third counter level, -1 and -2 for the third and fourth
  // queue levels.
  ReadMoreQuickOrderKeys(dir / "Config.ini", k, false);
  EXPECT_EQ(k.Queue[3].Ticks, 0);
  ReadMoreQuickOrderKeys(dir / "Config.ini", k, true);
  EXPECT_EQ(k.Counter[2].Ticks, 2);
  EXPECT_EQ(k.Queue[2].Ticks, -1);
  EXPECT_EQ(k.Queue[3].Ticks, -2);
}

}  // namespace
}  // namespace corvord
