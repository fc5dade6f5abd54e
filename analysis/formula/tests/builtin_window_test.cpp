/*
 * Runs window functions through small formula programs and compares the result of each bar with
 * values worked out by hand or by a slower direct computation. A test first fills the global
 * Tables(), whose rows the program reads as T(0) and T(1), then calls Pass, which builds the
 * expression and evaluates it from bar 0 to the end. The bars carry no data of interest, so the
 * tables alone decide the results. The later tests turn to the bookkeeping behind the windows:
 * ring wrap-around, separate state per call, an N that varies and a drained pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "analysis/formula/tests/series_builders.h"

namespace zenterm {
namespace {

// The builders of the tests (zenterm::testing).
using namespace testing;

// NaN compares unequal to itself, so expectations that contain it go through testing::SameValue
// instead of EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One pass over every bar of the table's length; the bars only give the pass its length.
class WindowFunctions : public ::testing::Test {
 protected:
  // Each call builds a new expression and starts again at bar 0, so two calls in one test are two
  // independent passes. n should not exceed the length of the table rows the program reads.
  std::vector<double> Pass(std::vector<testing::Piece> program, std::size_t n) {
    bars = testing::FlatBars(static_cast<std::uint32_t>(n));
    auto e = Expr(std::move(program));
    return PassValues(*e, bars, 0, static_cast<std::uint32_t>(n));
  }
  void TearDown() override { Tables().clear(); }

  std::vector<BarRecord> bars;
};

// N = 0 means all bars so far, so MA at bar 5 is 21 / 6 = 3.5. With N = 5, bar 3 has four values
// and divides by four: 10 / 4 = 2.5. WMA weights the newest bar most: for N = 3, bar 3 is (1*2 +
// 2*3 + 3*4) / 6 = 20 / 6. EMA2 with N = 0 weights the whole history the same way, giving 30 / 10
// at bar 3. A negative or NaN N yields 0.
TEST_F(WindowFunctions, WindowsNearTheStartHoldTheBarsThatExist) {
  Tables() = {{1, 2, 3, 4, 5, 6}};
  struct Case {
    const char* name;
    double n;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"MA", 5, {1, 1.5, 2, 2.5, 3, 4}},
      {"MA", 0, {1, 1.5, 2, 2.5, 3, 3.5}},
      {"MA", 2.9, {1, 1.5, 2.5, 3.5, 4.5, 5.5}},   // truncated to 2
      {"MA", -1, {0, 0, 0, 0, 0, 0}},
      {"SUM", 3, {1, 3, 6, 9, 12, 15}},
      {"SUM", 0, {1, 3, 6, 10, 15, 21}},
      {"WMA", 3, {1, 5.0 / 3, 14.0 / 6, 20.0 / 6, 26.0 / 6, 32.0 / 6}},
      {"EMA2", 0, {1, 5.0 / 3, 14.0 / 6, 30.0 / 10, 55.0 / 15, 91.0 / 21}},
      {"HHV", 2, {1, 2, 3, 4, 5, 6}},
      {"LLV", 2, {1, 1, 2, 3, 4, 5}},
      {"LLV", 0, {1, 1, 1, 1, 1, 1}},
      {"SUM", kNaN, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = Pass(Prog(F(c.name, T(0), c.n)), 6);
    for (std::size_t t = 0; t < got.size(); ++t) EXPECT_DOUBLE_EQ(got[t], c.want[t]) << c.name << " N=" << c.n << " bar " << t;
  }
}

// A NaN is not true, but -1 is, since it differs from 0. At bar 4 the window of three holds 2, NaN
// and -1 and counts 2; at bar 3 it holds 0, 2 and NaN and counts 1.
TEST_F(WindowFunctions, CountCountsTrueValuesOfTheWindowOnly) {
  Tables() = {{1, 0, 2, kNaN, -1, 0}};
  EXPECT_EQ(Pass(Prog(F("COUNT", T(0), 3)), 6), (std::vector<double>{1, 1, 2, 1, 2, 1}));
  EXPECT_EQ(Pass(Prog(F("COUNT", T(0), 0)), 6), (std::vector<double>{1, 1, 2, 2, 3, 3}));
}

// Subtracting the value that leaves is not enough here, because NaN minus NaN is still NaN and the
// sum would never recover. The NaN of bar 1 is in the window up to bar 3; bar 4 must give 2 + 3 +
// 4 = 9.
TEST_F(WindowFunctions, RunningSumRecoversOnceANaNLeavesTheWindow) {
  Tables() = {{1, kNaN, 2, 3, 4, 5, 6}};
  const std::vector<double> sum = Pass(Prog(F("SUM", T(0), 3)), 7);
  const std::vector<double> ma = Pass(Prog(F("MA", T(0), 3)), 7);
  const std::vector<double> want = {1, kNaN, kNaN, kNaN, 9, 12, 15};
  const std::vector<double> mean = {1, kNaN, kNaN, kNaN, 3, 4, 5};
  for (std::size_t t = 0; t < want.size(); ++t) {
    EXPECT_TRUE(testing::SameValue(sum[t], want[t])) << "bar " << t << ": " << sum[t];
    EXPECT_TRUE(testing::SameValue(ma[t], mean[t])) << "bar " << t << ": " << ma[t];
  }
}

// A NaN neither wins nor hides a real value: bar 4 sees 1 and NaN and gives 1. Bars 5 and 6 have
// nothing but NaN in their window of two, so the result is NaN.
TEST_F(WindowFunctions, ExtremesPassOverNaNs) {
  Tables() = {{kNaN, 3, kNaN, 1, kNaN, kNaN, kNaN}};
  const std::vector<double> hhv = Pass(Prog(F("HHV", T(0), 2)), 7);
  const std::vector<double> want = {kNaN, 3, 3, 1, 1, kNaN, kNaN};
  for (std::size_t t = 0; t < want.size(); ++t) EXPECT_TRUE(testing::SameValue(hhv[t], want[t])) << t;
}

TEST_F(WindowFunctions, StatisticsOverTheWindow) {
  Tables() = {{2, 4, 4, 4, 5, 5, 7, 9}};
  const std::size_t n = 8;
  // Over all eight values: mean 5, squared deviations 32, absolute deviations 12.
  EXPECT_DOUBLE_EQ(Pass(Prog(F("DEVSQ", T(0), 8)), n).back(), 32);
  // The population forms divide by the count, 32 / 8 = 4, and the sample forms VAR and STD by one
  // less, 32 / 7.
  EXPECT_DOUBLE_EQ(Pass(Prog(F("VARP", T(0), 0)), n).back(), 4);
  EXPECT_DOUBLE_EQ(Pass(Prog(F("STDP", T(0), 8)), n).back(), 2);
  EXPECT_DOUBLE_EQ(Pass(Prog(F("VAR", T(0), 8)), n).back(), 32.0 / 7);
  EXPECT_DOUBLE_EQ(Pass(Prog(F("STD", T(0), 0)), n).back(), std::sqrt(32.0 / 7));
  EXPECT_DOUBLE_EQ(Pass(Prog(F("AVEDEV", T(0), 8)), n).back(), 1.5);
  // A window of one bar has no spread.
  for (const char* name : {"VAR", "STD", "VARP", "STDP", "DEVSQ", "AVEDEV"}) {
    // A single value would make VAR and STD divide 0 by 0, so the expected 0 depends on a special
    // case. The next check reaches the same case through bar 0 of a longer window.
    for (double v : Pass(Prog(F(name, T(0), 1)), n)) EXPECT_EQ(v, 0) << name;
    EXPECT_EQ(Pass(Prog(F(name, T(0), 5)), n).front(), 0) << name;
  }
}

// Prices near 100,000 with a spread of cents: a sum of squares would lose every digit.
TEST_F(WindowFunctions, StatisticsKeepTheirDigitsFarFromZero) {
  // The fixed seed makes the prices the same on every run with a given library.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> cents(0, 9);
  std::vector<std::int64_t> units;   // the prices in cents
  std::vector<double> prices;
  for (int i = 0; i < 200; ++i) {
    units.push_back(10000000 + cents(rng));
    prices.push_back(static_cast<double>(units.back()) / 100);
  }
  Tables() = {prices};
  const std::uint32_t k = 20;
  const std::vector<double> var = Pass(Prog(F("VAR", T(0), k)), prices.size());
  const std::vector<double> varp = Pass(Prog(F("VARP", T(0), k)), prices.size());
  const std::vector<double> dev = Pass(Prog(F("STD", T(0), k)), prices.size());
  const std::vector<double> avedev = Pass(Prog(F("AVEDEV", T(0), k)), prices.size());
  for (std::size_t t = k; t < prices.size(); ++t) {
    // Exact in integer cents: k * sum(x^2) - (sum x)^2.
    std::int64_t s = 0;
    std::int64_t s2 = 0;
    for (std::size_t b = t + 1 - k; b <= t; ++b) {
      // Shifting all values by the same amount leaves the variance unchanged, so the sums work on
      // 0 to 9 instead of 10,000,000 and up. Dividing by 10000 below turns squared cents back into
      // squared price units.
      s += units[b] - 10000000;
      s2 += (units[b] - 10000000) * (units[b] - 10000000);
    }
    const double spread = static_cast<double>(k * s2 - s * s) / 10000;   // k^2 times VARP
    const double mean = 100000 + static_cast<double>(s) / k / 100;
    double absolute = 0;
    for (std::size_t b = t + 1 - k; b <= t; ++b) absolute += std::fabs(static_cast<double>(units[b]) / 100 - mean);
    EXPECT_NEAR(var[t], spread / (k * (k - 1.0)), 1e-9) << t;
    EXPECT_NEAR(varp[t], spread / (k * k), 1e-9) << t;
    // The tolerance is wider because the root magnifies a variance error by 1 / (2 * deviation).
    // With deviations near 0.03, an error of 1e-9 grows to about 2e-8.
    EXPECT_NEAR(dev[t], std::sqrt(spread / (k * (k - 1.0))), 1e-7) << t;
    EXPECT_NEAR(avedev[t], absolute / k, 1e-9) << t;
  }
}

// Level bars are skipped when looking for the earlier side: at bar 3, bars 1 and 2 are level and
// bar 0 is below, so this is a crossing. Bar 4 stays above and gives 0.
TEST_F(WindowFunctions, CrossPassesOverEqualBars) {
  Tables() = {{1, 2, 2, 3, 3, 1, 4}, {2, 2, 2, 2, 2, 2, 2}};
  EXPECT_EQ(Pass(Prog(F("CROSS", T(0), T(1))), 7), (std::vector<double>{0, 0, 0, 1, 0, 0, 1}));
  // Above on bar 0 is no crossing: nothing came before it.
  Tables() = {{3, 3}, {2, 2}};
  EXPECT_EQ(Pass(Prog(F("CROSS", T(0), T(1))), 2), (std::vector<double>{0, 0}));
}

// A must be above B now, below it N bars ago, and not above it in between. For N = 4, bar 8 fails
// because bar 4, at distance 4, is above.
TEST_F(WindowFunctions, LongCrossNeedsBBelowAtDistanceN) {
  // B is 0: A below it on bars 1 to 3, above on bar 4; level on bars 6 and 7, then above.
  Tables() = {{1, -1, -1, -1, 1, -1, 0, 0, 1}, std::vector<double>(9, 0)};
  struct Case {
    double n;
    std::vector<double> want;
  };
  const Case cases[] = {
      {1, {0, 0, 0, 0, 1, 0, 0, 0, 1}},
      {3, {0, 0, 0, 0, 1, 0, 0, 0, 1}},   // bar 8: level bars at distance 1 and 2, below at 3
      {4, {0, 0, 0, 0, 0, 0, 0, 0, 0}},   // bar 4: above at distance 4
      {5, {0, 0, 0, 0, 0, 0, 0, 0, 0}},   // bar 4: fewer than 5 bars before it
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pass(Prog(F("LONGCROSS", T(0), T(1), c.n)), 9), c.want) << "N=" << c.n;
  }
}

TEST_F(WindowFunctions, LongCrossLooksBackAt511BarsAtMost) {
  // A below B for 600 bars, then above.
  std::vector<double> a(601, -1);
  a.back() = 1;
  Tables() = {a, std::vector<double>(601, 0)};
  // A negative N acts as a very large one and ends at the same limit of 511.
  for (double n : {511.0, 600.0, -1.0}) EXPECT_EQ(Pass(Prog(F("LONGCROSS", T(0), T(1), n)), 601).back(), 1) << n;
  // With A level at bar 89 (distance 511), no earlier bar is looked at.
  a[89] = 0;
  Tables()[0] = a;
  EXPECT_EQ(Pass(Prog(F("LONGCROSS", T(0), T(1), 600)), 601).back(), 0);
  // N = 510 reaches back to bar 600 - 510 = 90, where A is still below B, so the level bar 89
  // plays no part.
  EXPECT_EQ(Pass(Prog(F("LONGCROSS", T(0), T(1), 510)), 601).back(), 1);
}

// Over 1000 bars, N of 0, 1024 and 2000 all describe the same window, the whole history, and must
// agree.
TEST_F(WindowFunctions, WindowsPastTheRingGiveTheSameValues) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> value(-10, 10);
  std::vector<double> x(1300);
  for (double& v : x) v = value(rng);
  Tables() = {x};
  const std::vector<double> all = Pass(Prog(F("HHV", T(0), 0)), 1000);
  EXPECT_EQ(Pass(Prog(F("HHV", T(0), 2000)), 1000), all);
  EXPECT_EQ(Pass(Prog(F("HHV", T(0), 1024)), 1000), all);
  // The ring wraps: windows of 1024 bars over 1300 bars.
  const std::vector<double> wide = Pass(Prog(F("LLV", T(0), 1024)), 1300);
  const std::vector<double> wider = Pass(Prog(F("LLV", T(0), 1025)), 1300);
  // From bar 1024 on, a window of 1024 bars has dropped bar 0, so a stale extreme would show
  // against the direct scan. The window of 1025 contains the one of 1024, hence its minimum can be
  // lower but never higher.
  for (std::size_t t = 1024; t < 1300; ++t) {
    double low = x[t];
    for (std::size_t b = t - 1023; b <= t; ++b) low = std::min(low, x[b]);
    EXPECT_EQ(wide[t], low) << t;
    EXPECT_LE(wider[t], wide[t]);
  }
}

// Both calls read the same table through the same function, so state shared between them would mix
// the two lengths. Bar 2 gives 2.5 - 2 = 0.5.
TEST_F(WindowFunctions, TwoCallsInOneFormulaKeepTheirOwnWindows) {
  Tables() = {{1, 2, 3, 4, 5, 6}};
  // MA(X,2) - MA(X,4)
  const std::vector<double> got = Pass(Prog(F("MA", T(0), 2), F("MA", T(0), 4), Op(IndexOpSubtract)), 6);
  EXPECT_EQ(got, (std::vector<double>{0, 0, 0.5, 1, 1, 1}));
}

TEST_F(WindowFunctions, ANChangingFromBarToBarGivesEachBarItsOwnWindow) {
  Tables() = {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 3, 3, 1, 0, 2, 5, 5}};
  // Bar 4 has N = 0 and sums 1 to 5 = 15; bar 5 has N = 2 and gives 5 + 6 = 11; bar 6 widens again
  // to five values, 3 to 7 = 25. A step from the previous bar's window would be wrong at each of
  // these changes.
  EXPECT_EQ(Pass(Prog(F("SUM", T(0), T(1))), 8), (std::vector<double>{1, 3, 6, 4, 15, 11, 25, 30}));
  EXPECT_EQ(Pass(Prog(F("HHV", T(0), T(1))), 8), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Pass(Prog(F("VARP", T(0), T(1))), 8).at(4), 2);   // 1 to 5 around 3
}

// An exhausted pool costs speed only.
TEST_F(WindowFunctions, AnExhaustedPoolGivesTheSameValues) {
  Tables() = {{1, 5, 2, 8, 3, 9, 4}, {2, 2, 2, 2, 2, 2, 2}};
  const std::vector<double> ma = Pass(Prog(F("MA", T(0), 3)), 7);
  const std::vector<double> var = Pass(Prog(F("VAR", T(0), 3)), 7);
  const std::vector<double> cross = Pass(Prog(F("CROSS", T(0), T(1))), 7);
  // The reference values are computed first, because the drain lasts until the end of the test.
  testing::PoolDrain drain({WindowPool(), StatisticsPool()});
  EXPECT_EQ(Pass(Prog(F("MA", T(0), 3)), 7), ma);
  EXPECT_EQ(Pass(Prog(F("VAR", T(0), 3)), 7), var);
  EXPECT_EQ(Pass(Prog(F("CROSS", T(0), T(1))), 7), cross);
}

}  // namespace
}  // namespace zenterm
