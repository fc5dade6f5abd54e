/*
 * Evaluates hand-built postfix programs and calculates variable series, with no formula parser
 * involved. The first group checks operators, NaN handling, skipped operands and the lookup of
 * parameters and variables through the context. The second sizes a series by its style, runs
 * Calculate over a range of bars and reads the records back. The last tests call the tower
 * calculation directly, including a pass that continues an existing series. Prices are stored
 * times 100, so a close of 1000 evaluates to 10.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/tests/formula_builders.h"

namespace zenterm {
namespace {

using testing::Call;
using testing::CallImpl;
using testing::ContextOver;
using testing::EvalAt;
using testing::Expr;
using testing::Num;
using testing::Op;
using testing::Piece;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Shared by the two counting functions, which are reached through plain function pointers and so
// cannot carry state of their own. A test that reads it must set it to 0 first.
int calls = 0;
double CountedNaN(const IndexCalcContext&, CZkIndexFunctionParam*) {
  ++calls;
  return kNaN;
}
double CountedSeven(const IndexCalcContext&, CZkIndexFunctionParam*) {
  ++calls;
  return 7;
}

class Evaluator : public ::testing::Test {
 protected:
  std::vector<BarRecord> bars = testing::Bars({1000, 1200, 1100});
  // Holds a pointer into bars, so it has to be declared after them, and bars must not be resized
  // while it is in use.
  IndexCalcContext ctx = ContextOver(bars);

  double Eval(std::vector<Piece> program, std::uint32_t bar = 0) {
    auto e = Expr(std::move(program));
    return EvalAt(*e, ctx, bar);
  }
  // L op R with both operands numbers, or a NaN from a function.
  double Binary(double l, IndexOperator op, double r) {
    // Filled by push_back here and in the tests below because a Piece owns its call through a
    // unique_ptr: it can only be moved, and an initializer list would copy it.
    std::vector<Piece> p;
    p.push_back(std::isnan(l) ? CallImpl(&CountedNaN) : Num(l));
    p.push_back(std::isnan(r) ? CallImpl(&CountedNaN) : Num(r));
    p.push_back(Op(op));
    return Eval(std::move(p));
  }
};

TEST_F(Evaluator, OperatorsAndTheirNotANumberRules) {
  struct Case {
    double l;
    IndexOperator op;
    double r;
    double value;   // NaN: a NaN result
  };
  // Dividing by zero gives 0, even for NaN / 0; other arithmetic passes NaN on. Comparisons differ
  // from C++: with a NaN operand >, >= and = give 1, while <, <= and not-equal give 0. AND and OR
  // treat NaN as false, so NaN OR 1 is still 1. Any other nonzero number is true, as in 2 AND -1.
  const Case cases[] = {
      {6, IndexOpMultiply, 7, 42},   {6, IndexOpAdd, 7, 13},        {6, IndexOpSubtract, 7, -1},
      {7, IndexOpDivide, 2, 3.5},    {5, IndexOpDivide, 0, 0},      {0, IndexOpDivide, 0, 0},
      {kNaN, IndexOpDivide, 0, 0},   {5, IndexOpDivide, kNaN, kNaN}, {kNaN, IndexOpDivide, 2, kNaN},
      {kNaN, IndexOpMultiply, 2, kNaN}, {2, IndexOpAdd, kNaN, kNaN}, {kNaN, IndexOpSubtract, 2, kNaN},
      {1, IndexOpLess, 2, 1},        {2, IndexOpLess, 2, 0},        {kNaN, IndexOpLess, 2, 0},
      {3, IndexOpGreater, 2, 1},     {2, IndexOpGreater, 2, 0},     {kNaN, IndexOpGreater, 2, 1},
      {2, IndexOpGreater, kNaN, 1},  {2, IndexOpLessEqual, 2, 1},   {kNaN, IndexOpLessEqual, 2, 0},
      {1, IndexOpGreaterEqual, 2, 0}, {kNaN, IndexOpGreaterEqual, 2, 1}, {2, IndexOpEqual, 2, 1},
      {1, IndexOpEqual, 2, 0},       {kNaN, IndexOpEqual, 2, 1},    {1, IndexOpNotEqual, 2, 1},
      {2, IndexOpNotEqual, 2, 0},    {kNaN, IndexOpNotEqual, 2, 0}, {2, IndexOpAnd, -1, 1},
      {2, IndexOpAnd, 0, 0},         {1, IndexOpAnd, kNaN, 0},      {kNaN, IndexOpAnd, 1, 0},
      {0, IndexOpOr, 3, 1},          {0, IndexOpOr, 0, 0},          {0, IndexOpOr, kNaN, 0},
      {kNaN, IndexOpOr, 1, 1},
  };
  for (const Case& c : cases) {
    const double v = Binary(c.l, c.op, c.r);
    // NaN is not equal to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(v)) << c.l << " op" << int(c.op) << " " << c.r;
    } else {
      EXPECT_EQ(v, c.value) << c.l << " op" << int(c.op) << " " << c.r;
    }
  }
}

TEST_F(Evaluator, OperandsAreEvaluatedOnlyWhenNeeded) {
  struct Case {
    // The plain number operand. Despite its name it stands on the right when rightIsCounted is
    // false.
    double l;
    IndexOperator op;
    bool rightIsCounted;   // otherwise the left one is
    int calls;
    double value;
  };
  // AND and OR skip the right side once the left one decides. Division looks at its right side
  // first, so a zero divisor skips the dividend, while 7 / 2 calls it once and gives 3.5.
  // Multiplication has no such shortcut: 0 * F() still calls F.
  const Case cases[] = {
      {0, IndexOpAnd, true, 0, 0},        // 0 AND F() never calls F
      {1, IndexOpAnd, true, 1, 1},        {1, IndexOpOr, true, 0, 1},   // 1 OR F()
      {0, IndexOpOr, true, 1, 1},         {0, IndexOpDivide, false, 0, 0},   // F() / 0: F not called
      {2, IndexOpDivide, false, 1, 3.5},  {0, IndexOpMultiply, true, 1, 0},
  };
  for (const Case& c : cases) {
    calls = 0;
    std::vector<Piece> p;
    if (c.rightIsCounted) {
      p.push_back(Num(c.l));
      p.push_back(CallImpl(&CountedSeven));
    } else {
      p.push_back(CallImpl(&CountedSeven));
      p.push_back(Num(c.l));
    }
    p.push_back(Op(c.op));
    EXPECT_EQ(Eval(std::move(p)), c.value) << int(c.op);
    EXPECT_EQ(calls, c.calls) << int(c.op);
  }
}

TEST_F(Evaluator, LongPostfixProgramsReduceLeftToRight) {
  // (C + 2) * (10 - 4) / 3 on bar 1: (12 + 2) * 6 / 3 = 28.
  std::vector<Piece> p;
  p.push_back(Call("C"));
  p.push_back(Num(2));
  p.push_back(Op(IndexOpAdd));
  p.push_back(Num(10));
  p.push_back(Num(4));
  p.push_back(Op(IndexOpSubtract));
  p.push_back(Op(IndexOpMultiply));
  p.push_back(Num(3));
  p.push_back(Op(IndexOpDivide));
  auto e = Expr(std::move(p));
  EXPECT_EQ(EvalAt(*e, ctx, 1), 28);
  // The program survives evaluation: the scratch half took the work.
  EXPECT_EQ(EvalAt(*e, ctx, 0), 24);
  // The count stays at the nine pieces pushed above, while the block has room for at least twice
  // as many tokens: program first, working copy after it.
  EXPECT_EQ(e->TokenCount, 9u);
  EXPECT_GE(MemSize(e->Tokens), 18 * sizeof(IndexToken));
  // 1 - 2 - 3 is (1 - 2) - 3.
  std::vector<Piece> q;
  q.push_back(Num(1));
  q.push_back(Num(2));
  q.push_back(Op(IndexOpSubtract));
  q.push_back(Num(3));
  q.push_back(Op(IndexOpSubtract));
  EXPECT_EQ(Eval(std::move(q)), -4);
}

TEST_F(Evaluator, OperandsReadParametersVariablesAndNothingForTexts) {
  CZkIndex index;
  CZkIndexParam n{};
  std::strcpy(n.Name, "N");
  n.Value = 5;
  ASSERT_TRUE(index.AddParam(n));
  auto v = std::make_unique<CZkIndexVariable>();
  // One double for each of the three bars; only bar 1 is given a value, which is why the reads
  // below use bar 1.
  v->Series = MemAlloc(3 * sizeof(double));
  static_cast<double*>(v->Series)[1] = 2.5;
  index.AppendVariable(std::move(v));
  // Parameter and variable tokens hold only a number, so evaluation needs the indicator to find
  // what they refer to. On bar 1 the product is 5 * 2.5.
  ctx.Index = &index;

  std::vector<Piece> p;
  p.push_back(testing::Param(0));
  p.push_back(testing::Var(0));
  p.push_back(Op(IndexOpMultiply));
  EXPECT_EQ(Eval(std::move(p), 1), 12.5);
  // Index -1 is the variable being calculated.
  index.CurrentVariable = index.VariableAt(0);
  std::vector<Piece> self;
  self.push_back(testing::Var(-1));
  EXPECT_EQ(Eval(std::move(self), 1), 2.5);
  std::vector<Piece> text;
  text.push_back(testing::Text("CU"));
  // Neither a text nor an empty program has a number to give, and both evaluate to 0 instead of
  // failing.
  EXPECT_EQ(Eval(std::move(text)), 0);
  EXPECT_EQ(Eval({}), 0);
}

TEST(FindBarAtTime, FindsTheBarAtOrBeforeATime) {
  const std::vector<BarRecord> bars = testing::Bars({1, 2, 3, 4});   // 2006-01-01 .. 01-04, 15:00
  const PackedTime day2 = bars[1].time;
  struct Case {
    PackedTime time;
    int index;
  };
  // A time between two bars belongs to the earlier one, so one unit before the last bar gives 2. A
  // time before the first bar gives -1, and one past the end gives the last bar.
  const Case cases[] = {{MakePackedTime(2005, 12, 31), -1}, {bars[0].time, 0}, {day2, 1},  {day2 + 1, 1},
                        {bars[3].time - 1, 2},              {bars[3].time, 3}, {MakePackedTime(2007, 1, 1), 3}};
  for (const Case& c : cases) EXPECT_EQ(FindBarAtTime(bars.data(), 4, c.time), c.index) << c.time;
  EXPECT_EQ(FindBarAtTime(bars.data(), 0, day2), -1);
  // Only the first bar is searched when the count is 1, although day2 matches the second one
  // exactly.
  EXPECT_EQ(FindBarAtTime(bars.data(), 1, day2), 0);
}

TEST(PassSerial, EveryPassGetsANewNumber) {
  const std::int32_t a = TakePassSerial();
  const std::int32_t b = TakePassSerial();
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, a + 1);
}

// --- variable series ---

class VariableSeries : public ::testing::Test {
 protected:
  // The element size depends on the style, so a test must set Style before calling this. The old
  // series is dropped, not carried over.
  void Size(CZkIndexVariable& v, std::uint32_t n) {
    MemFree(v.Series);
    v.Series = MemAlloc(n * SeriesElementSize(v.Style));
  }
  void Run(CZkIndexVariable& v, std::uint32_t first, std::uint32_t count) {
    // The code is passed as eight bytes: six characters, the written zero and the literal's own
    // terminator. The closing 100 is the price divisor.
    v.Calculate(&index, "CU0601\0", 7, 1, &entry, bars.data(), first, count, 100);
  }
  CZkIndex index;
  NameTableEntry entry{};
  // Only the first bar gets its own open, 800, which makes it a rising bar. The others open at
  // their close.
  std::vector<BarRecord> bars = testing::Bars({1000, 1200, 1100, 900, 1300}, {800});
};

TEST_F(VariableSeries, LinesEvaluateEveryBarOfTheRange) {
  CZkIndexVariable v;
  v.Expression = Expr([] {
    std::vector<Piece> p;
    p.push_back(Call("C"));
    p.push_back(Num(1));
    p.push_back(Op(IndexOpAdd));
    return p;
  }());
  Size(v, 5);
  Run(v, 0, 3);
  EXPECT_EQ(v.GetValue(0), 11);
  EXPECT_EQ(v.GetValue(2), 12);
  // Bar 3 lies outside the range just run and still holds the zero it was allocated with. The next
  // run adds bars 3 and 4 to the same series.
  EXPECT_EQ(v.GetValue(3), 0);
  Run(v, 3, 2);
  EXPECT_EQ(v.GetValue(4), 14);
  EXPECT_EQ(v.GetValue(5), 0);   // past the series
  // A series too short for the range is left alone.
  Size(v, 2);
  // Five bars do not fit into two elements, so nothing is written, not even the part that would
  // fit: bar 1 would otherwise read 13.
  Run(v, 0, 5);
  EXPECT_EQ(v.GetValue(1), 0);
}

TEST_F(VariableSeries, IsLastBarSeesTheEndOfTheRange) {
  CZkIndexVariable v;
  v.Expression = Expr([] {
    std::vector<Piece> p;
    p.push_back(Call("ISLASTBAR"));
    return p;
  }());
  Size(v, 5);
  // The range covers bars 1 and 2. Bar 2 counts as the last one although the fixture has two more
  // bars after it.
  Run(v, 1, 2);
  EXPECT_EQ(v.GetValue(1), 0);
  EXPECT_EQ(v.GetValue(2), 1);
}

TEST_F(VariableSeries, StickStylesCopyBarsAndReadAsZero) {
  for (std::uint8_t style : {IndexStyleKStick, IndexStyleBarStick}) {
    CZkIndexVariable v;
    v.Style = style;
    Size(v, 5);
    Run(v, 1, 3);
    const auto* out = static_cast<const BarRecord*>(v.Series);
    // These styles need no expression: the series holds whole bar records, copied for the range
    // only, so record 0 stays empty. A record is not a single number, hence GetValue gives 0 and
    // SetValue changes nothing.
    EXPECT_EQ(std::memcmp(out + 1, bars.data() + 1, 3 * sizeof(BarRecord)), 0);
    EXPECT_EQ(out[0].close, 0u);
    EXPECT_EQ(v.GetValue(1), 0);
    v.SetValue(1, 5);
    EXPECT_EQ(out[1].close, bars[1].close);
  }
  CZkIndexVariable pf;
  pf.Style = IndexStylePointFigure;
  Size(pf, 5);
  Run(pf, 0, 5);
  // 80 bytes for five bars is 16 per bar. Calculate leaves them all zero for this style.
  EXPECT_EQ(MemSize(pf.Series), 80u);
  for (std::size_t i = 0; i < 80; ++i) EXPECT_EQ(static_cast<const char*>(pf.Series)[i], 0);
}

TEST_F(VariableSeries, TowerFollowsClosesThroughItsStates) {
  CZkIndexVariable v;
  v.Style = IndexStyleTowerStick;
  Size(v, 5);
  Run(v, 0, 5);
  const auto* t = static_cast<const TowerRecord*>(v.Series);
  // States 1 and 2 are a rise and a pause within it, 3 a turn down, 6 a turn up. Close 1200 makes
  // a new high; 1100 stays inside the block from 1000 to 1200 and only pauses; 900 drops below its
  // start and turns down; 1300 turns up again.
  const std::uint32_t states[] = {1, 1, 2, 3, 6};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t[i].State, states[i]) << i;
  EXPECT_EQ(t[0].RiseEnd, 1000u);
  EXPECT_EQ(t[0].RiseStart, 800u);
  EXPECT_EQ(t[2].RiseStart, 1100u);
  EXPECT_EQ(t[3].FallEnd, 900u);
  EXPECT_EQ(t[3].FallStart, 1100u);
  EXPECT_EQ(t[4].RiseEnd, 1300u);
  // The turn up starts at 1100, the same level from which the fall on bar 3 began.
  EXPECT_EQ(t[4].RiseStart, 1100u);
  EXPECT_EQ(t[4].FallStart, 900u);
}

TEST(Tower, FlatFirstBarAndFallingStart) {
  // Close = open on the first bar: flat, then the second bar reads it as rising.
  std::vector<BarRecord> flat = testing::Bars({1000, 1100, 1050});
  TowerRecord t[3] = {};
  CalculateTower(t, flat.data(), 0, 3);
  EXPECT_EQ(t[0].State, 0u);
  EXPECT_EQ(t[0].FallEnd, 1000u);
  EXPECT_EQ(t[1].State, 1u);
  EXPECT_EQ(t[2].State, 2u);
  // A falling bar, a new low, a pause and a turn up above the falling block's start.
  std::vector<BarRecord> fall = testing::Bars({900, 800, 850, 950}, {1000});
  TowerRecord f[4] = {};
  CalculateTower(f, fall.data(), 0, 4);
  // States 4 and 5 mirror 1 and 2 for a falling block. The second bar's block runs from 900 down
  // to 800, so 850 is a pause, and 950 clears 900 and turns up although it is still below the
  // first open of 1000.
  const std::uint32_t states[] = {4, 4, 5, 6};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f[i].State, states[i]) << i;
}

TEST(Tower, IncrementalPassRebuildsOverThirtyTwoBarsAndKeepsThem) {
  std::vector<std::uint32_t> closes;
  // Closes climb by 37 and drop by 163 whenever they would pass 1199, which gives the towers turns
  // in both directions.
  for (int i = 0; i < 120; ++i) closes.push_back(1000 + (i * 37) % 200);
  std::vector<BarRecord> bars;
  for (std::uint32_t c : closes) bars.push_back(BarRecord{0, c, c - 3, c, c, 0, 0, 0});
  std::vector<TowerRecord> series(120);
  CalculateTower(series.data(), bars.data(), 0, 100);
  // Records before the new range, marked so that any change would show.
  for (int i = 0; i < 100; ++i) series[i].FallStart = 77 + i;
  const std::vector<TowerRecord> before(series.begin(), series.begin() + 100);
  // Continues at bar 100. The state it needs is rebuilt from the 32 bars before that, 68 to 99,
  // but their stored records must not be rewritten.
  CalculateTower(series.data(), bars.data(), 100, 20);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(std::memcmp(&series[i], &before[i], sizeof(TowerRecord)), 0) << i;
  // The new records equal a fresh run that starts 32 bars earlier.
  std::vector<TowerRecord> fresh(120);
  // Both pointers move by 68 so that this run starts at its own index 0 with nothing before it.
  // Its 52 bars are the 32 lead-in bars plus the 20 new ones.
  CalculateTower(fresh.data() + 68, bars.data() + 68, 0, 52);
  for (int i = 100; i < 120; ++i) EXPECT_EQ(series[i].State, fresh[i].State) << i;
}

}  // namespace
}  // namespace zenterm
