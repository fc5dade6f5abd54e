/*
 * Accepts trade, quote and depth links, cuts their bytes into packages and answers them from one
 * shared desk and market. A package goes from the link's handler to OnPackage and on to Login,
 * Subscribe or the desk, whose result Route sends: replies to the asker, pushes to logged-in trade
 * links. The feed thread enters through StepFeed, which moves the market, pushes quotes and routes
 * fills. Code that needs both desk_mu_ and a session's mu takes desk_mu_ first; sessions_mu_ is
 * held on its own.
 */
#include "sim/corvord/server.h"

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "sim/gbk.h"

namespace sim::corvord {

namespace {

using Clock = std::chrono::steady_clock;

const char* KindName(LinkKind k) {
  return k == LinkKind::Trade ? "trade" : k == LinkKind::Quote ? "quote" : "depth";
}

// Callers cut this text by position: the constructor reads year and month at offsets 0 and 5,
// Login the time from offset 10. A new layout would break both.
std::string LocalNow() {
  time_t t = time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
  return b;
}

// Account types whose trade links receive the pushes of all accounts, not just their own.
bool IsTrader(char type) { return type == '2' || type == '3' || type == '4'; }

// The subject's common name of a DER certificate; nullopt when it is no certificate.
std::optional<std::string> CertificateName(const Bytes& der) {
  const unsigned char* p = der.data();
  X509* x = d2i_X509(nullptr, &p, long(der.size()));
  // A failed parse leaves errors queued on this thread, where the link's next
  // TLS call would take them for its own.
  ERR_clear_error();
  // d2i_X509 moves p past what it read, so a certificate followed by extra bytes is refused too.
  // X509_free accepts the null of a failed parse.
  if (!x || p != der.data() + der.size()) {
    X509_free(x);
    return std::nullopt;
  }
  // Zeroed because a subject without a common name leaves the buffer untouched: the result is then
  // an empty string, not nullopt. Names over 255 bytes are cut.
  char cn[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(x), NID_commonName, cn, sizeof cn);
  X509_free(x);
  return std::string(cn);
}

}  // namespace

// State of one link. Its handler owns it and the server's list holds weak pointers, which Route
// and PushQuotes turn into shared ones so that the session can't vanish while they send.
struct CorvordServer::Session {
  LinkKind kind;
  std::shared_ptr<TlsLink> link;
  std::mutex mu;
  bool logged_in = false;    // guarded by mu
  std::string account;       // guarded by mu
  char type = 0;             // guarded by mu
  std::set<std::string> singles;                            // guarded by mu
  std::set<std::pair<std::string, std::string>> combos;     // guarded by mu
  // Link thread only.
  FrameCutter cutter;
  Clock::time_point last_rx = Clock::now(), last_tx = Clock::now();
  // After a cut answer: the heartbeat period in ms the link still keeps (0: none); -1 while the
  // link works.
  std::atomic<int> stuck_beat_ms{-1};

  // Zero is stuck as well: it means silence without beats. Route and PushQuotes ask from other
  // threads, hence the atomic.
  bool Stuck() const { return stuck_beat_ms >= 0; }
  // For the link thread alone, as last_tx has no lock. Pushes from other threads call link->Send
  // directly and so don't put off the next heartbeat.
  void Send(const Bytes& b) {
    last_tx = Clock::now();
    link->Send(b);
  }
};

class CorvordServer::SessionHandler : public LinkHandler {
 public:
  SessionHandler(CorvordServer& s, std::shared_ptr<Session> session) : server_(s), session_(std::move(session)) {}

  void OnStart(TlsLink&) override {
    server_.log_.Add(std::string(KindName(session_->kind)) + " link " + std::to_string(session_->link->Id()) + " open");
  }

  // One read may complete several frames or none, so the loop runs until the cutter has no more to
  // give. Any bytes at all restart the idle time.
  void OnBytes(TlsLink&, std::span<const uint8_t> bytes) override {
    Session& s = *session_;
    s.last_rx = Clock::now();
    s.cutter.Feed(bytes);
    while (auto f = s.cutter.Next()) {
      // Plain frames longer than 12 bytes are not heartbeats and are searched for packages like
      // the other kinds.
      if (f->whole.size() <= 12 && f->kind == kPlainFrame) {
        ++server_.heartbeats_;  // heartbeats are counted, never answered
        continue;
      }
      // Good packages of the frame are still handled when others in it are malformed; the log gets
      // one line per frame, however many were bad.
      int bad = 0;
      for (const Package& p : PackagesOfFrame(*f, bad)) server_.OnPackage(s, p);
      if (bad) server_.log_.Add(std::string(KindName(s.kind)) + " link dropped a malformed package");
    }
  }

  void OnTick(TlsLink& link) override {
    Session& s = *session_;
    const auto now = Clock::now();
    // Tested before the stuck state, so a link with a cut answer also closes once its client has
    // been quiet too long.
    if (now - s.last_rx > std::chrono::milliseconds(server_.opt_.idle_timeout_ms)) {
      server_.log_.Add(std::string(KindName(s.kind)) + " link " + std::to_string(link.Id()) + " idle, closed");
      link.CloseAfterSend();
      return;
    }
    // A stuck link keeps its own beat, even in silent mode, and must not fall through to the
    // normal heartbeat below.
    if (s.Stuck()) {
      const int beat = s.stuck_beat_ms;
      if (beat > 0 && now - s.last_tx > std::chrono::milliseconds(beat)) s.Send(Heartbeat());
      return;
    }
    if (!server_.silent_ && now - s.last_tx > std::chrono::milliseconds(server_.opt_.heartbeat_ms)) s.Send(Heartbeat());
  }

  void OnClosed(TlsLink& link) override {
    server_.log_.Add(std::string(KindName(session_->kind)) + " link " + std::to_string(link.Id()) + " closed");
  }

 private:
  CorvordServer& server_;
  std::shared_ptr<Session> session_;
};

// Factory runs here before sessions_mu_ and sessions_ are constructed. It may only capture this;
// the lambda it returns uses them later, when a link is accepted.
CorvordServer::CorvordServer(ServerOptions options, EventLog& log)
    : opt_(std::move(options)),
      log_(log),
      trade_("corvord trade", Factory(LinkKind::Trade), log),
      quote_("corvord quote", Factory(LinkKind::Quote), log),
      depth_("corvord depth", Factory(LinkKind::Depth), log) {
  identity_ = opt_.identity ? opt_.identity : TlsIdentity::Generate();
  const std::string today = Now();
  const int year = std::atoi(today.substr(0, 4).c_str()), month = std::atoi(today.substr(5, 2).c_str());
  auto contracts = DemoContracts(year, month);
  auto combos = DemoCombinations(contracts);
  // Appended after the combinations are made, so the extra contracts are tradable but form no part
  // of the demo combinations.
  contracts.insert(contracts.end(), opt_.extra_contracts.begin(), opt_.extra_contracts.end());
  market_ = std::make_unique<Market>(std::move(contracts), std::move(combos), opt_.seed);
  desk_ = std::make_unique<Desk>(*market_, [this] { return Now(); });
  for (TlsServer* s : {&trade_, &quote_, &depth_}) s->SetWriteOptions(opt_.writes);
}

TlsServer::Factory CorvordServer::Factory(LinkKind kind) {
  return [this, kind](const std::shared_ptr<TlsLink>& link) -> std::unique_ptr<LinkHandler> {
    auto s = std::make_shared<Session>();
    s->kind = kind;
    s->link = link;
    {
      std::lock_guard lock(sessions_mu_);
      // Each new link clears out the sessions that have ended, which keeps the list from growing
      // over a long run.
      sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(), [](auto& w) { return w.expired(); }),
                      sessions_.end());
      sessions_.push_back(s);
    }
    return std::make_unique<SessionHandler>(*this, s);
  };
}

CorvordServer::~CorvordServer() { Stop(); }

std::string CorvordServer::Now() const { return opt_.now ? opt_.now() : LocalNow(); }

bool CorvordServer::Start() {
  if (!identity_) return false;
  if (!trade_.Start(opt_.trade_port, identity_) || !quote_.Start(opt_.quote_port, identity_) ||
      !depth_.Start(opt_.depth_port, identity_))
    return false;
  // Reset before the thread starts, because FeedLoop leaves at once when it finds the flag set, as
  // an earlier Stop would have left it.
  stopping_ = false;
  if (opt_.feed_ms > 0) feed_thread_ = std::thread([this] { FeedLoop(); });
  return true;
}

void CorvordServer::Stop() {
  {
    // Setting the flag under feed_mu_ keeps the notify from falling between FeedLoop's test of the
    // flag and its wait, where it would be lost for a whole period.
    std::lock_guard lock(feed_mu_);
    stopping_ = true;
  }
  feed_cv_.notify_all();
  // The feed thread ends before the servers stop, so no step pushes into servers being shut down.
  // The joinable test lets Stop run twice, as it does when the destructor follows an explicit
  // call.
  if (feed_thread_.joinable()) feed_thread_.join();
  trade_.Stop();
  quote_.Stop();
  depth_.Stop();
}

void CorvordServer::AddAccount(Account a) {
  std::lock_guard lock(desk_mu_);
  desk_->AddAccount(std::move(a));
}

void CorvordServer::SetDepthAccount(std::string id, std::string password) {
  std::lock_guard lock(desk_mu_);
  depth_account_ = std::move(id);
  depth_password_ = std::move(password);
}

void CorvordServer::AddMessage(Message m) {
  std::lock_guard lock(desk_mu_);
  desk_->AddMessage(std::move(m));
}

void CorvordServer::PublishMessage(Message m) {
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    r = desk_->Publish(std::move(m));
  }
  // Called after the block has released desk_mu_, so the desk isn't held up by sending. With no
  // asker, just the pushes of the result go out.
  Route(r, nullptr);
}

void CorvordServer::SetExchangeState(char exchange, char state) {
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    r = desk_->SetExchangeState(exchange, state);
  }
  Route(r, nullptr);
}

// f must not call server methods that lock desk_mu_ themselves, such as AddAccount or StepFeed:
// the mutex isn't recursive and the thread would block on itself.
void CorvordServer::WithDesk(const std::function<void(Desk&)>& f) {
  std::lock_guard lock(desk_mu_);
  f(*desk_);
}

std::vector<uint32_t> CorvordServer::Received() const {
  std::lock_guard lock(sessions_mu_);
  return received_;
}

// Sends replies on the asking link, applying a scripted fault if one is set for its kind. Runs on
// the link's own thread, as Session::Send requires.
void CorvordServer::Deliver(Session& s, const std::vector<Package>& replies) {
  if (silent_ || s.Stuck()) return;
  for (const Package& p : replies) {
    Bytes frame = PackageFrame(p);
    // Skipped before the faults are looked at, so a package that gives no frame doesn't use one
    // up.
    if (frame.empty()) continue;
    // The exchange takes the fault and clears it in one step, so a single answer gets it even with
    // several links of the kind. A frame of 106 bytes has a body of 100 and goes out as 6 + 50 =
    // 56 bytes.
    if (const int beat = cut_answer_[int(s.kind)].exchange(-1); beat >= 0) {
      // The header announces the whole body; half of it goes out, and nothing after it but beats.
      frame.resize(6 + (frame.size() - 6) / 2);
      // Set before sending, so other threads stop pushing to this link; further replies are
      // dropped at the top of this method.
      s.stuck_beat_ms = beat;
      s.Send(frame);
      log_.Add(std::string(KindName(s.kind)) + " answer cut short, then " +
               (beat > 0 ? "heartbeats every " + std::to_string(beat) + " ms" : std::string("silence")));
      return;
    }
    // Only the announced length changes, high byte first: a body of 300 bytes with delta 3
    // announces 303, bytes 0x01 and 0x2F, while 300 bytes follow.
    if (const int delta = bad_answer_length_[int(s.kind)].exchange(0)) {
      const int length = int(frame.size()) - 6 + delta;
      frame[2] = uint8_t((length >> 8) & 0xFF);
      frame[3] = uint8_t(length & 0xFF);
      log_.Add(std::string(KindName(s.kind)) + " answer sent with its frame length " + std::to_string(delta) + " off");
    }
    s.Send(frame);
  }
}

void CorvordServer::OnPackage(Session& s, const Package& p) {
  {
    std::lock_guard lock(sessions_mu_);
    // Dropping half at once makes the costly erase at the front happen once in 50,000 packages
    // instead of each time.
    if (received_.size() >= 100000) received_.erase(received_.begin(), received_.begin() + 50000);  // a long demo run
    received_.push_back(p.Command());
  }
  log_.Add(std::string(KindName(s.kind)) + " <- " + Describe(p));
  if (p.group == 1 && p.protocol == 0x2001) {
    {
      std::lock_guard lock(sessions_mu_);
      login_addresses_.emplace_back(s.kind, p.Str(15));
    }
    Login(s, p);
    return;
  }
  std::string account;
  {
    // Copied out so that s.mu is free again before desk_mu_ is taken. Login and Subscribe lock the
    // two the other way round, and holding both here could deadlock.
    std::lock_guard lock(s.mu);
    account = s.logged_in ? s.account : "";
  }
  if (account.empty()) {
    // The refusal carries the reply protocol of the request, so it arrives as the answer to what
    // was asked.
    Package e;
    e.group = p.group;
    e.protocol = ReplyProtocol(p.protocol);
    e.Text(1, "server").Int(2, 98).Utf8(3, "未登录").Char(4, '0');
    Deliver(s, {e});
    return;
  }
  // Quote links take the two subscription requests; anything else on them is ignored without an
  // answer.
  if (s.kind == LinkKind::Quote) {
    if (p.group == 3 && (p.protocol == 0x0011 || p.protocol == 0x0013)) Subscribe(s, p);
    return;
  }
  // Stays empty when the depth link gets another request or the desk has no such account; Route
  // then sends nothing.
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    Account* a = desk_->FindAccount(account);
    if (s.kind == LinkKind::Depth) {
      // The depth link serves the five-level books only.
      if (p.group == 3 && p.protocol == 0x0020) {
        // The depth account is kept apart from the desk's accounts, so a temporary one with its id
        // and type '2' stands for it during the call.
        Account depth_user;
        depth_user.id = account;
        depth_user.type = '2';
        r = desk_->Handle(p, depth_user);
      }
    } else if (a) {
      r = desk_->Handle(p, *a);
    }
  }
  // Asked after Handle, so the books have already changed. Logins, quote requests and refusals for
  // a missing login return earlier and don't use up a drop.
  if (AnswerDropped(p.Command())) {
    log_.Add("answer to " + Describe(p) + " dropped");
    return;
  }
  Route(r, &s);
}

// Checks a login and, on success, marks the session logged in. Each refusal returns before that
// point, so it leaves an earlier login on the same link as it was.
void CorvordServer::Login(Session& s, const Package& p) {
  const std::string id = p.Str(8).empty() ? p.Str(1) : p.Str(8);
  const std::string password = p.Str(13);
  Package reply;
  reply.group = 1;
  reply.protocol = 0x3001;
  // Starts out as a success; the refusals below set fields 2 and 3 again.
  reply.Text(1, "server").Int(2, 0).Text(3, "OK").Char(4, '0');
  bool ok = false;
  char type = 0;
  std::string failure;
  // Held to the end: a points to the desk's own account, which may be changed here, and
  // next_link_id_ needs the same lock.
  std::lock_guard lock(desk_mu_);
  if (s.kind == LinkKind::Depth) {
    ok = id == depth_account_ && password == depth_password_;
    if (!ok) {
      // The depth login window shows the number it gets.
      reply.Int(2, 1).Utf8(3, "深度行情帐号或密码错误");
      Deliver(s, {reply});
      return;
    }
    type = '2';
  } else {
    Account* a = desk_->FindAccount(id);
    std::string cert_name;
    // A certificate login proves itself with the certificate: a PIN in field 13 has leaked.
    const bool by_certificate = p.Num(122) == 1;
    // Comes first, so the violation is counted even when the account is unknown.
    if (by_certificate && p.Has(13)) {
      Violation("PIN in field 13 of the certificate login of " + id);
      failure = "证书登录不得发送密码";
    } else if (!a || (!by_certificate && a->password != password)) {
      // An unknown id and a wrong password get the same text. The disabled state below is told
      // only after this test has passed.
      failure = "用户名或密码错误";
    } else if (a->state == '2') {
      failure = "帐户已被停用";
    } else if (by_certificate) {
      // Without field 121 there is no name, and !name ends the condition before cell is
      // dereferenced.
      const Cell* cell = p.CellOf(121);
      auto name = cell ? CertificateName(cell->bytes) : std::nullopt;
      if (!name || (!opt_.trusted_token_fingerprint.empty() &&
                    Sha256Fingerprint(cell->bytes) != opt_.trusted_token_fingerprint))
        failure = "证书无效";
      else
        cert_name = *name;
    }
    // An empty failure also means that a isn't null. Quote links skip this step and accept the old
    // password until a trade login has changed it.
    if (failure.empty() && a->must_change_password && s.kind == LinkKind::Trade) {
      const std::string next = p.Str(14);
      // The new password must be announced by field 113, have at least 6 bytes and differ from the
      // old one; five bytes are refused. The answer is 1, not -1, so the client can try again on
      // the same link.
      if (p.Num(113) != 1 || next.size() < 6 || next == a->password) {
        reply.Int(2, 1).Utf8(3, "首次登录请修改密码").Int(113, 1);
        Deliver(s, {reply});
        return;
      }
      a->password = next;
      a->must_change_password = false;
    }
    if (!failure.empty()) {
      // Refused logins answer -1: the client drops the link itself.
      reply.Int(2, -1).Utf8(3, failure);
      log_.Add(std::string(KindName(s.kind)) + " login refused for " + id);
      Deliver(s, {reply});
      return;
    }
    ok = true;
    type = a->type;
    const std::string now = Now();
    // Field 7 joins the trading day to the clock text from offset 10, leading blank included: the
    // time comes from the clock, the date from the desk.
    reply.Int(0, next_link_id_++).Text(7, desk_->TradingDay() + now.substr(10)).Text(8, a->id).Text(9, "2.2");
    reply.Int(10, 0).Char(11, a->type).Utf8(16, a->name).Char(18, a->state);
    // After a forced change this is already the new password.
    if (echo_password_ && !by_certificate) reply.Text(13, a->password);
    reply.Utf8(21, "允许显示客户信息").Text(23, desk_->SettlementDate()).Text(73, desk_->TradingDay());
    reply.Char(101, '0').Int(113, 0);
    if (!cert_name.empty()) reply.Text(123, cert_name);
    // The margin-monitoring centre's site: company, key id and the site password.
    reply.Text(127, "0001").Int(124, 1).Text(126, "cfmmc" + a->id);
    // The highest stream number among the orders of all accounts, 0 when there are none: streams
    // 3, 7 and 5 give 7.
    int order_stream = 0;
    for (const auto& o : desk_->Orders()) order_stream = std::max(order_stream, o.stream);
    reply.Int(6, order_stream);
  }
  {
    // From here on Route counts a trade link among the receivers of pushes.
    std::lock_guard slock(s.mu);
    s.logged_in = ok;
    s.account = id;
    s.type = type;
  }
  ++logins_;
  log_.Add(std::string(KindName(s.kind)) + " login of " + id);
  Deliver(s, {reply});
}

// Adds or cancels a subscription for a single contract (0x0011) or a combination of two legs. A
// cancel gets no answer, and code "*" cancels all of that sort.
void CorvordServer::Subscribe(Session& s, const Package& p) {
  const char action = p.Chr(30, 'S');
  const std::string code = p.Str(20);
  std::vector<Package> out;
  // Held until the answer is sent. PushQuotes needs this lock too, so the first quote of a new
  // subscription goes out ahead of its pushes.
  std::lock_guard lock(desk_mu_);
  if (p.protocol == 0x0011) {
    const Contract* c = market_->Find(code);
    std::lock_guard slock(s.mu);
    if (action == 'C') {
      if (code == "*")
        s.singles.clear();
      else
        s.singles.erase(code);
      return;
    }
    // An unknown contract is answered with error 12 and not stored, so the set holds codes the
    // market knew when they were added.
    if (!c) {
      Package e;
      e.group = 3;
      e.protocol = 0x1011;
      e.Text(1, "server").Int(2, 12).Utf8(3, "合约不存在").Char(4, '0').Char(10, p.Chr(10, '1')).Text(20, code);
      out.push_back(e);
    } else {
      s.singles.insert(code);
      out.push_back(desk_->QuotePackage(*c, 0x1011));
    }
  } else {
    const std::string leg2 = p.Str(31);
    // Both legs are looked up in the order given, and the same ordered pair is the key for a later
    // cancel.
    const Combination* c = market_->FindCombination(code, leg2);
    std::lock_guard slock(s.mu);
    if (action == 'C') {
      if (code == "*")
        s.combos.clear();
      else
        s.combos.erase({code, leg2});
      return;
    }
    if (!c) {
      Package e;
      e.group = 3;
      e.protocol = 0x1013;
      e.Text(1, "server").Int(2, 12).Utf8(3, "组合合约不存在").Char(4, '0').Text(20, code).Text(31, leg2);
      out.push_back(e);
    } else {
      s.combos.insert({code, leg2});
      out.push_back(desk_->CombinationQuotePackage(*c, 0x1013));
    }
  }
  Deliver(s, out);
}

void CorvordServer::Route(const DeskResult& r, Session* asker) {
  // The asker gets its replies before the pushes they caused. If its answer is cut here, it is
  // already stuck when the receivers are collected and gets no push.
  if (asker) Deliver(*asker, r.replies);
  if (r.pushes.empty() || silent_) return;
  // Collected under the list's lock but served after it is released, so sending doesn't hold up
  // new links.
  std::vector<std::shared_ptr<Session>> trade;
  {
    std::lock_guard lock(sessions_mu_);
    for (auto& w : sessions_)
      if (auto s = w.lock(); s && s->kind == LinkKind::Trade && !s->link->Closed() && !s->Stuck()) trade.push_back(s);
  }
  for (const Package& p : r.pushes) {
    const std::string account = p.Str(8);
    Bytes frame = PackageFrame(p);
    for (auto& s : trade) {
      // A push for one account reaches that account's links and those of traders; other logged-in
      // links don't see it.
      bool wanted;
      {
        std::lock_guard lock(s->mu);
        // Pushes without an account (exchange states, bulletins) go to every trade link.
        wanted = s->logged_in && (account.empty() || s->account == account || IsTrader(s->type));
      }
      if (wanted) s->link->Send(frame);
    }
  }
}

void CorvordServer::PushQuotes(const std::vector<std::string>& codes) {
  if (codes.empty()) return;
  std::vector<std::shared_ptr<Session>> quote;
  {
    std::lock_guard lock(sessions_mu_);
    for (auto& w : sessions_)
      if (auto s = w.lock(); s && s->kind == LinkKind::Quote && !s->link->Closed() && !s->Stuck()) quote.push_back(s);
  }
  std::lock_guard lock(desk_mu_);
  for (const std::string& code : codes) {
    const Contract* c = market_->Find(code);
    if (!c) continue;
    // UDP records go out even in silent mode, which holds back the link pushes alone.
    if (udp_.Target()) {
      const Quote q = market_->QuoteOf(code);
      udp_.Send(BinaryQuoteRecord(*c, q, TickDecimals(c->tick)));
    }
    if (silent_) continue;
    // Built for the first subscriber and reused for the rest, since the frame is the same for all
    // of them.
    Bytes single;
    for (auto& s : quote) {
      std::lock_guard slock(s->mu);
      if (s->singles.count(code)) {
        if (single.empty()) single = PackageFrame(desk_->QuotePackage(*c, 0x9011));
        s->link->Send(single);
      }
      // A move of either leg pushes the combination. When both legs are among the codes, it is
      // pushed once for each.
      for (const auto& [l1, l2] : s->combos)
        if (l1 == code || l2 == code)
          if (const Combination* cb = market_->FindCombination(l1, l2))
            s->link->Send(PackageFrame(desk_->CombinationQuotePackage(*cb, 0x9013)));
    }
  }
}

// The market moves first, so Match fills orders against the new prices, and the clients see the
// quotes before the fills.
void CorvordServer::StepFeed() {
  PushQuotes(market_->Step());
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    r = desk_->Match();
  }
  Route(r, nullptr);
}

// Follows the same order as StepFeed for one contract.
void CorvordServer::MoveMarket(const std::string& code, double price) {
  market_->SetLast(code, price);
  PushQuotes({code});
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    r = desk_->Match();
  }
  Route(r, nullptr);
}

void CorvordServer::SetUdpTarget(uint16_t port) { udp_.SetTarget(port); }

void CorvordServer::SendUdpRecords(const std::string& code) {
  const Contract* c = market_->Find(code);
  if (!c) return;
  const Quote q = market_->QuoteOf(code);
  udp_.Send(BinaryQuoteRecord(*c, q, TickDecimals(c->tick)));
  udp_.Send(TextQuoteRecord(*c, q, true));
  udp_.Send(TextQuoteRecord(*c, q, false));
  // Combinations are sent where the contract is the first leg, with the decimals taken from that
  // leg's tick.
  for (const Combination& cb : market_->Combinations())
    if (cb.leg1 == code)
      udp_.Send(BinaryCombinationRecord(cb, q, market_->QuoteOf(cb.leg2), TickDecimals(c->tick)));
}

void CorvordServer::BankStarted(const std::string& account, const std::string& code, double amount) {
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    r = desk_->BankStarted(account, code, amount);
  }
  Route(r, nullptr);
}

void CorvordServer::DropAll() {
  for (LinkKind k : {LinkKind::Trade, LinkKind::Quote, LinkKind::Depth}) DropLinks(k);
}

void CorvordServer::SendGarbage() {
  // A package image with a field of type 12, which no reader takes.
  Bytes bad = {0, 0, 0, 12, 0, 0, 0, 2, 0x90, 0x01, 0, 1, 0, 0, 3, 0, 8, 0xC1, 0x55};
  // Overwrites the 12 in the initializer with the real length, which leaves out 6 bytes: 19 - 6 =
  // 13. The fault is then the field type, not the length.
  bad[3] = uint8_t(bad.size() - 6);
  Bytes garbage = MakeFrame(kKey0Frame, bad);
  Bytes noise(9);
  RAND_bytes(noise.data(), int(noise.size()));
  Bytes unknown = MakeFrame(5, noise);
  // Joined into one send, so the unknown frame follows straight after the malformed one.
  garbage.insert(garbage.end(), unknown.begin(), unknown.end());
  for (TlsServer* s : {&trade_, &quote_, &depth_}) s->ForEach([&](TlsLink& l) { l.Send(garbage); });
}

void CorvordServer::SetSplitWrites(bool on) {
  // Starts from the configured options, so just the split changes and turning it off doesn't lose
  // the others.
  WriteOptions w = opt_.writes;
  w.split = on;
  for (TlsServer* s : {&trade_, &quote_, &depth_}) s->SetWriteOptions(w);
}

void CorvordServer::UseOtherCertificate(bool on) {
  // Made once and kept, so switching back and forth presents the same second certificate each
  // time.
  if (on && !other_identity_) other_identity_ = TlsIdentity::Generate();
  for (TlsServer* s : {&trade_, &quote_, &depth_}) s->SetIdentity(on ? other_identity_ : identity_);
}

void CorvordServer::FeedLoop() {
  std::unique_lock lock(feed_mu_);
  while (!stopping_) {
    // The wait ends early on Stop, and a spurious wake-up doesn't cause a step. The period starts
    // after the previous step, so steps lie feed_ms plus their own duration apart.
    feed_cv_.wait_for(lock, std::chrono::milliseconds(opt_.feed_ms), [this] { return stopping_.load(); });
    if (stopping_) break;
    // Released during the step so that Stop can set the flag meanwhile; its join then waits for
    // the step to finish.
    lock.unlock();
    StepFeed();
    lock.lock();
  }
}

// --- scripted link faults ---

TlsServer& CorvordServer::ServerOf(LinkKind kind) {
  return kind == LinkKind::Trade ? trade_ : kind == LinkKind::Quote ? quote_ : depth_;
}

void CorvordServer::DropAnswers(uint32_t command, int n) {
  std::lock_guard lock(sessions_mu_);
  // Calls add up: 2 and then 1 for the same command drop the next three answers.
  dropped_answers_[command] += n;
}

bool CorvordServer::AnswerDropped(uint32_t command) {
  std::lock_guard lock(sessions_mu_);
  auto it = dropped_answers_.find(command);
  if (it == dropped_answers_.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

void CorvordServer::SetBadAnswerLength(LinkKind kind, int delta) { bad_answer_length_[int(kind)] = delta; }

// Negative periods become 0, silence, because -1 in the slot means that no cut is pending.
void CorvordServer::CutNextAnswer(LinkKind kind, int beat_ms) { cut_answer_[int(kind)] = std::max(0, beat_ms); }

bool CorvordServer::PushStaleOrder(const std::string& order_no, int status, int back) {
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    for (const Order& o : desk_->Orders()) {
      if (o.order_no != order_no) continue;
      // Works on a copy, so the books keep the real status and stream. With stream 12 and back 1,
      // the pushed record carries 11.
      Order earlier = o;
      earlier.status = status;
      earlier.stream = o.stream - back;
      r.pushes.push_back(desk_->OrderPackage(earlier, PushProtocol(o.request)));
    }
  }
  // No order has this number, so nothing is sent and the caller learns it.
  if (r.pushes.empty()) return false;
  Route(r, nullptr);
  return true;
}

bool CorvordServer::PushUnissuedOrder(const std::string& like_order_no, const std::string& order_no, int status) {
  DeskResult r;
  {
    std::lock_guard lock(desk_mu_);
    for (const Order& o : desk_->Orders()) {
      if (o.order_no != like_order_no) continue;
      Order ghost = o;
      // All three numbers are replaced, so the record can't be matched to the copied order by any
      // of them.
      ghost.order_no = ghost.sys_no = ghost.local_no = order_no;
      ghost.status = status;
      // Taken from the desk's own numbering, so the record reads as new, unlike the one from
      // PushStaleOrder.
      ghost.stream = desk_->TakeOrderStream();
      r.pushes.push_back(desk_->OrderPackage(ghost, PushProtocol(o.request)));
      break;
    }
  }
  if (r.pushes.empty()) return false;
  Route(r, nullptr);
  return true;
}

void CorvordServer::DropLinks(LinkKind kind) {
  ServerOf(kind).ForEach([](TlsLink& l) { l.Abort(); });
}

std::vector<std::pair<LinkKind, std::string>> CorvordServer::LoginAddresses() const {
  std::lock_guard lock(sessions_mu_);
  return login_addresses_;
}

// --- strict login checks ---

void CorvordServer::Violation(const std::string& what) {
  // Login calls this with desk_mu_ held, so it must not take that lock; the counter is atomic
  // instead.
  ++violations_;
  log_.Add("violation: " + what);
}

}  // namespace sim::corvord
