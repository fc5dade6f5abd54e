/*
 * Checks a row of slanted tabs between two spin buttons: layout, scrolling, clicks, keys and the
 * moment its change event fires. The fixture shows a control of 188 x 24 pixels and logs each
 * reported tab index. Short titles fit in the row, while the longer set overflows and makes
 * scrolling possible. Several tests read BackingImage right after an input to see what has been
 * painted by then.
 */
#include "analysis/controls/zk_page_tab.h"

#include <gtest/gtest.h>

#include "analysis/controls/tests/control_fixture.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::MatchesGolden;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;
using testing::Golden;
using testing::Host;
using testing::Picture;

// Seven titles, too wide together for the 188 pixels of the control.
const std::vector<std::string> kMany = {"上证A股", "深证A股", "中金所", "上期所", "大商所", "郑商所", "自选股"};

struct TabFixture {
  Host host{400, 100};
  TZKPageTab tab{&host};
  std::vector<int> changes;
  explicit TabFixture(const std::vector<std::string>& titles = {"日线", "周线", "月线"}) {
    tab.SetBounds(0, 0, 188, 24);
    tab.SetTitles(titles);
    tab.OnTitleChange = [this](TObject* s, int i) {
      EXPECT_EQ(s, &tab);
      changes.push_back(i);
    };
    host.ShowNow();
    Picture(tab);
  }
  // Measures with the tab's own font, so the expected layout holds whichever font the system
  // supplies.
  int TextWidth(const std::string& s) {
    GdiHandle dc(CreateCompatibleDC(nullptr));
    SelectObject(dc.get(), tab.Font().Handle());
    SIZE sz;
    GetTextExtentPoint32(dc.get(), s, sz);
    return sz.cx;
  }
  void Click(int x, int y) {
    SendMouseInput(tab.Handle(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SendMouseInput(tab.Handle(), WM_LBUTTONUP, x, y);
  }
  POINT Inside(int i) const {
    RECT r = tab.TabRect(i);
    // Close to the bottom edge, where the pixel shows the tab's fill and not its title.
    return POINT{(r.left + r.right) / 2, r.bottom - 2};
  }
};

TEST(ShadeColor, LightensAndDarkensEachChannelAndClampsThePercent) {
  // At 40 percent, lightening adds 63 * 40 / 100 = 25 to 192, and darkening takes 192 * 40 / 100 =
  // 76 away, both rounded down. Percentages of 150 and -5 act as 100 and 0.
  struct Case { TColor in; int percent; bool lighten; TColor out; } cases[] = {
      {RGB(192, 192, 192), 40, true, RGB(217, 217, 217)},
      {RGB(192, 192, 192), 40, false, RGB(116, 116, 116)},
      {RGB(10, 100, 250), 150, true, RGB(255, 255, 255)},
      {RGB(10, 100, 250), -5, true, RGB(10, 100, 250)},
      {0x8000000F, 0, true, 0x0000000F},   // the value as it is, top byte dropped
  };
  for (const Case& c : cases) EXPECT_EQ(ShadeColor(c.in, c.percent, c.lighten), c.out) << c.in << " " << c.percent;
}

TEST(ZKPageTab, LaysOutTabsFromTheLeftSpinButton) {
  TabFixture f;
  int w0 = f.TextWidth("日线"), w1 = f.TextWidth("周线");
  // The left button takes 12 pixels and a gap 4 more, so the first tab starts at 16. Each tab is
  // its text width plus 24.
  EXPECT_EQ(f.tab.TabRect(0), (RECT{12 + 4, 0, 16 + w0 + 16 + 8, 24}));
  EXPECT_EQ(f.tab.TabRect(1).left, f.tab.TabRect(0).right);
  EXPECT_EQ(f.tab.TabRect(1).right, f.tab.TabRect(1).left + w1 + 24);
  // EndTab is one past the last tab shown; a tab that is cut off still counts as shown.
  EXPECT_EQ(f.tab.EndTab(), 3);
  EXPECT_EQ(f.tab.ActiveTab(), 0);
  EXPECT_TRUE(MatchesGolden(Picture(f.tab), Golden("page_tab_normal.png")));
}

TEST(ZKPageTab, WithoutTitlesNothingReacts) {
  TabFixture f(std::vector<std::string>{});
  QImage img = Picture(f.tab);
  // Covers the space between the two spin buttons, which are 12 pixels wide each, and leaves one
  // more pixel free on either side.
  EXPECT_EQ(PixelsNotOf(img, QRect(13, 0, 188 - 26, 24), GetSysColor(COLOR_BACKGROUND)), 0);
  EXPECT_EQ(PixelOf(img, 0, 0), RGB(128, 128, 128));   // spin button frame
  f.Click(180, 10);
  f.Click(5, 10);
  f.Click(60, 10);
  f.tab.SetFocus();
  SendKeyInput(f.tab.Handle(), VK_RIGHT, true);
  EXPECT_TRUE(f.changes.empty());
  EXPECT_EQ(f.tab.FirstTab(), 0);
  EXPECT_EQ(f.tab.ActiveTab(), 0);
}

TEST(ZKPageTab, SpinButtonsScrollAnOverflowingRowAndShowThePress) {
  TabFixture f(kMany);
  ASSERT_LT(f.tab.EndTab(), 7);   // the row does not fit
  int firstEnd = f.tab.EndTab();
  // x = 182 is in the right button, which covers 176 to 187. The row scrolls on the press, not on
  // the release.
  SendMouseInput(f.tab.Handle(), WM_LBUTTONDOWN, 182, 12, MK_LBUTTON);
  EXPECT_EQ(f.tab.FirstTab(), 1);
  // The right arrow's tip moves one pixel outward while the button is held.
  int cr = 188 - 6;
  EXPECT_EQ(PixelOf(f.tab.BackingImage(), cr + 3, 12), RGB(0, 0, 0));
  EXPECT_TRUE(MatchesGolden(f.tab.BackingImage(), Golden("page_tab_scrolled_pressed.png")));
  SendMouseInput(f.tab.Handle(), WM_LBUTTONUP, 182, 12);
  EXPECT_EQ(PixelOf(f.tab.BackingImage(), cr + 3, 12), RGB(192, 192, 192));
  // With one tab gone on the left there is more room, so the end of the row can stay or advance
  // but not go back.
  EXPECT_GE(f.tab.EndTab(), firstEnd);

  // The keys only scroll.
  f.tab.SetFocus();
  SendKeyInput(f.tab.Handle(), VK_LEFT, true);
  EXPECT_EQ(f.tab.FirstTab(), 0);
  // A second press at the first tab changes nothing.
  SendKeyInput(f.tab.Handle(), VK_LEFT, true);
  EXPECT_EQ(f.tab.FirstTab(), 0);
  EXPECT_EQ(f.tab.ActiveTab(), 0);
  // Without this answer, dialog navigation would use the arrow keys to move the focus.
  EXPECT_EQ(f.tab.Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  EXPECT_TRUE(f.changes.empty());
}

TEST(ZKPageTab, ClicksOnTheSliverAndTheCutOffTabBringThemIntoView) {
  TabFixture f(kMany);
  int last = f.tab.EndTab() - 1;
  POINT p = f.Inside(last);
  f.Click(std::min<int>(p.x, f.tab.TabRect(last).right - 1), p.y);
  EXPECT_EQ(f.tab.ActiveTab(), last);
  // Bringing the cut-off tab into view scrolls the row, but never past the tab itself.
  EXPECT_GT(f.tab.FirstTab(), 0);
  EXPECT_LE(f.tab.FirstTab(), last);
  EXPECT_GE(f.tab.EndTab() - 1, last);
  RECT r = f.tab.TabRect(last);
  EXPECT_LT(r.right, 188 - 12 - 4);   // no longer cut off
  EXPECT_EQ(f.changes, (std::vector<int>{last}));

  int sliver = f.tab.FirstTab() - 1;
  RECT s = f.tab.TabRect(sliver);
  // The tab before the first one stays visible as a strip of 4 pixels, in the gap beside the left
  // button, and can be clicked.
  EXPECT_EQ(s.right - s.left, 4);
  f.Click(s.left + 1, 5);
  EXPECT_EQ(f.tab.ActiveTab(), sliver);
  EXPECT_EQ(f.tab.FirstTab(), sliver);
  EXPECT_EQ(f.changes.back(), sliver);

  f.Click(f.Inside(sliver).x, 20);   // the active tab again: nothing
  EXPECT_EQ(f.changes.size(), 2u);
}

TEST(ZKPageTab, ActiveTabEventComesBeforeTheRepaintFromCodeAfterItFromAClick) {
  TabFixture f;
  std::vector<COLORREF> seenAtEvent;
  // Replaces the fixture's handler, so it has to log the index itself. The pixel it samples tells
  // whether the new active tab is already painted.
  f.tab.OnTitleChange = [&](TObject*, int i) {
    POINT p = f.Inside(i);
    seenAtEvent.push_back(PixelOf(f.tab.BackingImage(), p.x, p.y));
    f.changes.push_back(i);
  };
  f.tab.SetActiveTabItem(0);   // the current one: no event
  EXPECT_TRUE(f.changes.empty());
  f.tab.SetActiveTabItem(2);
  f.tab.SetActiveTabItem(7);   // out of range
  POINT p = f.Inside(1);
  f.Click(p.x, p.y);
  EXPECT_EQ(f.changes, (std::vector<int>{2, 1}));
  ASSERT_EQ(seenAtEvent.size(), 2u);
  EXPECT_EQ(seenAtEvent[0], RGB(192, 192, 192));   // still the plain tab
  EXPECT_EQ(seenAtEvent[1], RGB(0, 0, 0));         // already the active one
}

TEST(ZKPageTab, WithoutSlopeTabsAreRectanglesAndTheActiveOneAGradient) {
  TabFixture f;
  f.tab.SetSlope(0);
  f.tab.SetActiveTabItem(1);
  QImage img = Picture(f.tab);
  RECT r = f.tab.TabRect(1);
  int m = 12;
  EXPECT_EQ(PixelOf(img, r.left + 2, m), RGB(192, 192, 192));
  // The shade grows with the distance from the middle row: at y = 2 it is 10 * 80 / 24 = 33
  // percent, which makes 192 into 212.
  EXPECT_EQ(PixelOf(img, r.left + 2, 2), ShadeColor(RGB(192, 192, 192), (m - 2) * 80 / 24, true));
  EXPECT_EQ(PixelOf(img, r.left + 2, 0), RGB(0, 0, 0));   // the outline's top row
  EXPECT_TRUE(MatchesGolden(img, Golden("page_tab_flat.png")));
}

}  // namespace
}  // namespace zenterm
