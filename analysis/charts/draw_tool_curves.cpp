// The tools whose figure is not a set of straight lines between derived points: sine and arc
// curves, Fibonacci-cycle and cycle lines on bar slots, the regression band and channel over the
// closing prices, and the glyphs (text note and arrows) at one anchor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/charts/draw_tool.h"
#include "analysis/charts/draw_tool_geometry.h"
#include "analysis/formula/paint/paint_support.h"
#include "analysis/shell/shell_fonts.h"
#include "platform/gdi_handles.h"

namespace zenterm {

bool IsCurveTool(int type) {
  switch (type) {
    case kToolSine: case kToolArc: case kToolFibCycle: case kToolCycle: case kToolRegressionBand:
    case kToolRegressionChannel: case kToolText: case kToolUpArrow: case kToolDownArrow:
    case kToolArrowDownRight: case kToolArrowDownLeft: case kToolArrowUpRight: case kToolArrowUpLeft:
      return true;
    default:
      return false;
  }
}

namespace {

// Vertical lines far beyond any pane: the walks stop long before this.
constexpr int kMaxSlotLines = 100000;

bool WithinRows(int y, const plat::RECT& r) { return y >= r.top && y <= r.bottom; }

// ---- sine ----

int SineY(int x, int x0, int y0, int x1, int amp) {
  return y0 + TruncPixel(std::sin((x - x0) * 3.14159 / (2.0 * (x1 - x0))) * amp);
}

void PaintSine(TLine& line, plat::HDC dc) {
  const plat::RECT& r = line.Context.PaneRect;
  int x0 = line.Anchors[0].x, y0 = line.Anchors[0].y, x1 = line.Anchors[1].x;
  int amp = line.Anchors[1].y - y0;
  if (x1 == x0) {
    ToolSegment(line, dc, x0, y0 + std::abs(amp), x0, y0 - std::abs(amp));
    return;
  }
  // Each walk starts at A, or just outside the pane when A lies beyond it: the columns further
  // out draw nothing that shows, and a far-off anchor would cost a step per column.
  auto walk = [&](int step, int end) {
    int from = step < 0 ? std::min(x0, static_cast<int>(r.right)) : std::max(x0, static_cast<int>(r.left) - 1);
    int px = from, py = SineY(from, x0, y0, x1, amp);
    for (int x = from + step; step < 0 ? x >= end : x <= end; x += step) {
      int y = SineY(x, x0, y0, x1, amp);
      if (WithinRows(py, r) && WithinRows(y, r)) ToolSegment(line, dc, px, py, x, y);
      px = x;
      py = y;
    }
  };
  walk(-1, r.left);
  walk(1, r.right - 1);
}

bool HitSine(TLine& line, const plat::POINT& p) {
  int x0 = line.Anchors[0].x, y0 = line.Anchors[0].y, x1 = line.Anchors[1].x;
  int amp = line.Anchors[1].y - y0;
  if (std::abs(p.y - y0) > std::abs(amp)) return false;
  if (x1 == x0) return NearSegment(p, x0, y0 + std::abs(amp), x0, y0 - std::abs(amp));
  int q0 = SineY(p.x, x0, y0, x1, amp), qp = SineY(p.x + 1, x0, y0, x1, amp), qm = SineY(p.x - 1, x0, y0, x1, amp);
  return NearSegment(p, p.x + 1, qp, p.x - 1, qm) || IsNearPoint(p.x, p.y, p.x, q0) ||
         NearSegment(p, p.x, q0, p.x + 1, qp) || NearSegment(p, p.x, q0, p.x - 1, qm);
}

// ---- arc ----

// Half an ellipse with one end at A and its middle at B. Rows of the walk: 1 lower half (B to the
// lower right), 2 right half (B right, level or above), 3 left half (B left or in A's column,
// below), 4 upper half (B left or in A's column, level or above).
struct ArcShape {
  int row;
  int cx, cy, a, b;
  int radius() const { return row == 1 || row == 4 ? a : b; }
};

ArcShape ArcOf(const TLine& line) {
  int x0 = line.Anchors[0].x, y0 = line.Anchors[0].y, x1 = line.Anchors[1].x, y1 = line.Anchors[1].y;
  ArcShape s{};
  s.a = std::abs(x1 - x0);
  s.b = std::abs(y1 - y0);
  if (x0 < x1) {
    s.row = y0 < y1 ? 1 : 2;
  } else {
    s.row = y0 < y1 ? 3 : 4;
  }
  if (s.row == 1 || s.row == 4) {
    s.cx = x1;
    s.cy = y0;
  } else {
    s.cx = x0;
    s.cy = y1;
  }
  return s;
}

// sqrt((r1^2 - d^2) x r2^2 / r1^2), a negative radicand counting as 0.
int EllipseOffset(double r1, double d, double r2) {
  if (r1 == 0) return 0;
  double v = (r1 * r1 - d * d) * r2 * r2 / (r1 * r1);
  return TruncPixel(std::sqrt(std::max(0.0, v)));
}

void PaintArc(TLine& line, plat::HDC dc) {
  const plat::RECT& r = line.Context.PaneRect;
  ArcShape s = ArcOf(line);
  if (s.radius() == 0) return;
  int x0 = line.Anchors[0].x, y0 = line.Anchors[0].y;
  // The walk's point i (point 0 is its first end). Steps that lie wholly outside the pane on the
  // side the walk comes from are skipped, so a far-off anchor costs nothing.
  auto point = [&](long long i) -> plat::POINT {
    double d = static_cast<double>(i);
    switch (s.row) {
      case 1: return {TruncPixel(x0 + d), y0 + EllipseOffset(s.a, s.a - d, s.b)};
      case 2: return {x0 + EllipseOffset(s.b, s.b - d, s.a), TruncPixel(y0 - d)};
      case 3: return {x0 - EllipseOffset(s.b, s.b - d, s.a), TruncPixel(y0 + d)};
      default: return {TruncPixel(s.cx - s.a + d), y0 - EllipseOffset(s.a, s.a - d, s.b)};
    }
  };
  long long steps = 2LL * s.radius(), start = 0;
  switch (s.row) {
    case 1: start = static_cast<long long>(r.left) - 1 - x0; break;
    case 2: start = static_cast<long long>(y0) - r.bottom - 1; break;
    case 3: start = static_cast<long long>(r.top) - 1 - y0; break;
    default: start = static_cast<long long>(r.left) - (static_cast<long long>(s.cx) - s.a); break;
  }
  start = std::clamp(start, 0LL, steps);
  plat::POINT prev = point(start);
  for (long long i = start + 1; i <= steps; ++i) {
    plat::POINT p = point(i);
    if ((s.row == 1 && p.x > r.right) || (s.row == 2 && p.y < r.top) || (s.row == 3 && p.y > r.bottom)) break;
    if (s.row == 4 && p.x > r.right) break;   // nothing further shows
    if (WithinRows(prev.y, r) && WithinRows(p.y, r)) ToolSegment(line, dc, prev.x, prev.y, p.x, p.y);
    prev = p;
  }
}

bool HitArc(TLine& line, const plat::POINT& p) {
  ArcShape s = ArcOf(line);
  if (s.radius() == 0 || std::abs(p.x - s.cx) > s.a || std::abs(p.y - s.cy) > s.b) return false;
  int dx = p.x - s.cx, dy = p.y - s.cy;
  if (s.row == 1 || s.row == 4) {
    int y = s.cy + (s.row == 1 ? 1 : -1) * EllipseOffset(s.a, dx, s.b);
    if (std::abs(p.y - y) <= 3) return true;
    if (s.b == 0) return false;
    int w = EllipseOffset(s.b, dy, s.a);
    return std::abs(p.x - (s.cx - w)) <= 3 || std::abs(p.x - (s.cx + w)) <= 3;
  }
  int x = s.cx + (s.row == 2 ? 1 : -1) * EllipseOffset(s.b, dy, s.a);
  if (std::abs(p.x - x) <= 3) return true;
  if (s.a == 0) return false;
  int h = EllipseOffset(s.a, dx, s.b);
  return std::abs(p.y - (s.cy - h)) <= 3 || std::abs(p.y - (s.cy + h)) <= 3;
}

// ---- Fibonacci cycle and cycle lines ----

// The x of each line the walk draws, in order: slots FirstBar + first + offset, while inside the pane.
template <typename Offsets>
std::vector<int> SlotLines(const CLineContext& c, int first, Offsets next) {
  std::vector<int> xs;
  const plat::RECT& r = c.PaneRect;
  if (!(c.Pitch() > 0)) return xs;
  for (int k = 0; k < kMaxSlotLines; ++k) {
    long long offset = next(k);
    if (offset > kMaxSlotLines || offset < -kMaxSlotLines) break;
    int x = SlotCentre(c, c.FirstBar + first + static_cast<int>(offset));
    if (x < r.left || x >= r.right) break;
    xs.push_back(x);
  }
  return xs;
}


bool SlotVisible(const CLineContext& c, int s) { return s >= 0 && s < c.VisibleBars; }

std::vector<int> FibCycleLines(const TLine& line) {
  int f = SlotOffsetAt(line.Context, line.Anchors[0].x);
  if (!SlotVisible(line.Context, f)) return {};
  return SlotLines(line.Context, f, FibonacciOffset);
}

std::vector<int> CycleLines(const TLine& line) {
  const CLineContext& c = line.Context;
  int f = SlotOffsetAt(c, line.Anchors[0].x), g = SlotOffsetAt(c, line.Anchors[1].x);
  if (!SlotVisible(c, f) || !SlotVisible(c, g)) return {};
  if (g == f) {
    int x = SlotCentre(c, c.FirstBar + f);
    if (x >= c.PaneRect.left && x < c.PaneRect.right) return {x};
    return {};
  }
  return SlotLines(c, f, [step = g - f](int k) { return static_cast<long long>(k) * step; });
}

void PaintSlotLines(TLine& line, plat::HDC dc, const std::vector<int>& xs, bool labels) {
  const plat::RECT& r = line.Context.PaneRect;
  for (std::size_t k = 0; k < xs.size(); ++k) ToolSegment(line, dc, xs[k], r.top, xs[k], r.bottom, k != 0);
  if (!labels || xs.empty()) return;
  auto font = CreateSwissFont(13, false, "Tahoma");
  plat::HFONT oldFont = plat::SelectObject(dc, font.get());
  plat::COLORREF oldColor = plat::SetTextColor(dc, line.LineColor(false));
  int oldMode = plat::SetBkMode(dc, plat::TRANSPARENT);
  for (std::size_t k = 0; k < xs.size(); ++k) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", FibonacciOffset(static_cast<int>(k)));
    plat::TextOut(dc, xs[k] + 2, r.top, text);
  }
  plat::SetBkMode(dc, oldMode);
  plat::SetTextColor(dc, oldColor);
  plat::SelectObject(dc, oldFont);
}

bool HitSlotLines(const TLine& line, const plat::POINT& p, const std::vector<int>& xs) {
  const plat::RECT& r = line.Context.PaneRect;
  for (int x : xs) {
    if (NearSegment(p, x, r.top, x, r.bottom)) return true;
  }
  return false;
}

// ---- regression band and channel ----

// y of the line through a and b at column x (a's y when the line is vertical).
double YOnLine(const LinePoint& a, const LinePoint& b, double x) {
  if (a.x == b.x) return a.y;
  return a.y + static_cast<double>(b.y - a.y) * (x - a.x) / (b.x - a.x);
}

// Moves p along the line a-b onto row y.
void OntoRow(LinePoint& p, const LinePoint& a, const LinePoint& b, int y) {
  if (a.y != b.y) p.x = TruncPixel(a.x + static_cast<double>(b.x - a.x) * (y - a.y) / (b.y - a.y));
  p.y = y;
}

// The extension of a-b to the right edge, held within the pane's rows.
void Extend(LinePoint& out, const LinePoint& a, const LinePoint& b, const plat::RECT& r) {
  out.x = r.right;
  out.y = TruncPixel(YOnLine(a, b, r.right));
  if (out.y < r.top) {
    if (a.y == b.y) out.x = a.x; else OntoRow(out, a, b, r.top);
    out.y = r.top;
  } else if (out.y > r.bottom) {
    if (a.y == b.y) out.x = a.x; else OntoRow(out, a, b, r.bottom);
    out.y = r.bottom;
  }
}

// The first of the pair above the pane onto its top, then the first at or below its bottom onto
// the last row, each along the line.
void ClipPair(LinePoint& p, LinePoint& q, const plat::RECT& r) {
  LinePoint a = p, b = q;
  if (p.y < r.top) OntoRow(p, a, b, r.top);
  else if (q.y < r.top) OntoRow(q, a, b, r.top);
  if (p.y >= r.bottom) OntoRow(p, a, b, r.bottom - 1);
  else if (q.y >= r.bottom) OntoRow(q, a, b, r.bottom - 1);
}

bool RegressionRange(const TLine& line, int& s0, int& s1) {
  const CLineContext& c = line.Context;
  if (c.BarTimeCount <= 0 || !(c.Pitch() > 0)) return false;
  const plat::RECT& r = c.PaneRect;
  s0 = TruncPixel((line.Anchors[0].x - r.left) / c.Pitch() + c.FirstBar);
  s1 = TruncPixel((line.Anchors[1].x - r.left) / c.Pitch() + c.FirstBar);
  if (s0 >= s1) return false;
  s1 = std::min(s1, c.FirstBar + c.VisibleBars - 1);
  return s0 < s1;
}

void DeriveRegression(TLine& line) {
  const CLineContext& c = line.Context;
  const plat::RECT& r = c.PaneRect;
  int s0, s1;
  if (!RegressionRange(line, s0, s1)) return;
  double scale = c.MaxValue != c.MinValue ? (r.bottom - r.top) / (c.MaxValue - c.MinValue) : 0;
  double divisor = c.PriceDivisor ? c.PriceDivisor : 1;
  auto height = [&](std::uint32_t price) { return (price / divisor - c.MinValue) * scale; };
  double su = 0, suu = 0, sv = 0, suv = 0;
  bool extremes = false;
  std::uint32_t high = 0, low = 0;
  int sH = s0, sL = s0;
  for (int s = s0 + 1; s <= s1; ++s) {
    double u = s - s0;
    su += u;
    suu += u * u;
    // A slot without a bar (outside the data, or a merged time this instrument lacks) counts
    // its position but adds no value.
    if (s < 0 || s >= c.BarTimeCount) continue;
    int i = FindBarByTime(c.BarRecords, c.BarRecordCount, c.BarTimes[s]);
    if (i < 0) continue;
    const BarRecord& bar = c.BarRecords[i];
    if (!extremes || bar.high > high) {
      high = bar.high;
      sH = s;
    }
    if (!extremes || bar.low < low) {
      low = bar.low;
      sL = s;
    }
    extremes = true;
    double v = height(bar.close);
    sv += std::trunc(v);
    suv = std::trunc(suv + v * u);
  }
  double n = s1 - s0;
  double den = n * suu - su * su;
  if (den == 0) return;
  double slope = (n * suv - su * sv) / den;
  double intercept = (sv - su * slope) / n;
  // Without any bar the band's edges collapse onto the regression line.
  double upper = extremes ? height(high) - (sH - s0) * slope : intercept;
  double lower = extremes ? height(low) - (sL - s0) * slope : intercept;
  bool channel = line.Type == kToolRegressionChannel;
  LinePoint* p = line.Points;
  auto fitted = [&](LinePoint& a, LinePoint& b, int xa, int xb, double base) {
    a.x = xa;
    a.y = r.bottom - TruncPixel(base);
    b.x = xb;
    b.y = r.bottom - TruncPixel(n * slope + base);
  };
  fitted(p[4], p[5], SlotCentre(c, s0), SlotCentre(c, s1), intercept);
  if (channel) Extend(p[7], p[4], p[5], r);
  ClipPair(p[4], p[5], r);
  line.Anchors[0].y = p[4].y;
  line.Anchors[1].y = p[5].y;
  fitted(p[0], p[1], p[4].x, p[5].x, upper);
  if (channel) Extend(p[6], p[0], p[1], r);
  ClipPair(p[0], p[1], r);
  fitted(p[2], p[3], p[4].x, p[5].x, lower);
  if (channel) Extend(p[8], p[2], p[3], r);
  ClipPair(p[2], p[3], r);
}

void PaintRegression(TLine& line, plat::HDC dc) {
  int s0, s1;
  if (!RegressionRange(line, s0, s1)) return;
  const LinePoint* p = line.Points;
  auto seg = [&](int i, int j, bool dotted) { ToolSegment(line, dc, p[i].x, p[i].y, p[j].x, p[j].y, dotted); };
  if (line.Type == kToolRegressionBand) {
    seg(4, 5, false);
    seg(0, 1, true);
    seg(2, 3, true);
  } else {
    seg(0, 1, false);
    seg(2, 3, false);
    seg(4, 5, false);
    seg(1, 6, true);
    seg(5, 7, true);
    seg(3, 8, true);
  }
}

bool HitRegression(const TLine& line, const plat::POINT& pt) {
  if (line.Anchors[1].x < line.Anchors[0].x) return false;
  const LinePoint* p = line.Points;
  auto near = [&](int i, int j) { return NearSegment(pt, p[i].x, p[i].y, p[j].x, p[j].y); };
  if (line.Type == kToolRegressionBand) return near(4, 5) || near(0, 1) || near(2, 3);
  return near(4, 7) || near(0, 6) || near(2, 8);
}

// ---- glyphs ----

struct ArrowShape {
  int pen;                 // theme colour number
  plat::POINT outline[7];
  int left, top, right, bottom;   // test box offsets (right and bottom exclusive in the hit box)
};

const ArrowShape* ArrowOf(int type) {
  static constexpr ArrowShape kUp{3, {{0, -9}, {-4, -5}, {-2, -5}, {-2, 3}, {2, 3}, {2, -5}, {4, -5}}, -4, -9, 4, 3};
  static constexpr ArrowShape kDown{2, {{0, 9}, {-4, 5}, {-2, 5}, {-2, -3}, {2, -3}, {2, 5}, {4, 5}}, -4, -3, 4, 9};
  static constexpr ArrowShape kDownRight{2, {{4, 4}, {4, -3}, {2, -1}, {-5, -8}, {-8, -5}, {-1, 2}, {-3, 4}}, -6, -6, 4, 4};
  static constexpr ArrowShape kDownLeft{2, {{-4, 4}, {-4, -3}, {-2, -1}, {5, -8}, {8, -5}, {1, 2}, {3, 4}}, -4, -6, 6, 4};
  static constexpr ArrowShape kUpRight{3, {{4, -4}, {4, 3}, {2, 1}, {-5, 8}, {-8, 5}, {-1, -2}, {-3, -4}}, -6, -4, 4, 6};
  static constexpr ArrowShape kUpLeft{3, {{-4, -4}, {-4, 3}, {-2, 1}, {5, 8}, {8, 5}, {1, -2}, {3, -4}}, -4, -4, 6, 6};
  switch (type) {
    case kToolUpArrow: return &kUp;
    case kToolDownArrow: return &kDown;
    case kToolArrowDownRight: return &kDownRight;
    case kToolArrowDownLeft: return &kDownLeft;
    case kToolArrowUpRight: return &kUpRight;
    case kToolArrowUpLeft: return &kUpLeft;
    default: return nullptr;
  }
}

void PaintArrow(TLine& line, plat::HDC dc, const ArrowShape& shape) {
  const plat::RECT& r = line.Context.PaneRect;
  int x = line.Anchors[0].x, y = line.Anchors[0].y;
  if (x + shape.left < r.left || x + shape.right >= r.right || y + shape.top < r.top || y + shape.bottom >= r.bottom) {
    return;
  }
  plat::POINT points[8];
  for (int i = 0; i < 8; ++i) points[i] = {x + shape.outline[i % 7].x, y + shape.outline[i % 7].y};
  plat::GdiHandle<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, 1, ThemeColor(line.Theme(), shape.pen)));
  plat::HPEN oldPen = plat::SelectObject(dc, pen.get());
  int mode = plat::SetROP2(dc, plat::R2_COPYPEN);
  plat::Polyline(dc, points, 8);
  plat::SetROP2(dc, mode);
  plat::SelectObject(dc, oldPen);
}

void PaintText(TLine& line, plat::HDC dc) {
  const plat::RECT& r = line.Context.PaneRect;
  int x0 = line.Anchors[0].x, y0 = line.Anchors[0].y;
  plat::GdiHandle<plat::HFONT> font(plat::CreateFont(
      line.FontHeight, 0, 0, 0, (line.FontStyle & 1) ? plat::FW_BOLD : plat::FW_NORMAL, (line.FontStyle & 2) != 0,
      (line.FontStyle & 4) != 0, (line.FontStyle & 8) != 0, plat::DEFAULT_CHARSET, 0, 0, 0, plat::FF_SWISS,
      line.FontName));
  plat::DcSaver saved(dc, font.get());
  plat::SIZE size{};
  plat::GetTextExtentPoint32(dc, line.Text, size);
  if (line.FontStyle & 2) size.cx += std::abs(line.FontHeight) / 2;
  plat::RECT box{std::max<int>(r.left, x0), std::max<int>(r.top, y0), std::min<int>(x0 + size.cx, r.right),
                 std::min<int>(y0 + size.cy, r.bottom)};
  if (box.left >= box.right || box.top >= box.bottom) return;
  // Cut at the pane's edges and drawn plainly: a note is not XOR-drawn.
  plat::IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextColor(dc, line.LineColor(false));
  plat::TextOut(dc, x0, y0, line.Text);
}

}  // namespace

long long FibonacciOffset(int k) {
  if (k <= 1) return k;
  long long a = 1, b = 2;
  for (int i = 2; i < k; ++i) {
    long long n = a + b;
    a = b;
    b = n;
    if (b > kMaxSlotLines) break;
  }
  return b;
}

bool DeriveCurveTool(TLine& line) {
  if (line.Type == kToolRegressionBand || line.Type == kToolRegressionChannel) DeriveRegression(line);
  return true;
}

void PaintCurveTool(TLine& line, plat::HDC dc) {
  switch (line.Type) {
    case kToolSine: PaintSine(line, dc); return;
    case kToolArc: PaintArc(line, dc); return;
    case kToolFibCycle: PaintSlotLines(line, dc, FibCycleLines(line), true); return;
    case kToolCycle: PaintSlotLines(line, dc, CycleLines(line), false); return;
    case kToolRegressionBand:
    case kToolRegressionChannel: PaintRegression(line, dc); return;
    case kToolText: PaintText(line, dc); return;
    default:
      if (const ArrowShape* arrow = ArrowOf(line.Type)) PaintArrow(line, dc, *arrow);
      return;
  }
}

int HitCurveTool(TLine& line, const plat::POINT& p) {
  int x = line.Anchors[0].x, y = line.Anchors[0].y;
  if (line.Type == kToolText) {
    return p.x >= x && p.x < x + line.TextWidth && p.y >= y && p.y < y + line.TextHeight ? 0 : -1;
  }
  if (const ArrowShape* s = ArrowOf(line.Type)) {
    return p.x >= x + s->left && p.x < x + s->right && p.y >= y + s->top && p.y < y + s->bottom ? 0 : -1;
  }
  bool hit = false;
  switch (line.Type) {
    case kToolSine: hit = HitSine(line, p); break;
    case kToolArc: hit = HitArc(line, p); break;
    case kToolFibCycle: hit = HitSlotLines(line, p, FibCycleLines(line)); break;
    case kToolCycle: hit = HitSlotLines(line, p, CycleLines(line)); break;
    case kToolRegressionBand:
    case kToolRegressionChannel: hit = HitRegression(line, p); break;
    default: break;
  }
  return hit ? kLineBodyHit : -1;
}

}  // namespace zenterm
