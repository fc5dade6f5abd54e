/*
 * Exercises the formula editor from its text rules up to the dialog driven offscreen. The first
 * tests call free functions on tables of input: parameter rows, function and colour insertions,
 * compiler positions. The FormulaEditorTest cases then build a small library, fill the controls
 * and call the click handlers directly, reading back the message line, the selection and the
 * edited copy in Index(). Modal forms, message boxes, the colour dialog and the browser are
 * answered by hooks, which must be set before the click that needs them. Later cases follow the
 * copy into RunIndexEditor, the manager and ModifyLibraryIndex.
 */
#include <QLabel>
#include <QListWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/std_edits.h"
#include "analysis/controls/std_tabs.h"
#include "analysis/controls/xp_check.h"
#include "analysis/controls/xp_edits.h"
#include "analysis/core/tests/settings_fixture.h"
#include "analysis/formula/dialogs/formula_editor.h"
#include "analysis/formula/dialogs/formula_editor_rules.h"
#include "analysis/formula/dialogs/function_picker.h"
#include "analysis/formula/dialogs/index_manager_dialog.h"
#include "analysis/controls/std_lists.h"
#include "analysis/formula/dialogs/tests/test_library.h"
#include "platform/dialogs.h"
#include "platform/gdi_handles.h"
#include "platform/modal_form.h"
#include "platform/msgwindow.h"
#include "platform/shell_open.h"
#include "platform/testing/gui_support.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace zenterm {
namespace {

using plat::testing::Scoped;

TEST(FormulaEditorRules, ParamNamesTakeLettersDigitsUnderscoresAndChineseOnly) {
  // The empty name counts as valid here because a row without a name is no error: ReadParamRows
  // drops such rows.
  struct Case {
    const char* utf8;
    bool valid;
  } cases[] = {
      {"N1", true},   {"_x", true},     {"短期", true},  {"M短2", true}, {"1N", false},
      {"A-B", false}, {"A B", false},   {"A.", false},  {"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidParamName(plat::Utf8ToGbk(c.utf8)), c.valid) << c.utf8;
  // A lead byte without a proper second byte.
  EXPECT_FALSE(ValidParamName(std::string("A\x81", 2)));
  // A GBK second byte lies between 0x40 and 0xFE with 0x7F left out, so 0x7F and 0x30 both leave
  // the lead byte 0x81 without its partner.
  EXPECT_FALSE(ValidParamName(std::string("\x81\x7F", 2)));
  EXPECT_FALSE(ValidParamName(std::string("\x81\x30", 2)));
}

TEST(FormulaEditorRules, NumbersReadLikeAtofAndShowInTheirShortForm) {
  EXPECT_EQ(ReadParamNumber("12.5abc"), 12.5);
  EXPECT_EQ(ReadParamNumber("abc"), 0);
  EXPECT_EQ(ReadParamNumber(""), 0);
  EXPECT_EQ(FormatParamNumber(12), "12");
  EXPECT_EQ(FormatParamNumber(0.1), "0.1");
  EXPECT_EQ(FormatParamNumber(-3.25), "-3.25");
  // Fifteen digits still come out in full; an exponent here would change how a large parameter
  // reads in the grid.
  EXPECT_EQ(FormatParamNumber(123456789012345.0), "123456789012345");
}

// One filled grid and its outcome. A case with a message may still list names: the rows read
// before the bad one stay in the indicator.
struct RowsCase {
  const char* what;
  std::vector<EditorParamRow> rows;   // from row 1 on
  std::string message;                // empty: passes
  std::vector<std::string> names;     // taken into the indicator
};

class ParamRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ParamRowsTest, ReadsTheRowsWithTheirChecks) {
  const RowsCase& c = GetParam();
  EditorParamRow rows[kEditorParamRows];
  // Rows past those of the case stay as default-built, which reads as nameless. A case must not
  // hold more than kEditorParamRows rows.
  for (std::size_t i = 0; i < c.rows.size(); ++i) rows[i] = c.rows[i];
  CZkIndex index;
  index.ParamCount = 3;   // a previous run's parameters go first
  EXPECT_EQ(ReadParamRows(rows, index), c.message);
  ASSERT_EQ(index.ParamCount, c.names.size());
  for (std::size_t i = 0; i < c.names.size(); ++i) {
    EXPECT_EQ(plat::GbkToUtf8(index.Params[i].Name), c.names[i]);
    EXPECT_EQ(index.Params[i].Reserved, 1.0);
    // A parameter read from the grid starts out with its default as the current value.
    EXPECT_EQ(index.Params[i].Value, index.Params[i].DefaultValue);
  }
}

// The row number in a message counts blank rows too: "1X" in the third row is reported as 参数 3,
// although just one parameter was taken before it. Bounds are inclusive, so 2, 2, 2 passes, and
// "x" with an empty maximum and default 0 passes as 0, 0, 0. With 5, 4, 4 the default also lies
// below the minimum, yet the message is about the minimum, so that check comes first. Test names
// are built from the index because the texts in what hold blanks, which gtest does not accept in a
// name.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParamRowsTest,
    ::testing::Values(
        RowsCase{"empty names are dropped", {{"", "1", "2", "1"}, {"N", "1", "100", "12"}, {"", "", "", ""}, {"M", "2", "2", "2"}}, "",
                 {"N", "M"}},
        RowsCase{"Chinese and digits", {{"短期1", "0", "9", "3"}}, "", {"短期1"}},
        RowsCase{"bad name names its row", {{"N", "1", "2", "1"}, {"", "", "", ""}, {"1X", "1", "2", "1"}},
                 "参数 3 名称错误。参数名称只能由字母、汉字、数字和下划线组成，并且首字符不能为数字。  ", {"N"}},
        RowsCase{"hyphen", {{"A-B", "1", "2", "1"}},
                 "参数 1 名称错误。参数名称只能由字母、汉字、数字和下划线组成，并且首字符不能为数字。  ", {}},
        RowsCase{"duplicates differ in case", {{"n", "1", "2", "1"}, {"N", "1", "2", "1"}},
                 "参数 2 名称与已有参数重复，请使用其它名称。  ", {"n"}},
        RowsCase{"minimum above maximum", {{"N", "5", "4", "4"}}, "错误。参数 1 的最小值必须小于等于最大值。  ", {}},
        RowsCase{"default outside", {{"N", "1", "4", "5"}}, "错误。参数 1 的缺省值必须介于最小值与最大值之间。  ", {}},
        RowsCase{"text numbers read as 0", {{"N", "x", "", "0"}}, "", {"N"}}),
    [](const ::testing::TestParamInfo<RowsCase>& info) { return "case" + std::to_string(info.index); });

TEST(FormulaEditorRules, ANameIsCutTo31BytesWithoutSplittingACharacter) {
  EditorParamRow rows[kEditorParamRows];
  // Twenty letters and seven Chinese characters make 34 bytes in GBK. Five of the characters reach
  // byte 30; the sixth would need bytes 31 and 32, so it is left out whole and the name ends at
  // 30.
  rows[0] = {std::string(20, 'A') + "一二三四五六七", "1", "1", "1"};
  CZkIndex index;
  EXPECT_EQ(ReadParamRows(rows, index), "");
  ASSERT_EQ(index.ParamCount, 1u);
  EXPECT_EQ(plat::GbkToUtf8(index.Params[0].Name), std::string(20, 'A') + "一二三四五");
}

// The caret goes back by a number of characters from the end of the inserted text. For
// "DRAWTEXT(,,'')" 5 steps back over ",,'')" leave it after the opening bracket; for "isstock('')"
// 2 steps leave it between the quotes. The argument count does not settle the commas for all
// names: DRAWTEXT with 4 still gets two, and MAX with 1 gets one. Word operators take a blank on
// both sides, and COLORSTICK brings its own leading comma.
TEST(FormulaEditorRules, FunctionInsertionsLeaveTheCaretInsideTheCall) {
  struct Case {
    const char* name;
    int maxArgs;
    const char* text;
    int back;
  } cases[] = {
      {"DRAWTEXT", 4, "DRAWTEXT(,,'')", 5}, {"isstock", 1, "isstock('')", 2},   {"FILLRGN", 3, "FILLRGN(,,)", 3},
      {"DRAWBKBMP", 2, "DRAWBKBMP(,'')", 4}, {"POLYLINE", 2, "POLYLINE(,)", 2}, {"DRAWKLINE", 4, "DRAWKLINE(,,,)", 4},
      {"STICKLINE", 5, "STICKLINE(,,,,)", 5}, {"COLORSTICK", 0, ",COLORSTICK", 0}, {"<=", 2, "<=", 0},
      {"{}", 0, "{}", 1},                    {"\"", 0, "\"$\"", 2},                {"AND", 2, " AND ", 0},
      {"REFLINE", 0, "REFLINE:;", 1},        {"MA", 2, "MA(,)", 2},               {"MAX", 1, "MAX(,)", 2},
      {"CLOSE", 0, "CLOSE", 0},              {"IF", 3, "IF(,,)", 3},              {"VERTLINE", 1, "VERTLINE()", 1},
      {"SAR_ZENTRIK", 1, "SAR_ZENTRIK()", 1},
  };
  for (const Case& c : cases) {
    const FunctionInsertion got = BuildFunctionInsertion(c.name, c.maxArgs);
    EXPECT_EQ(got.text, c.text) << c.name;
    EXPECT_EQ(got.caretBack, c.back) << c.name;
  }
}

TEST(FormulaEditorRules, ColoursGoInAsBlueGreenRed) {
  // The value is a COLORREF, 0x00BBGGRR: blue FF, green 80 and red 00 are written in that order.
  // Small values are padded to six digits, as the next case shows.
  EXPECT_EQ(ColorInsertion(0x00FF8000), ",COLORFF8000");
  EXPECT_EQ(ColorInsertion(0x0000000F), ",COLOR00000F");
}

TEST(FormulaEditorRules, CompilerSpansBecomeCharacterPositions) {
  // In GBK this is 14 bytes but 11 places in the editor: the two Chinese characters take two bytes
  // for one place, and so does the line end. Byte 12, the X, is therefore place 9.
  const std::string gbk = plat::Utf8ToGbk("A:=中文;\r\nB:X;");
  struct Case {
    std::int32_t pos;
    std::uint32_t len;
    int start, end;
  } cases[] = {
      {0, 1, 0, 1},    {3, 4, 3, 5},     // the two Chinese characters
      {12, 1, 9, 10},  // after the line end: "\r\n" is one place
      {13, 1, 10, 11}, {100, 5, 11, 11}, {12, 50, 9, 11}, {-4, 1, 0, 1},
  };
  // Spans outside the text are clamped: a start of 100 gives the empty span 11 to 11, 50 bytes
  // from byte 12 end at 11, and a start of -4 counts as 0 with its length kept.
  for (const Case& c : cases) {
    const CharSpan span = GbkSpanToChars(gbk, c.pos, c.len);
    EXPECT_EQ(span.start, c.start) << c.pos;
    EXPECT_EQ(span.end, c.end) << c.pos;
  }
}


// ---- The dialog, offscreen

class FormulaEditorTest : public testing::SettingsFixture {
 protected:
  // The base SetUp comes first because the library is built from its temporary folder and
  // settings. Group G then gets two names to collide with: MACD for the letter case, and seven
  // Chinese characters, 14 bytes in GBK, for the cut of long names.
  void SetUp() override {
    SettingsFixture::SetUp();
    library = MakeTestLibrary(tmp.path(), Context().Settings());
    auto group = std::make_unique<CZkIndexGroup>();
    std::strcpy(group->Name, "G");
    for (const char* name : {"MACD", "一二三四五六七"}) {
      auto index = std::make_unique<CZkIndex>();
      plat::CopyToField(index->Name, sizeof index->Name, plat::Utf8ToGbk(name));
      group->Append(std::move(index));
    }
    library->AddGroup(std::move(group));
  }
  void TearDown() override {
    // The library was built on the fixture's settings, so it is released before the base TearDown
    // runs.
    library.reset();
    SettingsFixture::TearDown();
  }
  // The dialog has no owner and is not run modally, so the tests call its handlers themselves and
  // read result() afterwards.
  std::unique_ptr<TIndexEditorDlg> Open() { return std::make_unique<TIndexEditorDlg>(nullptr, *library, Context().Markets()); }
  static std::string Selected(TIndexEditorDlg& dlg) {
    // Qt's selectedText writes a line break as U+2029, so comparing it with plain text works for a
    // selection within one line.
    return dlg.RichEdit1->Editor()->textCursor().selectedText().toStdString();
  }
  static std::string Message(TIndexEditorDlg& dlg) { return dlg.StaticText1->text().toStdString(); }

  std::unique_ptr<CZkIndexManager> library;
  plat::testing::MessageBoxRecorder boxes;
};

TEST_F(FormulaEditorTest, ANewIndicatorNeedsAFreeNameInAnyLetterCase) {
  auto dlg = Open();
  // The formula compiles, which leaves the name as the one thing that can be refused.
  dlg->RichEdit1->SetText("A:C;");
  struct Case {
    const char* name;
    const char* box;   // null: accepted
  } cases[] = {{"", "请指定指标的名称。  "}, {"macd", "指标名称已被占用，请使用其它名称。  "},
                   // Stored cut to 15 bytes, this would be the second of that name.
                   {"一二三四五六七八", "指标名称已被占用，请使用其它名称。  "},
                   {"MINE", nullptr}};
  for (const Case& c : cases) {
    const std::size_t before = boxes.count();
    // One dialog serves the whole table, so the result is cleared first; a 0 after the click then
    // proves that this name did not end the dialog.
    dlg->setResult(0);
    dlg->Edit1->SetText(c.name);
    dlg->Button1Click();
    if (c.box) {
      ASSERT_EQ(boxes.count(), before + 1) << c.name;
      EXPECT_EQ(boxes.last().text, c.box);
      EXPECT_EQ(boxes.last().caption, "错误");
      EXPECT_EQ(dlg->result(), 0);
    } else {
      EXPECT_EQ(boxes.count(), before);
      EXPECT_EQ(dlg->result(), plat::mrOk);
      // The accepted name is read from the dialog's own copy; nothing has been added to the
      // library at this point.
      EXPECT_STREQ(dlg->Index().Name, "MINE");
      EXPECT_EQ(Message(*dlg), "测试通过。");
    }
  }
}

TEST_F(FormulaEditorTest, TestingReadsTheGridClosingGapsAndStopsAtABadRow) {
  auto dlg = Open();
  dlg->RichEdit1->SetText("A:MA(C,N);");
  // Cells are addressed column first, then row: columns 1 to 4 hold name, minimum, maximum and
  // default.
  auto row = [&](int r, const char* name, const char* lo, const char* hi, const char* def) {
    dlg->StringGrid1->SetCells(1, r, name);
    dlg->StringGrid1->SetCells(2, r, lo);
    dlg->StringGrid1->SetCells(3, r, hi);
    dlg->StringGrid1->SetCells(4, r, def);
  };
  row(1, "", "1", "2", "1");
  row(3, "N", "1", "100.5", "12");
  dlg->Button3Click();
  EXPECT_EQ(Message(*dlg), "测试通过。");
  // The nameless row 1 is dropped with its numbers, N moves up from row 3 and its old row is
  // blanked, so the grid shows the parameters as they were read. The maximum 100.5 keeps its
  // decimals on the way through.
  EXPECT_EQ(dlg->StringGrid1->Cells(1, 1), "N");
  EXPECT_EQ(dlg->StringGrid1->Cells(3, 1), "100.5");
  EXPECT_EQ(dlg->StringGrid1->Cells(1, 3), "");
  EXPECT_EQ(dlg->StringGrid1->Cells(2, 1 + 0), "1");

  // N sits in row 1 since the last test, so the "n" in row 2 clashes with it regardless of case.
  row(2, "n", "1", "2", "1");
  dlg->Button3Click();
  EXPECT_EQ(Message(*dlg), "参数 2 名称与已有参数重复，请使用其它名称。  ");
  // Row 1 was read before the clash was found, so the copy holds N alone, while the grid is not
  // rewritten after a failed read.
  EXPECT_EQ(dlg->Index().ParamCount, 1u);
  EXPECT_EQ(dlg->StringGrid1->Cells(1, 2), "n");   // the grid stays as typed
}

// The test looks a referenced instrument up in the editor's markets (none loaded here).
TEST_F(FormulaEditorTest, TheTestRefusesAReferenceToAnInstrumentOutsideItsMarkets) {
  auto dlg = Open();
  // The text before the $ names the instrument and the text after it the field to read, so the
  // formula is well formed and fails on the lookup.
  dlg->RichEdit1->SetText("A:\"CU0601$CLOSE\";");
  dlg->Button3Click();
  EXPECT_EQ(Message(*dlg), "错误，指定的品种不存在。");
}

TEST_F(FormulaEditorTest, AnEmptyFormulaIsRefusedAndACompileErrorSelectsItsSpan) {
  auto dlg = Open();
  dlg->Button3Click();
  EXPECT_EQ(Message(*dlg), "指标公式不能为空。");

  // Chinese text before the error moves the byte offsets away from the characters.
  dlg->RichEdit1->SetText("{中文注释}A:=C;\nB:NOSUCHFN(A);");
  dlg->Button3Click();
  EXPECT_NE(Message(*dlg), "测试通过。");
  EXPECT_FALSE(Message(*dlg).empty());
  const CZkIndex& copy = dlg->Index();
  EXPECT_GT(copy.ErrorLen, 0u);
  // ErrorPos and ErrorLen count GBK bytes, so the expected text is cut from the GBK form and
  // converted back. Using them as character positions would select too far right: the four Chinese
  // characters of the comment alone take eight bytes.
  const std::string gbk = plat::Utf8ToGbk(dlg->RichEdit1->Text());
  EXPECT_EQ(Selected(*dlg), plat::GbkToUtf8(gbk.substr(copy.ErrorPos, copy.ErrorLen)));
  EXPECT_NE(Selected(*dlg).find("NOSUCHFN"), std::string::npos);
}

TEST_F(FormulaEditorTest, AnExistingIndicatorKeepsItsNameAndTheFlagsTheDialogDoesNotShow) {
  CZkIndex existing;
  std::strcpy(existing.Name, "MACD");
  // The overlay kind shows up in RadioButton2; the system flag has to come through the dialog
  // untouched.
  existing.Flags = IndexChartOverlay | IndexRelativeOverlay | IndexSystemIndex;
  ASSERT_TRUE(existing.SetFormulaText("A:C;", 4));
  CZkIndexParam p;
  std::strcpy(p.Name, "N");
  p.MinValue = 1;
  p.MaxValue = 9;
  p.DefaultValue = 3;
  ASSERT_TRUE(existing.AddParam(p));
  auto dlg = Open();
  dlg->SetIndex(existing);
  // An indicator that already exists cannot be renamed here, so its name is not checked against
  // the library, where MACD is taken.
  EXPECT_FALSE(dlg->Edit1->Enabled());
  EXPECT_TRUE(dlg->RadioButton2->Checked());
  // The dialog is not shown in this test, so isVisible() would be false for any control;
  // isVisibleTo() tells whether the box would appear along with the dialog.
  EXPECT_TRUE(dlg->CheckBox2->isVisibleTo(dlg.get()));
  EXPECT_TRUE(dlg->CheckBox2->Checked());
  EXPECT_EQ(dlg->StringGrid1->Cells(4, 1), "3");
  EXPECT_EQ(dlg->RichEdit1->Text(), "A:C;");

  // A failed test first, then a good one: the hidden flags stay.
  dlg->RichEdit1->SetText("A:(;");
  dlg->Button1Click();
  EXPECT_EQ(dlg->result(), 0);
  dlg->RichEdit1->SetText("A:C;");
  // Switching the chart kind hides CheckBox2 and clears it as well, without a separate handler
  // call.
  dlg->RadioButton1->SetChecked(true);
  EXPECT_FALSE(dlg->CheckBox2->isVisibleTo(dlg.get()));
  EXPECT_FALSE(dlg->CheckBox2->Checked());
  dlg->Memo1->SetText("用法");
  dlg->Button1Click();
  ASSERT_EQ(dlg->result(), plat::mrOk);
  EXPECT_EQ(boxes.count(), 0u);   // no name checks
  const CZkIndex& out = dlg->Index();
  EXPECT_STREQ(out.Name, "MACD");
  // Just the chart kind changes, from overlay to sub. The other two flags are still set although
  // CheckBox2 is hidden and cleared by now.
  EXPECT_EQ(out.Flags & (IndexChartKindMask | IndexRelativeOverlay | IndexSystemIndex),
            IndexChartSub | IndexRelativeOverlay | IndexSystemIndex);
  EXPECT_EQ(plat::GbkToUtf8(out.NotesOrEmpty()), "用法");
}

TEST_F(FormulaEditorTest, ThePasswordEditFollowsItsBoxAndOnlyACheckedBoxKeepsAPassword) {
  auto dlg = Open();
  EXPECT_FALSE(dlg->Edit3->Enabled());
  dlg->CheckBox1->SetChecked(true);
  dlg->CheckBox1Click();
  EXPECT_TRUE(dlg->Edit3->Enabled());
  dlg->Edit1->SetText("PW");
  dlg->Edit3->SetText("Secret");
  dlg->RichEdit1->SetText("A:C;");
  dlg->Button1Click();
  ASSERT_EQ(dlg->result(), plat::mrOk);
  // The text and its flag go together: Password holds the characters and IndexHasPassword in Flags
  // marks that there is one.
  EXPECT_STREQ(dlg->Index().Password, "Secret");
  EXPECT_TRUE(dlg->Index().Flags & IndexHasPassword);
}

// The box paints its caption from x 19 and its focus frame from x 17 to 3 pixels past the caption:
// both lie inside the box with this system's font, and the password edit starts after it.
TEST_F(FormulaEditorTest, ThePasswordBoxHoldsItsCaptionAndFocusFrame) {
  auto dlg = Open();
  // The measurements below need a window handle and laid-out controls, hence a shown dialog.
  dlg->show();
  TXPCheckBox& box = *dlg->CheckBox1;
  plat::HDC dc = plat::GetDC(box.Handle());
  ASSERT_TRUE(dc);
  plat::SIZE caption{};
  {
    // The box's own font is selected for the measurement. The inner scope ends before ReleaseDC,
    // so the saver restores the device context while it is still held.
    plat::DcSaver saved(dc, reinterpret_cast<plat::HFONT>(box.Perform(plat::WM_GETFONT, 0, 0)));
    plat::GetTextExtentPoint32(dc, box.Caption(), caption);
  }
  plat::ReleaseDC(box.Handle(), dc);
  EXPECT_GT(box.Width(), 17 + caption.cx + 3);
  EXPECT_LE(box.Left() + box.Width(), dlg->Edit3->Left());
  EXPECT_EQ(dlg->Edit3->Left() + dlg->Edit3->Width(), dlg->Edit2->Left() + dlg->Edit2->Width()) << "the edits end together";
}

TEST_F(FormulaEditorTest, InsertedFunctionsAndColoursGoInAtTheCaretOfTheFormulaOnly) {
  auto dlg = Open();
  dlg->RichEdit1->SetText("A:;");
  QTextCursor cursor = dlg->RichEdit1->Editor()->textCursor();
  // Place 2 lies between the colon and the semicolon of "A:;".
  cursor.setPosition(2);
  dlg->RichEdit1->Editor()->setTextCursor(cursor);
  // Replacing PickFunction answers the insert button without opening the picker dialog.
  dlg->PickFunction = [](QWidget*) { return std::optional<PickedFunction>({"DRAWTEXT", 4}); };
  dlg->Button4Click();
  EXPECT_EQ(dlg->RichEdit1->Text(), "A:DRAWTEXT(,,'');");
  // The caret was at 2, the inserted text has 14 characters and 5 are stepped back: 2 + 14 - 5 =
  // 11.
  EXPECT_EQ(dlg->RichEdit1->Editor()->textCursor().position(), 11);   // right after "DRAWTEXT("

  int colourAsks = 0;
  // The responder answers the colour dialog and counts the calls, which later shows whether a
  // click asked for a colour at all.
  Scoped<plat::CommonDialogResponder> colour(plat::SetCommonDialogResponder, [&](plat::CommonDialogRequest& r) {
    ++colourAsks;
    r.color->rgbResult = 0x00FF8000;
    return true;
  });
  dlg->Button5Click();
  EXPECT_EQ(dlg->RichEdit1->Text(), "A:DRAWTEXT(,COLORFF8000,,'');");
  // Away from the formula's tab there is no caret to insert at, so the colour button does not even
  // open its dialog and the count stays at 1.
  dlg->TabControl1->SetTabIndex(1);
  dlg->TabControl1Change();
  dlg->Button5Click();
  EXPECT_EQ(colourAsks, 1);

  // An empty optional is what a cancelled picker returns; the formula must come out unchanged.
  dlg->PickFunction = [](QWidget*) { return std::optional<PickedFunction>(); };
  dlg->Button4Click();
  EXPECT_EQ(dlg->RichEdit1->Text(), "A:DRAWTEXT(,COLORFF8000,,'');");
}

TEST_F(FormulaEditorTest, HelpOpensTheHelpPageOrSaysTheBrowserWouldNotStart) {
  std::vector<std::string> opened;
  bool works = true;
  // The hook records the address instead of starting a browser, and its return value tells the
  // dialog whether the start worked.
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return works;
  });
  auto dlg = Open();
  dlg->Button6Click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("/helponline/help_2-7.htm"), std::string::npos);
  EXPECT_EQ(boxes.count(), 0u);
  works = false;
  dlg->Button6Click();
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "无法启动浏览器。  ");
  // The hook refers to local variables of this test, so it is taken out before they go.
  plat::testhooks::SetDesktopOpener(nullptr);
}

TEST_F(FormulaEditorTest, RunningTheEditorHandsBackTheCopyOnlyOnOk) {
  CZkIndex existing;
  std::strcpy(existing.Name, "MACD");
  ASSERT_TRUE(existing.SetFormulaText("A:C;", 4));
  int answer = plat::mrCancel;
  // The responder reads answer when the form runs, so changing the variable between the two runs
  // switches it from Cancel to OK.
  Scoped<plat::ModalFormResponder> respond(plat::SetModalFormResponder, [&](QDialog& form) {
    auto& editor = dynamic_cast<TIndexEditorDlg&>(form);
    editor.Edit2->SetText("描述");
    // The description has already been typed at this point, so the null result of the first run
    // shows that a cancelled change is thrown away.
    if (answer != plat::mrOk) return answer;
    editor.Button1Click();
    return editor.result();
  });
  EXPECT_EQ(RunIndexEditor(nullptr, *library, Context().Markets(), &existing), nullptr);
  answer = plat::mrOk;
  std::unique_ptr<CZkIndex> edited = RunIndexEditor(nullptr, *library, Context().Markets(), &existing);
  ASSERT_NE(edited, nullptr);
  EXPECT_STREQ(edited->Name, "MACD");
  EXPECT_EQ(plat::GbkToUtf8(edited->Description), "描述");
  EXPECT_STREQ(edited->FormulaOrEmpty(), "A:C;");
}

TEST_F(FormulaEditorTest, TheManagersNewAndModifyOpenTheEditor) {
  std::vector<std::string> captions;
  Scoped<plat::ModalFormResponder> respond(plat::SetModalFormResponder, [&](QDialog& form) {
    captions.push_back(form.windowTitle().toStdString());
    auto* editor = dynamic_cast<TIndexEditorDlg*>(&form);
    // Other forms are cancelled, but their titles are already in captions and would break the
    // comparisons below.
    if (!editor) return int{plat::mrCancel};
    // The name edit is enabled for a new indicator and disabled for an existing one, so this one
    // responder serves both New and Modify.
    if (editor->Edit1->Enabled()) editor->Edit1->SetText("NEW1");
    editor->Edit2->SetText("新的");
    editor->RichEdit1->SetText("A:C;");
    editor->Button1Click();
    return editor->result();
  });
  TIndexManagerDlg manager(nullptr, *library, Context().Markets(), 0);
  manager.Button3Click();
  ASSERT_EQ(captions, std::vector<std::string>{"指标编辑器"});
  const CZkIndex* made = library->FindIndex("NEW1");
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->FormulaOrEmpty(), "A:C;");

  manager.TabControl1->SetTabIndex(1);
  manager.TabControl1Change();
  manager.ListBox1->List()->setCurrentRow(0);   // sorted: MACD first
  // In a Qt list the current row and the selection are separate states, so both are set before
  // Modify is clicked.
  manager.ListBox1->List()->item(0)->setSelected(true);
  manager.Button4Click();
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(plat::GbkToUtf8(library->FindIndex("MACD")->Description), "新的");
}

TEST_F(FormulaEditorTest, TheInsertButtonOpensTheFunctionPicker) {
  int shown = 0;
  Scoped<plat::ModalFormResponder> respond(plat::SetModalFormResponder, [&](QDialog& form) {
    if (dynamic_cast<TIndexFunctionDlg*>(&form)) ++shown;
    return int{plat::mrCancel};
  });
  // PickFunction is left as the dialog set it up, so the click reaches the real picker, which the
  // responder cancels.
  auto dlg = Open();
  dlg->RichEdit1->SetText("A:;");
  dlg->Button4Click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(dlg->RichEdit1->Text(), "A:;");
}

TEST_F(FormulaEditorTest, ModifyingALibraryIndicatorAsksForSystemOnesAndKeepsItsPlace) {
  CZkIndex* macd = library->FindIndex("MACD");
  ASSERT_NE(macd, nullptr);
  // The successor is remembered because the indicators of a group form a chain through Next, and a
  // modification must not break it.
  CZkIndex* next = macd->Next.get();
  macd->Flags |= IndexSystemIndex;
  int edits = 0;
  // Stands in for the editor: it hands back a separate object with a new description, and the
  // count shows whether it ran.
  const IndexEditorRun run = [&](QWidget*, const CZkIndex* existing) {
    ++edits;
    auto edited = std::make_unique<CZkIndex>();
    edited->Assign(*existing);
    plat::CopyToField(edited->Description, sizeof edited->Description, plat::Utf8ToGbk("改过"));
    return edited;
  };
  boxes.Answer(plat::IDNO);
  EXPECT_FALSE(ModifyLibraryIndex(nullptr, *macd, 0, run));
  EXPECT_EQ(edits, 0) << "a refused question runs no editor";
  boxes.Answer(plat::IDYES);
  EXPECT_TRUE(ModifyLibraryIndex(nullptr, *macd, 0, run));
  EXPECT_EQ(edits, 1);
  // The pointer is the same as before although the editor returned another object, so the changes
  // are copied into the library's indicator and pointers held elsewhere stay valid.
  EXPECT_EQ(library->FindIndex("MACD"), macd);
  EXPECT_EQ(macd->Next.get(), next) << "the indicator keeps its place in the group";
  EXPECT_EQ(plat::GbkToUtf8(macd->Description), "改过");
  // There was one question per attempt, and accepting the change brought no further box.
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.last().text, "确定要修改系统指标吗？指标修改后不可恢复，并且修改的内容有可能在软件更新时被覆盖。  ");
}

}  // namespace
}  // namespace zenterm
