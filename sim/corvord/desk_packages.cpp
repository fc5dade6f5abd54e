// The records the desk sends, as packages of the protocol given.
#include "sim/corvord/desk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/corvord/desk_internal.h"
#include "sim/gbk.h"

namespace sim::corvord {

using namespace desk_detail;

namespace {

// What the back end tells the terminal about an order in its feedback field.
std::string_view FeedbackText(int status) {
  // Statuses not listed give an empty text, which makes OrderPackage send the order's own echo
  // instead.
  switch (status) {
    case 1: return "新单";
    case 2: return "已排队";
    case 3: return "完全成交";
    case 5: return "已撤单";
    case 10: return "部分成交";
    case 17: return "条件单";
    default: return {};
  }
}

}  // namespace

// Used both for direct replies and pushes and for the order query; only the protocol differs.
Package Desk::OrderPackage(const Order& o, uint16_t protocol) const {
  Package p = Header(2, protocol, '0');
  p.Text(8, o.account).Text(17, o.local_no).Text(87, o.order_no).Text(16, o.sys_no).Char(10, o.exchange);
  p.Text(11, o.account).Text(18, o.commodity).Char(81, o.ctype).Char(27, o.hedge).Char(28, o.offset).Char(29, o.direct);
  p.Float(30, o.price).Text(40, std::to_string(o.status)).Char(36, o.match_condition).Int(37, o.vol);
  p.Int(24, o.order_type).Char(21, o.commit_mode).Int(19, o.cmb_type).Text(20, o.commodity2);
  // The trigger fields are left out altogether when the order has no trigger mode, instead of
  // being sent as zeros.
  if (o.trigger_mode) p.Char(31, o.trigger_mode).Char(32, o.trigger_condition).Float(33, o.trigger_price);
  p.Float(34, o.stop_lose).Float(35, o.stop_profit).Text(12, "0001").Text(13, "01");
  p.Text(23, o.order_time).Text(39, o.valid_time).Text(38, o.order_time).Text(60, o.cancel_time);
  const std::string_view feedback = FeedbackText(o.status);
  if (feedback.empty())
    p.Text(61, o.echo);
  else
    p.Utf8(61, feedback);
  p.Text(14, o.account).Int(9, 0).Float(47, o.cprice).Int(48, o.cvol);
  p.Int(6, o.stream).Text(46, o.tag1).Text(57, o.tag2);
  return p;
}

// The fill's stream number goes out in field 6. Query compares that same field of a request with
// it, so a terminal can ask for just the fills after the last one it has.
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
    // opened points at the desk's own date members and not at a copy, so a Part is only good
    // within this call.
    int vol;
    const std::string* opened;
  };
  // With 5 lots, 2 of them today's, a splitting exchange yields 3 lots dated settlement_date_ and
  // 2 dated trading_day_. Elsewhere the same position is one record of 5 dated settlement_date_,
  // since a single record bears today's date only if all its lots are today's.
  std::vector<Part> parts;
  if (SplitsToday(x.exchange))
    parts = {{x.vol - x.today_vol, &settlement_date_}, {x.today_vol, &trading_day_}};
  else
    parts = {{x.vol, x.today_vol == x.vol ? &trading_day_ : &settlement_date_}};
  std::vector<Package> out;
  const Contract* c = market_.Find(x.commodity);
  for (const Part& part : parts) {
    // Queries leave out parts without lots. Pushes after a change ask for them, because a zero
    // volume is how the terminal learns that the lots are gone.
    if (part.vol == 0 && !with_empty) continue;
    Package p = Header(2, protocol, '0');
    const double margin = c ? part.vol * x.avg_price * c->unit * c->margin_rate : 0;
    // A bought position gains when the price rises, a sold one when it falls, hence the sign. Two
    // lots sold at 3000 with the last price 2990 and unit 10 give -10 * 2 * 10 * -1 = 200.
    const double fl =
        c ? (market_.QuoteOf(x.commodity).last - x.avg_price) * part.vol * c->unit * (x.direct == '1' ? 1 : -1) : 0;
    p.Text(8, x.account).Char(10, x.exchange).Text(11, x.account).Text(18, x.commodity).Char(29, x.direct);
    p.Char(27, x.hedge).Int(48, part.vol).Float(47, x.avg_price).Float(56, x.avg_price).Char(81, '1').Int(19, 99);
    p.Float(50, margin).Float(54, fl).Text(58, trading_day_).Text(45, *part.opened);
    out.push_back(std::move(p));
  }
  return out;
}

// Field 47 holds the closing price and 56 the opening one, whereas a position record puts its
// average price in both.
Package Desk::ClosePackage(const Close& cl, uint16_t protocol) const {
  Package p = Header(2, protocol, '0');
  p.Text(8, cl.account).Char(10, cl.exchange).Text(18, cl.commodity).Char(29, cl.direct).Char(27, cl.hedge);
  p.Int(48, cl.vol).Float(47, cl.close_price).Float(56, cl.open_price).Float(53, cl.profit);
  p.Text(85, cl.liquidate_no).Text(38, cl.time).Text(46, cl.match_no).Text(59, trading_day_).Int(6, cl.stream);
  return p;
}

// Serves the reply to a new transfer as well as the history query, so both show a transfer alike.
// The amount is already text with two decimals when it gets here.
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
  // The account's equity: 100000 carried over, 5000 paid in, 300 closed profit, -200 floating and
  // 50 in fees give 105050.
  const double rights = a.pre_balance + a.deposit - a.withdraw + cp + fl - fee;
  const double avail = Available(a);
  // Field 75 is what remains of the equity once margin and available funds are taken off. With the
  // equity above, margin 20000 and 80000 available, it is 5050.
  p.Text(8, a.id).Int(10, 0).Float(71, a.deposit).Float(72, a.withdraw).Float(74, fee).Float(75, rights - margin - avail);
  p.Float(76, margin).Float(77, cp).Float(78, fl).Float(79, cp).Float(80, fl).Float(81, cp + fl);
  // Field 84 is the equity without the floating result, 105250 in the same example, and 85 the
  // equity with it.
  p.Float(82, a.pre_balance).Float(83, a.pre_balance).Float(84, rights - fl).Float(85, rights);
  // Field 88 is the share of the equity tied up as margin, 20000 / 105050 or about 0.19. It is
  // sent as 0 when the equity is zero or negative, which avoids dividing by zero.
  p.Float(86, a.pre_balance).Float(87, avail).Float(88, rights > 0 ? margin / rights : 0).Float(89, margin);
  p.Float(90, avail).Float(91, 0).Float(92, margin).Float(93, 0).Float(96, 0);
  return p;
}

Package Desk::ExchangePackage(char exchange, uint16_t protocol) const {
  static const char* const kNames[] = {"郑州商品交易所", "大连商品交易所", "上海期货交易所", "深圳证券交易所", "中国金融期货交易所"};
  // Codes '1' to '5' become indexes 0 to 4. Any other code is pulled to the nearest end, so
  // neither array is read out of range, and the record then carries the adjusted code and not the
  // one passed in.
  const int i = std::clamp(exchange - '1', 0, 4);
  Package p = Header(3, protocol, '0');
  p.Char(10, char('1' + i)).Utf8(11, kNames[i]).Text(12, now_()).Char(13, exchange_states_[i]);
  return p;
}

// The id in field 33 is what Query compares with the same field of a request to send only newer
// messages.
Package Desk::MessagePackage(const Message& m, uint16_t protocol) const {
  Package p = Header(3, protocol, '0');
  // The send time is part of the terminal's key of a message: it never changes.
  p.Text(33, std::to_string(m.id)).Char(34, m.type).Text(35, "admin").Text(36, m.sent);
  p.Utf8(70, m.title).Utf8(37, m.content).Text(66, trading_day_);
  // Field 8 is present only on a message meant for one account; an empty account marks a public
  // one.
  if (!m.account.empty()) p.Text(8, m.account);
  return p;
}

Package Desk::QuotePackage(const Contract& c, uint16_t protocol) const {
  // One copy of the quote is taken, so all the fields below come from the same moment.
  const Quote q = market_.QuoteOf(c.code);
  Package p = Header(3, protocol, '0');
  p.Char(10, c.exchange).Text(20, c.code).Utf8(21, c.name).Char(22, '1');
  p.Float(57, q.settle).Float(58, q.pre_settle).Float(59, q.pre_close).Int(60, q.pre_open_interest);
  p.Float(61, q.open).Float(62, q.limit_up).Float(63, q.limit_down).Float(64, q.close).Float(65, q.settle);
  p.Float(47, q.average).Float(45, q.high).Float(55, q.life_high).Float(56, q.life_low).Float(44, q.last);
  p.Float(46, q.low).Int(50, q.open_interest).Int(51, q.volume).Int(52, q.last_volume).Float(53, q.turnover);
  // The best level has fields of its own, in the order ask, bid, ask lot, bid lot. The deeper
  // levels below put the bid first, so the two groups must not be mixed up.
  p.Float(38, q.ask[0]).Float(39, q.bid[0]).Int(40, q.ask_lot[0]).Int(41, q.bid_lot[0]);
  for (int i = 1; i < 5; ++i) {
    // Four consecutive fields per level: i = 1 uses 96 to 99 and i = 4 uses 108 to 111. Some of
    // these numbers mean something else in bank records; a field number has a meaning only
    // together with its protocol.
    const uint8_t base = uint8_t(96 + 4 * (i - 1));  // bid price, bid lot, ask price, ask lot
    p.Float(base, q.bid[i]).Int(base + 1, q.bid_lot[i]).Float(base + 2, q.ask[i]).Int(base + 3, q.ask_lot[i]);
  }
  p.Text(54, now_());
  return p;
}

Package Desk::CombinationQuotePackage(const Combination& c, uint16_t protocol) const {
  // Selling the spread sells leg 1 at its bid and buys leg 2 at its ask; buying it does the
  // reverse. Legs quoted 100/101 and 90/92 give a spread bid of 100 - 92 = 8 and an ask of 101 -
  // 90 = 11.
  const Quote a = market_.QuoteOf(c.leg1), b = market_.QuoteOf(c.leg2);
  Package p = Header(3, protocol, '0');
  // The exchange's own spread book: a little wider than the legs make it, thin.
  const double bid = a.bid[0] - b.ask[0], ask = a.ask[0] - b.bid[0];
  p.Char(10, c.exchange).Text(20, c.leg1).Text(31, c.leg2).Int(32, c.cmb_type);
  // The remainder keeps the book thin, between 1 and 5 lots: 13 lots on the leg show as 1 + 3 = 4.
  p.Float(38, ask).Float(39, bid).Int(40, 1 + a.ask_lot[0] % 5).Int(41, 1 + a.bid_lot[0] % 5);
  p.Int(42, 0).Int(43, 0).Float(85, bid).Float(86, ask);
  // The volume the legs could supply: the smaller of the two quotes that a spread sale, and then a
  // spread purchase, would hit.
  p.Int(87, std::min(a.bid_lot[0], b.ask_lot[0])).Int(88, std::min(a.ask_lot[0], b.bid_lot[0]));
  return p;
}

// Yields ten records, bids from level 1 to 5 and then asks from 1 to 5. Side and level travel in
// fields 13 and 31, so a reader need not rely on the order.
std::vector<Package> Desk::DepthPackages(const Contract& c) const {
  const Quote q = market_.QuoteOf(c.code);
  std::vector<Package> levels;
  char price[32];
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 5; ++i) {
      // No header is set here; the group and protocol are handed to Chain at the end, which ties
      // the levels into one answer.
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

}  // namespace sim::corvord
