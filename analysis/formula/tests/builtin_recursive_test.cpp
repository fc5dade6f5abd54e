#include <gtest/gtest.h>

#include <vector>

#include "analysis/formula/tests/series_builders.h"

namespace zenterm {
namespace {

// The builders of the tests (zenterm::testing).
using namespace testing;

class RecursiveFunctions : public ::testing::Test {
 protected:
  std::vector<double> Pass(std::vector<testing::Piece> program, std::size_t n, std::uint32_t first = 0) {
    if (bars.size() != n) bars = testing::FlatBars(static_cast<std::uint32_t>(n));
    auto e = Expr(std::move(program));
    return PassValues(*e, bars, first, static_cast<std::uint32_t>(n));
  }
  void TearDown() override { Tables().clear(); }

  std::vector<BarRecord> bars;
};

TEST_F(RecursiveFunctions, AveragesCarryTheirValue) {
  Tables() = {{3, 6, 9}};
  struct Case {
    std::vector<testing::Piece> (*program)();
    std::vector<double> want;
  };
  const Case cases[] = {
      {[] { return Prog(F("SMA", T(0), 3, 1)); }, {3, 4, 17.0 / 3}},
      {[] { return Prog(F("SMA", T(0), 3, 4)); }, {0, 0, 0}},        // M above N
      {[] { return Prog(F("SMA", T(0), 0.5, 0.2)); }, {0, 0, 0}},    // N truncates to 0
      {[] { return Prog(F("EMA", T(0), 3)); }, {3, 4.5, 6.75}},
      {[] { return Prog(F("EMA", T(0), 1)); }, {3, 6, 9}},
      {[] { return Prog(F("EMA", T(0), -4)); }, {3, 9, 9}},          // n = 0: Y = 2X - Y
      {[] { return Prog(F("DMA", T(0), 0)); }, {3, 3, 3}},
      {[] { return Prog(F("DMA", T(0), 1)); }, {3, 6, 9}},
      {[] { return Prog(F("DMA", T(0), 0.5)); }, {3, 4.5, 6.75}},
      {[] { return Prog(F("DMA", T(0), 1.5)); }, {3, 3, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Pass(c.program(), 3), c.want);
}

TEST_F(RecursiveFunctions, ConditionalMemories) {
  // X true on bars 2, 3 and 6; A = 10 * bar.
  Tables() = {{0, 0, 1, 1, 0, 0, 1, 0}, {0, 10, 20, 30, 40, 50, 60, 70}};
  EXPECT_EQ(Pass(Prog(F("VALUEWHEN", T(0), T(1))), 8), (std::vector<double>{0, 0, 20, 30, 30, 30, 60, 60}));
  EXPECT_EQ(Pass(Prog(F("BARSLAST", T(0))), 8), (std::vector<double>{0, 1, 0, 0, 1, 2, 0, 1}));
  EXPECT_EQ(Pass(Prog(F("BARSSINCE", T(0))), 8), (std::vector<double>{0, 0, 1, 2, 3, 4, 5, 6}));
  // Never true: BARSLAST counts the bars, BARSSINCE stays 0.
  Tables()[0].assign(8, 0);
  EXPECT_EQ(Pass(Prog(F("BARSLAST", T(0))), 8), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Pass(Prog(F("BARSSINCE", T(0))), 8), (std::vector<double>(8, 0)));
}

TEST_F(RecursiveFunctions, APassStartingLateGivesTheSameValues) {
  std::vector<double> x(12, 0);
  x[5] = 1;
  Tables() = {x, {5, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8}};
  EXPECT_EQ(Pass(Prog(F("BARSSINCE", T(0))), 12, 7), (std::vector<double>{3, 4, 5, 6, 7}));
  for (const char* name : {"SMA", "EMA", "DMA"}) {
    const double second = std::string(name) == "DMA" ? 0.25 : 5;
    const std::vector<double> all = Pass(Prog(F(name, T(1), second, 2)), 12);
    for (std::uint32_t first : {1u, 6u, 11u}) {
      // SMA takes a third argument; the others ignore the extra one.
      EXPECT_EQ(Pass(Prog(F(name, T(1), second, 2)), 12, first),
                std::vector<double>(all.begin() + first, all.end()))
          << name << " from " << first;
    }
  }
}

// IF(mask, F, 0): the call skips the bars where the mask is 0, yet shows on the others what it
// shows when it serves every bar.
TEST_F(RecursiveFunctions, ACallThatSkipsBarsCarriesItsStateOverThem) {
  std::mt19937 rng(11);
  bars = testing::RandomBars(rng, 200);
  std::vector<double> mask(200);
  std::bernoulli_distribution on(0.4);
  for (double& m : mask) m = on(rng) ? 1 : 0;
  Tables() = {mask};
  using Make = testing::Piece (*)();
  const Make calls[] = {
      [] { return F("SAR", 10, 2, 20); },
      [] { return F("SAR_ZENTRIK", 5, 2, 20); },
      [] { return F("SMA", Close(), 7, 2); },
      [] { return F("EMA", Close(), 9); },
      [] { return F("VALUEWHEN", Prog(Close(), F("O"), Op(IndexOpGreater)), Close()); },
      [] { return F("BARSLAST", Prog(Close(), F("O"), Op(IndexOpGreater))); },
  };
  for (Make make : calls) {
    auto every = Expr(Prog(make()));
    auto some = Expr(Prog(F("IF", T(0), make(), 0)));
    const std::vector<double> want = PassValues(*every, bars, 0, 200);
    const std::vector<double> got = PassValues(*some, bars, 0, 200);
    for (std::size_t t = 0; t < 200; ++t) {
      if (mask[t] != 0) {
        EXPECT_EQ(got[t], want[t]) << every->Functions->Name << " bar " << t;
      }
    }
  }
}

// Closes 10.00, 11.00, 12.00, 9.00, 8.50 with opens 9.90, 10.90, 11.90, 10.00, 8.90; highs
// 0.05 above and lows 0.05 below the bar's body.
class StopAndReverse : public ::testing::Test {
 protected:
  std::vector<BarRecord> bars = testing::Bars({1000, 1100, 1200, 900, 850}, {990, 1090, 1190, 1000, 890});

  std::vector<double> Pass(const char* name, double n, double s, double m) {
    auto e = Expr(Prog(F(name, n, s, m)));
    return PassValues(*e, bars, 0, static_cast<std::uint32_t>(bars.size()));
  }
};

TEST_F(StopAndReverse, SarFollowsTheTrendAndTurns) {
  const std::vector<double> sar = Pass("SAR", 10, 2, 20);
  // Rising from bar 0 (its low); AF 0.02, 0.04, 0.06 while highs rise; turns down on bar 3,
  // whose stop then is the highest high of the look-back.
  const std::vector<double> want = {9.85, 9.854, 9.90184, 10.0307296, 12.05};
  ASSERT_EQ(sar.size(), want.size());
  for (std::size_t t = 0; t < want.size(); ++t) EXPECT_NEAR(sar[t], want[t], 1e-12) << t;
}

TEST_F(StopAndReverse, SarStartsFromTheFirstBarsDirection) {
  EXPECT_DOUBLE_EQ(Pass("SAR", 10, 2, 20)[0], 9.85);   // rising bar: its low
  bars[0].close = 980;
  EXPECT_DOUBLE_EQ(Pass("SAR", 10, 2, 20)[0], 10.05);   // falling bar: its high
}

TEST_F(StopAndReverse, AStepAboveTheLimitUsesTheLimit) {
  EXPECT_EQ(Pass("SAR", 10, 30, 20), Pass("SAR", 10, 20, 20));
  EXPECT_EQ(Pass("SAR_ZENTRIK", 10, 30, 20), Pass("SAR_ZENTRIK", 10, 20, 20));
}

TEST_F(StopAndReverse, ZentrikAimsAtTheRangeOfTheLookBack) {
  const std::vector<double> z = Pass("SAR_ZENTRIK", 10, 2, 20);
  EXPECT_NEAR(z[0], 9.85 + 0.02 * 0.2, 1e-12);
  // Rising, the high rose: AF 0.04 towards the highest high of bar 0.
  EXPECT_NEAR(z[1], z[0] + 0.04 * (10.05 - z[0]), 1e-12);
}

TEST_F(StopAndReverse, NoLookBackGivesZero) {
  for (double n : {0.0, -3.0, 0.5}) EXPECT_EQ(Pass("SAR", n, 2, 20), std::vector<double>(5, 0)) << n;
}

}  // namespace
}  // namespace zenterm
