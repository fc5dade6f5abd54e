// The whole-series evaluation's loops, scratch arrays and pass memo. Included by the evaluation's
// sources alone: everything stays in one unit so that the loops inline where they are called.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/call_site_cache.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/operators.h"
#include "analysis/formula/token_eval.h"
#include "analysis/formula/window_arrays.h"


namespace zenterm {
namespace {

// Whether the processor has the wide registers the kernels below use (a division and a root
// round the same way in every width, so every value is the same).
bool Wide() {
#if defined(__SSE2__)
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
#else
  return false;
#endif
}

template <std::uint32_t BarRecord::*kField>
void PricesNarrow(const BarRecord* bars, std::uint32_t from, std::uint32_t n, double divisor, double* a) {
  for (std::uint32_t i = from; i < n; ++i) a[i] = bars[i].*kField / divisor;
}

#if defined(__SSE2__)
// The field of four bars from b on in the instrument's units. The fields are unsigned: the
// 32-bit lanes widen as signed, so the top bit is added back.
template <std::uint32_t BarRecord::*kField>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d FourPrices(const BarRecord* b, __m256d divisor) {
  const __m128i raw = _mm_set_epi32(static_cast<int>(b[3].*kField), static_cast<int>(b[2].*kField),
                                    static_cast<int>(b[1].*kField), static_cast<int>(b[0].*kField));
  const __m256d v = _mm256_cvtepi32_pd(raw);
  const __m256d top = _mm256_and_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ), _mm256_set1_pd(4294967296.0));
  return _mm256_div_pd(_mm256_add_pd(v, top), divisor);
}

template <std::uint32_t BarRecord::*kField>
[[gnu::target("avx2")]] void PricesWide(const BarRecord* bars, std::uint32_t n, double divisor, double* a) {
  const __m256d d = _mm256_set1_pd(divisor);
  std::uint32_t i = 0;
  for (; i + 4 <= n; i += 4) _mm256_storeu_pd(a + i, FourPrices<kField>(bars + i, d));
  PricesNarrow<kField>(bars, i, n, divisor, a);
}

// MA of one price field over len bars (0 < len <= n), the prices taken in the same loop and
// written to x: the divisions run beside the running sum, which waits on its adds. Every value
// as the prices' pass and the sliding mean give it.
template <std::uint32_t BarRecord::*kField>
[[gnu::target("avx2")]] void PriceMeansWide(const BarRecord* bars, std::uint32_t n, double divisor,
                                            std::uint32_t len, double* x, double* o) {
  double sum = 0;
  std::uint32_t t = 0;
  for (; t < len; ++t) o[t] = (sum += x[t] = bars[t].*kField / divisor) / (t + 1);
  const double m = len;
  const __m256d d = _mm256_set1_pd(divisor), mv = _mm256_set1_pd(m);
  for (; t + 4 <= n; t += 4) {
    _mm256_storeu_pd(x + t, FourPrices<kField>(bars + t, d));
    const double s0 = sum + x[t] - x[t - len];
    const double s1 = s0 + x[t + 1] - x[t + 1 - len];
    const double s2 = s1 + x[t + 2] - x[t + 2 - len];
    sum = s2 + x[t + 3] - x[t + 3 - len];
    _mm256_storeu_pd(o + t, _mm256_div_pd(_mm256_set_pd(sum, s2, s1, s0), mv));
  }
  for (; t < n; ++t) o[t] = (sum = sum + (x[t] = bars[t].*kField / divisor) - x[t - len]) / m;
}

// o[t] = the root of o[t] where it is above 0, else 0, four to an instruction, over the bars of
// whole fours: returns how many.
[[gnu::target("avx2")]] std::uint32_t RootsWide(double* o, std::uint32_t n) {
  std::uint32_t t = 0;
  const __m256d zero = _mm256_setzero_pd();
  for (; t + 4 <= n; t += 4) {
    const __m256d v = _mm256_loadu_pd(o + t);
    _mm256_storeu_pd(o + t, _mm256_and_pd(_mm256_cmp_pd(v, zero, _CMP_GT_OQ), _mm256_sqrt_pd(v)));
  }
  return t;
}
#endif

// A pass over the price field of a slot (0 CLOSE, 1 OPEN, 2 HIGH, 3 LOW) with kernel K.
template <template <std::uint32_t BarRecord::*> class K, typename... Args>
void ForPriceSlot(int slot, Args... args) {
  switch (slot) {
    case 0: return K<&BarRecord::close>::Run(args...);
    case 1: return K<&BarRecord::open>::Run(args...);
    case 2: return K<&BarRecord::high>::Run(args...);
    default: return K<&BarRecord::low>::Run(args...);
  }
}

template <std::uint32_t BarRecord::*kField>
struct PricePass {
  static void Run(const BarRecord* bars, std::uint32_t n, double divisor, double* a) {
#if defined(__SSE2__)
    if (Wide()) return PricesWide<kField>(bars, n, divisor, a);
#endif
    PricesNarrow<kField>(bars, 0, n, divisor, a);
  }
};

#if defined(__SSE2__)
template <std::uint32_t BarRecord::*kField>
struct PriceMeanPass {
  static void Run(const BarRecord* bars, std::uint32_t n, double divisor, std::uint32_t len, double* x, double* o) {
    PriceMeansWide<kField>(bars, n, divisor, len, x, o);
  }
};
#endif

// One price field of every bar in the instrument's units, in one pass.
void PricesOf(const BarRecord* bars, std::uint32_t n, int slot, double divisor, double* a) {
  ForPriceSlot<PricePass>(slot, bars, n, divisor, a);
}

// MA of a price field with its prices (PriceMeansWide); where Wide() holds.
void PriceMeans(const BarRecord* bars, std::uint32_t n, int slot, double divisor, std::uint32_t len, double* x,
                double* o) {
#if defined(__SSE2__)
  ForPriceSlot<PriceMeanPass>(slot, bars, n, divisor, len, x, o);
#else
  (void)bars, (void)n, (void)slot, (void)divisor, (void)len, (void)x, (void)o;
#endif
}

// STD from VAR: the root where the variance is above 0, else 0.
void Roots(double* o, std::uint32_t n) {
  std::uint32_t t = 0;
#if defined(__SSE2__)
  if (Wide()) t = RootsWide(o, n);
#endif
  for (; t < n; ++t) o[t] = o[t] > 0 ? std::sqrt(o[t]) : 0;
}

// The longest windows the bar-by-bar calls keep in their rings; longer ones are taken afresh.
constexpr std::int64_t kBarRing = kRingSize;
constexpr std::int64_t kStatRing = kStatRingSize;

// While one lives (when on), the expressions evaluated are ones the bar-by-bar evaluation
// evaluates on some bars only, or out of bar order.
class Sometimes {
 public:
  Sometimes(int& depth, bool on) : depth_(depth), on_(on) { depth_ += on_; }
  ~Sometimes() { depth_ -= on_; }
  Sometimes(const Sometimes&) = delete;
  Sometimes& operator=(const Sometimes&) = delete;

 private:
  int& depth_;
  const int on_;
};

// The calls of a program that its bar-by-bar reduction leaves out on some bars: a call that
// stands alone as the right operand of AND or OR, or as the dividend of a division.
void MarkSometimes(const CZkIndexExpression& e, std::vector<char>& sometimes) {
  sometimes.assign(e.TokenCount, 0);
  std::vector<std::int64_t> stack;   // per operand: the call's token, or -1
  for (std::uint32_t i = 0; i < e.TokenCount; ++i) {
    const IndexToken& t = e.Tokens[i];
    if (t.Kind != IndexTokenOperator) {
      stack.push_back(t.Kind == IndexTokenFunction ? static_cast<std::int64_t>(i) : -1);
      continue;
    }
    if (stack.size() < 2) return;
    const std::int64_t right = stack.back();
    stack.pop_back();
    const std::int64_t left = stack.back();
    if ((t.Operator == IndexOpAnd || t.Operator == IndexOpOr) && right >= 0) sometimes[right] = 1;
    if (t.Operator == IndexOpDivide && left >= 0) sometimes[left] = 1;
    stack.back() = -1;
  }
}


// The arrays of one evaluation, handed out in turn and all returned at its end.
class Scratch {
 public:
  double* Take(std::uint32_t count) {
    if (count > capacity_) {
      blocks_.clear();
      capacity_ = count;
    }
    if (used_ == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<double[]>(capacity_));
    return blocks_[used_++].get();
  }
  void ReturnAll() { used_ = 0; }

 private:
  std::vector<std::unique_ptr<double[]>> blocks_;
  std::uint32_t capacity_ = 0;
  std::size_t used_ = 0;
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// Within one indicator's pass over unchanging bars, the bar fields and the calls that read
// nothing but the bars and numbers (STD(CLOSE,M) in two statements) are worked out once.
class PassMemo {
 public:
  void Begin() {
    ++open_;
    Forget();
  }
  void End() {
    if (open_ > 0) --open_;
    Forget();
  }
  bool Open() const { return open_ > 0; }
  const double* Find(const std::string& key, std::uint32_t count) const {
    for (const Entry& e : entries_) {
      if (e.count == count && e.key == key) return e.values.get();
    }
    return nullptr;
  }
  // An array kept under key, for the caller to fill.
  double* Reserve(std::string key, std::uint32_t count) {
    std::unique_ptr<double[]> block;
    if (!spare_.empty() && spareCount_ >= count) {
      block = std::move(spare_.back());
      spare_.pop_back();
    } else {
      block = std::make_unique_for_overwrite<double[]>(count);
    }
    entries_.push_back(Entry{std::move(key), std::move(block), count});
    return entries_.back().values.get();
  }
  // The prices of the bars, whole numbers over the divisor: never a NaN.
  void MarkPrices(const double* values) { prices_.push_back(values); }
  bool Prices(const double* values) const {
    return std::find(prices_.begin(), prices_.end(), values) != prices_.end();
  }
  const double* Keep(std::string key, const double* values, std::uint32_t count) {
    double* block = Reserve(std::move(key), count);
    std::copy(values, values + count, block);
    return block;
  }

 private:
  struct Entry {
    std::string key;
    std::unique_ptr<double[]> values;
    std::uint32_t count;
  };
  // The arrays go back to the spares (kept while they are all of one size).
  void Forget() {
    prices_.clear();
    for (Entry& e : entries_) {
      if (e.count != spareCount_) {
        spare_.clear();
        spareCount_ = e.count;
      }
      spare_.push_back(std::move(e.values));
    }
    entries_.clear();
  }

  int open_ = 0;
  std::vector<Entry> entries_;
  std::vector<const double*> prices_;
  std::vector<std::unique_ptr<double[]>> spare_;
  std::uint32_t spareCount_ = 0;
};

PassMemo& TheMemo() {
  static PassMemo memo;
  return memo;
}

// A value at every bar: an array, or one number for all of them.
struct Operand {
  const double* p = nullptr;
  double k = 0;
  double At(std::uint32_t i) const { return p ? p[i] : k; }
};

enum class Window { Mean, Sum, Highest, Lowest };

// One recursive average, EMA(X,N) or SMA(X,N,M), with numbers for N and M.
struct Recursion {
  bool ema = true;
  double n = 0;         // EMA: N truncated, at least 0; SMA: the span
  double m = 0;         // SMA's weight
  CZkIndexFunctionParam* x = nullptr;

  template <bool kEma>
  double Step(double in, double y) const {
    if constexpr (kEma) return (2 * in + (n - 1) * y) / (n + 1);
    return (m * in + (n - m) * y) / n;
  }
};

// Two averages in one loop, each waiting on its own divisions so that the two overlap; the
// second averages the first's values when chained, x otherwise. The kinds are fixed outside the
// loop, which then holds nothing but the two steps.
template <bool kFirstEma, bool kSecondEma, bool kChained>
void RunRecursionPair(const Recursion& a, const Recursion& b, const double* x, std::uint32_t count, double* y1,
                      double* y2) {
  double p = x[0], q = p;
  y1[0] = p;
  y2[0] = q;
  for (std::uint32_t i = 1; i < count; ++i) {
    p = a.Step<kFirstEma>(x[i], p);
    q = b.Step<kSecondEma>(kChained ? p : x[i], q);
    y1[i] = p;
    y2[i] = q;
  }
}

template <bool kChained>
void RunRecursionPair(const Recursion& a, const Recursion& b, const double* x, std::uint32_t count, double* y1,
                      double* y2) {
  if (a.ema) {
    if (b.ema) return RunRecursionPair<true, true, kChained>(a, b, x, count, y1, y2);
    return RunRecursionPair<true, false, kChained>(a, b, x, count, y1, y2);
  }
  if (b.ema) return RunRecursionPair<false, true, kChained>(a, b, x, count, y1, y2);
  RunRecursionPair<false, false, kChained>(a, b, x, count, y1, y2);
}

// y = (a*in + b*y) / c: an EMA's or an SMA's step, with the same operations and so the same bits.
struct Step {
  explicit Step(const Recursion& r)
      : a(r.ema ? 2 : r.m), b(r.ema ? r.n - 1 : r.n - r.m), c(r.ema ? r.n + 1 : r.n) {}
  double operator()(double in, double y) const { return (a * in + b * y) / c; }
  double a, b, c;
};

// A step whose weight on the last value, b, is a power of two can carry z = b*y instead of y:
// (a*in + z)/(c/b) is one multiplication fewer on the chain of waits, and z/b is the same double
// as the plain step's y while y stays out of the subnormals, where a power of two scales exactly.
// b < c, so z overflows only where the plain step's b*y does.
struct ScaledStep {
  explicit ScaledStep(const Step& s) : a(s.a), b(s.b), q(s.c / s.b), inv(1 / s.b) {
    int e = 0;
    powerOfTwo = std::frexp(s.b, &e) == 0.5 && e >= -7 && e <= 9;
  }
  double a, b, q, inv;
  bool powerOfTwo = false;
};

// Below this (zero aside) the scaled values may round differently.
constexpr double kLeastScaled = 0x1p-1000;

#if defined(__SSE2__)
// Whether any of the first n/4*4 values is below it, four to an instruction.
[[gnu::target("avx2")]] bool AnyTooSmallWide(const double* v, std::uint32_t n) {
  const __m256d sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd(), least = _mm256_set1_pd(kLeastScaled);
  __m256d any = zero;
  for (std::uint32_t i = 0; i + 4 <= n; i += 4) {
    const __m256d m = _mm256_andnot_pd(sign, _mm256_loadu_pd(v + i));
    any = _mm256_or_pd(any, _mm256_and_pd(_mm256_cmp_pd(m, least, _CMP_LT_OQ), _mm256_cmp_pd(m, zero, _CMP_NEQ_OQ)));
  }
  return _mm256_movemask_pd(any) != 0;
}
#endif

bool AnyTooSmallToScale(const double* v, std::uint32_t n) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  if (Wide()) {
    if (AnyTooSmallWide(v, n)) return true;
    i = n / 4 * 4;
  }
#endif
  for (; i < n; ++i) {
    if (std::fabs(v[i]) < kLeastScaled && v[i] != 0) return true;
  }
  return false;
}

// RunRecursionPair with both steps scaled; false when a value came too near zero, and the
// caller then runs the plain loop over the same series. The loop keeps the least magnitude
// beside its waits; only when that is below the bound (a zero) are the values looked at one by one.
bool RunScaledPair(const ScaledStep& a, const ScaledStep& b, bool chained, const double* x, std::uint32_t count,
                   double* y1, double* y2) {
  double p = x[0], zp = a.b * p, zq = b.b * p;
  y1[0] = p;
  y2[0] = p;
  double least = std::fabs(p);
  for (std::uint32_t i = 1; i < count; ++i) {
    zp = (a.a * x[i] + zp) / a.q;
    p = zp * a.inv;
    zq = (b.a * (chained ? p : x[i]) + zq) / b.q;
    const double q = zq * b.inv;
    y1[i] = p;
    y2[i] = q;
    const double mp = std::fabs(p), mq = std::fabs(q);
    least = mp < least ? mp : least;
    least = mq < least ? mq : least;
  }
  return least >= kLeastScaled || (!AnyTooSmallToScale(y1, count) && !AnyTooSmallToScale(y2, count));
}

#if defined(__SSE2__)
// KDJ's statements: RSV = (A - LLV(B,len)) / (HHV(H,len) - LLV(B,len)) * scale of price fields,
// then two chained scaled averages of it, in one loop, where the processor has the wide
// registers: four bars' extremes and RSV a step, which wait on nothing, go beside the averages'
// chains of divisions. The prices are never NaN, so each window's extreme is its plain minimum
// or maximum, as the extremes' passes give it. false when a value of the averages came too near
// zero to scale (rsv is right then; y1, y2 and y3 are to be redone).
struct StochasticShape {
  int a = -1, b = -1, h = -1;   // price slots
  std::uint32_t len = 0;
  double scale = 0;
};

// J = u*K - v*D, a statement that may follow them.
struct Difference {
  double u = 0, v = 0;
  double operator()(double k, double d) const {
    return OnValues(IndexOpSubtract, OnValues(IndexOpMultiply, u, k), OnValues(IndexOpMultiply, v, d));
  }
};

template <bool kJ>
[[gnu::target("avx2")]] bool RunStochasticWide(const double* a, const double* lows, const double* highs,
                                               std::uint32_t n, std::uint32_t len, double scale, const ScaledStep& ka,
                                               const ScaledStep& kb, Difference j, double* rsv, double* y1,
                                               double* y2, double* y3) {
  // One bar's RSV; the first bars' windows start at bar 0, and the first four go before the
  // averages start from bar 0.
  auto rsvAt = [&](std::uint32_t t) {
    double l = lows[t], h = highs[t];
    for (std::uint32_t k = 1; k < len && k <= t; ++k) {
      l = std::min(l, lows[t - k]);
      h = std::max(h, highs[t - k]);
    }
    rsv[t] = OnValues(IndexOpMultiply, OnValues(IndexOpDivide, a[t] - l, h - l), scale);
  };
  std::uint32_t t = 0;
  const std::uint32_t head = std::min(n, std::max(4u, (len + 2) / 4 * 4));
  for (; t < head; ++t) rsvAt(t);
  const ScaledStep sa = ka, sb = kb;
  double p = rsv[0], zp = sa.b * p, zq = sb.b * p;
  y1[0] = p;
  y2[0] = p;
  if constexpr (kJ) y3[0] = j(p, p);
  double least = std::fabs(p);
  auto averages = [&](std::uint32_t i) {
    zp = (sa.a * rsv[i] + zp) / sa.q;
    p = zp * sa.inv;
    zq = (sb.a * p + zq) / sb.q;
    const double q = zq * sb.inv;
    y1[i] = p;
    y2[i] = q;
    if constexpr (kJ) y3[i] = j(p, q);
    const double mp = std::fabs(p), mq = std::fabs(q);
    least = mp < least ? mp : least;
    least = mq < least ? mq : least;
  };
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), scale4 = _mm256_set1_pd(scale);
  std::uint32_t done = 1;
  for (; t + 4 <= n; t += 4) {
    __m256d l4 = _mm256_loadu_pd(lows + t), h4 = _mm256_loadu_pd(highs + t);
    for (std::uint32_t k = 1; k < len; ++k) {
      l4 = _mm256_min_pd(l4, _mm256_loadu_pd(lows + t - k));
      h4 = _mm256_max_pd(h4, _mm256_loadu_pd(highs + t - k));
    }
    const __m256d range = _mm256_sub_pd(h4, l4), none = _mm256_cmp_pd(range, zero, _CMP_EQ_OQ);
    const __m256d q = _mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(a + t), l4), _mm256_blendv_pd(range, one, none));
    _mm256_storeu_pd(rsv + t, _mm256_mul_pd(_mm256_andnot_pd(none, q), scale4));
    for (; done < t; ++done) averages(done);
  }
  for (; t < n; ++t) rsvAt(t);
  for (; done < n; ++done) averages(done);
  return least >= kLeastScaled || (!AnyTooSmallToScale(y1, n) && !AnyTooSmallToScale(y2, n));
}
#endif

// Three averages in one loop (MACD's two EMAs of CLOSE, their difference and its EMA): the third
// averages f(first, second), and each waits on its own divisions so that the three overlap.
template <typename F>
void RunRecursionTriple(const Recursion& a, const Recursion& b, F f, const Recursion& c, const double* x,
                        std::uint32_t count, double* combined, double* y) {
  const Step sa(a), sb(b), sc(c);
  double p = x[0], q = p, r = f(p, q);
  combined[0] = r;
  y[0] = r;
  for (std::uint32_t i = 1; i < count; ++i) {
    p = sa(x[i], p);
    q = sb(x[i], q);
    const double v = f(p, q);
    r = sc(v, r);
    combined[i] = v;
    y[i] = r;
  }
}

// The language's division over a divisor series, two bars to an instruction where the
// processor has them: 0 for a zero divisor, a NaN divisor itself, else the quotient (each bar
// the value OnValues gives, bit for bit). l is an array, or one number when l.p is null.
#if defined(__SSE2__)
// DivideSeries four bars to an instruction over the bars of whole fours: returns how many.
[[gnu::target("avx2")]] std::uint32_t DivideWide(const Operand& l, const double* r, double* o, std::uint32_t n) {
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1.0), k = _mm256_set1_pd(l.k);
  std::uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d d = _mm256_loadu_pd(r + i);
    const __m256d isZero = _mm256_cmp_pd(d, zero, _CMP_EQ_OQ), isNaN = _mm256_cmp_pd(d, d, _CMP_UNORD_Q);
    const __m256d safe = _mm256_blendv_pd(d, one, isZero);
    const __m256d q = _mm256_div_pd(l.p ? _mm256_loadu_pd(l.p + i) : k, safe);
    _mm256_storeu_pd(o + i, _mm256_andnot_pd(isZero, _mm256_blendv_pd(q, d, isNaN)));
  }
  return i;
}
#endif

void DivideSeries(const Operand& l, const double* r, double* o, std::uint32_t n) {
  std::uint32_t i = 0;
#if defined(__SSE2__)
  if (Wide()) i = DivideWide(l, r, o, n);
  const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd(1.0), k = _mm_set1_pd(l.k);
  for (; i + 2 <= n; i += 2) {
    const __m128d d = _mm_loadu_pd(r + i);
    const __m128d isZero = _mm_cmpeq_pd(d, zero), isNaN = _mm_cmpunord_pd(d, d);
    const __m128d safe = _mm_or_pd(_mm_andnot_pd(isZero, d), _mm_and_pd(isZero, one));
    const __m128d q = _mm_div_pd(l.p ? _mm_loadu_pd(l.p + i) : k, safe);
    const __m128d value = _mm_or_pd(_mm_andnot_pd(isNaN, q), _mm_and_pd(isNaN, d));
    _mm_storeu_pd(o + i, _mm_andnot_pd(isZero, value));
  }
#endif
  for (; i < n; ++i) o[i] = OnValues(IndexOpDivide, l.p ? l.p[i] : l.k, r[i]);
}

// Element-wise loops; a step's result is never one of its operands (the variable's own series
// is not read by a whole pass), so the compiler may take several bars to an instruction.
template <typename F>
void MapArrays(const double* __restrict a, const double* __restrict b, double* __restrict o, std::uint32_t n, F f) {
  for (std::uint32_t i = 0; i < n; ++i) o[i] = f(a[i], b[i]);
}
template <typename F>
void MapArrays(const double* __restrict a, double* __restrict o, std::uint32_t n, F f) {
  for (std::uint32_t i = 0; i < n; ++i) o[i] = f(a[i]);
}

// MA and SUM over the last length bars (every bar so far for 0), added up as the bar-by-bar
// evaluation adds them, bit for bit.
void WindowSums(Window kind, const double* x, std::uint32_t n, std::int64_t length, double* o) {
  auto firstOf = [length](std::uint32_t t) {
    return length == 0 || length > t ? 0u : t - static_cast<std::uint32_t>(length) + 1;
  };
  double sum = 0;
  if (length > kBarRing) {
    // The bar-by-bar evaluation adds such windows up afresh at every bar; so does this.
    for (std::uint32_t t = 0; t < n; ++t) {
      const std::uint32_t first = firstOf(t);
      double total = 0;
      for (std::uint32_t b = first; b <= t; ++b) total += x[b];
      o[t] = kind == Window::Mean ? total / static_cast<double>(t - first + 1) : total;
    }
    return;
  }
  if (length > 0 && length <= n) {
    // The running sum as the bar-by-bar evaluation keeps it, bit for bit. Once not finite a
    // sum stays so: a finite sum at the end means no window held a NaN or an infinity, which
    // the loop below re-adds.
    const auto len = static_cast<std::uint32_t>(length);
    if (kind == Window::Mean) {
      // The division beside the running sum costs nothing: the sum waits on its adds.
      for (std::uint32_t t = 0; t < len; ++t) o[t] = (sum += x[t]) / (t + 1);
      const double m = len;
      for (std::uint32_t t = len; t < n; ++t) o[t] = (sum = sum + x[t] - x[t - len]) / m;
    } else {
      for (std::uint32_t t = 0; t < len; ++t) o[t] = sum += x[t];
      for (std::uint32_t t = len; t < n; ++t) o[t] = sum = sum + x[t] - x[t - len];
    }
    if (std::isfinite(sum)) return;
    sum = 0;
  }
  for (std::uint32_t t = 0; t < n; ++t) {
    if (t == 0 || length == 0) {
      sum += x[t];
    } else {
      const bool sliding = t >= length;
      if (std::isfinite(sum)) sum = sliding ? sum + x[t] - x[t - length] : sum + x[t];
      // A NaN or infinity stays in a running sum after it left the window: add it up afresh.
      if (!std::isfinite(sum)) {
        sum = 0;
        for (std::uint32_t b = firstOf(t); b <= t; ++b) sum += x[b];
      }
    }
    const std::uint32_t count = t - firstOf(t) + 1;
    o[t] = kind == Window::Mean ? sum / static_cast<double>(count) : sum;
  }
}

}  // namespace
}  // namespace zenterm
