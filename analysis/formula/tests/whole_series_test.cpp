// A full pass evaluated a statement at a time over every bar gives what the bar-by-bar
// evaluation gives, bit for bit: random formulas over random bars, and the built-ins, their
// comparisons and the system indicators over the demo market's bars, both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/core/market_records.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/function_table.h"
#include "analysis/formula/index_manager.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/system_index_source.h"
#include "analysis/formula/whole_series.h"
#include "platform/files.h"
#include "platform/text.h"
#include "sim/demo_market.h"
#include "sim/market_model.h"

namespace zenterm {
namespace {

// A fresh context's colours, for formulas that name no theme colour.
const UtilSettings kTheme;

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
    // (L-H)*0 is -0 on most bars and 0 on the rest.
    static const char* const leaves[] = {"C", "O", "H", "L", "VOL", "AMOUNT", "CLOSE", "3", "0", "0.5", "N1", "(L-H)*0"};
    if (names_ > 0 && Pick(4) == 0) return "V" + std::to_string(Pick(names_));
    return leaves[Pick(12)];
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

using Passes = std::vector<std::vector<double>>;

// The series of every variable that holds values, after a full pass one way or the other.
Passes Calculated(CZkIndex& index, const NameTableEntry& entry, const std::vector<BarRecord>& bars, bool whole) {
  EnableWholeSeries(whole);
  const auto count = static_cast<std::uint32_t>(bars.size());
  index.Calculate(nullptr, nullptr, 0, entry.code, 7, 1, &entry, bars.data(), count, false, false, nullptr);
  EnableWholeSeries(true);
  Passes out;
  for (const CZkIndexVariable* v = index.Variables.get(); v; v = v->Next.get()) {
    if (!v->HoldsValues()) continue;
    const auto* s = static_cast<const double*>(v->Series);
    out.emplace_back(s, s + count);
  }
  return out;
}

Passes PassOf(const std::string& text, const Bars& b, bool whole) {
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
  if (!index.Compile(text.c_str(), nullptr, kTheme)) {
    ADD_FAILURE() << text << ": " << index.ErrorText;
    return {};
  }
  return Calculated(index, b.entry, b.bars, whole);
}

// The same bits (the sign of a zero included), or NaN for NaN.
bool Same(double a, double e) {
  if (std::isnan(a) || std::isnan(e)) return std::isnan(a) && std::isnan(e);
  return std::memcmp(&a, &e, sizeof a) == 0;
}

// The first bar where two passes differ, as a failure message; empty when none does.
std::string FirstDifference(const std::string& text, const Passes& whole, const Passes& single) {
  if (whole.size() != single.size()) return text + ": statement counts differ";
  for (std::size_t v = 0; v < whole.size(); ++v) {
    for (std::size_t i = 0; i < whole[v].size(); ++i) {
      if (Same(whole[v][i], single[v][i])) continue;
      char values[96];
      std::snprintf(values, sizeof values, "%.17g vs %.17g", whole[v][i], single[v][i]);
      return text + "\nstatement " + std::to_string(v) + " bar " + std::to_string(i) + ": " + values;
    }
  }
  return {};
}

TEST(WholeSeries, RandomFormulasGiveWhatTheBarByBarEvaluationGives) {
  const Bars bars(11, 600);
  Formulas formulas(5);
  int compared = 0;
  for (int f = 0; f < 300; ++f) {
    const std::string text = formulas.Text(3);
    const auto whole = PassOf(text, bars, true);
    const auto single = PassOf(text, bars, false);
    ASSERT_EQ(FirstDifference(text, whole, single), "");
    for (const auto& series : whole) compared += static_cast<int>(series.size());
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
      // Windows past the ring over sliding sums: the bar-by-bar calls take each window afresh, so
      // the inner sums start again at each window's first bar.
      "L1:MA(MA(C,3),1100)+SUM(EMA(C,4),1030);L2:HHV(SUM(C,2),1100)>REF(MA(SUM(C,2),1100),1);",
      // Means of each price field taken with the prices, of lengths around four bars and of
      // every bar, and the field read again afterwards.
      "M0:MA(C,2500);M1:MA(O,1)+MA(H,4)+MA(L,7);M2:MA(C,3)-C+H*L-O;M3:MA(C,5)+MA(C,6);",
      // Two averages of one series joined by each operator and averaged again, of both kinds.
      "E1:EMA(C,12)+SMA(C,9,2);E2:SMA(E1,5,2);E3:SMA(H,7,3)*EMA(H,4);E4:EMA(E3,3);"
      "E5:SMA(L,N1,1)-SMA(L,3,1);E6:EMA(E5,N2);E7:EMA(C,5)/EMA(C,8);E8:EMA(E7,3);",
  };
  for (const char* text : texts) {
    EXPECT_EQ(FirstDifference(text, PassOf(text, bars, true), PassOf(text, bars, false)), "");
  }
}

TEST(WholeSeries, PricesPastTheSignedRangeMatchBarByBar) {
  Bars bars(9, 700);
  for (BarRecord& b : bars.bars) {
    for (std::uint32_t* price : {&b.close, &b.open, &b.high, &b.low}) *price += 0x80000000u;
  }
  const char* const text = "M:MA(C,5)+MA(L,3);N:MA(H,9)-MA(O,1);DIF:EMA(C,12)-EMA(C,26);DEA:EMA(DIF,9);";
  EXPECT_EQ(FirstDifference(text, PassOf(text, bars, true), PassOf(text, bars, false)), "");
  // Not a wrapped price either.
  const auto whole = PassOf(text, bars, true);
  ASSERT_FALSE(whole.empty());
  EXPECT_GT(whole[0].back(), 2.0 * 0x80000000u / 100);
}

// Two chained averages whose weight on the last value is a power of two run scaled by it; the
// others, and values too near zero for the scaling to keep their bits, do not. Each
// input X, then each pair of averages over it.
TEST(WholeSeries, ChainedAveragesScaledOrNotMatchBarByBar) {
  const Bars bars(17, 900);
  const char* const inputs[] = {
      "(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100",
      "C-3500",                                      // both signs
      "POW(C,-88)",                                  // subnormal from the first bar
      "IF(SUM(1,0)<=3,POW(C,-78),0)",            // decays through the subnormals to 0
      "IF(SUM(1,0)<=3,0,C)",                     // zeros first
      "-POW(C,86.9)",                                // twice it overflows, some bars are infinite
      "LLV(C/(H-H),3)",                              // NaN
  };
  const char* const pairs[] = {
      "K:SMA(X,3,1);D:SMA(K,3,1);",   // 2 and 2
      "K:SMA(X,5,1);D:SMA(K,2,1);",   // 4 and 1
      "K:SMA(X,2,1.5);D:SMA(K,3,2);", // 0.5 and 1
      "K:EMA(X,3);D:EMA(K,5);",       // 2 and 4
      "K:SMA(X,4,1);D:SMA(K,3,1);",   // 3: not scaled
      "K:SMA(X,3,1);D:SMA(K,3,0.5);", // 2.5: not scaled
      "K:SMA(X,3,1);D:EMA(K,12);",    // 11: not scaled
      "K:SMA(X,3,1);D:SMA(X,3,1);",   // not chained
  };
  for (const char* x : inputs) {
    for (const char* pair : pairs) {
      const std::string text = std::string("X:=") + x + ";" + pair + "J:3*K-2*D;";
      EXPECT_EQ(FirstDifference(text, PassOf(text, bars, true), PassOf(text, bars, false)), "");
    }
  }
}

// KDJ's RSV of price fields, two averages of it and J go in one loop; their near misses go
// statement by statement. Over bars fewer than a window and more, flat windows (a range of 0) included.
TEST(WholeSeries, RsvAndItsAveragesInOneLoopOrNotMatchBarByBar) {
  const std::string rsvs[] = {
      "(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100",
      "(C-LLV(C,4))/(HHV(C,4)-LLV(C,4))*100",              // flat windows
      "(H-LLV(C,1))/(HHV(O,1)-LLV(C,1))*N1",
      "(O-LLV(L,2))/(HHV(H,2)-LLV(L,2))*0.5",
      "(C-LLV(L,24))/(HHV(H,24)-LLV(L,24))*100",
      "(C-LLV(L,N2))/(HHV(H,N2)-LLV(L,N2))*100",            // past the short windows
      "(C-LLV(L,9))/(HHV(H,8)-LLV(L,9))*100",              // lengths differ
      "(C-LLV(L,9))/(HHV(H,9)-LLV(O,9))*100",              // fields differ
      "(VOL-LLV(L,9))/(HHV(H,9)-LLV(L,9))*100",
  };
  const char* const averages[] = {
      "K:SMA(RSV,3,1);D:SMA(K,3,1);",
      "K:EMA(RSV,3);D:SMA(K,2,1.5);",
      "K:SMA(RSV,4,1);D:SMA(K,3,1);",   // not a power of two
      "K:SMA(RSV,3,1);D:SMA(RSV,3,1);", // not chained
  };
  // J in the same loop, or after it.
  const char* const js[] = {"J:3*K-2*D;", "J:N1*K-0.5*D;", "J:3*K+2*D;", "J:3*D-2*K;", "J:3*K-2*K;", "J:3*K-2*D+1;", ""};
  const auto compare = [](const std::string& text, const Bars& bars) {
    EXPECT_EQ(FirstDifference(text, PassOf(text, bars, true), PassOf(text, bars, false)), "") << bars.bars.size();
  };
  for (const int count : {1, 3, 6, 9, 30, 700}) {
    const Bars bars(23, count);
    for (const std::string& rsv : rsvs) {
      for (const char* kd : averages) compare("RSV:=" + rsv + ";" + kd + js[0], bars);
    }
    for (const char* j : js) compare("RSV:=" + rsvs[0] + ";" + averages[0] + j, bars);
  }
  // A market closing at its low bar after bar: RSV 0, K and D fall through the subnormals to 0.
  Bars falling(1, 2500);
  for (std::size_t i = 0; i < falling.bars.size(); ++i) {
    BarRecord& b = falling.bars[i];
    b.low = b.close = static_cast<std::uint32_t>(400000 - 10 * i);
    b.open = b.high = b.low + 50;
  }
  falling.bars[0].close = falling.bars[0].high;
  const std::string text = "RSV:=" + rsvs[0] + ";" + averages[0] + "J:3*K-2*D;";
  const Passes whole = PassOf(text, falling, true);
  EXPECT_EQ(FirstDifference(text, whole, PassOf(text, falling, false)), "");
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_TRUE(std::any_of(whole[1].begin(), whole[1].end(), [](double k) { return k != 0 && !std::isnormal(k); }));
}

// The call with each # replaced by x.
std::string Filled(const std::string& call, const std::string& x) {
  std::string out;
  for (const char c : call) out += c == '#' ? x : std::string(1, c);
  return out;
}

// The demo market's bars as a chart gets them: of each market the instrument with the longest
// day series, its day bars and its minute bars.
class WholeSeriesOverDemoBars : public ::testing::Test {
 protected:
  struct BarSet {
    std::string name;
    std::vector<BarRecord> bars;
    NameTableEntry entry{};
  };

  static void SetUpTestSuite() {
    sim::MarketModel model;
    sim::BuildDemoMarket(model, 7, {2024, 6, 12, 2, 0, 0});
    model.Read([](const sim::ModelData& d) {
      for (const sim::Market& market : d.markets) {
        const sim::Instrument* longest = nullptr;
        for (const sim::Instrument& instrument : market.instruments) {
          const auto days = instrument.bars.find(8);
          if (days == instrument.bars.end()) continue;
          if (!longest || days->second.size() > longest->bars.at(8).size()) longest = &instrument;
        }
        if (!longest) continue;
        for (const int kind : {8, 1}) {
          const auto it = longest->bars.find(kind);
          if (it == longest->bars.end() || it->second.empty()) continue;
          BarSet set;
          set.name = longest->def.code + (kind == 8 ? " days" : " minutes");
          for (const sim::Bar& b : it->second) {
            set.bars.push_back(BarRecord{b.time, b.close, b.open, b.high, b.low, b.volume, b.amount, b.settlement});
          }
          set.entry.priceDivisor = longest->def.divisor;
          std::snprintf(set.entry.code, sizeof set.entry.code, "%s", longest->def.code.c_str());
          sets_.push_back(std::move(set));
        }
      }
      return 0;
    });
  }

  // Both passes of a formula over every bar set; the first difference, or empty.
  static std::string Compare(const std::string& text) {
    for (const BarSet& set : sets_) {
      CZkIndex index;
      if (!index.Compile(text.c_str(), nullptr, kTheme)) return text + ": " + index.ErrorText;
      const Passes whole = Calculated(index, set.entry, set.bars, true);
      const Passes single = Calculated(index, set.entry, set.bars, false);
      if (std::string d = FirstDifference(text + " over " + set.name, whole, single); !d.empty()) return d;
    }
    return {};
  }

  static inline std::vector<BarSet> sets_;
};

TEST_F(WholeSeriesOverDemoBars, EveryBuiltInTheFastPathTakesAndItsComparisonsAgreeBitForBit) {
  ASSERT_GE(sets_.size(), 4u);
  for (const BarSet& set : sets_) ASSERT_GE(set.bars.size(), 200u) << set.name;
  // Each call of # (the close), then compared with itself a bar later: > and = flip on a last bit.
  const char* const calls[] = {
      "STD(#,10)", "VAR(#,10)", "STD(#,26)", "VAR(#,0)", "STD(#,1)", "MA(#,5)", "MA(#,0)", "SUM(#,20)",
      "SUM(#,1)", "HHV(#,9)", "LLV(#,30)", "HHV(#,0)", "EMA(#,12)", "SMA(#,3,1)", "REF(#,3)", "ABS(#-MA(#,5))",
      "MAX(#,MA(#,10))", "MIN(#,EMA(#,5))", "IF(#>REF(#,1),#,MA(#,3))", "#/MA(#,7)", "#",
  };
  for (const char* call : calls) {
    const std::string now = Filled(call, "C"), before = Filled(call, "REF(C,1)"), range = Filled(call, "(H-L)");
    SCOPED_TRACE(call);
    EXPECT_EQ(Compare("A:" + now + ";B:" + before + ";G:A>B;E:A=B;D:" + now + ">" + before + ";W:" + range + ";"), "");
  }
  const char* const texts[] = {
      "S:STD(C,10);V1:VAR(C,10);",
      "BOLL:MA(CLOSE,20);UB:BOLL+2*STD(CLOSE,20);LB:BOLL-2*STD(CLOSE,20);",
      "X:STD(C,26)>STD(REF(C,1),26);",
      "O1:OPEN;H1:HIGH;L1:LOW;V1:VOL;A1:AMOUNT;S1:STD(VOL,5)+VAR(AMOUNT,9);",
      // Calls the bar-by-bar evaluation makes on some bars only: the branch not taken, the
      // dividend of a zero divisor, the right operand of AND and OR (a running sum of one bar
      // drifts off the bar's own 0).
      "A:IF(C>O,MA(C,5),SUM(H,3));", "B:MA(C,3)/(C-O);", "D:C>=REF(C,1) AND SUM((C-O)/7,1);",
      "E:C<REF(C,1) OR SUM((C-O)/7,1);",
      "F:IF(C>O,HHV(MA(C,3),5),STD(SUM(C,2),4));G:EMA(IF(C>O,MA(C,4),0),3);",
      // Zeros of both signs: of equal extremes the oldest is the one kept.
      "Z:HHV((L-H)*0,3);Y:LLV((H-L)*(0-1)*0,5);W:HHV((L-H)*0,0)+LLV(0*(C-O),40);U:HHV((L-H)*0,30)<0;",
  };
  for (const char* text : texts) EXPECT_EQ(Compare(text), "");
}

// A call of a built-in: of its name and generic arguments, or of the arguments it needs. The
// clock's two are taken times 0, as the clock moves on between the two passes.
std::string CallOf(const BuiltinFunctionRecord& f) {
  static const std::pair<const char*, const char*> special[] = {
      {"ACOS", "ACOS((C-O)/(H-L+1))"}, {"ASIN", "ASIN((C-O)/(H-L+1))"}, {"BACKSET", "BACKSET(C>O,3)"},
      {"BARSLAST", "BARSLAST(C>O)"}, {"BARSSINCE", "BARSSINCE(C>O)"}, {"COUNT", "COUNT(C>O,5)"},
      {"CROSS", "CROSS(C,MA(C,5))"}, {"CURRENTDATE", "C+CURRENTDATE*0"}, {"CURRENTTIME", "C+CURRENTTIME*0"},
      {"DMA", "DMA(C,0.2)"}, {"FILTER", "FILTER(C>O,3)"}, {"IF", "IF(C>O,H,L)"}, {"IFELSE", "IFELSE(C>O,H,L)"},
      {"ISCONTRACT", "ISCONTRACT('CU')"}, {"ISSTOCK", "ISSTOCK('CU')"}, {"LONGCROSS", "LONGCROSS(C,MA(C,5),3)"},
      {"MOD", "MOD(C,7)"}, {"NOT", "NOT(C>O)"}, {"POW", "POW(C,0.5)"}, {"SAR", "SAR(10,2,20)"},
      {"SAR_ZENTRIK", "SAR_ZENTRIK(10,2,20)"}, {"SMA", "SMA(C,5,1)"}, {"TIMETOT0", "TIMETOT0(TIME)"},
      {"VALUEWHEN", "VALUEWHEN(C>O,C)"}, {"ZIG", "ZIG(3,5)"},
  };
  const std::string name = plat::FieldToString(f.Name, sizeof f.Name);
  for (const auto& [n, call] : special) {
    if (name == n) return call;
  }
  if (f.MinArgs == 0) return name;
  std::string call = name + "(C";
  for (int i = 1; i < f.MinArgs; ++i) call += i == 1 ? ",5" : ",O";
  return call + ")";
}

TEST_F(WholeSeriesOverDemoBars, TheFastPathOverEveryBuiltInsValuesAgreesBitForBit) {
  // Each built-in's values, evaluated bar by bar, then as the input of the fast path's windows
  // and compared with themselves a bar later.
  ASSERT_EQ(BuiltinFunctionCount(), 93);
  for (int i = 0; i < BuiltinFunctionCount(); ++i) {
    BuiltinFunctionRecord f{};
    ASSERT_TRUE(BuiltinFunctionAt(i, f));
    const std::string call = CallOf(f);
    SCOPED_TRACE(call);
    EXPECT_EQ(Compare("A:" + call + ";B:STD(A,10);G:B>REF(B,1);E:B=REF(B,1);M:MA(A,5)+HHV(A,9)-LLV(A,9)+SUM(A,3);"
                      "V2:VAR(A,26)<VAR(REF(A,1),26);"),
              "");
  }
}

TEST_F(WholeSeriesOverDemoBars, EverySystemIndicatorAgreesBitForBit) {
  const std::optional<std::string> source = plat::ReadFileBytes(ZEN_SYSTEM_INDEX_SOURCE);
  ASSERT_TRUE(source);
  std::string error;
  std::unique_ptr<CZkIndexGroup> groups = ParseSystemIndexSource(*source, &error);
  ASSERT_NE(groups, nullptr) << error;
  ASSERT_TRUE(CompileIndexGroups(groups.get(), kTheme, &error)) << error;
  int indicators = 0;
  for (CZkIndexGroup* g = groups.get(); g; g = g->Next.get()) {
    for (CZkIndex* index = g->Indexes.get(); index; index = index->Next.get(), ++indicators) {
      const std::string name = plat::FieldToString(index->Name, sizeof index->Name);
      for (const BarSet& set : sets_) {
        const Passes whole = Calculated(*index, set.entry, set.bars, true);
        const Passes single = Calculated(*index, set.entry, set.bars, false);
        EXPECT_EQ(FirstDifference(name + " over " + set.name, whole, single), "");
      }
    }
  }
  EXPECT_GE(indicators, 10);
}

}  // namespace
}  // namespace zenterm
