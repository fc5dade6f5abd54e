/*
 * Puts a real menu bar on a panel inside a test frame, drives it with window messages, and checks
 * its rectangles, painted pixels, system commands and pop-up menus. SetUp writes a skin of known
 * sizes and colours first, so a pixel's colour tells which part of the bar painted it. A test
 * fills the menu, then calls MakeBar, which creates the bar and lays it out; input goes in through
 * Mouse, and results come back from the bar's getters, from the commands the frame recorded, or
 * from the backing image. The last two tests use the settings fixture without that skin, to check
 * the fallback look and the font size limits.
 */
#include "analysis/shell/menu_bar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "analysis/core/tests/settings_fixture.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/menu_item.h"
#include "platform/menu.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/testing/gui_support.h"

namespace zenterm {
namespace {

using plat::testing::PixelOf;
using plat::testing::Scoped;
using plat::testing::TestWindow;

// Neither colour can come from the background: its blue value is 50 from end to end, while these
// have 30 and 200. A pixel equal to one of them was painted as hot item or caption.
constexpr plat::COLORREF kHot = plat::RGB(10, 200, 30);
constexpr plat::COLORREF kCaption = plat::RGB(250, 0, 200);
// With the right bitmap 100 wide, items and caption have to end by x 500.
constexpr int kBarWidth = 600;
constexpr int kBarHeight = 25;

// A skin of plain bitmaps: left 30 wide, right 100 wide, buttons 16 x 16.
class MenuBarTest : public testing::SettingsFixture {
 protected:
  // The skin has to be on disk before a bar is constructed, since construction already reads
  // skin.ini; the font size test at the end relies on that too.
  void SetUp() override {
    SettingsFixture::SetUp();
    const std::string skin = tmp.path() + "prog/bin/skin/default/";
    plat::MakeDirs(skin);
    // In a bar 600 wide the left bitmap covers x 0 to 29 and the right one x 500 to 599. The
    // gradient fills x 30 to 499 between them.
    SaveBitmap(skin + "lefttop.bmp", 30, kBarHeight, QColor(200, 100, 50));
    SaveBitmap(skin + "righttop.bmp", 100, kBarHeight, QColor(100, 150, 50));
    for (const char* name : {"minnormal.bmp", "maxnormal.bmp", "restorenormal.bmp", "closenormal.bmp"}) {
      SaveBitmap(skin + name, 16, 16, QColor(0, 0, 0));
    }
    plat::IniWriteInt(skin + "skin.ini", "Color", "HotBackground", static_cast<int>(kHot));
    plat::IniWriteInt(skin + "skin.ini", "Color", "CaptionText", static_cast<int>(kCaption));
    plat::IniWriteString(skin + "skin.ini", "CaptionFont", "Name", "Arial");
    plat::IniWriteInt(skin + "skin.ini", "CaptionFont", "Style", 1);

    frame = std::make_unique<TestWindow>(nullptr, 800, 200);
    // The frame only records the system commands; closing it would end the test's window.
    frame->handler = [](plat::UINT msg, plat::WPARAM, plat::LPARAM) -> std::optional<plat::LRESULT> {
      if (msg == plat::WM_SYSCOMMAND) return 0;
      return std::nullopt;
    };
    frame->show();
    // The bar's direct parent is this panel and not the frame, so the tests also show that
    // commands and drags reach the top window.
    panel = std::make_unique<TestWindow>(frame.get(), kBarWidth, kBarHeight);
    panel->show();
  }
  // Windows go from child to parent: bar, panel, frame. The pop-up responder is global, and one
  // left set would answer for the next test with captures that no longer exist.
  void TearDown() override {
    plat::SetPopupMenuResponder(nullptr);
    bar.reset();
    panel.reset();
    frame.reset();
    SettingsFixture::TearDown();
  }

  // A failed ASSERT leaves only this helper, not the calling test, which then runs on with that
  // bitmap absent.
  static void SaveBitmap(const std::string& path, int w, int h, const QColor& colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
  }

  // A bar over the main menu, laid out for its panel.
  EMenuBar& MakeBar() {
    // The bar gets a pointer to the menu, so the menu has to outlive it. A bar still held here is
    // freed only after the new one has been constructed.
    bar = std::make_unique<EMenuBar>(&menu);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a reference.
    EXPECT_EQ(bar->Create(0, plat::WS_CHILD | plat::WS_VISIBLE, 0, 0, kBarWidth, kBarHeight, panel->Handle()), 1);
    // Measures the items present now, so a test adds its items before calling MakeBar.
    bar->LayoutItems();
    bar->Resize(kBarWidth, kBarHeight);
    return *bar;
  }
  // SendMessage returns only after the bar has handled the message, so a test can check the bar's
  // state on the next line. The coordinates are relative to the bar.
  plat::LRESULT Mouse(plat::UINT msg, int x, int y, plat::WPARAM keys = 0) {
    return plat::SendMessage(bar->Handle(), msg, keys, plat::MAKELPARAM(x, y));
  }
  // The system commands the frame got since the last call.
  std::vector<plat::WPARAM> SystemCommands() {
    // Runs the message queue first, so that a command the bar posted is counted as well as one it
    // sent.
    plat::ProcessMessages();
    std::vector<plat::WPARAM> out;
    for (const plat::MSG& m : frame->Messages(plat::WM_SYSCOMMAND)) out.push_back(m.wParam);
    // Forgets everything recorded so far, so that each case of a loop sees only its own commands.
    frame->seen.clear();
    return out;
  }
  // UpdateWindow paints only what has been invalidated. A state change that forgot to invalidate
  // its item would therefore show up here as old pixels.
  QImage Picture() {
    plat::UpdateWindow(bar->Handle());
    return plat::MsgWindowOf(bar->Handle())->BackingImage();
  }

  // Declared before the bar, so it is destroyed after it.
  TMenuItem menu;
  std::unique_ptr<TestWindow> frame;
  std::unique_ptr<TestWindow> panel;
  std::unique_ptr<EMenuBar> bar;
};

// The hidden item gets no rectangle at all, while the one that is too wide has a rectangle but is
// not shown. That is why there are three rectangles for four items, and two shown.
TEST_F(MenuBarTest, ItemsRunFromTwentyAndThoseReachingTheRightBitmapAreNeitherShownNorHit) {
  menu.Add("系统");
  menu.Add("隐藏")->Visible = false;
  menu.Add("页面");
  menu.Add(std::string(120, 'W'));
  EMenuBar& b = MakeBar();

  const EArray<plat::RECT>& rects = b.ItemRects();
  ASSERT_EQ(rects.GetCount(), 3);
  const plat::RECT first = rects.GetAt(0), second = rects.GetAt(1), third = rects.GetAt(2);
  // Items start at 20, on top of the left bitmap, which reaches to 30. Their rectangles leave 2
  // pixels above and below, here 2 to 23.
  EXPECT_EQ(first.left, 20);
  EXPECT_EQ(first.top, 2);
  EXPECT_EQ(first.bottom, kBarHeight - 2);
  EXPECT_EQ(second.left, first.right);
  // The third item runs past x 500, where the right bitmap begins.
  EXPECT_GT(third.right, kBarWidth - 100);
  EXPECT_EQ(b.ShownCount(), 2);
  // Indexes count visible items only: 页面 is the third entry of the menu but number 1 here.
  EXPECT_EQ(b.VisibleItem(1)->Caption, "页面");

  // The cut item takes no click: a press there starts a drag.
  EXPECT_EQ(b.ItemAt(third.left + 5, 10), -1);
  Mouse(plat::WM_LBUTTONDOWN, third.left + 5, 10);
  // Holding the mouse capture is the sign of a drag. The release has to give it back, or later
  // mouse input would still go to the bar.
  EXPECT_EQ(plat::GetCapture(), b.Handle());
  Mouse(plat::WM_LBUTTONUP, third.left + 5, 10);
  EXPECT_EQ(plat::GetCapture(), plat::HWND{0});

  // A wider bar shows it; a new height reaches every rectangle.
  plat::MoveWindow(b.Handle(), 0, 0, 1200, 30, true);
  // Only MoveWindow was called, so the size change alone has to work this out again. The limit is
  // now 1200 - 100 = 1100, and the bottom edge 30 - 2 = 28.
  EXPECT_EQ(b.ShownCount(), 3);
  EXPECT_EQ(b.ItemRects().GetAt(2).bottom, 28);
}

TEST_F(MenuBarTest, TheHotItemFollowsTheMouseAndIsPaintedInTheHotColours) {
  menu.Add("系统");
  menu.Add("页面");
  EMenuBar& b = MakeBar();
  const plat::RECT second = b.ItemRects().GetAt(1);

  // Three pixels in from the item's left edge, where the later samples at y 5 have to hit its
  // background and not its text.
  Mouse(plat::WM_MOUSEMOVE, second.left + 3, 12);
  EXPECT_EQ(b.HotItem(), 1);
  QImage picture = Picture();
  EXPECT_EQ(PixelOf(picture, second.left + 3, 5), kHot);
  // The neighbour is sampled at the same offset, which shows that the hot colour fills one item
  // and not the whole bar.
  EXPECT_NE(PixelOf(picture, b.ItemRects().GetAt(0).left + 3, 5), kHot);

  // Sent by hand, since no real pointer leaves the window in a test. Afterwards -1 means that no
  // item is hot.
  plat::SendMessage(b.Handle(), plat::WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(b.HotItem(), -1);
  EXPECT_NE(PixelOf(Picture(), second.left + 3, 5), kHot);
}

// Compares object counts at three moments: before the bar exists, after one full paint, and after
// it is gone. The frame and panel already exist at the first count, so they cancel out.
TEST_F(MenuBarTest, RepaintsMakeNoLastingGdiObjectsAndTheBarAndCacheFreeTheirOwn) {
  const plat::DWORD before = plat::GdiObjectCount();
  menu.Add("系统");
  menu.Add("页面");
  EMenuBar& b = MakeBar();
  // The caption and the hot item bring their own fonts and brushes into the first paint. Anything
  // first made during a later paint would look like a leak.
  b.SetCaption("Vexlo");
  const plat::RECT second = b.ItemRects().GetAt(1);
  Mouse(plat::WM_MOUSEMOVE, second.left + 3, 12);   // the hot frame too
  Picture();
  const plat::DWORD painted = plat::GdiObjectCount();
  for (int i = 0; i < 2; ++i) {
    // Without a new invalid area the next UpdateWindow would paint nothing, and the loop would
    // prove nothing.
    plat::InvalidateRect(b.Handle(), nullptr, true);
    Picture();
  }
  EXPECT_EQ(plat::GdiObjectCount(), painted);
  bar.reset();
  EXPECT_EQ(plat::GdiObjectCount(), before);
}

// Each bar paints its own background: a second bar of the same size, made over another skin,
// shows its own ends and not the first bar's picture.
TEST_F(MenuBarTest, EachBarPaintsItsOwnBackground) {
  MakeBar();
  EXPECT_EQ(PixelOf(Picture(), 29, 10), plat::RGB(200, 100, 50));
  // The first bar stays alive while the second is made, so anything it shares by size would still
  // be there to be picked up wrongly.
  const std::unique_ptr<EMenuBar> first = std::move(bar);
  const std::string skin = tmp.path() + "prog/bin/skin/default/";
  // The same file names and sizes as before with only the colour changed, so neither a path nor a
  // size can tell the two skins apart.
  SaveBitmap(skin + "lefttop.bmp", 30, kBarHeight, QColor(20, 40, 60));
  SaveBitmap(skin + "righttop.bmp", 100, kBarHeight, QColor(20, 40, 60));
  MakeBar();
  const QImage picture = Picture();
  EXPECT_EQ(PixelOf(picture, 29, 10), plat::RGB(20, 40, 60));
  // Both ends have the same colour, so the gradient between them is that colour at any x.
  EXPECT_EQ(PixelOf(picture, 300, 10), plat::RGB(20, 40, 60)) << "the gradient between the second skin's ends";
}

TEST_F(MenuBarTest, TheBackgroundFallsPerChannelFromTheLargerToTheSmallerEndValue) {
  MakeBar();
  const QImage picture = Picture();
  // Left end (200, 100, 50), right end (100, 150, 50): red falls 200 -> 100, green 150 -> 100.
  EXPECT_EQ(PixelOf(picture, 29, 10), plat::RGB(200, 100, 50));
  // The first gradient column. Green starts at 150, the larger end value, although the left bitmap
  // beside it has 100, so the colour jumps here.
  EXPECT_EQ(PixelOf(picture, 30, 10), plat::RGB(200, 150, 50));
  // x 499 is the last gradient column. A difference of 1 is allowed for rounding in the steps.
  const plat::COLORREF end = PixelOf(picture, kBarWidth - 101, 10);
  EXPECT_NEAR(plat::GetRValue(end), 100, 1);
  EXPECT_NEAR(plat::GetGValue(end), 100, 1);
  EXPECT_EQ(PixelOf(picture, kBarWidth - 100, 10), plat::RGB(100, 150, 50));
}

TEST_F(MenuBarTest, DoubleClicksCloseOrToggleTheFrameAwayFromItemsAndButtons) {
  menu.Add("系统");
  menu.Add("页面");
  EMenuBar& b = MakeBar();
  const int onItem = b.ItemRects().GetAt(0).left + 4;
  // Twenty pixels past the last item and well before the right bitmap, so neither an item nor a
  // button is hit.
  const int empty = b.ItemRects().GetAt(1).right + 20;
  const int button = kBarWidth - 10;
  struct Case {
    int x, y;
    // An empty list means that the double click must send nothing.
    std::vector<plat::WPARAM> sent;
  } cases[] = {
      {10, 10, {plat::SC_CLOSE}},
      {25, 1, {plat::SC_MAXIMIZE}},   // beside the first item, above its rectangle
      {empty, 10, {plat::SC_MAXIMIZE}},
      {onItem, 10, {}},
      {button, 10, {}},
  };
  for (const Case& c : cases) {
    Mouse(plat::WM_LBUTTONDBLCLK, c.x, c.y);
    EXPECT_EQ(SystemCommands(), c.sent) << "x " << c.x << " y " << c.y;
  }
  // The frame's handler swallowed the earlier maximise commands, so it is still at its normal size
  // and has to be maximised here. The same empty spot must then ask for a restore.
  frame->showMaximized();
  Mouse(plat::WM_LBUTTONDBLCLK, empty, 10);
  EXPECT_EQ(SystemCommands(), std::vector<plat::WPARAM>{plat::SC_RESTORE});
}

TEST_F(MenuBarTest, TheButtonAreaMinimisesMaximisesAndCloses) {
  MakeBar();
  // Buttons 16 wide: close from 582, maximise from 566, minimise from 550.
  struct Case {
    int x;
    // Sent on the press already, with no release needed. From the right, 582 - 16 = 566 and 566 -
    // 16 = 550, so 551, 570 and 590 each lie in a different button.
    plat::WPARAM command;
  } cases[] = {{551, plat::SC_MINIMIZE}, {570, plat::SC_MAXIMIZE}, {590, plat::SC_CLOSE}};
  for (const Case& c : cases) {
    Mouse(plat::WM_LBUTTONDOWN, c.x, 12);
    EXPECT_EQ(SystemCommands(), std::vector<plat::WPARAM>{c.command}) << c.x;
  }
}

TEST_F(MenuBarTest, DraggingAnEmptyPartMovesTheFrameOnlyWhileItIsNotMaximised) {
  menu.Add("系统");
  EMenuBar& b = MakeBar();
  // Gives the frame a known place on the screen, from which the expected positions below are
  // worked out.
  plat::SetWindowPos(frame->Handle(), plat::HWND_TOP, 100, 100, 800, 200, plat::SWP_NOZORDER);
  Mouse(plat::WM_LBUTTONDOWN, 300, 10);
  ASSERT_EQ(plat::GetCapture(), b.Handle());
  // The pointer goes from (300, 10) to (340, 5), which is 40 right and 5 up, so the frame goes
  // from (100, 100) to (140, 95).
  Mouse(plat::WM_MOUSEMOVE, 340, 5, plat::MK_LBUTTON);
  plat::RECT r;
  plat::GetWindowRect(frame->Handle(), r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 95);
  Mouse(plat::WM_LBUTTONUP, 340, 5);

  frame->showMaximized();
  plat::RECT before;
  plat::GetWindowRect(frame->Handle(), before);
  // The same kind of drag on a maximised frame has to leave its rectangle as it was.
  Mouse(plat::WM_LBUTTONDOWN, 300, 10);
  Mouse(plat::WM_MOUSEMOVE, 360, 20, plat::MK_LBUTTON);
  plat::GetWindowRect(frame->Handle(), r);
  EXPECT_EQ(r.left, before.left);
  EXPECT_EQ(r.top, before.top);
  Mouse(plat::WM_LBUTTONUP, 360, 20);
}

TEST_F(MenuBarTest, PopupIdsNumberNestedChildrenBeforeTheirSubmenuAndLeadBackToTheItem) {
  std::vector<std::string> clicks;
  // Makes a handler that notes its label. It refers to the local list, so no handler may run after
  // the test body has ended.
  auto log = [&](const char* what) { return [&clicks, what](TMenuItem&) { clicks.push_back(what); }; };
  TMenuItem* top = menu.Add("分析", "", 0, log("open"));
  top->Add("甲", "", 7, log("甲"))->Checked = true;
  TMenuItem* nested = top->Add("子菜单", "", 0, log("子菜单"));
  nested->Add("乙", "", 0, log("乙"))->RadioItem = true;
  nested->Add("丙", "", 0, log("丙"))->Enabled = false;
  top->AddLine();
  top->Add("丁")->Break = TMenuItem::mbBarBreak;
  // Hidden items get neither an entry nor an id, which is why id 7 finds nothing below.
  top->Add("隐")->Visible = false;
  EMenuBar& b = MakeBar();

  plat::PopupMenuRequest seen;
  // Neither -1 for no hot item nor a valid index, so a responder that was never called cannot pass
  // for either.
  int hotDuringPopup = -2;
  plat::UINT answer = 0;
  // Stands in for the user: the returned id is the choice, and 0 means that the menu was closed
  // without one. It reads answer at each call, so the test can change the choice between clicks.
  Scoped<plat::PopupMenuResponder> responder(plat::SetPopupMenuResponder, [&](const plat::PopupMenuRequest& r) {
    seen = r;
    hotDuringPopup = b.HotItem();
    return answer;
  });

  // The nested submenu's own id. Its handler therefore runs twice, once while the pop-up is built
  // and once as the chosen item.
  answer = 4;
  const plat::RECT item = b.ItemRects().GetAt(0);
  Mouse(plat::WM_LBUTTONDOWN, item.left + 3, 10);
  // The top item's handler ran before the pop-up, the nested one's while it was built.
  ASSERT_EQ(clicks, (std::vector<std::string>{"open", "子菜单", "子菜单"}));
  EXPECT_EQ(hotDuringPopup, 0);
  // The item is hot only while its pop-up is open; the press returns after the pop-up has closed.
  EXPECT_EQ(b.HotItem(), -1);
  // The pop-up opens at the item's lower left corner, given in screen coordinates.
  plat::POINT corner{item.left, item.bottom};
  plat::ClientToScreen(b.Handle(), corner);
  EXPECT_EQ(seen.at.x, corner.x);
  EXPECT_EQ(seen.at.y, corner.y);
  EXPECT_EQ(seen.owner, b.Handle());

  // Every item in order, a submenu's items after its entry.
  std::vector<std::pair<std::string, int>> shown;
  for (const plat::PopupMenuItem& i : seen.items) shown.emplace_back(i.text, i.depth);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{
                       {"甲", 0}, {"子菜单", 0}, {"乙", 1}, {"丙", 1}, {"-", 0}, {"丁", 0}}));
  // Ids follow the order in which entries are finished: 甲 1, then the children 乙 2 and 丙 3, then
  // their submenu 4, the separator 5 and 丁 6.
  EXPECT_EQ(seen.IdOf("甲"), 1u);
  EXPECT_EQ(seen.IdOf("乙"), 2u);
  EXPECT_EQ(seen.IdOf("丙"), 3u);
  EXPECT_EQ(seen.IdOf("丁"), 6u);
  EXPECT_TRUE(seen.items[0].state & plat::MFS_CHECKED);
  EXPECT_TRUE(seen.items[2].type & plat::MFT_RADIOCHECK);
  // Compared with the whole mask, because in Windows this state has more than one bit and a plain
  // truth test would accept just one of them.
  EXPECT_EQ(seen.items[3].state & plat::MFS_DISABLED, plat::MFS_DISABLED);
  EXPECT_TRUE(seen.items[4].type & plat::MFT_SEPARATOR);
  EXPECT_TRUE(seen.items[5].type & plat::MFT_MENUBARBREAK);

  // Id 4 named the nested submenu's own entry; id 2 names its first child.
  EXPECT_EQ(ItemOfPopupId(*top, 4), nested);
  EXPECT_EQ(ItemOfPopupId(*top, 2)->Caption, "乙");
  EXPECT_EQ(ItemOfPopupId(*top, 6)->Caption, "丁");
  EXPECT_EQ(ItemOfPopupId(*top, 7), nullptr);

  clicks.clear();
  // An id inside the submenu has to lead to the nested item. Its handler comes last, after those
  // that ran on opening.
  answer = 2;
  Mouse(plat::WM_LBUTTONDOWN, item.left + 3, 10);
  EXPECT_EQ(clicks.back(), "乙");
  clicks.clear();
  // With nothing chosen, only the handlers for opening the menu and building the submenu run.
  answer = 0;
  Mouse(plat::WM_LBUTTONDOWN, item.left + 3, 10);
  EXPECT_EQ(clicks, (std::vector<std::string>{"open", "子菜单"}));
}

TEST_F(MenuBarTest, TheCaptionIsCentredInTheFreeRoomOrLeftOut) {
  menu.Add("系统");
  EMenuBar& b = MakeBar();
  auto captionPixels = [&] {
    const QImage picture = Picture();
    int n = 0;
    for (int y = 0; y < kBarHeight; ++y) {
      // Counts exact matches only, so smoothed glyph edges do not count and at least one pixel has
      // to be in the full caption colour.
      for (int x = 0; x < picture.width(); ++x) n += PixelOf(picture, x, y) == kCaption;
    }
    return n;
  };
  b.SetCaption("Vexlo");
  EXPECT_GT(captionPixels(), 0);
  // The caption is cut to 63 bytes, and 63 wide letters still do not fit between the item and the
  // right bitmap. It is then left out entirely and not drawn clipped.
  b.SetCaption(std::string(100, 'M'));
  EXPECT_EQ(b.Caption().size(), 63u);
  EXPECT_EQ(captionPixels(), 0);
}

using MenuBarNoSkinTest = testing::SettingsFixture;

TEST_F(MenuBarNoSkinTest, AMissingSkinStillLaysOutAndPaintsTheItems) {
  TMenuItem menu;
  menu.Add("系统");
  TestWindow frame(nullptr, 400, 100);
  frame.show();
  TestWindow panel(&frame, 400, 25);
  panel.show();
  // Declared after the menu and both windows, so it is destroyed before any of them.
  EMenuBar bar(&menu);
  ASSERT_EQ(bar.Create(0, plat::WS_CHILD | plat::WS_VISIBLE, 0, 0, 400, 25, panel.Handle()), 1);
  bar.LayoutItems();
  bar.Resize(400, 25);
  EXPECT_EQ(bar.ShownCount(), 1);
  plat::SendMessage(bar.Handle(), plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(25, 10));
  EXPECT_EQ(bar.HotItem(), 0);
  // Ends the hot state before the paint, so that the dark pixels counted below are normal item
  // text and not hot colours.
  plat::SendMessage(bar.Handle(), plat::WM_MOUSELEAVE, 0, 0);
  plat::UpdateWindow(bar.Handle());

  // The program's own skin: a light bar with dark item text and the three buttons.
  const QImage picture = plat::MsgWindowOf(bar.Handle())->BackingImage();
  const plat::RECT item = bar.ItemRects().GetAt(0);
  auto light = [](plat::COLORREF c) { return plat::GetRValue(c) > 150 && plat::GetGValue(c) > 150 && plat::GetBValue(c) > 150; };
  EXPECT_TRUE(light(PixelOf(picture, 200, 3)));
  int ink = 0;
  for (int y = item.top; y < item.bottom; ++y) {
    // Dark red values stand for text here, since the background is light in all channels.
    for (int x = item.left; x < item.right; ++x) ink += plat::GetRValue(PixelOf(picture, x, y)) < 80;
  }
  EXPECT_GT(ink, 10) << "the item's text shows on the bar";
  EXPECT_GT(bar.ButtonWidth(), 0);
  // The right part has to hold all three buttons with room to spare.
  EXPECT_GT(bar.RightWidth(), 3 * bar.ButtonWidth());
  bar.Destroy();
}

// Font sizes of skin.ini size the glyphs the bar draws: one no bar could show is taken as missing.
TEST_F(MenuBarNoSkinTest, SkinFontSizesStayWithinReason) {
  const std::string skin = tmp.path() + "prog/bin/skin/default/";
  ASSERT_TRUE(plat::MakeDirs(skin));
  struct Case {
    const char* size;
    int item;
    int caption;
  };
  // 72 is the largest size taken and 73 the first refused. Refused sizes, zero and negative ones
  // included, give the defaults of 12 for items and 14 for the caption.
  for (const Case& c : {Case{"20", 20, 20}, Case{"72", 72, 72}, Case{"73", 12, 14}, Case{"100000000", 12, 14},
                        Case{"0", 12, 14}, Case{"-9", 12, 14}}) {
    // Through the path the bar reads, so that no cached copy of the file is taken for it.
    const std::string ini = ProgramFile(".\\skin\\default\\skin.ini");
    plat::IniWriteString(ini, "Font", "Size", c.size);
    plat::IniWriteString(ini, "CaptionFont", "Size", c.size);
    TMenuItem menu;
    // A new bar for each case, because the sizes are read at construction. No window is needed to
    // ask for them.
    EMenuBar bar(&menu);
    EXPECT_EQ(bar.ItemFontSize(), c.item) << c.size;
    EXPECT_EQ(bar.CaptionFontSize(), c.caption) << c.size;
  }
}

}  // namespace
}  // namespace zenterm
