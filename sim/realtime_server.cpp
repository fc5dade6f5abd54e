/*
 * Serves the real-time quote link: a client logs in, then sends heartbeats and subscriptions.
 * Handler answers these requests, while one pusher thread collects model changes and sends quotes
 * and the clock to logged-in sessions. Both sides meet in SendRecords, whose callers hold the
 * session's mu; that lock also covers the login state and the subscription list. The options have
 * a lock of their own and are copied out for each use, so changes apply to a running server.
 */
#include "sim/realtime_server.h"

#include <algorithm>
#include <ctime>

#include "sim/demo_clock.h"
#include "sim/gbk.h"
#include "sim/link_handler.h"
#include "sim/wire.h"

namespace sim {
namespace {

constexpr uint8_t kLogin = 202;
constexpr uint8_t kHeartbeat = 1;
constexpr uint8_t kSubscribe = 100;
constexpr uint8_t kQuotes = 8;
constexpr uint8_t kSameUser = 52;
// 256 entries of 3 bytes fill 0 to 767, and three 16-bit numbers follow: 768 + 6 = 774.
constexpr size_t kSubscriptionBody = 774;
constexpr int kMaxSubscription = 256;

using Steady = std::chrono::steady_clock;

}  // namespace

struct RealtimeServer::Session : LinkSession {
  // Adding the id gives sessions of one run different seeds, yet the same ones when the run is
  // repeated with the same ids.
  Session(std::weak_ptr<Connection> c, uint64_t id, const RealtimeOptions& o)
      : LinkSession(std::move(c), id, o.codecs, o.seed * 31 + id) {}
  // Pairs of market and index in the client's order; the first new_count of them are the newly
  // added ones.
  std::vector<std::pair<int, int>> subs;
  uint16_t new_count = 0, flag = 0;
  int subscriptions = 0;
};

class RealtimeServer::Handler : public LinkHandler {
 public:
  // The timeout is passed as a function, so each call of it sees the current options.
  Handler(RealtimeServer& server, std::shared_ptr<Session> s)
      : LinkHandler(server.log_, "realtime#" + std::to_string(s->id),
                    [&server] { return server.Options().idle_timeout_ms; }),
        server_(server),
        s_(std::move(s)) {}

  void OnClosed(Connection&) override {
    server_.sessions_.Remove(s_->id);
    server_.logins_.RealtimeClosed(s_->id);
    Log("closed");
  }

 private:
  bool OnRequest(Connection& c, const RequestReader::Request& r) override {
    // Held until the answer is sent, so the pusher cannot put a record between a login or
    // subscription and its reply.
    std::lock_guard lock(s_->mu);
    const uint8_t code = r.header.code;
    // The first request must be a login whose 4-byte body holds the number 4; anything else is
    // refused.
    if (!s_->logged_in) {
      if (code != kLogin || r.body.size() != 4 || GetU32(r.body, 0) != 4) {
        Log("refused: code " + std::to_string(code) + " before the login");
        return false;
      }
      s_->logged_in = true;
      s_->user = server_.logins_.RealtimeLoggedIn(c.Peer(), s_->id);
      Log("login user=" + s_->user);
      Bytes clock;
      ByteWriter w(clock);
      const CivilTime now = server_.model_.Now();
      const RealtimeOptions o = server_.Options();
      if (o.demo_clock) {
        // The client's date is its machine's; the demo clock may be days ahead of it.
        const int64_t client = o.client_clock ? o.client_clock() : int64_t(std::time(nullptr));
        for (int m : LoginClockMinutes(now, CivilFromUnix(client))) PutClockRecord(w, m);
      } else {
        // The clock travels as the minute of the day: 9:30 is 570.
        PutClockRecord(w, now.hour * 60 + now.minute);
      }
      server_.SendRecords(*s_, std::move(clock));
      return true;
    }
    switch (code) {
      case kHeartbeat:
        ++s_->heartbeats;
        return true;
      case kSubscribe:
        return Subscribe(r.body);
      default:
        Log("unknown request code " + std::to_string(code));
        return false;
    }
  }

  bool Subscribe(const Bytes& body) {
    if (body.size() != kSubscriptionBody) {
      Log("subscription of " + std::to_string(body.size()) + " bytes");
      return false;
    }
    const uint16_t count = GetU16(body, 768), fresh = GetU16(body, 770), flag = GetU16(body, 772);
    // These limits keep the reads and the range below in bounds: entry 255 occupies bytes 765 to
    // 767, just before the count, and fresh may not reach past the end of subs.
    if (count > kMaxSubscription || fresh > count) {
      Log("subscription count " + std::to_string(count) + " new " + std::to_string(fresh));
      return false;
    }
    // A subscription replaces the former list; a count of 0 therefore ends all quotes to this
    // session.
    s_->subs.clear();
    for (uint16_t k = 0; k < count; ++k) s_->subs.emplace_back(body[k * 3u], GetU16(body, k * 3u + 1));
    s_->new_count = fresh;
    s_->flag = flag;
    ++s_->subscriptions;
    Log("subscribe count=" + std::to_string(count) + " new=" + std::to_string(fresh) + " flag=" + std::to_string(flag));
    // The new instruments get their current quote at once.
    server_.SendQuotes(*s_, {s_->subs.begin(), s_->subs.begin() + fresh});
    return true;
  }

  RealtimeServer& server_;
  std::shared_ptr<Session> s_;
};

RealtimeServer::RealtimeServer(MarketModel& model, LoginRegistry& logins, EventLog& log, RealtimeOptions opt)
    : model_(model),
      logins_(logins),
      log_(log),
      opt_(std::move(opt)),
      tcp_(
          "realtime",
          [this](const std::shared_ptr<Connection>& c) -> std::unique_ptr<sim::Handler> {
            auto s = std::make_shared<Session>(c, c->Id(), Options());
            sessions_.Add(s);
            return std::make_unique<Handler>(*this, s);
          },
          log),
      feed_(opt_.seed) {
  tcp_.SetWriteOptions(opt_.writes);
}

RealtimeServer::~RealtimeServer() { Stop(); }

// The port is bound first, so a failure leaves no thread behind. first_minute_ must be set before
// the thread starts, as PushLoop reads it to avoid pushing a minute that has not changed.
bool RealtimeServer::Start(uint16_t port) {
  if (!tcp_.Start(port)) return false;
  stop_ = false;
  // Sessions get the clock at their login; from then on at every new minute.
  const CivilTime now = model_.Now();
  first_minute_ = now.hour * 60 + now.minute;
  pusher_ = std::thread([this] { PushLoop(); });
  return true;
}

// stop_ is set before Wake so that a pusher returning from its wait sees it and leaves. The thread
// is joined before the connections are stopped. Without a running thread the join is skipped, so a
// second call does no harm here.
void RealtimeServer::Stop() {
  stop_ = true;
  model_.Wake();
  if (pusher_.joinable()) pusher_.join();
  tcp_.Stop();
}

void RealtimeServer::SetOptions(const RealtimeOptions& opt) {
  {
    std::lock_guard lock(mu_);
    opt_ = opt;
  }
  tcp_.SetWriteOptions(opt.writes);
}

RealtimeOptions RealtimeServer::Options() const {
  std::lock_guard lock(mu_);
  return opt_;
}

// Each entry is copied under its session's lock, so it is consistent in itself, but the list is
// not one instant across sessions. A connection already gone reports 0 short sends.
std::vector<RealtimeServer::SessionInfo> RealtimeServer::Sessions() const {
  std::vector<SessionInfo> out;
  for (const auto& s : sessions_.Live()) {
    std::lock_guard lock(s->mu);
    auto conn = s->conn.lock();
    out.push_back({s->id, s->logged_in, s->user, s->subs, s->new_count, s->flag, s->subscriptions, s->heartbeats,
                   conn ? conn->ShortSends() : 0});
  }
  return out;
}

// The caller must hold s.mu, since s.codecs is used here. Nothing is sent when the connection is
// gone, the silent option is set or there are no records.
void RealtimeServer::SendRecords(Session& s, Bytes records) {
  const RealtimeOptions o = Options();
  auto conn = s.conn.lock();
  if (!conn || o.silent || records.empty()) return;
  // A backlog above slow_threshold changes the tag of the frames; the records are sent all the
  // same.
  const bool slow = o.force_slow || conn->Pending() > o.slow_threshold;
  AnswerParts parts;
  parts.units = std::move(records);
  parts.unit_size = kQuoteRecordSize;
  parts.standalone = true;
  for (auto& f : PackAnswer(kQuotes, parts, s.codecs, slow ? kTagSlow : kTagData)) conn->Send(std::move(f));
}

// The records are built inside Read and sent after it, so the model is not held during sending.
// Pairs the model does not know are skipped.
void RealtimeServer::SendQuotes(Session& s, const std::vector<std::pair<int, int>>& which) {
  Bytes records = model_.Read([&](const ModelData& d) {
    Bytes out;
    ByteWriter w(out);
    for (const auto& [m, i] : which)
      if (const Instrument* ins = d.Find(m, i)) PutQuoteRecord(w, m, i, ins->def.code, ins->quote);
    return out;
  });
  SendRecords(s, std::move(records));
}

void RealtimeServer::PushLoop() {
  auto last_step = Steady::now();
  int last_minute = first_minute_;
  while (!stop_) {
    // The 100 ms limit also paces the loop, so the clock and the steps below are handled when no
    // quote changes.
    auto changes = model_.TakeChanges(std::chrono::milliseconds(100));
    if (stop_) break;
    const RealtimeOptions o = Options();
    bool jumped = false;
    if ((o.random_walk || o.demo_clock) && Steady::now() - last_step >= std::chrono::milliseconds(o.step_ms)) {
      last_step = Steady::now();
      if (o.demo_clock) jumped = StepDemoClock();
      const CivilTime now = model_.Now();
      // These changes come after TakeChanges, so they are not in this round's list and are left
      // for a later one.
      if (o.random_walk) model_.Write([&](ModelData& d) { feed_.Step(d, now); });
    }
    const CivilTime now = model_.Now();
    // A jump can land on the same minute of another day, which the comparison alone would miss.
    if (jumped || now.hour * 60 + now.minute != last_minute) {
      last_minute = now.hour * 60 + now.minute;
      PushClock();
    }
    if (changes.empty()) continue;
    for (const auto& s : sessions_.Live()) {
      std::lock_guard lock(s->mu);
      if (!s->logged_in) continue;
      std::vector<std::pair<int, int>> which;
      for (const auto& c : changes)
        if (std::find(s->subs.begin(), s->subs.end(), c) != s->subs.end()) which.push_back(c);
      if (!which.empty()) SendQuotes(*s, which);
    }
  }
}

bool RealtimeServer::AnyLoggedIn() const {
  for (const auto& s : sessions_.Live()) {
    std::lock_guard lock(s->mu);
    if (s->logged_in) return true;
  }
  return false;
}

// Moves the demo clock by one step per call and tells whether it moved. The steps are worked out
// when the list is empty and then used up from the front; after the last one they are asked for
// again, and an empty result leaves the clock alone.
bool RealtimeServer::StepDemoClock() {
  // Until a client has its date from its own clock, the server's must stay the real one.
  if (demo_steps_.empty()) {
    if (!AnyLoggedIn()) return false;
    const CivilTime now = model_.Now();
    demo_steps_ = model_.Read([&](const ModelData& d) { return StepsToTradingTime(d, now); });
    if (demo_steps_.empty()) return false;
  }
  model_.RunClockFrom(demo_steps_.front());
  demo_steps_.erase(demo_steps_.begin());
  return true;
}

// The record is built once, before any session is locked, and each logged-in session gets a copy
// packed with its own codecs.
void RealtimeServer::PushRecord(const std::function<void(ByteWriter&)>& put) {
  Bytes rec;
  ByteWriter w(rec);
  put(w);
  for (const auto& s : sessions_.Live()) {
    std::lock_guard lock(s->mu);
    if (s->logged_in) SendRecords(*s, rec);
  }
}

void RealtimeServer::PushClock() {
  const CivilTime now = model_.Now();
  PushRecord([&](ByteWriter& w) { PutClockRecord(w, now.hour * 60 + now.minute); });
}

void RealtimeServer::PushNewsFlash(const NewsItem& n) {
  const int markets = model_.MarketCount();
  PushRecord([&](ByteWriter& w) { PutNewsFlashRecord(w, markets, n); });
}

void RealtimeServer::PushInstantNotice() {
  const int markets = model_.MarketCount();
  PushRecord([&](ByteWriter& w) { PutInstantNoticeRecord(w, markets); });
}

void RealtimeServer::PushAdvice(int market, int index, std::span<const uint8_t> advice) {
  PushRecord([&](ByteWriter& w) { PutAdviceRecord(w, market, index, advice); });
}

// Does not pass through SendRecords, so the silent and slow options are not consulted here.
void RealtimeServer::PushRaw(const Bytes& bytes, bool close_after) { sessions_.PushRaw(bytes, close_after); }

// An id of 0 means every session. The notice is sent whether or not the session has logged in.
void RealtimeServer::KickOut(uint64_t id, const std::string& new_peer, const std::string& text) {
  const CivilTime now = model_.Now();
  for (const auto& s : sessions_.Live()) {
    if (id != 0 && s->id != id) continue;
    std::lock_guard lock(s->mu);
    auto conn = s->conn.lock();
    if (!conn) continue;
    Bytes body;
    ByteWriter w(body);
    // The fields take 16 + 4 + (kKickOutSize - 20) bytes, exactly kKickOutSize. The text is cut
    // one byte shorter than its field, so it never fills it completely.
    w.Field(new_peer, 16).U32(PackTime(now)).Field(GbkCut(ToGbk(text), kKickOutSize - 21), kKickOutSize - 20);
    conn->Send(MakeFrame(kSameUser, body));
    conn->CloseAfterSend();
    log_.Add("realtime#" + std::to_string(s->id) + " pushed out: the same user logged in from " + new_peer);
  }
}

}  // namespace sim
