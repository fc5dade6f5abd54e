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

// The value at the context's bar of a recursion over the bars. A recursion R gives
//   R::Node, R::State            the cache node and the carried state;
//   Load(node), Store(node, s)   the state a node holds;
//   Fits(node)                   the node was carried with the same arguments (else discarded);
//   Full(t)                      the state of bar t from the bars alone;
//   Step(i, s)                   the state of bar i from that of bar i - 1.
// A node of an earlier bar of this pass is carried forward; at the end the node holds the
// state of this bar (none is made at the last bar of the pass).
//
// Carry takes the step of every bar after the first of a pass and stays inline; CarryRest, out
// of line, takes the first bar, a gap and a node carried with other arguments. The recursion
// goes by value, so that only the call of CarryRest builds it in memory.
template <typename R>
[[gnu::noinline]] typename R::State CarryRest(CallSiteCache& cache, const IndexCalcContext& c,
                                              const CZkIndexFunctionParam* key, typename R::Node* node, R r) {
  using Node = typename R::Node;
  const std::uint32_t t = c.BarIndex;
  if (node && !r.Fits(*node)) {
    cache.Discard(node);
    node = nullptr;
  }
  typename R::State s;
  if (node) {
    s = r.Load(*node);
    for (std::uint32_t i = node->LastBar + 1; i <= t; ++i) s = r.Step(i, s);
  } else {
    s = r.Full(t);
    if (!IsLastBarOfPass(c)) {
      node = cache.New<Node>(c, key);
      if (node) cache.Append(node);
    }
  }
  if (node) {
    r.Store(*node, s);
    cache.FinishBar(node, c);
  }
  return s;
}

template <typename R>
[[gnu::always_inline]] inline typename R::State Carry(CallSiteCache& cache, const IndexCalcContext& c,
                                                      const CZkIndexFunctionParam* key, R r) {
  cache.Purge(c.PassSerial);
  auto* node = FindEarlier<typename R::Node>(cache, c, key);
  if (node && node->LastBar + 1 == c.BarIndex && r.Fits(*node)) {
    const typename R::State s = r.Step(c.BarIndex, r.Load(*node));
    r.Store(*node, s);
    cache.FinishBar(node, c);
    return s;
  }
  return CarryRest(cache, c, key, node, r);
}

bool IsTrueAt(CZkIndexFunctionParam* x, const IndexCalcContext& c, std::uint32_t bar) {
  return IsTrueValue(EvalArgAt(x, c, bar));
}

// A recursion whose state is one number, the function's value.
struct ValueRecursion {
  using Node = ValueCacheNode;
  using State = double;
  static double Load(const Node& node) { return node.Value; }
  static void Store(Node& node, double y) { node.Value = y; }
  static bool Fits(const Node&) { return true; }
};

// A recursion that starts with X(0) and is stepped bar by bar; Derived gives the step.
template <typename Derived>
struct FromFirstBar : ValueRecursion {
  const IndexCalcContext* c;
  CZkIndexFunctionParam* x;
  double Full(std::uint32_t t) const {
    double y = EvalArgAt(x, *c, 0);
    for (std::uint32_t i = 1; i <= t; ++i) y = static_cast<const Derived&>(*this).Step(i, y);
    return y;
  }
};

// SMA(X,N,M) with n = N truncated; N and M are taken at the call's bar.
struct SmaRecursion : FromFirstBar<SmaRecursion> {
  using Node = SmaCacheNode;
  std::int64_t span;
  double m;
  double divisor;   // span as a double
  void Store(Node& node, double y) const {
    node.Value = y;
    node.Span = span;
    node.Weight = m;
  }
  bool Fits(const Node& node) const { return node.Span == span && node.Weight == m; }
  [[gnu::always_inline]] double Step(std::uint32_t i, double y) const {
    return (m * EvalArgAt(x, *c, i) + (divisor - m) * y) / divisor;
  }
};

// DMA(X,A): A is taken at every bar.
struct DmaRecursion : FromFirstBar<DmaRecursion> {
  CZkIndexFunctionParam* weight;
  [[gnu::always_inline]] double Step(std::uint32_t i, double y) const {
    const double w = EvalArgAt(weight, *c, i);
    return w > 0 && w <= 1 ? w * EvalArgAt(x, *c, i) + (1 - w) * y : y;
  }
};

// EMA(X,N): N is taken at every bar.
struct EmaRecursion : FromFirstBar<EmaRecursion> {
  CZkIndexFunctionParam* span;
  [[gnu::always_inline]] double Step(std::uint32_t i, double y) const {
    const double n = static_cast<double>(std::max<std::int64_t>(0, TruncateCount(EvalArgAt(span, *c, i))));
    return (2 * EvalArgAt(x, *c, i) + (n - 1) * y) / (n + 1);
  }
};

// VALUEWHEN(X,A): A at the last bar where X was true.
struct ValueWhenRecursion : ValueRecursion {
  const IndexCalcContext* c;
  CZkIndexFunctionParam* x;
  CZkIndexFunctionParam* value;
  [[gnu::always_inline]] double Step(std::uint32_t i, double y) const {
    return IsTrueAt(x, *c, i) ? EvalArgAt(value, *c, i) : y;
  }
  double Full(std::uint32_t t) const {
    for (std::uint32_t i = t + 1; i-- > 0;) {
      if (IsTrueAt(x, *c, i)) return EvalArgAt(value, *c, i);
    }
    return 0.0;
  }
};

// BARSLAST(X): bars since X was last true.
struct BarsLastRecursion : ValueRecursion {
  const IndexCalcContext* c;
  CZkIndexFunctionParam* x;
  [[gnu::always_inline]] double Step(std::uint32_t i, double y) const { return IsTrueAt(x, *c, i) ? 0 : y + 1; }
  double Full(std::uint32_t t) const {
    std::uint32_t i = t;
    while (i > 0 && !IsTrueAt(x, *c, i)) --i;
    return static_cast<double>(t - i);
  }
};

// BARSSINCE(X): bars since X was first true, counting that bar as 1.
struct BarsSinceRecursion : ValueRecursion {
  const IndexCalcContext* c;
  CZkIndexFunctionParam* x;
  [[gnu::always_inline]] double Step(std::uint32_t i, double y) const {
    if (y != 0) return y + 1;
    return IsTrueAt(x, *c, i) ? 1.0 : 0.0;
  }
  double Full(std::uint32_t t) const {
    for (std::uint32_t i = 0; i <= t; ++i) {
      if (IsTrueAt(x, *c, i)) return static_cast<double>(t - i + 1);
    }
    return 0.0;
  }
};

}  // namespace

// --- SMA, DMA, EMA ---

double BuiltinSma(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* nArg = NextArg(a);
  const double n = EvalArg(nArg, c);
  const double m = EvalArg(NextArg(nArg), c);
  if (!(n > 0) || !(m > 0)) return 0;
  const std::int64_t span = TruncateNonNegativeCount(n);
  if (span == 0 || m > static_cast<double>(span)) return 0;
  return Carry(smaCache, c, a, SmaRecursion{{{}, &c, a}, span, m, static_cast<double>(span)});
}

double BuiltinDma(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return Carry(dmaCache, c, a, DmaRecursion{{{}, &c, a}, NextArg(a)});
}

double BuiltinEma(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return Carry(emaCache, c, a, EmaRecursion{{{}, &c, a}, NextArg(a)});
}

// --- VALUEWHEN, BARSLAST, BARSSINCE ---

double BuiltinValueWhen(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return Carry(valueWhenCache, c, a, ValueWhenRecursion{{}, &c, a, NextArg(a)});
}

double BuiltinBarsLast(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return Carry(barsLastCache, c, a, BarsLastRecursion{{}, &c, a});
}

double BuiltinBarsSince(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return Carry(barsSinceCache, c, a, BarsSinceRecursion{{}, &c, a});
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
    return n > 0 ? TruncateNonNegativeCount(n) : 0;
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

// SAR and SAR_ZENTRIK as a recursion; start and step are the indicator's.
template <typename Start, typename StepFn>
struct SarRecursion {
  using Node = SarCacheNode;
  using State = SarState;
  static SarState Load(const Node& n) { return SarState{n.State, n.Extreme, n.Acceleration, n.Stop}; }
  static void Store(Node& n, const SarState& v) {
    n.State = v.state;
    n.Extreme = v.extreme;
    n.Acceleration = v.acceleration;
    n.Stop = v.stop;
  }
  static bool Fits(const Node&) { return true; }
  SarState Step(std::uint32_t i, const SarState& v) const { return step(bars, i, v); }
  SarState Full(std::uint32_t t) const {
    SarState v = start(bars);
    for (std::uint32_t i = 1; i <= t; ++i) v = step(bars, i, v);
    return v;
  }
  mutable SarBars bars;   // the windows of the bar stepped to
  Start start;
  StepFn step;
};

// Both indicators run from bar 0, the first bar taking its trend from itself alone: what a
// bar shows does not depend on the bar a pass started at or on the bars the call skipped.
template <typename Start, typename Step>
double CarrySar(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* a, Start start, Step step) {
  SarBars bars(c, a);
  if (bars.LookBack(c.BarIndex) == 0) return 0;
  return Carry(cache, c, a, SarRecursion<Start, Step>{bars, start, step}).stop;
}

}  // namespace

double BuiltinSar(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return CarrySar(sarCache, c, a, SarStart, SarStep);
}

double BuiltinSarZentrik(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  return CarrySar(sarZentrikCache, c, a, ZentrikStart, ZentrikStep);
}

}  // namespace zenterm
