/*
 * Drives the dialog that shows, hides and aligns the columns of a grid. The form lists the offered
 * columns as rows, edits change those rows, and Button3 writes them back to the grid while Button4
 * drops them. Because the fixed column is skipped, row and column numbers differ: row 1 of the
 * form stands for grid column 2.
 */
#include "orderclient/share/list_head_setup.h"

#include <gtest/gtest.h>

namespace corvord {
namespace {

// Three columns; the second is the list's own (Tag 1000).
class ListHeadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.AddColumn("dxA", "合约", 0);
    grid.AddColumn("dxKey", "编号", kFixedColumnTag);
    grid.AddColumn("dxC", "价格", 0);
    // Right alignment sets column 2 apart from the other two, which stay at the left default.
    grid.SetColumnAlign(2, plat::CellAlign::Right);
  }
  plat::TreeList grid;
};

TEST_F(ListHeadFixture, FixedColumnIsNotOffered) {
  TListHeadSetup_Form form(grid);
  EXPECT_EQ(form.windowTitle(), "设置列头显示");
  ASSERT_EQ(form.dxHeadList->RowCount(), 2);
  EXPECT_EQ(form.dxHeadList->Cell(0, form.dxName), "合约");
  EXPECT_EQ(form.dxHeadList->Cell(1, form.dxName), "价格");
  EXPECT_EQ(form.dxHeadList->Cell(0, form.dxCheck), "True");
  EXPECT_EQ(form.dxHeadList->Cell(0, form.dxAlign), "居左");
  EXPECT_EQ(form.dxHeadList->Cell(1, form.dxAlign), "居右");
}

TEST_F(ListHeadFixture, CloseChangesNothing) {
  TListHeadSetup_Form form(grid);
  // Clears the ticks in the form's rows; the grid must not follow until Button3.
  form.Button2Click();
  form.Button4->click();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(grid.Column(c).visible) << c;
}

TEST_F(ListHeadFixture, AlignAllAndHideAllApplyToOfferedColumnsOnly) {
  TListHeadSetup_Form form(grid);
  // Index 1 is the centred entry, applied to both offered rows.
  form.ComboBox1->setCurrentIndex(1);
  form.ComboBox1Change();
  form.Button2Click();
  form.Button3->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(grid.Column(0).align, plat::CellAlign::Center);
  EXPECT_EQ(grid.Column(2).align, plat::CellAlign::Center);
  EXPECT_FALSE(grid.Column(0).visible);
  EXPECT_FALSE(grid.Column(2).visible);
  // The fixed column keeps its alignment and stays visible although all offered columns were
  // changed.
  EXPECT_EQ(grid.Column(1).align, plat::CellAlign::Left);
  EXPECT_TRUE(grid.Column(1).visible);
}

TEST_F(ListHeadFixture, OneRowThroughTheDropList) {
  TListHeadSetup_Form form(grid);
  form.show();
  form.dxHeadList->SetFocusedRow(1);
  form.dxAlignEditButtonClick();
  ASSERT_NE(form.AlignList(), nullptr);
  EXPECT_TRUE(form.AlignList()->isVisible());
  // The drop list opens on the row's present alignment, here that of grid column 2.
  EXPECT_EQ(form.AlignList()->currentItem()->text(), "居右");
  form.AlignList()->setCurrentRow(0);
  form.AlignListClick();
  EXPECT_FALSE(form.AlignList()->isVisible());
  form.Button3Click();
  // Column 0 was left aligned from the start, so the change to row 1 did not spill over.
  EXPECT_EQ(grid.Column(0).align, plat::CellAlign::Left);
  EXPECT_EQ(grid.Column(2).align, plat::CellAlign::Left);
}

TEST(ListHeadAlign, Texts) {
  EXPECT_EQ(AlignFromText("居左"), plat::CellAlign::Left);
  EXPECT_EQ(AlignFromText("居中"), plat::CellAlign::Center);
  EXPECT_EQ(AlignFromText("居右"), plat::CellAlign::Right);
  // Unknown text falls back to Right, not to the grid's default of Left.
  EXPECT_EQ(AlignFromText("?"), plat::CellAlign::Right);
  for (auto a : {plat::CellAlign::Left, plat::CellAlign::Center, plat::CellAlign::Right})
    EXPECT_EQ(AlignFromText(AlignText(a)), a);
}

TEST(ListHeadStyle, CopyGridStyleTakesColoursAndFonts) {
  plat::TreeList from, to;
  from.SetColor(0x123456);
  from.SetHeaderColor(0x654321);
  from.SetLook(plat::GridLook::UltraFlat);
  CopyGridStyle(from, to);
  EXPECT_EQ(to.Color(), 0x123456u);
  EXPECT_EQ(to.HeaderColor(), 0x654321u);
  EXPECT_EQ(to.Look(), plat::GridLook::UltraFlat);
}

}  // namespace
}  // namespace corvord
