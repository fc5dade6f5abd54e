// The simulated markets the adapter's tests trade in: one copper contract at 75000 and, where a
// test needs a fine tick, one bond future at 108.500 with a half-tick of 0.005.
#pragma once

#include <cstdint>
#include <string>

#include "sim/trade_server.h"

namespace kobaltrader {

// One futures market with one instrument; prices in units of 1/divisor, tick in those units.
inline void AddFuturesMarket(sim::MarketModel& model, const std::string& name, const std::string& folder,
                             const std::string& extension, const sim::InstrumentDef& instrument, std::uint32_t last) {
  sim::MarketDef def;
  def.type = 2;
  def.name = name;
  def.folder = folder;
  def.extension = extension;
  def.groups.push_back({name.substr(0, 6), false, {{540, 900}}});
  const int m = model.AddMarket(def);
  const int i = model.AddInstrument(m, instrument);
  sim::Quote q;
  q.last = last;
  model.SetQuote(m, i, q);
}

inline void AddCopperMarket(sim::MarketModel& model) {
  AddFuturesMarket(model, "上海期货", "SHFE", "shf", {"cu2601", "沪铜", "", 0, 1, 1, 0, 10, 1}, 75000);
}

inline void AddBondMarket(sim::MarketModel& model) {
  AddFuturesMarket(model, "中金所", "CFFEX", "cfe", {"T2612", "十债", "", 0, 1000, 1, 3, 5, 1}, 108500);
}

}  // namespace kobaltrader
