// TDrawView: the common base of the two chart views of a page pane (minute trend/tick chart and
// K-line chart). It adds what both share: the quote panel beside the chart (a painted quote sheet
// over a detail list), the context menu with the view-switching commands, printing of the chart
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
#include "analysis/charts/quote_panel.h"
#include "analysis/shell/child_view.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_services.h"
#include "analysis/shell/view_services.h"
#include "platform/dragdrop.h"

#include <QDialog>

class QMenu;
class QAction;
class QLineEdit;
class QSpinBox;
class QLabel;
class QPushButton;

namespace zenterm {

class TPanel;
class TOwnerDrawPanel;
class TStringGrid;
class TMVCmdBox;
class EToolTip;
class InstrumentPicker;
struct RowList;

// The big-order threshold dialog: the threshold in trading units in Edit1, with its spin button.
class TBigAmount : public QDialog {
 public:
  explicit TBigAmount(QWidget* owner);
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QSpinBox* UpDown1 = nullptr;   // 0..32767
  QPushButton* Button1 = nullptr;
};

// Posted by the quote panel's resize to its view: scroll the detail list to its newest row.
inline constexpr plat::UINT WM_DETAIL_SCROLL = 2127;

// Bits of redrawFlags.
enum : std::uint32_t { kRedrawPrinting = 1, kRedrawRebuild = 2 };

// The depth rows hand a price to the order entry: the instrument, the price (divided by the
// divisor) and the side (0 a bid row, 1 an ask row).
using OrderPriceHandler = std::function<void(const STKPTR& stock, double price, int side)>;

class TDrawView : public TChildView,
                  public ChartFrameOps,
                  public DrawViewOps,
                  public RowListOps {
 public:
  TDrawView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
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
  bool InfoListScrolling() const override { return detailExpanded; }

  // RowListOps.
  RowList* HeldRowList() const override { return rowList_; }
  int RowListPosition() const override { return rowListPos_; }
  // The instrument list the view steps through, and the position in it (the view holds it).
  void HoldRowList(RowList* list, int position) {
    rowList_ = list;
    rowListPos_ = position;
  }

  // Quote panel.
  bool PanelVisible() const;
  // The check of 信息窗口: the panel is wanted (a narrow view hides it all the same).
  bool InfoChecked() const { return infoChecked_; }
  int PanelWidth() const;
  void PaintQuoteSheet();
  // The inputs of the sheet's items for the view's instrument.
  PanelSource MakePanelSource() const;
  // Text and colour index of one item for the view's instrument.
  int FormatPanelItem(int type, std::string& text) const;
  // Sets up and fills the detail list; forced refills also reposition an expanded list.
  void FillDetailList(bool forced);
  // A forced refill with the list collapsed first.
  void RefillDetailCollapsed();
  // The charts' name for a refill and repaint of the list.
  virtual void RefreshQuotePanel(bool reload);
  void ResetDetailList();
  void ResetDetailScroll();
  void MoveDetailSelection(plat::WORD key);
  void RequestBrokerQueue();
  // After the static record arrived.
  void RefreshInfoPanel();
  // Broker-queue cell text (side 0 buy, 1 sell; row 1-40); empty for row 0, markers and 0.
  std::string GetBrokerName(int side, int row) const;
  // 显示经纪队列 / 显示成交明细: the broker queue in place of the trade details, and back.
  void ToggleBrokerQueue();
  // The detail list's double click: expands or collapses it.
  void ToggleDetailExpanded();
  // The sheet's double click at a sheet point: a depth row hands its price to the order-price handler.
  bool SheetDoubleClick(int x, int y);

  // Cross-hair and pointer.
  void HideCrossHair();

  // The context menu and its items.
  DrawViewMenu& ContextMenu() { return *menu_; }
  const DrawViewMenuItems& MenuItems() const { return menu_->Items(); }
  // 大单提取: asks for the big-order threshold and refills the detail list with it.
  void ExtractBigOrders();
  // 联动: flips the view's link to the page's other views.
  void ToggleLinked();

  // Takes a dropped "market folder,code" text: switches the view when both are known. True when
  // it switched.
  bool TakeDroppedText(std::string_view gbk);

  // Components: the values beside the cross-hair, the quote panel with its sheet and its detail
  // list (owner-drawn: the trade details paint themselves), the step strip (step left, step right).
  TPanel* WatchPanel() const { return watchPage_; }
  TPanel* QuotePanel() const { return quotePanel_; }
  TOwnerDrawPanel* QuoteSheet() const { return quoteSheet_; }
  TStringGrid* DetailList() const { return detailList_; }
  TMVCmdBox* StepBox() const { return stepBox_.get(); }

  // Depth rows' double click; the main frame's SetOrderPriceFromChart unless replaced.
  void SetOrderPriceHandler(OrderPriceHandler handler) { onOrderPrice_ = std::move(handler); }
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
  void PanelMouseDown(bool right, int screenX, int screenY);
  void LayoutPanel();
  void DetailScroll();
  void DrawDetailCell(int col, int row, const plat::RECT& rect);
  void DrawTradeCell(plat::HDC dc, int col, int row, const plat::RECT& rect, const PanelInstrument& in);
  void DetailListMouseMove(int x, int y);

 public:
  // The chart's state that tests and the frame read.
  int TickSeries() const { return tickSeries_; }
  int MinuteSeries() const { return minuteSeries_; }
  // Where the cross-hair was last drawn.
  plat::POINT LastCross() const { return {lastCrossX_, lastCrossY_}; }
  bool BrokerQueueShown() const { return brokerQueueShown_; }
  std::int32_t BigOrderThreshold() const { return bigOrderThreshold_; }
  std::uint32_t RedrawFlags() const { return redrawFlags; }
  // The quote sheet's depth rows as last painted (0-4 asks from the fifth down, 5-9 bids).
  const plat::RECT& LevelRowRect(int row) const { return levelRowRects_[row]; }

 protected:
  int tickSeries_ = -1;           // ticks of the day (-1 not attached)
  int minuteSeries_ = -1;         // minutes (-1 not attached)
  // The instrument list handed over by the opener, and the position in it.
  RowList* rowList_ = nullptr;
  int rowListPos_ = 0;
  int lastCrossX_ = 0;
  int lastCrossY_ = 0;
  bool baseOpenInterestKnown = false;
  int RecentSeries = -1;          // the latest ticks (-1 not attached)
  std::uint32_t redrawFlags = 0;
  bool listMoved = false;
  bool detailExpanded = false;
  bool staticLoaded = false;
  int mouseX = 5;
  int mouseY = 5;
  int sheetHeight = 0;

 private:
  class MenuLink;

  void BuildComponents();
  // The list's trades: the tick series, else the latest ticks; null when neither is attached.
  const TickRecord* Records(int& count) const;
  // The record index a list row shows, -1 for none.
  int RecordOfRow(int row) const;

  void PlacePanel();
  // Scrolls the list to its newest row, showing visible rows less those given.
  void ScrollToNewest(int lessRows);
  void ReleaseResources();
  // Text size in a font on the view's device context.
  plat::SIZE Measure(int font, std::string_view utf8) const;

  TPanel* watchPage_ = nullptr;
  TPanel* quotePanel_ = nullptr;
  TOwnerDrawPanel* quoteSheet_ = nullptr;
  TStringGrid* detailList_ = nullptr;
  std::unique_ptr<TMVCmdBox> stepBox_;
  std::vector<std::uint32_t> filteredRows_;   // record indices while a big-order threshold is set
  std::size_t filteredCapacity_ = 0;
  int filteredCount_ = 0;
  bool brokerQueueShown_ = false;
  std::int32_t bigOrderThreshold_ = 0;
  plat::RECT levelRowRects_[10]{};
  int panelWidth_ = 0;
  bool infoChecked_ = false;
  plat::POINT sheetPress_{};
  int listRowHeight_ = 0;
  int detailTag_ = 0;
  int records_ = 0;
  bool hooked_ = false;
  bool released_ = false;
  bool followingTop_ = false;
  std::unique_ptr<EToolTip> tip_;
  OrderPriceHandler onOrderPrice_;
  InstrumentPicker* picker_ = nullptr;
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
