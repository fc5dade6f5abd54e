// The K-line chart's bar-info window: the selected bar's date, change, prices, volume and amount
// or open interest, over the main pane's scale column while the cross-hair is on. Made on first
// use. GUI thread.
#pragma once

#include <cstdint>

#include "analysis/core/market_records.h"

class QLabel;
class QWidget;

namespace zenterm {

class TPanel;
class TMarketData;
struct UtilSettings;

// What the window shows: the selected own bar of the view's instrument.
struct KLineBarInfoView {
  const NameTableEntry* entry = nullptr;
  const TMarketData* market = nullptr;   // the entry's market
  const BarRecord* bars = nullptr;
  int bar = -1;                       // -1: none selected
  std::uint8_t cycle = 0;
  STKPTR instrument{};                // for today's change from the live quote
};

class KLineBarInfo {
 public:
  // settings: the theme's colours of the texts.
  KLineBarInfo(QWidget* owner, const UtilSettings& settings) : owner_(owner), settings_(settings) {}

  // Shown at (left, top) with the view's bar, or hidden.
  void Show(bool shown, int left, int top, const KLineBarInfoView& view);
  // Moves a window that exists.
  void Place(int left, int top);
  // The texts and colours of a window that is shown.
  void Update(const KLineBarInfoView& view);
  TPanel* Panel() const { return panel_; }
  // The labels by number: 11 the date, 2..9 the captions, 12..19 their values.
  QLabel* Label(int number) const { return labels_[number]; }

 private:
  void Build();

  QWidget* owner_;
  const UtilSettings& settings_;
  TPanel* panel_ = nullptr;
  QLabel* labels_[21] = {};
};

}  // namespace zenterm
