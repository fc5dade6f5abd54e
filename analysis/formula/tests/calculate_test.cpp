/*
 * Compiles formula texts into CZkIndex objects, runs Calculate over generated bars and inspects
 * the buffers, counters and return value it leaves behind. A typical test makes a full pass,
 * changes or extends the bars, then makes a second pass, incremental or full, to see what was kept
 * and what was computed anew. Indicators linked through Next show whether a pass goes on down the
 * chain. The allocation failure hook is global, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/core/user_settings.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/tests/program_text.h"

namespace zenterm {
namespace {

// A fresh context's colours, for formulas that name no theme colour.
const UtilSettings kTheme;

// The chart hands over its instrument code as an 8-byte record.
constexpr char kCode[8] = "CU0601";

using testing::ErrorMessage;

// n day bars: closes wander between 10.00 and 11.99 (divisor 100), opens alternate 0.50 below
// and above the close, so C>O holds on the even bars.
std::vector<BarRecord> MakeBars(std::size_t n) {
  // Bar i depends on i alone, so MakeBars(n + 1) starts with the same n bars as MakeBars(n), and
  // its last element is the natural next bar. For i = 6, the close is 1000 + 222 % 200 = 1022 and
  // the open 972.
  std::vector<BarRecord> bars(n);
  PackedTime day = MakePackedTime(2000, 1, 3, 0, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto close = static_cast<std::uint32_t>(1000 + (i * 37) % 200);
    const std::uint32_t open = i % 2 ? close + 50 : close - 50;
    bars[i] = BarRecord{day, close, open, close + 80, close - 80, 100.0f, 1000.0f, close};
    PackedTimeNextDay(&day);
  }
  return bars;
}

class Calculation : public ::testing::Test {
 protected:
  void SetUp() override { entry.priceDivisor = 100; }
  void TearDown() override { testhooks::SetMemAllocFailure(nullptr); }

  // The check is EXPECT because gtest's ASSERT macros need a function returning void. A formula
  // that fails to compile is therefore reported, and the index is still returned.
  static std::unique_ptr<CZkIndex> Compiled(const char* formula) {
    auto index = std::make_unique<CZkIndex>();
    EXPECT_TRUE(index->Compile(formula, nullptr, kTheme)) << formula << ": " << ErrorMessage(*index);
    return index;
  }
  // A null name stands for the fixture's entry, so the test without an instrument has to call
  // Calculate directly.
  bool Run(CZkIndex& index, const std::vector<BarRecord>& bars, bool incremental, bool follow = true,
           const NameTableEntry* name = nullptr) {
    return index.Calculate(nullptr, nullptr, 0, kCode, 7, 1, name ? name : &entry, bars.data(),
                           static_cast<std::uint32_t>(bars.size()), follow, incremental, nullptr);
  }
  // The mask holds one bit per bar, lowest bit first: bar 10 is bit 2 of byte 1.
  static bool Marked(const CZkIndexDraw& d, std::size_t bar) { return (d.Mask[bar / 8] >> (bar % 8)) & 1; }

  NameTableEntry entry{};
};

TEST_F(Calculation, BuffersGrowInStepsOf2048BarsAndKeepEarlierBars) {
  auto index = Compiled(
      "A:C;K:C,KSTICK;T:C,TOWERSTICK;P:C,POINTFIGURE;DRAWTEXT(C>O,C,'X');DRAWNUMBER(C>O,H,L,2);"
      "STICKLINE(1,H,L,4,0);DRAWKLINE(H,O,L,C);VERTLINE(C>O);");
  // The second half of the test needs a real incremental pass; with this flag set, such a pass
  // would leave the indicator as it is.
  ASSERT_FALSE(index->Flags & IndexNeedsFullRecalc);
  std::vector<BarRecord> bars = MakeBars(2048);
  ASSERT_TRUE(Run(*index, bars, false));
  EXPECT_EQ(index->BarsEvaluated, 2048u);

  auto sizes = [&](std::size_t barsHeld) {
    // Bytes per bar of the four outputs in formula order: a double for A, a whole BarRecord for
    // the candles of K, then the records of T and P.
    const std::size_t elements[] = {8, 32, 20, 16};
    const CZkIndexVariable* v = index->Variables.get();
    for (std::size_t element : elements) {
      EXPECT_EQ(MemSize(v->Series), barsHeld * element) << v->Name;
      v = v->Next.get();
    }
    // How many value arrays each drawing statement keeps, in formula order, and whether it has a
    // mask. DRAWKLINE has no condition and so no mask; VERTLINE has a condition but no values. For
    // 2048 bars a mask takes 2048 / 8 = 256 bytes and a value array 16384.
    const int arrays[] = {1, 3, 4, 4, 0};
    const bool masks[] = {true, true, true, false, true};
    int i = 0;
    for (const CZkIndexDraw* d = index->DrawStatements.get(); d; d = d->Next.get(), ++i) {
      EXPECT_EQ(d->Mask ? MemSize(d->Mask) : 0, masks[i] ? barsHeld / 8 : 0) << d->Kind;
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(d->Values[k] ? MemSize(d->Values[k]) : 0, k < arrays[i] ? barsHeld * 8 : 0) << d->Kind;
      }
    }
  };
  sizes(2048);

  // The earlier bars are carried over, not computed again: a changed old bar keeps its results.
  const std::uint32_t oldClose = bars[10].close;
  // Bar 10 closes at 1170, so its stored result is 11.70. Computed again it would become 12.93,
  // which tells a carried-over value from a new one.
  bars[10].close += 123;
  bars.push_back(MakeBars(2049).back());
  ASSERT_TRUE(Run(*index, bars, true));
  EXPECT_EQ(index->BarsEvaluated, 2049u);
  // One bar past 2048 takes a whole further step, so the buffers now hold 4096 bars.
  sizes(4096);
  const CZkIndexVariable& a = *index->Variables;
  EXPECT_DOUBLE_EQ(a.GetValue(10), oldClose / 100.0);
  // These bars lie on both sides of the old buffer end, where a copy of the wrong length would
  // show.
  for (std::uint32_t bar : {0u, 2045u, 2046u, 2047u, 2048u}) {
    EXPECT_DOUBLE_EQ(a.GetValue(bar), bars[bar].close / 100.0) << bar;
  }
  const auto* candles = static_cast<const BarRecord*>(a.Next->Series);
  EXPECT_EQ(candles[10].close, oldClose);
  EXPECT_EQ(candles[2048].close, bars[2048].close);
  const CZkIndexDraw& text = *index->DrawStatements;
  for (std::size_t bar : {0u, 1u, 10u, 2046u, 2047u, 2048u}) {
    EXPECT_EQ(Marked(text, bar), bar % 2 == 0) << bar;
    // Where the condition fails, the value array holds 0 and not the price.
    EXPECT_DOUBLE_EQ(text.Values[0][bar], bar % 2 ? 0 : (bar == 10 ? oldClose : bars[bar].close) / 100.0) << bar;
  }
}

// REFX sets the full-recalculation flag, so an incremental pass returns true but leaves the head's
// count, name entry, buffer and values untouched. The plain formula behind it is still brought up
// to the new bars and the new name entry.
TEST_F(Calculation, IncrementalPassesLeaveWholeSeriesIndicatorsAloneButFollowTheChain) {
  auto head = Compiled("A:REFX(C,1);");
  head->Next = Compiled("B:C;");
  ASSERT_TRUE(head->Flags & IndexNeedsFullRecalc);
  std::vector<BarRecord> bars = MakeBars(5);
  ASSERT_TRUE(Run(*head, bars, false));
  const void* series = head->Variables->Series;
  const double before = head->Variables->GetValue(3);

  bars = MakeBars(6);
  NameTableEntry other = entry;
  ASSERT_TRUE(Run(*head, bars, true, true, &other));
  EXPECT_EQ(head->BarsEvaluated, 5u);
  EXPECT_EQ(head->NameEntry, &entry);
  EXPECT_EQ(head->Variables->Series, series);
  EXPECT_EQ(head->Variables->GetValue(3), before);
  CZkIndex& next = *head->Next;
  EXPECT_EQ(next.BarsEvaluated, 6u);
  EXPECT_EQ(next.NameEntry, &other);
  EXPECT_DOUBLE_EQ(next.Variables->GetValue(5), bars[5].close / 100.0);

  // Without following, only the head is calculated.
  ASSERT_TRUE(Run(*head, MakeBars(7), false, false));
  EXPECT_EQ(head->BarsEvaluated, 7u);
  EXPECT_EQ(next.BarsEvaluated, 6u);
}

// An incremental pass resumes two bars before the old count, but not before bar 0. After three
// bars it starts at bar 1, so the altered close of bar 0 goes unnoticed; after one or two bars it
// starts at bar 0 and picks it up.
TEST_F(Calculation, AnIncrementalPassRedoesTheLastTwoBars) {
  struct Case {
    std::size_t evaluated;
    bool barZeroRedone;
  };
  for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
    auto index = Compiled("A:C;");
    std::vector<BarRecord> bars = MakeBars(c.evaluated);
    ASSERT_TRUE(Run(*index, bars, false));
    const double old = index->Variables->GetValue(0);
    bars = MakeBars(c.evaluated + 1);
    bars[0].close += 500;
    ASSERT_TRUE(Run(*index, bars, true));
    EXPECT_DOUBLE_EQ(index->Variables->GetValue(0), c.barZeroRedone ? bars[0].close / 100.0 : old) << c.evaluated;
    EXPECT_DOUBLE_EQ(index->Variables->GetValue(static_cast<std::uint32_t>(c.evaluated)),
                     bars[c.evaluated].close / 100.0);
  }
}

TEST_F(Calculation, AFullPassClearsMarksOfConditionsThatNoLongerHold) {
  auto index = Compiled("DRAWTEXT(C>O,C,'X');DRAWKLINE(H,O,L,C);");
  std::vector<BarRecord> bars = MakeBars(10);
  ASSERT_TRUE(Run(*index, bars, false));
  bars.push_back(MakeBars(11).back());
  ASSERT_TRUE(Run(*index, bars, true));
  const CZkIndexDraw& text = *index->DrawStatements;
  ASSERT_TRUE(Marked(text, 10));
  // Raising every open above its close makes C>O false everywhere, so marks and values left from
  // the earlier passes have to be cleared.
  for (BarRecord& b : bars) b.open = b.close + 1;
  ASSERT_TRUE(Run(*index, bars, false));
  for (std::size_t bar = 0; bar < bars.size(); ++bar) {
    EXPECT_FALSE(Marked(text, bar)) << bar;
    EXPECT_EQ(text.Values[0][bar], 0.0) << bar;
  }
  // DRAWKLINE is unconditional and its second argument is O, so Values[1] must follow the new
  // opens.
  EXPECT_DOUBLE_EQ(text.Next->Values[1][4], bars[4].open / 100.0);
}

TEST_F(Calculation, WithoutAnInstrumentNothingIsCalculatedAndTheChainStops) {
  auto head = Compiled("A:C;");
  head->Next = Compiled("B:C;");
  ASSERT_TRUE(Run(*head, MakeBars(4), false));
  // The temporary vector lives until the end of the full expression, so data() stays valid during
  // the call. The call returns true: a missing instrument does not count as a failure. The head is
  // emptied, while the next indicator keeps its 4 bars.
  EXPECT_TRUE(head->Calculate(nullptr, nullptr, 0, kCode, 7, 1, nullptr, MakeBars(5).data(), 5, true, false, nullptr));
  EXPECT_EQ(head->BarsEvaluated, 0u);
  EXPECT_EQ(head->NameEntry, nullptr);
  EXPECT_EQ(head->Next->BarsEvaluated, 4u);
}

TEST_F(Calculation, NoBarsGiveEmptyBuffersAndAnEmptyIndicator) {
  auto index = Compiled("A:C;VERTLINE(C>O);");
  ASSERT_TRUE(Run(*index, {}, false));
  EXPECT_EQ(index->BarsEvaluated, 0u);
  // An empty buffer is still a non-null block. A null Series is what a failed allocation leaves
  // behind, as the test of failed allocations checks.
  ASSERT_TRUE(index->Variables->Series);
  EXPECT_EQ(MemSize(index->Variables->Series), 0u);
  ASSERT_TRUE(index->DrawStatements->Mask);
}

// A caller that asks for an incremental pass over fewer bars than last time gets no pass past
// the end of its array.
TEST_F(Calculation, AnIncrementalPassOverFewerBarsStaysInsideThem) {
  auto index = Compiled("A:C;DRAWNUMBER(C>O,H,L,2);");
  ASSERT_TRUE(Run(*index, MakeBars(3000), false));
  const std::vector<BarRecord> fewer = MakeBars(100);
  // Resuming two bars before the old count would mean bar 2998, far beyond the 100 bars given.
  ASSERT_TRUE(Run(*index, fewer, true));
  EXPECT_EQ(index->BarsEvaluated, 100u);
  EXPECT_DOUBLE_EQ(index->Variables->GetValue(99), fewer[99].close / 100.0);
}

// A buffer that cannot be had is reported to the caller once, leaves the indicator empty and
// stops the chain; the next pass tries again.
TEST_F(Calculation, AFailedAllocationIsReportedAndRetried) {
  auto head = Compiled("A:C;B:O;");
  head->Next = Compiled("C1:C;");
  const std::vector<BarRecord> bars = MakeBars(10);
  ASSERT_TRUE(Run(*head, MakeBars(5), false));
  ASSERT_TRUE(Run(*head, MakeBars(5), false));
  // An arbitrary count that no pass here would produce, so finding it again proves the second
  // indicator was not reached.
  head->Next->BarsEvaluated = 77;
  MemFree(head->Variables->Next->Series);
  // B's buffer is swapped for one too small for a single step, so the next pass must allocate for
  // B while A's buffer is already large enough.
  head->Variables->Next->Series = MemAlloc(8);
  // Fails just the requests for 16384 bytes, the size of a series of doubles over one step of 2048
  // bars.
  testhooks::SetMemAllocFailure([](std::size_t n) { return n == 2048 * 8; });
  EXPECT_FALSE(Run(*head, bars, false));
  EXPECT_EQ(head->BarsEvaluated, 0u);
  EXPECT_FALSE(head->Variables->Next->Series);
  EXPECT_EQ(head->Next->BarsEvaluated, 77u);

  testhooks::SetMemAllocFailure(nullptr);
  EXPECT_TRUE(Run(*head, bars, false));
  EXPECT_EQ(head->BarsEvaluated, 10u);
  EXPECT_DOUBLE_EQ(head->Variables->Next->GetValue(9), bars[9].open / 100.0);
  EXPECT_EQ(head->Next->BarsEvaluated, 10u);
}

}  // namespace
}  // namespace zenterm
