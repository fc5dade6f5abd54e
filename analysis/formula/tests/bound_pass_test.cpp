// A variable's pass resolves its program once (BindPass) and evaluates it over its bars in one
// call (EvaluateRange). Whatever the program, the values must be those of evaluating the
// expression bar by bar, bit for bit, and its calls must be made in the same order, skipped
// where the bar-by-bar evaluation skips them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/tests/series_builders.h"

namespace zenterm {
namespace {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A new pass over bars 0 .. barCount - 1.
IndexCalcContext PassContext(const std::vector<BarRecord>& bars, std::uint32_t barCount, CZkIndex* index) {
  // Both helpers below run the same expression object one after the other. Each context takes its
  // own serial, so the two runs count as separate passes, and barCount may end a pass before the
  // bars do.
  IndexCalcContext c = ContextOver(bars);
  c.BarCount = barCount;
  c.PassSerial = TakePassSerial();
  c.Index = index;
  return c;
}

// The values of bars first .. barCount - 1, each bar evaluated on its own, in one pass.
std::vector<double> EachBar(CZkIndexExpression& e, const std::vector<BarRecord>& bars, std::uint32_t first,
                            std::uint32_t barCount, CZkIndex* index = nullptr) {
  // One context serves the whole loop and only BarIndex moves, so calls that carry state from bar
  // to bar see a single pass. Building the context inside the loop would start a new pass at each
  // bar.
  IndexCalcContext c = PassContext(bars, barCount, index);
  std::vector<double> values;
  for (std::uint32_t t = first; t < barCount; ++t) {
    c.BarIndex = t;
    values.push_back(e.Evaluate(c));
  }
  return values;
}

// The same bars as a variable's pass takes them.
std::vector<double> BoundPass(CZkIndexExpression& e, const std::vector<BarRecord>& bars, std::uint32_t first,
                              std::uint32_t barCount, CZkIndex* index = nullptr) {
  IndexCalcContext c = PassContext(bars, barCount, index);
  // EvaluateRange fills out by bar number, not by distance from first, so the buffer has barCount
  // slots and the first ones are dropped on return. With first 97 and barCount 300, 203 values
  // remain, as many as EachBar gives. The filler -1 stays in any slot the call does not write.
  // BindPass has to come before EvaluateRange, and UnbindPass ends the binding before the context
  // goes out of scope.
  std::vector<double> out(barCount, -1);
  e.BindPass(c);
  e.EvaluateRange(c, first, barCount, out.data());
  e.UnbindPass();
  return {out.begin() + first, out.end()};
}

// Comparing the bits is stricter than == in one way and looser in another: 0.0 and -0.0 count as
// different, while a NaN equals a NaN with the same bits. A failed ASSERT leaves only this helper,
// so the calling test goes on with its next program.
void ExpectSameBits(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i]))
        << what << " at " << i << ": " << got[i] << " against " << want[i];
  }
}

// Table 0: values with NaNs and zeros of both signs; table 1: a mask of 0, 1 and NaN.
class BoundPassValues : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed seed makes repeated runs draw the same data, so a failure can be reproduced.
    std::mt19937 rng(17);
    bars = RandomBars(rng, kBars);
    std::uniform_real_distribution<double> value(-50, 50);
    std::uniform_int_distribution<int> pick(0, 19);
    Tables().assign(2, std::vector<double>(kBars));
    for (std::uint32_t t = 0; t < kBars; ++t) {
      // One draw sets both tables, so the special values of table 0 meet a NaN in the mask: p = 2
      // gives -0.0 and NaN. From p = 3 to 9 the mask is 0 and from 10 to 19 it is 1, both beside
      // an ordinary value between -50 and 50.
      const int p = pick(rng);
      Tables()[0][t] = p == 0 ? kNaN : p == 1 ? 0.0 : p == 2 ? -0.0 : value(rng);
      Tables()[1][t] = p < 3 ? kNaN : p < 10 ? 0 : 1;
    }
  }
  // The tables live outside the fixture and would otherwise still be filled when the next test
  // starts.
  void TearDown() override { Tables().clear(); }

  static constexpr std::uint32_t kBars = 300;
  std::vector<BarRecord> bars;
};

TEST_F(BoundPassValues, EqualEvaluatingEachBar) {
  using Program = std::vector<Piece> (*)();
  // Programs are written in postfix order, operands before their operator. The lambdas capture
  // nothing, so they convert to plain function pointers, and each call builds new pieces.
  const Program programs[] = {
      [] { return Prog(F("MA", T(0), 5)); },
      [] { return Prog(F("EMA", Close(), 12), F("EMA", Close(), 26), Op(IndexOpSubtract)); },
      [] {
        // Reads as (C - LLV(L,9)) / (HHV(H,9) - LLV(L,9)) * 100, with the same LLV call made at
        // two places in one program.
        return Prog(Close(), F("LLV", Call("L"), 9), Op(IndexOpSubtract), F("HHV", Call("H"), 9),
                    F("LLV", Call("L"), 9), Op(IndexOpSubtract), Op(IndexOpDivide), 100, Op(IndexOpMultiply));
      },
      [] { return Prog(F("SMA", T(0), 3, 1), 3, Op(IndexOpMultiply), F("SMA", T(0), 5, 2), Op(IndexOpSubtract)); },
      [] { return Prog(F("MA", Close(), 20), 2, F("STD", Close(), 20), Op(IndexOpMultiply), Op(IndexOpAdd)); },
      [] { return Prog(F("HHV", T(0), 5), F("LLV", T(0), 4), Op(IndexOpSubtract)); },
      [] { return Prog(F("IF", T(1), F("MA", T(0), 3), F("EMA", T(0), 4))); },
      [] { return Prog(T(1), F("MA", T(0), 3), Op(IndexOpAnd)); },
      [] { return Prog(T(1), F("SUM", T(0), 3), Op(IndexOpOr)); },
      [] { return Prog(F("WMA", T(0), 4), T(1), Op(IndexOpDivide)); },
      [] { return Prog(T(0), T(1), Op(IndexOpGreater), T(0), 0, Op(IndexOpLessEqual), Op(IndexOpEqual)); },
      [] { return Prog(F("COUNT", Prog(T(0), 0, Op(IndexOpGreater)), 5), F("SUM", T(0), 0), Op(IndexOpAdd)); },
      [] { return Prog(F("CROSS", T(0), F("MA", T(0), 4)), F("BARSLAST", T(1)), Op(IndexOpAdd)); },
      [] { return Prog(F("VALUEWHEN", T(1), T(0)), F("DMA", T(0), 0.3), Op(IndexOpMultiply)); },
      [] { return Prog(F("VAR", T(0), 6), F("AVEDEV", T(0), 5), Op(IndexOpDivide)); },
      [] { return Prog(F("MA", T(0), 5), F("EMA", T(0), 3), F("SMA", T(0), 4, 1), Op(IndexOpMultiply), Op(IndexOpAdd)); },
  };
  for (std::size_t i = 0; i < std::size(programs); ++i) {
    auto e = Expr(programs[i]());
    // Starting at bar 97 checks a pass whose calls have not been evaluated for the bars before it.
    for (std::uint32_t first : {0u, 97u}) {
      std::ostringstream what;
      what << "program " << i << " from bar " << first;
      // C++ does not fix which of the two arguments is evaluated first, so either run may come
      // first on the shared expression. The result must not depend on that order.
      ExpectSameBits(BoundPass(*e, bars, first, kBars), EachBar(*e, bars, first, kBars), what.str());
    }
  }
}

// Parameters, variables (the one being calculated, a record style that reads 0, a series
// shorter than the bars) and numbers, with and without a call among them.
TEST_F(BoundPassValues, ReadParametersAndVariablesAsEachBarDoes) {
  CZkIndex index;
  CZkIndexParam n{};
  // This is the only parameter added, so Param(5) in the second program asks for one that was not.
  n.Value = 2.5;
  ASSERT_TRUE(index.AddParam(n));
  const double values[] = {1, -2, kNaN, 4, -0.0};
  for (int k = 0; k < 3; ++k) {
    auto v = std::make_unique<CZkIndexVariable>();
    const std::uint32_t length = k == 2 ? kBars / 2 : kBars;
    v->Series = MemAlloc(length * sizeof(double));
    // The pattern of five is shifted by k and scaled by the bar: variable 0 starts 1, -4, NaN, 16,
    // -0.0, and variable 1 starts -2, NaN. Variable 2 ends after 150 values, so bars 150 to 299
    // lie past its series.
    for (std::uint32_t t = 0; t < length; ++t) static_cast<double*>(v->Series)[t] = values[(t + k) % 5] * (t + 1);
    if (k == 1) v->Style = IndexStyleKStick;
    index.AppendVariable(std::move(v));
  }
  index.CurrentVariable = index.VariableAt(0);
  using Program = std::vector<Piece> (*)();
  const Program programs[] = {
      [] { return Prog(Var(0), Param(0), Op(IndexOpMultiply), Var(1), Op(IndexOpAdd), Var(2), Op(IndexOpSubtract)); },
      [] { return Prog(Var(-1), Var(2), Op(IndexOpDivide), Param(5), Op(IndexOpOr)); },
      [] { return Prog(Var(0), F("MA", Var(2), 3), Op(IndexOpGreater), Var(-1), Op(IndexOpAnd)); },
      [] { return Prog(Var(2)); },
      [] { return Prog(Param(0)); },
  };
  for (std::size_t i = 0; i < std::size(programs); ++i) {
    auto e = Expr(programs[i]());
    ExpectSameBits(BoundPass(*e, bars, 0, kBars, &index), EachBar(*e, bars, 0, kBars, &index),
                   "program " + std::to_string(i));
  }
}

// Calls that log themselves: function k at bar t gives -1, 0 or 1 by (t + k) % 3.
std::vector<std::pair<int, std::uint32_t>>& CallLog() {
  // All Logged functions share this log, so it must be cleared before each run that is to be
  // compared.
  static std::vector<std::pair<int, std::uint32_t>> log;
  return log;
}
// The template argument gives each K its own function, since a plain function pointer cannot carry
// a number along. At bar 2, function 1 gives -1, function 2 gives 0 and function 3 gives 1, so
// zero divisors and false operands turn up every third bar.
template <int K>
double Logged(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  CallLog().emplace_back(K, c.BarIndex);
  return static_cast<double>((c.BarIndex + K) % 3) - 1;
}

TEST(BoundPassCalls, AreMadeAsEachBarMakesThem) {
  auto f1 = [] { return CallImpl(&Logged<1>); };
  auto f2 = [] { return CallImpl(&Logged<2>); };
  auto f3 = [] { return CallImpl(&Logged<3>); };
  auto f4 = [] { return CallImpl(&Logged<4>); };
  struct Case {
    const char* label;
    // Each lambda above has its own type, hence the decltype list. The generic lambdas of the
    // cases convert to a pointer taking exactly these four types.
    std::vector<Piece> (*program)(decltype(f1), decltype(f2), decltype(f3), decltype(f4));
  };
  // The last four cases have too few operators, or operators without enough operands before them.
  // For these too the bound pass must match the bar-by-bar result, whatever that is.
  const Case cases[] = {
      {"in order", [](auto a, auto b, auto, auto) { return Prog(a(), b(), Op(IndexOpAdd)); }},
      {"left after right", [](auto a, auto b, auto c, auto) {
         return Prog(a(), b(), c(), Op(IndexOpMultiply), Op(IndexOpAdd));
       }},
      {"division", [](auto a, auto b, auto, auto) { return Prog(a(), b(), Op(IndexOpDivide)); }},
      {"and", [](auto a, auto b, auto, auto) { return Prog(a(), b(), Op(IndexOpAnd)); }},
      {"or", [](auto a, auto b, auto, auto) { return Prog(a(), b(), Op(IndexOpOr)); }},
      {"zero and", [](auto a, auto, auto, auto) { return Prog(0, a(), Op(IndexOpAnd)); }},
      {"two differences divided", [](auto a, auto b, auto c, auto d) {
         // Reads as (a - b) / (c - d). The divisor is 2 or -1 and never 0 here: at bar 2 the
         // operands are -1, 0, 1 and -1, which gives -1 / 2.
         return Prog(a(), b(), Op(IndexOpSubtract), c(), d(), Op(IndexOpSubtract), Op(IndexOpDivide));
       }},
      {"comparison and", [](auto a, auto b, auto c, auto) {
         // a > b holds only at bars 4, 7 and 10, where a is 1 and b is -1. On the other bars the
         // left side of the AND is false, and the log shows whether c was called.
         return Prog(a(), b(), Op(IndexOpGreater), c(), Op(IndexOpAnd));
       }},
      {"no operator", [](auto a, auto b, auto, auto) { return Prog(a(), b()); }},
      {"operand left over", [](auto a, auto b, auto c, auto) { return Prog(a(), b(), c(), Op(IndexOpAdd)); }},
      {"operator first", [](auto a, auto b, auto, auto) { return Prog(Op(IndexOpAdd), a(), b()); }},
      {"operator short", [](auto a, auto b, auto, auto) { return Prog(a(), Op(IndexOpAdd), b()); }},
  };
  const std::vector<BarRecord> bars = FlatBars(12);
  for (const Case& c : cases) {
    auto e = Expr(c.program(f1, f2, f3, f4));
    CallLog().clear();
    const std::vector<double> want = EachBar(*e, bars, 2, 12);
    // The copy is needed because the log is cleared and filled again by the second run.
    const auto wantLog = CallLog();
    CallLog().clear();
    const std::vector<double> got = BoundPass(*e, bars, 2, 12);
    // EXPECT lets the values be compared even when the logs differ, so one run shows both kinds of
    // mismatch.
    EXPECT_EQ(CallLog(), wantLog) << c.label;
    ExpectSameBits(got, want, c.label);
  }
}

}  // namespace
}  // namespace zenterm
