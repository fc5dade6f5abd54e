/*
 * Exercises the per-call-site cache that lets a series function step from bar to bar instead of
 * starting over. RunningSum models such a function: it purges stale nodes, continues a node left
 * by the previous bar, or computes in full and stores a new node. The remaining tests cover nodes
 * that own memory and nodes too large for their pool. The caches sums and masks live at file
 * scope, so the fixture frees the pools after each test to empty them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/core/mem_alloc.h"
#include "analysis/formula/call_site_cache.h"
#include "analysis/formula/tests/formula_builders.h"

namespace zenterm {
namespace {

// A running sum in the way a series function keeps one.
CallSiteCache sums(&StatePool);

// arg serves as the key of the call site, and fullComputations counts how often the fast path was
// missed. Purge has to come before the lookup, or a node from an earlier pass could be continued
// with a sum over other bars.
double RunningSum(const IndexCalcContext& ctx, CZkIndexFunctionParam* arg, int* fullComputations) {
  sums.Purge(ctx.PassSerial);
  if (auto* node = sums.FindConsecutive<ValueCacheNode>(ctx, arg)) {
    node->Value += arg->Evaluate(ctx);
    // The value is copied out first because FinishBar frees the node on the last bar.
    const double v = node->Value;
    sums.FinishBar(node, ctx);
    return v;
  }
  ++*fullComputations;
  double v = 0;
  for (std::uint32_t i = 0; i <= ctx.BarIndex; ++i) {
    // A copy of the context moves the bar index for the argument and leaves the caller's context
    // as it was.
    IndexCalcContext at = ctx;
    at.BarIndex = i;
    v += arg->Evaluate(at);
  }
  // If no node can be had, the sum is still returned, and the next bar computes in full again.
  if (auto* node = sums.New<ValueCacheNode>(ctx, arg)) {
    node->Value = v;
    sums.Append(node);
    sums.FinishBar(node, ctx);
  }
  return v;
}

class CallSiteCacheTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeFunctionPools(); }
  std::vector<BarRecord> bars = testing::Bars({100, 200, 300, 400, 500, 600});
  std::unique_ptr<CZkIndexFunctionParam> a = testing::Arg([] {
    std::vector<testing::Piece> p;
    p.push_back(testing::Call("C"));
    return p;
  }());
  std::unique_ptr<CZkIndexFunctionParam> b = testing::Arg([] {
    std::vector<testing::Piece> p;
    p.push_back(testing::Num(1));
    return p;
  }());
};

TEST_F(CallSiteCacheTest, ConsecutiveBarsStepAndTheLastBarFreesTheNode) {
  IndexCalcContext ctx = testing::ContextOver(bars, 100);
  int full = 0;
  double expected = 0;
  for (std::uint32_t t = 0; t < 6; ++t) {
    ctx.BarIndex = t;
    expected += bars[t].close / 100.0;
    EXPECT_DOUBLE_EQ(RunningSum(ctx, a.get(), &full), expected);
    // The node is gone after bar 5, the last of the six, so a completed pass holds no pool memory.
    EXPECT_EQ(sums.NodeCount(), t < 5 ? 1 : 0);
  }
  EXPECT_EQ(full, 1);
}

TEST_F(CallSiteCacheTest, CallSitesKeepTheirOwnNodes) {
  IndexCalcContext ctx = testing::ContextOver(bars, 100);
  int full = 0;
  for (std::uint32_t t = 0; t < 3; ++t) {
    ctx.BarIndex = t;
    RunningSum(ctx, a.get(), &full);
    EXPECT_EQ(RunningSum(ctx, b.get(), &full), t + 1);
  }
  EXPECT_EQ(full, 2);
  EXPECT_EQ(sums.NodeCount(), 2);
  EXPECT_NE(sums.Find(a.get()), sums.Find(b.get()));
}

TEST_F(CallSiteCacheTest, AGapComputesInFullAndANewPassPurges) {
  IndexCalcContext ctx = testing::ContextOver(bars, 100);
  int full = 0;
  ctx.BarIndex = 0;
  RunningSum(ctx, a.get(), &full);
  ctx.BarIndex = 2;   // bar 1 skipped: the node is not continued
  // Bars 0 to 2 sum to 1 + 2 + 3 = 6; continuing the old node would have missed bar 1 and given 4.
  // The count stays at 1 because the new node replaces the old one.
  EXPECT_DOUBLE_EQ(RunningSum(ctx, a.get(), &full), 6);
  EXPECT_EQ(full, 2);
  EXPECT_EQ(sums.NodeCount(), 1);
  ctx.BarIndex = 1;
  RunningSum(ctx, b.get(), &full);
  EXPECT_EQ(sums.NodeCount(), 2);
  // The next pass finds both nodes stale and drops them all on its first call.
  IndexCalcContext next = testing::ContextOver(bars, 100);
  next.BarIndex = 3;
  EXPECT_DOUBLE_EQ(RunningSum(next, b.get(), &full), 4);
  EXPECT_EQ(sums.NodeCount(), 1);
  EXPECT_EQ(sums.Find(a.get()), nullptr);
}

int released = 0;
// Called for each node that is dropped, before its memory goes back. The cast holds because masks
// is given MaskCacheNode nodes and no others.
void ReleaseMask(CallSiteCacheNode* node) {
  auto* m = static_cast<MaskCacheNode*>(node);
  MemFree(m->Mask);
  m->Mask = nullptr;
  ++released;
}
CallSiteCache masks(&StatePool, &ReleaseMask);

TEST_F(CallSiteCacheTest, OwnedArraysGoWithTheirNodesAndThePools) {
  IndexCalcContext ctx = testing::ContextOver(bars, 100);
  released = 0;
  for (CZkIndexFunctionParam* key : {a.get(), b.get()}) {
    auto* node = masks.New<MaskCacheNode>(ctx, key);
    ASSERT_NE(node, nullptr);
    node->Mask = static_cast<std::uint8_t*>(MemAlloc(8));
    masks.Append(node);
  }
  masks.Discard(masks.Find(a.get()));
  EXPECT_EQ(released, 1);
  EXPECT_NE(masks.Find(b.get()), nullptr);
  // Freeing the pools empties every list first, with what its nodes own.
  FreeFunctionPools();
  EXPECT_EQ(released, 2);
  EXPECT_TRUE(masks.Empty());
}

TEST_F(CallSiteCacheTest, ANodeTooLargeForThePoolIsRefused) {
  IndexCalcContext ctx = testing::ContextOver(bars, 100);
  CallSiteCache wrong(&StatePool);
  // New checks the node size against the pool's and returns null when it does not fit, so callers
  // must test the result.
  EXPECT_EQ(wrong.New<RingCacheNode>(ctx, a.get()), nullptr);
  CallSiteCache windows(&WindowPool);
  auto* ring = windows.New<RingCacheNode>(ctx, a.get());
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->Key, a.get());
  EXPECT_EQ(ring->LastBar, 0u);
  // The node keeps the pass serial in 32 bits, hence the cast in the comparison.
  EXPECT_EQ(ring->PassSerial, static_cast<std::uint32_t>(ctx.PassSerial));
  windows.Append(ring);
  windows.Clear();
  EXPECT_TRUE(windows.Empty());
}

}  // namespace
}  // namespace zenterm
