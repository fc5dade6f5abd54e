/*
 * Checks a panel whose face is left to an OnDraw handler and whose window messages can be answered
 * by events. The tests paint it into a picture and count pixels, or send messages directly and
 * compare the answers with and without a handler. Each one first establishes the inherited
 * behaviour or a known picture, then assigns or alters a handler and looks for the difference. The
 * last test covers the ordinary panel, which does draw its bevels and caption.
 */
#include "analysis/controls/owner_draw_panel.h"

#include <gtest/gtest.h>

#include "analysis/controls/tests/control_fixture.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;
using testing::Host;
using testing::Picture;

TEST(OwnerDrawPanel, WithoutOnDrawShowsOnlyItsColourWhateverCaptionAndBevels) {
  Host host;
  TOwnerDrawPanel panel(&host);
  panel.SetBounds(10, 10, 120, 40);
  // A caption and an inner bevel are set so that the pixel count below would catch either being
  // drawn.
  panel.SetCaption("委托");
  panel.SetBevelInner(bvLowered);
  panel.SetColor(RGB(30, 90, 160));
  host.ShowNow();
  QImage img = Picture(panel);
  // Zero differing pixels over the whole picture means nothing but the colour was painted.
  EXPECT_EQ(PixelsNotOf(img, img.rect(), RGB(30, 90, 160)), 0);

  // A system colour is resolved.
  panel.SetColor(clHighlight);
  img = Picture(panel);
  EXPECT_EQ(PixelsNotOf(img, img.rect(), GetSysColor(COLOR_HIGHLIGHT)), 0);
}

TEST(OwnerDrawPanel, OnDrawPaintsEverythingAndTheBackgroundIsNeverErased) {
  Host host;
  TOwnerDrawPanel panel(&host);
  panel.SetBounds(0, 0, 60, 30);
  RECT seen{};
  int calls = 0;
  bool drawWhole = true;
  panel.OnDraw = [&](TObject* sender, HDC dc, RECT& r) {
    EXPECT_EQ(sender, &panel);
    seen = r;
    ++calls;
    RECT left{0, 0, 20, 30};
    // While drawWhole is true the handler fills the rectangle it is given; later it fills just the
    // leftmost 20 pixels.
    FillSolid(dc, drawWhole ? r : left, RGB(200, 0, 0));
  };
  host.ShowNow();
  QImage img = Picture(panel);
  EXPECT_GE(calls, 1);
  EXPECT_EQ(seen, (RECT{0, 0, 60, 30}));
  EXPECT_EQ(PixelsNotOf(img, img.rect(), RGB(200, 0, 0)), 0);

  // Painting only part leaves the rest as it was: no erase in between.
  HDC dc = GetDC(panel.Handle());
  // Blue is put straight onto the right half, outside the part the handler will now paint. Picture
  // asks for an erase, so blue surviving at x = 40 shows that none took place.
  FillSolid(dc, RECT{30, 0, 60, 30}, RGB(0, 0, 255));
  ReleaseDC(panel.Handle(), dc);
  drawWhole = false;
  img = Picture(panel);
  EXPECT_EQ(PixelOf(img, 5, 5), RGB(200, 0, 0));
  EXPECT_EQ(PixelOf(img, 40, 5), RGB(0, 0, 255));
  // A result of 1 tells the caller that the background is already dealt with.
  EXPECT_EQ(panel.Perform(WM_ERASEBKGND, 0, 0), 1);
}

TEST(OwnerDrawPanel, MessageFiltersHandOnlyWhatTheirHandlersTake) {
  Host host;
  TOwnerDrawPanel panel(&host);
  host.ShowNow();

  // Unassigned: the inherited answers.
  EXPECT_EQ(panel.Perform(WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCLIENT);

  std::vector<std::pair<int, int>> hits;
  // Zero makes the handler leave result untouched, which exposes the value it starts with.
  int answer = 0;
  panel.OnNcHittest = [&](TObject*, int x, int y, int& result) {
    hits.push_back({x, y});
    if (answer) result = answer;
  };
  EXPECT_EQ(panel.Perform(WM_NCHITTEST, 0, MAKELPARAM(1200, 700)), 0);   // nothing stored: nowhere
  answer = 17;
  EXPECT_EQ(panel.Perform(WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(-4), 3)), 17);
  // Positions reach the handler as unsigned words, so -4 becomes 65536 - 4 = 65532.
  EXPECT_EQ(hits, (std::vector<std::pair<int, int>>{{1200, 700}, {65532, 3}}));

  bool take = false;
  int cursorAsks = 0;
  panel.OnSetCursor = [&](TObject*, int hitTest, bool& handled) {
    EXPECT_EQ(hitTest, HTCLIENT);
    ++cursorAsks;
    handled = take;
  };
  // Declined here, so the inherited handling goes on. The second message is taken and must answer
  // 1; the handler is asked both times.
  panel.Perform(WM_SETCURSOR, panel.Handle(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  take = true;
  EXPECT_EQ(panel.Perform(WM_SETCURSOR, panel.Handle(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
  EXPECT_EQ(cursorAsks, 2);

  MINMAXINFO mmi{};
  // Without a handler the message must still answer 0 and cope with the structure passed by
  // address.
  EXPECT_EQ(panel.Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi)), 0);
  panel.OnGetMinMaxInfo = [](TObject*, MINMAXINFO& m) { m.ptMinTrackSize = POINT{214, 100}; };
  EXPECT_EQ(panel.Perform(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi)), 0);
  // The handler writes through its reference into the caller's own structure.
  EXPECT_EQ(mmi.ptMinTrackSize, (POINT{214, 100}));
}

TEST(OwnerDrawPanel, LeftButtonHandlersTakeThePressFromClick) {
  Host host;
  TOwnerDrawPanel panel(&host);
  panel.SetBounds(0, 0, 80, 40);
  host.ShowNow();
  int clicks = 0;
  std::vector<std::string> order;
  panel.OnClick = [&](TObject*) { ++clicks; };
  SendMouseInput(panel.Handle(), WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  SendMouseInput(panel.Handle(), WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(clicks, 1);   // unassigned: the ordinary click

  panel.OnLButtonDown = [&](TObject*, int x, int y) { order.push_back("down " + std::to_string(x) + "," + std::to_string(y)); };
  panel.OnLButtonUp = [&](TObject*, int x, int y) { order.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
  SendMouseInput(panel.Handle(), WM_LBUTTONDOWN, 12, 7, MK_LBUTTON);
  SendMouseInput(panel.Handle(), WM_LBUTTONUP, 12, 7);
  // The count stays at 1 from the first press: with the button handlers assigned, the second press
  // no longer makes a click.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"down 12,7", "up 12,7"}));
}

TEST(Panel, PaintsItsBevelsColourAndCaption) {
  Host host;
  TPanel panel(&host);
  panel.SetBounds(0, 0, 50, 20);
  panel.SetColor(RGB(200, 200, 200));
  host.ShowNow();
  QImage img = Picture(panel);
  EXPECT_EQ(PixelOf(img, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(PixelOf(img, 49, 19), GetSysColor(COLOR_BTNSHADOW));
  // The bottom left corner belongs to the shadow edge rather than to the highlight running down
  // the left side.
  EXPECT_EQ(PixelOf(img, 0, 19), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(PixelOf(img, 10, 10), RGB(200, 200, 200));
  panel.SetCaption("WWW");
  img = Picture(panel);
  // The rectangle leaves out the one-pixel bevel of the 50 x 20 panel. A small minimum is used
  // because the exact glyph pixels depend on the font.
  EXPECT_GT(plat::testing::PixelsNotOf(img, QRect(1, 1, 48, 18), RGB(200, 200, 200)), 5);
}

}  // namespace
}  // namespace zenterm
