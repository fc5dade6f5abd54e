/*
 * Shows a scrollable grid of cells with fixed rows and columns, a current cell and an optional
 * range, and lets columns be resized and dragged. Two axis objects hold sizes, line widths and
 * fixed counts, while the grid keeps the first scrolled cell, the current cell and the anchor of
 * the range. Setters change an axis, bring those positions back into range and call LayoutChanged,
 * which refits the scroll bars. Keys, wheel and mouse go through FocusCell and MoveTopLeft, which
 * clamp, scroll and repaint. Painting walks the fixed cells and then the scrolled ones, handing
 * each to DrawCell.
 */
#include "analysis/controls/draw_grid.h"

#include <algorithm>

#include "platform/screen.h"
#include "platform/vkeys.h"

namespace zenterm {

using namespace plat;

namespace {
constexpr int kSizingZone = 2;   // pixels either side of a column line that start sizing

// The lines the options draw, of the width given.
void SetAxisLines(TGridAxis& cols, TGridAxis& rows, TGridOptions options, int width) {
  // The first width is for the fixed part, the second for the scrolling part: with only goVertLine
  // and width 1 the columns get 0 and 1.
  cols.SetLines(options & goFixedVertLine ? width : 0, options & goVertLine ? width : 0);
  rows.SetLines(options & goFixedHorzLine ? width : 0, options & goHorzLine ? width : 0);
}

}  // namespace

TCustomGrid::TCustomGrid(QWidget* parent, std::string_view className) : TWinControl(parent, className) {
  controlStyle_ = csCaptureMouse | csDoubleClicks;
  SetColor(clWindow);
  SetTabStop(true);
  SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  resize(320, 120);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::SetColWidths(int i, int w) {
  if (i < 0 || i >= ColCount() || w < 0) return;
  cols_.SetSize(i, w);
  LayoutChanged();
}

void TCustomGrid::SetRowHeights(int i, int h) {
  if (i < 0 || i >= RowCount() || h < 0) return;
  rows_.SetSize(i, h);
  LayoutChanged();
}

void TCustomGrid::SetDefaultColWidth(int w) {
  cols_.SetDefaultSize(std::max(w, 0));
  LayoutChanged();
}

void TCustomGrid::SetDefaultRowHeight(int h) {
  rows_.SetDefaultSize(std::max(h, 0));
  LayoutChanged();
}

// SizeChanged runs with the new count in the axis but before the positions are clamped, so an
// override still sees the old current cell. With one fixed column and the current cell in column
// 7, SetColCount(4) then moves it to column 3. The clamps need the fixed count to be at most n - 1
// by then.
void TCustomGrid::SetColCount(int n) {
  n = std::max(n, 1);
  int oldCols = ColCount();
  if (n == oldCols) return;
  cols_.SetCount(n);
  SizeChanged(oldCols, RowCount());
  current_.X = std::clamp(current_.X, FixedCols(), n - 1);
  anchor_.X = std::clamp(anchor_.X, FixedCols(), n - 1);
  topLeft_.X = std::clamp(topLeft_.X, FixedCols(), cols_.MaxFirst(GridArea().right));
  LayoutChanged();
}

void TCustomGrid::SetRowCount(int n) {
  n = std::max(n, 1);
  int oldRows = RowCount();
  if (n == oldRows) return;
  rows_.SetCount(n);
  SizeChanged(ColCount(), oldRows);
  current_.Y = std::clamp(current_.Y, FixedRows(), n - 1);
  anchor_.Y = std::clamp(anchor_.Y, FixedRows(), n - 1);
  topLeft_.Y = std::clamp(topLeft_.Y, FixedRows(), rows_.MaxFirst(GridArea().bottom));
  LayoutChanged();
}

void TCustomGrid::SetFixedCols(int n) {
  // At least one column is left to scroll: with 5 columns, a request for 9 fixed ones gives 4.
  n = std::clamp(n, 0, ColCount() - 1);
  // A changed count shows the first scrolling column again: fewer fixed columns must not leave
  // the column they freed scrolled out of view.
  if (n != cols_.Fixed()) topLeft_.X = n;
  cols_.SetFixed(n);
  current_.X = std::max(current_.X, FixedCols());
  anchor_.X = std::max(anchor_.X, FixedCols());
  topLeft_.X = std::max(topLeft_.X, FixedCols());
  LayoutChanged();
}

void TCustomGrid::SetFixedRows(int n) {
  n = std::clamp(n, 0, RowCount() - 1);
  if (n != rows_.Fixed()) topLeft_.Y = n;
  rows_.SetFixed(n);
  current_.Y = std::max(current_.Y, FixedRows());
  anchor_.Y = std::max(anchor_.Y, FixedRows());
  topLeft_.Y = std::max(topLeft_.Y, FixedRows());
  LayoutChanged();
}

void TCustomGrid::SetGridLineWidth(int w) {
  lineWidth_ = std::max(w, 0);
  SetAxisLines(cols_, rows_, options_, lineWidth_);
  LayoutChanged();
}

void TCustomGrid::SetOptions(TGridOptions o) {
  options_ = o;
  // Without range selection the anchor must equal the current cell, or Selection() would still
  // span the old range.
  if (!(o & goRangeSelect)) anchor_ = current_;
  SetAxisLines(cols_, rows_, options_, lineWidth_);
  LayoutChanged();
}

void TCustomGrid::SetFixedColor(TColor c) {
  fixedColor_ = c;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle s) {
  scrollBars_ = s;
  LayoutChanged();
}

void TCustomGrid::SetBorderStyle(TBorderStyle b) {
  borderStyle_ = b;
  std::intptr_t ex = GetWindowLong(Handle(), GWL_EXSTYLE);
  SetWindowLong(Handle(), GWL_EXSTYLE, b == bsSingle ? (ex | WS_EX_CLIENTEDGE) : (ex & ~std::intptr_t{WS_EX_CLIENTEDGE}));
  LayoutChanged();
}

// A hook for subclasses; the arguments are the column and row counts from before the change.
void TCustomGrid::SizeChanged(int, int) {}


RECT TCustomGrid::GridArea() const {
  RECT r = ClientRect();
  // isHidden() is used because isVisible() is also false while the parent window is not shown yet,
  // and the bars must count in a layout made that early.
  if (vBar_ && !vBar_->isHidden()) r.right = std::max(r.left, r.right - vBar_->width());
  if (hBar_ && !hBar_->isHidden()) r.bottom = std::max(r.top, r.bottom - hBar_->height());
  return r;
}

int TCustomGrid::VisibleColCount() const { return cols_.VisibleCount(topLeft_.X, GridArea().right); }
int TCustomGrid::VisibleRowCount() const { return rows_.VisibleCount(topLeft_.Y, GridArea().bottom); }

// The rectangle leaves out the grid lines. When either axis gives no position for the cell the
// result is empty, which callers test with IsRectEmpty.
RECT TCustomGrid::CellRect(int ACol, int ARow) const {
  int x = 0, y = 0;
  const RECT area = GridArea();
  if (!cols_.Start(ACol, topLeft_.X, area.right, x) || !rows_.Start(ARow, topLeft_.Y, area.bottom, y)) return RECT{};
  return RECT{x, y, x + ColWidths(ACol), y + RowHeights(ARow)};
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  const TGridCoord at = MouseCoord(X, Y);
  ACol = at.X;
  ARow = at.Y;
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  const RECT area = GridArea();
  return TGridCoord{cols_.Locate(X, topLeft_.X, area.right), rows_.Locate(Y, topLeft_.Y, area.bottom)};
}

TGridRect TCustomGrid::Selection() const {
  // The anchor may lie on any side of the current cell: anchor (4, 2) and current (1, 5) give
  // columns 1 to 4 and rows 2 to 5.
  TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
              std::max(anchor_.Y, current_.Y)};
  if (options_ & goRowSelect) {
    r.Left = FixedCols();
    r.Right = ColCount() - 1;
  }
  return r;
}

bool TCustomGrid::SelectCell(int ACol, int ARow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

// The target is clamped first, so callers may pass a row one past either end. A call for the
// current cell still goes on when a range has to collapse to it. SelectCell can refuse the move
// before anything has changed. BeforeMove runs while the old positions stand, and runs again from
// MoveTopLeft if the view scrolls too.
void TCustomGrid::FocusCell(int ACol, int ARow, bool moveAnchor) {
  ACol = std::clamp(ACol, FixedCols(), ColCount() - 1);
  ARow = std::clamp(ARow, FixedRows(), RowCount() - 1);
  if (ACol == current_.X && ARow == current_.Y && (!moveAnchor || anchor_ == current_)) return;
  if (!SelectCell(ACol, ARow)) return;
  BeforeMove();
  current_ = TGridCoord{ACol, ARow};
  if (moveAnchor || !(options_ & goRangeSelect)) anchor_ = current_;
  // Scrolled so that the current cell shows (the row only, with whole rows selected).
  const int left = options_ & goRowSelect ? topLeft_.X
                                          : cols_.Follow(topLeft_.X, current_.X, VisibleColCount(), GridArea().right);
  MoveTopLeft(left, rows_.Follow(topLeft_.Y, current_.Y, VisibleRowCount(), GridArea().bottom));
  Invalidate();
  Click();
}

void TCustomGrid::SetTopRow(int r) { MoveTopLeft(topLeft_.X, r); }
void TCustomGrid::SetLeftCol(int c) { MoveTopLeft(c, topLeft_.Y); }

// Clamps to the range the scroll bars use and returns early when nothing moves, so TopLeftChanged
// comes only for a real scroll. The bars are updated here to keep their thumbs in step with keys
// and wheel.
void TCustomGrid::MoveTopLeft(int left, int top) {
  left = std::clamp(left, FixedCols(), cols_.MaxFirst(GridArea().right));
  top = std::clamp(top, FixedRows(), rows_.MaxFirst(GridArea().bottom));
  if (left == topLeft_.X && top == topLeft_.Y) return;
  BeforeMove();
  topLeft_ = TGridCoord{left, top};
  UpdateScrollBars();
  Invalidate();
  TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
  RECT r = CellRect(ACol, ARow);
  if (IsRectEmpty(r) || !HandleCreated()) return;
  // CellRect is relative to the client area, so the border inset is added, and the lines right and
  // below are included. With inset 2 and line width 1, a cell from 65 to 129 is invalidated from
  // 67 to 132.
  int i = NcInset();
  OffsetRect(r, i, i);
  r.right += lineWidth_;
  r.bottom += lineWidth_;
  InvalidateRect(Handle(), &r, false);
}

// The first update decides which bars show, and GridArea() depends on that. Only then can the
// first cell be clamped, and the second update gives the bars the clamped position. topLeft_ is
// set directly here, without BeforeMove or TopLeftChanged.
void TCustomGrid::LayoutChanged() {
  UpdateScrollBars();
  topLeft_.X = std::clamp(topLeft_.X, FixedCols(), cols_.MaxFirst(GridArea().right));
  topLeft_.Y = std::clamp(topLeft_.Y, FixedRows(), rows_.MaxFirst(GridArea().bottom));
  UpdateScrollBars();
  Invalidate();
}

// Scroll bars show only while the cells do not fit; each takes room from the other.
void TCustomGrid::UpdateScrollBars() {
  // Showing or placing a bar can lead back here through a layout change; the flag stops that
  // recursion.
  if (updatingBars_) return;
  updatingBars_ = true;
  RECT client = ClientRect();
  int thickness = GetSystemMetrics(SM_CXVSCROLL);
  const int totalW = cols_.Extent(), totalH = rows_.Extent();
  bool wantV = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
  bool wantH = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
  bool needV = false, needH = false;
  for (int pass = 0; pass < 2; ++pass) {
    // The second pass catches a bar made necessary by the other. With a client of 100 by 100, bars
    // 16 thick and cells 110 by 90, the first pass wants only the horizontal bar; the second finds
    // 90 > 84 and adds the vertical one.
    needV = wantV && totalH > client.bottom - (needH ? thickness : 0);
    needH = wantH && totalW > client.right - (needV ? thickness : 0);
  }
  int inset = NcInset();
  auto place = [&](std::unique_ptr<TScrollBar>& bar, bool need, TScrollBarKind kind) {
    if (!need) {
      if (bar) bar->hide();
      return;
    }
    if (!bar) {
      bar = std::make_unique<TScrollBar>(this);
      bar->SetKind(kind);
      bar->SetTabStop(false);
      bar->OnScroll = [this, kind](TObject*, TScrollCode code, int& pos) {
        if (code == scEndScroll) return;
        if (kind == sbVertical) MoveTopLeft(topLeft_.X, pos);
        else MoveTopLeft(pos, topLeft_.Y);
        // MoveTopLeft may have clamped the request, so the position really reached is handed back
        // to the bar.
        pos = kind == sbVertical ? topLeft_.Y : topLeft_.X;
      };
    }
    if (kind == sbVertical)
      bar->setGeometry(inset + client.right - thickness, inset, thickness, client.bottom - (needH ? thickness : 0));
    else
      bar->setGeometry(inset, inset + client.bottom - thickness, client.right - (needV ? thickness : 0), thickness);
    bar->show();
  };
  place(vBar_, needV, sbVertical);
  place(hBar_, needH, sbHorizontal);
  if (vBar_ && needV) {
    // Set only after both bars are placed, because GridArea() and the visible count depend on
    // which bars show.
    vBar_->SetParams(topLeft_.Y, FixedRows(), rows_.MaxFirst(GridArea().bottom));
    vBar_->SetLargeChange(std::max(VisibleRowCount(), 1));
  }
  if (hBar_ && needH) {
    hBar_->SetParams(topLeft_.X, FixedCols(), cols_.MaxFirst(GridArea().right));
    hBar_->SetLargeChange(std::max(VisibleColCount(), 1));
  }
  updatingBars_ = false;
}

int TCustomGrid::SizingColumnAt(int x, int y) const {
  if (!(options_ & goColSizing) || y < 0 || y >= rows_.FixedExtent()) return -1;
  return cols_.EdgeNear(x, topLeft_.X, GridArea().right, kSizingZone);
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  QPointer<QWidget> alive(this);
  if (!Focused()) SetFocus();
  if (!alive) return;
  if (button == mbLeft && (shift & ssDouble)) {
    DblClick();
  } else if (button == mbLeft) {
    if (const int column = SizingColumnAt(x, y); column >= 0) {
      state_ = State::ColSizing;
      sizingCol_ = column;
      RECT r = CellRect(column, 0);
      // Keeps the pointer's distance from the column's edge so the edge does not jump. For a
      // column from 40 to 104, a press at 105 gives offset 1, and a move to 125 then gives the
      // width 125 - 1 - 40 = 84.
      sizingOffset_ = x - (r.left + ColWidths(column));
    } else {
      TGridCoord hit = MouseCoord(x, y);
      if (hit.X >= FixedCols() && hit.Y >= FixedRows()) {
        FocusCell(hit.X, hit.Y, !((shift & ssShift) && (options_ & goRangeSelect)));
        state_ = State::Selecting;
      } else if ((options_ & goColMoving) && hit.X >= FixedCols() && hit.Y >= 0 && hit.Y < FixedRows()) {
        state_ = State::ColMoving;
        // Only remembers the column; the move itself is made on WM_LBUTTONUP in WndProc.
        movingCol_ = hit.X;
      }
    }
  }
  if (alive) TWinControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y) {
  if (state_ == State::ColSizing) {
    RECT r = CellRect(sizingCol_, 0);
    SetColWidths(sizingCol_, std::max(x - sizingOffset_ - r.left, 0));
  } else if (state_ == State::Selecting) {
    TGridCoord hit = MouseCoord(x, y);
    // Positions over fixed cells are ignored, and so is the current cell, so handlers are not
    // called for each pixel of a drag.
    if (hit.X >= FixedCols() && hit.Y >= FixedRows() && !(hit == current_))
      FocusCell(hit.X, hit.Y, !(options_ & goRangeSelect));
  }
  TWinControl::MouseMove(shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  state_ = State::Normal;
  TWinControl::MouseUp(button, shift, x, y);
}

// Moves only the column's place in the axis. The current cell and anchor keep their indexes, and
// content that belongs to the column has to follow in OnColumnMoved.
void TCustomGrid::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex || FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount()) return;
  cols_.Move(FromIndex, ToIndex);
  Invalidate();
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::KeyDown(WORD& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  // The base class runs first, so a key handler can swallow the key by setting it to 0.
  if (key == 0) return;
  TGridCoord cur = current_, tl = topLeft_;
  int page = std::max(VisibleRowCount(), 1);
  bool rowSelect = options_ & goRowSelect;
  switch (key) {
    case VK_UP: --cur.Y; break;
    case VK_DOWN: ++cur.Y; break;
    case VK_LEFT:
      if (rowSelect) --tl.X; else --cur.X;
      break;
    case VK_RIGHT:
      if (rowSelect) ++tl.X; else ++cur.X;
      break;
    // The view and the cell move by the same page, so the cell keeps its place on screen: with 10
    // rows visible, top 1 and current 4 become 11 and 14.
    case VK_NEXT: cur.Y += page; tl.Y += page; break;
    case VK_PRIOR: cur.Y -= page; tl.Y -= page; break;
    case VK_HOME:
      if (shift & ssCtrl) cur.Y = FixedRows();
      else if (rowSelect) tl.X = FixedCols();
      else cur.X = FixedCols();
      break;
    case VK_END:
      if (shift & ssCtrl) cur.Y = RowCount() - 1;
      else if (rowSelect) tl.X = cols_.MaxFirst(GridArea().right);
      else cur.X = ColCount() - 1;
      break;
    case VK_TAB:
      if (!(options_ & goTabs)) return;
      if (shift & ssShift) {
        // Tab wraps to the next row and Shift+Tab to the previous one. The clamp below holds the
        // row, so Tab on the last cell lands in the first scrolling column of the last row.
        if (--cur.X < FixedCols()) { cur.X = ColCount() - 1; --cur.Y; }
      } else if (++cur.X >= ColCount()) {
        cur.X = FixedCols();
        ++cur.Y;
      }
      break;
    default:
      return;
  }
  // The view scrolls before the cell moves, so FocusCell then follows from the new position.
  if (!(tl == topLeft_)) MoveTopLeft(tl.X, tl.Y);
  cur.X = std::clamp(cur.X, FixedCols(), ColCount() - 1);
  cur.Y = std::clamp(cur.Y, FixedRows(), RowCount() - 1);
  if (!(cur == current_)) FocusCell(cur.X, cur.Y, !((shift & ssShift) && (options_ & goRangeSelect)));
}

LRESULT TCustomGrid::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | ((options_ & goTabs) ? LRESULT{DLGC_WANTTAB} : LRESULT{0});
    case WM_MOUSEWHEEL: {
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      // The wheel moves the current cell by one row per message, whatever the size of the delta,
      // and a selected range collapses.
      if (delta < 0) FocusCell(current_.X, current_.Y + 1, true);
      else if (delta > 0) FocusCell(current_.X, current_.Y - 1, true);
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
        POINT p;
        GetCursorPos(p);
        ScreenToClient(hwnd, p);
        // The point includes the border, so the inset comes off. While a column is being sized the
        // cursor stays, even away from the edge.
        if (state_ == State::ColSizing || SizingColumnAt(p.x - NcInset(), p.y - NcInset()) >= 0) {
          SetCursor(LoadCursor(IDC_SIZEWE));
          return 1;
        }
      }
      break;
    case WM_SIZE: {
      LRESULT r = TWinControl::WndProc(hwnd, msg, wParam, lParam);
      LayoutChanged();
      return r;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();   // the focused cell looks different
      break;
    case WM_CAPTURECHANGED:
      state_ = State::Normal;
      break;
    case WM_LBUTTONUP:
      // The button's release ends the capture, and with it the state, before MouseUp runs.
      if (state_ == State::ColMoving) {
        const int from = movingCol_;
        const int target = MouseCoord(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)).X;
        QPointer<QWidget> alive(this);
        const LRESULT r = TWinControl::WndProc(hwnd, msg, wParam, lParam);
        // The move waits until the base class has handled the release, whose handlers may delete
        // the grid. A drop on the fixed columns or on the same column does nothing.
        if (alive && target >= FixedCols() && target != from) MoveColumn(from, target);
        return r;
      }
      break;
    default:
      break;
  }
  return TWinControl::WndProc(hwnd, msg, wParam, lParam);
}

void TCustomGrid::PaintWindow(HDC dc) {
  paintDC_ = dc;
  RECT area = GridArea();
  DcSaver saved(dc, Font().Handle());
  SetBkMode(dc, TRANSPARENT);
  TGridRect sel = Selection();
  bool focused = Focused();
  int extentX = 0, extentY = 0;
  auto rows = [&](auto each) {
    int y = 0;
    for (int r = 0; r < FixedRows() && y < area.bottom; ++r) y = each(r, y);
    for (int r = topLeft_.Y; r < RowCount() && y < area.bottom; ++r) y = each(r, y);
    return y;
  };
  extentY = rows([&](int r, int y) {
    int x = 0;
    auto cell = [&](int c) {
      RECT rect{x, y, x + ColWidths(c), y + RowHeights(r)};
      bool fixed = c < FixedCols() || r < FixedRows();
      TGridDrawState st = fixed ? TGridDrawState{gdFixed} : TGridDrawState{0};
      if (!fixed && c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom) st |= gdSelected;
      if (!fixed && focused && c == current_.X && r == current_.Y) st |= gdFocused;
      TColor back = fixed ? fixedColor_ : Color();
      TColor text = Font().Color();
      // The focused cell keeps its normal colours inside a selection unless goDrawFocusSelected or
      // goRowSelect is set.
      if ((st & gdSelected) && (!(st & gdFocused) || (options_ & (goDrawFocusSelected | goRowSelect)))) {
        back = clHighlight;
        text = clHighlightText;
      }
      // Filled before DrawCell so that its drawing lands on top. With default drawing off,
      // DrawCell has to cover the background itself.
      if (defaultDrawing_) FillSolid(dc, rect, ColorToRGB(back));
      SetTextColor(dc, ColorToRGB(text));
      DrawCell(c, r, rect, st);
      if (defaultDrawing_ && fixed) {
        RECT e = rect;
        DrawEdge(dc, e, BDR_RAISEDINNER, BF_RECT);
      }
      int lv = cols_.Line(c), lh = rows_.Line(r);
      TColor line = ColorToRGB(fixed ? clBlack : clSilver);
      // Lines lie outside the cell's rectangle, and both strips cover their crossing so no gap is
      // left. A cell 64 wide at x = 0 with a 1 pixel line puts the next one at 65.
      if (lv) FillSolid(dc, RECT{rect.right, y, rect.right + lv, rect.bottom + lh}, line);
      if (lh) FillSolid(dc, RECT{x, rect.bottom, rect.right + lv, rect.bottom + lh}, line);
      x = rect.right + lv;
    };
    for (int c = 0; c < FixedCols() && x < area.right; ++c) cell(c);
    for (int c = topLeft_.X; c < ColCount() && x < area.right; ++c) cell(c);
    extentX = std::max(extentX, x);
    return y + RowHeights(r) + rows_.Line(r);
  });
  // Beyond the last cells: the grid's colour.
  TColor back = ColorToRGB(Color());
  if (extentX < area.right) FillSolid(dc, RECT{extentX, 0, area.right, std::min(extentY, area.bottom)}, back);
  if (extentY < area.bottom) FillSolid(dc, RECT{0, extentY, area.right, area.bottom}, back);
  // The corner between two scroll bars.
  RECT client = ClientRect();
  if (area.right < client.right && area.bottom < client.bottom)
    FillSolid(dc, RECT{area.right, area.bottom, client.right, client.bottom}, GetSysColor(COLOR_BTNFACE));
  if (focused && defaultDrawing_) {
    RECT f = CellRect(current_.X, current_.Y);
    if (options_ & goRowSelect) {
      RECT first = CellRect(std::max(FixedCols(), topLeft_.X), current_.Y);
      f.left = FixedCols() > 0 ? cols_.FixedExtent() : first.left;
      f.right = std::min(extentX, area.right);
    }
    // If CellRect found no place for the current cell, top and bottom are still 0 even after the
    // row selection has widened f, so no focus frame is drawn.
    if (!IsRectEmpty(f)) DrawFocusRect(dc, f);
  }
  paintDC_ = nullptr;
}

TDrawGrid::TDrawGrid(QWidget* parent, std::string_view className) : TCustomGrid(parent, className) {}

// Without a handler a cell shows just what PaintWindow draws around this call.
void TDrawGrid::DrawCell(int ACol, int ARow, const RECT& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, rect, state);
}

}  // namespace zenterm
