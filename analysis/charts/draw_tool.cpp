/*
 * Turns a drawing tool's number into its palette hint or into a new line object. One table indexed
 * by that number holds the hint and the two counts, and the constructors pass the number and its
 * counts to TLine. CreateDrawTool picks the class by the same number, so the table, the
 * constructor list and the switch have to stay in step. The classes differ only in what they hand
 * to the base; painting and hit tests for the curve tools branch on the line's type instead.
 */
#include "analysis/charts/draw_tool.h"

namespace zenterm {

namespace {

struct ToolInfo {
  // Never null: a row without a hint holds an empty string.
  const char* hint;
  // How many entries of Anchors the tool uses: the cycle lines read two slots, an arrow hangs on
  // one.
  std::uint16_t anchors;
  // Counts derived points, not clicked ones. The regression band fills Points[0..5], so 6; the
  // channel adds three extension ends at 6..8, so 9. The sine works from its anchors alone and has
  // 0.
  std::uint16_t points;
};

// By tool code 1..29; codes without a line object have no anchors.
constexpr ToolInfo kTools[kDrawToolCount + 1] = {
    {"", 0, 0},
    {"两点直线", 2, 3},     {"两点线段", 2, 3},   {"平行线", 2, 6},   {"正弦线", 2, 0},
    {"黄金分割线", 2, 14},  {"百分比线", 2, 10},  {"圆弧", 2, 0},     {"矩形", 2, 4},
    {"甘氏线", 2, 18},      {"费波拉契周期", 1, 0}, {"周期线", 2, 0},  {"速阻线", 2, 6},
    {"线形回归带", 2, 6},   {"回归通道", 2, 9},   {"文字", 1, 0},     {"上箭头", 1, 0},
    {"下箭头", 1, 0},       {"删除画线", 0, 0},   {"全部删除", 0, 0}, {"右下箭头", 1, 0},
    {"左下箭头", 1, 0},     {"右上箭头", 1, 0},   {"左上箭头", 1, 0}, {"水平线", 1, 0},
    {"垂直线", 1, 0},       {"上45度", 1, 0},     {"下45度", 1, 0},   {"螺历", 0, 0},
    {"复杂百分比", 2, 22},
};

}  // namespace

// The range test comes before the lookup because the table ends at row 29; code 30 would read past
// it.
const char* DrawToolHint(int code) { return code >= 1 && code <= kDrawToolCount ? kTools[code].hint : ""; }

bool IsStraightRayTool(int code) { return code == 1 || code == 2 || code == 3 || code == 9 || code == 12; }

// Index 2 is the last of the three points that codes 1 and 2 ask for, so lowering their count in
// the table would affect this write.
#define ZEN_DRAW_TOOL_CTOR(Name, code)                                                                  \
  Name::Name(const UtilSettings& theme) : TLine(theme, code, kTools[code].anchors, kTools[code].points) { \
    if (code == kToolLine || code == kToolSegment) Points[2].x = -1; /* reserved */                 \
  }
ZEN_DRAW_TOOL_CTOR(DrawDDLINE, 1)
ZEN_DRAW_TOOL_CTOR(DrawDOT_DOT, 2)
ZEN_DRAW_TOOL_CTOR(DrawPLINE, 3)
ZEN_DRAW_TOOL_CTOR(DrawSINLINE, 4)
ZEN_DRAW_TOOL_CTOR(DrawGOLDLINE, 5)
ZEN_DRAW_TOOL_CTOR(DrawPERLINE, 6)
ZEN_DRAW_TOOL_CTOR(DrawARCLINE, 7)
ZEN_DRAW_TOOL_CTOR(DrawRECTANGLE, 8)
ZEN_DRAW_TOOL_CTOR(DrawGUNSLINE, 9)
ZEN_DRAW_TOOL_CTOR(DrawFABCYCLELINE, 10)
ZEN_DRAW_TOOL_CTOR(DrawCYCLELINE, 11)
ZEN_DRAW_TOOL_CTOR(DrawSRLINE, 12)
ZEN_DRAW_TOOL_CTOR(DrawLRZONE, 13)
ZEN_DRAW_TOOL_CTOR(DrawLRCHANNEL, 14)
ZEN_DRAW_TOOL_CTOR(DrawTEXT, 15)
ZEN_DRAW_TOOL_CTOR(DrawUPARROW, 16)
ZEN_DRAW_TOOL_CTOR(DrawDOWNARROW, 17)
ZEN_DRAW_TOOL_CTOR(DrawTopLeftArrow, 20)
ZEN_DRAW_TOOL_CTOR(DrawTopRightArrow, 21)
ZEN_DRAW_TOOL_CTOR(DrawBottomLeftArrow, 22)
ZEN_DRAW_TOOL_CTOR(DrawBottomRightArrow, 23)
ZEN_DRAW_TOOL_CTOR(HorizontalLine, 24)
ZEN_DRAW_TOOL_CTOR(VerticalLine, 25)
ZEN_DRAW_TOOL_CTOR(AngularBisectorUp, 26)
ZEN_DRAW_TOOL_CTOR(AngularBisectorDown, 27)
ZEN_DRAW_TOOL_CTOR(DrawCOMPLEXPERLINE, 29)
#undef ZEN_DRAW_TOOL_CTOR

std::unique_ptr<TLine> CreateDrawTool(unsigned code, const UtilSettings& theme) {
  switch (code) {
    case 1: return std::make_unique<DrawDDLINE>(theme);
    case 2: return std::make_unique<DrawDOT_DOT>(theme);
    case 3: return std::make_unique<DrawPLINE>(theme);
    case 4: return std::make_unique<DrawSINLINE>(theme);
    case 5: return std::make_unique<DrawGOLDLINE>(theme);
    case 6: return std::make_unique<DrawPERLINE>(theme);
    case 7: return std::make_unique<DrawARCLINE>(theme);
    case 8: return std::make_unique<DrawRECTANGLE>(theme);
    case 9: return std::make_unique<DrawGUNSLINE>(theme);
    case 10: return std::make_unique<DrawFABCYCLELINE>(theme);
    case 11: return std::make_unique<DrawCYCLELINE>(theme);
    case 12: return std::make_unique<DrawSRLINE>(theme);
    case 13: return std::make_unique<DrawLRZONE>(theme);
    case 14: return std::make_unique<DrawLRCHANNEL>(theme);
    case 15: return std::make_unique<DrawTEXT>(theme);
    case 16: return std::make_unique<DrawUPARROW>(theme);
    case 17: return std::make_unique<DrawDOWNARROW>(theme);
    // For 20 to 23 the number, not the class name, decides the arrow: 20 is kToolArrowDownRight,
    // whose outline has its tip at (4, 4), right of and below the anchor.
    case 20: return std::make_unique<DrawTopLeftArrow>(theme);
    case 21: return std::make_unique<DrawTopRightArrow>(theme);
    case 22: return std::make_unique<DrawBottomLeftArrow>(theme);
    case 23: return std::make_unique<DrawBottomRightArrow>(theme);
    case 24: return std::make_unique<HorizontalLine>(theme);
    case 25: return std::make_unique<VerticalLine>(theme);
    case 26: return std::make_unique<AngularBisectorUp>(theme);
    case 27: return std::make_unique<AngularBisectorDown>(theme);
    case 29: return std::make_unique<DrawCOMPLEXPERLINE>(theme);
    // Callers must test for null. A negative int passed as code wraps to a large unsigned value
    // and also ends here.
    default: return nullptr;
  }
}

}  // namespace zenterm
