// What the one-command demo adds to the demo book for a person at the screen: the demo
// client's holdings of yesterday (its bill stays unconfirmed, so the login asks for it).
#pragma once

#include "sim/deltrex/book.h"

namespace sim::deltrex {

// Two long lots of yesterday in the first copper month, bought ten ticks under its previous
// settlement price; nothing when the client or the contract is missing.
void AddDemoRunHoldings(Book& book, int client);

}  // namespace sim::deltrex
