// The frame's menu commands that run a dialog or hand on: quote cycling, the default view
// properties, the password, the screen capture, the information boxes, periods, hot keys, the
// tools menu, the information and help commands, the alarms, trading and exit.
// GUI thread only.
#pragma once

#include <QPointer>

#include "analysis/shell/menu_commands_host.h"

namespace zenterm {

class TMFrame;
class Thotkeydlg;
struct FrameEnv;

class ToolCommands {
 public:
  ToolCommands(MenuCommandsHost& host, TMFrame& frame, const FrameEnv& env) : host_(host), frame_(frame), env_(env) {}
  ToolCommands(const ToolCommands&) = delete;
  ToolCommands& operator=(const ToolCommands&) = delete;

  void QuoteCycling();       // 循环报价
  void ViewOptions();        // 选项(&O): the default view properties
  void ChangePassword();     // 修改密码(&P)
  void ScreenCapture();      // 屏幕截图(&B)
  void UserInfo();           // 用户信息(&U)
  void About();              // 关于(&A)
  void PeriodOrder();        // 周期设置(&Y)
  void HotKeys();            // 热键定义(&H)
  void ToolsMenuOpens();     // 工具 opens
  void BlockSettings();      // 板块设置
  void QuoteColumns();       // 报价栏目
  // Also the tool buttons 新闻, 背景资料, 帮助 and 在线技术支持.
  void News();               // 即时新闻: command 44
  void Background();         // 背景资料: command 46
  void InfoMines();          // 信息地雷: the active view's information mines
  void HotkeyHelp();         // 快捷键: the hot-key help window, shown or closed
  void OnlineSupport();      // 在线支持: the companion messenger's window
  void ToggleAlarms();       // 预警开关(&O)
  void AlarmSettings();      // 预警设置(&S)
  void AlarmList();          // 预警列表(&L), and the 预警设置 tool button
  void TradingItem();        // Vexlo大师交易
  void TradingButton();      // 交易 (the tool button)
  void Exit();               // 退出系统

 private:
  void SetAlarmsOn(bool on);
  void AskAlarmsOn();

  MenuCommandsHost& host_;
  TMFrame& frame_;
  const FrameEnv& env_;
  QPointer<Thotkeydlg> hotkeyHelp_;   // the 快捷键 window while it is open
};

}  // namespace zenterm
