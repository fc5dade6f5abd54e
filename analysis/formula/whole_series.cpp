/*
 * Decides whether the full pass of a statement, or of two to four neighbouring ones, can run over
 * whole arrays, and runs it if so. The shape tests read an expression's tokens, which stand in
 * postfix order, operands before their operator. EvaluateWholeSeries handles one statement through
 * Whole, while CalculateRecursionPair and CalculateStochastic recognise a chain in which later
 * statements average earlier ones and fill several series together. Each answers false or 0 to
 * decline, leaving the caller to calculate another way. Working arrays come from a shared scratch
 * store and go back when the call ends; a WholeSeriesPass scope lets successive calls share
 * results through the memo.
 */
#include "analysis/formula/whole_series.h"

#include <algorithm>
#include <cstdint>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/whole_series_eval.h"

namespace zenterm {
namespace {

// Read on entry by the three calculating functions, so a change takes effect from the next call.
bool wholeSeriesOn = true;

// The variable's statement when it is one such average with numbers for its lengths (an SMA
// whose lengths give 0 is not, as nothing is to be gained).
bool RecursionOf(const CZkIndexVariable& v, Whole& whole, Recursion& r) {
  // A single token means the call is the whole statement; EMA(CLOSE,12)*2 has three and is
  // refused.
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 1) return false;
  const IndexToken& t = v.Expression->Tokens[0];
  return t.Kind == IndexTokenFunction && whole.RecursionOfCall(v.Expression->FunctionAt(t.Index), r);
}

// The variable's statement when it is two such averages of one series joined by +, - or *
// (MACD's DIF): the bar-by-bar evaluation then evaluates both at every bar.
bool RecursionsJoinedOf(const CZkIndexVariable& v, Whole& whole, Recursion& a, Recursion& b, std::uint8_t& op) {
  // EMA(CLOSE,12)-EMA(CLOSE,26) is stored as call, call, operator, hence three tokens with the
  // operator last.
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 3) return false;
  const CZkIndexExpression& e = *v.Expression;
  if (e.Tokens[0].Kind != IndexTokenFunction || e.Tokens[1].Kind != IndexTokenFunction ||
      e.Tokens[2].Kind != IndexTokenOperator) {
    return false;
  }
  op = e.Tokens[2].Operator;
  if (op != IndexOpAdd && op != IndexOpSubtract && op != IndexOpMultiply) return false;
  // a is the left operand and b the right, which matters for subtraction. The inputs are compared
  // by what they compute, not by address; an input that reads a variable has no such key and is
  // refused.
  return whole.RecursionOfCall(e.FunctionAt(e.Tokens[0].Index), a) &&
         whole.RecursionOfCall(e.FunctionAt(e.Tokens[1].Index), b) && whole.SameInput(a.x, b.x);
}

// The scratch arrays go back when a pass of statements ends.
struct ScratchReturned {
  // Runs on every return path. It is declared before the Whole that takes the arrays, so it is
  // destroyed after it.
  ~ScratchReturned() { TheScratch().ReturnAll(); }
};

// The context of statements calculated together, outside the bar-by-bar pass.
IndexCalcContext StatementsContext(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                                   const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t count,
                                   std::uint32_t priceDivisor) {
  IndexCalcContext context = MakeCalcContext(index, code, dataType, multiplier, nameEntry, bars, count, priceDivisor);
  context.PassSerial = TakePassSerial();
  return context;
}

// Whether the average r takes the variable v's series and nothing else.
bool Averages(const CZkIndex& index, const Recursion& r, const CZkIndexVariable& v) {
  // The argument must be that one variable token: an average of RSV+0 would need the sum evaluated
  // and does not match.
  return r.x && r.x->TokenCount == 1 && r.x->Tokens[0].Kind == IndexTokenVariable &&
         index.VariableAt(r.x->Tokens[0].Index) == &v;
}

#if defined(__SSE2__)
// The price slot of a call of CLOSE, OPEN, HIGH or LOW with no arguments (0 to 3), else -1.
int PriceSlotOf(const CZkIndexExpression& e, const IndexToken& t) {
  if (t.Kind != IndexTokenFunction) return -1;
  const CZkIndexExpressionFunction* f = e.FunctionAt(t.Index);
  if (!f || f->FirstParam) return -1;
  // The order must stay that of the bar fields in Whole, since the position found here is handed
  // to Whole::Field as its slot.
  const BuiltinImpl prices[] = {BuiltinClose, BuiltinOpen, BuiltinHigh, BuiltinLow};
  for (int i = 0; i < 4; ++i) {
    if (f->Impl == prices[i]) return i;
  }
  return -1;
}

// HHV or LLV (as asked) of a price field over a number of bars from 1 to 24: the slot and the
// length.
bool PriceExtremeOf(const CZkIndexExpression& e, const IndexToken& t, BuiltinImpl impl, Whole& whole, int& slot,
                    std::uint32_t& len) {
  if (t.Kind != IndexTokenFunction) return false;
  const CZkIndexExpressionFunction* f = e.FunctionAt(t.Index);
  if (!f || f->Impl != impl || !f->FirstParam || f->FirstParam->TokenCount != 1) return false;
  CZkIndexFunctionParam* n = NextArg(f->FirstParam.get());
  double v = 0;
  // Exactly two arguments are accepted. The negated comparison also turns away a length that is
  // not a number.
  if (!n || NextArg(n) || !whole.NumberOf(n, v) || !(v >= 1)) return false;
  // The length is truncated before the range test: 9.7 counts as 9 and 24.9 as 24, while 25 is
  // refused.
  const std::int64_t length = TruncateNonNegativeCount(v);
  if (length < 1 || length > 24) return false;
  len = static_cast<std::uint32_t>(length);
  slot = PriceSlotOf(*f->FirstParam, f->FirstParam->Tokens[0]);
  return slot >= 0;
}

// The statement (A-LLV(B,N))/(HHV(H,N)-LLV(B,N))*K of price fields A, B, H, a number N of 1 to
// 24 bars and a number K.
bool StochasticOf(const CZkIndexVariable& v, const IndexCalcContext& c, Whole& whole, StochasticShape& s) {
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 9) return false;
  const CZkIndexExpression& e = *v.Expression;
  const IndexToken* t = e.Tokens;
  const auto op = [t](int i, std::uint8_t o) { return t[i].Kind == IndexTokenOperator && t[i].Operator == o; };
  // For (CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100 the tokens are CLOSE, LLV, -, HHV, LLV, -,
  // /, 100, *, which puts the operators at 2, 5, 6 and 8.
  if (!op(2, IndexOpSubtract) || !op(5, IndexOpSubtract) || !op(6, IndexOpDivide) || !op(8, IndexOpMultiply)) {
    return false;
  }
  if (t[7].Kind == IndexTokenNumber) {
    s.scale = t[7].Number;
  } else if (t[7].Kind == IndexTokenParameter) {
    s.scale = ParameterValue(c, t[7].Index);
  } else {
    return false;
  }
  int low2 = -1;
  std::uint32_t len2 = 0, len3 = 0;
  s.a = PriceSlotOf(e, t[0]);
  // Both LLV calls must read the same field and all three lengths must agree, because the loop is
  // given one low field and one length. s may be half filled on false.
  return s.a >= 0 && PriceExtremeOf(e, t[1], BuiltinLlv, whole, s.b, s.len) &&
         PriceExtremeOf(e, t[3], BuiltinHhv, whole, s.h, len2) && PriceExtremeOf(e, t[4], BuiltinLlv, whole, low2, len3) &&
         low2 == s.b && len2 == s.len && len3 == s.len;
}

// The statement u*K-v*D of numbers u and v.
bool DifferenceOf(const CZkIndex& index, const CZkIndexVariable& v, const CZkIndexVariable& k,
                  const CZkIndexVariable& d, const IndexCalcContext& c, Difference& j) {
  // 3*K-2*D is stored as 3, K, *, 2, D, *, -. The number must come first in each product, so
  // K*3-2*D is not matched.
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 7) return false;
  const IndexToken* t = v.Expression->Tokens;
  const auto number = [&c](const IndexToken& x, double& out) {
    if (x.Kind == IndexTokenNumber) out = x.Number;
    else if (x.Kind == IndexTokenParameter) out = ParameterValue(c, x.Index);
    else return false;
    return true;
  };
  const auto variable = [&index](const IndexToken& x, const CZkIndexVariable& of) {
    return x.Kind == IndexTokenVariable && x.Index >= 0 && index.VariableAt(x.Index) == &of;
  };
  const auto op = [t](int i, std::uint8_t o) { return t[i].Kind == IndexTokenOperator && t[i].Operator == o; };
  return number(t[0], j.u) && variable(t[1], k) && op(2, IndexOpMultiply) && number(t[3], j.v) && variable(t[4], d) &&
         op(5, IndexOpMultiply) && op(6, IndexOpSubtract);
}
#endif

}  // namespace

// Works on rsv and the two or three variables after it in the chain. The return value tells the
// caller how many statements are done: 4 with J, 3 without.
int CalculateStochastic(CZkIndex* index, CZkIndexVariable& rsv, const char* code, std::uint8_t dataType,
                        std::int32_t multiplier, const NameTableEntry* nameEntry, const BarRecord* bars,
                        std::uint32_t count, std::uint32_t priceDivisor) {
#if defined(__SSE2__)
  if (!wholeSeriesOn || count == 0 || !bars || priceDivisor == 0 || !index || !Wide()) return 0;
  CZkIndexVariable* k = rsv.Next.get();
  CZkIndexVariable* d = k ? k->Next.get() : nullptr;
  if (!d) return 0;
  const std::size_t bytes = std::size_t{count} * sizeof(double);
  // The three required series are measured before anything is written, so that a refusal leaves
  // them untouched.
  for (const CZkIndexVariable* v : {&rsv, k, d}) {
    if (!v->Series || MemSize(v->Series) < bytes) return 0;
  }
  const ScratchReturned returned;
  const IndexCalcContext context =
      StatementsContext(index, code, dataType, multiplier, nameEntry, bars, count, priceDivisor);
  // With no destination given, whatever this Whole evaluates goes to scratch or the memo, not into
  // a variable's series.
  Whole whole(context, count, nullptr);
  StochasticShape shape{};
  Recursion a, b;
  if (!StochasticOf(rsv, context, whole, shape) || !RecursionOf(*k, whole, a) || !RecursionOf(*d, whole, b) ||
      !Averages(*index, a, rsv) || !Averages(*index, b, *k)) {
    return 0;
  }
  const ScaledStep sa{Step(a)}, sb{Step(b)};
  // The last point at which the call can decline; from here on the series are written.
  if (!sa.powerOfTwo || !sb.powerOfTwo) return 0;
  CZkIndexVariable* jv = d->Next.get();
  Difference j;
  // A fourth statement of another shape, or with too small a series, does not spoil the first
  // three: it is left out and the result is 3.
  const bool withJ = jv && jv->Series && MemSize(jv->Series) >= bytes && DifferenceOf(*index, *jv, *k, *d, context, j);
  auto* x = static_cast<double*>(rsv.Series);
  auto* y1 = static_cast<double*>(k->Series);
  auto* y2 = static_cast<double*>(d->Series);
  auto* y3 = withJ ? static_cast<double*>(jv->Series) : nullptr;
  const double* a4 = whole.Field(shape.a);
  const double* lows = whole.Field(shape.b);
  const double* highs = whole.Field(shape.h);
  // withJ picks the template instance once, before the loop, so the bars are not tested for it one
  // by one.
  const bool scaled = withJ ? RunStochasticWide<true>(a4, lows, highs, count, shape.len, shape.scale, sa, sb, j, x, y1, y2, y3)
                            : RunStochasticWide<false>(a4, lows, highs, count, shape.len, shape.scale, sa, sb, j, x, y1, y2, y3);
  if (!scaled) {
    // When the scaled run reports false, x already holds the RSV values, and both averages are
    // taken again from it. The true argument chains them, the second averaging the first's output;
    // with false both would average x.
    RunRecursionPair<true>(a, b, x, count, y1, y2);
    if (withJ) {
      for (std::uint32_t i = 0; i < count; ++i) y3[i] = j(y1[i], y2[i]);
    }
  }
  return withJ ? 4 : 3;
#else
  (void)index, (void)rsv, (void)code, (void)dataType, (void)multiplier, (void)nameEntry, (void)bars, (void)count,
      (void)priceDivisor;
  // A build without SSE2 takes no statements here.
  return 0;
#endif
}

bool CalculateRecursionPair(CZkIndex* index, CZkIndexVariable& first, CZkIndexVariable& second, const char* code,
                            std::uint8_t dataType, std::int32_t multiplier, const NameTableEntry* nameEntry,
                            const BarRecord* bars, std::uint32_t count, std::uint32_t priceDivisor) {
  if (!wholeSeriesOn || count == 0 || !bars || priceDivisor == 0 || !index) return false;
  const std::size_t bytes = std::size_t{count} * sizeof(double);
  // Both series must hold count values before either is touched, as the pair is written in one
  // loop.
  if (!first.Series || !second.Series || MemSize(first.Series) < bytes || MemSize(second.Series) < bytes) return false;
  const ScratchReturned returned;
  const IndexCalcContext context =
      StatementsContext(index, code, dataType, multiplier, nameEntry, bars, count, priceDivisor);
  Whole whole(context, count, nullptr);
  Recursion a, b, joined;
  std::uint8_t op = 0;
  // A plain average is tried first; only if that fails is the statement read as two averages
  // joined by an operator, with joined holding the right-hand one.
  const bool single = RecursionOf(first, whole, a);
  if (!single && !RecursionsJoinedOf(first, whole, a, joined, op)) return false;
  if (!RecursionOf(second, whole, b)) return false;
  // The second averages the first's series and nothing else.
  if (!Averages(*index, b, first)) return false;
  // Whole refuses an expression that reads CurrentVariable, so an input that refers to first's own
  // unfinished series is declined. It is reset before the result is tested, so a failure does not
  // leave it set.
  index->CurrentVariable = &first;
  Operand in;
  // Evaluating a's input is enough in the joined case too, since RecursionsJoinedOf accepted only
  // equal inputs.
  const bool ok = whole.Input(a.x, in);
  index->CurrentVariable = nullptr;
  if (!ok) return false;
  // A constant input is spread into an array here, as the loops below read one value per bar.
  const double* x = whole.Array(in);
  auto* y1 = static_cast<double*>(first.Series);
  auto* y2 = static_cast<double*>(second.Series);
  if (single) {
    const ScaledStep sa{Step(a)}, sb{Step(b)};
    // The scaled loop is tried only when both weights are powers of two. If it returns false, the
    // general loop writes both series again from bar 0.
    if (!sa.powerOfTwo || !sb.powerOfTwo || !RunScaledPair(sa, sb, true, x, count, y1, y2)) {
      RunRecursionPair<true>(a, b, x, count, y1, y2);
    }
  } else if (op == IndexOpAdd) {
    // The three branches differ only in the lambda, so the operator is chosen once rather than at
    // each bar. For MACD, first receives the difference of the two averages and second the average
    // of that difference.
    RunRecursionTriple(a, joined, [](double l, double r) { return l + r; }, b, x, count, y1, y2);
  } else if (op == IndexOpSubtract) {
    RunRecursionTriple(a, joined, [](double l, double r) { return l - r; }, b, x, count, y1, y2);
  } else {
    RunRecursionTriple(a, joined, [](double l, double r) { return l * r; }, b, x, count, y1, y2);
  }
  return true;
}

void EnableWholeSeries(bool on) { wholeSeriesOn = on; }

// Outside such a scope the memo is closed, and Whole then computes a repeated call afresh each
// time.
WholeSeriesPass::WholeSeriesPass() { TheMemo().Begin(); }
WholeSeriesPass::~WholeSeriesPass() { TheMemo().End(); }

bool EvaluateWholeSeries(const CZkIndexExpression& expression, const IndexCalcContext& context, std::uint32_t count,
                         double* out) {
  if (!wholeSeriesOn || count == 0 || !context.Bars || context.PriceDivisor == 0) return false;
  struct Returned {
    // Declared ahead of the Whole below, so the arrays go back only after the result has been
    // copied to out.
    ~Returned() { TheScratch().ReturnAll(); }
  } returned;
  // A failed attempt may have written part of out; the bar-by-bar evaluation then writes it all.
  Whole whole(context, count, out);
  Operand result;
  if (!whole.Eval(expression, result)) return false;
  // The last step usually writes straight into out, and then there is nothing to copy.
  if (result.p == out) return true;
  if (result.p) {
    // Reached when the result lies elsewhere, for instance when the statement only names another
    // variable and the operand points at that variable's series.
    std::copy(result.p, result.p + count, out);
  } else {
    // A result without an array is one number for the whole pass: a statement that is just 5 fills
    // out with 5.
    std::fill(out, out + count, result.k);
  }
  return true;
}

}  // namespace zenterm
