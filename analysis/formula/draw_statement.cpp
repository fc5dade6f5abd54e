// Draw statements: their syntax and checks, and the per-bar mask and value arrays that the
// calculation fills for the painters.
#include "analysis/formula/draw_statement.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/parser.h"

namespace zenterm {
namespace {

// Expression means that nothing follows the expressions; the other three values add one argument,
// which is stored in the statement's Text.
enum class LastArgument { Expression, Text, Picture, IconNumber };

// One row of syntax per statement, used by the parser and, through Buffers, by the calculation.
// The two must agree: Values[k] is computed from Args[k + 1], so a new row may not ask for more
// value arrays than it has arguments from slot 1 on.
struct DrawForm {
  const char* Name;
  std::int32_t Kind;
  // This is 1 for DRAWKLINE and DRAWBARLINE, which have no condition. Slot 0 then stays empty, and
  // their four expressions still line up with Values[0] to Values[3].
  int FirstSlot;        // Args index of the first expression
  int Expressions;      // expression arguments
  LastArgument Last;    // a text, picture or icon number after the expressions
  IndexDrawBuffers Buffers;
};

// DRAWTEXT, for example, reads two expressions and a text: Args[0] fills the mask and Args[1]
// fills Values[0]. Args needs five slots, as STICKLINE uses 0 to 4 and DRAWKLINE 1 to 4.
constexpr DrawForm kDrawForms[] = {
    {"DRAWTEXT", IndexDrawText, 0, 2, LastArgument::Text, {true, 1}},
    {"DRAWICON", IndexDrawIcon, 0, 2, LastArgument::IconNumber, {true, 1}},
    {"DRAWBMP", IndexDrawBmp, 0, 2, LastArgument::Picture, {true, 1}},
    {"DRAWBKBMP", IndexDrawBkBmp, 0, 1, LastArgument::Picture, {false, 0}},
    {"DRAWGBK", IndexDrawGbk, 0, 4, LastArgument::Expression, {false, 0}},
    {"DRAWNUMBER", IndexDrawNumber, 0, 4, LastArgument::Expression, {true, 3}},
    {"FILLRGN", IndexDrawFillRgn, 0, 3, LastArgument::Expression, {true, 2}},
    {"STICKLINE", IndexDrawStickLine, 0, 5, LastArgument::Expression, {true, 4}},
    {"DRAWKLINE", IndexDrawKLine, 1, 4, LastArgument::Expression, {false, 4}},
    {"PARTLINE", IndexDrawPartLine, 0, 2, LastArgument::Expression, {true, 1}},
    {"POLYLINE", IndexDrawPolyLine, 0, 2, LastArgument::Expression, {true, 1}},
    {"DRAWBARLINE", IndexDrawBarLine, 1, 4, LastArgument::Expression, {false, 4}},
    {"DRAWLINE", IndexDrawLine, 0, 5, LastArgument::Expression, {true, 4}},
    {"DRAWSL", IndexDrawSl, 0, 5, LastArgument::Expression, {true, 4}},
    {"VERTLINE", IndexDrawVertLine, 0, 1, LastArgument::Expression, {true, 0}},
};

// Matches the whole name, case included. Comparing the lengths first keeps DRAWLINE from matching
// a longer word and lets text be a slice without a terminating zero.
const DrawForm* FindDrawForm(const char* text, std::size_t length) {
  for (const DrawForm& f : kDrawForms) {
    if (std::strlen(f.Name) == length && std::memcmp(f.Name, text, length) == 0) return &f;
  }
  return nullptr;
}

constexpr char kSyntaxError[] = "语法错误。";

// An argument that starts with one of these characters is missing, as between two commas.
bool EndsArgumentList(char c) { return c == ',' || c == ';' || c == ')' || c == 0; }

// A quoted text or picture path into Text; the position after its closing quote.
const char* ParseQuotedArgument(const FormulaErrors& errors, const char* p, bool picture, CZkIndexDraw& draw) {
  if (*p != '\'') return errors.Fail("此处应使用字符串。", p, 1);
  // The scan begins after the opening quote and ends at the next one, so a text cannot contain a
  // quote. Double-byte characters are stepped over whole.
  const char* q = p + 1;
  while (*q && *q != '\'') q += IsDoubleByteAt(q) ? 2 : 1;
  if (*q != '\'') return errors.Fail("表达式意外结束。", p, static_cast<std::size_t>(q - p));
  // Leaves out both quotes: for 'AB' the closing quote is 3 past p and the length is 2.
  const auto length = static_cast<std::size_t>(q - p - 1);
  if (length == 0) return errors.Fail(picture ? "图片路径不能为空。" : "文字不能为空。", p, 2);
  // Counts bytes and keeps one for the terminating zero. A longer text is refused, not cut.
  if (length > sizeof draw.Text - 1) {
    return errors.Fail(picture ? "图片路径长度不能超过 256。" : "文字长度不能超过256（128个汉字）。", p + 1, length);
  }
  std::memcpy(draw.Text, p + 1, length);
  draw.Text[length] = 0;
  return q + 1;
}

// DRAWICON's number; painting clamps it, so any value is kept.
const char* ParseIconNumber(const FormulaErrors& errors, const char* p, CZkIndexDraw& draw) {
  std::uint32_t number = 0;
  const char* end = ParseDecimalField(errors, p, {1, 14, false, true, nullptr}, number);
  if (!end) return nullptr;
  const auto icon = static_cast<std::int32_t>(number);
  // The number's four bytes take the place of a text, so Text is not a string for this kind and
  // must be read back with the same copy.
  std::memcpy(draw.Text, &icon, sizeof icon);
  return end;
}

bool TakesLineThick(std::int32_t kind) {
  return kind == IndexDrawPartLine || kind == IndexDrawPolyLine || kind == IndexDrawLine || kind == IndexDrawSl ||
         kind == IndexDrawVertLine;
}

// One attribute at p (after its comma); the position after it.
const char* ParseDrawAttribute(const FormulaErrors& errors, const char* p, const UtilSettings& theme,
                               CZkIndexDraw& draw) {
  // Each branch changes the statement only after its value has parsed, and a repeated attribute
  // replaces the earlier one.
  std::uint32_t value = 0;
  // Horizontal alignment is the low half of Align and vertical the high half, and each branch
  // keeps the other's bits. ALIGN 1 with VALIGN 2 gives 0x00020001 in either order.
  if (const std::size_t n = StartsWithKeyword(p, "ALIGN")) {
    const char* end = ParseDecimalField(errors, p + n, {0, 2, true, false, kSyntaxError}, value);
    if (end) draw.Align = (draw.Align & 0xFFFF0000u) | value;
    return end;
  }
  if (const std::size_t n = StartsWithKeyword(p, "VALIGN")) {
    const char* end = ParseDecimalField(errors, p + n, {0, 3, true, false, kSyntaxError}, value);
    if (end) draw.Align = (draw.Align & 0xFFFFu) | value << 16;
    return end;
  }
  if (const std::size_t n = StartsWithKeyword(p, "COLOR")) {
    // An entry of 0 or more picks the colour from the theme; -1 means that value itself is the
    // colour.
    int entry = -1;
    const char* end = ParseColorValue(errors, p + n, value, entry);
    // A theme entry is taken as it is now.
    if (end) draw.Color = entry >= 0 ? theme.colors[entry] : value;
    return end;
  }
  // The kind is part of the condition here and for FONTSIZE, so on a statement that does not take
  // the attribute the word runs on to the error at the end.
  if (const std::size_t n = StartsWithKeyword(p, "LINETHICK"); n && TakesLineThick(draw.Kind)) {
    const char* end = ParseDecimalField(
        errors, p + n, {0, 7, true, false, "语法错误。此处需要十进制整数，取值范围 0 - 7 。"}, value);
    if (end) draw.LineThick = static_cast<std::uint8_t>(value);
    return end;
  }
  if (const std::size_t n = StartsWithKeyword(p, "FONTSIZE");
      n && (draw.Kind == IndexDrawText || draw.Kind == IndexDrawNumber)) {
    const char* end = ParseDecimalField(
        errors, p + n, {8, 72, true, false, "语法错误。此处需要十进制整数，取值范围 8 - 72 。"}, value);
    if (end) draw.FontSize = static_cast<std::uint8_t>(value);
    return end;
  }
  if (draw.Kind == IndexDrawPartLine) {
    struct Dot {
      const char* Keyword;
      std::uint8_t Style;
    };
    for (const Dot d : {Dot{"CIRCLEDOT", IndexStyleCircleDot}, Dot{"POINTDOT", IndexStylePointDot},
                        Dot{"CROSSDOT", IndexStyleCrossDot}}) {
      if (const std::size_t n = StartsWithKeyword(p, d.Keyword)) {
        draw.DotStyle = d.Style;
        return p + n;
      }
    }
  }
  // Marks the whole unknown word, or a single character where no word stands.
  const std::size_t word = AttributeWordLength(p);
  return errors.Fail("控制符不可识别或不可在此使用。", p, word ? word : 1);
}

// The argument list from its '(' to its ')'; the position after the ')'.
const char* ParseDrawArguments(const FormulaErrors& errors, const char* p, const DrawForm& form, const MarketRegistry* instruments,
                               bool& fullRecalc, CZkIndexDraw& draw) {
  // DRAWTEXT gives 2 + 1 = 3, STICKLINE 5 + 0 = 5.
  const int arguments = form.Expressions + (form.Last == LastArgument::Expression ? 0 : 1);
  // The caller has checked that p is at the '('.
  p = SkipBlanksAndComments(p + 1);
  for (int i = 0; i < arguments; ++i) {
    if (i > 0) {
      p = SkipBlanksAndComments(p);
      if (*p == ')') return errors.Fail("函数缺少参数。", p, 1);
      if (*p != ',') return errors.FailAt(kSyntaxError, p);
      p = SkipBlanksAndComments(p + 1);
    }
    if (EndsArgumentList(*p)) return errors.FailAt(kSyntaxError, p);
    if (i < form.Expressions) {
      auto& slot = draw.Args[form.FirstSlot + i];
      // The statement owns the expression from here on, so when a later argument fails it is freed
      // along with the statement.
      slot.reset(new (std::nothrow) CZkIndexExpression);
      if (!slot) return errors.Fail("内存不足。", p, 0);
      const std::size_t n = ParseExpression(&errors.Index, p, slot.get(), instruments, &fullRecalc);
      if (n == 0) {
        // ParseExpression counts the error position from p, while the caller expects it from the
        // start of the statement. An error at 3 in an expression that starts at 14 becomes 17.
        errors.Index.ErrorPos += static_cast<std::int32_t>(p - errors.Base);
        return nullptr;
      }
      p += n;
    } else if (form.Last == LastArgument::IconNumber) {
      p = ParseIconNumber(errors, p, draw);
    } else {
      p = ParseQuotedArgument(errors, p, form.Last == LastArgument::Picture, draw);
    }
    if (!p) return nullptr;
  }
  p = SkipBlanksAndComments(p);
  // A surplus argument ends here too, because its comma stands where the ')' is due.
  if (*p != ')') return errors.FailAt(kSyntaxError, p);
  return p + 1;
}

}  // namespace

bool IsDrawFunctionName(const char* text, std::size_t length) { return text && FindDrawForm(text, length); }

IndexDrawBuffers DrawBuffersOf(std::int32_t kind) {
  for (const DrawForm& f : kDrawForms) {
    if (f.Kind == kind) return f.Buffers;
  }
  // With no mask and no value arrays, Calculate writes nothing for such a kind.
  return {false, 0};
}

// Parses one statement from its name to its ';' or the end of the text and returns the bytes used,
// or 0 on failure. The text must end in a zero. The statement joins the index only as the last
// step, so a failed parse adds nothing to it.
std::size_t ParseDrawStatement(CZkIndex* index, const char* text, const MarketRegistry* instruments, const UtilSettings& theme) {
  if (!index || !text) return 0;
  const FormulaErrors errors{*index, text};
  const std::size_t nameLength = NameLength(text);
  const DrawForm* form = FindDrawForm(text, nameLength);
  if (!form) {
    errors.Fail(kSyntaxError, text, nameLength ? nameLength : 1);
    return 0;
  }
  std::unique_ptr<CZkIndexDraw> draw(new (std::nothrow) CZkIndexDraw(form->Kind));
  if (!draw) {
    errors.Fail("内存不足。", text, 0);
    return 0;
  }
  const char* p = SkipBlanksAndComments(text + nameLength);
  if (*p != '(') {
    errors.FailAt(kSyntaxError, p);
    return 0;
  }
  bool fullRecalc = false;
  p = ParseDrawArguments(errors, p, *form, instruments, fullRecalc, *draw);
  for (;;) {
    // Catches a failure of the argument list on the first round and of the attribute just parsed
    // on later ones.
    if (!p) return 0;
    p = SkipBlanksAndComments(p);
    // The ';' counts as used but may be missing at the end of the text: "VERTLINE(C);" returns 12
    // and "VERTLINE(C)" returns 11.
    if (*p == ';') {
      ++p;
      break;
    }
    if (*p == 0) break;
    if (*p != ',') {
      errors.Fail(kSyntaxError, p, 1);
      return 0;
    }
    p = ParseDrawAttribute(errors, SkipBlanksAndComments(p + 1), theme, *draw);
  }
  // Polylines and two-point lines join bars across the whole series.
  if (fullRecalc || form->Kind == IndexDrawPolyLine || form->Kind == IndexDrawLine) {
    draw->Flags |= IndexNeedsFullRecalc;
  }
  // Gives the statement away, so its flags must be set before this.
  index->AppendDraw(std::move(draw));
  return static_cast<std::size_t>(p - text);
}

// ---- Calculation

namespace {

// NaN compares unequal to 0 and would otherwise count as true. Negative values are true.
bool IsTrue(double v) { return v != 0 && !std::isnan(v); }

// Eight bars share a byte, lowest bit first: bar 10 is bit 2 of byte 1. Switching off matters as
// well, since a recalculation must be able to remove an old mark.
void SetBit(std::uint8_t* mask, std::uint32_t bar, bool on) {
  const auto bit = static_cast<std::uint8_t>(1u << (bar % 8));
  if (on) {
    mask[bar / 8] |= bit;
  } else {
    mask[bar / 8] &= static_cast<std::uint8_t>(~bit);
  }
}

bool BitSet(const std::uint8_t* mask, std::uint32_t bar) { return (mask[bar / 8] >> (bar % 8)) & 1; }

// An absent argument counts as 0, which as a condition is false.
double ValueOf(CZkIndexExpression* argument, const IndexCalcContext& context) {
  return argument ? argument->Evaluate(context) : 0;
}

}  // namespace

void CZkIndexDraw::Calculate(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                             const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t first,
                             std::uint32_t count, std::uint32_t priceDivisor) {
  if (count == 0 || !bars) return;
  const IndexDrawBuffers buffers = DrawBuffersOf(Kind);
  // Bars and buffers are indexed from the start of the series, not from first. With first 100 and
  // count 20, end is 120, so the mask needs 15 bytes and each value array 960. The sum is made in
  // size_t so that it does not wrap at 32 bits.
  const std::size_t end = std::size_t{first} + count;
  // The calculation sizes the buffers first; one that is missing or short is left alone.
  const bool haveMask = buffers.Mask && Mask && MemSize(Mask) >= (end + 7) / 8;
  auto haveValues = [&](int k) {
    return k < buffers.ValueArrays && Values[k] && MemSize(Values[k]) >= end * sizeof(double);
  };

  // The bar count passed is end, not count, so the bars before first stay within reach of the
  // expressions.
  IndexCalcContext context = MakeCalcContext(index, code, dataType, multiplier, nameEntry, bars,
                                             static_cast<std::uint32_t>(end), priceDivisor);

  if (Kind == IndexDrawLine) {
    if (!haveMask || !haveValues(0) || !haveValues(2) || !haveValues(3)) return;
    // Start and end bars alternate: CON1 is asked only while a start is awaited, CON2 only
    // while an end is. One pass, so the series functions of all five arguments share it.
    context.PassSerial = TakePassSerial();
    // A start still open from an earlier call is not remembered. The pairing is right only when it
    // runs from the beginning of the series, hence the full recalculation flag that the parser
    // sets for this kind.
    bool awaitingEnd = false;
    for (std::uint32_t bar = first; bar < end; ++bar) {
      context.BarIndex = bar;
      // If CON1 holds at bars 2 and 4 and CON2 at 4 and 6, bar 2 is a start and bar 4 its end;
      // CON1 is not asked at bar 4, so one bar is never both. Starts and ends share the mask, and
      // only their alternation tells them apart.
      if (!awaitingEnd) {
        if (IsTrue(ValueOf(Args[0].get(), context))) {
          SetBit(Mask, bar, true);
          Values[0][bar] = ValueOf(Args[1].get(), context);
          awaitingEnd = true;
        }
      } else if (IsTrue(ValueOf(Args[2].get(), context))) {
        SetBit(Mask, bar, true);
        Values[2][bar] = ValueOf(Args[3].get(), context);
        Values[3][bar] = ValueOf(Args[4].get(), context);
        awaitingEnd = false;
      }
    }
    return;
  }

  // The mask comes before the values because the loop below reads it to skip bars. Without it
  // there is nothing to go by, so the calculation stops.
  if (buffers.Mask) {
    if (!haveMask) return;
    context.PassSerial = TakePassSerial();
    for (std::uint32_t bar = first; bar < end; ++bar) {
      context.BarIndex = bar;
      // Written for true and false alike, which overwrites marks from an earlier calculation.
      SetBit(Mask, bar, IsTrue(ValueOf(Args[0].get(), context)));
    }
  }
  // Bands, segment lines, candles and bars need every bar; the rest only the marked ones.
  const bool everyBar = Kind == IndexDrawFillRgn || Kind == IndexDrawPartLine || Kind == IndexDrawKLine ||
                        Kind == IndexDrawBarLine;
  for (int k = 0; k < buffers.ValueArrays; ++k) {
    // Slot 0 is the condition or empty, so value array k belongs to argument k + 1.
    CZkIndexExpression* argument = Args[k + 1].get();
    if (!argument || !haveValues(k)) continue;
    // Each argument makes its own run over the bars and so takes its own serial.
    context.PassSerial = TakePassSerial();
    for (std::uint32_t bar = first; bar < end; ++bar) {
      // Skipped bars keep whatever the array held before, so for these kinds a value means
      // something only where its mask bit is set. Kinds without a mask that have value arrays are
      // all in everyBar, so Mask is not read for them.
      if (!everyBar && !BitSet(Mask, bar)) continue;
      context.BarIndex = bar;
      Values[k][bar] = argument->Evaluate(context);
    }
  }
}

}  // namespace zenterm
