// TTechForm: the bar (K-line) chart of one instrument in one period, view kind 4098. One to six
// stacked panes (pane 0 the main chart, 1..5 sub charts), each a chain of indicators; a private
// copy of the bars with the ex-rights state applied, a time axis shared by all panes, overlaid
// instruments or one spread partner, ex-rights and information-mine marks, and self-drawn lines.
//
// The class is the frame: it keeps the view's state in parts (the panes, the bar data, the lines,
// the pointer state) and wires the parts that load, paint and react: the data side and the
// overlays (kline_bars_loader, kline_overlays), the painting with the bar-info window
// (kline_chart_paint, over the chart painter and the marks), the menus (kline_menu_items) and
// their commands with the delete chain (kline_commands, kline_delete_commands), the geometry the
// keys and the mouse test against (kline_geometry), the keys (kline_key_input), the mouse
// (kline_mouse_input). Its own code is spread over tech_form*.cpp and the kline_*_view.cpp,
// kline_keys and kline_menu files. GUI thread only.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/charts/ex_rights.h"
#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_bars.h"
#include "analysis/charts/kline_bars_loader.h"
#include "analysis/charts/kline_chart_paint.h"
#include "analysis/charts/kline_commands.h"
#include "analysis/charts/kline_geometry.h"
#include "analysis/charts/kline_index_source.h"
#include "analysis/charts/kline_key_input.h"
#include "analysis/charts/kline_line_files.h"
#include "analysis/charts/kline_lines.h"
#include "analysis/charts/kline_marks.h"
#include "analysis/charts/kline_menu_items.h"
#include "analysis/charts/kline_mines.h"
#include "analysis/charts/kline_mouse_input.h"
#include "analysis/charts/kline_overlay.h"
#include "analysis/charts/kline_overlays.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_period.h"
#include "analysis/charts/kline_pointer.h"
#include "analysis/charts/kline_series.h"
#include "analysis/charts/kline_view_state.h"
#include "analysis/charts/line_store.h"
#include "analysis/core/earray.h"
#include "analysis/core/market_records.h"
#include "analysis/core/zen_messages.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "analysis/charts/draw_view.h"
#include "analysis/shell/chart_shared.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/line_palette.h"
#include "analysis/shell/view_services.h"
#include "platform/wintypes.h"

class QLabel;

namespace zenterm {

class CZkIndexManager;
class TLine;
class TPanel;

// The base the K-line view builds on.
using TechFormBase = TDrawView;

constexpr int kMaxKLinePanes = 6;

class TTechForm : public TechFormBase,
                  public TechViewOwner,
                  public KLineStateOps,
                  public ChartKeyOps,
                  private KLineMenuHost {
 public:
  // library: the indicator library the panes copy their indicators from (null: panes stay empty).
  TTechForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
            SplitNode* node, const CZkIndexManager* library);
  ~TTechForm() override;

  // ---- Pane operations
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;
  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;   // painting files
  void InitView() override;
  void ApplyColors() override;
  void AddRealtimeCodes(EArray<STKMS>* list) override;
  void UpdateHotkeyCaptions() override;
  void PopupContextMenu(int x, int y) override;   // painting files
  void RefreshChart() override;
  // The frame: zoom level after the settings change, and a full recalculation after the defaults.
  void SetZoomLevel(int level) override;           // painting files
  void RecalcAll() override;                       // painting files
  void RequestData() override;
  void HandleViewKey(int code) override;          // painting files

  // ---- Structure (tech_form.cpp)
  void FormCreate();
  void OnAgentData(plat::WPARAM kind, plat::LPARAM series);
  // The bars, the time axis and the marks' records.
  KLineBarData& Data() { return data_; }
  const KLineBarData& Data() const { return data_; }
  // The self-drawn lines.
  KLineLines& DrawnLines() { return lines_; }
  // The pointer's and the keys' state.
  KLinePointer& Pointer() { return pointer_; }
  // The panes and their indicators.
  KLinePanes& Panes() { return panes_; }
  const KLinePanes& Panes() const { return panes_; }
  int PaneCount() const { return static_cast<int>(attributes.indicatorCount); }

  // ---- Periods (kline_period*.cpp); switching them is a command (kline_commands.cpp)
  std::uint8_t Cycle() const { return attributes.cycle; }
  KLinePeriod Period() const;

  // ---- The data side: series, bars and ex-rights, time axis, information mines, recalculation
  KLineBarLoader& Bars() const { return *bars_; }
  // Where the panes, the plot and the bars are now.
  KLineGeometry Geometry() const;

  // ---- Overlays and spread analysis
  KLineOverlays& Overlays() const { return *overlays_; }

  // ---- Menu commands (kline_commands.cpp): what the frame's menus and commands ask of the chart
  TechViewOps& TechOps() override;
  KLineCommands& Commands() { return *commands_; }
  // Puts the indicator (UTF-8 name) into the chart by its placement kind.
  void SelectIndex(std::string_view name);                          // painting files
  void SelectIndex(const char* gbkName, bool recalculate);          // painting files

  // 属性(&O): the property dialog of this pane (kline_props.cpp).
  void EditProperties();
  // 信息窗口 shown or hidden: the chart takes the width left beside the panel.
  void PanelToggled() override;
  void SetPaneCount(int count);   // 视图组合: the pane count
  // The chart's own menu items (kline_menu_items.cpp).
  const KLineChartMenus& Menus() const { return menus_; }

  // ---- What the page file keeps (KLineStateOps)
  KLinePaneState KLineState() const override;

  // ---- Layout and painting: the window's notices go to the painting part (kline_chart_paint*.cpp)
  void FormResize() override;
  void FormPaint(plat::HDC dc) override;
  KLineChartPaint& ChartPaint() { return *paint_; }

  // ---- Keyboard (kline_keys.cpp)
  void FormKeyDown(std::uint16_t key, unsigned shift) override;
  KLineKeyInput& Keys() { return *keys_; }

  // ---- Mouse (kline_mouse_input.cpp)
  KLineMouseInput& Mouse() { return *mouse_; }

  // ---- The line and reference-line files (kline_line_files.cpp)
  KLineLineFiles& LineFiles() { return *lineFiles_; }

  // The view's own state: instrument, selection, zoom and scroll, the menu switches, what was
  // handed to it.
  KLineViewState& State() { return state_; }
  const KLineViewState& State() const { return state_; }
  const CZkIndexManager* Library() const { return indexes_.library; }
  // The view shows the instrument (its entry and code); no data are loaded.
  void SetInstrument(const STKPTR& stock);
  // Loads everything of the view's instrument anew and tells the frame.
  void LoadInstrumentData();

 protected:
  void FormClose(CloseAction& action) override;

 private:
  void RunMenuCommand(KLineMenuCommand command, int arg) override;
  bool SubChartsReversed() const override;
  void SelectLibraryIndex(const std::string& gbkName) override;

  plat::HCURSOR Cursors[8] = {};
  // Which handlers InitView has attached: nothing paints or resizes before it.
  bool PaintAttached = false;
  bool ResizeAttached = false;
  const KLineIndexSource indexes_;
  KLineViewState state_;
  KLineBarData data_;
  KLinePanes panes_;
  KLineLines lines_;
  KLinePointer pointer_;
  class CommandsLink;
  std::unique_ptr<CommandsLink> commandsLink_;
  std::unique_ptr<KLineCommands> commands_;
  KLineChartMenus menus_;
  class PaintLink;
  std::unique_ptr<PaintLink> paintLink_;
  std::unique_ptr<KLineChartPaint> paint_;
  class KeyLink;
  std::unique_ptr<KeyLink> keyLink_;
  std::unique_ptr<KLineKeyInput> keys_;
  class MouseLink;
  std::unique_ptr<MouseLink> mouseLink_;
  std::unique_ptr<KLineMouseInput> mouse_;
  class LineFilesLink;
  std::unique_ptr<LineFilesLink> lineFilesLink_;
  std::unique_ptr<KLineLineFiles> lineFiles_;
  class DataLink;
  std::unique_ptr<DataLink> dataLink_;
  std::unique_ptr<KLineBarLoader> bars_;
  std::unique_ptr<KLineOverlays> overlays_;
};

}  // namespace zenterm
