// The 分析 menu: it acts only while the active pane is a K-line chart and hands each command to
// that view; opening it shows and checks its items as the view stands.
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_menus.h"
#include "analysis/shell/index_library.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"

namespace zenterm {
namespace {

ExRightsItem ExRightsOf(const TMenuItem& item) {
  if (item.Name == "N42") return ExRightsItem::N27;
  if (item.Name == "N43") return ExRightsItem::N28;
  return ExRightsItem::N25;
}

template <typename Ops>
Ops* KLineOps(TMultiViewChild* pane) {
  return pane ? dynamic_cast<Ops*>(pane) : nullptr;
}

}  // namespace

void TFrameMenus::BuildIndexMenu() {
  TMenuItem* menu = Item("MenuItem126");
  menu->Clear();
  if (!env_.indexLibrary) return;
  for (const IndexMenuGroup& group : env_.indexLibrary->IndexMenu()) {
    TMenuItem* sub = menu->Add(group.name);
    for (const IndexMenuGroup::Item& item : group.items) {
      sub->Add(item.caption, {}, 0, [this, name = item.name](TMenuItem&) { RefreshIndex(name); });
    }
  }
}

void TFrameMenus::RefreshIndex(const std::string& name) {
  if (auto* tech = KLineOps<TechViewOps>(ActiveOfKind(kViewKLine))) tech->SelectIndex(name);
}

void TFrameMenus::MenuItem117Click() {
  BuildIndexMenu();
  TMenuItem* rights = Item("W1");
  rights->Visible = false;
  TMultiViewChild* pane = ActiveOfKind(kViewKLine);
  if (!pane) return;
  const TMarketData* market = GetMarket(pane->attributes.stock.market);
  rights->Visible = market && market->info.marketType == 1;
  if (auto* tech = KLineOps<TechViewOps>(pane)) {
    const char* checked = tech->ExRightsChecked(ExRightsItem::N27)   ? "N42"
                          : tech->ExRightsChecked(ExRightsItem::N28) ? "N43"
                                                                     : "N40";
    Item(checked)->CheckRadio();
  }
  if (auto* menu = KLineOps<KLineMenuOps>(pane)) {
    const KLineMenuOps::Overlay overlay = menu->OverlayState();
    const bool overlaid = overlay.present && overlay.count >= 1;
    Item("D1")->Visible = overlaid;
    if (overlaid) Item(overlay.relative ? "R1" : "R2")->CheckRadio();
    Item("P1")->Visible = !(overlay.present && overlay.count == 0);
  }
}

void TFrameMenus::N40Click(TMenuItem& item) {
  if (auto* tech = KLineOps<TechViewOps>(ActiveOfKind(kViewKLine))) tech->N25Click(ExRightsOf(item));
}

void TFrameMenus::N65Click() {
  if (auto* tech = KLineOps<TechViewOps>(ActiveOfKind(kViewKLine))) tech->N29Click();
}

void TFrameMenus::A1Click() {
  if (auto* tech = KLineOps<TechViewOps>(ActiveOfKind(kViewKLine))) tech->N20Click();
}

void TFrameMenus::R1Click(TMenuItem& item) {
  if (auto* menu = KLineOps<KLineMenuOps>(ActiveOfKind(kViewKLine))) menu->R1Click(item.Tag);
}

void TFrameMenus::V1Click(TMenuItem& item) {
  if (auto* menu = KLineOps<KLineMenuOps>(ActiveOfKind(kViewKLine))) menu->V1Click(item.Tag);
}

void TFrameMenus::G1Click() {
  auto* menu = KLineOps<KLineMenuOps>(ActiveOfKind(kViewKLine));
  if (!menu) return;
  Item("CtrlR1")->Checked = menu->AxisReversed();
  Item("S2")->Checked = menu->SubChartsReversed();
}

void TFrameMenus::CtrlR1Click() {
  if (auto* tech = KLineOps<TechViewOps>(ActiveOfKind(kViewKLine))) tech->N37Click();
}

void TFrameMenus::S2Click() {
  if (auto* menu = KLineOps<KLineMenuOps>(ActiveOfKind(kViewKLine))) menu->N39Click();
}

void TFrameMenus::MenuItem127Click() {
  if (auto* menu = KLineOps<KLineMenuOps>(ActiveOfKind(kViewKLine))) menu->N3Click();
}

void TFrameMenus::R3Click() {
  if (auto* menu = KLineOps<KLineMenuOps>(ActiveOfKind(kViewKLine))) menu->R3Click();
}

}  // namespace zenterm
