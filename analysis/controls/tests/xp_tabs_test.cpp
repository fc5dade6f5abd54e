/*
 * Checks the look and the events of the themed tab control and page control. A fixture puts three
 * tabs on a coloured panel, so the tests can tell the parent's colour from the control's own.
 * Events are logged as text in the order they arrive, and the pointer is moved away because
 * painting depends on where it is. Page tests switch pages by mouse presses and watch which sheet
 * is visible.
 */
#include "analysis/controls/xp_tabs.h"

#include <gtest/gtest.h>

#include "analysis/controls/panel.h"
#include "analysis/controls/tests/control_fixture.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::MatchesGolden;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;
using testing::Golden;
using testing::Host;
using testing::Picture;

constexpr COLORREF kBg = RGB(200, 210, 220);
// kT1 outlines the body and the selected tab, kT2 a plain tab, and kT3 marks the top of the
// selected tab or the one under the pointer.
constexpr COLORREF kT1 = RGB(145, 155, 156), kT2 = RGB(145, 167, 180), kT3 = RGB(230, 139, 44);

struct TabsFixture {
  Host host{400, 300};
  // The panel must precede the tabs, which are built as its child and paint its colour around
  // themselves.
  TPanel parent{&host};
  TXPTabControl tabs{&parent};
  std::vector<std::string> events;
  TabsFixture() {
    parent.SetBounds(0, 0, 400, 300);
    parent.SetBevelOuter(bvNone);
    parent.SetColor(kBg);
    tabs.SetBounds(10, 10, 260, 120);
    tabs.SetTabs({"常规", "交易", "声音"});
    // Noting the pressed tab here shows that TabClicking is already up to date when the change is
    // still being asked about.
    tabs.OnChanging = [this](TObject*, bool&) { events.push_back("changing, pressed " + std::to_string(tabs.TabClicking())); };
    tabs.OnChange = [this](TObject*) { events.push_back("change " + std::to_string(tabs.TabIndex())); };
    host.ShowNow();
    // Parks the pointer away from the tabs, so none is painted as lit by accident.
    SetCursorPos(0, 0);
  }
  POINT Inside(int i) {
    RECT r = tabs.TabRect(i);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST(XPTabControl, TabsAndBodyBlendWithTheParent) {
  TabsFixture f;
  QImage img = Picture(f.tabs);
  int w = 260, h = 120;
  RECT r0 = f.tabs.TabRect(0), r1 = f.tabs.TabRect(2);   // the second is overlapped by the selected one
  int y0 = r0.bottom;
  EXPECT_EQ(PixelOf(img, w - 5, 3), kBg);                          // the tab row beyond the tabs
  EXPECT_EQ(PixelOf(img, 0, y0 + 10), kT1);                        // body frame
  // The shadow is mixed from the parent's colour, so changing kBg changes these expected values
  // too.
  EXPECT_EQ(PixelOf(img, w - 1, y0 + 10), Mix(kBg, kT1, 17, 20));  // outer shadow
  EXPECT_EQ(PixelOf(img, w - 2, y0 + 10), Mix(kBg, kT1, 2, 3));
  EXPECT_EQ(PixelOf(img, 20, h - 10), RGB(255, 255, 255));         // body
  // The selected tab stands 2 pixels wider to the left and 1 higher, orange on top.
  int aL = r0.left - 2, aT = r0.top - 1;
  EXPECT_EQ(PixelOf(img, aL, aT + 5), kT1);
  EXPECT_EQ(PixelOf(img, aL + 3, aT), kT3);
  // The very corner still shows the parent, because the selected tab is rounded.
  EXPECT_EQ(PixelOf(img, aL, aT), kBg);
  EXPECT_EQ(PixelOf(img, aL + 2, aT + 1), RGB(249, 185, 56));
  EXPECT_EQ(PixelOf(img, aL + 2, y0), RGB(255, 255, 255));        // joined to the body
  EXPECT_EQ(PixelOf(img, r0.right, r0.top + 1), Mix(kBg, kT3, 1, 3));   // over its right neighbour
  // A plain tab: blue-grey outline with rounded corners.
  EXPECT_EQ(PixelOf(img, r1.left + 5, r1.top + 1), kT2);
  EXPECT_EQ(PixelOf(img, r1.left, r1.top + 1), kBg);
  EXPECT_EQ(PixelOf(img, r1.left + 1, r1.top + 1), Mix(kBg, kT2, 2, 3));
  EXPECT_EQ(PixelOf(img, r1.left + 2, r1.top + 2), RGB(227, 233, 236));
  EXPECT_TRUE(MatchesGolden(img, Golden("xp_tab_control.png")));

  // Painted with the pointer over a tab, that tab lights.
  POINT p = f.Inside(2);
  // SetCursorPos takes screen coordinates, while TabRect gives client ones.
  ClientToScreen(f.tabs.Handle(), p);
  SetCursorPos(p.x, p.y);
  QImage hot = Picture(f.tabs);
  EXPECT_EQ(PixelOf(hot, r1.left + 5, r1.top + 1), kT3);
  EXPECT_EQ(PixelOf(hot, r1.left + 5, r1.top + 3), RGB(255, 199, 60));

  f.tabs.SetEnabled(false);
  QImage disabled = Picture(f.tabs);
  // Counts pixels in the exact grey of disabled text inside the tab, clear of its outline. More
  // than five proves that the title is drawn grey without depending on the shape of the glyphs.
  int grey = 0;
  for (int x = r1.left + 4; x < r1.right - 4; ++x)
    for (int y = r1.top + 3; y < r1.bottom - 1; ++y) grey += PixelOf(disabled, x, y) == RGB(161, 161, 146);
  EXPECT_GT(grey, 5);
}

TEST(XPTabControl, TabClickingKeepsTheLastTabPressed) {
  TabsFixture f;
  EXPECT_EQ(f.tabs.TabClicking(), -1);
  POINT p = f.Inside(2);
  SendMouseInput(f.tabs.Handle(), WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  SendMouseInput(f.tabs.Handle(), WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(f.tabs.TabClicking(), 2);
  // A press in the body hits no tab: the last pressed tab stays 2 and no further events are
  // logged.
  SendMouseInput(f.tabs.Handle(), WM_LBUTTONDOWN, 100, 80, MK_LBUTTON);   // in the body
  EXPECT_EQ(f.tabs.TabClicking(), 2);
  EXPECT_EQ(f.events, (std::vector<std::string>{"changing, pressed 2", "change 2"}));

  // With tabs but none selected the row and body are painted and no tab stands out.
  f.tabs.SetTabIndex(-1);
  QImage img = Picture(f.tabs);
  RECT r0 = f.tabs.TabRect(0);
  EXPECT_EQ(PixelOf(img, r0.left + 5, r0.top + 1), kT2);
  // With tab 0 selected, this pixel would carry the wider tab's outline; now it shows the parent.
  EXPECT_EQ(PixelOf(img, r0.left - 2, r0.top + 5), kBg);
}

TEST(XPPageControl, PagesAreWhiteAndFollowTheSelectedTab) {
  Host host{400, 300};
  TXPPageControl pages(&host);
  pages.SetBounds(0, 0, 300, 200);
  TTabSheet* a = pages.AddPage("行情");
  TTabSheet* b = pages.AddPage("交易");
  bool allow = true;
  pages.OnChanging = [&](TObject*, bool& ok) { ok = allow; };
  host.ShowNow();
  EXPECT_TRUE(a->isVisible());
  EXPECT_FALSE(b->isVisible());
  RECT d = pages.DisplayRect();
  // The right and bottom of a RECT are exclusive, so plain differences give the width and height
  // for QRect.
  EXPECT_EQ(a->geometry(), QRect(d.left, d.top, d.right - d.left, d.bottom - d.top));
  EXPECT_EQ(PixelOf(Picture(*a), 5, 5), RGB(255, 255, 255));
  RECT r = pages.TabRect(1);
  allow = false;
  // The button is pressed but not released: the switch is asked for on the press, and a refusal
  // leaves the old page active.
  SendMouseInput(pages.Handle(), WM_LBUTTONDOWN, r.left + 5, r.top + 5, MK_LBUTTON);
  EXPECT_EQ(pages.ActivePage(), a);
  allow = true;
  SendMouseInput(pages.Handle(), WM_LBUTTONDOWN, r.left + 5, r.top + 5, MK_LBUTTON);
  EXPECT_EQ(pages.ActivePage(), b);
  EXPECT_TRUE(b->isVisible());
  EXPECT_FALSE(a->isVisible());
  // The sheet's caption is the text of its tab, so renaming the sheet renames the tab.
  b->SetCaption("委托");
  EXPECT_EQ(pages.TabText(1), "委托");
}

}  // namespace
}  // namespace zenterm
