// The desk's answers to queries, password changes and bank transfers.
#include "sim/corvord/desk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sim/corvord/desk_internal.h"
#include "sim/corvord/scramble.h"
#include "sim/gbk.h"

namespace sim::corvord {

using namespace desk_detail;

// Answers whatever does not place or change an order: password changes, bank transfers, and the
// many queries for accounts, trading records, contracts, messages and statements. Query picks a
// branch by group and protocol, gathers one package per record in items, and has Chain join them
// into the reply; branches whose answer has another form return early. Access is checked against
// the asker before an account's data is used. Despite its name Query also changes state, as it
// records the agreement to a settlement statement. Bank changes both the bank's balance and the
// account's totals, from which FundsPackage derives the equity.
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

// The trade code in field 37 chooses the work: 67 lists the linked bank accounts, 66 the past
// transfers, 31 and 32 ask for a balance, 01 pays in and 02 pays out. The work is for the asker's
// own account, whatever account the request names.
DeskResult Desk::Bank(const Package& r, const Account& asker) {
  DeskResult out;
  const std::string code = Trim(r.Str(37));
  // The asker is const, so the account is looked up again to get one that can be changed.
  Account* a = FindAccount(asker.id);
  if (!a || (a->type != '8' && a->type != '9')) {
    out.replies.push_back(ErrorReply(r, 41, "只有个人客户可以银期转帐"));
    return out;
  }
  const std::string stamp = now_();
  // The fixed offsets need now_ to give "yyyy-mm-dd hh:mm:ss". On a text too short for them substr
  // throws.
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
    // An answer that is a single package with '2' in field 4 gets the trade code added, so the
    // terminal can tell which bank request it belongs to.
    if (out.replies.size() == 1 && out.replies[0].Chr(4) == '2') out.replies[0].Text(37, "66");
    return out;
  }
  // Bank id and account number must both match one of the account's linked banks. The pointer
  // leads into a->banks, so the transfer below changes the stored balance.
  BankAccount* bank = nullptr;
  for (auto& b : a->banks)
    if (b.bank_id == Trim(r.Str(20)) && b.number == Trim(r.Str(9))) bank = &b;
  if (!bank) {
    out.replies.push_back(ErrorReply(r, 42, "银行帐号不存在"));
    return out;
  }
  // The construction bank takes no bank password from the terminal.
  const bool bank_password_ok = bank->bank_id == "4" || r.Str(13) == bank->password;
  // Code 31 reports the bank's balance and needs the bank password; 32 reports the funds available
  // here and does not. A wrong bank password still gets a normal record, with 0.00 and E001, not
  // an error reply. Negative available funds are shown as zero.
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
  // The account's own password is needed for transfers in both directions.
  if (r.Str(14) != a->password) {
    out.replies.push_back(ErrorReply(r, 44, "资金密码错误"));
    return out;
  }
  char* end = nullptr;
  const std::string amount_text = Trim(r.Str(63));
  const double amount = std::strtod(amount_text.c_str(), &end);
  // The whole text must be a number: "12abc" stops strtod at the a and is refused. Writing the
  // test as !(amount > 0) also catches NaN, and the upper limit catches infinity. Empty text needs
  // its own test, as there the end pointer already stands on the terminator.
  if (amount_text.empty() || *end != 0 || !(amount > 0) || amount > 1e12) {
    out.replies.push_back(ErrorReply(r, 45, "转帐金额错误"));
    return out;
  }
  // The record starts out as a success, state "02" and return "0000", and the checks below turn it
  // into a failure. Both serials use the same number, so 7 gives B00000007 and F00000007.
  BankRecord rec{code, "S0", "B4", bank->bank_id, bank->number, a->id, a->name, Money(amount),
                 Fmt("B%08lld", next_bank_), Fmt("F%08lld", next_bank_), ymd, hms, "02", "0000", bank->branch};
  // Raised once, after both serials are made. A transfer that fails below uses up its number too.
  ++next_bank_;
  if (code == "01" && !bank_password_ok) {
    rec.state = "03";
    rec.bank_return = "E001";
  } else if (code == "01" ? amount > bank->balance : amount > Available(*a)) {
    // Short of funds, at the bank for a payment in or on the account for a payment out: taking out
    // 500 with 400 available ends here and moves nothing.
    rec.state = "03";
    rec.bank_return = "E002";
  } else if (code == "01") {
    // The amount leaves one side and is added on the other. On the account only the deposit and
    // withdrawal totals change; pre_balance stays as it was.
    bank->balance -= amount;
    a->deposit += amount;
  } else {
    bank->balance += amount;
    a->withdraw += amount;
  }
  // Failed transfers are kept as well, so the history under code 66 shows them with their return
  // code.
  bank_records_.push_back(rec);
  out.replies.push_back(BankRecordPackage(rec, 0x3080));
  // Only a transfer that went through changes the funds, so only then is a new funds record
  // pushed.
  if (rec.state == "02") out.pushes.push_back(FundsPackage(*a, 0x9021));
  return out;
}

DeskResult Desk::Query(const Package& r, const Account& asker) {
  DeskResult out;
  const uint16_t reply = ReplyProtocol(r.protocol);
  std::vector<Package> items;
  const std::string wanted = r.Str(8);
  // Field 6 is the last stream number the terminal has; only records with a higher one are sent.
  // With 7 in the request, the first to go out is 8 or later.
  auto by_stream = [&](int stream) { return stream > r.Num(6); };
  if (r.group == 1 && r.protocol == 0x0004) {
    for (const auto& id : AccountsFor(asker, wanted)) {
      // The result is used without a null check, so AccountsFor must return only ids that
      // FindAccount knows.
      const Account* a = FindAccount(id);
      Package p;
      p.Text(8, a->id).Int(10, 0).Char(11, a->type).Char(18, a->state).Utf8(16, a->name).Utf8(17, "模拟客户");
      p.Text(19, a->id_number).Text(20, "demo@example.com").Utf8(21, "允许显示客户信息").Utf8(22, "本机");
      p.Text(23, settlement_date_).Char(25, '1').Int(26, 1).Char(27, '1').Text(28, "DEFAULT").Text(24, "1").Text(29, "1");
      // Scrambled bytes may hold a zero byte, which a text field cannot carry: they go as hex.
      if (!a->second_password.empty()) p.Text(14, ScrambledHex(a->second_password));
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
      // A missing exchange field counts as '*', which asks for all five.
      if (r.Chr(41, '*') != '*' && r.Chr(41) != ex) continue;
      Package p;
      p.Char(41, ex).Float(71, 0).Float(72, 0).Float(86, 50000000).Float(87, 50000000).Float(91, 0).Float(92, 0);
      p.Float(94, 0).Float(77, 0);
      items.push_back(std::move(p));
    }
  } else if (r.group == 1 && r.protocol == 0x0068) {
    // An account's own ratios (0x1068); parameter groups have none of their own (0x1071).
    const Account* a = FindAccount(wanted);
    if (a && Accessible(asker, a->id)) {
      for (const auto& [code, rate] : a->margin_rates) {
        const Contract* c = market_.Find(code);
        // A ratio's key is either a contract code or a goods code. If it is no contract, the
        // exchange comes from a contract of those goods; a key that fits neither leaves 0 and is
        // skipped, since the record needs an exchange.
        char exchange = c ? c->exchange : 0;
        for (const auto& x : market_.Contracts())
          if (!c && x.goods == code) exchange = x.exchange;
        if (!exchange) continue;
        Package p;
        p.Text(8, a->id).Int(10, 0).Char(41, exchange).Text(42, code).Char(53, '1').Float(54, rate);
        items.push_back(std::move(p));
      }
    } else {
      // Returns here because the common ending would send the answer under the other protocol.
      out.replies = Chain({}, 1, 0x1071);
      return out;
    }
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
    // Positions have no stream number, so each query sends the whole set, without the parts that
    // have no lots.
    for (const auto& p : positions_)
      if (Accessible(asker, p.account) && (wanted == "*" || wanted == p.account))
        for (auto& pkg : PositionPackages(p, reply, false)) items.push_back(std::move(pkg));
  } else if (r.group == 2 && r.protocol == 0x0024) {
    // An empty account field means all accessible accounts here, unlike in the queries for orders,
    // fills, closes and positions above.
    for (const auto& x : cmb_positions_)
      if (Accessible(asker, x.account) && (wanted == "*" || wanted.empty() || wanted == x.account))
        for (auto& pkg : CmbPositionPackages(x, reply)) items.push_back(std::move(pkg));
  } else if (r.group == 3 && r.protocol == 0x0001) {
    for (char ex = '1'; ex <= '5'; ++ex) items.push_back(ExchangePackage(ex, reply));
  } else if (r.group == 3 && r.protocol == 0x0004) {
    // Several contracts share one goods code. The first one met supplies the exchange, unit and
    // tick for the goods record, and the later ones are passed over.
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
      p.Char(10, c.exchange).Text(20, c.code).Utf8(21, c.name).Char(23, 'N').Char(22, c.ctype);
      p.Text(24, trading_day_).Text(25, trading_day_).Text(26, trading_day_).Int(17, c.unit).Float(28, c.tick);
      p.Char(46, '1').Float(47, 0.00005).Float(48, 0).Float(49, 0.00005).Float(50, c.fee_per_lot);
      p.Float(51, 0).Float(52, c.fee_per_lot).Char(53, '1').Float(54, c.margin_rate).Char(60, '1');
      // Contracts without an underlying name their goods instead, so field 69 is filled either
      // way.
      p.Float(61, c.margin_rate).Text(69, c.underlying.empty() ? c.goods : c.underlying);
      // Strike and option kind are sent only for options; their absence marks the other contracts.
      if (c.ctype == '2') p.Float(67, c.strike).Char(68, c.option_kind);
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
      // A message with an account is private, one without is public, and each of the two protocols
      // sends one kind. Ids up to the one in field 33 are taken as already received.
      if (m.id <= r.Num(33) || priv != !m.account.empty()) continue;
      // Private messages go only to the account they name; access to another account does not open
      // its messages.
      if (priv && m.account != asker.id) continue;
      items.push_back(MessagePackage(m, reply));
    }
  } else if (r.group == 3 && r.protocol == 0x0017) {
    // An empty account or "*" means the asker's own, as a statement covers a single account.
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
      // Converted before cutting, because the limit counts bytes of the encoded text.
      std::string text = ToGbk(body);
      // Statements come in pieces of at most 120 bytes, never splitting a character.
      while (!text.empty()) {
        // A two-byte character lying across the limit moves whole into the next piece, so a piece
        // may have 119 bytes. The loop ends only because each cut takes something off the text.
        std::string piece = GbkCut(text, 120);
        text.erase(0, piece.size());
        Package p;
        // Account, date and agreement flag are repeated with every piece, so each one can be
        // matched to its statement.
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
    // Only 'Y' or '1' records the agreement. Any other value, or none, clears one given earlier.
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
    // DepthPackages has already chained its records, so they are returned as they are and skip the
    // Chain at the end.
    out.replies = DepthPackages(*c);
    return out;
  } else if (r.group == 3 && r.protocol == 0x0030) {
    // Every contract's point value: its commodity's unit.
    for (const auto& c : market_.Contracts()) {
      if (r.Chr(10, '*') != '*' && r.Chr(10) != c.exchange) continue;
      Package p;
      p.Char(10, c.exchange).Text(14, c.goods).Text(15, c.month).Int(17, c.unit);
      items.push_back(std::move(p));
    }
  } else {
    out.replies.push_back(ErrorReply(r, 99, "不支持的请求"));
    return out;
  }
  // Reached by the listing branches, also with nothing found: an empty list still goes through
  // Chain, so the terminal gets an answer and not silence.
  out.replies = Chain(std::move(items), r.group, reply);
  return out;
}

}  // namespace sim::corvord
