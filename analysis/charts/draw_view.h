// TDrawView: the common base of the two chart views of a page pane (minute trend/tick chart and
// K-line chart). It adds what both share: the quote panel beside the chart (QuotePanelPart), the
// context menu with the view-switching commands, printing of the chart
// window, an XOR cross-hair, a drop target taking instrument codes, adding the instrument to a
// user block or to the price alarms, and the operations the charts override. The chart area
// itself is painted by the derived view. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/charts/chart_drop.h"
#include "analysis/charts/draw_view_menu.h"
#include "analysis/charts/quote_panel_part.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/view_services.h"
#include "platform/dragdrop.h"

class QMenu;
class QAction;

namespace zenterm {

class TPanel;
class TMVCmdBox;
class InstrumentPicker;
struct RowList;

// Bits of redrawFlags.
enum : std::uint32_t { kRedrawPrinting = 1, kRedrawRebuild = 2 };

class TDrawView : public TChildView,
                  public ChartFrameOps,
                  public DrawViewOps,
                  public RowListOps {
 public:
  TDrawView(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
            SplitNode* node);
  ~TDrawView() override;

  // Pane operations.
  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void PrintView() override;
  void InitView() override;
  void ApplyColors() override;
  void UpdateHotkeyCaptions() override;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // The chart operations, in slot order.
  // Each chart answers the frame's refresh, data request and keys itself.
  virtual void PopupContextMenu(int x, int y);   // a screen point
  void RefreshChart() override = 0;
  virtual void DrawCrossHair(int x, int y, bool noErase);
  virtual void PanelToggled() {}
  void RequestData() override = 0;
  void HandleViewKey(int) override = 0;

  // ChartFrameOps.
  void RepaintDetailGrid() override;
  // 信息窗口: flips the check, shows or hides the panel, re-places the strip, PanelToggled, invalidates.
  void ToggleInfoWindow() override;

  // DrawViewOps.
  void AddToBlock(int block) override;
  std::uint32_t FlagWord() const override { return 0; }
  bool InfoListScrolling() const override { return quotePart_->Expanded(); }

  // RowListOps.
  RowList* HeldRowList() const override { return rowList_; }
  int RowListPosition() const override { return rowListPos_; }
  // The instrument list the view steps through, and the position in it (the view holds it).
  void HoldRowList(RowList* list, int position) {
    rowList_ = list;
    rowListPos_ = position;
  }

  // The quote panel beside the chart: its sheet, its detail list, their state.
  QuotePanelPart& QuotePart() const { return *quotePart_; }
  // After the static record arrived.
  void RefreshInfoPanel();

  // Cross-hair and pointer.
  void HideCrossHair();

  // The context menu and its items.
  DrawViewMenu& ContextMenu() { return *menu_; }
  const DrawViewMenuItems& MenuItems() const { return menu_->Items(); }
  // 联动: flips the view's link to the page's other views.
  void ToggleLinked();

  // Takes a dropped "market folder,code" text: switches the view when both are known. True when
  // it switched.
  bool TakeDroppedText(std::string_view gbk);

  // Components: the values beside the cross-hair, the step strip (step left, step right).
  TPanel* WatchPanel() const { return watchPage_; }
  TMVCmdBox* StepBox() const { return stepBox_.get(); }
  // The instrument picker of 变更商品 and the chart's overlays: the one set here, else the main
  // frame's; the items are disabled without one.
  void SetPicker(InstrumentPicker* picker) { picker_ = picker; }
  InstrumentPicker* ActivePicker() const;

 protected:
  void FormPaint(plat::HDC dc) override;
  void FormResize() override;
  void FormClose(CloseAction& action) override;
  // Places the step strip against the panel or the client's right edge.
  void PlaceStepBox();
  // Attaches the tick series to the view when it is not attached.
  void AttachTickSeries();
  void MouseMoveOverForm(int x, int y);

 public:
  // The chart's state that tests and the frame read.
  int TickSeries() const { return tickSeries_; }
  int MinuteSeries() const { return minuteSeries_; }
  // Where the cross-hair was last drawn.
  plat::POINT LastCross() const { return {lastCrossX_, lastCrossY_}; }
  std::uint32_t RedrawFlags() const { return redrawFlags; }

 protected:
  int tickSeries_ = -1;           // ticks of the day (-1 not attached)
  int minuteSeries_ = -1;         // minutes (-1 not attached)
  // The instrument list handed over by the opener, and the position in it.
  RowList* rowList_ = nullptr;
  int rowListPos_ = 0;
  int lastCrossX_ = 0;
  int lastCrossY_ = 0;
  int RecentSeries = -1;          // the latest ticks (-1 not attached)
  std::uint32_t redrawFlags = 0;
  bool listMoved = false;
  bool staticLoaded = false;
  int mouseX = 5;
  int mouseY = 5;

 private:
  class MenuLink;
  class PanelLink;

  void ReleaseResources();

  TPanel* watchPage_ = nullptr;
  std::unique_ptr<TMVCmdBox> stepBox_;
  bool released_ = false;
  InstrumentPicker* picker_ = nullptr;
  std::unique_ptr<PanelLink> panelLink_;
  std::unique_ptr<QuotePanelPart> quotePart_;
  std::unique_ptr<MenuLink> menuLink_;
  std::unique_ptr<DrawViewMenu> menu_;
  std::unique_ptr<CDrawViewDropTarget> dropTarget_;
  // The XOR cross-hair: the area it spans (the client, or the one supplied), its state.
  plat::RECT crossHairArea_{};
  bool crossHairMode_ = false;
  bool crossHairDrawn_ = false;
  bool chartReady_ = false;
  bool useSuppliedArea_ = false;
  const plat::RECT* suppliedArea_ = nullptr;
  int trendSeries_ = -1;              // the trend view's own trend series (-1 not attached)
};

}  // namespace zenterm
