/*
 * Compiles indicator formulas and checks either the resulting postfix program, printed by
 * ProgramOf, or the error message with its position and length. Formulas are written in UTF-8 and
 * converted to GBK by CompileUtf8, so error spans count GBK bytes. Tables of accepted and refused
 * formulas cover the grammar; separate tests cover output attributes, reference lines, parameters,
 * nesting depth and recalculation flags. Fixtures add an indicator with parameters, and local
 * market data for checking instrument codes. Several tests compile the same CZkIndex more than
 * once, because what survives a compilation is part of what they check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/tests/market_fixture.h"
#include "analysis/core/app_context.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/function_table.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/tests/program_text.h"
#include "platform/messages.h"

namespace zenterm {
namespace {

using testing::ErrorMessage;
using testing::Gbk;
using testing::ProgramOf;

// A fresh context's colours, for formulas that name no theme colour.
const UtilSettings kTheme;

// Formulas are written in UTF-8 here and compiled as the GBK the library holds.
bool CompileUtf8(CZkIndex& index, const std::string& formula, const MarketRegistry* instruments = nullptr) {
  // The converted string is a temporary that dies with this statement, so whatever a test reads
  // from index afterwards has to be held by index itself.
  return index.Compile(Gbk(formula).c_str(), instruments, kTheme);
}

// In the expected program, operands come before their operator and call arguments are separated by
// commas. V0 is the first variable of the formula, V-1 the statement's own series and P0 the first
// parameter.
struct Compiles {
  const char* formula;
  const char* program;
};

// A leading minus becomes a subtraction from 0 that takes in the whole product after it: -(C+1)*2
// is 0 - ((C+1)*2), hence "0 C 1 + 2 * -". Operators of equal rank group from the left, so 8/4/2
// is (8/4)/2, and AND binds tighter than OR. Final semicolons are optional and empty statements
// vanish.
TEST(Parser, CompilesStatementsIntoPostfixPrograms) {
  // Quoted text is upper-cased and cut to 7 characters. In an instrument reference the prefix SH
  // or SZ turns into market 0 or 1, while a code without a prefix gets 255. Spaces around the code
  // and the data type are dropped.
  const Compiles cases[] = {
      {"R:REF(C,1);", "R: REF(C,1)"},
      {"R:=REF(C,1);", "R:= REF(C,1)"},
      {"R := REF( C , 1 ) ;", "R:= REF(C,1)"},
      {"A:-C;", "A: 0 C -"},
      {"A:C*(-1);", "A: C 0 1 - *"},
      {"A:-(C+1)*2;", "A: 0 C 1 + 2 * -"},
      {"A:1<-C+1;", "A: 1 0 C - 1 + <"},
      {"A:+C;", "A: C"},
      {"A:2+3*4;", "A: 2 3 4 * +"},
      {"A:8/4/2;", "A: 8 4 / 2 /"},
      {"A:1<2=1;", "A: 1 2 < 1 ="},
      {"A:C>O AND C>REF(C,1) OR V>0;", "A: C O > C REF(C,1) > AND V 0 > OR"},
      {"A:1<>2 OR 1<=2 AND 2>=1;", "A: 1 2 <> 1 2 <= 2 1 >= AND OR"},
      {"A:IF(C>O,1,-1);", "A: IF(C O >,1,0 1 -)"},
      {"A:MAX(MIN(C,O),H);", "A: MAX(MIN(C,O),H)"},
      {"A:.5;", "A: 0.5"},
      {"A:5.;", "A: 5"},
      {"A:(.25);", "A: 0.25"},
      // A statement's own name reads its series unless a built-in function has that name.
      {"C:C+1;", "C: C 1 +"},
      {"X:REF(X,1)+1;", "X: REF(V-1,1) 1 +"},
      {"A:=1;B:A*2;", "A:= 1; B: V0 2 *"},
      // Earlier variables hide built-in functions.
      {"VOL:=1;B:VOL;", "VOL:= 1; B: V0"},
      {"MAX( C , 5 )", ": MAX(C,5)"},
      {"a:c;b:=ref(c,1)", "A: C; B:= REF(C,1)"},
      {"{起} A:C; {x} ;; B:O", "A: C; B: O"},
      {"A:C {说明};", "A: C"},
      {"A:ISCONTRACT('cu');", "A: ISCONTRACT('CU')"},
      {"A:'ABCDEFGHIJ';", "A: 'ABCDEFG'"},
      {"A:\"SZ399001$VOL\"+\" cu0601 $ CLOSE \";", "A: \"1:399001\" \"255:CU0601\" +"},
      {"A:\"sh600000$C\";", "A: \"0:600000\""},
      {"均线:C;差:均线-O;", "均线: C; 差: V0 O -"},
      {"A:BARSCOUNT;", "A: BARSCOUNT"},
  };
  for (const Compiles& c : cases) {
    CZkIndex index;
    EXPECT_TRUE(CompileUtf8(index, c.formula)) << c.formula << ": " << ErrorMessage(index) << " at " << index.ErrorPos;
    EXPECT_EQ(ProgramOf(index), c.program) << c.formula;
  }
}

struct Fails {
  const char* formula;
  const char* message;
  // Both numbers are GBK bytes. In "均线:C*-1;" the two characters take 4 bytes, so the minus is at
  // 7; UTF-8 would put it at 9. A length of 0 marks an error at the very end of the text, as in
  // "A:(C+1".
  std::int32_t pos;
  std::uint32_t len;
};

// Some near misses differ from accepted formulas by one detail. A sign straight after an operator
// is refused, so "A:C*-1" fails while "A:C*(-1)" compiles. SX is not taken as a market prefix, so
// all 8 characters of "SX000001" count as the code and it is too long; 7 are too many as well,
// while the 6 of CU0601 pass. A malformed number is marked at its second point in an expression,
// but over its full length in a REFLINE.
const Fails kFailingFormulas[] = {
    {"MA5 : = MA(C,5);", "语法错误。", 6, 1},
    {"{只有注释}", "指标公式不能为空。", 0, 0},
    {" \t\r\n", "指标公式不能为空。", 0, 0},
    {"REFLINE:20,80;REFLINE:50;", "参考线重复定义。", 14, 7},
    {"A:C*-1;", "语法错误。", 4, 1},
    {"A:C/+1;", "语法错误。", 4, 1},
    {"均线:C*-1;", "语法错误。", 7, 1},
    {"A:1+.5;", "运算符使用有误。", 4, 1},
    {"A:C .5;", "语法错误。", 4, 1},
    {"A:REF(C);", "函数缺少参数。", 2, 3},
    {"A:REF(C,1,2);", "函数参数过多。", 10, 1},
    {"A:REF(C,1, 2+3 );", "函数参数过多。", 11, 3},
    {"A:C(1);", "函数参数过多。", 4, 1},
    {"A:FOO(C);", "不支持此函数。", 2, 3},
    {"A:FOO;", "变量未定义。", 2, 3},
    {"A:ABCDEFGHIJKLMNOP(C);", "不支持此函数。", 2, 16},
    {"A:ABCDEFGHIJKLMNOP;", "变量未定义。", 2, 16},
    {"ABCDEFGHIJKLMNOP:C;", "变量名太长，名称最长为 15 个字符。", 0, 16},
    {"A:DRAWTEXT(C>O,L,'X');", "绘图函数应单独使用，且不能有名称。", 2, 8},
    {"A:C;B:1;A:O;", "变量名称与已有变量相同，请使用其它名称。", 8, 1},
    {"C:=1;B:C();", "由于已定义了同名的变量，此函数不再可用。请更改同名变量的名称。", 7, 1},
    {"A: {x} ;", "变量的表达式不能为空。", 0, 1},
    {"AB:=,1;", "变量的表达式不能为空。", 0, 2},
    {",A:C;", "语法错误。", 0, 1},
    {"A:C C;", "语法错误。", 4, 1},
    {"A:C+;", "表达式意外结束。", 4, 1},
    {"A:C AND;", "表达式意外结束。", 7, 1},
    {"A:AND C;", "语法错误。", 2, 3},
    {"A:1>= >=2;", "语法错误。", 6, 2},
    {"A:(C+1;", "括号不匹配。", 6, 1},
    {"A:(C+1", "括号不匹配。", 6, 0},
    {"A:C);", "语法错误。", 3, 1},
    {"A:C{x};", "错误字符。", 3, 1},
    {"A:C!1;", "错误字符。", 3, 1},
    {"A:C:O;", "错误字符。", 3, 1},
    {"A:1.2.3;", "语法错误，数值格式不正确。", 5, 1},
    {"A:'X;", "缺少对应的 ' 。", 2, 1},
    {"A:C+'X';", "语法错误。", 4, 1},
    {"A:-'X';", "语法错误。", 2, 1},
    {"A:MAX(C,\"SH000001$CLOSE\");", "语法错误。", 8, 1},
    {"A:MAX(,1);", "语法错误。", 6, 1},
    {"A:MAX(C,);", "语法错误。", 8, 1},
    {"A:MAX(C;", "语法错误。", 7, 1},
    {"A:MAX(C", "语法错误。", 7, 0},
    {"A:\"SH000001CLOSE\";", "语法错误，目前仅支持跨品种数据调用。", 2, 1},
    {"A:\"SH000001$CLOSE;", "语法错误，无与之匹配的 \" 。", 2, 1},
    {"A:\" $CLOSE\";", "语法错误，请指定需要引用数据的品种代码。", 4, 1},
    {"A:\"1234567$CLOSE\";", "语法错误，品种代码太长。", 3, 7},
    {"A:\"SX000001$CLOSE\";", "语法错误，品种代码太长。", 3, 8},
    {"A:\"CU0601$ \";", "语法错误，请指定需要引用的数据类型。", 9, 1},
    {"A:\"CU0601$FOO\";", "语法错误，指定的数据类型不存在。", 10, 3},
    {"A:\"CU0601$REF\";", "语法错误，数据类型不可引用。", 10, 3},
    {"A:C,FOO;", "控制符不可识别或不可在此使用。", 4, 3},
    {"A:C, ;", "控制符不可识别或不可在此使用。", 5, 1},
    {"A:C,STICK2;", "语法错误。", 9, 1},
    {"A:C O;", "语法错误。", 4, 1},
    {"A:C,PRECIS;", "语法错误。", 10, 1},
    {"A:C,PRECIS", "语法错误。", 10, 0},
    {"A:C,PRECIS7;", "此处需要十进制整数，取值范围 0 - 6 。", 10, 1},
    {"A:C,PRECIS1X;", "此处需要十进制整数，取值范围 0 - 6 。", 11, 1},
    {"A:C,PRECIS12345678901;", "数值太长。此处取值范围为 0 - 6 。", 10, 11},
    {"A:C,LINETHICK;", "语法错误。此处需要十进制整数，取值范围 0 - 7 。", 13, 1},
    {"A:C,LINETHICK8;", "此处需要十进制整数，取值范围 0 - 7 。", 13, 1},
    {"A:C,LINETHICK99999999999;", "数值太长。此处取值范围为 0 - 7 。", 13, 11},
    {"A:C,COLORSYSCOLOR64;", "颜色值格式不正确。", 9, 10},
    {"A:C,COLORSYSCOLOR;", "颜色值格式不正确。", 9, 8},
    {"A:C,COLORSYSCOLOR123;", "颜色值格式不正确。", 9, 11},
    {"A:C,COLOR00GGFF;", "颜色值格式不正确。", 11, 1},
    {"A:C,COLORPINK;", "颜色值格式不正确。", 9, 4},
    {"A:C,COLOR;", "颜色值格式不正确。", 9, 1},
    {"REFLINE:X;", "设置参考线时必须使用数值。", 8, 1},
    {"REFLINE:1,;", "设置参考线时必须使用数值。", 10, 1},
    {"REFLINE:1A;", "语法错误，数值格式不正确。", 9, 1},
    {"REFLINE:1 2;", "语法错误，数值格式不正确。", 10, 1},
    {"REFLINE:1.2.3;", "语法错误，数值格式不正确。", 8, 5},
};

TEST(Parser, ReportsTheFirstErrorWithItsSpanInGbkBytes) {
  const std::string longNumber(32, '1');
  for (const Fails& c : kFailingFormulas) {
    CZkIndex index;
    EXPECT_FALSE(CompileUtf8(index, c.formula)) << c.formula;
    EXPECT_EQ(ErrorMessage(index), c.message) << c.formula;
    EXPECT_EQ(index.ErrorPos, c.pos) << c.formula;
    EXPECT_EQ(index.ErrorLen, c.len) << c.formula;
    // A refused formula must not leave a half-built variable list behind.
    EXPECT_FALSE(index.Variables) << c.formula;
  }
  CZkIndex index;
  // The 32 digits are marked as a whole, starting right after "A:".
  EXPECT_FALSE(CompileUtf8(index, "A:" + longNumber + ";"));
  EXPECT_EQ(ErrorMessage(index), "数值太长。");
  EXPECT_EQ(index.ErrorPos, 2);
  EXPECT_EQ(index.ErrorLen, 32u);
}

// Moving-average formulas, checked once its body is part of the program.
TEST(Parser, MovingAverageCases) {
  // GTEST_SKIP returns from the test, so none of the checks below run without an implementation of
  // MA.
  if (!FindBuiltinImpl("MA")) GTEST_SKIP() << "MA has no body yet";
  CZkIndex index;
  ASSERT_TRUE(CompileUtf8(index, "MA5:MA(C,5);"));
  EXPECT_EQ(ProgramOf(index), "MA5: MA(C,5)");
  ASSERT_TRUE(CompileUtf8(index, "MA5:=MA(C,5);"));
  EXPECT_EQ(ProgramOf(index), "MA5:= MA(C,5)");
  ASSERT_TRUE(CompileUtf8(index, "MA( C , 5 )"));
  EXPECT_EQ(ProgramOf(index), ": MA(C,5)");
  EXPECT_FALSE(CompileUtf8(index, "MA(C)"));
  EXPECT_EQ(ErrorMessage(index), "函数缺少参数。");
  EXPECT_EQ(index.ErrorPos, 0);
  EXPECT_EQ(index.ErrorLen, 2u);
  EXPECT_FALSE(CompileUtf8(index, "MA(C,5,1)"));
  EXPECT_EQ(ErrorMessage(index), "函数参数过多。");
  // The surplus argument itself is marked: in "MA(C,5,1)" the 1 is byte 7. With too few arguments
  // the function's name is marked instead.
  EXPECT_EQ(index.ErrorPos, 7);
  EXPECT_EQ(index.ErrorLen, 1u);
}

// Every function of the table, called with its fewest arguments, compiles exactly when its body
// is part of the program; the others are refused at their name.
TEST(Parser, CallsCompileOnlyForFunctionsWithABody) {
  for (int i = 0; i < BuiltinFunctionCount(); ++i) {
    BuiltinFunctionRecord record;
    ASSERT_TRUE(BuiltinFunctionAt(i, record));
    std::string formula = std::string("A:") + record.Name;
    // A function that needs no arguments is written without parentheses. Any other gets the number
    // 1 for each required argument: MinArgs 3 gives "(1,1,1)".
    if (record.MinArgs > 0) {
      formula += "(1";
      for (int a = 1; a < record.MinArgs; ++a) formula += ",1";
      formula += ")";
    }
    CZkIndex index;
    const bool compiled = CompileUtf8(index, formula + ";");
    EXPECT_EQ(compiled, record.Impl != nullptr) << formula;
    if (!compiled) {
      EXPECT_EQ(ErrorMessage(index), "不支持此函数。") << formula;
      // The name follows "A:", so it starts at byte 2.
      EXPECT_EQ(index.ErrorPos, 2) << formula;
      EXPECT_EQ(index.ErrorLen, std::strlen(record.Name)) << formula;
    }
  }
}

TEST(Parser, NestedCallsAreBounded) {
  auto nested = [](int depth) {
    std::string f = "A:";
    for (int i = 0; i < depth; ++i) f += "ABS(";
    f += "1";
    return f + std::string(static_cast<std::size_t>(depth), ')') + ";";
  };
  CZkIndex index;
  EXPECT_TRUE(CompileUtf8(index, nested(64)));
  EXPECT_FALSE(CompileUtf8(index, nested(65)));
  EXPECT_EQ(ErrorMessage(index), "语法错误。");
  // The 65th call is the one refused. "A:" takes 2 bytes and each of the 64 calls before it takes
  // the 4 bytes of "ABS(", which puts its name at 2 + 256 = 258.
  EXPECT_EQ(index.ErrorPos, 2 + 64 * 4);
  EXPECT_EQ(index.ErrorLen, 3u);
}

TEST(Parser, OutputAttributes) {
  ScopedContext<AppContext> context;
  // Compilation is given kTheme, not these settings, and D below is expected to hold the entry
  // number 7 rather than either theme's colour.
  context.Get().Settings().colors[7] = 0x123456;
  CZkIndex index;
  ASSERT_TRUE(CompileUtf8(index,
                          "A:C,STICK ;B:C, COLORRED ,LINETHICK2;D:C,COLORSYSCOLOR7;E:C,COLOR0000FF;"
                          "F:C,COLORSYSCOLOR7,COLORLIGREEN;G:C,PRECIS2,VOLSTICK,LINETHICK0;H:C,COLORSTICK {x} ;"
                          "I:C,KSTICK;J:C,COLORFFEEDD"));
  struct Expect {
    std::uint8_t style;
    std::uint32_t flags;
    std::uint32_t color;
    std::int32_t thick;
    std::int32_t precision;
  };
  // One row per statement, A to J. Without attributes a line has thickness 1 and 4 decimals.
  // Colours keep red in the low byte, so COLORRED and COLOR0000FF both give 0x0000FF. When F names
  // two colours the later one wins and the palette flag goes away. COLORSTICK in H is a drawing
  // style, not a colour, so no colour flag is set.
  const Expect expected[] = {
      {IndexStyleStick, VariableVisibleOutput, 0, 1, 4},
      {IndexStyleLine, VariableVisibleOutput | VariableExplicitColor, 0x0000FF, 2, 4},
      {IndexStyleLine, VariableVisibleOutput | VariableExplicitColor | VariablePaletteColor, 7, 1, 4},
      {IndexStyleLine, VariableVisibleOutput | VariableExplicitColor, 0x0000FF, 1, 4},
      {IndexStyleLine, VariableVisibleOutput | VariableExplicitColor, 0x00FF84, 1, 4},
      {IndexStyleVolStick, VariableVisibleOutput, 0, 0, 2},
      {IndexStyleColorStick, VariableVisibleOutput, 0, 1, 4},
      {IndexStyleKStick, VariableVisibleOutput, 0, 1, 4},
      {IndexStyleLine, VariableVisibleOutput | VariableExplicitColor, 0xFFEEDD, 1, 4},
  };
  const CZkIndexVariable* v = index.Variables.get();
  for (const Expect& e : expected) {
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Style, e.style) << v->Name;
    // The flags are compared as a whole, so an extra bit fails the test just as a missing one
    // does.
    EXPECT_EQ(v->Flags, e.flags) << v->Name;
    EXPECT_EQ(v->Color, e.color) << v->Name;
    EXPECT_EQ(v->LineThick, e.thick) << v->Name;
    EXPECT_EQ(v->Precision, e.precision) << v->Name;
    v = v->Next.get();
  }
  // The list must end here: a tenth statement is the last one, and nothing else may have been
  // added as an output.
  EXPECT_FALSE(v);
  // The theme-following line takes the entry's colour as the theme has it at paint time.
  context.Get().Settings().colors[7] = 0x654321;
  EXPECT_EQ(index.VariableAt(2)->ResolvedColor(context.Get().Settings()), 0x654321u);
  context.Get().Settings().colors[7] = 0;
}

TEST(Parser, ReferenceLines) {
  struct Case {
    const char* formula;
    std::vector<std::pair<double, int>> lines;
  };
  // Decimals are counted as written, so -0.50 has 2 although its value is -0.5. A repeated value
  // is dropped, a lone sign reads as 0, and lines past the 16th are ignored without an error. An
  // empty REFLINE does not count as a definition, so another may follow it; after one with values,
  // a second is an error.
  const Case cases[] = {
      {"REFLINE:-0.50;", {{-0.5, 2}}},
      {"REFLINE:-100,0,100;", {{-100, 0}, {0, 0}, {100, 0}}},
      {"REFLINE:20,80,20;", {{20, 0}, {80, 0}}},
      {"REFLINE: - 5 , + 3.25 {上} ,.5;", {{-5, 0}, {3.25, 2}, {0.5, 1}}},
      {"REFLINE:-;", {{0, 0}}},
      {"REFLINE:1,2", {{1, 0}, {2, 0}}},
      {"REFLINE:;REFLINE:7;", {{7, 0}}},
      {"REFLINE:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17;",
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0},
        {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}}},
  };
  for (const Case& c : cases) {
    CZkIndex index;
    ASSERT_TRUE(CompileUtf8(index, c.formula)) << c.formula << ": " << ErrorMessage(index);
    ASSERT_EQ(index.RefLineCount, c.lines.size()) << c.formula;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      // Exact comparison works because each value in the table has an exact binary form.
      EXPECT_EQ(index.RefLines[i].Value, c.lines[i].first) << c.formula;
      EXPECT_EQ(index.RefLines[i].Decimals, c.lines[i].second) << c.formula;
    }
  }
  // A new compilation starts without lines.
  CZkIndex index;
  ASSERT_TRUE(CompileUtf8(index, "REFLINE:1;"));
  ASSERT_TRUE(CompileUtf8(index, "REFLINE:2;"));
  EXPECT_EQ(index.RefLineCount, 1u);
}

class ParserWithParams : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order fixes the numbers: N is P0, REF is P1 and C is P2. Two of the names are also
    // built-in functions, which lets the tests see which meaning wins.
    for (const char* name : {"N", "REF", "C"}) {
      CZkIndexParam p;
      std::strcpy(p.Name, name);
      p.Value = 3;
      ASSERT_TRUE(index.AddParam(p));
    }
    std::strcpy(index.Name, "KDJ");
  }
  CZkIndex index;
};

TEST_F(ParserWithParams, ParametersHideFunctionsAndClashWithNames) {
  ASSERT_TRUE(CompileUtf8(index, "A:N*2+C;"));
  // C reads parameter 2 here, not the built-in series of that name.
  EXPECT_EQ(ProgramOf(index), "A: P0 2 * P2 +");
  EXPECT_EQ(index.ParamCount, 3u);
  EXPECT_STREQ(index.Name, "KDJ");

  // This refused formula has to come last, since a failed compilation also clears the name and
  // parameters set up by the fixture.
  EXPECT_FALSE(CompileUtf8(index, "A:REF(O,1);"));
  EXPECT_EQ(ErrorMessage(index), "由于已定义了同名的参数，此函数不再可用。请更改同名参数的名称。");
  EXPECT_EQ(index.ErrorPos, 2);
  EXPECT_EQ(index.ErrorLen, 3u);
}

TEST_F(ParserWithParams, AFailedCompileLeavesNoDefinitionOnlyTheError) {
  // The lower-case n clashes with parameter N because the text is upper-cased. Line breaks count
  // as bytes: "A:O;" takes 4, the break 2 and the spaces 2, so the name is at 8.
  EXPECT_FALSE(CompileUtf8(index, "A:O;\r\n  n:O;"));
  EXPECT_EQ(ErrorMessage(index), "变量名称与参数名称重复，请使用其它名称。");
  EXPECT_EQ(index.ErrorPos, 8);
  EXPECT_EQ(index.ErrorLen, 1u);
  EXPECT_STREQ(index.Name, "");
  EXPECT_EQ(index.ParamCount, 0u);
  EXPECT_FALSE(index.Variables);
  EXPECT_STREQ(index.FormulaOrEmpty(), "");
}

TEST_F(ParserWithParams, AnEmptyFormulaKeepsTheDefinition) {
  ASSERT_TRUE(CompileUtf8(index, "REFLINE:50;A:C;"));
  EXPECT_FALSE(CompileUtf8(index, "{空}"));
  EXPECT_EQ(ErrorMessage(index), "指标公式不能为空。");
  EXPECT_STREQ(index.Name, "KDJ");
  EXPECT_EQ(index.ParamCount, 3u);
  // The name and parameters survive an empty formula, but the variables and reference lines of the
  // previous compilation do not.
  EXPECT_FALSE(index.Variables);
  EXPECT_EQ(index.RefLineCount, 0u);
}

// Trail bytes of double-byte characters look like ASCII letters and braces; upper-casing and
// comment skipping step over them whole.
TEST(Parser, DoubleByteCharactersSurviveUpperCasingByteForByte) {
  // These stay separate strings because a hex escape takes in every hex digit after it: "\x7D"
  // followed directly by "c" in one literal would be read as a single, too large escape.
  const std::string lowerTrail = "\x81\x61";   // a GBK character whose trail byte is 'a'
  const std::string braceTrail = "\x81\x7D";   // and one whose trail byte is '}'
  // The comment must end at the second closing brace. Read byte by byte, it would end inside the
  // first character and leave "c}" to be parsed as code.
  const std::string formula = "{" + braceTrail + "c} x" + lowerTrail + ":c;drawtext(c>o,l,'" + lowerTrail + "b" +
                              Gbk("涨停") + "');{" + lowerTrail + "}";
  CZkIndex index;
  // Compile is called directly since the text is already GBK; CompileUtf8 would convert it a
  // second time.
  ASSERT_TRUE(index.Compile(formula.c_str(), nullptr, kTheme)) << ErrorMessage(index) << " at " << index.ErrorPos;
  // Upper-casing reaches the quoted text, where b becomes B, but leaves the comments alone, so the
  // c in the first one stays small.
  const std::string stored = "{" + braceTrail + "c} X" + lowerTrail + ":C;DRAWTEXT(C>O,L,'" + lowerTrail + "B" +
                             Gbk("涨停") + "');{" + lowerTrail + "}";
  EXPECT_EQ(std::string(index.FormulaText), stored);
  ASSERT_TRUE(index.Variables);
  EXPECT_EQ(std::string(index.Variables->Name), "X" + lowerTrail);
  // A drawing call without a name is stored among the draw statements, apart from the variables.
  ASSERT_TRUE(index.DrawStatements);
  EXPECT_EQ(std::string(index.DrawStatements->Text), lowerTrail + "B" + Gbk("涨停"));
}

TEST(Parser, WholeSeriesFunctionsMarkTheIndicatorForFullRecalculation) {
  CZkIndex index;
  ASSERT_TRUE(CompileUtf8(index, "A:C;B:IF(C>O,REFX(C,1),0);"));
  // REFX marks the variable that uses it, even from inside an IF, and the indicator as a whole. A
  // stays unmarked.
  EXPECT_FALSE(index.Variables->Flags & VariableNeedsFullRecalc);
  EXPECT_TRUE(index.VariableAt(1)->Flags & VariableNeedsFullRecalc);
  EXPECT_TRUE(index.Flags & IndexNeedsFullRecalc);
  // Compilation only ever sets the flag.
  ASSERT_TRUE(CompileUtf8(index, "A:C;"));
  EXPECT_TRUE(index.Flags & IndexNeedsFullRecalc);

  // A fresh object is needed to see the flag unset, because the first one keeps it from its
  // earlier compilation.
  CZkIndex plain;
  ASSERT_TRUE(CompileUtf8(plain, "A:REF(C,1);"));
  EXPECT_FALSE(plain.Flags & IndexNeedsFullRecalc);
}

TEST(Parser, ReferencesBindTheDataTypeImplementation) {
  CZkIndex index;
  ASSERT_TRUE(CompileUtf8(index, "\"SZ399001$VOL\";"));
  // A statement without a name still becomes a variable, and the reference hangs on its
  // expression.
  const CZkIndexRefother* r = index.Variables->Expression->Refothers.get();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->MarketKind, 1);
  EXPECT_STREQ(r->Code, "399001");
  EXPECT_EQ(r->Impl, FindBuiltinImpl("VOL"));
  EXPECT_EQ(r->AgentIndex, -1);
}

TEST(Parser, AFormulaStoredInTheIndicatorCompilesAgain) {
  CZkIndex index;
  ASSERT_TRUE(CompileUtf8(index, "a:c;"));
  // The input is the indicator's own buffer, so Compile must not release or overwrite it before it
  // has finished reading the old text.
  ASSERT_TRUE(index.Compile(index.FormulaText, nullptr, kTheme));
  EXPECT_EQ(ProgramOf(index), "A: C");
}

// The editor's test compiles the window text with the instrument check, against the local
// market data: SH (market 0), SZ (market 1) and SHFE (market 2).
class InstrumentCheck : public testing::DataRootFixture {
 protected:
  void SetUp() override {
    DataRootFixture::SetUp();
    using testing::Entry;
    using testing::Market;
    // The place in this list is the market number, so SH and SZ must stay first and second to
    // match the 0 and 1 in the expected programs. The list and the name tables are written before
    // Start().
    WriteMarketList({Market(1, "上海", "SH", "sh", 10, 1), Market(1, "深圳", "SZ", "sz", 10, 1),
                     Market(2, "上期所", "SHFE", "shf", 10, 1)});
    WriteRecords(DataFile("SH", "nametbl.sh"), std::vector<NameTableEntry>{Entry("000001", 0), Entry("600000", 0)});
    WriteRecords(DataFile("SZ", "nametbl.sz"), std::vector<NameTableEntry>{Entry("399001", 0)});
    WriteRecords(DataFile("SHFE", "nametbl.shf"), std::vector<NameTableEntry>{Entry("cu0601", 0)});
    Start();
    ASSERT_EQ(io->status, 0);
  }
};

TEST_F(InstrumentCheck, NamedInstrumentsMustExistInTheirMarket) {
  // A code without a prefix is accepted from any of these markets: 399001 exists just in SZ, and
  // CU0601 just in SHFE. The latter is stored there as cu0601, so letter case does not matter.
  const Compiles compiles[] = {
      {"A:\"SZ399001$VOL\";", "A: \"1:399001\""},
      {"A:\"SH000001$CLOSE\";", "A: \"0:000001\""},
      {"A:\"CU0601$CLOSE\";", "A: \"255:CU0601\""},
      {"A:\"399001$CLOSE\";", "A: \"255:399001\""},
  };
  for (const Compiles& c : compiles) {
    CZkIndex index;
    EXPECT_TRUE(CompileUtf8(index, c.formula, &Markets())) << c.formula << ": " << ErrorMessage(index);
    EXPECT_EQ(ProgramOf(index), c.program);
  }
  // SH399001 fails although 399001 exists, because the prefix limits the search to SH. The span
  // covers prefix and code but not the quotes.
  const Fails fails[] = {
      {"A:\"SH399001$VOL\";", "错误，指定的品种不存在。", 3, 8},
      {"A:\"CU0701$CLOSE\";", "错误，指定的品种不存在。", 3, 6},
  };
  for (const Fails& c : fails) {
    CZkIndex index;
    EXPECT_FALSE(CompileUtf8(index, c.formula, &Markets())) << c.formula;
    EXPECT_EQ(ErrorMessage(index), c.message) << c.formula;
    EXPECT_EQ(index.ErrorPos, c.pos) << c.formula;
    EXPECT_EQ(index.ErrorLen, c.len) << c.formula;
    // Library loads skip the check.
    EXPECT_TRUE(CompileUtf8(index, c.formula, nullptr)) << c.formula;
  }
}

class TextWindow : public plat::WindowProc {
 public:
  // Default handling is enough for a window that just has to keep the text set on it and give it
  // back.
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    return plat::DefWindowProc(h, msg, w, l);
  }
};

TEST_F(InstrumentCheck, TheEditorsTestCompilesTheWindowText) {
  TextWindow proc;
  // The window is created with the address of proc, so it has to be destroyed before proc goes out
  // of scope. The checks below use EXPECT, which carries on after a failure, so DestroyWindow is
  // still reached.
  const plat::HWND window = plat::CreateMessageWindow(&proc);
  ASSERT_NE(window, 0u);
  CZkIndex index;
  plat::SetWindowText(window, "涨:\"sz399001$vol\";");
  EXPECT_TRUE(index.CompileFromWindow(window, &Markets(), kTheme)) << ErrorMessage(index);
  EXPECT_EQ(ProgramOf(index), "涨: \"1:399001\"");
  // The stored text is GBK and upper-cased, although the window was given UTF-8 in small letters.
  EXPECT_EQ(std::string(index.FormulaText), Gbk("涨:\"SZ399001$VOL\";"));

  plat::SetWindowText(window, "涨:\"sz399002$vol\";");
  EXPECT_FALSE(index.CompileFromWindow(window, &Markets(), kTheme));
  EXPECT_EQ(ErrorMessage(index), "错误，指定的品种不存在。");
  // The first character takes 2 bytes in GBK, then come the colon and the quote, so the code
  // starts at 4.
  EXPECT_EQ(index.ErrorPos, 4);

  plat::SetWindowText(window, "");
  EXPECT_FALSE(index.CompileFromWindow(window, &Markets(), kTheme));
  EXPECT_EQ(ErrorMessage(index), "指标公式不能为空。");
  plat::DestroyWindow(window);
}

}  // namespace
}  // namespace zenterm
