#include "analysis/formula/whole_series.h"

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

bool wholeSeriesOn = true;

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

class Whole {
 public:
  Whole(const IndexCalcContext& c, std::uint32_t count, double* dest) : c_(c), n_(count), dest_(dest), out_(dest) {}

  // An argument over every bar, for a caller outside the statements' own evaluation.
  bool Input(CZkIndexFunctionParam* p, Operand& out) { return Arg(p, out); }
  bool NumberOf(CZkIndexFunctionParam* p, double& v) { return Constant(p, v); }
  const double* Field(int slot) { return BarField(slot); }

  // The call when it is one such average with numbers for its lengths (an SMA whose lengths give
  // 0 is not, as nothing is to be gained).
  bool RecursionOfCall(const CZkIndexExpressionFunction* f, Recursion& r) {
    return AverageOf(f, r) == AverageCall::Recursion;
  }
  const double* Array(const Operand& o) { return Materialise(o); }
  bool SameInput(const CZkIndexFunctionParam* p, const CZkIndexFunctionParam* q) {
    std::string a, b;
    return p && q && ParamKey(*p, a) && ParamKey(*q, b) && a == b;
  }

  bool Eval(const CZkIndexExpression& e, Operand& out) {
    struct Depth {
      explicit Depth(int& d) : d_(++d) {}
      ~Depth() { --d_; }
      int& d_;
    } depth(depth_);
    const std::uint32_t tokens = e.TokenCount;
    if (tokens == 0) {
      out = Operand{};
      return true;
    }
    PairRecursions(e);
    // A program of fewer than three tokens has no operator.
    std::vector<char> sometimes;
    if (tokens >= 3) MarkSometimes(e, sometimes);
    std::vector<Operand> stack;
    stack.reserve(tokens);
    for (std::uint32_t i = 0; i < tokens; ++i) {
      const IndexToken& t = e.Tokens[i];
      // The statement's last step writes straight into the variable's series.
      if (depth_ == 1) finalStep_ = i + 1 == tokens;
      if (t.Kind == IndexTokenOperator) {
        if (stack.size() < 2 || t.Operator < IndexOpMultiply || t.Operator > IndexOpOr) return false;
        const Operand r = stack.back();
        stack.pop_back();
        stack.back() = Apply(t.Operator, stack.back(), r);
        continue;
      }
      Operand o;
      const Sometimes left(unsteady_, i < sometimes.size() && sometimes[i] != 0);
      if (!Token(e, t, o)) return false;
      stack.push_back(o);
    }
    if (stack.size() != 1) return false;
    out = stack.back();
    return true;
  }

 private:
  double* Take() { return TheScratch().Take(n_); }
  // The array of a step's result: the destination itself for the statement's last step.
  double* TakeOut() {
    if (finalStep_ && depth_ == 1 && dest_) {
      double* d = dest_;
      dest_ = nullptr;
      return d;
    }
    return Take();
  }

  const double* Materialise(const Operand& o) {
    if (o.p) return o.p;
    double* a = Take();
    std::fill(a, a + n_, o.k);
    return a;
  }

  template <typename F>
  Operand Map(const Operand& l, const Operand& r, F f) {
    if (!l.p && !r.p) return Operand{nullptr, f(l.k, r.k)};
    double* o = TakeOut();
    if (l.p && r.p) {
      MapArrays(l.p, r.p, o, n_, f);
    } else if (l.p) {
      const double k = r.k;
      MapArrays(l.p, o, n_, [f, k](double v) { return f(v, k); });
    } else {
      const double k = l.k;
      MapArrays(r.p, o, n_, [f, k](double v) { return f(k, v); });
    }
    return Operand{o};
  }

  // The language's operator, with the operator fixed at compile time so that each loop is
  // straight element-wise code.
  template <std::uint8_t kOp>
  Operand Op(const Operand& l, const Operand& r) {
    if constexpr (kOp == IndexOpDivide) {
      if (r.p) {
        double* o = TakeOut();
        DivideSeries(l, r.p, o, n_);
        return Operand{o};
      }
    }
    return Map(l, r, [](double a, double b) { return OnValues(kOp, a, b); });
  }

  Operand Apply(std::uint8_t op, const Operand& l, const Operand& r) {
    switch (op) {
      case IndexOpMultiply: return Op<IndexOpMultiply>(l, r);
      case IndexOpAdd: return Op<IndexOpAdd>(l, r);
      case IndexOpSubtract: return Op<IndexOpSubtract>(l, r);
      case IndexOpDivide: return Op<IndexOpDivide>(l, r);
      case IndexOpLess: return Op<IndexOpLess>(l, r);
      case IndexOpGreater: return Op<IndexOpGreater>(l, r);
      case IndexOpLessEqual: return Op<IndexOpLessEqual>(l, r);
      case IndexOpGreaterEqual: return Op<IndexOpGreaterEqual>(l, r);
      case IndexOpEqual: return Op<IndexOpEqual>(l, r);
      case IndexOpNotEqual: return Op<IndexOpNotEqual>(l, r);
      case IndexOpAnd: return Op<IndexOpAnd>(l, r);
      default: return Op<IndexOpOr>(l, r);
    }
  }

  bool Token(const CZkIndexExpression& e, const IndexToken& t, Operand& out) {
    switch (t.Kind) {
      case IndexTokenNumber:
        out = Operand{nullptr, t.Number};
        return true;
      case IndexTokenParameter:
        out = Operand{nullptr, ParameterValue(c_, t.Index)};
        return true;
      case IndexTokenVariable: {
        if (!c_.Index || t.Index < 0) return false;
        const CZkIndexVariable* v = c_.Index->VariableAt(t.Index);
        // The series being written is read bar by bar as it grows.
        if (v == c_.Index->CurrentVariable) return false;
        if (!v || !v->HoldsValues() || !v->Series) {
          out = Operand{};
          return true;
        }
        const auto* series = static_cast<const double*>(v->Series);
        const std::size_t limit = MemSize(v->Series) / sizeof(double);
        if (limit >= n_) {
          out = Operand{series};
          return true;
        }
        double* a = Take();
        std::copy(series, series + limit, a);
        std::fill(a + limit, a + n_, 0.0);
        out = Operand{a};
        return true;
      }
      case IndexTokenFunction: {
        CZkIndexExpressionFunction* f = e.FunctionAt(t.Index);
        if (!f || !f->Impl) {
          out = Operand{};
          return true;
        }
        return Call(*f, out);
      }
      default:
        return false;
    }
  }

  bool Arg(CZkIndexFunctionParam* p, Operand& out) {
    if (!p) {
      out = Operand{};
      return true;
    }
    return Eval(*p, out);
  }

  // A window length or weight that is one number for the whole pass.
  bool Constant(CZkIndexFunctionParam* p, double& v) {
    Operand o;
    if (!p) {
      v = 0;
      return true;
    }
    if (p->TokenCount != 1 || (p->Tokens[0].Kind != IndexTokenNumber && p->Tokens[0].Kind != IndexTokenParameter)) {
      return false;
    }
    if (!Eval(*p, o)) return false;
    v = o.k;
    return true;
  }

  // The bar fields CLOSE, OPEN, HIGH, LOW (prices in the instrument's units), VOL and AMOUNT; -1
  // for another function.
  static int BarFieldOf(BuiltinImpl impl) {
    const BuiltinImpl fields[] = {BuiltinClose, BuiltinOpen, BuiltinHigh, BuiltinLow, BuiltinVol, BuiltinAmount};
    for (int i = 0; i < 6; ++i) {
      if (impl == fields[i]) return i;
    }
    return -1;
  }

  void FillBarField(int slot, double* a) {
    const BarRecord* bars = c_.Bars;
    switch (slot) {
      case 4: for (std::uint32_t i = 0; i < n_; ++i) a[i] = static_cast<double>(bars[i].volume); break;
      case 5: for (std::uint32_t i = 0; i < n_; ++i) a[i] = static_cast<double>(bars[i].amount); break;
      default: PricesOf(bars, n_, slot, static_cast<double>(c_.PriceDivisor), a); break;
    }
  }

  // An array of the bars' prices (of this pass or kept for it).
  bool Prices(const double* x) const {
    for (int slot = 0; slot < 4; ++slot) {
      if (fields_[slot] == x) return true;
    }
    return TheMemo().Prices(x);
  }

  const double* BarField(int slot) {
    if (!fields_[slot]) {
      double* a = Take();
      FillBarField(slot, a);
      fields_[slot] = a;
    }
    return fields_[slot];
  }

  // Appends what the call computes to key; false when it reads a variable or another
  // instrument (their series may change within the pass).
  bool KeyOf(const CZkIndexFunction& f, std::string& key) {
    key.append(reinterpret_cast<const char*>(&f.Impl), sizeof f.Impl);
    for (const CZkIndexFunctionParam* p = f.FirstParam.get(); p; p = p->Next.get()) {
      if (!ParamKey(*p, key)) return false;
    }
    return true;
  }

  bool ParamKey(const CZkIndexFunctionParam& p, std::string& key) {
    key += '(';
    for (std::uint32_t i = 0; i < p.TokenCount; ++i) {
      const IndexToken& t = p.Tokens[i];
      double v = 0;
      switch (t.Kind) {
        case IndexTokenOperator:
          key += static_cast<char>(t.Operator);
          continue;
        case IndexTokenNumber:
          v = t.Number;
          break;
        case IndexTokenParameter:
          v = ParameterValue(c_, t.Index);
          break;
        case IndexTokenFunction: {
          const CZkIndexExpressionFunction* g = p.FunctionAt(t.Index);
          if (!g || !g->Impl) return false;
          key += 'f';
          if (!KeyOf(*g, key)) return false;
          continue;
        }
        default:
          return false;
      }
      key += 'n';
      key.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    key += ')';
    return true;
  }

  // Two averages of one series in a statement (MACD's EMAs of CLOSE) run in one loop and are
  // kept for the pass, where the statement's calls then find them.
  void PairRecursions(const CZkIndexExpression& e) {
    PassMemo& memo = TheMemo();
    if (!memo.Open() || unsteady_ > 0) return;
    Recursion first;
    std::string firstKey, firstInput;
    for (std::uint32_t i = 0; i < e.TokenCount; ++i) {
      if (e.Tokens[i].Kind != IndexTokenFunction) continue;
      const CZkIndexExpressionFunction* f = e.FunctionAt(e.Tokens[i].Index);
      Recursion r;
      std::string key, input;
      if (!RecursionOfCall(f, r) || !KeyOf(*f, key) || !ParamKey(*r.x, input) || memo.Find(key, n_)) continue;
      if (!first.x) {
        first = r;
        firstKey = std::move(key);
        firstInput = std::move(input);
        continue;
      }
      if (input != firstInput || key == firstKey) continue;
      Operand xo;
      if (!Arg(first.x, xo)) return;
      const double* x = Materialise(xo);
      double* y1 = memo.Reserve(std::move(firstKey), n_);
      double* y2 = memo.Reserve(std::move(key), n_);
      RunRecursionPair<false>(first, r, x, n_, y1, y2);
      return;
    }
  }

  bool Call(CZkIndexExpressionFunction& f, Operand& out) {
    PassMemo& memo = TheMemo();
    std::string key;
    // What a call gives where the bar-by-bar evaluation leaves it out on some bars is not shared
    // with calls it evaluates at every bar.
    if (!memo.Open() || unsteady_ > 0 || !KeyOf(f, key)) return Compute(f, out);
    if (const double* kept = memo.Find(key, n_)) {
      out = Operand{kept};
      return true;
    }
    if (const int slot = BarFieldOf(f.Impl); slot >= 0) {
      double* a = memo.Reserve(std::move(key), n_);
      FillBarField(slot, a);
      if (slot < 4) memo.MarkPrices(a);
      out = Operand{a};
      return true;
    }
    if (!Compute(f, out)) return false;
    // The statement's own result is not kept: nothing later asks for it by its call.
    if (out.p && out.p != out_) out = Operand{memo.Keep(std::move(key), out.p, n_)};
    return true;
  }

  bool Compute(CZkIndexExpressionFunction& f, Operand& out) {
    const BuiltinImpl impl = f.Impl;
    CZkIndexFunctionParam* a = f.FirstParam.get();
    if (const int slot = BarFieldOf(impl); slot >= 0) {
      out = Operand{BarField(slot)};    } else if (impl == BuiltinMa) {
      return Windowed(Window::Mean, a, out);
    } else if (impl == BuiltinSum) {
      return Windowed(Window::Sum, a, out);
    } else if (impl == BuiltinHhv) {
      return Windowed(Window::Highest, a, out);
    } else if (impl == BuiltinLlv) {
      return Windowed(Window::Lowest, a, out);
    } else if (impl == BuiltinVar || impl == BuiltinStd) {
      return Variance(a, impl == BuiltinStd, out);
    } else if (impl == BuiltinEma || impl == BuiltinSma) {
      return Average(f, out);
    } else if (impl == BuiltinRef) {
      return Ref(a, out);
    } else if (impl == BuiltinAbs) {
      Operand x;
      if (!Arg(a, x)) return false;
      out = Map(x, Operand{}, [](double v, double) { return std::fabs(v); });
    } else if (impl == BuiltinMax || impl == BuiltinMin) {
      return Extreme(a, impl == BuiltinMax, out);
    } else if (impl == BuiltinIf) {
      return If(a, out);
    } else {
      return false;
    }
    return true;
  }

  // MA, SUM, HHV, LLV, VAR and STD: X over every bar and N truncated. Fallback when an argument
  // is not for this evaluation; Done (out = 0) for a negative N or one that is no number. ring:
  // the longest window the bar-by-bar call keeps; a longer one takes X over each window afresh.
  enum class WindowCall { Compute, Done, Fallback };
  WindowCall WindowArgs(CZkIndexFunctionParam* a, std::int64_t ring, const double*& x, std::int64_t& length,
                        Operand& out) {
    double n = 0;
    if (!Constant(NextArg(a), n)) return WindowCall::Fallback;
    if (!(n >= 0)) {
      out = Operand{};
      return WindowCall::Done;
    }
    length = TruncateNonNegativeCount(n);
    // Windows that start past bar 0, taken afresh at every bar, evaluate X out of order.
    const Sometimes sometimes(unsteady_, length > ring && length < n_);
    Operand xo;
    if (!Arg(a, xo)) return WindowCall::Fallback;
    x = Materialise(xo);
    return WindowCall::Compute;
  }

  // MA, SUM, HHV, LLV over the last N bars (every bar so far for N = 0); a negative N or none
  // that is a number gives 0. The sums slide as the bar-by-bar evaluation slides them.
  bool Windowed(Window kind, CZkIndexFunctionParam* a, Operand& out) {
    if (kind == Window::Mean && MeanOfNewPrices(a, out)) return true;
    const double* x = nullptr;
    std::int64_t length = 0;
    if (const WindowCall w = WindowArgs(a, kBarRing, x, length, out); w != WindowCall::Compute) {
      return w == WindowCall::Done;
    }
    // A sliding sum that the bar-by-bar evaluation serves on some bars only starts afresh after
    // each gap; its last bits then depend on the gaps: left to that evaluation.
    const bool slides = length > 0 && length <= kBarRing && length < n_;
    if (unsteady_ > 0 && slides && (kind == Window::Mean || kind == Window::Sum)) return false;
    double* o = TakeOut();
    auto firstOf = [length](std::uint32_t t) {
      return length == 0 || length > t ? 0u : t - static_cast<std::uint32_t>(length) + 1;
    };
    if (kind == Window::Mean || kind == Window::Sum) {
      double sum = 0;
      if (length > kBarRing) {
        // The bar-by-bar evaluation adds such windows up afresh at every bar; so does this.
        for (std::uint32_t t = 0; t < n_; ++t) {
          const std::uint32_t first = firstOf(t);
          double total = 0;
          for (std::uint32_t b = first; b <= t; ++b) total += x[b];
          o[t] = kind == Window::Mean ? total / static_cast<double>(t - first + 1) : total;
        }
        out = Operand{o};
        return true;
      }
      if (length > 0 && length <= n_) {
        // The running sum as the bar-by-bar evaluation keeps it, bit for bit. Once not finite a
        // sum stays so: a finite sum at the end means no window held a NaN or an infinity, which
        // the loop below re-adds.
        const auto len = static_cast<std::uint32_t>(length);
        if (kind == Window::Mean) {
          // The division beside the running sum costs nothing: the sum waits on its adds.
          for (std::uint32_t t = 0; t < len; ++t) o[t] = (sum += x[t]) / (t + 1);
          const double m = len;
          for (std::uint32_t t = len; t < n_; ++t) o[t] = (sum = sum + x[t] - x[t - len]) / m;
        } else {
          for (std::uint32_t t = 0; t < len; ++t) o[t] = sum += x[t];
          for (std::uint32_t t = len; t < n_; ++t) o[t] = sum = sum + x[t] - x[t - len];
        }
        if (std::isfinite(sum)) {
          out = Operand{o};
          return true;
        }
        sum = 0;
      }
      for (std::uint32_t t = 0; t < n_; ++t) {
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
    } else {
      WindowExtremes(kind == Window::Highest, x, n_, length, Prices(x), extremes_, o);
    }
    out = Operand{o};
    return true;
  }

  // MA of a price field not yet taken in this pass, over a window the running sum slides
  // through: the prices are taken in the same loop. False, with nothing taken, otherwise.
  bool MeanOfNewPrices(CZkIndexFunctionParam* a, Operand& out) {
    if (!Wide() || unsteady_ > 0 || !a || a->TokenCount != 1 || a->Tokens[0].Kind != IndexTokenFunction) {
      return false;
    }
    const CZkIndexExpressionFunction* f = a->FunctionAt(a->Tokens[0].Index);
    const int slot = f ? BarFieldOf(f->Impl) : -1;
    double n = 0;
    if (slot < 0 || slot > 3 || fields_[slot] || !Constant(NextArg(a), n) || !(n > 0)) return false;
    const std::int64_t length = TruncateNonNegativeCount(n);
    if (length == 0 || length > kBarRing || length > n_) return false;
    // Where the field's call would keep its prices.
    PassMemo& memo = TheMemo();
    std::string key;
    const bool kept = memo.Open() && KeyOf(*f, key);
    if (kept && memo.Find(key, n_)) return false;
    double* x = nullptr;
    if (kept) {
      x = memo.Reserve(std::move(key), n_);
      memo.MarkPrices(x);
    } else {
      x = Take();
      fields_[slot] = x;
    }
    double* o = TakeOut();
    PriceMeans(c_.Bars, n_, slot, static_cast<double>(c_.PriceDivisor), static_cast<std::uint32_t>(length), x, o);
    out = Operand{o};
    return true;
  }

  // VAR and STD (sample) over the last N bars (every bar so far for N = 0): each window as the
  // bar-by-bar evaluation takes it, so that the two agree bit for bit.
  bool Variance(CZkIndexFunctionParam* a, bool root, Operand& out) {
    const double* x = nullptr;
    std::int64_t length = 0;
    if (const WindowCall w = WindowArgs(a, kStatRing, x, length, out); w != WindowCall::Compute) {
      return w == WindowCall::Done;
    }
    double* o = TakeOut();
    WindowVariances(x, n_, length, o);
    if (root) Roots(o, n_);
    out = Operand{o};
    return true;
  }

  // EMA(X,N) or SMA(X,N,M): a recursion with numbers for its lengths, an SMA whose lengths give
  // 0 (its value is 0), or a call this evaluation leaves to the bar-by-bar one.
  enum class AverageCall { Recursion, Zero, NotHere };
  AverageCall AverageOf(const CZkIndexExpressionFunction* f, Recursion& r) {
    if (!f || (f->Impl != BuiltinEma && f->Impl != BuiltinSma)) return AverageCall::NotHere;
    r.x = f->FirstParam.get();
    CZkIndexFunctionParam* nArg = NextArg(r.x);
    double n = 0;
    if (!Constant(nArg, n)) return AverageCall::NotHere;
    if (f->Impl == BuiltinEma) {
      r.ema = true;
      r.n = static_cast<double>(std::max<std::int64_t>(0, TruncateCount(n)));
      return AverageCall::Recursion;
    }
    double m = 0;
    if (!Constant(NextArg(nArg), m)) return AverageCall::NotHere;
    const std::int64_t span = n > 0 ? TruncateNonNegativeCount(n) : 0;
    if (!(n > 0) || !(m > 0) || span == 0 || m > static_cast<double>(span)) return AverageCall::Zero;
    r.ema = false;
    r.n = static_cast<double>(span);
    r.m = m;
    return AverageCall::Recursion;
  }

  bool Average(const CZkIndexExpressionFunction& f, Operand& out) {
    Recursion r;
    const AverageCall kind = AverageOf(&f, r);
    Operand xo;
    if (kind == AverageCall::NotHere || !Arg(r.x, xo)) return false;
    if (kind == AverageCall::Zero) {
      out = Operand{};
      return true;
    }
    const double* x = Materialise(xo);
    double* o = TakeOut();
    double y = x[0];
    o[0] = y;
    if (r.ema) {
      for (std::uint32_t i = 1; i < n_; ++i) o[i] = y = r.Step<true>(x[i], y);
    } else {
      for (std::uint32_t i = 1; i < n_; ++i) o[i] = y = r.Step<false>(x[i], y);
    }
    out = Operand{o};
    return true;
  }

  bool Ref(CZkIndexFunctionParam* a, Operand& out) {
    Operand xo;
    double n = 0;
    if (!Constant(NextArg(a), n) || !Arg(a, xo)) return false;
    if (!(n >= 0)) {
      out = Operand{};
      return true;
    }
    if (!xo.p) {
      out = xo;
      return true;
    }
    const std::int64_t k = TruncateCount(n);
    double* o = TakeOut();
    for (std::uint32_t t = 0; t < n_; ++t) o[t] = xo.p[k < static_cast<std::int64_t>(t) ? t - static_cast<std::uint32_t>(k) : 0];
    out = Operand{o};
    return true;
  }

  bool Extreme(CZkIndexFunctionParam* a, bool highest, Operand& out) {
    if (!a) {
      out = Operand{};
      return true;
    }
    Operand result;
    if (!Arg(a, result)) return false;
    for (CZkIndexFunctionParam* p = NextArg(a); p; p = NextArg(p)) {
      Operand x;
      if (!Arg(p, x)) return false;
      result = highest ? Map(result, x, [](double r, double v) { return !(r >= v) ? v : r; })
                       : Map(result, x, [](double r, double v) { return r > v ? v : r; });
    }
    out = result;
    return true;
  }

  bool If(CZkIndexFunctionParam* a, Operand& out) {
    CZkIndexFunctionParam* yes = NextArg(a);
    Operand cond, y, n;
    if (!Arg(a, cond)) return false;
    // The bar-by-bar evaluation evaluates one branch a bar.
    const Sometimes branches(unsteady_, true);
    if (!Arg(yes, y) || !Arg(NextArg(yes), n)) return false;
    if (!cond.p) {
      out = IsTrueValue(cond.k) ? y : n;
      return true;
    }
    double* o = TakeOut();
    for (std::uint32_t t = 0; t < n_; ++t) o[t] = IsTrueValue(cond.p[t]) ? y.At(t) : n.At(t);
    out = Operand{o};
    return true;
  }

  const IndexCalcContext& c_;
  std::uint32_t n_;
  double* dest_;             // until the last step takes it
  const double* const out_;  // the variable's series
  int depth_ = 0;
  int unsteady_ = 0;         // above 0 within a Sometimes
  bool finalStep_ = false;
  const double* fields_[6] = {};
  ExtremeScratch extremes_;
};

// The variable's statement when it is one such average with numbers for its lengths (an SMA
// whose lengths give 0 is not, as nothing is to be gained).
bool RecursionOf(const CZkIndexVariable& v, Whole& whole, Recursion& r) {
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 1) return false;
  const IndexToken& t = v.Expression->Tokens[0];
  return t.Kind == IndexTokenFunction && whole.RecursionOfCall(v.Expression->FunctionAt(t.Index), r);
}

// The variable's statement when it is two such averages of one series joined by +, - or *
// (MACD's DIF): the bar-by-bar evaluation then evaluates both at every bar.
bool RecursionsJoinedOf(const CZkIndexVariable& v, Whole& whole, Recursion& a, Recursion& b, std::uint8_t& op) {
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 3) return false;
  const CZkIndexExpression& e = *v.Expression;
  if (e.Tokens[0].Kind != IndexTokenFunction || e.Tokens[1].Kind != IndexTokenFunction ||
      e.Tokens[2].Kind != IndexTokenOperator) {
    return false;
  }
  op = e.Tokens[2].Operator;
  if (op != IndexOpAdd && op != IndexOpSubtract && op != IndexOpMultiply) return false;
  return whole.RecursionOfCall(e.FunctionAt(e.Tokens[0].Index), a) &&
         whole.RecursionOfCall(e.FunctionAt(e.Tokens[1].Index), b) && whole.SameInput(a.x, b.x);
}

// The scratch arrays go back when a pass of statements ends.
struct ScratchReturned {
  ~ScratchReturned() { TheScratch().ReturnAll(); }
};

// The context of statements calculated together, outside the bar-by-bar pass.
IndexCalcContext StatementsContext(CZkIndex* index, const char* code, std::uint8_t dataType, std::int32_t multiplier,
                                   const NameTableEntry* nameEntry, const BarRecord* bars, std::uint32_t count,
                                   std::uint32_t priceDivisor) {
  IndexCalcContext context = MakeCalcContext(index, code, dataType, multiplier, nameEntry, bars, count, priceDivisor);
  context.PassSerial = TakePassSerial();
  return context;
}

// Whether the average r takes the variable v's series and nothing else.
bool Averages(const CZkIndex& index, const Recursion& r, const CZkIndexVariable& v) {
  return r.x && r.x->TokenCount == 1 && r.x->Tokens[0].Kind == IndexTokenVariable &&
         index.VariableAt(r.x->Tokens[0].Index) == &v;
}

#if defined(__SSE2__)
// The price slot of a call of CLOSE, OPEN, HIGH or LOW with no arguments (0 to 3), else -1.
int PriceSlotOf(const CZkIndexExpression& e, const IndexToken& t) {
  if (t.Kind != IndexTokenFunction) return -1;
  const CZkIndexExpressionFunction* f = e.FunctionAt(t.Index);
  if (!f || f->FirstParam) return -1;
  const BuiltinImpl prices[] = {BuiltinClose, BuiltinOpen, BuiltinHigh, BuiltinLow};
  for (int i = 0; i < 4; ++i) {
    if (f->Impl == prices[i]) return i;
  }
  return -1;
}

// HHV or LLV (as asked) of a price field over a number of bars from 1 to 24: the slot and the
// length.
bool PriceExtremeOf(const CZkIndexExpression& e, const IndexToken& t, BuiltinImpl impl, Whole& whole, int& slot,
                    std::uint32_t& len) {
  if (t.Kind != IndexTokenFunction) return false;
  const CZkIndexExpressionFunction* f = e.FunctionAt(t.Index);
  if (!f || f->Impl != impl || !f->FirstParam || f->FirstParam->TokenCount != 1) return false;
  CZkIndexFunctionParam* n = NextArg(f->FirstParam.get());
  double v = 0;
  if (!n || NextArg(n) || !whole.NumberOf(n, v) || !(v >= 1)) return false;
  const std::int64_t length = TruncateNonNegativeCount(v);
  if (length < 1 || length > 24) return false;
  len = static_cast<std::uint32_t>(length);
  slot = PriceSlotOf(*f->FirstParam, f->FirstParam->Tokens[0]);
  return slot >= 0;
}

// The statement (A-LLV(B,N))/(HHV(H,N)-LLV(B,N))*K of price fields A, B, H, a number N of 1 to
// 24 bars and a number K.
bool StochasticOf(const CZkIndexVariable& v, const IndexCalcContext& c, Whole& whole, StochasticShape& s) {
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 9) return false;
  const CZkIndexExpression& e = *v.Expression;
  const IndexToken* t = e.Tokens;
  const auto op = [t](int i, std::uint8_t o) { return t[i].Kind == IndexTokenOperator && t[i].Operator == o; };
  if (!op(2, IndexOpSubtract) || !op(5, IndexOpSubtract) || !op(6, IndexOpDivide) || !op(8, IndexOpMultiply)) {
    return false;
  }
  if (t[7].Kind == IndexTokenNumber) {
    s.scale = t[7].Number;
  } else if (t[7].Kind == IndexTokenParameter) {
    s.scale = ParameterValue(c, t[7].Index);
  } else {
    return false;
  }
  int low2 = -1;
  std::uint32_t len2 = 0, len3 = 0;
  s.a = PriceSlotOf(e, t[0]);
  return s.a >= 0 && PriceExtremeOf(e, t[1], BuiltinLlv, whole, s.b, s.len) &&
         PriceExtremeOf(e, t[3], BuiltinHhv, whole, s.h, len2) && PriceExtremeOf(e, t[4], BuiltinLlv, whole, low2, len3) &&
         low2 == s.b && len2 == s.len && len3 == s.len;
}

// The statement u*K-v*D of numbers u and v.
bool DifferenceOf(const CZkIndex& index, const CZkIndexVariable& v, const CZkIndexVariable& k,
                  const CZkIndexVariable& d, const IndexCalcContext& c, Difference& j) {
  if (!v.HoldsValues() || !v.Expression || v.Expression->TokenCount != 7) return false;
  const IndexToken* t = v.Expression->Tokens;
  const auto number = [&c](const IndexToken& x, double& out) {
    if (x.Kind == IndexTokenNumber) out = x.Number;
    else if (x.Kind == IndexTokenParameter) out = ParameterValue(c, x.Index);
    else return false;
    return true;
  };
  const auto variable = [&index](const IndexToken& x, const CZkIndexVariable& of) {
    return x.Kind == IndexTokenVariable && x.Index >= 0 && index.VariableAt(x.Index) == &of;
  };
  const auto op = [t](int i, std::uint8_t o) { return t[i].Kind == IndexTokenOperator && t[i].Operator == o; };
  return number(t[0], j.u) && variable(t[1], k) && op(2, IndexOpMultiply) && number(t[3], j.v) && variable(t[4], d) &&
         op(5, IndexOpMultiply) && op(6, IndexOpSubtract);
}
#endif

}  // namespace

int CalculateStochastic(CZkIndex* index, CZkIndexVariable& rsv, const char* code, std::uint8_t dataType,
                        std::int32_t multiplier, const NameTableEntry* nameEntry, const BarRecord* bars,
                        std::uint32_t count, std::uint32_t priceDivisor) {
#if defined(__SSE2__)
  if (!wholeSeriesOn || count == 0 || !bars || priceDivisor == 0 || !index || !Wide()) return 0;
  CZkIndexVariable* k = rsv.Next.get();
  CZkIndexVariable* d = k ? k->Next.get() : nullptr;
  if (!d) return 0;
  const std::size_t bytes = std::size_t{count} * sizeof(double);
  for (const CZkIndexVariable* v : {&rsv, k, d}) {
    if (!v->Series || MemSize(v->Series) < bytes) return 0;
  }
  const ScratchReturned returned;
  const IndexCalcContext context =
      StatementsContext(index, code, dataType, multiplier, nameEntry, bars, count, priceDivisor);
  Whole whole(context, count, nullptr);
  StochasticShape shape{};
  Recursion a, b;
  if (!StochasticOf(rsv, context, whole, shape) || !RecursionOf(*k, whole, a) || !RecursionOf(*d, whole, b) ||
      !Averages(*index, a, rsv) || !Averages(*index, b, *k)) {
    return 0;
  }
  const ScaledStep sa{Step(a)}, sb{Step(b)};
  if (!sa.powerOfTwo || !sb.powerOfTwo) return 0;
  CZkIndexVariable* jv = d->Next.get();
  Difference j;
  const bool withJ = jv && jv->Series && MemSize(jv->Series) >= bytes && DifferenceOf(*index, *jv, *k, *d, context, j);
  auto* x = static_cast<double*>(rsv.Series);
  auto* y1 = static_cast<double*>(k->Series);
  auto* y2 = static_cast<double*>(d->Series);
  auto* y3 = withJ ? static_cast<double*>(jv->Series) : nullptr;
  const double* a4 = whole.Field(shape.a);
  const double* lows = whole.Field(shape.b);
  const double* highs = whole.Field(shape.h);
  const bool scaled = withJ ? RunStochasticWide<true>(a4, lows, highs, count, shape.len, shape.scale, sa, sb, j, x, y1, y2, y3)
                            : RunStochasticWide<false>(a4, lows, highs, count, shape.len, shape.scale, sa, sb, j, x, y1, y2, y3);
  if (!scaled) {
    RunRecursionPair<true>(a, b, x, count, y1, y2);
    if (withJ) {
      for (std::uint32_t i = 0; i < count; ++i) y3[i] = j(y1[i], y2[i]);
    }
  }
  return withJ ? 4 : 3;
#else
  (void)index, (void)rsv, (void)code, (void)dataType, (void)multiplier, (void)nameEntry, (void)bars, (void)count,
      (void)priceDivisor;
  return 0;
#endif
}

bool CalculateRecursionPair(CZkIndex* index, CZkIndexVariable& first, CZkIndexVariable& second, const char* code,
                            std::uint8_t dataType, std::int32_t multiplier, const NameTableEntry* nameEntry,
                            const BarRecord* bars, std::uint32_t count, std::uint32_t priceDivisor) {
  if (!wholeSeriesOn || count == 0 || !bars || priceDivisor == 0 || !index) return false;
  const std::size_t bytes = std::size_t{count} * sizeof(double);
  if (!first.Series || !second.Series || MemSize(first.Series) < bytes || MemSize(second.Series) < bytes) return false;
  const ScratchReturned returned;
  const IndexCalcContext context =
      StatementsContext(index, code, dataType, multiplier, nameEntry, bars, count, priceDivisor);
  Whole whole(context, count, nullptr);
  Recursion a, b, joined;
  std::uint8_t op = 0;
  const bool single = RecursionOf(first, whole, a);
  if (!single && !RecursionsJoinedOf(first, whole, a, joined, op)) return false;
  if (!RecursionOf(second, whole, b)) return false;
  // The second averages the first's series and nothing else.
  if (!Averages(*index, b, first)) return false;
  index->CurrentVariable = &first;
  Operand in;
  const bool ok = whole.Input(a.x, in);
  index->CurrentVariable = nullptr;
  if (!ok) return false;
  const double* x = whole.Array(in);
  auto* y1 = static_cast<double*>(first.Series);
  auto* y2 = static_cast<double*>(second.Series);
  if (single) {
    const ScaledStep sa{Step(a)}, sb{Step(b)};
    if (!sa.powerOfTwo || !sb.powerOfTwo || !RunScaledPair(sa, sb, true, x, count, y1, y2)) {
      RunRecursionPair<true>(a, b, x, count, y1, y2);
    }
  } else if (op == IndexOpAdd) {
    RunRecursionTriple(a, joined, [](double l, double r) { return l + r; }, b, x, count, y1, y2);
  } else if (op == IndexOpSubtract) {
    RunRecursionTriple(a, joined, [](double l, double r) { return l - r; }, b, x, count, y1, y2);
  } else {
    RunRecursionTriple(a, joined, [](double l, double r) { return l * r; }, b, x, count, y1, y2);
  }
  return true;
}

void EnableWholeSeries(bool on) { wholeSeriesOn = on; }

WholeSeriesPass::WholeSeriesPass() { TheMemo().Begin(); }
WholeSeriesPass::~WholeSeriesPass() { TheMemo().End(); }

bool EvaluateWholeSeries(const CZkIndexExpression& expression, const IndexCalcContext& context, std::uint32_t count,
                         double* out) {
  if (!wholeSeriesOn || count == 0 || !context.Bars || context.PriceDivisor == 0) return false;
  struct Returned {
    ~Returned() { TheScratch().ReturnAll(); }
  } returned;
  // A failed attempt may have written part of out; the bar-by-bar evaluation then writes it all.
  Whole whole(context, count, out);
  Operand result;
  if (!whole.Eval(expression, result)) return false;
  if (result.p == out) return true;
  if (result.p) {
    std::copy(result.p, result.p + count, out);
  } else {
    std::fill(out, out + count, result.k);
  }
  return true;
}

}  // namespace zenterm
