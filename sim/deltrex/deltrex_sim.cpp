/*
 * Builds the demo market and wires the simulated peers together over one Book. BuildDemoBook turns
 * the product table into two contract months per product and adds three accounts, while
 * AddDemoUpgrades fills the store of upgrade files. DeltrexSim owns the book, the log and the
 * three servers, starts and stops them, and routes the book's returns to the returns server. The
 * filling functions take no lock themselves, yet the Book expects its callers to hold its mutex,
 * so call them before Start or with the mutex held.
 */
#include "sim/deltrex/deltrex_sim.h"

#include <openssl/evp.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>

#include "sim/deltrex/packet.h"

namespace sim::deltrex {
namespace {

// The price is only a base from which BuildDemoBook derives each month's settlement price; the
// margin is a ratio of the contract value, not an amount.
struct Product {
  const char* prefix;
  const char* name;
  char exchange;
  double price, tick, multiplier, margin;
};

// The demo market's futures products, as the quote demo lists them.
constexpr Product kProducts[] = {
    {"cu", "沪铜", '3', 72000, 10, 5, 0.1},     {"al", "沪铝", '3', 19000, 5, 5, 0.1},
    {"zn", "沪锌", '3', 23000, 5, 5, 0.1},      {"ni", "沪镍", '3', 128000, 10, 1, 0.12},
    {"au", "沪金", '3', 560, 0.02, 1000, 0.08}, {"ag", "沪银", '3', 7400, 1, 15, 0.1},
    {"rb", "螺纹", '3', 3300, 1, 10, 0.09},     {"hc", "热卷", '3', 3450, 1, 10, 0.09},
    {"ru", "橡胶", '3', 14500, 5, 10, 0.1},     {"wr", "线材", '3', 3900, 1, 10, 0.09},
    {"SR", "白糖", '1', 5600, 1, 10, 0.07},     {"CF", "棉花", '1', 14800, 5, 5, 0.07},
    {"TA", "PTA", '1', 5200, 2, 5, 0.07},       {"MA", "甲醇", '1', 2500, 1, 10, 0.07},
    {"RM", "菜粕", '1', 2600, 1, 10, 0.07},     {"OI", "菜油", '1', 8900, 1, 10, 0.07},
    {"FG", "玻璃", '1', 1300, 1, 20, 0.08},     {"SA", "纯碱", '1', 1700, 1, 20, 0.08},
    {"AP", "苹果", '1', 8000, 1, 10, 0.1},      {"CJ", "红枣", '1', 11000, 5, 5, 0.1},
    {"m", "豆粕", '2', 3100, 1, 10, 0.07},      {"y", "豆油", '2', 7800, 2, 10, 0.07},
    {"p", "棕榈", '2', 8200, 2, 10, 0.08},      {"i", "铁矿", '2', 800, 0.5, 100, 0.11},
    {"j", "焦炭", '2', 2100, 0.5, 100, 0.11},   {"pp", "聚丙烯", '2', 7400, 1, 5, 0.07},
    {"v", "PVC", '2', 5800, 1, 5, 0.07},        {"c", "玉米", '2', 2300, 1, 10, 0.07},
    {"jd", "鸡蛋", '2', 4100, 1, 10, 0.08},     {"IF", "沪深300", '4', 3900, 0.2, 300, 0.12},
    {"IH", "上证50", '4', 2700, 0.2, 300, 0.12}, {"IC", "中证500", '4', 5800, 0.2, 200, 0.14},
    {"T", "十债", '4', 108, 0.005, 10000, 0.02}, {"TF", "五债", '4', 105, 0.005, 10000, 0.012},
};

}  // namespace

// Takes the first match in book order, which is the near month as long as the book lists the
// months in the order BuildDemoBook adds them. A prefix without a contract is left out and leaves
// no empty entry.
std::string DemoQuotePicks(const Book& book) {
  static const char* const kPicked[] = {"cu", "au", "rb", "SR", "TA", "m", "i", "IF"};
  std::string picks;
  for (const char* prefix : kPicked) {
    const std::string p = prefix;
    for (const Contract& c : book.Contracts()) {
      // The prefix alone, not a longer one ("i" is not "IF"), and its first (near) month.
      if (c.code.size() <= p.size() || c.code.compare(0, p.size(), p) != 0 ||
          !std::isdigit(static_cast<unsigned char>(c.code[p.size()])))
        continue;
      picks += (picks.empty() ? "" : ",") + c.code + "|" + c.name;
      break;
    }
  }
  return picks;
}

// The result points into the book's contract vector, so do not keep it across an AddContract:
// growing the vector may move its elements.
const Contract* FirstCopper(const Book& book) {
  for (const Contract& c : book.Contracts())
    if (c.code.rfind("cu", 0) == 0) return &c;
  return nullptr;
}

// SHA-256 of a fixed text and the decimal seed. The 32 bytes are raw and may contain zeros, so the
// result must be handled by its length and not as a C string.
std::string SigningSeed(uint64_t seed) {
  const std::string text = "deltrex-upgrade-signing-" + std::to_string(seed);
  unsigned char md[32];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), md, &n, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(md), 32);
}

// The same date and seed give the same market, because the engine's sequence is fixed by the
// standard and the numbers are drawn in a fixed order. Adding a product or a draw in the middle
// shifts all the quotes behind it.
void BuildDemoBook(Book& book, const std::string& date, uint64_t seed, const DemoLogin& login) {
  std::mt19937_64 rng(seed);
  const int year = std::atoi(date.substr(0, 4).c_str()), month = std::atoi(date.substr(4, 2).c_str());
  book.Settings().trade_date = date;
  for (const Product& p : kProducts) {
    for (int k = 1; k <= 2; ++k) {
      // Months past December roll into the next year: from December 2026, k = 1 gives m0 = 13 and
      // so January 2027, and k = 2 gives February 2027.
      const int m0 = month + k;
      const int y = year + (m0 - 1) / 12, m = (m0 - 1) % 12 + 1;
      char code[16];
      // Exchange '1' writes the year with one digit, the others with two: January 2027 is SR701
      // but cu2701.
      if (p.exchange == '1')
        std::snprintf(code, sizeof code, "%s%d%02d", p.prefix, y % 10, m);
      else
        std::snprintf(code, sizeof code, "%s%02d%02d", p.prefix, y % 100, m);
      Contract c;
      c.code = code;
      // Pointer arithmetic skips the prefix, so cu2701 becomes 沪铜2701.
      c.name = std::string(p.name) + (code + std::string(p.prefix).size());
      c.exchange = p.exchange;
      c.tick = p.tick;
      c.multiplier = p.multiplier;
      c.margin_ratio = p.margin;
      // Each month lies 0.2% further above the base, rounded to a whole tick: for cu, 72000 *
      // 1.002 = 72144 becomes 72140.
      c.prev_settle = std::round(p.price * (1 + 0.002 * k) / p.tick) * p.tick;
      // The start lies at most ten ticks from the settlement price. The cast to int must come
      // before the subtraction, since the engine's numbers are unsigned and would wrap below zero.
      const double start = c.prev_settle + p.tick * double(int(rng() % 21) - 10);
      c.open = start;
      c.last = start;
      c.high = start;
      c.low = start;
      c.bid = start - p.tick;
      c.ask = start + p.tick;
      c.bid_volume = 1 + int(rng() % 40);
      c.ask_volume = 1 + int(rng() % 40);
      c.volume = long(rng() % 20000);
      c.open_interest = 10000 + long(rng() % 90000);
      book.AddContract(c);
    }
  }
  Account a;
  a.client_no = login.client;
  a.name = "张三";
  a.trade_password = login.password;
  a.fund_password = login.fund_password;
  a.trade_codes[0] = "80010001";
  a.trade_codes[1] = "01000101";
  a.trade_codes[2] = "00100001";
  a.trade_codes[3] = "00010001";
  // The journal's deposit and the bill below state the same 500000; change them together.
  a.beginning_equity = a.cash = 500000;
  a.banks = {{"1", "工商银行", "6222020200000001", 200000}, {"2", "建设银行", "6217000010000002", 80000}};
  a.journal.push_back({1, date, "01", "银转期", "开户入金", 500000, 0, 500000});
  a.bill = "                     交易结算单(逐日盯市)\r\n"
           "客户号：" + std::to_string(login.client) + "      客户名称：张三      日期：" + date + "\r\n"
           "\r\n"
           "期初结存：500000.00      客户权益：500000.00\r\n"
           "可用资金：500000.00      风险度：0.00%\r\n"
           "\r\n"
           "成交记录：无\r\n"
           "持仓汇总：无\r\n";
  // At more than 90 bytes a line in UTF-8, these lines take the bill past the 600 bytes of one
  // piece, so function 5306 serves it in several pages.
  for (int i = 0; i < 12; ++i)
    a.bill += "说明" + std::to_string(i + 1) + "：本结算单由期货公司根据交易所结算数据生成，请仔细核对。\r\n";
  book.AddAccount(a);

  Account b;
  b.client_no = 10002;
  b.name = "李四";
  b.trade_password = "222222";
  b.fund_password = "333333";
  b.trade_codes[2] = "00100002";
  b.beginning_equity = b.cash = 300000;
  book.AddAccount(b);

  Account agent;
  agent.client_no = 20001;
  agent.name = "王代理";
  agent.trade_password = "200001";
  agent.fund_password = "200002";
  agent.rights = "1";
  agent.trade_codes[2] = "00120001";
  agent.beginning_equity = agent.cash = 100000;
  // Serve lets the agent act for these clients only, and each such request must also carry that
  // client's own password.
  agent.related = {login.client, 10002};
  // Each member is client, ratio and order: the second client has ratio 2 and comes second.
  agent.groups.push_back({1, "一组", "1", {{login.client, 1, 1}, {10002, 2, 2}}});
  book.AddAccount(agent);
}

void AddDemoUpgrades(UpgradeStore& store, const std::string& date) {
  std::string program = "DELTREX-UPGRADE-PACKAGE\n";
  for (int i = 0; i < 400; ++i) program += "block " + std::to_string(i) + " of the new program\n";
  store.Add({"Deltrex.exe.Zzip", ZlibCompress(program), date});
  store.Add({"Help\\readme.txt", "新版本说明：修正了若干问题。\r\n", date});
}

// Members are built in the header's order, with opt_ first, so the others read opt_ and not the
// moved-from parameter. The book, log and upgrade store must stay declared before the servers that
// are given them.
DeltrexSim::DeltrexSim(DeltrexSimOptions opt)
    : opt_(std::move(opt)),
      book_(opt_.book),
      upgrades_(SigningSeed(opt_.seed)),
      trade_(book_, upgrades_, log_, opt_.trade),
      returns_(book_, log_),
      prices_(book_, log_, opt_.seed) {
  // The book calls this with its mutex held, and std::mutex is not recursive, so Push must not
  // lock the book again.
  book_.SetReturnSink([this](const ReturnEvent& e) { returns_.Push(e); });
}

DeltrexSim::~DeltrexSim() { Stop(); }

// The first failure skips the remaining starts, and Stop then runs on all three servers, including
// those that were not started.
bool DeltrexSim::Start(uint16_t trade_port, uint16_t returns_port, uint16_t price_port) {
  if (trade_.Start(trade_port) && returns_.Start(returns_port) && prices_.Start(price_port, opt_.feed_step_ms))
    return true;
  Stop();
  return false;
}

// Runs in the reverse order of Start. The destructor calls it again after an explicit Stop, so
// each server's Stop has to bear repeated calls.
void DeltrexSim::Stop() {
  prices_.Stop();
  returns_.Stop();
  trade_.Stop();
}

}  // namespace sim::deltrex
