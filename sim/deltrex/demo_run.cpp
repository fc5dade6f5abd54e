/*
 * Gives the demo client a position carried over from the day before and rewrites its bill to
 * match, so it has to run after BuildDemoBook has filled the book.
 */
#include "sim/deltrex/demo_run.h"

#include <cstdio>
#include <string>

#include "sim/deltrex/deltrex_sim.h"

namespace sim::deltrex {

void AddDemoRunHoldings(Book& book, int client) {
  Account* a = book.FindAccount(client);
  if (!a) return;
  const Contract* c = FirstCopper(book);
  if (!c) return;
  Holding h;
  h.code = c->code;
  h.side = '1';
  h.total = 2;
  // No lots of today: MaxLots offers both lots for a '2' close and none for a '4' close.
  h.today = 0;
  h.avg_price = c->prev_settle - 10 * c->tick;
  a->holdings.push_back(h);
  // Yesterday's bill lists the lots it closed the day with.
  const std::string none = "持仓汇总：无\r\n";
  // Only this exact line is replaced; with any other bill the holding is still added and the bill
  // stays as it is.
  const size_t at = a->bill.find(none);
  if (at == std::string::npos) return;
  char line[160];
  std::snprintf(line, sizeof line, "持仓汇总：\r\n  %s  买  %d手  开仓均价 %.2f  昨结算 %.2f\r\n", h.code.c_str(), h.total,
                h.avg_price, c->prev_settle);
  a->bill.replace(at, none.size(), line);
}

}  // namespace sim::deltrex
