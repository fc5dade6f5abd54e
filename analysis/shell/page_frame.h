// What the page model asks of the main frame. The frame sets itself as its shell's page frame
// once it exists; until then (and in tests without one) these calls are skipped.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class TMultiViewChild;
class LinePalette;
class IInfoDialogs;
class InstrumentPicker;
class CZkIndexManager;

class PageFrame {
 public:
  virtual ~PageFrame() = default;
  // The main window: WM_SUBSCRIBE goes there and it owns the page's message boxes.
  virtual plat::HWND FrameHandle() const = 0;
  // Shows the tool buttons, menu groups and drawing palette that suit the newly active pane.
  virtual void ShowToolsForPane(TMultiViewChild& pane) = 0;
  // The active K-line chart's period: the main menu's period item of that name checked and the
  // period button of that name pressed, every other period item and button released.
  virtual void MarkChartPeriod(std::string_view menuItem, std::string_view button) = 0;
  // The active K-line chart's main axis: the main menu's axis item of that name (V1, P1, L2) checked.
  virtual void MarkChartAxis(std::string_view menuItem) = 0;
  // Selects the instrument as the order panels' contract when it is tradable.
  virtual bool SetTradeContract(const STKPTR& stock) = 0;
  // A chart's depth row double-clicked: its price goes to the order panel (buy: an ask row).
  virtual bool SetOrderPriceFromChart(const STKPTR& /*stock*/, double /*price*/, bool /*buy*/) = 0;
  // The menu item "自动保存页面(&A)" is ticked.
  virtual bool AutoSavePage() const = 0;
  // ViewCommand to every pane of the current page, last pane first.
  virtual void BroadcastViewCommand(int code, const STKPTR& stock, int p1, std::intptr_t p2) = 0;
  // Rebuilds the page menus, marking the page at that 1-based position.
  virtual void RebuildPageMenus(int position) = 0;
  // Makes the main frame the active window.
  virtual void ActivateFrame() = 0;
  // The drawing palette while it exists; null before the first use and without one.
  virtual LinePalette* DrawingPalette() = 0;
  // The tool button 画线工具 toggled: the palette shown or hidden.
  virtual void ToggleDrawingPalette() = 0;
  // The indicator manager, run modally.
  virtual void RunIndexManager() = 0;
  // The information dialogs (the information-mine list among them); null without them.
  virtual IInfoDialogs* InfoDialogs() const = 0;
  // The instrument picker the views choose an instrument with; null without one.
  virtual InstrumentPicker* Picker() const = 0;
  // The indicator library new K-line panes take their indicators from; null without one.
  virtual const CZkIndexManager* IndexManager() const = 0;
  // Edits the library's indicator of that name (GBK) for a chart; true when it changed.
  virtual bool ModifyIndexFormula(plat::HWND /*owner*/, std::string_view /*gbkName*/) = 0;
};

}  // namespace zenterm
