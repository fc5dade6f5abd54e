// The formula compiler's shared pieces: the character classes and scanner of formula text, the
// statement, expression, reference and draw-statement parsers, and the attribute numbers and
// colour values that output lines and draw statements share.
//
// Texts are NUL-terminated GBK, upper case once CZkIndex::Compile has stored them. A parser
// reports its first error into the indicator (CZkIndex::SetError) with a byte position relative
// to the text it was given and returns 0; each caller adds the offset of that text within its
// own, so that Compile ends with positions in the whole formula.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zenterm {

class CZkIndex;
class CZkIndexExpression;
class CZkIndexFunction;
class CZkIndexRefother;
class MarketRegistry;
struct UtilSettings;

// ---- Character classes and scanner

// Bytes 1..32, 127 and 255.
bool IsBlankChar(unsigned char c);
// True when p holds a double-byte character: a lead byte 129..254 and a trail byte of at least
// 64 that is neither 127 nor 255.
bool IsDoubleByteAt(const char* p);
// Length of the name at p ('A'..'Z', '_' or a double-byte character, then those and digits);
// 0 when no name starts there.
std::size_t NameLength(const char* p);
const char* SkipBlanks(const char* p);
// Skips blanks and comments ('{' to the next '}', or to the end when unclosed). Comments are
// read a character at a time, so a double-byte character whose trail byte is '}' stays inside.
const char* SkipBlanksAndComments(const char* p);
// The position of c after blanks and comments, or null when another character comes first.
const char* ExpectChar(const char* p, char c);
// Fewer than 32 characters, all digits but for at most one '.'.
bool IsNumberText(const char* text, std::size_t length);
// The value of a number text; 0 for one that IsNumberText refuses or that has no digit.
double ParseNumberText(const char* text, std::size_t length);
// One of the fifteen draw function names, compared with its exact length.
bool IsDrawFunctionName(const char* text, std::size_t length);

// ---- Parsers; each returns the bytes consumed, 0 on error. A reference's instrument must be
// one of instruments' markets; with none (a library load) it is not looked up.

// One statement (after leading blanks and comments), with its ';'. A draw statement's theme
// colour is taken from theme.
std::size_t ParseStatement(CZkIndex* index, const char* text, const MarketRegistry* instruments, const UtilSettings& theme);
// The values after "REFLINE:", with the ';'.
std::size_t ParseRefLines(CZkIndex* index, const char* text);
// A draw statement from its function name, with its attributes and ';'; appends the record.
std::size_t ParseDrawStatement(CZkIndex* index, const char* text, const MarketRegistry* instruments, const UtilSettings& theme);
// One expression, stopping before ',', ';', the end or a ')' that closes nothing; compiled into
// out when given. A call of a whole-series function sets *fullRecalc.
std::size_t ParseExpression(CZkIndex* index, const char* text, CZkIndexExpression* out, const MarketRegistry* instruments,
                            bool* fullRecalc);
// A call from its function name to its ')'.
std::size_t ParseFunctionCall(CZkIndex* index, const char* text, CZkIndexFunction* out, const MarketRegistry* instruments,
                              bool* fullRecalc);
// A cross-instrument reference from its opening double quote to its closing one.
std::size_t ParseReference(CZkIndex* index, const char* text, CZkIndexRefother* out, const MarketRegistry* instruments);

// ---- Errors, attribute numbers and colours

// Reports an error of one parser, positioned relative to the text that parser was given.
struct FormulaErrors {
  CZkIndex& Index;
  const char* Base;

  // Sets the error (UTF-8 message) once; null, so that a scanner may return it.
  std::nullptr_t Fail(const char* messageUtf8, const char* at, std::size_t length) const;
  // At one character: length 1, or 0 at the end of the text.
  std::nullptr_t FailAt(const char* messageUtf8, const char* at) const;
};

// Where an attribute's word ends for an error: at ',', ';', a blank or the end.
std::size_t AttributeWordLength(const char* p);

// A decimal number: one of an attribute right after its keyword, or DRAWICON's icon number.
struct DecimalField {
  std::uint32_t Min;
  std::uint32_t Max;
  bool CheckRange;          // DRAWICON keeps any value (painting clamps it)
  bool EndsAtParen;         // the icon number also ends at ')'
  // When no digit follows the keyword; null: the range message.
  const char* NoDigitMessage;
};
// The number at p; the position after it, or null after reporting an error.
const char* ParseDecimalField(const FormulaErrors& errors, const char* p, const DecimalField& field,
                              std::uint32_t& value);

// A colour value after COLOR: a named colour, SYSCOLORn (n 0..63, a theme entry) or BBGGRR.
// Sets value (0x00BBGGRR) and themeEntry -1, or themeEntry for a theme entry. The position after
// the colour text, or null after reporting "颜色值格式不正确。".
const char* ParseColorValue(const FormulaErrors& errors, const char* p, std::uint32_t& value, int& themeEntry);

// Bytes of a keyword when the text at p starts with it.
std::size_t StartsWithKeyword(const char* p, const char* keyword);

}  // namespace zenterm
