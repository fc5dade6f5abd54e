#include "sim/deltrex/demo_run.h"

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
  h.today = 0;
  h.avg_price = c->prev_settle - 10 * c->tick;
  a->holdings.push_back(h);
}

}  // namespace sim::deltrex
