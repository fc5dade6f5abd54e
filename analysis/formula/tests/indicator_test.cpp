/*
 * Tests CZkIndex and the parameters, reference lines, variables and draw statements it owns, with
 * no library file or manager involved. Most tests fill an index by hand through the Add and Append
 * methods and then check lookups, limits, texts or colours, while the Populated fixture prepares
 * one complete index for Clear and Assign. Names, notes and errors are kept in byte fields, so
 * tests of converted text turn it back into UTF-8 before comparing. The colour tests write the
 * theme in the context's settings first, because colours are taken from it at the moment of the
 * call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// The name is copied unchecked and must fit the field with its terminator. Default and current
// value are the same, and the range is 1 to 100 for every parameter.
CZkIndexParam MakeParam(const char* name, double value) {
  CZkIndexParam p{};
  std::strcpy(p.Name, name);
  p.MinValue = 1;
  p.MaxValue = 100;
  p.DefaultValue = value;
  p.Reserved = 1;
  p.Value = value;
  return p;
}

// The caller receives ownership and normally passes it on to AppendVariable. SetName takes a
// length, so the name need not be terminated there.
std::unique_ptr<CZkIndexVariable> MakeVariable(const char* name, std::uint32_t flags, std::uint8_t style = 0) {
  auto v = std::make_unique<CZkIndexVariable>();
  v->SetName(name, std::strlen(name));
  v->Flags = flags;
  v->Style = style;
  return v;
}

TEST(Indicator, StartsEmpty) {
  CZkIndex index;
  EXPECT_STREQ(index.Name, "");
  EXPECT_EQ(index.FormulaText, nullptr);
  EXPECT_EQ(index.ParamCount, 0u);
  EXPECT_EQ(index.GetParam(0), nullptr);
  EXPECT_EQ(index.GetRefLine(0), nullptr);
  EXPECT_EQ(index.VariableAt(0), nullptr);
  // -1 asks for CurrentVariable, which a new index does not have.
  EXPECT_EQ(index.VariableAt(-1), nullptr);
  EXPECT_EQ(index.NameEntry, nullptr);
  EXPECT_EQ(index.TitleRect, plat::RECT{});
  CZkIndexDraw draw(IndexDrawText);
  EXPECT_EQ(draw.AlignOf(), 1u);
  EXPECT_EQ(draw.VAlignOf(), 1u);
  EXPECT_EQ(draw.Color, 0xFFFFFFFFu);
  EXPECT_EQ(draw.LastPointX, INT_MAX);
  CZkIndexVariable v;
  EXPECT_EQ(v.Precision, 4);
  EXPECT_EQ(v.LineThick, 1);
}

// Names are compared without regard to case, and a refused parameter leaves the list as it was.
TEST(Indicator, ParametersAreUniqueWithoutRegardToCaseAndAtMostSixteen) {
  CZkIndex index;
  EXPECT_TRUE(index.AddParam(MakeParam("N", 5)));
  EXPECT_FALSE(index.AddParam(MakeParam("n", 9)));
  EXPECT_TRUE(index.AddParam(MakeParam("长度", 9)));
  EXPECT_EQ(index.FindParam("n"), 0);
  EXPECT_EQ(index.FindParam("长度"), 1);
  EXPECT_EQ(index.FindParam("M"), -1);
  // Only the first character of "N,M" is compared, so a name can be looked up inside a formula
  // without cutting it out.
  EXPECT_EQ(index.FindParamN("N,M", 1), 0);
  // A name of 32 letters must match nothing, although it begins with the name of a parameter.
  EXPECT_EQ(index.FindParamN(std::string(32, 'N').c_str(), 32), -1);
  // N and 长度 hold places 0 and 1; P2 to P15 add 14 more, which makes the full 16.
  for (int i = 2; i < 16; ++i) EXPECT_TRUE(index.AddParam(MakeParam(("P" + std::to_string(i)).c_str(), i)));
  EXPECT_FALSE(index.AddParam(MakeParam("P16", 16)));
  EXPECT_EQ(index.ParamCount, 16u);
  index.SetParam(0, MakeParam("N", 7));
  EXPECT_EQ(index.GetParam(0)->Value, 7);
  // Place 16 is one past the last, so the call changes nothing and the place still reads as null.
  index.SetParam(16, MakeParam("X", 1));
  EXPECT_EQ(index.GetParam(16), nullptr);
}

TEST(Indicator, ReferenceLinesDropRepeatsAndStopAtSixteen) {
  CZkIndex index;
  EXPECT_TRUE(index.AddRefLine(20, 0));
  // Only the value decides what is a repeat. The call succeeds but adds nothing, and the line
  // keeps the 0 decimals of its first definition.
  EXPECT_TRUE(index.AddRefLine(20, 2));
  EXPECT_EQ(index.RefLineCount, 1u);
  EXPECT_EQ(index.GetRefLine(0)->Decimals, 0);
  // The values 1 to 15 join the line at 20, which makes 16 and leaves no room for 99.
  for (int i = 1; i < 16; ++i) EXPECT_TRUE(index.AddRefLine(i, 1));
  EXPECT_FALSE(index.AddRefLine(99, 0));
  EXPECT_TRUE(index.AddRefLine(5, 0));   // a repeat is still accepted when full
  EXPECT_EQ(index.RefLineCount, 16u);
}

TEST(Indicator, VariablesAreFoundByNameAndIndex) {
  CZkIndex index;
  index.AppendVariable(MakeVariable("MA5", VariableVisibleOutput));
  // An unnamed output takes its place in the order, so 差值 stands at 2, but a search for an empty
  // name does not find it.
  index.AppendVariable(MakeVariable("", VariableVisibleOutput));
  index.AppendVariable(MakeVariable("差值", 0));
  EXPECT_EQ(index.FindVariable("ma5"), 0);
  EXPECT_EQ(index.FindVariable("差值"), 2);
  EXPECT_EQ(index.FindVariable(""), -1);
  // Compares just the first three characters, so the operator behind the name does not matter.
  EXPECT_EQ(index.FindVariableN("MA5+1", 3), 0);
  EXPECT_EQ(index.FindVariableN("ABCDEFGHIJKLMNOP", 16), -1);
  EXPECT_EQ(index.VariableAt(2), index.Variables->Next->Next.get());
  EXPECT_EQ(index.VariableAt(3), nullptr);
  EXPECT_EQ(index.VariableAt(-2), nullptr);
  // -1 follows CurrentVariable, while other negative places give null.
  index.CurrentVariable = index.VariableAt(1);
  EXPECT_EQ(index.VariableAt(-1), index.VariableAt(1));
}

TEST(Indicator, NotesKeepTheirBufferWhileLargeEnough) {
  CZkIndex index;
  index.SetNotes(std::string(5000, 'x').c_str());
  ASSERT_NE(index.NotesText, nullptr);
  // 5000 characters and the terminator. Short notes get 4096 bytes instead, as the end of the test
  // shows.
  EXPECT_EQ(MemSize(index.NotesText), 5001u);
  char* first = index.NotesText;
  // 101 bytes fit into the 5001 already there, so the text is replaced in place and pointers to it
  // stay good.
  index.SetNotes(std::string(100, 'y').c_str());
  EXPECT_EQ(index.NotesText, first);
  EXPECT_EQ(std::string(index.NotesText), std::string(100, 'y'));
  // An empty or null text is ignored, so neither call wipes the notes.
  index.SetNotes("");
  index.SetNotes(nullptr);
  EXPECT_EQ(std::string(index.NotesText), std::string(100, 'y'));
  CZkIndex small;
  small.SetNotes("short");
  EXPECT_EQ(MemSize(small.NotesText), 4096u);
}

TEST(Indicator, AFailedAllocationLeavesTheTextAbsent) {
  CZkIndex index;
  index.SetNotes("old");
  // Only the request for 6000 characters plus terminator fails. The 4096 bytes that hold "old" are
  // too small, so a new buffer is needed, and after the failure the old text is gone as well.
  testhooks::SetMemAllocFailure([](std::size_t n) { return n == 6001; });
  index.SetNotes(std::string(6000, 'z').c_str());
  // The hook applies to allocations everywhere, so it must be taken out before anything else
  // allocates.
  testhooks::SetMemAllocFailure(nullptr);
  EXPECT_EQ(index.NotesText, nullptr);
  EXPECT_STREQ(index.NotesOrEmpty(), "");
}

// Leaves all messages to the default handling, which is enough for a window to keep its text.
class PlainWindow : public plat::WindowProc {
 public:
  plat::LRESULT WndProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
    return plat::DefWindowProc(h, m, w, l);
  }
};

TEST(Indicator, NotesFromAWindowAreStoredAsGbk) {
  // Declared before the window and destroyed after it, since the window sends its messages here.
  PlainWindow proc;
  const plat::HWND window = plat::CreateMessageWindow(&proc, {}, "用法：MACD(12,26)");
  ASSERT_NE(window, 0u);
  CZkIndex index;
  index.SetNotesFromWindow(window);
  EXPECT_EQ(plat::GbkToUtf8(index.NotesText), "用法：MACD(12,26)");
  // An empty window text empties the notes (unlike SetNotes).
  plat::SetWindowText(window, "");
  index.SetNotesFromWindow(window);
  EXPECT_STREQ(index.NotesText, "");
  plat::DestroyWindow(window);
}

TEST(Indicator, ErrorsAreKeptAsGbk) {
  CZkIndex index;
  // The message is given in UTF-8 with the position and length of the faulty text; it is converted
  // on the way in.
  index.SetError("参考线重复定义。", 12, 7);
  char message[64];
  std::int32_t pos = 0;
  std::uint32_t len = 0;
  index.GetError(message, sizeof message, &pos, &len);
  EXPECT_EQ(plat::GbkToUtf8(message), "参考线重复定义。");
  EXPECT_EQ(pos, 12);
  EXPECT_EQ(len, 7u);
  // An output whose pointer is null is passed over.
  index.GetError(nullptr, 0, nullptr, &len);   // only what is asked for
  // Five bytes hold two GBK characters of two bytes each and the terminator, hence the length of 4
  // below.
  char tiny[5];
  index.GetError(tiny, sizeof tiny, nullptr, nullptr);
  EXPECT_EQ(std::strlen(tiny), 4u);
  // A long message is cut to the field without splitting a character.
  index.SetError(std::string(40, 'x').append("变量名称与参数名称重复").c_str(), 0, 0);
  EXPECT_LT(std::strlen(index.ErrorText), sizeof index.ErrorText);
  EXPECT_EQ(std::strlen(index.ErrorText), 62u);
}

// Fills the definition, the texts, the compiled parts and the state of a calculation, so that each
// test can tell what an operation keeps, copies or drops.
class Populated : public ::testing::Test {
 protected:
  void SetUp() override {
    std::strcpy(source.Name, "MACD");
    std::strcpy(source.Password, "pw");
    std::strcpy(source.Description, "平滑异同平均");
    source.Flags = IndexChartOverlay | IndexHasPassword;
    ASSERT_TRUE(source.AddParam(MakeParam("SHORT", 12)));
    ASSERT_TRUE(source.AddParam(MakeParam("LONG", 26)));
    ASSERT_TRUE(source.AddRefLine(0, 0));
    // The length counts the six characters without a terminator.
    ASSERT_TRUE(source.SetFormulaText("DIF:C;", 6));
    // SetNotes stores the bytes as given, so these stay UTF-8; the conversion to GBK belongs to
    // SetNotesFromWindow.
    source.SetNotes("用法");
    source.AppendVariable(MakeVariable("DIF", VariableVisibleOutput));
    source.AppendDraw(std::make_unique<CZkIndexDraw>(IndexDrawText));
    source.SetError("语法错误。", 3, 1);
    source.BarsEvaluated = 40;
    source.Selected = 1;
    source.TitleRect = {1, 2, 3, 4};
  }
  CZkIndex source;
};

TEST_F(Populated, ClearWipesTheDefinitionButKeepsErrorBuffersAndChain) {
  source.Next = std::make_unique<CZkIndex>();
  char* formula = source.FormulaText;
  source.Clear();
  EXPECT_STREQ(source.Name, "");
  EXPECT_STREQ(source.Password, "");
  EXPECT_STREQ(source.Description, "");
  // The same pointer: the text is emptied in place and its buffer kept for the next formula.
  EXPECT_EQ(source.FormulaText, formula);
  EXPECT_STREQ(source.FormulaText, "");
  EXPECT_STREQ(source.NotesText, "");
  EXPECT_EQ(source.Flags, 0u);
  EXPECT_EQ(source.ParamCount, 0u);
  EXPECT_EQ(source.RefLineCount, 0u);
  EXPECT_EQ(source.Variables, nullptr);
  EXPECT_EQ(source.DrawStatements, nullptr);
  EXPECT_EQ(source.BarsEvaluated, 0u);
  EXPECT_EQ(source.Selected, 0);
  EXPECT_EQ(source.TitleRect, plat::RECT{});
  // The error and the link to the next indicator lie outside what Clear wipes. Dropping the link
  // would destroy every indicator behind this one.
  EXPECT_EQ(plat::GbkToUtf8(source.ErrorText), "语法错误。");
  EXPECT_EQ(source.ErrorPos, 3);
  EXPECT_NE(source.Next, nullptr);
}

TEST_F(Populated, AssignCopiesTheDefinitionButNotTheProgram) {
  CZkIndex copy;
  // An old error and a successor of its own: Assign must remove the first and leave the second, as
  // the copy keeps its place in its chain.
  copy.SetError("旧", 1, 1);
  copy.Next = std::make_unique<CZkIndex>();
  copy.Assign(source);
  EXPECT_STREQ(copy.Name, "MACD");
  EXPECT_STREQ(copy.Password, "pw");
  EXPECT_STREQ(copy.Description, source.Description);
  EXPECT_EQ(copy.Flags, source.Flags);
  EXPECT_EQ(copy.ParamCount, 2u);
  EXPECT_EQ(copy.GetParam(1)->Value, 26);
  EXPECT_EQ(copy.GetParam(1)->Reserved, 1);
  EXPECT_STREQ(copy.FormulaText, "DIF:C;");
  // The copy has a buffer of its own, so changing or destroying either index leaves the other's
  // text intact.
  EXPECT_NE(copy.FormulaText, source.FormulaText);
  EXPECT_STREQ(copy.NotesText, "用法");
  EXPECT_EQ(copy.RefLineCount, 0u);   // until compiled
  EXPECT_EQ(copy.Variables, nullptr);
  EXPECT_EQ(copy.DrawStatements, nullptr);
  // Neither the copy's old error nor the one set in the source remains.
  EXPECT_STREQ(copy.ErrorText, "");
  EXPECT_EQ(copy.ErrorPos, 0);
  EXPECT_NE(copy.Next, nullptr);
}

TEST(Indicator, DefaultColorsCycleThroughTheThemeFromTheStart) {
  ScopedContext<AppContext> context;
  for (int i = 0; i < 64; ++i) context.Get().Settings().colors[i] = 0x100 + i;
  CZkIndex index;
  for (int i = 0; i < 5; ++i) index.AppendVariable(MakeVariable(("L" + std::to_string(i)).c_str(), VariableVisibleOutput));
  // Starting at 9, the outputs take entries 9 and 10, then the cycle goes back to 3 and gives 3, 4
  // and 5. The result, 6, is the entry at which a further index would go on.
  EXPECT_EQ(index.AssignDefaultColors(context.Get().Settings(), 9), 6);
  const std::uint32_t expected[] = {0x109, 0x10A, 0x103, 0x104, 0x105};
  int i = 0;
  for (CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) EXPECT_EQ(v->Color, expected[i++]);
  context.Get().Settings() = UtilSettings{};
}

// Only B and F take a colour here. A skipped variable uses up no entry, so F gets the one right
// after B's.
TEST(Indicator, DefaultColorsSkipStickStylesIntermediatesAndExplicitColors) {
  ScopedContext<AppContext> context;
  for (int i = 0; i < 64; ++i) context.Get().Settings().colors[i] = 0x100 + i;
  CZkIndex index;
  index.AppendVariable(MakeVariable("A", VariableVisibleOutput, IndexStyleColorStick));
  index.AppendVariable(MakeVariable("B", VariableVisibleOutput, IndexStyleCrossDot));
  index.AppendVariable(MakeVariable("C", 0));
  index.AppendVariable(MakeVariable("D", VariableVisibleOutput | VariableExplicitColor));
  index.AppendVariable(MakeVariable("E", VariableVisibleOutput, IndexStyleKStick));
  index.AppendVariable(MakeVariable("F", VariableVisibleOutput, IndexStyleSslInternal));
  index.VariableAt(0)->Color = 0xAA;
  index.VariableAt(3)->Color = 0xBB;
  // B takes entry 0 and F entry 1, so the next free one is 2.
  EXPECT_EQ(index.AssignDefaultColors(context.Get().Settings(), 0), 2);
  EXPECT_EQ(index.VariableAt(0)->Color, 0xAAu);
  EXPECT_EQ(index.VariableAt(1)->Color, 0x100u);
  EXPECT_EQ(index.VariableAt(2)->Color, 0u);
  EXPECT_EQ(index.VariableAt(3)->Color, 0xBBu);
  EXPECT_EQ(index.VariableAt(4)->Color, 0u);
  EXPECT_EQ(index.VariableAt(5)->Color, 0x101u);
  // A start past the table begins the cycle instead of reading beyond it.
  EXPECT_EQ(index.AssignDefaultColors(context.Get().Settings(), 64), 5);
  EXPECT_EQ(index.VariableAt(1)->Color, 0x103u);
  // 63 is the last entry and still used as asked; F then goes on at 3, which makes the result 4.
  EXPECT_EQ(index.AssignDefaultColors(context.Get().Settings(), 63), 4);
  EXPECT_EQ(index.VariableAt(1)->Color, 0x13Fu);
  context.Get().Settings() = UtilSettings{};
}

TEST(Indicator, PaletteColorsFollowTheTheme) {
  ScopedContext<AppContext> context;
  CZkIndexVariable v;
  v.Flags = VariableExplicitColor | VariablePaletteColor;
  // With the palette flag this is a place in the theme, looked up at each call, so a theme change
  // shows without touching the variable. Without the flag, as at the end, 7 is the colour itself.
  v.Color = 7;
  context.Get().Settings().colors[7] = 0x123456;
  EXPECT_EQ(v.ResolvedColor(context.Get().Settings()), 0x123456u);
  context.Get().Settings().colors[7] = 0x654321;
  EXPECT_EQ(v.ResolvedColor(context.Get().Settings()), 0x654321u);
  v.Flags = VariableExplicitColor;
  EXPECT_EQ(v.ResolvedColor(context.Get().Settings()), 7u);
  context.Get().Settings() = UtilSettings{};
}

// Each object owns the next one, so plain destruction would nest one call per link and could
// exhaust the stack at 100000. The chains have to be taken apart in a loop.
TEST(Indicator, LongChainsAreDestroyedWithoutDeepRecursion) {
  auto head = std::make_unique<CZkIndex>();
  // Linking at a remembered tail keeps the building linear.
  CZkIndex* tail = head.get();
  for (int i = 0; i < 100000; ++i) {
    tail->Next = std::make_unique<CZkIndex>();
    tail = tail->Next.get();
  }
  head.reset();
  CZkIndex one;
  one.AppendDraw(std::make_unique<CZkIndexDraw>(IndexDrawVertLine));
  CZkIndexDraw* lastDraw = one.DrawStatements.get();
  for (int i = 0; i < 100000; ++i) {
    lastDraw->Next = std::make_unique<CZkIndexDraw>(IndexDrawVertLine);
    lastDraw = lastDraw->Next.get();
  }
  // The head is a local object, so here Clear has to release the chain behind it while the head
  // itself lives on.
  CZkIndexVariable v;
  CZkIndexVariable* last = &v;
  for (int i = 0; i < 100000; ++i) {
    last->Next = std::make_unique<CZkIndexVariable>();
    last = last->Next.get();
  }
  v.Clear();
  EXPECT_EQ(v.Next, nullptr);
}

TEST(Indicator, VariableClearResetsAllButPrecision) {
  CZkIndexVariable v;
  // 19 letters are cut to 15, which leaves room for the terminator in a field of 16.
  v.SetName("ABCDEFGHIJKLMNOPQRS", 19);
  EXPECT_STREQ(v.Name, "ABCDEFGHIJKLMNO");
  v.Flags = 7;
  v.Style = 3;
  v.Color = 9;
  v.LineThick = 5;
  // Differs from the initial 4, so that a reset would be noticed. The line thickness, by contrast,
  // returns to its initial 1, not to 0.
  v.Precision = 2;
  // The variable owns its series, so the buffer has to come from MemAlloc.
  v.Series = MemAlloc(64);
  v.Expression = std::make_unique<CZkIndexExpression>();
  v.Clear();
  EXPECT_STREQ(v.Name, "");
  EXPECT_EQ(v.Flags, 0u);
  EXPECT_EQ(v.Style, 0);
  EXPECT_EQ(v.Color, 0u);
  EXPECT_EQ(v.LineThick, 1);
  EXPECT_EQ(v.Precision, 2);
  EXPECT_EQ(v.Series, nullptr);
  EXPECT_EQ(v.Expression, nullptr);
}

}  // namespace
}  // namespace zenterm
