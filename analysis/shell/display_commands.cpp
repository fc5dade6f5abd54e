// The check items of the frame's menus, full screen, the themes and the time zones.
#include "analysis/shell/display_commands.h"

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
#include "analysis/shell/shell_context.h"
#include "platform/msgbox.h"
#include "platform/msgwindow.h"
#include "platform/profile.h"
#include "platform/screen.h"
#include "platform/vkeys.h"


namespace zenterm {
// ---- Check items

void WriteSettingFlag(const UtilSettings& settings, const char* key, bool on) {
  // Stores a flag as the text 1 or 0 under Parameter in the user's SETTING.INI.
  plat::IniWriteString(UserFile(settings, "SETTING.INI"), "Parameter", key, on ? "1" : "0");
}

// Changes the state in memory and the check mark; unlike the grid and bar toggles it writes
// nothing to SETTING.INI.
void DisplayCommands::ToggleTrendFirst() {
  frame_.menu.trendFirst = !frame_.menu.trendFirst;
  host_.Item("MenuItem94")->Checked = frame_.menu.trendFirst;
}

void DisplayCommands::ToggleTickFirst() {
  frame_.menu.tickFirst = !frame_.menu.tickFirst;
  host_.Item("T1")->Checked = frame_.menu.tickFirst;
}

// Applies the new grid state to the open quote panes of the current page and then saves it. The
// flag is saved even when there is no page.
void DisplayCommands::ToggleReportGrid() {
  const bool on = !frame_.menu.reportGridding;
  frame_.menu.reportGridding = on;
  host_.Item("N51")->Checked = on;
  if (TMultiViewMain* page = host_.Page()) {
    for (int i = page->panes.GetCount() - 1; i >= 0; --i) {
      TMultiViewChild* pane = page->panes.GetAt(i);
      auto* report = dynamic_cast<ReportFrameOps*>(pane);
      // A pane must both offer the report operations and currently show the report view; either
      // test alone isn't enough.
      if (!report || pane->ViewKind() != kViewReport) continue;
      report->SetGridLines(on);
      report->RepaintGrid();
    }
  }
  WriteSettingFlag(frame_.Context().App().Settings(), "ReportGridding", on);
}

// Sets the state without saving it, so it also suits callers that must not touch SETTING.INI;
// ToggleToolBar adds the saving. Two menu items show this state and have to change together.
void DisplayCommands::SetToolBarVisible(bool visible) {
  frame_.menu.toolBar = visible;
  host_.Item("MenuItem100")->Checked = visible;
  host_.Item("N5")->Checked = visible;
  if (TToolBar* bar = host_.ToolBar1()) {
    bar->setVisible(visible);
    // The client area is laid out after the visibility change, so that it takes up or gives back
    // the bar's space.
    host_.LayoutClient();
  }
}

void DisplayCommands::SetStatusBarVisible(bool visible) {
  frame_.menu.statusBar = visible;
  host_.Item("MenuItem103")->Checked = visible;
  host_.Item("N6")->Checked = visible;
  if (env_.statusBar) env_.statusBar->SetVisible(visible);
  host_.LayoutClient();
}

void DisplayCommands::ToggleToolBar() {
  SetToolBarVisible(!frame_.menu.toolBar);
  // SetToolBarVisible has already stored the new state, so this saves the value after the switch.
  WriteSettingFlag(frame_.Context().App().Settings(), "ToolBar", frame_.menu.toolBar);
}

void DisplayCommands::ToggleStatusBar() {
  SetStatusBarVisible(!frame_.menu.statusBar);
  WriteSettingFlag(frame_.Context().App().Settings(), "StatusBar", frame_.menu.statusBar);
}

// Refreshes the two captions that depend on the current state. The connection item offers to
// disconnect only when both the info and the realtime client exist; with just one of them it still
// offers to connect.
void DisplayCommands::SystemMenuOpens() {
  host_.Item("C1")->Caption = frame_.Connection().InfoClient() && frame_.Connection().RealtimeClient() ? "断开连接(&D)" : "连接主站(&C)";
  TMultiViewMain* page = host_.Page();
  const bool zoomed = page && page->ZoomedPane();
  host_.Item("N54")->Caption = std::string(zoomed ? "窗口还原      " : "窗口放大      ") + HotkeyCaptionOf(frame_.Context().App().Settings(), 40);
}

// ---- Full screen

void DisplayCommands::ToggleFullScreen() {
  QWidget* window = frame_.Widget();
  fullScreen_ = !fullScreen_;
  host_.Item("MenuItem95")->Checked = fullScreen_;
  host_.Item("N4")->Checked = fullScreen_;
  if (TToolBar* bar = host_.ToolBar1()) bar->SetButtonDown(bar->Find("ToolButton8"), fullScreen_);
  if (!window) return;
  const plat::HWND hwnd = frame_.Handle();
  FullScreenMemory& m = memory_;
  if (fullScreen_) {
    // The desktop's panels belong to the window manager; the frame covers the whole screen.
    m.state = plat::IsZoomed(hwnd) ? 2 : plat::IsIconic(hwnd) ? 1 : 0;
    // The window state is recorded before this call, which ends it. The geometry is read
    // afterwards, so it is that of the normal window and not of the maximised one.
    window->showNormal();
    m.geometry = window->geometry();
    m.style = static_cast<std::uintptr_t>(plat::GetWindowLong(hwnd, plat::GWL_STYLE));
    // Removes the sizing border only when the window has one; the full original style stays in
    // m.style for the way back.
    if (m.style & plat::WS_THICKFRAME) plat::SetWindowLong(hwnd, plat::GWL_STYLE, static_cast<std::intptr_t>(m.style & ~plat::WS_THICKFRAME));
    window->setGeometry(0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN));
    plat::SetForegroundWindow(hwnd);
  } else {
    window->setGeometry(m.geometry);
    plat::SetWindowLong(hwnd, plat::GWL_STYLE, static_cast<std::intptr_t>(m.style));
    // Geometry and style are restored first, so the maximised or minimised window has its former
    // normal rectangle to return to.
    if (m.state == 2) window->showMaximized();
    if (m.state == 1) window->showMinimized();
    plat::SetForegroundWindow(hwnd);
    plat::PostMessage(hwnd, plat::WM_ACTIVATE, 1, 0);
  }
}

void DisplayCommands::FullScreenButton() {
  // The button's own state follows the menu item.
  if (TToolBar* bar = host_.ToolBar1()) bar->SetButtonDown(bar->Find("ToolButton8"), fullScreen_);
  // fullScreen_ changes only in this call, which then sets the button again to the new state.
  ToggleFullScreen();
}

// ---- Themes and time zones

void DisplayCommands::ReloadDisplay() {
  // The same reload as after the colour and font tool.
  if (frame_.Handle()) plat::SendMessage(frame_.Handle(), WM_SETTINGS_CHANGED, 0, 0);
}

void DisplayCommands::ChooseTheme(TMenuItem& item) {
  // Marked before the early return, so the clicked item carries the radio mark even when its theme
  // is already active.
  item.CheckRadio();
  UtilSettings& settings = frame_.Context().App().Settings();
  if (item.Tag == settings.lastTheme) return;
  settings.lastTheme = item.Tag;
  ReloadDisplay();
}

// Steps to the next theme and wraps round: if the last item's Tag is 4, theme 3 goes to 4 and 4
// goes to 0. With fewer than two themes there is nothing to switch.
void DisplayCommands::NextTheme() {
  TMenuItem* themes = host_.Item("N7");
  if (themes->Count() < 2) return;
  const int last = themes->Last()->Tag;
  UtilSettings& settings = frame_.Context().App().Settings();
  const int current = settings.lastTheme < last ? settings.lastTheme + 1 : 0;
  settings.lastTheme = current;
  // The theme number serves as the item's position here, so the menu must list its themes in Tag
  // order from 0.
  if (TMenuItem* item = themes->Items(current)) item->CheckRadio();
  ReloadDisplay();
}

// Sets the zone first and then refreshes the current page: chart panes are initialised again,
// quote reports only repaint, and other panes are left alone.
void DisplayCommands::ChooseTimeZone(TMenuItem& item) {
  UtilSettings& settings = frame_.Context().App().Settings();
  SetTimeZone(settings, settings.timeZones, item.Tag);
  item.CheckRadio();
  if (TMultiViewMain* page = host_.Page()) {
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

}  // namespace zenterm
