/*
 * Produces trades and books them into an instrument's quote, ticks, minute records and bars. The
 * live feed picks a price near the last one and hands it to ApplyTrade, which first rolls the
 * instrument over if the trading date has changed. GenerateHistory writes the past days' bars and
 * trends directly, then runs today's trades through the same ApplyTrade, so the live feed can
 * carry on from the state it leaves. Amounts have two meanings throughout: money traded so far in
 * stock-like markets, open interest in the others.
 */
#include "sim/feed.h"

#include <algorithm>
#include <cmath>

#include "sim/sessions.h"

namespace sim {
namespace {

bool StockLike(uint8_t type) { return IsStockLike(type); }

// Null when the instrument's group number is outside the market's list; callers then leave the
// instrument alone.
const GroupDef* GroupOf(const MarketDef& m, const Instrument& ins) {
  return ins.def.group < m.groups.size() ? &m.groups[ins.def.group] : nullptr;
}

// Closes the old day and opens the new one. The trend has to be saved before the minutes are
// cleared, and the closing price and open interest read before the quote is reset. A day without
// trades has last = 0, so its previous close is handed on.
void RollDay(Instrument& ins, const MarketDef& m, uint32_t day) {
  const bool stock = StockLike(m.type);
  if (ins.day != 0 && !ins.minutes.empty()) ins.trend_days[ins.day] = TrendFromMinutes(ins.minutes, stock);
  Quote& q = ins.quote;
  const uint32_t close = q.last ? q.last : q.prev_close;
  const float open_interest = q.amount;
  q = Quote{};
  q.prev_close = close;
  if (!stock) q.amount = open_interest;
  ins.ticks.clear();
  ins.minutes.clear();
  ins.minute_header = {0, 0, close, stock ? 0.0f : open_interest};
  ins.day = day;
}

// Counts from midnight with AddMinutes, so a minute of 1440 or more lands on the following date:
// 1500 is 01:00 of the next day.
CivilTime AtMinute(const CivilTime& date, int minute_of_day) {
  CivilTime t = date;
  t.hour = t.minute = t.second = 0;
  return AddMinutes(t, minute_of_day);
}

}  // namespace

std::vector<TrendPoint> TrendFromMinutes(const std::vector<Minute>& minutes, bool stock_like) {
  std::vector<TrendPoint> out;
  out.reserve(minutes.size());
  for (size_t j = 0; j < minutes.size(); ++j) {
    const Minute& m = minutes[j];
    const Minute* prev = j ? &minutes[j - 1] : nullptr;
    // Minute records hold running totals, so each point is the difference from the record before:
    // volumes 0, 30, 50 become 0, 30, 20. Open interest is a level, not a total, and is taken as
    // it is.
    float vol = m.volume - (prev ? prev->volume : 0);
    float amount = stock_like ? m.amount - (prev ? prev->amount : 0) : m.amount;
    out.push_back({m.price, vol, amount});
  }
  return out;
}

bool IsStockLike(uint8_t type) { return type == 1 || type == 6; }

// For example 3300 gives 1.65, rounded to 2, while 400 gives 0.2 and is raised to 1.
uint32_t PriceStep(uint32_t price) { return std::max<uint32_t>(1, uint32_t(std::lround(price * 0.0005))); }

uint32_t TickOf(const InstrumentDef& def, uint32_t price) { return def.tick ? def.tick : PriceStep(price); }

namespace {

// The nearest price on the instrument's tick grid (at least one tick), or the
// price itself when the instrument has no tick.
uint32_t OnTick(const InstrumentDef& def, double price) {
  if (!def.tick) return uint32_t(std::max(1.0, price));
  // With a tick of 5, a price of 15003 is 3000.6 ticks, rounded to 3001, which gives 15005.
  return uint32_t(std::max(1.0, std::round(price / def.tick)) * def.tick);
}

}  // namespace

void ApplyTrade(Instrument& ins, const MarketDef& market, const CivilTime& t, uint32_t price, float volume,
                std::mt19937_64& rng) {
  const GroupDef* g = GroupOf(market, ins);
  // Zero stands for "no price yet" in the quote, so it cannot be traded.
  if (!g || price == 0) return;
  // The day is the group's trading date, not the calendar date, so sessions on both sides of
  // midnight can belong to one day.
  const uint32_t day = PackedDate(PackTime(TradingDate(*g, t)));
  if (ins.day != day) RollDay(ins, market, day);
  const bool stock = StockLike(market.type);
  const float unit = float(std::max<uint32_t>(1, ins.def.volume_unit));
  Quote& q = ins.quote;
  // Taken after a possible roll and before the changes below: the trade's direction and the amount
  // it adds are worked out against this copy.
  const Quote old = q;

  q.last = price;
  if (!q.open) q.open = price;
  q.high = std::max(q.high, price);
  q.low = q.low ? std::min(q.low, price) : price;
  q.volume += volume;
  q.last_volume = volume;
  if (stock) {
    q.amount += float(price) * volume / float(std::max<uint32_t>(1, ins.def.divisor));
  } else {
    // Open interest moves by -2 to 3 quarters of the volume, so it tends to grow slowly; the clamp
    // keeps it from going negative.
    float change = float(std::uniform_int_distribution<int>(-2, 3)(rng)) * volume / 4;
    q.amount = std::max(0.0f, q.amount + change);
  }
  q.settlement = stock ? 0 : (q.high + q.low) / 2;
  if (!g->no_book) {
    // One tick wide, the trade on either side of it; a few to a few dozen lots at each level.
    const uint32_t step = TickOf(ins.def, price);
    // A random bit puts the trade on the ask (bid one step below) or on the bid. A price of one
    // step or less stays the bid, so that the best bid is never zero.
    const uint32_t bid = price > step && (rng() & 1) ? price - step : price;
    const uint32_t ask = bid + step;
    const float lots = unit * float(std::max<uint32_t>(1, ins.def.trade_size));
    for (uint32_t k = 0; k < 5; ++k) {
      // Bid levels that would reach zero or below become 0: a bid of 12 with step 5 gives 12, 7,
      // 2, 0, 0.
      q.bids[k] = {bid > k * step ? bid - k * step : 0, lots * float(1 + rng() % 60)};
      q.asks[k] = {ask + k * step, lots * float(1 + rng() % 60)};
    }
  }

  // Judged by the book that stood before this trade: 0 at or above its ask, 1 at or below its bid,
  // 2 in between or when there was no book, as after a day roll.
  uint8_t direction = 2;
  if (old.asks[0].price && price >= old.asks[0].price)
    direction = 0;
  else if (old.bids[0].price && price <= old.bids[0].price)
    direction = 1;
  CivilTime minute_start = t;
  minute_start.second = 0;
  ins.ticks.push_back({PackTime(minute_start), price, q.volume, q.amount, direction});
  if (direction == 0) ins.minute_header.buy_volume += volume;
  if (direction == 1) ins.minute_header.sell_volume += volume;

  // The day's minute records: 0 before the first session, k + 1 for trading minute k.
  const auto k = TradingMinuteAt(*g, t.hour * 60 + t.minute);
  const size_t idx = k ? size_t(*k) + 1 : 0;
  const size_t old_size = ins.minutes.size();
  if (ins.minutes.empty()) ins.minutes.push_back({q.prev_close, 0, stock ? 0 : old.amount, 0, 0, 0, 0});
  // Minutes without trades are filled with flat copies of the last record, which keep its price
  // and running totals. The vector thus has no gaps, and its index remains the trading minute plus
  // one.
  while (ins.minutes.size() <= idx) {
    Minute m = ins.minutes.back();
    m.open = m.high = m.low = m.price;
    ins.minutes.push_back(m);
  }
  Minute& mr = ins.minutes[idx];
  // A record made just now carries copied prices, and the seeded record 0 has an open of 0; in
  // both cases this trade sets all the prices. Otherwise it only widens the range.
  if (idx >= old_size || mr.open == 0) {
    mr.open = mr.high = mr.low = price;
  } else {
    mr.high = std::max(mr.high, price);
    mr.low = std::min(mr.low, price);
  }
  mr.price = price;
  mr.volume = q.volume;
  mr.amount = q.amount;
  mr.turnover += float(price) * volume;

  auto& m1 = ins.bars[1];
  // Minute bars are stamped with the end of their minute: a trade at 09:30:20 goes into the 09:31
  // bar.
  const uint32_t bar_time = PackTime(AddMinutes(minute_start, 1));
  if (!m1.empty() && m1.back().time == bar_time) {
    Bar& b = m1.back();
    b.close = price;
    b.high = std::max(b.high, price);
    b.low = std::min(b.low, price);
    b.volume += volume;
    // A stock bar adds up the money of its own trades; other bars keep the latest open interest.
    b.amount = stock ? b.amount + (q.amount - old.amount) : q.amount;
    b.settlement = q.settlement;
  } else if (m1.empty() || m1.back().time < bar_time) {
    m1.push_back(
        {bar_time, price, price, price, price, volume, stock ? q.amount - old.amount : q.amount, q.settlement});
  }
  auto& days = ins.bars[8];
  // The day bar is rebuilt from the quote on each trade, so the two agree. As with minute bars,
  // one older than the last bar is not inserted, which keeps the times ascending.
  Bar today{day, price, q.open, q.high, q.low, q.volume, q.amount, q.settlement};
  if (!days.empty() && days.back().time == day)
    days.back() = today;
  else if (days.empty() || days.back().time < day)
    days.push_back(today);
}

void RandomWalkFeed::Step(ModelData& d, const CivilTime& utc_now) {
  std::uniform_real_distribution<double> chance(0, 1);
  for (size_t m = 0; m < d.markets.size(); ++m) {
    Market& mk = d.markets[m];
    const CivilTime t = AddMinutes(utc_now, int64_t(mk.def.hour_offset) * 60);
    for (size_t i = 0; i < mk.instruments.size(); ++i) {
      Instrument& ins = mk.instruments[i];
      const GroupDef* g = GroupOf(mk.def, ins);
      // Sessions are given in market time, hence the shifted t; the weekend test is on the trading
      // date.
      if (!g || IsWeekend(TradingDate(*g, t)) || !TradingMinuteAt(*g, t.hour * 60 + t.minute)) continue;
      if (chance(rng_) > 0.35) continue;
      uint32_t ref = ins.quote.last ? ins.quote.last : ins.quote.prev_close;
      if (!ref) continue;
      const uint32_t step = TickOf(ins.def, ref);
      int moves = std::uniform_int_distribution<int>(-2, 2)(rng_);
      // A little pull back towards the previous close keeps the walk near it.
      if (ins.quote.prev_close && ref > ins.quote.prev_close * 1.05) moves = std::min(moves, 0);
      // Outside 5% of the previous close only moves back or none are left: with a close of 1000, a
      // price above 1050 moves by -2 to 0 steps.
      if (ins.quote.prev_close && ref < ins.quote.prev_close * 0.95) moves = std::max(moves, 0);
      int64_t price = int64_t(ref) + int64_t(moves) * step;
      if (price <= 0) price = step;
      const float volume = float(std::max<uint32_t>(1, ins.def.volume_unit)) *
                           float(std::max<uint32_t>(1, ins.def.trade_size)) *
                           float(std::uniform_int_distribution<int>(1, 12)(rng_));
      ApplyTrade(ins, mk.def, t, uint32_t(price), volume, rng_);
      d.Touch(int(m), int(i));
    }
  }
}

void GenerateHistory(ModelData& d, int market, int index, uint32_t base_price, const CivilTime& utc_now, uint64_t seed,
                     int days, int minute_days) {
  Instrument* ins = d.Find(market, index);
  if (!ins || base_price == 0) return;
  const MarketDef& def = d.markets[size_t(market)].def;
  const GroupDef* g = GroupOf(def, *ins);
  if (!g || g->sessions.empty()) return;
  const bool stock = StockLike(def.type);
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> daily(0.0, 0.012), minutely(0.0, 0.0009);
  const float unit = float(std::max<uint32_t>(1, ins->def.volume_unit));
  const float lots = unit * float(std::max<uint32_t>(1, ins->def.trade_size));
  const float divisor = float(std::max<uint32_t>(1, ins->def.divisor));

  const CivilTime now = AddMinutes(utc_now, int64_t(def.hour_offset) * 60);
  const CivilTime today = TradingDate(*g, now);
  std::vector<CivilTime> dates;
  // Walks back from the current trading day, which is itself left out, and so collects the newest
  // date first; the bars need them oldest first.
  for (CivilTime dd = today; int(dates.size()) < days;) {
    dd = PreviousTradingDay(dd);
    dates.push_back(dd);
  }
  std::reverse(dates.begin(), dates.end());

  ins->bars.clear();
  ins->trend_days.clear();
  double p = base_price;
  float open_interest = stock ? 0 : unit * float(20000 + rng() % 20000);
  for (size_t n = 0; n < dates.size(); ++n) {
    const uint32_t date = PackedDate(PackTime(dates[n]));
    const uint32_t open = OnTick(ins->def, p);
    // With 250 days and 10 minute days, the first 240 get a day bar only and the last 10 are built
    // minute by minute.
    if (n + size_t(minute_days) < dates.size()) {
      const double close = std::max(1.0, p * (1 + daily(rng)));
      const double hi = std::max(p, close) * (1 + std::abs(daily(rng)) / 3);
      const double lo = std::min(p, close) * (1 - std::abs(daily(rng)) / 3);
      const float vol = lots * float(2000 + rng() % 8000);
      if (!stock) open_interest = std::max(unit, open_interest + unit * float(int(rng() % 801) - 400));
      const float amount = stock ? vol * float(close) / divisor : open_interest;
      const uint32_t c = OnTick(ins->def, close);
      // Bar fields run time, close, open, high, low. The max and min make the range enclose open
      // and close on the tick grid.
      ins->bars[8].push_back({date, c, open, std::max({OnTick(ins->def, hi), c, open}),
                              std::min({OnTick(ins->def, lo), c, open}), vol, amount, stock ? 0 : c});
      // The walk goes on from the unrounded price, so tick rounding does not add up over the days.
      p = close;
      continue;
    }
    // The last days in full: one trade a minute, kept as minute bars and a trend day.
    std::vector<Minute> minutes{{OnTick(ins->def, p), 0, stock ? 0 : open_interest, 0, 0, 0, 0}};
    Bar day{date, 0, open, open, open, 0, 0, 0};
    for (int k = 0; k < DayMinutes(*g); ++k) {
      const CivilTime t = AtMinute(dates[n], MinuteOfTradingMinute(*g, k));
      p = std::max(1.0, p * (1 + minutely(rng)));
      const uint32_t price = OnTick(ins->def, p);
      const float vol = lots * float(1 + rng() % 40);
      if (!stock) open_interest = std::max(unit, open_interest + unit * float(int(rng() % 9) - 4));
      // Starts from the previous record so that volume, turnover and a stock's amount keep running
      // through the day, as in ApplyTrade.
      Minute m = minutes.back();
      m.price = m.open = m.high = m.low = price;
      m.volume += vol;
      m.amount = stock ? m.amount + vol * float(price) / divisor : open_interest;
      m.turnover += float(price) * vol;
      minutes.push_back(m);
      ins->bars[1].push_back({PackTime(AddMinutes(t, 1)), price, price, price, price, vol,
                              stock ? vol * float(price) / divisor : open_interest, stock ? 0 : price});
      day.close = price;
      day.high = std::max(day.high, price);
      day.low = std::min(day.low, price);
    }
    day.volume = minutes.back().volume;
    day.amount = minutes.back().amount;
    day.settlement = stock ? 0 : day.close;
    ins->bars[8].push_back(day);
    ins->trend_days[date] = TrendFromMinutes(minutes, stock);
  }

  // Today so far, through the live feed's own trade step.
  ins->day = 0;
  ins->quote = Quote{};
  // With day at 0 and no last price, the first ApplyTrade rolls the instrument without saving a
  // trend, and RollDay carries this previous close and the open interest into today.
  ins->quote.prev_close = OnTick(ins->def, p);
  ins->quote.amount = open_interest;
  ins->ticks.clear();
  ins->minutes.clear();
  if (IsWeekend(today)) return;
  const int64_t now_unix = UnixFromCivil(now);
  for (int k = 0; k < DayMinutes(*g); ++k) {
    const CivilTime t = AtMinute(today, MinuteOfTradingMinute(*g, k));
    // Only minutes that have begun by now get trades, one to three each.
    if (UnixFromCivil(t) > now_unix) continue;
    for (int trades = 1 + int(rng() % 3); trades > 0; --trades) {
      p = std::max(1.0, p * (1 + minutely(rng)));
      ApplyTrade(*ins, def, t, OnTick(ins->def, p), lots * float(1 + rng() % 12), rng);
    }
  }
}

}  // namespace sim
