/*
 * Tests a drop-down box, and an up-down control paired with an edit, through simulated input. Each
 * fixture holds a host, the control under test and a panel to move the pointer to. Its handlers
 * append strings to events, so a single comparison covers the kind, order and number of the
 * events. Colours are read from what the control has painted, at positions worked out from its own
 * button rectangle or its size.
 */
#include "analysis/controls/xp_combo.h"

#include <gtest/gtest.h>

#include <QListWidget>

#include "analysis/controls/panel.h"
#include "analysis/controls/tests/control_fixture.h"
#include "analysis/controls/xp_edits.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::MatchesGolden;
using plat::testing::PixelOf;
using plat::testing::PumpFor;
using plat::testing::PumpUntil;
using testing::Golden;
using testing::Host;
using testing::Picture;

struct ComboFixture {
  Host host{300, 200};
  TXPComboBox combo{&host};
  TPanel elsewhere{&host};
  std::vector<std::string> events;
  ComboFixture() {
    combo.SetStyle(csDropDownList);
    combo.SetBounds(10, 10, 120, 21);
    combo.SetItems({"1.限价", "2.对价", "3.市价"});
    combo.SetItemIndex(0);
    // The handlers are set after SetItemIndex, so events starts empty whatever that call raises.
    combo.OnSelect = [this](TObject*) { events.push_back("select " + combo.Text()); };
    combo.OnClick = [this](TObject*) { events.push_back("click"); };
    elsewhere.SetBounds(200, 100, 50, 50);
    host.ShowNow();
    elsewhere.SetFocus();
  }
  RECT Button() {
    COMBOBOXINFO info;
    combo.Perform(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info.rcButton;
  }
  // A pixel of the button face, clear of the chevron, in window coordinates.
  COLORREF Face() {
    RECT b = Button();
    // Button() gives client coordinates. The last 1 in each sum steps over the one-pixel border
    // into window coordinates, and the 2 and 1 before it step into the face.
    return PixelOf(combo.BackingImage(), b.left + 2 + 1, b.top + 1 + 1);
  }
};

TEST(XPComboBox, ButtonFaceFollowsTheMouseAnywhereOverTheBox) {
  ComboFixture f;
  RECT b = f.Button();
  // A box of 120 by 21 has a client area of 118 by 19. The button is 17 wide and lies 2 inside
  // that area, which makes (99, 2, 116, 17).
  EXPECT_EQ(b, (RECT{118 - 2 - 17, 2, 118 - 2, 19 - 2}));
  QImage rest = Picture(f.combo);
  EXPECT_EQ(PixelOf(rest, 0, 0), kXPFrameColor);
  EXPECT_EQ(f.Face(), kXPFaceRest);
  // The chevron round the button's centre; the native border's inner parts in the box colour.
  int cx = b.left + (b.right - b.left - 1) / 2, cy = (b.top - 2) + (b.bottom - b.top + 2) / 2;
  EXPECT_EQ(PixelOf(rest, 1 + cx, 1 + cy + 3), kXPChevron);
  EXPECT_EQ(PixelOf(rest, 1 + cx - 4, 1 + cy - 1), kXPChevron);
  EXPECT_EQ(PixelOf(rest, 1 + cx, 1 + cy - 1), kXPFaceRest);
  EXPECT_EQ(PixelOf(rest, 1 + 0, 1 + 8), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(rest, 1 + b.left, 1 + 5), kXPFrameColor);
  EXPECT_TRUE(MatchesGolden(rest, Golden("xp_combo_rest.png")));

  SendMouseInput(f.combo.Handle(), WM_MOUSEMOVE, 10, 10);   // over the text, not the button
  EXPECT_EQ(f.combo.FButtonState, 2);
  EXPECT_EQ(f.Face(), kXPFaceHover);
  SendMouseInput(f.combo.Handle(), WM_MOUSEMOVE, 12, 10, MK_LBUTTON);
  EXPECT_EQ(f.Face(), kXPFaceHeld);
  SendMouseInput(f.elsewhere.Handle(), WM_MOUSEMOVE, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return f.combo.FHot == 0; }));
  EXPECT_EQ(f.Face(), kXPFaceRest);
}

TEST(XPComboBox, ChoosesFromItsListAndTheKeys) {
  ComboFixture f;
  SendMouseInput(f.combo.Handle(), WM_LBUTTONDOWN, 20, 10, MK_LBUTTON);
  ASSERT_TRUE(f.combo.DroppedDown());
  // The list is found through the handle in the combo's info and then used as a Qt widget, so that
  // the test can choose an item by emitting its signal.
  auto* list = qobject_cast<QListWidget*>(WidgetOf(
      [&] { COMBOBOXINFO i; f.combo.Perform(CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&i)); return i.hwndList; }()));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 3);
  emit list->itemClicked(list->item(2));
  EXPECT_FALSE(f.combo.DroppedDown());
  EXPECT_EQ(f.combo.ItemIndex(), 2);
  f.combo.SetFocus();
  SendKeyInput(f.combo.Handle(), VK_UP, true);
  EXPECT_EQ(f.combo.Text(), "2.对价");
  // Both ways of choosing raise OnClick before OnSelect, and the Up key goes from index 2 to 1.
  EXPECT_EQ(f.events, (std::vector<std::string>{"click", "select 3.市价", "click", "select 2.对价"}));
  SendKeyInput(f.combo.Handle(), VK_F4, true);
  EXPECT_TRUE(f.combo.DroppedDown());
  // Closed again so that no list is left open when the fixture is destroyed.
  f.combo.SetDroppedDown(false);
}

struct UpDownFixture {
  Host host{300, 200};
  TXPEdit price{&host};
  TXPUpDown updown{&host};
  TPanel elsewhere{&host};
  std::vector<std::string> events;
  bool allow = true;
  UpDownFixture() {
    price.SetBounds(10, 10, 80, 25);
    updown.SetBounds(90, 10, 17, 25);
    // The range goes first, so that 1234 lies within it when the position is set.
    updown.SetMax(5000);
    updown.SetPosition(1234);
    updown.SetAssociate(&price);
    updown.OnChangingEx = [this](TObject*, bool& ok, short v, TUpDownDirection d) {
      events.push_back("changing " + std::to_string(v) + (d == updUp ? " up" : d == updDown ? " down" : " none"));
      // The answer goes back through the reference. With allow false the step is still recorded,
      // but the position stays and no OnClick follows.
      ok = allow;
    };
    updown.OnClick = [this](TObject*, TUDBtnType b) { events.push_back(b == btNext ? "next" : "prev"); };
    elsewhere.SetBounds(200, 100, 50, 50);
    host.ShowNow();
  }
};

TEST(XPUpDown, HalvesLightAndHoldWithTheMiddleLineForNeither) {
  // A height of 25 leaves row 12 to neither half, with 0 to 11 above it and 13 to 24 below. At 24
  // there is no such row: 11 is in the upper half and 12 in the lower.
  struct Case { int y; int hit; } cases[] = {{0, 1}, {11, 1}, {12, 0}, {13, 2}, {24, 2}};
  UpDownFixture f;
  for (const Case& c : cases) EXPECT_EQ(f.updown.HitButton(5, c.y), c.hit) << c.y;
  f.updown.SetBounds(90, 10, 17, 24);
  EXPECT_EQ(f.updown.HitButton(5, 11), 1);
  EXPECT_EQ(f.updown.HitButton(5, 12), 2);
  f.updown.SetBounds(90, 10, 17, 25);

  HWND h = f.updown.Handle();
  SendMouseInput(h, WM_MOUSEMOVE, 8, 3);
  // FButtonState is not the hit number: the upper half has hit 1 but gives 3 while hovered. The
  // lower half gives 2 while held, and 0 means neither.
  EXPECT_EQ(f.updown.FButtonState, 3);
  QImage hot = f.updown.BackingImage().copy();
  EXPECT_EQ(PixelOf(hot, 3, 4), RGB(221, 239, 253));
  EXPECT_EQ(PixelOf(hot, 0, 1), RGB(152, 177, 228));   // the hovered button's outline
  EXPECT_EQ(PixelOf(hot, 3, 20), kXPFaceRest);
  SendMouseInput(h, WM_MOUSEMOVE, 8, 12);
  EXPECT_EQ(f.updown.FButtonState, 0);
  SendMouseInput(h, WM_MOUSEMOVE, 8, 20, MK_LBUTTON);
  EXPECT_EQ(f.updown.FButtonState, 2);
  QImage held = f.updown.BackingImage().copy();
  EXPECT_EQ(PixelOf(held, 3, 20), RGB(138, 165, 244));
  // Frame on top, right and bottom; chevrons about the quarter lines.
  EXPECT_EQ(PixelOf(held, 5, 0), kXPFrameColor);
  EXPECT_EQ(PixelOf(held, 16, 10), kXPFrameColor);
  EXPECT_EQ(PixelOf(held, 0, 24), kXPFrameColor);
  // The upper chevron has its tip at (8, 5) and its left arm at (5, 8), while (8, 8) between the
  // arms keeps the face colour.
  EXPECT_EQ(PixelOf(held, 8, 5), kXPChevron);
  EXPECT_EQ(PixelOf(held, 5, 8), kXPChevron);
  EXPECT_EQ(PixelOf(held, 8, 8), kXPFaceRest);
  EXPECT_EQ(PixelOf(held, 8, 19), kXPChevron);
  EXPECT_TRUE(MatchesGolden(held, Golden("xp_updown_held.png")));
  SendMouseInput(f.elsewhere.Handle(), WM_MOUSEMOVE, 5, 5);
  ASSERT_TRUE(PumpUntil([&] { return f.updown.FButtonState == 0; }));
}

TEST(XPUpDown, StepsAskFirstShowInTheBuddyAndRepeatWhileHeld) {
  UpDownFixture f;
  // No step has been made yet: the set-up alone put the position into the edit, with a thousands
  // separator.
  EXPECT_EQ(f.price.Text(), "1,234");
  HWND h = f.updown.Handle();
  SendMouseInput(h, WM_LBUTTONDOWN, 8, 3, MK_LBUTTON);
  SendMouseInput(h, WM_LBUTTONUP, 8, 3);
  EXPECT_EQ(f.updown.Position(), 1235);
  EXPECT_EQ(f.price.Text(), "1,235");
  f.allow = false;
  SendMouseInput(h, WM_LBUTTONDOWN, 8, 20, MK_LBUTTON);
  SendMouseInput(h, WM_LBUTTONUP, 8, 20);
  EXPECT_EQ(f.updown.Position(), 1235);
  EXPECT_EQ(f.events, (std::vector<std::string>{"changing 1235 up", "next", "changing 1234 down"}));

  f.allow = true;
  f.events.clear();
  SendMouseInput(h, WM_LBUTTONDOWN, 8, 20, MK_LBUTTON);
  // Held long enough for the first step and at least two repeats. The exact number depends on
  // timing, so only a lower bound is checked.
  PumpFor(650);
  SendMouseInput(h, WM_LBUTTONUP, 8, 20);
  EXPECT_GE(1235 - f.updown.Position(), 3);   // the native repeat

  // The arrow keys in the buddy step too; at the top the direction is none.
  f.updown.SetPosition(5000);
  f.events.clear();
  f.price.SetFocus();
  // No window is given for the key, so the step depends on the focus set just above.
  SendKeyInput(0, VK_UP, true);
  EXPECT_EQ(f.updown.Position(), 5000);
  // The handler is asked about 5001, past the maximum. Although it allows the step, the position
  // stays at 5000 and OnClick is not raised.
  EXPECT_EQ(f.events, (std::vector<std::string>{"changing 5001 none"}));
}

}  // namespace
}  // namespace zenterm
