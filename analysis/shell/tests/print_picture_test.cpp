/*
 * Checks how a window is fitted onto a printed page and reduced to black and white. The layout
 * tests cover margins, scaling and the quarter turn; the picture tests apply the same turn to a
 * pixel vector and to a QImage.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/shell/print_picture.h"

namespace zenterm {
namespace {

TEST(PrintLayout, TurnsOnlyWhenPageAndWindowDifferInOrientation) {
  struct Case {
    const char* what;
    int pageWidth, pageHeight, width, height;
    bool rotated;
    int printedWidth, printedHeight;
  } cases[] = {
      {"wide window on a portrait page", 1000, 1400, 800, 400, true, 629, 1259},
      {"tall window on a portrait page", 1000, 1400, 400, 800, false, 629, 1259},
      {"square window", 1000, 1400, 500, 500, false, 899, 899},
      {"square page", 1000, 1000, 800, 400, false, 899, 449},
      {"wide window on a landscape page", 1400, 1000, 800, 400, false, 1259, 629},
  };
  // Margins of a twentieth on each side leave 900 x 1260 of a 1000 x 1400 page. The wide window
  // turns to 400 x 800 and is scaled by min(900 / 400, 1260 / 800) = 1.575 to 630 x 1260, less one
  // each.
  for (const Case& c : cases) {
    const PrintLayout l = ComputePrintLayout(c.pageWidth, c.pageHeight, c.width, c.height);
    EXPECT_EQ(l.marginX, c.pageWidth / 20) << c.what;
    EXPECT_EQ(l.marginY, c.pageHeight / 20) << c.what;
    EXPECT_EQ(l.rotated, c.rotated) << c.what;
    EXPECT_EQ(l.printedWidth, c.printedWidth) << c.what;
    EXPECT_EQ(l.printedHeight, c.printedHeight) << c.what;
  }
  // An empty window must give an empty layout without dividing by its zero width.
  const PrintLayout empty = ComputePrintLayout(1000, 1400, 0, 300);
  EXPECT_EQ(empty.printedWidth, 0);
  EXPECT_FALSE(empty.rotated);
}

TEST(PrintLayout, MonochromePictureTurnsAQuarterClockwise) {
  const plat::COLORREF bg = 0x111111, ink = 0x0000FF;
  // 3 x 2: row 0 bg ink ink, row 1 ink bg invalid.
  const std::vector<plat::COLORREF> pixels = {bg, ink, ink, ink, bg, plat::CLR_INVALID};
  // True is white. An invalid pixel counts as background, so it leaves no ink.
  EXPECT_EQ(MonochromePicture(pixels, 3, 2, {bg}, false), (std::vector<bool>{true, false, false, false, true, true}));
  // 2 x 3 after the turn: source (x, y) lands at column 1 - y of row x.
  EXPECT_EQ(MonochromePicture(pixels, 3, 2, {bg}, true), (std::vector<bool>{false, true, true, false, true, false}));
}

TEST(PrintLayout, PortraitPageTakesAWideWindowTurnedToItsFullHeight) {
  const PrintLayout wide = ComputePrintLayout(2000, 3000, 800, 400);
  EXPECT_TRUE(wide.rotated);
  EXPECT_EQ(wide.marginX, 100);
  EXPECT_EQ(wide.marginY, 150);
  EXPECT_EQ(wide.printedHeight, 2700 - 1) << "the turned view fills the page height";
  EXPECT_EQ(wide.printedWidth, 1350 - 1);
}

TEST(PrintLayout, MonochromeImageHasTheBackgroundsWhiteAndTurns) {
  QImage window(3, 2, QImage::Format_RGB32);
  window.fill(qRgb(10, 20, 30));
  window.setPixel(1, 0, qRgb(200, 0, 0));
  // The background is a COLORREF, with red in the low byte, while QImage keeps blue there. Three
  // different components would expose a missing conversion.
  const QImage flat = MonochromeImage(window, {plat::RGB(10, 20, 30)}, false);
  EXPECT_EQ(flat.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(flat.pixel(1, 0), qRgb(0, 0, 0));
  const QImage turned = MonochromeImage(window, {plat::RGB(10, 20, 30)}, true);
  ASSERT_EQ(turned.width(), 2);
  ASSERT_EQ(turned.height(), 3);
  // The dark pixel (1, 0) of the 3 x 2 image lands at column 2 - 1 - 0 = 1, row 1.
  EXPECT_EQ(turned.pixel(1, 1), qRgb(0, 0, 0)) << "column x, row y go to column H - 1 - y, row x";
}

}  // namespace
}  // namespace zenterm
