// Compiled expressions: postfix token programs with their function-call and cross-instrument
// nodes, their evaluation at one bar, and the context every built-in function receives.
// GUI thread only: evaluation writes into the expression's own scratch tokens and the
// built-in functions' process-wide caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "analysis/core/market_records.h"
#include "analysis/formula/function_table.h"
#include "platform/wintypes.h"

namespace zenterm {

class CZkIndex;
class ICoreNotices;
class CZkIndexExpressionFunction;
class CZkIndexRefother;
class MarketRegistry;
struct DataAgentTable;

enum IndexTokenKind : std::uint8_t {
  IndexTokenOperator = 0,
  IndexTokenNumber = 1,
  IndexTokenParameter = 2,
  IndexTokenFunction = 3,   // ordinal in Functions
  IndexTokenVariable = 4,   // variable index; -1 the variable being calculated
  IndexTokenRefother = 5,   // ordinal in Refothers
  IndexTokenText = 6,       // quoted text, at most 7 bytes and a NUL
};

enum IndexOperator : std::uint8_t {
  IndexOpMultiply = 4,
  IndexOpDivide = 5,
  IndexOpAdd = 6,
  IndexOpSubtract = 7,
  IndexOpLess = 8,
  IndexOpGreater = 9,
  IndexOpLessEqual = 10,
  IndexOpGreaterEqual = 11,
  IndexOpEqual = 12,
  IndexOpNotEqual = 13,
  IndexOpAnd = 14,
  IndexOpOr = 15,
};

struct IndexToken {
  std::uint8_t Kind;
  union {
    std::uint8_t Operator;
    double Number;
    std::int32_t Index;   // parameter, variable or node ordinal
    char Text[8];
  };

  static IndexToken MakeOperator(IndexOperator op);
  static IndexToken MakeNumber(double value);
  static IndexToken MakeIndexed(IndexTokenKind kind, std::int32_t index);
  // Copies at most 7 bytes of a GBK text.
  static IndexToken MakeText(const char* text, std::size_t length);
};

// What every built-in function reads: the instrument and bars of the pass and its bar.
struct IndexCalcContext {
  std::uint8_t DataType = 0;           // series kind of the chart (CycleToDataType)
  std::int32_t Multiplier = 0;         // minutes or days per bar
  char Code[8] = {};                   // instrument code, not necessarily NUL-terminated
  const NameTableEntry* NameEntry = nullptr;
  const BarRecord* Bars = nullptr;
  std::uint32_t BarCount = 0;          // bars 0 .. BarCount - 1 may be read; the pass ends at the last
  std::uint32_t BarIndex = 0;          // the bar being evaluated
  std::uint32_t PriceDivisor = 0;
  CZkIndex* Index = nullptr;           // parameters and variables are read through it
  std::int32_t PassSerial = 0;         // unique to one evaluation pass
  ICoreNotices* Notices = nullptr;     // told when memory runs out (null: the error output)
};

// A number no earlier pass of the program had: the counter starts at 1 and only grows.
std::int32_t TakePassSerial();

// A context over one instrument's bars 0 .. barCount - 1, telling the index's notices; the caller
// sets BarIndex and, for a pass, PassSerial.
IndexCalcContext MakeCalcContext(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                                 const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t barCount,
                                 std::uint32_t priceDivisor);

// What a token of a program stands for during one pass of a variable (see BindPass): a
// number or a parameter as its value, a variable as its series, a call or a reference as its
// node, an operator as itself.
enum BoundTokenKind : std::uint8_t {
  BoundValue = 0,
  BoundSeries = 1,     // Series[bar] for a bar below Limit, else 0
  BoundCall = 2,       // a node whose Impl is set
  BoundRefother = 3,
  BoundOperator = 4,
};

// Code of an operator that is none of IndexOperator's: its result is 0.
inline constexpr std::uint8_t kStraightOther = 16;

struct BoundToken {
  std::uint8_t Kind;
  std::uint8_t Operator;
  std::uint8_t Code;       // the kind of an operand, the operator of an operator (or kStraightOther)
  std::uint32_t Limit;
  union {
    double Value;
    const double* Series;
    CZkIndexExpressionFunction* Call;
    CZkIndexRefother* Refother;
  };
};

// Index of the bar whose time equals time or, when none does, of the last bar before it;
// -1 for no bars or a time before the first bar.
int FindBarAtTime(const BarRecord* bars, std::uint32_t count, PackedTime time);

class CZkIndexExpression {
 public:
  CZkIndexExpression() = default;
  ~CZkIndexExpression();
  CZkIndexExpression(const CZkIndexExpression&) = delete;
  CZkIndexExpression& operator=(const CZkIndexExpression&) = delete;

  // Installs a postfix program: the token buffer (MemAlloc) gets room for three times the
  // tokens, all after the program being the evaluation's scratch space (the operand stack,
  // then the tokens resolved for a pass); an existing large enough buffer is kept. False when
  // the buffer cannot be had (the expression is then empty).
  [[nodiscard]] bool SetProgram(const IndexToken* tokens, std::uint32_t count);

  // Value at context.BarIndex. Operands are evaluated only when their operator needs them.
  double Evaluate(const IndexCalcContext& context);
  double EvalOperand(const IndexToken& token, const IndexCalcContext& context);

  // A variable's calculation evaluates its expression at every bar of a pass, and the calls in
  // it their arguments. BindPass resolves the tokens of this expression and of every argument
  // below it once for the pass (parameters to their values, variables to their series, calls to
  // their nodes), which nothing changes while the pass runs; evaluations with the pass's
  // context then read the resolved tokens. UnbindPass ends that at the end of the pass.
  void BindPass(const IndexCalcContext& context);
  void UnbindPass();
  bool BoundTo(const IndexCalcContext& context) const { return BoundSerial == context.PassSerial; }
  // The resolved tokens; only while BoundTo holds.
  const BoundToken* Bound() const { return BoundProgram; }
  // Evaluate for a bound expression.
  double EvaluateBound(const IndexCalcContext& context);
  // out[bar] = the value at bar (Evaluate with context.BarIndex = bar) for bars first .. end - 1
  // in turn; context.BarIndex is changed.
  void EvaluateRange(IndexCalcContext& context, std::uint32_t first, std::uint32_t end, double* out);

  // TokenCount 0; destroys the function and reference chains (each reference cancels its
  // subscription first); the token buffer stays.
  void Clear();
  void AddFunction(std::unique_ptr<CZkIndexExpressionFunction> node);
  void AddRefother(std::unique_ptr<CZkIndexRefother> node);
  CZkIndexExpressionFunction* FunctionAt(int ordinal) const;
  CZkIndexRefother* RefotherAt(int ordinal) const;

  // Binds every cross-instrument reference here and in the arguments of the calls.
  void BindReferences(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
                      std::uint8_t dataType, std::int32_t multiplier);
  // True when a reference here or in a call's arguments is bound to the instrument.
  bool RefersTo(const STKPTR& stock) const;

  IndexToken* Tokens = nullptr;   // MemAlloc; program, then scratch
  std::uint32_t TokenCount = 0;
  std::unique_ptr<CZkIndexExpressionFunction> Functions;
  std::unique_ptr<CZkIndexRefother> Refothers;

 private:
  // How a bound program is reduced: when every operator finds its operands and the reduction
  // would take the calls in the order they stand (or there is none), each operand is evaluated
  // where it stands; otherwise operands wait for their operator.
  enum : std::uint8_t { BoundStraightProgram, BoundLazyProgram };
  // No pass has this serial (passes count from 1, a context without a pass has 0).
  static constexpr std::int32_t kUnbound = std::numeric_limits<std::int32_t>::min();
  std::int32_t BoundSerial = kUnbound;   // the pass the resolved tokens belong to
  std::uint8_t BoundMode = BoundLazyProgram;
  const BoundToken* BoundProgram = nullptr;
};
static_assert(sizeof(BoundToken) <= sizeof(IndexToken));

// One argument of a call; the next argument hangs on Next.
class CZkIndexFunctionParam final : public CZkIndexExpression {
 public:
  std::unique_ptr<CZkIndexFunctionParam> Next;
};

// A call of a built-in function.
class CZkIndexFunction {
 public:
  CZkIndexFunction() = default;
  CZkIndexFunction(const CZkIndexFunction&) = delete;
  CZkIndexFunction& operator=(const CZkIndexFunction&) = delete;

  // Zero-fills Name, copies the text (at most 31 bytes) and binds Impl from the table.
  void SetName(const char* text, std::size_t length);
  void AddParam(std::unique_ptr<CZkIndexFunctionParam> param);
  int ParamCount() const;
  // Impl null, Name empty, arguments destroyed.
  void Clear();
  // Impl with the context and the first argument; 0 without Impl.
  double Call(const IndexCalcContext& context) { return Impl ? Impl(context, FirstParam.get()) : 0; }

  BuiltinImpl Impl = nullptr;
  char Name[32] = {};
  std::unique_ptr<CZkIndexFunctionParam> FirstParam;
};

class CZkIndexExpressionFunction final : public CZkIndexFunction {
 public:
  std::unique_ptr<CZkIndexExpressionFunction> Next;
};

inline CZkIndexExpressionFunction* CZkIndexExpression::FunctionAt(int ordinal) const {
  if (ordinal < 0) return nullptr;
  CZkIndexExpressionFunction* f = Functions.get();
  for (; f && ordinal > 0; --ordinal) f = f->Next.get();
  return f;
}

// A reference to data of another instrument ("CODE$CLOSE"). While bound it holds a
// subscription to a series of that instrument for its owner window; the series is named by
// index and fetched at each use, since a WM_AGENT_DATA handler may attach or detach series.
class CZkIndexRefother {
 public:
  CZkIndexRefother() = default;
  // Cancels the subscription.
  ~CZkIndexRefother();
  CZkIndexRefother(const CZkIndexRefother&) = delete;
  CZkIndexRefother& operator=(const CZkIndexRefother&) = delete;

  // Binds this reference and the rest of its chain to a series of the chart's data type and
  // multiplier for the window, in the table given, its code looked up in markets (nothing is
  // bound without either); this reference's result: false for an empty code.
  bool Bind(DataAgentTable* series, const MarketRegistry* markets, plat::HWND owner,
            std::uint8_t dataType, std::int32_t multiplier);
  // The referenced data at the bar of the other instrument at or before the context's bar
  // time; 0 without a subscription, an implementation or such a bar.
  double Evaluate(const IndexCalcContext& context);
  // Cancels the subscription, if any.
  void Detach();

  static constexpr std::uint8_t kAnyMarket = 255;

  std::uint8_t MarketKind = kAnyMarket;   // 0 SH, 1 SZ; 255 any until found
  char Code[8] = {};                      // upper case, NUL-terminated
  STKPTR Instrument;                      // none until bound
  std::uint32_t PriceDivisor = 0;
  std::int32_t AgentIndex = -1;
  plat::HWND OwnerWindow = 0;
  DataAgentTable* Series = nullptr;       // the table of AgentIndex
  const MarketRegistry* Markets = nullptr;   // where Instrument's entry is looked up
  BuiltinImpl Impl = nullptr;             // a parameterless built-in such as CLOSE
  std::unique_ptr<CZkIndexRefother> Next;
};

// One element of a TOWERSTICK series; prices in the bars' integer units.
struct TowerRecord {
  std::uint32_t State;   // 0 flat start, 1 rising, 2 rising pause, 3 turning down, 4 falling,
                         // 5 falling pause, 6 turning up
  std::uint32_t RiseEnd;
  std::uint32_t RiseStart;
  std::uint32_t FallEnd;
  std::uint32_t FallStart;
};
static_assert(sizeof(TowerRecord) == 20);

// Fills records first .. first + count - 1 of a tower series from the bars' closes and
// opens, rebuilding the state over at most 32 earlier bars whose records stay as they were.
void CalculateTower(TowerRecord* series, const BarRecord* bars, std::uint32_t first, std::uint32_t count);

}  // namespace zenterm
