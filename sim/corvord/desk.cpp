#include "sim/corvord/desk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sim/gbk.h"

namespace sim::corvord {

namespace {

std::string Fmt(const char* f, long long v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

std::string Money(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The weekday before a "yyyy-mm-dd" date.
std::string PreviousWeekday(const std::string& day) {
  std::tm t{};
  t.tm_year = std::atoi(day.substr(0, 4).c_str()) - 1900;
  t.tm_mon = std::atoi(day.substr(5, 2).c_str()) - 1;
  t.tm_mday = std::atoi(day.substr(8, 2).c_str());
  t.tm_hour = 12;
  time_t s = timegm(&t);
  do {
    s -= 86400;
    gmtime_r(&s, &t);
  } while (t.tm_wday == 0 || t.tm_wday == 6);
  char b[16];
  std::strftime(b, sizeof b, "%Y-%m-%d", &t);
  return b;
}

bool SplitsToday(char exchange) { return exchange == '3' || exchange == '4'; }

bool IsWorking(int status) {
  return status == 1 || status == 2 || status == 10 || status == 24 || status == 25 || status == 17 ||
         status == 22 || status == 6;
}

// Pushes of an order placed with request 0x20NN are 0x90NN.
uint16_t PushOf(uint16_t request) { return uint16_t(0x9000 | (request & 0x0FFF)); }
uint16_t ReplyOf(uint16_t request) { return uint16_t((request & 0x0FFF) | ((request & 0xF000) == 0x2000 ? 0x3000 : 0x1000)); }

}  // namespace

void DeskResult::Append(DeskResult&& o) {
  for (auto& p : o.replies) replies.push_back(std::move(p));
  for (auto& p : o.pushes) pushes.push_back(std::move(p));
}

Desk::Desk(Market& market, std::function<std::string()> now) : market_(market), now_(std::move(now)) {
  trading_day_ = now_().substr(0, 10);
  settlement_date_ = PreviousWeekday(trading_day_);
}

Account& Desk::AddAccount(Account a) {
  if (a.banks.empty()) {
    a.banks.push_back({"1", "6222020200112233", "135246"});
    a.banks.push_back({"4", "6227000011223344", ""});
  }
  accounts_.push_back(std::move(a));
  return accounts_.back();
}

Account* Desk::FindAccount(const std::string& id) {
  for (auto& a : accounts_)
    if (a.id == id) return &a;
  return nullptr;
}

Package Desk::Header(uint16_t group, uint16_t protocol, char chain) const {
  Package p;
  p.group = group;
  p.protocol = protocol;
  p.Text(1, "server").Int(2, 0).Text(3, "OK").Char(4, chain);
  return p;
}

// Several records: Chain '1' on all but the last, which says '0'; none is one '2'.
std::vector<Package> Desk::Chain(std::vector<Package> items, uint16_t group, uint16_t protocol) const {
  if (items.empty()) return {Header(group, protocol, '2')};
  for (size_t i = 0; i < items.size(); ++i) {
    Package h = Header(group, protocol, i + 1 == items.size() ? '0' : '1');
    for (auto& [fid, v] : items[i].fields)
      if (fid > 4) h.fields[fid] = v;
    items[i] = std::move(h);
  }
  return items;
}

Package Desk::ErrorReply(const Package& r, int code, const std::string& text_utf8) const {
  Package p = Header(r.group, ReplyOf(r.protocol), '0');
  p.Int(2, code).Utf8(3, text_utf8);
  if (r.Has(8)) p.Text(8, r.Str(8));
  return p;
}

bool Desk::Accessible(const Account& asker, const std::string& account) const {
  return asker.type != '8' && asker.type != '9' ? true : account == asker.id;
}

std::vector<std::string> Desk::AccountsFor(const Account& asker, const std::string& wanted) const {
  std::vector<std::string> out;
  for (const auto& a : accounts_)
    if ((wanted == "*" || wanted.empty() || wanted == a.id) && Accessible(asker, a.id) && (a.type == '8' || a.type == '9'))
      out.push_back(a.id);
  if (out.empty() && (asker.type == '8' || asker.type == '9')) out.push_back(asker.id);
  return out;
}

Position* Desk::FindPosition(const std::string& account, const std::string& code, char direct) {
  for (auto& p : positions_)
    if (p.account == account && p.commodity == code && p.direct == direct) return &p;
  return nullptr;
}

std::vector<Position> Desk::Positions() const { return positions_; }

double Desk::Margin(const std::string& account) const {
  double m = 0;
  for (const auto& p : positions_)
    if (p.account == account)
      if (const Contract* c = market_.Find(p.commodity)) m += p.vol * p.avg_price * c->unit * c->margin_rate;
  return m;
}

double Desk::FloatProfit(const std::string& account) const {
  double f = 0;
  for (const auto& p : positions_)
    if (p.account == account)
      if (const Contract* c = market_.Find(p.commodity))
        f += (market_.QuoteOf(p.commodity).last - p.avg_price) * p.vol * c->unit * (p.direct == '1' ? 1 : -1);
  return f;
}

double Desk::Fees(const std::string& account) const {
  double f = 0;
  for (const auto& x : fills_)
    if (x.account == account) f += x.fee;
  return f;
}

double Desk::CloseProfit(const std::string& account) const {
  double f = 0;
  for (const auto& c : closes_)
    if (c.account == account) f += c.profit;
  return f;
}

double Desk::Available(const Account& a) const {
  // Margin held by working opening orders counts as frozen.
  double frozen = 0;
  for (const auto& o : orders_)
    if (o.account == a.id && o.offset == '1' && IsWorking(o.status))
      if (const Contract* c = market_.Find(o.commodity))
        frozen += (o.vol - o.cvol) * (o.price > 0 ? o.price : market_.QuoteOf(o.commodity).last) * c->unit * c->margin_rate;
  return a.pre_balance + a.deposit - a.withdraw + CloseProfit(a.id) + FloatProfit(a.id) - Fees(a.id) - Margin(a.id) - frozen;
}

Package Desk::OrderPackage(const Order& o, uint16_t protocol) const {
  Package p = Header(2, protocol, '0');
  p.Text(8, o.account).Text(17, o.local_no).Text(87, o.order_no).Text(16, o.sys_no).Char(10, o.exchange);
  p.Text(11, o.account).Text(18, o.commodity).Char(81, o.ctype).Char(27, o.hedge).Char(28, o.offset).Char(29, o.direct);
  p.Float(30, o.price).Text(40, std::to_string(o.status)).Char(36, o.match_condition).Int(37, o.vol);
  p.Int(24, o.order_type).Char(21, o.commit_mode).Int(19, o.cmb_type).Text(20, o.commodity2);
  if (o.trigger_mode) p.Char(31, o.trigger_mode).Char(32, o.trigger_condition).Float(33, o.trigger_price);
  p.Float(34, o.stop_lose).Float(35, o.stop_profit).Text(12, "0001").Text(13, "01");
  p.Text(23, o.order_time).Text(39, o.valid_time).Text(38, o.order_time).Text(60, o.cancel_time);
  p.Text(61, o.echo).Text(14, o.account).Int(9, 0).Float(47, o.cprice).Int(48, o.cvol);
  p.Int(6, o.stream).Text(46, o.tag1).Text(57, o.tag2);
  return p;
}

Package Desk::FillPackage(const Fill& f, uint16_t protocol) const {
  Package p = Header(2, protocol, '0');
  p.Text(8, f.account).Text(17, f.local_no).Text(87, f.order_no).Text(16, f.sys_no).Char(10, f.exchange);
  p.Text(11, f.account).Text(18, f.commodity).Char(81, '1').Char(27, f.hedge).Char(28, f.offset).Char(29, f.direct);
  p.Float(30, f.price).Float(47, f.cprice).Int(48, f.cvol).Text(45, f.ctime).Text(46, f.match_no);
  p.Float(52, f.fee).Float(51, 0).Int(19, 99).Char(42, '1').Char(26, '2').Int(6, f.stream);
  p.Text(12, "0001").Text(13, "01");
  return p;
}

std::vector<Package> Desk::PositionPackages(const Position& x, uint16_t protocol, bool with_empty) const {
  // HoldDate is the trading day and CTime the day the lots were opened, so the
  // two are equal for today's lots. Exchanges '3' and '4' keep today's and older
  // lots apart: two records, told apart by CTime; elsewhere one.
  struct Part {
    int vol;
    const std::string* opened;
  };
  std::vector<Part> parts;
  if (SplitsToday(x.exchange))
    parts = {{x.vol - x.today_vol, &settlement_date_}, {x.today_vol, &trading_day_}};
  else
    parts = {{x.vol, x.today_vol == x.vol ? &trading_day_ : &settlement_date_}};
  std::vector<Package> out;
  const Contract* c = market_.Find(x.commodity);
  for (const Part& part : parts) {
    if (part.vol == 0 && !with_empty) continue;
    Package p = Header(2, protocol, '0');
    const double margin = c ? part.vol * x.avg_price * c->unit * c->margin_rate : 0;
    const double fl =
        c ? (market_.QuoteOf(x.commodity).last - x.avg_price) * part.vol * c->unit * (x.direct == '1' ? 1 : -1) : 0;
    p.Text(8, x.account).Char(10, x.exchange).Text(11, x.account).Text(18, x.commodity).Char(29, x.direct);
    p.Char(27, x.hedge).Int(48, part.vol).Float(47, x.avg_price).Float(56, x.avg_price).Char(81, '1').Int(19, 99);
    p.Float(50, margin).Float(54, fl).Text(58, trading_day_).Text(45, *part.opened);
    out.push_back(std::move(p));
  }
  return out;
}


Package Desk::Advance(Order& o, int status, uint16_t protocol) {
  o.status = status;
  o.stream = ++order_stream_;
  return OrderPackage(o, protocol);
}

Package Desk::ClosePackage(const Close& cl, uint16_t protocol) const {
  Package p = Header(2, protocol, '0');
  p.Text(8, cl.account).Char(10, cl.exchange).Text(18, cl.commodity).Char(29, cl.direct).Char(27, cl.hedge);
  p.Int(48, cl.vol).Float(47, cl.close_price).Float(56, cl.open_price).Float(53, cl.profit);
  p.Text(85, cl.liquidate_no).Text(38, cl.time).Text(46, cl.match_no).Text(59, trading_day_).Int(6, cl.stream);
  return p;
}

Package Desk::BankRecordPackage(const BankRecord& rec, uint16_t protocol) const {
  Package p = Header(1, protocol, '0');
  p.Text(15, rec.organiser).Text(37, rec.code).Text(17, rec.device).Text(20, rec.bank_id).Text(9, rec.bank_account);
  p.Text(8, rec.account).Utf8(16, rec.name).Text(63, rec.amount).Text(29, rec.bank_serial).Text(36, rec.futures_serial);
  p.Text(66, rec.date).Text(102, rec.time).Text(108, rec.state).Text(104, rec.bank_return).Text(33, rec.branch);
  return p;
}

Package Desk::FundsPackage(const Account& a, uint16_t protocol) const {
  Package p = Header(1, protocol, '0');
  const double margin = Margin(a.id), fl = FloatProfit(a.id), fee = Fees(a.id), cp = CloseProfit(a.id);
  const double rights = a.pre_balance + a.deposit - a.withdraw + cp + fl - fee;
  const double avail = Available(a);
  p.Text(8, a.id).Int(10, 0).Float(71, a.deposit).Float(72, a.withdraw).Float(74, fee).Float(75, rights - margin - avail);
  p.Float(76, margin).Float(77, cp).Float(78, fl).Float(79, cp).Float(80, fl).Float(81, cp + fl);
  p.Float(82, a.pre_balance).Float(83, a.pre_balance).Float(84, rights - fl).Float(85, rights);
  p.Float(86, a.pre_balance).Float(87, avail).Float(88, rights > 0 ? margin / rights : 0).Float(89, margin);
  p.Float(90, avail).Float(91, 0).Float(92, margin).Float(93, 0).Float(96, 0);
  return p;
}

Package Desk::ExchangePackage(char exchange, uint16_t protocol) const {
  static const char* const kNames[] = {"郑州商品交易所", "大连商品交易所", "上海期货交易所", "深圳证券交易所", "中国金融期货交易所"};
  const int i = std::clamp(exchange - '1', 0, 4);
  Package p = Header(3, protocol, '0');
  p.Char(10, char('1' + i)).Utf8(11, kNames[i]).Text(12, now_()).Char(13, exchange_states_[i]);
  return p;
}

Package Desk::MessagePackage(const Message& m, uint16_t protocol) const {
  Package p = Header(3, protocol, '0');
  // The send time is part of the terminal's key of a message: it never changes.
  p.Text(33, std::to_string(m.id)).Char(34, m.type).Text(35, "admin").Text(36, m.sent);
  p.Utf8(70, m.title).Utf8(37, m.content).Text(66, trading_day_);
  if (!m.account.empty()) p.Text(8, m.account);
  return p;
}

DeskResult Desk::SetExchangeState(char exchange, char state) {
  DeskResult out;
  if (exchange < '1' || exchange > '5') return out;
  exchange_states_[exchange - '1'] = state;
  out.pushes.push_back(ExchangePackage(exchange, 0x9001));
  return out;
}

DeskResult Desk::Publish(Message m) {
  DeskResult out;
  if (m.sent.empty()) m.sent = now_();
  out.pushes.push_back(MessagePackage(m, m.account.empty() ? 0x9015 : 0x9016));
  messages_.push_back(std::move(m));
  return out;
}

void Desk::AddPosition(Position p) {
  if (Position* held = FindPosition(p.account, p.commodity, p.direct)) {
    held->avg_price = (held->avg_price * held->vol + p.avg_price * p.vol) / std::max(1, held->vol + p.vol);
    held->vol += p.vol;
    held->today_vol += p.today_vol;
  } else {
    positions_.push_back(std::move(p));
  }
}

Package Desk::QuotePackage(const Contract& c, uint16_t protocol) const {
  const Quote q = market_.QuoteOf(c.code);
  Package p = Header(3, protocol, '0');
  p.Char(10, c.exchange).Text(20, c.code).Utf8(21, c.name).Char(22, '1');
  p.Float(57, q.settle).Float(58, q.pre_settle).Float(59, q.pre_close).Int(60, q.pre_open_interest);
  p.Float(61, q.open).Float(62, q.limit_up).Float(63, q.limit_down).Float(64, q.close).Float(65, q.settle);
  p.Float(47, q.average).Float(45, q.high).Float(55, q.life_high).Float(56, q.life_low).Float(44, q.last);
  p.Float(46, q.low).Int(50, q.open_interest).Int(51, q.volume).Int(52, q.last_volume).Float(53, q.turnover);
  p.Float(38, q.ask[0]).Float(39, q.bid[0]).Int(40, q.ask_lot[0]).Int(41, q.bid_lot[0]);
  for (int i = 1; i < 5; ++i) {
    const uint8_t base = uint8_t(96 + 4 * (i - 1));  // bid price, bid lot, ask price, ask lot
    p.Float(base, q.bid[i]).Int(base + 1, q.bid_lot[i]).Float(base + 2, q.ask[i]).Int(base + 3, q.ask_lot[i]);
  }
  p.Text(54, now_());
  return p;
}

Package Desk::CombinationQuotePackage(const Combination& c, uint16_t protocol) const {
  const Quote a = market_.QuoteOf(c.leg1), b = market_.QuoteOf(c.leg2);
  Package p = Header(3, protocol, '0');
  // The exchange's own spread book: a little wider than the legs make it, thin.
  const double bid = a.bid[0] - b.ask[0], ask = a.ask[0] - b.bid[0];
  p.Char(10, c.exchange).Text(20, c.leg1).Text(31, c.leg2).Int(32, c.cmb_type);
  p.Float(38, ask).Float(39, bid).Int(40, 1 + a.ask_lot[0] % 5).Int(41, 1 + a.bid_lot[0] % 5);
  p.Int(42, 0).Int(43, 0).Float(85, bid).Float(86, ask);
  p.Int(87, std::min(a.bid_lot[0], b.ask_lot[0])).Int(88, std::min(a.ask_lot[0], b.bid_lot[0]));
  return p;
}

std::vector<Package> Desk::DepthPackages(const Contract& c) const {
  const Quote q = market_.QuoteOf(c.code);
  std::vector<Package> levels;
  char price[32];
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 5; ++i) {
      Package p;
      const double px = side == 0 ? q.bid[i] : q.ask[i];
      const int lot = side == 0 ? q.bid_lot[i] : q.ask_lot[i];
      std::snprintf(price, sizeof price, "%.4f", px);
      // The level's price travels as text in field 21, its volume as text in 16.
      p.Text(8, "depth").Text(20, c.code).Char(10, c.exchange).Char(13, side == 0 ? '1' : '3').Char(22, '1');
      p.Text(21, price).Text(31, std::to_string(i + 1)).Text(33, std::to_string(lot));
      p.Text(14, std::to_string(lot)).Text(16, std::to_string(lot));
      levels.push_back(std::move(p));
    }
  return Chain(std::move(levels), 3, 0x1020);
}

DeskResult Desk::Handle(const Package& r, const Account& a) {
  if (r.group == 2 && r.protocol >= 0x2001 && r.protocol <= 0x2004) return PlaceOrder(r, a);
  if (r.group == 2 && r.protocol == 0x2010) return CancelOrder(r, a);
  if (r.group == 2 && r.protocol == 0x2019) return SubmitParked(r, a);
  if (r.group == 2 && r.protocol == 0x2029) return CancelHeld(r, a);
  if (r.group == 1 && r.protocol == 0x2080) return Bank(r, a);
  if (r.group == 1 && r.protocol == 0x2002) return ChangePassword(r, a);
  return Query(r, a);
}

DeskResult Desk::PlaceOrder(const Package& r, const Account& asker) {
  DeskResult out;
  const std::string account = r.Str(8).empty() ? asker.id : r.Str(8);
  Account* acc = FindAccount(account);
  if (!acc || !Accessible(asker, account)) {
    out.replies.push_back(ErrorReply(r, 11, "无权操作该帐号"));
    return out;
  }
  const Contract* c = market_.Find(r.Str(18));
  const Contract* c2 = r.Str(20).empty() ? nullptr : market_.Find(r.Str(20));
  const int vol = int(r.Num(37));
  const char direct = r.Chr(29), offset = r.Chr(28);
  if (!c || (r.protocol == 0x2004 && !c2)) {
    out.replies.push_back(ErrorReply(r, 12, "合约不存在"));
    return out;
  }
  if (vol <= 0 || vol > 1000) {
    out.replies.push_back(ErrorReply(r, 13, "委托数量错误"));
    return out;
  }
  if ((direct != '1' && direct != '3') || (offset != '1' && offset != '2' && offset != '3')) {
    out.replies.push_back(ErrorReply(r, 14, "买卖或开平标志错误"));
    return out;
  }
  const double price = r.Dbl(30);
  const Quote q = market_.QuoteOf(c->code);
  if (r.protocol == 0x2001 && !c2 && (price <= 0 || price > q.limit_up + 1e-9 || price < q.limit_down - 1e-9)) {
    out.replies.push_back(ErrorReply(r, 15, "委托价格超出涨跌停板"));
    return out;
  }
  if (offset != '1') {
    // Closing a long sells, closing a short buys.
    const char held = direct == '1' ? '3' : '1';
    // Where today's lots are apart, '2' closes today's and '3' older ones.
    const bool split = SplitsToday(c->exchange);
    int pending = 0;
    for (const auto& o : orders_)
      if (o.account == account && o.commodity == c->code && o.direct == direct && o.offset != '1' &&
          (!split || o.offset == offset) && IsWorking(o.status))
        pending += o.vol - o.cvol;
    const Position* pos = FindPosition(account, c->code, held);
    const int closable = !pos ? 0 : !split ? pos->vol : offset == '2' ? pos->today_vol : pos->vol - pos->today_vol;
    if (closable - pending < vol) {
      out.replies.push_back(ErrorReply(r, 16, "可平仓量不足"));
      return out;
    }
  }

  Order o;
  o.request = r.protocol;
  o.order_no = Fmt("%08lld", next_order_);
  o.local_no = Fmt("L%07lld", next_order_);
  o.sys_no = Fmt("%012lld", 100000000000LL + next_order_);
  ++next_order_;
  o.account = account;
  o.exchange = c->exchange;
  o.commodity = c->code;
  o.commodity2 = c2 ? c2->code : "";
  o.direct = direct;
  o.offset = offset;
  o.hedge = r.Chr(27, '1');
  o.ctype = r.Chr(81, '1');
  o.commit_mode = r.Chr(21, '1');
  o.match_condition = r.Chr(36, '3');
  o.trigger_mode = r.Chr(31);
  o.trigger_condition = r.Chr(32);
  o.trigger_price = r.Dbl(33);
  o.stop_lose = r.Dbl(34);
  o.stop_profit = r.Dbl(35);
  o.price = price;
  o.vol = vol;
  o.order_type = int(r.Num(24, r.protocol == 0x2002 ? 1 : 0));
  o.cmb_type = c2 ? int(r.Num(19, 1)) : 99;
  o.tag1 = r.Str(46);
  o.tag2 = r.Str(57);
  o.echo = r.Str(61);
  o.order_time = now_();
  o.valid_time = r.Str(39).empty() ? trading_day_ : r.Str(39);
  o.stream = ++order_stream_;

  const Contract& margin_of = *c;
  const double need = vol * (price > 0 ? price : q.last) * margin_of.unit * margin_of.margin_rate;
  if (offset == '1' && need > Available(*acc)) {
    o.status = 12;  // 资金不足
    orders_.push_back(o);
    out.replies.push_back(OrderPackage(o, ReplyOf(r.protocol)));
    return out;
  }

  if (o.commit_mode == '5') {
    o.status = 6;  // parked until submitted
  } else if (o.commit_mode == '4' || o.commit_mode == '2') {
    o.status = o.commit_mode == '4' ? 17 : 22;  // held by the server until its trigger
  } else if (r.protocol == 0x2003) {
    o.status = o.stop_profit > 0 && o.stop_lose <= 0 ? 25 : 24;
  } else {
    o.status = 1;
  }
  orders_.push_back(o);
  Order& stored = orders_.back();
  out.replies.push_back(OrderPackage(stored, ReplyOf(r.protocol)));
  if (stored.status == 1) {
    out.pushes.push_back(Advance(stored, 2, PushOf(stored.request)));  // queued at the exchange
  }
  out.Append(Match());
  return out;
}

DeskResult Desk::CancelOrder(const Package& r, const Account& asker) {
  DeskResult out;
  const std::string no = r.Str(87);
  for (auto& o : orders_) {
    if (o.order_no != no && !(no.empty() && !r.Str(16).empty() && o.sys_no == r.Str(16))) continue;
    if (!Accessible(asker, o.account)) break;
    if (!(o.status == 1 || o.status == 2 || o.status == 10 || o.status == 24 || o.status == 25)) {
      out.replies.push_back(ErrorReply(r, 21, "该委托已不能撤单"));
      return out;
    }
    out.replies.push_back(Advance(o, 4, 0x3010));  // cancel asked
    o.cancel_time = now_();
    out.pushes.push_back(Advance(o, 5, 0x9010));
    return out;
  }
  out.replies.push_back(ErrorReply(r, 22, "委托不存在"));
  return out;
}

DeskResult Desk::SubmitParked(const Package& r, const Account& asker) {
  DeskResult out;
  for (auto& o : orders_) {
    if (o.order_no != r.Str(87) || !Accessible(asker, o.account)) continue;
    if (o.status != 6) break;
    out.replies.push_back(Advance(o, 8, 0x3019));  // sent
    out.pushes.push_back(Advance(o, 2, 0x9019));
    out.Append(Match());
    return out;
  }
  out.replies.push_back(ErrorReply(r, 23, "埋单不存在"));
  return out;
}

DeskResult Desk::CancelHeld(const Package& r, const Account& asker) {
  DeskResult out;
  for (auto& o : orders_) {
    if (o.order_no != r.Str(87) || !Accessible(asker, o.account)) continue;
    if (o.status != 6 && o.status != 17 && o.status != 22) break;
    o.cancel_time = now_();
    out.replies.push_back(Advance(o, o.status == 6 ? 7 : o.status == 17 ? 18 : 23, 0x3029));
    return out;
  }
  out.replies.push_back(ErrorReply(r, 24, "该委托已不能删除"));
  return out;
}

void Desk::ApplyFill(Order& o, const std::string& code, char direct, int vol, double price, DeskResult& out) {
  const Contract* c = market_.Find(code);
  Fill f;
  f.match_no = Fmt("%08lld", next_match_++);
  f.order_no = o.order_no;
  f.sys_no = o.sys_no;
  f.local_no = o.local_no;
  f.account = o.account;
  f.exchange = c ? c->exchange : o.exchange;
  f.commodity = code;
  f.direct = direct;
  f.offset = o.offset;
  f.hedge = o.hedge;
  f.price = o.price;
  f.cprice = price;
  f.cvol = vol;
  f.ctime = now_();
  f.fee = c ? c->fee_per_lot * vol : 0;
  f.stream = ++fill_stream_;
  fills_.push_back(f);
  out.pushes.push_back(FillPackage(f, 0x9020));

  Position* touched = nullptr;
  if (o.offset == '1') {
    Position* p = FindPosition(o.account, code, direct);
    if (!p) {
      positions_.push_back({o.account, f.exchange, code, direct, o.hedge, 0, 0, 0});
      p = &positions_.back();
    }
    p->avg_price = (p->avg_price * p->vol + price * vol) / (p->vol + vol);
    p->vol += vol;
    p->today_vol += vol;
    touched = p;
  } else if (Position* p = FindPosition(o.account, code, direct == '1' ? '3' : '1')) {
    Close cl;
    cl.liquidate_no = Fmt("%08lld", next_close_++);
    cl.account = o.account;
    cl.commodity = code;
    cl.exchange = f.exchange;
    cl.direct = direct;
    cl.hedge = o.hedge;
    cl.vol = vol;
    cl.open_price = p->avg_price;
    cl.close_price = price;
    cl.profit = (price - p->avg_price) * vol * (c ? c->unit : 1) * (p->direct == '1' ? 1 : -1);
    cl.match_no = f.match_no;
    cl.time = f.ctime;
    cl.stream = ++close_stream_;
    closes_.push_back(cl);
    out.pushes.push_back(ClosePackage(cl, 0x9025));
    // Closing today's lots takes them from today's; older lots go first otherwise.
    if (o.offset == '2')
      p->today_vol -= std::min(vol, p->today_vol);
    p->vol -= vol;
    p->today_vol = std::min(p->today_vol, p->vol);
    touched = p;
  }
  if (touched)
    for (auto& pkg : PositionPackages(*touched, 0x9023, true)) out.pushes.push_back(std::move(pkg));
}

DeskResult Desk::FillOrder(Order& o, double leg1_price, double leg2_price) {
  DeskResult out;
  const int vol = o.vol - o.cvol;
  ApplyFill(o, o.commodity, o.direct, vol, leg1_price, out);
  if (!o.commodity2.empty()) ApplyFill(o, o.commodity2, char(100 - o.direct), vol, leg2_price, out);
  o.cprice = o.commodity2.empty() ? leg1_price : leg1_price - leg2_price;
  o.cvol = o.vol;
  // The order's change goes first, then the fills and positions it made.
  out.pushes.insert(out.pushes.begin(), Advance(o, 3, PushOf(o.request)));
  if (const Account* a = FindAccount(o.account)) out.pushes.push_back(FundsPackage(*a, 0x9021));
  return out;
}

DeskResult Desk::Match() {
  DeskResult out;
  for (auto& o : orders_) {
    if (o.status != 2 && o.status != 24 && o.status != 25 && o.status != 17 && o.status != 22) continue;
    const Quote q = market_.QuoteOf(o.commodity);
    const bool buy = o.direct == '1';
    if (o.status != 2) {
      // Held orders wait for their trigger on the last price.
      const double trig = o.trigger_price > 0 ? o.trigger_price : (o.status == 25 ? o.stop_profit : o.stop_lose);
      const bool up = o.trigger_condition ? o.trigger_condition == '1' : (o.status == 25 ? !buy : buy);
      if (trig <= 0 || !(up ? q.last >= trig - 1e-9 : q.last <= trig + 1e-9)) continue;
      out.pushes.push_back(Advance(o, 8, PushOf(o.request)));  // triggered and sent
      o.status = 2;
      if (o.request == 0x2003) o.price = 0;  // a triggered stop goes at the market
    }
    if (o.commodity2.empty()) {
      const double counter = buy ? q.ask[0] : q.bid[0];
      const bool at_market = o.price <= 0 || o.request == 0x2002;
      if (at_market || (buy ? o.price >= counter - 1e-9 : o.price <= counter + 1e-9))
        out.Append(FillOrder(o, counter, 0));
    } else {
      const Quote q2 = market_.QuoteOf(o.commodity2);
      const double p1 = buy ? q.ask[0] : q.bid[0], p2 = buy ? q2.bid[0] : q2.ask[0];
      const double spread = p1 - p2;
      if (buy ? o.price >= spread - 1e-9 : o.price <= spread + 1e-9) out.Append(FillOrder(o, p1, p2));
    }
  }
  return out;
}

DeskResult Desk::ChangePassword(const Package& r, const Account& asker) {
  DeskResult out;
  Account* a = FindAccount(r.Str(8).empty() ? asker.id : r.Str(8));
  if (!a || a->id != asker.id || r.Str(13) != a->password) {
    out.replies.push_back(ErrorReply(r, 31, "原密码错误"));
    return out;
  }
  const std::string next = Trim(r.Str(14));
  const bool printable = std::all_of(next.begin(), next.end(), [](char ch) { return ch > 32 && ch < 127; });
  if (next.size() < 6 || next.size() > 16 || !printable) {
    out.replies.push_back(ErrorReply(r, 32, "新密码须为6到16位可见字符"));
    return out;
  }
  a->password = next;
  Package p = Header(1, 0x3002, '0');
  p.Text(8, a->id).Char(18, '0').Text(13, next).Text(14, next);
  out.replies.push_back(std::move(p));
  return out;
}

DeskResult Desk::BankStarted(const std::string& account, const std::string& code, double amount) {
  DeskResult out;
  Account* a = FindAccount(account);
  if (!a || a->banks.empty()) return out;
  BankAccount& b = a->banks.front();
  const bool in = code == "11";
  if (in) {
    b.balance -= amount;
    a->deposit += amount;
  } else {
    b.balance += amount;
    a->withdraw += amount;
  }
  const std::string stamp = now_();
  BankRecord rec{code, "B1", "B6", b.bank_id, b.number, a->id, a->name, Money(amount),
                 Fmt("B%08lld", next_bank_), Fmt("F%08lld", next_bank_), stamp.substr(0, 4) + stamp.substr(5, 2) + stamp.substr(8, 2),
                 stamp.substr(11, 2) + stamp.substr(14, 2) + stamp.substr(17, 2), "02", "0000", b.branch};
  ++next_bank_;
  bank_records_.push_back(rec);
  out.pushes.push_back(BankRecordPackage(rec, 0x9080));
  out.pushes.push_back(FundsPackage(*a, 0x9021));
  return out;
}

DeskResult Desk::Bank(const Package& r, const Account& asker) {
  DeskResult out;
  const std::string code = Trim(r.Str(37));
  Account* a = FindAccount(asker.id);
  if (!a || (a->type != '8' && a->type != '9')) {
    out.replies.push_back(ErrorReply(r, 41, "只有个人客户可以银期转帐"));
    return out;
  }
  const std::string stamp = now_();
  const std::string ymd = stamp.substr(0, 4) + stamp.substr(5, 2) + stamp.substr(8, 2);
  const std::string hms = stamp.substr(11, 2) + stamp.substr(14, 2) + stamp.substr(17, 2);
  if (code == "67") {
    std::vector<Package> items;
    for (const auto& b : a->banks) {
      Package p;
      p.Text(33, b.branch).Text(8, a->id).Text(20, b.bank_id).Text(9, b.number).Utf8(16, a->name);
      p.Text(19, a->id_number).Text(66, ymd).Text(102, hms).Text(36, "Y").Text(37, "67");
      items.push_back(std::move(p));
    }
    out.replies = Chain(std::move(items), 1, 0x3080);
    return out;
  }
  if (code == "66") {
    std::vector<Package> items;
    for (const auto& rec : bank_records_)
      if (rec.account == a->id) items.push_back(BankRecordPackage(rec, 0x3080));
    out.replies = Chain(std::move(items), 1, 0x3080);
    if (out.replies.size() == 1 && out.replies[0].Chr(4) == '2') out.replies[0].Text(37, "66");
    return out;
  }
  BankAccount* bank = nullptr;
  for (auto& b : a->banks)
    if (b.bank_id == Trim(r.Str(20)) && b.number == Trim(r.Str(9))) bank = &b;
  if (!bank) {
    out.replies.push_back(ErrorReply(r, 42, "银行帐号不存在"));
    return out;
  }
  // The construction bank takes no bank password from the terminal.
  const bool bank_password_ok = bank->bank_id == "4" || r.Str(13) == bank->password;
  if (code == "31" || code == "32") {
    Package p = Header(1, 0x3080, '0');
    p.Text(37, code).Text(20, bank->bank_id).Text(9, bank->number).Text(8, a->id);
    if (code == "31" && !bank_password_ok)
      p.Text(63, "0.00").Text(104, "E001");
    else
      p.Text(63, Money(code == "31" ? bank->balance : std::max(0.0, Available(*a)))).Text(104, "0000");
    out.replies.push_back(std::move(p));
    return out;
  }
  if (code != "01" && code != "02") {
    out.replies.push_back(ErrorReply(r, 43, "不支持的交易码"));
    return out;
  }
  if (r.Str(14) != a->password) {
    out.replies.push_back(ErrorReply(r, 44, "资金密码错误"));
    return out;
  }
  char* end = nullptr;
  const std::string amount_text = Trim(r.Str(63));
  const double amount = std::strtod(amount_text.c_str(), &end);
  if (amount_text.empty() || *end != 0 || !(amount > 0) || amount > 1e12) {
    out.replies.push_back(ErrorReply(r, 45, "转帐金额错误"));
    return out;
  }
  BankRecord rec{code, "S0", "B4", bank->bank_id, bank->number, a->id, a->name, Money(amount),
                 Fmt("B%08lld", next_bank_), Fmt("F%08lld", next_bank_), ymd, hms, "02", "0000", bank->branch};
  ++next_bank_;
  if (code == "01" && !bank_password_ok) {
    rec.state = "03";
    rec.bank_return = "E001";
  } else if (code == "01" ? amount > bank->balance : amount > Available(*a)) {
    rec.state = "03";
    rec.bank_return = "E002";
  } else if (code == "01") {
    bank->balance -= amount;
    a->deposit += amount;
  } else {
    bank->balance += amount;
    a->withdraw += amount;
  }
  bank_records_.push_back(rec);
  out.replies.push_back(BankRecordPackage(rec, 0x3080));
  if (rec.state == "02") out.pushes.push_back(FundsPackage(*a, 0x9021));
  return out;
}

DeskResult Desk::Query(const Package& r, const Account& asker) {
  DeskResult out;
  const uint16_t reply = ReplyOf(r.protocol);
  std::vector<Package> items;
  const std::string wanted = r.Str(8);
  auto by_stream = [&](int stream) { return stream > r.Num(6); };
  if (r.group == 1 && r.protocol == 0x0004) {
    for (const auto& id : AccountsFor(asker, wanted)) {
      const Account* a = FindAccount(id);
      Package p;
      p.Text(8, a->id).Int(10, 0).Char(11, a->type).Char(18, a->state).Utf8(16, a->name).Utf8(17, "模拟客户");
      p.Text(19, a->id_number).Text(20, "demo@example.com").Utf8(21, "允许显示客户信息").Utf8(22, "本机");
      p.Text(23, settlement_date_).Char(25, '1').Int(26, 1).Char(27, '1').Text(28, "DEFAULT").Text(24, "1").Text(29, "1");
      items.push_back(std::move(p));
    }
  } else if (r.group == 1 && r.protocol == 0x0021) {
    for (const auto& id : AccountsFor(asker, wanted)) items.push_back(FundsPackage(*FindAccount(id), reply));
  } else if (r.group == 1 && r.protocol == 0x0029) {
    for (const auto& c : market_.Contracts()) {
      Package p;
      p.Text(8, "0").Char(41, c.exchange).Text(42, c.code).Char(43, '1').Float(47, 0.00005).Float(49, 0.00005);
      p.Float(50, c.fee_per_lot).Float(52, c.fee_per_lot).Char(53, '1').Float(54, c.margin_rate).Float(61, c.margin_rate);
      items.push_back(std::move(p));
    }
  } else if (r.group == 1 && r.protocol == 0x0034) {
    for (char ex : {'1', '2', '3', '4', '5'}) {
      if (r.Chr(41, '*') != '*' && r.Chr(41) != ex) continue;
      Package p;
      p.Char(41, ex).Float(71, 0).Float(72, 0).Float(86, 50000000).Float(87, 50000000).Float(91, 0).Float(92, 0);
      p.Float(94, 0).Float(77, 0);
      items.push_back(std::move(p));
    }
  } else if (r.group == 1 && r.protocol == 0x0068) {
    // No account has margin parameters of its own: the contracts' defaults apply.
  } else if (r.group == 2 && r.protocol == 0x0011) {
    for (const auto& o : orders_)
      if (Accessible(asker, o.account) && (wanted == "*" || wanted == o.account) && by_stream(o.stream))
        items.push_back(OrderPackage(o, reply));
  } else if (r.group == 2 && r.protocol == 0x0020) {
    for (const auto& f : fills_)
      if (Accessible(asker, f.account) && (wanted == "*" || wanted == f.account) && by_stream(f.stream))
        items.push_back(FillPackage(f, reply));
  } else if (r.group == 2 && r.protocol == 0x0025) {
    for (const auto& cl : closes_)
      if (Accessible(asker, cl.account) && (wanted == "*" || wanted == cl.account) && by_stream(cl.stream))
        items.push_back(ClosePackage(cl, reply));
  } else if (r.group == 2 && r.protocol == 0x0023) {
    for (const auto& p : positions_)
      if (Accessible(asker, p.account) && (wanted == "*" || wanted == p.account))
        for (auto& pkg : PositionPackages(p, reply, false)) items.push_back(std::move(pkg));
  } else if (r.group == 2 && r.protocol == 0x0024) {
    // Combination fills are kept as their legs' positions.
  } else if (r.group == 3 && r.protocol == 0x0001) {
    for (char ex = '1'; ex <= '5'; ++ex) items.push_back(ExchangePackage(ex, reply));
  } else if (r.group == 3 && r.protocol == 0x0004) {
    std::vector<std::string> seen;
    for (const auto& c : market_.Contracts()) {
      if (std::find(seen.begin(), seen.end(), c.goods) != seen.end()) continue;
      seen.push_back(c.goods);
      Package p;
      p.Char(10, c.exchange).Text(14, c.goods).Text(15, "*").Utf8(16, c.goods_name).Int(17, c.unit);
      p.Float(18, c.tick).Float(19, 0);
      items.push_back(std::move(p));
    }
  } else if (r.group == 3 && r.protocol == 0x0005) {
    for (const auto& c : market_.Contracts()) {
      Package p;
      p.Char(10, c.exchange).Text(20, c.code).Utf8(21, c.name).Char(23, 'N').Char(22, '1');
      p.Text(24, trading_day_).Text(25, trading_day_).Text(26, trading_day_).Int(17, c.unit).Float(28, c.tick);
      p.Char(46, '1').Float(47, 0.00005).Float(48, 0).Float(49, 0.00005).Float(50, c.fee_per_lot);
      p.Float(51, 0).Float(52, c.fee_per_lot).Char(53, '1').Float(54, c.margin_rate).Char(60, '1');
      p.Float(61, c.margin_rate).Text(69, c.goods);
      items.push_back(std::move(p));
    }
  } else if (r.group == 3 && r.protocol == 0x0008) {
    for (const auto& c : market_.Combinations()) {
      Package p;
      p.Char(10, c.exchange).Text(20, c.leg1).Text(31, c.leg2).Int(32, c.cmb_type).Char(23, 'N');
      items.push_back(std::move(p));
    }
  } else if (r.group == 3 && (r.protocol == 0x0015 || r.protocol == 0x0016)) {
    const bool priv = r.protocol == 0x0016;
    for (const auto& m : messages_) {
      if (m.id <= r.Num(33) || priv != !m.account.empty()) continue;
      if (priv && m.account != asker.id) continue;
      items.push_back(MessagePackage(m, reply));
    }
  } else if (r.group == 3 && r.protocol == 0x0017) {
    const std::string account = wanted.empty() || wanted == "*" ? asker.id : wanted;
    const Account* a = FindAccount(account);
    if (a && Accessible(asker, account)) {
      char head[512];
      std::snprintf(head, sizeof head,
                    "客户号：%s  日期：%s\r\n上日结存：%.2f  出入金：%.2f  平仓盈亏：%.2f  手续费：%.2f\r\n",
                    a->id.c_str(), r.Str(81).c_str(), a->pre_balance, 0.0, 0.0, 0.0);
      std::string body = std::string(head) + std::string(40, '-') + "\r\n";
      for (const auto& p : positions_)
        if (p.account == account)
          body += p.commodity + (p.direct == '1' ? " 买 " : " 卖 ") + std::to_string(p.vol) + "\r\n";
      body += "本结算单仅供模拟交易使用，如有疑问请联系客户服务。\r\n";
      std::string text = ToGbk(body);
      // Statements come in pieces of at most 120 bytes, never splitting a character.
      while (!text.empty()) {
        std::string piece = GbkCut(text, 120);
        text.erase(0, piece.size());
        Package p;
        p.Text(8, account).Text(81, r.Str(81)).Text(37, piece).Char(82, a->settlement_agreed ? 'Y' : 'N');
        items.push_back(std::move(p));
      }
    }
  } else if (r.group == 3 && r.protocol == 0x2018) {
    const std::string account = wanted.empty() || wanted == "*" ? asker.id : wanted;
    Account* a = FindAccount(account);
    if (!a || !Accessible(asker, account)) {
      out.replies.push_back(ErrorReply(r, 51, "客户不存在"));
      return out;
    }
    a->settlement_agreed = r.Chr(82) == 'Y' || r.Chr(82) == '1';
    Package p = Header(3, 0x3018, '0');
    p.Text(8, account).Char(80, '1').Char(82, a->settlement_agreed ? 'Y' : 'N');
    out.replies.push_back(std::move(p));
    return out;
  } else if (r.group == 3 && r.protocol == 0x0020) {
    const Contract* c = market_.Find(r.Str(20));
    if (!c) {
      out.replies.push_back(ErrorReply(r, 52, "合约不存在"));
      return out;
    }
    out.replies = DepthPackages(*c);
    return out;
  } else if (r.group == 3 && r.protocol == 0x0030) {
    // Point values follow the commodities' units: nothing of their own.
  } else {
    out.replies.push_back(ErrorReply(r, 99, "不支持的请求"));
    return out;
  }
  out.replies = Chain(std::move(items), r.group, reply);
  return out;
}

}  // namespace sim::corvord
