/*
 * Checks the frame's real menus, status bar and quote row together in a window of 1000 x 700. Menu
 * clicks show and hide the parts, and the geometry read afterwards shows that page, splitter, row
 * and bar share the client area without gaps. A second test repaints everything and watches the
 * number of GDI objects.
 */
#include "analysis/shell/frame_parts.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "analysis/shell/frame_menus.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/tests/frame_fixture.h"
#include "analysis/shell/tool_bar.h"
#include "platform/gdi.h"
#include "platform/msgwindow.h"

namespace zenterm::frametest {
namespace {

class FramePartsTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // Destroys the fixture's frame first; assigning directly would build the new frame while the
    // old one still existed.
    frame.reset();
    frame = std::make_unique<TMFrame>(env);
    ASSERT_TRUE(frame->CreateFrameWindow(true));
    // The fixed size is the base of the numbers below. QRect's right and bottom are the last pixel
    // inside, hence 999 and 699.
    frame->Widget()->setGeometry(0, 0, 1000, 700);
    frame->Widget()->show();
  }
};

TEST_F(FramePartsTest, TheBarAndTheRowSitAroundThePageAndAnswerTheMenus) {
  TFrameParts parts(*frame);
  frame->AdoptPage(std::make_unique<TMultiViewMain>(frame->Context(), frame->Widget(), kPageNew, ""));
  TFrameMenus& menus = *frame->Menus();
  menus.LayoutClient();
  EXPECT_EQ(parts.statusBar.Widget()->geometry(), QRect(0, 700 - kStatusBarHeight, 1000, kStatusBarHeight));
  EXPECT_TRUE(menus.Item("N26")->Enabled);
  ASSERT_NE(menus.ToolBar1()->Find("ToolButton21"), nullptr);
  EXPECT_FALSE(menus.ToolBar1()->Find("ToolButton21")->Visible);

  // 报价排 shows the row at the right edge, its splitter to its left and the page beside them.
  parts.quoteRow.MeasureQuoteRow();
  menus.Item("N68")->Click();
  const QRect grid = parts.quoteRow.DrawGrid1()->geometry();
  const QRect splitter = parts.quoteRow.Splitter1()->geometry();
  EXPECT_TRUE(parts.quoteRow.DrawGrid1()->isVisible());
  EXPECT_TRUE(menus.Item("N68")->Checked);
  EXPECT_TRUE(menus.ToolBar1()->Find("ToolButton21")->Down);
  EXPECT_EQ(grid.right(), 999);
  // The row is two cells wide, and the splitter and the page each end one pixel before their right
  // neighbour.
  EXPECT_EQ(grid.width(), parts.quoteRow.CellSize().width * 2);
  EXPECT_EQ(grid.bottom(), 700 - kStatusBarHeight - 1);
  EXPECT_EQ(splitter.right(), grid.left() - 1);
  EXPECT_EQ(frame->Page()->geometry().right(), splitter.left() - 1);

  menus.Item("N68")->Click();
  EXPECT_FALSE(parts.quoteRow.DrawGrid1()->isVisible());
  EXPECT_EQ(frame->Page()->width(), 1000);

  // The menu item 状态栏 hides the bar.
  menus.Item("MenuItem103")->Click();
  EXPECT_FALSE(parts.statusBar.Widget()->isVisible());
  EXPECT_EQ(frame->Page()->geometry().bottom(), 699);
}

TEST_F(FramePartsTest, RepaintingEveryPartMakesNoLastingGdiObjects) {
  TFrameParts parts(*frame);
  frame->AdoptPage(std::make_unique<TMultiViewMain>(frame->Context(), frame->Widget(), kPageNew, ""));
  TFrameMenus& menus = *frame->Menus();
  menus.LayoutClient();
  parts.quoteRow.MeasureQuoteRow();
  menus.Item("N68")->Click();   // the quote row too
  auto paintAll = [&] {
    // RDW_UPDATENOW paints before the call returns, so the count taken afterwards includes the
    // whole repaint.
    plat::RedrawWindow(frame->Handle(), nullptr, nullptr,
                       plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN | plat::RDW_UPDATENOW);
  };
  paintAll();   // what the parts keep for themselves comes now
  // Objects cached by the first paint are allowed. Two more paints must leave the count as it is,
  // so an object left behind by each paint would show.
  const plat::DWORD kept = plat::GdiObjectCount();
  paintAll();
  paintAll();
  EXPECT_EQ(plat::GdiObjectCount(), kept);
}

}  // namespace
}  // namespace zenterm::frametest
