// Formula expressions: operands, operators and signs checked and compiled into postfix tokens in
// one scan, function calls with their arguments, and cross-instrument references.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "analysis/core/market_registry.h"
#include "analysis/formula/function_table.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/parser.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Checks the text of a formula expression and compiles it to a postfix program, or only checks it
// when no target is given. An expression hands calls and quoted references to scanners of their
// own, and a call scans its arguments as expressions again. A scanner returns the position where
// it stopped, or null with the error recorded in the index; the position of a nested error is
// shifted on the way out. Nodes join the target as they are found and the tokens only at the end,
// so a target must arrive with empty chains and may hold nodes after a failure.
constexpr char kSyntaxError[] = "语法错误。";
constexpr char kNoMemory[] = "内存不足。";
constexpr char kUnsupported[] = "不支持此函数。";
constexpr char kWrongChar[] = "错误字符。";

// Calls nest through recursion; a deeper nest is refused before it can exhaust the stack (the
// evaluation recurses the same way).
constexpr int kMaxCallDepth = 64;

// ASCII digits only, whatever the locale; a negative char, such as a GBK byte, is simply no digit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Inside an expression a comment counts only after a blank.
const char* SkipGap(const char* p) {
  // Without a blank in front the pointer comes back unchanged, so the '/' in A/B is met as a
  // division.
  return IsBlankChar(static_cast<unsigned char>(*p)) ? SkipBlanksAndComments(p) : p;
}

// Where an operand may begin, for telling a sign from a binary operator.
bool BeginsOperand(const char* p) {
  // Quotes and signs are left out, so a sign before a quoted text, a reference or another sign is
  // taken as a binary operator.
  return *p == '(' || *p == '_' || (*p >= 'A' && *p <= 'Z') || IsDigit(*p) || IsDoubleByteAt(p) ||
         (*p == '.' && IsDigit(p[1]));
}

// What may follow a ',' in an argument list: so a quoted text or a reference is first only.
bool BeginsLaterArgument(const char* p) {
  // Unlike BeginsOperand this admits a sign, and a '.' without looking at the next character; the
  // scan of the argument then checks both.
  return (*p >= 'A' && *p <= 'Z') || IsDigit(*p) || *p == '_' || *p == '+' || *p == '-' || *p == '(' || *p == '.' ||
         IsDoubleByteAt(p);
}

// Stack code of '('; operators pop down to it.
constexpr std::uint8_t kParenMarker = 0;

// Highest operator code that leaves the stack before op goes on. A lower code binds tighter, and
// the limit takes in op's own group, which makes equal operators group from the left: '+' has
// limit 7, so A-B+C pops the '-' first and becomes A B - C +. '<' has limit 11 and leaves '=' (12)
// waiting, so A=B<C means A=(B<C).
std::uint8_t PopLimit(std::uint8_t op) {
  switch (op) {
    case IndexOpMultiply:
    case IndexOpDivide:
      return 5;
    case IndexOpAdd:
    case IndexOpSubtract:
      return 7;
    case IndexOpLess:
    case IndexOpGreater:
    case IndexOpLessEqual:
    case IndexOpGreaterEqual:
      return 11;
    case IndexOpEqual:
    case IndexOpNotEqual:
      return 13;
    default:
      return op;   // AND 14, OR 15
  }
}

// Both point into the scanned text. For "A  ,B" End is at offset 3, where the caller goes on, and
// ContentEnd at 1, so that an error can mark the argument without its blanks.
struct ExpressionEnd {
  const char* End = nullptr;          // null on error
  const char* ContentEnd = nullptr;   // after the last token, before trailing blanks
};

// Declared ahead because expressions and calls contain each other. In these scanners a null out
// means check only, and a null instruments skips the test that a referenced instrument exists.
// fullRecalc may be null and is only ever set to true, so the caller clears it beforehand.
ExpressionEnd ScanExpression(CZkIndex& index, const char* text, CZkIndexExpression* out, const MarketRegistry* instruments,
                             bool* fullRecalc, int depth);
const char* ScanFunctionCall(CZkIndex& index, const char* text, CZkIndexFunction* out, const MarketRegistry* instruments,
                             bool* fullRecalc, int depth);
const char* ScanReference(CZkIndex& index, const char* text, CZkIndexRefother* out, const MarketRegistry* instruments);

// One expression: the checks of operand and operator placement, and the postfix program built
// with an operator stack as the scan goes.
class ExpressionScan {
 public:
  ExpressionScan(CZkIndex& index, const char* text, CZkIndexExpression* out, const MarketRegistry* instruments, bool* fullRecalc,
                 int depth)
      : index_(index), errors_{index, text}, text_(text), out_(out), instruments_(instruments), fullRecalc_(fullRecalc),
        depth_(depth) {}

  // Stops without consuming it at the end of the text, a ',' or ';', or a ')' that this expression
  // did not open; what may follow is for the caller to judge. Blank input gives an empty program
  // and no error here.
  ExpressionEnd Run() {
    const char* p = SkipBlanksAndComments(text_);
    contentEnd_ = p;
    for (;;) {
      const char c = *p;
      if (c == 0 || c == ',' || c == ';') break;
      if (IsBlankChar(static_cast<unsigned char>(c))) {
        p = SkipBlanksAndComments(p);
        continue;
      }
      if (c == ')') {
        // This ')' belongs to the enclosing call, which expects to find it at End.
        if (parens_ == 0) break;
        --parens_;
        CloseParen();
        // After ')' a sign is binary: (A)-B subtracts.
        p = Took(p, 1, false);
        continue;
      }
      if (c == '(') {
        ++parens_;
        ops_.push_back(kParenMarker);
        p = Took(p, 1, true);
        continue;
      }
      p = Token(p);
      if (!p) return {};
    }
    // Tested after the loop because any of the stop characters can cut off an operator's right
    // side, as in "A+" or "A+,B".
    if (operatorPending_) return {errors_.FailAt("表达式意外结束。", p)};
    // A ',' inside an open '(' ends the loop as well, so (A,B) is reported here as unbalanced.
    if (parens_ > 0) return {errors_.FailAt("括号不匹配。", p)};
    // What still waits goes out from the top, tightest operator first. For A+B*C the stack holds
    // '+' and '*', and the program ends as A B C * +.
    while (!ops_.empty()) {
      if (ops_.back() != kParenMarker) tokens_.push_back(IndexToken::MakeOperator(IndexOperator(ops_.back())));
      ops_.pop_back();
    }
    // The target receives its tokens only once the whole text has passed; before this only its
    // node chains have been touched.
    if (out_ && !out_->SetProgram(tokens_.data(), static_cast<std::uint32_t>(tokens_.size()))) {
      return {errors_.Fail(kNoMemory, text_, 0)};
    }
    return {p, contentEnd_};
  }

 private:
  // Past a token of length n; signUnary: a sign after it may be unary ('(', a comparison, AND, OR).
  const char* Took(const char* p, std::size_t n, bool signUnary) {
    // Replaced at every token but not by blanks, so "A > -B" and "A>-B" read the same.
    signUnary_ = signUnary;
    contentEnd_ = p + n;
    return p + n;
  }

  // Dispatches on the first character. Two-character comparisons are tried before their
  // one-character beginnings, otherwise "<=" would be split into '<' and '='.
  const char* Token(const char* p) {
    const char c = *p;
    if (IsDigit(c)) return OperandAllowed(p) ? Number(p) : nullptr;
    if (c == '.') {
      if (!IsDigit(p[1])) return errors_.Fail(kWrongChar, p, 1);
      // Only as the first operand.
      if (operatorPending_) return errors_.Fail("运算符使用有误。", p, 1);
      // Here no operator is pending, so an operand stands directly before the '.'. Thus .5+A and
      // -.5 pass, while A+.5 was refused just above.
      if (operandSeen_) return errors_.Fail(kSyntaxError, p, 1);
      operandSeen_ = true;
      return Number(p);
    }
    if (c == '+' || c == '-') return Sign(p);
    if (c == '*') return Binary(p, 1, IndexOpMultiply, false);
    if (c == '/') return Binary(p, 1, IndexOpDivide, false);
    if (c == '=') return Binary(p, 1, IndexOpEqual, true);
    if (c == '<') {
      if (p[1] == '>') return Binary(p, 2, IndexOpNotEqual, true);
      if (p[1] == '=') return Binary(p, 2, IndexOpLessEqual, true);
      return Binary(p, 1, IndexOpLess, true);
    }
    if (c == '>') {
      if (p[1] == '=') return Binary(p, 2, IndexOpGreaterEqual, true);
      return Binary(p, 1, IndexOpGreater, true);
    }
    if (c == '\'') return QuotedText(p);
    if (c == '"') return Reference(p);
    if (const std::size_t n = NameLength(p)) return Name(p, n);
    return errors_.Fail(kWrongChar, p, 1);
  }

  // Refuses two operands in a row, as in "A B", and otherwise records the new one.
  // operatorPending_ is never set while operandSeen_ is false, since Binary demands an operand
  // first.
  bool OperandAllowed(const char* p) {
    if (operandSeen_ && !operatorPending_) {
      errors_.Fail(kSyntaxError, p, 1);
      return false;
    }
    operandSeen_ = true;
    operatorPending_ = false;
    return true;
  }

  // Operands go straight to the output; only operators wait on the stack.
  const char* Operand(const char* p, std::size_t n, IndexToken token) {
    tokens_.push_back(token);
    return Took(p, n, false);
  }

  // Pops what binds at least as tightly, then pushes op. In A-B*C+D the '*' leaves '-' waiting,
  // and the '+' then pops '*' and '-', giving A B C * - D +. Above the last '(' the codes
  // therefore fall strictly toward the top.
  void PushOperator(std::uint8_t op) {
    const std::uint8_t limit = PopLimit(op);
    // The marker needs its own test: its code 0 is below every limit and would otherwise be popped
    // like an operator.
    while (!ops_.empty() && ops_.back() != kParenMarker && ops_.back() <= limit) {
      tokens_.push_back(IndexToken::MakeOperator(IndexOperator(ops_.back())));
      ops_.pop_back();
    }
    ops_.push_back(op);
  }

  // Completes the program of the parenthesised part and drops its marker, so operators waiting
  // outside see it as one operand.
  void CloseParen() {
    while (!ops_.empty() && ops_.back() != kParenMarker) {
      tokens_.push_back(IndexToken::MakeOperator(IndexOperator(ops_.back())));
      ops_.pop_back();
    }
    if (!ops_.empty()) ops_.pop_back();
  }

  const char* Binary(const char* p, std::size_t n, IndexOperator op, bool signUnary) {
    // A second operator in a row, or one before any operand, stops here; this is also how A*-B
    // fails, since a sign after '*' is not unary.
    if (!operandSeen_ || operatorPending_) return errors_.Fail(kSyntaxError, p, n);
    operatorPending_ = true;
    PushOperator(op);
    return Took(p, n, signUnary);
  }

  // A sign is unary after '(', a comparison, AND, OR or nothing, when an operand follows;
  // -X compiles to 0 - X.
  const char* Sign(const char* p) {
    // Looks past the sign to the next character; a sign with no operand behind it falls to Binary,
    // which reports it if it is also misplaced.
    if (!signUnary_ || !BeginsOperand(SkipGap(p + 1))) {
      return Binary(p, 1, *p == '+' ? IndexOpAdd : IndexOpSubtract, false);
    }
    // Equal flags mean that an operand may stand here: nothing read yet, or an operator waiting.
    // They differ in "3(-1)", where the '(' follows a finished operand.
    if (operandSeen_ != operatorPending_) return errors_.Fail(kSyntaxError, p, 1);
    if (*p == '-') {
      // The 0 can go out before the operator is pushed, because a unary sign never has an
      // arithmetic operator on top of the stack to be popped. A>-B+C becomes A 0 B - C + >, and
      // -A*B becomes 0 A B * -, that is 0-(A*B).
      tokens_.push_back(IndexToken::MakeNumber(0));
      PushOperator(IndexOpSubtract);
    }
    // The operand flags stay as they were, so the operand after the sign passes the same placement
    // check as one without it. A unary plus adds no token.
    return Took(p, 1, false);
  }

  // Digits with at most one '.' (a leading one included), placement already checked.
  const char* Number(const char* p) {
    const char* q = p;
    bool dot = false;
    while (IsDigit(*q) || *q == '.') {
      if (*q == '.') {
        // Marks the second point itself: in 1.2.3 the error is at offset 3.
        if (dot) return errors_.Fail("语法错误，数值格式不正确。", q, 1);
        dot = true;
      }
      ++q;
    }
    const auto length = static_cast<std::size_t>(q - p);
    // 31 characters is the longest number accepted, the point included.
    if (length >= 32) return errors_.Fail("数值太长。", p, length);
    return Operand(p, length, IndexToken::MakeNumber(ParseNumberText(p, length)));
  }

  const char* QuotedText(const char* p) {
    // Only as the first operand: a text is the argument of the functions that take one.
    if (operandSeen_) return errors_.Fail(kSyntaxError, p, 1);
    const char* q = p + 1;
    while (*q && *q != '\'') q += IsDoubleByteAt(q) ? 2 : 1;
    if (*q != '\'') return errors_.Fail("缺少对应的 ' 。", p, 1);
    operandSeen_ = true;
    const std::string_view text(p + 1, static_cast<std::size_t>(q - p - 1));
    // A longer text is cut to fit the token's 8 bytes with their NUL, not refused; the scan still
    // passes the whole text and its closing quote.
    const std::size_t kept = plat::GbkPrefixLength(text, 7);
    return Operand(p, static_cast<std::size_t>(q + 1 - p), IndexToken::MakeText(text.data(), kept));
  }

  const char* Reference(const char* p) {
    std::unique_ptr<CZkIndexRefother> node;
    if (!OperandAllowed(p) || !NewNode(node, p)) return nullptr;
    const char* end = ScanReference(index_, p, node.get(), instruments_);
    if (!end) return Nested(p);
    if (out_) out_->AddRefother(std::move(node));
    // The ordinal is the node's place in the Refothers chain, so it must advance once for each
    // node added. While only checking it counts without nodes.
    return Operand(p, static_cast<std::size_t>(end - p), IndexToken::MakeIndexed(IndexTokenRefother, refs_++));
  }

  // The order of the lookups decides what a name means: AND and OR, a call, a parameter, a
  // variable, a built-in that needs no arguments, and last the variable being defined.
  const char* Name(const char* p, std::size_t n) {
    // Tested before the '(' below, so that A AND (B) is not taken for a call of a function AND.
    if (n == 3 && std::memcmp(p, "AND", 3) == 0) return Binary(p, 3, IndexOpAnd, true);
    if (n == 2 && std::memcmp(p, "OR", 2) == 0) return Binary(p, 2, IndexOpOr, true);
    if (*SkipGap(p + n) == '(') return Call(p);
    if (!OperandAllowed(p)) return nullptr;
    constexpr char kUndefined[] = "变量未定义。";
    if (n > 15) return errors_.Fail(kUndefined, p, n);
    if (const int param = index_.FindParamN(p, n); param >= 0) {
      return Operand(p, n, IndexToken::MakeIndexed(IndexTokenParameter, param));
    }
    if (const int variable = index_.FindVariableN(p, n); variable >= 0) {
      return Operand(p, n, IndexToken::MakeIndexed(IndexTokenVariable, variable));
    }
    BuiltinFunctionRecord record;
    // A built-in that needs arguments does not match here and ends as an undefined name, unless
    // the current variable has that name.
    if (FindBuiltinFunction(p, n, record) && record.MinArgs == 0) {
      if (!record.Impl) return errors_.Fail(kUnsupported, p, n);
      if ((record.Flags & FunctionFlagWholeSeries) && fullRecalc_) *fullRecalc_ = true;
      std::unique_ptr<CZkIndexExpressionFunction> node;
      if (!NewNode(node, p)) return nullptr;
      if (out_) {
        node->SetName(p, n);
        out_->AddFunction(std::move(node));
      }
      return Operand(p, n, IndexToken::MakeIndexed(IndexTokenFunction, calls_++));
    }
    const CZkIndexVariable* current = index_.CurrentVariable;
    // strnlen stops at the array's size, as a name filling it would have no NUL.
    if (current && current->Name[0] && strnlen(current->Name, sizeof current->Name) == n &&
        std::memcmp(current->Name, p, n) == 0) {
      // Index -1 stands for the variable being calculated, which lets its expression refer to
      // itself.
      return Operand(p, n, IndexToken::MakeIndexed(IndexTokenVariable, -1));
    }
    return errors_.Fail(kUndefined, p, n);
  }

  const char* Call(const char* p) {
    std::unique_ptr<CZkIndexExpressionFunction> node;
    if (!OperandAllowed(p) || !NewNode(node, p)) return nullptr;
    // The arguments compile into expressions of their own, each counting its calls and references
    // from 0, so an inner call does not shift the ordinals here.
    const char* end = ScanFunctionCall(index_, p, node.get(), instruments_, fullRecalc_, depth_ + 1);
    if (!end) return Nested(p);
    if (out_) out_->AddFunction(std::move(node));
    return Operand(p, static_cast<std::size_t>(end - p), IndexToken::MakeIndexed(IndexTokenFunction, calls_++));
  }

  // A node for the program, none while only checking; false when the heap refuses.
  template <typename T>
  bool NewNode(std::unique_ptr<T>& node, const char* p) {
    // Success with a null node; the nested scanners take that as check only.
    if (!out_) return true;
    node.reset(new (std::nothrow) T);
    if (!node) errors_.Fail(kNoMemory, p, 0);
    return node != nullptr;
  }

  // A nested parser failed at p: its position becomes one within this expression.
  std::nullptr_t Nested(const char* p) {
    // Errors count from the start of the scanner that met them. In A+MA(C,1 2) the stray 2 is at
    // offset 2 of its argument; the call adds 5 and this adds 2, giving 9 in the whole expression.
    index_.ErrorPos += static_cast<std::int32_t>(p - text_);
    return nullptr;
  }

  CZkIndex& index_;
  FormulaErrors errors_;
  // Start of this expression, from which error positions count.
  const char* text_;
  CZkIndexExpression* out_;
  const MarketRegistry* instruments_;
  bool* fullRecalc_;
  int depth_;
  bool operandSeen_ = false;
  bool operatorPending_ = false;
  int parens_ = 0;
  bool signUnary_ = true;   // nothing before the first token
  const char* contentEnd_ = nullptr;
  std::vector<IndexToken> tokens_;
  // Waiting operators by their IndexOperator code, with kParenMarker for each open '('.
  std::vector<std::uint8_t> ops_;
  // Next ordinal in the Functions chain, shared by calls with parentheses and bare built-ins such
  // as CLOSE.
  std::int32_t calls_ = 0;
  std::int32_t refs_ = 0;
};

ExpressionEnd ScanExpression(CZkIndex& index, const char* text, CZkIndexExpression* out, const MarketRegistry* instruments,
                             bool* fullRecalc, int depth) {
  return ExpressionScan(index, text, out, instruments, fullRecalc, depth).Run();
}

// Starts at the first byte of the name, without skipping blanks, and returns the position after
// the ')'. The name is judged before the arguments are read.
const char* ScanFunctionCall(CZkIndex& index, const char* text, CZkIndexFunction* out, const MarketRegistry* instruments,
                             bool* fullRecalc, int depth) {
  const FormulaErrors errors{index, text};
  const std::size_t n = NameLength(text);
  BuiltinFunctionRecord record;
  if (!FindBuiltinFunction(text, n, record)) {
    return errors.Fail(IsDrawFunctionName(text, n) ? "绘图函数应单独使用，且不能有名称。" : kUnsupported, text, n);
  }
  // Name lets a parameter or variable hide a built-in of the same name, but a call is refused
  // then, so one name cannot mean two things in a formula.
  if (index.FindVariableN(text, n) >= 0) {
    return errors.Fail("由于已定义了同名的变量，此函数不再可用。请更改同名变量的名称。", text, n);
  }
  if (index.FindParamN(text, n) >= 0) {
    return errors.Fail("由于已定义了同名的参数，此函数不再可用。请更改同名参数的名称。", text, n);
  }
  // A function whose body is not part of the program is refused rather than evaluated to 0.
  if (!record.Impl) return errors.Fail(kUnsupported, text, n);
  // A call in the outermost expression has depth 1, so the 65th level is refused. Plain
  // parentheses use the operator stack and do not count.
  if (depth > kMaxCallDepth) return errors.Fail(kSyntaxError, text, n);
  if ((record.Flags & FunctionFlagWholeSeries) && fullRecalc) *fullRecalc = true;
  if (out) out->SetName(text, n);
  const char* p = ExpectChar(text + n, '(');
  if (!p) return errors.FailAt(kSyntaxError, SkipBlanksAndComments(text + n));
  p = SkipBlanksAndComments(p + 1);
  int count = 0;
  // With ')' at once there are no arguments, which the MinArgs test below accepts only for a
  // function that needs none.
  if (*p != ')') {
    for (;;) {
      std::unique_ptr<CZkIndexFunctionParam> param;
      if (out) {
        param.reset(new (std::nothrow) CZkIndexFunctionParam);
        if (!param) return errors.Fail(kNoMemory, p, 0);
      }
      const ExpressionEnd arg = ScanExpression(index, p, param.get(), instruments, fullRecalc, depth);
      if (!arg.End) {
        // The argument's error counts from p; this makes it count from the function name, and the
        // caller shifts it further.
        index.ErrorPos += static_cast<std::int32_t>(p - text);
        return nullptr;
      }
      // Blanks were skipped before the scan, so an end equal to the start means that nothing was
      // there, as in F(,A).
      if (arg.End == p) return errors.FailAt(kSyntaxError, p);   // an empty argument
      // Counted only after the argument has been scanned, because the error marks its full length.
      if (++count > record.MaxArgs) return errors.Fail("函数参数过多。", p, static_cast<std::size_t>(arg.ContentEnd - p));
      if (out) out->AddParam(std::move(param));
      p = SkipBlanksAndComments(arg.End);
      if (*p == ')') break;
      // The argument may also have stopped at a ';' or at the end of the text, which leaves the
      // call unclosed.
      if (*p != ',') return errors.FailAt(kSyntaxError, p);
      p = SkipBlanksAndComments(p + 1);
      // Catches F(A,) and also a quoted text or a reference after the first argument.
      if (!BeginsLaterArgument(p)) return errors.FailAt(kSyntaxError, p);
    }
  }
  if (count < record.MinArgs) return errors.Fail("函数缺少参数。", text, n);
  return p + 1;
}

// The instrument of a reference in the local market data: an SH code in market 0, an SZ code in
// market 1, any other code in market 0 and then in every other market.
bool InstrumentExists(const MarketRegistry& markets, std::uint8_t marketKind, std::string_view code) {
  auto inMarket = [&markets, code](int market) {
    const TMarketData* store = markets.GetMarket(market);
    return store && store->FindCodeIndex(code) >= 0;
  };
  if (marketKind != CZkIndexRefother::kAnyMarket) return inMarket(marketKind);
  for (int market = 0; market < markets.MarketCount(); ++market) {
    if (inMarket(market)) return true;
  }
  return false;
}

// The result points into the formula text, so its data() can serve as an error position. Comments
// are not skipped inside the quotes.
std::string_view TrimBlanks(const char* begin, const char* end) {
  while (begin < end && IsBlankChar(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && IsBlankChar(static_cast<unsigned char>(end[-1]))) --end;
  return {begin, static_cast<std::size_t>(end - begin)};
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Takes text at the opening quote, which the caller has checked, and splits the content at its
// first '$' into code and data type.
const char* ScanReference(CZkIndex& index, const char* text, CZkIndexRefother* out, const MarketRegistry* instruments) {
  const FormulaErrors errors{index, text};
  const char* close = text + 1;
  while (*close && *close != '"') close += IsDoubleByteAt(close) ? 2 : 1;
  if (*close != '"') return errors.Fail("语法错误，无与之匹配的 \" 。", text, 1);
  const char* dollar = static_cast<const char*>(std::memchr(text + 1, '$', static_cast<std::size_t>(close - text - 1)));
  if (!dollar) return errors.Fail("语法错误，目前仅支持跨品种数据调用。", text, 1);
  std::string_view code = TrimBlanks(text + 1, dollar);
  if (code.empty()) return errors.Fail("语法错误，请指定需要引用数据的品种代码。", dollar, 1);
  // Kept from before the prefix is removed, so that errors mark the code as it was typed, SH or SZ
  // included.
  const char* codeAt = code.data();
  const std::size_t codeLength = code.size();
  std::uint8_t marketKind = CZkIndexRefother::kAnyMarket;
  // Only SH or SZ with exactly six digits counts as a prefix: "sh600000" gives market 0 and code
  // 600000. Any other code may have at most 6 bytes and is looked for in every market.
  if (codeLength == 8 && Upper(code[0]) == 'S' && (Upper(code[1]) == 'H' || Upper(code[1]) == 'Z') &&
      std::all_of(code.begin() + 2, code.end(), IsDigit)) {
    marketKind = Upper(code[1]) == 'H' ? 0 : 1;
    code.remove_prefix(2);
  } else if (codeLength > 6) {
    return errors.Fail("语法错误，品种代码太长。", codeAt, codeLength);
  }
  const std::string upperCode = plat::AsciiUpper(code);
  if (instruments && !InstrumentExists(*instruments, marketKind, upperCode)) {
    return errors.Fail("错误，指定的品种不存在。", codeAt, codeLength);
  }
  const std::string_view type = TrimBlanks(dollar + 1, close);
  if (type.empty()) return errors.Fail("语法错误，请指定需要引用的数据类型。", dollar, 1);
  BuiltinFunctionRecord record;
  if (!FindBuiltinFunction(type.data(), type.size(), record)) {
    return errors.Fail("语法错误，指定的数据类型不存在。", type.data(), type.size());
  }
  // A reference is evaluated without arguments, so even a function whose arguments are optional is
  // refused.
  if (record.MaxArgs > 0) return errors.Fail("语法错误，数据类型不可引用。", type.data(), type.size());
  if (!record.Impl) return errors.Fail(kUnsupported, type.data(), type.size());
  if (out) {
    out->MarketKind = marketKind;
    // At most 6 bytes follow, so the zero fill leaves Code terminated.
    std::memset(out->Code, 0, sizeof out->Code);
    std::memcpy(out->Code, upperCode.data(), upperCode.size());
    out->Impl = record.Impl;
  }
  return close + 1;
}

}  // namespace

// Returns the bytes consumed, trailing blanks included, or 0 on failure: "A+B;C" gives 3, and the
// caller has to look at what follows. An empty text gives 0 too, without an error recorded here.
std::size_t ParseExpression(CZkIndex* index, const char* text, CZkIndexExpression* out, const MarketRegistry* instruments,
                            bool* fullRecalc) {
  if (!index || !text) return 0;
  const ExpressionEnd end = ScanExpression(*index, text, out, instruments, fullRecalc, 0);
  return end.End ? static_cast<std::size_t>(end.End - text) : 0;
}

std::size_t ParseFunctionCall(CZkIndex* index, const char* text, CZkIndexFunction* out, const MarketRegistry* instruments,
                              bool* fullRecalc) {
  if (!index || !text) return 0;
  // Starts at depth 1, as the call itself is the first level, the same as one met in an outermost
  // expression.
  const char* end = ScanFunctionCall(*index, text, out, instruments, fullRecalc, 1);
  return end ? static_cast<std::size_t>(end - text) : 0;
}

std::size_t ParseReference(CZkIndex* index, const char* text, CZkIndexRefother* out, const MarketRegistry* instruments) {
  // A text that does not begin with '"' gives 0 without an error being recorded; ScanReference
  // steps over that first character unchecked.
  if (!index || !text || *text != '"') return 0;
  const char* end = ScanReference(*index, text, out, instruments);
  return end ? static_cast<std::size_t>(end - text) : 0;
}

}  // namespace zenterm
