/*
 * Checks the list of instruments laid over a chart and the spread between two instruments. The
 * list is a chain of owned nodes whose scale modes are kept in step when one is appended. The
 * spread walks the partner's bars, looks up the own bar of the same time, and fills one output per
 * partner bar along with the ranges for drawing.
 */
#include "analysis/charts/kline_overlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace zenterm {
namespace {

BarRecord Bar(PackedTime t, std::uint32_t close) {
  BarRecord b{};
  b.time = t;
  b.open = b.high = b.low = b.close = close;
  return b;
}

std::unique_ptr<COverlappedStock> Node(std::uint16_t index, std::uint8_t mode) {
  auto n = std::make_unique<COverlappedStock>();
  n->Instrument = STKPTR(0, 0, index);
  n->Mode = mode;
  return n;
}

TEST(KLineOverlays, AnAbsoluteOverlayPutsAllOnTheMainScale) {
  std::unique_ptr<COverlappedStock> list;
  // Two relative overlays come first, then an absolute one, whose arrival must turn the earlier
  // two to Mode 0 as well.
  AppendOverlay(list, Node(1, 1));
  AppendOverlay(list, Node(2, 1));
  AppendOverlay(list, Node(3, 0));
  ASSERT_EQ(OverlayCount(list.get()), 3);
  for (COverlappedStock* n = list.get(); n; n = n->Next.get()) EXPECT_EQ(n->Mode, 0) << n->Instrument.index;
  EXPECT_EQ(FindOverlay(list.get(), STKPTR(0, 0, 2)), list->Next.get());
  EXPECT_EQ(FindOverlay(list.get(), STKPTR(1, 0, 2)), nullptr);
}

// If each node freed the next from its own destructor, 200000 nested calls could exhaust the
// stack, so the chain has to be taken apart in a loop.
TEST(KLineOverlays, ALongListIsFreedWithoutDeepRecursion) {
  std::unique_ptr<COverlappedStock> list;
  COverlappedStock* tail = nullptr;
  for (int i = 0; i < 200000; ++i) {
    auto n = Node(static_cast<std::uint16_t>(i), 1);
    COverlappedStock* raw = n.get();
    if (tail)
      tail->Next = std::move(n);
    else
      list = std::move(n);
    // Keeping the tail makes each append a single step instead of a walk down the list.
    tail = raw;
  }
  list.reset();
  SUCCEED();
}

struct SpreadCase {
  const char* name;
  std::uint8_t mode;
  std::vector<BarRecord> own, partner;
  std::vector<double> out1, out2;
};

TEST(KLineSpread, OutputsPerPartnerBar) {
  const std::vector<BarRecord> own = {Bar(1, 200), Bar(2, 300), Bar(4, 400)};
  const std::vector<BarRecord> partner = {Bar(1, 100), Bar(2, 0), Bar(3, 50), Bar(4, 200)};
  const SpreadCase cases[] = {
      // A zero partner price gives ratio 0; a time without own bar compares 1.0 with 1.0.
      {"ratio", kSpreadRatio, own, partner, {2, 0, 1, 2}, {}},
      {"difference", kSpreadDifference, own, partner, {1, 3, 0, 2}, {}},
  };
  for (const SpreadCase& c : cases) {
    std::vector<double> out1(c.partner.size()), out2(c.partner.size());
    double range[4] = {};
    // Prices are divided by 100 and field 3 is the close. At time 4 that gives 4 / 2 = 2 and 4 - 2
    // = 2; at time 3 the missing own bar replaces both prices, so the difference is 0 and not 0.5.
    ComputeSpread({c.own, 100, c.partner, 100, 3, c.mode}, out1.data(), out2.data(), range);
    for (std::size_t i = 0; i < out1.size(); ++i) EXPECT_DOUBLE_EQ(out1[i], c.out1[i]) << c.name << " " << i;
  }
}

TEST(KLineSpread, BothModesShareTheDifferenceScale) {
  const std::vector<BarRecord> own = {Bar(1, 300), Bar(2, 400), Bar(3, 500)};
  const std::vector<BarRecord> partner = {Bar(1, 100), Bar(2, 200), Bar(3, 400)};
  std::vector<double> diff(3), ratio(3);
  double range[4] = {};
  // The first two range values bound the differences and the last two the ratios before mapping.
  ComputeSpread({own, 100, partner, 100, 3, kSpreadBoth}, diff.data(), ratio.data(), range);
  EXPECT_EQ(diff, (std::vector<double>{2, 2, 1}));
  EXPECT_DOUBLE_EQ(range[0], 1);
  EXPECT_DOUBLE_EQ(range[1], 2);
  EXPECT_DOUBLE_EQ(range[2], 1.25);
  EXPECT_DOUBLE_EQ(range[3], 3);
  // Ratios 3, 2, 1.25 mapped from [1.25, 3] onto [1, 2].
  EXPECT_DOUBLE_EQ(ratio[0], 2);
  EXPECT_NEAR(ratio[1], 1 + 0.75 / 1.75, 1e-12);
  EXPECT_DOUBLE_EQ(ratio[2], 1);
}

TEST(KLineSpread, ConstantDifferenceGetsAMinimalScale) {
  const std::vector<BarRecord> own = {Bar(1, 300), Bar(2, 500)};
  const std::vector<BarRecord> partner = {Bar(1, 100), Bar(2, 300)};
  std::vector<double> diff(2), ratio(2);
  double range[4] = {};
  ComputeSpread({own, 100, partner, 100, 3, kSpreadBoth}, diff.data(), ratio.data(), range);
  EXPECT_DOUBLE_EQ(range[0], 2);
  // Both differences are 2, so the top is raised by 0.0001 to keep the range from being zero.
  EXPECT_DOUBLE_EQ(range[1], 2.0001);
}

TEST(KLineSpread, PriceFieldPicksTheBarField) {
  BarRecord b{};
  b.open = 1;
  b.high = 2;
  b.low = 3;
  b.close = 4;
  // Field 4 is past the four prices and falls back to the close.
  const std::uint32_t expect[] = {1, 2, 3, 4, 4};
  for (std::uint32_t f = 0; f < 5; ++f) EXPECT_EQ(SpreadPrice(b, f), expect[f]);
}

}  // namespace
}  // namespace zenterm
