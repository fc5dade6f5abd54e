// The language's operators on two operands, shared by the bar-by-bar and the whole-series
// evaluation: a division by zero gives 0, a comparison with a NaN is true for >, >= and =.
#pragma once

#include <cmath>
#include <cstdint>

#include "analysis/formula/expression.h"

namespace zenterm {

inline bool IsTrueOperand(double v) { return v != 0 && !std::isnan(v); }

// A comparison with a NaN operand: true for >, >= and =, false for <, <= and <>.
constexpr double CompareWithNan(std::uint8_t op) {
  return op == IndexOpGreater || op == IndexOpGreaterEqual || op == IndexOpEqual ? 1 : 0;
}

// The operator's result. left() and right() evaluate the operands; each is called in the order
// and only as far as the operator needs it.
template <typename Left, typename Right>
[[gnu::always_inline]] inline double Apply(std::uint8_t op, Left left, Right right) {
  switch (op) {
    case IndexOpMultiply:
    case IndexOpAdd:
    case IndexOpSubtract: {
      const double l = left();
      const double r = right();
      return op == IndexOpMultiply ? l * r : op == IndexOpAdd ? l + r : l - r;
    }
    case IndexOpDivide: {
      const double r = right();
      if (r == 0) return 0;
      if (std::isnan(r)) return r;
      return left() / r;
    }
    case IndexOpLess:
    case IndexOpGreater:
    case IndexOpLessEqual:
    case IndexOpGreaterEqual:
    case IndexOpEqual:
    case IndexOpNotEqual: {
      const double l = left();
      const double r = right();
      if (std::isnan(l) || std::isnan(r)) return CompareWithNan(op);
      switch (op) {
        case IndexOpLess: return l < r;
        case IndexOpGreater: return l > r;
        case IndexOpLessEqual: return l <= r;
        case IndexOpGreaterEqual: return l >= r;
        case IndexOpEqual: return l == r;
        default: return l != r;
      }
    }
    case IndexOpAnd:
      return IsTrueOperand(left()) && IsTrueOperand(right()) ? 1 : 0;
    case IndexOpOr:
      return IsTrueOperand(left()) || IsTrueOperand(right()) ? 1 : 0;
    default:
      return 0;
  }
}

// The operator on two values (Apply with operands that are values already).
[[gnu::always_inline]] inline double OnValues(std::uint8_t op, double left, double right) {
  return Apply(op, [left] { return left; }, [right] { return right; });
}

}  // namespace zenterm
