// The view switches and the commands on the active pane of the frame's menus and tool bar.
#include "analysis/shell/shell_context.h"
#include "analysis/shell/view_commands.h"

#include <QWidget>
#include <algorithm>
#include <initializer_list>

#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/menu_item.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_close.h"
#include "analysis/shell/frame_panes.h"
#include "analysis/shell/hotkey_captions.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/menu_bar.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/tool_bar.h"
#include "analysis/shell/view_navigation.h"
#include "analysis/shell/view_services.h"
#include "analysis/shell/row_list.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/screen.h"
#include "platform/vkeys.h"


namespace zenterm {
namespace {

// Puts a trend pane into tick or minute mode with the view's own switch.
void MatchTickMode(TMultiViewChild* pane, bool tick) {
  // The view offers only a toggle, so it is called just when the current mode differs from the
  // wanted one; a second call would flip it back. A null pane is accepted because ShowInLinkedPane
  // can return null.
  if (!pane || pane->ViewKind() != kViewTrend || InTickMode(*pane) == tick) return;
  if (auto* trend = dynamic_cast<TrendViewOps*>(pane)) trend->ToggleTickChart();
}

}  // namespace

// ---- View switches

TMultiViewChild* ViewCommands::ShowInLinkedPane(VIEW_ATTR_12& attr, int p1, std::intptr_t p2) {
  TMultiViewMain* page = host_.Page();
  TMultiViewChild* active = host_.Active();
  if (!page || !active) return nullptr;
  // With false the search covers linked panes, not every pane of the page, so an unlinked chart of
  // the same kind keeps its content.
  if (TMultiViewChild* found = page->FindPane(static_cast<std::int16_t>(attr.kind), false)) {
    // An existing pane takes its own reference to a handed row list.
    if (p2) AddRowListRef(active->Shell().rowLists.Of(attr.rowList));
    // p2 can be the address of the caller's local record. That works because this is a direct call
    // that ends before the caller's frame does; a posted message would outlive the record.
    found->ViewCommand(kCmdShowStock, attr.stock.Get(), p1, p2);
    // Another pane fills the page, so the zoom has to move to the pane found. The request is
    // posted and is handled after this command has returned.
    if (page->ZoomedPane() && page->ZoomedPane() != found) {
      plat::PostMessage(page->Handle(), WM_PANE_ZOOM, 0, reinterpret_cast<plat::LPARAM>(found));
    }
    return found;
  }
  // The new view takes the leaf of the active pane, so callers go on with the returned pane and
  // read what they need from the old one beforehand.
  return page->ShowViewInPane(active->splitNode, &attr, 1);
}

// A tickMode of -1 leaves the mode alone, as KLineChart asks. Unlike HandChart this passes p2 as
// 0, so a reused pane gets the instrument and block but no row list.
void ViewCommands::ShowChartKind(int kind, int tickMode) {
  TMultiViewChild* active = host_.Active();
  if (!active) return;
  if (kind == kViewTrend && active->ViewKind() == kViewTrend) {
    if (tickMode >= 0) MatchTickMode(active, tickMode != 0);
    return;
  }
  VIEW_ATTR_12 attr;
  InitViewAttr(active->Shell(), kind, &attr);
  // Must follow InitViewAttr, which puts an instrument from the system blocks into the record.
  attr.stock = active->attributes.stock;
  TMultiViewChild* shown = ShowInLinkedPane(attr, static_cast<int>(active->attributes.currentBlock), 0);
  if (tickMode >= 0) MatchTickMode(shown, tickMode != 0);
}

// Does nothing when the active pane's kind is not listed. ShowKLine omits kViewKLine, for example,
// so its button has no effect on a pane that is already a bar chart.
void ViewCommands::HandChart(int kind, std::initializer_list<int> from) {
  TMultiViewChild* active = host_.Active();
  if (!active || std::find(from.begin(), from.end(), active->ViewKind()) == from.end()) return;
  VIEW_ATTR_12 attr;
  // made is set only when a quote list is the source. A chart or F10 source passes the handle of
  // the list it already holds in attr.rowList, and made stays null.
  RowList* made = PrepareHandover(*active, kind, false, false, attr);
  TMultiViewChild* shown = ShowInLinkedPane(attr, static_cast<int>(active->attributes.currentBlock),
                                            reinterpret_cast<std::intptr_t>(&attr));
  // Has to come after the view was shown: until then this reference may be the one that keeps the
  // new list alive.
  DropUnusedRowList(made);
  // Here the preference is applied in both directions to new and reused panes alike, while
  // MatchTickPreference treats a new pane differently.
  if (kind == kViewTrend) MatchTickMode(shown, frame_.menu.tickFirst);
}

void ViewCommands::ShowKLine() { HandChart(kViewKLine, {kViewTrend, kViewReport, kViewF10}); }

void ViewCommands::ShowTrend() { HandChart(kViewTrend, {kViewKLine, kViewReport, kViewF10}); }

void ViewCommands::ShowQuotes() {
  if (TMultiViewChild* active = host_.Active(); active && active->ViewKind() != kViewReport) frame_.ExecCommand(38);
}

void ViewCommands::KLineChart() {
  if (TMultiViewChild* active = host_.Active(); active && active->ViewKind() != kViewKLine) ShowChartKind(kViewKLine, -1);
}

void ViewCommands::TickChart() { ShowChartKind(kViewTrend, 1); }

void ViewCommands::MinuteChart() { ShowChartKind(kViewTrend, 0); }

// ---- Chart and view commands

void ViewCommands::Back() {
  TMultiViewChild* pane = host_.Active();
  if (!pane) return;
  QWidget* focus = pane->focusWidget();
  // Escape goes to the focused control inside the pane, as if typed there, so that control can
  // react first. Without such a control the pane's own window gets it.
  plat::HWND target = focus && pane->isAncestorOf(focus) ? plat::HandleOf(focus) : pane->Handle();
  plat::PostMessage(target, plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
}

void ViewCommands::ZoomStep(int step) {
  TMultiViewChild* pane = host_.Active();
  if (!pane) return;
  if (pane->ViewKind() == kViewTrend) {
    // The trend chart zooms on the Up and Down keys.
    if (auto* keys = dynamic_cast<ChartKeyOps*>(pane)) keys->FormKeyDown(step > 0 ? plat::VK_UP : plat::VK_DOWN, 0);
    return;
  }
  // Other kinds take the step as a font change: +1 or -1 travels as p1, and the zero instrument is
  // just a filler for the argument.
  pane->ViewCommand(kCmdFontStep, STKPTR(0, 0, 0), step, 0);
}

void ViewCommands::ZoomIn() { ZoomStep(+1); }

void ViewCommands::ZoomOut() { ZoomStep(-1); }

void ViewCommands::RefreshData() {
  TMultiViewChild* pane = host_.Active();
  if (!pane || !IsChartPane(*pane)) return;
  if (auto* chart = dynamic_cast<ChartFrameOps*>(pane)) chart->RequestData();
}

void ViewCommands::InfoWindow() {
  TMultiViewChild* pane = host_.Active();
  if (!pane || !IsChartPane(*pane)) return;
  if (auto* chart = dynamic_cast<ChartFrameOps*>(pane)) chart->ToggleInfoWindow();
}

void ViewCommands::SwitchPeriod(int code) { frame_.SwitchPeriod(code); }

void ViewCommands::KLinePeriod(TMenuItem& item) {
  // The menu items share this handler; each carries its period code in Tag. Unlike SwitchPeriod it
  // opens no chart and acts on an active K-line pane alone.
  if (auto* kline = TechOpsOf(host_.ActiveOfKind(kViewKLine))) kline->SetCycle(item.Tag);
}

void ViewCommands::Print() {
  if (TMultiViewChild* pane = host_.Active()) pane->PrintView();
}

void ViewCommands::ZoomPane() {
  TMultiViewChild* pane = host_.Active();
  // Reaches the zoom through the pane's command box, as if the left button went down at its point
  // (0, 0).
  if (pane && pane->cmdBox && pane->cmdBox->Handle()) plat::PostMessage(pane->cmdBox->Handle(), plat::WM_LBUTTONDOWN, 0, 0);
}

void ViewCommands::PostToOwnerPage(plat::UINT msg) {
  TMultiViewChild* pane = host_.Active();
  // The page learns which pane is meant from the pointer in lParam, which it receives later from
  // its queue, so the pane must still exist then.
  if (pane && pane->ownerPage) plat::PostMessage(pane->ownerPage->Handle(), msg, 0, reinterpret_cast<plat::LPARAM>(pane));
}

void ViewCommands::SplitAcross() { PostToOwnerPage(WM_PANE_SPLIT_H); }

// The message for this split is the number right after WM_PANE_SPLIT_H; the two must stay
// adjacent.
void ViewCommands::SplitDown() { PostToOwnerPage(WM_PANE_SPLIT_H + 1); }

void ViewCommands::ClosePane() { PostToOwnerPage(WM_PANE_CLOSE); }

void ViewCommands::ToggleLink() {
  TMenuItem* item = host_.Item("N11");
  item->Checked = !item->Checked;
  if (TMultiViewMain* page = host_.Page()) {
    // Writes one value to all panes of the page, replacing whatever each had. Once cleared, the
    // linked-pane search in ShowInLinkedPane has no candidates and views open in the active pane's
    // place.
    for (int i = 0; i < page->panes.GetCount(); ++i) page->panes.GetAt(i)->linked = item->Checked ? 1 : 0;
  }
}

}  // namespace zenterm
