/*
 * Paints whole indicators through Paint and checks the pixels of each output style, then the rules
 * for chains, scales, references and empty input. A test sets the bars, width, gap, pane and
 * settings it needs, builds an indicator with Indicator, adds outputs with AddSeries or AddOutput
 * and draws it with PaintIt, which reads those fields at that moment. The last tests check that
 * the device context is left as it was and that direct pixel writing matches drawing through it.
 */
#include "analysis/formula/paint/index_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "analysis/formula/paint/tests/paint_fixture.h"
#include "platform/gdi_handles.h"

namespace zenterm {
namespace {

using namespace zenterm::testing;
using plat::RECT;
using plat::RGB;

// Stands for a bar without a value in an output, and for no reference value in PaintIt.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr plat::COLORREF kOutput = RGB(0, 0, 255);   // the builders' output colour

// Twenty daily slots 8 pixels apart (bodies 6 wide after a gap of 2: slot i spans x 8i + 2 ..
// 8i + 7, centre 8i + 5) in a pane whose 100 plot rows show 0 .. 100: value v on row 117 - v.
class IndexPaintTest : public PaintFixture {
 protected:
  std::vector<PackedTime> times = Days(20);
  // Built from the times, so it has to follow them.
  std::vector<BarRecord> bars = BarsOnAll(times);
  RECT pane{0, 0, 160, 117};
  double width = 6;
  double gap = 2;
  IndexPaintSettings settings{.Theme = &Context().Settings()};

  std::unique_ptr<CZkIndex> Indicator(std::uint32_t flags = IndexChartSub) {
    auto index = std::make_unique<CZkIndex>();
    index->Flags = flags;
    index->NameEntry = Hundredths();
    // The count is taken from the bars as they are now, so a test with bars of its own has to set
    // them before it calls this.
    index->BarsEvaluated = static_cast<std::uint32_t>(bars.size());
    return index;
  }
  void PaintIt(CZkIndex& index, double min = 0, double max = 100, bool reversed = false, bool chain = false,
               bool smoothAllowed = false, double reference = kNaN) {
    // The window is fixed at slots 0 .. 19 of the fixture's times; the bars may be fewer than the
    // slots.
    Paint(index, dib, pane, 0, 20, times.data(), static_cast<std::uint32_t>(times.size()), bars.data(),
          static_cast<std::uint32_t>(bars.size()), width, gap, min, max, reversed, chain, smoothAllowed, reference,
          settings);
  }
  // Values at the given slots, nothing (not a number) elsewhere.
  static std::vector<double> At(std::initializer_list<std::pair<int, double>> points) {
    // This At builds values, while the fixture's At reads a pixel; the using-declaration after it
    // keeps both callable.
    std::vector<double> v(20, kNaN);
    for (auto [slot, value] : points) v[slot] = value;
    return v;
  }
  using PaintFixture::At;
};

// Bar copies of a K-line output for slots 1 .. 3 only: rising, falling and a doji.
std::vector<BarRecord> ThreeBars(const std::vector<PackedTime>& times) {
  // Open, high, low and close in hundredths: 2000 is the value 20, on row 97. The first bar runs
  // from 20 up to 60 with shadows to 80 and 10, the second back down, and the third has all four
  // prices at 50.
  return {BarAt(times[1], 2000, 8000, 1000, 6000), BarAt(times[2], 6000, 8000, 1000, 2000),
          BarAt(times[3], 5000, 5000, 5000, 5000)};
}

TEST_F(IndexPaintTest, KLineBodiesShadowsAndDojis) {
  for (int mode : {0, 1}) {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    settings.KLineMode = mode;
    // Replacing the bars leaves slots 0 and 4 .. 19 without any, so their background can be
    // probed.
    bars = ThreeBars(times);
    auto index = Indicator();
    AddSeries(*index, IndexStyleKStick, bars);
    PaintIt(*index);
    SCOPED_TRACE(mode);
    EXPECT_EQ(At(12, 70), mode == 0 ? kRise : kBackground);   // rising body, hollow in mode 1
    EXPECT_EQ(At(10, 70), kRise);
    EXPECT_EQ(At(20, 70), kFall);                             // falling bodies stay filled
    EXPECT_EQ(At(13, 40), kRise);                             // upper shadow
    EXPECT_EQ(At(13, 105), kRise);                            // lower shadow
    // One row above the high of 80, which lies on row 37.
    EXPECT_EQ(At(13, 36), kBackground);
    EXPECT_EQ(At(28, 67), kWhite);                            // doji: the inverse background
    EXPECT_EQ(At(32, 67), kBackground);
  }
}

TEST_F(IndexPaintTest, AnExplicitColourReplacesRiseFallAndDoji) {
  bars = ThreeBars(times);
  auto index = Indicator();
  CZkIndexVariable& v = AddSeries(*index, IndexStyleKStick, bars);
  // The flag alone decides: with it the output's colour is used for every bar, whatever its
  // direction.
  v.Flags |= VariableExplicitColor;
  v.Color = RGB(10, 20, 30);
  PaintIt(*index);
  EXPECT_EQ(At(12, 70), RGB(10, 20, 30));
  EXPECT_EQ(At(20, 70), RGB(10, 20, 30));
  EXPECT_EQ(At(28, 67), RGB(10, 20, 30));
}

// The painter's colours are those of the theme it is handed, whatever the fixture's context holds.
TEST_F(IndexPaintTest, ColoursComeFromTheThemeHandedIn) {
  // A changed copy, so a painter that still read the context's settings would show the fixture's
  // colours.
  UtilSettings own = Context().Settings();
  own.colors[0] = RGB(0, 0, 40);     // background: the doji takes its inverse
  own.colors[1] = RGB(0, 90, 0);     // falling
  own.colors[2] = RGB(90, 0, 0);     // rising
  own.colors[7] = RGB(7, 77, 177);   // a theme-following line
  settings.Theme = &own;
  bars = ThreeBars(times);
  auto index = Indicator();
  AddSeries(*index, IndexStyleKStick, bars);
  // Three values for the three bars, from x 13 to x 29, above the highest shadow on row 37.
  CZkIndexVariable& line = AddOutput(*index, IndexStyleLine, std::vector<double>(3, 95));   // row 22
  // With both flags set, Color is a place in the theme's table, not a colour: 7 picks
  // own.colors[7].
  line.Flags |= VariableExplicitColor | VariablePaletteColor;
  line.Color = 7;
  PaintIt(*index);
  EXPECT_EQ(At(12, 70), RGB(90, 0, 0));
  EXPECT_EQ(At(20, 70), RGB(0, 90, 0));
  // The inverse of the background (0, 0, 40): 255 - 0, 255 - 0 and 255 - 40 = 215.
  EXPECT_EQ(At(28, 67), RGB(255, 255, 215));
  EXPECT_EQ(At(20, 22), RGB(7, 77, 177));
  EXPECT_EQ(Count(RECT{0, 0, 160, 117}, kRise), 0) << "the rising colour of the fixture's context";
}

TEST_F(IndexPaintTest, NarrowBarsBecomeLinesAndSinglePixels) {
  width = 0.5;
  gap = 0.5;   // slot i at x = i
  // The third bar falls from 50.5 to 50.2, less than a row, so it shrinks to one pixel but keeps
  // the falling colour.
  bars = {BarAt(times[1], 2000, 8000, 1000, 6000), BarAt(times[2], 5000, 5000, 5000, 5000),
          BarAt(times[3], 5050, 5050, 5020, 5020)};
  auto index = Indicator();
  AddSeries(*index, IndexStyleKStick, bars);
  PaintIt(*index);
  EXPECT_EQ(At(1, 57), kRise);
  EXPECT_EQ(At(1, 97), kRise);
  EXPECT_EQ(At(2, 67), kWhite);   // one row: one pixel in the bar's colour
  EXPECT_EQ(At(3, 67), kFall);
  EXPECT_EQ(At(4, 67), kBackground);
}

TEST_F(IndexPaintTest, BarChartTicksOpenLeftAndCloseRight) {
  bars = ThreeBars(times);
  auto index = Indicator();
  AddSeries(*index, IndexStyleBarStick, bars);
  // The middle of slot 1 is x 13. The open of 20 points left on row 97, the close of 60 right on
  // row 57, and no body is drawn between them.
  PaintIt(*index);
  EXPECT_EQ(At(13, 37), kRise);   // high to low at the middle
  EXPECT_EQ(At(13, 107), kRise);
  EXPECT_EQ(At(12, 97), kRise);   // open tick
  EXPECT_EQ(At(11, 97), kBackground);
  EXPECT_EQ(At(15, 57), kRise);   // close tick
  EXPECT_EQ(At(16, 57), kBackground);
  EXPECT_EQ(At(12, 70), kBackground);
}

TEST_F(IndexPaintTest, TowerSegmentsRiseAndFall) {
  bars = BarsAtSlots(times, {1, 2});
  for (int mode : {0, 1}) {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    settings.KLineMode = mode;
    auto index = Indicator();
    // Each record has two pairs of prices, one per segment. Both towers run from 60 to 20, rows 57
    // .. 97, so only the choice of segment tells them apart.
    AddSeries(*index, IndexStyleTowerStick,
              std::vector<TowerRecord>{TowerRecord{1, 6000, 2000, 0, 0}, TowerRecord{4, 0, 0, 6000, 2000}});
    PaintIt(*index);
    SCOPED_TRACE(mode);
    EXPECT_EQ(At(12, 70), mode == 0 ? kRise : kBackground);   // first segments framed in mode 1
    EXPECT_EQ(At(10, 70), kRise);
    EXPECT_EQ(At(20, 70), kFall);                             // second segments always filled
    EXPECT_EQ(At(20, 97), kFall);
    EXPECT_EQ(At(20, 98), kBackground);
  }
}

TEST_F(IndexPaintTest, VolumeSticksTakeTheChartBarsDirection) {
  // Bar 1 closes higher and bar 2 lower than it opened. The volumes are equal, so a difference in
  // colour can only come from the bars.
  bars[1] = BarAt(times[1], 1000, 2000, 1000, 2000);
  bars[2] = BarAt(times[2], 2000, 2000, 1000, 1000);
  for (int mode : {0, 1}) {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    settings.KLineMode = mode;
    auto index = Indicator();
    AddOutput(*index, IndexStyleVolStick, At({{1, 50}, {2, 50}}));
    PaintIt(*index);
    SCOPED_TRACE(mode);
    EXPECT_EQ(At(12, 100), mode == 0 ? kRise : kBackground);
    EXPECT_EQ(At(10, 100), kRise);
    EXPECT_EQ(At(20, 100), kFall);
    EXPECT_EQ(At(20, 66), kBackground);
  }
}

TEST_F(IndexPaintTest, ColourSticksStandOnTheZeroLine) {
  auto index = Indicator();
  // In the range -50 .. 50 value v lies on row 67 - v: 30 on row 37 and -30 on row 97.
  AddOutput(*index, IndexStyleColorStick, At({{1, 30}, {2, -30}, {3, 0}}));
  PaintIt(*index, -50, 50);   // zero on row 67
  EXPECT_EQ(At(13, 50), kRise);
  EXPECT_EQ(At(13, 37), kBackground);   // the line ends before the value's row
  EXPECT_EQ(At(21, 80), kFall);
  // A line without length would leave nothing, so the zero value needs a pixel of its own.
  EXPECT_EQ(At(29, 67), kRise);         // exactly 0: one pixel in the positive colour
  EXPECT_EQ(At(29, 66), kBackground);

  // Painted on top of the first picture without clearing it; slot 5 at x 45 is still untouched
  // there.
  auto plain = Indicator();
  AddOutput(*plain, IndexStyleStick, At({{5, -30}}));
  PaintIt(*plain, -50, 50);
  EXPECT_EQ(At(45, 80), kOutput);
}

TEST_F(IndexPaintTest, DotStyles) {
  auto index = Indicator();
  AddOutput(*index, IndexStyleCircleDot, At({{1, 50}}));
  AddOutput(*index, IndexStyleCrossDot, At({{4, 50}}));
  // The thickness is the side of the square, and 0 hides the dots altogether.
  AddOutput(*index, IndexStylePointDot, At({{7, 50}})).LineThick = 3;
  AddOutput(*index, IndexStylePointDot, At({{10, 50}})).LineThick = 0;
  PaintIt(*index);
  // The ring has a radius of 2 and an empty centre. The cross has diagonal arms, so it is empty
  // directly above its centre.
  EXPECT_EQ(At(12, 65), kOutput);   // circle around (13, 67)
  EXPECT_EQ(At(11, 67), kOutput);
  EXPECT_EQ(At(13, 67), kBackground);
  EXPECT_EQ(At(37, 67), kOutput);   // cross at (37, 67)
  EXPECT_EQ(At(35, 65), kOutput);
  EXPECT_EQ(At(37, 65), kBackground);
  EXPECT_EQ(Count(RECT{58, 64, 66, 71}, kOutput), 9);   // a 3 x 3 square at (61, 67)
  EXPECT_EQ(CountNot(RECT{80, 60, 90, 75}, kBackground), 0);
}

TEST_F(IndexPaintTest, OnePixelLinesAreSmoothOnlyWhenAllowedAndSwitchedOn) {
  struct Case {
    bool allowed;
    int antiAlias;
    int thick;
    bool smooth;
  };
  // Smoothing needs all three: allowed by the caller, switched on in the settings and a line one
  // pixel thick. Each later case takes one of them away.
  const Case cases[] = {{true, 1, 1, true}, {false, 1, 1, false}, {true, 0, 1, false}, {true, 1, 2, false}};
  for (const Case& c : cases) {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    settings.AntiAlias = c.antiAlias;
    auto index = Indicator();
    AddOutput(*index, IndexStyleLine, At({{0, 10}, {1, 60}})).LineThick = c.thick;
    PaintIt(*index, 0, 100, false, false, c.allowed);
    // Pixels that are neither background nor output colour are the mark of smoothing. The scan
    // covers the whole run, from (5, 107) to (13, 57).
    int blended = 0;
    for (int y = 50; y < 110; ++y) {
      for (int x = 0; x < 20; ++x) blended += At(x, y) != kBackground && At(x, y) != kOutput;
    }
    EXPECT_EQ(blended > 0, c.smooth) << c.allowed << c.antiAlias << c.thick;
    EXPECT_EQ(At(5, 107), kOutput);   // the run's first point
  }

  dib.Release();
  ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
  auto hidden = Indicator();
  // Thickness 0 hides a line.
  AddOutput(*hidden, IndexStyleLine, At({{0, 10}, {1, 60}})).LineThick = 0;
  PaintIt(*hidden);
  EXPECT_EQ(CountNot(RECT{0, 0, 160, 117}, kBackground), 0);
}

TEST_F(IndexPaintTest, VolumeHistogramBandsEveryFifteenRows) {
  // 83 / 15 gives 5 whole bands, each 20 values high, so the value 10 falls into band 0.
  pane = RECT{0, 0, 160, 100};   // 83 plot rows: 5 bands
  for (bool reversed : {false, true}) {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    auto index = Indicator();
    // Unlike a line, the histogram is drawn even with thickness 0.
    AddOutput(*index, IndexStyleSslInternal, std::vector<double>(20, 10)).LineThick = 0;   // all in band 0
    PaintIt(*index, 0, 100, reversed);
    // Band 0 is at the bottom of the pane, or at the top when reversed.
    const int top = reversed ? 24 : 83;   // rows of band 0, 10 high
    SCOPED_TRACE(reversed);
    EXPECT_NEAR(plat::GetBValue(At(100, top)), 72, 2);
    EXPECT_EQ(plat::GetRValue(At(100, top)), 0);
    EXPECT_NEAR(plat::GetBValue(At(100, top + 9)), 72, 2);
    EXPECT_EQ(At(100, top - 1), kBackground);
    EXPECT_EQ(At(100, top + 10), kBackground);
    EXPECT_EQ(At(159, top), kBackground);
  }
}

TEST_F(IndexPaintTest, SelectedOutputsShowXorSquaresSeventyPixelsApart) {
  auto index = Indicator();
  index->Selected = 1;
  AddOutput(*index, IndexStyleLine, std::vector<double>(20, 50));   // row 67
  PaintIt(*index);
  const struct {
    int x;
    bool square;
  } probes[] = {{3, true}, {11, false}, {75, true}, {83, false}, {147, true}};
  // The squares go to slots 0, 9 and 18, centred on x 5, 77 and 149: slot 8 is only 64 pixels from
  // the first. The probes read the corner two pixels left of and above the line; on the background
  // the exclusive-or turns it white.
  for (const auto& p : probes) EXPECT_EQ(At(p.x, 65), p.square ? kWhite : kBackground) << p.x;
  EXPECT_EQ(At(60, 67), kOutput);
}

TEST_F(IndexPaintTest, ExtremePricesAreLabelledWithArrowsThatFlipNearTheEdge) {
  std::vector<BarRecord> copies;
  // The other highs are at 55, on row 62, so nothing but the label can ink the area left of the
  // arrow that is counted at the end.
  for (int i = 0; i < 20; ++i) copies.push_back(BarAt(times[i], 4000, 5500, 3500, 5000));
  copies[10].high = 9000;   // x 85, row 27: room on the left
  copies[1].low = 500;      // x 13, row 112: the arrow turns right
  for (bool own : {false, true}) {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    auto index = Indicator();
    CZkIndexVariable& v = AddSeries(*index, IndexStyleKStick, copies);
    // Setting the flag is enough to leave out the labels; the colour itself is not touched.
    if (own) v.Flags |= VariableExplicitColor;
    PaintIt(*index);
    SCOPED_TRACE(own);
    EXPECT_EQ(At(84, 27) == kText, !own);
    EXPECT_EQ(At(78, 27) == kText, !own);
    EXPECT_EQ(At(82, 25) == kText, !own);
    EXPECT_EQ(At(14, 112) == kText, !own);
    EXPECT_EQ(At(20, 112) == kText, !own);
    EXPECT_NE(At(12, 112), kText);
    EXPECT_EQ(CountNot(RECT{30, 20, 72, 35}, kBackground) > 0, !own);   // the high's text left of the arrow
  }
}

TEST_F(IndexPaintTest, ReversedPanesRunDownward) {
  auto index = Indicator();
  AddOutput(*index, IndexStyleCrossDot, At({{1, 80}}));
  PaintIt(*index, 0, 100, true);
  // Reversed, value v lies on row 17 + v, so 80 moves from row 37 to row 97.
  EXPECT_EQ(At(13, 97), kOutput);
  EXPECT_EQ(At(13, 37), kBackground);
}

TEST_F(IndexPaintTest, AReferenceValueInsideTheRangeIsADottedLine) {
  // Inside the range, not a number and above the range: only the first may draw.
  for (double reference : {50.0, kNaN, 150.0}) {
    dib.Release();
    ASSERT_TRUE(dib.Resize(nullptr, 240, 200));
    auto index = Indicator();
    AddOutput(*index, IndexStyleLine, std::vector<double>(20, 90));
    PaintIt(*index, 0, 100, false, false, false, reference);
    // Odd columns are inked and even ones left out, so neighbouring pixels tell a dotted line from
    // a solid one.
    EXPECT_EQ(At(101, 67) == kMarked, reference == 50) << reference;
    EXPECT_EQ(At(100, 67), kBackground);
  }
}

TEST_F(IndexPaintTest, TheChainIsPaintedUntilAnIndicatorHasNothingToShow) {
  auto first = Indicator();
  AddOutput(*first, IndexStyleCrossDot, At({{1, 50}}));
  auto second = Indicator();
  AddOutput(*second, IndexStyleCrossDot, At({{3, 50}}));
  auto empty = Indicator();
  empty->BarsEvaluated = 0;
  auto third = Indicator();
  AddOutput(*third, IndexStyleCrossDot, At({{5, 50}}));
  // Linked from the end, since each indicator is moved into the one before it and its pointer is
  // empty afterwards.
  empty->Next = std::move(third);
  second->Next = std::move(empty);
  first->Next = std::move(second);

  PaintIt(*first);
  EXPECT_EQ(At(13, 67), kOutput);
  EXPECT_EQ(At(29, 67), kBackground);
  PaintIt(*first, 0, 100, false, true);
  EXPECT_EQ(At(29, 67), kOutput);
  // The third has results of its own, but the empty one before it ends the chain.
  EXPECT_EQ(At(45, 67), kBackground);
}

TEST_F(IndexPaintTest, ARelativeOverlayPaintsOnItsOwnScale) {
  auto overlay = Indicator(std::uint32_t{IndexChartOverlay} | IndexRelativeOverlay);
  AddOutput(*overlay, IndexStyleCrossDot, At({{0, 10}, {2, 20}}));
  PaintIt(*overlay);
  // The values span 10 .. 20, so 20 belongs at the top; all nine pixels of its cross have to lie
  // within the plot. On the pane's 0 .. 100 it would be on row 97, inside the area checked next.
  EXPECT_EQ(CountNot(RECT{16, 17, 26, 40}, kBackground), 9);   // 20 is the top of its range
  EXPECT_EQ(CountNot(RECT{16, 90, 26, 105}, kBackground), 0);
}

TEST_F(IndexPaintTest, NothingIsPaintedWithoutPlotHeightRangeOrResults) {
  auto index = Indicator();
  AddOutput(*index, IndexStyleCrossDot, std::vector<double>(20, 50));
  const RECT all{0, 0, 240, 200};
  // The plot begins on row 17, so this pane has no plot rows left.
  pane.bottom = 17;
  PaintIt(*index);
  EXPECT_EQ(CountNot(all, kBackground), 0);
  pane.bottom = 117;
  // An empty range, one turned around and one that is not a number; the last has to be caught
  // although comparisons with it are false.
  PaintIt(*index, 50, 50);
  PaintIt(*index, 60, 50);
  PaintIt(*index, kNaN, 50);
  EXPECT_EQ(CountNot(all, kBackground), 0);
  index->BarsEvaluated = 0;
  PaintIt(*index);
  EXPECT_EQ(CountNot(all, kBackground), 0);
}

TEST_F(IndexPaintTest, LeavesTheDeviceContextAsItFoundItAndFreesWhatItMade) {
  bars = ThreeBars(times);
  auto index = Indicator();
  index->Selected = 1;
  AddSeries(*index, IndexStyleKStick, bars);
  AddSeries(*index, IndexStyleBarStick, bars);
  AddSeries(*index, IndexStyleTowerStick, std::vector<TowerRecord>(3, TowerRecord{3, 3000, 2000, 6000, 4000}));
  // Together with the three series above, so that each of these painters gets to select its own
  // pens, brushes and modes.
  for (std::uint8_t style : {IndexStyleLine, IndexStyleColorStick, IndexStyleVolStick, IndexStyleCircleDot,
                             IndexStyleStick, IndexStylePointDot, IndexStyleCrossDot, IndexStyleSslInternal}) {
    AddOutput(*index, style, {30, 40, 50});
  }
  const plat::HDC dc = dib.Dc();
  // A font and a text colour of the test's own, so that a painter which put back defaults instead
  // of the former state would be noticed.
  plat::GdiHandle<plat::HFONT> font(plat::CreateFont(-11, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Arial"));
  plat::SelectObject(dc, font.get());
  plat::SetTextColor(dc, RGB(1, 2, 3));
  const plat::HGDIOBJ pen = plat::GetCurrentObject(dc, plat::OBJ_PEN);
  // Counted after the font is made, so a difference can only come from the painting.
  const plat::DWORD objects = plat::GdiObjectCount();
  PaintIt(*index, 0, 100, false, false, true);
  EXPECT_EQ(plat::GdiObjectCount(), objects);
  EXPECT_EQ(plat::GetCurrentObject(dc, plat::OBJ_FONT), font.get());
  EXPECT_EQ(plat::GetCurrentObject(dc, plat::OBJ_PEN), pen);
  EXPECT_EQ(plat::GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(plat::GetROP2(dc), plat::R2_COPYPEN);
  // Enough was painted, so the unchanged state does not come from a Paint that did nothing.
  EXPECT_GT(CountNot(RECT{0, 17, 40, 117}, kBackground), 100);
  // GDI does not delete an object while it is selected, so the font is taken out before its handle
  // goes.
  plat::SelectObject(dc, static_cast<plat::HFONT>(plat::GetStockObject(plat::SYSTEM_FONT)));
}

// Two slots a pixel column (the widest zoom): the sticks and wicks the painters write straight
// into the picture, a column's runs merged, come out as the DC draws them line by line (which
// it does once its clip leaves out a pixel the chart never reaches), selected or not.
TEST_F(IndexPaintTest, ManySlotsAColumnPaintAsTheDeviceContextDrawsThem) {
  // Half a pixel a slot, so the 20 slots share 10 columns.
  width = 0.25;
  gap = 0.25;
  for (std::uint32_t i = 0; i < bars.size(); ++i) {
    // A fixed mix of directions and shadow lengths. Bar 3 opens at 5000, closes at 6000 and
    // reaches 7500 with no lower shadow. The lower price is at least 2000 and at most 600 is taken
    // off, so the unsigned result cannot wrap.
    const std::uint32_t open = 1000 * (2 + i % 5);
    const std::uint32_t close = 1000 * (2 + (i * 3) % 5);
    bars[i] = BarAt(times[i], open, std::max(open, close) + 500 * (i % 4), std::min(open, close) - 300 * (i % 3), close);
  }
  std::vector<double> volumes;
  std::vector<double> sticks;
  for (int i = 0; i < 20; ++i) {
    volumes.push_back(10 + (i * 37) % 80);
    // The signs alternate within each column, and some sticks pass the lower end of the range:
    // slot 3 has -44 where the range ends at -20.
    sticks.push_back((i % 2 ? -1 : 1) * (5 + (i * 13) % 40));
  }
  for (int selected : {0, 1}) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "selected " << selected << " reversed " << reversed);
      auto paint = [&](EDibBitmap& bitmap, bool clipped) {
        bitmap.Release();
        ASSERT_TRUE(bitmap.Resize(nullptr, 240, 200));
        // Set after the bitmap is made anew, so the clip belongs to the context that is drawn on.
        if (clipped) plat::ExcludeClipRect(bitmap.Dc(), 239, 199, 240, 200);
        auto index = Indicator();
        index->Selected = selected;
        AddSeries(*index, IndexStyleKStick, bars);
        AddOutput(*index, IndexStyleVolStick, volumes);
        AddOutput(*index, IndexStyleColorStick, sticks);
        Paint(*index, bitmap, pane, 0, 20, times.data(), 20, bars.data(), 20, width, gap, -20, 100, reversed, 0, 0,
              kNaN, settings);
      };
      EDibBitmap byLine;
      paint(dib, false);
      paint(byLine, true);
      const DibPixels direct = dib.Pixels();
      const DibPixels drawn = byLine.Pixels();
      // Keeps two equally blank pictures from passing as a match.
      EXPECT_GT(CountNot(RECT{0, 0, 10, 200}, kBackground), 100);
      for (int y = 0; y < 200; ++y) {
        // Three bytes a pixel; the last row stops one pixel short, at the one the clip left out.
        const std::size_t bytes = 3 * (y < 199 ? 240 : 239);
        EXPECT_EQ(std::memcmp(direct.RowPtr(y), drawn.RowPtr(y), bytes), 0) << "row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace zenterm
