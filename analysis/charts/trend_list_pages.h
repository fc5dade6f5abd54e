// The trend view's two list pages over its chart area: the full-page trade detail (成交明细)
// and the price-volume distribution (价量分布), each a header over a grid. They own their
// widgets and the distribution they list; the view is reached through TrendListHost.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/charts/price_volume.h"
#include "analysis/charts/trend_day.h"
#include "platform/wintypes.h"

class QWidget;

namespace zenterm {

class TDrawGrid;
class TPanel;
class MarketRegistry;
struct DataAgentTable;
struct UtilSettings;

class TrendListHost {
 public:
  virtual ~TrendListHost() = default;
  // What the lists read of the instrument, taken now.
  virtual TrendAttr Attr() const = 0;
  // The view's tick series, -1 when none is attached, and the table it lives in.
  virtual int TickSeriesId() const = 0;
  virtual const DataAgentTable& ListSeries() const = 0;
  // A press on a list or its header makes the view the active pane.
  virtual void ActivateView() = 0;
  // The view's context menu at a screen point.
  virtual void PopupContextMenu(int x, int y) = 0;
  // Whether the open interest the first trade is compared with was known.
  virtual void NoteBaseOpenInterest(bool known) = 0;
  // The theme font the lists are written in.
  virtual const UtilSettings& ListSettings() const = 0;
  // The markets the instrument's name comes from.
  virtual const MarketRegistry& Markets() const = 0;
};

class TrendListPages {
 public:
  TrendListPages(TrendListHost& host, QWidget* parent);
  ~TrendListPages();

  // Both pages over the chart area, the detail list's columns spread over it.
  void Place(const plat::RECT& chart);
  void Hide();
  void ShowDetail(const plat::RECT& chart);
  void ShowDistribution(const plat::RECT& chart);
  void ApplyColors();
  // The headers: the list's title at 100, else the load progress.
  void ShowDetailTitle(std::uint32_t percent);
  void ShowDistributionTitle(std::uint32_t percent);
  // " <list>－name(code)" at 100, else the load progress; empty without a name-table entry.
  std::string ListTitle(const char* list, std::uint32_t percent) const;
  bool DetailShown() const;
  bool DistributionShown() const;

  std::unique_ptr<TPanel> DetailPage;
  std::unique_ptr<TPanel> DetailHeader;
  std::unique_ptr<TDrawGrid> DetailGrid;
  std::unique_ptr<TPanel> DistributionPage;
  std::unique_ptr<TPanel> DistributionHeader;
  std::unique_ptr<TDrawGrid> DistributionGrid;
  CDistributePrice Distribution;

 private:
  void DrawDetailCell(int col, int row, const plat::RECT& rect);
  void DrawDistributionCell(plat::HDC dc, int col, int row, const plat::RECT& rect, bool hundreds);

  TrendListHost& host_;
};

}  // namespace zenterm
