// The handlers of the frame's menus and tool buttons that act on the active pane, toggle a piece
// of the frame or change the display: view switches, chart commands, the analysis menu, check
// items, full screen, themes, time zones, tools, alarms, trading and exit.
#include <QWidget>
#include <algorithm>
#include <initializer_list>

#include "analysis/core/time_zones.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/shell/cmd_box.h"
#include "analysis/shell/block_steps.h"
#include "analysis/shell/command_views.h"
#include "analysis/shell/frame_close.h"
#include "analysis/shell/frame_menus.h"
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
  // The view offers only a toggle, so it is called just when the mode differs; otherwise a pane
  // already in the wanted mode would leave it. A null pane is accepted, which lets callers pass
  // the result of ShowInLinkedPane unchecked.
  if (!pane || pane->ViewKind() != kViewTrend || InTickMode(*pane) == tick) return;
  if (auto* trend = dynamic_cast<TrendViewOps*>(pane)) trend->ToggleTickChart();
}

}  // namespace

// ---- View switches

TMultiViewChild* TFrameMenus::ShowInLinkedPane(VIEW_ATTR_12& attr, int p1, std::intptr_t p2) {
  // Prefers a pane of the wanted kind already on the page and gives it the stock. Only when there
  // is none is the view opened at the active pane's split node. Null when there is no page or no
  // active pane.
  TMultiViewMain* page = Page();
  TMultiViewChild* active = Active();
  if (!page || !active) return nullptr;
  if (TMultiViewChild* found = page->FindPane(static_cast<std::int16_t>(attr.kind), false)) {
    // An existing pane takes its own reference to a handed row list.
    if (p2) AddRowListRef(RowListOf(attr.rowList));
    found->ViewCommand(kCmdShowStock, attr.stock.Get(), p1, p2);
    // When another pane is zoomed, the zoom moves to the pane found. The message is posted, so the
    // page acts on it after the present handler has returned.
    if (page->ZoomedPane() && page->ZoomedPane() != found) {
      plat::PostMessage(page->Handle(), WM_PANE_ZOOM, 0, reinterpret_cast<plat::LPARAM>(found));
    }
    return found;
  }
  return page->ShowViewInPane(active->splitNode, &attr, 1);
}

// tickMode is 1 for ticks, 0 for minutes and negative to leave the mode as it is.
void TFrameMenus::ShowChartKind(int kind, int tickMode) {
  TMultiViewChild* active = Active();
  if (!active) return;
  // A trend pane that is already active is switched in place, without looking for another trend
  // pane on the page.
  if (kind == kViewTrend && active->ViewKind() == kViewTrend) {
    if (tickMode >= 0) MatchTickMode(active, tickMode != 0);
    return;
  }
  VIEW_ATTR_12 attr;
  InitViewAttr(kind, &attr);
  attr.stock = active->attributes.stock;
  // With p2 at 0 no row list is handed over: the shown view gets just the stock and the active
  // pane's current block.
  TMultiViewChild* shown = ShowInLinkedPane(attr, static_cast<int>(active->attributes.currentBlock), 0);
  if (tickMode >= 0) MatchTickMode(shown, tickMode != 0);
}

void TFrameMenus::HandChart(int kind, std::initializer_list<int> from) {
  TMultiViewChild* active = Active();
  // Does nothing unless the active pane is of a kind listed in from. The tool buttons leave their
  // own target kind out of the list, so a click on the view already shown has no effect.
  if (!active || std::find(from.begin(), from.end(), active->ViewKind()) == from.end()) return;
  VIEW_ATTR_12 attr;
  // attr takes over what the active pane can hand on, and made is the row list created for it, if
  // any.
  RowList* made = PrepareHandover(*active, kind, false, false, attr);
  // The address of attr goes along as p2, which makes an existing pane take its own reference to
  // the row list. attr lives on this stack, so a pane has to copy what it needs during the call.
  TMultiViewChild* shown = ShowInLinkedPane(attr, static_cast<int>(active->attributes.currentBlock),
                                            reinterpret_cast<std::intptr_t>(&attr));
  // Has to come after the view was shown: only then is it known whether a pane took the list.
  DropUnusedRowList(made);
  // A handover to the trend follows the user's choice of ticks or minutes, the flag T1Click
  // toggles.
  if (kind == kViewTrend) MatchTickMode(shown, frame_.menu.tickFirst);
}

void TFrameMenus::ToolButton3Click() { HandChart(kViewKLine, {kViewTrend, kViewReport, kViewF10}); }

void TFrameMenus::ToolButton2Click() { HandChart(kViewTrend, {kViewKLine, kViewReport, kViewF10}); }

void TFrameMenus::N14Click() {
  if (TMultiViewChild* active = Active(); active && active->ViewKind() != kViewReport) frame_.ExecCommand(38);
}

void TFrameMenus::N16Click() {
  if (TMultiViewChild* active = Active(); active && active->ViewKind() != kViewKLine) ShowChartKind(kViewKLine, -1);
}

void TFrameMenus::TICK1Click() { ShowChartKind(kViewTrend, 1); }

void TFrameMenus::N15Click() { ShowChartKind(kViewTrend, 0); }

// ---- Chart and view commands

void TFrameMenus::ToolButton1Click() {
  TMultiViewChild* pane = Active();
  if (!pane) return;
  QWidget* focus = pane->focusWidget();
  // Escape goes to the focused widget inside the pane, so that it closes or cancels what the
  // keyboard is on; without such a widget the pane itself gets it.
  plat::HWND target = focus && pane->isAncestorOf(focus) ? plat::HandleOf(focus) : pane->Handle();
  plat::PostMessage(target, plat::WM_KEYDOWN, plat::VK_ESCAPE, 0);
}

void TFrameMenus::ZoomStep(int step) {
  TMultiViewChild* pane = Active();
  if (!pane) return;
  if (pane->ViewKind() == kViewTrend) {
    // The trend chart zooms on the Up and Down keys.
    if (auto* keys = dynamic_cast<ChartKeyOps*>(pane)) keys->FormKeyDown(step > 0 ? plat::VK_UP : plat::VK_DOWN, 0);
    return;
  }
  // The other views take the step, +1 or -1, as a change of font size.
  pane->ViewCommand(kCmdFontStep, STKPTR(0, 0, 0), step, 0);
}

void TFrameMenus::ToolButton6Click() { ZoomStep(+1); }

void TFrameMenus::ToolButton7Click() { ZoomStep(-1); }

void TFrameMenus::ToolButton9Click() {
  TMultiViewChild* pane = Active();
  if (!pane || !IsChartPane(*pane)) return;
  if (auto* chart = dynamic_cast<ChartFrameOps*>(pane)) chart->RequestData();
}

void TFrameMenus::ToolButton22Click() {
  TMultiViewChild* pane = Active();
  if (!pane || !IsChartPane(*pane)) return;
  if (auto* chart = dynamic_cast<ChartFrameOps*>(pane)) chart->N5Click();
}

void TFrameMenus::CycleClick(int code) { frame_.SwitchPeriod(code); }

void TFrameMenus::MenuItem119Click(TMenuItem& item) {
  // ActiveOfKind may answer null; dynamic_cast passes a null on, so another kind of active pane
  // ends here without effect. The menu item's Tag is the cycle.
  if (auto* kline = dynamic_cast<TechViewOps*>(ActiveOfKind(kViewKLine))) kline->SetCycle(item.Tag);
}

void TFrameMenus::MenuItem90Click() {
  if (TMultiViewChild* pane = Active()) pane->PrintView();
}

void TFrameMenus::N54Click() {
  TMultiViewChild* pane = Active();
  // Acts as a mouse press on the pane's command box at its top left corner, so the box's own
  // handler does the work.
  if (pane && pane->cmdBox && pane->cmdBox->Handle()) plat::PostMessage(pane->cmdBox->Handle(), plat::WM_LBUTTONDOWN, 0, 0);
}

void TFrameMenus::PostToOwnerPage(plat::UINT msg) {
  TMultiViewChild* pane = Active();
  // Posted, with the pane in lParam, so the page splits or closes the pane after this handler has
  // returned and not while it still runs.
  if (pane && pane->ownerPage) plat::PostMessage(pane->ownerPage->Handle(), msg, 0, reinterpret_cast<plat::LPARAM>(pane));
}

void TFrameMenus::N58Click() { PostToOwnerPage(WM_PANE_SPLIT_H); }

void TFrameMenus::N59Click() { PostToOwnerPage(WM_PANE_SPLIT_H + 1); }

void TFrameMenus::N57Click() { PostToOwnerPage(WM_PANE_CLOSE); }

void TFrameMenus::N11Click() {
  TMenuItem* item = Item("N11");
  item->Checked = !item->Checked;
  if (TMultiViewMain* page = Page()) {
    // Reaches the panes on the page at this moment, giving them all the same link state whatever
    // each had before.
    for (int i = 0; i < page->panes.GetCount(); ++i) page->panes.GetAt(i)->linked = item->Checked ? 1 : 0;
  }
}

// ---- Check items

void TFrameMenus::WriteFlag(const char* key, bool on) {
  // The flags are kept as the texts 1 and 0 in the Parameter section of the user's SETTING.INI.
  plat::IniWriteString(UserFile("SETTING.INI"), "Parameter", key, on ? "1" : "0");
}

void TFrameMenus::MenuItem94Click() {
  // The flag in frame_.menu is the state and the tick merely shows it. This handler and T1Click
  // change the running program only, while the grid, tool bar and status bar switches also write
  // their flag to the settings.
  frame_.menu.trendFirst = !frame_.menu.trendFirst;
  Item("MenuItem94")->Checked = frame_.menu.trendFirst;
}

void TFrameMenus::T1Click() {
  frame_.menu.tickFirst = !frame_.menu.tickFirst;
  Item("T1")->Checked = frame_.menu.tickFirst;
}

void TFrameMenus::N51Click() {
  const bool on = !frame_.menu.reportGridding;
  frame_.menu.reportGridding = on;
  Item("N51")->Checked = on;
  if (TMultiViewMain* page = Page()) {
    for (int i = page->panes.GetCount() - 1; i >= 0; --i) {
      TMultiViewChild* pane = page->panes.GetAt(i);
      auto* report = dynamic_cast<ReportFrameOps*>(pane);
      // Both tests are needed: the cast gives access to the grid calls and is null for panes
      // without them, and the kind keeps out panes that are not showing a report.
      if (!report || pane->ViewKind() != kViewReport) continue;
      report->SetGridLines(on);
      report->RepaintGrid();
    }
  }
  WriteFlag("ReportGridding", on);
}

void TFrameMenus::SetToolBarVisible(bool visible) {
  // Two menu items show this one flag, so both ticks are set together. Nothing is saved here; the
  // click handler writes the flag afterwards.
  frame_.menu.toolBar = visible;
  Item("MenuItem100")->Checked = visible;
  Item("N5")->Checked = visible;
  if (toolBar_) {
    toolBar_->setVisible(visible);
    // The client area is laid out again because the bar's space is freed or taken.
    LayoutClient();
  }
}

void TFrameMenus::SetStatusBarVisible(bool visible) {
  frame_.menu.statusBar = visible;
  Item("MenuItem103")->Checked = visible;
  Item("N6")->Checked = visible;
  if (env_.statusBar) env_.statusBar->SetVisible(visible);
  LayoutClient();
}

void TFrameMenus::MenuItem100Click() {
  // Both this and the status bar click flip the stored flag first and then save the new value,
  // read back from frame_.menu.
  SetToolBarVisible(!frame_.menu.toolBar);
  WriteFlag("ToolBar", frame_.menu.toolBar);
}

void TFrameMenus::MenuItem103Click() {
  SetStatusBarVisible(!frame_.menu.statusBar);
  WriteFlag("StatusBar", frame_.menu.statusBar);
}

void TFrameMenus::N1Click() {
  // Disconnecting is offered only when both clients exist; if either is missing the item offers to
  // connect.
  Item("C1")->Caption = frame_.InfoClient() && frame_.RealtimeClient() ? "断开连接(&D)" : "连接主站(&C)";
  TMultiViewMain* page = Page();
  const bool zoomed = page && page->ZoomedPane();
  // The caption is rebuilt whole, with the text of hotkey 40 after the padding.
  Item("N54")->Caption = std::string(zoomed ? "窗口还原      " : "窗口放大      ") + HotkeyCaptionOf(40);
}

// ---- Full screen

void TFrameMenus::MenuItem95Click() {
  QWidget* window = frame_.Widget();
  // Flipped together with the ticks and the button before the window is tested, so these agree
  // even when there is no window to resize.
  fullScreen_ = !fullScreen_;
  Item("MenuItem95")->Checked = fullScreen_;
  Item("N4")->Checked = fullScreen_;
  if (toolBar_) toolBar_->SetButtonDown(toolBar_->Find("ToolButton8"), fullScreen_);
  if (!window) return;
  const plat::HWND hwnd = frame_.Handle();
  FullScreenMemory& m = fullScreenMemory;
  if (fullScreen_) {
    // The desktop's panels belong to the window manager; the frame covers the whole screen.
    m.state = plat::IsZoomed(hwnd) ? 2 : plat::IsIconic(hwnd) ? 1 : 0;
    window->showNormal();
    // Read after showNormal, so it is the size of the normal window and not that of the maximised
    // one.
    m.geometry = window->geometry();
    m.style = static_cast<std::uintptr_t>(plat::GetWindowLong(hwnd, plat::GWL_STYLE));
    // The sizing border is taken off for full screen; m.style keeps the style as it was, for the
    // way back.
    if (m.style & plat::WS_THICKFRAME) plat::SetWindowLong(hwnd, plat::GWL_STYLE, static_cast<std::intptr_t>(m.style & ~plat::WS_THICKFRAME));
    window->setGeometry(0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN));
    plat::SetForegroundWindow(hwnd);
  } else {
    // Geometry and style come back before the window is maximised or minimised, so that a later
    // restore finds the normal size.
    window->setGeometry(m.geometry);
    plat::SetWindowLong(hwnd, plat::GWL_STYLE, static_cast<std::intptr_t>(m.style));
    if (m.state == 2) window->showMaximized();
    if (m.state == 1) window->showMinimized();
    plat::SetForegroundWindow(hwnd);
    // Posted, so the frame handles the activation after the changes above are done.
    plat::PostMessage(hwnd, plat::WM_ACTIVATE, 1, 0);
  }
}

void TFrameMenus::ToolButton8Click() {
  // The button's own state follows the menu item.
  if (toolBar_) toolBar_->SetButtonDown(toolBar_->Find("ToolButton8"), fullScreen_);
  MenuItem95Click();
}

// ---- Themes and time zones

void TFrameMenus::ReloadDisplay() {
  // The same reload as after the colour and font tool.
  if (frame_.Handle()) plat::SendMessage(frame_.Handle(), WM_SETTINGS_CHANGED, 0, 0);
}

void TFrameMenus::ColorClick(TMenuItem& item) {
  item.CheckRadio();
  // The radio mark is set even for the theme in use, but the costly reload is skipped.
  if (item.Tag == Settings().lastTheme) return;
  // Must be stored before ReloadDisplay: that sends its message, and the frame has handled it by
  // the time the call returns.
  Settings().lastTheme = item.Tag;
  ReloadDisplay();
}

void TFrameMenus::ToolButton15Click() {
  TMenuItem* themes = Item("N7");
  if (themes->Count() < 2) return;
  const int last = themes->Last()->Tag;
  // Steps to the next theme and wraps after the last: with a last Tag of 3, theme 2 goes to 3 and
  // theme 3 to 0.
  const int current = Settings().lastTheme < last ? Settings().lastTheme + 1 : 0;
  Settings().lastTheme = current;
  // The theme number serves as the position in the menu, so the Tags have to run 0, 1, 2 in menu
  // order.
  if (TMenuItem* item = themes->Items(current)) item->CheckRadio();
  ReloadDisplay();
}

void TFrameMenus::ReferZoneClick(TMenuItem& item) {
  // The zone is set before the panes are gone through, as they draw their times from it: charts
  // are initialised anew, reports only repaint their grid.
  SetTimeZone(TimeZones(), item.Tag);
  item.CheckRadio();
  if (TMultiViewMain* page = Page()) {
    for (int i = page->panes.GetCount() - 1; i >= 0; --i) {
      TMultiViewChild* pane = page->panes.GetAt(i);
      if (IsChartPane(*pane)) {
        pane->InitView();
      } else if (auto* report = dynamic_cast<ReportFrameOps*>(pane); report && pane->ViewKind() == kViewReport) {
        report->RepaintGrid();
      }
    }
  }
}

// ---- Tools

void TFrameMenus::MenuItem143Click() {
  // Column editing is offered only while a report is active, the same condition under which
  // MenuItem145Click acts.
  Item("MenuItem145")->Visible = ActiveOfKind(kViewReport) != nullptr;
  // Greyed while no block dialog is registered.
  Item("MenuItem144")->Enabled = HasBlockManager();
}

void TFrameMenus::MenuItem144Click() { RunBlockManager(frame_.Handle()); }

void TFrameMenus::MenuItem145Click() {
  if (auto* list = dynamic_cast<ReportViewOps*>(ActiveOfKind(kViewReport))) list->EditColumns();
}

// ---- Alarms

void TFrameMenus::SetAlarmsOn(bool on) {
  // Flag and tick change together here, so code that switches the alarms should go through this
  // method.
  frame_.menu.alarmsOn = on;
  Item("O1")->Checked = on;
}

void TFrameMenus::O1Click() { SetAlarmsOn(!frame_.menu.alarmsOn); }

void TFrameMenus::AskAlarmsOn() {
  // Asks only while the alarms are off. The answer does not hold up the callers: after a No they
  // still open their window, with the alarms left off.
  if (frame_.menu.alarmsOn) return;
  if (plat::MessageBox(frame_.Handle(), "预警功能已禁用。要启用吗?  ", "确认",
                       plat::MB_TOPMOST | plat::MB_ICONQUESTION | plat::MB_YESNO) == plat::IDYES) {
    SetAlarmsOn(true);
  }
}

void TFrameMenus::S1Click() {
  AskAlarmsOn();
  if (env_.alarms) env_.alarms->ShowAlarmSettings();
}

void TFrameMenus::L1Click() {
  AskAlarmsOn();
  if (env_.alarms) env_.alarms->ShowAlarmWindow();
}

void TFrameMenus::ToolButton19Click() { L1Click(); }

// ---- Trading and exit

void TFrameMenus::N37Click() {
  if (!toolBar_) return;
  TToolButton* button = toolBar_->Find("ToolButton17");
  // The handler called next reads the button's state as the wanted one, so the menu item has to
  // flip the button first.
  toolBar_->SetButtonDown(button, !button->Down);
  ToolButton17Click();
}

void TFrameMenus::ToolButton17Click() {
  // By now the button is in its new state. Without a tool bar the flag last stored is used, which
  // leaves the panel's state as it was.
  const bool down = toolBar_ ? toolBar_->Find("ToolButton17")->Down : frame_.menu.tradeButtonDown;
  frame_.menu.tradeButtonDown = down;
  Item("N37")->Checked = down;
  ITradingPanel* trading = env_.trading;
  // Flag and tick are already updated, so they hold even when there is no trading panel.
  if (!trading) return;
  if (down) {
    trading->ShowPanel(true);
    return;
  }
  // The layout is kept for the investor of the last login while the panel is hidden.
  if (auto* close = dynamic_cast<TradingCloseOps*>(trading)) {
    const std::string investor = trading->InvestorId();
    // Read before the panel is hidden, while its layout still counts as visible. Nothing is saved
    // for an empty investor id or for a panel that was not visible.
    const TradePanelLayout layout = close->PanelLayout();
    if (!investor.empty() && layout.visible) SaveTradePanelLayout(investor, layout);
  }
  trading->ShowPanel(false);
  // The keyboard goes back to the page, as the focus may have been in the panel just hidden.
  if (TMultiViewMain* page = Page()) plat::SetFocus(page->Handle());
}

void TFrameMenus::MenuItem109Click() {
  // Takes the same way as the close command of the window's system menu. Being posted, it lets
  // this menu handler finish before the frame begins to close.
  if (frame_.Handle()) plat::PostMessage(frame_.Handle(), plat::WM_SYSCOMMAND, plat::SC_CLOSE, 0);
}

}  // namespace zenterm
