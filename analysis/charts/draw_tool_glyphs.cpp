// The small pictures of the drawing tools on the palette's buttons: each tool's figure in
// miniature, drawn with lines in a 16 x 16 box.
#include <initializer_list>
#include <vector>

#include "analysis/charts/draw_tool.h"
#include "platform/gdi_handles.h"

namespace zenterm {

namespace {

// One polyline with its own pen style. Coordinates run from 0 to 16 inclusive, so a figure using
// the whole box covers 17 pixels each way.
struct Stroke {
  std::vector<plat::POINT> points;   // in the 16 x 16 box
  bool dotted = false;
};
using Glyph = std::vector<Stroke>;

// Each inner list is a flat run of x, y pairs and becomes one open polyline: {3, 13, 13, 3} is a
// stroke from (3, 13) to (13, 3). A closed figure has to repeat its first point, as the rectangle
// does. The dotted flag covers the whole call, so a figure with both styles is made from two calls
// and Join.
Glyph Lines(std::initializer_list<std::initializer_list<int>> lines, bool dotted = false) {
  Glyph g;
  for (const auto& l : lines) {
    Stroke s{{}, dotted};
    for (auto it = l.begin(); it + 1 < l.end(); it += 2) s.points.push_back({*it, *(it + 1)});
    g.push_back(std::move(s));
  }
  return g;
}

// The strokes of a come first and are therefore painted first, below those of b.
Glyph Join(Glyph a, const Glyph& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Full-width rows, dotted unless the row equals solidA or solidB. The match is on the coordinate
// and not on the position in the list, so both must repeat values from rows.
Glyph Levels(std::initializer_list<int> rows, int solidA, int solidB) {
  Glyph g;
  for (int y : rows) g.push_back(Stroke{{{0, y}, {16, y}}, y != solidA && y != solidB});
  return g;
}

// Only the first column is solid; the ones after it are dotted.
Glyph Verticals(std::initializer_list<int> columns) {
  Glyph g;
  bool first = true;
  for (int x : columns) {
    g.push_back(Stroke{{{x, 0}, {x, 16}}, !first});
    first = false;
  }
  return g;
}

Glyph GlyphOf(int code) {
  switch (code) {
    case kToolLine: return Lines({{0, 16, 16, 0}});
    case kToolSegment: return Lines({{3, 13, 13, 3}, {2, 12, 4, 14}, {12, 2, 14, 4}});
    case kToolParallel: return Lines({{0, 11, 11, 0}, {5, 16, 16, 5}});
    case kToolSine: return Lines({{0, 8, 2, 4, 4, 2, 6, 4, 8, 8, 10, 12, 12, 14, 14, 12, 16, 8}});
    case kToolGolden: return Levels({1, 5, 8, 10, 15}, 1, 15);
    case kToolPercent: return Levels({1, 4, 8, 12, 15}, 1, 15);
    case kToolArc: return Lines({{0, 14, 2, 7, 5, 3, 8, 2, 11, 3, 14, 7, 16, 14}});
    case kToolRectangle: return Lines({{2, 3, 14, 3, 14, 13, 2, 13, 2, 3}});
    case kToolGann: return Join(Lines({{0, 16, 16, 0}}), Lines({{0, 16, 6, 0}, {0, 16, 16, 6}, {0, 16, 16, 11}}, true));
    case kToolFibCycle: return Verticals({1, 3, 5, 7, 10, 15});
    case kToolCycle: return Verticals({2, 7, 12});
    case kToolSpeedResist: return Join(Lines({{0, 16, 16, 0}}), Lines({{0, 16, 16, 5}, {0, 16, 16, 10}}, true));
    case kToolRegressionBand: return Join(Lines({{0, 12, 16, 4}}), Lines({{0, 8, 16, 0}, {0, 16, 16, 8}}, true));
    case kToolRegressionChannel:
      return Join(Lines({{0, 12, 10, 7}, {0, 8, 10, 3}, {0, 16, 10, 11}}), Lines({{10, 7, 16, 4}}, true));
    case kToolText: return Lines({{3, 15, 8, 1, 13, 15}, {5, 10, 11, 10}});
    case kToolUpArrow: return Lines({{8, 1, 3, 6, 6, 6, 6, 15, 10, 15, 10, 6, 13, 6, 8, 1}});
    case kToolDownArrow: return Lines({{8, 15, 3, 10, 6, 10, 6, 1, 10, 1, 10, 10, 13, 10, 8, 15}});
    case kToolDeleteLine: return Lines({{3, 3, 13, 13}, {13, 3, 3, 13}});
    case kToolArrowDownRight: return Lines({{13, 13, 13, 6, 2, 2, 13, 13, 6, 13}});
    case kToolArrowDownLeft: return Lines({{3, 13, 3, 6, 14, 2, 3, 13, 10, 13}});
    case kToolArrowUpRight: return Lines({{13, 3, 13, 10, 2, 14, 13, 3, 6, 3}});
    case kToolArrowUpLeft: return Lines({{3, 3, 3, 10, 14, 14, 3, 3, 10, 3}});
    case kToolHorizontal: return Lines({{0, 8, 16, 8}});
    case kToolVertical: return Lines({{8, 0, 8, 16}});
    case kToolUp45: return Lines({{1, 15, 15, 1}});
    case kToolDown45: return Lines({{1, 1, 15, 15}});
    case kToolComplexPercent: return Levels({1, 3, 5, 7, 8, 9, 11, 13, 15}, 1, 15);
    // An unknown code gives no strokes, so DrawToolGlyph paints nothing for it.
    default: return {};
  }
}

}  // namespace

void DrawToolGlyph(plat::HDC dc, int code, const plat::RECT& box, plat::COLORREF colour) {
  if (code == kToolDeleteAll || code == kToolSpiralCalendar) {
    plat::DcSaver saved(dc);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, colour);
    plat::RECT r = box;
    // The calendar's button is one character wide.
    plat::DrawText(dc, code == kToolSpiralCalendar ? "螺" : DrawToolHint(code), r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    return;
  }
  // The 16 x 16 picture centred in the box.
  int left = box.left + (box.right - box.left - 17) / 2, top = box.top + (box.bottom - box.top - 17) / 2;
  // The 17 in the offsets is the pixel count of 0 to 16. In a box 23 wide the margin is (23 - 17)
  // / 2 = 3, and the picture covers columns 3 to 19.
  for (const Stroke& s : GlyphOf(code)) {
    // The pen is declared before the saver and so destroyed after it, because a pen must not be
    // deleted while a device context still has it selected.
    plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(s.dotted ? plat::PS_DOT : plat::PS_SOLID, 1, colour));
    plat::DcSaver saved(dc, pen.get());
    std::vector<plat::POINT> points;
    for (plat::POINT p : s.points) points.push_back({left + p.x, top + p.y});
    plat::Polyline(dc, points.data(), static_cast<int>(points.size()));
  }
}

}  // namespace zenterm
