/*
 * Renders single drawing statements at chosen positions and probes the pixels they leave, without
 * the passes that normally pick the slots. A test builds a statement with Statement, draws it with
 * Render and calls Clear before the next picture. Lines and polylines keep their last point in the
 * statement between calls, so for them the order of the Render calls is part of the test.
 * Backgrounds take another path: RenderBackground evaluates their arguments as formulas over bars.
 */
#include "analysis/formula/paint/draw_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/formula/paint/tests/paint_fixture.h"
#include "analysis/formula/tests/formula_builders.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using namespace zenterm::testing;
using plat::RECT;
using plat::RGB;

constexpr plat::COLORREF kInk = RGB(1, 200, 3);
// The transparent colour of icons; plain pictures keep it. WritePicture puts it in the top left
// corner, which the tests probe.
constexpr plat::COLORREF kMagenta = RGB(255, 0, 255);

// Statements of an indicator over 20 bars; slots 8 pixels apart (centre of position p at
// 8p + 5), one value unit per row (value v on row 117 - v); pictures below a temporary cfg folder.
class DrawRenderTest : public PaintFixture {
 protected:
  DrawRenderTest() {
    settings.ConfigFolder = dir / "cfg";
    settings.Theme = &Context().Settings();
  }

  // The owner keeps the statement, so the reference stays good for the test. No bars are flagged,
  // since Render names the bar itself. A colour of 0xFFFFFFFF leaves candles and bars to the
  // theme's colours.
  CZkIndexDraw& Statement(std::int32_t kind, std::vector<std::vector<double>> arrays, plat::COLORREF color = kInk) {
    CZkIndexDraw& d = AddDraw(owner, kind, 20, {}, std::move(arrays));
    d.Color = color;
    return d;
  }
  // The position counts slots from the left edge of the pane and may lie outside it, while the bar
  // picks the entry of the value arrays; position -5 with bar 0 is a bar scrolled out to the left.
  // A previous position and bar of -1 mean that there is nothing to join.
  void Render(CZkIndexDraw& d, int position, int bar, int previousPosition = -1, int previousBar = -1) {
    RenderDrawStatement(d, dib, gap, width, position, previousPosition, 0, 20, bar, previousBar, 1.0, 0, 100, pane,
                        false, settings);
  }
  // An icon statement carries its number as raw bytes in Text, not as digits.
  static void SetIcon(CZkIndexDraw& d, std::uint32_t number) { std::memcpy(d.Text, &number, sizeof number); }
  static void SetText(CZkIndexDraw& d, const char* text) { std::snprintf(d.Text, sizeof d.Text, "%s", text); }
  // A failed assertion leaves only this function, not the test that called it.
  void Clear() {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
  }

  plat::testing::TempDir dir;
  IndexPaintSettings settings;
  CZkIndex owner;
  RECT pane{0, 0, 160, 117};
  double width = 6;
  double gap = 2;
};

TEST_F(DrawRenderTest, IconNumbersAreHeldToOneThroughFourteen) {
  // Each file has its own colour, so one pixel tells which icon was loaded.
  WritePicture(dir / "cfg/Icon/Icon1.bmp", 5, 5, kRise, kMagenta);
  WritePicture(dir / "cfg/Icon/Icon7.bmp", 5, 5, kHistogram, kMagenta);
  WritePicture(dir / "cfg/Icon/Icon14.bmp", 5, 5, kFall, kMagenta);
  const struct {
    // 0 is raised to 1 and 20 lowered to 14. 4000000000 would be negative as a signed 32-bit
    // number and end at icon 1; icon 14 shows that it is held as an unsigned one.
    std::uint32_t number;
    plat::COLORREF color;
  } cases[] = {{0, kRise}, {1, kRise}, {7, kHistogram}, {20, kFall}, {4000000000u, kFall}};
  for (const auto& c : cases) {
    Clear();
    CZkIndexDraw& icon = Statement(IndexDrawIcon, {Same(20, 50)});
    SetIcon(icon, c.number);
    Render(icon, 1, 1);   // centred on (13, 67): x 11 .. 15, rows 65 .. 69
    EXPECT_EQ(At(13, 67), c.color) << c.number;
    EXPECT_EQ(At(15, 69), c.color) << c.number;
    EXPECT_EQ(At(11, 65), kBackground) << c.number;   // magenta is transparent
    EXPECT_EQ(At(16, 67), kBackground) << c.number;
  }
}

TEST_F(DrawRenderTest, AMissingPictureDrawsNothingAndIsTriedAgain) {
  CZkIndexDraw& icon = Statement(IndexDrawIcon, {Same(20, 50)});
  SetIcon(icon, 3);
  // The failed load must not be remembered: the same statement is rendered again below, once the
  // file exists.
  Render(icon, 1, 1);
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 0);
  WritePicture(dir / "cfg/icon/ICON3.BMP", 5, 5, kRise);   // found whatever its case
  Render(icon, 1, 1);
  EXPECT_EQ(At(13, 67), kRise);
}

TEST_F(DrawRenderTest, PictureNamesGetBmpAddedAndCannotLeaveTheFolder) {
  // The two names differ only in the case of their extension, so the test needs a file system that
  // keeps them apart. A name with its extension finds the exact file; UP alone gets .bmp in lower
  // case.
  WritePicture(dir / "cfg/Bmp/UP.BMP", 4, 4, kHistogram, kMagenta);
  WritePicture(dir / "cfg/Bmp/UP.bmp", 4, 4, kLabel, kMagenta);
  const struct {
    const char* name;
    plat::COLORREF color;
  } cases[] = {{"UP.BMP", kHistogram}, {"UP", kLabel}};
  for (const auto& c : cases) {
    Clear();
    CZkIndexDraw& bmp = Statement(IndexDrawBmp, {Same(20, 50)});
    SetText(bmp, c.name);
    Render(bmp, 1, 1);   // x 11 .. 14, rows 65 .. 68
    EXPECT_EQ(At(12, 66), c.color) << c.name;
    EXPECT_EQ(At(11, 65), kMagenta) << c.name;   // pictures are copied as they are
  }
  // An empty path is the refusal. Turned down are the empty name, parent folders, both kinds of
  // separator, a drive colon and a control character.
  for (const char* bad : {"", "../UP", "..", "A/UP", "A\\UP", "C:UP", "UP\x01"}) {
    EXPECT_EQ(IndexPicturePath(settings, bad), "") << bad;
  }
  // A GBK trail byte equal to '\' is part of its character, not a separator.
  const std::string gbk = "\x81\x5c";
  const std::string path = IndexPicturePath(settings, gbk);
  EXPECT_EQ(path, dir / "cfg/Bmp/" + plat::GbkToUtf8(gbk) + ".bmp");
  EXPECT_EQ(IndexIconPath(settings, -3), dir / "cfg/Icon/Icon1.bmp");
  // Without a ConfigFolder the path still ends in the same cfg/Bmp layout.
  IndexPaintSettings installed;
  EXPECT_NE(IndexPicturePath(installed, "UP").find("cfg/Bmp/UP.bmp"), std::string::npos);
}

TEST_F(DrawRenderTest, SticksAreAQuarterOfTheBodyPerWidthUnitCentredInIt) {
  // A stick width of 2 gives 2 * 10 / 4 = 5 pixels, centred in the 10 of the body: x 4 .. 8.
  // Values 60 and 20 lie on rows 57 and 97.
  width = 10;   // position 0: body x 2 .. 11
  for (double hollow : {0.0, 1.0}) {
    Clear();
    CZkIndexDraw& stick = Statement(IndexDrawStickLine, {Same(20, 20), Same(20, 60), Same(20, 2), Same(20, hollow)});
    Render(stick, 0, 0);   // x 4 .. 8, rows 57 .. 97
    SCOPED_TRACE(hollow);
    EXPECT_EQ(At(4, 70), kInk);
    EXPECT_EQ(At(8, 70), kInk);
    // A hollow stick is just its frame, so the middle is empty here, but the top row at the same x
    // below is inked either way.
    EXPECT_EQ(At(6, 70), hollow ? kBackground : kInk);
    EXPECT_EQ(At(3, 70), kBackground);
    EXPECT_EQ(At(9, 70), kBackground);
    EXPECT_EQ(At(6, 57), kInk);
    EXPECT_EQ(At(6, 56), kBackground);
  }
  Clear();
  CZkIndexDraw& thin = Statement(IndexDrawStickLine, {Same(20, 50), Same(20, 50), Same(20, 0), Same(20, 0)});
  Render(thin, 1, 1);   // no width, one row: one pixel
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 1);
}

TEST_F(DrawRenderTest, CandlesOfDrawStatements) {
  // High 80, open and close 50, low 20 at position 1 (x 10 .. 16).
  for (plat::COLORREF color : {plat::COLORREF{0xFFFFFFFF}, kInk}) {
    Clear();
    // The arrays are high, open, low and close, in that order. Open equals close, so the body is
    // the single row 67, with shadows from row 37 down to row 97.
    CZkIndexDraw& doji = Statement(IndexDrawKLine, {Same(20, 80), Same(20, 50), Same(20, 20), Same(20, 50)}, color);
    Render(doji, 1, 1);
    const plat::COLORREF expected = color == kInk ? kInk : kWhite;
    EXPECT_EQ(At(12, 67), expected);
    EXPECT_EQ(At(13, 40), expected);
    EXPECT_EQ(At(13, 90), expected);
    EXPECT_EQ(At(13, 30), kBackground);
  }
  Clear();
  // The mode changes the rising body alone: its edge at x 10 is drawn and its inside left empty,
  // while the falling body stays filled.
  settings.KLineMode = 1;
  CZkIndexDraw& rising = Statement(IndexDrawKLine, {Same(20, 80), Same(20, 20), Same(20, 10), Same(20, 60)}, 0xFFFFFFFF);
  CZkIndexDraw& falling = Statement(IndexDrawKLine, {Same(20, 80), Same(20, 60), Same(20, 10), Same(20, 20)}, 0xFFFFFFFF);
  Render(rising, 1, 1);
  Render(falling, 2, 2);
  EXPECT_EQ(At(10, 70), kRise);
  EXPECT_EQ(At(12, 70), kBackground);   // hollow in K-line mode 1
  EXPECT_EQ(At(20, 70), kFall);

  Clear();
  // Open 20 is on row 97 and close 60 on row 57. Each tick stays on its own side of x 13, so the
  // close row is empty on the left.
  CZkIndexDraw& bar = Statement(IndexDrawBarLine, {Same(20, 80), Same(20, 20), Same(20, 10), Same(20, 60)}, 0xFFFFFFFF);
  Render(bar, 1, 1);
  EXPECT_EQ(At(13, 50), kRise);   // high to low
  EXPECT_EQ(At(12, 97), kRise);   // open tick
  EXPECT_EQ(At(15, 57), kRise);   // close tick
  EXPECT_EQ(At(11, 57), kBackground);
}

TEST_F(DrawRenderTest, SlantedLinesRunToTheVisibleEdgeOrTheRange) {
  // The first array is the start value, the second the climb per bar; a 1 in the fourth turns the
  // line to the left.
  CZkIndexDraw& flat = Statement(IndexDrawSl, {Same(20, 50), Same(20, 0), Same(20, 0), Same(20, 0)});
  Render(flat, 2, 2);   // from (21, 67) to the centre of slot 19 (157)
  EXPECT_EQ(At(100, 67), kInk);
  EXPECT_EQ(At(156, 67), kInk);
  EXPECT_EQ(At(158, 67), kBackground);
  EXPECT_EQ(At(10, 67), kBackground);
  EXPECT_EQ(At(20, 66), kInk);   // start marker

  Clear();
  CZkIndexDraw& left = Statement(IndexDrawSl, {Same(20, 50), Same(20, 0), Same(20, 0), Same(20, 1)});
  Render(left, 2, 2);
  EXPECT_EQ(At(6, 67), kInk);
  EXPECT_EQ(At(30, 67), kBackground);

  Clear();
  // Climbing 10 a bar from 50 takes 5 bars to 100, so the line ends at position 7, x 8 * 7 + 5 =
  // 61, and nothing may follow to the right of it.
  CZkIndexDraw& steep = Statement(IndexDrawSl, {Same(20, 50), Same(20, 10), Same(20, 0), Same(20, 0)});
  Render(steep, 2, 2);   // reaches 100 after 5 bars, at (61, 17)
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 17}, kBackground), 0);
  EXPECT_GT(CountNot(RECT{55, 17, 62, 25}, kBackground), 0);
  EXPECT_EQ(CountNot(RECT{62, 0, 160, 117}, kBackground), 0);
}

TEST_F(DrawRenderTest, TwoPointLinesPairStartsWithEndsAndExtendToTheRightEdge) {
  // Start at position -5 (left of the pane), end at position 2 (21, 67), both at 50.
  for (double extend : {0.0, 1.0}) {
    Clear();
    // Every bar has both a start and an end value here, so only the order of the calls decides
    // which is which: the first Render stores a start, the second draws up to the end.
    CZkIndexDraw& line = Statement(IndexDrawLine, {Same(20, 50), {}, Same(20, 50), Same(20, extend)});
    Render(line, -5, 0);
    EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 0);   // a start draws nothing
    Render(line, 2, 1);
    SCOPED_TRACE(extend);
    EXPECT_EQ(At(10, 67), kInk);
    EXPECT_EQ(At(20, 66), kInk);          // end marker
    EXPECT_EQ(At(0, 66), kBackground);    // no marker at a start moved to the edge
    EXPECT_EQ(At(1, 68), kBackground);
    EXPECT_EQ(At(158, 67) == kInk, extend != 0);
    // No start is left waiting once the end is drawn, so the next call begins a new pair.
    EXPECT_EQ(line.LastPointX, INT_MAX);
  }
  Clear();
  CZkIndexDraw& inside = Statement(IndexDrawLine, {Same(20, 20), {}, Same(20, 40), Same(20, 1)});
  Render(inside, 1, 0);
  // The line climbs 20 rows over 16 pixels, 1.25 a pixel. From row 77 it has 60 rows to the plot
  // top, which takes 48 pixels: 29 + 48 = 77.
  Render(inside, 3, 1);   // (13, 97) to (29, 77), on to the right edge, held at the plot top
  EXPECT_EQ(At(12, 96), kInk);   // start marker
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 17}, kBackground), 0);
  EXPECT_GT(CountNot(RECT{70, 17, 78, 23}, kBackground), 0);   // cut at (77, 17)
  EXPECT_EQ(CountNot(RECT{78, 0, 160, 117}, kBackground), 0);
}

TEST_F(DrawRenderTest, BackgroundGradientsAndPicturesJudgedOnTheLastVisibleBar) {
  using zenterm::testing::Call;
  using zenterm::testing::Expr;
  using zenterm::testing::Num;
  using zenterm::testing::Op;
  const std::vector<PackedTime> times = Days(20);
  std::vector<BarRecord> bars;
  // With prices in hundredths, bars 0 .. 9 close at 20 and bars 10 .. 19 at 10, so the condition C
  // > 15 holds only for the first ten.
  for (int i = 0; i < 20; ++i) bars.push_back(BarAt(times[i], 1000, 2000, 1000, i < 10 ? 2000 : 1000));
  auto gradient = [&](double c1, double c2, double direction) {
    auto d = std::make_unique<CZkIndexDraw>(IndexDrawGbk);
    std::vector<Piece> condition;
    // The pieces are in postfix order: both operands, then the operator.
    condition.push_back(Call("C"));
    condition.push_back(Num(15));
    condition.push_back(Op(IndexOpGreater));
    d->Args[0] = Expr(std::move(condition));
    std::vector<Piece> a, b, c;
    a.push_back(Num(c1));
    b.push_back(Num(c2));
    c.push_back(Num(direction));
    d->Args[1] = Expr(std::move(a));
    d->Args[2] = Expr(std::move(b));
    d->Args[3] = Expr(std::move(c));
    return d;
  };
  auto render = [&](CZkIndexDraw& d, std::uint32_t visible) {
    RenderBackground(d, dib.Dc(), pane, owner, "CU0601\0", 7, 1, Hundredths(), 0, visible, times.data(), 20,
                     bars.data(), 20, 100, settings);
  };
  // Colours pass through the formulas as plain numbers, hence the double.
  const double color = RGB(10, 20, 30);
  auto one = gradient(color, color, 0);
  render(*one, 20);   // the close of the last visible bar is 10: nothing
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 0);
  render(*one, 10);   // its close is 20
  EXPECT_EQ(At(50, 50), RGB(10, 20, 30));
  // The fill covers x 1 .. 158 and rows 17 .. 116, leaving the pane's outer columns and the rows
  // above the plot alone.
  EXPECT_EQ(At(1, 17), RGB(10, 20, 30));
  EXPECT_EQ(At(158, 116), RGB(10, 20, 30));
  EXPECT_EQ(At(0, 50), kBackground);
  EXPECT_EQ(At(159, 50), kBackground);
  EXPECT_EQ(At(50, 16), kBackground);

  Clear();
  // The condition holds, but direction 2 draws nothing.
  auto other = gradient(color, color, 2);
  render(*other, 10);
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 0);
  // Direction 1 runs from top to bottom. 200 levels over 100 rows make 2 a row: row 67 is 50 rows
  // down and gives 100, the last row is 99 down and gives 198, so the second colour itself is not
  // reached.
  auto down = gradient(RGB(0, 0, 0), RGB(200, 200, 200), 1);
  render(*down, 10);
  EXPECT_EQ(At(50, 17), RGB(0, 0, 0));
  EXPECT_EQ(At(50, 67), RGB(100, 100, 100));
  EXPECT_EQ(At(50, 116), RGB(198, 198, 198));

  Clear();
  // Larger than the pane in both directions, so the probes below also show where it is cut.
  WritePicture(dir / "cfg/Bmp/SKY.bmp", 300, 300, kHistogram);
  auto picture = std::make_unique<CZkIndexDraw>(IndexDrawBkBmp);
  // A constant condition, so the low close of the last visible bar does not matter.
  std::vector<Piece> always;
  always.push_back(Num(1));
  picture->Args[0] = Expr(std::move(always));
  SetText(*picture, "SKY");
  render(*picture, 20);
  EXPECT_EQ(At(1, 17), kHistogram);
  EXPECT_EQ(At(158, 116), kHistogram);
  EXPECT_EQ(At(159, 50), kBackground);   // the copied width is one short of the pane
  EXPECT_EQ(At(0, 50), kBackground);
  EXPECT_EQ(At(50, 16), kBackground);
  EXPECT_EQ(At(50, 117), kBackground);
}

TEST_F(DrawRenderTest, TextsAlignAroundTheirAnchorAndStayInThePane) {
  const struct {
    // 0 puts the text to the right of the anchor and 2 to the left. The gap between the inked and
    // the clean area leaves room for the marker around x 21.
    std::uint32_t align;
    RECT inked;
    RECT clean;
  } cases[] = {
      {0, RECT{24, 55, 80, 85}, RECT{0, 40, 19, 100}},
      {2, RECT{0, 55, 19, 85}, RECT{23, 40, 160, 100}},
  };
  for (const auto& c : cases) {
    Clear();
    CZkIndexDraw& text = Statement(IndexDrawText, {Same(20, 50)});
    SetText(text, "WW");
    text.Align = 0x00010000 | c.align;
    Render(text, 2, 2);   // anchor (21, 67)
    // Some ink is enough, as the exact pixels depend on the font.
    EXPECT_GT(Count(c.inked, kInk), 0) << c.align;
    EXPECT_EQ(CountNot(c.clean, kBackground), 0) << c.align;
    EXPECT_EQ(At(20, 66), kInk);   // the point marker
  }
  Clear();
  CZkIndexDraw& edge = Statement(IndexDrawText, {Same(20, 50)});
  SetText(edge, "WWWWWWWW");
  Render(edge, 19, 19);   // centred on the last slot: runs past the pane
  EXPECT_GT(Count(RECT{120, 55, 150, 85}, kInk), 0);
  // The bitmap is wider than the pane, so any text running over the pane's edge would show up
  // here.
  EXPECT_EQ(CountNot(RECT{160, 0, 240, 200}, kBackground), 0);
}

TEST_F(DrawRenderTest, NumbersHoldTheirDecimalsSoTheTextFits) {
  const struct {
    double value;
    double decimals;
    const char* text;
  } cases[] = {{3.14159, 2, "3.14"}, {3.14159, -5, "3"}, {3.14159, 2.9, "3.14"}, {3.14159, 1000, "3.141590000000000"}};
  for (const auto& c : cases) {
    CZkIndexDraw& number = Statement(IndexDrawNumber, {Same(20, 50), Same(20, c.value), Same(20, c.decimals)});
    Render(number, 2, 2);
    // Rendering writes the formatted number into the statement's Text, which is what the test
    // reads back.
    EXPECT_STREQ(number.Text, c.text) << c.decimals;
  }
  // 1e300 alone has 301 digits before any decimals, so the text has to be cut and still end inside
  // the buffer.
  CZkIndexDraw& huge = Statement(IndexDrawNumber, {Same(20, 50), Same(20, 1e300), Same(20, 1e9)});
  Render(huge, 2, 2);
  EXPECT_LT(strnlen(huge.Text, sizeof huge.Text), sizeof huge.Text);
  EXPECT_EQ(std::string(huge.Text).substr(0, 4), "1000");
}

TEST_F(DrawRenderTest, BandsFillEveryColumnBetweenTheirEdges) {
  CZkIndexDraw& band = Statement(IndexDrawFillRgn, {Same(20, 20), Same(20, 60)});
  Render(band, 1, 1);   // no previous bar: nothing
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 0);
  Render(band, 2, 2, 1, 1);   // columns 13 .. 21, rows 57 .. 97
  EXPECT_EQ(At(13, 70), kInk);
  EXPECT_EQ(At(21, 57), kInk);
  EXPECT_EQ(At(17, 97), kInk);
  EXPECT_EQ(At(12, 70), kBackground);
  EXPECT_EQ(At(22, 70), kBackground);
  EXPECT_EQ(At(17, 56), kBackground);

  Clear();
  // The edges swap between bars 1 and 2 and meet at 40 halfway, at x 17 on row 77. Row 60 is
  // therefore inside the band at both ends but outside it in the middle.
  std::vector<double> up = Same(20, 20);
  std::vector<double> down = Same(20, 60);
  up[2] = 60;
  down[2] = 20;
  CZkIndexDraw& crossing = Statement(IndexDrawFillRgn, {up, down});
  Render(crossing, 2, 2, 1, 1);
  EXPECT_EQ(At(13, 60), kInk);
  EXPECT_EQ(At(21, 60), kInk);
  EXPECT_EQ(At(17, 60), kBackground);
}

TEST_F(DrawRenderTest, PolylinesEnterFromTheLeftEdgeAndVerticalLinesSpanThePlot) {
  CZkIndexDraw& poly = Statement(IndexDrawPolyLine, {Same(20, 50)});
  // The first point only sets where the line comes from; the second draws the part from the left
  // edge on.
  Render(poly, -5, 0);
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 0);
  Render(poly, 2, 1);
  EXPECT_EQ(At(0, 67), kInk);
  EXPECT_EQ(At(20, 67), kInk);
  EXPECT_EQ(poly.LastPointX, 21);
  std::vector<double> far = Same(20, 50);
  far[2] = 500;   // above the pane: not drawn, but the next segment starts there
  CZkIndexDraw& jump = Statement(IndexDrawPolyLine, {far});
  Render(jump, 1, 1);
  Render(jump, 2, 2);
  // The last point keeps its true row, far above the bitmap. Holding it to the pane would change
  // the slope of the next segment.
  EXPECT_EQ(jump.LastPointY, 117 - 500);

  Clear();
  CZkIndexDraw& vertical = Statement(IndexDrawVertLine, {});
  Render(vertical, 3, 3);
  EXPECT_EQ(At(29, 17), kInk);
  EXPECT_EQ(At(29, 116), kInk);
  EXPECT_EQ(At(29, 16), kBackground);
  // Positions -1 and 20 are just outside the 20 slots, so the count stays at the 100 plot rows of
  // the one line at x 29.
  Render(vertical, -1, 0);
  Render(vertical, 20, 0);
  EXPECT_EQ(CountNot(RECT{0, 0, 240, 200}, kBackground), 100);
}

TEST_F(DrawRenderTest, PartLinesJoinThePreviousBarOrDrawDots) {
  CZkIndexDraw& part = Statement(IndexDrawPartLine, {Same(20, 50)});
  part.LineThick = 1;
  Render(part, 2, 2, 1, 1);
  EXPECT_EQ(At(13, 67), kInk);
  EXPECT_EQ(At(20, 67), kInk);
  Clear();
  CZkIndexDraw& dots = Statement(IndexDrawPartLine, {Same(20, 50)});
  // With a dot style the previous bar is ignored: a ring around (21, 67) with an empty centre, and
  // nothing on the way from x 13.
  dots.DotStyle = IndexStyleCircleDot;
  Render(dots, 2, 2, 1, 1);
  EXPECT_EQ(At(20, 65), kInk);
  EXPECT_EQ(At(21, 67), kBackground);
  EXPECT_EQ(At(15, 67), kBackground);
}

}  // namespace
}  // namespace zenterm
