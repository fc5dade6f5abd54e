// Whole-series built-in functions: ZIG joins turning points, BACKSET marks the bars before a
// signal, FILTER drops signals that follow an accepted one too closely. Each works out every
// bar of the pass at its call site's first call and answers the later bars from its node.
#include <algorithm>
#include <cstdint>

#include "analysis/core/core_notices.h"
#include "analysis/core/mem_alloc.h"
#include "analysis/formula/buffer_pool.h"
#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/series_steps.h"

namespace zenterm {
namespace {

void FreePoints(CallSiteCacheNode* node) {
  auto* zig = static_cast<ZigCacheNode*>(node);
  MemFree(zig->Points);
  zig->Points = nullptr;
}

void FreeMask(CallSiteCacheNode* node) {
  auto* masked = static_cast<MaskCacheNode*>(node);
  MemFree(masked->Mask);
  masked->Mask = nullptr;
}

constinit CallSiteCache zigCache{StatePool, FreePoints};
constinit CallSiteCache backsetCache{StatePool, FreeMask};
constinit CallSiteCache filterCache{StatePool, FreeMask};

// Once per pass: the series functions are evaluated at bar 0 first.
void ReportShortage(const IndexCalcContext& c) {
  if (c.BarIndex == 0) TellUser(c.Notices, 0, "内存不足，无法计算指标。  ", "错误");
}

// The node of the call site for this pass, made by build(node) at the first call; null when
// the pass has no bars or memory ran out (reported, and the value is 0 for this pass).
template <typename Node, typename Build>
Node* SeriesNode(CallSiteCache& cache, const IndexCalcContext& c, const CZkIndexFunctionParam* key, Build build) {
  cache.Purge(c.PassSerial);
  if (Node* node = cache.Find<Node>(key)) return node;
  if (c.BarCount == 0) return nullptr;
  Node* node = cache.New<Node>(c, key);
  if (!node) {
    ReportShortage(c);
    return nullptr;
  }
  if (!build(*node)) {
    cache.Discard(node);
    ReportShortage(c);
    return nullptr;
  }
  cache.Append(node);
  return node;
}

// --- BACKSET, FILTER ---

bool BitAt(const std::uint8_t* mask, std::uint32_t i) { return (mask[i / 8] >> (i % 8)) & 1; }
void SetBit(std::uint8_t* mask, std::uint32_t i, bool on) {
  const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
  mask[i / 8] = on ? mask[i / 8] | bit : mask[i / 8] & ~bit;
}

// The mask of the pass, one bit per bar, built by fill(mask, bars); the value is bit t.
template <typename Fill>
double MaskValue(CallSiteCache& cache, const IndexCalcContext& c, CZkIndexFunctionParam* key, Fill fill) {
  auto* node = SeriesNode<MaskCacheNode>(cache, c, key, [&](MaskCacheNode& n) {
    n.Mask = static_cast<std::uint8_t*>(MemAlloc((std::size_t{c.BarCount} + 7) / 8));
    if (!n.Mask) return false;
    fill(n.Mask, c.BarCount);
    return true;
  });
  if (!node) return 0;
  const double value = BitAt(node->Mask, c.BarIndex) ? 1 : 0;
  cache.FinishBar(node, c);
  return value;
}

// --- ZIG ---

enum : std::int64_t { ZigOpen = 0, ZigHigh = 1, ZigLow = 2, ZigClose = 3, ZigHighLow = 4 };

struct ZigPoint {
  std::uint32_t bar;
  std::uint32_t price;
};

// The turning points of the bars; with points null they are only counted.
class ZigWalk {
 public:
  ZigWalk(const BarRecord* bars, std::int64_t k, double reversal, ZigPoint* points)
      : bars_(bars), k_(k), reversal_(reversal), points_(points) {}

  std::uint32_t Run(std::uint32_t n) {
    if (n < 3) {
      for (std::uint32_t i = 0; i < n; ++i) Append(i, k_ == ZigHighLow ? bars_[i].close : Price(i, false));
      return count_;
    }
    const bool fell = bars_[1].close < bars_[0].close;
    Append(0, Price(0, fell));
    Append(1, Price(1, !fell));
    std::uint32_t pivot = 0;
    std::uint32_t candidate = 1;
    for (std::uint32_t i = 2; i < n; ++i) {
      const bool up = bars_[pivot].close <= bars_[candidate].close;
      if (Reverses(up, candidate, i)) {
        Append(i, Price(i, !up));
        pivot = candidate;
        candidate = i;
      } else if (up && Price(i, true) >= Price(candidate, true)) {
        ReplaceLast(i, Price(i, true));
        candidate = i;
      } else if (!up && Price(i, false) <= Price(candidate, false)) {
        ReplaceLast(i, Price(i, false));
        candidate = i;
      } else if (i == n - 1) {
        // The last bar ends the line even when it does not extend the leg.
        Append(i, Price(i, !up));
      }
    }
    return count_;
  }

 private:
  // The bar's price by K; with K = 4 its high or its low as asked.
  std::uint32_t Price(std::uint32_t i, bool high) const {
    const BarRecord& b = bars_[i];
    switch (k_) {
      case ZigOpen:
        return b.open;
      case ZigHigh:
        return b.high;
      case ZigLow:
        return b.low;
      case ZigHighLow:
        return high ? b.high : b.low;
      default:
        return b.close;
    }
  }
  // The move from the candidate to bar i reaches the reversal fraction against the leg. The
  // difference is signed: a bar beyond the candidate is no reversal. A candidate priced 0
  // never reverses.
  bool Reverses(bool up, std::uint32_t candidate, std::uint32_t i) const {
    const double from = Price(candidate, up);
    const double to = Price(i, !up);
    if (from == 0) return false;
    return (up ? from - to : to - from) / from >= reversal_;
  }
  void Append(std::uint32_t bar, std::uint32_t price) {
    if (points_) points_[count_] = {bar, price};
    ++count_;
  }
  void ReplaceLast(std::uint32_t bar, std::uint32_t price) {
    if (points_) points_[count_ - 1] = {bar, price};
  }

  const BarRecord* bars_;
  std::int64_t k_;
  double reversal_;
  ZigPoint* points_;
  std::uint32_t count_ = 0;
};

// The line through the points at bar t, in integer price units.
double ZigLineAt(const ZigPoint* points, std::uint32_t count, std::uint32_t t) {
  if (t <= points[0].bar) return points[0].price;
  if (t >= points[count - 1].bar) return points[count - 1].price;
  const ZigPoint* b = std::upper_bound(points, points + count, t, [](std::uint32_t bar, const ZigPoint& p) {
    return bar < p.bar;
  });
  const ZigPoint* a = b - 1;
  if (a->bar == t) return a->price;
  const double rise = static_cast<double>(b->price) - static_cast<double>(a->price);
  return a->price + (t - a->bar) * rise / (b->bar - a->bar);
}

}  // namespace

double BuiltinBackset(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* nArg = NextArg(a);
  return MaskValue(backsetCache, c, a, [&](std::uint8_t* mask, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) SetBit(mask, i, IsTrueValue(EvalArgAt(a, c, i)));
    // Counted as unsigned: a negative N reaches back to bar 0.
    const std::int64_t k = RoundCount(EvalArg(nArg, c));
    const std::uint32_t reach = k < 0 ? n : static_cast<std::uint32_t>(std::min<std::int64_t>(k, n));
    // From the last bar back, each signal marks itself and the reach - 1 bars before it.
    std::uint32_t left = 0;
    for (std::uint32_t i = n; i-- > 0;) {
      if (BitAt(mask, i)) left = std::max(left, reach);
      SetBit(mask, i, left > 0);
      if (left > 0) --left;
    }
  });
}

double BuiltinFilter(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  CZkIndexFunctionParam* nArg = NextArg(a);
  return MaskValue(filterCache, c, a, [&](std::uint8_t* mask, std::uint32_t n) {
    // A negative N skips nothing; the walk always moves on.
    const std::int64_t k = std::max<std::int64_t>(0, RoundCount(EvalArg(nArg, c)));
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!IsTrueValue(EvalArgAt(a, c, i))) continue;
      SetBit(mask, i, true);
      if (k >= n - i) break;
      i += static_cast<std::uint32_t>(k);
    }
  });
}

double BuiltinZig(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  auto* node = SeriesNode<ZigCacheNode>(zigCache, c, a, [&](ZigCacheNode& n) {
    n.Points = nullptr;
    std::int64_t k = RoundCount(EvalArg(a, c));
    if (k < 0 || k > ZigHighLow) k = ZigClose;
    const double reversal = EvalArg(NextArg(a), c) * 0.01;
    n.PointCount = ZigWalk(c.Bars, k, reversal, nullptr).Run(c.BarCount);
    auto* points = static_cast<ZigPoint*>(MemAlloc(std::size_t{n.PointCount} * sizeof(ZigPoint)));
    if (!points) return false;
    ZigWalk(c.Bars, k, reversal, points).Run(c.BarCount);
    n.Points = reinterpret_cast<std::uint32_t*>(points);
    return true;
  });
  if (!node) return 0;
  const double line = ZigLineAt(reinterpret_cast<const ZigPoint*>(node->Points), node->PointCount, c.BarIndex);
  zigCache.FinishBar(node, c);
  return line / c.PriceDivisor;
}

}  // namespace zenterm
