// A small scripted market for the servers' tests.
#pragma once

#include <cstdio>
#include <string>

#include "sim/market_model.h"

namespace simtest {

// Monday 2012-03-05 02:00 UTC, 10:00 in the markets below.
inline const sim::CivilTime kMonday10 = {2012, 3, 5, 2, 0, 0};

inline sim::Quote QuoteOf(int i) {
  sim::Quote q;
  q.prev_close = 68000 + uint32_t(i);
  q.open = 68010;
  q.high = 68200;
  q.low = 67900;
  q.last = 68100 + uint32_t(i);
  q.volume = 1500.0f + float(i);
  q.amount = 220000.0f;
  q.last_volume = 3;
  for (uint32_t k = 0; k < 5; ++k) {
    q.bids[k] = {68090 - 10 * k, float(10 + k)};
    q.asks[k] = {68110 + 10 * k, float(20 + k)};
  }
  q.settlement = 68050;
  return q;
}

// Market 0: futures, two groups, `futures` instruments cu0000.. with quotes;
// market 1: a stock-like index market with three instruments.
inline void BuildSmallModel(sim::MarketModel& m, int futures = 300) {
  sim::GroupDef day{"铜", false, {{540, 615}, {630, 690}, {810, 900}}, 535, 915};
  sim::GroupDef night{"铝", false, {{540, 615}, {630, 690}, {810, 900}, {1260, 1380}}, 535, 1395};
  m.AddMarket({2, "上海期货", "SHFE", "shf", 8, 0, {day, night}});
  for (int i = 0; i < futures; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "cu%04d", i % 10000);
    m.AddInstrument(0, {code, "沪铜" + std::to_string(i % 100), "", uint8_t(i % 2), 1, 5, 0});
    m.SetQuote(0, i, QuoteOf(i));
  }
  sim::GroupDef idx{"指数", true, {{570, 690}, {780, 900}}, 565, 905};
  m.AddMarket({1, "指数市场", "IDX", "idx", 8, 0, {idx}});
  m.AddInstrument(1, {"000001", "上证指数", "", 0, 100, 100, 2});
  m.AddInstrument(1, {"399001", "深证成指", "", 0, 100, 100, 2});
  m.AddInstrument(1, {"000300", "沪深300", "", 0, 100, 100, 2});
  sim::Account a;
  a.user = "demo";
  a.password = "secret1";
  m.AddAccount(a);
  m.SetClock(kMonday10);
  // The scripted quotes are today's.
  m.Write([](sim::ModelData& d) {
    for (auto& mk : d.markets)
      for (auto& ins : mk.instruments) ins.day = sim::PackTime({2012, 3, 5, 0, 0, 0});
  });
  m.TakeChanges(std::chrono::milliseconds(0));
}

}  // namespace simtest
