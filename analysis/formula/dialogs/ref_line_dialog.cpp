/*
 * Edits an indicator's reference lines as plain text in two grids of eight rows. The constructor
 * fills the cells through RefLineCellText; OK collects all sixteen cells, and ReadRefLineCells
 * rebuilds the indicator's lines from them. The two directions belong together: RefLineCellText
 * prefers a text that ParseRefLineCell reads back as the same value. Unlike a cancel, OK changes
 * the caller's indicator directly.
 */
#include "analysis/formula/dialogs/ref_line_dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "analysis/controls/draw_grid.h"
#include "analysis/controls/panel.h"
#include "analysis/controls/xp_button.h"
#include "analysis/formula/dialogs/formula_dialog_util.h"
#include "analysis/shell/form_helpers.h"
#include "platform/modal_form.h"
#include "platform/text.h"

namespace zenterm {
namespace {

// Limits both directions: a cell is read no further than this, and RefLineCellText avoids fixed
// texts that are longer.
constexpr std::size_t kScannedBytes = 63;
constexpr std::size_t kSkippedAtMost = 64;
constexpr int kRowsPerGrid = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool StartsNumber(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.'; }

// Row 0 holds the headings, so row 1 carries the number firstLine; the second grid starts at 9 and
// ends at 16.
TStringGrid* MakeValueGrid(QWidget* parent, int left, int firstLine) {
  auto* grid = new TStringGrid(parent);
  grid->SetBounds(left, 4, 142, 172);
  grid->SetBorderStyle(bsNone);
  grid->SetColCount(2);
  grid->SetRowCount(kRowsPerGrid + 1);
  grid->SetDefaultRowHeight(18);
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
  grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
  grid->SetColWidths(0, 40);
  grid->SetColWidths(1, 100);
  grid->SetCells(0, 0, " 序号");
  grid->SetCells(1, 0, " 值");
  for (int row = 1; row <= kRowsPerGrid; ++row) {
    char number[8];
    std::snprintf(number, sizeof number, "%4d", firstLine + row - 1);
    grid->SetCells(0, row, number);
  }
  return grid;
}

}  // namespace

std::optional<RefLineCell> ParseRefLineCell(std::string_view text) {
  const std::string gbk = plat::Utf8ToGbk(text);
  // Digits, signs and points are single bytes that no GBK trail byte takes.
  const std::string_view scanned = std::string_view(gbk).substr(0, kScannedBytes);
  std::size_t start = 0;
  while (start < scanned.size() && start < kSkippedAtMost && !StartsNumber(scanned[start])) ++start;
  if (start >= scanned.size()) return std::nullopt;
  std::size_t end = start;
  if (scanned[end] == '+' || scanned[end] == '-') ++end;
  std::size_t point = std::string_view::npos;
  // A second point or any other character ends the number, so "1.2.3" is read as 1.2 and "1e5" as
  // 1.
  while (end < scanned.size() && (IsDigit(scanned[end]) || (scanned[end] == '.' && point == std::string_view::npos))) {
    if (scanned[end] == '.') point = end;
    ++end;
  }
  const std::string_view number = scanned.substr(start, end - start);
  RefLineCell cell;
  cell.Value = ReadIndexNumber(number);
  cell.Decimals = point == std::string_view::npos ? 0 : static_cast<std::int32_t>(end - point - 1);
  return cell;
}

// Cells without a number are dropped and the rest close up: "10", "" and "20" give two lines,
// which the dialog next shows in rows 1 and 2.
void ReadRefLineCells(CZkIndex& index, const std::vector<std::string>& cells) {
  index.RefLineCount = 0;
  for (const std::string& text : cells) {
    if (const std::optional<RefLineCell> cell = ParseRefLineCell(text)) index.AddRefLine(cell->Value, cell->Decimals);
  }
}

std::string RefLineCellText(const CZkIndexRefLine& line) {
  // The cells read no exponent: plain digits whenever they fit the bytes a cell is read by.
  char text[400];
  // The stored decimals are used only if the text reads back as exactly the same value. 1.5 with 2
  // decimals becomes "1.50", but 0.125 with 2 decimals would lose its last digit and goes on to
  // the next attempt.
  if (line.Decimals >= 0 && line.Decimals <= 15) {
    const auto [end, error] = std::to_chars(text, text + sizeof text, line.Value, std::chars_format::fixed, line.Decimals);
    const std::string_view fixed(text, static_cast<std::size_t>(end - text));
    if (error == std::errc() && fixed.size() <= kScannedBytes && ReadIndexNumber(fixed) == line.Value) {
      return std::string(fixed);
    }
  }
  // Without a precision, to_chars writes the fewest digits that restore the value, here "0.125".
  const auto [end, error] = std::to_chars(text, text + sizeof text, line.Value, std::chars_format::fixed);
  if (error == std::errc() && static_cast<std::size_t>(end - text) <= kScannedBytes) return std::string(text, end);
  return FormatIndexNumber(line.Value);
}

// ---- TIndexRefLineDlg

TIndexRefLineDlg::TIndexRefLineDlg(CZkIndex& index, QWidget* owner) : QDialog(owner), index_(index) {
  setObjectName("IndexRefLineDlg");
  setWindowTitle(Q("参考线"));
  SetDialogBorder(*this);
  setFixedSize(315, 230);
  Panel1 = new TPanel(this);
  StringGrid1 = MakeValueGrid(Panel1, 4, 1);
  StringGrid1->SetScrollBars(ssNone);
  StringGrid2 = MakeValueGrid(Panel1, 157, kRowsPerGrid + 1);
  // The panel sizes itself round its grids.
  Panel1->SetBounds(6, 6, StringGrid2->Left() + StringGrid2->Width() + 4, StringGrid2->Top() + StringGrid2->Height() + 4);
  // The panel is 4 + 172 + 4 = 180 high, so the buttons run from 198 to 223 within the fixed 230.
  // Taller grids need a taller form.
  const int buttonTop = Panel1->Top() + Panel1->Height() + 12;
  Button1 = MakeButton(this, "确定", 150, buttonTop, 75, 25, [this] { Button1Click(); });
  Button1->SetDefault(true);
  Button2 = MakeButton(this, "取消", 232, buttonTop, 75, 25, [this] { done(plat::mrCancel); });
  Button2->SetCancel(true);
  SetFormFont(*this, "Tahoma", 12);
  CentreOnScreen(*this);

  const int count = static_cast<int>(std::min<std::uint32_t>(index_.RefLineCount, kMaxIndexRefLines));
  for (int i = 0; i < count; ++i) {
    TStringGrid* grid = i < kRowsPerGrid ? StringGrid1 : StringGrid2;
    // The + 1 steps over the heading row: i = 9 goes to row 2 of the second grid, numbered 10.
    grid->SetCells(1, i % kRowsPerGrid + 1, RefLineCellText(index_.RefLines[i]));
  }
}

TIndexRefLineDlg::~TIndexRefLineDlg() = default;

// Blank cells are included, first grid before second, so the order of the lines follows the row
// numbers.
std::vector<std::string> TIndexRefLineDlg::ValueCells() const {
  std::vector<std::string> cells;
  for (const TStringGrid* grid : {StringGrid1, StringGrid2}) {
    for (int row = 1; row <= kRowsPerGrid; ++row) cells.push_back(grid->Cells(1, row));
  }
  return cells;
}

void TIndexRefLineDlg::Button1Click() {
  // Enter reaches this button even while a cell is being edited; the typed text counts.
  StringGrid1->SetEditorMode(false);
  StringGrid2->SetEditorMode(false);
  // Must come after both editors are closed and before the dialog ends. No cell is refused; one
  // without a number simply makes no line.
  ReadRefLineCells(index_, ValueCells());
  done(plat::mrOk);
}

}  // namespace zenterm
