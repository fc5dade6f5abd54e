// The indicator engine over a chart's bars: MA(C,5) and the default MACD, KDJ and BOLL formulas
// compiled and calculated in full over 15,000 day bars, each next to a plain C++ loop that
// computes the same outputs and, when the bench is built with TA-Lib, next to TA-Lib's SMA, MACD,
// STOCH and BBANDS over the same bars. All count bars per second; before timing, each formula's
// outputs are checked against its loop so that the two sides do the same work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"

#ifdef ZEN_HAVE_TALIB
#include "ta_libc.h"
#endif

namespace {

using namespace zenterm;

// Generates one random-walk bar series, shared by the formulas, the plain loops and the TA-Lib
// input. A formula's text is compiled once and then recalculated in full on each timed pass. The
// Loop functions have two roles: RunFormula uses them as the reference that must match before
// timing, and RunLoop times them as anchors. Their periods are written out as constants, so a
// changed default in a formula needs the same change in its loop, or the benchmark is skipped with
// an error.
constexpr int kBars = 15000;
// Bars hold prices as whole numbers: the starting 350000 reads as 3500.00. The engine gets the
// same divisor through the name table entry, which keeps both sides on one scale.
constexpr std::uint32_t kDivisor = 100;

struct Bars {
  Bars() {
    // The fixed seed repeats the same prices from run to run, so timings are comparable.
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0, 40);
    double close = 350000;
    PackedTime day = MakePackedTime(1970, 1, 1);
    bars.resize(kBars);
    for (int i = 0; i < kBars; ++i, PackedTimeNextDay(&day)) {
      const double open = close;
      // The floors keep prices positive before the casts to unsigned. The low's floor of 500 lies
      // under the close's 1000, so low <= open and close <= high holds even when the walk touches
      // the bottom.
      close = std::max(1000.0, close + step(rng));
      const double high = std::max(open, close) + std::abs(step(rng));
      const double low = std::max(500.0, std::min(open, close) - std::abs(step(rng)));
      bars[i] = BarRecord{day, static_cast<std::uint32_t>(close), static_cast<std::uint32_t>(open),
                          static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(low), 1000, 2000, 0};
    }
    entry = NameTableEntry{};
    entry.priceDivisor = kDivisor;
    std::snprintf(entry.code, sizeof entry.code, "cu0601");
  }
  double Close(int i) const { return static_cast<double>(bars[i].close) / kDivisor; }
  double High(int i) const { return static_cast<double>(bars[i].high) / kDivisor; }
  double Low(int i) const { return static_cast<double>(bars[i].low) / kDivisor; }

  std::vector<BarRecord> bars;
  NameTableEntry entry;
};

// Built on the first call and kept until the program ends, so the pointers handed to the engine
// stay valid.
const Bars& TheBars() {
  static const Bars b;
  return b;
}

// The name must be spelled as the formula's text uses it; the value serves as both the default and
// the current setting.
struct Param {
  const char* name;
  double min, max, value;
};

struct Formula {
  const char* name;
  std::vector<Param> params;
  const char* text;
  std::size_t outputs = 3;   // visible outputs, as many as the loop computes
};

// The period stands in the text, so there are no parameters. The trailing 1 overrides the default
// of three outputs and sizes the reference buffers.
const Formula kMa = {"MA5", {}, "MA5:MA(C,5);", 1};
// The system library's defaults.
const Formula kMacd = {"MACD",
                       {{"SHORT", 2, 200, 12}, {"LONG", 2, 200, 26}, {"MID", 2, 200, 9}},
                       "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;"};
// RSV is assigned with := and is not a visible output, which leaves K, D and J to compare with the
// loop's three series.
const Formula kKdj = {"KDJ",
                      {{"N", 1, 100, 9}, {"M1", 2, 100, 3}, {"M2", 2, 100, 3}},
                      "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;"
                      "K:SMA(RSV,M1,1);D:SMA(K,M2,1);J:3*K-2*D;"};
// The outputs come in the order middle, upper, lower, and LoopBoll fills its series in that same
// order.
const Formula kBoll = {"BOLL",
                       {{"M", 2, 120, 20}},
                       "BOLL:MA(CLOSE,M);UB:BOLL+2*STD(CLOSE,M);LB:BOLL-2*STD(CLOSE,M);"};

// The formula compiled once, ready to calculate.
struct Compiled {
  // Parameters are added before compiling because the text refers to them by name. Failure is
  // reported through ok, which has to be checked before Run.
  explicit Compiled(const Formula& f) {
    for (const Param& p : f.params) {
      CZkIndexParam param;
      std::snprintf(param.Name, sizeof param.Name, "%s", p.name);
      param.MinValue = p.min;
      param.MaxValue = p.max;
      param.DefaultValue = param.Value = p.value;
      index.AddParam(param);
    }
    ok = index.Compile(f.text, nullptr, UtilSettings{});
  }
  // Recalculates the whole series, not just the last bar, so one call stands for kBars items.
  void Run() {
    const Bars& b = TheBars();
    index.Calculate(nullptr, nullptr, 0, b.entry.code, 7, 1, &b.entry, b.bars.data(), kBars, false, false, nullptr);
  }
  // The visible outputs' series, in order.
  std::vector<const double*> Outputs() const {
    // Walks the linked list of variables and skips those without the visible flag, such as RSV.
    // The series are borrowed from the index, not copied.
    std::vector<const double*> out;
    for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
      if (v->Flags & VariableVisibleOutput) out.push_back(static_cast<const double*>(v->Series));
    }
    return out;
  }
  CZkIndex index;
  bool ok = false;
};

// The plain loops, with the language's rules: windows near the start hold the bars there are,
// a division by zero gives 0.
void LoopEma(const std::vector<double>& x, int n, std::vector<double>& y) {
  // The first value seeds the average, so x must not be empty and y must already have its size.
  // With n = 12, a previous 10 and a new 23 give (2*23 + 11*10) / 13 = 12.
  y[0] = x[0];
  for (std::size_t i = 1; i < x.size(); ++i) y[i] = (2 * x[i] + (n - 1) * y[i - 1]) / (n + 1);
}

// Keeps a running sum instead of adding up the window again. At i = 5 bar 0 drops out, leaving
// bars 1 to 5; at i = 2 the divisor is 3. The small rounding drift this gathers has to stay within
// SameValues' tolerance.
void LoopMa(std::vector<std::vector<double>>& out) {
  const Bars& b = TheBars();
  constexpr int n = 5;
  double sum = 0;
  for (int i = 0; i < kBars; ++i) {
    sum += b.Close(i);
    if (i >= n) sum -= b.Close(i - n);
    out[0][i] = sum / std::min(i + 1, n);
  }
}

// The references write straight into the output buffers. DIF must be complete before its own 9-bar
// average is taken, and the last loop needs both series.
void LoopMacd(std::vector<std::vector<double>>& out) {
  const Bars& b = TheBars();
  std::vector<double> c(kBars), s(kBars), l(kBars);
  for (int i = 0; i < kBars; ++i) c[i] = b.Close(i);
  LoopEma(c, 12, s);
  LoopEma(c, 26, l);
  std::vector<double>& dif = out[0];
  std::vector<double>& dea = out[1];
  for (int i = 0; i < kBars; ++i) dif[i] = s[i] - l[i];
  LoopEma(dif, 9, dea);
  for (int i = 0; i < kBars; ++i) out[2][i] = (dif[i] - dea[i]) * 2;
}

// Smooths with weight 1/3 on the new value, seeded by the first bar. With an RSV of 80, a previous
// K of 50 and a previous D of 54: K = (80 + 100) / 3 = 60, D = (60 + 108) / 3 = 56, J = 180 - 112
// = 68.
void LoopKdj(std::vector<std::vector<double>>& out) {
  const Bars& b = TheBars();
  constexpr int n = 9;
  double k = 0, d = 0;
  for (int i = 0; i < kBars; ++i) {
    // The extremes start from bar i itself, so the inner loop looks at no more than the eight bars
    // before it.
    double hh = b.High(i), ll = b.Low(i);
    for (int j = std::max(0, i - n + 1); j < i; ++j) {
      hh = std::max(hh, b.High(j));
      ll = std::min(ll, b.Low(j));
    }
    const double range = hh - ll;
    const double rsv = range == 0 ? 0 : (b.Close(i) - ll) / range * 100;
    k = i == 0 ? rsv : (rsv + 2 * k) / 3;
    d = i == 0 ? k : (k + 2 * d) / 3;
    out[0][i] = k;
    out[1][i] = d;
    out[2][i] = 3 * k - 2 * d;
  }
}

// Adds up the window afresh at each bar, once for the mean and once for the deviations.
void LoopBoll(std::vector<std::vector<double>>& out) {
  const Bars& b = TheBars();
  constexpr int m = 20;
  for (int i = 0; i < kBars; ++i) {
    const int first = std::max(0, i - m + 1);
    const int count = i - first + 1;
    double sum = 0;
    for (int j = first; j <= i; ++j) sum += b.Close(j);
    const double mean = sum / count;
    double dev = 0;
    for (int j = first; j <= i; ++j) dev += (b.Close(j) - mean) * (b.Close(j) - mean);
    // Sample variance, divided by count - 1. Closes 10 and 12 give mean 11, variance 2 and bands
    // near 13.83 and 8.17. The first bar has no spread, so its three values coincide.
    const double var = count > 1 ? dev / (count - 1) : 0;
    const double sd = var > 0 ? std::sqrt(var) : 0;
    out[0][i] = mean;
    out[1][i] = mean + 2 * sd;
    out[2][i] = mean - 2 * sd;
  }
}

using Loop = void (*)(std::vector<std::vector<double>>&);

// False when the formula's outputs and the loop's differ beyond rounding.
bool SameValues(const Compiled& c, const std::vector<std::vector<double>>& loop) {
  const std::vector<const double*> outputs = c.Outputs();
  // Checked first because the loops below index both sides by the same output number.
  if (outputs.size() != loop.size()) return false;
  for (std::size_t o = 0; o < loop.size(); ++o) {
    for (int i = 0; i < kBars; ++i) {
      const double a = outputs[o][i], e = loop[o][i];
      // The tolerance is relative above 1 and absolute below: 0.0035 at 3500, 0.000001 at 0.2. The
      // negated comparison also rejects NaN, which a plain "greater than" test would let through.
      if (!(std::abs(a - e) <= 1e-6 * std::max(1.0, std::abs(e)))) return false;
    }
  }
  return true;
}

// Compiling, the first calculation and the comparison all happen before the timed loop, so the
// rate covers Calculate alone.
void RunFormula(benchmark::State& state, const Formula& f, Loop loop) {
  Compiled compiled(f);
  if (!compiled.ok) {
    state.SkipWithError(("the formula does not compile: " + std::string(compiled.index.ErrorText)).c_str());
    return;
  }
  compiled.Run();
  std::vector<std::vector<double>> expected(f.outputs, std::vector<double>(kBars));
  loop(expected);
  if (!SameValues(compiled, expected)) {
    state.SkipWithError("the formula and the loop disagree");
    return;
  }
  for (auto _ : state) {
    compiled.Run();
    // Makes the compiler treat the series as read, so the stores are not dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBars);
}

// Three buffers suit all the loops; LoopMa fills just the first. They are allocated once and
// overwritten on each pass.
void RunLoop(benchmark::State& state, Loop loop) {
  std::vector<std::vector<double>> out(3, std::vector<double>(kBars));
  for (auto _ : state) {
    loop(out);
    benchmark::DoNotOptimize(out[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBars);
}

void BM_FormulaMa(benchmark::State& state) { RunFormula(state, kMa, LoopMa); }
void BM_LoopMa(benchmark::State& state) { RunLoop(state, LoopMa); }
void BM_FormulaMacd(benchmark::State& state) { RunFormula(state, kMacd, LoopMacd); }
void BM_FormulaKdj(benchmark::State& state) { RunFormula(state, kKdj, LoopKdj); }
void BM_FormulaBoll(benchmark::State& state) { RunFormula(state, kBoll, LoopBoll); }
void BM_LoopMacd(benchmark::State& state) { RunLoop(state, LoopMacd); }
void BM_LoopKdj(benchmark::State& state) { RunLoop(state, LoopKdj); }
void BM_LoopBoll(benchmark::State& state) { RunLoop(state, LoopBoll); }
BENCHMARK(BM_FormulaMa);
BENCHMARK(BM_LoopMa);
BENCHMARK(BM_FormulaMacd);
BENCHMARK(BM_LoopMacd);
BENCHMARK(BM_FormulaKdj);
BENCHMARK(BM_LoopKdj);
BENCHMARK(BM_FormulaBoll);
BENCHMARK(BM_LoopBoll);

// TA-Lib over the same bars as doubles, converted once outside the timing: the library a user
// would pick for these indicators. Without it the anchors say so instead of timing anything.
struct TalibInput {
  // Goes through the same accessors as the plain loops, so TA-Lib sees identical, already divided
  // prices.
  TalibInput() {
    const Bars& b = TheBars();
    for (int i = 0; i < kBars; ++i) {
      close.push_back(b.Close(i));
      high.push_back(b.High(i));
      low.push_back(b.Low(i));
    }
  }
  std::vector<double> close, high, low;
};

// The call receives three buffers of kBars values and may leave some unused. TA-Lib packs its
// results from index 0 and reports the bar they start at: a 5-bar SMA gives begin 4 and count
// 14996. These outputs are not compared with the loops.
template <typename Call>
void RunTalib(benchmark::State& state, Call call) {
#ifdef ZEN_HAVE_TALIB
  static const bool ready = TA_Initialize() == TA_SUCCESS;
  if (!ready) {
    state.SkipWithError("TA-Lib did not initialise");
    return;
  }
  static const TalibInput in;
  std::vector<double> a(kBars), b(kBars), c(kBars);
  int begin = 0, count = 0;
  for (auto _ : state) {
    if (call(in, a.data(), b.data(), c.data(), &begin, &count) != TA_SUCCESS) {
      state.SkipWithError("TA-Lib refused the call");
      return;
    }
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  // Counts input bars, although TA-Lib returns fewer values, to keep the rate on the same basis as
  // the other benchmarks.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBars);
#else
  (void)call;
  state.SkipWithError("TA-Lib anchor missing: configure with -DZEN_TALIB_DIR=<folder> (scripts/fetch_talib)");
#endif
}

#ifdef ZEN_HAVE_TALIB
// TA-Lib's start and end indexes are both inclusive.
constexpr int kLast = kBars - 1;
void BM_TalibSma(benchmark::State& state) {
  RunTalib(state, [](const TalibInput& in, double* a, double*, double*, int* begin, int* count) {
    return TA_SMA(0, kLast, in.close.data(), 5, begin, count, a);
  });
}
// TA-Lib's histogram is DIF minus DEA without the formula's doubling, so the third series differs
// by that factor as well as in its warm-up.
void BM_TalibMacd(benchmark::State& state) {
  RunTalib(state, [](const TalibInput& in, double* a, double* b, double* c, int* begin, int* count) {
    return TA_MACD(0, kLast, in.close.data(), 12, 26, 9, begin, count, a, b, c);
  });
}
// Uses simple 3-bar averages where KDJ carries its previous value forward, and has no J, so the
// third buffer stays untouched.
void BM_TalibStoch(benchmark::State& state) {
  RunTalib(state, [](const TalibInput& in, double* a, double* b, double*, int* begin, int* count) {
    return TA_STOCH(0, kLast, in.high.data(), in.low.data(), in.close.data(), 9, 3, TA_MAType_SMA, 3,
                    TA_MAType_SMA, begin, count, a, b);
  });
}
// The bands come back as upper, middle, lower, unlike the formula's middle, upper, lower.
void BM_TalibBbands(benchmark::State& state) {
  RunTalib(state, [](const TalibInput& in, double* a, double* b, double* c, int* begin, int* count) {
    return TA_BBANDS(0, kLast, in.close.data(), 20, 2, 2, TA_MAType_SMA, begin, count, a, b, c);
  });
}
#else
// The 0 merely fills the parameter; without the library RunTalib discards it and reports the skip.
void Missing(benchmark::State& state) { RunTalib(state, 0); }
void BM_TalibSma(benchmark::State& state) { Missing(state); }
void BM_TalibMacd(benchmark::State& state) { Missing(state); }
void BM_TalibStoch(benchmark::State& state) { Missing(state); }
void BM_TalibBbands(benchmark::State& state) { Missing(state); }
#endif
// Registered in both builds, so the names stay in the results even when the library is absent.
BENCHMARK(BM_TalibSma);
BENCHMARK(BM_TalibMacd);
BENCHMARK(BM_TalibStoch);
BENCHMARK(BM_TalibBbands);

}  // namespace
