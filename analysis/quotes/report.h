// The quote list (view kind 8193): the members of one block at a time in a grid with live
// values, a strip of up to 64 block tabs under it, sorting by any column, the change highlight
// of fresh quote fields, the instrument drag and drop, printing and its popup commands. The
// selected row is the pane's instrument and, while the pane is active, the order panels'
// contract. GUI thread.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/controls/msg_draw_grid.h"
#include "analysis/controls/scroll_bar.h"
#include "analysis/controls/tab_set.h"
#include "analysis/quotes/quote_columns.h"
#include "analysis/quotes/quote_panes.h"
#include "analysis/quotes/report_cell_painter.h"
#include "analysis/quotes/report_input.h"
#include "analysis/quotes/report_menu.h"
#include "analysis/quotes/report_scroll_bars.h"
#include "analysis/quotes/report_tabs.h"
#include "analysis/quotes/quote_sort.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_services.h"
#include "platform/gdi.h"
#include "platform/gdi_handles.h"
#include "platform/printer.h"

class QMenu;
class QAction;

namespace zenterm {

// Ticks of the 100 ms change clock a quote change stays highlighted, and the clock's period.
inline constexpr int kFreshTicks = 16;
inline constexpr int kChangeClockPeriod = 65000;
inline constexpr char kTooManyBlocksText[] = "最多只能同时显示 64 个板块。要添加板块，请先移除一些不使用的板块。  ";

// ---- Rules the list keeps, apart from its window (tests reach them directly).

// The code occurs in the comma-separated value as a whole item.
bool CodeListed(std::string_view value, std::string_view code);
// The value with the code appended (after a comma unless empty); unchanged when the code is
// listed already or the result would reach 4096 bytes.
std::string WithCodeListed(std::string_view value, std::string_view code);
std::uint16_t NextChangeClock(std::uint16_t clock);
bool ChangeIsFresh(std::uint16_t clock, std::uint16_t stamp);
// A block's tab title: its name without a trailing "市场".
std::string BlockTabTitle(std::string_view nameUtf8);
// Row moves with wrap-around over grid rows 1..rowCount.
int RowAfterDown(int row, int rowCount);
int RowAfterUp(int row, int rowCount);
// The new top row and current row of a page move (grid rows, 1 the first data row).
struct PageMove {
  int topRow;
  int row;
};
PageMove PageDownMove(int topRow, int row, int rowCount, int visible);
PageMove PageUpMove(int topRow, int row, int rowCount, int visible);
// A row of a futures list for the product jump: its code and its open interest plus volume.
struct ProductRow {
  std::string code;
  double weight = 0;
};
// The 0-based row the product jump selects from the 0-based current row.
int ProductJump(const std::vector<ProductRow>& rows, int current, bool forward);
// Tabs kept from a list of block ids: at most 64, ids of missing blocks dropped.
std::vector<std::uint16_t> OpenTabs(const std::uint16_t* ids, int count, const std::function<bool(int)>& exists);

class InstrumentDropTarget;

class TReport final : public TChildView,
                      public ReportFrameOps,
                      public ReportViewOps,
                      public ReportStateOps,
                      public SpeedColumnOps,
                      private ReportScrollHost {
 public:
  TReport(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
          SplitNode* node, ColumnTableSet& tables);
  ~TReport() override;

  // Pane operations.
  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void PrintView() override;
  void InitView() override;
  void ApplyColors() override;
  void AddRealtimeCodes(EArray<STKMS>* list) override;
  void UpdateHotkeyCaptions() override;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // ReportFrameOps
  void RepaintGrid() override;
  int SortColumn() const override { return model_.sortColumn; }
  void AdvanceSortRequest() override { ++model_.SortRequestId; }
  void RefreshSort(bool feedback) override;
  void RemoveBlockTab(int block) override;
  void AddMissingStatCodes(EArray<STKMS>* list) override;
  void SetGridLines(bool on) override;

  // ReportViewOps
  int RowCount() const override { return static_cast<int>(model_.rows.size()); }
  STKPTR RowStock(int row) const override;
  int GridRow() const override { return Grid->Row(); }
  plat::HWND GridWindow() const override { return Grid->Handle(); }
  int TabCount() const override { return tabCount; }
  int TabBlock(int tab) const override { return tab >= 0 && tab < tabCount ? tabBlocks[tab] : -1; }
  void SelectTab(int tab) override { Tabs->SetTabIndex(tab); }
  void RemoveTab(int tab) override;
  void AppendTab(int block, std::string_view captionUtf8) override;
  void AddBlockTab() override;
  // 编辑栏目: the column chooser on the loaded tab's scheme; the tab is shown again after 确定.
  void EditColumns() override;
  void CloseBlockTab() override;
  void AddCurrentToBlock(int block) override;
  void LocateStock(const STKPTR& stock) override;

  // ReportStateOps
  ReportPaneState ReportState() const override;

  // SpeedColumnOps
  void RepaintSpeedColumn() override;

  // The tab strip's change; sender null for a change the program makes.
  void TabsChange(TObject* sender);
  // The popup menu's commands on the list: the row out of its user block, hidden codes, an
  // alarm, linking and the scroll option (report_commands.cpp).
  class PopupCommands;
  PopupCommands& Commands() { return *commands_; }
  ReportMenu& PopupMenu() { return *menu_; }
  // Prints to the printer as it is set up, without the dialog; false when nothing was printed.
  bool PrintTo(plat::Printer& printer);
  // The grid's keys, mouse and drag and drop.
  ReportInput& Input() { return *input_; }

  // State the tests and the frame read.
  std::uint16_t tabBlocks[kMaxReportTabs] = {};
  int tabCount = 0;
  int loadedTab = -1;
  BlockGroupEntry* currentBlock = nullptr;
  std::uint16_t ChangeClock = 0;
  bool gridLines = true;
  std::uint32_t invertDisplay = 0;
  std::unique_ptr<TMsgDrawGrid> Grid;
  std::unique_ptr<TTabSet> Tabs;
  ReportScrollBars& ScrollBars() { return *bars_; }
  // Set while a scroll key is held or the row scroll bar is dragged: top-row changes then ask
  // for no new subscription until it ends.
  bool KeyScrolling() const { return keyScrolling_; }
  const ReportSortModel& Model() const { return model_; }
  ReportSortModel& Model() { return model_; }

 protected:
  void FormResize() override;
  void FormClose(CloseAction& action) override;

 private:
  void BuildControls();
  // ReportScrollHost.
  void LayOut() override;
  void BarMoved() override;
  void ApplyColumnTable();
  void LoadRowsOfBlock();
  void RemoveHiddenRows();
  void SelectGridRow(int row, bool handOver);
  void HandToTrading(const STKPTR& stock);
  void RepaintRow(int row);
  void Subscribe() override;
  int VisibleRows() const override;
  int FindGridRow(const STKPTR& stock) const;
  void OpenChart();
  void TellBlockChanged(int block);
  class InputLink;
  void TimerTick();
  // The tab of a block to the front (opened when missing), sorted by a column id when one is given.
  void ShowBlockTab(int block, std::intptr_t column);
  // The page timers: 0 pages the list on, 1 refreshes a server sort, 2 asks for the speeds.
  void PaneTimer(int tick);
  void CollectCodes(EArray<STKMS>* list, bool missingStatsOnly);

  ColumnTableSet& tables_;
  ReportSortModel model_{Shell().App().Markets()};
  std::vector<std::uint16_t> pendingTabs_;   // tab blocks until InitView opens them
  bool keyScrolling_ = false;
  ReportCellPainter cells_{ReportCellView{model_, attributes, currentBlock, ChangeClock, gridLines, invertDisplay, this,
                                          Shell().App().Settings(), Shell().App().Markets()}};
  std::unique_ptr<InstrumentDropTarget> dropTarget_;
  std::unique_ptr<PopupCommands> commands_;
  std::unique_ptr<ReportMenu> menu_;
  std::unique_ptr<ReportScrollBars> bars_;
  std::unique_ptr<ReportTabs> tabs_;
  std::unique_ptr<InputLink> inputLink_;
  std::unique_ptr<ReportInput> input_;
};

class TReport::PopupCommands final : public ReportMenuHost {
 public:
  explicit PopupCommands(TReport& list) : list_(list) {}
  ReportMenuState MenuState() const override;
  void PostShow(int offset) override;
  // 板块设置: the user blocks' manager.
  void ManageBlocks() override;
  void AddAlarm() override;
  void RemoveFromBlock() override;
  void HideRow() override;
  void UnhideRows() override;
  void ToggleLinked() override;
  void PrintView() override { list_.PrintView(); }
  void EditScrolling() override;
  TBlockGroup* MenuBlocks() const override;

 private:
  TReport& list_;
};

// The constructor registered for view kind 8193.
TMultiViewChild* CreateReportView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                  EArray<VIEW_ATTR_12>* history, SplitNode* node, ColumnTableSet& tables);

}  // namespace zenterm
