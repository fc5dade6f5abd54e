/*
 * Checks check boxes and radio buttons from the bottom up: first the antialiased line and circle,
 * then the colour tables of the marks, then the controls that show them. The early tests need only
 * a Canvas or the tables, while the later ones use MarkFixture, which puts one control of each
 * kind on a panel and moves the focus away before the test starts. In the control tests t is the
 * top of a 13-pixel mark centred in the control's height, and the mark's left column is at x = 1.
 */
#include "analysis/controls/xp_check.h"

#include <gtest/gtest.h>

#include "analysis/controls/panel.h"
#include "analysis/controls/tests/control_fixture.h"
#include "analysis/controls/xp_marks.h"

namespace zenterm {
namespace {

using namespace plat;
using plat::testing::Canvas;
using plat::testing::MatchesGolden;
using plat::testing::PixelOf;
using plat::testing::PixelsNotOf;
using plat::testing::PumpUntil;
using testing::Golden;
using testing::Host;
using testing::Picture;

constexpr COLORREF kParent = RGB(236, 233, 216);

TEST(AntialiasedLine, StraightLinesAreSolidAndOthersBlendInPairs) {
  struct Straight { int x0, y0, x1, y1; } straight[] = {{1, 5, 9, 5}, {9, 5, 1, 5}, {4, 1, 4, 9}, {1, 1, 8, 8}, {8, 1, 1, 8}};
  for (const Straight& s : straight) {
    Canvas c(12, 12);
    DrawAntialiasedLine(c.dc, s.x0, s.y0, s.x1, s.y1, RGB(0, 0, 0));
    // A horizontal, vertical or 45-degree line covers one pixel for each step along its longer
    // axis, plus one: (1, 5) to (9, 5) gives max(8, 0) + 1 = 9. A higher count would mean that it
    // blended into its neighbours.
    int n = (std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0)) + 1);
    EXPECT_EQ(PixelsNotOf(c.Image(), QRect(0, 0, 12, 12), RGB(255, 255, 255)), n) << s.x0 << "," << s.y0;
    // The end point is drawn too, unlike with GDI's LineTo, which stops short of it.
    EXPECT_EQ(c.Pixel(s.x1, s.y1), RGB(0, 0, 0));
  }
  // A flat line steps the accumulator by a quarter: the upper pixel fades, the lower darkens.
  Canvas c(8, 4);
  DrawAntialiasedLine(c.dc, 0, 0, 4, 1, RGB(0, 0, 0));
  // In columns 0 to 3 the two greys add up to 255, the white of the background: at x = 1 they are
  // 64 and 191. The lower row has a fifth entry because the line ends there at x = 4.
  const COLORREF upper[] = {RGB(0, 0, 0), RGB(64, 64, 64), RGB(128, 128, 128), RGB(192, 192, 192)};
  const COLORREF lower[] = {RGB(255, 255, 255), RGB(191, 191, 191), RGB(127, 127, 127), RGB(63, 63, 63), RGB(0, 0, 0)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(c.Pixel(x, 0), upper[x]) << x;
  for (int x = 0; x < 5; ++x) EXPECT_EQ(c.Pixel(x, 1), lower[x]) << x;
  // A line lighter than its background weighs the pair the other way round.
  Canvas dark(3, 8, RGB(0, 0, 0));
  // This line is steep, so its pairs lie side by side: at y = 1 the left pixel gets 191 and the
  // right one 64.
  DrawAntialiasedLine(dark.dc, 0, 0, 1, 4, RGB(255, 255, 255));
  EXPECT_EQ(dark.Pixel(0, 1), RGB(191, 191, 191));
  EXPECT_EQ(dark.Pixel(1, 1), RGB(64, 64, 64));
}

TEST(AntialiasedLine, TheCircleJoinsTwelveCorners) {
  Canvas c(20, 20);
  DrawAntialiasedCircle(c.dc, 10, 10, 6, RGB(28, 81, 128));
  // The corners lie 30 degrees apart on a radius of 6. The second is 6 * cos 30 = 5.2 to the right
  // of the centre and 6 * sin 30 = 3 above it, which rounds to (15, 7).
  const POINT corners[] = {{16, 10}, {15, 7}, {13, 5}, {10, 4}, {7, 5}, {5, 7}, {4, 10}, {5, 13}, {7, 15}, {10, 16}, {13, 15}, {15, 13}};
  for (POINT p : corners) EXPECT_EQ(c.Pixel(p.x, p.y), RGB(28, 81, 128)) << p.x << "," << p.y;
  EXPECT_EQ(c.Pixel(10, 10), RGB(255, 255, 255));
  EXPECT_EQ(c.Pixel(1, 1), RGB(255, 255, 255));
}

TEST(XPMarks, CheckBoxTablesFollowTheirDiagonalsAndRadioTablesTheCircle) {
  struct Case { XPMarkState s; int c, r; COLORREF want; } cases[] = {
      {XPMarkState::Normal, 0, 5, RGB(28, 81, 128)},   {XPMarkState::Normal, 1, 1, RGB(220, 220, 215)},
      {XPMarkState::Normal, 3, 2, RGB(222, 222, 217)}, {XPMarkState::Normal, 11, 11, RGB(255, 255, 255)},
      {XPMarkState::Hot, 2, 2, RGB(255, 233, 186)},    {XPMarkState::Hot, 6, 6, RGB(231, 231, 227)},
      {XPMarkState::Hot, 11, 10, RGB(248, 180, 51)},   {XPMarkState::Pressed, 1, 1, RGB(176, 176, 167)},
      {XPMarkState::Pressed, 11, 11, RGB(241, 239, 223)},
  };
  for (const Case& k : cases) EXPECT_EQ(XPCheckBoxMark(k.s)[k.c][k.r], k.want) << k.c << "," << k.r;
  for (XPMarkState s : {XPMarkState::Normal, XPMarkState::Hot, XPMarkState::Pressed}) {
    const XPMarkTable& t = XPRadioMark(s);
    int edge = 0, inside = 0;
    for (int c = 0; c < 13; ++c)
      for (int r = 0; r < 13; ++r) {
        // The squared distance from the centre cell (6, 6). Values up to 25 take in 81 cells; the
        // edge ring has 20 of them, 8 at a distance of 20 and 12 at 25. Cells farther out hold 0,
        // and at such a corner the radio button shows its parent's colour.
        int d2 = (c - 6) * (c - 6) + (r - 6) * (r - 6);
        if (d2 > 25) EXPECT_EQ(t[c][r], 0u);
        else ++inside;
        if (d2 >= 20 && d2 <= 25) ++edge;
      }
    EXPECT_EQ(edge, 20);
    EXPECT_EQ(inside, 81);
  }
  EXPECT_EQ(XPRadioMark(XPMarkState::Normal)[6][6], XPCheckBoxMark(XPMarkState::Normal)[6][6]);
  // In the hot state the two kinds part at the centre, where the check box table has (231, 231,
  // 227).
  EXPECT_EQ(XPRadioMark(XPMarkState::Hot)[6][6], RGB(241, 239, 223));
  EXPECT_EQ(XPRadioDot(true)[2][2], RGB(56, 185, 53));
  EXPECT_EQ(XPRadioDot(true)[4][3], RGB(19, 146, 16));
  EXPECT_EQ(XPRadioDot(false)[2][2], RGB(192, 191, 181));
  EXPECT_EQ(XPRadioDot(true)[0][0], 0u);
}

struct MarkFixture {
  Host host{320, 200};
  TPanel panel{&host};
  TXPCheckBox check{&panel};
  TXPRadioButton radio{&panel};
  TPanel elsewhere{&host};
  MarkFixture() {
    panel.SetBounds(0, 0, 300, 150);
    panel.SetBevelOuter(bvNone);
    panel.SetColor(kParent);
    check.SetBounds(10, 10, 110, 17);
    check.SetCaption("显示网格");
    radio.SetBounds(10, 40, 110, 17);
    radio.SetCaption("日线");
    // Lies to the right of the panel, which ends at x = 300, so moving the mouse here leaves both
    // controls.
    elsewhere.SetBounds(305, 0, 10, 10);
    host.ShowNow();
    elsewhere.SetFocus();
    Picture(check);   // the focus the first tab stop had on showing is gone
    Picture(radio);
  }
};

TEST(XPCheckBox, StatesPaintTheirMarksAndTheTick) {
  MarkFixture f;
  int t = 2;   // (17 - 13) / 2
  QImage normal = Picture(f.check);
  EXPECT_EQ(PixelOf(normal, 1, t), RGB(28, 81, 128));
  EXPECT_EQ(PixelOf(normal, 2, t + 1), RGB(220, 220, 215));
  EXPECT_EQ(PixelOf(normal, 0, 0), kParent);
  EXPECT_TRUE(MatchesGolden(normal, Golden("xp_check_normal.png")));

  f.check.SetChecked(true);   // repaints by itself
  // The result is not tested: if the repaint never comes, the pixel check below fails and reports
  // the colour found.
  PumpUntil([&] { return PixelOf(f.check.BackingImage(), 10, t + 3) == RGB(33, 161, 33); });
  QImage checked = f.check.BackingImage().copy();
  EXPECT_EQ(PixelOf(checked, 10, t + 3), RGB(33, 161, 33));
  EXPECT_EQ(PixelOf(checked, 6, t + 9), RGB(33, 161, 33));
  EXPECT_TRUE(MatchesGolden(checked, Golden("xp_check_checked.png")));

  SendMouseInput(f.check.Handle(), WM_MOUSEMOVE, 5, 8);
  QImage hot = f.check.BackingImage().copy();
  EXPECT_EQ(PixelOf(hot, 1 + 4, t + 4), RGB(231, 231, 227));
  // Table cell [2][2] is painted at (1 + 2, t + 2), so this is the Hot colour that the table test
  // expects there.
  EXPECT_EQ(PixelOf(hot, 1 + 2, t + 2), RGB(255, 233, 186));
  EXPECT_TRUE(MatchesGolden(hot, Golden("xp_check_hot.png")));

  // A grayed box is drawn unchecked; a disabled one shows the pale frame and tick.
  f.check.SetAllowGrayed(true);
  f.check.SetState(cbGrayed);
  f.check.SetEnabled(false);
  QImage grayed = Picture(f.check);
  EXPECT_EQ(PixelOf(grayed, 1, t), RGB(202, 200, 187));
  // Neither a face nor a tick is painted: the parent's colour shows inside the frame and where the
  // tick's upper end would be.
  EXPECT_EQ(PixelOf(grayed, 5, t + 5), kParent);
  EXPECT_EQ(PixelOf(grayed, 10, t + 3), kParent);
  f.check.SetState(cbChecked);
  QImage disabled = Picture(f.check);
  EXPECT_EQ(PixelOf(disabled, 10, t + 3), RGB(202, 200, 187));
  EXPECT_TRUE(MatchesGolden(disabled, Golden("xp_check_disabled.png")));
}

TEST(XPCheckBox, ClicksToggleAndTheHeldMouseShowsTheFocusLook) {
  std::vector<std::string> events;
  MarkFixture f;
  // The handler reads Checked() itself, so "on" also proves that the state had changed before
  // OnClick ran.
  f.check.OnClick = [&](TObject*) { events.push_back(f.check.Checked() ? "on" : "off"); };
  f.check.OnEnter = [&](TObject*) { events.push_back("enter"); };
  // The button comes down from elsewhere: pressed look, focus rectangle, no keyboard focus.
  SendMouseInput(f.check.Handle(), WM_MOUSEMOVE, 30, 8, MK_LBUTTON);
  EXPECT_EQ(f.check.FPressed, 1);
  EXPECT_FALSE(f.check.Focused());
  EXPECT_EQ(f.check.FFocusShown, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"enter"}));
  // With t = 2 this is cell [1][1] of the Pressed table.
  EXPECT_EQ(PixelOf(f.check.BackingImage(), 2, 3), RGB(176, 176, 167));   // pressed mark

  events.clear();
  SendMouseInput(f.check.Handle(), WM_LBUTTONDOWN, 30, 8, MK_LBUTTON);
  SendMouseInput(f.check.Handle(), WM_LBUTTONUP, 30, 8);
  SendMouseInput(f.check.Handle(), WM_LBUTTONDOWN, 30, 8, MK_LBUTTON);
  SendMouseInput(f.check.Handle(), WM_LBUTTONUP, 30, 8);
  // Only one "enter" is added: the focus look was already shown, so it comes from the real focus
  // that the first press brings. The second press finds the box focused and adds none.
  EXPECT_EQ(events, (std::vector<std::string>{"enter", "on", "off"}));
}

TEST(XPRadioButton, CircleDotAndPaleDisabledLook) {
  MarkFixture f;
  int t = 2;
  QImage normal = Picture(f.radio);
  // The centre is at (1 + 6, t + 6), and a radius of 6 puts this corner at x = 13.
  EXPECT_EQ(PixelOf(normal, 13, t + 6), RGB(28, 81, 128));   // the circle's right corner
  EXPECT_EQ(PixelOf(normal, 1, t), kParent);                  // outside the circle
  EXPECT_TRUE(MatchesGolden(normal, Golden("xp_radio_normal.png")));

  SendMouseInput(f.radio.Handle(), WM_LBUTTONDOWN, 5, 8, MK_LBUTTON);
  SendMouseInput(f.radio.Handle(), WM_LBUTTONUP, 5, 8);
  EXPECT_TRUE(f.radio.Checked());
  SendMouseInput(f.elsewhere.Handle(), WM_MOUSEMOVE, 1, 1);
  PumpUntil([&] { return f.radio.FHot == 0; });
  QImage checked = Picture(f.radio);
  // The five-pixel dot is centred on its own: its top is 6, so its middle is (7, 8), the same
  // point as the circle's centre (7, t + 6).
  int dotTop = (17 - 5) / 2;
  EXPECT_EQ(PixelOf(checked, 5 + 2, dotTop + 2), RGB(56, 185, 53));
  EXPECT_TRUE(MatchesGolden(checked, Golden("xp_radio_checked.png")));

  f.radio.SetEnabled(false);
  QImage disabled = Picture(f.radio);
  EXPECT_EQ(PixelOf(disabled, 13, t + 6), RGB(202, 200, 187));
  EXPECT_EQ(PixelOf(disabled, 5 + 2, dotTop + 2), RGB(192, 191, 181));
  EXPECT_TRUE(MatchesGolden(disabled, Golden("xp_radio_disabled.png")));
}

TEST(XPRadioButton, MarkStaysCentredAndCaptionsLineUpAsTheirKindWants) {
  MarkFixture f;
  // A height of 41 leaves room for two lines of text and puts the top of the mark at 14.
  f.radio.SetBounds(10, 40, 110, 41);
  f.check.SetBounds(10, 90, 60, 41);
  f.check.SetCaption("显示网格线条");   // wraps in 60 pixels
  QImage radio = Picture(f.radio);
  QImage check = Picture(f.check);
  int t = (41 - 13) / 2;
  EXPECT_EQ(PixelOf(radio, 13, t + 6), RGB(28, 81, 128));
  EXPECT_EQ(PixelOf(check, 1, t), RGB(28, 81, 128));
  // Returns the first and last row that hold a pixel unlike the parent's colour from column fromX
  // rightwards, or -1 for both if there is none. The calls start at 19 to leave out the mark,
  // whose last column is 13.
  auto inkRows = [](const QImage& img, int fromX) {
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      if (PixelsNotOf(img, QRect(fromX, y, img.width() - fromX, 1), kParent) > 0) {
        if (top < 0) top = y;
        bottom = y;
      }
    return std::pair{top, bottom};
  };
  auto [rt, rb] = inkRows(radio, 19);
  // Top and bottom rows of a block centred in 41 rows add up to about 40, so the tolerance of 3
  // leaves room for the shape of the glyphs.
  EXPECT_NEAR(rt + rb, 41, 3);   // one line in the middle
  auto [ct, cb] = inkRows(check, 19);
  EXPECT_LE(ct, 2);              // from the top
  EXPECT_GT(cb - ct, 14);        // two lines
}

}  // namespace
}  // namespace zenterm
