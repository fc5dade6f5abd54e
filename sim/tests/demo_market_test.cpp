#include "sim/demo_market.h"

#include <gtest/gtest.h>

#include "sim/gbk.h"
#include "sim/sessions.h"

namespace {

// Everything the demo serves must fit the fixed fields of the wire, and its
// generated series must be in time order.
TEST(DemoMarket, FitsTheWireAndKeepsSeriesInOrder) {
  sim::MarketModel model;
  const sim::CivilTime wednesday_11 = {2024, 6, 12, 3, 0, 0};  // 11:00 in the markets
  sim::BuildDemoMarket(model, 3, wednesday_11);
  model.Read([](const sim::ModelData& d) {
    ASSERT_GE(d.markets.size(), 5u);
    EXPECT_EQ(d.markets[4].def.type, 1) << "one stock-like index market";
    for (const auto& m : d.markets) {
      EXPECT_LE(sim::ToGbk(m.def.name).size(), 14u) << m.def.name;
      EXPECT_LE(m.def.folder.size(), 8u);
      for (const auto& g : m.def.groups) {
        EXPECT_LE(sim::ToGbk(g.name).size(), 8u) << g.name;
        EXPECT_LE(g.sessions.size(), 4u);
      }
      for (const auto& ins : m.instruments) {
        SCOPED_TRACE(ins.def.code);
        EXPECT_LE(ins.def.code.size(), 6u);
        EXPECT_LE(sim::ToGbk(ins.def.name).size(), 8u);
        EXPECT_GT(ins.quote.prev_close, 0u);
        EXPECT_GT(ins.quote.last, 0u) << "trading since the morning";
        EXPECT_FALSE(ins.ticks.empty());
        const auto& days = ins.bars.at(8);
        ASSERT_GE(days.size(), 250u);
        for (size_t k = 1; k < days.size(); ++k) ASSERT_LT(days[k - 1].time, days[k].time);
        const auto& minutes = ins.bars.at(1);
        for (size_t k = 1; k < minutes.size(); ++k) ASSERT_LT(minutes[k - 1].time, minutes[k].time);
        EXPECT_EQ(ins.trend_days.size(), 3u);
        for (const auto& [date, points] : ins.trend_days)
          EXPECT_EQ(points.size(), size_t(sim::DayMinutes(m.def.groups[ins.def.group]) + 1));
      }
    }
    ASSERT_FALSE(d.accounts.empty());
    EXPECT_EQ(d.accounts[0].user, "demo");
  });
}

}  // namespace
