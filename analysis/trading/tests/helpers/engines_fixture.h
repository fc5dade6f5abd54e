// The order fixture's account with a contract table of the tests' own ticks and quotes scripted
// one trade at a time (market 3 prices have divisor 100), for the tests of the automatic orders.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "analysis/core/market_registry.h"
#include "analysis/trading/contract_table.h"
#include "analysis/trading/tests/order_fixture.h"

namespace zenterm::testing {

class EnginesFixture : public OrderFixture {
 protected:
  // Replaces the order fixture's table with these contracts (CF1601 tick 1, SR1601 tick 0.5,
  // TA1601 tick 2), so that Consign.ini settings written before take effect.
  void LoadContracts(const std::vector<std::string>& codes = {"CF1601", "SR1601", "TA1601"},
                     const char* exchange = "CZCE") {
    ContractTable& table = tradeLibrary.Contracts();
    table.Release();
    for (const std::string& code : codes) {
      CZentrikContractField c{};
      std::strncpy(c.ContractCode, code.c_str(), 7);
      std::strncpy(c.ExchangeCode, exchange, 7);
      c.VolumeMultiple = 10;
      c.PriceTick = code == "SR1601" ? 0.5 : code == "TA1601" ? 2.0 : 1.0;
      c.Valid = 1;
      table.AddContract(account, c);
    }
    ASSERT_EQ(table.FinishList(account), "");
  }

  STKPTR Stock(const char* code) const {
    const CContractInfo* c = tradeLibrary.FindContract(code);
    return c ? c->stock : STKPTR();
  }
  RealQuote& QuoteOf(const STKPTR& s) { return Markets().GetMarket(s.market)->quotes[s.index]; }
  QuoteHistory& HistoryOf(const STKPTR& s) { return Markets().GetMarket(s.market)->history[s.index]; }

  // One trade quote as the real-time client stores it: the history moves up by one place, then
  // the quote takes the new prices (real prices; 0 bid or ask means none).
  RealQuote& Trade(const STKPTR& s, double last, double bid = 0, double ask = 0) {
    RealQuote& q = QuoteOf(s);
    QuoteHistory& h = HistoryOf(s);
    if (q.last != 0) ShiftQuoteHistory(h, q);
    q.last = Units(last);
    q.bids[0].price = Units(bid);
    q.asks[0].price = Units(ask);
    q.volume += 1;
    return q;
  }
  static std::uint32_t Units(double price) { return std::uint32_t(price * 100 + 0.5); }

};

}  // namespace zenterm::testing
