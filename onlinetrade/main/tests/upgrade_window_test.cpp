// The online upgrade in the real main window against the simulated back end: a signed set is
// downloaded and checked, and the window's own system pages start the upgrade program.
#include <gtest/gtest.h>

#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/main/upgrade_page.h"
#include "platform/files.h"
#include "platform/process.h"

namespace deltrex {
namespace {

class UpgradeWindow : public ::testing::Test, public testing::WindowBackEnd {
 protected:
  UpgradeWindow() {
    sim::deltrex::AddDemoUpgrades(upgrades, "20261218");
    dir.Write("Deltrex.ini", "[Upgrade]\nPublicKey=" + sim::deltrex::Hex(upgrades.PublicKey()) + "\n");
  }
};

// The test program's folder holds no upgrade program: the start fails as it would on a broken
// install, and the window says so and stays open.
TEST_F(UpgradeWindow, ACheckedSetStartsTheUpgradeProgramOfTheProgramFolder) {
  ASSERT_TRUE(plat::ResolveProgram("Upgrade.exe").empty());
  TfrmMain& w = Open();
  w.show();
  Pump();
  ASSERT_TRUE(w.Statements().Upgrade().btnDownloadClick());
  Pump();
  EXPECT_TRUE(w.Model().pagesEnabled);
  EXPECT_TRUE(plat::FileExists(dir / "DownLoad/Deltrex.exe"));
  EXPECT_NE(w.StatusText().find("升级程序启动失败"), std::string::npos) << w.StatusText();
  bool logged = false;
  for (const std::string& line : w.LogLines())
    logged = logged || (line.rfind("upgrade program: ", 0) == 0 && line.find("Upgrade") != std::string::npos);
  EXPECT_TRUE(logged);
  EXPECT_TRUE(w.isVisible());
}

}  // namespace
}  // namespace deltrex
