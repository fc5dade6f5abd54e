/*
 * Switches the main pane between plain overlays, a two-instrument spread and neither, and fills in
 * the spread's values. One list in the shared bar data serves both uses, and a first node without
 * an indicator marks the spread. Adding or starting attaches the partner's series, prepares the
 * indicators and, when asked, reloads bars, recalculates and redraws through the host. Restoring a
 * stored view uses the same two paths without recalculation. Series must be detached before their
 * nodes are reused or deleted, because the node holds the subscription index.
 */
#include "analysis/charts/kline_overlays.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/charts/kline_bar_data.h"
#include "analysis/charts/kline_index_source.h"
#include "analysis/charts/kline_panes.h"
#include "analysis/charts/kline_series.h"
#include "analysis/charts/kline_view_state.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/view_attr.h"
#include "platform/text.h"

namespace zenterm {

// An empty list is not a spread. Only the first node is examined, which suffices because
// StartSpread cuts the list down to one node.
bool KLineOverlays::SpreadOn() const { return data_.overlays && !data_.overlays->Index; }

std::string KLineOverlays::MainName() const {
  std::string name = host_.MainIndexName();
  return name.empty() ? "K" : name;
}

// Nodes at -1 are skipped and detached ones are set to -1, so repeated calls are harmless. The
// nodes themselves stay in the list.
void KLineOverlays::DetachSeries(COverlappedStock* node) const {
  for (; node; node = node->Next.get()) {
    if (node->SeriesIndex >= 0) host_.Series().Detach(node->SeriesIndex, host_.Handle(), kSubscriberWindow);
    node->SeriesIndex = -1;
  }
}

// Adding while a spread is shown ends the spread and turns its node into the first overlay.
// Otherwise a new node goes to the end of the list, and its mode is passed on to the overlays
// before it.
void KLineOverlays::Add(const STKPTR& stock, bool relative, bool recalculate) {
  const KLinePeriod period = host_.Period();
  std::uint8_t kind;
  std::uint32_t multiplier;
  period.SeriesType(kind, multiplier);
  std::unique_ptr<COverlappedStock> node;
  if (SpreadOn()) {
    // The spread's node is reused; the main chart gets its own indicator back.
    node = std::move(data_.overlays);
    node->Mode = 1;
    node->ValueRange[0] = node->ValueRange[1] = 0;
    // The old partner's series is released here, before Attach stores the new index in the same
    // field.
    DetachSeries(node.get());
    if (CZkIndex* head = panes_.primary[0].get()) {
      std::unique_ptr<CZkIndex> rest = std::move(head->Next);
      if (indexes_.Load(MainName().c_str(), *head)) {
        indexes_.LoadUserParams(*head, period.cycle);
        if (recalculate) host_.CalcIndex(*head, false, false);
      }
      // Outside the load's condition on purpose of ownership: the chained indicators would be
      // destroyed with rest if a failed load skipped this line.
      head->Next = std::move(rest);
      AssignChainColors(indexes_.settings, head);
    }
  } else {
    // A repeated instrument changes nothing, not even when it is asked for with the other scale.
    if (FindOverlay(data_.overlays.get(), stock)) return;
    node = std::make_unique<COverlappedStock>();
  }
  node->Index = std::make_unique<CZkIndex>();
  node->NameEntry = host_.Markets().GetNameEntry(stock.Packed());
  OverlayCode(host_.Markets(), stock, node->NameEntry, node->Code);
  node->Instrument = stock;
  node->SeriesIndex = host_.Series().Attach(stock, kind, multiplier, host_.Handle(), kSubscriberWindow);
  node->Mode = relative ? 1 : 0;

  CZkIndex& index = *node->Index;
  if (!indexes_.Load("CLOSE", index)) indexes_.Load(host_.MainIndexName().c_str(), index);
  indexes_.LoadUserParams(index, period.cycle);
  index.RefLineCount = 0;
  // The main indicator's parameters overwrite the user's by position, and positions without a
  // parameter are skipped.
  if (CZkIndex* head = panes_.primary[0].get())
    for (std::uint32_t i = 0; i < head->ParamCount; ++i)
      if (const CZkIndexParam* p = head->GetParam(i)) index.SetParam(i, *p);
  AppendOverlay(data_.overlays, std::move(node));

  // Restore passes false and so gets nodes that are attached and linked but not yet calculated or
  // drawn.
  if (!recalculate) return;
  host_.ReloadBarsKeepingView();
  const int paneCount = host_.PaneCount();
  // Clears the selection in each pane and recalculates its chain from the head, now that the bars
  // are reloaded.
  for (int p = 0; p < paneCount; ++p) {
    for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get()) x->Selected = 0;
    if (panes_.primary[p]) host_.CalcIndex(*panes_.primary[p], true, false);
  }
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
    if (!n->Index) continue;
    n->Index->Selected = 0;
    host_.CalcOverlayIndex(*n, false);
  }
  panes_.AssignColors(indexes_.settings, paneCount, SpreadOn(), data_.overlays.get());
  host_.Redraw();
  host_.Subscribe();
}

// The first entry decides: an end marker or an unknown instrument there restores nothing.
// overlaySetting2 has two meanings, the spread mode when overlayFlag is set and the relative scale
// otherwise.
void KLineOverlays::Restore(const MVCDATA_12& stored) {
  if (stored.overlaid[0].IsEndMarker() || !host_.Markets().GetNameEntry(stored.overlaid[0].Packed())) return;
  if (stored.overlayFlag) {
    StartSpread(stored.overlaid[0].Get(), stored.overlaySetting, stored.overlaySetting2, false);
    return;
  }
  // Reads up to eight entries and stops at the end marker, but only skips unknown instruments:
  // known, unknown, known, end gives two overlays.
  for (int k = 0; k < 8 && !stored.overlaid[k].IsEndMarker(); ++k)
    if (host_.Markets().GetNameEntry(stored.overlaid[k].Packed())) Add(stored.overlaid[k].Get(), stored.overlaySetting2 != 0, false);
}

void KLineOverlays::RemoveAll() {
  if (data_.overlays) {
    DetachSeries(data_.overlays.get());
    data_.overlays.reset();
  }
  CZkIndex* head = panes_.primary[0].get();
  if (!head) return;
  // The reload replaces a spread's placeholder formula with the main indicator and keeps the chain
  // behind it. If it fails, colours and values are left alone, and no redraw is requested in
  // either case.
  if (!indexes_.ReloadKeepingChain(*head, MainName().c_str(), host_.Period().cycle)) return;
  AssignChainColors(indexes_.settings, head);
  host_.CalcIndex(*head, true, false);
}

// Without a main indicator nothing is changed. Existing overlays are given up, and at most their
// first node is reused for the partner.
void KLineOverlays::StartSpread(const STKPTR& partner, std::uint32_t priceField, std::uint8_t mode, bool recalculate) {
  CZkIndex* head = panes_.primary[0].get();
  if (!head) return;
  if (data_.overlays) {
    // Must precede the reset of Next, or the later nodes would be deleted with their series still
    // attached.
    DetachSeries(data_.overlays.get());
    data_.overlays->Next.reset();
    data_.overlays->Index.reset();
  } else {
    data_.overlays = std::make_unique<COverlappedStock>();
  }
  std::uint8_t kind;
  std::uint32_t multiplier;
  host_.Period().SeriesType(kind, multiplier);
  COverlappedStock& node = *data_.overlays;
  node.NameEntry = host_.Markets().GetNameEntry(partner.Packed());
  OverlayCode(host_.Markets(), partner, node.NameEntry, node.Code);
  node.Instrument = partner;
  node.SeriesIndex = host_.Series().Attach(partner, kind, multiplier, host_.Handle(), kSubscriberWindow);
  node.OverlayPriceField = priceField;
  node.Mode = std::min<std::uint8_t>(mode, kSpreadBoth);

  if (recalculate) host_.ReloadBarsKeepingView();
  const int paneCount = host_.PaneCount();
  for (int p = 0; p < paneCount; ++p)
    for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get()) x->Selected = 0;

  // Keeps the indicators behind the head alive while the head itself is cleared, renamed and
  // compiled as the spread.
  std::unique_ptr<CZkIndex> rest = std::move(head->Next);
  head->Clear();
  std::fill(std::begin(head->Name), std::end(head->Name), '\0');
  plat::Utf8ToField(head->Name, 16, kSpreadIndexName);
  head->Flags = (head->Flags & ~static_cast<std::uint32_t>(IndexChartKindMask)) | IndexSystemIndex | 2;
  // Mode 2 needs two outputs and the other modes one. The zeros only create the variables that
  // ComputeSpread later fills.
  head->Compile(node.Mode == kSpreadBoth ? "0;0;" : "0;", nullptr, indexes_.settings);
  head->Next = std::move(rest);
  AssignChainColors(indexes_.settings, head);

  if (recalculate) ComputeSpread();
  state_.scaleKind = 0;   // the spread starts on the value scale
  if (!recalculate) return;
  // Starts at pane 1, since calculating the head of pane 0 again would run its constant formula
  // over the spread's values.
  for (int p = 1; p < paneCount; ++p)
    if (panes_.primary[p]) host_.CalcIndex(*panes_.primary[p], true, false);
  host_.Redraw();
  host_.Subscribe();
}

void KLineOverlays::ComputeSpread() {
  CZkIndex* head = panes_.primary[0].get();
  if (!head || !data_.overlays) return;
  const COverlappedStock& partner = *data_.overlays;
  const std::span<const BarRecord> bars = SeriesBars(host_.Series(), partner.SeriesIndex);
  std::uint8_t kind;
  std::uint32_t multiplier;
  host_.Period().SeriesType(kind, multiplier);
  // Runs the placeholder over the partner's bars, so the axis of the results is the partner's and
  // not the view's.
  head->Calculate(&host_.Series(), &host_.Markets(), host_.Handle(), partner.Code, kind, static_cast<std::int32_t>(multiplier), partner.NameEntry, bars.data(),
                  static_cast<std::uint32_t>(bars.size()), true, false, host_.CalcNotices());
  const std::size_t n = std::min<std::size_t>(bars.size(), head->BarsEvaluated);
  // The spread's outputs are its first two visible variables.
  CZkIndexVariable* outputs[2] = {};
  int found = 0;
  for (CZkIndexVariable* v = head->Variables.get(); v && found < 2; v = v->Next.get())
    if (v->Flags & VariableVisibleOutput) outputs[found++] = v;
  // With no visible output or no evaluated bar, the method ends before data_.spreadRange is
  // touched.
  if (!outputs[0] || n == 0) return;
  std::vector<double> out1(n), out2(n);
  SpreadInput in;
  in.ownBars = {data_.bars.data(), data_.barCount};
  in.ownDivisor = state_.nameEntry ? state_.nameEntry->priceDivisor : 1;
  in.partnerBars = bars.first(n);
  in.partnerDivisor = partner.NameEntry ? partner.NameEntry->priceDivisor : 1;
  in.priceField = partner.OverlayPriceField;
  in.mode = partner.Mode;
  // The qualifier is needed because the member of the same name hides the free function. With own
  // price 6000 and partner price 4000, both with divisor 10, the result is difference 200 and
  // ratio 1.5.
  zenterm::ComputeSpread(in, out1.data(), out2.data(), data_.spreadRange);
  for (std::size_t i = 0; i < n; ++i) {
    outputs[0]->SetValue(static_cast<std::uint32_t>(i), out1[i]);
    if (outputs[1] && partner.Mode == kSpreadBoth) outputs[1]->SetValue(static_cast<std::uint32_t>(i), out2[i]);
  }
}

}  // namespace zenterm
