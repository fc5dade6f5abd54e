// Built-in functions that carry a value from one bar to the next: the recursive averages
// SMA, DMA and EMA, the conditional memories VALUEWHEN, BARSLAST and BARSSINCE, and the
// stop-and-reverse indicators SAR and SAR_ZENTRIK. A call site keeps its carried value in a
// node; when the call skipped bars (an IF that chose the other branch) the node is carried
// over the skipped bars, so a bar's value is the same whichever bars the call served before.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/formula/buffer_pool.h"
#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/series_steps.h"

namespace zenterm {
namespace {

constinit CallSiteCache smaCache{StatePool};
constinit CallSiteCache dmaCache{StatePool};
constinit CallSiteCache emaCache{StatePool};
constinit CallSiteCache valueWhenCache{StatePool};
constinit CallSiteCache barsLastCache{StatePool};
constinit CallSiteCache barsSinceCache{StatePool};
constinit CallSiteCache sarCache{StatePool};
constinit CallSiteCache sarZentrikCache{StatePool};

// SMA's node also remembers the N and M its value was carried with.
struct SmaCacheNode : ValueCacheNode {
  std::int64_t Span;
  double Weight;
};
// StatePool's blocks are as large as its largest node.
static_assert(sizeof(SmaCacheNode) <= sizeof(SarCacheNode));

// The value at the context's bar of a recursion over the bars. full(t) computes it from the
// bars alone; step(i, value) carries the value of bar i - 1 to bar i. A node of an earlier
// bar of this pass is carried forward; at the end the node holds the value of this bar
// (none is made at the last bar of the pass). fits(node) tells whether a node was carried
// with the same arguments; one that was not is discarded.
//
// Carry is the step of every bar after the first of a pass and stays inline; CarryRest, out of
// line, takes the first bar, a gap and a node carried with other arguments.
template <typename Node, typename State, typename Load, typename Store, typename Full, typename Step, typename Fits>
[[gnu::noinline]] State CarryRest(CallSiteCache& cache, const IndexCalcContext& c, const CZkIndexFunctionParam* key,
                                  Node* node, Load load, Store store, Full full, Step step, Fits fits) {
  const std::uint32_t t = c.BarIndex;
  if (node && !fits(*node)) {
    cache.Discard(node);
    node = nullptr;
  }
  State s;
  if (node) {
    s = load(*node);
    for (std::uint32_t i = node->LastBar + 1; i <= t; ++i) s = step(i, s);
  } else {
    s = full(t);
    if (!IsLastBarOfPass(c)) {
      node = cache.New<Node>(c, key);
      if (node) cache.Append(node);
    }
  }
  if (node) {
    store(*node, s);
    cache.FinishBar(node, c);
  }
  return s;
}

template <typename Node, typename State, typename Load, typename Store, typename Full, typename Step, typename Fits>
[[gnu::always_inline]] inline State Carry(CallSiteCache& cache, const IndexCalcContext& c,
                                          const CZkIndexFunctionParam* key, Load load, Store store, Full full,
                                          Step step, Fits fits) {
  cache.Purge(c.PassSerial);
  Node* node = FindEarlier<Node>(cache, c, key);
  if (node && node->LastBar + 1 == c.BarIndex && fits(*node)) {
    const State s = step(c.BarIndex, load(*node));
    store(*node, s);
    cache.FinishBar(node, c);
    return s;
  }
  return CarryRest<Node, State>(cache, c, key, node, load, store, full, step, fits);
}

// The full computation of a recursion that starts with X(0) and is stepped bar by bar.
template <typename Step>
auto FromFirstBar(CZkIndexFunctionParam* x, const IndexCalcContext& c, Step step) {
  return [x, &c, step](std::uint32_t t) {
    double y = EvalArgAt(x, c, 0);
    for (std::uint32_t i = 1; i <= t; ++i) y = step(i, y);
    return y;
  };
}

// A recursion whose value is one number.
template <typename Full, typename Step>
[[gnu::always_inline]] inline double CarryValue(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* x, Full full, Step step) {
  return Carry<ValueCacheNode, double>(
      cache, c, x, [](const ValueCacheNode& n) { return n.Value; }, [](ValueCacheNode& n, double y) { n.Value = y; },
      full, step, [](const ValueCacheNode&) { return true; });
}

bool IsTrueAt(CZkIndexFunctionParam* x, const IndexCalcContext& c, std::uint32_t bar) {
  return IsTrueValue(EvalArgAt(x, c, bar));
}

}  // namespace

// --- SMA, DMA, EMA ---

double BuiltinSma(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* nArg = NextArg(a);
  const double n = EvalArg(nArg, c);
  const double m = EvalArg(NextArg(nArg), c);
  if (!(n > 0) || !(m > 0)) return 0;
  const std::int64_t span = TruncateCount(n);
  if (span == 0 || m > static_cast<double>(span)) return 0;
  const double divisor = static_cast<double>(span);
  // The lambdas take copies, so that only the call that needs them builds them.
  auto step = [&c, a, m, divisor](std::uint32_t i, double y) ZEN_INLINE_LAMBDA {
    return (m * EvalArgAt(a, c, i) + (divisor - m) * y) / divisor;
  };
  return Carry<SmaCacheNode, double>(
      smaCache, c, a, [](const SmaCacheNode& node) { return node.Value; },
      [span, m](SmaCacheNode& node, double y) {
        node.Value = y;
        node.Span = span;
        node.Weight = m;
      },
      FromFirstBar(a, c, step), step,
      [span, m](const SmaCacheNode& node) { return node.Span == span && node.Weight == m; });
}

double BuiltinDma(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* weight = NextArg(a);
  auto step = [&c, a, weight](std::uint32_t i, double y) ZEN_INLINE_LAMBDA {
    const double w = EvalArgAt(weight, c, i);
    return w > 0 && w <= 1 ? w * EvalArgAt(a, c, i) + (1 - w) * y : y;
  };
  return CarryValue(dmaCache, c, a, FromFirstBar(a, c, step), step);
}

double BuiltinEma(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* nArg = NextArg(a);
  auto step = [&c, a, nArg](std::uint32_t i, double y) ZEN_INLINE_LAMBDA {
    const double n = static_cast<double>(std::max<std::int64_t>(0, TruncateCount(EvalArgAt(nArg, c, i))));
    return (2 * EvalArgAt(a, c, i) + (n - 1) * y) / (n + 1);
  };
  return CarryValue(emaCache, c, a, FromFirstBar(a, c, step), step);
}

// --- VALUEWHEN, BARSLAST, BARSSINCE ---

double BuiltinValueWhen(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* value = NextArg(a);
  return CarryValue(
      valueWhenCache, c, a,
      [&c, a, value](std::uint32_t t) {
        for (std::uint32_t i = t + 1; i-- > 0;) {
          if (IsTrueAt(a, c, i)) return EvalArgAt(value, c, i);
        }
        return 0.0;
      },
      [&c, a, value](std::uint32_t i, double y) ZEN_INLINE_LAMBDA {
        return IsTrueAt(a, c, i) ? EvalArgAt(value, c, i) : y;
      });
}

double BuiltinBarsLast(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return CarryValue(
      barsLastCache, c, a,
      [&c, a](std::uint32_t t) {
        std::uint32_t i = t;
        while (i > 0 && !IsTrueAt(a, c, i)) --i;
        return static_cast<double>(t - i);
      },
      [&c, a](std::uint32_t i, double y) ZEN_INLINE_LAMBDA { return IsTrueAt(a, c, i) ? 0 : y + 1; });
}

double BuiltinBarsSince(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return CarryValue(
      barsSinceCache, c, a,
      [&c, a](std::uint32_t t) {
        for (std::uint32_t i = 0; i <= t; ++i) {
          if (IsTrueAt(a, c, i)) return static_cast<double>(t - i + 1);
        }
        return 0.0;
      },
      [&c, a](std::uint32_t i, double y) ZEN_INLINE_LAMBDA {
        if (y != 0) return y + 1;
        return IsTrueAt(a, c, i) ? 1.0 : 0.0;
      });
}

// --- SAR, SAR_ZENTRIK ---

namespace {

enum : std::int32_t { SarFalling = -2, SarTurningDown = -1, SarTurningUp = 1, SarRising = 2 };

struct SarState {
  std::int32_t state = 0;
  double extreme = 0;        // SAR only
  double acceleration = 0;
  double stop = 0;           // the value
};

// The bars and arguments of one SAR call.
class SarBars {
 public:
  SarBars(const IndexCalcContext& c, CZkIndexFunctionParam* a) : c_(c), n_(a), s_(NextArg(a)), m_(ArgAt(a, 2)) {}

  // The look-back N at bar i, truncated; 0 when N is below 1 or not a number.
  std::int64_t LookBack(std::uint32_t i) const {
    const double n = EvalArgAt(n_, c_, i);
    return n > 0 ? TruncateCount(n) : 0;
  }
  // The windows of bar i with look-back n: the stop window w0 .. p and the extreme window.
  void Windows(std::uint32_t i, std::int64_t n) {
    w0 = n < i ? i - static_cast<std::uint32_t>(n) : 0;
    p = i > 0 ? i - 1 : 0;
    extremeFrom = std::min(w0 + 1, i);
  }
  // The look-back was falling: close(p) below open(w0) in integer prices.
  bool FellBack() const { return c_.Bars[p].close < c_.Bars[w0].open; }

  double High(std::uint32_t i) const { return ScalePrice(c_.Bars[i].high, c_); }
  double Low(std::uint32_t i) const { return ScalePrice(c_.Bars[i].low, c_); }
  double Close(std::uint32_t i) const { return ScalePrice(c_.Bars[i].close, c_); }
  double Highest(std::uint32_t from, std::uint32_t to) const {
    std::uint32_t h = 0;
    for (std::uint32_t b = from; b <= to; ++b) h = std::max(h, c_.Bars[b].high);
    return ScalePrice(h, c_);
  }
  double Lowest(std::uint32_t from, std::uint32_t to) const {
    std::uint32_t l = c_.Bars[from].low;
    for (std::uint32_t b = from + 1; b <= to; ++b) l = std::min(l, c_.Bars[b].low);
    return ScalePrice(l, c_);
  }
  // The first acceleration factor, S or M percent, whichever is smaller.
  double FirstAcceleration(std::uint32_t i) const { return std::min(Step(i), Limit(i)); }
  // The factor raised by one step, held at the limit.
  double Raised(double af, std::uint32_t i) const { return std::min(af + Step(i), Limit(i)); }

  std::uint32_t w0 = 0;
  std::uint32_t p = 0;
  std::uint32_t extremeFrom = 0;

 private:
  double Step(std::uint32_t i) const { return EvalArgAt(s_, c_, i) * 0.01; }
  double Limit(std::uint32_t i) const { return EvalArgAt(m_, c_, i) * 0.01; }

  const IndexCalcContext& c_;
  CZkIndexFunctionParam* n_;
  CZkIndexFunctionParam* s_;
  CZkIndexFunctionParam* m_;
};

// SAR at bar 0, from the bar alone (every window of bar 0 is bar 0).
SarState SarStart(SarBars& b) {
  b.Windows(0, 1);
  SarState s;
  if (b.FellBack()) {
    s.stop = b.High(0);
    if (b.High(0) <= s.stop) {
      s.state = SarFalling;
      s.acceleration = b.FirstAcceleration(0);
      s.extreme = b.Low(0);
    } else {
      s.state = SarTurningUp;
    }
  } else {
    s.stop = b.Low(0);
    if (s.stop <= b.Low(0)) {
      s.state = SarRising;
      s.acceleration = b.FirstAcceleration(0);
      s.extreme = b.High(0);
    } else {
      s.state = SarTurningDown;
    }
  }
  return s;
}

SarState SarStep(SarBars& b, std::uint32_t i, const SarState& prev) {
  const std::int64_t n = b.LookBack(i);
  if (n == 0) return prev;   // a bar without a look-back keeps the trend as it was
  b.Windows(i, n);
  SarState s;
  switch (prev.state) {
    case SarTurningUp:
      s.stop = b.Lowest(b.w0, b.p);
      break;
    case SarTurningDown:
      s.stop = b.Highest(b.w0, b.p);
      break;
    default:
      s.stop = prev.stop + (prev.extreme - prev.stop) * prev.acceleration;
      break;
  }
  const bool up = prev.state == SarTurningUp || prev.state == SarRising;
  if (up && s.stop <= b.Low(i)) {
    s.state = SarRising;
    if (prev.state == SarTurningUp) {
      s.acceleration = b.FirstAcceleration(i);
    } else {
      s.acceleration = b.High(i) > prev.extreme ? b.Raised(prev.acceleration, i) : prev.acceleration;
    }
    s.extreme = b.Highest(b.extremeFrom, i);
  } else if (up) {
    s.state = SarTurningDown;
  } else if (b.High(i) <= s.stop) {
    s.state = SarFalling;
    if (prev.state == SarTurningDown) {
      s.acceleration = b.FirstAcceleration(i);
    } else {
      s.acceleration = b.Low(i) < prev.extreme ? b.Raised(prev.acceleration, i) : prev.acceleration;
    }
    s.extreme = b.Lowest(b.extremeFrom, i);
  } else {
    s.state = SarTurningUp;
  }
  return s;
}

// SAR_ZENTRIK at bar 0: the stop starts from the bar's range.
SarState ZentrikStart(SarBars& b) {
  b.Windows(0, 1);
  SarState s;
  const double hh = b.High(0);
  const double ll = b.Low(0);
  s.acceleration = b.FirstAcceleration(0);
  if (b.FellBack()) {
    s.stop = hh + s.acceleration * (ll - hh);
    s.state = b.Close(0) > s.stop ? SarTurningUp : SarFalling;
  } else {
    s.stop = ll + s.acceleration * (hh - ll);
    s.state = b.Close(0) >= s.stop ? SarRising : SarTurningDown;
  }
  return s;
}

SarState ZentrikStep(SarBars& b, std::uint32_t i, const SarState& prev) {
  const std::int64_t n = b.LookBack(i);
  if (n == 0) return prev;
  b.Windows(i, n);
  const double hh = b.Highest(b.w0, b.p);
  const double ll = b.Lowest(b.w0, b.p);
  SarState s;
  switch (prev.state) {
    case SarTurningUp:
      s.acceleration = b.FirstAcceleration(i);
      s.stop = ll + s.acceleration * (hh - ll);
      break;
    case SarTurningDown:
      s.acceleration = b.FirstAcceleration(i);
      s.stop = hh + s.acceleration * (ll - hh);
      break;
    case SarRising:
      s.acceleration = b.High(i - 1) < b.High(i) ? b.Raised(prev.acceleration, i) : prev.acceleration;
      s.stop = prev.stop + s.acceleration * (hh - prev.stop);
      break;
    default:
      s.acceleration = b.Low(i) < b.Low(i - 1) ? b.Raised(prev.acceleration, i) : prev.acceleration;
      s.stop = prev.stop + s.acceleration * (ll - prev.stop);
      break;
  }
  if (prev.state == SarTurningUp || prev.state == SarRising) {
    s.state = b.Close(i) >= s.stop ? SarRising : SarTurningDown;
  } else {
    s.state = b.Close(i) > s.stop ? SarTurningUp : SarFalling;
  }
  return s;
}

// Both indicators run from bar 0, the first bar taking its trend from itself alone: what a
// bar shows does not depend on the bar a pass started at or on the bars the call skipped.
template <typename Start, typename Step>
double CarrySar(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* a, Start start, Step step) {
  SarBars bars(c, a);
  if (bars.LookBack(c.BarIndex) == 0) return 0;
  const SarState s = Carry<SarCacheNode, SarState>(
      cache, c, a,
      [](const SarCacheNode& n) { return SarState{n.State, n.Extreme, n.Acceleration, n.Stop}; },
      [](SarCacheNode& n, const SarState& v) {
        n.State = v.state;
        n.Extreme = v.extreme;
        n.Acceleration = v.acceleration;
        n.Stop = v.stop;
      },
      [&](std::uint32_t t) {
        SarState v = start(bars);
        for (std::uint32_t i = 1; i <= t; ++i) v = step(bars, i, v);
        return v;
      },
      [&](std::uint32_t i, const SarState& v) { return step(bars, i, v); },
      [](const SarCacheNode&) { return true; });
  return s.stop;
}

}  // namespace

double BuiltinSar(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return CarrySar(sarCache, c, a, SarStart, SarStep);
}

double BuiltinSarZentrik(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return CarrySar(sarZentrikCache, c, a, ZentrikStart, ZentrikStep);
}

}  // namespace zenterm
