#include "analysis/formula/window_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zenterm {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether any value is a NaN, two to an instruction where the processor has them.
bool HasNaN(const double* x, std::uint32_t n) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  __m128d any = _mm_setzero_pd();
  for (; i + 2 <= n; i += 2) {
    const __m128d v = _mm_loadu_pd(x + i);
    any = _mm_or_pd(any, _mm_cmpunord_pd(v, v));
  }
  if (_mm_movemask_pd(any) != 0) return true;
#endif
  for (; i < n; ++i) {
    if (x[i] != x[i]) return true;
  }
  return false;
}

// HHV/LLV over windows of at most this many bars take each window whole.
constexpr std::int64_t kShortWindow = 24;

// The extreme of each short window of a series without NaNs, eight bars at a time where the
// processor has the instructions. Of equal values (0 and -0) the oldest stays, as in the
// bar-by-bar fold. Bars before the first whole window take every bar from the first.
template <bool kHighest>
void ShortWindowExtremes(const double* x, std::uint32_t n, std::uint32_t len, double* o) {
  auto beyond = [](double a, double b) {
    if constexpr (kHighest) return b > a ? b : a;
    return b < a ? b : a;
  };
  double e = x[0];
  o[0] = e;
  for (std::uint32_t t = 1; t + 1 < len; ++t) o[t] = e = beyond(e, x[t]);
  std::uint32_t t = len - 1;
#if defined(__SSE2__)
  // The later value b where it lies beyond the earlier a (maxpd/minpd keep their second
  // operand on a tie).
  auto pick = [](__m128d a, __m128d b) {
    if constexpr (kHighest) return _mm_max_pd(b, a);
    return _mm_min_pd(b, a);
  };
  for (; t + 8 <= n; t += 8) {
    const double* w = x + t - len + 1;
    __m128d m0 = _mm_loadu_pd(w), m1 = _mm_loadu_pd(w + 2), m2 = _mm_loadu_pd(w + 4), m3 = _mm_loadu_pd(w + 6);
    for (std::uint32_t k = 1; k < len; ++k) {
      m0 = pick(m0, _mm_loadu_pd(w + k));
      m1 = pick(m1, _mm_loadu_pd(w + k + 2));
      m2 = pick(m2, _mm_loadu_pd(w + k + 4));
      m3 = pick(m3, _mm_loadu_pd(w + k + 6));
    }
    _mm_storeu_pd(o + t, m0);
    _mm_storeu_pd(o + t + 2, m1);
    _mm_storeu_pd(o + t + 4, m2);
    _mm_storeu_pd(o + t + 6, m3);
  }
#endif
  for (; t < n; ++t) {
    e = x[t - len + 1];
    for (std::uint32_t k = t - len + 2; k <= t; ++k) e = beyond(e, x[k]);
    o[t] = e;
  }
}

// The earlier value a unless the later b lies beyond it; written so that it compiles to
// maxsd/minsd.
template <bool kHighest>
double Beyond(double a, double b) {
  if constexpr (kHighest) return b > a ? b : a;
  return b < a ? b : a;
}

// HHV/LLV: a NaN takes no part; a window of NaNs only gives NaN; of equal values (0 and -0)
// the oldest stays, as in the bar-by-bar fold.
template <bool kHighest>
void Extremes(const double* x, std::uint32_t n, std::int64_t length, bool prices, ExtremeScratch& scratch,
              double* o) {
  if (length > 1 && length <= kShortWindow && length <= n && (prices || !HasNaN(x, n))) {
    ShortWindowExtremes<kHighest>(x, n, static_cast<std::uint32_t>(length), o);
    return;
  }
  // Without NaNs, a window of length L is the extreme of a block's suffix and the next
  // block's prefix (blocks of L bars): three comparisons a bar whatever L is. A NaN found on
  // the way sends the series to the queue below.
  if (length > 1 && length <= n) {
    const auto len = static_cast<std::uint32_t>(length);
    if (scratch.suffix.size() < len) scratch.suffix.resize(len);
    double* suffix = scratch.suffix.data();   // the block before's suffixes, by their place in it
    bool nan = false;
    for (std::uint32_t b = 0; b < n; b += len) {
      const std::uint32_t end = std::min(n, b + len);
      double e = x[b];
      nan |= e != e;
      o[b] = e;
      for (std::uint32_t i = b + 1; i < end; ++i) {
        nan |= x[i] != x[i];
        o[i] = e = Beyond<kHighest>(e, x[i]);
      }
      // A window ending at the block's last bar is the block itself; bars of the first block
      // keep their prefixes (their windows start at bar 0).
      if (b > 0) {
        for (std::uint32_t t = b; t < end && t - b + 1 < len; ++t) o[t] = Beyond<kHighest>(suffix[t - b + 1], o[t]);
      }
      if (end == b + len) {
        e = x[end - 1];
        suffix[len - 1] = e;
        // Here x[i] is the older value: it stays unless e lies beyond it.
        for (std::uint32_t i = end - 1; i-- > b;) suffix[i - b] = e = Beyond<kHighest>(x[i], e);
      }
    }
    if (!nan) return;
  }
  if (scratch.queue.size() < n) scratch.queue.resize(n);
  std::uint32_t* q = scratch.queue.data();
  std::uint32_t head = 0, tail = 0;
  for (std::uint32_t t = 0; t < n; ++t) {
    const double v = x[t];
    if (v == v) {
      // The candidates wait in a queue, oldest first, none behind a later one beyond it, so
      // a bar costs O(1) on average; an equal older one stays ahead.
      if constexpr (kHighest) {
        while (tail > head && x[q[tail - 1]] < v) --tail;
      } else {
        while (tail > head && x[q[tail - 1]] > v) --tail;
      }
      q[tail++] = t;
    }
    if (length != 0 && t >= length) {
      const std::uint32_t first = t - static_cast<std::uint32_t>(length) + 1;
      while (tail > head && q[head] < first) ++head;
    }
    o[t] = tail > head ? x[q[head]] : kNaN;
  }
}

// Four bars' values to a vector, read from any double; GCC splits what the processor cannot
// take whole.
typedef double Lanes __attribute__((vector_size(4 * sizeof(double)), aligned(sizeof(double)), may_alias));

#define LoadLanes(p) (*reinterpret_cast<const Lanes*>(p))

// The sample variance of bars first .. t as the bar-by-bar evaluation takes it: the sum from
// the oldest bar, the mean, then the squared deviations from it in the same order.
double WindowVariance(const double* x, std::uint32_t first, std::uint32_t t) {
  const std::uint32_t m = t - first + 1;
  double sum = 0;
  for (std::uint32_t b = first; b <= t; ++b) sum += x[b];
  const double mean = sum / m;
  double spread = 0;
  for (std::uint32_t b = first; b <= t; ++b) {
    const double d = x[b] - mean;
    spread += d * d;
  }
  return m == 1 ? 0 : spread / (m - 1);
}

// The variance of each bar's window of length (0: every bar so far), each window worked out
// whole as WindowVariance does. Sixteen windows at a time, one to a lane: each lane adds its own
// window's values in the order a single window adds them, so every lane's result is that
// window's, bit for bit; the lanes only spare the waits on each other's adds.
}  // namespace

[[gnu::target_clones("avx", "default")]] void WindowVariances(const double* x, std::uint32_t n, std::int64_t length,
                                                              double* o) {
  constexpr std::uint32_t kVectors = 4, kLanes = 4, kBars = kVectors * kLanes;
  // Bars whose window starts at bar 0 and is shorter than length.
  const std::uint32_t growing =
      length == 0 ? n : static_cast<std::uint32_t>(std::min<std::int64_t>(n, length - 1));
  // Their sums are the running sum from bar 0; the deviations share bars 0 .. t.
  std::uint32_t t = 0;
  double sum = 0;
  for (; t + kBars <= growing; t += kBars) {
    alignas(32) double means[kBars];
    for (std::uint32_t j = 0; j < kBars; ++j) means[j] = (sum += x[t + j]) / (t + j + 1);
    Lanes mean[kVectors], q[kVectors] = {};
#pragma GCC unroll 4
    for (std::uint32_t v = 0; v < kVectors; ++v) mean[v] = LoadLanes(means + v * kLanes);
    for (std::uint32_t b = 0; b <= t; ++b) {
#pragma GCC unroll 4
      for (std::uint32_t v = 0; v < kVectors; ++v) {
        const Lanes d = x[b] - mean[v];
        q[v] += d * d;
      }
    }
    alignas(32) double spread[kBars];
    std::memcpy(spread, q, sizeof q);
    for (std::uint32_t j = 0; j < kBars; ++j) {
      for (std::uint32_t b = t + 1; b <= t + j; ++b) {
        const double d = x[b] - means[j];
        spread[j] += d * d;
      }
      o[t + j] = t + j == 0 ? 0 : spread[j] / (t + j);
    }
  }
  for (; t < growing; ++t) o[t] = WindowVariance(x, 0, t);
  if (length == 0 || length > n) return;
  // Windows of the full length: lane j of a load at bar b holds bar b + j.
  const auto len = static_cast<std::uint32_t>(length);
  const double m = len;
  const double m1 = len - 1;
  for (; t + kBars <= n; t += kBars) {
    if (len == 1) {
      std::fill(o + t, o + t + kBars, 0.0);
      continue;
    }
    const double* w = x + (t - len + 1);
    Lanes s[kVectors] = {}, q[kVectors] = {};
    for (std::uint32_t k = 0; k < len; ++k) {
#pragma GCC unroll 4
      for (std::uint32_t v = 0; v < kVectors; ++v) s[v] += LoadLanes(w + k + v * kLanes);
    }
    Lanes mean[kVectors];
#pragma GCC unroll 4
    for (std::uint32_t v = 0; v < kVectors; ++v) mean[v] = s[v] / m;
    for (std::uint32_t k = 0; k < len; ++k) {
#pragma GCC unroll 4
      for (std::uint32_t v = 0; v < kVectors; ++v) {
        const Lanes d = LoadLanes(w + k + v * kLanes) - mean[v];
        q[v] += d * d;
      }
    }
#pragma GCC unroll 4
    for (std::uint32_t v = 0; v < kVectors; ++v) {
      const Lanes var = q[v] / m1;
      std::memcpy(o + t + v * kLanes, &var, sizeof var);
    }
  }
  for (; t < n; ++t) o[t] = WindowVariance(x, t - len + 1, t);
}
#undef LoadLanes

void WindowExtremes(bool highest, const double* x, std::uint32_t n, std::int64_t length, bool prices,
                    ExtremeScratch& scratch, double* o) {
  if (highest) {
    Extremes<true>(x, n, length, prices, scratch, o);
  } else {
    Extremes<false>(x, n, length, prices, scratch, o);
  }
}

}  // namespace zenterm
