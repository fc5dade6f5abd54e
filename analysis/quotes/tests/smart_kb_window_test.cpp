/*
 * Drives the typed-key window through its edit field and key handler and reads the outcome from
 * the grid and the choice. Typing refills the grid from the sources gathered in SetUp, the arrow
 * keys move its row, and Enter takes the current row as the choice, if there is a hit, and empties
 * the field.
 */
#include "analysis/quotes/smart_kb.h"

#include <gtest/gtest.h>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/tests/settings_fixture.h"
#include "analysis/shell/page_index.h"
#include "analysis/shell/shell_context.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

class SmartKBWindow : public testing::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    savedCount_ = shell_.pages.Count();
    shell_.pages.Count() = 3;
    // The second page gets an empty path and so is not listed. GatherSources comes after this
    // loop, because it collects the pages that the window searches.
    for (int i = 0; i < 3; ++i) shell_.pages.Table()[i].Set("p", i == 1 ? "" : "/tmp/page.ppg");
    wizard_.GatherSources();
  }
  void TearDown() override {
    shell_.pages.Count() = savedCount_;
    SettingsFixture::TearDown();
  }
  void Type(const char* text) {
    wizard_.Edit1->SetText(text);
    wizard_.Edit1Change();
  }
  void Key(plat::WORD key) { wizard_.Edit1KeyDown(key); }

  int savedCount_ = 0;
  ShellContext shell_{Context()};
  // Declared after shell_, which its constructor receives, so that the shell exists first and is
  // destroyed last.
  TSmartKB wizard_{nullptr, shell_, nullptr};
};

TEST_F(SmartKBWindow, PagesAreListedAndTheChosenRowBecomesThePage) {
  Type(".");
  ASSERT_EQ(wizard_.DrawGrid1->RowCount(), 3);   // the default page, pages 1 and 3 (page 2 has no file)
  EXPECT_TRUE(wizard_.DrawGrid1->Enabled());
  EXPECT_EQ(wizard_.CellText(1, 0), "默认页面");
  EXPECT_EQ(wizard_.CellText(0, 2), ".3");
  Key(plat::VK_DOWN);
  Key(plat::VK_DOWN);
  EXPECT_EQ(wizard_.DrawGrid1->Row(), 2);
  Key(plat::VK_RETURN);
  EXPECT_TRUE(wizard_.Chosen());
  EXPECT_EQ(wizard_.ChoiceKind(), ISmartKB::Choice::kPage);
  EXPECT_EQ(wizard_.PageNumber(), 3);
  EXPECT_EQ(wizard_.Edit1->Text(), "");
}

TEST_F(SmartKBWindow, NoHitLeavesOneBlankRowInADisabledGridAndEnterChoosesNothing) {
  Type("qqq");
  EXPECT_EQ(wizard_.DrawGrid1->RowCount(), 1);
  EXPECT_FALSE(wizard_.DrawGrid1->Enabled());
  EXPECT_EQ(wizard_.CellText(0, 0).find_first_not_of(' '), std::string::npos);
  Key(plat::VK_RETURN);
  EXPECT_FALSE(wizard_.Chosen());
  EXPECT_EQ(wizard_.Edit1->Text(), "");
  Type(".");
  Key(plat::VK_ESCAPE);
  EXPECT_FALSE(wizard_.Chosen());
}

}  // namespace
}  // namespace zenterm
