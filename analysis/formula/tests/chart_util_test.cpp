/*
 * Runs tables of inputs through the chart's axis and hit-test helpers and compares each answer
 * with a known one. Zero, negative, infinite and NaN inputs are fed to the number helpers, and
 * extreme coordinates to the hit test, to show that these still return a usable answer. The tests
 * share no state, so they can run in any order.
 */
#include "analysis/formula/chart_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace zenterm {
namespace {

TEST(CalcAxisStep, PicksNiceStepsAndDecimals) {
  struct Case {
    double range;
    double step;
    int decimals;
  };
  // In each row the step cuts the range into at least 5 and fewer than 10 parts: 4.9 / 0.5 is 9.8,
  // while a range of 5 moves up to a step of 1.
  const Case cases[] = {
      {1, 0.2, 1},      {3, 0.5, 1},      {7.5, 1, 0},      {0.042, 0.005, 3}, {150, 30, 0},
      {1000, 200, 0},   {1.4, 0.2, 1},    {2.1, 0.3, 1},    {4.9, 0.5, 1},     {5, 1, 0},
      {0.0003, 0.00005, 5},
  };
  for (const Case& c : cases) {
    double step = -1;
    int decimals = -1;
    CalcAxisStep(c.range, step, decimals);
    // The tolerance scales with the step, since one fixed value could not suit both 200 and
    // 0.00005.
    EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.range;
    EXPECT_EQ(decimals, c.decimals) << c.range;
  }
}

TEST(CalcAxisStep, EveryRangeGivesAPositiveFiniteStep) {
  const double inf = std::numeric_limits<double>::infinity();
  const double ranges[] = {0, -0.0, -5, -inf, inf, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min(), 1e-310, std::numeric_limits<double>::max()};
  for (double range : ranges) {
    double step = 0;
    int decimals = -1;
    CalcAxisStep(range, step, decimals);
    // A NaN step fails the first half, because NaN > 0 is false; isfinite then rules out infinity.
    EXPECT_TRUE(step > 0 && std::isfinite(step)) << range << " gave " << step;
    EXPECT_TRUE(decimals >= 0 && decimals <= 5) << range;
  }
  double step = 0;
  int decimals = -1;
  CalcAxisStep(-5, step, decimals);
  EXPECT_EQ(step, 1);
  EXPECT_EQ(decimals, 0);
}

TEST(CountDecimals, CountsFractionPassesAndTrailingZeros) {
  struct Case {
    double value;
    int decimals;
  };
  // One fraction digit gives 1 and a longer fraction gives 5. Whole numbers count their trailing
  // zeros downwards, so 1200 gives -2, and the count stops at -8 even for the twelve zeros of
  // 1e12. The sign has no effect, and 0.00000005 counts as 0.
  const Case cases[] = {
      {0.00000005, 0}, {0, 0},     {0.3, 1},    {0.5, 1},     {12.5, 1},   {-12.5, 1},
      {1.25, 5},       {0.25, 5},  {0.05, 5},   {3.14, 5},    {0.123456, 5},
      {5, 0},          {100, -2},  {1200, -2},  {-1200, -2},  {25000000, -6}, {300000000, -8},
      {1e12, -8},      {12345, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CountDecimals(c.value), c.decimals) << c.value;
}

TEST(CountDecimals, NonFiniteValuesEnd) {
  EXPECT_EQ(CountDecimals(std::numeric_limits<double>::quiet_NaN()), 5);
  EXPECT_EQ(CountDecimals(std::numeric_limits<double>::infinity()), 5);
}

TEST(PointNearSegment, HitsWithinThreePixels) {
  struct Case {
    plat::POINT p, a, b;
    bool near;
  };
  // The limit is strict: squared distance 8 hits, exactly 3 pixels does not. For (18,16) the cross
  // product 40*16 - 30*18 is 100, and 100 over the length 50 gives 2. The last two rows have a
  // coordinate difference of 4294967295, which overflows a 32-bit int and whose square overflows a
  // signed 64-bit one.
  const Case cases[] = {
      {{50, 12}, {10, 10}, {90, 10}, true},     // horizontal, 2 pixels beside
      {{50, 13}, {10, 10}, {90, 10}, false},    // 3 pixels beside
      {{50, 8}, {90, 10}, {10, 10}, true},      // ends given the other way
      {{91, 10}, {10, 10}, {90, 10}, false},    // past the end
      {{12, 40}, {10, 10}, {10, 90}, true},     // vertical
      {{7, 40}, {10, 10}, {10, 90}, false},
      {{10, 91}, {10, 10}, {10, 90}, false},
      {{10, 10}, {10, 10}, {10, 10}, true},     // a segment of one point
      {{18, 16}, {0, 0}, {40, 30}, true},       // sloped, exactly 2 pixels from the line
      {{15, 15}, {0, 0}, {40, 30}, false},      // exactly 3 pixels
      {{50, 54}, {0, 0}, {100, 100}, true},     // squared distance 8
      {{50, 55}, {0, 0}, {100, 100}, false},    // squared distance 12.5
      {{103, 103}, {0, 0}, {100, 100}, false},  // on the line, past the x extent
      {{0, INT_MAX}, {-10, INT_MIN}, {10, INT_MIN}, false},   // no overflow far off the window
      {{INT_MIN, 0}, {INT_MAX, -10}, {INT_MAX, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointNearSegment(c.p, c.a, c.b), c.near)
        << "(" << c.p.x << "," << c.p.y << ") to (" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ")";
  }
}

}  // namespace
}  // namespace zenterm
