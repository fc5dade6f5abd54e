// The K-line view's overlaid instruments (商品叠加) and its spread analysis (套利分析): adding an
// overlay, dropping them all, starting the spread over a partner and calculating its outputs.
// The view through KLineOverlaysHost. GUI thread.
#pragma once

#include <string>

#include "analysis/charts/kline_bars_loader.h"

namespace zenterm {

struct MVCDATA_12;

class KLineOverlaysHost : public KLineCalcHost {
 public:
  // The main pane's indicator as the page stores its name (may be empty).
  virtual std::string MainIndexName() const = 0;
  // The bars loaded again with the first visible slot kept in view.
  virtual void ReloadBarsKeepingView() = 0;
  // The frame asked to subscribe the pages' instruments anew.
  virtual void Subscribe() = 0;
};

class KLineOverlays {
 public:
  KLineOverlays(KLineOverlaysHost& host, KLineBarData& data, KLinePanes& panes, KLineViewState& state,
                const KLineIndexSource& indexes)
      : host_(host), data_(data), panes_(panes), state_(state), indexes_(indexes) {}

  // The list holds the spread partner, not overlays.
  bool SpreadOn() const;
  // Overlays the instrument (once); it ends the spread. relative: on its own scale.
  void Add(const STKPTR& stock, bool relative, bool recalculate);
  // The overlays or the spread the page stored for the view, nothing calculated yet.
  void Restore(const MVCDATA_12& stored);
  // Every overlay or the spread dropped; the main pane's indicator loaded back.
  void RemoveAll();
  // The spread over the partner replaces the main indicator and any overlays.
  void StartSpread(const STKPTR& partner, std::uint32_t priceField, std::uint8_t mode, bool recalculate);
  void ComputeSpread();
  // The view no longer a subscriber of the series of node and every later node.
  void DetachSeries(COverlappedStock* node) const;

 private:
  std::string MainName() const;

  KLineOverlaysHost& host_;
  KLineBarData& data_;
  KLinePanes& panes_;
  KLineViewState& state_;
  const KLineIndexSource& indexes_;
};

}  // namespace zenterm
