// The implementations of the built-in functions, one BuiltinImpl each, and the helpers they
// share. Families: bar data, time, arithmetic and logic (builtin_basic.cpp); moving windows
// (builtin_window.cpp); recursive, conditional-memory and stop-and-reverse functions
// (builtin_recursive.cpp); whole-series functions (builtin_series.cpp). The table in
// function_table.cpp points at them; a name sharing another's body (C and CLOSE) shares
// its function.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/formula/expression.h"
#include "analysis/formula/token_eval.h"

namespace zenterm {

// On a lambda: always inlined. The series functions hand their per-bar steps to shared
// templates as lambdas, and a step that stays a call costs as much as the step itself.
#if defined(__GNUC__)
#define ZEN_INLINE_LAMBDA __attribute__((always_inline))
#else
#define ZEN_INLINE_LAMBDA
#endif

// True: non-zero and not a NaN.
inline bool IsTrueValue(double v) { return v != 0 && !std::isnan(v); }

// The argument after arg (null at the end).
inline CZkIndexFunctionParam* NextArg(const CZkIndexFunctionParam* arg) { return arg ? arg->Next.get() : nullptr; }
// The argument at position i (0 = first), null when the call has fewer.
CZkIndexFunctionParam* ArgAt(CZkIndexFunctionParam* first, int i);

// The argument at the context's bar; 0 for a missing argument.
[[gnu::always_inline]] inline double EvalArg(CZkIndexFunctionParam* arg, const IndexCalcContext& context) {
  if (!arg) return 0;
  if (arg->TokenCount == 1) {
    if (arg->BoundTo(context)) return BoundTokenValue(arg->Bound()[0], context);
    return EvalToken(*arg, arg->Tokens[0], context);
  }
  return arg->Evaluate(context);
}

// The argument at another bar, through a copy of the context. Functions evaluate their
// arguments at every bar they look at, so a number, a parameter or a variable is read without
// the copy, and the copy is made only for a bar other than the context's.
[[gnu::always_inline]] inline double EvalArgAt(CZkIndexFunctionParam* arg, const IndexCalcContext& context,
                                               std::uint32_t bar) {
  if (!arg) return 0;
  if (bar == context.BarIndex) return EvalArg(arg, context);
  if (arg->TokenCount == 1) {
    if (arg->BoundTo(context)) {
      const BoundToken& b = arg->Bound()[0];
      if (b.Kind == BoundValue || b.Kind == BoundSeries) return BoundPlainValue(b, bar);
    } else {
      const IndexToken& token = arg->Tokens[0];
      switch (token.Kind) {
        case IndexTokenNumber:
          return token.Number;
        case IndexTokenParameter:
          return ParameterValue(context, token.Index);
        case IndexTokenVariable:
          return VariableValue(context, token.Index, bar);
        default:
          break;
      }
    }
  }
  IndexCalcContext at = context;
  at.BarIndex = bar;
  return EvalArg(arg, at);
}

// A count given to a function, truncated toward zero; a NaN gives 0 and values beyond the
// 64-bit range are held at its ends (converting those would be undefined).
inline std::int64_t TruncateCount(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775807.0;   // 2^63, the first double past the range
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}
// TruncateCount of a value known to be zero or more (and so no NaN), with fewer tests.
inline std::int64_t TruncateNonNegativeCount(double value) {
  constexpr double kLimit = 9223372036854775807.0;
  return value >= kLimit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}
// The same, rounded first: value + 0.5 truncated (ZIG's K, BACKSET's and FILTER's N, COLORRGB).
std::int64_t RoundCount(double value);
// Truncated and taken as an unsigned 32-bit number (modulo 2^32), NaN as 0.
std::uint32_t TruncateToU32(double value);

// The bar of the context; its index must be below BarCount.
inline const BarRecord& CurrentBar(const IndexCalcContext& context) { return context.Bars[context.BarIndex]; }
// An integer price in the instrument's units.
inline double ScalePrice(std::uint32_t price, const IndexCalcContext& context) {
  return static_cast<double>(price) / static_cast<double>(context.PriceDivisor);
}

// Bar data, time, arithmetic and logic.
double BuiltinAbs(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinAcos(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinAmount(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinAsin(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinAtan(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinBarPos(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinBarsCount(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinBarStatus(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinBetween(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinCeiling(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinClose(const IndexCalcContext&, CZkIndexFunctionParam*);   // C, CLOSE
double BuiltinColorRgb(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinCos(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinCurrentDate(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinCurrentTime(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinDataCount(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinDataPeriod(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinDate(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinDay(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinExp(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinFloor(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinFracPart(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinHigh(const IndexCalcContext&, CZkIndexFunctionParam*);    // H, HIGH
double BuiltinHour(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinIf(const IndexCalcContext&, CZkIndexFunctionParam*);      // IF, IFELSE
double BuiltinIntPart(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinIsContract(const IndexCalcContext&, CZkIndexFunctionParam*);   // ISCONTRACT, ISSTOCK
double BuiltinIsDown(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinIsEqual(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinIsLastBar(const IndexCalcContext&, CZkIndexFunctionParam*);    // ISLASTBAR, ISLASTPERIOD
double BuiltinIsUp(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinLn(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinLog(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinLow(const IndexCalcContext&, CZkIndexFunctionParam*);     // L, LOW
double BuiltinMax(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinMin(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinMinute(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinMod(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinMonth(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinNot(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinOpen(const IndexCalcContext&, CZkIndexFunctionParam*);    // O, OPEN
double BuiltinPow(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinRange(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinRef(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinRefx(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinReverse(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSettle(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSgn(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSin(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSqrt(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinStkType(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinT0ToTime(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinTan(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinTime(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinTime0(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinTimeToT0(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinVol(const IndexCalcContext&, CZkIndexFunctionParam*);     // V, VOL
double BuiltinWeekday(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinYear(const IndexCalcContext&, CZkIndexFunctionParam*);

// Moving windows (builtin_window.cpp).
double BuiltinAvedev(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinCount(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinCross(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinDevsq(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinHhv(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinLlv(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinLongCross(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinMa(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinStd(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinStdp(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSum(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinVar(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinVarp(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinWma(const IndexCalcContext&, CZkIndexFunctionParam*);     // WMA, EMA2

// Recursive, conditional-memory and stop-and-reverse (builtin_recursive.cpp).
double BuiltinBarsLast(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinBarsSince(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinDma(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinEma(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSar(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSarZentrik(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinSma(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinValueWhen(const IndexCalcContext&, CZkIndexFunctionParam*);

// Whole series (builtin_series.cpp).
double BuiltinBackset(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinFilter(const IndexCalcContext&, CZkIndexFunctionParam*);
double BuiltinZig(const IndexCalcContext&, CZkIndexFunctionParam*);

}  // namespace zenterm
