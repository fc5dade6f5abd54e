/*
 * Checks how a formula's reference to another instrument subscribes to that instrument's bar
 * series and reads values from it. Binding resolves market and code to an instrument, attaches a
 * series for a window and stores its index in the reference; evaluation then looks up the bar that
 * fits the time of the chart's bar. The tests watch the shared agent table to see when a series
 * gains or loses its windows. A reference has to be bound before it yields values, and rebinding,
 * clearing, detaching or destroying it must give up the old subscription.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "analysis/core/data_agent.h"
#include "analysis/core/tests/agent_fixture.h"
#include "analysis/formula/builtin_impls.h"
#include "analysis/formula/indicator.h"
#include "analysis/formula/tests/formula_builders.h"

namespace zenterm {
namespace {

using testing::Piece;

// The characters are copied without a terminator or a length check, so the code must be shorter
// than the Code field, and the rest of the field stays as construction left it.
std::unique_ptr<CZkIndexRefother> MakeRef(const char* code, std::uint8_t market, BuiltinImpl impl = &BuiltinClose) {
  auto r = std::make_unique<CZkIndexRefother>();
  std::memcpy(r->Code, code, std::strlen(code));
  r->MarketKind = market;
  r->Impl = impl;
  return r;
}

// The markets of the core's tests: SHFE is market 1 with cu0601 at index 0 (divisor 100),
// CZCE market 3 with CF1601 at index 0. cu0601 has day bars on 2012-02-27 to 03-02.
class CrossInstrument : public zenterm::testing::AgentFixture {
 protected:
  void SetUp() override {
    AgentFixture::SetUp();
    std::vector<BarRecord> days;
    for (unsigned d = 27; d <= 31; ++d) {
      // 2012 is a leap year, so days 27 to 29 stay in February and 30 and 31 become March 1 and 2.
      const PackedTime t = d <= 29 ? MakePackedTime(2012, 2, d, 15, 0) : MakePackedTime(2012, 3, d - 29, 15, 0);
      // The close carries the day number: 5027 for the 27th, which the divisor 100 turns into
      // 50.27. A test can thus tell from the value which bar was read.
      days.push_back(BarRecord{t, 5000 + d, 5000, 5100, 4900, 10, 100, 0});
    }
    WriteRecords(DataFile("SHFE", "day/cu0601.day"), days);
    owner = window.Handle();
  }
  // Windows subscribed to the series.
  int Windows(int series) {
    // A slot without an agent counts as zero windows, so this can be asked after a release too.
    const CDataAgent* a = Agents().At(series);
    return a ? static_cast<int>(a->windowCount) : 0;
  }
  bool Live(int series) {
    const CDataAgent* a = Agents().At(series);
    return a && a->IsLive();
  }
  zenterm::testing::MessageLog window;
  plat::HWND owner = 0;
};

TEST_F(CrossInstrument, BindingAttachesOneSeriesAndClearDetachesIt) {
  std::vector<Piece> p;
  // The reference is written in capitals while the market lists cu0601; binding has to find it all
  // the same.
  p.push_back(testing::Ref(MakeRef("CU0601", 1)));
  auto e = testing::Expr(std::move(p));
  e->BindReferences(&Agents(), &Markets(), owner, kSeriesDayBars, 1);
  CZkIndexRefother* r = e->RefotherAt(0);
  // An assertion that stops the test, since the index is used to look up the agent below.
  ASSERT_GE(r->AgentIndex, 0);
  EXPECT_EQ(r->Instrument, STKPTR(1, 0, 0));
  EXPECT_EQ(r->PriceDivisor, 100u);
  EXPECT_EQ(r->OwnerWindow, owner);
  // Copied because r belongs to the expression and must not be read after Clear.
  const int series = r->AgentIndex;
  EXPECT_EQ(Agents().At(series)->kind, kSeriesDayBars);
  EXPECT_EQ(Windows(series), 1);
  EXPECT_TRUE(e->RefersTo(STKPTR(1, 0, 0)));
  EXPECT_FALSE(e->RefersTo(STKPTR(1, 0, 1)));
  e->Clear();
  EXPECT_FALSE(Live(series));
}

TEST_F(CrossInstrument, RebindingToTheSameSeriesKeepsItsSubscription) {
  auto r = MakeRef("CU0601", 1);
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  const int series = r->AgentIndex;
  // The index alone would not show a release followed by a new attachment in the same slot, so the
  // requester id is compared as well.
  const std::uint32_t requester = Agents().At(series)->requesterId;
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  EXPECT_EQ(r->AgentIndex, series);
  EXPECT_EQ(Agents().At(series)->requesterId, requester);   // never released in between
  EXPECT_EQ(Windows(series), 1);
  // Another period: the new series is attached, the old one released.
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), owner, kSeriesWeekBars, 1));
  EXPECT_NE(r->AgentIndex, series);
  EXPECT_FALSE(Live(series));
  const int weeks = r->AgentIndex;
  // Destroying the reference gives up its series, with no explicit Detach.
  r.reset();
  EXPECT_FALSE(Live(weeks));
}

TEST_F(CrossInstrument, RebindingForAnotherWindowCancelsTheFirstWindowsSubscription) {
  auto r = MakeRef("CU0601", 1);
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  const int series = r->AgentIndex;
  zenterm::testing::MessageLog other;
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), other.Handle(), kSeriesDayBars, 1));
  EXPECT_EQ(r->AgentIndex, series);
  const CDataAgent* a = Agents().At(series);
  // One window, not two: the second Bind replaces the first window's entry in the same series. The
  // assertion also guards the read of windows[0].
  ASSERT_EQ(a->windowCount, 1u);
  EXPECT_EQ(a->windows[0], static_cast<std::uint32_t>(other.Handle()));
  r.reset();
  EXPECT_FALSE(Live(series));
}

TEST_F(CrossInstrument, AnyMarketSearchesFromTheThirdMarketAndRemembersWhereItFound) {
  auto r = MakeRef("CF1601", CZkIndexRefother::kAnyMarket);
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  // The search overwrites the wildcard with the market where the code was found.
  EXPECT_EQ(r->MarketKind, 3);
  EXPECT_EQ(r->Instrument, STKPTR(3, 0, 0));
  EXPECT_GE(r->AgentIndex, 0);
  // SHFE lies before the third market: not found there, nothing attached.
  auto shfe = MakeRef("CU0601", CZkIndexRefother::kAnyMarket);
  // Bind returns true although nothing was found, so success has to be read from AgentIndex, not
  // from the result.
  EXPECT_TRUE(shfe->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  EXPECT_EQ(shfe->AgentIndex, -1);
  EXPECT_TRUE(shfe->Instrument.IsEmpty());
  EXPECT_EQ(shfe->MarketKind, CZkIndexRefother::kAnyMarket);
}

TEST_F(CrossInstrument, AnEmptyCodeCancelsTheSubscription) {
  auto r = MakeRef("CU0601", 1);
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  const int series = r->AgentIndex;
  std::memset(r->Code, 0, sizeof r->Code);
  // Unlike a code that is not found, an empty one makes Bind return false, and the earlier
  // subscription still goes.
  EXPECT_FALSE(r->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  EXPECT_EQ(r->AgentIndex, -1);
  EXPECT_FALSE(Live(series));
}

TEST_F(CrossInstrument, EvaluatesTheOtherInstrumentsBarAtOrBeforeTheChartsBarTime) {
  auto r = MakeRef("CU0601", 1);
  ASSERT_TRUE(r->Bind(&Agents(), &Markets(), owner, kSeriesDayBars, 1));
  int count = 0;
  const BarRecord* theirs = Items<BarRecord>(r->AgentIndex, count);
  ASSERT_GE(count, 5);
  const std::vector<BarRecord> chart = {
      BarRecord{MakePackedTime(2012, 2, 24, 15, 0), 1, 1, 1, 1, 0, 0, 0},   // before their first bar
      BarRecord{MakePackedTime(2012, 2, 27, 15, 0), 1, 1, 1, 1, 0, 0, 0},   // their first bar
      BarRecord{MakePackedTime(2012, 2, 29, 18, 0), 1, 1, 1, 1, 0, 0, 0},   // after the 29th's close
  };
  IndexCalcContext ctx = testing::ContextOver(chart, 1);
  struct Case {
    std::uint32_t bar;
    double value;
  };
  // Bar 0 precedes their first bar and gives 0. Bar 1 matches the 27th exactly: 5027 / 100 =
  // 50.27. Bar 2, at 18:00 on the 29th, lies between that day's close and March 1, so it takes the
  // 29th: 5029 / 100 = 50.29.
  const Case cases[] = {{0, 0}, {1, 50.27}, {2, 50.29}};
  for (const Case& c : cases) {
    ctx.BarIndex = c.bar;
    EXPECT_DOUBLE_EQ(r->Evaluate(ctx), c.value) << c.bar;
  }
  // Past their last bar: the last one.
  const std::vector<BarRecord> later = {BarRecord{theirs[count - 1].time + 1, 1, 1, 1, 1, 0, 0, 0}};
  IndexCalcContext late = testing::ContextOver(later, 1);
  EXPECT_DOUBLE_EQ(r->Evaluate(late), theirs[count - 1].close / 100.0);
  // The other instrument's context: its own entry and a pass of its own.
  Markets().GetNameEntry(STKPTR(1, 0, 0).Packed())->market = 3;   // a futures entry
  r->Impl = &BuiltinStkType;
  EXPECT_EQ(r->Evaluate(late), 7);   // the chart's own context has no entry at all
  // Without a subscription or an implementation: 0.
  r->Impl = nullptr;
  EXPECT_EQ(r->Evaluate(late), 0);
  // The implementation is restored first, so that the next 0 can only come from the missing
  // subscription.
  r->Impl = &BuiltinClose;
  r->Detach();
  EXPECT_EQ(r->Evaluate(late), 0);
}

TEST_F(CrossInstrument, IndicatorsBindAndAskEveryVariableAndDrawStatement) {
  CZkIndex index;
  auto v = std::make_unique<CZkIndexVariable>();
  // An expression without tokens or references, which binding has to pass over on its way to the
  // draw statement.
  v->Expression = std::make_unique<CZkIndexExpression>();
  index.AppendVariable(std::move(v));
  // A reference nested in a call's argument of a draw statement.
  auto draw = std::make_unique<CZkIndexDraw>(IndexDrawVertLine);
  std::vector<std::vector<Piece>> args(2);
  args[0].push_back(testing::Ref(MakeRef("CF1601", 3)));
  args[1].push_back(testing::Num(1));
  std::vector<Piece> call;
  call.push_back(testing::Call("REF", std::move(args)));
  draw->Args[0] = testing::Expr(std::move(call));
  index.AppendDraw(std::move(draw));
  index.Next = std::make_unique<CZkIndex>();
  std::vector<Piece> direct;
  direct.push_back(testing::Ref(MakeRef("CU0601", 1)));
  auto chained = std::make_unique<CZkIndexVariable>();
  chained->Expression = testing::Expr(std::move(direct));
  index.Next->AppendVariable(std::move(chained));

  // The last argument says whether the chained indicators are asked too.
  EXPECT_FALSE(index.RefersTo(STKPTR(3, 0, 0), true));   // nothing bound yet
  index.BindReferences(&Agents(), &Markets(), owner, kSeriesDayBars, 1);
  EXPECT_TRUE(index.RefersTo(STKPTR(3, 0, 0), false));
  // Binding does not follow the chain: the next indicator binds on its own.
  EXPECT_FALSE(index.RefersTo(STKPTR(1, 0, 0), true));
  index.Next->BindReferences(&Agents(), &Markets(), owner, kSeriesDayBars, 1);
  // The reference to cu0601 sits only in the chained indicator, so the answer turns on following
  // the chain.
  EXPECT_FALSE(index.RefersTo(STKPTR(1, 0, 0), false));
  EXPECT_TRUE(index.RefersTo(STKPTR(1, 0, 0), true));
  // The path down to the nested reference: the draw statement's first argument, its call, that
  // call's first parameter, the reference in it. The index is taken before Clear removes them.
  const int series = index.DrawStatements->Args[0]->FunctionAt(0)->FirstParam->RefotherAt(0)->AgentIndex;
  EXPECT_TRUE(Live(series));
  index.Clear();
  EXPECT_FALSE(Live(series));
}

}  // namespace
}  // namespace zenterm
