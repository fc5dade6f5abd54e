#include "analysis/formula/expression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/operators.h"
#include "analysis/formula/token_eval.h"

namespace zenterm {
namespace {

std::int32_t passCounter = 1;

}  // namespace

IndexToken IndexToken::MakeOperator(IndexOperator op) {
  IndexToken t{};
  t.Kind = IndexTokenOperator;
  t.Operator = op;
  return t;
}

IndexToken IndexToken::MakeNumber(double value) {
  IndexToken t{};
  t.Kind = IndexTokenNumber;
  t.Number = value;
  return t;
}

IndexToken IndexToken::MakeIndexed(IndexTokenKind kind, std::int32_t index) {
  IndexToken t{};
  t.Kind = kind;
  t.Index = index;
  return t;
}

IndexToken IndexToken::MakeText(const char* text, std::size_t length) {
  IndexToken t{};
  t.Kind = IndexTokenText;
  std::memset(t.Text, 0, sizeof t.Text);
  std::memcpy(t.Text, text, std::min<std::size_t>(length, sizeof t.Text - 1));
  return t;
}

std::int32_t TakePassSerial() {
  const std::int32_t serial = passCounter;
  // Serials stay positive and distinct for 2^31 - 1 passes; past that they start again at 1.
  passCounter = serial == std::numeric_limits<std::int32_t>::max() ? 1 : serial + 1;
  return serial;
}

IndexCalcContext MakeCalcContext(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                                 const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t barCount,
                                 std::uint32_t priceDivisor) {
  IndexCalcContext context;
  context.DataType = dataType;
  context.Multiplier = multiplier;
  if (code) std::memcpy(context.Code, code, sizeof context.Code);
  context.NameEntry = nameEntry;
  context.Bars = bars;
  context.BarCount = barCount;
  context.PriceDivisor = priceDivisor;
  context.Index = index;
  context.Notices = index ? index->Notices : nullptr;
  return context;
}

int FindBarAtTime(const BarRecord* bars, std::uint32_t count, PackedTime time) {
  if (!bars || count == 0 || time < bars[0].time) return -1;
  if (bars[count - 1].time < time) return static_cast<int>(count - 1);
  // The last bar whose time is not after the given one.
  std::uint32_t lo = 0;
  std::uint32_t hi = count - 1;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo + 1) / 2;
    if (bars[mid].time <= time) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return static_cast<int>(lo);
}

// --- CZkIndexExpression ---

CZkIndexExpression::~CZkIndexExpression() {
  Clear();
  MemFree(Tokens);
}

bool CZkIndexExpression::SetProgram(const IndexToken* tokens, std::uint32_t count) {
  TokenCount = 0;
  BoundSerial = kUnbound;
  const std::size_t need = std::size_t{count} * 3 * sizeof(IndexToken);
  if (!Tokens || MemSize(Tokens) < need) {
    MemFree(Tokens);
    Tokens = static_cast<IndexToken*>(MemAlloc(std::max<std::size_t>(need, sizeof(IndexToken))));
    if (!Tokens) return false;
  }
  if (count) std::memcpy(Tokens, tokens, count * sizeof(IndexToken));
  TokenCount = count;
  return true;
}

void CZkIndexExpression::Clear() {
  TokenCount = 0;
  BoundSerial = kUnbound;
  Functions.reset();
  Refothers.reset();
}

void CZkIndexExpression::AddFunction(std::unique_ptr<CZkIndexExpressionFunction> node) {
  std::unique_ptr<CZkIndexExpressionFunction>* link = &Functions;
  while (*link) link = &(*link)->Next;
  *link = std::move(node);
}

void CZkIndexExpression::AddRefother(std::unique_ptr<CZkIndexRefother> node) {
  std::unique_ptr<CZkIndexRefother>* link = &Refothers;
  while (*link) link = &(*link)->Next;
  *link = std::move(node);
}

CZkIndexRefother* CZkIndexExpression::RefotherAt(int ordinal) const {
  if (ordinal < 0) return nullptr;
  CZkIndexRefother* r = Refothers.get();
  for (; r && ordinal > 0; --ordinal) r = r->Next.get();
  return r;
}

double CZkIndexExpression::EvalOperand(const IndexToken& token, const IndexCalcContext& context) {
  return EvalToken(*this, token, context);
}

namespace {

// The program is reduced left to right: an operator takes the two operands before it, and its
// result stands in their place. The operands not reduced yet form a stack whose top is kept
// here and the rest in the scratch space after the program. take(token) makes a token an
// operand, value(operand) evaluates one; an operand that take leaves a token is evaluated only
// when its operator needs it, so that AND, OR and the division leave an operand they do not
// need unevaluated.
template <typename Token, typename Operand, typename IsOperator, typename Take, typename Value>
[[gnu::always_inline]] inline double Reduce(const Token* program, std::uint32_t n, Operand* bottom,
                                            IsOperator isOperator, Take take, Value value) {
  // An operator without two operands: not a program the parser makes.
  if (isOperator(program[0])) return 0;
  Operand top = take(program[0]);
  Operand* below = bottom;
  for (const Token* token = program + 1; token != program + n; ++token) {
    if (!isOperator(*token)) {
      *below++ = top;
      top = take(*token);
      continue;
    }
    if (below == bottom) return 0;
    --below;
    const Operand left = *below;
    const Operand right = top;
    top = Operand(Apply(
        token->Operator, [&] { return value(left); }, [&] { return value(right); }));
  }
  // The last operator's result, or the last operand of a program that does not end in one.
  return value(top);
}

// An operand of the program not reduced yet: a token still to be evaluated, or a value (a
// number or an operator's result) when Token is null.
template <typename T>
struct LazyOperand {
  LazyOperand() = default;
  explicit LazyOperand(double value) : Token(nullptr), Value(value) {}
  LazyOperand(const T* token, double value) : Token(token), Value(value) {}
  const T* Token;
  double Value;
};
static_assert(sizeof(LazyOperand<IndexToken>) <= sizeof(IndexToken));

// Out of line, so that the reduction keeps its few values in registers across the call.
[[gnu::noinline]] double EvalPending(const CZkIndexExpression& e, const IndexToken& token,
                                     const IndexCalcContext& context) {
  return EvalToken(e, token, context);
}

[[gnu::noinline]] double EvaluateProgram(const CZkIndexExpression& e, const IndexCalcContext& context) {
  const std::uint32_t n = e.TokenCount;
  if (n == 0) return 0;
  if (MemSize(e.Tokens) < std::size_t{n} * 2 * sizeof(IndexToken)) return 0;
  using Operand = LazyOperand<IndexToken>;
  return Reduce(
      e.Tokens, n, reinterpret_cast<Operand*>(e.Tokens + n),
      [](const IndexToken& t) { return t.Kind == IndexTokenOperator; },
      [](const IndexToken& t) {
        // A number evaluates to itself; taking it now spares its operator the look-up.
        return t.Kind == IndexTokenNumber ? Operand(t.Number) : Operand(&t, 0);
      },
      [&](const Operand& o) { return o.Token ? EvalPending(e, *o.Token, context) : o.Value; });
}


[[gnu::noinline]] double EvalBoundPending(const BoundToken& b, const IndexCalcContext& context) {
  return BoundTokenValue(b, context);
}

[[gnu::always_inline]] inline bool IsBoundOperator(const BoundToken& b) { return b.Kind == BoundOperator; }

// The value of a token for a pass: as EvalToken gives it while nothing changes.
BoundToken Resolve(const CZkIndexExpression& e, const IndexToken& token, const IndexCalcContext& context) {
  BoundToken b{};
  b.Kind = BoundValue;
  b.Value = 0;
  switch (token.Kind) {
    case IndexTokenOperator:
      b.Kind = BoundOperator;
      b.Operator = token.Operator;
      break;
    case IndexTokenNumber:
      b.Value = token.Number;
      break;
    case IndexTokenParameter:
      b.Value = ParameterValue(context, token.Index);
      break;
    case IndexTokenFunction:
      if (CZkIndexExpressionFunction* f = e.FunctionAt(token.Index); f && f->Impl) {
        b.Kind = BoundCall;
        b.Call = f;
      }
      break;
    case IndexTokenVariable:
      if (const CZkIndexVariable* v = context.Index ? context.Index->VariableAt(token.Index) : nullptr;
          v && v->HoldsValues() && v->Series) {
        b.Kind = BoundSeries;
        b.Series = static_cast<const double*>(v->Series);
        b.Limit = static_cast<std::uint32_t>(
            std::min<std::size_t>(MemSize(v->Series) / sizeof(double), std::numeric_limits<std::uint32_t>::max()));
      }
      break;
    case IndexTokenRefother:
      if (CZkIndexRefother* r = e.RefotherAt(token.Index)) {
        b.Kind = BoundRefother;
        b.Refother = r;
      }
      break;
    default:
      break;
  }
  return b;
}

bool IsBoundCall(const BoundToken& b) { return b.Kind == BoundCall || b.Kind == BoundRefother; }

// True when the reduction, whatever the values, evaluates the calls and references of the
// program each once and in the order they stand: then each may as well be evaluated where it
// stands. Follows Reduce step by step; pending holds, per operand not reduced yet, the position
// of its call still to be evaluated or -1.
bool CallsInOrder(const BoundToken* program, std::uint32_t n, std::int32_t* pending) {
  auto nextCallFrom = [&](std::uint32_t i) {
    while (i < n && !IsBoundCall(program[i])) ++i;
    return i;
  };
  std::uint32_t nextCall = nextCallFrom(0);   // the first call not evaluated yet
  auto evaluate = [&](std::int32_t position) {
    if (position < 0) return true;
    if (static_cast<std::uint32_t>(position) != nextCall) return false;
    nextCall = nextCallFrom(nextCall + 1);
    return true;
  };
  // An operator without two operands ends the reduction: where the calls before it were
  // evaluated already, nothing differs.
  if (IsBoundOperator(program[0])) return true;
  std::int32_t top = IsBoundCall(program[0]) ? 0 : -1;
  std::uint32_t depth = 0;
  for (std::uint32_t i = 1; i < n; ++i) {
    if (!IsBoundOperator(program[i])) {
      pending[depth++] = top;
      top = IsBoundCall(program[i]) ? static_cast<std::int32_t>(i) : -1;
      continue;
    }
    if (depth == 0) return nextCall > i;
    const std::int32_t left = pending[--depth];
    const std::int32_t right = top;
    switch (program[i].Operator) {
      case IndexOpMultiply:
      case IndexOpAdd:
      case IndexOpSubtract:
      case IndexOpLess:
      case IndexOpGreater:
      case IndexOpLessEqual:
      case IndexOpGreaterEqual:
      case IndexOpEqual:
      case IndexOpNotEqual:
        if (!evaluate(left) || !evaluate(right)) return false;
        break;
      case IndexOpDivide:   // the left operand is passed over for a zero divisor
        if (!evaluate(right) || left >= 0) return false;
        break;
      case IndexOpAnd:      // the right operand is passed over by the left one's value
      case IndexOpOr:
        if (!evaluate(left) || right >= 0) return false;
        break;
      default:              // evaluates neither
        if (left >= 0 || right >= 0) return false;
        break;
    }
    top = -1;
  }
  for (std::uint32_t k = 0; k < depth; ++k) {
    if (pending[k] >= 0) return false;   // never evaluated
  }
  return evaluate(top) && nextCall == n;
}

// True when every operator of the program finds two operands.
bool NeverShort(const BoundToken* program, std::uint32_t n) {
  std::uint32_t depth = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!IsBoundOperator(program[i])) {
      ++depth;
    } else if (depth < 2) {
      return false;
    } else {
      --depth;
    }
  }
  return true;
}

// What ReduceStraight does with a token: a kind of operand, or the operator itself.
std::uint8_t StraightCode(const BoundToken& b) {
  if (!IsBoundOperator(b)) return b.Kind;
  return b.Operator >= IndexOpMultiply && b.Operator <= IndexOpOr ? b.Operator : kStraightOther;
}

}  // namespace

double CZkIndexExpression::Evaluate(const IndexCalcContext& context) {
  // One token, the most frequent, without the reduction's set-up.
  if (TokenCount == 1) {
    if (BoundTo(context)) return BoundTokenValue(Bound()[0], context);
    return EvalToken(*this, Tokens[0], context);
  }
  if (BoundTo(context)) return EvaluateBound(context);
  return EvaluateProgram(*this, context);
}

void CZkIndexExpression::BindPass(const IndexCalcContext& context) {
  BoundSerial = kUnbound;
  for (CZkIndexExpressionFunction* f = Functions.get(); f; f = f->Next.get()) {
    for (CZkIndexFunctionParam* p = f->FirstParam.get(); p; p = p->Next.get()) p->BindPass(context);
  }
  const std::uint32_t n = TokenCount;
  if (n == 0 || context.PassSerial == 0 || MemSize(Tokens) < std::size_t{n} * 3 * sizeof(IndexToken)) return;
  auto* bound = reinterpret_cast<BoundToken*>(Tokens + 2 * std::size_t{n});
  bool calls = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    bound[i] = Resolve(*this, Tokens[i], context);
    calls = calls || IsBoundCall(bound[i]);
  }
  const bool straight =
      NeverShort(bound, n) && (!calls || CallsInOrder(bound, n, reinterpret_cast<std::int32_t*>(Tokens + n)));
  BoundMode = straight ? BoundStraightProgram : BoundLazyProgram;
  for (std::uint32_t i = 0; i < n; ++i) bound[i].Code = StraightCode(bound[i]);
  BoundProgram = bound;
  BoundSerial = context.PassSerial;
}

void CZkIndexExpression::UnbindPass() {
  BoundSerial = kUnbound;
  for (CZkIndexExpressionFunction* f = Functions.get(); f; f = f->Next.get()) {
    for (CZkIndexFunctionParam* p = f->FirstParam.get(); p; p = p->Next.get()) p->UnbindPass();
  }
}

namespace {


// A bound program whose every operator finds two operands and whose calls the reduction would
// evaluate in the order they stand (or that has none): each operand is evaluated where it
// stands and the operators work on values, with one dispatch per token. The values under the
// top go to stack (at most n of them).
[[gnu::always_inline]] inline double ReduceStraight(const BoundToken* program, std::uint32_t n, double* stack,
                                                    const IndexCalcContext& context) {
  const std::uint32_t bar = context.BarIndex;
  double top = 0;   // the first operand pushes it, unused
  double* below = stack;
  for (const BoundToken* t = program; t != program + n; ++t) {
    switch (t->Code) {
      case BoundValue:
        *below++ = top;
        top = t->Value;
        break;
      case BoundSeries:
        *below++ = top;
        top = bar < t->Limit ? t->Series[bar] : 0;
        break;
      case BoundCall:
        *below++ = top;
        top = t->Call->Impl(context, t->Call->FirstParam.get());
        break;
      case BoundRefother:
        *below++ = top;
        top = EvalBoundPending(*t, context);
        break;
      case IndexOpMultiply:
        top = *--below * top;
        break;
      case IndexOpAdd:
        top = *--below + top;
        break;
      case IndexOpSubtract:
        top = *--below - top;
        break;
      case IndexOpDivide:
      case IndexOpLess:
      case IndexOpGreater:
      case IndexOpLessEqual:
      case IndexOpGreaterEqual:
      case IndexOpEqual:
      case IndexOpNotEqual:
      case IndexOpAnd:
      case IndexOpOr:
        top = OnValues(t->Code, *--below, top);
        break;
      default:
        --below;
        top = 0;
        break;
    }
  }
  return top;
}

[[gnu::always_inline]] inline double ReduceLazy(const BoundToken* program, std::uint32_t n,
                                                LazyOperand<BoundToken>* stack, const IndexCalcContext& context) {
  using Operand = LazyOperand<BoundToken>;
  return Reduce(
      program, n, stack, IsBoundOperator,
      [&](const BoundToken& b) {
        return IsBoundCall(b) ? Operand(&b, 0) : Operand(BoundPlainValue(b, context.BarIndex));
      },
      [&](const Operand& o) { return o.Token ? EvalBoundPending(*o.Token, context) : o.Value; });
}

}  // namespace

double CZkIndexExpression::EvaluateBound(const IndexCalcContext& context) {
  const BoundToken* program = Bound();
  const std::uint32_t n = TokenCount;
  if (n == 1) return BoundTokenValue(program[0], context);
  if (n == 0) return 0;
  if (BoundMode == BoundStraightProgram) return ReduceStraight(program, n, reinterpret_cast<double*>(Tokens + n), context);
  return ReduceLazy(program, n, reinterpret_cast<LazyOperand<BoundToken>*>(Tokens + n), context);
}

void CZkIndexExpression::EvaluateRange(IndexCalcContext& context, std::uint32_t first, std::uint32_t end, double* out) {
  if (!BoundTo(context) || TokenCount == 0) {
    for (std::uint32_t bar = first; bar < end; ++bar) {
      context.BarIndex = bar;
      out[bar] = Evaluate(context);
    }
    return;
  }
  // The loop over the bars runs here, so that a bar costs the program alone.
  const BoundToken* program = Bound();
  const std::uint32_t n = TokenCount;
  if (n == 1 && program[0].Kind == BoundCall) {
    const BuiltinImpl impl = program[0].Call->Impl;
    CZkIndexFunctionParam* argument = program[0].Call->FirstParam.get();
    for (std::uint32_t bar = first; bar < end; ++bar) {
      context.BarIndex = bar;
      out[bar] = impl(context, argument);
    }
  } else if (n == 1) {
    for (std::uint32_t bar = first; bar < end; ++bar) {
      context.BarIndex = bar;
      out[bar] = BoundTokenValue(program[0], context);
    }
  } else if (BoundMode == BoundStraightProgram) {
    auto* stack = reinterpret_cast<double*>(Tokens + n);
    for (std::uint32_t bar = first; bar < end; ++bar) {
      context.BarIndex = bar;
      out[bar] = ReduceStraight(program, n, stack, context);
    }
  } else {
    auto* stack = reinterpret_cast<LazyOperand<BoundToken>*>(Tokens + n);
    for (std::uint32_t bar = first; bar < end; ++bar) {
      context.BarIndex = bar;
      out[bar] = ReduceLazy(program, n, stack, context);
    }
  }
}

void CZkIndexExpression::BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                                        std::uint8_t dataType, std::int32_t multiplier) {
  if (Refothers) Refothers->Bind(series, markets, owner, dataType, multiplier);
  for (CZkIndexExpressionFunction* f = Functions.get(); f; f = f->Next.get()) {
    for (CZkIndexFunctionParam* p = f->FirstParam.get(); p; p = p->Next.get()) {
      p->BindReferences(series, markets, owner, dataType, multiplier);
    }
  }
}

bool CZkIndexExpression::RefersTo(const STKPTR& stock) const {
  for (const CZkIndexRefother* r = Refothers.get(); r; r = r->Next.get()) {
    if (r->Instrument == stock) return true;
  }
  for (const CZkIndexExpressionFunction* f = Functions.get(); f; f = f->Next.get()) {
    for (const CZkIndexFunctionParam* p = f->FirstParam.get(); p; p = p->Next.get()) {
      if (p->RefersTo(stock)) return true;
    }
  }
  return false;
}

// --- CZkIndexFunction ---

void CZkIndexFunction::SetName(const char* text, std::size_t length) {
  std::memset(Name, 0, sizeof Name);
  std::memcpy(Name, text, std::min(length, sizeof Name - 1));
  Impl = FindBuiltinImpl(Name);
}

void CZkIndexFunction::AddParam(std::unique_ptr<CZkIndexFunctionParam> param) {
  std::unique_ptr<CZkIndexFunctionParam>* link = &FirstParam;
  while (*link) link = &(*link)->Next;
  *link = std::move(param);
}

int CZkIndexFunction::ParamCount() const {
  int n = 0;
  for (const CZkIndexFunctionParam* p = FirstParam.get(); p; p = p->Next.get()) ++n;
  return n;
}

void CZkIndexFunction::Clear() {
  Impl = nullptr;
  std::memset(Name, 0, sizeof Name);
  FirstParam.reset();
}

}  // namespace zenterm
