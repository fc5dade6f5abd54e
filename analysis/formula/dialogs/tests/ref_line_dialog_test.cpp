/*
 * Checks how an indicator's reference lines pass between the index and the text cells a user
 * edits. The first tests call the parser, the cell reader and the cell formatter directly. The
 * fixture tests then open the dialog on an index of eleven lines, change its grid cells and close
 * it through RunModal. What they look at afterwards is the index, since the grids hold only a
 * working copy until OK reads them back.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <functional>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/panel.h"
#include "analysis/controls/xp_button.h"
#include "analysis/formula/dialogs/ref_line_dialog.h"
#include "platform/input.h"
#include "analysis/formula/dialogs/tests/run_modal.h"
#include "platform/modal_form.h"
#include "platform/testing/gui_support.h"
#include "platform/vkeys.h"

namespace zenterm {
namespace {

// Only the two compared properties of a reference line. Equality of the doubles is exact, so the
// expected values must parse to the same bits.
struct Line {
  double value;
  int decimals;
  friend bool operator==(const Line&, const Line&) = default;
};

std::vector<Line> LinesOf(const CZkIndex& index) {
  std::vector<Line> lines;
  for (std::uint32_t i = 0; i < index.RefLineCount; ++i) lines.push_back({index.RefLines[i].Value, index.RefLines[i].Decimals});
  return lines;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Line. A
// failed vector comparison then prints 20.5/2 instead of raw bytes.
void PrintTo(const Line& l, std::ostream* os) { *os << l.value << "/" << l.decimals; }

using testing::RunModal;

TEST(ParseRefLineCell, TheFirstNumberOfTheCell) {
  struct Case {
    std::string text;
    std::optional<Line> line;
  };
  // In UTF-8 these characters take three bytes each, 93 in all. A limit counted on the string as
  // passed would therefore cut off the 7 that the GBK count still reaches.
  const std::string chinese31 = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一";
  const Case cases[] = {
      {"20", Line{20, 0}},
      {"+20.50", Line{20.5, 2}},
      {"-.5", Line{-0.5, 1}},
      {"1-2", Line{1, 0}},             // a sign after the first digit ends the number
      {"1.2.3", Line{1.2, 1}},         // so does a second point
      {"上轨 80元", Line{80, 0}},     // text before the number is skipped
      {"  -0", Line{0, 0}},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"-", Line{0, 0}},               // a lone sign is a number of its own
      // Only the first 63 bytes (GBK) count: 31 characters take 62, the 63rd byte is the digit.
      {chinese31 + "7", Line{7, 0}},
      {chinese31 + "x7", std::nullopt},
      {std::string(62, ' ') + "12345", Line{1, 0}},
  };
  for (const Case& c : cases) {
    const std::optional<RefLineCell> cell = ParseRefLineCell(c.text);
    // Stops the test on a mismatch, so that c.line is dereferenced below only when it holds a
    // line.
    ASSERT_EQ(cell.has_value(), c.line.has_value()) << c.text;
    if (cell) {
      // The outer parentheses keep the macro from splitting its arguments at the comma inside the
      // braces.
      EXPECT_EQ((Line{cell->Value, cell->Decimals}), *c.line) << c.text;
    }
  }
}

TEST(ReadRefLineCells, CellsReplaceTheLinesInOrderAndCloseUp) {
  CZkIndex index;
  ASSERT_TRUE(index.AddRefLine(50, 0));
  ReadRefLineCells(index, {"20", "", "+20.50", "x", "-.5", "20", "20.0", "单位 7"});
  EXPECT_EQ(LinesOf(index), (std::vector<Line>{{20, 0}, {20.5, 2}, {-0.5, 1}, {7, 0}}));

  // One distinct value more than the index takes: 1 to 16 are kept and 17 is dropped.
  std::vector<std::string> seventeen;
  for (int i = 1; i <= 17; ++i) seventeen.push_back(std::to_string(i));
  ReadRefLineCells(index, seventeen);
  EXPECT_EQ(index.RefLineCount, 16u);
  EXPECT_EQ(index.RefLines[15].Value, 16);

  // Cells that are all empty clear the sixteen lines left from the step above.
  ReadRefLineCells(index, std::vector<std::string>(16));
  EXPECT_EQ(index.RefLineCount, 0u);
}

TEST(RefLineCellText, LinesShowTheDecimalsTheyWereWrittenWith) {
  // The initialisers give the decimals first and the value last.
  const std::pair<CZkIndexRefLine, std::string> cases[] = {
      {{0, 0, 20}, "20"},
      {{2, 0, 20.5}, "20.50"},
      {{1, 0, -0.5}, "-0.5"},
      {{1, 0, 0.125}, "0.125"},   // too few decimals for the value: the general form
      {{0, 0, 1e20}, "100000000000000000000"},
      {{0, 0, 1.5e-7}, "0.00000015"},
      {{0, 0, 1e300}, "1e+300"},   // more digits than a cell reads
      {{-1, 0, 3}, "3"},
      {{0, 0, NAN}, "nan"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(RefLineCellText(line), text) << line.Value;
  for (const auto& [line, text] : cases) {
    // The exponent form and nan are left out of the round trip. For the rest only the value is
    // compared, because 0.125 goes in with one decimal while its text shows three.
    if (text.find('e') != std::string::npos || text == "nan") continue;
    const std::optional<RefLineCell> back = ParseRefLineCell(RefLineCellText(line));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Value, line.Value);
  }
}

class RefLineDialogTest : public ::testing::Test {
 protected:
  // Eleven lines fill the eight rows of the first grid and run three rows into the second, so the
  // tests see both grids in use.
  void SetUp() override {
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(index.AddRefLine(i * 10, 0));
    ASSERT_TRUE(index.AddRefLine(-12.25, 2));
  }
  CZkIndex index;
};

TEST_F(RefLineDialogTest, TwoGridsOfEightLinesEach) {
  TIndexRefLineDlg dialog(index, nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "参考线");
  for (TStringGrid* grid : {dialog.StringGrid1, dialog.StringGrid2}) {
    // One heading row above eight lines, with the line number in column 0 and the value in column
    // 1.
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->RowCount(), 9);
    EXPECT_EQ(grid->ColWidths(0), 40);
    EXPECT_EQ(grid->ColWidths(1), 100);
    EXPECT_EQ(grid->Width(), 142);
    EXPECT_EQ(grid->Height(), 172);
    EXPECT_TRUE(grid->Options() & goEditing);
    EXPECT_EQ(grid->Cells(0, 0), " 序号");
    EXPECT_EQ(grid->Cells(1, 0), " 值");
  }
  EXPECT_EQ(dialog.StringGrid1->ScrollBars(), ssNone);
  // Numbers are padded to four characters, and the second grid carries on at 9 where the first
  // ends.
  EXPECT_EQ(dialog.StringGrid1->Cells(0, 1), "   1");
  EXPECT_EQ(dialog.StringGrid1->Cells(0, 8), "   8");
  EXPECT_EQ(dialog.StringGrid2->Cells(0, 1), "   9");
  EXPECT_EQ(dialog.StringGrid2->Cells(0, 8), "  16");
  // The cells come from the first grid and then the second, sixteen in all, with the five unused
  // ones empty.
  EXPECT_EQ(dialog.ValueCells(), (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100",
                                                           "-12.25", "", "", "", "", ""}));
}

TEST_F(RefLineDialogTest, OkReplacesTheLinesAndCancelKeepsThem) {
  {
    TIndexRefLineDlg dialog(index, nullptr);
    // Rows start at 1 because row 0 holds the headings.
    for (int row = 1; row <= 8; ++row) dialog.StringGrid1->SetCells(1, row, "");
    dialog.StringGrid2->SetCells(1, 8, "5");
    EXPECT_EQ(RunModal(dialog, [&] { dialog.Button2->Perform(plat::BM_CLICK, 0, 0); }), plat::mrCancel);
    EXPECT_EQ(index.RefLineCount, 11u);
  }
  {
    // Cancel left all eleven lines, so this dialog starts from the same cells. Clearing the first
    // grid removes 10 to 80; cells 9 to 11 stay, and row 8 of the second grid is cell 16, whose
    // "+5.0" reads as 5 with one decimal. The gap between them closes up.
    TIndexRefLineDlg dialog(index, nullptr);
    for (int row = 1; row <= 8; ++row) dialog.StringGrid1->SetCells(1, row, "");
    dialog.StringGrid2->SetCells(1, 8, "+5.0");
    EXPECT_EQ(RunModal(dialog, [&] { dialog.Button1->Perform(plat::BM_CLICK, 0, 0); }), plat::mrOk);
    EXPECT_EQ(LinesOf(index), (std::vector<Line>{{90, 0}, {100, 0}, {-12.25, 2}, {5, 1}}));
  }
  {
    TIndexRefLineDlg dialog(index, nullptr);
    for (TStringGrid* grid : {dialog.StringGrid1, dialog.StringGrid2}) {
      for (int row = 1; row <= 8; ++row) grid->SetCells(1, row, "");
    }
    EXPECT_EQ(RunModal(dialog, [&] { dialog.Button1Click(); }), plat::mrOk);
    EXPECT_EQ(index.RefLineCount, 0u);
  }
}

TEST_F(RefLineDialogTest, EnterAndEscapeInACellEditorWorkTheButtons) {
  for (const auto& [key, result] : {std::pair{plat::VK_RETURN, plat::mrOk}, std::pair{plat::VK_ESCAPE, plat::mrCancel}}) {
    // A fresh index with one line, because the fixture's -12.25 would already stand in the cell
    // edited here.
    CZkIndex edited;
    ASSERT_TRUE(edited.AddRefLine(1, 0));
    TIndexRefLineDlg dialog(edited, nullptr);
    EXPECT_EQ(RunModal(dialog,
                       [&, key = key] {
                         TStringGrid& grid = *dialog.StringGrid2;
                         grid.SetFocus();
                         grid.SetRow(3);
                         grid.SetEditorMode(true);
                         // A failure here leaves only the lambda. The dialog then returns 99, so
                         // the outer expectation fails as well.
                         ASSERT_NE(grid.InplaceEditor(), nullptr);
                         // Sets the text of the editor alone; the grid cell is not written by the
                         // test.
                         grid.InplaceEditor()->setText("42");
                         plat::SendKeyInput(0, key, true);
                         plat::SendKeyInput(0, key, false);
                       }),
              result)
        << key;
    // The typed text counts for OK even though the editor never saw the Enter.
    EXPECT_EQ(LinesOf(edited), result == plat::mrOk ? (std::vector<Line>{{1, 0}, {42, 0}}) : (std::vector<Line>{{1, 0}}));
  }
}

}  // namespace
}  // namespace zenterm
