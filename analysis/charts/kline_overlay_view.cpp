// The K-line view's overlaid instruments and spread analysis.
#include <algorithm>
#include <vector>

#include "analysis/charts/tech_form_paint.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/market_registry.h"
#include "analysis/formula/index_manager.h"
#include "analysis/shell/page_frame.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace zenterm {

// Walks from the given node to the end of the list. The index becomes -1 after the detach, so a
// second call on the same nodes detaches nothing twice.
void DetachOverlaySeries(const TTechForm& view, COverlappedStock* node) {
  for (; node; node = node->Next.get()) {
    if (node->SeriesIndex >= 0) DetachDataAgent(node->SeriesIndex, view.Handle(), kSubscriberWindow);
    node->SeriesIndex = -1;
  }
}

// Remembers the time of the leftmost bar rather than its slot number, because the slots may be
// numbered differently after the reload. With no valid first slot before the load, the override is
// left as LoadBars leaves it.
void ReloadBarsKeepingView(TTechForm& view) {
  const int first = view.Geometry().FirstVisible();
  const bool had = first >= 0 && static_cast<std::uint32_t>(first) < view.Data().slotCount;
  const PackedTime time = had ? view.Data().slotTimes[first] : 0;
  view.LoadBars(false, true, 0);
  if (!had) return;
  const int slot = FindTime(view.Data().slotTimes.data(), view.Data().slotCount, time);
  // The found slot is kept only when it lies left of the position computed for an override of -1.
  // If that position is 400, slot 250 is stored, while 400, 450 or a time not found store -1.
  view.State().firstVisibleOverride = slot >= 0 && slot < FirstVisibleSlot(-1, view.Data().slotCount, view.Geometry().PlotWidth(), view.State().zoomLevel) ? slot : -1;
}

void TTechForm::AddOverlay(const STKPTR& stock, bool relative, bool recalculate) {
  std::uint8_t kind;
  std::uint32_t multiplier;
  SeriesType(kind, multiplier);
  std::unique_ptr<COverlappedStock> node;
  if (SpreadOn()) {
    // The spread's node is reused; the main chart gets its own indicator back.
    node = std::move(data_.overlays);
    // Moving the node out empties the list, so the append further down puts it back as the only
    // node.
    node->Mode = 1;
    node->ValueRange[0] = node->ValueRange[1] = 0;
    // This has to come before the attach below, which overwrites SeriesIndex and would lose the
    // old subscription.
    DetachOverlaySeries(*this, node.get());
    if (CZkIndex* head = panes_.primary[0].get()) {
      // The other indicators of the pane are held aside while the head is loaded anew, and are
      // linked back even when the load fails.
      std::unique_ptr<CZkIndex> rest = std::move(head->Next);
      std::string name = plat::FieldToString(attributes.indicatorNames[0], 16);
      if (name.empty()) name = "K";
      if (indexes_.Load(name.c_str(), *head)) {
        indexes_.LoadUserParams(*head, Cycle());
        if (recalculate) CalcOwnIndex(*this, *head, false, false);
      }
      head->Next = std::move(rest);
      AssignChainColors(head);
    }
  } else {
    // An instrument already overlaid is left as it is, including its scale mode.
    if (FindOverlay(data_.overlays.get(), stock)) return;
    node = std::make_unique<COverlappedStock>();
  }
  node->Index = std::make_unique<CZkIndex>();
  node->NameEntry = GetNameEntry(stock.Packed());
  OverlayCode(stock, node->NameEntry, node->Code);
  node->Instrument = stock;
  node->SeriesIndex = AttachDataAgent(stock, kind, multiplier, Handle(), kSubscriberWindow);
  node->Mode = relative ? 1 : 0;

  CZkIndex& index = *node->Index;
  // The overlay is drawn with the CLOSE indicator; when that cannot be loaded, the main pane's
  // first indicator name is tried instead.
  if (!indexes_.Load("CLOSE", index))
    indexes_.Load(plat::FieldToString(attributes.indicatorNames[0], 16).c_str(), index);
  indexes_.LoadUserParams(index, Cycle());
  index.RefLineCount = 0;
  // Parameters are copied by position from the main indicator after the user's own were loaded, so
  // the main chart's values win where both exist.
  if (CZkIndex* head = panes_.primary[0].get())
    for (std::uint32_t i = 0; i < head->ParamCount; ++i)
      if (const CZkIndexParam* p = head->GetParam(i)) index.SetParam(i, *p);
  AppendOverlay(data_.overlays, std::move(node));

  // Without recalculation the node is only attached and linked; loading bars, calculating,
  // colouring and painting are left to the caller.
  if (!recalculate) return;
  ReloadBarsKeepingView(*this);
  for (int p = 0; p < PaneCount(); ++p) {
    for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get()) x->Selected = 0;
    if (panes_.primary[p]) CalcOwnIndex(*this, *panes_.primary[p], true, false);
  }
  // Overlays are calculated after the bars were reloaded and the panes' own indicators are done;
  // colours follow once all of them exist.
  for (COverlappedStock* n = data_.overlays.get(); n; n = n->Next.get()) {
    if (!n->Index) continue;
    n->Index->Selected = 0;
    CalcOverlayIndex(*this, *n, false);
  }
  panes_.AssignColors(PaneCount(), SpreadOn(), data_.overlays.get());
  paint_->PaintChart();
  paint_->PresentChart(true);
  PostSubscribe(*this);
}

void TTechForm::RemoveOverlays() {
  if (data_.overlays) {
    // The subscriptions are given up first, since their indices are stored in the nodes that the
    // reset deletes.
    DetachOverlaySeries(*this, data_.overlays.get());
    data_.overlays.reset();
  }
  CZkIndex* head = panes_.primary[0].get();
  if (!head) return;
  std::string name = plat::FieldToString(attributes.indicatorNames[0], 16);
  if (name.empty()) name = "K";
  // This runs even with an empty list. It brings back the main formula that a spread replaces, and
  // keeps the indicators chained behind it. Nothing is painted here.
  if (!indexes_.ReloadKeepingChain(*head, name.c_str(), Cycle())) return;
  AssignChainColors(head);
  CalcOwnIndex(*this, *head, true, false);
}

void TTechForm::StartArbitrage(const STKPTR& partner, std::uint32_t priceField, std::uint8_t mode, bool recalculate) {
  CZkIndex* head = panes_.primary[0].get();
  if (!head) return;
  if (data_.overlays) {
    // The whole list is detached before it is cut down to its first node. Dropping that node's
    // indicator is what turns it from an overlay into the spread node.
    DetachOverlaySeries(*this, data_.overlays.get());
    data_.overlays->Next.reset();
    data_.overlays->Index.reset();
  } else {
    data_.overlays = std::make_unique<COverlappedStock>();
  }
  std::uint8_t kind;
  std::uint32_t multiplier;
  SeriesType(kind, multiplier);
  COverlappedStock& node = *data_.overlays;
  node.NameEntry = GetNameEntry(partner.Packed());
  OverlayCode(partner, node.NameEntry, node.Code);
  node.Instrument = partner;
  node.SeriesIndex = AttachDataAgent(partner, kind, multiplier, Handle(), kSubscriberWindow);
  node.OverlayPriceField = priceField;
  // Modes above 2 are clamped, so a stored 7 is treated as 2, both lines.
  node.Mode = std::min<std::uint8_t>(mode, kSpreadBoth);

  if (recalculate) ReloadBarsKeepingView(*this);
  for (int p = 0; p < PaneCount(); ++p)
    for (CZkIndex* x = panes_.primary[p].get(); x; x = x->Next.get()) x->Selected = 0;

  // The head indicator is rebuilt in place as the spread, with the rest of its chain set aside and
  // linked back after the compile.
  std::unique_ptr<CZkIndex> rest = std::move(head->Next);
  head->Clear();
  std::fill(std::begin(head->Name), std::end(head->Name), '\0');
  plat::Utf8ToField(head->Name, 16, kSpreadIndexName);
  head->Flags = (head->Flags & ~static_cast<std::uint32_t>(IndexChartKindMask)) | IndexSystemIndex | 2;
  // The formula is a placeholder with one constant output per line to draw; ComputeArbitrage
  // overwrites the zeros with the real values.
  head->Compile(node.Mode == kSpreadBoth ? "0;0;" : "0;", true);
  head->Next = std::move(rest);
  AssignChainColors(head);

  if (recalculate) ComputeArbitrage();
  state_.scaleKind = 0;   // the spread starts on the value scale
  if (!recalculate) return;
  // Pane 0 is left out because its head has just been filled by ComputeArbitrage.
  for (int p = 1; p < PaneCount(); ++p)
    if (panes_.primary[p]) CalcOwnIndex(*this, *panes_.primary[p], true, false);
  paint_->PaintChart();
  paint_->PresentChart(true);
  PostSubscribe(*this);
}

void TTechForm::ComputeArbitrage() {
  CZkIndex* head = panes_.primary[0].get();
  if (!head || !data_.overlays) return;
  const COverlappedStock& partner = *data_.overlays;
  const std::span<const BarRecord> bars = SeriesBars(partner.SeriesIndex);
  std::uint8_t kind;
  std::uint32_t multiplier;
  SeriesType(kind, multiplier);
  // Evaluating the placeholder over the partner's bars comes first, because BarsEvaluated and the
  // output variables are read from it below.
  head->Calculate(Handle(), partner.Code, kind, static_cast<std::int32_t>(multiplier), partner.NameEntry, bars.data(),
                  static_cast<std::uint32_t>(bars.size()), true, false);
  // Limits the work to bars that both exist and were evaluated: 500 bars with 480 evaluated give
  // 480 values.
  const std::size_t n = std::min<std::size_t>(bars.size(), head->BarsEvaluated);
  // The spread's outputs are its first two visible variables.
  CZkIndexVariable* outputs[2] = {};
  int found = 0;
  for (CZkIndexVariable* v = head->Variables.get(); v && found < 2; v = v->Next.get())
    if (v->Flags & VariableVisibleOutput) outputs[found++] = v;
  if (!outputs[0] || n == 0) return;
  std::vector<double> out1(n), out2(n);
  SpreadInput in;
  in.ownBars = {data_.bars.data(), data_.barCount};
  in.ownDivisor = state_.nameEntry ? state_.nameEntry->priceDivisor : 1;
  in.partnerBars = bars.first(n);
  // An instrument without a name entry uses divisor 1, so its raw price enters the spread
  // unscaled.
  in.partnerDivisor = partner.NameEntry ? partner.NameEntry->priceDivisor : 1;
  in.priceField = partner.OverlayPriceField;
  in.mode = partner.Mode;
  ComputeSpread(in, out1.data(), out2.data(), data_.spreadRange);
  for (std::size_t i = 0; i < n; ++i) {
    outputs[0]->SetValue(static_cast<std::uint32_t>(i), out1[i]);
    // The second line is written only in mode 2, the one mode in which ComputeSpread fills out2.
    if (outputs[1] && partner.Mode == kSpreadBoth) outputs[1]->SetValue(static_cast<std::uint32_t>(i), out2[i]);
  }
}

}  // namespace zenterm
