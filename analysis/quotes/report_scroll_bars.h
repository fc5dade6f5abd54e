// The quote list's own scroll bars: the row bar at the view's right edge and the column bar at
// the right end of the tab strip, each shown only while something is hidden, and their moves
// of the grid. The list is reached through ReportScrollHost. GUI thread.
#pragma once

#include <memory>

#include "analysis/controls/scroll_bar.h"

class QWidget;

namespace zenterm {

class TMsgDrawGrid;

class ReportScrollHost {
 public:
  virtual ~ReportScrollHost() = default;
  virtual int RowCount() const = 0;
  // Data rows the grid shows at once (at least 1).
  virtual int VisibleRows() const = 0;
  // The grid, the tabs and the bars placed again after a bar came or went.
  virtual void LayOut() = 0;
  // The live quotes asked for the rows now shown.
  virtual void Subscribe() = 0;
  // A bar's move ended: the grid takes the focus and the list becomes the active pane.
  virtual void BarMoved() = 0;
};

class ReportScrollBars {
 public:
  // held: set while the row bar is held.
  ReportScrollBars(ReportScrollHost& host, TMsgDrawGrid& grid, QWidget* parent, bool& held);

  // Each bar shown while rows (columns) are hidden, its range and position the grid's.
  void UpdateRows();
  void UpdateColumns();
  bool RowsShown() const { return !RowBar->isHidden(); }
  bool ColumnsShown() const { return !ColumnBar->isHidden(); }

  std::unique_ptr<TScrollBar> ColumnBar;   // beside the tabs
  std::unique_ptr<TScrollBar> RowBar;      // at the right edge

 private:
  void ScrollRows(TScrollCode code, int& pos);
  void ScrollColumns(TScrollCode code, int& pos);

  ReportScrollHost& host_;
  TMsgDrawGrid& grid_;
};

}  // namespace zenterm
