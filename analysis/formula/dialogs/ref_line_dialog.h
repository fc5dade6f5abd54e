// TIndexRefLineDlg ("参考线"): the reference lines of one chart pane indicator in two grids of
// eight value cells. Opened by the K-line view's "参考线(&R)" on the pane's own CZkIndex; OK
// writes the lines into that indicator, Cancel leaves them as they were. GUI thread.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/formula/indicator.h"

namespace zenterm {

class TPanel;
class TStringGrid;
class TXPButton;

// The line a value cell gives: the first number among the first 63 bytes of its text (after
// anything before it: "上轨 20" gives 20), a sign only as its first character and one point at
// most; decimals are the characters after the point. Nothing for a cell without a number.
struct RefLineCell {
  double Value = 0;
  std::int32_t Decimals = 0;
};
std::optional<RefLineCell> ParseRefLineCell(std::string_view text);
// The indicator's lines become those of the cells in order (empty cells and cells without a
// number add nothing; a value already present and lines past 16 are dropped by AddRefLine).
void ReadRefLineCells(CZkIndex& index, const std::vector<std::string>& cells);
// A line as its cell shows it: with the decimals it was written with, so that OK without a
// change keeps them, and in plain digits, which the cell reads back.
std::string RefLineCellText(const CZkIndexRefLine& line);

class TIndexRefLineDlg : public QDialog {
 public:
  // The indicator stays the caller's and must outlive the dialog.
  TIndexRefLineDlg(CZkIndex& index, QWidget* owner);
  ~TIndexRefLineDlg() override;

  // "确定": an open cell editor keeps its text, the cells replace the lines, the dialog ends with OK.
  void Button1Click();
  // The 16 value cells in order: rows 1..8 of StringGrid1, then rows 1..8 of StringGrid2.
  std::vector<std::string> ValueCells() const;

  TPanel* Panel1;
  TStringGrid* StringGrid1;   // lines 1..8
  TStringGrid* StringGrid2;   // lines 9..16
  TXPButton* Button1;         // "确定"
  TXPButton* Button2;         // "取消"

 private:
  CZkIndex& index_;
};

}  // namespace zenterm
