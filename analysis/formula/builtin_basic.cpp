// Built-in functions whose value needs only the current bar, the instrument, the clock or
// their arguments at one bar; none keeps state between bars.
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/core/date_util.h"
#include "analysis/formula/builtin_impls.h"
#include "platform/clock.h"

namespace zenterm {

// --- shared helpers ---

CZkIndexFunctionParam* ArgAt(CZkIndexFunctionParam* first, int i) {
  CZkIndexFunctionParam* a = first;
  // Walks the linked arguments i steps and gives null when the list is shorter; i of 0 gives first
  // itself.
  for (; a && i > 0; --i) a = a->Next.get();
  return a;
}

// The added half makes the cut round to the nearest whole number for positive values: 2.6 is
// passed on as 3.1 and gives 3.
std::int64_t RoundCount(double value) { return TruncateCount(value + 0.5); }

std::uint32_t TruncateToU32(double value) { return static_cast<std::uint32_t>(TruncateCount(value)); }

namespace {

double Arg0(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return EvalArg(a, c); }

double Flag(bool b) { return b ? 1 : 0; }

// (year - 1900) * 10000 + month * 100 + day, in unsigned 32-bit arithmetic.
double DateNumber(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
  // 15 March 2024 gives 124 * 10000 + 300 + 15 = 1240315. A year before 1900 wraps round to a
  // large positive number.
  return static_cast<double>((year - 1900u) * 10000u + month * 100u + day);
}

}  // namespace

// --- price and volume ---

double BuiltinClose(const IndexCalcContext& c, CZkIndexFunctionParam*) { return ScalePrice(CurrentBar(c).close, c); }
double BuiltinOpen(const IndexCalcContext& c, CZkIndexFunctionParam*) { return ScalePrice(CurrentBar(c).open, c); }
double BuiltinHigh(const IndexCalcContext& c, CZkIndexFunctionParam*) { return ScalePrice(CurrentBar(c).high, c); }
double BuiltinLow(const IndexCalcContext& c, CZkIndexFunctionParam*) { return ScalePrice(CurrentBar(c).low, c); }
double BuiltinSettle(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  return ScalePrice(CurrentBar(c).settlement, c);
}
// Volume and amount are returned as stored, without the ScalePrice step the prices go through.
double BuiltinVol(const IndexCalcContext& c, CZkIndexFunctionParam*) { return CurrentBar(c).volume; }
double BuiltinAmount(const IndexCalcContext& c, CZkIndexFunctionParam*) { return CurrentBar(c).amount; }

// --- bar position and state ---

double BuiltinIsUp(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  // The comparison is strict, so a bar that closes at its open is neither up nor down; only
  // BuiltinIsEqual reports it.
  return Flag(CurrentBar(c).close > CurrentBar(c).open);
}
double BuiltinIsEqual(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  return Flag(CurrentBar(c).close == CurrentBar(c).open);
}
double BuiltinIsDown(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  return Flag(CurrentBar(c).close < CurrentBar(c).open);
}
double BuiltinIsLastBar(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  // Adding 1 to the index, instead of taking 1 from BarCount, keeps an empty series from wrapping
  // below zero.
  return Flag(c.BarIndex + 1 == c.BarCount);
}
// Positions count from 1, while BarIndex counts from 0.
double BuiltinBarPos(const IndexCalcContext& c, CZkIndexFunctionParam*) { return c.BarIndex + 1.0; }
double BuiltinBarStatus(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  // The first bar is tested before the last, so a series of a single bar gives 1 and not 2.
  if (c.BarIndex == 0) return 1;
  return c.BarIndex + 1 == c.BarCount ? 2 : 0;
}
double BuiltinDataCount(const IndexCalcContext& c, CZkIndexFunctionParam*) { return c.BarCount; }
double BuiltinBarsCount(const IndexCalcContext& c, CZkIndexFunctionParam*) { return c.BarCount; }

// --- instrument and period ---

double BuiltinIsContract(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  // The argument is read as a literal and never evaluated: anything but one single text token
  // gives 0.
  if (!a || a->TokenCount != 1 || a->Tokens[0].Kind != IndexTokenText) return 0;
  const char* text = a->Tokens[0].Text;
  // The length is bounded by the token's buffer, leaving out its last byte, so text without a
  // terminator is not read past the end.
  const std::size_t n = strnlen(text, sizeof a->Tokens[0].Text - 1);
  if (std::memcmp(text, c.Code, n) != 0) return 0;
  const char next = n < sizeof c.Code ? c.Code[n] : 0;
  // The text must be followed by the end of the code or by a digit. With code "IF2403", "IF"
  // matches because '2' follows, while "I" fails because 'F' follows. The comparison is
  // case-sensitive.
  return Flag(next == 0 || (next >= '0' && next <= '9'));
}

double BuiltinStkType(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  // Without a name entry the answer is the same 5 that markets not listed below give.
  if (!c.NameEntry) return 5;
  switch (c.NameEntry->market) {
    case 0:
    case 1:
      // Only markets 0 and 1 look at the group; for the others the market alone decides.
      return c.NameEntry->group == 0 ? 0 : 1;
    case 3:
      return 7;
    case 4:
      return 6;
    default:
      return 5;
  }
}

double BuiltinDataPeriod(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  const std::int32_t m = c.Multiplier;
  // The multiplier matters for types 5, 6 and 7 only; the other types map straight to one code.
  switch (c.DataType) {
    case 1:
      return 0;
    case 3:
      return 12;
    case 5:
      // A multiplier outside the list falls to the last value: 15 gives 15, but 10 and 60 both
      // give 17.
      return m == 1 ? 13 : m == 5 ? 14 : m == 15 ? 15 : m == 30 ? 16 : 17;
    case 6:
      // Here 60 has a code of its own, and an unlisted multiplier such as 10 gives 11.
      return m == 1 ? 1 : m == 5 ? 2 : m == 15 ? 3 : m == 30 ? 4 : m == 60 ? 5 : 11;
    case 7:
      // A multiplier other than 1 shares code 10 with type 10, so the two cannot be told apart by
      // the result.
      return m == 1 ? 6 : 10;
    case 8:
      return 7;
    case 9:
      return 8;
    case 10:
      return 10;
    case 11:
      return 9;
    default:
      return 50;
  }
}

// --- date and time of the bar ---

double BuiltinDate(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  const PackedTime t = CurrentBar(c).time;
  return DateNumber(PackedYear(t), PackedMonth(t), PackedDay(t));
}
double BuiltinTime(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  const PackedTime t = CurrentBar(c).time;
  // The bar's time as HHMMSS with the seconds left at 00: 14:35 gives 143500.
  return PackedHour(t) * 10000.0 + PackedMinute(t) * 100.0;
}
double BuiltinTime0(const IndexCalcContext& c, CZkIndexFunctionParam*) {
  const PackedTime t = CurrentBar(c).time;
  // The same hour and minute as seconds since midnight: 14:35 gives 50400 + 2100 = 52500.
  return PackedHour(t) * 3600.0 + PackedMinute(t) * 60.0;
}
// The full year, without the 1900 that BuiltinDate subtracts.
double BuiltinYear(const IndexCalcContext& c, CZkIndexFunctionParam*) { return PackedYear(CurrentBar(c).time); }
double BuiltinMonth(const IndexCalcContext& c, CZkIndexFunctionParam*) { return PackedMonth(CurrentBar(c).time); }
double BuiltinDay(const IndexCalcContext& c, CZkIndexFunctionParam*) { return PackedDay(CurrentBar(c).time); }
double BuiltinHour(const IndexCalcContext& c, CZkIndexFunctionParam*) { return PackedHour(CurrentBar(c).time); }
double BuiltinMinute(const IndexCalcContext& c, CZkIndexFunctionParam*) { return PackedMinute(CurrentBar(c).time); }
double BuiltinWeekday(const IndexCalcContext& c, CZkIndexFunctionParam*) { return WeekdayOfDate(CurrentBar(c).time); }

// --- clock and conversions ---

double BuiltinCurrentDate(const IndexCalcContext&, CZkIndexFunctionParam*) {
  // Reads the machine's local clock and not the bar, so the value is unrelated to the bar index
  // and can change between two calculations over the same bars.
  const plat::DateTime now = plat::LocalNow();
  return DateNumber(static_cast<std::uint32_t>(now.year), static_cast<std::uint32_t>(now.month),
                    static_cast<std::uint32_t>(now.day));
}

double BuiltinCurrentTime(const IndexCalcContext&, CZkIndexFunctionParam*) {
  const plat::DateTime now = plat::LocalNow();
  // Unlike BuiltinTime this includes the seconds: 09:05:07 gives 90507.
  return now.hour * 10000.0 + now.minute * 100.0 + now.second;
}

double BuiltinT0ToTime(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const std::uint32_t s = TruncateToU32(Arg0(c, a));
  // Seconds since midnight to HHMMSS: 52507 gives 14 * 10000 + 35 * 100 + 7 = 143507. Nothing
  // wraps at a day's end, so 90000 gives 250000.
  return static_cast<double>(s / 3600 * 10000 + s % 3600 / 60 * 100 + s % 60);
}

double BuiltinTimeToT0(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const std::uint32_t t = TruncateToU32(Arg0(c, a));
  // The inverse of BuiltinT0ToTime: 143507 gives 50400 + 2100 + 7 = 52507. The fields are not
  // range-checked, so 7500, read as 75 minutes, gives 4500.
  return static_cast<double>(t / 10000 * 3600 + t % 10000 / 100 * 60 + t % 100);
}

// --- arithmetic and mathematics ---

double BuiltinAbs(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::fabs(Arg0(c, a)); }
// The trigonometric functions work in radians, as the standard library does.
double BuiltinSin(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::sin(Arg0(c, a)); }
double BuiltinCos(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::cos(Arg0(c, a)); }
double BuiltinTan(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::tan(Arg0(c, a)); }
// Arguments outside -1 to 1 give a NaN, which is passed on to the caller; BuiltinSqrt, by
// contrast, turns its invalid input into 0.
double BuiltinAsin(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::asin(Arg0(c, a)); }
double BuiltinAcos(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::acos(Arg0(c, a)); }
double BuiltinAtan(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::atan(Arg0(c, a)); }
double BuiltinExp(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::exp(Arg0(c, a)); }
double BuiltinCeiling(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::ceil(Arg0(c, a)); }
double BuiltinFloor(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::floor(Arg0(c, a)); }
// Natural logarithm; BuiltinLog is the one to base 10. Zero gives minus infinity and a negative
// argument a NaN, both passed on.
double BuiltinLn(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::log(Arg0(c, a)); }
double BuiltinLog(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return std::log10(Arg0(c, a)); }

double BuiltinSqrt(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double x = Arg0(c, a);
  // Zero, negative values and NaN all fail the test and give 0, so no NaN comes from here.
  return x > 0 ? std::sqrt(x) : 0;
}

double BuiltinIntPart(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double x = Arg0(c, a);
  // Rounds toward zero: 2.7 gives 2 and -2.7 gives -2, where BuiltinFloor would give -3.
  return x >= 0 ? std::floor(x) : std::ceil(x);
}

double BuiltinFracPart(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double x = Arg0(c, a);
  // The fraction keeps the sign of x: -2.7 gives about -0.7, so that the whole part and the
  // fraction add up to x again.
  return x >= 0 ? x - std::floor(x) : x - std::ceil(x);
}

// Subtracting from 0 instead of negating keeps the result for 0 a positive zero.
double BuiltinReverse(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return 0 - Arg0(c, a); }

double BuiltinSgn(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double x = Arg0(c, a);
  // NaN must be caught here, since it would fail the x > 0 test below and come out as -1.
  if (x == 0 || std::isnan(x)) return 0;
  return x > 0 ? 1 : -1;
}

double BuiltinMod(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  // The divisor is evaluated first; when it is 0 the dividend is not evaluated at all for this
  // bar.
  const double b = EvalArg(NextArg(a), c);
  if (b == 0) return 0;
  // The result takes the sign of the dividend: -7 and 3 give -1, not 2.
  return std::fmod(EvalArg(a, c), b);
}

double BuiltinPow(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double x = EvalArg(a, c);
  const double y = EvalArg(NextArg(a), c);
  // Zero to a negative power would be infinite, so it gives 0. A negative base with a fractional
  // exponent still yields the NaN of std::pow.
  if (x == 0 && y < 0) return 0;
  return std::pow(x, y);
}

double BuiltinMax(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  if (!a) return 0;
  double result = EvalArg(a, c);
  // Takes any number of arguments, not just two; a single one is returned as it is.
  for (CZkIndexFunctionParam* p = NextArg(a); p; p = NextArg(p)) {
    const double x = EvalArg(p, c);
    // A NaN held as the running result is in turn replaced by the next argument: 5, NaN, 3 runs 5,
    // NaN, 3 and ends at 3.
    if (!(result >= x)) result = x;   // a NaN replaces the running result
  }
  return result;
}

double BuiltinMin(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  if (!a) return 0;
  double result = EvalArg(a, c);
  for (CZkIndexFunctionParam* p = NextArg(a); p; p = NextArg(p)) {
    const double x = EvalArg(p, c);
    // Here a NaN compares false and is skipped, unlike in BuiltinMax; a NaN as the first argument
    // stays to the end, since nothing compares below it.
    if (result > x) result = x;
  }
  return result;
}

// --- logic ---

double BuiltinNot(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return Flag(!IsTrueValue(Arg0(c, a))); }

double BuiltinIf(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* yes = NextArg(a);
  // Only the branch chosen is evaluated, so functions nested in the other one are not called for
  // this bar.
  return IsTrueValue(EvalArg(a, c)) ? EvalArg(yes, c) : EvalArg(NextArg(yes), c);
}

double BuiltinRange(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double x = EvalArg(a, c);
  const double lo = EvalArg(ArgAt(a, 1), c);
  const double hi = EvalArg(ArgAt(a, 2), c);
  // Both ends belong to the range. The bounds are not swapped: 5 against 10 and 1 gives 0. A NaN
  // anywhere gives 0.
  return Flag(lo <= x && x <= hi);
}

double BuiltinBetween(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double x = EvalArg(a, c);
  const double b = EvalArg(ArgAt(a, 1), c);
  const double d = EvalArg(ArgAt(a, 2), c);
  // The bounds may come in either order, so 5 against 10 and 1 gives 1, where BuiltinRange gives
  // 0.
  return Flag((b <= x && x <= d) || (d <= x && x <= b));
}

// --- references ---

double BuiltinRef(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  // The count is evaluated at the current bar, and the first argument later at the bar it points
  // to.
  const double n = EvalArg(NextArg(a), c);
  if (!(n >= 0)) return 0;   // negative or not a number
  const std::int64_t k = TruncateCount(n);
  // Counts reaching before the series stop at bar 0: from bar 10, a count of 3 reads bar 7 and a
  // count of 10 or more reads bar 0. The comparison is made in 64 bits, so a huge count is caught
  // before it is narrowed.
  const std::uint32_t bar = k < static_cast<std::int64_t>(c.BarIndex) ? c.BarIndex - static_cast<std::uint32_t>(k) : 0;
  return EvalArgAt(a, c, bar);
}

double BuiltinRefx(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const double n = EvalArg(NextArg(a), c);
  // An empty series has no last bar to stop at; last would be -1 and become a huge index in the
  // final cast.
  if (!(n >= 0) || c.BarCount == 0) return 0;   // a NaN count reads nothing, as for REF
  const std::int64_t k = TruncateCount(n);
  const std::int64_t last = static_cast<std::int64_t>(c.BarCount) - 1;
  // Looks forward and stops at the last bar: with 100 bars, from bar 95 a count of 3 reads bar 98
  // and a count of 4 or more reads bar 99. Comparing k with the distance left, and not adding
  // first, keeps a huge count from overflowing the sum.
  const std::int64_t bar = k >= last - static_cast<std::int64_t>(c.BarIndex) ? last : c.BarIndex + k;
  return EvalArgAt(a, c, static_cast<std::uint32_t>(bar));
}

// --- colour ---

double BuiltinColorRgb(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  // Each part is rounded and then cut to its low 8 bits, not limited to 255, so 256 gives 0.
  const std::uint32_t r = static_cast<std::uint32_t>(RoundCount(EvalArg(a, c))) & 0xFF;
  const std::uint32_t g = static_cast<std::uint32_t>(RoundCount(EvalArg(ArgAt(a, 1), c))) & 0xFF;
  const std::uint32_t b = static_cast<std::uint32_t>(RoundCount(EvalArg(ArgAt(a, 2), c))) & 0xFF;
  // Red takes the lowest byte, the 0x00BBGGRR layout of the settings' colour table: 255, 128, 0
  // gives 128 * 256 + 255 = 33023.
  return static_cast<double>(b * 65536 + g * 256 + r);
}

}  // namespace zenterm
