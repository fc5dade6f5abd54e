// Bank transfers, fund passwords, reserved withdrawals, exchange clocks, the
// margin-monitoring parameters, combination contracts and system information.
#include <algorithm>
#include <cstdio>

#include "sim/deltrex/functions.h"
#include "sim/deltrex/packet.h"

namespace sim::deltrex::detail {
namespace {

// Text that does not start with a number gives 0, so the amount checks below that refuse values up
// to 0 also refuse an empty field.
double ToDouble(const std::string& s) { return std::atof(s.c_str()); }

// The result points into a.banks itself, so a balance changed through it stays changed; null means
// no bank has the id.
BankAccount* FindBank(Account& a, const std::string& id) {
  for (auto& b : a.banks)
    if (b.id == id) return &b;
  return nullptr;
}

// Books a signed amount on the account: positive adds to cash, negative takes from it. Cash moves
// here, between the before and after figures, so callers must not change it themselves; they check
// funds first, since nothing is refused here. The serial is the entry count plus one, unique only
// while entries are never removed.
void Journal(Account& a, const std::string& date, const std::string& code, const std::string& name, double amount,
             const std::string& remark) {
  JournalEntry j;
  j.serial = int(a.journal.size()) + 1;
  j.date = date;
  j.code = code;
  j.name = name;
  j.amount = amount;
  j.before = a.cash;
  a.cash += amount;
  j.after = a.cash;
  j.remark = remark;
  a.journal.push_back(j);
}

std::string KindName(const std::string& id) {
  return id == "3" ? "银期转帐" : id == "4" ? "电子入金" : "手工转帐";
}

// Any status other than '2' or '3' reads as confirmed, including the '1' a new reservation starts
// with.
std::string StateName(char s) { return s == '2' ? "已完成" : s == '3' ? "已取消" : "已确认"; }

// Combination contracts of an exchange: neighbouring months of a product.
std::vector<std::string> Combinations(Book& b, char exchange) {
  std::vector<std::string> out;
  const auto& cs = b.Contracts();
  // Writing the bound as i + 1 keeps an empty list from wrapping the unsigned size. Only adjacent
  // entries are paired, so the result depends on the order of the Book's contracts.
  for (size_t i = 0; i + 1 < cs.size(); ++i) {
    if (cs[i].exchange != exchange || cs[i + 1].exchange != exchange) continue;
    // The letters of a code stand for its product: a2405 and a2409 both give "a" and are paired,
    // while a2409 and b2405 are not.
    std::string p1, p2;
    for (char ch : cs[i].code)
      if (std::isalpha(static_cast<unsigned char>(ch))) p1 += ch;
    for (char ch : cs[i + 1].code)
      if (std::isalpha(static_cast<unsigned char>(ch))) p2 += ch;
    if (p1 != p2) continue;
    out.push_back((exchange == '2' ? "SP " : "") + cs[i].code + "&" + cs[i + 1].code);
  }
  return out;
}

}  // namespace

Answer ServeBankAndMore(ServeContext& ctx, int function, const Fields& f, Account& a) {
  Book& b = ctx.book;
  const std::string date = b.Settings().trade_date;
  switch (function) {
    case 5102:
      // The password may sit in any field from 4 on. Empty fields are skipped, so an account with
      // an empty fund password never passes.
      for (size_t i = 4; i < f.size(); ++i)
        if (!f[i].empty() && f[i] == a.fund_password) return Ok();
      return Fail("资金密码错误");
    case 5103: {
      if (Field(f, 4) != a.fund_password) return Fail("原资金密码错误");
      const std::string n = Field(f, 5);
      if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return Fail("资金密码只能使用数字");
      a.fund_password = n;
      return Ok();
    }
    case 5401: {
      std::string body;
      for (const auto& k : a.banks)
        body += Row({k.id, k.account, "110101198001010011", k.name, "1", "0", "0", "083000", "153000", "000000",
                     "000000", "0", "0"});
      return Ok(body);
    }
    case 5402: {
      const std::string dir = Field(f, 6);
      // The newer back end's bank-password mode leaves bank to futures and the balance to the
      // bank's own password (the simulated bank takes any); futures to bank needs the fund one.
      const bool by_bank = b.Newer() && dir != "02" && !Field(f, 5).empty();
      // All checks come before any balance moves, so a refused request leaves bank, cash and
      // transfer list as they were.
      if (!by_bank && Field(f, 4) != a.fund_password) return Fail("资金密码错误");
      BankAccount* bank = FindBank(a, Field(f, 8));
      if (!bank) return Fail("银行不存在");
      const double amount = ToDouble(Field(f, 7));
      // Direction 04 only asks for the bank balance, so it needs no amount.
      if (dir != "04" && amount <= 0) return Fail("转帐金额非法");
      if (dir == "01") {
        if (amount > bank->balance) return Fail("银行余额不足");
        bank->balance -= amount;
        Journal(a, date, "01", "银转期", amount, bank->name);
      } else if (dir == "02") {
        // The small tolerance lets a client withdraw the full available sum despite floating-point
        // rounding. The bank gains what the journal takes from cash as a negative amount.
        if (amount > b.Funds(a)[3] + 1e-6) return Fail("可取资金不足");
        bank->balance += amount;
        Journal(a, date, "02", "期转银", -amount, bank->name);
      } else if (dir != "04") {
        return Fail("转帐类型非法");
      }
      // Balance queries are recorded too, with the bank's balance as their amount, so 5403 lists
      // them among the transfers. Serial 42 becomes B0000042.
      Transfer t;
      t.serial = b.NextSerial();
      char serial[16];
      std::snprintf(serial, sizeof serial, "B%07d", t.serial);
      t.bank_serial = serial;
      t.code = dir;
      t.bank_id = bank->id;
      t.amount = dir == "04" ? bank->balance : amount;
      t.date = date;
      t.time = ctx.clock.Hhmmss();
      a.transfers.push_back(t);
      return Ok(Row({t.bank_serial}));
    }
    case 5403: {
      std::string body;
      for (const auto& t : a.transfers)
        body += Row({std::to_string(a.client_no), t.bank_serial, t.bank_serial, t.code, Money(t.amount), t.bank_id, t.time,
                     t.date, "成功", "", "2"});
      return Ok(body);
    }
    case 5404:
      return Ok(Row({"110101198001010011", "50000.00", "0", "0", "200000.00"}));
    case 5405:
      return Ok("0.00|");
    case 5501: {
      if (ToDouble(Field(f, 9)) <= 0) return Fail("预约金额非法");
      // Reserving moves no cash and checks no funds; that waits for 5503. The order of the kept
      // fields matters to the later functions: index 1 is the kind and index 3 the amount.
      KeptOrder k{5501, b.NextSerial(), a.client_no, {Field(f, 6), Field(f, 7), Field(f, 8), Field(f, 9), Field(f, 11)},
                  '1', '1', date};
      b.Kept().push_back(k);
      return Ok(Row({std::to_string(k.serial)}));
    }
    case 5502: {
      std::string body;
      for (const auto& k : b.Kept()) {
        // The Book keeps other kinds of orders and other clients' in the same list, so both must
        // match.
        if (k.function != 5501 || k.client != a.client_no) continue;
        const auto& v = k.fields;
        body += Row({std::to_string(k.serial), "", "", k.date, "", v[1], KindName(v[1]), v[0], v[2], k.status == '2' ? date : "",
                     "29991231", Money(ToDouble(v[3])), std::string(1, k.status), StateName(k.status), v[4]});
      }
      return Ok(body);
    }
    case 5503:
    case 5505: {
      // The serial is at field 10 when carrying out a reservation and at field 6 when cancelling
      // it.
      const int serial = std::atoi(Field(f, function == 5503 ? 10 : 6).c_str());
      KeptOrder* k = nullptr;
      for (auto& x : b.Kept())
        if (x.function == 5501 && x.client == a.client_no && x.serial == serial) k = &x;
      // Only status '1' may go on, so a reservation cannot be paid twice, nor cancelled once paid.
      if (!k || k->status != '1') return Fail("预约不存在或已处理");
      if (function == 5503) {
        if (Field(f, 4) != a.fund_password) return Fail("资金密码错误");
        const double amount = ToDouble(k->fields[3]);
        if (amount > b.Funds(a)[3] + 1e-6) return Fail("可取资金不足");
        Journal(a, date, "02", "预约取款", -amount, "周边预约取款");
        k->status = '2';
      } else {
        k->status = '3';
      }
      return Ok(Row({std::to_string(k->serial)}));
    }
    case 5504: {
      std::string body;
      for (const auto& k : a.banks) body += Row({k.id, k.name, k.account});
      return Ok(body);
    }
    case 5506: {
      char t[16];
      const auto& c = ctx.clock;
      // Nine digits, HHMMSSmmm: half past nine gives 093000000. All four exchanges report this
      // same time.
      std::snprintf(t, sizeof t, "%02d%02d%02d%03d", c.hour, c.minute, c.second, c.millisecond);
      std::string body;
      for (int e = 1; e <= 4; ++e) body += Row({"F" + std::to_string(e), "0", t});
      return Ok(body);
    }
    case 5507:
      return Ok(Row({"0001", "1", "cfmmc" + std::to_string(a.client_no)}));
    case 5508: {
      const Contract* c1 = b.FindContract(Field(f, 6));
      const Contract* c2 = b.FindContract(Field(f, 7));
      if (!c1 || !c2) return Fail("组合合约不存在");
      // Twelve fields are always sent; the ones not set below stay empty so that the others keep
      // their positions.
      std::vector<std::string> r(12);
      r[0] = Field(f, 8).empty() ? c1->code + "&" + c2->code : Field(f, 8);
      r[1] = c1->code;
      r[2] = c2->code;
      r[5] = FormatPrice(c1->tick);
      // The spread is first leg minus second, so its highest value pairs the first leg's upper
      // limit with the second's lower one. With limits 90 to 110 and 85 to 105, it runs from -15
      // to 25.
      r[10] = FormatPrice(c1->LimitUp() - c2->LimitDown());
      r[11] = FormatPrice(c1->LimitDown() - c2->LimitUp());
      return Ok(Row(r));
    }
    case 5509: {
      // Without a second contract this is an ordinary order, placed in the Book at once. OrderFrom
      // reads the code at 6 and four fields from 9 on, which leaves 13 for the hedge flag.
      if (Field(f, 7).empty()) {
        Order o = OrderFrom(f, a.client_no, 6, 9);
        o.hedge = Field(f, 13) == "1" ? '2' : '1';
        const auto placed = b.Place(o, ctx.clock.Hhmmss());
        if (!placed.error.empty()) return Fail(placed.error);
        return Ok(Row({std::to_string(placed.order_no)}));
      }
      // A combination order is kept as it came; its legs are not worked.
      if (!b.FindContract(Field(f, 6)) || !b.FindContract(Field(f, 7))) return Fail("组合合约不存在");
      KeptOrder k{5509, b.NextSerial(), a.client_no, {Field(f, 6), Field(f, 7), Field(f, 8)}, '1', '1', date};
      b.Kept().push_back(k);
      return Ok(Row({std::to_string(k.serial)}));
    }
    case 5510: {
      const std::string ex = Field(f, 4);
      // The length is tested first, so both characters exist when they are read. Only F1 to F4
      // pass, and the digit is the Book's exchange letter.
      if (ex.size() != 2 || ex[0] != 'F' || ex[1] < '1' || ex[1] > '4') return Fail("交易所代码错误");
      std::string body;
      for (const auto& c : Combinations(b, ex[1])) body += Row({ex, c});
      return Ok(body);
    }
    case 5998:
      return Ok(Row({"0", "0", ctx.system_info}));
    default:
      return Fail("未定义的功能号");
  }
}

}  // namespace sim::deltrex::detail
