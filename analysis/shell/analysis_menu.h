// The 分析 menu: it acts only while the active pane is a K-line chart and hands each command to
// that view; opening it shows and checks its items as the view stands. GUI thread only.
#pragma once

#include <string>

#include "analysis/shell/menu_commands_host.h"

namespace zenterm {

struct FrameEnv;

// What the analysis menu asks of the K-line view besides its commands of TechViewOps.
class KLineMenuOps {
 public:
  virtual ~KLineMenuOps() = default;
  struct Overlay {
    bool present = false;   // the view has an overlay record
    int count = 0;          // overlaid instruments
    bool relative = false;  // the relative-axis flag
  };
  virtual Overlay OverlayState() const = 0;
  // The check of the view's own axis-reversal item, and the process-wide reverse-sub-charts choice.
  virtual bool AxisReversed() const = 0;
  virtual bool SubChartsReversed() const = 0;
  // The overlay axis: tag 0 relative, 1 absolute; the main axis: 0 value, 1 percentage, 2 logarithmic.
  virtual void SetOverlayAxis(int tag) = 0;
  virtual void SetMainScale(int tag) = 0;
  virtual void ReverseSubCharts() = 0;     // 反转副图
  virtual void EditIndexParams() = 0;      // 指标参数
  virtual void EditReferenceLines() = 0;   // 参考线
};

class AnalysisMenu {
 public:
  AnalysisMenu(MenuCommandsHost& host, const FrameEnv& env) : host_(host), env_(env) {}
  AnalysisMenu(const AnalysisMenu&) = delete;
  AnalysisMenu& operator=(const AnalysisMenu&) = delete;

  void MenuOpens();          // 分析 opens
  // 选择指标: one item per library group with its indicators; an indicator item puts the
  // indicator into the active K-line chart.
  void BuildIndexMenu();
  void RefreshIndex(const std::string& name);
  void ExRights(TMenuItem& item);      // 除权 items
  void Overlay();            // 商品叠加
  void Arbitrage();          // 套利分析
  void OverlayAxis(TMenuItem& item);   // 相对坐标, 绝对坐标
  void MainAxis(TMenuItem& item);      // 数值, 百分比, 对数坐标
  void ReverseMenuOpens();   // 坐标反转(&E) opens
  void ReverseAxis();        // 启用
  void ReverseSubCharts();   // 反转副图(&S)
  void IndexParameters();    // 指标参数(&P)
  void ReferenceLines();     // 参考线(&R)

 private:
  MenuCommandsHost& host_;
  const FrameEnv& env_;
};

}  // namespace zenterm
