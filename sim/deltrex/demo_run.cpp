#include "sim/deltrex/demo_run.h"

namespace sim::deltrex {

void AddDemoRunHoldings(Book& book, int client) {
  Account* a = book.FindAccount(client);
  if (!a) return;
  for (const Contract& c : book.Contracts())
    if (c.code.rfind("cu", 0) == 0) {
      Holding h;
      h.code = c.code;
      h.side = '1';
      h.total = 2;
      h.today = 0;
      h.avg_price = c.prev_settle - 10 * c.tick;
      a->holdings.push_back(h);
      return;
    }
}

}  // namespace sim::deltrex
