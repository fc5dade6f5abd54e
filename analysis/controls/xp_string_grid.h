// A string grid with the flat one-pixel frame that paints its whole face itself: a plain grid of
// light grey lines with the current cell (or row) highlighted; the grid's own cell drawing,
// OnDrawCell and the grid-line options play no part in the picture.
#pragma once

#include "analysis/controls/draw_grid.h"

namespace zenterm {

class TXPStringGrid : public TStringGrid {
 public:
  explicit TXPStringGrid(QWidget* parent = nullptr);

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  void OnPaint(plat::HDC dc);

 protected:
  void CreateParams();
};

}  // namespace zenterm
