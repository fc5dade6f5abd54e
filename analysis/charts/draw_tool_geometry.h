// Inside the drawing tools: the figures each tool derives from its pixel anchors, paints and hits,
// split into the straight-line tools (draw_tool_lines.cpp) and the curve, cycle, regression and
// glyph tools (draw_tool_curves.cpp). TLine dispatches to them by its tool code.
#pragma once

#include "analysis/charts/line_object.h"

namespace zenterm {

// A real coordinate truncated toward zero, held far inside the int range so that a line through
// a distant point still converts.
int TruncPixel(double value);

// Tools whose figure draw_tool_curves.cpp owns.
bool IsCurveTool(int type);

// The derived points from the pixel anchors; false when the figure is not to be painted
// (a segment clipped away). clipSegment: the segment tool clips its copies to the pane.
bool DeriveStraightTool(TLine& line, bool clipSegment);
bool DeriveCurveTool(TLine& line);
void PaintStraightTool(TLine& line, plat::HDC dc);
void PaintCurveTool(TLine& line, plat::HDC dc);
// kLineBodyHit or -1 (the glyphs: 0 or -1), after the anchors were tested.
int HitStraightTool(TLine& line, const plat::POINT& p);
int HitCurveTool(TLine& line, const plat::POINT& p);

// A solid or dotted segment of the line between two pixel points, without handles.
void ToolSegment(TLine& line, plat::HDC dc, int x0, int y0, int x1, int y1, bool dotted = false);
// The slot offset of the Fibonacci cycle's k-th line: 0, 1, 2, 3, 5, 8, 13, ... (the Fibonacci
// numbers with the repeated 1 dropped).
long long FibonacciOffset(int k);

bool NearSegment(const plat::POINT& p, int x0, int y0, int x1, int y1);

}  // namespace zenterm
