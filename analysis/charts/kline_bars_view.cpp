// The K-line view's bars, ex-rights state, time axis and recalculation rules.
#include <algorithm>
#include <cstring>
#include <new>

#include "analysis/charts/tech_form_paint.h"
#include "analysis/shell/shell_context.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/user_settings.h"
#include "platform/msgbox.h"

namespace zenterm {

namespace {

constexpr char kNoMemory[] = "内存不足，无法显示指标。  ";

}  // namespace

// Zero and negative values count as 1, so SeriesType never passes a multiplier of 0 on to
// CycleToDataType.
std::uint32_t TTechForm::CycleCount() const {
  // 任意分 and 任意天 keep their count in the record's word at 336.
  return attributes.topRow > 0 ? static_cast<std::uint32_t>(attributes.topRow) : 1;
}

void TTechForm::SeriesType(std::uint8_t& kind, std::uint32_t& multiplier) const {
  CycleToDataType(attributes.cycle, CycleCount(), kind, multiplier);
}

// Returns false with the records emptied when the market is not loaded or its marketType is not 1.
// Otherwise it sends a request if there is a client and reads the file on disk without waiting for
// the answer; true does not mean that any records were found.
bool TTechForm::LoadWeights() {
  data_.weights.clear();
  const STKPTR stock = attributes.stock.Get();
  TMarketData* store = GetMarket(stock.market);
  if (!store || store->info.marketType != 1) return false;
  if (IInfoFileRequests* client = InfoFileClient()) client->RequestWeights(stock.market, stock.index, paneId);
  data_.weights = ReadWeightFile(store->InstrumentFile(stock.index, "weight", ".wgt"));
  return true;
}

// The steps depend on each other: LoadBars adjusts with the records just read, the indicators are
// calculated from the adjusted bars, and painting comes last. Mode 2 keeps this reload from asking
// for history.
void TTechForm::OnWeightsArrived() {
  LoadWeights();
  LoadBars(false, false, 2);
  RecalcIndexes(nullptr, false);
  paint_->PaintChart();
  paint_->PresentChart(true);
}

// Changes the first barCount bars in place, so it may run only once per copy; LoadBars takes fresh
// bars from the series before each call.
void TTechForm::AdjustBarsForward() { zenterm::AdjustBarsForward({data_.bars.data(), data_.barCount}, data_.weights); }

void TTechForm::AdjustBarsBackward() { zenterm::AdjustBarsBackward({data_.bars.data(), data_.barCount}, data_.weights); }

bool TTechForm::LoadBars(bool reloadLines, bool resetScroll, int overlayMode) {
  data_.barCount = 0;
  // At least 1, so the buffer has room for a bar even when the setting is 0.
  const std::size_t capacity = std::max<std::uint32_t>(Shell().App().Settings().maxDataRecords, 1);
  if (data_.bars.size() < capacity) {
    try {
      data_.bars.resize(capacity);
    } catch (const std::bad_alloc&) {
      // With no buffer there are no bars, so the selection and scroll position go back to -1
      // before the message is shown.
      data_.bars.clear();
      state_.selectedSlot = state_.firstVisibleOverride = -1;
      plat::MessageBox(0, kNoMemory, "错误", plat::MB_ICONERROR);
      return false;
    }
  }
  const std::span<const BarRecord> own = SeriesBars(data_.series);
  // Limits the copy to the buffer's length. With 300 bars in a buffer of 1000, barCount is 300 and
  // the remaining entries are stale or blank and must not be read.
  data_.barCount = static_cast<std::uint32_t>(std::min(own.size(), data_.bars.size()));
  if (data_.barCount) std::memcpy(data_.bars.data(), own.data(), data_.barCount * sizeof(BarRecord));
  if (overlayMode == 1 && data_.series >= 0) CDataAgent::RequestHistory(data_.series);

  if (state_.exRights == ExRightsState::kForward)
    AdjustBarsForward();
  else if (state_.exRights == ExRightsState::kBackward)
    AdjustBarsBackward();

  // Mode 1 asks for every series' history; mode 0 only for one that starts after the own bars.
  const auto askHistory = [&](int series) {
    if (series < 0 || overlayMode == 2) return;
    if (overlayMode == 1) {
      CDataAgent::RequestHistory(series);
      return;
    }
    const std::span<const BarRecord> other = SeriesBars(series);
    if (!other.empty() && data_.barCount &&
        CycleTimeKey(Cycle(), data_.bars[0].time) < CycleTimeKey(Cycle(), other.front().time))
      CDataAgent::RequestHistory(series);
  };
  if (SpreadOn()) {
    // The spread needs no overlay times on the axis, and its partner is the first overlay, which
    // must exist while SpreadOn is true.
    BuildTimeAxis();
    askHistory(data_.overlays->SeriesIndex);
  } else {
    for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) askHistory(n->SeriesIndex);
    BuildTimeAxis();
  }

  if (resetScroll) {
    state_.firstVisibleOverride = state_.selectedSlot = -1;
  } else {
    // These checks need the slotCount just built: with 80 slots, index 80 is already out of range
    // and becomes -1, while 79 is kept.
    if (state_.firstVisibleOverride != -1 && static_cast<std::uint32_t>(state_.firstVisibleOverride) >= data_.slotCount)
      state_.firstVisibleOverride = -1;
    if (state_.selectedSlot != -1 && static_cast<std::uint32_t>(state_.selectedSlot) >= data_.slotCount) state_.selectedSlot = -1;
  }
  if (reloadLines) {
    lineFiles_->Load();
    lineFiles_->LoadRefLines();
  }
  return true;
}

bool TTechForm::BuildTimeAxis() {
  data_.slotCount = 0;
  try {
    data_.slotTimes.resize(data_.barCount);
    // The own bars fill the axis first, which is all the spread uses. Otherwise each overlay adds
    // the times not yet there, so the axis can be longer than barCount.
    for (std::uint32_t i = 0; i < data_.barCount; ++i) data_.slotTimes[i] = data_.bars[i].time;
    if (!SpreadOn()) {
      std::vector<PackedTime> times;
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
        const std::span<const BarRecord> bars = SeriesBars(n->SeriesIndex);
        times.resize(bars.size());
        for (std::size_t i = 0; i < bars.size(); ++i) times[i] = bars[i].time;
        MergeTimeAxis(data_.slotTimes, times);
      }
    }
  } catch (const std::bad_alloc&) {
    data_.slotTimes.clear();
    data_.slotTimes.shrink_to_fit();
    plat::MessageBox(Handle(), kNoMemory, "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
    return false;
  }
  // Set only once every merge has succeeded; until then it is 0, also on the failure path.
  data_.slotCount = static_cast<std::uint32_t>(data_.slotTimes.size());
  return true;
}


// Gathers the current layout for drawing and hit tests. Its slotCount comes from the last
// BuildTimeAxis, so geometry taken before a reload no longer fits the bars after it.
KLineGeometry TTechForm::Geometry() const {
  KLineGeometry g;
  g.chart = state_.chartRect;
  g.axisWidth = state_.axisWidth;
  g.property = attributes.property;
  g.paneCount = PaneCount();
  g.panes = panes_.rects;
  g.ranges = panes_.ranges;
  g.slotCount = data_.slotCount;
  g.zoomLevel = state_.zoomLevel;
  g.firstOverride = state_.firstVisibleOverride;
  return g;
}

// A null stock means everything, the own instrument its indicators but not the overlays', and any
// other only what refers to or shows it. Incremental calls stop before the sub-panes.
void TTechForm::RecalcIndexes(const STKPTR* stock, bool incremental) {
  const STKPTR ownStock = attributes.stock.Get();
  const bool own = !stock || *stock == ownStock;
  CZkIndex* main = panes_.primary[0].get();
  if (SpreadOn()) {
    // The spread depends on two instruments, so a change in either one calculates it again.
    if (own || *stock == data_.overlays->Instrument) ComputeArbitrage();
  } else if (main) {
    const auto refers = [&](const CZkIndex& x) { return own || x.RefersTo(*stock, false); };
    if (refers(*main)) CalcOwnIndex(*this, *main, false, incremental);
    if (!data_.overlays && !incremental)
      for (CZkIndex* x = main->Next.get(); x; x = x->Next.get())
        if (refers(*x)) CalcOwnIndex(*this, *x, false, false);
    if (!stock || !own)
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
        if (!stock || n->Instrument == *stock) CalcOverlayIndex(*this, *n, incremental);
  }
  if (incremental) return;
  for (int p = 1; p < PaneCount(); ++p) {
    CZkIndex* head = panes_.primary[p].get();
    if (!head) continue;
    // With own data changed, the head's calculation follows its chain; otherwise each indicator is
    // tested by itself.
    if (own) {
      CalcOwnIndex(*this, *head, true, false);
      continue;
    }
    for (CZkIndex* x = head; x; x = x->Next.get())
      if (x->RefersTo(*stock, false)) CalcOwnIndex(*this, *x, false, false);
  }
}

void TTechForm::DeferredRecalc() {
  bool calculated = false;
  CZkIndex* main = panes_.primary[0].get();
  if (PendingRecalc) {
    PendingRecalc = 0;
    // The main indicator is left out, since RecalcIndexes calculates it even when incremental.
    // With overlays, the spread included, the chain behind it is not calculated.
    if (!data_.overlays && main)
      for (CZkIndex* x = main->Next.get(); x; x = x->Next.get()) CalcOwnIndex(*this, *x, false, true);
    for (int p = 1; p < PaneCount(); ++p)
      if (panes_.primary[p]) CalcOwnIndex(*this, *panes_.primary[p], true, true);
    calculated = true;
  }
  if (PendingFullRecalc) {
    PendingFullRecalc = 0;
    // Flagged indicators are calculated from the start here, even if the incremental pass above
    // has just handled them.
    const auto needsFull = [](const CZkIndex& x) { return (x.Flags & IndexNeedsFullRecalc) != 0; };
    if (!SpreadOn() && main) {
      if (needsFull(*main)) CalcOwnIndex(*this, *main, false, false);
      // Either the overlays' indicators or the main chain is gone through, the same choice
      // RecalcIndexes makes.
      if (data_.overlays) {
        for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
          if (n->Index && needsFull(*n->Index)) CalcOverlayIndex(*this, *n, false);
      } else {
        for (CZkIndex* x = main->Next.get(); x; x = x->Next.get())
          if (needsFull(*x)) CalcOwnIndex(*this, *x, false, false);
      }
    }
    for (int p = 1; p < PaneCount(); ++p)
      for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get())
        if (needsFull(*x)) CalcOwnIndex(*this, *x, false, false);
    calculated = true;
  }
  // Painting waits until both passes are done, and is skipped when neither was pending.
  if (calculated) {
    paint_->PaintChart();
    paint_->PresentChart(true);
  }
}

}  // namespace zenterm
