// TRendForm: the pane of view kind 4097. One instrument as a minute trend of one or more days
// (分时图), as a tick chart (闪电图), as the full-page trade detail (成交明细) or as the price-volume
// distribution (价量分布). It keeps the instrument's tick, recent-tick and minute series, lays the
// models out in its chart area and paints them into a back buffer that its paint copies.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/charts/draw_view.h"
#include "analysis/charts/multi_day_trend.h"
#include "analysis/charts/price_volume.h"
#include "analysis/charts/tick_series.h"
#include "platform/gdi_handles.h"

namespace zenterm {

class TDrawGrid;

// View flags of the trend pane (VIEW_ATTR_12 byte 328).
enum : std::uint32_t {
  kTrendDetailPage = 2,
  kTrendDistributionPage = 4,
  kTrendTickChart = 8,
  kTrendTickAfterInit = 0x10,
};

class TRendForm : public TDrawView, public TrendViewOps, public ChartKeyOps {
 public:
  TRendForm(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
            SplitNode* node);
  ~TRendForm() override;

  // Pane operations.
  int ViewCommand(int code, STKPTR stock, int p1, std::intptr_t p2) override;
  void InitView() override;
  void ApplyColors() override;
  // The view's instrument into the live-quote subscription (at most kMaxSubscribed in all).
  void AddRealtimeCodes(EArray<STKMS>* list) override;
  plat::LRESULT WndProc(plat::HWND hwnd, plat::UINT msg, plat::WPARAM wParam, plat::LPARAM lParam) override;

  // Chart operations.
  void RefreshChart() override { RedrawChart(true); }
  void RequestData() override;
  void HandleViewKey(int code) override;
  std::uint32_t FlagWord() const override { return attributes.viewFlags & (kTrendDetailPage | kTrendDistributionPage); }

  // TrendViewOps.
  void N16Click() override;
  void ShowHistoryDay(std::uint32_t day) override;
  bool InfoPanelVisible() const override { return PanelVisible(); }

  // ChartKeyOps: the paging and zoom keys of the chart.
  void FormKeyDown(std::uint16_t key, unsigned shift) override;

  // 0 attach the series, 1 reload them from their files (and the server).
  void SubscribeSeries(int mode);
  void SetLoadProgress(std::uint32_t percent);
  // Redraws what the view flags select and copies it to the window; reload refills the tick
  // chart from its series.
  void RedrawChart(bool reload);
  void LayoutTrend();
  void TickPageLeft();
  void TickPageRight();
  void TickHalfPageLeft();
  void TickHalfPageRight();
  // The list headers: the list's title at 100, else the load progress.
  void ShowDetailTitle(std::uint32_t percent);
  void ShowDistributionTitle(std::uint32_t percent);
  // " <list>－name(code)" at 100, else the load progress; empty without a name-table entry.
  std::string ListTitle(const char* list, std::uint32_t percent) const;
  // Shows the last n days (1 today only).
  void ShowRecentDays(int n);

  // What the models read of the instrument, taken now.
  TrendAttr Attr() const;
  int PaneCount() const { return paneCount_; }
  const plat::RECT& ChartArea() const { return ChartRect; }
  // The chart as last painted (null before the first resize).
  plat::HDC BackBuffer() const { return backDC_.get(); }

  // Own fields.
  plat::RECT ChartRect{};
  plat::RECT PaneRects[2]{};
  double PaneRatios[2] = {1.0, 0.0};
  std::int32_t CrossDrawn = 0;
  std::uint8_t CrossVisible = 0;
  std::uint32_t LoadProgress = 100;
  CMultiTrend Trend;
  Tick TickChart;
  CDistributePrice Distribution;

  // The list pages.
  std::unique_ptr<TPanel> Panel2;       // trade detail page
  std::unique_ptr<TPanel> Panel5;       // its header
  std::unique_ptr<TDrawGrid> DrawGrid1;
  std::unique_ptr<TPanel> Panel3;       // distribution page
  std::unique_ptr<TPanel> Panel4;       // its header
  std::unique_ptr<TDrawGrid> DrawGrid2;
  QMenu* H1 = nullptr;

 protected:
  void FormPaint(plat::HDC dc) override;
  void FormResize() override;
  void FormClose(CloseAction& action) override;

 private:
  // 历史回忆: today alone or the last 2 to 10 days.
  void BuildHistoryMenu();
  void BuildListPages();
  void PlaceListPages();
  void HideListPages();
  void ShowDetailPage();
  void ShowDistributionPage();
  void DrawGrid1DrawCell(int col, int row, const plat::RECT& rect);
  void DrawGrid2DrawCell(int col, int row, const plat::RECT& rect);
  void DrawDistributionCell(plat::HDC dc, int col, int row, const plat::RECT& rect, bool hundreds);
  void CopyToWindow();
  void MeasureLabels(int& valueWidth, int& percentWidth, int& timeWidth);
  void RefreshShortDetail(bool reload);
  // History days: mark the older days pending and load them newest first until a file is missing.
  void ReloadHistory();
  // Loads a history day's stored trend; its record count, or -1 while the file is missing
  // (asked of the server when ask is set).
  int LoadHistoryDay(TickData& day, bool ask);
  void DetachAll();

  int paneCount_ = 2;
  bool viewReady_ = false;
  plat::GdiHandle<plat::HDC> backDC_;
  plat::GdiHandle<plat::HBITMAP> OffscreenBitmap;
  plat::HGDIOBJ oldBitmap_ = nullptr;
};

// The view factory of kind 4097.
TMultiViewChild* CreateTrendView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                 EArray<VIEW_ATTR_12>* history, SplitNode* node);
// The instrument's name (UTF-8), empty when it has no entry.
std::string InstrumentNameOf(const STKPTR& stock);

}  // namespace zenterm
