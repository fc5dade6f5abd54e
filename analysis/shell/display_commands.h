// The check items of the frame's menus (trend and tick first, quote grid, tool bar, status bar),
// full screen, the themes and the time zones. GUI thread only.
#pragma once

#include <QRect>
#include <cstdint>

#include "analysis/shell/menu_commands_host.h"

namespace zenterm {

class TMFrame;
struct FrameEnv;

// Window state and geometry before full screen.
struct FullScreenMemory {
  int state = 0;   // 0 normal, 1 minimised, 2 maximised
  QRect geometry;
  std::uintptr_t style = 0;
};

class DisplayCommands {
 public:
  DisplayCommands(MenuCommandsHost& host, TMFrame& frame, const FrameEnv& env) : host_(host), frame_(frame), env_(env) {}
  DisplayCommands(const DisplayCommands&) = delete;
  DisplayCommands& operator=(const DisplayCommands&) = delete;

  void SystemMenuOpens();    // 系统 opens
  void ToggleTrendFirst();   // 走势图优先(&M)
  void ToggleTickFirst();    // 闪电图优先(&T)
  void ToggleReportGrid();   // 报价网格(&G)
  void ToggleToolBar();      // 工具栏(&O)
  void ToggleStatusBar();    // 状态栏(&S)
  void SetToolBarVisible(bool visible);
  void SetStatusBarVisible(bool visible);
  void ToggleFullScreen();   // 全屏显示
  void FullScreenButton();   // 全屏 (the tool button)
  bool FullScreen() const { return fullScreen_; }
  const FullScreenMemory& Memory() const { return memory_; }
  void ChooseTheme(TMenuItem& item);      // 显示风格(&S) items
  void NextTheme();                       // 显示风格 (the tool button)
  void ChooseTimeZone(TMenuItem& item);   // 参照时区 items

 private:
  void ReloadDisplay();

  MenuCommandsHost& host_;
  TMFrame& frame_;
  const FrameEnv& env_;
  bool fullScreen_ = false;
  FullScreenMemory memory_;
};

}  // namespace zenterm
