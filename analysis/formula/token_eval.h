// The value of one operand token of an expression, inline for the evaluator and for the
// built-in functions' reads of one-token arguments (a number, a parameter, a variable, a
// call such as CLOSE), which a formula makes at every bar. GUI thread only, as evaluation.
#pragma once

#include <cstdint>

#include "analysis/formula/indicator.h"

namespace zenterm {

// The parameter's value; 0 without an indicator or for an index out of range.
[[gnu::always_inline]] inline double ParameterValue(const IndexCalcContext& context, std::int32_t index) {
  if (!context.Index || index < 0 || index >= kMaxIndexParams) return 0;
  return context.Index->Params[index].Value;
}

// The variable's value at the bar (index -1: the variable being calculated); 0 when there is
// no such variable.
[[gnu::always_inline]] inline double VariableValue(const IndexCalcContext& context, std::int32_t index, std::uint32_t bar) {
  const CZkIndexVariable* v = context.Index ? context.Index->VariableAt(index) : nullptr;
  return v ? v->GetValue(bar) : 0;
}

// Number, parameter, call, variable or reference of the owner; texts and anything else 0.
[[gnu::always_inline]] inline double EvalToken(const CZkIndexExpression& owner, const IndexToken& token, const IndexCalcContext& context) {
  switch (token.Kind) {
    case IndexTokenNumber:
      return token.Number;
    case IndexTokenParameter:
      return ParameterValue(context, token.Index);
    case IndexTokenFunction: {
      CZkIndexExpressionFunction* f = owner.FunctionAt(token.Index);
      return f ? f->Call(context) : 0;
    }
    case IndexTokenVariable:
      return VariableValue(context, token.Index, context.BarIndex);
    case IndexTokenRefother: {
      CZkIndexRefother* r = owner.RefotherAt(token.Index);
      return r ? r->Evaluate(context) : 0;
    }
    default:
      return 0;
  }
}

// A resolved token that is a value or a series (no call nor reference), at a bar.
[[gnu::always_inline]] inline double BoundPlainValue(const BoundToken& b, std::uint32_t bar) {
  if (b.Kind == BoundSeries) return bar < b.Limit ? b.Series[bar] : 0;
  return b.Value;
}

// A resolved token's value at the context's bar (the expression is bound to the context's pass).
[[gnu::always_inline]] inline double BoundTokenValue(const BoundToken& b, const IndexCalcContext& context) {
  switch (b.Kind) {
    case BoundValue:
      return b.Value;
    case BoundSeries:
      return context.BarIndex < b.Limit ? b.Series[context.BarIndex] : 0;
    case BoundCall:
      return b.Call->Impl(context, b.Call->FirstParam.get());
    case BoundRefother:
      return b.Refother->Evaluate(context);
    default:
      return 0;
  }
}

}  // namespace zenterm
