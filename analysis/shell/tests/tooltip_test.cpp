/*
 * Exercises the tip window from text to pixels. Text comes in as UTF-8, is kept as GBK and cut to
 * a byte limit, and its measured extent gives the window size; Show then places the window
 * relative to its parent, and empty text or a mouse move hides it.
 */
#include "analysis/shell/tooltip.h"

#include <gtest/gtest.h>

#include "platform/msgwindow.h"
#include "platform/testing/gui_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using plat::testing::PixelOf;
using plat::testing::TestWindow;

class ToolTipTest : public ::testing::Test {
 protected:
  TestWindow parent{nullptr, 400, 300};
  // Must follow parent: it is built from the parent's handle and, members being destroyed in
  // reverse, goes before it.
  EToolTip tip{parent.Handle()};

  plat::SIZE Extent(std::string_view utf8) { return tip.GetTextExtent(plat::Utf8ToGbk(utf8), nullptr, nullptr); }
  QImage Picture() {
    // Carries out any pending paint first, so that the image read next is current.
    plat::UpdateWindow(tip.Handle());
    return plat::MsgWindowOf(tip.Handle())->BackingImage();
  }
};

TEST_F(ToolTipTest, TheSizeIsTheTextsExtentPlusFive) {
  // Empty text is the exception to the plus five: its size is zero both ways.
  EXPECT_EQ(tip.SetText("").cx, 0);
  EXPECT_EQ(tip.SetText("").cy, 0);

  const plat::SIZE one = tip.SetText("K线图");
  EXPECT_FALSE(tip.MultiLine());
  ASSERT_GT(tip.LineHeight(), 0);
  EXPECT_EQ(one.cy, tip.LineHeight() + 5);
  EXPECT_GT(one.cx, 5);

  // An empty middle line counts as one blank line; a trailing CR LF adds nothing.
  const plat::SIZE three = tip.SetText("最新价\r\n\r\n成交量很大的一行\r\n");
  EXPECT_TRUE(tip.MultiLine());
  EXPECT_EQ(three.cy, 3 * tip.LineHeight() + 5);
  EXPECT_GE(three.cx, one.cx);
}

TEST_F(ToolTipTest, LongTextsAreCutWithoutSplittingACharacter) {
  tip.SetText(std::string(2000, 'a'));
  EXPECT_EQ(tip.TextGbk().size(), 1023u);
  std::string wide;
  for (int i = 0; i < 1000; ++i) wide += "价";
  tip.SetText(wide);
  // The character takes two GBK bytes, so 1023 would split one; 511 whole characters make 1022.
  EXPECT_EQ(tip.TextGbk().size(), 1022u);
}

TEST_F(ToolTipTest, ShowPlacesAndPaintsTheTipAndAnEmptyTextHidesIt) {
  parent.show();
  ASSERT_EQ(tip.Show({30, 40}, "第一行\r\n\r\n第三行"), 1);
  EXPECT_TRUE(plat::IsWindowVisible(tip.Handle()));
  plat::RECT r;
  plat::GetWindowRect(tip.Handle(), r);
  plat::POINT origin{30, 40};
  plat::ClientToScreen(parent.Handle(), origin);
  EXPECT_EQ(r.left, origin.x);
  EXPECT_EQ(r.top, origin.y);
  EXPECT_EQ(r.bottom - r.top, 3 * tip.LineHeight() + 5);

  const QImage picture = Picture();
  const int w = tip.Width(), h = tip.Height();
  EXPECT_EQ(PixelOf(picture, 0, 0), plat::RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(picture, w - 1, h - 1), plat::RGB(0, 0, 0));
  // The blank second line stays fill colour; the third line has text.
  const int line = tip.LineHeight();
  auto inked = [&](int top) {
    // Leaves out the border columns 0 and w - 1; text rows start 3 pixels down, so line n begins
    // at 3 + n * line.
    return plat::testing::PixelsNotOf(picture, QRect(1, top, w - 2, line), EToolTip::kFillColour);
  };
  EXPECT_GT(inked(3), 0);
  EXPECT_EQ(inked(3 + line), 0);
  EXPECT_GT(inked(3 + 2 * line), 0);

  EXPECT_EQ(tip.Show({0, 0}, ""), 1);
  EXPECT_FALSE(plat::IsWindowVisible(tip.Handle()));
}

TEST_F(ToolTipTest, AMouseMoveHidesTheTipAndShowCanMoveItToAnotherParent) {
  TestWindow other(nullptr, 200, 100);
  parent.show();
  other.show();
  tip.Show({5, 5}, "提示");
  plat::SendMessage(tip.Handle(), plat::WM_MOUSEMOVE, 0, 0);
  EXPECT_FALSE(plat::IsWindowVisible(tip.Handle()));

  tip.Show({5, 5}, "提示", other.Handle());
  EXPECT_EQ(plat::GetParent(tip.Handle()), other.Handle());
  EXPECT_TRUE(plat::IsWindowVisible(tip.Handle()));
  // The tip is now a child of the local window, which goes before the fixture's members, so it is
  // destroyed here first.
  tip.Destroy();
}

}  // namespace
}  // namespace zenterm
