/*
 * Feeds a K-line chart from the shared series to the painted indicators. AttachSeries settles
 * which series the view reads; LoadBars copies its bars into the view's own buffer, adjusts them
 * with the records LoadWeights left in data_.weights, and has BuildTimeAxis lay out the slots.
 * RecalcIndexes then works on that result, so weights, bars and indicators have to be renewed in
 * this order. Incremental updates calculate only the main indicator or the overlays', and
 * DeferredRecalc catches up on the rest. While the spread is on, data_.overlays must hold the
 * partner as its first node, since it is used without a null test.
 */
#include "analysis/charts/kline_bars_loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_index_source.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_series.h"
#include "analysis/charts/kline_view_state.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/info_requests.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_account.h"
#include "analysis/formula/index_manager.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace zenterm {

namespace {

constexpr char kNoMemory[] = "内存不足，无法显示指标。  ";

}  // namespace

// The name entry is looked up again in both modes, since the code label and, in mode 0, the
// decision to attach at all depend on it.
void KLineBarLoader::AttachSeries(int mode, bool withOverlays) {
  const STKPTR stock = host_.Instrument();
  state_.nameEntry = host_.Markets().GetNameEntry(stock.Packed());
  OverlayCode(host_.Markets(), stock, state_.nameEntry, state_.code);
  state_.codeLabel = plat::FieldToUtf8(state_.code, sizeof state_.code);
  std::uint8_t kind;
  std::uint32_t multiplier;
  host_.Period().SeriesType(kind, multiplier);
  const auto self = static_cast<std::uint32_t>(host_.Handle());
  if (mode == 0) {
    // The quote panel shows the latest trades and the minutes; the K-line view keeps no tick series.
    host_.AttachQuoteSeries(stock, state_.nameEntry != nullptr);
    // The old series is given up under the same window handle and subscriber kind it was attached
    // with. An index of -1 stands for no series, which the later tests for >= 0 skip.
    if (data_.series >= 0) host_.Series().Detach(data_.series, self, kSubscriberWindow);
    data_.series = state_.nameEntry ? host_.Series().Attach(stock, kind, multiplier, self, kSubscriberWindow) : -1;
    if (withOverlays)
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
        if (n->SeriesIndex >= 0) host_.Series().Detach(n->SeriesIndex, self, kSubscriberWindow);
        n->SeriesIndex = host_.Series().Attach(n->Instrument, kind, multiplier, self, kSubscriberWindow);
      }
  } else {
    // The view's own series is handed to the quote panel's refresh, so only the overlays' are
    // refreshed here.
    host_.RefreshQuoteSeries(data_.series);
    if (withOverlays)
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
        if (n->SeriesIndex >= 0) host_.Series().Refresh(n->SeriesIndex);
  }
  host_.PaintQuoteSheet();
}

bool KLineBarLoader::LoadWeights() {
  // Cleared before any return, so an instrument without ex-rights records does not keep those of
  // the one before.
  data_.weights.clear();
  const STKPTR stock = host_.Instrument();
  TMarketData* store = host_.Markets().GetMarket(stock.market);
  if (!store || store->info.marketType != 1) return false;
  // The request does not hold up the read below: whatever file is on disk is used now, and
  // OnWeightsArrived reads it again once new data are in.
  if (IInfoFileRequests* client = host_.InfoFiles()) client->RequestWeights(stock.market, stock.index, host_.PaneId());
  data_.weights = ReadWeightFile(store->InstrumentFile(stock.index, "weight", ".wgt"));
  return true;
}

// LoadBars copies the unadjusted bars anew before adjusting, so the new records are not applied on
// top of the old adjustment. The scroll position and selection are kept if their slots still
// exist, and mode 2 asks for no history.
void KLineBarLoader::OnWeightsArrived() {
  LoadWeights();
  LoadBars(false, false, 2);
  RecalcIndexes(nullptr, false);
  host_.Redraw();
}

bool KLineBarLoader::LoadBars(bool reloadLines, bool resetScroll, int overlayMode) {
  data_.barCount = 0;
  const std::size_t capacity = std::max<std::uint32_t>(host_.MaxBars(), 1);
  // The buffer only grows, so it may be longer than the bars in it; barCount, not its size, tells
  // how many are valid.
  if (data_.bars.size() < capacity) {
    try {
      data_.bars.resize(capacity);
    } catch (const std::bad_alloc&) {
      data_.bars.clear();
      state_.selectedSlot = state_.firstVisibleOverride = -1;
      plat::MessageBox(0, kNoMemory, "错误", plat::MB_ICONERROR);
      return false;
    }
  }
  const std::span<const BarRecord> own = SeriesBars(host_.Series(), data_.series);
  // Bounded by the buffer so that the copy cannot run past it. Working on a copy also leaves the
  // series itself unadjusted.
  data_.barCount = static_cast<std::uint32_t>(std::min(own.size(), data_.bars.size()));
  if (data_.barCount) std::memcpy(data_.bars.data(), own.data(), data_.barCount * sizeof(BarRecord));
  if (overlayMode == 1 && data_.series >= 0) host_.Series().RequestHistory(data_.series);

  const std::span<BarRecord> adjusted{data_.bars.data(), data_.barCount};
  if (state_.exRights == ExRightsState::kForward)
    AdjustBarsForward(adjusted, data_.weights);
  else if (state_.exRights == ExRightsState::kBackward)
    AdjustBarsBackward(adjusted, data_.weights);

  // Mode 1 asks for every series' history; mode 0 only for one that starts after the own bars.
  const std::uint8_t cycle = host_.Period().cycle;
  // In mode 0 both sides need bars. If the own bars begin at key 5 and the other series at key 9,
  // 5 < 9 and the other's history is asked for; at equal keys nothing is sent.
  const auto askHistory = [&](int series) {
    if (series < 0 || overlayMode == 2) return;
    if (overlayMode == 1) {
      host_.Series().RequestHistory(series);
      return;
    }
    const std::span<const BarRecord> other = SeriesBars(host_.Series(), series);
    if (!other.empty() && data_.barCount &&
        CycleTimeKey(cycle, data_.bars[0].time) < CycleTimeKey(cycle, other.front().time))
      host_.Series().RequestHistory(series);
  };
  if (host_.SpreadOn()) {
    // Under the spread the axis holds only the own bars' times, and only the first overlay, the
    // partner, is asked about.
    BuildTimeAxis();
    askHistory(data_.overlays->SeriesIndex);
  } else {
    for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) askHistory(n->SeriesIndex);
    BuildTimeAxis();
  }

  if (resetScroll) {
    state_.firstVisibleOverride = state_.selectedSlot = -1;
  } else {
    // Checked after the axis is rebuilt, because slotCount has to be the new one: slot 120 is
    // dropped to -1 when only 100 slots remain. -1 makes FirstVisibleSlot follow the newest bars
    // again.
    if (state_.firstVisibleOverride != -1 && static_cast<std::uint32_t>(state_.firstVisibleOverride) >= data_.slotCount)
      state_.firstVisibleOverride = -1;
    if (state_.selectedSlot != -1 && static_cast<std::uint32_t>(state_.selectedSlot) >= data_.slotCount) state_.selectedSlot = -1;
  }
  if (reloadLines) host_.LoadLines();
  return true;
}

// Starts from the own bars' times and merges each overlay's in: own times 1, 2, 4 and an overlay's
// 2, 3 give slots 1, 2, 3, 4. A slot index therefore need not equal a bar index.
bool KLineBarLoader::BuildTimeAxis() {
  data_.slotCount = 0;
  try {
    data_.slotTimes.resize(data_.barCount);
    for (std::uint32_t i = 0; i < data_.barCount; ++i) data_.slotTimes[i] = data_.bars[i].time;
    if (!host_.SpreadOn()) {
      std::vector<PackedTime> times;
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
        const std::span<const BarRecord> bars = SeriesBars(host_.Series(), n->SeriesIndex);
        times.resize(bars.size());
        for (std::size_t i = 0; i < bars.size(); ++i) times[i] = bars[i].time;
        MergeTimeAxis(data_.slotTimes, times);
      }
    }
  } catch (const std::bad_alloc&) {
    // slotCount is still 0 here, so a failed build leaves an empty axis rather than a partly
    // merged one.
    data_.slotTimes.clear();
    data_.slotTimes.shrink_to_fit();
    plat::MessageBox(host_.Handle(), kNoMemory, "错误", plat::MB_ICONERROR | plat::MB_TOPMOST);
    return false;
  }
  data_.slotCount = static_cast<std::uint32_t>(data_.slotTimes.size());
  return true;
}

void KLineBarLoader::RecalcIndexes(const STKPTR* stock, bool incremental) {
  const STKPTR ownStock = host_.Instrument();
  // own covers null as well, so wherever own is false stock can be dereferenced.
  const bool own = !stock || *stock == ownStock;
  CZkIndex* main = panes_.primary[0].get();
  if (host_.SpreadOn()) {
    if (own || *stock == data_.overlays->Instrument) host_.ComputeSpread();
  } else if (main) {
    const auto refers = [&](const CZkIndex& x) { return own || x.RefersTo(*stock, false); };
    if (refers(*main)) host_.CalcIndex(*main, false, incremental);
    // The indicators chained behind the main one are calculated only without overlays, and not on
    // incremental calls; DeferredRecalc takes them up later.
    if (!data_.overlays && !incremental)
      for (CZkIndex* x = main->Next.get(); x; x = x->Next.get())
        if (refers(*x)) host_.CalcIndex(*x, false, false);
    // An update of the view's own instrument alone leaves the overlays as they are; another
    // instrument reaches only the nodes that show it.
    if (!stock || !own)
      for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
        if (!stock || n->Instrument == *stock) host_.CalcOverlayIndex(*n, incremental);
  }
  if (incremental) return;
  for (int p = 1; p < host_.PaneCount(); ++p) {
    CZkIndex* head = panes_.primary[p].get();
    if (!head) continue;
    // New own bars affect the whole chain, so one call follows it. For another instrument the
    // chain is walked, and only indicators that refer to it are calculated.
    if (own) {
      host_.CalcIndex(*head, true, false);
      continue;
    }
    for (CZkIndex* x = head; x; x = x->Next.get())
      if (x->RefersTo(*stock, false)) host_.CalcIndex(*x, false, false);
  }
}

// Runs in two passes: an incremental one over what RecalcIndexes left out, then a full one over
// the indicators flagged IndexNeedsFullRecalc. The chart is painted once for both.
void KLineBarLoader::DeferredRecalc() {
  bool calculated = false;
  CZkIndex* main = panes_.primary[0].get();
  const int paneCount = host_.PaneCount();
  if (pendingRecalc_) {
    // Cleared before the work, so a DeferRecalc made during it stays pending for the next refresh.
    pendingRecalc_ = false;
    if (!data_.overlays && main)
      for (CZkIndex* x = main->Next.get(); x; x = x->Next.get()) host_.CalcIndex(*x, false, true);
    for (int p = 1; p < paneCount; ++p)
      if (panes_.primary[p]) host_.CalcIndex(*panes_.primary[p], true, true);
    calculated = true;
  }
  if (pendingFullRecalc_) {
    pendingFullRecalc_ = false;
    const auto needsFull = [](const CZkIndex& x) { return (x.Flags & IndexNeedsFullRecalc) != 0; };
    if (!host_.SpreadOn() && main) {
      if (needsFull(*main)) host_.CalcIndex(*main, false, false);
      if (data_.overlays) {
        for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get())
          if (n->Index && needsFull(*n->Index)) host_.CalcOverlayIndex(*n, false);
      } else {
        for (CZkIndex* x = main->Next.get(); x; x = x->Next.get())
          if (needsFull(*x)) host_.CalcIndex(*x, false, false);
      }
    }
    // The flag belongs to each indicator, so the chain is walked here and follow stays false;
    // otherwise unflagged ones behind it would be calculated too.
    for (int p = 1; p < paneCount; ++p)
      for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get())
        if (needsFull(*x)) host_.CalcIndex(*x, false, false);
    calculated = true;
  }
  if (calculated) host_.Redraw();
}

void KLineBarLoader::LoadInfoMines(bool request) {
  data_.infoMines.clear();
  const STKPTR stock = host_.Instrument();
  TMarketData* store = host_.Markets().GetMarket(stock.market);
  if (!store) return;
  // InstrumentFile names nothing for a folder or code that may not be a path.
  data_.infoMines = ReadInfoMineFile(store->InstrumentFile(stock.index, "base", std::to_string(kInfoMineIndexKind) + ".idx"));
  // The local file has been read by now, so leaving here still shows what is on disk. Markets
  // numbered above 1 send no request.
  if (!request || stock.market > 1 || !host_.HasMarketRight(stock.market, stock.group)) return;
  if (IInfoFileRequests* client = host_.InfoFiles())
    client->RequestF10Index(stock.market, stock.index, kInfoMineIndexKind, host_.PaneId());
}

void KLineBarLoader::ReloadIndex(const char* rawName) {
  const std::string name = plat::FieldToString(rawName, 16);
  const std::uint8_t cycle = host_.Period().cycle;
  const bool spread = host_.SpreadOn();
  bool matched = false;
  for (int p = 0; p < host_.PaneCount(); ++p) {
    CZkIndex* x = panes_.primary[p].get();
    // Under the spread the head of pane 0 is passed over, and its colours are left alone below.
    if (p == 0 && spread && x) x = x->Next.get();
    for (; x; x = x->Next.get()) {
      if (!SameIndexName(plat::FieldToString(x->Name, sizeof x->Name), name)) continue;
      matched = true;
      // Calculated with follow, so the chain behind the reloaded indicator is renewed as well.
      // Only the first match in each pane is reloaded.
      if (indexes_.ReloadKeepingChain(*x, name.c_str(), cycle)) host_.CalcIndex(*x, true, false);
      break;
    }
    if (!(p == 0 && spread)) AssignChainColors(indexes_.settings, panes_.primary[p].get());
  }
  if (data_.overlays && !spread) {
    for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
      if (!n->Index || !SameIndexName(plat::FieldToString(n->Index->Name, 16), name)) continue;
      matched = true;
      // Loading comes before the user's parameters, which are set on the freshly loaded indicator;
      // if it fails, nothing is calculated for this overlay.
      if (indexes_.Load(name.c_str(), *n->Index)) {
        indexes_.LoadUserParams(*n->Index, cycle);
        host_.CalcOverlayIndex(*n, false);
      }
    }
  }
  if (matched) host_.Redraw();
}

void KLineBarLoader::ReloadUserParams(plat::HWND sender, plat::LPARAM cycle) {
  const std::uint8_t own = host_.Period().cycle;
  // The window that stored the parameters ignores its own notice. A view on cycle 5 acts on 0 or 5
  // and ignores 7.
  if (host_.SpreadOn() || sender == host_.Handle() || (cycle != 0 && cycle != own)) return;
  for (int p = 0; p < host_.PaneCount(); ++p) {
    if (!panes_.primary[p]) continue;
    indexes_.LoadUserParamsChain(panes_.primary[p].get(), own);
    host_.CalcIndex(*panes_.primary[p], true, false);
  }
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
    if (!n->Index) continue;
    indexes_.LoadUserParams(*n->Index, own);
    host_.CalcOverlayIndex(*n, false);
  }
  host_.Redraw();
}

}  // namespace zenterm
