/*
 * Operates scroll bars with simulated clicks, drags and keys and checks position, events and
 * painting. Three of the tests use a fixture that records each OnScroll code with its position and
 * counts OnChange. The fourth places a bar in a plain window and reads the messages that window
 * receives. The points clicked follow from the fixed size of the bar, with a 17-pixel arrow at
 * each end.
 */
#include "analysis/controls/zentrik_scroll_bar.h"

#include <gtest/gtest.h>

#include "analysis/controls/tests/control_fixture.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;
using plat::testing::PumpFor;
using testing::Host;
using testing::Picture;

// A vertical bar of 0..100 with a page of 10, recording its events.
struct BarFixture {
  Host host;
  TZentrikScrollBar bar{&host};
  std::vector<std::pair<TScrollCode, int>> scrolls;
  int changes = 0;
  BarFixture() {
    bar.SetKind(sbVertical);
    // At 200 pixels high, the lower arrow covers y from 183 to 199, so a click at 190 hits it.
    bar.SetBounds(10, 10, 17, 200);
    bar.SetPageSize(10);
    bar.SetLargeChange(10);
    bar.OnScroll = [this](TObject* s, TScrollCode code, int& pos) {
      EXPECT_EQ(s, &bar);
      scrolls.push_back({code, pos});
    };
    bar.OnChange = [this](TObject*) { ++changes; };
    host.ShowNow();
  }
  void Click(int x, int y) {
    SendMouseInput(bar.Handle(), WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    SendMouseInput(bar.Handle(), WM_LBUTTONUP, x, y);
  }
};

TEST(ScrollBar, ArrowsPagesAndKeysRaiseScrollThenChange) {
  BarFixture f;
  f.Click(8, 190);   // lower arrow
  EXPECT_EQ(f.bar.Position(), 1);
  EXPECT_EQ(f.changes, 1);
  // One click gives two scroll events, the step and then the end of scrolling, but a single
  // change.
  ASSERT_EQ(f.scrolls.size(), 2u);
  EXPECT_EQ(f.scrolls[0], (std::pair{scLineDown, 1}));
  EXPECT_EQ(f.scrolls[1], (std::pair{scEndScroll, 1}));

  f.scrolls.clear();
  f.Click(8, 150);   // below the thumb
  // A click between thumb and arrow adds the large change: 1 + 10 = 11.
  EXPECT_EQ(f.bar.Position(), 11);
  EXPECT_EQ(f.scrolls.front(), (std::pair{scPageDown, 11}));

  // A handler may change where the bar goes.
  f.bar.OnScroll = [](TObject*, TScrollCode code, int& pos) {
    // The position is passed by reference, so the 50 written here replaces the single step up.
    if (code == scLineUp) pos = 50;
  };
  f.bar.SetFocus();
  SendKeyInput(f.bar.Handle(), VK_UP, true);
  EXPECT_EQ(f.bar.Position(), 50);
  SendKeyInput(f.bar.Handle(), VK_END, true);
  EXPECT_EQ(f.bar.Position(), 91);   // the last page starts at 100 - 10 + 1
}

TEST(ScrollBar, HeldArrowRepeatsAndTheThumbDrags) {
  BarFixture f;
  SendMouseInput(f.bar.Handle(), WM_LBUTTONDOWN, 8, 190, MK_LBUTTON);
  // Held long enough for the first step, the delay before repeating and some repeats. The check
  // asks for at least three steps, since the exact number depends on timing.
  PumpFor(700);
  SendMouseInput(f.bar.Handle(), WM_LBUTTONUP, 8, 190);
  EXPECT_GE(f.bar.Position(), 3);
  int held = f.bar.Position();
  PumpFor(120);
  EXPECT_EQ(f.bar.Position(), held);   // stops on release

  // Back to 0, so the thumb is at the top and half its travel matches half the range.
  f.bar.SetPosition(0);
  f.scrolls.clear();
  RECT t = f.bar.ThumbRect();
  int y = (t.top + t.bottom) / 2;
  SendMouseInput(f.bar.Handle(), WM_LBUTTONDOWN, 8, y, MK_LBUTTON);
  // The thumb's travel is the height less both arrows and the thumb itself. Half of it covers half
  // of 0 to 91, about 45, and the tolerance of 1 absorbs rounding.
  int track = 200 - 2 * 17 - (t.bottom - t.top);
  SendMouseInput(f.bar.Handle(), WM_MOUSEMOVE, 8, y + track / 2, MK_LBUTTON);
  SendMouseInput(f.bar.Handle(), WM_LBUTTONUP, 8, y + track / 2);
  ASSERT_GE(f.scrolls.size(), 3u);
  EXPECT_EQ(f.scrolls[0].first, scTrack);
  EXPECT_NEAR(f.scrolls[0].second, 45, 1);
  // On release the final position comes second to last, just before the end of scrolling.
  EXPECT_EQ(f.scrolls[f.scrolls.size() - 2].first, scPosition);
  EXPECT_EQ(f.scrolls.back().first, scEndScroll);
  EXPECT_NEAR(f.bar.Position(), 45, 1);
}

TEST(ScrollBar, TellsAPlainParentWindowTheNativeWay) {
  plat::testing::TestWindow parent(nullptr, 100, 100);
  TScrollBar bar(&parent);
  bar.SetBounds(0, 0, 100, 17);
  parent.show();
  plat::testing::PumpFor(10);
  SendMouseInput(bar.Handle(), WM_LBUTTONDOWN, 95, 8, MK_LBUTTON);
  SendMouseInput(bar.Handle(), WM_LBUTTONUP, 95, 8);
  auto seen = parent.Messages(WM_HSCROLL);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(LOWORD(seen[0].wParam), SB_LINERIGHT);
  // The message carries the bar's handle in lParam, which lets a parent with several bars tell
  // them apart.
  EXPECT_EQ(static_cast<HWND>(seen[0].lParam), bar.Handle());
  EXPECT_EQ(LOWORD(seen[1].wParam), SB_ENDSCROLL);
}

TEST(ZentrikScrollBar, OwnerPaintsTheFaceAndTheBehaviourStays) {
  BarFixture f;
  QImage native = Picture(f.bar);
  // The native face is checked before OnDraw is assigned, to show that the handler is what
  // replaces it.
  EXPECT_EQ(PixelOf(native, 0, 0), GetSysColor(COLOR_3DLIGHT));   // the native arrow button

  int draws = 0;
  f.bar.OnDraw = [&](TObject*, HDC dc, RECT& r) {
    ++draws;
    EXPECT_EQ(r, (RECT{0, 0, 17, 200}));
    FillSolid(dc, RECT{0, 0, 17, 100}, RGB(10, 20, 30));   // only the upper half
  };
  HDC dc = GetDC(f.bar.Handle());
  // Red is laid over the whole bar first; the handler paints the upper half, so red must survive
  // below if nothing erases or draws there.
  FillSolid(dc, RECT{0, 0, 17, 200}, RGB(250, 0, 0));
  ReleaseDC(f.bar.Handle(), dc);
  QImage owned = Picture(f.bar);
  EXPECT_GE(draws, 1);
  EXPECT_EQ(PixelsNotOf(owned, QRect(0, 0, 17, 100), RGB(10, 20, 30)), 0);
  EXPECT_EQ(PixelsNotOf(owned, QRect(0, 100, 17, 100), RGB(250, 0, 0)), 0);   // never erased

  f.Click(8, 190);
  f.Click(8, 150);
  // Arrow and page clicks still add up to 1 + 10 = 11 with two changes, although the thumb and
  // arrows are no longer drawn.
  EXPECT_EQ(f.bar.Position(), 11);
  EXPECT_EQ(f.changes, 2);
}

}  // namespace
}  // namespace zenterm
