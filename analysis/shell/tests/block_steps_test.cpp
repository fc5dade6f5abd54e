/*
 * Exercises stepping forwards and backwards through a block's members and adding an instrument to
 * a block, against a small block table built from ini text. The fixture owns the table, points the
 * shell at a fake frame and clears the recorded calls last, so a test counts its own broadcasts
 * from zero. The adding test then compares three results: the group in memory, the saved ini file
 * and the call log.
 */
#include "analysis/shell/block_steps.h"

#include <gtest/gtest.h>

#include "analysis/core/blocks.h"
#include "analysis/shell/shell_context.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "shell_fixture.h"

namespace zenterm {
namespace {

class BlockStepsTest : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    StartWithMarkets();
    shell = std::make_unique<testing::ShellBlocks>(
        context, "[三个]\r\nI1=SHFE cu0601\r\nI2=CZCE TA1601\r\nI3=SHFE al0601\r\n[一个]\r\nI1=SHFE ru0601\r\n[空的]\r\n");
    blocks = shell->table.get();
    context.pageFrame = &frame;
    testing::Calls().clear();
  }
  // The chooser lambda captures locals of a test body that has already returned, and pageFrame
  // points at a fixture member, so both are dropped before the rest is taken down.
  void TearDown() override {
    SetBlockChooser(context, nullptr);
    context.pageFrame = nullptr;
    shell.reset();
    DataRootFixture::TearDown();
  }
  // The name must be one of the three groups in the ini text, since the lookup result is
  // dereferenced unchecked.
  std::uint16_t Id(const char* name) { return blocks->FindGroupByName(name)->id; }

  ShellContext context{Context()};
  std::unique_ptr<testing::ShellBlocks> shell;
  TBlockGroup* blocks = nullptr;
  testing::FakeFrame frame;
};

TEST_F(BlockStepsTest, SteppingWrapsAroundTheMembers) {
  const STKPTR cu(1, 0, 0), ta(3, 0, 1), al(1, 0, 1), ru(1, 0, 2);
  EXPECT_EQ(NextStockInBlock(context, Id("三个"), cu), ta);
  EXPECT_EQ(NextStockInBlock(context, Id("三个"), al), cu);
  EXPECT_EQ(PrevStockInBlock(context, Id("三个"), cu), al);
  EXPECT_EQ(PrevStockInBlock(context, Id("三个"), ta), cu);
  EXPECT_EQ(NextStockInBlock(context, Id("一个"), ru), ru);
  EXPECT_EQ(PrevStockInBlock(context, Id("一个"), ru), ru);
  // Not a member, an empty block, no such block: the instrument itself.
  EXPECT_EQ(NextStockInBlock(context, Id("一个"), cu), cu);
  EXPECT_EQ(NextStockInBlock(context, Id("空的"), cu), cu);
  EXPECT_EQ(PrevStockInBlock(context, 511, cu), cu);
}

TEST_F(BlockStepsTest, AddingAnInstrumentSavesItOnceAndAlwaysTellsThePanes) {
  int asked = 0;
  std::optional<int> answer = Id("一个");
  SetBlockChooser(context, [&](plat::HWND) {
    ++asked;
    EXPECT_EQ(context.input.modal, 1);
    return answer;
  });
  AddStockToBlock(context, 0, STKPTR(1, 0, 0));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(context.input.modal, 0);
  EXPECT_EQ(blocks->FindGroup(Id("一个"))->itemCount, 2);
  EXPECT_EQ(plat::IniGetString(UserFile(Context().Settings(), "blocks.ini"), "一个", "I2", ""), "SHFE cu0601");
  const std::string told = "broadcast 10 1:0 " + std::to_string(Id("一个")) + " 0";
  EXPECT_EQ(testing::CountCalls(told), 1);

  // Already a member: nothing saved.
  plat::RemoveFile(UserFile(Context().Settings(), "blocks.ini"));
  AddStockToBlock(context, 0, STKPTR(1, 0, 0));
  EXPECT_EQ(blocks->FindGroup(Id("一个"))->itemCount, 2);
  EXPECT_FALSE(plat::FileExists(UserFile(Context().Settings(), "blocks.ini")));
  EXPECT_EQ(testing::CountCalls(told), 2);

  answer.reset();   // the user chose nothing
  AddStockToBlock(context, 0, STKPTR(1, 0, 1));
  // Still the two broadcasts from the earlier adds: a cancelled choice tells nobody.
  EXPECT_EQ(testing::Calls().size(), 2u);
}

}  // namespace
}  // namespace zenterm
