// The 分析 menu: it acts only while the active pane is a K-line chart and hands each command to
// that view; opening it shows and checks its items as the view stands.
#include "analysis/shell/analysis_menu.h"

#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {
namespace {

// Any name other than N42 and N43 gives kNone, N40 included. MenuOpens maps the same three names
// the other way when it checks an item, so the two must change together.
ExRightsItem ExRightsOf(const TMenuItem& item) {
  if (item.Name == "N42") return ExRightsItem::kForward;
  if (item.Name == "N43") return ExRightsItem::kBackward;
  return ExRightsItem::kNone;
}

// KLineMenuOps has no TechViewOps base, so asking for it works only when the view object
// implements both interfaces. The result is null when either step fails, and each command below
// then does nothing.
template <typename Ops>
Ops* KLineOps(TMultiViewChild* pane) {
  TechViewOps* ops = TechOpsOf(pane);
  return ops ? dynamic_cast<Ops*>(ops) : nullptr;
}

}  // namespace

void AnalysisMenu::BuildIndexMenu() {
  TMenuItem* menu = host_.Item("MenuItem126");
  // Clearing comes before the library test, so a missing library leaves an empty submenu, and
  // rebuilding at each opening does not pile up duplicate groups.
  menu->Clear();
  if (!env_.indexLibrary) return;
  for (const IndexMenuGroup& group : env_.indexLibrary->IndexMenu()) {
    TMenuItem* sub = menu->Add(group.name);
    for (const IndexMenuGroup::Item& item : group.items) {
      // The name is captured by value because the loop's reference ends before a click. The
      // captured this must outlive the items. RefreshIndex looks up the active chart at the click,
      // not when the menu is built.
      sub->Add(item.caption, {}, 0, [this, name = item.name](TMenuItem&) { RefreshIndex(name); });
    }
  }
}

void AnalysisMenu::RefreshIndex(const std::string& name) {
  if (auto* tech = KLineOps<TechViewOps>(host_.ActiveOfKind(kViewKLine))) tech->SelectIndex(name);
}

void AnalysisMenu::MenuOpens() {
  BuildIndexMenu();
  TMenuItem* rights = host_.Item("W1");
  // Hidden first, so the early return without a K-line pane leaves it hidden.
  rights->Visible = false;
  TMultiViewChild* pane = host_.ActiveOfKind(kViewKLine);
  if (!pane) return;
  const TMarketData* market = pane->Shell().App().Markets().GetMarket(pane->attributes.stock.market);
  rights->Visible = market && market->info.marketType == 1;
  if (auto* tech = KLineOps<TechViewOps>(pane)) {
    // Forward is asked first and wins if both are reported; N40 stands for neither.
    const char* checked = tech->ExRightsChecked(ExRightsItem::kForward)   ? "N42"
                          : tech->ExRightsChecked(ExRightsItem::kBackward) ? "N43"
                                                                     : "N40";
    host_.Item(checked)->CheckRadio();
  }
  if (auto* menu = KLineOps<KLineMenuOps>(pane)) {
    const KLineMenuOps::Overlay overlay = menu->OverlayState();
    const bool overlaid = overlay.present && overlay.count >= 1;
    host_.Item("D1")->Visible = overlaid;
    if (overlaid) host_.Item(overlay.relative ? "R1" : "R2")->CheckRadio();
    // P1 is hidden only for a record with no instruments. No record shows P1 and hides D1, a
    // record with count 0 hides both, and count 2 shows both.
    host_.Item("P1")->Visible = !(overlay.present && overlay.count == 0);
  }
}

void AnalysisMenu::ExRights(TMenuItem& item) {
  if (auto* tech = KLineOps<TechViewOps>(host_.ActiveOfKind(kViewKLine))) tech->ChooseExRights(ExRightsOf(item));
}

void AnalysisMenu::Overlay() {
  if (auto* tech = KLineOps<TechViewOps>(host_.ActiveOfKind(kViewKLine))) tech->OverlayInstrument();
}

void AnalysisMenu::Arbitrage() {
  if (auto* tech = KLineOps<TechViewOps>(host_.ActiveOfKind(kViewKLine))) tech->AnalyseSpread();
}

void AnalysisMenu::OverlayAxis(TMenuItem& item) {
  if (auto* menu = KLineOps<KLineMenuOps>(host_.ActiveOfKind(kViewKLine))) menu->SetOverlayAxis(item.Tag);
}

void AnalysisMenu::MainAxis(TMenuItem& item) {
  if (auto* menu = KLineOps<KLineMenuOps>(host_.ActiveOfKind(kViewKLine))) menu->SetMainScale(item.Tag);
}

// The checks are read from the view at each opening, so they follow whichever chart is active now.
// Without one they stay as they were.
void AnalysisMenu::ReverseMenuOpens() {
  auto* menu = KLineOps<KLineMenuOps>(host_.ActiveOfKind(kViewKLine));
  if (!menu) return;
  host_.Item("CtrlR1")->Checked = menu->AxisReversed();
  host_.Item("S2")->Checked = menu->SubChartsReversed();
}

// No check is set here; ReverseMenuOpens reads the new state at the next opening.
void AnalysisMenu::ReverseAxis() {
  if (auto* tech = KLineOps<TechViewOps>(host_.ActiveOfKind(kViewKLine))) tech->ReverseAxis();
}

void AnalysisMenu::ReverseSubCharts() {
  if (auto* menu = KLineOps<KLineMenuOps>(host_.ActiveOfKind(kViewKLine))) menu->ReverseSubCharts();
}

void AnalysisMenu::IndexParameters() {
  if (auto* menu = KLineOps<KLineMenuOps>(host_.ActiveOfKind(kViewKLine))) menu->EditIndexParams();
}

void AnalysisMenu::ReferenceLines() {
  if (auto* menu = KLineOps<KLineMenuOps>(host_.ActiveOfKind(kViewKLine))) menu->EditReferenceLines();
}

}  // namespace zenterm
