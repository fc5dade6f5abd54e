/*
 * Keeps accounts, contracts, orders and fills in memory and matches orders against a contract's
 * last price. Place validates and stores an order, then fills it at once if it crosses; otherwise
 * it waits for SetLast, which rechecks the working orders and then the price-triggered ones.
 * FillOrder moves cash and holdings, and Emit reports placements, fills and cancels to the sink.
 * Margin, floating profit and available funds are not stored but worked out from holdings and
 * orders on each Funds call.
 */
#include "sim/deltrex/book.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace sim::deltrex {
namespace {

std::string ExchangeHall(char e) {
  switch (e) {
    case '1':
      return "郑州交易所";
    case '2':
      return "大连交易所";
    case '3':
      return "上海交易所";
    default:
      return "中金所";
  }
}

std::string SideWord(char s) { return s == '1' ? "买入" : "卖出"; }
std::string OpenCloseWord(char c) { return c == '1' ? "开仓" : c == '4' ? "平今仓" : "平仓"; }

}  // namespace

// Four decimals are always printed, so the trimming stops at the point at the latest: "3500.0000"
// becomes "3500". A tiny negative value would leave "-0", which is turned into "0".
std::string FormatPrice(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string Money(double v) {
  char buf[48];
  // Values that would round to zero are replaced by 0.0, so "-0.00" is not shown.
  std::snprintf(buf, sizeof buf, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
  return buf;
}

// Five per cent around the previous settlement, rounded to the nearest tick: 3501 with a tick of 1
// gives limits of 3676 and 3326. The tick must not be zero.
double Contract::LimitUp() const { return std::round(prev_settle * 1.05 / tick) * tick; }
double Contract::LimitDown() const { return std::round(prev_settle * 0.95 / tick) * tick; }

Account& Book::AddAccount(Account a) {
  accounts_.push_back(std::move(a));
  return accounts_.back();
}

Account* Book::FindAccount(int client_no) {
  for (auto& a : accounts_)
    if (a.client_no == client_no) return &a;
  return nullptr;
}

Contract& Book::AddContract(Contract c) {
  contracts_.push_back(std::move(c));
  return contracts_.back();
}

Contract* Book::FindContract(const std::string& code) {
  return const_cast<Contract*>(std::as_const(*this).FindContract(code));
}

const Contract* Book::FindContract(const std::string& code) const {
  // The lookup ignores case, while orders and holdings are compared exactly; callers therefore
  // store the contract's own spelling.
  for (const auto& c : contracts_)
    if (strcasecmp(c.code.c_str(), code.c_str()) == 0) return &c;
  return nullptr;
}

Order* Book::FindOrder(int no) {
  for (auto& o : orders_)
    if (o.no == no) return &o;
  return nullptr;
}

bool Book::Crosses(const Order& o, const Contract& c) const {
  // Without a last price nothing crosses, not even a market order, which is one with price 0.
  if (c.last <= 0) return false;
  if (o.price == 0) return true;
  return o.side == '1' ? o.price >= c.last - 1e-9 : o.price <= c.last + 1e-9;
}

// The first failed check returns order number 0 with its message, and the book is unchanged up to
// that point.
Book::Placed Book::Place(Order o, const std::string& now_time) {
  Placed r;
  Account* a = FindAccount(o.client);
  Contract* c = FindContract(o.code);
  if (!a) return {0, "客户不存在"};
  if (!c || !c->active) return {0, "合约代码不存在"};
  o.code = c->code;
  o.exchange = c->exchange;
  if (o.side != '1' && o.side != '2') return {0, "买卖方向错误"};
  if (o.open_close != '1' && o.open_close != '2' && o.open_close != '4') return {0, "开平标志错误"};
  if (o.open_close == '4' && c->exchange != '3') return {0, "该交易所没有平今仓"};
  if (o.amount < c->min_lots || o.amount > c->max_lots) return {0, "委托数量超出范围"};
  if (o.price == 0 && c->exchange == '3') return {0, "上海期货交易所不支持市价委托"};
  if (o.price < 0 || (o.price != 0 && (o.price > c->LimitUp() + 1e-9 || o.price < c->LimitDown() - 1e-9)))
    return {0, Newer() ? "[251018]委托价格超出涨跌停板" : "委托价格超出涨跌停板"};
  // With a tick of 0.2, 3500.4 is 17502 ticks and passes, while 3500.3 is 17501.5 and is refused.
  // The tolerance covers division error.
  if (o.price != 0 && std::abs(o.price / c->tick - std::round(o.price / c->tick)) > 1e-6)
    return {0, "委托价格不是最小变动价位的整数倍"};
  if (o.open_close == '1') {
    const double px = o.price == 0 ? c->last : o.price;
    // Margin the order would tie up: 2 lots at 3500 with multiplier 10 and ratio 0.1 need 7000. It
    // is compared with Funds' element 2, from which the margin of working opening orders is
    // already taken off.
    const double need = px * o.amount * c->multiplier * c->margin_ratio;
    if (need > Funds(*a)[2] + 1e-6) return {0, "可用资金不足"};
  } else {
    // A closing buy reduces a sold holding and a closing sell a bought one, so the side looked up
    // is the opposite.
    const char held = o.side == '1' ? '2' : '1';
    int free = 0;
    for (const auto& h : a->holdings)
      if (h.code == o.code && h.side == held) free = o.open_close == '4' ? h.today : h.total;
    // Lots that other working close orders still wait for are not free: with 5 held and a working
    // close for 3, another close may take 2.
    for (const auto& w : orders_)
      if (w.client == o.client && w.code == o.code && w.side == o.side && w.open_close != '1' && w.Working())
        free -= w.amount - w.filled - w.cancelled;
    if (o.amount > free) return {0, "可平仓数量不足"};
  }
  // The number is taken after all checks, so a refused order uses none up.
  o.no = ++next_order_;
  o.status = StatusQueued();
  o.date = settings_.trade_date;
  o.time = now_time;
  orders_.push_back(o);
  Order& placed = orders_.back();
  // Reported before any fill, so the sink hears of the order before its trade.
  Emit(placed, "下单成功", 0, 0, "");
  // The fill price is the last price, not the limit: a buy at 3510 with last 3500 trades at 3500.
  if (Crosses(placed, *c)) FillOrder(placed, c->last, now_time);
  r.order_no = placed.no;
  return r;
}

void Book::FillOrder(Order& o, double price, const std::string& now_time) {
  Account* a = FindAccount(o.client);
  Contract* c = FindContract(o.code);
  if (!a || !c) return;
  // Takes the whole remainder, so there are no partial fills here, and a call for an order with
  // nothing left changes nothing.
  const int lots = o.amount - o.filled - o.cancelled;
  if (lots <= 0) return;
  o.filled += lots;
  o.filled_value += price * lots * c->multiplier;
  o.status = StatusFilled();
  Fill f;
  f.serial = int(fills_.size()) + 1;
  f.order_no = o.no;
  f.client = o.client;
  f.code = o.code;
  f.date = settings_.trade_date;
  f.time = now_time;
  f.side = o.side;
  f.open_close = o.open_close;
  f.price = price;
  f.amount = lots;
  f.fee = settings_.fee_per_lot * lots;
  fills_.push_back(f);
  a->cash -= f.fee;
  a->fees += f.fee;
  if (o.open_close == '1') {
    Holding* h = nullptr;
    for (auto& x : a->holdings)
      if (x.code == o.code && x.side == o.side) h = &x;
    if (!h) {
      a->holdings.push_back({o.code, o.side, 0, 0, 0});
      h = &a->holdings.back();
    }
    // Average weighted by lots, worked out before total grows: 2 lots at 3500 and 1 at 3530 give
    // 3510. A new holding has total 0 and so takes the fill price.
    h->avg_price = (h->avg_price * h->total + price * lots) / (h->total + lots);
    h->total += lots;
    h->today += lots;
  } else {
    const char held = o.side == '1' ? '2' : '1';
    for (auto it = a->holdings.begin(); it != a->holdings.end(); ++it) {
      if (it->code != o.code || it->side != held) continue;
      // Profit per lot, with the sign turned for a sold holding. Bought at 3500 and closed at 3520
      // with multiplier 10, 2 lots add 400 to cash.
      const double per = (price - it->avg_price) * c->multiplier * (held == '1' ? 1 : -1);
      a->cash += per * lots;
      a->closed_profit += per * lots;
      it->total -= lots;
      // A close-today takes today's lots; a plain close yesterday's first.
      if (o.open_close == '4') it->today = std::max(0, it->today - lots);
      // For a plain close this cap makes yesterday's lots go first: from 5 lots with 2 of today,
      // closing 4 leaves 1 in total and 1 of today.
      it->today = std::min(it->today, it->total);
      // Erasing invalidates the iterator, so the loop must end right after it.
      if (it->total <= 0) a->holdings.erase(it);
      break;
    }
  }
  char no[16];
  std::snprintf(no, sizeof no, "%d", f.serial);
  Emit(o, "成交回报", price, lots, no);
}

std::string Book::Cancel(int client, int order_no, const std::string& now_time) {
  Order* o = FindOrder(order_no);
  if (!o || o->client != client) return "委托不存在";
  if (!o->Working()) return "该委托状态不能撤单";
  // Only the unfilled rest is cancelled; filled lots keep their effect, and the status tells the
  // two cases apart. An empty return text means success.
  o->cancelled = o->amount - o->filled;
  o->status = o->filled ? StatusPartCancelled() : StatusCancelled();
  o->time = now_time;
  Emit(*o, "撤单成功", 0, 0, "");
  return {};
}

void Book::SetLast(const std::string& code, double last, const std::string& now_time) {
  Contract* c = FindContract(code);
  if (!c || last <= 0) return;
  c->last = last;
  c->bid = last - c->tick;
  c->ask = last + c->tick;
  // Zero stands for not yet set in open and low; without the test for low, the minimum would stay
  // at 0.
  if (c->open == 0) c->open = last;
  c->high = std::max(c->high, last);
  c->low = c->low == 0 ? last : std::min(c->low, last);
  // FillOrder adds nothing to orders_, so this loop stays valid. Place does append, and the
  // triggers that call it run after the loop.
  for (auto& o : orders_)
    if (o.code == c->code && o.Working() && Crosses(o, *c)) FillOrder(o, last, now_time);
  FireTriggers(*c, now_time);
}

// A price-triggered order keeps the fields it was placed with: code, open/close,
// side, hands, hedge, price kind ("1" last, "2" bid, "3" ask), comparison ("1"
// >=, "2" <=, "3" =, "4" >, "5" <), trigger price, points, order price kind
// ("1" the limit price, "2" last, "3" bid, "4" ask), limit price.
void Book::FireTriggers(const Contract& c, const std::string& now_time) {
  for (size_t i = 0; i < kept_.size(); ++i) {
    KeptOrder& k = kept_[i];
    // Index 10 is read below, hence the minimum of 11 fields. Entries that have fired no longer
    // have trigger '1' and are skipped.
    if (k.function != 5442 || k.status != '1' || k.trigger != '1' || k.fields.size() < 11) continue;
    if (strcasecmp(k.fields[0].c_str(), c.code.c_str()) != 0) continue;
    const std::string& kind = k.fields[5];
    const double seen = kind == "2" ? c.bid : kind == "3" ? c.ask : c.last;
    const double at = std::atof(k.fields[7].c_str());
    const std::string& cmp = k.fields[6];
    const bool met = cmp == "1" ? seen >= at - 1e-9 : cmp == "2" ? seen <= at + 1e-9 : cmp == "3" ? std::abs(seen - at) < 1e-9
                   : cmp == "4" ? seen > at + 1e-9 : cmp == "5" ? seen < at - 1e-9 : false;
    if (!met) continue;
    Order o;
    o.client = k.client;
    o.code = c.code;
    // An empty field becomes a space, which Place refuses as an invalid flag or side.
    o.open_close = k.fields[1].empty() ? ' ' : k.fields[1][0];
    o.side = k.fields[2].empty() ? ' ' : k.fields[2][0];
    o.amount = std::atoi(k.fields[3].c_str());
    o.hedge = k.fields[4] == "0" ? '2' : '1';
    const std::string& pk = k.fields[9];
    // The price is fixed at the moment of firing; the order does not follow later quotes.
    o.price = pk == "2" ? c.last : pk == "3" ? c.bid : pk == "4" ? c.ask : std::atof(k.fields[10].c_str());
    o.source = '3';
    // Set before Place, so the entry fires once even if the order is refused.
    k.trigger = '3';
    const Placed placed = Place(o, now_time);
    // Success appends the order number as an extra field, such as "#12"; a refusal shows in status
    // '5'.
    if (placed.error.empty())
      k.fields.push_back("#" + std::to_string(placed.order_no));
    else
      k.status = '5';
  }
}

// Values lots at the last price, or at the average price while there is none. A holding whose
// contract is not in the book adds nothing.
double Book::MarginOf(const Account& a) const {
  double m = 0;
  for (const auto& h : a.holdings)
    for (const auto& c : contracts_)
      if (c.code == h.code) m += (c.last > 0 ? c.last : h.avg_price) * h.total * c.multiplier * c.margin_ratio;
  return m;
}

double Book::FloatingProfit(const Account& a) const {
  double p = 0;
  for (const auto& h : a.holdings)
    for (const auto& c : contracts_)
      if (c.code == h.code && c.last > 0) p += (c.last - h.avg_price) * h.total * c.multiplier * (h.side == '1' ? 1 : -1);
  return p;
}

std::vector<double> Book::Funds(const Account& a) const {
  const double margin = MarginOf(a), floating = FloatingProfit(a);
  // Margin held back for the unfilled rest of working opening orders; closing orders hold back
  // none.
  double frozen = 0;
  for (const auto& o : orders_) {
    if (o.client != a.client_no || !o.Working() || o.open_close != '1') continue;
    for (const auto& c : contracts_)
      if (c.code == o.code)
        frozen += (o.price > 0 ? o.price : c.last) * (o.amount - o.filled - o.cancelled) * c.multiplier * c.margin_ratio;
  }
  // With cash 100000, floating profit 400, margin 7000 and frozen 3500, equity is 100400 and
  // available 89900.
  const double equity = a.cash + floating;
  const double available = equity - margin - frozen;
  // Read by position, so the order must stay. Element 2 may be negative, while element 3 is the
  // same figure cut at 0.
  return {a.beginning_equity, equity, available, std::max(0.0, available), margin, floating, floating,
          a.closed_profit, a.closed_profit, frozen, 0, a.fees, equity > 0 ? margin / equity * 100 : 0, 0};
}

// Writes one event in two text forms, older and newer. A positive lots marks a fill and brings in
// price and quantity.
void Book::Emit(const Order& o, const std::string& what, double price, int lots, const std::string& fill_no) {
  if (!sink_) return;
  char exno[16];
  std::snprintf(exno, sizeof exno, "%08d", o.no);
  ReturnEvent e;
  e.client = o.client;
  std::string display = what + "," + o.code + "," + SideWord(o.side) + "," + OpenCloseWord(o.open_close);
  if (lots > 0) display += ",成价:" + FormatPrice(price) + "数量:" + std::to_string(lots) + "主场单号:" + exno;
  else display += ",委托号:" + std::to_string(o.no) + ",主场单号:" + exno;
  e.older = display + "|" + std::to_string(o.no) + "|" + std::to_string(o.client) + "|";
  // Fields 17 to 19 stay empty but still get their commas, so the status keeps its place at index
  // 20.
  std::vector<std::string> f(21);
  f[0] = std::to_string(o.no);
  f[1] = o.date;
  f[2] = ExchangeHall(o.exchange);
  f[3] = fill_no;
  f[4] = o.code;
  f[5] = SideWord(o.side);
  f[6] = OpenCloseWord(o.open_close);
  f[7] = lots > 0 ? FormatPrice(price) : "0";
  f[8] = std::to_string(lots);
  f[9] = o.time;
  f[10] = std::to_string(o.client);
  f[11] = exno;
  f[12] = FormatPrice(o.price);
  f[13] = std::to_string(o.amount);
  f[14] = std::to_string(o.filled);
  f[15] = std::to_string(o.cancelled);
  f[16] = std::string(1, o.hedge);
  // Unless Newer() holds, the status is mapped to another set of codes, where any status not named
  // here becomes '5'.
  f[20] = std::string(1, Newer() ? o.status : (o.status == 'C' ? '8' : o.status == 'A' ? '2' : o.status == '4' ? '6' : '5'));
  for (size_t i = 0; i < f.size(); ++i) e.newer += (i ? "," : "") + f[i];
  sink_(e);
}

}  // namespace sim::deltrex
