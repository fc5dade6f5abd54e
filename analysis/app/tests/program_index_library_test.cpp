/*
 * Tests the indicator library as the program runs it, over files the fixture writes and with its
 * message boxes recorded. Each test puts its files in place before it builds the library, then
 * calls Load and looks at the boxes and the placement kinds. A failed save comes back through the
 * event loop, so that test has to pump events before it looks.
 */
#include "analysis/app/program_index_library.h"

#include <gtest/gtest.h>

#include "analysis/core/market_registry.h"
#include "analysis/formula/tests/index_library_fixture.h"
#include "analysis/shell/view_attr.h"
#include "platform/msgbox.h"
#include "platform/testing/msgbox_recorder.h"

namespace zenterm::testing {
namespace {

using plat::testing::MessageBoxRecorder;

// The recorder, kinds and markets are fixture members, so they outlive the library each test makes
// as a local, as its constructor demands.
class ProgramIndexLibraryTest : public IndexLibraryFixture {
 protected:
  // One indicator of each placement: K on the main chart, MACD in a sub chart, MA as an overlay.
  // Find answers 2, 0 and 1 for them.
  void PutSystem() {
    Put(SystemFile(), ImageBuilder()
                          .Group("Trend")
                          .Index(StoredDef("K", "K:CLOSE,KSTICK;", IndexSystemIndex | IndexChartMain))
                          .Index(StoredDef("MACD", "DIF:C-O;", IndexSystemIndex | IndexChartSub))
                          .Index(StoredDef("MA", "MA1:C;", IndexSystemIndex | IndexChartOverlay))
                          .End()
                          .bytes());
  }
  MessageBoxRecorder boxes;
  IndexKinds kinds;   // the shell's
  MarketRegistry markets;
};

// The views ask for an indicator's placement by its name as they hold it (UTF-8, blanks around it).
TEST_F(ProgramIndexLibraryTest, ThePlacementKindsAreOfferedWhileTheLibraryLives) {
  PutSystem();
  {
    ProgramIndexLibrary library(Files(), theme, markets, kinds);
    library.Load(0);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_TRUE(kinds.Registered());
    EXPECT_EQ(kinds.Find("macd"), 0);
    EXPECT_EQ(kinds.Find(" K "), 2);
    EXPECT_EQ(kinds.Find("MA"), 1);
    EXPECT_EQ(kinds.Find("NOSUCH"), -1);
  }
  // The library's end took the kinds back, so even a name found before now gives -1.
  EXPECT_FALSE(kinds.Registered());
  EXPECT_EQ(kinds.Find("MACD"), -1);
}

// No system file is written here, which brings the first box; NEWFUNC is an unknown function,
// which brings the second.
TEST_F(ProgramIndexLibraryTest, TheLibrarysMessagesAreBoxesOnTop) {
  Put(UserLibraryFile(), ImageBuilder().Group("Own").Index(StoredDef("NEWER", "X:NEWFUNC(C);")).End().bytes());
  ProgramIndexLibrary library(Files(), theme, markets, kinds);
  library.Load(0);
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "读取系统指标配置文件时出现错误，请重新安装本软件。  ");
  EXPECT_EQ(boxes.shown()[0].caption, "错误");
  EXPECT_EQ(boxes.shown()[0].flags, static_cast<unsigned>(plat::MB_TOPMOST | plat::MB_ICONERROR));
  EXPECT_EQ(boxes.shown()[1].text, "部分技术分析指标未能导入，这些指标可能是由较新版本的软件所生成。  ");
  EXPECT_EQ(boxes.shown()[1].caption, "提示");
  EXPECT_EQ(boxes.shown()[1].flags, static_cast<unsigned>(plat::MB_TOPMOST | plat::MB_ICONWARNING));
}

// The save worker shows nothing itself: its failure reaches the GUI thread as one box.
TEST_F(ProgramIndexLibraryTest, AFailedSaveIsShownOnceOnTheGuiThread) {
  PutSystem();
  IndexLibraryFiles files = Files();
  files.userFile = tmp.path() + "no/such/folder/zkindexu.dat";
  ProgramIndexLibrary library(files, theme, markets, kinds);
  library.Load(0);
  ASSERT_TRUE(library.Manager().SaveAsync());
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return boxes.count() > 0; }));
  EXPECT_EQ(boxes.last().text, "保存指标时出现错误：打开文件失败。  ");
  EXPECT_EQ(boxes.last().caption, "错误");
  EXPECT_FALSE(boxes.last().fromWorkerThread);
  // Waiting for the save and pumping further both give a second report its chance; the count must
  // stay at one.
  library.WaitForSave();
  plat::testing::PumpFor(50);
  EXPECT_EQ(boxes.count(), 1u);
}

}  // namespace
}  // namespace zenterm::testing
