#include "analysis/formula/chart_util.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace zenterm {

void CalcAxisStep(double range, double& step, int& decimals) {
  step = 1;
  decimals = 0;
  // Zero, negative, NaN and infinite ranges would never leave the scaling loops below.
  if (!(range > 0) || !std::isfinite(range)) return;
  // Below the smallest normal double the scale would underflow to a zero step.
  double x = std::max(range, DBL_MIN);
  double scale = 1;
  while (x < 1) {
    scale *= 0.1;
    x *= 10;
  }
  int n = 0;
  while (x >= 10) {
    scale *= 10;
    x *= 0.1;
    ++n;
  }
  double mantissa = x <= 1.4 ? 0.2 : x <= 2.1 ? 0.3 : x <= 4.9 ? 0.5 : 1;
  step = scale * mantissa;
  decimals = step < 0.0001 ? 5 : step < 0.001 ? 4 : step < 0.01 ? 3 : step < 0.1 ? 2 : step < 1 ? 1 : 0;
  decimals -= std::min(decimals, n);
}

int CountDecimals(double value) {
  double b = std::fabs(value);
  if (b < 1e-7) return 0;
  // The 3e-9 is carried from pass to pass: values with two or more decimals run to the cap.
  int n = 0;
  double c = b;
  while (n < 5) {
    double f = c - std::floor(c) + 3e-9;
    if (f < 1e-7) break;
    c = f * 10;
    ++n;
  }
  if (n > 0) return n;
  while (n > -8) {
    double d = std::floor(b * 0.1 + 3e-9);
    if (std::fabs(b - 10 * d) >= 1e-7) return n;
    b *= 0.1;
    --n;
  }
  return n;
}

bool PointNearSegment(plat::POINT point, plat::POINT a, plat::POINT b) {
  // In 64 bits: coordinates far outside the window do not overflow.
  auto between = [](long long v, long long e0, long long e1) { return v >= std::min(e0, e1) && v <= std::max(e0, e1); };
  long long px = point.x, py = point.y;
  if (a.x == b.x) return std::llabs(px - a.x) < 3 && between(py, a.y, b.y);
  if (a.y == b.y) return std::llabs(py - a.y) < 3 && between(px, a.x, b.x);
  if (!between(px, a.x, b.x)) return false;
  auto squared = [](double dx, double dy) { return dx * dx + dy * dy; };
  double g = squared(double(px) - a.x, double(py) - a.y);
  double h = squared(double(a.x) - b.x, double(a.y) - b.y);
  double l = g - squared(double(px) - b.x, double(py) - b.y) + h;   // twice the dot product
  return g - l * l / (4 * h) < 9;
}

}  // namespace zenterm
