#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/tests/notice_recorder.h"
#include "analysis/formula/tests/series_builders.h"

namespace zenterm {
namespace {

// The builders of the tests (zenterm::testing).
using namespace testing;

class SeriesFunctions : public ::testing::Test {
 protected:
  void TearDown() override { Tables().clear(); }

  std::vector<double> Pass(std::vector<testing::Piece> program, std::uint32_t first = 0) {
    auto e = Expr(std::move(program));
    return PassValues(*e, bars, first, static_cast<std::uint32_t>(bars.size()), &notices);
  }
  // A signal table of n bars (and n bars), true on the given bars.
  void Signals(std::size_t n, const std::vector<std::size_t>& on) {
    Tables() = {Marks(n, on)};
    bars = testing::FlatBars(static_cast<std::uint32_t>(n));
  }
  static std::vector<double> Marks(std::size_t n, const std::vector<std::size_t>& on) {
    std::vector<double> x(n, 0);
    for (std::size_t b : on) x[b] = 1;
    return x;
  }

  NoticeRecorder notices;
  std::vector<BarRecord> bars;
};

TEST_F(SeriesFunctions, BacksetMarksTheBarsBeforeASignal) {
  struct Case {
    std::vector<std::size_t> signals;
    double n;
    std::vector<std::size_t> marked;
  };
  const Case cases[] = {
      {{10}, 3, {8, 9, 10}},
      {{1}, 3, {0, 1}},
      {{4, 6}, 2, {3, 4, 5, 6}},
      {{10}, 2.5, {8, 9, 10}},          // 2.5 + 0.5 rounds to 3
      {{10}, 0, {}},
      {{5}, -2, {0, 1, 2, 3, 4, 5}},    // negative, as unsigned: back to bar 0
      {{5}, -1, {}},                    // -1 + 0.5 truncates to 0
  };
  for (const Case& c : cases) {
    Signals(14, c.signals);
    EXPECT_EQ(Pass(Prog(F("BACKSET", T(0), c.n))), Marks(14, c.marked)) << "N=" << c.n;
  }
  // A pass that starts late still sees the signals after its first bar.
  Signals(14, {10});
  const std::vector<double> all = Marks(14, {8, 9, 10});
  EXPECT_EQ(Pass(Prog(F("BACKSET", T(0), 3)), 9), std::vector<double>(all.begin() + 9, all.end()));
}

TEST_F(SeriesFunctions, FilterDropsSignalsCloseAfterAnAcceptedOne) {
  struct Case {
    double n;
    std::vector<std::size_t> kept;
  };
  const Case cases[] = {
      {2, {5, 8}},
      {0, {5, 6, 7, 8}},
      {-3, {5, 6, 7, 8}},   // a negative N skips nothing and still moves on
      {-1e300, {5, 6, 7, 8}},
      {1e300, {5}},
  };
  for (const Case& c : cases) {
    Signals(12, {5, 6, 7, 8});
    EXPECT_EQ(Pass(Prog(F("FILTER", T(0), c.n))), Marks(12, c.kept)) << "N=" << c.n;
  }
}

// Bars of testing::Bars: opens equal to the closes, highs 0.05 above and lows 0.05 below.
TEST_F(SeriesFunctions, ZigJoinsTheTurningPoints) {
  bars = testing::Bars({1000, 1100, 1200, 1000, 900, 1000});
  // Turns at bar 2 (down by 16.7 %) and at bar 4 (up by 11.1 %), ends at bar 5.
  EXPECT_EQ(Pass(Prog(F("ZIG", 3, 10))), (std::vector<double>{10, 11, 12, 10.5, 9, 10}));
  // Without a 30 % move the line runs from bar 0 to the top of the leg and on to the last bar.
  const std::vector<double> z = Pass(Prog(F("ZIG", 3, 30)));
  const std::vector<double> want = {10, 11, 12, 12 - 2.0 / 3, 12 - 4.0 / 3, 10};
  for (std::size_t t = 0; t < want.size(); ++t) EXPECT_NEAR(z[t], want[t], 1e-12) << t;
}

TEST_F(SeriesFunctions, ZigExtendsALegThatKeepsGoing) {
  // A new high of a rising leg is never a reversal, however far it climbs.
  bars = testing::Bars({1000, 1100, 2400, 2500});
  EXPECT_EQ(Pass(Prog(F("ZIG", 3, 10))), (std::vector<double>{10, 15, 20, 25}));
  // Closes that never turn by 5 %: bar 0, the top of the leg, the last bar.
  bars = testing::Bars({1000, 1010, 1020, 1030, 1040, 1050, 1040});
  const std::vector<double> z = Pass(Prog(F("ZIG", 3, 5)));
  const std::vector<double> want = {10, 10.1, 10.2, 10.3, 10.4, 10.5, 10.4};
  for (std::size_t t = 0; t < want.size(); ++t) EXPECT_DOUBLE_EQ(z[t], want[t]) << t;
}

TEST_F(SeriesFunctions, ZigPriceChoice) {
  bars = testing::Bars({1000, 1100, 1200});
  struct Case {
    double k;
    double first;   // the line at bar 0
  };
  const Case cases[] = {
      {0, 10}, {1, 10.05}, {2, 9.95}, {3, 10},
      {4.4, 9.95},   // K = 4: a rising start begins at bar 0's low
      {4.6, 10},     // 4.6 + 0.5 truncates to 5, above 4: the close
      {-3, 10},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Pass(Prog(F("ZIG", c.k, 5)))[0], c.first) << "K=" << c.k;
  // One or two bars: each bar's own price, the close for K = 4.
  bars = testing::Bars({1000, 1100});
  EXPECT_EQ(Pass(Prog(F("ZIG", 1, 5))), (std::vector<double>{10.05, 11.05}));
  EXPECT_EQ(Pass(Prog(F("ZIG", 4, 5))), (std::vector<double>{10, 11}));
}

TEST_F(SeriesFunctions, APassWithoutBarsGivesZero) {
  Signals(3, {0, 1, 2});
  for (const char* name : {"BACKSET", "FILTER", "ZIG"}) {
    auto e = Expr(Prog(F(name, T(0), 1)));
    EXPECT_EQ(testing::LoneValue(*e, bars, 0, 0, &notices), 0) << name;
  }
  EXPECT_EQ(notices.count(), 0u);
}

// Out of memory: told once per pass, at bar 0, and every bar of that pass is 0; the next
// pass tries again.
TEST_F(SeriesFunctions, ShortageIsToldOnceAndGivesZero) {
  Signals(6, {2, 4});
  const std::vector<double> zeros(6, 0);
  for (const char* name : {"BACKSET", "FILTER", "ZIG"}) {
    auto e = Expr(Prog(F(name, T(0), 2)));
    const std::vector<double> fine = PassValues(*e, bars, 0, 6, &notices);
    notices.shown.clear();
    testhooks::SetMemAllocFailure([](std::size_t) { return true; });
    EXPECT_EQ(PassValues(*e, bars, 0, 6, &notices), zeros) << name;
    testhooks::SetMemAllocFailure(nullptr);
    ASSERT_EQ(notices.count(), 1u) << name;
    EXPECT_EQ(notices.last().text, "内存不足，无法计算指标。  ");
    EXPECT_EQ(notices.last().caption, "错误");
    {
      testing::PoolDrain drain({StatePool()});
      EXPECT_EQ(PassValues(*e, bars, 0, 6, &notices), zeros) << name;
      EXPECT_EQ(PassValues(*e, bars, 3, 6, &notices), std::vector<double>(3, 0)) << name;   // not at bar 0: untold
    }
    EXPECT_EQ(notices.count(), 2u) << name;
    EXPECT_EQ(PassValues(*e, bars, 0, 6, &notices), fine) << name;
  }
}

}  // namespace
}  // namespace zenterm
