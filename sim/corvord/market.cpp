/*
 * Builds the demo's contracts and calendar spreads from a fixed product table and moves their
 * prices on a seeded random walk. DemoContracts turns each table row into two dated contracts, and
 * the helpers that pick codes and spreads rely on a product's months standing side by side,
 * nearest first. Market gives each contract a starting quote; Step and SetLast then change quotes
 * under one mutex, and each change ends in Rebook, which lays a new five-level book around the
 * last price. The contract and spread lists stay fixed after construction, so lookups in them take
 * no lock.
 */
#include "sim/corvord/market.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim::corvord {

namespace {

// One product, the template for its contracts. The unit turns a price into the money value of one
// lot, and the base is the starting price of the near month.
struct Goods {
  char exchange;
  const char* goods;
  const char* name;
  double tick;
  int unit;
  double base;
  double margin_rate;
};

constexpr Goods kGoods[] = {
    {'1', "SR", "白糖", 1, 10, 5400, 0.07},   {'1', "CF", "棉花", 5, 5, 14200, 0.07},
    {'1', "TA", "PTA", 2, 5, 4900, 0.07},     {'2', "m", "豆粕", 1, 10, 2950, 0.08},
    {'2', "i", "铁矿石", 0.5, 100, 780, 0.12}, {'3', "cu", "铜", 10, 5, 76500, 0.1},
    {'3', "rb", "螺纹钢", 1, 10, 3300, 0.09}, {'3', "au", "黄金", 0.02, 1000, 560, 0.08},
    {'5', "IF", "沪深300", 0.2, 300, 3900, 0.12}, {'5', "IC", "中证500", 0.2, 200, 5700, 0.12},
};

}  // namespace

std::string DemoBoardCodes(const std::vector<Contract>& contracts) {
  std::string codes, goods;
  for (const Contract& c : contracts) {
    if (c.goods == goods) continue;   // the months of one product follow each other, nearest first
    goods = c.goods;
    codes += (codes.empty() ? "" : ",") + c.code;
  }
  return codes;
}

std::vector<Contract> DemoContracts(int year, int month) {
  std::vector<Contract> out;
  for (const Goods& g : kGoods) {
    for (int ahead : {1, 3}) {
      int m = month + ahead, y = year;
      // Months past December roll into the next year: from November 2026 the two steps give
      // December 2026 and February 2027, written 612 and 702 for exchange '1' and 2612 and 2702
      // elsewhere.
      while (m > 12) {
        m -= 12;
        ++y;
      }
      char mon[16];
      if (g.exchange == '1')
        std::snprintf(mon, sizeof mon, "%d%02d", y % 10, m);  // the Zhengzhou spelling: one year digit
      else
        std::snprintf(mon, sizeof mon, "%02d%02d", y % 100, m);
      Contract c;
      c.exchange = g.exchange;
      c.goods = g.goods;
      c.goods_name = g.name;
      c.month = mon;
      c.code = std::string(g.goods) + mon;
      c.name = std::string(g.name) + mon;
      c.tick = g.tick;
      c.unit = g.unit;
      // The far month starts one percent higher: sugar at 5400 gives 5454. The result may lie off
      // the tick grid; Market rounds it.
      c.base = g.base * (ahead == 1 ? 1.0 : 1.01);
      c.margin_rate = g.margin_rate;
      c.fee_per_lot = g.exchange == '5' ? 25 : 3;
      out.push_back(c);
    }
  }
  return out;
}

std::vector<Combination> DemoCombinations(const std::vector<Contract>& contracts) {
  std::vector<Combination> out;
  // Written as i + 1 < size because size() - 1 would wrap round on an empty list. With two months
  // per product, each chosen product yields one spread, near month first.
  for (size_t i = 0; i + 1 < contracts.size(); ++i) {
    const Contract& a = contracts[i];
    const Contract& b = contracts[i + 1];
    if (a.goods == b.goods && (a.goods == "SR" || a.goods == "m" || a.goods == "cu" || a.goods == "IF"))
      out.push_back({a.exchange, a.code, b.code, 1});
  }
  return out;
}

Market::Market(std::vector<Contract> contracts, std::vector<Combination> combos, uint64_t seed)
    : contracts_(std::move(contracts)), combos_(std::move(combos)), rng_(seed) {
  // Walks the member, since the parameter has been moved from. The generator is drawn on in list
  // order, so the same seed and list give the same quotes, and an extra draw anywhere shifts all
  // the later ones.
  for (const Contract& c : contracts_) {
    Quote q;
    const double base = RoundToTick(c, c.base);
    q.pre_settle = base;
    q.pre_close = base;
    q.open = base;
    q.high = base;
    q.low = base;
    q.last = base;
    q.life_high = RoundToTick(c, base * 1.3);
    q.life_low = RoundToTick(c, base * 0.7);
    // Daily limits of six percent, brought onto the tick grid: cotton at 14200 with tick 5 gets
    // 15052 rounded to 15050 and 13348 rounded to 13350.
    q.limit_up = RoundToTick(c, base * 1.06);
    q.limit_down = RoundToTick(c, base * 0.94);
    q.pre_open_interest = 100000 + int(rng_() % 50000);
    q.open_interest = q.pre_open_interest;
    Rebook(c, q);
    quotes_[c.code] = q;
  }
}

double Market::RoundToTick(const Contract& c, double price) const {
  // Gives the nearest multiple of the tick, so the tick must not be zero. 14342 with tick 5
  // becomes 14340.
  return std::round(price / c.tick) * c.tick;
}

// Level i lies i + 1 ticks from the last price, so the spread is two ticks: at 76500 with tick 10
// the best bid is 76490 and the best ask 76510. Draws from the generator, so after construction
// the caller must hold mu_.
void Market::Rebook(const Contract& c, Quote& q) {
  for (int i = 0; i < 5; ++i) {
    q.bid[i] = RoundToTick(c, q.last - c.tick * (i + 1));
    q.ask[i] = RoundToTick(c, q.last + c.tick * (i + 1));
    q.bid_lot[i] = 1 + int(rng_() % 60);
    q.ask_lot[i] = 1 + int(rng_() % 60);
  }
}

// Takes no lock, and must not: SetLast calls it while holding mu_, which cannot be locked twice by
// one thread. The pointer stays good as long as the market, as no method changes the list.
const Contract* Market::Find(const std::string& code) const {
  for (const Contract& c : contracts_)
    if (c.code == code) return &c;
  return nullptr;
}

// The order of the legs counts; a swapped pair finds nothing.
const Combination* Market::FindCombination(const std::string& leg1, const std::string& leg2) const {
  for (const Combination& c : combos_)
    if (c.leg1 == leg1 && c.leg2 == leg2) return &c;
  return nullptr;
}

// Gives a copy, so the caller reads a consistent quote while the walk goes on. An unknown code
// gives a quote of zeros.
Quote Market::QuoteOf(const std::string& code) const {
  std::lock_guard lock(mu_);
  auto it = quotes_.find(code);
  return it == quotes_.end() ? Quote{} : it->second;
}

std::vector<std::string> Market::Step() {
  std::lock_guard lock(mu_);
  std::vector<std::string> changed;
  if (contracts_.empty()) return changed;
  // One to three draws, which may hit the same contract twice; the search at the end of the loop
  // keeps its code from being listed again.
  const size_t n = 1 + rng_() % 3;
  for (size_t k = 0; k < n; ++k) {
    const Contract& c = contracts_[rng_() % contracts_.size()];
    Quote& q = quotes_[c.code];
    const int move = int(rng_() % 5) - 2;
    // Moves by -2 to +2 ticks, held within the daily limits.
    const double next = std::clamp(RoundToTick(c, q.last + move * c.tick), q.limit_down, q.limit_up);
    const int lots = 1 + int(rng_() % 20);
    q.last = next;
    q.high = std::max(q.high, next);
    q.low = std::min(q.low, next);
    q.turnover += next * lots * c.unit;
    q.volume += lots;
    q.last_volume = lots;
    q.open_interest += int(rng_() % 7) - 3;
    // Turnover is price times lots times unit, so dividing by both gives the volume-weighted
    // price: 2 lots at 76500 with unit 5 add 765000, and 765000 / 2 / 5 is 76500 again.
    q.average = q.volume ? RoundToTick(c, q.turnover / q.volume / c.unit) : next;
    Rebook(c, q);
    if (std::find(changed.begin(), changed.end(), c.code) == changed.end()) changed.push_back(c.code);
  }
  return changed;
}

void Market::SetLast(const std::string& code, double price) {
  std::lock_guard lock(mu_);
  const Contract* c = Find(code);
  // Leaves before quotes_[code], which would otherwise create an entry for an unknown code.
  if (!c) return;
  Quote& q = quotes_[code];
  // Unlike Step, this does not clamp to the daily limits, and it leaves volume, turnover and
  // average as they were.
  q.last = RoundToTick(*c, price);
  q.high = std::max(q.high, q.last);
  q.low = std::min(q.low, q.last);
  Rebook(*c, q);
}

}  // namespace sim::corvord
