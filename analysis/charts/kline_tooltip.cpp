/*
 * Works out the wording, value, slot range and position of hover tooltips from plain numbers,
 * without touching the view.
 */
#include "analysis/charts/kline_tooltip.h"

#include <algorithm>
#include <cstdio>

namespace zenterm {

namespace {

constexpr const char* kLineToolNames[28] = {
    "",         "两点直线",   "两点线段",   "平行线",     "正弦线",     "黄金分割线", "百分比线",
    "圆弧",     "股票箱",     "甘氏线",     "费波拉契周期线", "周期线", "速阻线",     "线性回归带",
    "线性回归通道", "文字",   "上箭头",     "下箭头",     "",           "",           "右下箭头",
    "左下箭头", "右上箭头",   "左上箭头",   "横线",       "竖线",       "上45度",     "下45度"};

}  // namespace

const char* LineToolName(int type) { return type >= 1 && type <= 27 ? kLineToolNames[type] : ""; }

std::string LineTooltipText(int type, int decimals, double value) {
  char text[160];
  std::snprintf(text, sizeof text, "%s（点击右键修改属性）\r\n%.*f", LineToolName(type), std::clamp(decimals, 0, 4), value);
  return text;
}

// For a pane from 0 to 220 and values 10 to 20 there are 200 rows, 20 per unit: row 217 gives 10,
// row 117 gives 15. A pane too low or a flat range gives min.
double MainPaneValueAt(const plat::RECT& pane, double min, double max, int y) {
  const double rows = pane.bottom - 3 - pane.top - 17;
  if (rows <= 0 || max == min) return min;
  return min + (pane.bottom - 3 - y) / (rows / (max - min));
}

HoverMark HoverMarkAt(const plat::RECT& mainPane, int y) {
  if (y > mainPane.bottom - 9 && y <= mainPane.bottom - 3) return HoverMark::ExRights;
  if (y >= mainPane.top + 15 && y < mainPane.top + 23) return HoverMark::InfoMine;
  return HoverMark::None;
}

// With pitch 1.2, n is 2, so slot 1 of 3 bars covers 0 to 2.
HoverSlots HoverSlotsAt(std::uint32_t slot, double pitch, std::uint32_t barCount) {
  const std::uint32_t n = pitch > 0 ? static_cast<std::uint32_t>(3 / pitch) : 0;
  HoverSlots s;
  s.lo = slot > n ? slot - n : 0;
  s.hi = slot + n;
  if (barCount > 0 && s.hi > barCount - 1) s.hi = barCount - 1;
  // A slot beyond the last bar would leave hi below lo; the range then shrinks to that slot.
  if (s.hi < s.lo) s.hi = s.lo;
  return s;
}

int TooltipLeft(int x, int width, int right) {
  // At x 950, width 100 and right edge 1000 the tooltip moves to 850.
  if (x + width > right) x -= width;
  return std::max(x, 0);
}

}  // namespace zenterm
