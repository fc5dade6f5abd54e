/*
 * Holds the editor's rules that need no window: checking and storing parameter rows, building the
 * text inserted for a function or colour, and mapping byte spans to characters. The functions keep
 * no state between calls; ReadParamRows alone writes to an object of the caller, the index it
 * fills. Failures there come back as message text, with an empty string for success. Names are
 * checked and cut in GBK, the encoding they are stored in.
 */
#include "analysis/formula/dialogs/formula_editor_rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "platform/text.h"

namespace zenterm {
namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Ignores the case of name but not of the list, so entries in names must be written in upper case.
bool NameIn(std::string_view name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (plat::AsciiUpper(name) == n) return true;
  }
  return false;
}

// The template of a chosen function: "%s" is its name, each '#' one step of the caret back.
const char* TemplateOf(std::string_view name, int maxArgs) {
  // The named cases come before the tests on maxArgs, so they win whatever count is passed. The
  // trailing marks give the caret position: "DRAWTEXT(,,'')" with five steps back puts it right
  // after the opening bracket.
  if (NameIn(name, {"DRAWBMP", "DRAWTEXT"})) return "%s(,,'')#####";
  if (NameIn(name, {"ISCONTRACT", "ISSTOCK"})) return "%s('')##";
  if (NameIn(name, {"DRAWICON", "FILLRGN"})) return "%s(,,)###";
  if (NameIn(name, {"DRAWBKBMP"})) return "%s(,'')####";
  if (NameIn(name, {"PARTLINE", "POLYLINE"})) return "%s(,)##";
  if (NameIn(name, {"DRAWGBK", "DRAWNUMBER", "DRAWKLINE", "DRAWBARLINE"})) return "%s(,,,)####";
  if (NameIn(name, {"STICKLINE", "DRAWLINE", "DRAWSL"})) return "%s(,,,,)#####";
  // These go behind an existing expression, hence the leading comma and no caret steps.
  if (NameIn(name, {"ALIGN", "VALIGN", "LINETHICK", "CIRCLEDOT", "COLORSTICK", "CROSSDOT", "POINTDOT", "STICK",
                    "VOLSTICK", "PRECIS", "COLOR", "FONTSIZE"})) {
    return ",%s";
  }
  if (NameIn(name, {"+", "-", "*", "/", "<", ">", "<=", ">=", "=", "<>"})) return "%s";
  if (NameIn(name, {"()", "{}"})) return "%s#";
  // No "%s" here, so the name is dropped and the text is "$" in double quotes, with the caret
  // before the dollar sign.
  if (!name.empty() && name.front() == '"') return "\"$\"##";
  if (NameIn(name, {"AND", "OR"})) return " %s ";
  if (NameIn(name, {"REFLINE"})) return "%s:;#";
  if (maxArgs == 2 || NameIn(name, {"MAX", "MIN"})) return "%s(,)##";
  if (maxArgs == 0) return "%s";
  if (maxArgs == 3) return "%s(,,)###";
  return "%s()#";
}

}  // namespace

std::string FormatParamNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// The copy supplies the terminating NUL that atof needs and a string_view does not promise. Text
// that starts with no number gives 0.
double ReadParamNumber(std::string_view text) { return std::atof(std::string(text).c_str()); }

bool ValidParamName(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    const auto c = static_cast<unsigned char>(gbk[i]);
    if (IsAsciiLetter(c) || c == '_') continue;
    if (c >= '0' && c <= '9') {
      if (i == 0) return false;
      continue;
    }
    // Other single-byte characters are refused, and so is a lead byte with nothing after it.
    if (c < 0x81 || i + 1 >= gbk.size()) return false;
    const auto trail = static_cast<unsigned char>(gbk[i + 1]);
    if (trail < 0x40 || trail > 0xFE || trail == 0x7F) return false;
    // Steps over the trail byte, which may have the value of an ASCII character and must not be
    // judged as one.
    ++i;
  }
  return true;
}

std::string ReadParamRows(const EditorParamRow (&rows)[kEditorParamRows], CZkIndex& index) {
  index.ParamCount = 0;
  for (int r = 0; r < kEditorParamRows; ++r) {
    const EditorParamRow& row = rows[r];
    // Cut to the stored length before the checks, so two long names that differ only beyond the
    // field count as duplicates.
    const std::string name = plat::GbkTruncate(plat::Utf8ToGbk(row.name), sizeof(CZkIndexParam::Name) - 1);
    // A row without a name is skipped whatever its numbers say, yet messages still use the grid's
    // row number.
    if (name.empty()) continue;
    const std::string number = std::to_string(r + 1);
    if (!ValidParamName(name)) {
      return FormatIndexText("参数 %d 名称错误。参数名称只能由字母、汉字、数字和下划线组成，并且首字符不能为数字。  ", number);
    }
    if (index.FindParam(name.c_str()) >= 0) {
      return FormatIndexText("参数 %d 名称与已有参数重复，请使用其它名称。  ", number);
    }
    CZkIndexParam param;
    std::memcpy(param.Name, name.data(), name.size());
    param.MinValue = ReadParamNumber(row.minimum);
    param.MaxValue = ReadParamNumber(row.maximum);
    if (param.MinValue > param.MaxValue) {
      return FormatIndexText("错误。参数 %d 的最小值必须小于等于最大值。  ", number);
    }
    param.DefaultValue = ReadParamNumber(row.defaultValue);
    // Both ends are allowed. A row with only a name reads as 0, 0 and 0 and passes.
    if (param.DefaultValue < param.MinValue || param.DefaultValue > param.MaxValue) {
      return FormatIndexText("错误。参数 %d 的缺省值必须介于最小值与最大值之间。  ", number);
    }
    param.Reserved = 1.0;
    param.Value = param.DefaultValue;
    (void)index.AddParam(param);
  }
  return {};
}

FunctionInsertion BuildFunctionInsertion(std::string_view name, int maxArgs) {
  FunctionInsertion out;
  std::string pattern = TemplateOf(name, maxArgs);
  // The name goes in before the marks are counted. For ISSTOCK the pattern becomes
  // "ISSTOCK('')##", giving the text "ISSTOCK('')" and caretBack 2, between the quotes.
  if (const std::size_t at = pattern.find("%s"); at != std::string::npos) pattern.replace(at, 2, name);
  // The name itself may hold '#' only in theory; only the template's trailing steps count.
  while (!pattern.empty() && pattern.back() == '#') {
    pattern.pop_back();
    ++out.caretBack;
  }
  out.text = std::move(pattern);
  return out;
}

std::string ColorInsertion(std::uint32_t color) {
  char text[16];
  std::snprintf(text, sizeof text, "    %08X", static_cast<unsigned>(color));
  std::string out = text;
  // Overwrites the four blanks and the top two hex digits, leaving the low six: 0x000000FF gives
  // ",COLOR0000FF".
  out.replace(0, 6, ",COLOR");
  return out;
}

// Walks the text once, counting characters until the byte offsets are reached. In a text of one
// two-byte character followed by "A", pos 2 and len 1 give start 1 and end 2.
CharSpan GbkSpanToChars(std::string_view gbk, std::int32_t pos, std::uint32_t len) {
  const std::size_t from = pos < 0 ? 0 : static_cast<std::size_t>(pos);
  const std::size_t to = from + len;
  CharSpan span;
  int chars = 0;
  bool startSet = false;
  std::size_t i = 0;
  while (i < gbk.size()) {
    // An offset inside a pair moves the start to the next whole character.
    if (!startSet && i >= from) {
      span.start = chars;
      startSet = true;
    }
    if (i >= to) break;
    const auto c = static_cast<unsigned char>(gbk[i]);
    // A CR LF pair counts as one character, like the single line break in the text box.
    const bool pair = (plat::IsGbkLeadByte(c) && i + 1 < gbk.size()) || (c == '\r' && i + 1 < gbk.size() && gbk[i + 1] == '\n');
    i += pair ? 2 : 1;
    ++chars;
  }
  // A position at or past the end gives an empty span behind the last character.
  if (!startSet) span.start = chars;
  span.end = chars < span.start ? span.start : chars;
  return span;
}

}  // namespace zenterm
