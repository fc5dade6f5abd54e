// The straight-line tools: two-point line and segment, parallel lines, the level tools (golden
// section, percentage, complex percentage), rectangle, Gann fan, speed-resistance lines, and the
// one-point horizontal, vertical and 45-degree lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/draw_tool_geometry.h"
#include "analysis/formula/chart_util.h"
#include "analysis/shell/shell_fonts.h"

namespace zenterm {

// NaN is turned into 0 first, because std::clamp lets it through and converting it to int is
// undefined. After the clamp the value lies within 1073741824 either way, so the cast always fits.
int TruncPixel(double value) {
  constexpr double kLimit = 1 << 30;
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

void ToolSegment(TLine& line, plat::HDC dc, int x0, int y0, int x1, int y1, bool dotted) {
  LinePoint a{x0, y0}, b{x1, y1};
  if (dotted) {
    line.DrawDottedSegmentAt(a, b, dc, 0);
  } else {
    line.DrawSegmentAt(a, b, dc, 0);
  }
}

bool NearSegment(const plat::POINT& p, int x0, int y0, int x1, int y1) {
  return PointNearSegment(p, plat::POINT{x0, y0}, plat::POINT{x1, y1});
}

namespace {

// Sets the pixel position only; the point's price stays as it was, which is why DeriveLevels
// stores it separately.
void Put(LinePoint& p, int x, int y) {
  p.x = x;
  p.y = y;
}

// Where the line through (x0, y0) and (x1, y1) enters the pane at its left edge and leaves it at
// its right edge, pulled onto the top or bottom edge when it crosses them first.
void ExtendedLine(int x0, int y0, int x1, int y1, const plat::RECT& r, LinePoint& e0, LinePoint& e1) {
  // Flat and upright lines are settled before the general case, which divides by both y1 - y0 and
  // x1 - x0. Two coinciding points count as flat.
  if (y0 == y1) {
    Put(e0, r.left, y0);
    Put(e1, r.right, y0);
    return;
  }
  if (x0 == x1) {
    Put(e0, x0, r.top);
    Put(e1, x0, r.bottom);
    return;
  }
  // With a pane 100 wide and 50 high and a line through (10, 10) and (20, 20), the right edge
  // gives y = 100, below the pane, so y becomes 50 and x is solved again as 50. A line wholly
  // above or below the pane gets the same point for both ends.
  auto at = [&](int edgeX, LinePoint& e) {
    int y = TruncPixel(y1 - static_cast<double>(y1 - y0) * (x1 - edgeX) / (x1 - x0));
    if (y < r.top || y > r.bottom) {
      y = y > r.bottom ? r.bottom : r.top;
      Put(e, TruncPixel(x1 - static_cast<double>(x1 - x0) * (y1 - y) / (y1 - y0)), y);
    } else {
      Put(e, edgeX, y);
    }
  };
  at(r.left, e0);
  at(r.right, e1);
}

// Moves p onto the pane along the segment (a, b)-(c, d); false when the segment cannot reach it.
bool ClipAlong(LinePoint& p, int a, int b, int c, int d, const plat::RECT& r) {
  bool horizontal = b == d, vertical = a == c;
  // Each mover solves the other coordinate from the segment's own ends and not from p, so rounding
  // does not build up when p is moved twice. For (-10, 0)-(10, 20) and a left edge at 0, p becomes
  // (0, 10). An upright segment is refused, since moving along it never changes x and c - a would
  // be a zero divisor.
  auto toX = [&](int edge) {
    if (vertical) return false;
    if (!horizontal) p.y = TruncPixel(d - static_cast<double>(d - b) * (c - edge) / (c - a));
    p.x = edge;
    return true;
  };
  auto toY = [&](int edge) {
    if (horizontal) return false;
    if (!vertical) p.x = TruncPixel(c - static_cast<double>(c - a) * (d - edge) / (d - b));
    p.y = edge;
    return true;
  };
  // The sideways moves come first and the vertical tests then look at the y they produced, so the
  // order of these tests matters.
  if (p.x < r.left && !toX(r.left)) return false;
  if (p.x > r.right && !toX(r.right)) return false;
  if (p.y < r.top && !toY(r.top)) return false;
  if (p.y > r.bottom && !toY(r.bottom)) return false;
  return true;
}

// The right and bottom edges count as inside, because the derived ray ends are placed exactly on
// them; a strict test would make PaintFan drop those rays.
bool InsidePane(const LinePoint& p, const plat::RECT& r) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// The level tools: how many levels, which two sit on the anchors, and their labels.
struct LevelTool {
  // Level k keeps its left end in Points[2 * k] and its right end in Points[2 * k + 1], so 11
  // levels take 22 points. Level 0 lies on the first anchor in each tool.
  int levels;
  int otherAnchorLevel;
  // Holds levels - 2 entries; PaintLevels walks it without a bounds check, so both numbers must
  // change together.
  const char* const* labels;   // for the levels other than the anchors', in order
};
constexpr const char* kGoldenLabels[] = {"38.2% ", "50%   ", "61.8% ", "161.8%", "261.8%"};
constexpr const char* kPercentLabels[] = {"25%", "50%", "75%"};
// Follows the level order of DeriveLevels: the seven inner eighths, then the two thirds.
constexpr const char* kComplexLabels[] = {"12.5%", "25%  ", "37.5%", "50%  ", "62.5%",
                                          "75%  ", "87.5%", "33.3%", "66.7%"};
// The anchors' ratios 0 and 1 come first, and the rest run in the order of kGoldenLabels. The last
// two lie beyond the second anchor.
constexpr float kGoldenRatios[] = {0.0f, 1.0f, 0.382f, 0.5f, 0.618f, 1.618f, 2.618f};

// A null result means the type is not a level tool; deriving, painting and hit testing all branch
// on that before their own switch.
const LevelTool* LevelToolOf(int type) {
  static constexpr LevelTool kGolden{7, 1, kGoldenLabels};
  static constexpr LevelTool kPercent{5, 4, kPercentLabels};
  static constexpr LevelTool kComplex{11, 8, kComplexLabels};
  switch (type) {
    case kToolGolden: return &kGolden;
    case kToolPercent: return &kPercent;
    case kToolComplexPercent: return &kComplex;
    default: return nullptr;
  }
}

// Fills a full-width row and a price for each level. PaintLevels and HitStraightTool read these
// points, so this has to run after an anchor or the pane changes.
void DeriveLevels(TLine& line, const LevelTool& tool) {
  const plat::RECT& r = line.Context.PaneRect;
  const CLineContext& c = line.Context;
  int y0 = line.Anchors[0].y, y1 = line.Anchors[1].y;
  for (int k = 0; k < tool.levels; ++k) {
    double exact;
    if (line.Type == kToolGolden) {
      // The fraction is kept here: with anchors at 100 and 200 the 38.2% level is about 138.2,
      // drawn at row 138 but priced from the unrounded position.
      exact = static_cast<float>(y0 + static_cast<float>(y1 - y0) * kGoldenRatios[k]);
    } else if (line.Type == kToolPercent) {
      // Integer arithmetic, multiplying before dividing so that k = 4 lands exactly on the second
      // anchor. From 10 to 20 the rows are 10, 12, 15, 17 and 20.
      exact = y0 + ((y1 - y0) * k) / 4;
    } else {
      // Levels 0 to 8 are eighths, with 8 on the second anchor; 9 and 10 are one and two thirds.
      // From 0 to 240 the last two are 80 and 160.
      exact = k <= 8 ? y0 + ((y1 - y0) * k) / 8 : y0 + (k - 8) * (y1 - y0) / 3;
    }
    int yk = TruncPixel(exact);
    // The top edge stands for MaxValue and the bottom for MinValue. In a pane from 0 to 200
    // showing 10 to 20, row 50 is worth 17.5. A pane without height would divide by zero, so it
    // takes MaxValue.
    float price = r.bottom != r.top
                      ? static_cast<float>(c.MaxValue - (exact - r.top) * (c.MaxValue - c.MinValue) / (r.bottom - r.top))
                      : static_cast<float>(c.MaxValue);
    Put(line.Points[2 * k], r.left, yk);
    Put(line.Points[2 * k + 1], r.right, yk);
    line.Points[2 * k].price = line.Points[2 * k + 1].price = price;
  }
  // Each anchor takes the row of its own level, so the two share one pixel row; x is left alone.
  line.Anchors[0].y = line.Points[0].y;
  line.Anchors[1].y = line.Points[2 * tool.otherAnchorLevel].y;
}

void PaintLevels(TLine& line, plat::HDC dc, const LevelTool& tool) {
  const plat::RECT& r = line.Context.PaneRect;
  auto font = CreateSwissFont(13, false, "Tahoma");
  plat::HFONT oldFont = plat::SelectObject(dc, font.get());
  plat::COLORREF oldColor = plat::SetTextColor(dc, line.LineColor(false));
  int oldMode = plat::SetBkMode(dc, plat::TRANSPARENT);
  // With at most 9 decimals even the largest float, 39 digits before the point, fits the 64-byte
  // price buffer.
  int decimals = std::min<int>(line.Context.Decimals, 9);
  int label = 0;
  for (int k = 0; k < tool.levels; ++k) {
    int y = line.Points[2 * k].y;
    bool anchorLevel = k == 0 || k == tool.otherAnchorLevel;
    // The golden section shows levels lying right on the top or bottom edge; the percentage tools
    // leave those out.
    bool shown = line.Type == kToolGolden ? (y >= r.top && y <= r.bottom) : (y > r.top && y < r.bottom);
    if (anchorLevel) {
      if (shown) ToolSegment(line, dc, r.left, y, r.right, y);
      continue;
    }
    // The label is taken before the visibility test, so a hidden level still uses up its own.
    // Otherwise, with 38.2% outside the pane, the 50% row would get its text.
    const char* text = tool.labels[label++];
    if (!shown) continue;
    ToolSegment(line, dc, r.left, y, r.right, y, true);
    plat::TextOut(dc, r.left + 4, y, text);
    char price[64];
    std::snprintf(price, sizeof price, "%-7.*f", decimals, static_cast<double>(line.Points[2 * k].price));
    plat::SIZE size{};
    // The width is measured with the trailing blanks that %-7 adds to short numbers, and these
    // count in the right alignment.
    plat::GetTextExtentPoint32(dc, price, size);
    plat::TextOut(dc, r.right - size.cx, y, price);
  }
  plat::SetBkMode(dc, oldMode);
  plat::SetTextColor(dc, oldColor);
  // The old font goes back before the created one is destroyed at the end of the function.
  plat::SelectObject(dc, oldFont);
}

// The end of the ray from A through T: on the top edge (rising) or bottom edge (falling), pulled
// back along the ray onto the right edge when it would lie beyond it; flat rays end on the right.
LinePoint RayToEdgeY(int ax, int ay, double tx, double ty, const plat::RECT& r) {
  LinePoint e;
  // A flat ray never meets the top or bottom edge, and the division by ty - ay below needs this
  // case gone.
  if (ty == ay) {
    Put(e, r.right, ay);
    return e;
  }
  int edge = ty < ay ? r.top : r.bottom;
  double x = ax + (tx - ax) * (edge - ay) / (ty - ay);
  // From (0, 100) through (10, 80) with top 0 and right 40, x comes to 50, so the end is pulled
  // back to (40, 20). Only the right edge is tested because both callers refuse a second anchor
  // left of the first.
  if (x > r.right && tx != ax) {
    Put(e, r.right, TruncPixel(ay + (ty - ay) * (r.right - ax) / (tx - ax)));
  } else {
    Put(e, TruncPixel(x), edge);
  }
  return e;
}

// The end of the ray from A through T on the right edge, pulled back onto the top (rising) or
// bottom (falling) edge when it would cross it first; vertical rays end on that edge.
LinePoint RayToEdgeX(int ax, int ay, double tx, double ty, bool rising, const plat::RECT& r) {
  LinePoint e;
  int edge = rising ? r.top : r.bottom;
  if (tx == ax) {
    Put(e, ax, edge);
    return e;
  }
  double y = ay + (ty - ay) * (r.right - ax) / (tx - ax);
  bool beyond = rising ? y < r.top : y > r.bottom;
  // The ty test prevents a division by zero: DeriveGann's step f is a whole number and can be 0,
  // making the ray flat.
  if (beyond && ty != ay) {
    Put(e, TruncPixel(ax + (tx - ax) * (edge - ay) / (ty - ay)), edge);
  } else {
    Put(e, r.right, TruncPixel(y));
  }
  return e;
}

// Makes nine rays from the first anchor. Rays 0 to 4 aim at fifths of the width at the second
// anchor's height, ray 4 passing through that anchor; rays 5 to 8 aim at fifths of the height at
// its column. With the second anchor to the left the old points stay, and painting and hit testing
// apply the same test to ignore them.
void DeriveGann(TLine& line) {
  const plat::RECT& r = line.Context.PaneRect;
  int x0 = line.Anchors[0].x, y0 = line.Anchors[0].y, x1 = line.Anchors[1].x, y1 = line.Anchors[1].y;
  if (x1 < x0) return;
  // Both steps are whole pixels, as the integer division happens before the conversion. For a
  // width of 52 the step is 10, and five steps would give 50, so the last ray takes x1 itself.
  double e = (x1 - x0) / 5, f = (y1 - y0) / 5;
  for (int k = 1; k <= 5; ++k) {
    double tx = k < 5 ? x0 + k * e : x1;
    line.Points[2 * (k - 1)] = line.Anchors[0];
    line.Points[2 * (k - 1) + 1] = RayToEdgeY(x0, y0, tx, y1, r);
  }
  // Stops at 4, since a fifth step would aim at the second anchor again, which ray 4 already
  // covers.
  for (int k = 1; k <= 4; ++k) {
    line.Points[2 * (k + 4)] = line.Anchors[0];
    line.Points[2 * (k + 4) + 1] = RayToEdgeX(x0, y0, x1, y0 + k * f, y1 < y0, r);
  }
}

void DeriveSpeedLines(TLine& line) {
  const plat::RECT& r = line.Context.PaneRect;
  int x0 = line.Anchors[0].x, y0 = line.Anchors[0].y, x1 = line.Anchors[1].x, y1 = line.Anchors[1].y;
  if (x1 < x0) return;
  double third = (y1 - y0) / 3.0, ty = y0;
  for (int m = 1; m <= 3; ++m) {
    // From 100 to 40 the rays aim at 80, 60 and 40. The last takes y1 itself, so rounding in the
    // running sum cannot move it off the second anchor.
    ty = m < 3 ? ty + third : y1;
    line.Points[2 * (m - 1)] = line.Anchors[0];
    line.Points[2 * (m - 1) + 1] = RayToEdgeY(x0, y0, x1, ty, r);
  }
}

// The rays of a fan; the one through B (the last) solid, only rays lying wholly in the pane.
void PaintFan(TLine& line, plat::HDC dc, int rays, int solidRay) {
  if (line.Anchors[1].x < line.Anchors[0].x) return;
  const plat::RECT& r = line.Context.PaneRect;
  for (int j = 0; j < rays; ++j) {
    const LinePoint &a = line.Points[2 * j], &b = line.Points[2 * j + 1];
    if (!InsidePane(a, r) || !InsidePane(b, r)) continue;
    ToolSegment(line, dc, a.x, a.y, b.x, b.y, j != solidRay);
  }
}

}  // namespace

// Painting and hit testing read what this leaves in line.Points, so it must run before them. The
// horizontal, vertical and 45-degree tools fall to the default: they derive nothing and work from
// the first anchor directly.
bool DeriveStraightTool(TLine& line, bool clipSegment) {
  const plat::RECT& r = line.Context.PaneRect;
  LinePoint* p = line.Points;
  const LinePoint* a = line.Anchors;
  if (const LevelTool* tool = LevelToolOf(line.Type)) {
    DeriveLevels(line, *tool);
    return true;
  }
  switch (line.Type) {
    case kToolLine:
      ExtendedLine(a[0].x, a[0].y, a[1].x, a[1].y, r, p[0], p[1]);
      return true;
    case kToolSegment: {
      // Only the copies are clipped. The anchors keep the true ends, so a later derivation with
      // another pane starts from the full segment.
      p[0] = a[0];
      p[1] = a[1];
      if (!clipSegment) return true;
      int sa = a[0].x, sb = a[0].y, sc = a[1].x, sd = a[1].y;
      return ClipAlong(p[0], sa, sb, sc, sd, r) && ClipAlong(p[1], sa, sb, sc, sd, r);
    }
    case kToolParallel: {
      // The pair 4, 5 is the line through the anchors; the other pairs are shifted up and down by
      // the anchors' height difference. Anchors at y 10 and 30 give copies 20 pixels above and
      // below. For a flat line the difference is 0 and all three coincide.
      int delta = a[1].y - a[0].y;
      ExtendedLine(a[0].x, a[0].y, a[1].x, a[1].y, r, p[4], p[5]);
      ExtendedLine(a[0].x, a[0].y - delta, a[1].x, a[1].y - delta, r, p[0], p[1]);
      ExtendedLine(a[0].x, a[0].y + delta, a[1].x, a[1].y + delta, r, p[2], p[3]);
      return true;
    }
    case kToolRectangle:
      // The corners go round the figure, so consecutive points, and the last with the first, form
      // the sides that are painted and hit.
      p[0] = a[0];
      p[2] = a[1];
      Put(p[1], a[1].x, a[0].y);
      Put(p[3], a[0].x, a[1].y);
      return true;
    case kToolGann:
      DeriveGann(line);
      return true;
    case kToolSpeedResist:
      DeriveSpeedLines(line);
      return true;
    default:
      return true;
  }
}

void PaintStraightTool(TLine& line, plat::HDC dc) {
  const plat::RECT& r = line.Context.PaneRect;
  const LinePoint* p = line.Points;
  const LinePoint& a = line.Anchors[0];
  if (const LevelTool* tool = LevelToolOf(line.Type)) {
    PaintLevels(line, dc, *tool);
    return;
  }
  switch (line.Type) {
    case kToolLine:
    case kToolSegment:
      ToolSegment(line, dc, p[0].x, p[0].y, p[1].x, p[1].y);
      break;
    case kToolParallel:
      for (int j : {4, 0, 2}) ToolSegment(line, dc, p[j].x, p[j].y, p[j + 1].x, p[j + 1].y);
      break;
    case kToolRectangle: {
      const LinePoint& b = line.Anchors[1];
      if (a.x < r.left || b.x >= r.right || a.y < r.top || a.y >= r.bottom) break;
      ToolSegment(line, dc, p[0].x, p[0].y, p[1].x, p[1].y);
      ToolSegment(line, dc, p[1].x, p[1].y, p[2].x, p[2].y);
      ToolSegment(line, dc, p[2].x, p[2].y, p[3].x, p[3].y);
      ToolSegment(line, dc, p[0].x, p[0].y, p[3].x, p[3].y);
      break;
    }
    case kToolGann:
      // The solid ray is the one through the second anchor: number 4 of DeriveGann's nine, and
      // number 2 of the three from DeriveSpeedLines.
      PaintFan(line, dc, 9, 4);
      break;
    case kToolSpeedResist:
      PaintFan(line, dc, 3, 2);
      break;
    case kToolHorizontal:
      if (a.y >= r.top && a.y < r.bottom) ToolSegment(line, dc, r.left, a.y, r.right, a.y);
      break;
    case kToolVertical:
      if (a.x >= r.left && a.x < r.right) ToolSegment(line, dc, a.x, r.top, a.x, r.bottom);
      break;
    case kToolUp45:
    case kToolDown45: {
      if (a.x < r.left || a.x >= r.right || a.y < r.top || a.y >= r.bottom) break;
      bool up = line.Type == kToolUp45;
      // The same d is used for x and y, which keeps the slope at 45 degrees, and the smaller
      // distance stops the line at the edge it meets first. Ten pixels from the right edge and
      // fifty from the top, a rising line is 10 long each way.
      int d = std::min(r.right - a.x, up ? a.y - r.top : r.bottom - a.y);
      ToolSegment(line, dc, a.x, a.y, a.x + d, up ? a.y - d : a.y + d);
      break;
    }
    default:
      break;
  }
}

int HitStraightTool(TLine& line, const plat::POINT& pt) {
  const plat::RECT& r = line.Context.PaneRect;
  const LinePoint* p = line.Points;
  const LinePoint& a = line.Anchors[0];
  auto near = [&](int i, int j) { return NearSegment(pt, p[i].x, p[i].y, p[j].x, p[j].y); };
  bool hit = false;
  if (const LevelTool* tool = LevelToolOf(line.Type)) {
    for (int k = 0; k < tool->levels && !hit; ++k) hit = near(2 * k, 2 * k + 1);
    return hit ? kLineBodyHit : -1;
  }
  switch (line.Type) {
    case kToolLine:
    case kToolSegment:
      hit = near(0, 1);
      break;
    case kToolParallel:
      hit = near(4, 5) || near(0, 1) || near(2, 3);
      break;
    case kToolRectangle:
      hit = near(0, 1) || near(1, 2) || near(2, 3) || near(0, 3);
      break;
    case kToolGann:
    case kToolSpeedResist: {
      if (line.Anchors[1].x < a.x) break;
      int rays = line.Type == kToolGann ? 9 : 3;
      // Each ray starts at the first anchor, so only the odd points, the far ends, are needed.
      for (int j = 0; j < rays && !hit; ++j) hit = NearSegment(pt, a.x, a.y, p[2 * j + 1].x, p[2 * j + 1].y);
      break;
    }
    case kToolHorizontal:
      hit = std::abs(pt.y - a.y) <= 2 && pt.x >= r.left && pt.x <= r.right;
      break;
    case kToolVertical:
      hit = std::abs(pt.x - a.x) <= 2 && pt.y >= r.top && pt.y <= r.bottom;
      break;
    case kToolUp45:
      // The far point 10000 pixels along the diagonal stands in for an open ray, so no pane edge
      // has to be worked out here.
      hit = NearSegment(pt, a.x, a.y, a.x + 10000, a.y - 10000);
      break;
    case kToolDown45:
      hit = NearSegment(pt, a.x, a.y, a.x + 10000, a.y + 10000);
      break;
    default:
      break;
  }
  return hit ? kLineBodyHit : -1;
}

}  // namespace zenterm
