/*
 * Checks where cell texts land by comparing pixels: the code under test draws on one canvas, plain
 * TextOut calls draw the expected result on a second of equal size, and the two images must not
 * differ. Positions are computed from measured text extents, so the expectations hold for whatever
 * font the canvas carries. The last test leaves drawing aside and checks that view fonts belong to
 * the shell that made them.
 */
#include "analysis/shell/cell_text.h"

#include <gtest/gtest.h>

#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/shell_context.h"
#include "platform/testing/gui_support.h"

namespace zenterm {
namespace {

using plat::testing::Canvas;
using plat::testing::DifferingPixels;

plat::SIZE Extent(plat::HDC dc, std::string_view text) {
  plat::SIZE s;
  plat::GetTextExtentPoint32(dc, text, s);
  return s;
}

// Draws through DrawCellText on one canvas and with TextOut at the expected place on another.
void ExpectPlaced(const plat::RECT& cell, std::string_view text, int h, int v, int x, int y,
                  std::string_view shown = {}) {
  // An empty shown means the text itself is expected; otherwise shown replaces it, as for the
  // stars of a cell that is too small. Both canvases need the same background mode, or the text
  // background alone would make pixels differ.
  Canvas drawn(200, 60), expected(200, 60);
  plat::SetBkMode(drawn.dc, plat::TRANSPARENT);
  plat::SetBkMode(expected.dc, plat::TRANSPARENT);
  DrawCellText(drawn.dc, cell, text, h, v);
  plat::TextOut(expected.dc, x, y, shown.empty() ? text : shown);
  EXPECT_EQ(DifferingPixels(drawn.Image(), expected.Image()), 0) << "h " << h << " v " << v;
}

TEST(CellTextTest, TextsSitThreePixelsFromTheEdgesOrCentred) {
  Canvas probe(10, 10);
  const plat::SIZE s = Extent(probe.dc, "123.45");
  const plat::RECT cell{10, 5, 150, 55};
  // Mode 1 is left or top, 2 is right or bottom, 0 is centred. With the cell's corner at (10, 5),
  // the 3-pixel margin gives (13, 8).
  ExpectPlaced(cell, "123.45", 1, 1, 13, 8);
  ExpectPlaced(cell, "123.45", 2, 2, 150 - 3 - s.cx, 55 - 3 - s.cy);
  ExpectPlaced(cell, "123.45", 0, 0, 10 + (140 - s.cx) / 2, 5 + (50 - s.cy) / 2);
  // Too narrow (text + 6 does not fit) or too low: "***" at the corner.
  ExpectPlaced(plat::RECT{10, 5, 10 + s.cx + 5, 55}, "123.45", 0, 0, 12, 7, "***");
  ExpectPlaced(plat::RECT{10, 5, 150, 5 + s.cy + 5}, "123.45", 0, 0, 12, 7, "***");
  // Exactly text + 6 in both directions is the smallest cell that still shows the text; one pixel
  // less, as in the two cases above, gives the stars.
  ExpectPlaced(plat::RECT{10, 5, 10 + s.cx + 6, 5 + s.cy + 6}, "123.45", 1, 1, 13, 8);
}

TEST(CellTextTest, PairsDrawTheSeparatorInTheGridTextColour) {
  UtilSettings settings;
  // Colour slot 46 is the one the separator must pick up; blue keeps it apart from the red and
  // green passed for the two texts.
  settings.colors[46] = plat::RGB(0, 0, 255);
  const plat::COLORREF red = plat::RGB(255, 0, 0);
  const plat::COLORREF green = plat::RGB(0, 160, 0);
  Canvas drawn(300, 40), expected(300, 40);
  const plat::SIZE first = Extent(drawn.dc, "10.5");
  const plat::SIZE separator = Extent(drawn.dc, " / ");
  const plat::SIZE second = Extent(drawn.dc, "11.0");
  for (plat::HDC dc : {drawn.dc, expected.dc}) plat::SetBkMode(dc, plat::TRANSPARENT);
  DrawCellTextPair(settings, drawn.dc, plat::RECT{0, 0, 300, 40}, red, green, "10.5", "11.0", 2, 1);
  // Right alignment applies to the pair as a whole: the three widths are summed and the 3-pixel
  // margin is taken once, after the second text.
  const int x = 300 - 3 - (first.cx + separator.cx + second.cx);
  plat::SetTextColor(expected.dc, red);
  plat::TextOut(expected.dc, x, 3, "10.5");
  plat::SetTextColor(expected.dc, plat::RGB(0, 0, 255));
  plat::TextOut(expected.dc, x + first.cx, 3, " / ");
  plat::SetTextColor(expected.dc, green);
  plat::TextOut(expected.dc, x + first.cx + separator.cx, 3, "11.0");
  EXPECT_EQ(DifferingPixels(drawn.Image(), expected.Image()), 0);

  // The combined width decides: a cell that fits each text alone but not the pair shows "***".
  Canvas narrow(300, 40), stars(300, 40);
  DrawCellTextPair(settings, narrow.dc, plat::RECT{0, 0, first.cx + separator.cx + second.cx + 5, 40}, red, green,
                   "10.5", "11.0", 0, 0);
  // No text colour is set on this canvas, so the stars are expected in the default colour, not in
  // red or green.
  plat::TextOut(stars.dc, 2, 2, "***");
  EXPECT_EQ(DifferingPixels(narrow.Image(), stars.Image()), 0);
}

// Each shell makes its views' fonts from its own settings: one shell's new view leaves the other's
// fonts as they were.
TEST(CellTextTest, TwoShellsKeepTheirOwnViewFonts) {
  AppContext firstApp, secondApp;
  for (int i = 0; i < 3; ++i) {
    // Settings slots 2 to 4 supply view fonts 0 to 2. Style 0 must come out normal and 1 bold, and
    // the height differs per slot, so a mixed-up index or shell shows at once.
    firstApp.Settings().fonts[2 + i] = FontSetting{0, "Arial", 12 + i};
    secondApp.Settings().fonts[2 + i] = FontSetting{1, "Arial", 30 + i};
  }
  ShellContext first(firstApp), second(secondApp);
  EXPECT_EQ(first.viewFonts.At(0), nullptr) << "none before the first view";
  first.viewFonts.Recreate(firstApp.Settings());
  second.viewFonts.Recreate(secondApp.Settings());
  for (int i = 0; i < 3; ++i) {
    plat::LOGFONT a, b;
    ASSERT_TRUE(plat::GetObject(first.viewFonts.At(i), a));
    ASSERT_TRUE(plat::GetObject(second.viewFonts.At(i), b));
    EXPECT_EQ(a.lfHeight, 12 + i) << i;
    EXPECT_EQ(a.lfWeight, plat::FW_NORMAL) << i;
    EXPECT_EQ(b.lfHeight, 30 + i) << i;
    EXPECT_EQ(b.lfWeight, plat::FW_BOLD) << i;
  }
  // An index past the three view fonts gives null.
  EXPECT_EQ(first.viewFonts.At(3), nullptr);
}

}  // namespace
}  // namespace zenterm
