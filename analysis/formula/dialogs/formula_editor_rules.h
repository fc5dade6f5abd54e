// The formula editor's rules that need no window: the parameter grid's rows read into an
// indicator with their checks, the number texts of the grid, the text that "插入函数" and
// "插入颜色" put into the formula, and the mapping of the compiler's byte span to the
// characters of the formula box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/formula/indicator.h"

namespace zenterm {

inline constexpr int kEditorParamRows = 16;

// One grid row as typed: name, minimum, maximum, default (UTF-8).
struct EditorParamRow {
  std::string name;
  std::string minimum;
  std::string maximum;
  std::string defaultValue;
};

// A double in the grid's text form: up to 15 significant digits, no trailing zeros.
std::string FormatParamNumber(double value);
// The grid's reading of a number: as atof, text that does not start with a number is 0.
double ReadParamNumber(std::string_view text);

// A parameter name (GBK): letters, '_', digits but not first, and whole GBK characters.
bool ValidParamName(std::string_view gbk);

// Empties the indicator's parameters and appends the rows with a name, in order. On the first
// failing row returns its message (UTF-8, the row's number in it) and keeps the parameters
// taken so far; an empty text when every row passed.
std::string ReadParamRows(const EditorParamRow (&rows)[kEditorParamRows], CZkIndex& index);

// The text "插入函数" puts in for the chosen function, and how many characters the caret then
// moves back from its end to land inside the call. Names compare without letter case.
struct FunctionInsertion {
  std::string text;
  int caretBack = 0;
};
FunctionInsertion BuildFunctionInsertion(std::string_view name, int maxArgs);

// ",COLOR" and the colour's six hex digits BBGGRR (a 0x00BBGGRR colour value).
std::string ColorInsertion(std::uint32_t color);

// The compiler's span (GBK byte offset and length into the formula) as character positions
// of the same text in the formula box, where a double-byte character and a line end "\r\n"
// each take one place. Positions beyond the text stop at its end.
struct CharSpan {
  int start = 0;
  int end = 0;
};
CharSpan GbkSpanToChars(std::string_view gbk, std::int32_t pos, std::uint32_t len);

}  // namespace zenterm
