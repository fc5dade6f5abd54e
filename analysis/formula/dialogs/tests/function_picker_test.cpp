/*
 * Follows the function picker from its tables to the record it hands back. Entries come from two
 * sources, built-in functions with an Impl and syntax rows without one, and are merged by
 * category, where 0 means both in full. An entry becomes a list line of padded name and help;
 * PickerLineName and FindPickerEntry lead from that line back to the record, so padding, cutting
 * and lookup must agree. The dialog tests move the list rows and check lines, help and
 * ChosenFunction, then run PickIndexFunction through its OK and Cancel buttons.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <set>

#include "analysis/controls/xp_button.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/formula/dialogs/function_picker.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/text.h"
#include "platform/winctl.h"

namespace zenterm {
namespace {

// The name must have at most 16 bytes: the subtraction is unsigned and would wrap to a huge count
// for a longer one. "MA" gets 14 blanks.
std::string Padded(const std::string& name) { return name + std::string(16 - name.size(), ' '); }

std::vector<std::string> NamesOf(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) names.push_back(PickerLineName(line));
  return names;
}

TEST(SyntaxHelpTable, RowsAreTheStatementsAttributesAndOperators) {
  struct Statement {
    const char* name;
    int arguments;
  };
  // These statements take a fixed number of arguments, so the minimum and the maximum are both
  // compared with the same figure.
  const Statement statements[] = {{"DRAWTEXT", 3},  {"DRAWICON", 3},    {"DRAWBMP", 3},   {"DRAWBKBMP", 2},
                                  {"DRAWGBK", 4},   {"DRAWNUMBER", 4},  {"FILLRGN", 3},   {"PARTLINE", 2},
                                  {"POLYLINE", 2},  {"STICKLINE", 5},   {"DRAWLINE", 5},  {"DRAWKLINE", 4},
                                  {"DRAWBARLINE", 4}, {"DRAWSL", 5},    {"VERTLINE", 1}};
  for (const Statement& s : statements) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(FindSyntaxHelp(s.name, r)) << s.name;
    EXPECT_EQ(r.MinArgs, s.arguments) << s.name;
    EXPECT_EQ(r.MaxArgs, s.arguments) << s.name;
    EXPECT_EQ(r.Category, FunctionCategoryDrawing) << s.name;
  }

  std::set<std::string> names;
  int operators = 0;
  for (int i = 0; i < kSyntaxHelpCount; ++i) {
    BuiltinFunctionRecord r{};
    ASSERT_TRUE(SyntaxHelpAt(i, r));
    EXPECT_TRUE(names.insert(r.Name).second) << r.Name;
    BuiltinFunctionRecord builtin{};
    EXPECT_FALSE(FindBuiltinFunction(r.Name, builtin)) << r.Name << " hides a built-in function";
    // A syntax row has help but nothing to call; the null Impl is what tells it from a built-in
    // function.
    EXPECT_EQ(r.Impl, nullptr);
    const std::string help = r.HelpText;
    // The limit is in GBK bytes, where a Chinese character takes two, not the three it has in this
    // UTF-8 text.
    EXPECT_LE(plat::Utf8ToGbk(help).size(), 258u) << r.Name;
    // For a help text of one line find gives npos, and substr then takes the whole text.
    EXPECT_TRUE(help.substr(0, help.find('\n')).ends_with("。")) << r.Name;
    // Name is compared through std::string because comparing it with a literal directly would
    // compare addresses.
    const bool joinsBars = r.Name == std::string("POLYLINE") || r.Name == std::string("DRAWLINE");
    EXPECT_EQ(r.Flags, joinsBars ? FunctionFlagWholeSeries : 0u) << r.Name;
    if (r.Category == FunctionCategoryOperators) {
      ++operators;
      EXPECT_EQ(r.MaxArgs, 0) << r.Name;
    } else {
      EXPECT_EQ(r.Category, FunctionCategoryDrawing) << r.Name;
    }
  }
  EXPECT_EQ(operators, 15);
  BuiltinFunctionRecord r{};
  // The count itself is one past the last row and has to be refused.
  EXPECT_FALSE(SyntaxHelpAt(kSyntaxHelpCount, r));

  // The icons the painter has are 1 to 14.
  ASSERT_TRUE(FindSyntaxHelp("drawicon", r));
  // The lookup found the row by its lower-case name, so the search ignores case.
  EXPECT_NE(std::string(r.HelpText).find("T取值范围为1至14。"), std::string::npos);
  ASSERT_TRUE(FindSyntaxHelp("\"\"", r));
  EXPECT_EQ(std::string(r.HelpText).substr(0, std::string(r.HelpText).find('\n')), "跨品种引用数据。");
  EXPECT_NE(std::string(r.HelpText).find("\"SZ399001$VOL\"引用深证成指的成交量"), std::string::npos);
}

TEST(PickerEntries, ACategoryTakesItsRowsFromBothTablesAndAllTakesEverything) {
  // 93 built-in functions and the syntax rows. With 15 operators and 28 drawing rows the latter
  // are 43, which makes the 136 lines expected further down.
  EXPECT_EQ(PickerEntries(0).size(), 93u + kSyntaxHelpCount);
  const std::vector<BuiltinFunctionRecord> operators = PickerEntries(FunctionCategoryOperators);
  ASSERT_EQ(operators.size(), 15u);
  for (const BuiltinFunctionRecord& r : operators) EXPECT_EQ(r.Impl, nullptr) << r.Name;

  // Drawing: the built-in COLORRGB first (table order), then the statements and attributes.
  const std::vector<BuiltinFunctionRecord> drawing = PickerEntries(FunctionCategoryDrawing);
  ASSERT_EQ(drawing.size(), 1u + 28u);
  EXPECT_STREQ(drawing[0].Name, "COLORRGB");
  EXPECT_NE(drawing[0].Impl, nullptr);
  EXPECT_STREQ(drawing[1].Name, "DRAWTEXT");
  EXPECT_STREQ(drawing.back().Name, "COLOR");

  for (const BuiltinFunctionRecord& r : PickerEntries(FunctionCategoryReference)) {
    EXPECT_EQ(r.Category, FunctionCategoryReference) << r.Name;
  }
  // Categories end at 10, so 11 has no entries and gives an empty list instead of an error.
  EXPECT_TRUE(PickerEntries(11).empty());
}

TEST(PickerLine, NamePaddedToSixteenThenTheFirstHelpLineCutTo47Bytes) {
  const std::string chinese30 = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
  const std::string ascii60(60, 'A');
  struct Case {
    BuiltinFunctionRecord entry;
    std::string line;
  };
  const Case cases[] = {
      {{"MA", 0, 2, 2, nullptr, 8, "求简单移动平均。\n用法：MA(X,N)"}, Padded("MA") + "求简单移动平均。"},
      {{"X", 0, 0, 0, nullptr, 1, nullptr}, Padded("X")},
      {{"SAR_ZENTRIK", 0, 3, 3, nullptr, 7, "抛物转向。"}, Padded("SAR_ZENTRIK") + "抛物转向。"},
  };
  // 47 bytes end inside the 24th character: it is left out whole.
  BuiltinFunctionRecord longChinese{"Y", 0, 0, 0, nullptr, 1, nullptr};
  const std::string chineseHelp = chinese30 + "\n第二行";
  // The record keeps a bare pointer, so the help text needs a named string that lives as long as
  // the record.
  longChinese.HelpText = chineseHelp.c_str();
  BuiltinFunctionRecord longAscii{"Z", 0, 0, 0, nullptr, 1, nullptr};
  longAscii.HelpText = ascii60.c_str();

  for (const Case& c : cases) EXPECT_EQ(PickerLine(c.entry), c.line) << c.entry.Name;
  // 47 bytes hold 23 characters of two bytes in GBK and half of the next. The expected text is cut
  // from UTF-8, hence 23 * 3 bytes.
  EXPECT_EQ(PickerLine(longChinese), Padded("Y") + chinese30.substr(0, 23 * 3));
  EXPECT_EQ(PickerLine(longAscii), Padded("Z") + std::string(47, 'A'));
}

TEST(PickerLine, TheNameIsReadBackFromTheLine) {
  // The name ends at the padding; a line of 17 letters without a blank gives its first 15. The
  // entry named by two quote characters is a real name and differs from the empty line.
  const std::pair<std::string, std::string> cases[] = {
      {Padded("MA") + "求简单移动平均。", "MA"},
      {Padded("\"\"") + "跨品种引用数据。", "\"\""},
      {Padded("SAR_ZENTRIK") + "抛物转向。", "SAR_ZENTRIK"},
      {Padded("<=") + "小于等于。", "<="},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNO"},
      {"", ""},
  };
  for (const auto& [line, name] : cases) EXPECT_EQ(PickerLineName(line), name) << line;
}

TEST(PickerLine, EntriesAreFoundInTheFunctionsFirstThenInTheSyntaxRows) {
  BuiltinFunctionRecord r{};
  ASSERT_TRUE(FindPickerEntry("ma", r));
  EXPECT_STREQ(r.Name, "MA");
  EXPECT_NE(r.Impl, nullptr);
  ASSERT_TRUE(FindPickerEntry("DrawText", r));
  EXPECT_STREQ(r.Name, "DRAWTEXT");
  // The count of arguments comes from the syntax row, as no built-in function carries this name.
  EXPECT_EQ(r.MaxArgs, 3);
  ASSERT_TRUE(FindPickerEntry("\"\"", r));
  EXPECT_EQ(r.Category, FunctionCategoryOperators);
  EXPECT_FALSE(FindPickerEntry("NOSUCHNAME", r));
  EXPECT_FALSE(FindPickerEntry("ABCDEFGHIJKLMNOPQRSTU", r));
}

TEST(PickerLine, LinesAreSortedWithoutRegardToCase) {
  // The order follows the character codes: punctuation before letters and the braces after them.
  // "<=" precedes "<>" because = is 0x3D and > is 0x3E.
  EXPECT_EQ(NamesOf(PickerLines(FunctionCategoryOperators)),
            (std::vector<std::string>{"\"\"", "()", "*", "+", "-", "/", "<", "<=", "<>", "=", ">", ">=", "AND", "OR",
                                      "{}"}));
  const std::vector<std::string> all = NamesOf(PickerLines(0));
  ASSERT_EQ(all.size(), 136u);
  // C before CEILING before CIRCLEDOT before CLOSE: the blank after a short name sorts first.
  const auto at = [&](const char* name) { return std::find(all.begin(), all.end(), name) - all.begin(); };
  EXPECT_LT(at("C"), at("CEILING"));
  EXPECT_LT(at("CEILING"), at("CIRCLEDOT"));
  EXPECT_LT(at("CIRCLEDOT"), at("CLOSE"));
  EXPECT_LT(at("COLOR"), at("COLORRGB"));
}

// ---- The dialog

class FunctionPickerTest : public ::testing::Test {
 protected:
  // Moving the current row is enough to make the dialog react, so no handler is called here. The
  // row equals the category number, with 0 for all.
  static void PickCategory(TIndexFunctionDlg& d, int item) { d.ListBox1->List()->setCurrentRow(item); }
  static void PickLine(TIndexFunctionDlg& d, int line) { d.ListBox2->List()->setCurrentRow(line); }
  static int LineOf(TIndexFunctionDlg& d, const std::string& name) {
    for (int i = 0; i < d.ListBox2->Count(); ++i) {
      if (PickerLineName(d.ListBox2->Item(i)) == name) return i;
    }
    // Absence is -1, which a test can check directly; passed to PickLine it would leave the list
    // without a current row.
    return -1;
  }
  static std::vector<std::string> Lines(TIndexFunctionDlg& d) {
    std::vector<std::string> lines;
    for (int i = 0; i < d.ListBox2->Count(); ++i) lines.push_back(d.ListBox2->Item(i));
    return lines;
  }
};

TEST_F(FunctionPickerTest, OpensOnAllWithTheFirstEntryChosen) {
  TIndexFunctionDlg dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "指标函数");
  ASSERT_EQ(dialog.ListBox1->Count(), 11);
  EXPECT_EQ(dialog.ListBox1->Item(0), "全部");
  EXPECT_EQ(dialog.ListBox1->Item(9), "运算符");
  EXPECT_EQ(dialog.ListBox1->Item(10), "其它");
  EXPECT_EQ(dialog.ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Lines(dialog), PickerLines(0));
  EXPECT_EQ(dialog.ListBox2->ItemIndex(), 0);
  // The two quote characters sort ahead of the other names, so their entry is the first choice on
  // opening.
  EXPECT_STREQ(dialog.ChosenFunction().Name, "\"\"");
  EXPECT_EQ(dialog.Memo1->Text(), dialog.ChosenFunction().HelpText);
  EXPECT_TRUE(dialog.Memo1->ReadOnly());
}

TEST_F(FunctionPickerTest, ACategoryListsItsEntriesAndClickingItAgainKeepsTheSelection) {
  TIndexFunctionDlg dialog(nullptr);
  PickCategory(dialog, FunctionCategoryOperators);
  EXPECT_EQ(Lines(dialog), PickerLines(FunctionCategoryOperators));

  PickLine(dialog, LineOf(dialog, "<"));
  EXPECT_STREQ(dialog.ChosenFunction().Name, "<");
  EXPECT_EQ(dialog.Memo1->Text(), "小于。\n说明：判断是否小于。");

  const int current = dialog.ListBox2->ItemIndex();
  dialog.ListBox1Click();
  EXPECT_EQ(Lines(dialog), PickerLines(FunctionCategoryOperators));
  EXPECT_EQ(dialog.ListBox2->ItemIndex(), current);
  EXPECT_STREQ(dialog.ChosenFunction().Name, "<");

  // Drawing mixes the built-in COLORRGB with the statements and attributes.
  PickCategory(dialog, FunctionCategoryDrawing);
  EXPECT_EQ(dialog.ListBox2->Count(), 29);
  for (const char* name : {"COLORRGB", "DRAWTEXT", "STICKLINE", "COLOR", "REFLINE"}) {
    EXPECT_GE(LineOf(dialog, name), 0) << name;
  }
  EXPECT_EQ(LineOf(dialog, "MA"), -1);
  // A new category does start at its first line. That is ALIGN in sorted order, although the table
  // order begins with COLORRGB.
  EXPECT_EQ(dialog.ListBox2->ItemIndex(), 0);
  EXPECT_STREQ(dialog.ChosenFunction().Name, "ALIGN");
}

TEST_F(FunctionPickerTest, ALineShowsTheWholeHelpOnceAndTheSameLineAgainDoesNothing) {
  TIndexFunctionDlg dialog(nullptr);
  PickLine(dialog, LineOf(dialog, "ZIG"));
  BuiltinFunctionRecord zig{};
  ASSERT_TRUE(FindBuiltinFunction("ZIG", zig));
  EXPECT_EQ(dialog.Memo1->Text(), zig.HelpText);
  EXPECT_EQ(dialog.ChosenFunction().Impl, zig.Impl);
  EXPECT_EQ(dialog.ChosenFunction().MaxArgs, 2);

  // The changed text serves as a marker: if the help were written again for the same line, it
  // would be gone.
  dialog.Memo1->SetText("unchanged");
  dialog.ShowFunctionHelp();
  EXPECT_EQ(dialog.Memo1->Text(), "unchanged");
}

TEST_F(FunctionPickerTest, OkHandsTheChosenEntryToTheEditorAndCancelNothing) {
  struct Case {
    int category;
    const char* name;
    bool ok;
  };
  // The last case also picks a line before it cancels, so the empty result comes from the button
  // and not from a missing choice.
  for (const Case& c : {Case{FunctionCategoryReference, "MA", true}, Case{FunctionCategoryDrawing, "DRAWTEXT", true},
                        Case{0, "MA", false}}) {
    plat::testing::Scoped<plat::ModalFormResponder> answer(plat::SetModalFormResponder, [&](QDialog& form) {
      auto& dialog = dynamic_cast<TIndexFunctionDlg&>(form);
      PickCategory(dialog, c.category);
      PickLine(dialog, LineOf(dialog, c.name));
      (c.ok ? dialog.Button1 : dialog.Button2)->Perform(plat::BM_CLICK, 0, 0);
      // The same 99 is returned for OK and Cancel, so the outcome has to come from the button that
      // was clicked.
      return 99;
    });
    const std::optional<BuiltinFunctionRecord> chosen = PickIndexFunction(nullptr);
    ASSERT_EQ(chosen.has_value(), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_STREQ(chosen->Name, c.name);
    BuiltinFunctionRecord expected{};
    ASSERT_TRUE(FindPickerEntry(c.name, expected));
    // The argument count is compared as well because the editor builds the inserted call from the
    // name and this number.
    EXPECT_EQ(chosen->MaxArgs, expected.MaxArgs);
  }
}

}  // namespace
}  // namespace zenterm
