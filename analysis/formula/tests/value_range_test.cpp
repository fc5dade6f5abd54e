/*
 * Checks how an indicator's lowest and highest values are found for a window of time slots, and
 * how a point on the pane is matched to what is drawn there. Fresh makes an indicator, the
 * builders attach outputs with known values, and Of or Hit passes it on with the fixture's pane,
 * times and bars. Values belong to bars while windows count slots. Fresh copies the bar count into
 * BarsEvaluated, so changing bars afterwards leaves the two out of step.
 */
#include "analysis/formula/value_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/formula/tests/index_builders.h"

namespace zenterm {
namespace {

using testing::AddDraw;
using testing::AddOutput;
using testing::AddSeries;
using testing::BarAt;
using testing::Days;
using testing::Same;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::uint32_t kRelativeOverlay = std::uint32_t{IndexChartOverlay} | IndexRelativeOverlay;

// Twenty daily slots, a bar on each, a pane 300 rows high below its header strip.
class ValueRangeTest : public ::testing::Test {
 protected:
  std::vector<PackedTime> times = Days(20);
  std::vector<BarRecord> bars = testing::BarsOnAll(times);
  plat::RECT pane{0, 0, 200, 317};

  // The holder owns the indicator, so the reference dies with it. Prices are stored in hundredths:
  // 1214 reads as 12.14.
  CZkIndex& Fresh(std::unique_ptr<CZkIndex>& holder, std::uint32_t flags = IndexChartSub) {
    holder = std::make_unique<CZkIndex>();
    holder->Flags = flags;
    holder->NameEntry = testing::Hundredths();
    holder->BarsEvaluated = static_cast<std::uint32_t>(bars.size());
    return *holder;
  }

  struct Range {
    bool found;
    double lo;
    double hi;
  };
  // Takes chain before reversed, the opposite order to GetValueRange. lo and hi start at 0, which
  // is also what the tests expect when nothing is found.
  Range Of(const CZkIndex& index, bool chain = false, std::uint32_t first = 0, std::uint32_t visible = 20,
           bool reversed = false) {
    Range r{};
    r.found = GetValueRange(index, pane, first, visible, times.data(), static_cast<std::uint32_t>(times.size()),
                            bars.data(), static_cast<std::uint32_t>(bars.size()), r.lo, r.hi, reversed, chain);
    return r;
  }
};

TEST_F(ValueRangeTest, FlatRangesWidenByTheValuesLastDigit) {
  struct Case {
    double value;
    std::uint32_t flags;
    double lo;
    double hi;
  };
  // A flat range keeps its low end and raises the high one by the place of the last nonzero whole
  // digit: 5000 grows by 1000 and 25000000 by 1000000, while 3.25 and 0 grow by 1.
  const Case cases[] = {
      {5000, IndexChartSub, 5000, 6000},
      {3.25, IndexChartSub, 3.25, 4.25},
      {0, IndexChartSub, 0, 1},
      {25000000, IndexChartMain, 25000000, 26000000},
      {5000, IndexChartOverlay, 5000, 5000},                                // plain overlays keep their range
      {5000, kRelativeOverlay, 5000, 6000},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CZkIndex> holder;
    CZkIndex& index = Fresh(holder, c.flags);
    AddOutput(index, IndexStyleLine, Same(20, c.value));
    const Range r = Of(index);
    EXPECT_TRUE(r.found) << c.value;
    EXPECT_DOUBLE_EQ(r.lo, c.lo) << c.value;
    EXPECT_DOUBLE_EQ(r.hi, c.hi) << c.value;
  }
}

TEST_F(ValueRangeTest, OutputStylesContributeTheirValues) {
  struct Case {
    const char* what;
    std::uint8_t style;
    std::vector<double> values;
    std::int32_t lineThick;
    bool found;
    double lo;
    double hi;
  };
  std::vector<double> up(20);
  for (int i = 0; i < 20; ++i) up[i] = 2 + 3.0 * i / 19;   // 2 .. 5
  std::vector<double> down = up;
  for (double& v : down) v = -v;
  // Only the finite entries count: 1 and 3 are the extremes, and the fifteen filler values of 2
  // lie between them.
  std::vector<double> odd = {1, kNaN, kInf, 3, -kInf};
  odd.resize(20, 2);
  const Case cases[] = {
      {"sticks stand on zero", IndexStyleStick, up, 1, true, 0, 5},
      {"colour sticks", IndexStyleColorStick, down, 1, true, -5, 0},
      {"volume sticks", IndexStyleVolStick, up, 1, true, 0, 5},
      {"a line", IndexStyleLine, up, 1, true, 2, 5},
      {"dots", IndexStyleCrossDot, up, 1, true, 2, 5},
      {"an invisible line", IndexStyleLine, up, 0, false, 0, 0},
      {"values that are no numbers", IndexStyleLine, odd, 1, true, 1, 3},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CZkIndex> holder;
    CZkIndex& index = Fresh(holder);
    AddOutput(index, c.style, c.values).LineThick = c.lineThick;
    const Range r = Of(index);
    EXPECT_EQ(r.found, c.found) << c.what;
    EXPECT_DOUBLE_EQ(r.lo, c.lo) << c.what;
    EXPECT_DOUBLE_EQ(r.hi, c.hi) << c.what;
  }
}

TEST_F(ValueRangeTest, BarCopiesAndTowersGivePricesOverTheDivisor) {
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& index = Fresh(holder);
  std::vector<BarRecord> copies;
  // Highs rise and lows fall with the slot, so the window's last slot, 14, sets both ends: 1214
  // and 886 become 12.14 and 8.86. Slots 15 to 19 would widen the range if they were counted.
  for (int i = 0; i < 20; ++i) copies.push_back(BarAt(times[i], 1000, 1200 + i, 900 - i, 1100));
  AddSeries(index, IndexStyleKStick, copies);
  Range r = Of(index, false, 5, 10);   // slots 5 .. 14
  EXPECT_DOUBLE_EQ(r.lo, 8.86);
  EXPECT_DOUBLE_EQ(r.hi, 12.14);

  // State 1 takes both ends from the rising pair, 4 from the falling one, 3 its high from the
  // rising and its low from the falling pair.
  std::unique_ptr<CZkIndex> towerHolder;
  CZkIndex& tower = Fresh(towerHolder);
  std::vector<TowerRecord> towers(20, TowerRecord{1, 1000, 1000, 1000, 1000});
  // The 100 and 90000 are decoys in the pair that state 1 ignores, so this tower spans 14 to 15.
  // The next one gives 16 from its first pair and 7 from its last, and the third spans 11 to 12.
  towers[2] = TowerRecord{1, 1500, 1400, 100, 90000};
  towers[3] = TowerRecord{3, 1600, 1300, 800, 700};
  towers[4] = TowerRecord{4, 90000, 100, 1200, 1100};
  AddSeries(tower, IndexStyleTowerStick, towers);
  r = Of(tower, false, 0, 5);
  EXPECT_DOUBLE_EQ(r.lo, 7);
  EXPECT_DOUBLE_EQ(r.hi, 16);
}

TEST_F(ValueRangeTest, SlotsWithoutAValidBarAddNothing) {
  // Another instrument traded on slots 0, 2, 4 and 15 only; slot 15 lies outside the window,
  // and bars beyond BarsEvaluated are not results yet.
  bars = testing::BarsAtSlots(times, {0, 2, 4, 15});
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& index = Fresh(holder);
  // Values follow the bars, not the slots: 100 belongs to the fourth bar, on slot 15, outside the
  // window 0 to 9.
  AddOutput(index, IndexStyleLine, {1, 2, 3, 100});
  Range r = Of(index, false, 0, 10);
  EXPECT_DOUBLE_EQ(r.lo, 1);
  EXPECT_DOUBLE_EQ(r.hi, 3);
  index.BarsEvaluated = 2;
  r = Of(index, false, 0, 10);
  EXPECT_DOUBLE_EQ(r.hi, 2);

  // A window between its bars (slots 5 .. 14) holds none of them: no tower, no line.
  std::unique_ptr<CZkIndex> towerHolder;
  CZkIndex& tower = Fresh(towerHolder);
  tower.BarsEvaluated = 4;
  AddSeries(tower, IndexStyleTowerStick, std::vector<TowerRecord>(4, TowerRecord{1, 500, 400, 0, 0}));
  AddOutput(tower, IndexStyleLine, {1, 2, 3, 4});
  r = Of(tower, false, 5, 10);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.lo, 0);
  EXPECT_EQ(r.hi, 0);
}

TEST_F(ValueRangeTest, AWindowOutsideTheBarsOrTheAxisHasNoRange) {
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& index = Fresh(holder);
  AddOutput(index, IndexStyleLine, Same(20, 7));
  // Only slot 19 of the five asked for exists, which is enough for a range.
  EXPECT_TRUE(Of(index, false, 19, 5).found);
  EXPECT_FALSE(Of(index, false, 20, 5).found);   // first slot past the axis
  EXPECT_FALSE(Of(index, false, 3, 0).found);    // nothing visible
  bars.erase(bars.begin(), bars.begin() + 10);     // bars start at slot 10
  EXPECT_FALSE(Of(index, false, 0, 10).found);
  index.BarsEvaluated = 0;
  EXPECT_FALSE(Of(index).found);
}

TEST_F(ValueRangeTest, ReferenceLinesWidenTheRange) {
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& index = Fresh(holder);
  std::vector<double> values(20, 40);
  values[3] = 20;
  values[7] = 60;
  AddOutput(index, IndexStyleLine, values);
  ASSERT_TRUE(index.AddRefLine(80, 0));
  Range r = Of(index);
  EXPECT_DOUBLE_EQ(r.lo, 20);
  EXPECT_DOUBLE_EQ(r.hi, 80);
  ASSERT_TRUE(index.AddRefLine(10, 0));
  ASSERT_TRUE(index.AddRefLine(kNaN, 0));
  r = Of(index);
  EXPECT_DOUBLE_EQ(r.lo, 10);
  EXPECT_DOUBLE_EQ(r.hi, 80);
}

TEST_F(ValueRangeTest, RelativeOverlaysKeepSevenPixelsAboveAndFourteenBelow) {
  pane = plat::RECT{0, 0, 200, 300};
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& overlay = Fresh(holder, kRelativeOverlay);
  std::vector<double> values(20, 15);
  values[0] = 10;
  values[1] = 20;
  AddOutput(overlay, IndexStyleLine, values);
  Range r = Of(overlay, true);
  // Of 300 rows 21 are margin, leaving 279 for the span of 10. Seven rows above add 7 * 10 / 279 =
  // 0.250896 to 20, and fourteen below take 0.501792 from 10.
  EXPECT_NEAR(r.lo, 9.498208, 1e-6);
  EXPECT_NEAR(r.hi, 20.250896, 1e-6);
  r = Of(overlay, true, 0, 20, true);
  // Reversed, the margins change ends: 7 rows at the low value and 14 at the high one. The 0.93 is
  // 279 / 300.
  EXPECT_NEAR(r.lo, 10 - 7.0 / 300 * 10 / 0.93, 1e-9);
  EXPECT_NEAR(r.hi, 20 + 14.0 / 300 * 10 / 0.93, 1e-9);
}

TEST_F(ValueRangeTest, TheChainSharesOneScaleWithoutItsRelativeOverlays) {
  std::unique_ptr<CZkIndex> main;
  Fresh(main, IndexChartMain);
  AddOutput(*main, IndexStyleLine, std::vector<double>(20, 105));
  main->Variables->SetValue(0, 100);
  main->Variables->SetValue(1, 110);
  std::unique_ptr<CZkIndex> relative;
  Fresh(relative, kRelativeOverlay);
  AddOutput(*relative, IndexStyleLine, {1000, 2000});
  std::unique_ptr<CZkIndex> plain;
  Fresh(plain, IndexChartOverlay);
  AddOutput(*plain, IndexStyleLine, std::vector<double>(20, 90));
  // Kept as a raw pointer because ownership passes to main below. plain has to be linked first, as
  // relative is empty after its own move.
  CZkIndex* relativeOverlay = relative.get();
  relative->Next = std::move(plain);
  main->Next = std::move(relative);

  Range r = Of(*main, true);
  // The plain overlay's 90 joins main's 100 to 110, while the relative overlay's 1000 and 2000 are
  // left out.
  EXPECT_DOUBLE_EQ(r.lo, 90);
  EXPECT_DOUBLE_EQ(r.hi, 110);
  r = Of(*main, false);
  EXPECT_DOUBLE_EQ(r.lo, 100);
  EXPECT_DOUBLE_EQ(r.hi, 110);
  // Asked itself, a relative overlay never takes the chain behind it.
  r = Of(*relativeOverlay, true);
  // With the chain included, the plain overlay's 90 would pull the low end under 900.
  EXPECT_GT(r.lo, 900);
  EXPECT_LT(r.hi, 2100);

  // An indicator without data of its own hands on the chain's range unchanged.
  main->BarsEvaluated = 0;
  r = Of(*main, true);
  EXPECT_TRUE(r.found);
  EXPECT_DOUBLE_EQ(r.lo, 90);
  // Only the plain overlay's 90 is left, and it is not widened as a main indicator's own flat
  // range would be.
  EXPECT_DOUBLE_EQ(r.hi, 90);
}

TEST_F(ValueRangeTest, DrawStatementsAddTheirPlottedValues) {
  std::vector<double> ramp(20);
  std::vector<double> fall(20);
  for (int i = 0; i < 20; ++i) {
    ramp[i] = i;
    fall[i] = 100 - i;
  }
  struct Case {
    const char* what;
    std::int32_t kind;
    std::initializer_list<std::uint32_t> flagged;
    std::uint32_t first;
    double lo;
    double hi;
  };
  // ramp is the slot number and fall is 100 minus it. The band's edges at slot 4 are 4 and 96,
  // which enclose those at slot 12. For line pairs, slot 12 ends a pair and gives 88, and slot 15
  // starts one and gives 15. Pairing afresh at the window's first slot, 10, would make 12 a start
  // and give a low of 12.
  const Case cases[] = {
      {"text at flagged bars", IndexDrawText, {4, 12}, 0, 4, 12},
      {"band edges", IndexDrawFillRgn, {4, 12}, 0, 4, 96},
      {"candle high and low", IndexDrawKLine, {}, 10, 10, 90},
      // Starts and ends alternate from the chart's first slot: 3 start, 12 end, 15 start, 18 end.
      {"line pairs", IndexDrawLine, {3, 12, 15, 18}, 10, 15, 88},
      {"nothing flagged", IndexDrawPolyLine, {}, 0, 0, 0},
      {"no range from backgrounds", IndexDrawGbk, {1, 2}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CZkIndex> holder;
    CZkIndex& index = Fresh(holder);
    const bool candle = c.kind == IndexDrawKLine;
    AddDraw(index, c.kind, 20, c.flagged, {candle ? fall : ramp, fall, candle ? ramp : fall, ramp}, !candle);
    const Range r = Of(index, false, c.first, 20 - c.first);
    EXPECT_EQ(r.found, c.hi != 0) << c.what;
    EXPECT_DOUBLE_EQ(r.lo, c.lo) << c.what;
    EXPECT_DOUBLE_EQ(r.hi, c.hi) << c.what;
  }
}

// Slots 8 pixels apart (bar width 6, gap 2), one value unit per row: value v lies on row 317 - v.
class HitTestTest : public ValueRangeTest {
 protected:
  // Passes a fixed scale of 0 to 300 over the 300 rows under the 17-row header. A slot's centre is
  // at x = 8 * slot + 5, so value 100 on slot 2 lies at (21, 217).
  bool Hit(const CZkIndex& index, int x, int y) {
    return HitTest(index, plat::POINT{x, y}, pane, 0, 20, times.data(), static_cast<std::uint32_t>(times.size()),
                   bars.data(), static_cast<std::uint32_t>(bars.size()), 6, 2, 0, 300, 0) != 0;
  }
};

TEST_F(HitTestTest, DotsAreHitWithinThreePixels) {
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& index = Fresh(holder);
  std::vector<double> values(20, kNaN);
  values[2] = 100;   // centre (21, 217)
  AddOutput(index, IndexStylePointDot, values);
  const struct {
    int x, y;
    bool hit;
  } cases[] = {{21, 217, true}, {24, 217, true}, {25, 217, false}, {18, 214, true}, {21, 221, false}};
  // The reach is three pixels along each axis, a square: (18, 214) is off by 3 both ways and still
  // hits, while 4 in one direction misses.
  for (const auto& c : cases) EXPECT_EQ(Hit(index, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(HitTestTest, LinesAreHitAlongTheirSegmentsAndBreakAtMissingBars) {
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& index = Fresh(holder);
  std::vector<double> values(20, kNaN);
  values[0] = 100;   // (5, 217)
  values[1] = 200;   // (13, 117)
  values[3] = 200;   // (29, 117), after a slot without a value
  AddOutput(index, IndexStyleLine, values);
  // This is the midpoint of the segment from (5, 217) to (13, 117).
  EXPECT_TRUE(Hit(index, 9, 167));
  EXPECT_FALSE(Hit(index, 12, 200));   // 5.6 pixels across the steep segment
  EXPECT_TRUE(Hit(index, 5, 220));
  EXPECT_FALSE(Hit(index, 21, 117));   // no segment across the gap at slot 2
  // A value with no neighbour has no segment but can still be hit at its own point.
  EXPECT_TRUE(Hit(index, 29, 117));
  index.Variables->LineThick = 0;
  EXPECT_FALSE(Hit(index, 9, 167));
}

TEST_F(HitTestTest, BarsAndSticksAreHitInsideTheirBoxes) {
  std::unique_ptr<CZkIndex> kline;
  CZkIndex& k = Fresh(kline);
  std::vector<BarRecord> copies(20, BarAt(0, 0, 0, 0, 0));
  copies[1] = BarAt(times[1], 15000, 20000, 10000, 16000);   // x 10 .. 16, rows 117 .. 217
  AddSeries(k, IndexStyleKStick, copies);
  // The box reaches one pixel past the bar: x 9 and 17 hit beside 10 to 16, and row 116 hits above
  // 117, while x 8 and row 115 are outside.
  EXPECT_TRUE(Hit(k, 9, 150));
  EXPECT_FALSE(Hit(k, 8, 150));
  EXPECT_TRUE(Hit(k, 17, 116));
  EXPECT_FALSE(Hit(k, 12, 115));

  std::unique_ptr<CZkIndex> stick;
  CZkIndex& s = Fresh(stick);
  std::vector<double> values(20, kNaN);
  values[1] = 50;   // x 13 from row 317 (zero) to 267
  AddOutput(s, IndexStyleStick, values);
  // One pixel beside the stick hits and two do not; row 265 is two above its top.
  EXPECT_TRUE(Hit(s, 14, 300));
  EXPECT_FALSE(Hit(s, 15, 300));
  EXPECT_FALSE(Hit(s, 13, 265));
}

TEST_F(HitTestTest, HiddenOutputsAndFlatPanesAreNeverHit) {
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& index = Fresh(holder);
  std::vector<double> values(20, kNaN);
  values[2] = 100;
  CZkIndexVariable& dot = AddOutput(index, IndexStyleCrossDot, values);
  dot.Flags |= VariablePaletteColor;
  dot.Color = 0;   // the background's entry
  EXPECT_FALSE(Hit(index, 21, 217));
  dot.Color = 5;
  EXPECT_TRUE(Hit(index, 21, 217));
  // Leaves no rows under the 17-row header, so there is no height to spread the values over.
  pane.bottom = 17;
  EXPECT_FALSE(Hit(index, 21, 0));
}

TEST_F(HitTestTest, ARelativeOverlayIsHitOnItsOwnScale) {
  std::unique_ptr<CZkIndex> holder;
  CZkIndex& overlay = Fresh(holder, kRelativeOverlay);
  std::vector<double> values(20, kNaN);
  values[0] = 10;
  values[2] = 20;
  AddOutput(overlay, IndexStyleCircleDot, values);
  double lo = 0;
  double hi = 0;
  ASSERT_TRUE(GetValueRange(overlay, pane, 0, 20, times.data(), 20, bars.data(), 20, lo, hi, 0, 0));
  // Repeats the mapping with the overlay's own range: 20 sits seven rows under the header strip,
  // near row 24, and not at row 297 as on the pane's scale.
  const int row = 317 - static_cast<int>(300 / (hi - lo) * (20 - lo));
  EXPECT_TRUE(Hit(overlay, 21, row));
  EXPECT_FALSE(Hit(overlay, 21, 317 - 20));   // where 0 .. 300 would have put it
}

}  // namespace
}  // namespace zenterm
