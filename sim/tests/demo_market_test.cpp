/*
 * Builds the demo market at fixed UTC times and walks the result under the model's Read, checking
 * field sizes, series order, price grid, contract names, night trading and chart marks. The
 * fixture's tests share one model built on a Wednesday morning, while the night test builds its
 * own because it needs a start just after midnight. Nearly all checks run inside lambdas, where a
 * failed ASSERT leaves only that lambda.
 */
#include "sim/demo_market.h"

#include <gtest/gtest.h>

#include <set>

#include "sim/demo_clock.h"
#include "sim/feed.h"
#include "sim/gbk.h"
#include "sim/sessions.h"

namespace {

class DemoMarket : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The tests only read the model, so they can share it and run in
  // any order.
  static void SetUpTestSuite() {
    model_ = new sim::MarketModel;
    sim::BuildDemoMarket(*model_, 3, {2024, 6, 12, 3, 0, 0});  // Wednesday 11:00 in the markets
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  static sim::MarketModel* model_;
};
sim::MarketModel* DemoMarket::model_ = nullptr;

// Everything the demo serves must fit the fixed fields of the wire, and its
// generated series must be in time order, on the instrument's tick grid.
TEST_F(DemoMarket, FitsTheWireAndKeepsSeriesInOrderOnTheTickGrid) {
  model_->Read([](const sim::ModelData& d) {
    size_t instruments = 0;
    for (const auto& m : d.markets) {
      EXPECT_LE(sim::ToGbk(m.def.name).size(), 14u) << m.def.name;
      EXPECT_LE(m.def.folder.size(), 8u);
      for (const auto& g : m.def.groups) {
        EXPECT_LE(sim::ToGbk(g.name).size(), 8u) << g.name;
        EXPECT_LE(g.sessions.size(), 4u);
      }
      for (const auto& ins : m.instruments) {
        SCOPED_TRACE(ins.def.code);
        ++instruments;
        EXPECT_LE(ins.def.code.size(), 6u);
        EXPECT_LE(sim::ToGbk(ins.def.name).size(), 8u);
        EXPECT_GT(ins.quote.prev_close, 0u);
        EXPECT_GT(ins.quote.last, 0u) << "trading since the morning";
        EXPECT_FALSE(ins.ticks.empty());
        // Key 8 holds the day bars and key 1 the one-minute bars.
        const auto& days = ins.bars.at(8);
        ASSERT_GE(days.size(), 250u);
        // Packed times keep the year in the highest bits, then month, day and minutes, so
        // comparing the integers compares the times. The strict comparison also rejects two bars
        // with the same stamp.
        for (size_t k = 1; k < days.size(); ++k) ASSERT_LT(days[k - 1].time, days[k].time);
        const auto& minutes = ins.bars.at(1);
        for (size_t k = 1; k < minutes.size(); ++k) ASSERT_LT(minutes[k - 1].time, minutes[k].time);
        EXPECT_EQ(ins.trend_days.size(), size_t(sim::kDemoMinuteDays));
        // Each day needs one point more than its trading minutes: sessions of 75, 60 and 90
        // minutes would make 225 minutes and 226 points.
        for (const auto& [date, points] : ins.trend_days)
          EXPECT_EQ(points.size(), size_t(sim::DayMinutes(m.def.groups[ins.def.group]) + 1));
        // A tick of 0 skips the grid checks, whose remainders would otherwise divide by zero.
        if (const uint32_t tick = ins.def.tick) {
          // The remainders are joined with OR, so the result is 0 only when high, low and close
          // all lie on the grid.
          for (const auto& b : days) ASSERT_EQ((b.high % tick) | (b.low % tick) | (b.close % tick), 0u);
          for (const auto& t : ins.ticks) ASSERT_EQ(t.price % tick, 0u);
          EXPECT_EQ(ins.quote.asks[0].price - ins.quote.bids[0].price, tick) << "one tick wide";
        }
      }
    }
    EXPECT_GE(instruments, 36u) << "a few dozen";
    ASSERT_FALSE(d.accounts.empty());
    EXPECT_EQ(d.accounts[0].user, "demo");
  });
}

// Markets 0 and 1 are the stock-like index markets whose indices the client
// looks up by code; futures codes carry contract months after the demo's date.
TEST_F(DemoMarket, MarketsAndContractCodes) {
  struct Row {
    int market;
    const char* code;
    const char* name;
    const char* short_name;
  };
  // SR409 is the one row whose code has a single-digit year, and the one with a short name, which
  // carries the year in two digits.
  const Row rows[] = {
      {0, "000001", "上证指数", ""}, {1, "399001", "深证成指", ""},  {2, "cu2408", "沪铜2408", ""},
      {2, "au2412", "沪金2412", ""},  {3, "SR409", "白糖409", "SR2409"}, {4, "m2409", "豆粕2409", ""},
      {5, "IF2407", "沪深2407", ""},  {5, "T2409", "十债2409", ""},
  };
  model_->Read([&](const sim::ModelData& d) {
    ASSERT_EQ(d.markets.size(), 6u);
    EXPECT_EQ(d.markets[0].def.type, 1);
    EXPECT_EQ(d.markets[1].def.type, 1);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.code);
      const int i = d.IndexOf(r.market, r.code);
      // Must stop here on a failed lookup, since Find's result is dereferenced next.
      ASSERT_GE(i, 0);
      const sim::InstrumentDef& def = d.Find(r.market, i)->def;
      EXPECT_EQ(def.name, r.name);
      EXPECT_EQ(def.short_name, r.short_name);
    }
  });
}

// The night sessions the exchanges run: to 23:00, and past midnight to 01:00 and 02:30. A
// demo started at 00:30 on a Wednesday has traded through midnight where the night goes on.
TEST(DemoMarketNight, NightSessionsRunTo2300And0100And0230) {
  sim::MarketModel model;
  sim::BuildDemoMarket(model, 3, {2024, 6, 11, 16, 30, 0});  // Wednesday 00:30 in the markets
  model.Read([](const sim::ModelData& d) {
    // Minutes run on past midnight: a night session starts at 1260 (21:00) or later, and the ends
    // 1380, 1500 and 1590 are 23:00, 01:00 and 02:30. The set folds groups that share an end into
    // one entry.
    std::set<int> night_ends;
    for (const auto& m : d.markets)
      for (const auto& g : m.def.groups)
        if (g.sessions.back().start >= 1260) night_ends.insert(g.sessions.back().end);
    EXPECT_EQ(night_ends, (std::set<int>{1380, 1500, 1590}));

    struct Row {
      const char* code;
      int last_trade_day, last_trade_hour;
    };
    // At 00:30 the first two contracts are still trading, so their last tick is from hour 0 of the
    // 12th. The third stopped at 23:00, which leaves its last tick in hour 22 of the 11th.
    for (const Row& r : {Row{"cu2408", 12, 0}, Row{"au2412", 12, 0}, Row{"rb2410", 11, 22}}) {
      SCOPED_TRACE(r.code);
      const int i = d.IndexOf(2, r.code);
      ASSERT_GE(i, 0);
      const sim::Instrument& ins = *d.Find(2, i);
      const sim::CivilTime last = sim::UnpackTime(ins.ticks.back().time);
      EXPECT_EQ(last.day, r.last_trade_day);
      EXPECT_EQ(last.hour, r.last_trade_hour);
      EXPECT_EQ(ins.day, sim::PackTime({2024, 6, 11, 0, 0, 0})) << "Tuesday's trading day";
    }
    // Gold trades until 02:30; then the demo clock goes on to the morning's open at 09:00.
    EXPECT_TRUE(sim::InTradingTime(d, {2024, 6, 11, 18, 29, 0}));
    // 18:30 UTC is 02:30 in the markets, the first minute after the session, as ends are
    // exclusive; one minute earlier still trades.
    EXPECT_EQ(sim::StepsToTradingTime(d, {2024, 6, 11, 18, 30, 0}),
              (std::vector<sim::CivilTime>{{2024, 6, 11, 23, 59, 0}, {2024, 6, 12, 0, 0, 0}, {2024, 6, 12, 1, 0, 0}}));
  });
}

}  // namespace

namespace {

// The K-line chart's ex-rights marks and information mines have demo data inside the bars.
TEST_F(DemoMarket, ServesExRightsAndInformationMinesInsideTheBars) {
  model_->Read([](const sim::ModelData& d) {
    int weighted = 0, mined = 0;
    for (const auto& m : d.markets)
      for (const auto& ins : m.instruments) {
        SCOPED_TRACE(ins.def.code);
        const auto& days = ins.bars.at(8);
        // Turns a packed time into a decimal yyyymmdd, the form of the f10 stamps, so that both
        // can be compared. 12 June 2024 becomes 2024 * 10000 + 6 * 100 + 12 = 20240612.
        const auto dateOf = [](uint32_t t) { return (t >> 20) * 10000 + ((t >> 16) & 0xF) * 100 + ((t >> 11) & 0x1F); };
        const uint32_t first = dateOf(days.front().time), last = dateOf(days.back().time);
        if (!ins.weights.empty()) {
          ++weighted;
          EXPECT_EQ(m.def.type, 1);
          for (const auto& w : ins.weights) {
            // The lower bound is strict here: a weight dated on the first day bar fails, while an
            // f10 stamp on that day passes.
            EXPECT_GT(dateOf(w.date), first);
            EXPECT_LE(dateOf(w.date), last);
          }
        }
        if (auto it = ins.f10.find(2); it != ins.f10.end()) {
          ++mined;
          ASSERT_EQ(it->second.size(), 7u);
          for (size_t k = 0; k < it->second.size(); ++k) {
            EXPECT_GE(it->second[k].stamp, first);
            EXPECT_LE(it->second[k].stamp, last);
            if (k) {
              EXPECT_LT(it->second[k - 1].stamp, it->second[k].stamp) << "ascending by date";
            }
          }
        }
      }
    // The checks above run only for instruments that have such data, so without these counts a
    // demo that had none would pass.
    EXPECT_EQ(weighted, 1);
    EXPECT_EQ(mined, 4);
  });
}

}  // namespace
