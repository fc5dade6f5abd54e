// Moving-window built-in functions: sums, counts, averages, extremes and deviations of an
// argument over its last N bars, and the crossings of two arguments. Each call site keeps its
// window in a ring from one bar to the next of a pass, so that only the first bar of a pass
// (or the bar after a gap) evaluates the whole window. A bar's value never depends on whether
// it came from the ring or from the bars alone, except for the last bits of a running sum.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/formula/buffer_pool.h"
#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/series_steps.h"

namespace zenterm {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constinit CallSiteCache sumCache{WindowPool};
constinit CallSiteCache countCache{WindowPool};
constinit CallSiteCache maCache{WindowPool};
constinit CallSiteCache wmaCache{WindowPool};
constinit CallSiteCache hhvCache{WindowPool};
constinit CallSiteCache llvCache{WindowPool};
constinit CallSiteCache avedevCache{StatisticsPool};
constinit CallSiteCache devsqCache{StatisticsPool};
constinit CallSiteCache varCache{StatisticsPool};
constinit CallSiteCache varpCache{StatisticsPool};
constinit CallSiteCache crossCache{WindowPool};
constinit CallSiteCache longCrossCache{WindowPool};

// --- the window of a bar ---

struct Window {
  std::int64_t length;   // N truncated; 0: every bar from bar 0
  std::uint32_t first;   // oldest bar
  std::uint32_t count;   // bars in the window
};

// The window that N gives at the context's bar; false when N is negative or not a number,
// which makes the value 0 without touching any cache.
[[gnu::always_inline]] inline bool WindowAt(const IndexCalcContext& c, CZkIndexFunctionParam* nArg, Window& w) {
  const double n = EvalArg(nArg, c);
  if (!(n >= 0)) return false;
  w.length = TruncateNonNegativeCount(n);
  const std::uint32_t t = c.BarIndex;
  w.first = w.length == 0 || w.length > t ? 0 : t - static_cast<std::uint32_t>(w.length) + 1;
  w.count = t - w.first + 1;
  return true;
}

// Calls f with the values of count consecutive ring positions from position from (modulo the
// ring's size), in order: one or two runs of the array, so that the loop needs no modulo.
template <typename F>
[[gnu::always_inline]] inline void ForRing(const double* ring, std::uint32_t size, std::uint32_t from,
                                           std::uint32_t count, F f) {
  const std::uint32_t start = from % size;
  const std::uint32_t head = std::min(count, size - start);
#pragma GCC unroll 4
  for (const double* p = ring + start; p != ring + start + head; ++p) f(*p);
#pragma GCC unroll 4
  for (const double* p = ring; p != ring + (count - head); ++p) f(*p);
}

// --- SUM, COUNT, MA, WMA, HHV, LLV ---

enum class Running { Sum, Count, Mean, Weighted, Highest, Lowest };

// One running value over a window, fed with its values oldest first. The kind is a template
// argument: a window is folded at every bar, and the fold's step is a few instructions.
template <Running kKind>
class Fold {
 public:
  Fold() : value_(kKind == Running::Highest || kKind == Running::Lowest ? kNaN : 0) {}
  explicit Fold(double value) : value_(value) {}

  // x is the window's value number j, 1 being the oldest.
  void Add(double x, std::uint64_t j) {
    if constexpr (kKind == Running::Weighted) {
      value_ += static_cast<double>(j) * x;
    } else if constexpr (kKind == Running::Highest) {
      // A NaN takes no part in an extreme; a window of NaNs only gives NaN.
      if (!std::isnan(x) && !(value_ >= x)) value_ = x;
    } else if constexpr (kKind == Running::Lowest) {
      if (!std::isnan(x) && !(value_ <= x)) value_ = x;
    } else {
      value_ += Share(x);
    }
  }
  // What a value adds to a sum or a count.
  static double Share(double x) {
    if constexpr (kKind == Running::Count) return IsTrueValue(x) ? 1 : 0;
    return x;
  }
  // Sums and counts follow the window by adding the new value and taking the departing one off.
  static constexpr bool kSlides = kKind == Running::Sum || kKind == Running::Mean || kKind == Running::Count;
  double Value() const { return value_; }
  double Result(std::uint64_t m) const {
    if constexpr (kKind == Running::Mean) return value_ / static_cast<double>(m);
    if constexpr (kKind == Running::Weighted) return value_ / static_cast<double>(m * (m + 1) / 2);
    return value_;
  }

 private:
  double value_;
};

// The window's values out of the ring, oldest first.
template <Running kKind>
Fold<kKind> FoldRing(const RingCacheNode& node, const Window& w, std::uint32_t t) {
  Fold<kKind> fold;
  std::uint64_t j = 0;
  ForRing(node.Ring, kRingSize, w.first, t - w.first + 1, [&](double x) ZEN_INLINE_LAMBDA { fold.Add(x, ++j); });
  return fold;
}

// HHV and LLV: a number beyond the extreme e of a window that holds a number.
template <Running kKind>
[[gnu::always_inline]] inline bool Beyond(double x, double e) {
  if constexpr (kKind == Running::Highest) return x > e;
  return x < e;
}

// Advances the node by the current bar's value x.
template <Running kKind>
Fold<kKind> StepRing(RingCacheNode& node, const Window& w, double x, std::uint32_t t) {
  using F = Fold<kKind>;
  F fold(node.Running);
  if (w.length == 0) {
    fold.Add(x, std::uint64_t{t} + 1);
    node.Running = fold.Value();
    return fold;
  }
  const bool sliding = t >= w.length;   // the window held its full length on the bar before
  const double departing = sliding ? node.Ring[(t - w.length) % kRingSize] : 0;
  node.Ring[t % kRingSize] = x;
  node.RingStart = w.first % kRingSize;
  if constexpr (kKind == Running::Highest || kKind == Running::Lowest) {
    // Running holds the window's extreme. It stays unless the departing value equals it (the
    // extreme, or its first copy, may have left) or the window held no number: only then is
    // the ring searched again. A search of every bar would give the same value, bit for bit.
    const double extreme = node.Running;
    if (std::isnan(extreme) || (sliding && departing == extreme)) {
      node.Running = FoldRing<kKind>(node, w, t).Value();
    } else if (Beyond<kKind>(x, extreme)) {
      node.Running = x;
    }
    return F(node.Running);
  } else if constexpr (!F::kSlides) {
    return FoldRing<kKind>(node, w, t);
  } else {
    double sum = node.Running;
    if (std::isfinite(sum)) sum = sliding ? sum + F::Share(x) - F::Share(departing) : sum + F::Share(x);
    // A NaN or infinity stays in a running sum after it left the window: add the window up afresh.
    if (!std::isfinite(sum)) sum = FoldRing<kKind>(node, w, t).Value();
    node.Running = sum;
    return F(sum);
  }
}

// The first bar of a pass for the call site, a gap, or a changed N: the window from the bars.
template <Running kKind>
[[gnu::noinline]] double FullWindow(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* a,
                                    RingCacheNode* node, const Window& w) {
  const std::uint32_t t = c.BarIndex;
  // N changed since the bar before: the ring holds another window.
  if (node) cache.Discard(node);
  node = nullptr;
  if (w.length <= kRingSize && !IsLastBarOfPass(c)) node = cache.New<RingCacheNode>(c, a);
  Fold<kKind> fold;
  for (std::uint32_t b = w.first; b <= t; ++b) {
    const double x = EvalArgAt(a, c, b);
    if (node) node->Ring[b % kRingSize] = x;
    fold.Add(x, b - w.first + 1);
  }
  if (node) {
    node->Length = static_cast<std::uint32_t>(w.length);
    node->RingStart = w.first % kRingSize;
    node->Running = fold.Value();
    cache.Append(node);
    cache.FinishBar(node, c);
  }
  return fold.Result(w.count);
}

template <Running kKind>
double RunningWindow(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  Window w;
  if (!WindowAt(c, NextArg(a), w)) return 0;
  cache.Purge(c.PassSerial);
  auto* node = cache.FindConsecutive<RingCacheNode>(c, a);
  if (!node || node->Length != w.length) return FullWindow<kKind>(cache, c, a, node, w);
  const Fold<kKind> fold = StepRing<kKind>(*node, w, EvalArg(a, c), c.BarIndex);
  cache.FinishBar(node, c);
  return fold.Result(w.count);
}

// --- AVEDEV, DEVSQ, VAR, VARP ---

enum class Statistic { Avedev, Devsq, Var, Varp };

// Deviations are taken from the window's mean in a second pass rather than from sums of
// squares, so that prices far from zero with a small spread keep their digits.
// forEach(f) calls f with the window's m values, oldest first; it is called twice.
template <Statistic kStatistic, typename ForEach>
[[gnu::always_inline]] inline double StatisticOf(std::uint32_t m, ForEach forEach) {
  double sum = 0;
  forEach([&](double x) ZEN_INLINE_LAMBDA { sum += x; });
  const double mean = sum / m;
  double spread = 0;
  forEach([&](double x) ZEN_INLINE_LAMBDA {
    const double d = x - mean;
    if constexpr (kStatistic == Statistic::Avedev) {
      spread += std::fabs(d);
    } else {
      spread += d * d;
    }
  });
  if constexpr (kStatistic == Statistic::Devsq) return spread;
  if constexpr (kStatistic == Statistic::Var) return m == 1 ? 0 : spread / (m - 1);
  return spread / m;
}

// The statistic of the window held in the node's ring.
template <Statistic kStatistic>
[[gnu::always_inline]] inline double StatisticOfRing(StatRingCacheNode& node, const Window& w) {
  node.RingStart = w.first % kStatRingSize;
  return StatisticOf<kStatistic>(w.count, [&](auto f) ZEN_INLINE_LAMBDA {
    ForRing(node.Ring, kStatRingSize, w.first, w.count, f);
  });
}

// The first bar of a pass for the call site, a gap, a changed N or a window the ring cannot
// hold: the window from the bars.
template <Statistic kStatistic>
[[gnu::noinline]] double FullStatistic(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* a,
                                       StatRingCacheNode* node, const Window& w, bool fits) {
  const std::uint32_t t = c.BarIndex;
  if (node) cache.Discard(node);
  node = nullptr;
  if (fits && !IsLastBarOfPass(c)) {
    node = cache.New<StatRingCacheNode>(c, a);
    if (node) {
      for (std::uint32_t b = w.first; b <= t; ++b) node->Ring[b % kStatRingSize] = EvalArgAt(a, c, b);
      node->Length = static_cast<std::uint32_t>(w.length);
      cache.Append(node);
    }
  }
  if (!node) {
    return StatisticOf<kStatistic>(w.count, [&](auto f) {
      for (std::uint32_t j = 0; j < w.count; ++j) f(EvalArgAt(a, c, w.first + j));
    });
  }
  const double value = StatisticOfRing<kStatistic>(*node, w);
  cache.FinishBar(node, c);
  return value;
}

template <Statistic kStatistic>
double StatisticWindow(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  Window w;
  if (!WindowAt(c, NextArg(a), w)) return 0;
  // N = 0 spans every bar so far; the ring keeps such a window only while it fits.
  const bool fits = w.count <= kStatRingSize && w.length <= kStatRingSize;
  cache.Purge(c.PassSerial);
  auto* node = cache.FindConsecutive<StatRingCacheNode>(c, a);
  if (!node || node->Length != w.length || !fits) return FullStatistic<kStatistic>(cache, c, a, node, w, fits);
  node->Ring[c.BarIndex % kStatRingSize] = EvalArg(a, c);
  const double value = StatisticOfRing<kStatistic>(*node, w);
  cache.FinishBar(node, c);
  return value;
}

double RootOf(double variance) { return variance > 0 ? std::sqrt(variance) : 0; }

// --- CROSS, LONGCROSS ---

enum class Side { Below, Level, Above };

// Equal values and NaNs count as level: the look-back passes over them.
Side SideOf(double a, double b) {
  if (a > b) return Side::Above;
  return a < b ? Side::Below : Side::Level;
}

constexpr std::uint32_t kLookBack = kPairRingSize - 1;

// A above B at bar t after B was above A at least k bars back: scanning back from t - 1,
// any bar with A above B ends in 0; from distance k on, the first bar with A below B gives 1
// (level bars are passed over, so the same rule serves the ring and the bars alone). At most
// kLookBack bars are looked at; CROSS is the case k = 1. sideAt(d) is the side at bar t - d.
template <typename SideAt>
double Crossing(std::uint32_t t, std::uint32_t k, SideAt sideAt) {
  if (k == 0 || t < k || sideAt(0) != Side::Above) return 0;
  const std::uint32_t reach = std::min(t, kLookBack);
  for (std::uint32_t d = 1; d <= reach; ++d) {
    const Side s = sideAt(d);
    if (s == Side::Above) return 0;
    if (s == Side::Below && d >= k) return 1;
  }
  return 0;
}

void StorePair(PairRingCacheNode& node, const IndexCalcContext& c, CZkIndexFunctionParam* a, std::uint32_t bar) {
  node.RingA[bar % kPairRingSize] = EvalArgAt(a, c, bar);
  node.RingB[bar % kPairRingSize] = EvalArgAt(NextArg(a), c, bar);
}

double CrossWindow(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* a, std::uint32_t k) {
  const std::uint32_t t = c.BarIndex;
  const std::uint32_t oldest = t - std::min(t, kLookBack);
  cache.Purge(c.PassSerial);
  auto* node = cache.FindConsecutive<PairRingCacheNode>(c, a);
  if (node) {
    StorePair(*node, c, a, t);
  } else if (!IsLastBarOfPass(c)) {
    // The ring holds every pair of the look-back, in bar order so that nested series
    // functions in the arguments advance bar by bar.
    node = cache.New<PairRingCacheNode>(c, a);
    if (node) {
      for (std::uint32_t b = oldest; b <= t; ++b) StorePair(*node, c, a, b);
      cache.Append(node);
    }
  }
  if (!node) {
    CZkIndexFunctionParam* b = NextArg(a);
    return Crossing(t, k, [&](std::uint32_t d) { return SideOf(EvalArgAt(a, c, t - d), EvalArgAt(b, c, t - d)); });
  }
  node->RingStart = oldest % kPairRingSize;
  const double value = Crossing(t, k, [&](std::uint32_t d) {
    const std::uint32_t pos = (t - d) % kPairRingSize;
    return SideOf(node->RingA[pos], node->RingB[pos]);
  });
  cache.FinishBar(node, c);
  return value;
}

}  // namespace

double BuiltinSum(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return RunningWindow<Running::Sum>(sumCache, c, a);
}
double BuiltinCount(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return RunningWindow<Running::Count>(countCache, c, a);
}
double BuiltinMa(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return RunningWindow<Running::Mean>(maCache, c, a);
}
double BuiltinWma(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return RunningWindow<Running::Weighted>(wmaCache, c, a);
}
double BuiltinHhv(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return RunningWindow<Running::Highest>(hhvCache, c, a);
}
double BuiltinLlv(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return RunningWindow<Running::Lowest>(llvCache, c, a);
}

double BuiltinAvedev(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return StatisticWindow<Statistic::Avedev>(avedevCache, c, a);
}
double BuiltinDevsq(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return StatisticWindow<Statistic::Devsq>(devsqCache, c, a);
}
double BuiltinVar(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return StatisticWindow<Statistic::Var>(varCache, c, a);
}
double BuiltinVarp(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return StatisticWindow<Statistic::Varp>(varpCache, c, a);
}
double BuiltinStd(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return RootOf(BuiltinVar(c, a)); }
double BuiltinStdp(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return RootOf(BuiltinVarp(c, a)); }

double BuiltinCross(const IndexCalcContext& c, CZkIndexFunctionParam* a) { return CrossWindow(crossCache, c, a, 1); }

double BuiltinLongCross(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  // A negative N, taken as unsigned, reaches as far back as the ring does.
  const std::uint32_t k = std::min(TruncateToU32(EvalArg(ArgAt(a, 2), c)), kLookBack);
  return CrossWindow(longCrossCache, c, a, k);
}

}  // namespace zenterm
