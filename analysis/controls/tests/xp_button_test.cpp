/*
 * Sends mouse and key input to owner-drawn buttons and checks their state fields, events and
 * painted pixels. ButtonFixture builds the shared scene: a coloured panel holding the button, a
 * click counter, and a second panel that takes the focus and the pointer away. Single pixels are
 * held to exact colours, and the main looks are also compared whole with golden images. Picture
 * asks for a painting, while BackingImage reads what the control has already painted in answer to
 * input.
 */
#include "analysis/controls/xp_button.h"

#include <gtest/gtest.h>

#include "analysis/controls/panel.h"
#include "analysis/controls/tests/control_fixture.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::MatchesGolden;
using plat::testing::PixelOf;
using plat::testing::PumpUntil;
using testing::Golden;
using testing::Host;
using testing::Picture;

// The three channels differ, so a mix-up of red, green and blue cannot pass the pixel checks.
constexpr COLORREF kParent = RGB(200, 220, 240);

// Buttons on a coloured panel, and a second window to move the mouse to.
struct ButtonFixture {
  // Members are built in this order and destroyed in reverse. Each control takes its parent's
  // address, so host must stay ahead of the panels and panel ahead of button.
  Host host{300, 200};
  TPanel panel{&host};
  TXPButton button{&panel};
  TPanel elsewhere{&host};
  int clicks = 0;
  ButtonFixture() {
    panel.SetBounds(0, 0, 200, 100);
    panel.SetBevelOuter(bvNone);
    panel.SetColor(kParent);
    button.SetBounds(10, 10, 75, 23);
    button.SetCaption("确定");
    // The handler keeps this, so a fixture must stay where it was built and not be copied.
    button.OnClick = [this](TObject*) { ++clicks; };
    elsewhere.SetBounds(210, 0, 50, 50);
    host.ShowNow();
    elsewhere.SetFocus();   // not the button, which would take the focus as the first tab stop
  }
  void Leave() { SendMouseInput(elsewhere.Handle(), WM_MOUSEMOVE, 5, 5); }
};

// One button goes through its looks in turn, and each is undone before the next: default is
// switched off before the hover, and the hover must have ended before the button is disabled.
TEST(XPButton, StatesPaintTheirFacesOverTheParentsColour) {
  ButtonFixture f;
  int w = 75, h = 23;
  QImage normal = Picture(f.button);
  EXPECT_EQ(PixelOf(normal, 0, 0), kParent);                           // outside the rounded frame
  // Derived from the parent's colour by subtracting 12, 14 and 15, which gives (188, 206, 225).
  EXPECT_EQ(PixelOf(normal, 5, 0), RGB(200 - 12, 220 - 14, 240 - 15));  // dark edge
  EXPECT_EQ(PixelOf(normal, 5, h - 1), RGB(214, 236, 254));            // light edge, capped
  EXPECT_EQ(PixelOf(normal, 10, 1), RGB(0, 60, 116));                  // border
  EXPECT_EQ(PixelOf(normal, 2, 2), RGB(85, 125, 162));
  EXPECT_EQ(PixelOf(normal, w - 3, h - 3), RGB(72, 110, 144));
  EXPECT_EQ(PixelOf(normal, 10, 2), RGB(255, 255, 255));              // face gradient start
  EXPECT_EQ(PixelOf(normal, 10, h - 6), RGB(240, 240, 234));          // and end
  EXPECT_TRUE(MatchesGolden(normal, Golden("xp_button_normal.png")));

  f.button.SetDefault(true);
  QImage def = Picture(f.button);
  EXPECT_EQ(PixelOf(def, 2, 2), RGB(39, 77, 133));
  EXPECT_EQ(PixelOf(def, 2, 3), RGB(188, 212, 246));                  // inner frame start
  EXPECT_EQ(PixelOf(def, 2, h - 4), RGB(137, 173, 228));              // and end
  EXPECT_TRUE(MatchesGolden(def, Golden("xp_button_default.png")));
  f.button.SetDefault(false);

  SendMouseInput(f.button.Handle(), WM_MOUSEMOVE, 20, 10);
  // A deep copy, so later painting cannot change the picture under test.
  QImage hot = f.button.BackingImage().copy();
  EXPECT_EQ(PixelOf(hot, 10, h - 3), RGB(229, 151, 0));
  EXPECT_TRUE(MatchesGolden(hot, Golden("xp_button_hot.png")));
  f.Leave();
  // The hover may end only once messages are pumped, so the test waits for it and stops here if it
  // never ends.
  ASSERT_TRUE(PumpUntil([&] { return f.button.FHot == 0; }));

  f.button.SetEnabled(false);
  QImage disabled = Picture(f.button);
  EXPECT_EQ(PixelOf(disabled, 10, 10), RGB(245, 244, 234));
  EXPECT_EQ(PixelOf(disabled, 2, 2), RGB(216, 214, 202));
  EXPECT_EQ(PixelOf(disabled, 0, 5), kParent);                          // no dark edge
  EXPECT_TRUE(MatchesGolden(disabled, Golden("xp_button_disabled.png")));
  SendMouseInput(f.button.Handle(), WM_MOUSEMOVE, 20, 10);
  EXPECT_EQ(f.button.FHot, 0);                                          // no hover effect
}

TEST(XPButton, PressDragAndReleaseFollowThePointer) {
  ButtonFixture f;
  HWND b = f.button.Handle();
  SendMouseInput(b, WM_MOUSEMOVE, 20, 10);
  SendMouseInput(b, WM_LBUTTONDOWN, 20, 10, MK_LBUTTON);
  EXPECT_EQ(f.button.FPressed, 1);
  QImage pressed = f.button.BackingImage().copy();
  EXPECT_EQ(PixelOf(pressed, 10, 2), RGB(209, 204, 193));
  EXPECT_EQ(PixelOf(pressed, 2, 4), RGB(218, 216, 207));
  EXPECT_TRUE(MatchesGolden(pressed, Golden("xp_button_pressed.png")));

  // MK_LBUTTON in the moves says that the button is still held. The pressed look goes at x = 120,
  // beyond the width of 75, and returns at x = 30, but a click is decided only where the button is
  // released.
  SendMouseInput(b, WM_MOUSEMOVE, 120, 10, MK_LBUTTON);   // dragged off
  EXPECT_EQ(f.button.FPressed, 0);
  SendMouseInput(b, WM_MOUSEMOVE, 30, 10, MK_LBUTTON);    // and back
  EXPECT_EQ(f.button.FPressed, 1);
  SendMouseInput(b, WM_MOUSEMOVE, 120, 10, MK_LBUTTON);
  SendMouseInput(b, WM_LBUTTONUP, 120, 10);
  EXPECT_EQ(f.clicks, 0);                                 // released outside: no click

  // A double click is two clicks.
  SendMouseInput(b, WM_LBUTTONDOWN, 20, 10, MK_LBUTTON);
  SendMouseInput(b, WM_LBUTTONUP, 20, 10);
  // Windows sends the second press of a double click as WM_LBUTTONDBLCLK instead of
  // WM_LBUTTONDOWN, so a button that ignored this message would count one click here.
  SendMouseInput(b, WM_LBUTTONDBLCLK, 20, 10, MK_LBUTTON);
  SendMouseInput(b, WM_LBUTTONUP, 20, 10);
  EXPECT_EQ(f.clicks, 2);

  // The space bar clicks too.
  SendKeyInput(b, VK_SPACE, true);
  SendKeyInput(b, VK_SPACE, false);
  EXPECT_EQ(f.clicks, 3);
}

TEST(XPButton, FocusLookRaisesEnterAndExitOnceAndTheStyleStaysOwnerDrawn) {
  // Declared before the fixture so that it outlives the button, whose handlers write to it.
  std::vector<std::string> events;
  ButtonFixture f;
  QImage unfocused = Picture(f.button);
  // The mask keeps the low five bits, so other style flags do not affect the comparison.
  EXPECT_EQ(GetWindowLong(f.button.Handle(), GWL_STYLE) & 0x1F, BS_OWNERDRAW);
  f.button.OnEnter = [&](TObject*) { events.push_back("enter"); };
  f.button.OnExit = [&](TObject*) { events.push_back("exit"); };
  f.button.SetFocus();
  // Painted twice because the focus look raises its event only when it changes; the second
  // painting must add nothing.
  Picture(f.button);
  Picture(f.button);
  // The framework's own focus event and the one from the focus look.
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "enter"}));
  EXPECT_EQ(f.button.FFocusShown, 1);
  // The dotted focus rectangle at (3, 3, W - 3, H - 3).
  QImage focused = f.button.BackingImage().copy();
  // Row 3 of the rectangle is 69 pixels wide, and dots cover about half of them, so more than 30
  // must differ. The three rows above it must not change.
  EXPECT_GT(plat::testing::DifferingPixels(focused.copy(3, 3, 69, 1), unfocused.copy(3, 3, 69, 1)), 30);
  EXPECT_EQ(plat::testing::DifferingPixels(focused.copy(0, 0, 75, 3), unfocused.copy(0, 0, 75, 3)), 0);
  // Focus moves among buttons re-style them; owner-draw survives.
  EXPECT_EQ(GetWindowLong(f.button.Handle(), GWL_STYLE) & 0x1F, BS_OWNERDRAW);

  events.clear();
  f.elsewhere.SetFocus();
  Picture(f.button);
  EXPECT_EQ(events, (std::vector<std::string>{"exit", "exit"}));
  EXPECT_EQ(f.button.FFocusShown, 0);
}

TEST(XPButton, LowButtonsSkipTheirGradientsAndEmptyCaptionsAreNotDrawn) {
  ButtonFixture f;
  int captions = 0;
  // The caption rectangle is the button inset by 4 on each side. A size of 75 by 7 gives (4, 4,
  // 71, 3), with its bottom above its top, and a width of 8 gives left and right both 4, so
  // neither reaches the handler. A size of 20 by 20 gives (4, 4, 16, 16), which does.
  f.button.OnDrawCaption = [&](TObject*, HDC, RECT& r) {
    ++captions;
    EXPECT_EQ(r, (RECT{4, 4, 71, 3}));
  };
  f.button.SetDefault(true);
  f.button.SetBounds(10, 10, 75, 7);   // H - 7 = 0: one inner-frame line in its start colour
  QImage img = Picture(f.button);
  EXPECT_EQ(PixelOf(img, 3, 3), RGB(188, 212, 246));
  EXPECT_EQ(captions, 0);   // (4, 4, 71, 3) is empty
  f.button.SetBounds(10, 10, 8, 30);
  Picture(f.button);
  EXPECT_EQ(captions, 0);
  f.button.SetBounds(10, 10, 20, 20);
  f.button.OnDrawCaption = [&](TObject*, HDC, RECT& r) {
    ++captions;
    EXPECT_EQ(r, (RECT{4, 4, 16, 16}));
  };
  Picture(f.button);
  EXPECT_GE(captions, 1);
}

TEST(XPPushRadioButton, CheckedShowsPressedAndSiblingsTurnOff) {
  ButtonFixture f;
  TXPPushRadioButton a(&f.panel), b(&f.panel);
  a.SetBounds(10, 40, 60, 23);
  b.SetBounds(80, 40, 60, 23);
  // The two were created after the host was shown, so they must be shown explicitly.
  a.show();
  b.show();
  Picture(a);
  EXPECT_EQ(PixelOf(Picture(a), 10, 2), RGB(255, 255, 255));
  std::vector<std::string> clicks;
  a.OnClick = [&](TObject*) { clicks.push_back("a"); };
  b.OnClick = [&](TObject*) { clicks.push_back("b"); };
  SendMouseInput(a.Handle(), WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  SendMouseInput(a.Handle(), WM_LBUTTONUP, 10, 10);
  EXPECT_TRUE(a.Checked());
  // The pointer leaves first, so that the pixel below shows the checked look and not the hover.
  f.Leave();
  PumpUntil([&] { return a.FHot == 0; });
  EXPECT_EQ(PixelOf(a.BackingImage(), 10, 2), RGB(209, 204, 193));   // pressed while checked
  // Checking b from code turns its sibling a off and also raises b's OnClick, which is why "b" is
  // recorded although no mouse input went to b.
  b.SetChecked(true);
  EXPECT_FALSE(a.Checked());
  // The change of checked state repaints by itself.
  PumpUntil([&] { return PixelOf(a.BackingImage(), 10, 2) == RGB(255, 255, 255); });
  EXPECT_EQ(PixelOf(a.BackingImage(), 10, 2), RGB(255, 255, 255));
  EXPECT_EQ(clicks, (std::vector<std::string>{"a", "b"}));
  // A double click is one click and a double-click event.
  int dbl = 0;
  a.OnDblClick = [&](TObject*) { ++dbl; };
  SendMouseInput(a.Handle(), WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  SendMouseInput(a.Handle(), WM_LBUTTONUP, 10, 10);
  SendMouseInput(a.Handle(), WM_LBUTTONDBLCLK, 10, 10, MK_LBUTTON);
  SendMouseInput(a.Handle(), WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(dbl, 1);
  // Two presses add one click, from 2 to 3, because the second press went to OnDblClick. TXPButton
  // counts both.
  EXPECT_EQ(clicks.size(), 3u);
}

}  // namespace
}  // namespace zenterm
