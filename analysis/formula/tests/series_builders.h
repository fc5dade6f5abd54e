// Builders for the tests of the series functions: calls written as F("MA", X, 5), table
// series that a test fills bar by bar (with NaNs where it wants them), random bars, and the
// evaluation of a program over a pass of bars as the variable calculation runs it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "analysis/formula/buffer_pool.h"
#include "analysis/formula/tests/formula_builders.h"

namespace zenterm::testing {

inline std::vector<Piece> ToProgram(Piece p) {
  std::vector<Piece> v;
  v.push_back(std::move(p));
  return v;
}
inline std::vector<Piece> ToProgram(std::vector<Piece> p) { return p; }
inline std::vector<Piece> ToProgram(double v) { return ToProgram(Num(v)); }

// A postfix program out of pieces, numbers and programs.
template <typename... P>
std::vector<Piece> Prog(P&&... parts) {
  std::vector<Piece> v;
  (
      [&](auto&& part) {
        for (Piece& p : ToProgram(std::forward<decltype(part)>(part))) v.push_back(std::move(p));
      }(std::forward<P>(parts)),
      ...);
  return v;
}

// A call of a built-in function by name; each argument a piece, a number or a program.
template <typename... A>
Piece F(const char* name, A&&... args) {
  std::vector<std::vector<Piece>> v;
  (v.push_back(ToProgram(std::forward<A>(args))), ...);
  return Call(name, std::move(v));
}

inline Piece Close() { return Call("C"); }

// The test's value tables, one value per bar each; T(i) reads table i at the current bar.
inline std::vector<std::vector<double>>& Tables() {
  static std::vector<std::vector<double>> tables;
  return tables;
}
inline double TableImpl(const IndexCalcContext& c, CZkIndexFunctionParam* a) {
  const auto i = static_cast<std::size_t>(a->Evaluate(c));
  const std::vector<double>& t = Tables().at(i);
  return c.BarIndex < t.size() ? t[c.BarIndex] : 0;
}
inline Piece T(int i) {
  std::vector<std::vector<Piece>> v;
  v.push_back(ToProgram(static_cast<double>(i)));
  return CallImpl(TableImpl, std::move(v));
}

// A random walk of bars around the price (in the bars' integer units, divisor 100) with
// opens, highs and lows around each close.
inline std::vector<BarRecord> RandomBars(std::mt19937& rng, std::uint32_t n, std::uint32_t price = 300000,
                                         std::uint32_t step = 400) {
  std::vector<BarRecord> bars;
  std::uniform_int_distribution<int> move(-static_cast<int>(step), static_cast<int>(step));
  std::uniform_int_distribution<int> wick(0, static_cast<int>(step));
  PackedTime day = MakePackedTime(2006, 1, 1, 15, 0);
  std::int64_t close = price;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int64_t open = close + move(rng) / 2;
    close = std::max<std::int64_t>(step * 4, close + move(rng));
    const auto c = static_cast<std::uint32_t>(close);
    const auto o = static_cast<std::uint32_t>(std::max<std::int64_t>(step, open));
    const std::uint32_t high = std::max(c, o) + static_cast<std::uint32_t>(wick(rng));
    const std::uint32_t low = std::min(c, o) - static_cast<std::uint32_t>(wick(rng));
    bars.push_back(BarRecord{day, c, o, high, low, 100.0f + i, 1000.0f + i, c});
    PackedTimeNextDay(&day);
  }
  return bars;
}

// Bars that only give a pass its length.
inline std::vector<BarRecord> FlatBars(std::uint32_t n) {
  std::mt19937 rng(1);
  return RandomBars(rng, n);
}

// Takes every block of the pools and lets no new chunk be had while it lives.
class PoolDrain {
 public:
  explicit PoolDrain(std::vector<EBufferPool*> pools) {
    testhooks::SetPoolChunkFailure([] { return true; });
    for (EBufferPool* pool : pools) {
      while (void* block = pool->Alloc()) taken_.emplace_back(pool, block);
    }
  }
  ~PoolDrain() {
    for (auto [pool, block] : taken_) pool->Free(block);
    testhooks::SetPoolChunkFailure(nullptr);
  }
  PoolDrain(const PoolDrain&) = delete;
  PoolDrain& operator=(const PoolDrain&) = delete;

 private:
  std::vector<std::pair<EBufferPool*, void*>> taken_;
};

// Values of a program over bars first .. barCount - 1 in one pass, as a variable is
// calculated; index b of the result is bar first + b.
// notices: told when memory runs out (null: the error output).
inline std::vector<double> PassValues(CZkIndexExpression& e, const std::vector<BarRecord>& bars, std::uint32_t first,
                                      std::uint32_t barCount, ICoreNotices* notices = nullptr) {
  IndexCalcContext c = ContextOver(bars);
  c.BarCount = barCount;
  c.Notices = notices;
  c.PassSerial = TakePassSerial();
  std::vector<double> values;
  for (std::uint32_t t = first; t < barCount; ++t) {
    c.BarIndex = t;
    values.push_back(e.Evaluate(c));
  }
  return values;
}

// The value at one bar in a pass of its own that ends at barCount.
inline double LoneValue(CZkIndexExpression& e, const std::vector<BarRecord>& bars, std::uint32_t t,
                        std::uint32_t barCount, ICoreNotices* notices = nullptr) {
  IndexCalcContext c = ContextOver(bars);
  c.BarCount = barCount;
  c.Notices = notices;
  c.PassSerial = TakePassSerial();
  c.BarIndex = t;
  return e.Evaluate(c);
}

// The same number, both NaN, or within the tolerance.
inline bool SameValue(double a, double b, double tolerance = 0) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;
  return std::fabs(a - b) <= tolerance * (1 + std::fabs(b));
}

}  // namespace zenterm::testing
