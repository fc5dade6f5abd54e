// The class library's grids: a grid of cells with fixed rows and columns, a current cell and a
// selection, keyboard and mouse navigation, column sizing and scroll bars (TCustomGrid); the draw
// grid whose cells the owner paints (TDrawGrid); the string grid that holds a text per cell and,
// with goEditing, edits the current cell in place (TStringGrid: F2, Enter or typing opens the
// editor; Enter keeps the text, Escape drops it, moving on keeps it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/controls/grid_axis.h"
#include "analysis/controls/scroll_bar.h"

class QLineEdit;

namespace zenterm {

using TGridOptions = unsigned;
enum : TGridOptions {
  goFixedVertLine = 1u << 0, goFixedHorzLine = 1u << 1, goVertLine = 1u << 2, goHorzLine = 1u << 3,
  goRangeSelect = 1u << 4, goDrawFocusSelected = 1u << 5, goRowSizing = 1u << 6, goColSizing = 1u << 7,
  goRowMoving = 1u << 8, goColMoving = 1u << 9, goEditing = 1u << 10, goTabs = 1u << 11,
  goRowSelect = 1u << 12, goAlwaysShowEditor = 1u << 13, goThumbTracking = 1u << 14,
};
using TGridDrawState = unsigned;
enum : TGridDrawState { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle { bsNone, bsSingle };

struct TGridCoord {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};
struct TGridRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const plat::RECT& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TCustomGrid : public TWinControl {
 public:
  TCustomGrid(QWidget* parent, std::string_view className);
  ~TCustomGrid() override;

  int ColCount() const { return cols_.Count(); }
  void SetColCount(int n);
  int RowCount() const { return rows_.Count(); }
  void SetRowCount(int n);
  int FixedCols() const { return cols_.Fixed(); }
  void SetFixedCols(int n);
  int FixedRows() const { return rows_.Fixed(); }
  void SetFixedRows(int n);
  void SetDefaultColWidth(int w);   // also sets every column
  int DefaultRowHeight() const { return rows_.DefaultSize(); }
  void SetDefaultRowHeight(int h);
  int ColWidths(int i) const { return cols_.Size(i); }
  void SetColWidths(int i, int w);
  int RowHeights(int i) const { return rows_.Size(i); }
  void SetRowHeights(int i, int h);
  void SetGridLineWidth(int w);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions o);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor c);
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool d) { defaultDrawing_ = d; }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle s);
  void SetBorderStyle(TBorderStyle b);

  int Col() const { return current_.X; }
  void SetCol(int c) { FocusCell(c, current_.Y, true); }
  int Row() const { return current_.Y; }
  void SetRow(int r) { FocusCell(current_.X, r, true); }
  int TopRow() const { return topLeft_.Y; }
  void SetTopRow(int r);
  int LeftCol() const { return topLeft_.X; }
  void SetLeftCol(int c);
  TGridRect Selection() const;
  int VisibleColCount() const;
  int VisibleRowCount() const;

  // The rectangle of a cell in client coordinates; empty when the cell is not in view.
  plat::RECT CellRect(int ACol, int ARow) const;
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
  TGridCoord MouseCoord(int X, int Y) const;
  // The device context being painted, for OnDrawCell handlers.
  plat::HDC Canvas() const { return paintDC_; }

  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  // With goColMoving, a scrolling column dragged by its title to another one's place.
  TMovedEvent OnColumnMoved;

  // Moves the column's width to the other place, the columns between shifting by one, then
  // tells OnColumnMoved.
  void MoveColumn(int FromIndex, int ToIndex);

  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

 protected:
  void PaintWindow(plat::HDC dc) override;
  virtual void DrawCell(int ACol, int ARow, const plat::RECT& rect, TGridDrawState state) = 0;
  virtual bool SelectCell(int ACol, int ARow);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(plat::WORD& key, TShiftState shift) override;
  virtual void TopLeftChanged();
  // Called after the column or row count changed.
  virtual void SizeChanged(int oldColCount, int oldRowCount);

  // Moves the current cell (and the anchor unless extending a range), scrolling it into view.
  void FocusCell(int ACol, int ARow, bool moveAnchor);
  void MoveTopLeft(int left, int top);
  // Before the current cell or the view moves (an open cell editor closes).
  virtual void BeforeMove() {}
  // The area the cells take: the client area less the scroll bars.
  plat::RECT GridArea() const;
  void InvalidateCell(int ACol, int ARow);

 private:
  // The column whose right edge lies near x in the title rows, or -1 (goColSizing only).
  int SizingColumnAt(int x, int y) const;
  void UpdateScrollBars();
  void LayoutChanged();

  TGridAxis cols_{5, 64};
  TGridAxis rows_{5, 24};
  int lineWidth_ = 1;
  TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  TColor fixedColor_ = clBtnFace;
  bool defaultDrawing_ = true;
  TScrollStyle scrollBars_ = ssBoth;
  TBorderStyle borderStyle_ = bsSingle;
  TGridCoord current_{1, 1};
  TGridCoord anchor_{1, 1};
  TGridCoord topLeft_{1, 1};
  enum class State { Normal, Selecting, ColSizing, ColMoving } state_ = State::Normal;
  int sizingCol_ = -1, sizingOffset_ = 0;
  int movingCol_ = -1;
  plat::HDC paintDC_ = nullptr;
  std::unique_ptr<TScrollBar> hBar_, vBar_;
  bool updatingBars_ = false;
};

class TDrawGrid : public TCustomGrid {
 public:
  explicit TDrawGrid(QWidget* parent = nullptr, std::string_view className = "TDrawGrid");

  TDrawCellEvent OnDrawCell;

 protected:
  void DrawCell(int ACol, int ARow, const plat::RECT& rect, TGridDrawState state) override;
};

using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;

class TStringGrid : public TDrawGrid {
 public:
  explicit TStringGrid(QWidget* parent = nullptr, std::string_view className = "TStringGrid");
  ~TStringGrid() override;

  const std::string& Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, std::string_view text);
  bool EditorMode() const { return editing_; }
  void SetEditorMode(bool on);
  QLineEdit* InplaceEditor() const { return editor_.get(); }

  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;

 protected:
  void DrawCell(int ACol, int ARow, const plat::RECT& rect, TGridDrawState state) override;
  void SizeChanged(int oldColCount, int oldRowCount) override;
  void KeyDown(plat::WORD& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void BeforeMove() override { HideEditor(true); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowEditor(const std::string* typed);
  void HideEditor(bool keep);

  std::vector<std::vector<std::string>> cells_;   // [row][column]
  std::unique_ptr<QLineEdit> editor_;
  bool editing_ = false;
};

}  // namespace zenterm
