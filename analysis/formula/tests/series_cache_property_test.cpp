// Every series function with a call-site cache, over random series: the values of one pass
// over consecutive bars (the cached path) equal the values that each bar gets from the bars
// alone, in a pass of its own. The same holds for passes that start late, for calls that skip
// bars (inside an IF) and with the pools exhausted.
//
// Exact equality throughout, except SUM and MA over a sliding window: their running sum
// gains the new value and loses the departing one, so it may differ from a fresh summation
// in the last bits; they are held to 1e-9 relative (plus 1e-9 absolute).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/core/tests/notice_recorder.h"
#include "analysis/formula/tests/series_builders.h"

namespace zenterm {
namespace {

// The builders of the tests (zenterm::testing).
using namespace testing;

// Table numbers.
enum { kValues = 0, kLevelsA = 1, kLevelsB = 2, kSpans = 3, kWeights = 4, kMask = 5 };

struct Case {
  const char* label;
  std::vector<Piece> (*program)();
  double tolerance;
  bool wholeSeries;   // the value depends on bars after the current one
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// A test name out of the label: letters and digits kept, the rest as '_'.
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.label;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

constexpr double kRunningSum = 1e-9;

std::vector<Piece> Greater(Piece a, double b) { return Prog(std::move(a), Num(b), Op(IndexOpGreater)); }

const Case kCases[] = {
    {"SUM(X,5)", [] { return Prog(F("SUM", T(kValues), 5)); }, kRunningSum, false},
    {"SUM(X,0)", [] { return Prog(F("SUM", T(kValues), 0)); }, 0, false},
    {"SUM(X,-1)", [] { return Prog(F("SUM", T(kValues), -1)); }, 0, false},
    {"SUM(X,400)", [] { return Prog(F("SUM", T(kValues), 400)); }, kRunningSum, false},
    {"SUM(LN(X),4)", [] { return Prog(F("SUM", F("LN", T(kValues)), 4)); }, kRunningSum, false},
    {"SUM(X,SPAN)", [] { return Prog(F("SUM", T(kValues), T(kSpans))); }, kRunningSum, false},
    {"SUM(C,2000)", [] { return Prog(F("SUM", Close(), 2000)); }, 0, false},
    {"COUNT(X,7)", [] { return Prog(F("COUNT", T(kValues), 7)); }, 0, false},
    {"COUNT(X,0)", [] { return Prog(F("COUNT", T(kValues), 0)); }, 0, false},
    {"MA(X,5)", [] { return Prog(F("MA", T(kValues), 5)); }, kRunningSum, false},
    {"MA(C,2.9)", [] { return Prog(F("MA", Close(), 2.9)); }, kRunningSum, false},
    {"MA(X,0)", [] { return Prog(F("MA", T(kValues), 0)); }, 0, false},
    {"MA(X,SPAN)", [] { return Prog(F("MA", T(kValues), T(kSpans))); }, kRunningSum, false},
    {"WMA(X,6)", [] { return Prog(F("WMA", T(kValues), 6)); }, 0, false},
    {"WMA(X,0)", [] { return Prog(F("WMA", T(kValues), 0)); }, 0, false},
    {"EMA2(C,10)", [] { return Prog(F("EMA2", Close(), 10)); }, 0, false},
    {"HHV(X,5)", [] { return Prog(F("HHV", T(kValues), 5)); }, 0, false},
    {"HHV(X,0)", [] { return Prog(F("HHV", T(kValues), 0)); }, 0, false},
    {"HHV(C,2000)", [] { return Prog(F("HHV", Close(), 2000)); }, 0, false},
    {"HHV(MA(C,5),10)", [] { return Prog(F("HHV", F("MA", Close(), 5), 10)); }, kRunningSum, false},
    {"LLV(X,8)", [] { return Prog(F("LLV", T(kValues), 8)); }, 0, false},
    {"LLV(X,SPAN)", [] { return Prog(F("LLV", T(kValues), T(kSpans))); }, 0, false},
    {"AVEDEV(X,6)", [] { return Prog(F("AVEDEV", T(kValues), 6)); }, 0, false},
    {"DEVSQ(X,6)", [] { return Prog(F("DEVSQ", T(kValues), 6)); }, 0, false},
    {"VAR(X,6)", [] { return Prog(F("VAR", T(kValues), 6)); }, 0, false},
    {"VAR(X,0)", [] { return Prog(F("VAR", T(kValues), 0)); }, 0, false},
    {"VARP(C,9000)", [] { return Prog(F("VARP", Close(), 9000)); }, 0, false},
    {"STD(X,SPAN)", [] { return Prog(F("STD", T(kValues), T(kSpans))); }, 0, false},
    {"STDP(C,0)", [] { return Prog(F("STDP", Close(), 0)); }, 0, false},
    {"CROSS(A,B)", [] { return Prog(F("CROSS", T(kLevelsA), T(kLevelsB))); }, 0, false},
    {"CROSS(MA(C,5),MA(C,10))", [] { return Prog(F("CROSS", F("MA", Close(), 5), F("MA", Close(), 10))); },
     kRunningSum, false},
    {"LONGCROSS(A,B,3)", [] { return Prog(F("LONGCROSS", T(kLevelsA), T(kLevelsB), 3)); }, 0, false},
    {"LONGCROSS(A,B,-1)", [] { return Prog(F("LONGCROSS", T(kLevelsA), T(kLevelsB), -1)); }, 0, false},
    {"LONGCROSS(A,B,0)", [] { return Prog(F("LONGCROSS", T(kLevelsA), T(kLevelsB), 0)); }, 0, false},
    {"LONGCROSS(A,B,SPAN)", [] { return Prog(F("LONGCROSS", T(kLevelsA), T(kLevelsB), T(kSpans))); }, 0, false},
    {"SMA(X,5,1)", [] { return Prog(F("SMA", T(kValues), 5, 1)); }, 0, false},
    {"SMA(C,12,2)", [] { return Prog(F("SMA", Close(), 12, 2)); }, 0, false},
    {"DMA(C,W)", [] { return Prog(F("DMA", Close(), T(kWeights))); }, 0, false},
    {"EMA(X,5)", [] { return Prog(F("EMA", T(kValues), 5)); }, 0, false},
    {"EMA(C,SPAN)", [] { return Prog(F("EMA", Close(), T(kSpans))); }, 0, false},
    {"EMA(SMA(C,5,1),3)", [] { return Prog(F("EMA", F("SMA", Close(), 5, 1), 3)); }, 0, false},
    {"VALUEWHEN(A>2,X)", [] { return Prog(F("VALUEWHEN", Greater(T(kLevelsA), 2), T(kValues))); }, 0, false},
    {"BARSLAST(A>2)", [] { return Prog(F("BARSLAST", Greater(T(kLevelsA), 2))); }, 0, false},
    {"BARSSINCE(A>2)", [] { return Prog(F("BARSSINCE", Greater(T(kLevelsA), 2))); }, 0, false},
    {"SAR(10,2,20)", [] { return Prog(F("SAR", 10, 2, 20)); }, 0, false},
    {"SAR(3,5,10)", [] { return Prog(F("SAR", 3, 5, 10)); }, 0, false},
    {"SAR(SPAN,2,20)", [] { return Prog(F("SAR", T(kSpans), 2, 20)); }, 0, false},
    {"SAR_ZENTRIK(10,2,20)", [] { return Prog(F("SAR_ZENTRIK", 10, 2, 20)); }, 0, false},
    {"ZIG(3,5)", [] { return Prog(F("ZIG", 3, 5)); }, 0, true},
    {"ZIG(4,2)", [] { return Prog(F("ZIG", 4, 2)); }, 0, true},
    {"ZIG(0,1)", [] { return Prog(F("ZIG", 0, 1)); }, 0, true},
    {"BACKSET(A>2,3)", [] { return Prog(F("BACKSET", Greater(T(kLevelsA), 2), 3)); }, 0, true},
    {"BACKSET(A>2,-2)", [] { return Prog(F("BACKSET", Greater(T(kLevelsA), 2), -2)); }, 0, true},
    {"FILTER(A>1,2)", [] { return Prog(F("FILTER", Greater(T(kLevelsA), 1), 2)); }, 0, true},
    {"FILTER(A>1,-3)", [] { return Prog(F("FILTER", Greater(T(kLevelsA), 1), -3)); }, 0, true},
};

class SeriesCacheProperty : public ::testing::TestWithParam<Case> {
 protected:
  static constexpr std::uint32_t kBars = 700;   // past the 512 pairs of the crossing rings

  void SetUp() override {
    std::mt19937 rng(20240611);
    bars = testing::RandomBars(rng, kBars);
    std::uniform_int_distribution<int> cents(-5000, 5000);
    std::uniform_int_distribution<int> level(0, 3);
    std::uniform_int_distribution<int> span(-1, 12);
    std::uniform_real_distribution<double> weight(-0.2, 1.2);
    std::uniform_int_distribution<int> odd(0, 99);
    Tables().assign(6, std::vector<double>(kBars));
    for (std::uint32_t t = 0; t < kBars; ++t) {
      const int roll = odd(rng);
      Tables()[kValues][t] = roll < 4 ? std::nan("") : roll < 6 ? 0 : cents(rng) / 100.0;
      Tables()[kLevelsA][t] = level(rng);
      Tables()[kLevelsB][t] = level(rng);
      Tables()[kSpans][t] = span(rng);
      Tables()[kWeights][t] = weight(rng);
      Tables()[kMask][t] = roll % 3 == 0 ? 0 : 1;
    }
  }
  void TearDown() override { Tables().clear(); }

  // Each bar from the bars alone: a pass of its own, ending at that bar (at the last bar for
  // the whole-series functions).
  std::vector<double> Alone(CZkIndexExpression& e, bool wholeSeries) {
    std::vector<double> values;
    for (std::uint32_t t = 0; t < kBars; ++t) values.push_back(LoneValue(e, bars, t, wholeSeries ? kBars : t + 1));
    return values;
  }

  void ExpectSame(const std::vector<double>& got, const std::vector<double>& want, std::uint32_t first,
                  const char* how) {
    const Case& c = GetParam();
    ASSERT_EQ(got.size(), want.size() - first) << how;
    int wrong = 0;
    for (std::size_t i = 0; i < got.size() && wrong < 5; ++i) {
      if (!SameValue(got[i], want[first + i], c.tolerance)) {
        ADD_FAILURE() << c.label << " " << how << " bar " << first + i << ": " << got[i] << " against "
                      << want[first + i];
        ++wrong;
      }
    }
  }

  std::vector<BarRecord> bars;
};

TEST_P(SeriesCacheProperty, OnePassEqualsEachBarFromTheBarsAlone) {
  const Case& c = GetParam();
  auto e = Expr(c.program());
  const std::vector<double> want = Alone(*e, c.wholeSeries);
  ExpectSame(PassValues(*e, bars, 0, kBars), want, 0, "one pass");
  // As the chart recalculates on a new trade: from two bars before the end, and from elsewhere.
  for (std::uint32_t first : {kBars - 2, 1u, kBars / 3}) ExpectSame(PassValues(*e, bars, first, kBars), want, first, "late pass");
  // A pass of one bar that does not end the series.
  std::vector<double> lone;
  for (std::uint32_t t = 0; t < kBars; ++t) lone.push_back(LoneValue(*e, bars, t, kBars));
  ExpectSame(lone, want, 0, "bar by bar");
}

TEST_P(SeriesCacheProperty, ACallThatSkipsBarsShowsWhatItShowsOnEveryBar) {
  const Case& c = GetParam();
  auto every = Expr(c.program());
  auto some = Expr(Prog(F("IF", T(kMask), c.program(), 0)));
  const std::vector<double> want = PassValues(*every, bars, 0, kBars);
  const std::vector<double> got = PassValues(*some, bars, 0, kBars);
  std::vector<double> shown = want;
  for (std::uint32_t t = 0; t < kBars; ++t) {
    if (Tables()[kMask][t] == 0) shown[t] = 0;
  }
  ExpectSame(got, shown, 0, "inside IF");
}

// The window and recursive functions compute without a node; the whole-series functions
// report the shortage once and give 0.
TEST_P(SeriesCacheProperty, AnExhaustedPool) {
  const Case& c = GetParam();
  auto e = Expr(c.program());
  const std::vector<double> want = c.wholeSeries ? std::vector<double>(kBars, 0) : PassValues(*e, bars, 0, kBars);
  NoticeRecorder notices;
  {
    testing::PoolDrain drain({WindowPool(), StatisticsPool(), StatePool()});
    ExpectSame(PassValues(*e, bars, 0, kBars, &notices), want, 0, "without nodes");
  }
  EXPECT_EQ(notices.count(), c.wholeSeries ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Functions, SeriesCacheProperty, ::testing::ValuesIn(kCases), NameOf);

// Windows long enough for the rings to wrap (1024 values, 8192 for the statistics).
TEST(SeriesCacheLongSeries, RingsThatWrapKeepTheWindow) {
  std::mt19937 rng(5);
  const std::uint32_t n = 8400;
  const std::vector<BarRecord> bars = testing::RandomBars(rng, n);
  std::uniform_real_distribution<double> value(-100, 100);
  Tables().assign(1, std::vector<double>(n));
  for (double& v : Tables()[0]) v = value(rng);
  struct Long {
    std::vector<Piece> (*program)();
    double tolerance;
  };
  const Long cases[] = {
      {[] { return Prog(F("VAR", T(0), 40)); }, 0},
      {[] { return Prog(F("SUM", T(0), 1024)); }, kRunningSum},
      {[] { return Prog(F("WMA", T(0), 30)); }, 0},
  };
  for (const Long& c : cases) {
    auto e = Expr(c.program());
    const std::vector<double> got = PassValues(*e, bars, 0, n);
    for (std::uint32_t t = 0; t < n; t += t < 1000 || (t > 8100 && t < 8300) ? 1 : 97) {
      const double want = LoneValue(*e, bars, t, t + 1);
      ASSERT_TRUE(SameValue(got[t], want, c.tolerance)) << e->Functions->Name << " bar " << t;
    }
  }
  Tables().clear();
}

}  // namespace
}  // namespace zenterm
