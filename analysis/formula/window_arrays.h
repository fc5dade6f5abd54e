// Moving-window statistics of whole arrays for the whole-series pass: each bar's value rounds
// as the bar-by-bar window functions round it, bit for bit.
// GUI thread only, as the whole-series pass.
#pragma once

#include <cstdint>
#include <vector>

namespace zenterm {

// The sample variance of each bar's window of the last length bars (every bar so far for 0):
// o[t] for bars 0 .. n - 1, each window taken whole, its mean first.
void WindowVariances(const double* x, std::uint32_t n, std::int64_t length, double* o);

// Arrays the extremes reuse from one call to the next.
struct ExtremeScratch {
  std::vector<std::uint32_t> queue;
  std::vector<double> suffix;
};

// The highest (else the lowest) value of each bar's window, as HHV and LLV: a NaN takes no part,
// a window of NaNs only gives NaN, of equal values the oldest stays. prices: x holds the bars'
// prices (no NaN among them).
void WindowExtremes(bool highest, const double* x, std::uint32_t n, std::int64_t length, bool prices,
                    ExtremeScratch& scratch, double* o);

}  // namespace zenterm
