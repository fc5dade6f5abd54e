// The statement level of the formula compiler: Compile, statements with their output
// attributes, reference lines, the scanner and the colour values.
#include "analysis/formula/parser.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/indicator.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace zenterm {

// ---- Scanner

bool IsBlankChar(unsigned char c) { return (c >= 1 && c <= 32) || c == 127 || c == 255; }

// The second byte is read only after a lead byte, so p may point at the final NUL. A lead byte
// just before the NUL gives trail 0, below 64, so callers that step by two never jump over the
// terminator.
bool IsDoubleByteAt(const char* p) {
  const auto lead = static_cast<unsigned char>(p[0]);
  if (lead < 129 || lead > 254) return false;
  const auto trail = static_cast<unsigned char>(p[1]);
  return trail >= 64 && trail != 127 && trail != 255;
}

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Digits count only after the first character: "MA5" gives 3 and "5MA" gives 0. Lower-case letters
// end a name, so callers depend on the upper-casing in Compile.
std::size_t NameLength(const char* p) {
  const char* q = p;
  for (;;) {
    if (IsUpper(*q) || *q == '_' || (q != p && IsDigit(*q))) {
      ++q;
    } else if (IsDoubleByteAt(q)) {
      q += 2;
    } else {
      return static_cast<std::size_t>(q - p);
    }
  }
}

const char* SkipBlanks(const char* p) {
  while (IsBlankChar(static_cast<unsigned char>(*p))) ++p;
  return p;
}

// Loops because blanks and comments may alternate: "{a} {b}X" ends at X. Comments do not nest, so
// "{a{b}c}" resumes at "c}". An unclosed comment leaves p on the NUL, which is no blank and ends
// the next round.
const char* SkipBlanksAndComments(const char* p) {
  for (;;) {
    p = SkipBlanks(p);
    if (*p != '{') return p;
    ++p;
    while (*p && *p != '}') p += IsDoubleByteAt(p) ? 2 : 1;
    if (*p == '}') ++p;
  }
}

// The result points at c itself, not behind it; the caller has to step over it.
const char* ExpectChar(const char* p, char c) {
  p = SkipBlanksAndComments(p);
  return *p == c ? p : nullptr;
}

// An empty text and a lone "." both pass. The length limit also protects the fixed buffer in
// ParseNumberText, so the two have to change together.
bool IsNumberText(const char* text, std::size_t length) {
  if (length >= 32) return false;
  int dots = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '.') {
      if (++dots > 1) return false;
    } else if (!IsDigit(text[i])) {
      return false;
    }
  }
  return true;
}

double ParseNumberText(const char* text, std::size_t length) {
  if (!IsNumberText(text, length)) return 0;
  // A '0' in front makes ".5" and "." readable; from_chars does not follow the C locale.
  char buffer[34] = "0";
  // At most 31 characters follow the '0', so the copy fits in 34 bytes. ".5" becomes "0.5", "12"
  // becomes "012" and still reads as 12, and an empty text becomes "0".
  std::memcpy(buffer + 1, text, length);
  double value = 0;
  const auto [end, error] = std::from_chars(buffer, buffer + 1 + length, value);
  return error == std::errc() ? value : 0;
}

// ---- Errors, keywords, numbers and colours

std::nullptr_t FormulaErrors::Fail(const char* messageUtf8, const char* at, std::size_t length) const {
  // at has to point into the text that begins at Base, because the position is the distance
  // between the two.
  Index.SetError(messageUtf8, static_cast<std::int32_t>(at - Base), static_cast<std::uint32_t>(length));
  return nullptr;
}

std::nullptr_t FormulaErrors::FailAt(const char* messageUtf8, const char* at) const {
  return Fail(messageUtf8, at, *at ? 1 : 0);
}

// Stepping by single bytes is enough: trail bytes start at 64, so none can pass for ',' (44) or
// ';' (59). A '{' does not end the word, so "RED{x}" is one word.
std::size_t AttributeWordLength(const char* p) {
  const char* q = p;
  while (*q && *q != ',' && *q != ';' && !IsBlankChar(static_cast<unsigned char>(*q))) ++q;
  return static_cast<std::size_t>(q - p);
}

// Only the prefix is compared, and what follows is left to the caller: "STICKY" matches STICK and
// leaves "Y". strncmp stops at the NUL, so a text shorter than the keyword is no problem.
std::size_t StartsWithKeyword(const char* p, const char* keyword) {
  const std::size_t n = std::strlen(keyword);
  return std::strncmp(p, keyword, n) == 0 ? n : 0;
}

// value is written only on success. Errors mark the single offending character for a non-digit and
// the whole number when it is too long or out of range.
const char* ParseDecimalField(const FormulaErrors& errors, const char* p, const DecimalField& field,
                              std::uint32_t& value) {
  char range[96];
  std::snprintf(range, sizeof range, "此处需要十进制整数，取值范围 %u - %u 。", field.Min, field.Max);
  if (!IsDigit(*p)) return field.NoDigitMessage ? errors.FailAt(field.NoDigitMessage, p) : errors.FailAt(range, p);
  const char* q = p;
  while (*q && *q != ',' && *q != ';' && !IsBlankChar(static_cast<unsigned char>(*q)) &&
         !(field.EndsAtParen && *q == ')')) {
    if (!IsDigit(*q)) return errors.Fail(range, q, 1);
    ++q;
  }
  const auto length = static_cast<std::size_t>(q - p);
  // Ten digits at most keep the sum below within 64 bits. Leading zeros count too, so eleven zeros
  // are refused as too long.
  if (length > 10) {
    char tooLong[96];
    std::snprintf(tooLong, sizeof tooLong, "数值太长。此处取值范围为 %u - %u 。", field.Min, field.Max);
    return errors.Fail(tooLong, p, length);
  }
  std::uint64_t n = 0;
  for (const char* d = p; d < q; ++d) n = n * 10 + static_cast<std::uint64_t>(*d - '0');
  // The range is tested on the full 64-bit number, before it is narrowed. With limits 0 to 6, "06"
  // passes and "7" fails; without the check, 9999999999 ends as 2147483647.
  if (field.CheckRange && (n < field.Min || n > field.Max)) return errors.Fail(range, p, length);
  // Ten digits may pass 32 bits; an unchecked number is held at the largest i32.
  value = static_cast<std::uint32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
  return q;
}

namespace {

struct NamedColor {
  const char* Name;
  std::uint32_t Value;
};

// Blue is the high byte and red the low one, hence RED as 0x0000FF. ParseColorValue compares whole
// words, so the order is free and RED cannot catch LIRED.
constexpr NamedColor kNamedColors[] = {
    {"RED", 0x0000FF},     {"BLUE", 0xFF0000},    {"GRAY", 0x808080},     {"LIME", 0x00FF00},
    {"NAVY", 0x800000},    {"TEAL", 0x808000},    {"CYAN", 0xFFFF00},     {"AQUA", 0xFFFF00},
    {"GREEN", 0x00FF00},   {"WHITE", 0xFFFFFF},   {"OLIVE", 0x008080},    {"BROWN", 0x000084},
    {"YELLOW", 0x00FFFF},  {"SILVER", 0xC0C0C0},  {"MAROON", 0x000080},   {"PURPLE", 0x800080},
    {"MAGENTA", 0xFF00FF}, {"FUCHSIA", 0xFF00FF}, {"LIRED", 0x8484FF},    {"LIGREEN", 0x00FF84},
    {"LIBLUE", 0xFFFF00},
};

// Lower-case digits give -1; formula text has been upper-cased before it gets here.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char kBadColor[] = "颜色值格式不正确。";

}  // namespace

// Tries names first, then SYSCOLOR, then six hex digits, so a six-letter name such as YELLOW never
// reaches the hex reader. For a theme entry value is left as it was, and the caller has to look at
// themeEntry first.
const char* ParseColorValue(const FormulaErrors& errors, const char* p, std::uint32_t& value, int& themeEntry) {
  const std::size_t length = AttributeWordLength(p);
  const std::string_view text(p, length);
  for (const NamedColor& c : kNamedColors) {
    if (text == c.Name) {
      value = c.Value;
      themeEntry = -1;
      return p + length;
    }
  }
  if (text.starts_with("SYSCOLOR")) {
    const std::string_view digits = text.substr(8);
    // With one or two characters, testing the first and the last covers them all. "SYSCOLOR7" and
    // "SYSCOLOR07" both give entry 7.
    if (digits.empty() || digits.size() > 2 || !IsDigit(digits[0]) || !IsDigit(digits.back())) {
      return errors.Fail(kBadColor, p, length);
    }
    const int entry = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
    if (entry > 63) return errors.Fail(kBadColor, p, length);
    themeEntry = entry;
    return p + length;
  }
  if (length != 6) return errors.Fail(kBadColor, p, length ? length : 1);
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const int d = HexDigit(p[i]);
    if (d < 0) return errors.Fail(kBadColor, p + i, 1);
    // Each digit moves the earlier ones up four bits: "FF8000" ends as 0xFF8000, which is blue
    // 255, green 128 and red 0.
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  value = v;
  themeEntry = -1;
  return p + length;
}

// ---- Statements

namespace {

constexpr char kSyntaxError[] = "语法错误。";
constexpr char kNoMemory[] = "内存不足。";

struct OutputStyle {
  const char* Keyword;
  std::uint8_t Style;
};

// Matched as prefixes in this order.
constexpr OutputStyle kOutputStyles[] = {
    {"KSTICK", IndexStyleKStick},          {"BARSTICK", IndexStyleBarStick},
    {"TOWERSTICK", IndexStyleTowerStick},  {"VOLSTICK", IndexStyleVolStick},
    {"COLORSTICK", IndexStyleColorStick},  {"CIRCLEDOT", IndexStyleCircleDot},
    {"CROSSDOT", IndexStyleCrossDot},      {"POINTDOT", IndexStylePointDot},
    {"STICK", IndexStyleStick},            {"POINTFIGURE", IndexStylePointFigure},
    {"SSL_ZENTRIKINTERNAL", IndexStyleSslInternal},
};

// One attribute of an output line at p (after its comma); the position after it.
const char* ParseOutputAttribute(const FormulaErrors& errors, const char* p, CZkIndexVariable& variable) {
  // Styles are tried before COLOR, since COLORSTICK would otherwise be read as COLOR with the bad
  // value "STICK". All styles share one field, so the last one on a line wins.
  for (const OutputStyle& s : kOutputStyles) {
    if (const std::size_t n = StartsWithKeyword(p, s.Keyword)) {
      variable.Style = s.Style;
      return p + n;
    }
  }
  std::uint32_t value = 0;
  if (const std::size_t n = StartsWithKeyword(p, "PRECIS")) {
    // The number has to follow the keyword directly: "PRECIS3" sets 3, while "PRECIS 3" is an
    // error. The variable changes only when the number is accepted.
    const char* end = ParseDecimalField(errors, p + n, {0, 6, true, false, kSyntaxError}, value);
    if (end) variable.Precision = static_cast<std::int32_t>(value);
    return end;
  }
  if (const std::size_t n = StartsWithKeyword(p, "COLOR")) {
    int entry = -1;
    const char* end = ParseColorValue(errors, p + n, value, entry);
    if (!end) return nullptr;
    // A theme entry is kept as its index, so that the line follows a later theme change.
    variable.Flags |= VariableExplicitColor;
    if (entry >= 0) {
      variable.Color = static_cast<std::uint32_t>(entry);
      variable.Flags |= VariablePaletteColor;
    } else {
      variable.Color = value;
      // An earlier attribute on the same line may have set the flag: ",COLORSYSCOLOR3,COLORRED"
      // has to end as plain red, not as a theme index.
      variable.Flags &= ~VariablePaletteColor;
    }
    return end;
  }
  if (const std::size_t n = StartsWithKeyword(p, "LINETHICK")) {
    const char* end = ParseDecimalField(
        errors, p + n, {0, 7, true, false, "语法错误。此处需要十进制整数，取值范围 0 - 7 。"}, value);
    if (end) variable.LineThick = static_cast<std::int32_t>(value);
    return end;
  }
  const std::size_t word = AttributeWordLength(p);
  return errors.Fail("控制符不可识别或不可在此使用。", p, word ? word : 1);
}

// The attribute list after an output's expression, up to and with its ';'.
const char* ParseOutputAttributes(const FormulaErrors& errors, const char* p, CZkIndexVariable& variable) {
  for (;;) {
    p = SkipBlanksAndComments(p);
    if (*p == ';') return p + 1;
    // The last statement of a formula may go without its ';'.
    if (*p == 0) return p;
    if (*p != ',') return errors.Fail(kSyntaxError, p, 1);
    // Each comma has to bring an attribute: in ",," or ",;" the next character is no keyword and
    // is reported.
    p = ParseOutputAttribute(errors, SkipBlanksAndComments(p + 1), variable);
    if (!p) return nullptr;
  }
}

// Values enter the indicator as they are read, so an error at a later value returns null with the
// earlier ones already added.
const char* ScanRefLines(const FormulaErrors& errors, const char* p) {
  constexpr char kBadNumber[] = "语法错误，数值格式不正确。";
  p = SkipBlanksAndComments(p);
  // An empty list is accepted and adds nothing.
  if (*p == ';') return p + 1;
  if (*p == 0) return p;
  for (;;) {
    p = SkipBlanksAndComments(p);
    if (!IsDigit(*p) && *p != '+' && *p != '-' && *p != '.') return errors.Fail("设置参考线时必须使用数值。", p, 1);
    const bool negative = *p == '-';
    // Blanks may stand between sign and number, so "- 5" reads as -5.
    if (*p == '+' || *p == '-') p = SkipBlanks(p + 1);
    const char* number = p;
    while (IsDigit(*p) || *p == '.') ++p;
    const auto length = static_cast<std::size_t>(p - number);
    // The scan above takes any run of digits and dots, so "1.2.3" arrives whole and is refused
    // here for its second dot.
    if (!IsNumberText(number, length)) return errors.Fail(kBadNumber, number, length);
    const char* dot = static_cast<const char*>(std::memchr(number, '.', length));
    // Decimals are counted from the text, which keeps trailing zeros: "12.50" gives 2, "5." and
    // "5" give 0.
    const auto decimals = static_cast<std::int32_t>(dot ? p - dot - 1 : 0);
    // Read without its sign, which is applied only to a nonzero value, so "-0" is added as plain
    // 0.
    const double magnitude = ParseNumberText(number, length);
    p = SkipBlanksAndComments(p);
    if (*p && *p != ',' && *p != ';') return errors.Fail(kBadNumber, p, 1);
    // A repeated value and values past the sixteenth are dropped without a word.
    (void)errors.Index.AddRefLine(negative && magnitude != 0 ? -magnitude : magnitude, decimals);
    if (*p == ';') return p + 1;
    if (*p == 0) return p;
    // Past the comma the loop demands another number, so "1,;" is an error.
    ++p;
  }
}

// An expression statement (named or not) from exprStart, with its attributes.
const char* ParseOutputStatement(const FormulaErrors& errors, const char* exprStart, const MarketRegistry* instruments,
                                 std::unique_ptr<CZkIndexVariable>& variable) {
  CZkIndex& index = errors.Index;
  variable->Expression.reset(new (std::nothrow) CZkIndexExpression);
  if (!variable->Expression) return errors.Fail(kNoMemory, exprStart, 0);
  bool fullRecalc = false;
  const std::size_t n =
      ParseExpression(&index, exprStart, variable->Expression.get(), instruments, &fullRecalc);
  if (n == 0) {
    // ParseExpression counts from exprStart, while errors here count from Base. In "A:..." the
    // expression starts at byte 2, so its error at 3 becomes 5.
    index.ErrorPos += static_cast<std::int32_t>(exprStart - errors.Base);
    return nullptr;
  }
  // ParseExpression also stops at a ')' that closes nothing; such a character is reported here as
  // a syntax error.
  const char* end = ParseOutputAttributes(errors, exprStart + n, *variable);
  if (!end) return nullptr;
  // AnyNeedsFullRecalc later finds the flag here and raises it to the whole indicator.
  if (fullRecalc) variable->Flags |= VariableNeedsFullRecalc;
  // The indicator takes ownership only once the whole statement has been accepted. On the earlier
  // returns the variable stays with ParseStatement, which frees it.
  index.AppendVariable(std::move(variable));
  return end;
}

// A statement NAME: or NAME:= (the ':' at colon); the position after it.
const char* ParseNamedStatement(const FormulaErrors& errors, const char* name, std::size_t nameLength,
                                const char* colon, const MarketRegistry* instruments, std::unique_ptr<CZkIndexVariable>& variable) {
  CZkIndex& index = errors.Index;
  // The length is in bytes, so seven double-byte characters (14 bytes) fit and eight do not.
  if (nameLength > 15) return errors.Fail("变量名太长，名称最长为 15 个字符。", name, nameLength);
  // REFLINE is settled before the name checks and never becomes a variable; the object prepared by
  // ParseStatement is simply freed. "REFLINE:=" fails, as '=' starts no number.
  if (nameLength == 7 && std::memcmp(name, "REFLINE", 7) == 0) {
    if (index.RefLineCount != 0) return errors.Fail("参考线重复定义。", name, 7);
    return ScanRefLines(errors, colon + 1);
  }
  if (index.FindParamN(name, nameLength) >= 0) {
    return errors.Fail("变量名称与参数名称重复，请使用其它名称。", name, nameLength);
  }
  if (index.FindVariableN(name, nameLength) >= 0) {
    return errors.Fail("变量名称与已有变量相同，请使用其它名称。", name, nameLength);
  }
  const char* exprStart = colon + 1;
  // "A:=C" is kept for use by other expressions without the visible flag, while "A:C" gets it.
  if (*exprStart == '=') {
    ++exprStart;
  } else {
    variable->Flags |= VariableVisibleOutput;
  }
  // Only a look ahead: an empty expression is caught here so that the error can mark the name.
  // Parsing itself still starts at exprStart.
  const char* first = SkipBlanksAndComments(exprStart);
  if (*first == 0 || *first == ',' || *first == ';') return errors.Fail("变量的表达式不能为空。", name, nameLength);
  // Named before the expression is parsed, because the expression may refer to this variable
  // through CurrentVariable.
  variable->SetName(name, nameLength);
  return ParseOutputStatement(errors, exprStart, instruments, variable);
}

}  // namespace

std::size_t ParseRefLines(CZkIndex* index, const char* text) {
  if (!index || !text) return 0;
  const char* end = ScanRefLines({*index, text}, text);
  return end ? static_cast<std::size_t>(end - text) : 0;
}

// Chooses the kind of statement from the leading name: a ':' after it makes a named output or
// REFLINE, a draw function name a draw statement, and everything else an unnamed output. The ':'
// is tested first, so a draw function name followed by ':' is treated as a variable name.
std::size_t ParseStatement(CZkIndex* index, const char* text, const MarketRegistry* instruments, const UtilSettings& theme) {
  if (!index || !text) return 0;
  const FormulaErrors errors{*index, text};
  const char* p = SkipBlanksAndComments(text);
  if (*p == ';') return static_cast<std::size_t>(p + 1 - text);
  if (*p == 0) return static_cast<std::size_t>(p - text);
  if (*p == ',') {
    errors.Fail("语法错误。", p, 1);
    return 0;
  }
  // The statement's variable, which an expression may name to read its own series.
  std::unique_ptr<CZkIndexVariable> variable(new (std::nothrow) CZkIndexVariable);
  if (!variable) {
    errors.Fail(kNoMemory, text, 0);
    return 0;
  }
  // A borrowed pointer, valid only during this call; no return may come between here and the reset
  // below.
  index->CurrentVariable = variable.get();
  const char* end = nullptr;
  const std::size_t nameLength = NameLength(p);
  const char* afterName = nameLength ? SkipBlanksAndComments(p + nameLength) : p;
  if (nameLength && *afterName == ':') {
    end = ParseNamedStatement(errors, p, nameLength, afterName, instruments, variable);
  } else if (nameLength && IsDrawFunctionName(p, nameLength)) {
    const std::size_t n = ParseDrawStatement(index, p, instruments, theme);
    if (n) {
      end = p + n;
    } else {
      // ParseDrawStatement counted from p, so the blanks and comments skipped before it are added.
      // The other branches already report relative to text.
      index->ErrorPos += static_cast<std::int32_t>(p - text);
    }
  } else {
    variable->Flags |= VariableVisibleOutput;
    end = ParseOutputStatement(errors, p, instruments, variable);
  }
  // Unless it was handed to the indicator, the variable dies with this function, and the pointer
  // would dangle.
  index->CurrentVariable = nullptr;
  return end ? static_cast<std::size_t>(end - text) : 0;
}

// ---- Compilation

namespace {

bool AnyNeedsFullRecalc(const CZkIndex& index) {
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (v->Flags & VariableNeedsFullRecalc) return true;
  }
  for (const CZkIndexDraw* d = index.DrawStatements.get(); d; d = d->Next.get()) {
    if (d->Flags & IndexNeedsFullRecalc) return true;
  }
  return false;
}

}  // namespace

// Drops the old program, stores and upper-cases the text, then compiles it statement by statement.
// Parameters have to be in place beforehand, since names are checked against them.
bool CZkIndex::Compile(const char* text, const MarketRegistry* instruments, const UtilSettings& theme) {
  RefLineCount = 0;
  CurrentVariable = nullptr;
  Variables.reset();
  DrawStatements.reset();
  SetError("", 0, 0);
  if (!text) text = "";
  if (*SkipBlanksAndComments(text) == 0) {
    // The definition stays: importers keep an indicator whose formula is empty.
    SetError("指标公式不能为空。", 0, 0);
    return false;
  }
  // A text inside the formula buffer itself is copied out before the buffer is rewritten.
  std::string own;
  if (FormulaText && text >= FormulaText && text < FormulaText + MemSize(FormulaText)) {
    own = text;
    text = own.c_str();
  }
  // On failure the error is set before Clear, which keeps it.
  if (!SetFormulaText(text, std::strlen(text))) {
    SetError(kNoMemory, 0, 0);
    Clear();
    return false;
  }
  // Upper case from the first statement on; double-byte characters keep both bytes.
  char* start = FormulaText + (SkipBlanksAndComments(FormulaText) - FormulaText);
  const std::string upper = plat::AsciiUpper(start);
  // Overwrites in place without touching the terminator; this relies on the upper-cased text
  // having the same length.
  std::memcpy(start, upper.data(), upper.size());

  const char* p = FormulaText;
  for (;;) {
    const char* statement = SkipBlanksAndComments(p);
    // The end has to be tested here: for an empty rest ParseStatement returns 0, which the code
    // below takes for an error.
    if (*statement == 0) break;
    const std::size_t n = ParseStatement(this, statement, instruments, theme);
    if (n == 0) {
      // Clear keeps the error; the definition goes with the program.
      ErrorPos += static_cast<std::int32_t>(statement - FormulaText);
      Clear();
      return false;
    }
    // n counts from statement, not from p, which may lie before skipped blanks and comments.
    p = statement + n;
  }
  if (AnyNeedsFullRecalc(*this)) Flags |= IndexNeedsFullRecalc;
  return true;
}

bool CZkIndex::CompileFromWindow(plat::HWND window, const MarketRegistry* instruments, const UtilSettings& theme) {
  // The scanner works on GBK bytes, so the window's UTF-8 text is converted first. Compile stores
  // its own copy, and gbk may end with this function.
  const std::string gbk = plat::Utf8ToGbk(plat::GetWindowText(window));
  return Compile(gbk.c_str(), instruments, theme);
}

}  // namespace zenterm
