// The quote list's keys, mouse and drag and drop: row and page moves with wrap-around, the
// product jump of futures lists, browsing the tabs with Left and Right, Enter into a chart,
// header sorting, the selection under the mouse, dragging a row out and dropping an instrument
// into the shown block. The list is reached through ReportInputHost. GUI thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/controls/vcl_types.h"
#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class ISortRequests;
class ShellContext;
class TMsgDrawGrid;
class ReportTabs;
class ReportSortModel;
struct VIEW_ATTR_12;
struct BlockGroupEntry;

class ReportInputHost {
 public:
  virtual ~ReportInputHost() = default;
  // Data rows the grid shows at once (at least 1).
  virtual int VisibleRows() const = 0;
  // Grid row selected (1 the first data row); handOver also gives it to the order panels.
  virtual void SelectRow(int row, bool handOver) = 0;
  virtual void HandOver(const STKPTR& stock) = 0;
  virtual void RepaintRow(int row) = 0;
  // The tab the strip shows is loaded.
  virtual void LoadShownTab() = 0;
  virtual void OpenChart() = 0;
  // Esc: the page goes back to the pane before.
  virtual void GoBack() = 0;
  virtual void RemoveFromBlock() = 0;
  virtual void ActivateList() = 0;
  virtual void RefreshSort(bool feedback) = 0;
  // The connected client's sort requests; null while it has none.
  virtual ISortRequests* SortRequests() = 0;
  // Every pane of the page told that a block's members changed.
  virtual void BlockChanged(int block) = 0;
  // The owner of message boxes and dialogs.
  virtual plat::HWND Owner() const = 0;
};

// What the part reads and changes of its list directly.
struct ReportInputState {
  TMsgDrawGrid& grid;
  ReportTabs& tabs;
  ReportSortModel& model;
  VIEW_ATTR_12& attributes;
  BlockGroupEntry*& currentBlock;
  ShellContext& shell;         // the block table and the keyboard flags
  bool& keyScrolling;          // a scroll key is held
};

class ReportInput {
 public:
  ReportInput(ReportInputHost& host, ReportInputState state) : host_(host), s_(state) {}

  // Up, Down, PageUp and PageDown; handled false for other keys.
  void ScrollKeyDown(plat::WPARAM key, bool& handled);
  void KeyDown(plat::WORD& key, TShiftState shift);
  void DblClick();
  // Sorts by the column whose title was double-clicked (ids 30 and above never).
  void HeaderDblClick(int col);
  void MouseDown(int x, int y, bool left, bool& handled);
  // The left button's release: true when it ended a press the part handled.
  bool ReleasePress();
  void MouseMove(TShiftState shift);
  // Drag of the current instrument (left button held on a row).
  void StartDrag();
  // A dropped instrument text (GBK "folder,code") at a screen point: 0 placed or selected, -1 not.
  int DropCodes(std::string_view gbk, plat::POINT screen);

 private:
  int RowCount() const;

  ReportInputHost& host_;
  ReportInputState s_;
  int dragState_ = 0;               // 1 armed, 0 idle, -1 outside the cells
  plat::POINT lastPress_{-1, -1};
};

}  // namespace zenterm
