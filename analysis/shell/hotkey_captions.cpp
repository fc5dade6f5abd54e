// The hot-key texts in the frame's menu captions and tool-button hints.
#include "analysis/shell/hotkey_captions.h"

#include <cstdio>

#include "analysis/core/hotkeys.h"
#include "analysis/core/user_settings.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_child.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"

namespace zenterm {

namespace {

// One text to fill in. The format goes to snprintf with the key text as its single argument, so it
// must hold exactly one "%s" and no other conversion.
struct CaptionRow {
  int command;
  const char* control;
  const char* format;   // "%s" is the key text
  bool hint;            // a tool button's hint rather than a menu caption
};

// A command may have several rows, one for each control that shows its key: 62 fills both a
// tool-button hint and a menu caption. The blanks before "%s" are part of the text shown.
constexpr CaptionRow kCaptions[] = {
    {59, "MenuItem95", "全屏显示      %s", false},
    {59, "N4", "全屏显示      %s", false},
    {76, "MenuItem109", "退出系统      %s", false},
    {60, "N57", "关闭窗口      %s", false},
    {67, "N65", "商品叠加      %s", false},
    {68, "A1", "套利分析      %s", false},
    {73, "CtrlR1", "启用          %s", false},
    {10, "MenuItem119", "日线      %s", false},
    {11, "MenuItem120", "周线      %s", false},
    {12, "MenuItem121", "月线      %s", false},
    {13, "N23", "季线      %s", false},
    {15, "N27", "任意天    %s", false},
    {2, "N28", "1分钟     %s", false},
    {3, "N31", "3分钟     %s", false},
    {4, "MenuItem122", "5分钟     %s", false},
    {5, "MenuItem123", "15分钟    %s", false},
    {6, "MenuItem124", "30分钟    %s", false},
    {7, "MenuItem125", "60分钟    %s", false},
    {8, "N1201", "120分钟   %s", false},
    {9, "N241", "240分钟   %s", false},
    {14, "N29", "任意分    %s", false},
    {70, "N42", "前复权      %s", false},
    {71, "N43", "后复权      %s", false},
    {69, "MenuItem128", "画线工具      %s", false},
    {69, "LineBtn", "画线工具 %s", true},
    {72, "N81", "指标管理      %s", false},
    {44, "N26", "即时新闻      %s", false},
    {44, "ToolButton5", "新闻 %s", true},
    {46, "F101", "背景资料      %s", false},
    {46, "ToolButton14", "背景资料 %s", true},
    {49, "N161", "信息地雷      %s", false},
    {50, "N44", "上证信息      %s", false},
    {51, "N45", "深证信息      %s", false},
    {48, "N37", "Vexlo大师交易  %s", false},
    {48, "ToolButton17", "交易 %s", true},
    {58, "N55", "循环报价      %s", false},
    {62, "ToolButton9", "数据刷新 %s", true},
    {62, "N22", "数据刷新      %s", false},
    {61, "ToolButton23", "页面循环 %s", true},
    {66, "ToolButton22", "信息窗口 %s", true},
    {81, "ToolButton19", "预警设置 %s", true},
    {81, "S1", "预警设置    %s", false},
};

}  // namespace

std::string FormatHotkeyCaption(const HotkeyDef& entry) { return FormatHotkeyCaptionText(entry); }

// Gives an empty text for a number outside 1 to kHotkeyCommands, and for a slot that does not
// carry the number asked for.
std::string HotkeyCaptionOf(const UtilSettings& settings, int command) {
  if (command < 1 || command > kHotkeyCommands) return {};
  // Commands count from 1 and slots from 0: command 59 is looked up in hotkeys[58], and its key is
  // used only if that entry says 59 too.
  const HotkeyDef& entry = settings.hotkeys[command - 1];
  return entry.command == command ? FormatHotkeyCaption(entry) : std::string();
}

// Works in two independent steps: the frame's own menus and buttons from the table, then each pane
// of the current page. Without shell commands the panes are still updated.
void TMFrame::UpdateHotkeyCaptions() {
  if (IShellCommands* commands = env_.commands) {
    const UtilSettings& settings = context_.App().Settings();
    for (const CaptionRow& row : kCaptions) {
      const std::string key = HotkeyCaptionOf(settings, row.command);
      char text[96];
      // If the key text of command 62 were "F5", ToolButton9 would get "数据刷新 F5". An empty key
      // text still writes the row, leaving the label and its blanks, so a key that was removed
      // disappears from the caption.
      std::snprintf(text, sizeof text, row.format, key.c_str());
      if (row.hint) {
        commands->SetHint(row.control, text);
      } else {
        commands->SetItemCaption(row.control, text);
      }
    }
  }
  if (!page_) return;
  // Runs from the last pane to the first and tests the count again before each access, so an index
  // that no longer exists is skipped if the list shrinks during an update.
  for (int i = page_->panes.GetCount() - 1; i >= 0; --i) {
    if (i < page_->panes.GetCount()) page_->panes.GetAt(i)->UpdateHotkeyCaptions();
  }
}

}  // namespace zenterm
