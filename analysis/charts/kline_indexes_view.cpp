// The K-line view's indicators in panes: putting a library indicator into the chart by its chart
// kind, stepping the selected sub pane through the library's sub-chart indicators, and changing
// the number of panes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/charts/kline_indexes.h"
#include "analysis/charts/line_object.h"
#include "analysis/charts/tech_form_paint.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/index_manager.h"
#include "analysis/formula/user_params.h"
#include "analysis/shell/page_frame.h"
#include "analysis/shell/shell_context.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace zenterm {

namespace {

// The main frame rebuilds the real-time subscription on this message.

bool SameName(const char* a, std::size_t aSize, std::string_view b) {
  // The size bounds the read, as a name that fills its field need not end in a zero byte.
  const std::string name = plat::FieldToString(a, aSize);
  if (name.size() != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(name[i]) != lower(b[i])) return false;
  }
  return true;
}

void SetPaneName(char (&field)[16], std::string_view name) { plat::CopyToField(field, sizeof field, name); }

}  // namespace

// The user's parameters of the period, the calculation over the view's bars when asked, and the
// chain's colours from palette index 3.
void RecomputePaneIndex(TTechForm& view, CZkIndex& index, CZkIndex* chain, bool recalculate) {
  // Comes before the calculation, so that it runs with the user's values. The parameters also
  // reach whatever is linked behind index, which is why callers detach the tail when only the new
  // indicator is meant.
  if (const CZkIndexManager* library = view.Library()) {
    LoadUserParams(index, view.Cycle(), *library, UserParamFilePath(view.Shell().App().Settings()));
  }
  if (recalculate) {
    std::uint8_t kind = 0;
    std::uint32_t multiplier = 0;
    view.Period().SeriesType(kind, multiplier);
    // The smaller of the two counts is used, so the calculation is never told of more bars than
    // the vector holds.
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(view.Data().barCount, view.Data().bars.size()));
    (void)index.Calculate(&view.Shell().App().Agents(), &view.Shell().App().Markets(), view.Handle(), view.State().code, kind, static_cast<std::int32_t>(multiplier), view.State().nameEntry,
                          view.Data().bars.data(), count, false, false, &view.Shell().formulaNotices);
  }
  // One running palette index covers the whole chain, so each indicator goes on where the last one
  // stopped. Callers pass a null chain while the indicator is not linked yet, and colour
  // everything once it is.
  int color = 3;
  const UtilSettings& theme = view.Shell().App().Settings();
  for (CZkIndex* i = chain; i; i = i->Next.get()) color = i->AssignDefaultColors(theme, color);
}

// Converts the UTF-8 name to GBK, the encoding of library names; the temporary string lives until
// the call returns.
void TTechForm::SelectIndex(std::string_view name) { SelectIndex(plat::Utf8ToGbk(name).c_str(), true); }

namespace {

// A sub-chart indicator into the selected sub pane, or into a new second pane on a single pane.
void SelectSubIndex(TTechForm& view, const CZkIndexManager& library, const std::string& name, bool recalculate) {
  const int panes = view.PaneCount();
  // With several panes, a selection of pane 0 meets neither branch and nothing changes: a
  // sub-chart indicator never replaces the main chart.
  if (panes > 1 && view.Panes().selected > 0 && view.Panes().selected < panes) {
    std::unique_ptr<CZkIndex>& head = view.Panes().primary[view.Panes().selected];
    if (!head) head = std::make_unique<CZkIndex>();
    // The same indicator is left alone, with no reload and no new calculation.
    if (SameName(head->Name, sizeof head->Name, name)) return;
    SetPaneName(view.attributes.indicatorNames[view.Panes().selected], name);
    // The tail is taken off so that loading and calculating concern the new head alone. It is
    // linked back even when the load fails, and the second call then applies parameters and
    // colours along the whole chain without calculating again.
    std::unique_ptr<CZkIndex> kept = std::move(head->Next);
    if (library.LoadIndex(name, *head)) RecomputePaneIndex(view, *head, nullptr, recalculate);
    head->Next = std::move(kept);
    RecomputePaneIndex(view, *head, head.get(), false);
  } else if (panes <= 1) {
    // The new pane takes index 1, so name, count, selection and ratios must all be set before
    // LayoutPaneRects divides the height 60 to 40.
    auto index = std::make_unique<CZkIndex>();
    if (library.LoadIndex(name, *index)) RecomputePaneIndex(view, *index, index.get(), recalculate);
    view.Panes().primary[1] = std::move(index);
    SetPaneName(view.attributes.indicatorNames[1], name);
    view.attributes.indicatorCount = 2;
    view.Panes().selected = 1;
    view.Panes().ratios[0] = 0.6;
    view.Panes().ratios[1] = 0.4;
    LayoutPaneRects(view);
  }
}

// An indicator drawn over the main pane, once: appended to its chain (MA over K turns MaOnK on).
void SelectOverlayIndex(TTechForm& view, const CZkIndexManager& library, const std::string& name, bool recalculate) {
  CZkIndex* head = view.Panes().primary[0].get();
  if (!head) return;
  // last ends up on the tail, where the new indicator is appended. The search begins behind the
  // head, so only indicators already laid over it count as duplicates.
  CZkIndex* last = head;
  for (CZkIndex* i = head->Next.get(); i; i = i->Next.get()) {
    if (SameName(i->Name, sizeof i->Name, name)) return;
    last = i;
  }
  if (SameName(name.c_str(), name.size(), "MA") && SameName(head->Name, sizeof head->Name, "K")) {
    // Set in memory and in the user's settings file, so that SelectMainIndex puts MA back whenever
    // K returns as the main chart.
    view.Shell().charts.kline.MaOnK = 1;
    plat::IniWriteString(UserFile(view.Shell().App().Settings(), "SETTING.INI"), "PARAMETER", "MaOnK", "1");
  }
  auto index = std::make_unique<CZkIndex>();
  // Calculated while still unlinked. The final call from the head then gives the new indicator the
  // colours that follow those already used in the chain.
  if (library.LoadIndex(name, *index)) RecomputePaneIndex(view, *index, nullptr, recalculate);
  last->Next = std::move(index);
  RecomputePaneIndex(view, *head, head, false);
}

// A main-chart indicator as pane 0's head (the overlays follow with CLOSE), then the colours.
void SelectMainIndex(TTechForm& view, const CZkIndexManager& library, const std::string& name, bool recalculate) {
  // The main chart stays as it is while the spread is on.
  if (view.Overlays().SpreadOn()) return;
  std::unique_ptr<CZkIndex>& head = view.Panes().primary[0];
  if (!head) head = std::make_unique<CZkIndex>();
  // If the name is already shown, only the reload is skipped; MA, the overlaid instruments and the
  // colours are still brought up to date.
  if (!SameName(head->Name, sizeof head->Name, name)) {
    SetPaneName(view.attributes.indicatorNames[0], name);
    std::unique_ptr<CZkIndex> kept = std::move(head->Next);
    if (library.LoadIndex(name, *head)) RecomputePaneIndex(view, *head, nullptr, recalculate);
    head->Next = std::move(kept);
  }
  // A nested selection that does its own painting and subscription post. When MA is an overlay
  // already in the chain, SelectOverlayIndex finds it there and adds no second one.
  if (view.Shell().charts.kline.MaOnK && SameName(name.c_str(), name.size(), "K")) view.SelectIndex("MA", recalculate);
  // Overlaid instruments are drawn with CLOSE whatever the main chart shows; the chosen indicator
  // stands in only when the library has no CLOSE.
  const std::string overlayName = library.FindIndex("CLOSE") ? "CLOSE" : name;
  for (COverlappedStock* node = view.Data().overlays.get(); node; node = node->Next.get()) {
    if (!node->Index) continue;
    if (library.LoadIndex(overlayName, *node->Index) && recalculate) view.Bars().RecalcIndexes(&node->Instrument, false);
  }
  // Runs last, since the chain may just have grown by MA. The overlaid instruments continue the
  // same palette index after pane 0's indicators.
  int color = 3;
  const UtilSettings& theme = view.Shell().App().Settings();
  for (CZkIndex* i = head.get(); i; i = i->Next.get()) color = i->AssignDefaultColors(theme, color);
  for (COverlappedStock* node = view.Data().overlays.get(); node; node = node->Next.get()) {
    if (node->Index) color = node->Index->AssignDefaultColors(theme, color);
  }
}

}  // namespace

void TTechForm::SelectIndex(const char* gbkName, bool recalculate) {
  const CZkIndexManager* library = Library();
  if (!library || !gbkName) return;
  // At most 16 bytes are read from the caller's name. An unknown name returns below before
  // anything is painted or posted.
  const std::string name = plat::FieldToString(gbkName, 16);
  const CZkIndex* definition = library->FindIndex(name);
  if (!definition) return;
  // From here on the library's own spelling is used, so a name typed in another case is stored in
  // the view's attributes as the library writes it.
  const std::string libraryName = plat::FieldToString(definition->Name, sizeof definition->Name);
  switch (definition->ChartKind()) {
    case IndexChartSub: SelectSubIndex(*this, *library, libraryName, recalculate); break;
    case IndexChartOverlay: SelectOverlayIndex(*this, *library, libraryName, recalculate); break;
    case IndexChartMain: SelectMainIndex(*this, *library, libraryName, recalculate); break;
    default: break;
  }
  // Painting needs both a fresh calculation and an existing window. A helper that returned early
  // does not prevent it, nor the subscription post after it.
  if (recalculate && Handle()) {
    paint_->PaintChart();
    paint_->PresentChart(true);
  }
  PostSubscribe(*this);
}

void SelectPrevSubIndex(TTechForm& view) {
  if (view.PaneCount() < 2 || !view.Library()) return;
  // The clamp keeps the index inside the pane array whatever the selection holds. A pane without
  // an indicator gives an empty reference, for which PrevSubIndexName falls back to the library's
  // last sub-chart indicator.
  const CZkIndex* pane = view.Panes().primary[std::clamp(view.Panes().selected, 0, kMaxKLinePanes - 1)].get();
  const std::string reference = pane ? plat::FieldToString(pane->Name, sizeof pane->Name) : "";
  const std::string name = PrevSubIndexName(LibraryIndexList(*view.Library()), reference);
  if (!name.empty()) view.SelectIndex(name.c_str(), true);
}

void SelectNextSubIndex(TTechForm& view) {
  if (view.PaneCount() < 2 || !view.Library()) return;
  const CZkIndex* pane = view.Panes().primary[std::clamp(view.Panes().selected, 0, kMaxKLinePanes - 1)].get();
  // An empty name, or one that is no sub-chart indicator, finds no successor, so the chart stays
  // unchanged. This differs from stepping backwards.
  const std::string reference = pane ? plat::FieldToString(pane->Name, sizeof pane->Name) : "";
  const std::string name = NextSubIndexName(LibraryIndexList(*view.Library()), reference);
  if (!name.empty()) view.SelectIndex(name.c_str(), true);
}

void ChangeKLinePaneCount(TTechForm& view, int count, const char* const* defaultNames) {
  count = std::clamp(count, 1, kMaxKLinePanes);
  // Both counts are clamped first, because the pane numbers in the result index fixed arrays
  // below.
  const PaneCountChange change = ChangePaneCount(std::clamp(view.PaneCount(), 1, kMaxKLinePanes), count, view.Panes().selected);
  for (int p : change.removed) {
    // Lines drawn in a pane go together with its indicators and its stored name, so a pane added
    // later under the same number starts empty.
    view.DrawnLines().RemoveOfPane(p);
    view.Panes().primary[p].reset();
    SetPaneName(view.attributes.indicatorNames[p], "");
  }
  for (int p : change.added) {
    // defaultNames is indexed by pane number, not by position among the added panes, so going from
    // 2 to 4 panes reads entries 2 and 3. A null array or entry gives an empty name.
    const std::string name = defaultNames && defaultNames[p] ? defaultNames[p] : "";
    SetPaneName(view.attributes.indicatorNames[p], name);
    auto index = std::make_unique<CZkIndex>();
    if (view.Library() && view.Library()->LoadIndex(name, *index)) RecomputePaneIndex(view, *index, index.get(), true);
    // The pane gets an indicator object even when nothing could be loaded into it.
    view.Panes().primary[p] = std::move(index);
  }
  view.attributes.indicatorCount = static_cast<std::uint32_t>(count);
  view.Panes().selected = change.selected;
  // The pane heights are worked out for the new count without the user's earlier proportions. This
  // has to precede LayoutPaneRects, which in turn has to precede painting.
  const float noStoredRatios[5] = {};
  (void)PaneRatiosFor(count, noStoredRatios, view.Panes().ratios);
  LayoutPaneRects(view);
  if (view.Handle()) {
    view.ChartPaint().PaintChart();
    view.ChartPaint().PresentChart(true);
  }
}

}  // namespace zenterm
