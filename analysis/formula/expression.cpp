#include "analysis/formula/expression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/indicator.h"

namespace zenterm {
namespace {

std::int32_t passCounter = 1;

bool IsTrue(double v) { return v != 0 && !std::isnan(v); }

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
  const std::size_t need = std::size_t{count} * 2 * sizeof(IndexToken);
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

CZkIndexExpressionFunction* CZkIndexExpression::FunctionAt(int ordinal) const {
  if (ordinal < 0) return nullptr;
  CZkIndexExpressionFunction* f = Functions.get();
  for (; f && ordinal > 0; --ordinal) f = f->Next.get();
  return f;
}

CZkIndexRefother* CZkIndexExpression::RefotherAt(int ordinal) const {
  if (ordinal < 0) return nullptr;
  CZkIndexRefother* r = Refothers.get();
  for (; r && ordinal > 0; --ordinal) r = r->Next.get();
  return r;
}

double CZkIndexExpression::EvalOperand(const IndexToken& token, const IndexCalcContext& context) {
  switch (token.Kind) {
    case IndexTokenNumber:
      return token.Number;
    case IndexTokenParameter:
      if (!context.Index || token.Index < 0 || token.Index >= kMaxIndexParams) return 0;
      return context.Index->Params[token.Index].Value;
    case IndexTokenFunction: {
      CZkIndexExpressionFunction* f = FunctionAt(token.Index);
      return f ? f->Call(context) : 0;
    }
    case IndexTokenVariable: {
      const CZkIndexVariable* v = context.Index ? context.Index->VariableAt(token.Index) : nullptr;
      return v ? v->GetValue(context.BarIndex) : 0;
    }
    case IndexTokenRefother: {
      CZkIndexRefother* r = RefotherAt(token.Index);
      return r ? r->Evaluate(context) : 0;
    }
    default:
      return 0;
  }
}

namespace {

// A comparison with a NaN operand: true for >, >= and =, false for <, <= and <>.
double CompareWithNan(std::uint8_t op) {
  return op == IndexOpGreater || op == IndexOpGreaterEqual || op == IndexOpEqual ? 1 : 0;
}

}  // namespace

double CZkIndexExpression::Evaluate(const IndexCalcContext& context) {
  if (TokenCount == 0) return 0;
  if (TokenCount == 1) return EvalOperand(Tokens[0], context);
  // The scratch half must hold a copy of the program.
  if (MemSize(Tokens) < std::size_t{TokenCount} * 2 * sizeof(IndexToken)) return 0;
  IndexToken* work = Tokens + TokenCount;
  std::memcpy(work, Tokens, TokenCount * sizeof(IndexToken));
  std::uint32_t n = TokenCount;
  std::uint32_t i = 0;
  while (i < n) {
    if (work[i].Kind != IndexTokenOperator) {
      ++i;
      continue;
    }
    if (i < 2) return 0;   // an operator without two operands: not a program the parser makes
    const IndexToken left = work[i - 2];
    const IndexToken right = work[i - 1];
    const std::uint8_t op = work[i].Operator;
    double result = 0;
    switch (op) {
      case IndexOpMultiply:
      case IndexOpAdd:
      case IndexOpSubtract: {
        const double l = EvalOperand(left, context);
        const double r = EvalOperand(right, context);
        result = op == IndexOpMultiply ? l * r : op == IndexOpAdd ? l + r : l - r;
        break;
      }
      case IndexOpDivide: {
        const double r = EvalOperand(right, context);
        if (r == 0) {
          result = 0;
        } else if (std::isnan(r)) {
          result = r;
        } else {
          result = EvalOperand(left, context) / r;
        }
        break;
      }
      case IndexOpLess:
      case IndexOpGreater:
      case IndexOpLessEqual:
      case IndexOpGreaterEqual:
      case IndexOpEqual:
      case IndexOpNotEqual: {
        const double l = EvalOperand(left, context);
        const double r = EvalOperand(right, context);
        if (std::isnan(l) || std::isnan(r)) {
          result = CompareWithNan(op);
        } else {
          switch (op) {
            case IndexOpLess: result = l < r; break;
            case IndexOpGreater: result = l > r; break;
            case IndexOpLessEqual: result = l <= r; break;
            case IndexOpGreaterEqual: result = l >= r; break;
            case IndexOpEqual: result = l == r; break;
            default: result = l != r; break;
          }
        }
        break;
      }
      case IndexOpAnd:
        result = IsTrue(EvalOperand(left, context)) && IsTrue(EvalOperand(right, context)) ? 1 : 0;
        break;
      case IndexOpOr:
        result = IsTrue(EvalOperand(left, context)) || IsTrue(EvalOperand(right, context)) ? 1 : 0;
        break;
      default:
        result = 0;
        break;
    }
    if (i == n - 1) return result;
    work[i - 2] = IndexToken::MakeNumber(result);
    std::memmove(work + i - 1, work + i + 1, (n - i - 1) * sizeof(IndexToken));
    n -= 2;
    i -= 1;
  }
  // A program that does not end in an operator: its last operand.
  return EvalOperand(work[n - 1], context);
}

void CZkIndexExpression::BindReferences(plat::HWND owner, std::uint8_t dataType, std::int32_t multiplier) {
  if (Refothers) Refothers->Bind(owner, dataType, multiplier);
  for (CZkIndexExpressionFunction* f = Functions.get(); f; f = f->Next.get()) {
    for (CZkIndexFunctionParam* p = f->FirstParam.get(); p; p = p->Next.get()) {
      p->BindReferences(owner, dataType, multiplier);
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

double CZkIndexFunction::Call(const IndexCalcContext& context) {
  return Impl ? Impl(context, FirstParam.get()) : 0;
}

}  // namespace zenterm
