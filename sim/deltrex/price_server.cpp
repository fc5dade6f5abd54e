/*
 * Answers UDP subscriptions with price records and moves the prices by a random walk that stays
 * inside the daily limits. The loop hands each datagram to OnDatagram, which updates the
 * subscription maps, and its second callback runs Step once the step time has passed. A login and
 * a step both end in PushAll, which builds the records under the locks and sends them after
 * letting the locks go. Where both locks are held, the book's mutex is taken before mu_; the
 * reverse order could deadlock.
 */
#include "sim/deltrex/price_server.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "sim/deltrex/packet.h"
#include "sim/gbk.h"

namespace sim::deltrex {
namespace {

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string Hhmmss() {
  // Shifting by eight hours before gmtime_r gives UTC+8 whatever the host's time zone: 02:15:30
  // UTC becomes "101530".
  const std::time_t t = std::time(nullptr) + 8 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace

std::string PriceSegment(char kind, const std::string& records_gbk) {
  char len[8];
  // The length counts GBK bytes after the kind and the length itself: 123 bytes give "00123". The
  // modulo keeps it at five digits, so it fits the buffer.
  std::snprintf(len, sizeof len, "%05zu", records_gbk.size() % 100000);
  return std::string(1, kind) + len + records_gbk;
}

PriceServer::PriceServer(Book& book, EventLog& log, uint64_t seed) : book_(book), log_(log), rng_(seed) {}

PriceServer::~PriceServer() { Stop(); }

bool PriceServer::Start(uint16_t port, int step_ms) {
  if (!socket_.Bind(port)) return false;
  step_ms_ = step_ms;
  last_step_ms_ = NowMs();
  loop_.Start(
      socket_, [this](const Datagram& d) { OnDatagram(d); },
      [this] {
        // The time is noted before Step runs, so the interval counts from the start of a step, and
        // a late step is not made up by extra ones.
        if (step_ms_ > 0 && NowMs() - last_step_ms_ >= step_ms_) {
          last_step_ms_ = NowMs();
          Step();
        }
      });
  return true;
}

void PriceServer::Stop() {
  loop_.Stop();
  socket_.Close();
}

void PriceServer::OnDatagram(const Datagram& d) {
  const auto f = SplitFields(d.data);
  // Three fields are required of LogOut too, although only Login reads the third.
  if (d.data.empty() || d.data[0] != 0x02 || f.size() < 3) {
    log_.Add("price: dropped a datagram from " + AddressText(d.from));
    return;
  }
  const std::string who = AddressText(d.from);
  {
    // This scope must end before PushAll, which takes the book's mutex and then mu_ itself.
    std::lock_guard lock(mu_);
    if (f[1] == "Login") {
      std::vector<std::string> codes;
      for (const auto& c : SplitFields(f[2], ','))
        if (!c.empty() && codes.size() < 512) codes.push_back(c);
      // The sender's address is the key, not the client number, so a second Login from the same
      // address replaces its list. Empty pieces and codes past the 512th are left out.
      subs_[who] = codes;
      addresses_[who] = d.from;
      log_.Add("price: " + who + " asks for " + std::to_string(codes.size()) + " codes");
    } else if (f[1] == "LogOut") {
      subs_.erase(who);
      addresses_.erase(who);
      log_.Add("price: " + who + " left");
      return;
    } else {
      return;
    }
  }
  PushAll();
}

std::string PriceServer::Record(const Contract& c) const {
  // Fields not set below stay empty, which keeps the others at their positions.
  std::vector<std::string> r(47);
  auto p = [](double v) { return FormatPrice(v); };
  r[0] = c.code;
  r[1] = p(c.prev_settle);
  r[2] = p(c.open);
  r[3] = p(c.last);
  r[4] = p(c.bid);
  r[5] = std::to_string(c.bid_volume);
  r[7] = p(c.ask);
  r[8] = std::to_string(c.ask_volume);
  r[10] = p(c.high);
  r[11] = p(c.low);
  r[12] = p(c.last);
  r[13] = c.last > 0 ? p(c.last - c.prev_settle) : "0";
  r[14] = std::to_string(c.volume);
  r[15] = std::to_string(c.open_interest);
  r[17] = p(c.LimitUp());
  r[18] = p(c.LimitDown());
  r[19] = std::string(1, c.exchange);
  // Four deeper levels are made up from the best one: a bid of 100 with tick 5 puts 95, 90, 85 and
  // 80 in fields 30, 32, 34 and 36, with volumes one to four above the best.
  for (int lv = 0; lv < 4; ++lv) {
    r[size_t(30 + lv * 2)] = p(c.bid - c.tick * (lv + 1));
    r[size_t(31 + lv * 2)] = std::to_string(c.bid_volume + lv + 1);
    r[size_t(38 + lv * 2)] = p(c.ask + c.tick * (lv + 1));
    r[size_t(39 + lv * 2)] = std::to_string(c.ask_volume + lv + 1);
  }
  r[46] = c.exchange == '2' ? "F2" : "";
  std::string s;
  for (size_t i = 0; i < r.size(); ++i) s += (i ? "," : "") + r[i];
  return s + "&";
}

// A combination record: the spread of the two legs' best prices.
std::string PriceServer::Combination(const std::string& code) const {
  // The caller holds the book's mutex and passes a code with '&'. A blank before the '&' ends a
  // prefix: "SP m2701&m2702" has its blank at 2 and '&' at 8, so leg1 is the five characters from
  // 3. An unknown leg gives an empty string, which PushAll skips.
  const size_t amp = code.find('&');
  const size_t blank = code.find(' ');
  const std::string leg1 = code.substr(blank == std::string::npos || blank > amp ? 0 : blank + 1,
                                       amp - (blank == std::string::npos || blank > amp ? 0 : blank + 1));
  const std::string leg2 = code.substr(amp + 1);
  const Book& b = book_;
  const Contract* a = b.FindContract(leg1);
  const Contract* c = b.FindContract(leg2);
  if (!a || !c) return {};
  std::vector<std::string> r(15);
  r[0] = code;
  r[1] = std::string(1, a->exchange);
  r[4] = "0";
  // Selling the spread sells leg one at its bid and buys leg two at its ask: 3100 and 3080 give
  // 20. The smaller of the two volumes limits the size.
  r[5] = FormatPrice(a->bid - c->ask);
  r[6] = std::to_string(std::min(a->bid_volume, c->ask_volume));
  r[7] = r[6];
  r[8] = FormatPrice(a->ask - c->bid);
  r[9] = std::to_string(std::min(a->ask_volume, c->bid_volume));
  r[10] = r[9];
  r[11] = FormatPrice(a->high - c->low);
  r[12] = FormatPrice(a->low - c->high);
  r[13] = FormatPrice(a->LimitUp() - c->LimitDown());
  r[14] = FormatPrice(a->LimitDown() - c->LimitUp());
  std::string s;
  for (size_t i = 0; i < r.size(); ++i) s += (i ? "," : "") + r[i];
  return s + "&";
}

void PriceServer::Step() {
  {
    std::lock_guard book_lock(book_.Mutex());
    std::lock_guard lock(mu_);
    const std::string now = Hhmmss();
    for (auto& c : book_.Contracts()) {
      if (c.last <= 0) continue;
      // The remainder 0 to 4 less 2 moves the price by -2 to +2 ticks; the clamp then keeps it a
      // tick inside both limits.
      const int move = int(rng_() % 5) - 2;
      double next = c.last + move * c.tick;
      next = std::clamp(next, c.LimitDown() + c.tick, c.LimitUp() - c.tick);
      c.volume += long(rng_() % 20);
      c.bid_volume = 1 + int(rng_() % 50);
      c.ask_volume = 1 + int(rng_() % 50);
      book_.SetLast(c.code, next, now);
    }
  }
  PushAll();
}

void PriceServer::PushAll() {
  std::vector<std::pair<sockaddr_in, std::string>> out;
  {
    std::lock_guard book_lock(book_.Mutex());
    std::lock_guard lock(mu_);
    for (const auto& [who, codes] : subs_) {
      for (const auto& code : codes) {
        std::string seg;
        if (code.find('&') != std::string::npos) {
          const std::string rec = Combination(code);
          if (!rec.empty()) seg = PriceSegment('9', ToGbk(rec));
        } else if (const Contract* c = book_.FindContract(code); c && c->last > 0) {
          seg = PriceSegment('0', ToGbk(Record(*c)));
        }
        // Login and LogOut change both maps together, so the address is present here; operator[]
        // would otherwise insert an empty one.
        if (!seg.empty()) out.push_back({addresses_[who], seg});
      }
    }
  }
  for (const auto& [to, seg] : out) socket_.SendTo(to, seg);
}

size_t PriceServer::Subscribers() const {
  std::lock_guard lock(mu_);
  return subs_.size();
}

bool PriceServer::WaitSubscribers(size_t n, int timeout_ms) const {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (Subscribers() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Subscribers() >= n;
}

}  // namespace sim::deltrex
