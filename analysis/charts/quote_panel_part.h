// QuotePanelPart: the quote panel beside a chart view. It owns the panel, the painted quote sheet
// on top of it and the detail list below (the day's trades, the big orders over a threshold or the
// broker queue), builds and lays them out, fills and paints them and answers their mouse. The
// view's instrument, its series and its menu come through QuotePanelHost. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/charts/quote_panel.h"
#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace zenterm {

class TPanel;
class TOwnerDrawPanel;
class TStringGrid;
class EToolTip;
class ShellContext;
struct VIEW_ATTR_12;

// The big-order threshold dialog: the threshold in trading units in Edit1, with its spin button.
class TBigAmount : public QDialog {
 public:
  explicit TBigAmount(QWidget* owner);
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QSpinBox* UpDown1 = nullptr;   // 0..32767
  QPushButton* Button1 = nullptr;
};

// Posted by the panel's layout to its view: scroll the detail list to its newest row.
inline constexpr plat::UINT WM_DETAIL_SCROLL = 2127;

// The depth rows hand a price to the order entry: the instrument, the price (divided by the
// divisor) and the side (0 a bid row, 1 an ask row).
using OrderPriceHandler = std::function<void(const STKPTR& stock, double price, int side)>;

class QuotePanelHost {
 public:
  virtual ~QuotePanelHost() = default;
  // The view: the widget the panel sits in (and its dialogs' owner) and its window.
  virtual QWidget* PanelParent() = 0;
  virtual plat::HWND PanelViewHandle() const = 0;
  // The view's instrument, property bits (1 newest trade on top, 4 panel on the left) and items.
  virtual const VIEW_ATTR_12& PanelAttributes() const = 0;
  // The minute series (outer and inner volume, -1 none) and the trades the list shows (-1 none).
  virtual int PanelMinuteSeries() const = 0;
  virtual int PanelTradeSeries() const = 0;
  // Attaches the day's ticks when the list needs them all.
  virtual void AttachPanelTicks() = 0;
  virtual bool PanelPaneActive() const = 0;
  virtual void ActivatePane() = 0;
  // The view's context menu at a screen point, and its 显示经纪队列 check.
  virtual void PopupPanelMenu(int x, int y) = 0;
  virtual void ShowBrokerQueueCheck(bool shown) = 0;
  // The view's settings and page frame.
  virtual ShellContext& PanelShell() const = 0;
};

class QuotePanelPart {
 public:
  QuotePanelPart(QuotePanelHost& host, bool infoVisible);
  ~QuotePanelPart();
  QuotePanelPart(const QuotePanelPart&) = delete;
  QuotePanelPart& operator=(const QuotePanelPart&) = delete;

  // The panel, its sheet and its detail list (owner-drawn: the trade details paint themselves).
  TPanel* Panel() const { return panel_; }
  TOwnerDrawPanel* Sheet() const { return sheet_; }
  TStringGrid* DetailList() const { return list_; }

  // Hooks the widgets' events (once) and sets the list's scroll bar.
  void Init();
  // Colours and the panel's width from the fonts; places, refills and repaints.
  void ApplyColors();

  bool Visible() const;
  // The check of 信息窗口: the panel is wanted (a narrow view hides it all the same).
  bool InfoChecked() const { return infoChecked_; }
  int Width() const { return width_; }
  // 信息窗口: the check, the panel shown or hidden and placed.
  void ShowInfo(bool show);
  // The view's client resized to width: hides the panel where it would leave under 100 pixels.
  void FitTo(int clientWidth);
  // Against the view's right edge, or its left with property bit 4.
  void Place();
  void Layout();

  void PaintSheet();
  // The inputs of the sheet's items for the view's instrument.
  PanelSource MakeSource() const;
  // Text and colour index of one item for the view's instrument.
  int FormatItem(int type, std::string& text) const;
  // The quote sheet's depth rows as last painted (0-4 asks from the fifth down, 5-9 bids).
  const plat::RECT& LevelRowRect(int row) const { return levelRowRects_[row]; }
  // The sheet's double click at a sheet point: a depth row hands its price to the order-price handler.
  bool SheetDoubleClick(int x, int y);
  // Depth rows' double click; the main frame's SetOrderPriceFromChart unless replaced.
  void SetOrderPriceHandler(OrderPriceHandler handler) { onOrderPrice_ = std::move(handler); }

  // Sets up and fills the detail list; forced refills also reposition an expanded list.
  void FillDetailList(bool forced);
  // A forced refill with the list collapsed first.
  void RefillCollapsed();
  // A refill and repaint of the list, and of the sheet when shown.
  void Refresh(bool reload);
  void ResetList();
  void ResetScroll();
  // The layout's posted scroll to the newest row of a collapsed trade list.
  void DetailScroll();
  void MoveSelection(plat::WORD key);
  // The detail list's double click: expands or collapses it.
  void ToggleExpanded();
  bool Expanded() const { return expanded_; }
  // The trend list pages' note that the first trade's change came from the static record.
  void NoteBaseOpenInterest(bool known) { baseOpenInterestKnown_ = known; }
  // Frees the filtered rows when the view closes.
  void Release();

  // 大单提取: asks for the big-order threshold and refills the detail list with it.
  void ExtractBigOrders();
  std::int32_t BigOrderThreshold() const { return bigOrderThreshold_; }

  // 显示经纪队列 / 显示成交明细: the broker queue in place of the trade details, and back.
  void ToggleBrokerQueue();
  bool BrokerQueueShown() const { return brokerQueueShown_; }
  void RequestBrokerQueue();
  // Broker-queue cell text (side 0 buy, 1 sell; row 1-40); empty for row 0, markers and 0.
  std::string GetBrokerName(int side, int row) const;

 private:
  void Build();
  void PressAt(bool right, int screenX, int screenY);
  // The list's trades; null when the view has none attached.
  const TickRecord* Records(int& count) const;
  // The record index a list row shows, -1 for none.
  int RecordOfRow(int row) const;
  // Scrolls the list to its newest row, showing visible rows less those given.
  void ScrollToNewest(int lessRows);
  // Text size in a font on the view's device context.
  plat::SIZE Measure(int font, std::string_view utf8) const;
  // Theme colour COLOR<n> of the view's settings.
  plat::COLORREF Colour(int n) const;
  plat::HFONT Font(int i) const;   // the shell's view font i
  void DrawDetailCell(int col, int row, const plat::RECT& rect);
  void DrawTradeCell(plat::HDC dc, int col, int row, const plat::RECT& rect, const PanelInstrument& in);
  void ListMouseMove(int x, int y);

  QuotePanelHost& host_;
  TPanel* panel_ = nullptr;
  TOwnerDrawPanel* sheet_ = nullptr;
  TStringGrid* list_ = nullptr;
  std::vector<std::uint32_t> filteredRows_;   // record indices while a big-order threshold is set
  int filteredCount_ = 0;
  bool brokerQueueShown_ = false;
  std::int32_t bigOrderThreshold_ = 0;
  plat::RECT levelRowRects_[10]{};
  int width_ = 0;
  bool infoChecked_ = false;
  plat::POINT sheetPress_{};
  int sheetHeight_ = 0;
  int listRowHeight_ = 0;
  int detailTag_ = 0;
  int records_ = 0;
  bool expanded_ = false;
  bool baseOpenInterestKnown_ = false;
  bool hooked_ = false;
  bool followingTop_ = false;
  std::unique_ptr<EToolTip> tip_;
  OrderPriceHandler onOrderPrice_;
};

}  // namespace zenterm
