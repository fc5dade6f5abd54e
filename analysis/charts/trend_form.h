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
#include "analysis/charts/trend_cross_hair.h"
#include "analysis/charts/trend_history_days.h"
#include "analysis/charts/trend_input.h"
#include "analysis/charts/trend_list_pages.h"
#include "platform/gdi_handles.h"

class QLabel;

namespace zenterm {

class TDrawGrid;

// View flags of the trend pane (VIEW_ATTR_12 byte 328).
enum : std::uint32_t {
  kTrendDetailPage = 2,
  kTrendDistributionPage = 4,
  kTrendTickChart = 8,
  kTrendTickAfterInit = 0x10,
};

class TRendForm : public TDrawView,
                  public TrendViewOps,
                  public ChartKeyOps,
                  private TrendListHost,
                  private TrendCrossHairHost,
                  private TrendDaysHost {
 public:
  TRendForm(PaneOwner page, VIEW_ATTR_12* attr, MVCDATA_12* data, EArray<VIEW_ATTR_12>* history,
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
  // Back to today alone, reloaded from the series.
  void RefreshChart() override;
  void RequestData() override;
  void HandleViewKey(int code) override;
  // The zoom and the indicators' recalculation belong to the K-line chart; a trend has neither.
  void SetZoomLevel(int) override {}
  void RecalcAll() override {}
  std::uint32_t FlagWord() const override { return attributes.viewFlags & (kTrendDetailPage | kTrendDistributionPage); }

  // TrendViewOps.
  void ToggleTickChart() override;
  void ShowHistoryDay(std::uint32_t day) override;
  bool InfoPanelVisible() const override { return QuotePart().Visible(); }

  // ChartKeyOps: the keys of the chart.
  void FormKeyDown(std::uint16_t key, unsigned shift) override;
  // The keys and the mouse.
  TrendInput& Input() { return *input_; }

  // Cross-hair: watch page, labels and (when on) the lines for a position; point or tick may be null.
  void TrendCrossHairAt(int x, int y, const ChartPoint* point, bool history);
  void TickCrossHairAt(int x, int y, const TickRecord* tick, bool fromKey);
  // The cross-hair panel for a point of the trend (trend mode) or a tick; both null empty it.
  void FillWatchPage(int x, const ChartPoint* point, const TickRecord* tick, bool historyDay);
  // The panel's labels by their number (Label1 .. Label17; 14 and 15 unused).
  QLabel* WatchPageLabels[18] = {};

  // Menus, history days and pane operations (trend_menus.cpp).
  void PopupContextMenu(int x, int y) override;
  void PrepareContextMenu();
  // 一图组合 (1) or 二图组合 (2).
  void SetPaneCount(int panes);
  // Trend (tag 1) or tick chart (tag 0); -1 toggles, as the page and the main frame ask.
  void SwitchTickChart(int tag);
  void ToggleInfoWindow() override;
  // 历史回忆 items: tags 0-9 show the last tag + 1 days, 10 asks for a date.
  void HistoryRecall(int tag);
  // 属性 (trend_dialogs.cpp).
  void EditProperties();

  // 0 attach the series, 1 reload them from their files (and the server).
  void SubscribeSeries(int mode);
  void SetLoadProgress(std::uint32_t percent);
  // Redraws what the view flags select and copies it to the window; reload refills the tick
  // chart from its series.
  void RedrawChart(bool reload);
  void LayoutTrend();
  // The tick chart's window moved by a number of ticks (Ctrl a page, Shift half a page).
  void PageTicks(int by);
  // Shows the last n days (1 today only).
  void ShowRecentDays(int n) { HistoryRecall(n - 1); }

  // What the models read of the instrument, taken now.
  TrendAttr Attr() const override;
  int PaneCount() const { return paneCount_; }
  const plat::RECT& ChartArea() const { return ChartRect; }
  // The chart as last painted (null before the first resize).
  plat::HDC BackBuffer() const override { return backDC_.get(); }
  // The cross-hair's lines and labels.
  TrendCrossHair& CrossHair() { return crossHair_; }
  // The trade detail and distribution pages (built by InitView).
  TrendListPages& ListPages() { return *listPages_; }

  // Own fields.
  plat::RECT ChartRect{};
  plat::RECT PaneRects[2]{};
  double PaneRatios[2] = {1.0, 0.0};
  std::int32_t CrossDrawn = 0;
  std::uint8_t CrossVisible = 0;
  int KeyCrossX = 0;
  int KeyCrossY = 0;
  std::uint8_t SkipMouseMove = 0;
  std::uint8_t MouseTracking = 0;
  int CursorKind = 0;            // 0 arrow, 1 north-south over a divider, 2 west-east for panning
  int LastDragY = 0;
  std::uint32_t LoadProgress = 100;
  CMultiTrend Trend;
  Tick TickChart;
  QMenu* HistoryMenu = nullptr;
  QAction* HistoryItems[11] = {};   // C1, N21 ... N101, D1 by tag

 protected:
  void FormPaint(plat::HDC dc) override;
  void FormResize() override;
  void FormClose(CloseAction& action) override;

 private:
  // 历史回忆: today alone or the last 2 to 10 days.
  void BuildHistoryMenu();
  // TrendListHost.
  int TickSeriesId() const override { return tickSeries_; }
  const DataAgentTable& ListSeries() const override;
  void ActivateView() override { Activate(); }
  void NoteBaseOpenInterest(bool known) override { QuotePart().NoteBaseOpenInterest(known); }
  const UtilSettings& ListSettings() const override { return CrossSettings(); }
  // TrendListHost and TrendDaysHost.
  const MarketRegistry& Markets() const override;
  void MeasureLabels(int& valueWidth, int& percentWidth, int& timeWidth);
  void RefreshShortDetail(bool reload);
  void DetachAll();
  class InputLink;
  // Labels.
  void BuildWatchPage();
  // TrendCrossHairHost.
  void CopyToWindow() override;
  plat::HWND ChartWindow() const override { return Handle(); }
  plat::RECT CrossArea() const override;
  int PercentAxisWidth() const override { return TickShown() ? TickChart.RightMargin : Trend.PercentWidth; }
  const UtilSettings& CrossSettings() const override;
  bool TickShown() const;
  // TrendDaysHost.
  const MinuteRecord* TodayMinutes(int& count) const override;
  std::uint32_t PaneId() const override { return paneId; }
  plat::FileCache& TrendFiles() const override;
  IInfoRequests* ConnectedClient() const override;

  std::unique_ptr<TrendListPages> listPages_;
  int paneCount_ = 2;
  bool viewReady_ = false;
  plat::GdiHandle<plat::HDC> backDC_;
  plat::GdiHandle<plat::HBITMAP> OffscreenBitmap;
  plat::HGDIOBJ oldBitmap_ = nullptr;
  TrendHistoryDays days_{static_cast<TrendDaysHost&>(*this), Trend};
  TrendCrossHair crossHair_{static_cast<TrendCrossHairHost&>(*this), lastCrossX_, lastCrossY_};
  std::unique_ptr<InputLink> inputLink_;
  std::unique_ptr<TrendInput> input_;
};

// The view factory of kind 4097.
TMultiViewChild* CreateTrendView(TMultiViewMain* page, VIEW_ATTR_12* attr, MVCDATA_12* data,
                                 EArray<VIEW_ATTR_12>* history, SplitNode* node);
// The instrument's name (UTF-8), empty when it has no entry.
std::string InstrumentNameOf(const MarketRegistry& markets, const STKPTR& stock);

}  // namespace zenterm
