// Compiled programs written out as text for the parser's tests: postfix tokens separated by
// blanks, calls with their arguments in parentheses ("REF(C,1)"), references as "market:code",
// variables as "NAME: tokens" (":=" for an intermediate) joined by "; ".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "analysis/formula/indicator.h"
#include "platform/text.h"

namespace zenterm::testing {

inline std::string Gbk(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// The size passed is that of the whole ErrorText field, not of the text in it.
inline std::string ErrorMessage(const CZkIndex& index) { return plat::FieldToUtf8(index.ErrorText, sizeof index.ErrorText); }

// Declared ahead because calls and expressions nest in each other: CallText prints each argument
// through TokensOf, and TokensOf prints a call through CallText.
inline std::string TokensOf(const CZkIndexExpression& e);

// A call without arguments comes out as its bare name, so the close reads "C" and not "C()".
inline std::string CallText(const CZkIndexFunction& f) {
  std::string s = f.Name;
  if (!f.FirstParam) return s;
  s += "(";
  for (const CZkIndexFunctionParam* p = f.FirstParam.get(); p; p = p->Next.get()) {
    s += TokensOf(*p);
    if (p->Next) s += ",";
  }
  return s + ")";
}

inline std::string TokensOf(const CZkIndexExpression& e) {
  // Indexed by operator code, so the order must follow the operator values. The first four entries
  // are empty: such a token adds nothing but the blank before it.
  static const char* const kOps[] = {"", "", "", "", "*", "/", "+", "-", "<", ">", "<=", ">=", "=", "<>", "AND", "OR"};
  std::string s;
  for (std::uint32_t i = 0; i < e.TokenCount; ++i) {
    const IndexToken& t = e.Tokens[i];
    if (!s.empty()) s += " ";
    char number[32];
    switch (t.Kind) {
      case IndexTokenOperator:
        // 16 is the number of entries in kOps; a higher code would read past the table.
        s += t.Operator < 16 ? kOps[t.Operator] : "?";
        break;
      case IndexTokenNumber:
        // %g keeps six significant digits, so 1234567 prints as 1.23457e+06 and constants that
        // differ only further on look the same.
        std::snprintf(number, sizeof number, "%g", t.Number);
        s += number;
        break;
      case IndexTokenParameter:
        s += "P" + std::to_string(t.Index);
        break;
      case IndexTokenVariable:
        s += "V" + std::to_string(t.Index);
        break;
      case IndexTokenFunction: {
        const CZkIndexExpressionFunction* f = e.FunctionAt(t.Index);
        // An index without a function prints "?", so a broken program fails a text comparison
        // instead of crashing the test.
        s += f ? CallText(*f) : "?";
        break;
      }
      case IndexTokenRefother: {
        const CZkIndexRefother* r = e.RefotherAt(t.Index);
        s += r ? "\"" + std::to_string(r->MarketKind) + ":" + r->Code + "\"" : "?";
        break;
      }
      case IndexTokenText:
        s += "'" + plat::GbkToUtf8(t.Text) + "'";
        break;
      default:
        s += "?";
    }
  }
  return s;
}

inline std::string ProgramOf(const CZkIndex& index) {
  std::string s;
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (!s.empty()) s += "; ";
    s += plat::GbkToUtf8(v->Name);
    s += (v->Flags & VariableVisibleOutput) ? ":" : ":=";
    // A variable without an expression still appears, as its name and the colon alone.
    if (v->Expression) s += " " + TokensOf(*v->Expression);
  }
  return s;
}

}  // namespace zenterm::testing
