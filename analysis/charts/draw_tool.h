// The drawing tools of the K-line chart, numbered by DrawToolType (the same number tags the
// palette buttons and the menu items Line1..Line29), and the factory that makes the line object
// of a tool. 18 (delete one line), 19 (delete all) and 28 (spiral calendar) are commands and make
// no line.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/charts/line_object.h"

namespace zenterm {

enum DrawToolType : std::uint16_t {
  kToolLine = 1,               // 两点直线
  kToolSegment = 2,            // 两点线段
  kToolParallel = 3,           // 平行线
  kToolSine = 4,               // 正弦线
  kToolGolden = 5,             // 黄金分割线
  kToolPercent = 6,            // 百分比线
  kToolArc = 7,                // 圆弧
  kToolRectangle = 8,          // 矩形
  kToolGann = 9,               // 甘氏线
  kToolFibCycle = 10,          // 费波拉契周期
  kToolCycle = 11,             // 周期线
  kToolSpeedResist = 12,       // 速阻线
  kToolRegressionBand = 13,    // 线形回归带
  kToolRegressionChannel = 14, // 回归通道
  kToolText = 15,              // 文字
  kToolUpArrow = 16,
  kToolDownArrow = 17,
  kToolDeleteLine = 18,        // command: deletes the line clicked next
  kToolDeleteAll = 19,         // command: deletes every line of the chart
  kToolArrowDownRight = 20,    // 右下箭头
  kToolArrowDownLeft = 21,     // 左下箭头
  kToolArrowUpRight = 22,      // 右上箭头
  kToolArrowUpLeft = 23,       // 左上箭头
  kToolHorizontal = 24,
  kToolVertical = 25,
  kToolUp45 = 26,
  kToolDown45 = 27,
  kToolSpiralCalendar = 28,    // command: switches the spiral calendar
  kToolComplexPercent = 29,
};
inline constexpr int kDrawToolCount = 29;

// The palette hint of a tool code 1..29 ("两点直线" ...); "" for other codes.
const char* DrawToolHint(int code);
// Tools whose creating click may lie outside the pane, and whose dragged end keeps the
// direction of the line (MapFromPixelOnLine): 1, 2, 3, 9 and 12.
bool IsStraightRayTool(int code);

// The tool's small picture in box (a 16 x 16 figure centred in it; "全部删除" and "螺" for the
// delete-all and calendar commands), drawn in colour.
void DrawToolGlyph(plat::HDC dc, int code, const plat::RECT& box, plat::COLORREF colour);

// A new line of the tool: codes 1..17, 20..27 and 29; null for every other code.
std::unique_ptr<TLine> CreateDrawTool(unsigned code, const UtilSettings& theme);

// The tool classes: each sets its code and point counts and adds nothing else.
#define ZEN_DRAW_TOOL_CLASS(Name)                \
  class Name : public TLine {                    \
   public:                                       \
    explicit Name(const UtilSettings& theme);    \
  };
ZEN_DRAW_TOOL_CLASS(DrawDDLINE)
ZEN_DRAW_TOOL_CLASS(DrawDOT_DOT)
ZEN_DRAW_TOOL_CLASS(DrawPLINE)
ZEN_DRAW_TOOL_CLASS(DrawSINLINE)
ZEN_DRAW_TOOL_CLASS(DrawGOLDLINE)
ZEN_DRAW_TOOL_CLASS(DrawPERLINE)
ZEN_DRAW_TOOL_CLASS(DrawARCLINE)
ZEN_DRAW_TOOL_CLASS(DrawRECTANGLE)
ZEN_DRAW_TOOL_CLASS(DrawGUNSLINE)
ZEN_DRAW_TOOL_CLASS(DrawFABCYCLELINE)
ZEN_DRAW_TOOL_CLASS(DrawCYCLELINE)
ZEN_DRAW_TOOL_CLASS(DrawSRLINE)
ZEN_DRAW_TOOL_CLASS(DrawLRZONE)
ZEN_DRAW_TOOL_CLASS(DrawLRCHANNEL)
ZEN_DRAW_TOOL_CLASS(DrawTEXT)
ZEN_DRAW_TOOL_CLASS(DrawUPARROW)
ZEN_DRAW_TOOL_CLASS(DrawDOWNARROW)
ZEN_DRAW_TOOL_CLASS(DrawTopLeftArrow)
ZEN_DRAW_TOOL_CLASS(DrawTopRightArrow)
ZEN_DRAW_TOOL_CLASS(DrawBottomLeftArrow)
ZEN_DRAW_TOOL_CLASS(DrawBottomRightArrow)
ZEN_DRAW_TOOL_CLASS(HorizontalLine)
ZEN_DRAW_TOOL_CLASS(VerticalLine)
ZEN_DRAW_TOOL_CLASS(AngularBisectorUp)
ZEN_DRAW_TOOL_CLASS(AngularBisectorDown)
ZEN_DRAW_TOOL_CLASS(DrawCOMPLEXPERLINE)
#undef ZEN_DRAW_TOOL_CLASS

}  // namespace zenterm
