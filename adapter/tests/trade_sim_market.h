// The simulated market the adapter's tests trade in: one copper contract at 75000.
#pragma once

#include "sim/trade_server.h"

namespace kobaltrader {

inline void AddCopperMarket(sim::MarketModel& model) {
  sim::MarketDef def;
  def.type = 2;
  def.name = "上海期货";
  def.folder = "SHFE";
  def.extension = "shf";
  def.groups.push_back({"上期", false, {{540, 900}}});
  const int m = model.AddMarket(def);
  const int i = model.AddInstrument(m, {"cu2601", "沪铜", "", 0, 1, 1, 0, 10, 1});
  sim::Quote q;
  q.last = 75000;
  model.SetQuote(m, i, q);
}

}  // namespace kobaltrader
