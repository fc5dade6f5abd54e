// What the K-line view draws from: its copy of the instrument's bars with the ex-rights state
// applied, the time axis the panes share, the ex-rights records and information mines, and the
// overlaid instruments or the spread partner. Reached through the view (TTechForm::Data()).
// GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/charts/ex_rights.h"
#include "analysis/charts/kline_mines.h"
#include "analysis/charts/kline_overlay.h"
#include "analysis/core/market_records.h"
#include "analysis/core/packed_time.h"

namespace zenterm {

struct KLineBarData {
  std::int32_t series = -1;                   // the own data series, -1 not attached
  std::vector<BarRecord> bars;                // capacity MaxDataRecords once loaded
  std::uint32_t barCount = 0;
  std::vector<PackedTime> slotTimes;          // ascending, no repeats; slotCount used
  std::uint32_t slotCount = 0;
  std::vector<WeightRecord> weights;
  std::vector<InfoMine> infoMines;            // newest 128 at most, ascending by date
  std::unique_ptr<COverlappedStock> overlays; // the overlays, or the spread partner (no indicator)
  double spreadRange[4]{};                    // difference min, max; ratio min, max
};

}  // namespace zenterm
