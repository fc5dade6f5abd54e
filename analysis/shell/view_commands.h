// The view switches and the commands on the active pane of the frame's menus and tool bar:
// chart kinds, back, zoom, refresh, the information window, periods, print, pane zoom, split,
// close and link. GUI thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "analysis/shell/menu_commands_host.h"
#include "platform/wintypes.h"

namespace zenterm {

class TMFrame;
struct FrameEnv;
struct VIEW_ATTR_12;

class ViewCommands {
 public:
  ViewCommands(MenuCommandsHost& host, TMFrame& frame) : host_(host), frame_(frame) {}
  ViewCommands(const ViewCommands&) = delete;
  ViewCommands& operator=(const ViewCommands&) = delete;

  void ShowKLine();          // K线图 (the tool button)
  void ShowTrend();          // 走势图 (the tool button)
  void ShowQuotes();         // 报价画面(&P)
  void KLineChart();         // K 线图(&K)
  void TickChart();          // 闪电图(&T)
  void MinuteChart();        // 分时图(&M)
  void Back();               // 后退
  void ZoomIn();             // 放大
  void ZoomOut();            // 缩小
  void RefreshData();        // 数据刷新
  void InfoWindow();         // 信息窗口
  void SwitchPeriod(int code);          // the period buttons
  void KLinePeriod(TMenuItem& item);    // the 变换周期 items
  void Print();              // 打印(&P)
  void ZoomPane();           // 窗口放大还原
  void SplitAcross();        // 横切(&H)
  void SplitDown();          // 竖切(&V)
  void ClosePane();          // 关闭窗口
  void ToggleLink();         // 联动(&S)

 private:
  // The record shown in a linked pane of its kind (view command 1 with p1 and p2), else in the
  // active pane's place; the pane that shows it.
  TMultiViewChild* ShowInLinkedPane(VIEW_ATTR_12& attr, int p1, std::intptr_t p2);
  // The active pane's instrument as a chart of the kind; tickMode 1 or 0 sets a trend's mode.
  void ShowChartKind(int kind, int tickMode);
  // The active pane's instrument and rows to a chart of the kind, from the kinds listed.
  void HandChart(int kind, std::initializer_list<int> from);
  void ZoomStep(int step);
  void PostToOwnerPage(plat::UINT msg);

  MenuCommandsHost& host_;
  TMFrame& frame_;
};

}  // namespace zenterm
