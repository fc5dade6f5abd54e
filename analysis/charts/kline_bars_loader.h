// The K-line view's data side: its series attached or refreshed, the bars copied with the
// ex-rights state applied, the time axis merged with the overlays', the ex-rights records and the
// information mines read and asked for, and the indicators calculated again (at once, deferred
// while live data stream in, or reloaded when the library or the user's parameters change). The view through KLineBarLoaderHost. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/charts/kline_period.h"
#include "analysis/core/market_records.h"
#include "platform/wintypes.h"

namespace zenterm {

class CZkIndex;
class ICoreNotices;
class IInfoFileRequests;
class MarketRegistry;
struct DataAgentTable;
struct COverlappedStock;
struct KLineBarData;
struct KLineIndexSource;
struct KLinePanes;
struct KLineViewState;

// What the data side and the overlays share of the view: its window, period and panes, the
// indicators calculated, the chart painted again.
class KLineCalcHost {
 public:
  virtual ~KLineCalcHost() = default;
  // The subscriber of the series, the window calculations report to, a message box's owner.
  virtual plat::HWND Handle() const = 0;
  // The series the view subscribes to (its context's).
  virtual DataAgentTable& Series() = 0;
  // Where a calculation tells that memory ran out.
  virtual ICoreNotices* CalcNotices() = 0;
  virtual KLinePeriod Period() const = 0;
  virtual int PaneCount() const = 0;
  // The indicator over the own bars (follow: the chain behind it too), an overlay's over its own.
  virtual void CalcIndex(CZkIndex& index, bool follow, bool incremental) = 0;
  virtual void CalcOverlayIndex(COverlappedStock& node, bool incremental) = 0;
  // The chart painted again and shown.
  virtual void Redraw() = 0;
  // The loaded markets the indicators' references look their instruments up in.
  virtual const MarketRegistry& Markets() const = 0;
};

class KLineBarLoaderHost : public KLineCalcHost {
 public:
  virtual STKPTR Instrument() const = 0;
  virtual std::uint32_t PaneId() const = 0;
  // The most bars a series may hold (the settings' record limit).
  virtual std::uint32_t MaxBars() const = 0;
  // The quote account's right to the group's data (the information mines are asked for with it).
  virtual bool HasMarketRight(std::uint32_t market, std::uint32_t group) const = 0;
  // The information client's file requests; null while offline.
  virtual IInfoFileRequests* InfoFiles() const = 0;
  virtual bool SpreadOn() const = 0;
  // The spread's outputs over the partner's bars.
  virtual void ComputeSpread() = 0;
  // The self-drawn and reference lines of the instrument and period.
  virtual void LoadLines() = 0;
  // The quote panel's series (the latest trades, the minutes) detached and, for a named
  // instrument, attached anew; its detail list filled.
  virtual void AttachQuoteSeries(const STKPTR& stock, bool named) = 0;
  // The quote panel's series refreshed, barsSeries (else the latest trades) last.
  virtual void RefreshQuoteSeries(int barsSeries) = 0;
  virtual void PaintQuoteSheet() = 0;
};

class KLineBarLoader {
 public:
  KLineBarLoader(KLineBarLoaderHost& host, KLineBarData& data, KLinePanes& panes, KLineViewState& state,
                 const KLineIndexSource& indexes)
      : host_(host), data_(data), panes_(panes), state_(state), indexes_(indexes) {}

  // mode 0 attaches anew, 1 refreshes.
  void AttachSeries(int mode, bool withOverlays);
  // The ex-rights records of a stock market's instrument (asked for too); false elsewhere.
  bool LoadWeights();
  // Ex-rights data arrived: the bars adjusted again, recalculated and painted.
  void OnWeightsArrived();
  // overlayMode 1 asks for every series' history, 0 only for an overlay that starts after the
  // own bars, 2 for none.
  bool LoadBars(bool reloadLines, bool resetScroll, int overlayMode);
  bool BuildTimeAxis();
  // stock null: every instrument.
  void RecalcIndexes(const STKPTR* stock, bool incremental);
  void RecalcIndicators() { RecalcIndexes(nullptr, false); }
  // Live data came: the chained and sub-pane indicators wait for the next periodic refresh.
  void DeferRecalc() { pendingRecalc_ = pendingFullRecalc_ = true; }
  // The periodic refresh: the recalculation deferred by live data.
  void DeferredRecalc();
  void LoadInfoMines(bool request);
  // The library's indicator of that name (a 16-byte field) changed: reloaded and calculated
  // wherever the view shows it.
  void ReloadIndex(const char* rawName);
  // Another window (sender) stored the user's parameters of cycle (0: every period): reloaded
  // for every indicator, unless the view shows the spread.
  void ReloadUserParams(plat::HWND sender, plat::LPARAM cycle);

 private:
  KLineBarLoaderHost& host_;
  KLineBarData& data_;
  KLinePanes& panes_;
  KLineViewState& state_;
  const KLineIndexSource& indexes_;
  bool pendingRecalc_ = false;
  bool pendingFullRecalc_ = false;
};

}  // namespace zenterm
