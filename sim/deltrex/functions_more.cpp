// The second half of the function table: agents and their groups, the
// conditional and batch orders the back end keeps, bank transfers, reserved
// withdrawals, exchange clocks, combination contracts and system information.
#include <algorithm>
#include <cstdio>

#include "sim/deltrex/functions.h"
#include "sim/deltrex/packet.h"

namespace sim::deltrex::detail {
namespace {

// Text that is no number gives 0, which GroupMaxima takes as no price given.
double ToDouble(const std::string& s) { return std::atof(s.c_str()); }

// An agent counts as related to itself, so its own account can sit in a group or receive an agent
// order.
bool Related(const Account& agent, int client) {
  return client == agent.client_no ||
         std::find(agent.related.begin(), agent.related.end(), client) != agent.related.end();
}

// The pointer leads into the account's own list, so edits through it last; it is null when no
// group has the number.
AgentGroup* FindGroup(Account& a, int no) {
  for (auto& g : a.groups)
    if (g.no == no) return &g;
  return nullptr;
}

// Serial and client must both match, so a client naming another client's serial gets null, which
// the callers turn into a refusal.
KeptOrder* FindKept(Book& b, int client, int serial) {
  for (auto& k : b.Kept())
    if (k.serial == serial && k.client == client) return &k;
  return nullptr;
}

// Inner empty fields stay, so that positions keep their meaning; only the empty end and a lone
// line end go. From index 0, "a", "", "b", "", CR LF becomes "a", "", "b".
std::vector<std::string> Tail(const Fields& f, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < f.size(); ++i) out.push_back(f[i]);
  while (!out.empty() && (out.back().empty() || out.back() == "\r\n")) out.pop_back();
  return out;
}

// Orders of an agent batch or a batch order: the order numbers kept behind the fields.
std::vector<Order*> OrdersOf(Book& b, const KeptOrder& k) {
  std::vector<Order*> out;
  // Only entries starting with "#" are order numbers, and the plain fields before them are passed
  // over. A number the book cannot find is skipped, so the result may be shorter than the list.
  for (const auto& s : k.fields)
    if (s.rfind("#", 0) == 0)
      if (Order* o = b.FindOrder(ToInt(s.substr(1)))) out.push_back(o);
  return out;
}

// The outputs are reset first, so callers may pass variables they never set, as AgentList and
// BatchList do.
void Totals(Book& b, const KeptOrder& k, int& amount, int& filled, int& cancelled, double& value) {
  amount = filled = cancelled = 0;
  value = 0;
  for (Order* o : OrdersOf(b, k)) {
    amount += o->amount;
    filled += o->filled;
    cancelled += o->cancelled;
    // An order without fills adds 0, which keeps the division off zero.
    value += o->filled ? o->filled_value / o->filled : 0;
  }
}

// The first field of each row tells its kind: "1" the agent, "2" a related client, "3" a group,
// "4" a group member. Members name their group by number, so the groups come before them.
Answer AgentInfo(ServeContext& ctx, Account& a) {
  std::string body = Row({"1", std::to_string(a.client_no), a.name});
  uint32_t seed = 123457;
  for (int c : a.related) {
    const Account* x = ctx.book.FindAccount(c);
    if (!x) continue;
    // The seed steps once per account found and wraps at 32 bits, so each password is scrambled
    // under its own seed while the same list of clients gives the same answer every time.
    seed = seed * 69069u + 1;
    body += Row({"2", "", std::to_string(c), x->name, ScrambleStoredText(x->trade_password, seed)});
  }
  for (const auto& g : a.groups) body += Row({"3", "", std::to_string(g.no), g.name, g.mode});
  for (const auto& g : a.groups)
    for (const auto& m : g.members)
      body += Row({"4", "", std::to_string(g.no), std::to_string(m.client), std::to_string(m.ratio),
                   std::to_string(m.order)});
  return Ok(body);
}

// An agent order for one client or a whole group: one order per client, kept
// together under a combination serial.
Answer AgentOrder(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  const int group = ToInt(Field(f, 5)), client = ToInt(Field(f, 6));
  const int amount = ToInt(Field(f, 11));
  std::vector<std::pair<int, int>> lots;  // client, hands
  // Group 0 means a single client, who takes the whole amount.
  if (group == 0) {
    lots.push_back({client, amount});
  } else {
    AgentGroup* g = FindGroup(a, group);
    if (!g || g->members.empty()) return Fail("代理小组不存在");
    int ratio_sum = 0;
    for (const auto& m : g->members) ratio_sum += m.ratio;
    int left = amount;
    for (size_t i = 0; i < g->members.size(); ++i) {
      const auto& m = g->members[i];
      // With "1" in field 13 each member gets the amount times its ratio. Otherwise the amount is
      // shared by ratio, rounded down, and the last member takes what is left so that nothing is
      // lost: 10 hands over ratios 1, 1, 1 give 3, 3 and 4. The max guards against dividing by a
      // zero sum.
      int n = Field(f, 13) == "1" ? amount * m.ratio : (i + 1 == g->members.size() ? left : amount * m.ratio / std::max(1, ratio_sum));
      left -= n;
      lots.push_back({m.client, n});
    }
  }
  // Every client's password must come with the order ("client=password," pairs).
  const auto pairs = SplitFields(Field(f, 14), ',');
  // All clients are checked before the first order is placed, so one wrong password leaves the
  // book untouched. Members whose share is 0 need their password too.
  for (const auto& [c, n] : lots) {
    const Account* x = b.FindAccount(c);
    const std::string want = std::to_string(c) + "=" + (x ? x->trade_password : "");
    if (!x || !Related(a, c) || std::find(pairs.begin(), pairs.end(), want) == pairs.end())
      return Fail("客户不存在或密码错误");
  }
  KeptOrder k;
  k.function = 5426;
  k.serial = b.NextSerial();
  k.client = a.client_no;
  k.date = b.Settings().trade_date;
  // Fields 5 to 13 of the request become entries 0 to 8 here; AgentList reads them back by these
  // positions, so the two must change together.
  k.fields = {Field(f, 5), Field(f, 6), Field(f, 7), Field(f, 8), Field(f, 9), Field(f, 10), Field(f, 11), Field(f, 12),
              Field(f, 13)};
  for (const auto& [c, n] : lots) {
    // Small amounts leave some members with nothing: 2 hands over ratios 1, 1, 1 give 0, 0 and 2,
    // and only the last gets an order.
    if (n <= 0) continue;
    Order o = OrderFrom(f, c, 7, 8);
    o.amount = n;
    o.hedge = Field(f, 12) == "2" ? '2' : '1';
    o.source = '1';
    const auto placed = b.Place(o, ctx.clock.Hhmmss());
    if (!placed.error.empty()) return Fail(placed.error);
    // The mark lets OrdersOf tell order numbers from the nine plain fields before them.
    k.fields.push_back("#" + std::to_string(placed.order_no));
  }
  b.Kept().push_back(k);
  return Ok(Row({std::to_string(k.serial)}));
}

// Pages run from the newest serial down. The position is an exclusive upper bound, so sending the
// last serial of one page brings the next.
Answer AgentList(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  // An empty position starts at the newest order.
  const long position = Field(f, 7).empty() ? 99999999 : ToInt(Field(f, 7));
  std::vector<const KeptOrder*> rows;
  for (const auto& k : b.Kept())
    if (k.function == 5426 && k.client == a.client_no && k.serial < position && DatedWithin(b, f, k.date))
      rows.push_back(&k);
  // Sorting has to come before the cut to page size, or the page would miss the newest orders.
  std::sort(rows.begin(), rows.end(), [](auto* x, auto* y) { return x->serial > y->serial; });
  if (rows.size() > size_t(b.Settings().page_size)) rows.resize(size_t(b.Settings().page_size));
  std::string body;
  for (const KeptOrder* k : rows) {
    int amount, filled, cancelled;
    double avg;
    Totals(b, *k, amount, filled, cancelled, avg);
    const auto& v = k->fields;
    // The amount shown is the sum over the orders placed, not the amount asked for in v[6], so
    // with ratios as multipliers it can be larger.
    body += Row({std::to_string(k->serial), "", v[0], v[1], v[2], v[3], v[4], v[5], std::to_string(amount), v[7], v[8],
                 std::to_string(filled), std::to_string(cancelled), "", std::to_string(k->serial),
                 std::to_string(k->serial)});
  }
  return Ok(body);
}

Answer Detail(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  KeptOrder* k = FindKept(b, a.client_no, ToInt(Field(f, 5)));
  // The date has to match only when the book is set to filter by date.
  if (!k || (b.Settings().filter_by_date && k->date != Field(f, 4))) return Fail("没有委托明细");
  std::string body;
  for (Order* o : OrdersOf(b, *k))
    body += Row({std::to_string(k->serial), std::to_string(o->no), std::to_string(o->client), o->code,
                 std::string(1, o->open_close), std::string(1, o->side), FormatPrice(o->price),
                 std::to_string(o->amount), std::string(1, o->hedge), "", std::string(1, o->status),
                 std::to_string(o->cancelled), std::to_string(o->filled), o->date, o->time, o->code});
  return Ok(body);
}

// Withdraws whatever is still working among the orders under one serial and answers how many went.
// One success is enough for an Ok; if none could be withdrawn the request fails.
Answer CancelKept(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  KeptOrder* k = FindKept(b, a.client_no, ToInt(Field(f, 4)));
  if (!k) return Fail("批号不存在");
  int n = 0;
  // The order's own client is passed, not the agent, because a group's orders belong to its
  // members. An empty answer from Cancel counts as success.
  for (Order* o : OrdersOf(b, *k))
    if (o->Working() && b.Cancel(o->client, o->no, ctx.clock.Hhmmss()).empty()) ++n;
  if (n == 0) return Fail("没有可撤的委托");
  return Ok(Row({std::to_string(k->serial), std::to_string(n)}));
}

// Gives the most hands each member could open from its own funds. Members without an account, or a
// contract the book does not know, yield no row.
Answer GroupMaxima(ServeContext& ctx, const Fields& f, Account& a) {
  AgentGroup* g = FindGroup(a, ToInt(Field(f, 5)));
  if (!g) return Fail("代理小组不存在");
  std::string body;
  for (const auto& m : g->members) {
    const Account* x = ctx.book.FindAccount(m.client);
    const Contract* c = ctx.book.FindContract(Field(f, 7));
    if (!x || !c) continue;
    // This is the margin of one hand, at the price given or, when that is missing or not positive,
    // at the last price. A price of 3000, a multiplier of 10 and a ratio of 0.1 make 3000.
    const double per = (ToDouble(Field(f, 10)) > 0 ? ToDouble(Field(f, 10)) : c->last) * c->multiplier * c->margin_ratio;
    // The division rounds down and the contract's own maximum caps it: 10000 over 3000 per hand
    // gives 3. Negative funds are shown as 0 in the row below.
    const int n = per > 0 ? std::min(c->max_lots, int(ctx.book.Funds(*x)[2] / per)) : 0;
    body += Row({"0", std::to_string(m.client), x->name, std::to_string(std::max(0, n))});
  }
  return Ok(body);
}

// Places one order and files it under a batch, either one named by serial or a new one. The answer
// carries the batch serial, which the next order sends back to join it.
Answer Batch(ServeContext& ctx, const Fields& f, Account& a) {
  Book& b = ctx.book;
  Order o = OrderFrom(f, a.client_no, 6, 7);
  o.source = '6';
  KeptOrder* k = ToInt(Field(f, 14)) ? FindKept(b, a.client_no, ToInt(Field(f, 14))) : nullptr;
  // This check precedes placing, so naming a kept order of another kind leaves no order behind.
  if (k && k->function != 5457) return Fail("批号不存在");
  const auto placed = b.Place(o, ctx.clock.Hhmmss());
  if (!placed.error.empty()) return Fail(placed.error);
  if (!k) {
    KeptOrder n;
    n.function = 5457;
    n.serial = b.NextSerial();
    n.client = a.client_no;
    n.date = b.Settings().trade_date;
    // The first order's contract, open/close and side stand for the whole batch in BatchList.
    n.fields = {o.code, std::string(1, o.open_close), std::string(1, o.side)};
    b.Kept().push_back(n);
    // The local record was copied into the list, so k must point at the stored one for the order
    // number to be kept.
    k = &b.Kept().back();
  }
  k->fields.push_back("#" + std::to_string(placed.order_no));
  return Ok(Row({"0", std::to_string(k->serial), std::to_string(placed.order_no)}));
}

Answer BatchList(ServeContext& ctx, Account& a) {
  std::string body;
  for (const auto& k : ctx.book.Kept()) {
    if (k.function != 5457 || k.client != a.client_no) continue;
    int amount, filled, cancelled;
    double avg;
    Totals(ctx.book, k, amount, filled, cancelled, avg);
    const auto orders = OrdersOf(ctx.book, k);
    // The price shown is that of the last order added to the batch, or 0 when none is found.
    body += Row({"0", std::to_string(k.serial), "", k.fields[0], k.fields[1], k.fields[2], "1",
                 FormatPrice(orders.empty() ? 0 : orders.back()->price), std::to_string(amount),
                 std::to_string(filled), std::to_string(cancelled)});
  }
  return Ok(body);
}

}  // namespace

// Empty or non-numeric text gives 0, which the handlers read as "none": no group, or no batch yet.
int ToInt(const std::string& s) { return std::atoi(s.c_str()); }

Answer ServeAgentsAndKept(ServeContext& ctx, int function, const Fields& f, Account& a) {
  Book& b = ctx.book;
  const bool agent = a.rights.find('1') != std::string::npos;
  switch (function) {
    case 5420:
      if (!agent) return Fail("不是代理客户");
      return AgentInfo(ctx, a);
    case 5421:
    case 5432: {
      if (!agent) return Fail("不是代理客户");
      AgentGroup* g = FindGroup(a, ToInt(Field(f, 5)));
      // The same code creates (5421) and changes (5432) a group. These two checks leave a missing
      // group possible only when creating.
      if (function == 5421 && g) return Fail("代理小组已存在");
      if (function == 5432 && !g) return Fail("代理小组不存在");
      if (!g) {
        a.groups.push_back({ToInt(Field(f, 5)), "", "1", {}});
        g = &a.groups.back();
      }
      g->name = Field(f, 6);
      g->mode = Field(f, 7);
      return Ok(Row({"0", std::to_string(g->no), g->name, g->mode}));
    }
    case 5422: {
      const int no = ToInt(Field(f, 5));
      auto it = std::find_if(a.groups.begin(), a.groups.end(), [&](const AgentGroup& g) { return g.no == no; });
      if (it == a.groups.end()) return Fail("代理小组不存在");
      a.groups.erase(it);
      return Ok(Row({"0", std::to_string(no)}));
    }
    case 5423:
    case 5424:
    case 5425: {
      AgentGroup* g = FindGroup(a, ToInt(Field(f, 5)));
      const int client = ToInt(Field(f, 6));
      if (!g) return Fail("代理小组不存在");
      if (!Related(a, client)) return Fail("无权代理该客户");
      auto it = std::find_if(g->members.begin(), g->members.end(), [&](const GroupMember& m) { return m.client == client; });
      if (function == 5423 && it != g->members.end()) return Fail("小组已有该客户");
      if (function != 5423 && it == g->members.end()) return Fail("小组没有该客户");
      if (function == 5425) {
        g->members.erase(it);
        return Ok(Row({"0", std::to_string(g->no), std::to_string(client)}));
      }
      if (function == 5423) {
        // A new member goes to the end: with two members present it gets order 3. The ratio of 1
        // is replaced below.
        g->members.push_back({client, 1, int(g->members.size()) + 1});
        // The insertion may have moved the members, so the iterator is taken anew before use.
        it = g->members.end() - 1;
      }
      // A ratio is at least 1, so an empty or negative field cannot upset the sharing in
      // AgentOrder.
      it->ratio = std::max(1, ToInt(Field(f, 7)));
      // An empty field leaves the member's order as it was.
      if (!Field(f, 8).empty()) it->order = ToInt(Field(f, 8));
      return Ok(Row({"0", std::to_string(g->no), std::to_string(client), std::to_string(it->ratio)}));
    }
    case 5431: {
      // "group,client,position;" entries in one field.
      for (const auto& e : SplitFields(Field(f, 5), ';')) {
        const auto p = SplitFields(e, ',');
        // The empty piece after a closing ';' has only one part and is passed over here.
        if (p.size() < 3) continue;
        if (AgentGroup* g = FindGroup(a, ToInt(p[0])))
          for (auto& m : g->members)
            if (m.client == ToInt(p[1])) m.order = ToInt(p[2]);
      }
      return Ok();
    }
    case 5426:
      if (!agent) return Fail("不是代理客户");
      return AgentOrder(ctx, f, a);
    case 5427:
      return CancelKept(ctx, f, a);
    case 5428:
      return AgentList(ctx, f, a);
    case 5429:
      return GroupMaxima(ctx, f, a);
    case 5430:
      return Detail(ctx, f, a);
    case 5435: {
      // A client has one set of parameters per contract, keyed by the first kept field: a repeated
      // request replaces it in place, and only a new contract takes a serial.
      for (auto& k : b.Kept())
        if (k.function == 5435 && k.client == a.client_no && Field(k.fields, 0) == Field(f, 4)) {
          k.fields = Tail(f, 4);
          return Ok(Row({"0", Field(f, 4)}));
        }
      KeptOrder k{5435, b.NextSerial(), a.client_no, Tail(f, 4), '1', '1', b.Settings().trade_date};
      b.Kept().push_back(k);
      return Ok(Row({"0", Field(f, 4)}));
    }
    case 5436: {
      auto& kept = b.Kept();
      const auto n = kept.size();
      std::erase_if(kept, [&](const KeptOrder& k) {
        return k.function == 5435 && k.client == a.client_no && Field(k.fields, 0) == Field(f, 4);
      });
      // An unchanged size means that nothing matched.
      if (kept.size() == n) return Fail("没有该合约的参数");
      return Ok(Row({"0", Field(f, 4)}));
    }
    case 5437: {
      std::string body;
      for (const auto& k : b.Kept())
        if (k.function == 5435 && k.client == a.client_no)
          body += Row({"0", Field(k.fields, 0), Field(k.fields, 1), Field(k.fields, 2), "", Field(k.fields, 3), "", "",
                       "", Field(k.fields, 4)});
      return Ok(body);
    }
    case 5438:
    case 5442:
    case 5446:
    case 5450: {
      // The function number is stored as the order's kind; ServeKeptChange and ServeKeptRows find
      // the orders by it.
      KeptOrder k{function, b.NextSerial(), a.client_no, Tail(f, 4), '1', '1', b.Settings().trade_date};
      b.Kept().push_back(k);
      return Ok(Row({"0", std::to_string(k.serial)}));
    }
    case 5440:
    case 5441:
    case 5443:
    case 5444:
    case 5448:
    case 5451:
    case 5452:
      return ServeKeptChange(ctx, function, f, a);
    case 5439:
    case 5445:
    case 5449:
    case 5453:
      return ServeKeptRows(ctx, function, a);
    case 5447:
    case 5454:
    case 5456: {
      KeptOrder* k = FindKept(b, a.client_no, ToInt(Field(f, 4)));
      // Agent orders, batches and contract parameters share this list but are refused, since new
      // fields would wipe their order numbers or their contract key.
      if (!k || k->function == 5426 || k->function == 5457 || k->function == 5435) return Fail("组合流水号不存在");
      if (function == 5454 || function == 5456) {
        // Only the state changes; the order stays in the list and is still answered in its rows.
        k->status = '4';
      } else if (function == 5441 || function == 5444 || function == 5448 || function == 5452) {
        if (!Field(f, 5).empty()) k->status = Field(f, 5)[0];
      } else {
        // All fields are replaced by those after the serial, unlike ServeKeptChange, which
        // overwrites only certain runs of them.
        k->fields = Tail(f, 5);
      }
      return Ok(Row({"0", "", std::to_string(k->serial)}));
    }
    case 5457:
      return Batch(ctx, f, a);
    case 5458:
      return BatchList(ctx, a);
    default:
      return Fail("未定义的功能号");
  }
}

}  // namespace sim::deltrex::detail
