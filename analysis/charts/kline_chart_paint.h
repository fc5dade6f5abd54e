// The K-line view's painting: the chart's picture on the back buffer (through the chart painter),
// the quote line in the title strip, the pane headers, the cross-hair and its labels, the marks,
// the self-drawn lines laid out over the panes, the bar-info window, and the window's picture
// composed on a copy so the back buffer stays clean. The view through KLineChartPaintHost; what
// it draws from through KLineChartPaintState. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/charts/kline_bar_info.h"
#include "analysis/charts/kline_geometry.h"
#include "analysis/charts/kline_period.h"
#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"
#include "analysis/formula/paint/dib_bitmap.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class MarketRegistry;
struct ChartSettings;
struct DataAgentTable;
struct KLineBarData;
struct KLineLines;
struct KLinePanes;
struct KLinePointer;
struct KLineViewState;
struct UtilSettings;

// The quote panel beside the chart: shown, on the left, its width.
struct QuotePanelPlace {
  bool visible = false;
  bool left = false;
  int width = 0;
};

// The entry's price divisor, 1 for none (read by value: the entry is a packed record).
inline std::uint32_t DivisorOf(const NameTableEntry& entry) {
  const std::uint32_t divisor = entry.priceDivisor;
  return divisor ? divisor : 1;
}

// The own bar at a time, or -1.
int OwnBarAt(const KLineBarData& data, PackedTime time);

class KLineChartPaintHost {
 public:
  virtual ~KLineChartPaintHost() = default;
  virtual plat::HWND Handle() const = 0;
  virtual KLineGeometry Geometry() const = 0;
  virtual int PaneCount() const = 0;
  virtual STKPTR Instrument() const = 0;
  virtual KLinePeriod Period() const = 0;
  virtual bool SpreadOn() const = 0;
  virtual QuotePanelPlace QuotePanel() const = 0;
  // The view prints: no smoothing.
  virtual bool Printing() const = 0;
  // The bar table in place of the chart: made when missing, else grown with the bars.
  virtual void RefreshBarTable() = 0;
  // The bar table over the chart rectangle again.
  virtual void PlaceBarTable() = 0;
  // For the start's timing log: the view went to the screen with its bars.
  virtual void NoteStartPaint() = 0;
};

// What the part draws from and writes back: the value ranges, the title rectangles and the
// cross-hair's labels as drawn, the selected slot, the lines laid out.
struct KLineChartPaintState {
  KLineViewState& view;
  const KLineBarData& data;
  KLinePanes& panes;
  KLineLines& lines;
  KLinePointer& pointer;
  const DataAgentTable& series;   // the overlays' series
  const ChartSettings& switches;  // the K-line switches the charts share
  const MarketRegistry& markets;  // the instruments' tables and live quotes
};

class KLineChartPaint {
 public:
  // owner: the window the bar-info window belongs to; settings: the theme's colours.
  KLineChartPaint(KLineChartPaintHost& host, KLineChartPaintState state, QWidget* owner, const UtilSettings& settings);

  // The picture on the back buffer (or the bar table grown), with the headers, the quote line and
  // a dragged border; the lines laid out over it.
  void PaintChart();
  // The window's picture from the back buffer with the lines and marks; hidden: only invalidated.
  void PresentChart(bool show);
  void Repaint();
  // The window was sized: the chart and pane rectangles, the bar-info window, the back buffer.
  void Resize();
  // The window's paint notice.
  void PaintWindow(plat::HDC dc);
  void LayoutLines();
  // The exclusive-or and progress marks of the bits (KLineMark) into dc; null: the dragged border
  // into the picture, the rest onto the window.
  void DrawMarks(unsigned marks, plat::HDC dc);
  // dc null: the window's.
  void PaintQuoteLine(plat::HDC dc);
  void PaintPaneTitles(plat::HDC dc, bool redrawCrossHair);
  void DrawCrossHairLabels(bool erase, plat::HDC dc);
  // The cross-hair, its labels and the bar-info window away, the headers at the newest bar.
  void CrossHairOff();
  // The bar-info window's texts from the selected bar.
  void UpdateValuePanel();
  // The bar-info window over the main pane's scale column, shown with the cross-hair.
  void ShowBarInfoPanel(bool shown);
  void SetLoadProgress(int percent);
  // For the start's timing log: the chart went to the screen with its bars.
  void NoteStartPaintWithBars() const;
  // Reversal of a pane's value axis: the main pane by the view's switch, sub panes also by the
  // reverse-sub switch.
  bool PaneReversed(int pane) const;
  // The back buffer given up with the window.
  void Release();

  // The chart's picture.
  const EDibBitmap& BackBuffer() const { return backBuffer_; }
  const KLineBarInfo& BarInfo() const { return barInfo_; }

 private:
  KLineBarInfoView BarInfoView() const;
  plat::POINT BarInfoPlace() const;
  void Compose(plat::HDC target, bool handles);

  KLineChartPaintHost& host_;
  KLineChartPaintState s_;
  const UtilSettings& settings_;
  EDibBitmap backBuffer_;
  // The window's picture, kept for the next paint.
  EDibBitmap composed_;
  KLineBarInfo barInfo_;
};

}  // namespace zenterm
