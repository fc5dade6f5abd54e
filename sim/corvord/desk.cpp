/*
 * Turns trading requests into changes of in-memory books and into reply and push packages. Handle
 * picks a handler by group and protocol; the handler checks the request, changes the books and
 * returns a DeskResult. An order waits in orders_ and moves by its status number, while Match
 * compares the waiting ones with the quotes and passes those within reach to FillOrder, which
 * calls ApplyFill once per leg to record fills, closes and positions. Funds are not kept as a
 * running balance: Available works them out from these lists, so each step has to update the lists
 * before a funds package is built.
 */
#include "sim/corvord/desk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sim/corvord/desk_internal.h"
#include "sim/gbk.h"

namespace sim::corvord {

using namespace desk_detail;

// Replies and pushes keep their order, with those of `o` placed after the ones already here, so
// callers append in the order things happened.
void DeskResult::Append(DeskResult&& o) {
  for (auto& p : o.replies) replies.push_back(std::move(p));
  for (auto& p : o.pushes) pushes.push_back(std::move(p));
}

// The clock is called here already, so `now` must be ready to use. The first ten characters,
// "yyyy-mm-dd", become the trading day, and the settlement date is derived from it.
Desk::Desk(Market& market, std::function<std::string()> now) : market_(market), now_(std::move(now)) {
  trading_day_ = now_().substr(0, 10);
  settlement_date_ = PreviousWeekday(trading_day_);
}

// An account without banks gets two default ones, so BankStarted has a first bank to work on. The
// returned reference points into a vector and can dangle after the next AddAccount.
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

// Fields 1 to 4 form the head of each package built here. Chain and ErrorReply rely on this
// numbering.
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
    // Only fields above 4 are copied from the item, so its own head cannot overwrite the new one
    // and its chain mark.
    for (auto& [fid, v] : items[i].fields)
      if (fid > 4) h.fields[fid] = v;
    items[i] = std::move(h);
  }
  return items;
}

// Starts from a normal head and then overwrites fields 2 and 3 with the code and text. The account
// in field 8 is echoed only if the request had one.
Package Desk::ErrorReply(const Package& r, int code, const std::string& text_utf8) const {
  Package p = Header(r.group, ReplyProtocol(r.protocol), '0');
  p.Int(2, code).Utf8(3, text_utf8);
  if (r.Has(8)) p.Text(8, r.Str(8));
  return p;
}

// Askers of type '8' or '9' may act for their own id only; other types pass for any id, even one
// that does not exist, so callers check existence separately.
bool Desk::Accessible(const Account& asker, const std::string& account) const {
  return asker.type != '8' && asker.type != '9' ? true : account == asker.id;
}

std::vector<std::string> Desk::AccountsFor(const Account& asker, const std::string& wanted) const {
  std::vector<std::string> out;
  for (const auto& a : accounts_)
    if ((wanted == "*" || wanted.empty() || wanted == a.id) && Accessible(asker, a.id) && (a.type == '8' || a.type == '9'))
      out.push_back(a.id);
  // An asker of type '8' or '9' gets at least its own id, even after naming another account. For
  // other types the list can stay empty.
  if (out.empty() && (asker.type == '8' || asker.type == '9')) out.push_back(asker.id);
  return out;
}

// Account, contract, direction and hedge flag together identify a position, so a long and a short
// on one contract are two entries. The pointer is valid only until positions_ grows.
Position* Desk::FindPosition(const std::string& account, const std::string& code, char direct, char hedge) {
  for (auto& p : positions_)
    if (p.account == account && p.commodity == code && p.direct == direct && p.hedge == hedge) return &p;
  return nullptr;
}

const Position* Desk::FindPosition(const std::string& account, const std::string& code, char direct,
                                   char hedge) const {
  // Casting const away is harmless here because the other overload only searches.
  return const_cast<Desk*>(this)->FindPosition(account, code, direct, hedge);
}

std::vector<Position> Desk::Positions() const { return positions_; }

// Sums lots x average price x unit x rate over the single positions; a contract the market does
// not know adds nothing.
double Desk::Margin(const std::string& account) const {
  double m = 0;
  for (const auto& p : positions_)
    if (p.account == account)
      if (const Contract* c = market_.Find(p.commodity)) m += p.vol * p.avg_price * c->unit * MarginRate(account, *c);
  // A pair holds the margin of its dearer leg only.
  for (const auto& x : cmb_positions_) {
    if (x.account != account) continue;
    const Contract* a = market_.Find(x.leg1);
    const Contract* b = market_.Find(x.leg2);
    // With 2 pairs at 3000 and 3100, unit 10 and rate 0.1 on both legs, this adds 2 x 3100 = 6200
    // rather than 12200 for both legs.
    if (a && b)
      m += x.vol * std::max(x.price1 * a->unit * MarginRate(account, *a), x.price2 * b->unit * MarginRate(account, *b));
  }
  return m;
}

// Values open lots at the last price. A short of 2 lots opened at 3000 with last 2990 and unit 10
// gives -10 x 2 x 10 x -1 = +200.
double Desk::FloatProfit(const std::string& account) const {
  double f = 0;
  for (const auto& p : positions_)
    if (p.account == account)
      if (const Contract* c = market_.Find(p.commodity))
        f += (market_.QuoteOf(p.commodity).last - p.avg_price) * p.vol * c->unit * (p.direct == '1' ? 1 : -1);
  for (const auto& x : cmb_positions_) {
    if (x.account != account) continue;
    const int sign = x.direct == '1' ? 1 : -1;
    if (const Contract* a = market_.Find(x.leg1)) f += (market_.QuoteOf(x.leg1).last - x.price1) * x.vol * a->unit * sign;
    // Leg 2 is held on the side opposite to leg 1, so its gain enters with the reversed sign.
    if (const Contract* b = market_.Find(x.leg2)) f -= (market_.QuoteOf(x.leg2).last - x.price2) * x.vol * b->unit * sign;
  }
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
  // Only the unfilled rest is frozen: an order for 5 lots with 2 filled freezes 3, since the
  // filled 2 already count in Margin. An order without a positive price is valued at the last
  // price.
  for (const auto& o : orders_)
    if (o.account == a.id && o.offset == '1' && IsWorking(o.status))
      if (const Contract* c = market_.Find(o.commodity))
        frozen += (o.vol - o.cvol) * (o.price > 0 ? o.price : market_.QuoteOf(o.commodity).last) * c->unit * MarginRate(a.id, *c);
  return a.pre_balance + a.deposit - a.withdraw + CloseProfit(a.id) + FloatProfit(a.id) - Fees(a.id) - Margin(a.id) - frozen;
}


// The package is built from the order as it stands at this moment, so anything it should show must
// be set before the call. Each state change takes a fresh stream number.
Package Desk::Advance(Order& o, int status, uint16_t protocol) {
  o.status = status;
  o.stream = ++order_stream_;
  return OrderPackage(o, protocol);
}

DeskResult Desk::SetExchangeState(char exchange, char state) {
  DeskResult out;
  // Codes '1' to '5' map to indexes 0 to 4 of exchange_states_; any other code changes nothing and
  // gives an empty result.
  if (exchange < '1' || exchange > '5') return out;
  exchange_states_[exchange - '1'] = state;
  out.pushes.push_back(ExchangePackage(exchange, 0x9001));
  return out;
}

DeskResult Desk::Publish(Message m) {
  DeskResult out;
  if (m.sent.empty()) m.sent = now_();
  // The package is built before the message is moved into the list, because `m` is not usable
  // afterwards. An empty account makes it a bulletin.
  out.pushes.push_back(MessagePackage(m, m.account.empty() ? 0x9015 : 0x9016));
  messages_.push_back(std::move(m));
  return out;
}

void Desk::AddPosition(Position p) {
  if (Position* held = FindPosition(p.account, p.commodity, p.direct, p.hedge)) {
    // The average is weighted before the volumes change: 2 lots at 3000 plus 1 at 3030 give 9030 /
    // 3 = 3010. The lower bound of 1 prevents a division by zero when both sides have no lots.
    held->avg_price = (held->avg_price * held->vol + p.avg_price * p.vol) / std::max(1, held->vol + p.vol);
    held->vol += p.vol;
    held->today_vol += p.today_vol;
  } else {
    positions_.push_back(std::move(p));
  }
}

// The tests run from specific to general, and whatever no branch claims goes to Query. A new
// request kind therefore needs its branch above that last line.
DeskResult Desk::Handle(const Package& r, const Account& a) {
  if (r.group == 2 && r.protocol >= 0x2001 && r.protocol <= 0x2004) return PlaceOrder(r, a);
  if (r.group == 2 && (r.protocol == 0x2005 || r.protocol == 0x2006 || r.protocol == 0x2008)) return PlaceRequest(r, a);
  if (r.group == 2 && r.protocol == 0x2010) return CancelOrder(r, a);
  if (r.group == 2 && r.protocol == 0x2019) return SubmitParked(r, a);
  if (r.group == 2 && r.protocol == 0x2029) return CancelHeld(r, a);
  if (r.group == 1 && r.protocol == 0x2080) return Bank(r, a);
  if (r.group == 1 && r.protocol == 0x2002) return ChangePassword(r, a);
  if (r.group == 2 && r.protocol == 0x2007) {
    // A request for quote goes to the exchange; the answer only says it went.
    DeskResult out;
    // --- strict: a request for quote names an account the user may act for, never "*" ---
    if (r.Str(8) == "*" || r.Str(8).empty()) {
      out.replies.push_back(ErrorReply(r, 18, "询价资金账号不能为*或空"));
      return out;
    }
    // FindAccount is needed next to Accessible, which accepts any id when the asker is of neither
    // type '8' nor '9'.
    if (!FindAccount(r.Str(8)) || !Accessible(a, r.Str(8))) {
      out.replies.push_back(ErrorReply(r, 11, "无权操作该帐号"));
      return out;
    }
    // --- end strict ---
    if (!market_.Find(r.Str(18)))
      out.replies.push_back(ErrorReply(r, 12, "合约不存在"));
    else
      out.replies.push_back(Header(2, 0x3007, '0'));
    return out;
  }
  return Query(r, a);
}

// Builds the order without storing it. All three numbers come from one counter: 7 gives
// "00000007", "L0000007" and "100000000007". The status keeps its default of 1 until the caller
// decides.
Order Desk::NewOrder(const Package& r, const std::string& account, const Contract& c, const Contract* c2) {
  Order o;
  o.request = r.protocol;
  o.order_no = Fmt("%08lld", next_order_);
  o.local_no = Fmt("L%07lld", next_order_);
  o.sys_no = Fmt("%012lld", 100000000000LL + next_order_);
  ++next_order_;
  o.account = account;
  o.exchange = c.exchange;
  o.commodity = c.code;
  o.commodity2 = c2 ? c2->code : "";
  o.direct = r.Chr(29);
  o.offset = r.Chr(28);
  o.hedge = r.Chr(27, '1');
  o.ctype = r.Chr(81, '1');
  o.commit_mode = r.Chr(21, '1');
  o.match_condition = r.Chr(36, '3');
  o.trigger_mode = r.Chr(31);
  o.trigger_condition = r.Chr(32);
  o.trigger_price = r.Dbl(33);
  o.stop_lose = r.Dbl(34);
  o.stop_profit = r.Dbl(35);
  o.price = r.Dbl(30);
  o.vol = int(r.Num(37));
  o.order_type = int(r.Num(24, r.protocol == 0x2002 ? 1 : 0));
  o.cmb_type = c2 ? int(r.Num(19, 1)) : 99;
  o.tag1 = r.Str(46);
  o.tag2 = r.Str(57);
  o.echo = r.Str(61);
  o.order_time = now_();
  // An order that names no validity date is valid for the trading day.
  o.valid_time = r.Str(39).empty() ? trading_day_ : r.Str(39);
  o.stream = ++order_stream_;
  return o;
}

// The checks come first, and each failure returns one error reply without using up an order
// number. Only then is the order numbered, tested for funds, given its starting state, stored and
// offered to the market.
DeskResult Desk::PlaceOrder(const Package& r, const Account& asker) {
  DeskResult out;
  Account* acc = OrderAccount(r, asker, out);
  if (!acc) return out;
  const std::string account = acc->id;
  // --- strict: a conditional order (commit '4') names its trigger, priced or at market ---
  if (r.Chr(21) == '4' && !(r.Has(31) && r.Has(32) && r.Has(33))) {
    out.replies.push_back(ErrorReply(r, 17, "条件单缺少触发条件"));
    return out;
  }
  // --- end strict ---
  const Contract* c = market_.Find(r.Str(18));
  const Contract* c2 = r.Str(20).empty() ? nullptr : market_.Find(r.Str(20));
  const int vol = int(r.Num(37));
  const char direct = r.Chr(29), offset = r.Chr(28);
  if (!c || (r.protocol == 0x2004 && !c2)) {
    out.replies.push_back(ErrorReply(r, 12, "合约不存在"));
    return out;
  }
  // From 1 to 1000 lots are accepted, both ends included.
  if (vol <= 0 || vol > 1000) {
    out.replies.push_back(ErrorReply(r, 13, "委托数量错误"));
    return out;
  }
  // Later code relies on the direction being '1' or '3', for instance when it derives the opposite
  // side.
  if ((direct != '1' && direct != '3') || (offset != '1' && offset != '2' && offset != '3')) {
    out.replies.push_back(ErrorReply(r, 14, "买卖或开平标志错误"));
    return out;
  }
  const double price = r.Dbl(30);
  const Quote q = market_.QuoteOf(c->code);
  // Only single-leg 0x2001 orders are held to the price limits, since the price of a two-leg order
  // is a spread and may be zero or negative. The 1e-9 margin lets a price equal to the limit pass
  // despite rounding.
  if (r.protocol == 0x2001 && !c2 && (price <= 0 || price > q.limit_up + 1e-9 || price < q.limit_down - 1e-9)) {
    out.replies.push_back(ErrorReply(r, 15, "委托价格超出涨跌停板"));
    return out;
  }
  if (offset != '1') {
    // Closing a long sells, closing a short buys.
    const char held = direct == '1' ? '3' : '1';
    // Where today's lots are apart, '2' closes today's and '3' older ones.
    const bool split = SplitsToday(c->exchange);
    // Working closing orders already claim lots, so they are subtracted first. With 5 lots held
    // and 3 pending, a further close of 3 is refused because only 2 remain.
    int pending = 0;
    for (const auto& o : orders_)
      if (o.account == account && o.commodity == c->code && o.direct == direct && o.offset != '1' &&
          (!split || o.offset == offset) && IsWorking(o.status))
        pending += o.vol - o.cvol;
    const char hedge = r.Chr(27, '1');
    const Position* pos = FindPosition(account, c->code, held, hedge);
    // With 10 lots held, 4 of them from today, a split exchange allows 4 for offset '2' and 6 for
    // '3'; elsewhere all 10 can be closed.
    int closable = !pos ? 0 : !split ? pos->vol : offset == '2' ? pos->today_vol : pos->vol - pos->today_vol;
    // A two-leg close takes the pair's paired lots too.
    if (c2) closable += PairedVol(account, c->code, c2->code, held);
    if (closable - pending < vol) {
      out.replies.push_back(ErrorReply(r, 16, "可平仓量不足"));
      return out;
    }
  }

  Order o = NewOrder(r, account, *c, c2);

  const double need = vol * (price > 0 ? price : q.last) * c->unit * MarginRate(account, *c);
  // This runs before the order is stored, because Available would otherwise freeze the same margin
  // a second time. An order short of funds is still recorded, with status 12, and answered with
  // its order package instead of an error reply.
  if (offset == '1' && need > Available(*acc)) {
    o.status = 12;  // 资金不足
    orders_.push_back(o);
    out.replies.push_back(OrderPackage(o, ReplyProtocol(r.protocol)));
    return out;
  }

  if (o.commit_mode == '5') {
    o.status = 6;  // parked until submitted
  } else if (o.commit_mode == '4' || o.commit_mode == '2') {
    o.status = o.commit_mode == '4' ? 17 : 22;  // held by the server until its trigger
  } else if (r.protocol == 0x2003) {
    // State 25 is for an order with a profit price alone; with a loss price, or with both, it is
    // 24. Match picks the trigger price and side by this number.
    o.status = o.stop_profit > 0 && o.stop_lose <= 0 ? 25 : 24;
  } else {
    o.status = 1;
  }
  orders_.push_back(o);
  // From here on the stored element is used, not the local copy, so that Advance changes the order
  // in the books.
  Order& stored = orders_.back();
  out.replies.push_back(OrderPackage(stored, ReplyProtocol(r.protocol)));
  // Match skips status 1, so the order must move on to 2 before the call below can fill it at
  // once.
  if (stored.status == 1) {
    out.pushes.push_back(Advance(stored, 2, PushProtocol(stored.request)));  // queued at the exchange
  }
  out.Append(Match());
  return out;
}

DeskResult Desk::CancelOrder(const Package& r, const Account& asker) {
  DeskResult out;
  const std::string no = r.Str(87);
  for (auto& o : orders_) {
    // The order number in field 87 decides; the system number in field 16 is used only when field
    // 87 is empty.
    if (o.order_no != no && !(no.empty() && !r.Str(16).empty() && o.sys_no == r.Str(16))) continue;
    // Another account's order gets the same answer as one that does not exist.
    if (!Accessible(asker, o.account)) break;
    if (!(o.status == 1 || o.status == 2 || o.status == 10 || o.status == 21 || o.status == 24 || o.status == 25)) {
      out.replies.push_back(ErrorReply(r, 21, "该委托已不能撤单"));
      return out;
    }
    // The cancel goes through 4 in the reply and 5 in the push. Lots already filled stay filled,
    // as neither cvol nor the positions are touched.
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
    // An order that is no longer parked leaves the loop and gets the same error as an unknown
    // number.
    if (o.status != 6) break;
    out.replies.push_back(Advance(o, 8, 0x3019));  // sent
    // Status 2 makes the order visible to Match, so it may be filled within this same request.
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
    // Each waiting state has its own deleted state: 6 becomes 7, 17 becomes 18 and 22 becomes 23.
    // The choice is made before Advance overwrites the status.
    out.replies.push_back(Advance(o, o.status == 6 ? 7 : o.status == 17 ? 18 : 23, 0x3029));
    return out;
  }
  out.replies.push_back(ErrorReply(r, 24, "该委托已不能删除"));
  return out;
}

// Books one leg of a fill. `direct` and `code` are those of the leg, which differ from the order's
// own on the second leg, while offset and hedge come from the order.
void Desk::ApplyFill(Order& o, const std::string& code, char direct, int vol, double price, DeskResult& out,
                     int paired, double paired_open) {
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
  // The order's own price and the traded price are kept apart: the first is what was asked,
  // `cprice` what was paid.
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
    Position* p = FindPosition(o.account, code, direct, o.hedge);
    if (!p) {
      positions_.push_back({o.account, f.exchange, code, direct, o.hedge, 0, 0, 0});
      // The pointer is taken after the insertion, since growing the vector may move its elements.
      p = &positions_.back();
    }
    // A new entry starts with 0 lots, so its average becomes the fill price. The volume must be
    // raised after this line, not before.
    p->avg_price = (p->avg_price * p->vol + price * vol) / (p->vol + vol);
    p->vol += vol;
    p->today_vol += vol;
    touched = p;
  } else {
    const char held = direct == '1' ? '3' : '1';
    // Paired and single lots have different opening prices, so each source gets its own close
    // record.
    auto close = [&](int lots, double open_price) {
      Close cl;
      cl.liquidate_no = Fmt("%08lld", next_close_++);
      cl.account = o.account;
      cl.commodity = code;
      cl.exchange = f.exchange;
      cl.direct = direct;
      cl.hedge = o.hedge;
      cl.vol = lots;
      cl.open_price = open_price;
      cl.close_price = price;
      // Closing 2 long lots opened at 3000 at a price of 3020 with unit 10 gives 20 x 2 x 10 =
      // 400; for a short the sign turns.
      cl.profit = (price - open_price) * lots * (c ? c->unit : 1) * (held == '1' ? 1 : -1);
      cl.match_no = f.match_no;
      cl.time = f.ctime;
      cl.stream = ++close_stream_;
      closes_.push_back(cl);
      out.pushes.push_back(ClosePackage(cl, 0x9025));
    };
    // Lots a pair gave were taken from it by the caller; the rest come from the single position.
    if (paired > 0) close(paired, paired_open);
    Position* p = FindPosition(o.account, code, held, o.hedge);
    const int single = vol - paired;
    if (p && single > 0) {
      close(single, p->avg_price);
      // Closing today's lots takes them from today's; older lots go first otherwise.
      if (o.offset == '2') p->today_vol -= std::min(single, p->today_vol);
      p->vol -= single;
      // Keeps today's lots within the total. From 10 lots with 4 of today, closing 7 without
      // offset '2' leaves 3, all of today: the 6 older ones went first, then one of today's.
      p->today_vol = std::min(p->today_vol, p->vol);
      touched = p;
    }
  }
  if (touched)
    for (auto& pkg : PositionPackages(*touched, 0x9023, true)) out.pushes.push_back(std::move(pkg));
}

// Needs an order with at least one unfilled lot. Both legs trade the same number of lots, and the
// order's own totals change only after they are booked.
DeskResult Desk::FillOrder(Order& o, double leg1_price, double leg2_price) {
  DeskResult out;
  int vol = o.vol - o.cvol;
  if (!fill_sizes_.empty()) {
    // The next size is kept between 1 and the unfilled rest: 3 against a rest of 2 fills 2, and 0
    // fills 1. The size is used up either way.
    vol = std::clamp(fill_sizes_.front(), 1, vol);
    fill_sizes_.erase(fill_sizes_.begin());
  }
  // A two-leg close takes paired lots first.
  CmbPosition* pair = nullptr;
  if (o.offset != '1' && !o.commodity2.empty())
    for (auto& x : cmb_positions_)
      if (x.account == o.account && x.leg1 == o.commodity && x.leg2 == o.commodity2 && x.hedge == o.hedge &&
          x.direct == (o.direct == '1' ? '3' : '1') && x.vol > 0)
        pair = &x;
  const int paired = pair ? std::min(vol, pair->vol) : 0;
  ApplyFill(o, o.commodity, o.direct, vol, leg1_price, out, paired, pair ? pair->price1 : 0);
  // The second leg trades the other way: '1' is 49, and 100 - 49 = 51 is '3', and the reverse.
  if (!o.commodity2.empty())
    ApplyFill(o, o.commodity2, char(100 - o.direct), vol, leg2_price, out, paired, pair ? pair->price2 : 0);
  if (pair && paired > 0) {
    pair->vol -= paired;
    // The package is built before a used-up pair is erased, so the terminal still learns of its
    // zero volume.
    for (auto& pkg : CmbPositionPackages(*pair, 0x9024)) out.pushes.push_back(std::move(pkg));
    if (pair->vol == 0) cmb_positions_.erase(cmb_positions_.begin() + (pair - cmb_positions_.data()));
  }
  const double price = o.commodity2.empty() ? leg1_price : leg1_price - leg2_price;
  // Uses the filled count from before this fill: 2 lots at 3000 and then 1 at 3003 average 3001.
  // For a two-leg order the averaged price is the spread.
  o.cprice = (o.cprice * o.cvol + price * vol) / (o.cvol + vol);   // the average of its fills
  o.cvol += vol;
  // The order's change goes first, then the fills and positions it made.
  out.pushes.insert(out.pushes.begin(), Advance(o, o.cvol < o.vol ? 10 : 3, PushProtocol(o.request)));
  // Funds come last, so they include the fees, closes and positions of this fill.
  if (const Account* a = FindAccount(o.account)) out.pushes.push_back(FundsPackage(*a, 0x9021));
  return out;
}

DeskResult Desk::Match() {
  DeskResult out;
  for (auto& o : orders_) {
    // States 2 and 10 are live at the exchange; 17, 22, 24 and 25 still wait for a trigger. All
    // others are passed over.
    if (o.status != 2 && o.status != 10 && o.status != 24 && o.status != 25 && o.status != 17 && o.status != 22) continue;
    if (o.order_type >= 100) {
      // Requests never meet the book: the exchange answers arbitrage and hedge requests on the
      // next round; exercise waits for the close.
      if (o.status == 2 && (o.order_type == 101 || o.order_type == 102)) out.Append(CompleteRequest(o));
      continue;
    }
    const Quote q = market_.QuoteOf(o.commodity);
    const bool buy = o.direct == '1';
    if (o.status != 2 && o.status != 10) {
      // Held orders wait for their trigger on the last price.
      const double trig = o.trigger_price > 0 ? o.trigger_price : (o.status == 25 ? o.stop_profit : o.stop_lose);
      // Without a stated condition, a stop loss fires against the order's side and a profit stop
      // the other way: a sell with loss price 2950 fires at 2950 or below, a sell with profit
      // price 3100 at 3100 or above.
      const bool up = o.trigger_condition ? o.trigger_condition == '1' : (o.status == 25 ? !buy : buy);
      if (trig <= 0 || !(up ? q.last >= trig - 1e-9 : q.last <= trig + 1e-9)) continue;
      out.pushes.push_back(Advance(o, 8, PushProtocol(o.request)));  // triggered and sent
      // The order is live from here and carries on below, so it can fill in the same pass. If it
      // does not, later passes treat it as a normal order and do not test the trigger again.
      o.status = 2;
      if (o.request == 0x2003) o.price = 0;  // a triggered stop goes at the market
    }
    if (o.commodity2.empty()) {
      const double counter = buy ? q.ask[0] : q.bid[0];
      const bool at_market = o.price <= 0 || o.request == 0x2002;
      // A limit order fills at the opposing quote, not at its own price: a buy at 3005 against an
      // ask of 3000 pays 3000.
      if (at_market || (buy ? o.price >= counter - 1e-9 : o.price <= counter + 1e-9))
        out.Append(FillOrder(o, counter, 0));
    } else {
      const Quote q2 = market_.QuoteOf(o.commodity2);
      // Buying the spread buys leg 1 at the ask and sells leg 2 at the bid. With 3000 and 2900 the
      // spread is 100, so a buy priced at 100 or more fills.
      const double p1 = buy ? q.ask[0] : q.bid[0], p2 = buy ? q2.bid[0] : q2.ask[0];
      const double spread = p1 - p2;
      if (buy ? o.price >= spread - 1e-9 : o.price <= spread + 1e-9) out.Append(FillOrder(o, p1, p2));
    }
  }
  return out;
}

// Works on the account's first bank. Code "11" moves money in and any other code moves it out; an
// unknown account gives an empty result.
DeskResult Desk::BankStarted(const std::string& account, const std::string& code, double amount) {
  DeskResult out;
  Account* a = FindAccount(account);
  if (!a || a->banks.empty()) return out;
  BankAccount& b = a->banks.front();
  const bool in = code == "11";
  if (in) {
    b.balance -= amount;
    // Deposit and withdraw are running totals that Available adds and subtracts, so the opening
    // balance stays untouched.
    a->deposit += amount;
  } else {
    b.balance += amount;
    a->withdraw += amount;
  }
  const std::string stamp = now_();
  // Both serials use the same number, so 3 gives "B00000003" and "F00000003". The clock text is
  // cut into "yyyymmdd" and "hhmmss".
  BankRecord rec{code, "B1", "B6", b.bank_id, b.number, a->id, a->name, Money(amount),
                 Fmt("B%08lld", next_bank_), Fmt("F%08lld", next_bank_), stamp.substr(0, 4) + stamp.substr(5, 2) + stamp.substr(8, 2),
                 stamp.substr(11, 2) + stamp.substr(14, 2) + stamp.substr(17, 2), "02", "0000", b.branch};
  ++next_bank_;
  bank_records_.push_back(rec);
  out.pushes.push_back(BankRecordPackage(rec, 0x9080));
  out.pushes.push_back(FundsPackage(*a, 0x9021));
  return out;
}

}  // namespace sim::corvord
