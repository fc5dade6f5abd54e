/*
 * Answers the terminal's requests: Serve splits a body into fields, checks the session and the
 * password, and passes the function number to a handler that reads or changes the Book and returns
 * rows of fields. A successful 5100 check binds a client to the session, and until then only 5999
 * is answered besides it. Field and row indexes are the wire format, so a row keeps its unused
 * fields as empty ones. Nothing here locks, so the caller must hold the Book's mutex for the whole
 * request and while using pointers into the Book.
 */
#include "sim/deltrex/functions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "sim/deltrex/packet.h"

namespace sim::deltrex {

using detail::Fail;
using detail::Fields;
using detail::DatedWithin;
using detail::Ok;
using detail::Row;
using detail::StatusFilterPasses;

namespace detail {

// Dates are compared as text, which works because YYYYMMDD sorts by time. Both ends count as
// inside, and an empty end date lets no dated row pass.
bool DatedWithin(Book& b, const Fields& f, const std::string& date) {
  if (!b.Settings().filter_by_date) return true;
  return date >= Field(f, 5) && date <= Field(f, 6);
}

// An answer carries either '0' and a body or '1' and a message, not both.
Answer Ok(std::string body) { return Answer{'0', {}, std::move(body), false}; }
Answer Fail(std::string message) { return Answer{'1', std::move(message), {}, false}; }

// The caller gives the index of the code and of open/close; side, price and lots must follow
// open/close directly. An empty open/close or side becomes a space, and a price that is no number
// becomes 0, which means at the market.
Order OrderFrom(const Fields& f, int client, size_t code, size_t open_close) {
  auto first = [&](size_t n) { return Field(f, n).empty() ? ' ' : Field(f, n)[0]; };
  Order o;
  o.client = client;
  o.code = Field(f, code);
  o.open_close = first(open_close);
  o.side = first(open_close + 1);
  o.price = std::atof(Field(f, open_close + 2).c_str());
  o.amount = std::atoi(Field(f, open_close + 3).c_str());
  return o;
}

// The filter is a set of status letters, and an empty one passes everything. On a "2006" book the
// filter "AB" passes status '7', whose older letter is B, but not '8', whose letter is C.
bool StatusFilterPasses(const std::string& filter, char status, bool newer) {
  if (filter.empty()) return true;
  if (!newer) return filter.find(status) != std::string::npos;
  // Clients write the filter in the older letters; a "2006" book keeps its own, so each of
  // its states is matched through the older letters of the same state.
  struct Same {
    char newer;
    const char* older;
  };
  // The two layouts reuse characters for different states, so they cannot be compared directly:
  // '2' is a queued order here but a cancel under way in the older letters. A state with two older
  // letters passes when either is in the filter.
  static constexpr Same kSame[] = {{'0', "5"}, {'1', "6"}, {'2', "A"}, {'3', "12"}, {'4', "12"},
                                   {'5', "3"}, {'6', "4"}, {'7', "B"}, {'8', "C"},  {'9', "F"},
                                   {'B', "5"}, {'C', "7"}, {'D', "E"}};
  for (const Same& s : kSame)
    if (s.newer == status) return filter.find_first_of(s.older) != std::string::npos;
  return true;   // 单腿成交 and 待确认 have no older letter: always listed
}

// The last field gets its separator too: a and b become a|b| and a line end. Nothing is escaped,
// so a field must not contain '|' or the fields behind it shift.
std::string Row(const std::vector<std::string>& fields) {
  std::string s;
  for (const auto& f : fields) s += f + '|';
  return s + "\r\n";
}

}  // namespace detail

namespace {

const std::map<int, const char*>& Names() {
  static const std::map<int, const char*> names = {
      {5100, "客户校验"}, {5101, "修改密码"}, {5102, "客户资金密码校验"}, {5103, "客户修改转帐密码"},
      {5105, "柜员登录校验"}, {5106, "柜员修改密码"}, {5200, "检查合约代码"}, {5201, "检查委托价格"},
      {5202, "委托确认"}, {5203, "委托撤单"}, {5300, "查资金"}, {5301, "查委托"}, {5302, "查成交"},
      {5303, "查持仓"}, {5304, "查资金存取"}, {5305, "查行情"}, {5306, "取账单"}, {5307, "账单确认"},
      {5308, "取合约代码"}, {5309, "取合约保证金设置"}, {5401, "取转帐帐户"}, {5402, "期银转帐请求"},
      {5403, "查询转帐请求"}, {5404, "查转帐资金"}, {5405, "查询转帐保底资金"}, {5420, "取关联交易信息"},
      {5421, "增加关联小组"}, {5422, "删除关联小组"}, {5423, "增加关联小组客户"}, {5424, "修改关联小组客户"},
      {5425, "删除关联小组客户"}, {5426, "关联委托"}, {5427, "关联委托撤单"}, {5428, "查询关联委托"},
      {5429, "检查关联委托价格"}, {5430, "查询关联委托明细"}, {5431, "设置代理客户顺序"}, {5432, "修改代理小组"},
      {5435, "维护止损止盈参数"}, {5436, "删除止损止盈参数"}, {5437, "查询止损止盈参数"}, {5438, "止损止盈委托"},
      {5439, "查询止损止盈委托"}, {5440, "修改止损止盈委托"}, {5441, "修改止损止盈委托状态"}, {5442, "行情触发委托"},
      {5443, "修改行情触发委托"}, {5444, "修改行情触发状态"}, {5445, "查询行情触发委托"}, {5446, "成交触发委托"},
      {5447, "修改成交触发委托"}, {5448, "修改成交触发状态"}, {5449, "查询成交触发委托"}, {5450, "套利委托"},
      {5451, "修改套利委托"}, {5452, "修改套利状态"}, {5453, "查询套利委托"}, {5454, "止损止盈撤消"},
      {5455, "检查委托价格2"}, {5456, "成交触发撤消"}, {5457, "批量委托确认"}, {5458, "批量委托查询"},
      {5501, "预约取款登记"}, {5502, "预约取款查询"}, {5503, "预约取款"}, {5504, "取银行号"}, {5505, "预约取款废除"},
      {5506, "取交易所时间差"}, {5507, "取CFMMC查询密码"}, {5508, "检查组合合约代码"}, {5509, "期货组合委托确认"},
      {5510, "取组合合约代码"}, {5998, "取系统信息"}, {9001, "查询最新版本"}, {9002, "查询下载文件"},
      {9003, "下载文件"}};
  return names;
}

// The whole text must be a number: "12a", an empty text and one too large for long all give 0.
// Callers therefore treat 0 as "not given".
int ToInt(const std::string& s) {
  try {
    size_t used = 0;
    const long v = std::stol(s, &used);
    return used == s.size() ? int(v) : 0;
  } catch (...) {
    return 0;
  }
}

// Unlike ToInt this accepts a number with other text behind it, so "12a" gives 12; only a text
// that does not begin with a number, or one out of range, gives 0.
double ToDouble(const std::string& s) {
  try {
    return std::stod(s);
  } catch (...) {
    return 0;
  }
}

std::string Lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The layout has to be given because the same character names different states in each; an unknown
// character gives an empty text.
std::string StatusText(char c, bool newer) {
  static const std::map<char, const char*> older = {{'1', "待撤"}, {'2', "正撤"}, {'3', "部撤"}, {'4', "已撤"},
                                                     {'5', "未报"}, {'6', "待报"}, {'7', "正报"}, {'8', "待查"},
                                                     {'9', "已查"}, {'A', "已报"}, {'B', "部成"}, {'C', "已成"},
                                                     {'D', "查错"}, {'E', "撤废"}, {'F', "废单"}, {'G', "转帐"}};
  static const std::map<char, const char*> now = {{'0', "未报"}, {'1', "待报"}, {'2', "已报"}, {'3', "已报待撤"},
                                                   {'4', "部成待撤"}, {'5', "部撤"}, {'6', "已撤"}, {'7', "部成"},
                                                   {'8', "已成"}, {'9', "废单"}, {'B', "未报"}, {'C', "正报"},
                                                   {'D', "撤废"}, {'G', "单腿成交"}, {'W', "待确认"}};
  const auto& t = newer ? now : older;
  auto it = t.find(c);
  return it == t.end() ? "" : it->second;
}

// Days since 1899-12-30 of a YYYYMMDD date.
long DayNumber(const std::string& yyyymmdd) {
  // substr throws when it starts beyond the end, so the date must have at least six characters.
  const int y = ToInt(yyyymmdd.substr(0, 4)), m = ToInt(yyyymmdd.substr(4, 2)), d = ToInt(yyyymmdd.substr(6, 2));
  // Counts days from 1970-01-01 in the Gregorian calendar. The year is taken to begin in March, so
  // that the leap day falls at its end and the month lengths follow one formula.
  auto days_from_civil = [](int yy, unsigned mm, unsigned dd) {
    yy -= mm <= 2;
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const unsigned yoe = unsigned(yy - era * 400);
    const unsigned doy = (153 * (mm + (mm > 2 ? -3 : 9)) + 2) / 5 + dd - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return long(era) * 146097 + long(doe) - 719468;
  };
  // The 1970 origin cancels out in the difference: 19700101 gives 25569 and 20261218 gives 46374.
  return days_from_civil(y, unsigned(m), unsigned(d)) - days_from_civil(1899, 12, 30);
}

// A page of rows keyed by a number: those below (descending) or above
// (ascending) the position, at most `size`; the caller writes each row's key
// as its position string.
template <class T, class Key>
std::vector<const T*> Page(const std::vector<const T*>& all, long position, bool descending, int size, Key key) {
  // The comparison is strict, so a client that sends back the key of its last row does not get
  // that row again. With orders 1 to 45 and a size of 20, descending pages hold 45 to 26, then 25
  // to 6 from position 26, then 5 to 1.
  std::vector<const T*> rows;
  for (const T* r : all)
    if (descending ? key(*r) < position : key(*r) > position) rows.push_back(r);
  std::sort(rows.begin(), rows.end(),
            [&](const T* a, const T* b) { return descending ? key(*a) > key(*b) : key(*a) < key(*b); });
  // Cut only after sorting; cutting first would keep the rows that come first in the book, not
  // those nearest the position.
  if (rows.size() > size_t(size)) rows.resize(size_t(size));
  return rows;
}

// An empty list means the asking client alone; a list replaces that default, so the asker must be
// in it to see its own rows. Client 0 never matches a list, because ToInt turns malformed entries
// into 0.
bool ClientListed(const std::string& clients, int client, int own) {
  if (clients.empty()) return client == own;
  for (const auto& c : SplitFields(clients, ','))
    if (ToInt(c) == client && client != 0) return true;
  return false;
}

// Field 7 chooses which password field 5 is compared with: "3" the fund password, anything else
// the trading password. An unknown client and a wrong password get the same message.
Answer Login(ServeContext& ctx, const Fields& f) {
  Book& b = ctx.book;
  const int no = ToInt(Field(f, 2));
  Account* a = b.FindAccount(no);
  const std::string& typed = Field(f, 5);
  const bool fund = Field(f, 7) == "3";
  if (!a || Field(f, 2).empty() || (fund ? a->fund_password : a->trade_password) != typed)
    return Fail("客户不存在或密码错误");
  // Only the first successful check binds the session. A later one, such as an agent checking a
  // client, must not change who is logged in.
  if (ctx.session.client == 0) ctx.session.client = a->client_no;
  const auto& s = b.Settings();
  const bool newer = b.Newer();
  // Fields not set below stay empty but still take their place, so the later indexes hold. The
  // older layout ends at index 24, and the indexes from 19 on are filled separately for each
  // layout.
  std::vector<std::string> r(newer ? 33 : 25);
  r[0] = ctx.upgrades.Version();
  r[1] = std::to_string(a->client_no);
  r[2] = a->name;
  r[3] = a->rights;
  r[4] = "1";
  r[5] = "1";
  // "1" while there is a bill that is not yet confirmed; function 5307 turns it to "0".
  r[7] = a->bill_confirmed || a->bill.empty() ? "0" : "1";
  r[9] = std::to_string(DayNumber(s.trade_date));
  r[10] = "0";
  r[11] = s.trade_date;
  r[12] = s.trade_date;
  r[13] = "127.0.0.1";
  r[16] = s.trade_date;
  r[17] = "083000";
  r[18] = s.server_version;
  if (newer) {
    r[19] = "0";
    r[20] = "0";
    r[22] = "20070516";
    r[23] = "0";
    r[24] = "1";
    r[25] = "0";
    r[26] = "1";
    r[28] = "1";
    r[30] = "0";
    r[31] = "1";
    r[32] = "0";
  } else {
    r[19] = "1";
    r[20] = "0";
    r[23] = "1";
    r[24] = "0";
  }
  std::string body = Row(r);
  // One more row for each exchange on which the account has a code, numbered from 1: an account
  // with only the third code gets the single row 3||code|.
  for (int e = 0; e < 4; ++e)
    if (!a->trade_codes[e].empty())
      body += Row({std::to_string(e + 1), "", a->trade_codes[e]});
  return Ok(body);
}

Answer CheckContract(ServeContext& ctx, const Fields& f, Account& a) {
  Contract* c = ctx.book.FindContract(Field(f, 4));
  if (!c || !c->active) return Fail("合约代码不存在");
  std::vector<std::string> r(27);
  // The same funds entry that MaxLots divides by the margin of a lot.
  r[0] = Money(ctx.book.Funds(a)[2]);
  r[1] = c->code;
  r[2] = c->name;
  r[5] = FormatPrice(c->tick);
  r[6] = std::to_string(c->min_lots);
  r[7] = std::to_string(c->max_lots);
  r[8] = FormatPrice(c->last);
  r[9] = FormatPrice(c->bid);
  r[10] = std::to_string(c->bid_volume);
  r[12] = FormatPrice(c->ask);
  r[13] = std::to_string(c->ask_volume);
  r[24] = FormatPrice(c->LimitUp());
  r[25] = FormatPrice(c->LimitDown());
  r[26] = std::string(1, c->exchange);
  return Ok(Row(r));
}

// For an opening order, the lots whose margin the funds cover, capped by the contract's limit.
// With 500000 in the funds entry and cu at 72140, a lot needs 72140 * 5 * 0.1 = 36070, which gives
// 13 lots. A market order (price 0) is reckoned at the last price; when no price is known either,
// the answer is 0 lots, not a division by zero.
int MaxLots(Book& b, Account& a, const Contract& c, char oc, char side, double price) {
  if (oc == '1') {
    const double px = price > 0 ? price : c.last;
    const double per = px * c.multiplier * c.margin_ratio;
    const int by_funds = per > 0 ? int(std::floor(b.Funds(a)[2] / per)) : 0;
    return std::max(0, std::min(by_funds, c.max_lots));
  }
  // A close works against the opposite side: a buy closes short lots and a sell closes long ones.
  // Close today counts only today's lots, other closes the whole holding.
  const char held = side == '1' ? '2' : '1';
  for (const auto& h : a.holdings)
    if (h.code == c.code && h.side == held) return oc == '4' ? h.today : h.total;
  return 0;
}

// Open/close, side and price must follow the code at code_at, in this order. An empty open/close
// or side is read as '1', so the answer is then for an opening buy.
Answer CheckPrice(ServeContext& ctx, const Fields& f, Account& a, size_t code_at) {
  Book& b = ctx.book;
  Contract* c = b.FindContract(Field(f, code_at));
  if (!c) return Fail("合约代码不存在");
  const double price = ToDouble(Field(f, code_at + 3));
  // Price 0 is an order at the market and skips the limits. The small tolerance keeps a price
  // equal to a limit from being refused through floating-point rounding.
  if (price < 0 || (price != 0 && (price > c->LimitUp() + 1e-9 || price < c->LimitDown() - 1e-9)))
    return Fail(b.Newer() ? "[251018]委托价格超出涨跌停板" : "委托价格超出涨跌停板");
  const char oc = Field(f, code_at + 1).empty() ? '1' : Field(f, code_at + 1)[0];
  const char side = Field(f, code_at + 2).empty() ? '1' : Field(f, code_at + 2)[0];
  const int m = MaxLots(b, a, *c, oc, side, price);
  return Ok(Row({std::to_string(m), "", std::to_string(m)}));
}

// The client is the account Serve settled on, so an agent's order is booked for the client it
// names. The order's own fields start with the code in field 6.
Answer PlaceOrder(ServeContext& ctx, const Fields& f, int client) {
  Order o = detail::OrderFrom(f, client, 6, 7);
  // Only the text "0" gives hedge '2'; an empty field gives '1'.
  o.hedge = Field(f, 12) == "0" ? '2' : '1';
  const auto placed = ctx.book.Place(o, ctx.clock.Hhmmss());
  if (!placed.error.empty()) return Fail(placed.error);
  std::string body = Row({std::to_string(placed.order_no)});
  // A pre-entered order's line number comes back in three digits behind the first row.
  if (f.size() > 16 && !Field(f, 15).empty()) {
    char line[8];
    std::snprintf(line, sizeof line, "%03d", ToInt(Field(f, 15)) % 1000);
    body += std::string(line) + "\r\n";
  }
  return Ok(body);
}

std::string OrderRow(Book& b, const Order& o, const Contract* c, const Account& a) {
  std::vector<std::string> r(28);
  r[0] = o.date;
  r[1] = std::to_string(o.no);
  r[2] = std::string(1, o.exchange);
  // The clamp keeps an exchange character outside '1' to '4' from indexing beyond the four codes.
  r[3] = a.trade_codes[std::clamp(o.exchange - '1', 0, 3)];
  r[4] = o.code;
  r[5] = std::string(1, o.open_close);
  r[6] = std::string(1, o.side);
  r[7] = FormatPrice(o.price);
  r[8] = std::to_string(o.amount);
  r[9] = o.time;
  r[10] = std::to_string(o.filled);
  // Margin for the lots still open in the order: of 10 lots with 3 filled and 2 cancelled, 5
  // count. A market order is valued at the last price, and a finished order or an unknown contract
  // shows 0.00.
  r[12] = Money(o.Working() && c ? (o.price > 0 ? o.price : c->last) * (o.amount - o.filled - o.cancelled) *
                                       c->multiplier * c->margin_ratio
                                 : 0);
  r[13] = std::string(1, o.status);
  r[14] = StatusText(o.status, b.Settings().server_version == "2006");
  r[15] = std::to_string(o.no);
  r[16] = std::to_string(o.client);
  r[18] = FormatPrice(o.filled_value);
  r[19] = c ? FormatPrice(c->multiplier) : "1";
  r[20] = std::string(1, o.hedge);
  r[21] = std::string(1, o.source);
  r[22] = o.error;
  char pos[16];
  // The position string for the next page. The padding does no harm on the way back, since ToInt
  // reads 00000042 as decimal 42.
  std::snprintf(pos, sizeof pos, "%08d", o.no);
  r[23] = pos;
  r[25] = o.price == 0 ? "1" : "0";
  r[27] = "0";
  return Row(r);
}

Answer QueryOrders(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  // The code is matched as a prefix without regard to case, so CU lists every cu month.
  const std::string code = Lower(Field(f, 4));
  // An empty position starts above the order numbers, at the newest order. One that is no number
  // becomes 0 and lists nothing.
  const long position = Field(f, 7).empty() ? 99999999 : ToInt(Field(f, 7));
  const std::string filter = Field(f, 9);
  std::vector<const Order*> all;
  for (const auto& o : b.Orders()) {
    if (!ClientListed(Field(f, 11), o.client, a.client_no)) continue;
    if (!code.empty() && Lower(o.code).rfind(code, 0) != 0) continue;
    if (!StatusFilterPasses(filter, o.status, b.Newer())) continue;
    if (!DatedWithin(b, f, o.date)) continue;
    all.push_back(&o);
  }
  std::string body;
  for (const Order* o : Page(all, position, true, b.Settings().page_size, [](const Order& x) { return long(x.no); })) {
    // An agent may list several clients, so the exchange code in a row comes from the order's own
    // account, with the asker's as the fallback.
    const Account* owner = b.FindAccount(o->client);
    body += OrderRow(b, *o, b.FindContract(o->code), owner ? *owner : a);
  }
  return Ok(body);
}

// Fills one by one (mode "0"), or summed per order ("1"), per contract, side,
// open/close and price ("2") or per contract, side and open/close ("3"): the
// sums carry the first fill's serial and the average price.
std::vector<Fill> SummedFills(const std::vector<const Fill*>& fills, const std::string& mode) {
  // The vectors out, keys and values grow together, so one index finds a group in all three.
  // Groups stay in the order in which their first fill appears.
  std::vector<Fill> out;
  auto key = [&](const Fill& x) {
    const std::string base = x.code + "|" + x.side + "|" + x.open_close;
    return mode == "1" ? std::to_string(x.order_no) : mode == "2" ? base + "|" + FormatPrice(x.price) : base;
  };
  std::vector<std::string> keys;
  std::vector<double> values;
  for (const Fill* x : fills) {
    const std::string k = key(*x);
    auto it = std::find(keys.begin(), keys.end(), k);
    if (it == keys.end()) {
      keys.push_back(k);
      out.push_back(*x);
      values.push_back(x->price * x->amount);
      continue;
    }
    const size_t i = size_t(it - keys.begin());
    out[i].amount += x->amount;
    out[i].fee += x->fee;
    values[i] += x->price * x->amount;
    // The average is taken from the summed value, which weights it by lots: 2 at 100 and 1 at 103
    // give 303 / 3 = 101.
    out[i].price = values[i] / out[i].amount;
  }
  return out;
}

Answer QueryFills(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  const std::string code = Lower(Field(f, 4));
  const std::string mode = Field(f, 10).empty() ? "0" : Field(f, 10);
  const long position = Field(f, 7).empty() ? 99999999 : ToInt(Field(f, 7));
  std::vector<const Fill*> all;
  for (const auto& x : b.Fills())
    if (ClientListed(Field(f, 9), x.client, a.client_no) && (code.empty() || Lower(x.code).rfind(code, 0) == 0) &&
        DatedWithin(b, f, x.date))
      all.push_back(&x);
  const auto key = [](const Fill& v) { return long(v.serial); };
  std::vector<const Fill*> page = Page(all, position, true, b.Settings().page_size, key);
  // The page will point into this vector, so it must outlive the branch below and must not change
  // once the pointers are taken.
  std::vector<Fill> sums;
  if (mode != "0") {
    // Sums come on one page, newest first.
    sums = SummedFills(Page(all, 99999999, true, int(all.size()), key), mode);
    page.clear();
    // A request with a position asks for a following page, and sums have none, so it gets an empty
    // body.
    if (position == 99999999)
      for (const auto& x : sums) page.push_back(&x);
  }
  std::string body;
  for (const Fill* x : page) {
    const Contract* c = b.FindContract(x->code);
    std::vector<std::string> r(17);
    r[0] = x->date;
    r[2] = c ? a.trade_codes[std::clamp(c->exchange - '1', 0, 3)] : "";
    r[3] = x->code;
    r[4] = std::string(1, x->open_close);
    r[5] = std::string(1, x->side);
    r[6] = FormatPrice(x->price);
    r[7] = std::to_string(x->amount);
    r[8] = Money(x->fee);
    r[11] = x->time;
    r[12] = std::to_string(x->order_no);
    r[14] = std::to_string(x->client);
    r[15] = std::to_string(x->serial);
    char pos[16];
    std::snprintf(pos, sizeof pos, "%08d", x->serial);
    r[16] = mode == "0" ? pos : "";
    body += Row(r);
  }
  return Ok(body);
}

// Index 0 is the long side and 1 the short side. Lots and average are assigned and not added, so
// an account must keep at most one holding per contract and side; only the profit of the two sides
// is summed.
Answer MergedHoldings(ServeContext& ctx, Account& a) {
  struct Sides {
    int today[2] = {0, 0}, total[2] = {0, 0};
    double avg[2] = {0, 0}, profit = 0;
    char exchange = '3';
  };
  std::vector<std::pair<std::string, Sides>> merged;
  for (const auto& h : a.holdings) {
    const Contract* c = ctx.book.FindContract(h.code);
    if (!c) continue;
    auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return m.first == h.code; });
    if (it == merged.end()) it = merged.insert(merged.end(), {h.code, Sides{}});
    const int s = h.side == '1' ? 0 : 1;
    it->second.today[s] = h.today;
    it->second.total[s] = h.total;
    it->second.avg[s] = h.avg_price;
    it->second.exchange = c->exchange;
    // Short lots earn when the price falls: 2 lots sold at 3300 with the last price at 3290 and
    // multiplier 10 give -10 * 2 * 10 * -1 = 200. Without a last price the holding adds nothing.
    if (c->last > 0) it->second.profit += (c->last - h.avg_price) * h.total * c->multiplier * (s == 0 ? 1 : -1);
  }
  std::string body;
  for (const auto& [code, m] : merged)
    body += Row({code, std::to_string(m.today[0]), std::to_string(m.today[1]), std::to_string(m.total[0]),
                 std::to_string(m.total[1]), FormatPrice(m.avg[0]), FormatPrice(m.avg[1]), Money(m.profit),
                 std::string(1, m.exchange)});
  return Ok(body);
}

// Holdings, one row per contract and side; a "2006" back end pages them by
// the position the next-page request adds as its last field, an older one
// merges both sides of a contract into one row when the request asks for it.
Answer QueryHoldings(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  if (!b.Newer() && Field(f, 13) == "1") return MergedHoldings(ctx, a);
  // An older back end has no position here, so it always starts at the first holding and lists one
  // page at most.
  const int position = b.Newer() ? ToInt(Field(f, 12)) : 0;
  std::string body;
  int n = 0, rows = 0;
  for (const auto& h : a.holdings) {
    const Contract* c = b.FindContract(h.code);
    // The order of the tests matters: n counts only holdings whose contract is known, and it goes
    // on counting past skipped rows. Position 20 thus skips the first 20 and begins with the row
    // numbered 21, the number sent in the last field.
    if (!c || ++n <= position || rows >= b.Settings().page_size) continue;
    ++rows;
    // Without a last price the holding is valued at its own average, which makes the profit 0.
    const double px = c->last > 0 ? c->last : h.avg_price;
    const double profit = (px - h.avg_price) * h.total * c->multiplier * (h.side == '1' ? 1 : -1);
    std::vector<std::string> r(14);
    r[0] = std::string(1, c->exchange);
    r[1] = a.trade_codes[std::clamp(c->exchange - '1', 0, 3)];
    r[2] = h.code;
    r[3] = std::string(1, h.side);
    r[4] = FormatPrice(h.avg_price);
    r[5] = std::to_string(h.total);
    r[7] = std::to_string(h.total);
    r[8] = Money(px * h.total * c->multiplier * c->margin_ratio);
    r[10] = std::to_string(h.today);
    r[11] = Money(profit);
    r[12] = Money(profit);
    r[13] = std::to_string(n);
    body += Row(r);
  }
  return Ok(body);
}

Answer QueryJournal(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  std::vector<const JournalEntry*> all;
  for (const auto& j : a.journal) all.push_back(&j);
  std::string body;
  // The journal runs from the oldest entry upwards, so an empty position, read as 0, starts at
  // serial 1.
  const long position = ToInt(Field(f, 6));
  for (const JournalEntry* j :
       Page(all, position, false, b.Settings().page_size, [](const JournalEntry& v) { return long(v.serial); })) {
    body += Row({j->date, j->code, j->name, Money(j->amount), j->remark, std::to_string(j->serial),
                 std::to_string(a.client_no), Money(j->before), Money(j->after), std::to_string(j->serial)});
  }
  return Ok(body);
}

// The bill in pieces of about 600 bytes, each cut behind a line end where one
// lies in it, so that no piece splits a character.
std::vector<std::string> BillPieces(const std::string& text) {
  constexpr size_t kPiece = 600;
  std::vector<std::string> pieces;
  for (size_t s = 0; s < text.size();) {
    size_t e = std::min(text.size(), s + kPiece);
    // rfind may match a line end that begins right at the limit, so a piece can be up to 602 bytes
    // long.
    const size_t nl = text.rfind("\r\n", e);
    // The search can also find a line end before this piece; cutting there would not move forward
    // and the loop would not end, hence nl > s. Without a usable line end the next step backs up
    // over UTF-8 continuation bytes, so that the following piece begins with a whole character,
    // but always leaves at least one byte.
    if (e < text.size() && nl != std::string::npos && nl > s) e = nl + 2;
    while (e < text.size() && e > s + 1 && (static_cast<unsigned char>(text[e]) & 0xC0) == 0x80) --e;
    pieces.push_back(text.substr(s, e - s));
    s = e;
  }
  return pieces;
}

// Page p (0 or 1 the first) carries piece p, the last one marked "e"; a piece
// holds line ends, so its field runs over rows.
Answer Bill(ServeContext& ctx, const Fields& f, Account& a) {
  const auto pieces = BillPieces(a.bill);
  if (pieces.empty()) return Fail("没有帐单");
  // An empty, malformed or negative page number counts as 1, which keeps page - 1 a valid index.
  const size_t page = size_t(std::max(1, ToInt(Field(f, 5))));
  if (page > pieces.size()) return Fail("帐单页号错误");
  const bool last = page == pieces.size();
  return Ok(Row({std::to_string(a.client_no), last ? "e" : std::to_string(page), ctx.book.Settings().trade_date, "",
                 pieces[page - 1]}));
}

std::string ExchangeWord(char e) {
  switch (e) {
    case '1':
      return "郑州";
    case '2':
      return "大连";
    case '3':
      return "上海";
    default:
      return "中金";
  }
}

// One row per product: the letters of a code are its key, so cu2701 and cu2702 share cu and only
// the first of them is listed.
Answer ContractCodes(ServeContext& ctx) {
  std::string body;
  std::vector<std::string> seen;
  for (const auto& c : ctx.book.Contracts()) {
    std::string prefix;
    for (char ch : c.code)
      if (std::isalpha(static_cast<unsigned char>(ch))) prefix += ch;
    if (std::find(seen.begin(), seen.end(), prefix) != seen.end()) continue;
    seen.push_back(prefix);
    std::string name = c.name;
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    body += Row({ExchangeWord(c.exchange), prefix, name, "1,2,3,4,5,6,7,8,9,10,11,12", "4", "",
                 c.exchange == '1' ? "3" : ""});
  }
  return Ok(body);
}

Answer Margins(ServeContext& ctx, const Fields& f) {
  Book& b = ctx.book;
  // The position is an index into the book's contract list, not a key, so it holds only while
  // contracts are not reordered between pages.
  const int start = ToInt(Field(f, 7));
  const auto& all = b.Contracts();
  std::string body;
  const int size = b.Settings().page_size;
  for (int i = start; i < int(all.size()) && i < start + size; ++i) {
    const Contract& c = all[size_t(i)];
    std::vector<std::string> r(25);
    r[0] = c.code;
    r[1] = c.name;
    r[2] = std::string(1, c.exchange);
    r[4] = c.active ? "1" : "0";
    r[5] = FormatPrice(c.multiplier);
    r[8] = FormatPrice(c.tick);
    r[11] = std::to_string(c.min_lots);
    r[14] = std::to_string(c.max_lots);
    r[16] = FormatPrice(c.margin_ratio);
    // Only the last row of a full page names the next start, and only when more contracts follow.
    // With 68 contracts and a size of 20 the pages name 20, 40 and 60, and the last one names
    // none.
    if (i == start + size - 1 && i + 1 < int(all.size())) r[24] = std::to_string(i + 1);
    body += Row(r);
  }
  return Ok(body);
}

Answer UpgradeAnswer(ServeContext& ctx, int function, const Fields& f) {
  if (function == 9001) return Ok(Row({ctx.upgrades.Version()}));
  if (function == 9002) {
    std::string body;
    for (const auto& u : ctx.upgrades.Listing()) body += Row({u.name, std::to_string(u.content.size()), u.date});
    return Ok(body);
  }
  const std::string name = Field(f, 4);
  bool listed = false;
  // The name must equal a listed one exactly, folder and suffix included, before the store is
  // asked for the content.
  for (const auto& u : ctx.upgrades.Listing()) listed |= u.name == name;
  auto content = listed ? ctx.upgrades.Content(name) : std::nullopt;
  if (!content) return Fail("文件不存在");
  Answer a = Ok(*content);
  // The body is the file's own bytes, without rows or separators, so it must not be handled as
  // text.
  a.binary = true;
  return a;
}

}  // namespace

// Always two digits a part, so 9:05:07 becomes 090507.
std::string Clock::Hhmmss() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", hour, minute, second);
  return buf;
}

// A number without an entry, such as 5999, gives an empty text.
std::string FunctionNameOf(int function) {
  auto it = Names().find(function);
  return it == Names().end() ? std::string() : it->second;
}

// Writes the seed as six digits and then three digits for each byte, so n bytes take 6 + 3n
// characters. Seed 42 becomes 100042, which starts the state at 34506; its high byte is 134, so
// the letter A (65) is stored as 65 ^ 134 = 199 and the whole text is 100042199.
std::string ScrambleStoredText(const std::string& text, uint32_t seed, const StoredTextConstants& k) {
  seed = seed % 999999;
  // Brings the seed to exactly six digits, the width UnscrambleStoredText cuts off.
  if (seed < 100000) seed += 100000;
  uint32_t state = seed % 65536;
  const uint32_t mul = (seed + k.multiplier_offset) % 65536;
  std::string out = std::to_string(seed);
  for (unsigned char b : text) {
    const uint8_t c = uint8_t(b ^ (state >> 8));
    // The state takes in the scrambled byte, which the reader has too, so both sides stay in step.
    // The 32-bit product may wrap, which does not change the result because 65536 divides 2^32.
    state = ((state + c) * mul + k.addend) % 65536;
    char g[8];
    std::snprintf(g, sizeof g, "%03u", unsigned(c));
    out += g;
  }
  return out;
}

// Reverses ScrambleStoredText and needs the same constants. A text shorter than the seed, or one
// whose rest is not made of groups of three, gives an empty result, the same as a stored empty
// text.
std::string UnscrambleStoredText(const std::string& stored, const StoredTextConstants& k) {
  if (stored.size() <= 5) return {};
  const uint32_t seed = uint32_t(ToInt(stored.substr(0, 6)));
  if ((stored.size() - 6) % 3) return {};
  uint32_t state = seed % 65536;
  const uint32_t mul = (seed + k.multiplier_offset) % 65536;
  std::string out;
  for (size_t i = 6; i + 3 <= stored.size(); i += 3) {
    // Must update the state with the stored byte c, not the decoded one, as the writer did.
    const uint8_t c = uint8_t(ToInt(stored.substr(i, 3)) % 256);
    out += char(c ^ (state >> 8));
    state = ((state + c) * mul + k.addend) % 65536;
  }
  return out;
}

// A client check carries its password in field 5 only, with the password kind ("1" trading,
// "3" fund) in field 7; a check with the password in field 4 or kind "2" is another layout and
// is refused rather than read by guess.
static bool ClientCheckForm(const Fields& f) { return Field(f, 4).empty() && Field(f, 7) != "2"; }

// The order of the checks matters: 5999 and 5100 work without a login, 5101 has its own password
// check, and for all the others the account is settled before the switch, so the handlers can rely
// on it.
Answer Serve(ServeContext& ctx, int function, const std::string& body) {
  const Fields f = SplitFields(body);
  Book& b = ctx.book;
  // Echoes field 0 with the number of open connections; the limit stays empty when there is none.
  if (function == 5999)
    return Ok(Row({Field(f, 0), std::to_string(ctx.open_connections),
                   ctx.connection_limit > 0 ? std::to_string(ctx.connection_limit) : ""}));
  if (function == 5100) {
    if (!ClientCheckForm(f)) return Fail("客户校验格式错误");
    // The login itself, or an agent checking one of its clients.
    if (ctx.session.client != 0) {
      // Once logged in, a session may check only itself or a related client. A first login skips
      // this, as there is no account yet to compare with.
      Account* own = b.FindAccount(ctx.session.client);
      const int other = ToInt(Field(f, 2));
      if (other != ctx.session.client && own &&
          std::find(own->related.begin(), own->related.end(), other) == own->related.end())
        return Fail("无权代理该客户");
    }
    return Login(ctx, f);
  }
  if (ctx.session.client == 0) return Fail("请先登录");
  Account* a = b.FindAccount(ctx.session.client);
  if (!a) return Fail("客户不存在");
  // Handled before the named client is looked at, so it changes the password of the session's own
  // account even for an agent. The old password is in field 4 here, not in field 3.
  if (function == 5101) {
    if (Field(f, 4) != a->trade_password) return Fail("旧密码错误");
    if (Field(f, 5).empty()) return Fail("新密码不能为空");
    a->trade_password = Field(f, 5);
    return Ok();
  }
  // Every other request carries the session's client and its trading password,
  // or, from an agent, one of its clients and that client's password (then the
  // request acts for that client).
  const int named = ToInt(Field(f, 2));
  // From here on a is the named client, so the password check and the handlers below work on that
  // account and no longer on the agent's.
  if (named != a->client_no) {
    Account* other = std::find(a->related.begin(), a->related.end(), named) != a->related.end()
                         ? b.FindAccount(named)
                         : nullptr;
    if (!other) return Fail("客户不存在或密码错误");
    a = other;
  }
  if (Field(f, 3) != a->trade_password) return Fail("客户不存在或密码错误");
  switch (function) {
    case 5200:
      return CheckContract(ctx, f, *a);
    case 5201:
      return CheckPrice(ctx, f, *a, 5);
    case 5455:
      return CheckPrice(ctx, f, *a, 5);
    case 5202:
      return PlaceOrder(ctx, f, a->client_no);
    // Field 5 may name another client whose order is to be cancelled. That client must be related
    // to the account in use, and its password must be in field 6; naming the own client needs no
    // second password.
    case 5203: {
      int client = a->client_no;
      if (!Field(f, 5).empty()) {
        client = ToInt(Field(f, 5));
        const Account* other = b.FindAccount(client);
        const bool related = std::find(a->related.begin(), a->related.end(), client) != a->related.end();
        if (client != a->client_no && (!other || !related || other->trade_password != Field(f, 6)))
          return Fail("客户不存在或密码错误");
      }
      const std::string why = b.Cancel(client, ToInt(Field(f, 4)), ctx.clock.Hhmmss());
      if (!why.empty()) return Fail(why);
      return Ok(Row({Field(f, 4)}));
    }
    case 5300: {
      std::vector<std::string> r;
      for (double v : b.Funds(*a)) r.push_back(Money(v));
      return Ok(Row(r));
    }
    case 5301:
      return QueryOrders(ctx, f, *a);
    case 5302:
      return QueryFills(ctx, f, *a);
    case 5303:
      return QueryHoldings(ctx, f, *a);
    case 5304:
      return QueryJournal(ctx, f, *a);
    case 5306:
      return Bill(ctx, f, *a);
    case 5307:
      // A bill can be confirmed once; a repeat is refused, and later logins stop asking for it.
      if (a->bill_confirmed) return Fail("帐单已经确认");
      a->bill_confirmed = true;
      return Ok();
    case 5308:
      return ContractCodes(ctx);
    case 5309:
      return Margins(ctx, f);
    case 9001:
    case 9002:
    case 9003:
      return UpgradeAnswer(ctx, function, f);
    default:
      break;
  }
  // This range also covers 5455, which the switch has already answered, so the switch has to come
  // first.
  if (function >= 5420 && function <= 5458) return detail::ServeAgentsAndKept(ctx, function, f, *a);
  // Any number not handled above ends up here, unknown ones included.
  return detail::ServeBankAndMore(ctx, function, f, *a);
}

}  // namespace sim::deltrex

