// A full pass evaluated a statement at a time over every bar gives what the bar-by-bar
// evaluation gives: random formulas over random bars, both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/whole_series.h"

namespace zenterm {
namespace {

struct Bars {
  explicit Bars(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0, 40);
    std::uniform_int_distribution<int> flat(0, 9);
    double close = 350000;
    PackedTime day = MakePackedTime(2001, 1, 1);
    for (int i = 0; i < count; ++i, PackedTimeNextDay(&day)) {
      const double open = close;
      // Runs of unchanged prices give windows without spread and equal extremes.
      if (flat(rng) > 1) close = std::max(1000.0, close + step(rng));
      const double high = std::max(open, close) + std::abs(step(rng));
      const double low = std::max(500.0, std::min(open, close) - std::abs(step(rng)));
      bars.push_back(BarRecord{day, static_cast<std::uint32_t>(close), static_cast<std::uint32_t>(open),
                               static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(low),
                               static_cast<float>(flat(rng) * 100), static_cast<float>(flat(rng) * 7), 0});
    }
    entry.priceDivisor = 100;
    std::snprintf(entry.code, sizeof entry.code, "cu0601");
  }
  std::vector<BarRecord> bars;
  NameTableEntry entry{};
};

// Random expressions of the language over the bars, numbers, two parameters and the earlier
// statements; some with a built-in only the bar-by-bar evaluation knows, or a length that
// changes from bar to bar.
class Formulas {
 public:
  explicit Formulas(unsigned seed) : rng_(seed) {}

  std::string Text(int statements) {
    std::string text;
    for (int s = 0; s < statements; ++s) {
      names_ = s;
      text += "V" + std::to_string(s) + ":" + Expr(3) + ";";
    }
    return text;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string Length() {
    static const char* const lengths[] = {"0", "1", "2", "5", "9", "20", "N1", "N2", "70", "-3", "3.7"};
    return lengths[Pick(11)];
  }

  std::string Leaf() {
    static const char* const leaves[] = {"C", "O", "H", "L", "VOL", "AMOUNT", "CLOSE", "3", "0", "0.5", "N1"};
    if (names_ > 0 && Pick(4) == 0) return "V" + std::to_string(Pick(names_));
    return leaves[Pick(11)];
  }

  std::string Expr(int depth) {
    if (depth == 0) return Leaf();
    static const char* const ops[] = {"+", "-", "*", "/", ">", "<", ">=", "<=", "=", "<>", " AND ", " OR "};
    const std::string x = Expr(depth - 1);
    switch (Pick(18)) {
      case 0: return "MA(" + x + "," + Length() + ")";
      case 1: return "EMA(" + x + "," + Length() + ")";
      case 2: return "SMA(" + x + "," + Length() + ",1)";
      case 3: return "HHV(" + x + "," + Length() + ")";
      case 4: return "LLV(" + x + "," + Length() + ")";
      case 5: return "STD(" + x + "," + Length() + ")";
      case 6: return "VAR(" + x + "," + Length() + ")";
      case 7: return "SUM(" + x + "," + Length() + ")";
      case 8: return "REF(" + x + "," + Length() + ")";
      case 9: return "ABS(" + x + ")";
      case 10: return "MAX(" + x + "," + Expr(depth - 1) + ")";
      case 11: return "MIN(" + x + "," + Expr(depth - 1) + ")";
      case 12: return "IF(" + x + ">" + Expr(depth - 1) + "," + x + "," + Expr(depth - 1) + ")";
      case 13: return "WMA(" + x + ",5)";                            // bar by bar only
      case 14: return "MA(" + x + ",BARSCOUNT(C))";                  // a length of each bar
      default: return "(" + x + ops[Pick(12)] + Expr(depth - 1) + ")";
    }
  }

  std::mt19937 rng_;
  int names_ = 0;
};

std::vector<std::vector<double>> PassOf(const std::string& text, const Bars& b, bool whole) {
  EnableWholeSeries(whole);
  CZkIndex index;
  for (const char* name : {"N1", "N2"}) {
    CZkIndexParam param;
    std::snprintf(param.Name, sizeof param.Name, "%s", name);
    param.MinValue = 0;
    param.MaxValue = 100;
    param.DefaultValue = param.Value = name[1] == '1' ? 12 : 26;
    index.AddParam(param);
  }
  std::vector<std::vector<double>> out;
  if (!index.Compile(text.c_str(), true)) {
    EnableWholeSeries(true);
    ADD_FAILURE() << text << ": " << index.ErrorText;
    return out;
  }
  const auto count = static_cast<std::uint32_t>(b.bars.size());
  index.Calculate(0, b.entry.code, 7, 1, &b.entry, b.bars.data(), count, false, false);
  EnableWholeSeries(true);
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    const auto* s = static_cast<const double*>(v->Series);
    out.emplace_back(s, s + count);
  }
  return out;
}

// Equal, NaN for NaN, or apart by no more than the last bits of a running sum.
bool Near(double a, double e, double scale) {
  if (std::isnan(a) || std::isnan(e)) return std::isnan(a) && std::isnan(e);
  if (std::isinf(a) || std::isinf(e)) return a == e;
  return std::abs(a - e) <= 1e-9 * std::max({1.0, std::abs(e), scale});
}

TEST(WholeSeries, RandomFormulasGiveWhatTheBarByBarEvaluationGives) {
  const Bars bars(11, 600);
  Formulas formulas(5);
  int compared = 0;
  for (int f = 0; f < 300; ++f) {
    const std::string text = formulas.Text(3);
    const auto whole = PassOf(text, bars, true);
    const auto single = PassOf(text, bars, false);
    ASSERT_EQ(whole.size(), single.size()) << text;
    for (std::size_t v = 0; v < whole.size(); ++v) {
      double scale = 0;
      for (double x : single[v]) {
        if (std::isfinite(x)) scale = std::max(scale, std::abs(x));
      }
      for (std::size_t i = 0; i < whole[v].size(); ++i) {
        ASSERT_TRUE(Near(whole[v][i], single[v][i], scale))
            << text << "\nstatement " << v << " bar " << i << ": " << whole[v][i] << " vs " << single[v][i];
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 300 * 600);
}

TEST(WholeSeries, TheSystemDefaultsAndEdgeLengthsMatchBarByBar) {
  const Bars bars(3, 2500);
  const char* const texts[] = {
      "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;",
      "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;K:SMA(RSV,3,1);D:SMA(K,3,1);J:3*K-2*D;",
      "BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);",
      // Windows of every bar, longer than the bars, of one bar, and past the ring of the bar path.
      "A:MA(C,0)+STD(C,0)+HHV(H,0)-LLV(L,0);B:MA(C,5000)+VAR(C,3000);C1:STD(C,1)+MA(C,1);D1:MA(C,1500)+HHV(C,200);",
      // Averages of one series side by side: of two kinds, with lengths that give 0 or none, one
      // asked twice, of a parameter's length, of an extreme with NaNs.
      "P:EMA(C,12)+SMA(C,9,1)-EMA(C,0)*SMA(C,-2,1);Q:EMA(H-L,5)/EMA(H-L,N1)+EMA(H-L,5);"
      "R:EMA(LLV(C/(H-H),3),5)-EMA(LLV(C/(H-H),3),9);S:SMA(Q,N2,2)+SMA(Q,N1,3);",
      // A division by zero gives 0; comparisons with the NaN of an empty extreme.
      "X:C/(C-C)+REF(C,0)+REF(C,99999);Y:LLV(C/(H-H),3)>1;",
  };
  for (const char* text : texts) {
    const auto whole = PassOf(text, bars, true);
    const auto single = PassOf(text, bars, false);
    ASSERT_EQ(whole.size(), single.size()) << text;
    for (std::size_t v = 0; v < whole.size(); ++v) {
      for (std::size_t i = 0; i < whole[v].size(); ++i) {
        ASSERT_TRUE(Near(whole[v][i], single[v][i], 0)) << text << " statement " << v << " bar " << i << ": "
                                                          << whole[v][i] << " vs " << single[v][i];
      }
    }
  }
}

}  // namespace
}  // namespace zenterm
