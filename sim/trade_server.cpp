#include "sim/trade_server.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "sim/gbk.h"
#include "sim/sessions.h"

namespace sim {
namespace {

constexpr size_t kHelloSize = 5 + 128;
constexpr size_t kFramePlainBudget = 3000;  // answer lines per frame, before compression
constexpr char kBankKey[] = "SIMBANK";      // the bank-transfer key the login hands out (d11)
constexpr int kMarketOffsetMinutes = 8 * 60;  // China Standard Time, all year

// Data fields each request carries after investor and password; the password changes carry
// the old and the new password in place of the one.
int DataFieldCount(int fn) {
  switch (fn) {
    case 6011: case 6012: case 6013: case 6014: case 6018: case 6019: case 6040: case 4005: case 4006: return 0;
    case 6032: case 6071: case 6042: case 4003: case 6023: case 6024: return 1;
    case 6053: case 6043: return 2;
    case 6072: case 6022: case 6041: return 3;
    case 4004: return 5;
    case 6044: return 6;
    case 6021: return 10;
    default: return -1;
  }
}

// The money form of a price or amount: two decimals, a third (or more) only where it is needed.
bool MoneyForm(const std::string& text) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || text.size() - dot - 1 < 2) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != dot && !(text[i] >= '0' && text[i] <= '9') && !(i == 0 && text[i] == '-')) return false;
  return text.size() - dot - 1 == 2 || text.back() != '0';
}

std::string Refusal(const std::string& code, const char* utf8) { return "A|||N|" + code + "|" + ToGbk(utf8) + "|"; }

std::string Money(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string Date(const CivilTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

std::string Clock(const CivilTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
  return buf;
}

// Lines of one answer: every one but the last partial ('P'), the last final ('A'), cut into
// frames that stay well inside the client's frame size.
std::vector<std::string> AnswerFrames(const std::vector<std::string>& rows) {
  std::vector<std::string> frames;
  std::string frame;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string line = (i + 1 == rows.size() ? "A|||Y|" : "P|||Y|") + rows[i];
    if (!frame.empty() && frame.size() + line.size() + 1 > kFramePlainBudget) {
      frames.push_back(std::move(frame));
      frame.clear();
    }
    frame += line;
    frame += '\0';
  }
  if (rows.empty()) frame = std::string("A|||Y|") + '\0';
  frames.push_back(std::move(frame));
  return frames;
}

}  // namespace

struct TradeServer::Session {
  std::shared_ptr<Connection> conn;
  TradeCipher cipher;
  bool keyed = false, logged = false;
  std::string investor;
  Bytes in;
  int unanswered = 0;  // the function number of a request left unanswered; its link takes no other
};

class TradeServer::Handler : public sim::Handler {
 public:
  Handler(TradeServer& server, std::shared_ptr<Session> s) : server_(server), s_(std::move(s)) {}

  void OnBytes(Connection& c, std::span<const uint8_t> bytes) override {
    s_->in.insert(s_->in.end(), bytes.begin(), bytes.end());
    if (!s_->keyed && !TakeHello(c)) return;
    for (;;) {
      size_t size = 0;
      std::string text;
      const TradeTake t = TakeTradeFrame(s_->cipher, s_->in, &size, &text);
      if (t == TradeTake::More) return;
      if (t == TradeTake::Bad) {
        server_.log_.Add("trade: bad frame from " + c.Peer());
        c.Abort();
        return;
      }
      s_->in.erase(s_->in.begin(), s_->in.begin() + long(size));
      if (text.empty()) {
        std::lock_guard lock(server_.mu_);
        ++server_.keep_alives_;
        server_.cv_.notify_all();
        continue;
      }
      const std::vector<std::string> f = SplitBars(text);
      bool silent = false;
      {
        std::lock_guard lock(server_.mu_);
        silent = server_.silent_ || (f.size() > 3 && server_.silent_function_ != 0 &&
                                     std::atoi(f[3].c_str()) == server_.silent_function_);
      }
      std::string push;
      std::vector<std::string> answer;
      const std::string breach = server_.FormatBreach(*s_, f);
      if (!breach.empty()) {
        std::lock_guard lock(server_.mu_);
        server_.breaches_.push_back(breach);
      }
      if (!breach.empty()) {
        server_.log_.Add("trade: refused " + breach);
        answer = {Refusal("-2", "请求格式错误")};
        silent = false;
      } else if (f.size() > 7 && f[3] == "6021")
        answer = {server_.OrderInsert(*s_, f, &push)};
      else
        answer = server_.Answer(*s_, f);
      // The request is logged only after it was answered, so that a test waiting for it
      // sees the answer on its way; never the password field.
      const std::string fn = f.size() > 3 ? f[3] : "?";
      {
        std::lock_guard lock(server_.mu_);
        // Data fields only where they hold no password.
        std::string shown = fn;
        if (fn != "6023" && fn != "6024" && fn != "6041" && fn != "4004")
          for (size_t i = 8; i < f.size(); ++i) shown += "|" + f[i];
        server_.requests_.push_back(shown);
        server_.cv_.notify_all();
      }
      server_.log_.Add("trade: request " + fn + " from " + (s_->investor.empty() ? c.Peer() : s_->investor));
      if (silent) {
        s_->unanswered = std::atoi(fn.c_str());
        continue;
      }
      for (const std::string& frame : answer) c.Send(TradeFrame(s_->cipher, frame));
      if (!push.empty()) c.Send(TradeFrame(s_->cipher, push));
    }
  }

 private:
  bool TakeHello(Connection& c) {
    if (s_->in.size() < kHelloSize) return false;
    const bool tagged = std::equal(s_->in.begin(), s_->in.begin() + 5, "ZKTR1");
    const auto key = tagged ? server_.keys_.Unwrap(std::span(s_->in).subspan(5, 128)) : std::nullopt;
    {
      std::lock_guard lock(server_.mu_);
      server_.last_hello_.assign(s_->in.begin(), s_->in.begin() + kHelloSize);
    }
    if (!key || key->size() != 16) {
      server_.log_.Add("trade: hello refused from " + c.Peer());
      c.Abort();
      return false;
    }
    s_->cipher.SetKey(std::string(key->begin(), key->end()));
    s_->keyed = true;
    s_->in.erase(s_->in.begin(), s_->in.begin() + kHelloSize);
    const std::string first = std::string(server_.tag_.begin(), server_.tag_.end()) + ToGbk("|模拟交易服务器|");
    c.Send(TradeFrame(s_->cipher, first));
    return true;
  }

  TradeServer& server_;
  std::shared_ptr<Session> s_;
};

TradeServer::TradeServer(MarketModel& model, EventLog& log, TradeServerOptions opt)
    : model_(model),
      log_(log),
      opt_(std::move(opt)),
      keys_(opt_.key_seed),
      tcp_(
          "trade",
          [this](const std::shared_ptr<Connection>& c) -> std::unique_ptr<sim::Handler> {
            auto s = std::make_shared<Session>();
            s->conn = c;
            std::lock_guard lock(mu_);
            std::erase_if(sessions_, [](const std::weak_ptr<Session>& w) { return w.expired(); });
            sessions_.push_back(s);
            return std::make_unique<Handler>(*this, s);
          },
          log) {
  tcp_.SetWriteOptions(opt_.writes);
  public_der_ = keys_.PublicDer();
  std::random_device rd;
  std::mt19937_64 seeded(opt_.key_seed ^ 0x7A67u);
  for (auto& b : tag_) b = uint8_t('A' + (opt_.key_seed ? seeded() : rd()) % 26);
}

TradeServer::~TradeServer() { Stop(); }

bool TradeServer::Start(uint16_t port) {
  if (!keys_.Ok() || public_der_.empty() || !tcp_.Start(port)) return false;
  const bool books = std::any_of(opt_.accounts.begin(), opt_.accounts.end(), [](const TradeAccount& a) { return a.demoBook; });
  if ((opt_.announce_openings || books) && !watcher_.joinable()) watcher_ = std::thread([this] { WatchOpenings(); });
  return true;
}
void TradeServer::Stop() {
  {
    std::lock_guard lock(watch_mu_);
    watch_stop_ = true;
  }
  watch_cv_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  tcp_.Stop();
}

std::string TradeServer::Login(Session& s, const std::vector<std::string>& f) {
  const std::string& investor = f[6];
  const std::string& password = f[7];
  bool refuse = false;
  {
    std::lock_guard lock(mu_);
    refuse = refuse_logins_;
  }
  if (refuse) {
    log_.Add("trade: login refused for " + investor);
    return Refusal("1001", "客户号或密码错误");
  }
  for (const TradeAccount& a : opt_.accounts) {
    if (a.investor != investor) continue;
    if (CurrentPassword(a) != password) break;
    s.logged = true;
    s.investor = investor;
    const std::string today = Date(MarketTime());
    log_.Add("trade: login " + investor);
    if (a.demoBook) SeedDemoBook(a);
    {
      std::lock_guard lock(mu_);
      cv_.notify_all();
    }
    // d1 name, d3 trade date, d4 confirm date, d9 notice, d10 flags, d11 bank key.
    return "A|||Y|" + ToGbk(a.name) + "||" + today + "|" + today + "|||||" + ToGbk("模拟交易，成交随行情。") +
           "|" + SettlementFlag(a, today) + "|" + kBankKey + "|1|";
  }
  log_.Add("trade: login refused for " + investor);
  return Refusal("1001", "客户号或密码错误");
}

std::string TradeServer::SettlementFlag(const TradeAccount& a, const std::string& date) {
  std::lock_guard lock(mu_);
  return a.settlementToConfirm && !confirmed_.count(a.investor + "|" + date) ? "1" : "0";
}

void TradeServer::ConfirmSettlement(const Session& s) {
  const std::string key = s.investor + "|" + Date(MarketTime());
  log_.Add("trade: settlement confirmed for " + s.investor);
  confirmed_.insert(key);   // the caller holds mu_
}

namespace {
// The market slot the client trades in.
constexpr std::size_t kTradedMarket = 3;

// The volume multiple (units per lot) of a product, as the exchanges list them; 10 for any other.
int VolumeMultiple(const std::string& code) {
  std::string product;
  for (char c : code) {
    if (c >= '0' && c <= '9') break;
    product += c;
  }
  static const std::map<std::string, int> kMultiples = {
      {"SR", 10}, {"CF", 5},  {"TA", 5},  {"MA", 10}, {"RM", 10},  {"OI", 10},  {"FG", 20},  {"SA", 20},
      {"AP", 10}, {"CJ", 5},  {"cu", 5},  {"al", 5},  {"zn", 5},   {"ni", 1},   {"au", 1000}, {"ag", 15},
      {"rb", 10}, {"hc", 10}, {"ru", 10}, {"wr", 10}, {"m", 10},   {"y", 10},   {"p", 10},   {"i", 100},
      {"j", 100}, {"pp", 5},  {"v", 5},   {"c", 10},  {"jd", 10},  {"IF", 300}, {"IH", 300}, {"IC", 200},
      {"T", 10000}, {"TF", 10000}};
  const auto it = kMultiples.find(product);
  return it == kMultiples.end() ? 10 : it->second;
}

// A contract's price step in yuan and the decimals it needs (at least two, as prices are shown).
struct PriceStep {
  double step = 0.01;
  int decimals = 2;
};

PriceStep TickOf(const Instrument& i) {
  const double divisor = i.def.divisor ? i.def.divisor : 1;
  PriceStep t;
  t.step = (i.def.tick ? i.def.tick : 1) / divisor;
  t.decimals = 2;
  for (double scaled = t.step * 100; t.decimals < 6 && std::fabs(scaled - std::round(scaled)) > 1e-6; scaled *= 10)
    ++t.decimals;
  return t;
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The back end knows a contract by its code and, in slot 3, by its own spelling (the short name).
bool NamesContract(const InstrumentDef& def, const std::string& code) {
  return def.code == code || (!def.short_name.empty() && def.short_name == code);
}

// The tick of a futures contract of the model; nullopt when no market lists it.
std::optional<PriceStep> FindTick(const MarketModel& model, const std::string& code) {
  return model.Read([&](const ModelData& d) -> std::optional<PriceStep> {
    for (const Market& m : d.markets)
      for (const Instrument& i : m.instruments)
        if (m.def.type == 2 && NamesContract(i.def, code)) return TickOf(i);
    return std::nullopt;
  });
}
}  // namespace

std::string TradeServer::PriceText(const std::string& code, double price) {
  const auto tick = FindTick(model_, code);
  return Fixed(price, tick ? tick->decimals : 2);
}

std::string TradeServer::TickRefusal(const std::string& code, double price) {
  const auto tick = FindTick(model_, code);
  if (!tick || price == 0) return {};
  const double steps = price / tick->step;
  if (std::fabs(steps - std::round(steps)) < 1e-6) return {};
  log_.Add("trade: price " + Fixed(price, 6) + " off the tick of " + code);
  return Refusal("-6", "委托价格不是最小变动价位的整数倍");
}

// The account's one bank of the transfers: id, name and the account number at the bank, made
// from the investor so that each demo account shows its own.
std::string TradeServer::BankRow(const std::string& investor) {
  std::string number = investor.substr(0, 10);
  number.insert(0, 10 - number.size(), '0');
  return "1|" + ToGbk("模拟银行") + "|622202" + number + "|";
}

// Called with mu_ held. Scripted polls speak for serial 1, so transfers asked for while rows are
// scripted carry that serial.
std::string TradeServer::NewTransfer(const std::string& kind) {
  const long long serial = poll_rows_.empty() ? next_serial_++ : 1;
  transfers_[serial] = {kind, std::chrono::steady_clock::now() + std::chrono::milliseconds(
                                                                     kind == "4" ? 0 : opt_.transfer_delay_ms)};
  return std::to_string(serial) + "|";
}

// Called with mu_ held: "serial|state|kind|amount|" with state 'P' until the transfer is done.
std::string TradeServer::TransferPoll(const std::string& serial) {
  const auto it = transfers_.find(std::atoll(serial.c_str()));
  if (it == transfers_.end()) return serial + "|3|4|0|||" + ToGbk("无此流水号") + "|";
  if (std::chrono::steady_clock::now() < it->second.done) return serial + "|P|" + it->second.kind + "|";
  return serial + "|2|" + it->second.kind + "|100000.00|";
}

std::vector<std::string> TradeServer::Contracts() {
  return model_.Read([](const ModelData& d) {
    // The client trades only the contracts of its market slot 3, so that slot's are the ones offered;
    // a small model without that slot offers its futures markets.
    std::vector<std::string> rows;
    for (std::size_t slot = 0; slot < d.markets.size(); ++slot) {
      const Market& m = d.markets[slot];
      if (m.def.type != 2 || (d.markets.size() > kTradedMarket && slot != kTradedMarket)) continue;
      for (const Instrument& i : m.instruments) {
        // The back end's own spelling, the short name the client keeps for slot 3, where there is one.
        const std::string& code = i.def.short_name.empty() ? i.def.code : i.def.short_name;
        const PriceStep tick = TickOf(i);
        rows.push_back(m.def.folder + "|" + code + "|" + std::to_string(VolumeMultiple(i.def.code)) + "|" +
                       Fixed(tick.step, tick.decimals) + "|" + GbkCut(ToGbk(i.def.name), 15) + "|0|");
      }
    }
    return AnswerFrames(rows);
  });
}

std::string TradeServer::OrderInsert(Session& s, const std::vector<std::string>& f, std::string* push) {
  if (!s.logged) return Refusal("-1", "未登录");
  if (f.size() < 15) return Refusal("-2", "委托参数错误");
  Order o;
  o.exchange = f[8];
  o.code = f[9];
  o.direction = f[10].empty() ? '0' : f[10][0];
  o.offset = f[11].empty() ? '0' : f[11][0];
  o.hedge = f[12].empty() ? '0' : f[12][0];
  o.volume = std::atoi(f[13].c_str());
  o.price = std::atof(f[14].c_str());
  if (o.volume <= 0) return Refusal("-3", "委托数量错误");
  const double last = model_.Read([&](const ModelData& d) {
    for (const Market& m : d.markets)
      for (const Instrument& i : m.instruments)
        if (m.def.type == 2 && NamesContract(i.def, o.code))
          return i.quote.last / double(i.def.divisor ? i.def.divisor : 1);
    return -1.0;
  });
  if (last < 0) return Refusal("-4", "合约不存在");
  if (std::string off = TickRefusal(o.code, o.price); !off.empty()) return off;
  if (std::string refusal = OrderRulesRefusal(o.code, o.price); !refusal.empty()) return refusal;
  const bool fills = last > 0 && (o.price == 0 || (o.direction == '0' ? o.price >= last : o.price <= last));
  {
    std::lock_guard lock(mu_);
    char no[16];
    std::snprintf(no, sizeof no, "%08llu", static_cast<unsigned long long>(next_order_++));
    o.no = no;
    if (fills) {
      o.status = 'c';
      o.traded = o.volume;
      o.fill_price = last;
    }
    orders_[s.investor].push_back(o);
  }
  *push = OrderPush(o);
  return "A|||Y|" + o.no + "|";
}

std::string TradeServer::OrderPush(const Order& o) {
  // f1 order, f2 system order, f3 contract, f4-f6 direction, offset, hedge, f7 volume, f8 status,
  // f9 fill price, f10 fill volume, f11 traded, f12 fill number, f13 order price.
  std::string push = "N|" + o.no + "|S" + o.no + "|" + o.code + "|" + o.direction + "|" + o.offset + "|" + o.hedge +
                     "|" + std::to_string(o.volume) + "|" + o.status + "|" + Money(o.fill_price) + "|" +
                     std::to_string(o.traded) + "|" + std::to_string(o.traded) + "|" + (o.traded > 0 ? "T" + o.no : "") +
                     "|" + PriceText(o.code, o.price) + "|";
  push.push_back('\0');
  return push;
}

std::vector<std::string> TradeServer::Answer(Session& s, const std::vector<std::string>& f) {
  if (f.size() < 8 || f[0] != "R") return {"E|||N|-1|" + ToGbk("请求格式错误") + "|"};
  const int fn = std::atoi(f[3].c_str());
  if (fn == 6011) return {Login(s, f)};
  if (!s.logged) return {Refusal("-1", "未登录")};
  if (fn == 6018) return Contracts();
  std::vector<std::string> rows;
  std::lock_guard lock(mu_);
  if (fn == refused_function_) return {Refusal("-7", refusal_text_.c_str())};
  const std::vector<Order>& orders = orders_[s.investor];
  switch (fn) {
    case 6012: return {"A|||Y|1000000.00|1000000.00|1000000.00|0.00|0.00|"};
    // Another day: the short form, which ends with that day's deposits and withdrawals.
    case 6032: return {"A|||Y|1003000.00|1000000.00|1003000.00|0.00|0.00|0.00|0.00|0.00|0.00|5000.00|2000.00|"};
    case 6040:
      for (const char* ex : {"SHFE", "DCE", "CZCE", "CFFEX"}) rows.push_back(std::string(ex) + "|" + s.investor + "|1|");
      break;
    case 6019:
      for (const Order& o : orders)
        rows.push_back(o.exchange + "|" + o.no + "|" + o.code + "|" + o.status + "|" +
                       ToGbk(o.status == 'c' ? "已成" : o.status == 'd' ? "已撤" : "已报") + "|" + o.direction + "|" +
                       o.offset + "||" + o.hedge + "|" + std::to_string(o.volume) + "|" + PriceText(o.code, o.price) + "|" +
                       std::to_string(o.traded) + "||S" + o.no + "|" + Clock(MarketTime()) + "|");
      break;
    case 6013:
      for (const Order& o : orders)
        if (o.traded > 0)
          rows.push_back(o.no + "|" + o.code + "|" + o.direction + "|" + o.offset + "||" + o.hedge + "|" +
                         std::to_string(o.traded) + "|" + Money(o.fill_price) + "|T" + o.no + "|" +
                         Clock(MarketTime()) + "|S" + o.no + "|");
      break;
    case 6014: rows = PositionRows(s.investor); break;
    case 6022:
      for (Order& o : orders_[s.investor])
        if (o.no == f[8] && o.status == 'a') {
          o.status = 'd';
          return {"A|||Y|"};
        }
      return {Refusal("-5", "委托不可撤")};
    case 6023:
    case 6024: return {ChangePassword(s, fn, f)};
    case 6042: rows.push_back(BankRow(s.investor)); break;
    case 6044: rows.push_back(MaxVolumeRow(s.investor, f)); break;
    case 6041:
    case 4004: rows.push_back(NewTransfer(fn == 4004 && f.size() > 11 ? f[11] : "4")); break;
    case 4003:
      if (!poll_rows_.empty()) {
        rows.push_back(poll_rows_.front());
        poll_rows_.erase(poll_rows_.begin());
      } else {
        rows.push_back(TransferPoll(f.size() > 8 ? f[8] : std::string("1")));
      }
      break;
    // Company id, key id and the account's password at the margin-monitoring centre.
    case 4006: rows.push_back("0001|1|cfmmc" + s.investor + "|"); break;
    case 6053:
      for (const Order& o : orders)
        if (o.traded > 0)
          rows.push_back(Date(MarketTime()) + "|" + Clock(MarketTime()) + "|" + o.code + "|" + o.direction + "|" + o.offset + "|" +
                         o.hedge + "|" + Money(o.fill_price) + "|" + std::to_string(o.traded) + "|0.00|0.00|");
      break;
    case 6072: rows.push_back(ToGbk("模拟结算单：无交易以外的资金变动。") + "|"); break;
    case 6071:
      ConfirmSettlement(s);
      break;
    case 6043: rows = MoneyFlowRows(s.investor); break;
    case 4005: break;
    default: return {Refusal("-9", "不支持的功能号")};
  }
  return AnswerFrames(rows);
}

int TradeServer::OpenableLots(const std::vector<Order>& orders, const std::vector<Held>& held, const std::string& code) {
  int used = 0;
  for (const Held& h : held)
    if (h.code == code) used += h.volume;
  for (const Order& o : orders) {
    if (o.code != code) continue;
    if (o.offset == '0')
      used += o.status == 'a' ? o.volume : o.traded;
    else
      used -= o.traded;
  }
  return std::max(0, 12 - used);
}

void TradeServer::SetSilent(bool silent) {
  std::lock_guard lock(mu_);
  silent_ = silent;
}

void TradeServer::SetSilentFunction(int function) {
  std::lock_guard lock(mu_);
  silent_function_ = function;
}

void TradeServer::SetRefuseLogins(bool refuse) {
  std::lock_guard lock(mu_);
  refuse_logins_ = refuse;
}

void TradeServer::RefuseFunction(int function, std::string text) {
  std::lock_guard lock(mu_);
  refused_function_ = function;
  refusal_text_ = std::move(text);
}

void TradeServer::ScriptPollAnswers(std::vector<std::string> rows) {
  std::lock_guard lock(mu_);
  poll_rows_ = std::move(rows);
}

int TradeServer::DropConnections() {
  std::lock_guard lock(mu_);
  int n = 0;
  for (const auto& w : sessions_)
    if (const auto s = w.lock(); s && !s->conn->Closed()) {
      s->conn->Abort();
      ++n;
    }
  return n;
}

int TradeServer::Kick() { return SendText(std::string("K|||\0", 5)); }

int TradeServer::SendText(const std::string& text, bool allowCompress) {
  std::lock_guard lock(mu_);
  int n = 0;
  for (const auto& w : sessions_)
    if (const auto s = w.lock(); s && s->logged && !s->conn->Closed()) {
      s->conn->Send(TradeFrame(s->cipher, text, allowCompress));
      ++n;
    }
  return n;
}

int TradeServer::SendLength(uint16_t length) {
  std::lock_guard lock(mu_);
  int n = 0;
  for (const auto& w : sessions_)
    if (const auto s = w.lock(); s && s->logged && !s->conn->Closed()) {
      s->conn->Send(TradeFrameWithLength(s->cipher, length, 'I'));
      ++n;
    }
  return n;
}

bool TradeServer::WaitForLogins(int n, int timeout_ms) {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    int logged = 0;
    for (const auto& w : sessions_)
      if (const auto s = w.lock(); s && s->logged && !s->conn->Closed()) ++logged;
    return logged >= n;
  });
}

Bytes TradeServer::LastHello() const {
  std::lock_guard lock(mu_);
  return last_hello_;
}

std::vector<std::string> TradeServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

int TradeServer::KeepAlives() const {
  std::lock_guard lock(mu_);
  return keep_alives_;
}

bool TradeServer::WaitForKeepAlives(int n, int timeout_ms) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return keep_alives_ >= n; });
}

std::vector<std::string> TradeServer::Breaches() const {
  std::lock_guard lock(mu_);
  return breaches_;
}

CivilTime TradeServer::MarketTime() const { return AddMinutes(model_.Now(), kMarketOffsetMinutes); }

std::string TradeServer::FormatBreach(const Session& s, const std::vector<std::string>& f) const {
  if (f.size() < 4 || f[0] != "R") return {};  // answered as a format error by the request switch
  const std::string& fn = f[3];
  if (s.unanswered) return fn + ": while " + std::to_string(s.unanswered) + " is still unanswered";
  const int count = DataFieldCount(std::atoi(fn.c_str()));
  if (count < 0) return {};
  if (f.size() != 8 + size_t(count)) return fn + ": " + std::to_string(int(f.size()) - 8) + " data fields, not " + std::to_string(count);
  const int price = fn == "6021" ? 14 : fn == "6044" ? 10 : fn == "4004" ? 12 : 0;
  if (price && !MoneyForm(f[size_t(price)])) return fn + ": price " + f[size_t(price)] + " not in the money form";
  if (fn == "6042" && f[8] != kBankKey) return fn + ": without the bank-transfer key";
  return {};
}

bool TradeServer::WaitForRequests(size_t n, int timeout_ms) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= n; });
}

// ---- The account's book

void TradeServer::SeedDemoBook(const TradeAccount& a) {
  {
    std::lock_guard lock(mu_);
    if (!seeded_.insert(a.investor).second) return;
  }
  // The first traded contract with a price: three lots bought before today a few ticks below it,
  // one more bought today at it, and one lot offered for closing well above it, so that it rests.
  struct Pick {
    std::string exchange, code;
    double price = 0, step = 0;
  };
  const Pick pick = model_.Read([](const ModelData& d) {
    for (std::size_t slot = 0; slot < d.markets.size(); ++slot) {
      const Market& m = d.markets[slot];
      if (m.def.type != 2 || (d.markets.size() > kTradedMarket && slot != kTradedMarket)) continue;
      for (const Instrument& i : m.instruments) {
        const double divisor = i.def.divisor ? i.def.divisor : 1;
        const uint32_t price = i.quote.last ? i.quote.last : i.quote.prev_close;
        // The back end's own spelling where slot 3 has one, as its contract list gives it.
        const std::string& code = i.def.short_name.empty() ? i.def.code : i.def.short_name;
        if (price) return Pick{m.def.folder, code, price / divisor, TickOf(i).step};
      }
    }
    return Pick{};
  });
  if (pick.code.empty()) return;
  std::lock_guard lock(mu_);
  held_[a.investor].push_back({pick.code, '0', 3, pick.price - 5 * pick.step});
  auto add = [&](char direction, char offset, double price, bool filled) {
    Order o;
    o.exchange = pick.exchange;
    o.code = pick.code;
    o.direction = direction;
    o.offset = offset;
    o.hedge = '0';
    o.volume = 1;
    o.price = price;
    if (filled) {
      o.status = 'c';
      o.traded = 1;
      o.fill_price = pick.price;
    }
    char no[16];
    std::snprintf(no, sizeof no, "%08llu", static_cast<unsigned long long>(next_order_++));
    o.no = no;
    orders_[a.investor].push_back(o);
  };
  add('0', '0', pick.price, true);                          // bought today at the market
  add('1', '1', pick.price + 40 * pick.step, false);        // offered for closing, queued
  log_.Add("trade: demo book of " + a.investor + " on " + pick.code);
}

std::vector<std::string> TradeServer::PositionRows(const std::string& investor) {
  // contract, side -> volume, cost; the lots held from before today first, then today's fills.
  std::map<std::pair<std::string, char>, std::pair<int, double>> held;
  for (const Held& h : held_[investor]) {
    auto& p = held[{h.code, h.side}];
    p.first += h.volume;
    p.second += h.volume * h.average;
  }
  for (const Order& o : orders_[investor]) {
    if (o.traded == 0) continue;
    const bool open = o.offset == '0';
    const char side = (o.direction == '0') == open ? '0' : '1';
    auto& p = held[{o.code, side}];
    if (open) {
      p.first += o.traded;
      p.second += o.traded * o.fill_price;
    } else if (p.first > 0) {
      // A close takes lots at the average they were held at.
      const int closed = std::min(p.first, o.traded);
      p.second -= closed * (p.second / p.first);
      p.first -= closed;
    }
  }
  std::vector<std::string> rows;
  for (const auto& [key, p] : held)
    if (p.first > 0)
      rows.push_back(key.first + "|" + key.second + "|0|" + std::to_string(p.first) + "|" + Money(p.second / p.first) +
                     "||0.00|0.00|");
  return rows;
}

std::string TradeServer::MaxVolumeRow(const std::string& investor, const std::vector<std::string>& f) {
  // contract, exchange, price, direction, offset, hedge
  // Openings get the lots left under the account's limit; closes of a demo book what it holds,
  // other closes the most any order may ask for.
  if (f.size() > 12 && f[12] == "0") return std::to_string(OpenableLots(orders_[investor], held_[investor], f[8])) + "|";
  if (f.size() < 13 || !seeded_.count(investor)) return "12|";
  const std::string& code = f[8];
  const char closed = f[11] == "0" ? '1' : '0';      // a buy closes shorts, a sell longs
  int lots = 0;
  for (const std::string& row : PositionRows(investor)) {
    const std::vector<std::string> p = SplitBars(row);
    if (p.size() > 3 && p[0] == code && p[1] == std::string(1, closed)) lots += std::atoi(p[3].c_str());
  }
  // Lots already offered by resting closing orders of that side are not closable again.
  for (const Order& o : orders_[investor])
    if (o.code == code && o.offset != '0' && o.status == 'a' && ((o.direction == '1') == (closed == '0')))
      lots -= o.volume - o.traded;
  return std::to_string(std::max(0, lots)) + "|";
}

namespace {
constexpr const char* kTradingExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX"};

// Some group of the market is in a session on a trading day at UTC time utc.
bool MarketOpen(const Market& m, int group, const CivilTime& utc) {
  const CivilTime t = AddMinutes(utc, int64_t(m.def.hour_offset) * 60);
  for (int g = 0; g < int(m.def.groups.size()); ++g) {
    if (group >= 0 && g != group) continue;
    const GroupDef& def = m.def.groups[size_t(g)];
    if (!IsWeekend(TradingDate(def, t)) && TradingMinuteAt(def, t.hour * 60 + t.minute)) return true;
  }
  return false;
}
}  // namespace

std::string TradeServer::OrderRulesRefusal(const std::string& code, double price) const {
  const CivilTime now = model_.Now();
  return model_.Read([&](const ModelData& d) -> std::string {
    for (const Market& m : d.markets) {
      if (m.def.type != 2) continue;
      for (const Instrument& i : m.instruments) {
        if (!NamesContract(i.def, code)) continue;
        if (opt_.refuse_when_closed && !MarketOpen(m, i.def.group, now))
          return Refusal("-11", "交易所未处于开盘状态，不能报单");
        const double divisor = i.def.divisor ? double(i.def.divisor) : 1.0;
        const double previous = i.quote.prev_close / divisor;
        if (opt_.price_limit_percent <= 0 || previous <= 0 || price <= 0) return {};
        const double tick = i.def.tick ? i.def.tick / divisor : 0;
        double upper = previous * (1 + opt_.price_limit_percent / 100);
        double lower = previous * (1 - opt_.price_limit_percent / 100);
        if (tick > 0) {
          upper = std::floor(upper / tick + 1e-9) * tick;
          lower = std::ceil(lower / tick - 1e-9) * tick;
        }
        if (price > upper + 1e-9 || price < lower - 1e-9)
          return Refusal("-10", ("报单价格超出涨跌停板范围(涨停板:" + Money(upper) + ",跌停板:" + Money(lower) + ")").c_str());
        return {};
      }
    }
    return {};
  });
}

int TradeServer::AnnounceOpening(const std::string& exchange) {
  int seat = 0;
  for (int i = 0; i < 4; ++i)
    if (exchange == kTradingExchanges[i]) seat = i + 1;
  log_.Add("trade: exchange " + exchange + " opens");
  return SendText("S|" + std::to_string(seat) + "|1|" + exchange + "|" + '\0');
}

void TradeServer::WatchOpenings() {
  std::map<std::string, bool> open;  // by exchange; what the last look saw
  std::unique_lock lock(watch_mu_);
  while (!watch_stop_) {
    lock.unlock();
    const CivilTime now = model_.Now();
    const auto states = model_.Read([&](const ModelData& d) {
      std::vector<std::pair<std::string, bool>> s;
      for (size_t slot = 0; slot < d.markets.size(); ++slot) {
        const Market& m = d.markets[slot];
        if (m.def.type != 2 || (d.markets.size() > kTradedMarket && slot != kTradedMarket)) continue;
        s.emplace_back(m.def.folder, MarketOpen(m, -1, now));
      }
      return s;
    });
    for (const auto& [exchange, isOpen] : states) {
      const auto seen = open.find(exchange);
      if (opt_.announce_openings && seen != open.end() && !seen->second && isOpen) AnnounceOpening(exchange);
      // Started inside a session there is no opening to wait for: the log says the market trades,
      // or that it is shut, so a watcher knows whether an opening can come.
      if (seen == open.end()) log_.Add("trade: exchange " + exchange + (isOpen ? " is open" : " is closed"));
      open[exchange] = isOpen;
    }
    FillCrossedOrders();
    lock.lock();
    watch_cv_.wait_for(lock, std::chrono::seconds(1), [this] { return watch_stop_; });
  }
}

// Queued orders of a demo book fill once the market reaches them, at its last price, and the
// account's clients get the order's push as for an order filled at once.
void TradeServer::FillCrossedOrders() {
  const std::map<std::string, double> lasts = model_.Read([](const ModelData& d) {
    std::map<std::string, double> l;
    for (const Market& m : d.markets) {
      if (m.def.type != 2) continue;
      for (const Instrument& i : m.instruments) {
        const double last = i.quote.last / double(i.def.divisor ? i.def.divisor : 1);
        l[i.def.code] = last;
        if (!i.def.short_name.empty()) l[i.def.short_name] = last;
      }
    }
    return l;
  });
  std::vector<std::pair<std::string, Order>> filled;  // investor, order
  {
    std::lock_guard lock(mu_);
    for (auto& [investor, orders] : orders_) {
      if (!seeded_.count(investor)) continue;
      for (Order& o : orders) {
        const auto it = lasts.find(o.code);
        if (o.status != 'a' || o.price == 0 || it == lasts.end() || it->second <= 0) continue;
        if (o.direction == '0' ? it->second > o.price : it->second < o.price) continue;
        o.status = 'c';
        o.traded = o.volume;
        o.fill_price = it->second;
        filled.emplace_back(investor, o);
      }
    }
  }
  for (const auto& [investor, o] : filled) {
    const std::string push = OrderPush(o);
    log_.Add("trade: queued order " + o.no + " of " + investor + " filled");
    std::lock_guard lock(mu_);
    for (const auto& w : sessions_)
      if (const auto s = w.lock(); s && s->logged && s->investor == investor && !s->conn->Closed())
        s->conn->Send(TradeFrame(s->cipher, push));
  }
}

std::string TradeServer::CurrentPassword(const TradeAccount& a) {
  std::lock_guard lock(mu_);
  const auto it = passwords_.find(a.investor + "|6023");
  return it != passwords_.end() ? it->second : a.password;
}

std::string TradeServer::ChangePassword(const Session& s, int fn, const std::vector<std::string>& f) {
  if (f.size() < 9 || f[8].empty()) return Refusal("-3", "请求参数错误");
  const TradeAccount* account = nullptr;
  for (const TradeAccount& a : opt_.accounts)
    if (a.investor == s.investor) account = &a;
  if (!account) return Refusal("-1", "未登录");
  // Each password starts as the account's own: the fund password is not the trading one.
  const std::string key = s.investor + "|" + std::to_string(fn);
  auto it = passwords_.find(key);
  if (it == passwords_.end()) it = passwords_.emplace(key, fn == 6024 ? account->fund_password : account->password).first;
  if (it->second != f[7]) return Refusal("-4", "原密码不正确");
  it->second = f[8];
  log_.Add("trade: password " + std::to_string(fn) + " changed for " + s.investor);
  return "A|||Y|";
}

std::vector<std::string> TradeServer::MoneyFlowRows(const std::string& investor) {
  // The demo account's opening deposit on the day of its first login.
  return {Date(MarketTime()) + "|000001|" + ToGbk("入金") + "|1000000.00|" + ToGbk("模拟开户 ") + investor + "|"};
}

}  // namespace sim
