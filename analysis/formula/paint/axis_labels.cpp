#include "analysis/formula/paint/axis_labels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "analysis/formula/chart_util.h"
#include "analysis/formula/pane_geometry.h"
#include "analysis/formula/paint/paint_support.h"
#include "platform/text.h"

namespace zenterm {
namespace {

constexpr int kGridSpacing = 40;   // least pixels between two grid lines
constexpr int kEdgeMargin = 20;    // least pixels between a label's row and the pane edge it nears
constexpr int kMaxDoublings = 2100;

// A value with d decimals; whole values ending in four or eight zeros in 万 or 亿 (GBK, as the
// chart's texts are drawn).
std::string ValueText(double v, int decimals) {
  static const std::string yi = plat::Utf8ToGbk("亿");
  static const std::string wan = plat::Utf8ToGbk("万");
  const int k = CountDecimals(v);
  if (k <= -8) return FixedText(v / 100000000, decimals) + yi;
  if (k <= -4) return FixedText(v / 10000, decimals) + wan;
  return FixedText(v, decimals);
}

// Collects the marks of one axis.
class MarkList {
 public:
  explicit MarkList(const PaneGeometry& g) : g_(g) {}

  int Row(double v) const { return g_.Row(v); }
  // Labels move at least kEdgeMargin pixels away from the edge they near: values above the zero
  // or base line toward the top (the bottom when reversed), those below it toward the other
  // edge. Each loop is also held to one label per pixel row.
  bool RoomAbove(double v) const {
    return g_.reversed ? Row(v) + kEdgeMargin < g_.rect.bottom : Row(v) - kEdgeMargin > g_.rect.top;
  }
  bool RoomBelow(double v) const {
    return g_.reversed ? Row(v) - kEdgeMargin > g_.rect.top : Row(v) + kEdgeMargin < g_.rect.bottom;
  }
  int MaxLabels() const { return g_.PlotHeight() + 2; }

  void Add(double v, plat::COLORREF color, std::string gbk) { marks_.push_back(AxisMark{v, Row(v), color, std::move(gbk)}); }
  std::vector<AxisMark> Take() { return std::move(marks_); }

 private:
  const PaneGeometry& g_;
  std::vector<AxisMark> marks_;
};

// The larger of two axis steps with its decimals; the first on a tie.
void LargerStep(double a, double b, double& step, int& decimals) {
  double stepA = 0;
  double stepB = 0;
  int decimalsA = 0;
  int decimalsB = 0;
  CalcAxisStep(a, stepA, decimalsA);
  CalcAxisStep(b, stepB, decimalsB);
  step = stepB > stepA ? stepB : stepA;
  decimals = stepB > stepA ? decimalsB : decimalsA;
}

// Doubles the step until grid lines lie at least kGridSpacing pixels apart.
double Spread(double step, double pixelsPerStep) {
  for (int n = 0; n < kMaxDoublings && std::trunc(pixelsPerStep * step) < kGridSpacing; ++n) step *= 2;
  return step;
}

void PlainScale(const UtilSettings& theme, const CZkIndex& index, MarkList& a, const PaneGeometry& g) {
  const plat::COLORREF grid = ThemeColor(theme, colour::kGrid);
  const plat::COLORREF marked = ThemeColor(theme, colour::kReferenceLine);
  if (index.RefLineCount > 0) {
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(index.RefLineCount, kMaxIndexRefLines); ++i) {
      const CZkIndexRefLine& line = index.RefLines[i];
      if (std::isfinite(line.Value)) a.Add(line.Value, marked, ValueText(line.Value, line.Decimals));
    }
    return;
  }
  const double s = g.Scale();
  const int h = g.PlotHeight();
  if (g.max <= 0 || g.min >= 0) {
    double step = 0;
    int decimals = 0;
    CalcAxisStep(g.max - g.min, step, decimals);
    const double unit = step;
    for (int n = 0; n < kMaxDoublings && std::trunc(s * step) < kGridSpacing && std::trunc(s * (step + unit)) < h; ++n) {
      step += unit;
    }
    if (g.max <= 0) {
      double v = std::trunc(g.min / step) * step;
      for (int n = 0; n < a.MaxLabels() && v <= g.max; ++n, v += step) {
        if (a.RoomAbove(v)) a.Add(v, grid, ValueText(v, decimals));
      }
    } else {
      double v = std::trunc(g.max / step) * step;
      for (int n = 0; n < a.MaxLabels() && v >= g.min; ++n, v -= step) {
        if (a.RoomBelow(v)) a.Add(v, grid, ValueText(v, decimals));
      }
    }
    return;
  }
  a.Add(0, marked, "0");
  double step = 0;
  int decimals = 0;
  LargerStep(std::max(0.0001, g.max), std::max(0.0001, -g.min), step, decimals);
  if ((g.max - g.min) / step >= 10) step *= 2;
  step = Spread(step, s);
  double v = step;
  for (int n = 0; n < a.MaxLabels() && v <= g.max; ++n, v += step) {
    if (a.RoomAbove(v)) a.Add(v, grid, ValueText(v, decimals));
  }
  v = -step;
  for (int n = 0; n < a.MaxLabels() && v >= g.min; ++n, v -= step) {
    if (a.RoomBelow(v)) a.Add(v, grid, ValueText(v, decimals));
  }
}

void PercentScale(const UtilSettings& theme, MarkList& a, const PaneGeometry& g, double base) {
  if (!std::isfinite(base)) return;
  a.Add(base, ThemeColor(theme, colour::kReferenceLine), "0%");
  // Percentages of a base that is not positive mean nothing: the base line stands alone.
  if (!(base > 0)) return;
  const double up = std::max(0.0001, (g.max - base) / base);
  const double down = std::max(0.0001, (base - g.min) / base);
  double ratio = 0;
  int decimals = 0;
  LargerStep(up, down, ratio, decimals);
  if ((up + down) / ratio >= 10) ratio *= 2;
  ratio = Spread(ratio, g.Scale() * base);
  const double valueStep = ratio * base;
  const int shown = decimals > 2 ? decimals - 2 : 0;
  const plat::COLORREF grid = ThemeColor(theme, colour::kGrid);
  double value = base + valueStep;
  double percent = ratio;
  for (int n = 0; n < a.MaxLabels() && value <= g.max; ++n, value += valueStep, percent += ratio) {
    if (a.RoomAbove(value)) a.Add(value, grid, FixedText(percent * 100, shown) + "%");
  }
  value = base - valueStep;
  percent = -ratio;
  for (int n = 0; n < a.MaxLabels() && value >= g.min; ++n, value -= valueStep, percent -= ratio) {
    if (a.RoomBelow(value)) a.Add(value, grid, FixedText(percent * 100, shown) + "%");
  }
}

}  // namespace

void DrawDottedHLine(const EDibBitmap& bitmap, int from, int to, int row, plat::COLORREF color) {
  const DibPixels pixels = bitmap.Pixels();
  if (!pixels) return;
  from = std::max(from, 0);
  to = std::min(to, pixels.Width());
  for (int x = from | 1; x < to; x += 2) {
    if (std::uint8_t* p = pixels.PixelAt(x, row)) {
      p[0] = static_cast<std::uint8_t>(plat::GetBValue(color));
      p[1] = static_cast<std::uint8_t>(plat::GetGValue(color));
      p[2] = static_cast<std::uint8_t>(plat::GetRValue(color));
    }
  }
}

std::vector<AxisMark> AxisMarks(const UtilSettings& theme, const CZkIndex& index, const plat::RECT& pane, double min,
                                double max, double base, std::int32_t mode, std::uint8_t reversed) {
  PaneGeometry g;
  g.rect = pane;
  g.min = min;
  g.max = max;
  g.reversed = reversed != 0;
  // A flat, inverted or not-a-number range places no value anywhere.
  if (!g.CanPlace() || !std::isfinite(min) || !std::isfinite(max)) return {};
  MarkList marks(g);
  if (mode == IndexAxisValues) {
    PlainScale(theme, index, marks, g);
  } else if (mode == IndexAxisPercent) {
    PercentScale(theme, marks, g, base);
  }
  return marks.Take();
}

void DrawAxisLabels(const UtilSettings& theme, const CZkIndex& index, const EDibBitmap& bitmap, const plat::RECT& pane,
                    const plat::RECT& axis, double min, double max, double base, std::int32_t mode,
                    std::uint8_t rightAligned, std::uint8_t reversed) {
  const plat::HDC dc = bitmap.Dc();
  if (!dc) return;
  const std::vector<AxisMark> marks = AxisMarks(theme, index, pane, min, max, base, mode, reversed);
  if (marks.empty()) return;
  plat::GdiHandle<plat::HFONT> font(CreateThemeFontOf(theme, 6));
  Selected<plat::HFONT> selected(dc, font.get());
  const plat::COLORREF previousText = plat::SetTextColor(dc, ThemeColor(theme, colour::kChartText));
  for (const AxisMark& mark : marks) {
    DrawDottedHLine(bitmap, pane.left + 1, pane.right, mark.row, mark.color);
    const int length = static_cast<int>(mark.text.size());
    plat::SIZE size{};
    plat::GetTextExtentPoint32A(dc, mark.text.data(), length, size);
    int y = mark.row - size.cy / 2;
    if (y + size.cy >= axis.bottom) y = axis.bottom - size.cy - 1;
    const int x = rightAligned ? axis.right - 4 - size.cx : axis.left + 4;
    plat::TextOutA(dc, x, y, mark.text.data(), length);
  }
  plat::SetTextColor(dc, previousText);
}

}  // namespace zenterm
