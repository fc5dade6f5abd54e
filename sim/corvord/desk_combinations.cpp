// The desk's requests that are not orders: arbitrage requests pair two legs' lots into a
// combination position, hedge requests turn speculative lots into hedged ones, exercise and
// abandonment requests wait at the exchange for the close. Also the accounts' own margin ratios.
#include <algorithm>

#include "sim/corvord/desk.h"
#include "sim/corvord/desk_internal.h"

namespace sim::corvord {

using namespace desk_detail;

namespace {

// Takes requests that reshape held lots instead of trading them. PlaceRequest checks one against
// the positions, stores it as an Order in orders_ and moves no lots. CompleteRequest later carries
// out the stored request: it looks the positions up again, moves the lots into cmb_positions_ or a
// hedged position, and pushes the changed records. The lots still open to a new request are those
// held less those RequestedVol finds in waiting requests, so both methods must agree on which side
// a request draws from. Sides are '1' for bought and '3' for sold.
char Other(char direct) { return direct == '1' ? '3' : '1'; }

int HeldVol(const Position* p) { return p ? p->vol : 0; }

}  // namespace

// A null return means the refusal is already in out, so the caller just returns out. An empty
// field 8 stands for the asker's own account. An unknown account and one the asker may not use get
// the same error 11.
Account* Desk::OrderAccount(const Package& r, const Account& asker, DeskResult& out) {
  // --- strict: an order names the account it is for, never the query account "*" ---
  if (r.Str(8) == "*") {
    out.replies.push_back(ErrorReply(r, 18, "委托资金账号不能为*"));
    return nullptr;
  }
  // --- end strict ---
  const std::string account = r.Str(8).empty() ? asker.id : r.Str(8);
  Account* acc = FindAccount(account);
  if (!acc || !Accessible(asker, account)) {
    out.replies.push_back(ErrorReply(r, 11, "无权操作该帐号"));
    return nullptr;
  }
  return acc;
}

// The most specific ratio wins: the account's ratio for the contract code, then its ratio for the
// goods, then the contract's own rate. An unknown account also ends at the contract's rate.
double Desk::MarginRate(const std::string& account, const Contract& c) const {
  for (const auto& a : accounts_) {
    if (a.id != account) continue;
    if (auto it = a.margin_rates.find(c.code); it != a.margin_rates.end()) return it->second;
    if (auto it = a.margin_rates.find(c.goods); it != a.margin_rates.end()) return it->second;
  }
  return c.margin_rate;
}

// Sums the unfilled part of matching requests. A direct of 0 matches both sides, and leg2 is empty
// for requests on a single contract. IsWorking counts status 6 as working, so that status has to
// be excluded separately here.
int Desk::RequestedVol(const std::string& account, int order_type, const std::string& leg1,
                       const std::string& leg2, char direct) const {
  int n = 0;
  for (const auto& o : orders_)
    if (o.account == account && o.order_type == order_type && o.commodity == leg1 && o.commodity2 == leg2 &&
        (!direct || o.direct == direct) && IsWorking(o.status) && o.status != 6)   // parked ones hold no lots
      n += o.vol - o.cvol;
  return n;
}

// Here direct is the side on which leg 1 is held, as CompleteRequest stores it, which is the
// opposite of the direction in the request that made the pair.
int Desk::PairedVol(const std::string& account, const std::string& leg1, const std::string& leg2,
                    char direct) const {
  int n = 0;
  for (const auto& x : cmb_positions_)
    if (x.account == account && x.leg1 == leg1 && x.leg2 == leg2 && x.direct == direct) n += x.vol;
  return n;
}

// A request in direction D works on the lots a close in D would take: an arbitrage request on
// leg 1 held on the other side and leg 2 held on D, a hedge request on the other side's lots.
// The terminal's hints count them so ("可申请量", "可平").
DeskResult Desk::PlaceRequest(const Package& r, const Account& asker) {
  DeskResult out;
  Account* acc = OrderAccount(r, asker, out);
  if (!acc) return out;
  // A missing type becomes -1, which no protocol below accepts.
  const int type = int(r.Num(24, -1));
  const bool ok_type = r.protocol == 0x2005 ? type == 101 : r.protocol == 0x2006 ? type == 102 : type == 104 || type == 106;
  if (!ok_type) {
    out.replies.push_back(ErrorReply(r, 61, "定单类型错误"));
    return out;
  }
  const Contract* c = market_.Find(r.Str(18));
  // Only an arbitrage request has a second leg. For the others c2 stays null and leg2 below stays
  // empty, which is also what RequestedVol must be given to find them.
  const Contract* c2 = r.protocol == 0x2005 ? market_.Find(r.Str(20)) : nullptr;
  if (!c || (r.protocol == 0x2005 && !c2)) {
    out.replies.push_back(ErrorReply(r, 12, "合约不存在"));
    return out;
  }
  if (r.protocol == 0x2005 && !market_.FindCombination(c->code, c2->code)) {
    out.replies.push_back(ErrorReply(r, 62, "组合合约不存在"));
    return out;
  }
  if (r.protocol == 0x2005 && c->exchange != '1') {
    out.replies.push_back(ErrorReply(r, 63, "该交易所不受理套利申请"));
    return out;
  }
  if (r.protocol == 0x2008 && c->ctype != '2') {
    out.replies.push_back(ErrorReply(r, 64, "非期权合约不能行权或放弃"));
    return out;
  }
  const int vol = int(r.Num(37));
  const char direct = r.Chr(29), hedge = r.Chr(27, '1');
  if (vol <= 0 || vol > 1000) {
    out.replies.push_back(ErrorReply(r, 13, "委托数量错误"));
    return out;
  }
  if (direct != '1' && direct != '3') {
    out.replies.push_back(ErrorReply(r, 14, "买卖或开平标志错误"));
    return out;
  }
  const std::string leg2 = c2 ? c2->code : "";
  // Lots open to this request. For an arbitrage request with direct '1', leg 1 must be held sold
  // and leg 2 bought, and the smaller holding decides: 5 and 3 lots give 3. If a waiting request
  // already claims 2, 1 is left and a request for 2 is refused.
  int free = 0;
  if (r.protocol == 0x2005)
    free = std::min(HeldVol(FindPosition(acc->id, c->code, Other(direct), hedge)),
                    HeldVol(FindPosition(acc->id, leg2, direct, hedge)));
  else if (r.protocol == 0x2006)
    free = HeldVol(FindPosition(acc->id, c->code, Other(direct), '1'));
  else
    free = HeldVol(FindPosition(acc->id, c->code, '1', hedge));  // only a buyer exercises or abandons
  // Exercise and abandonment draw on the same bought lots, so waiting requests of both types count
  // against either one, whatever their direction.
  if (r.protocol == 0x2008) {
    free -= RequestedVol(acc->id, 104, c->code, "", 0) + RequestedVol(acc->id, 106, c->code, "", 0);
  } else {
    free -= RequestedVol(acc->id, type, c->code, leg2, direct);
  }
  if (free < vol) {
    const char* what = r.protocol == 0x2005 ? "可申请量不足" : r.protocol == 0x2006 ? "可套保持仓不足" : "可行权持仓不足";
    out.replies.push_back(ErrorReply(r, 65, what));
    return out;
  }

  Order o = NewOrder(r, acc->id, *c, c2);
  o.ctype = c->ctype;
  o.order_type = type;
  o.price = 0;   // a request names no price
  o.status = o.commit_mode == '5' ? 6 : 1;  // a parked request waits to be submitted
  orders_.push_back(o);
  // The reference holds only while orders_ does not grow, so nothing may be added to it before the
  // return.
  Order& stored = orders_.back();
  // Built before Advance is called, so the reply shows the request as entered and the push that
  // follows shows its next state.
  out.replies.push_back(OrderPackage(stored, ReplyProtocol(r.protocol)));
  // Queued at the exchange; exercise is accepted there and carried out after the close.
  if (stored.status == 1) out.pushes.push_back(Advance(stored, type >= 104 ? 21 : 2, PushProtocol(stored.request)));
  return out;
}

// Carries out a stored request in full or not at all. Type 101 pairs two legs; any other type is
// treated as a hedge request, so exercise and abandonment must not be passed in.
DeskResult Desk::CompleteRequest(Order& o) {
  DeskResult out;
  const int vol = o.vol - o.cvol;
  const std::string day = trading_day_;
  std::vector<Position*> touched;
  CmbPosition* made = nullptr;
  if (o.order_type == 101) {
    Position* p1 = FindPosition(o.account, o.commodity, Other(o.direct), o.hedge);
    Position* p2 = FindPosition(o.account, o.commodity2, o.direct, o.hedge);
    // Placing the request moved no lots, so the holdings are checked again. On failure the order
    // goes to status 14 before any position or pair number has changed.
    if (!p1 || !p2 || p1->vol < vol || p2->vol < vol) {
      out.pushes.push_back(Advance(o, 14, PushProtocol(o.request)));  // the lots were closed meanwhile
      return out;
    }
    CmbPosition x;
    x.account = o.account;
    x.match_no = Fmt("C%07lld", next_pair_++);
    x.exchange = o.exchange;
    x.leg1 = o.commodity;
    x.leg2 = o.commodity2;
    x.direct = p1->direct;
    x.hedge = o.hedge;
    x.vol = vol;
    x.price1 = p1->avg_price;
    x.price2 = p2->avg_price;
    // Must be read before the loop below reduces the lots. The pair is dated today only if all of
    // leg 1's lots were opened today.
    x.opened = p1->today_vol == p1->vol ? trading_day_ : settlement_date_;
    for (Position* p : {p1, p2}) {
      // Older lots are paired first.
      const int older = p->vol - p->today_vol;
      // With 5 lots, 2 of them today's, pairing 4 uses the 3 older ones and 1 of today's, leaving
      // 1 lot that is today's. The older count has to be taken before vol is reduced.
      p->today_vol -= std::max(0, vol - older);
      p->vol -= vol;
      touched.push_back(p);
    }
    cmb_positions_.push_back(x);
    made = &cmb_positions_.back();
  } else {
    // The source is the speculative position ('1'), whatever hedge flag the order carries.
    Position* from = FindPosition(o.account, o.commodity, Other(o.direct), '1');
    if (!from || from->vol < vol) {
      out.pushes.push_back(Advance(o, 14, PushProtocol(o.request)));
      return out;
    }
    const int older = from->vol - from->today_vol;
    const int today = std::max(0, vol - older);
    Position* to = FindPosition(o.account, o.commodity, from->direct, '3');
    if (!to) {
      // The first hedged lots on this side need a position: a copy of the source with no lots.
      // Adding it can move the elements of positions_, so from is looked up again afterwards.
      Position h = *from;
      h.hedge = '3';
      h.vol = h.today_vol = 0;
      positions_.push_back(h);
      from = FindPosition(o.account, o.commodity, Other(o.direct), '1');
      to = &positions_.back();
    }
    // Volume-weighted price, worked out before to->vol grows: 2 lots at 100 joined by 1 at 130
    // give 330 / 3 = 110. A new position has no lots yet and simply takes the source's price.
    to->avg_price = (to->avg_price * to->vol + from->avg_price * vol) / (to->vol + vol);
    to->vol += vol;
    to->today_vol += today;
    from->vol -= vol;
    from->today_vol -= today;
    touched = {from, to};
  }
  // Set before Advance so that it sees a completely filled order; RequestedVol then counts nothing
  // for it either.
  o.cvol = o.vol;
  out.pushes.push_back(Advance(o, 3, PushProtocol(o.request)));
  // Empty records are included, so a position that has just lost its last lot is still reported,
  // with volume 0.
  for (Position* p : touched)
    for (auto& pkg : PositionPackages(*p, 0x9023, true)) out.pushes.push_back(std::move(pkg));
  if (made)
    for (auto& pkg : CmbPositionPackages(*made, 0x9024)) out.pushes.push_back(std::move(pkg));
  if (const Account* a = FindAccount(o.account)) out.pushes.push_back(FundsPackage(*a, 0x9021));
  return out;
}

// Gives two records for a pair, one per leg, tied together by the same match number in field 84.
// Leg 2 is reported on the side opposite to the pair's direction.
std::vector<Package> Desk::CmbPositionPackages(const CmbPosition& x, uint16_t protocol) const {
  std::vector<Package> out;
  const struct {
    const std::string& code;
    char direct;
    double price;
  } legs[] = {{x.leg1, x.direct, x.price1}, {x.leg2, Other(x.direct), x.price2}};
  for (const auto& leg : legs) {
    const Contract* c = market_.Find(leg.code);
    Package p = Header(2, protocol, '0');
    p.Text(8, x.account).Char(10, x.exchange).Text(11, x.account).Text(18, leg.code).Char(29, leg.direct);
    p.Char(27, x.hedge).Int(48, x.vol).Float(47, leg.price).Float(56, leg.price).Char(81, c ? c->ctype : '1');
    p.Int(19, 1).Text(84, x.match_no).Text(58, trading_day_).Text(45, x.opened);
    // Each leg shows its own margin at the account's ratio: 2 lots at 5000 with unit 5 and ratio
    // 0.1 give 5000. An unknown contract gives 0.
    p.Float(50, c ? x.vol * leg.price * c->unit * MarginRate(x.account, *c) : 0);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace sim::corvord
