/*
 * Checks the table of built-in formula functions through its lookups: by index, by name and by
 * name with a length. Walking the index from 0 to the count reaches every row, so rules on order,
 * flags, implementations and help texts are tested for the whole table, while small lists pin the
 * details of chosen functions. Both lookups fill a record owned by the caller and return whether
 * they found anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/function_table.h"
#include "platform/text.h"

namespace zenterm {
namespace {

std::string Upper(std::string s) { return plat::AsciiUpper(s); }

TEST(FunctionTable, HoldsNinetyThreeRecordsInNameOrder) {
  // The number appears again below as the first index out of range, so both places change when a
  // function is added.
  EXPECT_EQ(BuiltinFunctionCount(), 93);
  BuiltinFunctionRecord prev{};
  for (int i = 0; i < BuiltinFunctionCount(); ++i) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(BuiltinFunctionAt(i, r));
    EXPECT_EQ(Upper(r.Name), r.Name);
    if (i > 0) {
      // Strictly less also rules out duplicate names. The names are wrapped in strings because
      // comparing the arrays would compare addresses.
      EXPECT_LT(std::string(prev.Name), std::string(r.Name)) << i;
    }
    EXPECT_LE(r.MinArgs, r.MaxArgs) << r.Name;
    prev = r;
  }
  BuiltinFunctionRecord untouched{};
  std::strcpy(untouched.Name, "KEPT");
  // A failed lookup must leave the caller's record as it was, so the name put in beforehand has to
  // survive both calls.
  EXPECT_FALSE(BuiltinFunctionAt(93, untouched));
  EXPECT_FALSE(BuiltinFunctionAt(-1, untouched));
  EXPECT_STREQ(untouched.Name, "KEPT");
}

TEST(FunctionTable, LooksNamesUpWithoutRegardToCase) {
  struct Case {
    const char* name;
    bool found;
  };
  // The misses include a name before the first row, one after the last, an empty one, and known
  // names with a digit added, which must not match by their beginning.
  const Case cases[] = {{"ma", true},     {"Ma", true},        {"MA", true},         {"SAR_ZENTRIK", true},
                        {"abs", true},    {"ZIG", true},       {"AAA", false},       {"ZZZ", false},
                        {"MAX1", false},  {"", false},         {"T0TOTIME", true},   {"EMA3", false}};
  for (const Case& c : cases) {
    BuiltinFunctionRecord r{};
    EXPECT_EQ(FindBuiltinFunction(c.name, r), c.found) << c.name;
    if (c.found) {
      // The record carries the table's upper-case spelling, whatever case was asked for.
      EXPECT_EQ(Upper(c.name), r.Name);
    }
    EXPECT_EQ(FindBuiltinFunction(c.name, std::strlen(c.name), r), c.found) << c.name;
  }
  // A text longer than 15 characters is unknown without a search, even with a known prefix.
  BuiltinFunctionRecord r{};
  EXPECT_FALSE(FindBuiltinFunction("MAXXXXXXXXXXXXXX", 16, r));
  // The length alone ends the name, so it can be looked up in the middle of a formula without
  // being copied out.
  EXPECT_TRUE(FindBuiltinFunction("MA(C,5)", 2, r));
  EXPECT_STREQ(r.Name, "MA");
  EXPECT_EQ(FindBuiltinImpl("CLOSE(", 5), &BuiltinClose);
}

TEST(FunctionTable, NamesOfOneFunctionShareTheirBody) {
  const std::pair<const char*, const char*> pairs[] = {{"C", "CLOSE"},       {"O", "OPEN"},
                                                       {"H", "HIGH"},        {"L", "LOW"},
                                                       {"V", "VOL"},         {"IF", "IFELSE"},
                                                       {"ISLASTBAR", "ISLASTPERIOD"}, {"ISCONTRACT", "ISSTOCK"},
                                                       {"WMA", "EMA2"}};
  for (auto [a, b] : pairs) {
    // Needed before the comparison: two failed lookups would both give null and count as equal.
    EXPECT_NE(FindBuiltinImpl(a), nullptr) << a;
    EXPECT_EQ(FindBuiltinImpl(a), FindBuiltinImpl(b)) << a;
  }
}

TEST(FunctionTable, FlagsMarkFutureAndWholeSeriesFunctions) {
  // FILTER and the two SAR functions need the whole series without looking ahead; each future
  // function appears in both sets. The comparisons below work both ways, so a flag too many fails
  // just like a missing one.
  const std::set<std::string> whole = {"BACKSET", "REFX", "ZIG", "FILTER", "SAR", "SAR_ZENTRIK"};
  const std::set<std::string> future = {"BACKSET", "REFX", "ZIG"};
  for (int i = 0; i < BuiltinFunctionCount(); ++i) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(BuiltinFunctionAt(i, r));
    EXPECT_EQ((r.Flags & FunctionFlagWholeSeries) != 0, whole.count(r.Name) == 1) << r.Name;
    EXPECT_EQ((r.Flags & FunctionFlagFuture) != 0, future.count(r.Name) == 1) << r.Name;
  }
}

TEST(FunctionTable, EveryRowHasItsImplementation) {
  for (int i = 0; i < BuiltinFunctionCount(); ++i) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(BuiltinFunctionAt(i, r));
    EXPECT_NE(r.Impl, nullptr) << r.Name;
    EXPECT_EQ(FindBuiltinImpl(r.Name), r.Impl);
  }
}

TEST(FunctionTable, ArgumentCountsAndCategories) {
  struct Case {
    const char* name;
    int min, max;
    std::uint8_t category;
  };
  // MinArgs and MaxArgs differ where arguments are optional or repeated: BARSCOUNT takes none or
  // one, MAX between 2 and 16.
  const Case cases[] = {{"MAX", 2, 16, FunctionCategoryArithmetic}, {"BARSCOUNT", 0, 1, FunctionCategoryReference},
                        {"CLOSE", 0, 0, FunctionCategoryQuotes},     {"COLORRGB", 3, 3, FunctionCategoryDrawing},
                        {"SAR", 3, 3, FunctionCategoryStatistics},   {"DATAPERIOD", 0, 0, FunctionCategoryOther},
                        {"LONGCROSS", 3, 3, FunctionCategoryLogic},  {"SQRT", 1, 1, FunctionCategoryMathematics},
                        {"TIMETOT0", 1, 1, FunctionCategoryTime}};
  for (const Case& c : cases) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(FindBuiltinFunction(c.name, r));
    EXPECT_EQ(r.MinArgs, c.min) << c.name;
    EXPECT_EQ(r.MaxArgs, c.max) << c.name;
    EXPECT_EQ(r.Category, c.category) << c.name;
  }
  EXPECT_STREQ(FunctionCategoryName(FunctionCategoryQuotes), "行情");
  EXPECT_STREQ(FunctionCategoryName(FunctionCategoryOperators), "运算符");
  EXPECT_STREQ(FunctionCategoryName(FunctionCategoryOther), "其它");
  // A number that is no category gives an empty name, not null.
  EXPECT_STREQ(FunctionCategoryName(11), "");
}

TEST(FunctionTable, HelpTextsFollowTheirPatternAndFitTheirField) {
  for (int i = 0; i < BuiltinFunctionCount(); ++i) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(BuiltinFunctionAt(i, r));
    const std::string help = r.HelpText;
    SCOPED_TRACE(r.Name);
    // Measured after conversion, because a Chinese character takes two bytes in GBK but three in
    // UTF-8.
    EXPECT_LE(plat::Utf8ToGbk(help).size(), 258u);
    const std::string first = help.substr(0, help.find('\n'));
    const bool future = (r.Flags & FunctionFlagFuture) != 0;
    // The warning about future functions has to stand in the first line, and only for rows that
    // carry the flag, so text and flag cannot drift apart.
    EXPECT_EQ(first.find("注意：此函数为未来函数。") != std::string::npos, future);
    // The last full stop must be the very end of the line; its length is subtracted because it
    // takes several bytes in UTF-8.
    EXPECT_EQ(first.rfind("。"), first.size() - std::strlen("。"));
    EXPECT_NE(help.find("\n用法：" + std::string(r.Name)), std::string::npos);
    // Only these two leave the parameter line out. Other functions without arguments, such as
    // DATE, keep it and state that there are none.
    const bool noArguments = std::string(r.Name) == "ISCONTRACT" || std::string(r.Name) == "ISSTOCK";
    EXPECT_EQ(help.find("\n参数：") == std::string::npos, noArguments);
  }
}

TEST(FunctionTable, QuotedHelpTexts) {
  // Compared byte for byte, line breaks included, so any change to the wording of these rows has
  // to be repeated here.
  const std::pair<const char*, const char*> quoted[] = {
      {"MA",
       "求简单移动平均。\n用法：MA(X,N)\n参数：X为变量，N为常数（建议小于1024，否则将计算缓慢）。\n"
       "说明：计算X最近N周期的简单移动平均，若N为0则从第一个有效周期开始计算。"},
      {"DATE", "求当前周期的年月日。\n用法：DATE\n参数：无。\n说明：该日期是从1900年开始的日期，例如2006年1月1日将返回1060101。"},
      {"STKTYPE",
       "取市场类型。\n用法：STKTYPE\n参数：无。\n返回值：0为国内股票指数、1为国内股票、6为外汇、7为国内期货、5为其它。"},
      {"SAR",
       "抛物转向。\n用法：SAR(N,S,M)\n参数：N、S、M为常数。\n"
       "说明：N为计算周期，S为步长，M为极值。例如SAR(10,2,20)表示10日抛物转向，步长为2%，极限值为20%。"},
      {"ZIG",
       "之字转向。注意：此函数为未来函数。\n用法：ZIG(K,N)\n参数：K、N为常数。\n"
       "说明：当价格变化量超过N%时转向。K取值：0-开盘价；1-最高价；2-最低价；3-收盘价；4-低点采用最低价，高点采用最高价。"},
      {"MAX", "求最大值。\n用法：MAX(A,B...)\n参数：均为变量或常数。\n说明：返回所有参数中的最大值。参数可以有2至16个。"},
  };
  for (auto [name, text] : quoted) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(FindBuiltinFunction(name, r));
    EXPECT_STREQ(r.HelpText, text) << name;
  }
}

}  // namespace
}  // namespace zenterm
