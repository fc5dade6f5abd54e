// The system indicators the charts start with, computed by the formula engine over the demo
// market's day bars, against the same sums done by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/index_manager.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/system_index_source.h"
#include "platform/files.h"
#include "platform/text.h"
#include "sim/demo_market.h"
#include "sim/market_model.h"

namespace zenterm {
namespace {

using Series = std::vector<double>;
// The chart hands its instrument code over as an 8-byte record.
constexpr char kCode[8] = "CU0601";

// Keeps a running sum, adding the new bar and dropping the one that leaves the window. Bars before
// the window is full are averaged over what there is: for 1, 2, 3, 4 and n = 2 the result is 1,
// 1.5, 2.5, 3.5, the third being (1 + 2 + 3 - 1) / 2.
Series Ma(const Series& x, int n) {
  Series y(x.size());
  double sum = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i];
    if (i >= static_cast<std::size_t>(n)) sum -= x[i - n];
    y[i] = sum / std::min<double>(n, i + 1);
  }
  return y;
}
// From the first bar: y0 = x0, then (m*x + (n-m)*y) / n.
Series Sma(const Series& x, double n, double m) {
  Series y(x.size());
  // x[0] is read only inside the loop, so an empty series gives an empty result.
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = i ? (m * x[i] + (n - m) * y[i - 1]) / n : x[0];
  return y;
}
// With m = 2 over n + 1 the step is (2*x + (n-1)*y) / (n+1); for n = 12 that is (2*x + 11*y) / 13.
Series Ema(const Series& x, double n) { return Sma(x, n + 1, 2); }
Series Minus(const Series& a, const Series& b) {
  Series y(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) y[i] = a[i] - b[i];
  return y;
}
// Highest or lowest value of the last n bars, the current one included.
Series Extreme(const Series& x, int n, bool high) {
  Series y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    double v = x[i];
    // The window start is clipped to the first bar: with n = 9, bars 0 to 8 start at 0 and bar 9
    // starts at 1.
    for (std::size_t k = i >= static_cast<std::size_t>(n - 1) ? i - n + 1 : 0; k <= i; ++k) v = high ? std::max(v, x[k]) : std::min(v, x[k]);
    y[i] = v;
  }
  return y;
}

struct Bars {
  Series close, open, high, low, volume, amount;
};

// One output variable of one indicator, paired with the hand calculation it must equal.
struct Case {
  const char* index;
  const char* variable;
  std::function<Series(const Bars&)> plain;
};

// The bars and the compiled indicators are built once for the suite and held in statics, because
// the suite's set-up runs without a fixture object.
class SystemIndexes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim::MarketModel model;
    sim::BuildDemoMarket(model, 7, {2024, 6, 12, 2, 0, 0});
    model.Read([](const sim::ModelData& d) {
      for (const auto& market : d.markets)
        for (const auto& instrument : market.instruments) {
          const auto it = instrument.bars.find(8);
          // Only a strictly longer series replaces the one held, so the first of equal length
          // stays and an empty one is never taken.
          if (it == instrument.bars.end() || it->second.size() <= bars_.size()) continue;
          bars_.clear();
          // The values are positional, with the close ahead of the open.
          for (const sim::Bar& b : it->second)
            bars_.push_back(BarRecord{b.time, b.close, b.open, b.high, b.low, b.volume, b.amount, b.settlement});
        }
      return 0;
    });
    const std::optional<std::string> text = plat::ReadFileBytes(ZEN_SYSTEM_INDEX_SOURCE);
    ASSERT_TRUE(text);
    std::string error;
    // The raw pointer owns the whole group list from here until TearDownTestSuite deletes it.
    groups_ = ParseSystemIndexSource(*text, &error).release();
    ASSERT_NE(groups_, nullptr) << error;
    ASSERT_TRUE(CompileIndexGroups(groups_, UtilSettings{}, &error)) << error;
  }
  static void TearDownTestSuite() { delete groups_; }

  // Walks the groups and each group's indicators, returning the first whose name matches exactly,
  // or null.
  static CZkIndex* Find(const char* name) {
    for (CZkIndexGroup* g = groups_; g; g = g->Next.get())
      for (CZkIndex* index = g->Indexes.get(); index; index = index->Next.get())
        if (plat::FieldToString(index->Name, sizeof index->Name) == name) return index;
    return nullptr;
  }

  static inline std::vector<BarRecord> bars_;
  static inline CZkIndexGroup* groups_ = nullptr;
};

TEST_F(SystemIndexes, EveryStartingIndicatorMatchesItsPlainSum) {
  // The comparison starts at bar 150, so 240 bars leave at least 90 to check.
  ASSERT_GE(bars_.size(), 240u) << "the demo market's longest day series";
  NameTableEntry entry{};
  // Has to agree with the division by 100.0 below, or the engine and the hand sums would work on
  // different price scales.
  entry.priceDivisor = 100;
  Bars b;
  for (const BarRecord& r : bars_) {
    b.close.push_back(r.close / 100.0);
    b.open.push_back(r.open / 100.0);
    b.high.push_back(r.high / 100.0);
    b.low.push_back(r.low / 100.0);
    b.volume.push_back(r.volume);
    b.amount.push_back(r.amount);
  }
  // Smoothed rises as a percentage of smoothed moves. Closes 10, 12, 11 with n = 6 give 0.2778 /
  // 0.4444, or 62.5, on the third bar. Bar 0 has no move and yields 0/0, but u and m are smoothed
  // separately, so that does not spread to later bars.
  const auto rsi = [](const Bars& b, int n) {
    Series up(b.close.size()), move(b.close.size()), y(b.close.size());
    for (std::size_t i = 1; i < b.close.size(); ++i) {
      up[i] = std::max(b.close[i] - b.close[i - 1], 0.0);
      move[i] = std::abs(b.close[i] - b.close[i - 1]);
    }
    const Series u = Sma(up, n, 1), m = Sma(move, n, 1);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = u[i] / m[i] * 100;
    return y;
  };
  // Places the close within the nine-bar range, then smooths it with one third weight on the new
  // bar: a close of 104 between 100 and 110 gives 40 before smoothing.
  const auto kdj = [](const Bars& b) {
    const Series hh = Extreme(b.high, 9, true), ll = Extreme(b.low, 9, false);
    Series rsv(b.close.size());
    for (std::size_t i = 0; i < rsv.size(); ++i) rsv[i] = (b.close[i] - ll[i]) / (hh[i] - ll[i]) * 100;
    return Sma(rsv, 3, 1);
  };
  const auto dif = [](const Bars& b) { return Minus(Ema(b.close, 12), Ema(b.close, 26)); };
  const Case cases[] = {
      {"CLOSE", "PRICE", [](const Bars& b) { return b.close; }},
      {"MA", "MA_M1_", [](const Bars& b) { return Ma(b.close, 5); }},
      {"MA", "MA_M4_", [](const Bars& b) { return Ma(b.close, 60); }},
      {"VOL", "MAVOL1", [](const Bars& b) { return Ma(b.volume, 5); }},
      {"AMOUNT", "AMOW2", [](const Bars& b) { return Ma(b.amount, 10); }},
      {"MACD", "DIF", dif},
      {"MACD", "DEA", [&](const Bars& b) { return Ema(dif(b), 9); }},
      {"DMA", "DIF", [](const Bars& b) { return Minus(Ma(b.close, 10), Ma(b.close, 50)); }},
      {"DMA", "DIFMA", [](const Bars& b) { return Ma(Minus(Ma(b.close, 10), Ma(b.close, 50)), 10); }},
      {"RSI", "RSI1", [&](const Bars& b) { return rsi(b, 6); }},
      {"RSI", "RSI3", [&](const Bars& b) { return rsi(b, 24); }},
      {"KDJ", "K", kdj},
      {"BOLL", "BOLL", [](const Bars& b) { return Ma(b.close, 20); }},
  };
  // A failed ASSERT ends the whole test, so cases after the first mismatch are not run; the trace
  // names the one that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.index) + "." + c.variable);
    CZkIndex* index = Find(c.index);
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(index->Calculate(nullptr, nullptr, 0, kCode, 7, 1, &entry, bars_.data(), static_cast<std::uint32_t>(bars_.size()), false,
                                 false, nullptr));
    // Read after Calculate, since the values compared below are the ones that call produced.
    const CZkIndexVariable* v = index->Variables.get();
    while (v && plat::FieldToString(v->Name, sizeof v->Name) != c.variable) v = v->Next.get();
    ASSERT_NE(v, nullptr);
    const Series want = c.plain(b);
    // Past the longest window, where every recursion has forgotten its start.
    for (std::size_t i = 150; i < bars_.size(); ++i) {
      // Relative above 1 and absolute below it: a value of 5000 may differ by 0.005, one of 0.2 by
      // 0.000001.
      const double tolerance = 1e-6 * std::max(1.0, std::abs(want[i]));
      ASSERT_NEAR(v->GetValue(static_cast<std::uint32_t>(i)), want[i], tolerance) << "bar " << i;
    }
  }
}

}  // namespace
}  // namespace zenterm
