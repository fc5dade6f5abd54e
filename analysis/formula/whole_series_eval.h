// The evaluation of one statement over every bar at once. Included by whole_series.cpp alone.
#pragma once

#include "analysis/formula/whole_series_loops.h"

namespace zenterm {
namespace {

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
    if (kind == Window::Mean || kind == Window::Sum) {
      WindowSums(kind, x, n_, length, o);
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

}  // namespace
}  // namespace zenterm
