/*
 * Checks the path from indicator definition text to compiled indicators: ParseSystemIndexSource
 * turns the text into a linked list of groups, each owning a linked list of indicators, and
 * CompileIndexGroups then compiles their formulas in place. Parsing has to come first, and both
 * stages report failure through an error string. Small inline texts cover the syntax and the
 * messages; the last test reads the definitions file from disk and looks indicators up by name.
 */
#include "analysis/formula/system_index_source.h"

#include <gtest/gtest.h>

#include <cstring>

#include "analysis/core/user_settings.h"
#include "platform/files.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// A fresh context's colours, for formulas that name no theme colour.
const UtilSettings kTheme;

// Scans the groups in order and gives the first exact, case-sensitive match, or null. The result
// points into the groups' own storage, so it lasts only as long as they do.
const CZkIndex* Find(const CZkIndexGroup* groups, const char* name) {
  for (const CZkIndexGroup* g = groups; g; g = g->Next.get()) {
    for (const CZkIndex* i = g->Indexes.get(); i; i = i->Next.get()) {
      if (std::strcmp(i->Name, name) == 0) return i;
    }
  }
  return nullptr;
}

TEST(SystemIndexSource, DefinitionsBecomeSystemIndicators) {
  std::string error;
  const auto groups = ParseSystemIndexSource(
      "# comment\n"
      "group 均线型\r\n"
      "\n"
      "index MA\n"
      "description 均线\n"
      "chart overlay\n"
      "relative\n"
      "param M1 1 250 5\n"
      "param M2 1 250 10.5\n"
      "formula\n"
      "MA1:MA(CLOSE,M1);\n"
      "# not a comment in a block\n"
      "end\n"
      "notes\n"
      "用法\n"
      "end\n"
      "index VOL\n",
      &error);
  ASSERT_NE(groups, nullptr) << error;
  EXPECT_EQ(plat::FieldToUtf8(groups->Name, sizeof groups->Name), "均线型");
  EXPECT_EQ(groups->Count, 2u);
  const CZkIndex* ma = Find(groups.get(), "MA");
  ASSERT_NE(ma, nullptr);
  EXPECT_EQ(ma->Flags, static_cast<std::uint32_t>(IndexSystemIndex | IndexRelativeOverlay | IndexChartOverlay));
  EXPECT_EQ(plat::FieldToUtf8(ma->Description, sizeof ma->Description), "均线");
  ASSERT_EQ(ma->ParamCount, 2u);
  EXPECT_STREQ(ma->Params[1].Name, "M2");
  EXPECT_EQ(ma->Params[1].MinValue, 1);
  EXPECT_EQ(ma->Params[1].MaxValue, 250);
  EXPECT_EQ(ma->Params[1].DefaultValue, 10.5);
  EXPECT_EQ(ma->Params[1].Value, 10.5);
  // Block lines are joined with CRLF and the last one gets none, although the input used bare LF.
  // Inside a block a leading # is formula text, so that line stays.
  EXPECT_STREQ(ma->FormulaText, "MA1:MA(CLOSE,M1);\r\n# not a comment in a block");
  EXPECT_EQ(plat::GbkToUtf8(ma->NotesText), "用法");
  EXPECT_EQ(Find(groups.get(), "VOL")->Flags, static_cast<std::uint32_t>(IndexSystemIndex));
}

TEST(SystemIndexSource, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"index A\n", "line 1: an indicator outside a group"},
      {"group G\ndescription x\n", "line 2: \"description\" outside an indicator"},
      {"group G\nindex A\nchart side\n", "line 3: chart is sub, overlay or main"},
      {"group G\nindex A\nparam N 1 10\n", "line 3: param NAME MIN MAX DEFAULT"},
      {"group G\nindex A\nparam N 1 10 11\n", "line 3: a parameter's default lies between its minimum and maximum"},
      {"group G\nindex A\nparam N 1 10 2\nparam n 1 10 2\n", "line 4: a repeated parameter or a seventeenth"},
      {"group G\nindex A\nformula\nA:C;\n", "line 4: \"formula\" without \"end\""},
      {"group G\nindex A\ncolour red\n", "line 3: unknown item \"colour\""},
      {"# nothing\n", "no group defined"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ParseSystemIndexSource(c.text, &error), nullptr) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(SystemIndexSource, AFormulaThatDoesNotCompileNamesItsIndicator) {
  std::string error;
  // Parsing succeeds even with the broken C+, since formulas are not compiled at this stage; the
  // failure appears in CompileIndexGroups. GOOD comes first, so the message must name the
  // indicator that failed and not just the first one.
  auto groups = ParseSystemIndexSource("group G\nindex GOOD\nformula\nA:C;\nend\nindex BAD\nformula\nA:C+;\nend\n", &error);
  ASSERT_NE(groups, nullptr) << error;
  EXPECT_FALSE(CompileIndexGroups(groups.get(), kTheme, &error));
  EXPECT_EQ(error.rfind("BAD: ", 0), 0u) << error;
}

// The shipped definitions: every formula compiles, and the indicators the program starts with are
// there with their placements.
TEST(SystemIndexSource, TheShippedIndicatorsCompile) {
  // The build names the tests' data folder by its absolute path; __FILE__ may be relative.
  std::string path = ZEN_TEST_DATA_DIR;
  // Cuts at the last /tests/, so a data folder /a/tests/data leads to
  // /a/system/system_indexes.txt.
  path = path.substr(0, path.rfind("/tests/")) + "/system/system_indexes.txt";
  const std::optional<std::string> text = plat::ReadFileBytes(path);
  ASSERT_TRUE(text) << path;
  std::string error;
  const auto groups = ParseSystemIndexSource(*text, &error);
  ASSERT_NE(groups, nullptr) << error;
  ASSERT_TRUE(CompileIndexGroups(groups.get(), kTheme, &error)) << error;
  struct Want {
    const char* name;
    std::uint32_t kind;
    std::uint32_t params;
  };
  for (const Want& w : {Want{"K", IndexChartMain, 0}, Want{"MA", IndexChartOverlay, 4}, Want{"VOL", IndexChartSub, 2},
                        Want{"MACD", IndexChartSub, 3}, Want{"KDJ", IndexChartSub, 3}, Want{"BOLL", IndexChartOverlay, 1}}) {
    SCOPED_TRACE(w.name);
    const CZkIndex* index = Find(groups.get(), w.name);
    ASSERT_NE(index, nullptr);
    // Exact equality also rules out extra bits such as IndexRelativeOverlay.
    EXPECT_EQ(index->Flags, IndexSystemIndex | w.kind);
    EXPECT_EQ(index->ParamCount, w.params);
    EXPECT_NE(index->Variables, nullptr);
  }
  // Find's result needs no null check from here on: the loop has already ended the test if MACD, K
  // or VOL is absent.
  const CZkIndexVariable* macd = Find(groups.get(), "MACD")->VariableAt(2);
  ASSERT_NE(macd, nullptr);
  EXPECT_STREQ(macd->Name, "MACD");
  EXPECT_EQ(macd->Style, IndexStyleColorStick);
  EXPECT_EQ(Find(groups.get(), "K")->Variables->Style, IndexStyleKStick);
  EXPECT_EQ(Find(groups.get(), "VOL")->Variables->Style, IndexStyleVolStick);
}

}  // namespace
}  // namespace zenterm
