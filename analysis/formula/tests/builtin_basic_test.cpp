/*
 * Checks the simple built-in formula functions (prices, bar state, dates, arithmetic, logic,
 * references and colours) against tables of expected values over five fixed bars. The tests wrap a
 * function name and its arguments into a program of one call, which is turned into an expression
 * and evaluated at a single bar. All evaluations of a test share the fixture's bars and context,
 * and tests change these in place to set up a case, such as a shorter pass or another divisor. The
 * test framework makes a new fixture for each test, so such changes do not reach the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/tests/formula_builders.h"

namespace zenterm {
namespace {

using testing::Call;
using testing::ContextOver;
using testing::EvalAt;
using testing::Expr;
using testing::Num;
using testing::Piece;
using testing::Text;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Closes 10.00, 12.00, 11.00, 9.00, 13.00 (divisor 100); opens 8.00, then equal to the close.
class BasicFunctions : public ::testing::Test {
 protected:
  // The first list holds the closes and the second the opens. Bars 0 and 3 rise, bar 2 falls from
  // 11.50 to 11.00, and bars 1 and 4 are level. The bars must be declared before the context,
  // which is built over them and sees later changes to their fields.
  std::vector<BarRecord> bars = testing::Bars({1000, 1200, 1100, 900, 1300}, {800, 1200, 1150, 880, 1300});
  IndexCalcContext ctx = ContextOver(bars);

  // Every call builds a new expression, so nothing kept by an earlier evaluation can influence the
  // next.
  double Value(std::vector<Piece> program, std::uint32_t bar) {
    auto e = Expr(std::move(program));
    return EvalAt(*e, ctx, bar);
  }
  // Each inner vector is one argument and is itself a program. Pieces are pushed and moved in,
  // because a brace list would have to copy them. The default bar 0 is enough for functions of
  // constants.
  double Fn(const char* name, std::vector<std::vector<Piece>> args, std::uint32_t bar = 0) {
    std::vector<Piece> p;
    p.push_back(Call(name, std::move(args)));
    return Value(std::move(p), bar);
  }
  double Fn1(const char* name, double x) {
    std::vector<std::vector<Piece>> args(1);
    args[0].push_back(Num(x));
    return Fn(name, std::move(args));
  }
  double Fn2(const char* name, double a, double b) {
    std::vector<std::vector<Piece>> args(2);
    args[0].push_back(Num(a));
    args[1].push_back(Num(b));
    return Fn(name, std::move(args));
  }
  double Fn3(const char* name, double a, double b, double c) {
    std::vector<std::vector<Piece>> args(3);
    args[0].push_back(Num(a));
    args[1].push_back(Num(b));
    args[2].push_back(Num(c));
    return Fn(name, std::move(args));
  }
  // F(X, N) with X a parameterless data function.
  double Shifted(const char* name, const char* data, double n, std::uint32_t bar) {
    // X is a call and not a number, so its value differs from bar to bar and the result tells
    // which bar was read.
    std::vector<std::vector<Piece>> args(2);
    args[0].push_back(Call(data));
    args[1].push_back(Num(n));
    return Fn(name, std::move(args), bar);
  }
};

TEST_F(BasicFunctions, PricesAreDividedByTheDivisorAndVolumesTakenAsStored) {
  // With divisor 10 the new close reads 35120 / 10 = 3512 and the open 800 / 10 = 80. The high and
  // low were set when the bars were built, so they stay at 1005 and 795 and read 100.5 and 79.5.
  bars[0].close = 35120;
  ctx.PriceDivisor = 10;
  struct Case {
    const char* name;
    double value;
  };
  const Case cases[] = {{"C", 3512},       {"CLOSE", 3512},     {"O", 80},          {"OPEN", 80},
                        {"H", 100.5},      {"HIGH", 100.5},      {"L", 79.5},        {"LOW", 79.5},
                        {"SETTLE", 100.1}, {"V", 100},          {"VOL", 100},       {"AMOUNT", 1000}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Fn(c.name, {}), c.value) << c.name;
}

TEST_F(BasicFunctions, BarStateAndPosition) {
  struct Case {
    const char* name;
    std::uint32_t bar;
    double value;
  };
  // BARPOS counts from 1. BARSTATUS gives 1 on the first bar, 2 on the last and 0 between.
  // DATACOUNT and BARSCOUNT give the length of the whole pass, 5, even when asked at bar 2.
  const Case cases[] = {
      {"ISUP", 0, 1},      {"ISUP", 1, 0},      {"ISEQUAL", 1, 1},   {"ISEQUAL", 2, 0},   {"ISDOWN", 2, 1},
      {"ISDOWN", 0, 0},    {"ISLASTBAR", 3, 0}, {"ISLASTBAR", 4, 1}, {"ISLASTPERIOD", 4, 1},
      {"BARPOS", 0, 1},    {"BARPOS", 4, 5},    {"BARSTATUS", 0, 1}, {"BARSTATUS", 2, 0}, {"BARSTATUS", 4, 2},
      {"DATACOUNT", 2, 5}, {"BARSCOUNT", 2, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Fn(c.name, {}, c.bar), c.value) << c.name << " at " << c.bar;
  // The pass ends where BarCount says, whatever the chart shows.
  ctx.BarCount = 3;
  // Bar 2 is now the last one, although the array still holds five.
  EXPECT_EQ(Fn("ISLASTBAR", {}, 2), 1);
  EXPECT_EQ(Fn("BARSTATUS", {}, 2), 2);
  // A single bar is first before it is last.
  ctx.BarCount = 1;
  EXPECT_EQ(Fn("BARSTATUS", {}, 0), 1);
}

TEST_F(BasicFunctions, IsContractComparesTheCodePrefix) {
  struct Case {
    const char* code;
    const char* text;
    double value;
  };
  // The text must match the start of the code, with case, and be followed there by a digit or the
  // end. So "A" fits A0601 but not AL0601, and "CU10091" does not fit CU10091X because a letter
  // follows.
  const Case cases[] = {{"CU1009", "CU", 1}, {"CU", "CU", 1},     {"CUX1", "CU", 0},     {"cu1009", "CU", 0},
                        {"A0601", "A", 1},   {"AL0601", "A", 0},  {"CU1009", "CU1009", 1}, {"CU10091X", "CU10091", 0}};
  for (const Case& c : cases) {
    // The copy below brings no terminator, so the zero fill ends the code. Without it, "CU" after
    // "CU1009" would still read as the longer code.
    std::memset(ctx.Code, 0, sizeof ctx.Code);
    std::memcpy(ctx.Code, c.code, std::strlen(c.code));
    std::vector<std::vector<Piece>> args(1);
    args[0].push_back(Text(c.text));
    EXPECT_EQ(Fn("ISCONTRACT", std::move(args)), c.value) << c.code << " " << c.text;
  }
  // Anything but one quoted text gives 0.
  std::memcpy(ctx.Code, "CU1009\0", 8);
  EXPECT_EQ(Fn1("ISSTOCK", 1), 0);
  std::vector<std::vector<Piece>> args(1);
  // This argument is the expression "CU" + 1 in three pieces. It gives 0 although its text alone
  // would match the code.
  args[0].push_back(Text("CU"));
  args[0].push_back(Num(1));
  args[0].push_back(testing::Op(IndexOpAdd));
  EXPECT_EQ(Fn("ISCONTRACT", std::move(args)), 0);
}

TEST_F(BasicFunctions, StkTypeFromMarketAndGroup) {
  struct Case {
    std::uint8_t market, group;
    double value;
  };
  // In markets 0 and 1 the group decides between 0 and 1. Market 9 gives the same 5 as market 2.
  const Case cases[] = {{0, 0, 0}, {0, 2, 1}, {1, 0, 0}, {1, 1, 1}, {3, 0, 7}, {4, 0, 6}, {2, 0, 5}, {9, 0, 5}};
  for (const Case& c : cases) {
    NameTableEntry e{};
    e.market = c.market;
    e.group = c.group;
    // The context only points to the entry, which lives for one turn of the loop, so it must be
    // set again for each case.
    ctx.NameEntry = &e;
    EXPECT_EQ(Fn("STKTYPE", {}), c.value) << int(c.market) << "/" << int(c.group);
  }
}

TEST_F(BasicFunctions, DataPeriodFromSeriesKindAndMultiplier) {
  struct Case {
    std::uint8_t type;
    std::int32_t multiplier;
    double value;
  };
  // The multiplier counts only for some types. Type 5 gives 13 to 16 for 1, 5, 15 and 30, and 17
  // for 2. Type 6 gives 1 to 5 up to 60, and 11 for 120. Types 2 and 12 give 50.
  const Case cases[] = {{1, 7, 0},   {3, 1, 12},  {5, 1, 13},  {5, 5, 14},  {5, 15, 15}, {5, 30, 16}, {5, 2, 17},
                        {6, 1, 1},   {6, 5, 2},   {6, 15, 3},  {6, 30, 4},  {6, 60, 5},  {6, 120, 11}, {7, 1, 6},
                        {7, 3, 10},  {8, 1, 7},   {9, 1, 8},   {10, 1, 10}, {11, 1, 9},  {2, 1, 50},  {12, 1, 50}};
  for (const Case& c : cases) {
    ctx.DataType = c.type;
    ctx.Multiplier = c.multiplier;
    EXPECT_EQ(Fn("DATAPERIOD", {}), c.value) << int(c.type) << " x " << c.multiplier;
  }
}

TEST_F(BasicFunctions, DateAndTimeOfTheBar) {
  bars[1].time = MakePackedTime(2012, 3, 5, 9, 35);   // a Monday
  struct Case {
    const char* name;
    std::uint32_t bar;
    double value;
  };
  // DATE is (year - 1900) * 10000 + month * 100 + day, so 5 March 2012 gives 112 * 10000 + 305.
  // TIME writes 9:35 as 93500, while TIME0 counts seconds since midnight: 9 * 3600 + 35 * 60 =
  // 34500. WEEKDAY starts with 0 for Sunday, the day of bar 0.
  const Case cases[] = {{"DATE", 0, 1060101}, {"DATE", 1, 1120305}, {"TIME", 1, 93500}, {"TIME0", 1, 34500},
                        {"YEAR", 1, 2012},    {"MONTH", 1, 3},      {"DAY", 1, 5},      {"HOUR", 1, 9},
                        {"MINUTE", 1, 35},    {"WEEKDAY", 1, 1},    {"WEEKDAY", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Fn(c.name, {}, c.bar), c.value) << c.name;
  // Years before 1900 wrap in unsigned arithmetic.
  bars[2].time = MakePackedTime(1899, 12, 31);
  // 1899 - 1900 gives -1, and -10000 as an unsigned 32-bit number is 4294957296, so the result is
  // 4294958527 and not a negative number.
  EXPECT_EQ(Fn("DATE", {}, 2), static_cast<double>(static_cast<std::uint32_t>(-10000) + 1231));
}

TEST_F(BasicFunctions, ClockConversions) {
  struct Case {
    const char* name;
    double x, value;
  };
  // Fractions are dropped before converting. 3661 seconds are 1:01:01, hence 10101. Hours do not
  // wrap at a day, so 90000 seconds give 250000. NaN gives 0.
  const Case cases[] = {{"T0TOTIME", 3661, 10101},   {"T0TOTIME", 3661.9, 10101}, {"T0TOTIME", 90000, 250000},
                        {"T0TOTIME", 0, 0},          {"T0TOTIME", kNaN, 0},       {"TIMETOT0", 235959, 86399},
                        {"TIMETOT0", 10101, 3661},   {"TIMETOT0", 93000.7, 34200}};
  for (const Case& c : cases) EXPECT_EQ(Fn1(c.name, c.x), c.value) << c.name << "(" << c.x << ")";
  // The clock differs from run to run, so only the range can be checked. In the form DATE uses,
  // 1000000 lies just below the first day of 2000.
  const double now = Fn("CURRENTTIME", {});
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 240000);
  EXPECT_GT(Fn("CURRENTDATE", {}), 1000000);
}

TEST_F(BasicFunctions, Arithmetic) {
  struct Case {
    const char* name;
    double x, value;
  };
  // INTPART cuts toward zero where FLOOR goes down: -2.8 gives -2, but FLOOR takes -2.1 to -3.
  // SQRT gives 0 for negative numbers and NaN. NOT treats NaN like 0 and gives 1.
  const Case one[] = {{"ABS", -2.5, 2.5},     {"CEILING", 2.1, 3},     {"FLOOR", -2.1, -3},   {"SQRT", 16, 4},
                      {"SQRT", -4, 0},        {"SQRT", 0, 0},          {"SQRT", kNaN, 0},     {"INTPART", -2.8, -2},
                      {"INTPART", 2.8, 2},    {"REVERSE", 3, -3},      {"SGN", -0.1, -1},     {"SGN", 7, 1},
                      {"SGN", 0, 0},          {"SGN", kNaN, 0},        {"EXP", 0, 1},         {"LN", 1, 0},
                      {"LOG", 1000, 3},       {"NOT", 0, 1},           {"NOT", kNaN, 1},      {"NOT", -1, 0}};
  for (const Case& c : one) EXPECT_DOUBLE_EQ(Fn1(c.name, c.x), c.value) << c.name << "(" << c.x << ")";
  // The fraction keeps the sign of its argument. A tolerance is needed because 2.8 - 2 is not
  // exactly the double nearest to 0.8.
  EXPECT_NEAR(Fn1("FRACPART", 2.8), 0.8, 1e-12);
  EXPECT_NEAR(Fn1("FRACPART", -2.8), -0.8, 1e-12);
  EXPECT_NEAR(Fn1("SIN", M_PI / 2), 1, 1e-12);
  EXPECT_NEAR(Fn1("ATAN", 1), M_PI / 4, 1e-12);
  EXPECT_TRUE(std::isnan(Fn1("ACOS", 2)));   // the math library's answer, unguarded

  struct Case2 {
    const char* name;
    double a, b, value;
  };
  // MOD takes the sign of its first argument: -13 and 10 give -3, 13 and -10 give 3. A zero
  // divisor gives 0, and so does 0 to the power -1, where the math library would give infinity.
  const Case2 two[] = {{"MOD", 13, 10, 3},  {"MOD", -13, 10, -3}, {"MOD", 13, -10, 3}, {"MOD", 5, 0, 0},
                       {"MOD", 7.5, 2, 1.5}, {"POW", 2, 10, 1024}, {"POW", 0, -1, 0},   {"POW", 0, 0, 1},
                       {"POW", 4, 0.5, 2},   {"MAX", 1, 2, 2},     {"MAX", 2, 1, 2},    {"MIN", 1, 2, 1},
                       {"MIN", 2, 1, 1}};
  for (const Case2& c : two) EXPECT_DOUBLE_EQ(Fn2(c.name, c.a, c.b), c.value) << c.name << "(" << c.a << "," << c.b << ")";
}

TEST_F(BasicFunctions, MaxAndMinWithNotANumber) {
  // MAX keeps the running result only while it is >= the next value, so a NaN takes over.
  EXPECT_TRUE(std::isnan(Fn2("MAX", 1, kNaN)));
  // The same comparison drops a leading NaN: NaN >= 1 is false, so 1 replaces it.
  EXPECT_DOUBLE_EQ(Fn2("MAX", kNaN, 1), 1);
  // MIN replaces only a greater running result, so a NaN argument never takes over...
  EXPECT_DOUBLE_EQ(Fn2("MIN", 1, kNaN), 1);
  // ...and a NaN first argument stays.
  EXPECT_TRUE(std::isnan(Fn2("MIN", kNaN, 1)));
  std::vector<std::vector<Piece>> args;
  // MAX takes more than two arguments. The largest value stands twice and away from both ends, so
  // comparing just the first or last pair would not find it.
  for (double v : {3.0, 9.0, -4.0, 9.0, 1.0}) {
    args.emplace_back();
    args.back().push_back(Num(v));
  }
  EXPECT_EQ(Fn("MAX", std::move(args)), 9);
}

TEST_F(BasicFunctions, LogicFunctions) {
  EXPECT_EQ(Fn3("IF", 1, 5, 6), 5);
  // Any number but 0 picks the second argument, even a negative one as in the IFELSE case. 0 and
  // NaN pick the third.
  EXPECT_EQ(Fn3("IF", 0, 5, 6), 6);
  EXPECT_EQ(Fn3("IF", kNaN, 5, 6), 6);
  EXPECT_EQ(Fn3("IFELSE", -2, 5, 6), 5);
  struct Case {
    const char* name;
    double a, b, c, value;
  };
  // Both functions include their bounds. With the bounds given as 10 and 1, RANGE gives 0 for 5,
  // while BETWEEN accepts either order. NaN fails every comparison and so gives 0.
  const Case cases[] = {{"RANGE", 5, 1, 10, 1},   {"RANGE", 1, 1, 10, 1},   {"RANGE", 10, 1, 10, 1},
                        {"RANGE", 0, 1, 10, 0},   {"RANGE", 5, 10, 1, 0},   {"BETWEEN", 5, 1, 10, 1},
                        {"BETWEEN", 5, 10, 1, 1}, {"BETWEEN", 10, 10, 1, 1}, {"BETWEEN", 11, 10, 1, 0},
                        {"RANGE", kNaN, 1, 10, 0}};
  for (const Case& c : cases) EXPECT_EQ(Fn3(c.name, c.a, c.b, c.c), c.value) << c.name << "(" << c.a << ")";
}

int branchCalls = 0;
// The count is kept in a global because a plain function pointer has no state of its own. The test
// sets it to 0 before use.
double CountedOne(const IndexCalcContext&, CZkIndexFunctionParam*) {
  ++branchCalls;
  return 1;
}

TEST_F(BasicFunctions, IfEvaluatesOnlyTheChosenBranch) {
  branchCalls = 0;
  std::vector<std::vector<Piece>> args(3);
  args[0].push_back(Num(1));
  args[1].push_back(Num(5));
  args[2].push_back(testing::CallImpl(&CountedOne));
  EXPECT_EQ(Fn("IF", std::move(args)), 5);
  // The result 5 alone would not show whether the third argument was evaluated as well; the count
  // does.
  EXPECT_EQ(branchCalls, 0);
}

TEST_F(BasicFunctions, ReferencesStayInsideTheSeries) {
  struct Case {
    const char* name;
    double n;
    std::uint32_t bar;
    double value;
  };
  // Shifts past the series stop at its end: REF by 5 from bar 3 reads bar 0, and 1e300 does not
  // overflow but goes to the same place. Fractions are cut, so 2.9 from bar 4 reads bar 2, which
  // is 11. A negative or NaN shift gives 0 instead of a price.
  const Case cases[] = {
      {"REF", 1, 0, 10},     // the first bar reads itself
      {"REF", 1, 2, 12},     {"REF", 5, 3, 10},    {"REF", 3, 3, 10},   {"REF", 0, 3, 9},
      {"REF", 2.9, 4, 11},   {"REF", -1, 4, 0},    {"REF", kNaN, 4, 0}, {"REF", 1e300, 4, 10},
      {"REFX", 5, 4, 13},    // the last bar reads itself
      {"REFX", 1, 0, 12},    {"REFX", 1, 3, 13},   {"REFX", 3, 2, 13},  {"REFX", 0, 2, 11},
      {"REFX", -1, 0, 0},    {"REFX", kNaN, 0, 0}, {"REFX", 1e300, 0, 13},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Shifted(c.name, "C", c.n, c.bar), c.value) << c.name << "(C," << c.n << ") at " << c.bar;
  }
  // REFX reads up to the end of the pass, not of the array.
  ctx.BarCount = 3;
  // With three bars in the pass, a shift of 5 stops at bar 2 and reads 11; the end of the array
  // would give 13.
  EXPECT_DOUBLE_EQ(Shifted("REFX", "C", 5, 0), 11);
}

TEST_F(BasicFunctions, ColorRgbPacksRoundedLowBytes) {
  struct Case {
    double r, g, b, value;
  };
  // Red is the low byte, green the next and blue the third. The values fit adding 0.5, cutting
  // toward zero and keeping the low byte: 254.5 becomes 255, 256 leaves 0, -2 becomes -1 and so
  // 255, and -1 becomes 0. NaN gives 0, while 1e300 gives a full byte.
  const Case cases[] = {{255, 0, 0, 255},           {0, 255, 0, 0xFF00}, {0, 0, 255, 0xFF0000},
                        {256, 0, 0, 0},             {254.5, 0, 0, 255},  {254.4, 0, 0, 254},
                        {-2, 0, 0, 255},  {-1, 0, 0, 0},            {1, 2, 3, 0x030201}, {kNaN, 0, 1e300, 0xFF0000}};
  for (const Case& c : cases) EXPECT_EQ(Fn3("COLORRGB", c.r, c.g, c.b), c.value) << c.r << "," << c.g << "," << c.b;
}

}  // namespace
}  // namespace zenterm
