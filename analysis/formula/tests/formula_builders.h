// Builders of compiled expressions for the tests, in place of the parser: numbers, quoted
// texts, calls of built-in functions with their arguments, operators in postfix order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/formula/expression.h"

namespace zenterm::testing {

// One piece of a postfix program; a call brings its own node.
struct Piece {
  IndexToken token{};
  std::unique_ptr<CZkIndexExpressionFunction> call;
  std::unique_ptr<CZkIndexRefother> ref;
};

inline Piece Num(double v) { return Piece{IndexToken::MakeNumber(v), nullptr, nullptr}; }
inline Piece Text(const char* t) { return Piece{IndexToken::MakeText(t, std::strlen(t)), nullptr, nullptr}; }
inline Piece Op(IndexOperator op) { return Piece{IndexToken::MakeOperator(op), nullptr, nullptr}; }
inline Piece Param(int i) { return Piece{IndexToken::MakeIndexed(IndexTokenParameter, i), nullptr, nullptr}; }
inline Piece Var(int i) { return Piece{IndexToken::MakeIndexed(IndexTokenVariable, i), nullptr, nullptr}; }

template <typename E>
void Fill(E& expr, std::vector<Piece> pieces) {
  std::vector<IndexToken> tokens;
  int calls = 0;
  int refs = 0;
  for (Piece& p : pieces) {
    if (p.call) {
      p.token = IndexToken::MakeIndexed(IndexTokenFunction, calls++);
      expr.AddFunction(std::move(p.call));
    } else if (p.ref) {
      p.token = IndexToken::MakeIndexed(IndexTokenRefother, refs++);
      expr.AddRefother(std::move(p.ref));
    }
    tokens.push_back(p.token);
  }
  ASSERT_TRUE(expr.SetProgram(tokens.data(), static_cast<std::uint32_t>(tokens.size())));
}

inline std::unique_ptr<CZkIndexExpression> Expr(std::vector<Piece> pieces) {
  auto e = std::make_unique<CZkIndexExpression>();
  Fill(*e, std::move(pieces));
  return e;
}

inline std::unique_ptr<CZkIndexFunctionParam> Arg(std::vector<Piece> pieces) {
  auto a = std::make_unique<CZkIndexFunctionParam>();
  Fill(*a, std::move(pieces));
  return a;
}

// A call of a built-in function; each argument is a program of its own.
inline Piece Call(const char* name, std::vector<std::vector<Piece>> args = {}) {
  auto f = std::make_unique<CZkIndexExpressionFunction>();
  f->SetName(name, std::strlen(name));
  for (auto& a : args) f->AddParam(Arg(std::move(a)));
  return Piece{IndexToken{}, std::move(f), nullptr};
}

// A call of a test function in place of a built-in one.
inline Piece CallImpl(BuiltinImpl impl, std::vector<std::vector<Piece>> args = {}) {
  Piece p = Call("TEST", std::move(args));
  p.call->Impl = impl;
  return p;
}

inline Piece Ref(std::unique_ptr<CZkIndexRefother> r) { return Piece{IndexToken{}, nullptr, std::move(r)}; }

// Bars of a day-bar series: closes as given, opens as given (or the close), prices scaled by 100.
inline std::vector<BarRecord> Bars(std::initializer_list<std::uint32_t> closes, std::vector<std::uint32_t> opens = {}) {
  std::vector<BarRecord> bars;
  PackedTime day = MakePackedTime(2006, 1, 1, 15, 0);
  std::size_t i = 0;
  for (std::uint32_t c : closes) {
    const std::uint32_t o = i < opens.size() ? opens[i] : c;
    bars.push_back(BarRecord{day, c, o, std::max(c, o) + 5, std::min(c, o) - 5, 100.0f + i, 1000.0f + i, c + 1});
    PackedTimeNextDay(&day);
    ++i;
  }
  return bars;
}

inline IndexCalcContext ContextOver(const std::vector<BarRecord>& bars, std::uint32_t divisor = 100) {
  IndexCalcContext c;
  c.DataType = 7;
  c.Multiplier = 1;
  std::memcpy(c.Code, "CU0601", 6);
  c.Bars = bars.data();
  c.BarCount = static_cast<std::uint32_t>(bars.size());
  c.PriceDivisor = divisor;
  c.PassSerial = TakePassSerial();
  return c;
}

inline double EvalAt(CZkIndexExpression& e, IndexCalcContext c, std::uint32_t bar) {
  c.BarIndex = bar;
  return e.Evaluate(c);
}

}  // namespace zenterm::testing
