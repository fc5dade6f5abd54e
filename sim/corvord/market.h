// The contracts the order terminal's back end trades and their live quotes: a
// demo set over the five exchanges (codes '1'-'5') with contract months counted
// from a date, and a seeded random walk that moves them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace sim::corvord {

struct Contract {
  char exchange = '1';
  std::string code;        // "SR701", "cu2702"
  std::string name;        // UTF-8
  std::string goods;       // "SR", "cu"
  std::string goods_name;  // UTF-8
  std::string month;       // the code's month part
  double tick = 1;
  int unit = 10;           // volume multiple
  double base = 1000;      // where the walk starts
  double margin_rate = 0.1;
  double fee_per_lot = 3;
  char ctype = '1';          // '1' future, '2' option
  std::string underlying;    // options: the future the option is on
  char option_kind = 0;      // options: 'C' call, 'P' put
  double strike = 0;
};

struct Combination {
  char exchange = '1';
  std::string leg1, leg2;
  int cmb_type = 1;  // calendar spread
};

struct Quote {
  double pre_settle = 0, pre_close = 0, open = 0, high = 0, low = 0, last = 0;
  double limit_up = 0, limit_down = 0, average = 0, settle = 0, close = 0, turnover = 0;
  double life_high = 0, life_low = 0;
  int pre_open_interest = 0, open_interest = 0, volume = 0, last_volume = 0;
  double bid[5] = {}, ask[5] = {};
  int bid_lot[5] = {}, ask_lot[5] = {};
};

// The demo's contracts, their months counted from the given year and month
// (the nearest listed month at least one month on).
std::vector<Contract> DemoContracts(int year, int month);
// The near month of every product, comma-separated: a first quote board for the demo terminal.
std::string DemoBoardCodes(const std::vector<Contract>& contracts);
// Calendar spreads between the first two months of some commodities.
std::vector<Combination> DemoCombinations(const std::vector<Contract>& contracts);

// Thread-safe: every call takes the market's lock.
class Market {
 public:
  Market(std::vector<Contract> contracts, std::vector<Combination> combos, uint64_t seed);

  const std::vector<Contract>& Contracts() const { return contracts_; }
  const std::vector<Combination>& Combinations() const { return combos_; }
  const Contract* Find(const std::string& code) const;
  const Combination* FindCombination(const std::string& leg1, const std::string& leg2) const;
  Quote QuoteOf(const std::string& code) const;

  // One step of the walk over a few contracts; gives the codes that changed.
  std::vector<std::string> Step();
  // Tests move the market by hand: the last price, with the book one tick around it.
  void SetLast(const std::string& code, double price);

  double RoundToTick(const Contract& c, double price) const;

 private:
  void Rebook(const Contract& c, Quote& q);

  std::vector<Contract> contracts_;
  std::vector<Combination> combos_;
  mutable std::mutex mu_;
  std::map<std::string, Quote> quotes_;  // guarded by mu_
  std::mt19937_64 rng_;                  // guarded by mu_
};

}  // namespace sim::corvord
