/*
 * Paints a string grid in layers: background, fixed bands, grid lines, then highlights and text.
 * WM_PAINT goes to OnPaint with a prepared DC instead of the inherited procedure, while the frame
 * is drawn after that procedure has handled WM_NCPAINT. The passes of OnPaint walk the fixed cells
 * and then jump to TopRow or LeftCol. They must add up the same sizes, a scrolling cell taking one
 * extra pixel for its line, or lines and text drift apart.
 */
#include "analysis/controls/xp_string_grid.h"

#include "analysis/controls/xp_edits.h"

namespace zenterm {

using namespace plat;

TXPStringGrid::TXPStringGrid(QWidget* parent) : TStringGrid(parent, "TXPStringGrid") { CreateParams(); }

void TXPStringGrid::CreateParams() { ApplyXPFrameStyle(Handle()); }

LRESULT TXPStringGrid::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) return PaintMessage(hwnd, [this](HDC dc) {
      PrepareClientDC(dc);
      OnPaint(dc);
    });
  // OnPaint fills the client area itself, so erasing beforehand would only add flicker.
  if (msg == WM_ERASEBKGND) return 1;
  LRESULT r = TStringGrid::WndProc(hwnd, msg, wParam, lParam);
  if (msg == WM_NCPAINT) DrawXPFrame(hwnd);
  return r;
}

void TXPStringGrid::OnPaint(HDC dc) {
  const int W = Width(), H = Height();
  const int fixedRows = FixedRows(), fixedCols = FixedCols();
  FillSolid(dc, ClientRect(), ColorToRGB(Color()));

  // How far the grid reaches: fixed rows by their heights, scrolling rows by height + 1.
  int fixedH = 0, gy = 0;
  for (int r = 0; r < fixedRows; ++r) fixedH += RowHeights(r);
  for (int r = 0; r < fixedRows && r < RowCount() && gy < H; ++r) gy += RowHeights(r);
  // One fixed row of 20 and three scrolling rows of 20 give gy = 20 + 3 * 21 = 83, with lines at
  // 20, 41, 62 and 83. Adding stops at the client's edge, so a long grid costs no more than what
  // shows.
  for (int r = TopRow(); r < RowCount() && gy < H; ++r) gy += RowHeights(r) + 1;
  int fixedW = 0, gx = 0;
  for (int c = 0; c < fixedCols; ++c) fixedW += ColWidths(c);
  for (int c = 0; c < fixedCols && c < ColCount() && gx < W; ++c) gx += ColWidths(c);
  for (int c = LeftCol(); c < ColCount() && gx < W; ++c) gx += ColWidths(c) + 1;

  if (fixedRows > 0) FillSolid(dc, RECT{0, 0, gx, fixedH}, ColorToRGB(FixedColor()));
  if (fixedCols > 0) FillSolid(dc, RECT{0, 0, fixedW, gy}, ColorToRGB(FixedColor()));

  {
    GdiHandle pen(CreatePen(PS_SOLID, 1, RGB(192, 192, 192)));
    DcSaver saved(dc, pen.get());
    auto hline = [&](int y) {
      MoveToEx(dc, 0, y, nullptr);
      // LineTo leaves out its end point; the extra pixel closes the corner with the last vertical
      // line at gx.
      LineTo(dc, gx + 1, y);
    };
    auto vline = [&](int x) {
      MoveToEx(dc, x, 0, nullptr);
      LineTo(dc, x, gy);
    };
    int y = 0;
    for (int r = 0; r < fixedRows && y < H; ++r) hline(y += RowHeights(r));
    for (int r = TopRow(); r < RowCount() && y < H; ++r) hline(y += RowHeights(r) + 1);
    int x = 0;
    for (int c = 0; c < fixedCols && x < W; ++c) vline(x += ColWidths(c));
    for (int c = LeftCol(); c < ColCount() && x < W; ++c) vline(x += ColWidths(c) + 1);
  }

  GdiHandle font = Font().CreateSwissFont();
  DcSaver saved(dc, font.get());
  SetBkMode(dc, TRANSPARENT);
  COLORREF text = ColorToRGB(Font().Color());
  SetTextColor(dc, text);
  bool rowSelect = Options() & goRowSelect;
  auto row = [&](int r, int y) {
    int x = 0;
    auto cell = [&](int c) {
      bool scrolling = r >= fixedRows && c >= fixedCols;
      bool current = scrolling && r == Row() && (c == Col() || rowSelect);
      int cw = ColWidths(c), rh = RowHeights(r);
      if (current) {
        // The cell's origin lies on the preceding grid line, so the fill starts one pixel on: y =
        // 20 and a height of 20 cover 21 to 40, between the lines at 20 and 41.
        FillSolid(dc, RECT{x + 1, y + 1, x + cw + 1, y + rh + 1}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, RGB(255, 255, 255));
      } else {
        // Set again for each cell, or the white of a highlighted cell would carry over to the
        // next.
        SetTextColor(dc, text);
      }
      const std::string& s = Cells(c, r);
      RECT t{x + 3, y, x + cw - 3, y + rh};
      if (!s.empty()) DrawText(dc, s, t, DT_SINGLELINE | DT_VCENTER);
      x += c < fixedCols ? cw : cw + 1;
    };
    for (int c = 0; c < fixedCols && x < W; ++c) cell(c);
    for (int c = LeftCol(); c < ColCount() && x < W; ++c) cell(c);
  };
  int y = 0;
  for (int r = 0; r < fixedRows && y < H; ++r) {
    row(r, y);
    y += RowHeights(r);
  }
  for (int r = TopRow(); r < RowCount() && y < H; ++r) {
    row(r, y);
    y += RowHeights(r) + 1;
  }
}

}  // namespace zenterm
