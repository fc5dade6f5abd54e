/*
 * Runs the dispatcher and the information server with one class, told apart by role_. For each
 * connection the factory makes a Session, listed in sessions_, and a Handler that takes its
 * requests. A request passes the heartbeat, the test hooks, the logins and the password change,
 * and is answered from the market data only at the information server after a login. OnRequest
 * holds the session's lock throughout, and Notice and Sessions take the same lock from outside.
 * Options and hooks sit under a separate lock, mu_.
 */
#include "sim/info_server.h"

#include <chrono>

#include "sim/gbk.h"
#include "sim/info_answers.h"
#include "sim/link_handler.h"
#include "sim/wire.h"

namespace sim {
namespace {

constexpr uint8_t kHeartbeat = 1;
constexpr uint8_t kNotice = 2;
constexpr uint8_t kLogin = 3;
constexpr uint8_t kPassword = 30;
constexpr uint8_t kSecondLogin = 207;
constexpr uint8_t kRefusalLevel = 20;

// The range leaves out the space and all non-ASCII bytes. An empty string passes, so the caller
// tests the length itself.
bool Printable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

}  // namespace

Bytes NoticeBody(uint8_t level, const std::string& text_utf8) {
  Bytes b{0, 0, level};
  // The cut keeps double-byte characters whole: 200 of them make 400 GBK bytes and are cut to 254,
  // since the 128th would end at 256.
  std::string g = GbkCut(ToGbk(text_utf8), 255);
  b.insert(b.end(), g.begin(), g.end());
  b.push_back(0);
  return b;
}

struct InfoServer::Session : LinkSession {
  // The codecs are copied at connect, so a later SetOptions doesn't change them for open sessions.
  // The id gives each connection its own codec sequence, repeatable for the same seed: seed 1 and
  // id 5 give 136.
  Session(std::weak_ptr<Connection> c, uint64_t id, const InfoOptions& o)
      : LinkSession(std::move(c), id, o.codecs, o.seed * 131 + id) {}
  int requests = 0;
};

class InfoServer::Handler : public LinkHandler {
 public:
  // The base is built before the members, so s still holds the session when its id is read. The
  // timeout goes in as a function because SetOptions may change it later.
  Handler(InfoServer& server, std::shared_ptr<Session> s)
      : LinkHandler(server.log_, server.name_ + "#" + std::to_string(s->id),
                    [&server] { return server.Options().idle_timeout_ms; }),
        server_(server),
        s_(std::move(s)) {}

  void OnClosed(Connection&) override {
    server_.sessions_.Remove(s_->id);
    server_.logins_.InfoClosed(s_->id);
    Log("closed");
  }

 private:
  void Send(Connection& c, std::vector<Bytes> frames) {
    // A silent server still handles the request, so logins and password changes take effect.
    // Notice and KickOut send directly and don't pass this test.
    if (server_.Options().silent) return;
    for (auto& f : frames) c.Send(std::move(f));
  }
  void Reply(Connection& c, uint8_t code, Bytes payload) {
    AnswerParts p;
    p.prefix = std::move(payload);
    Send(c, PackAnswer(code, p, s_->codecs));
  }
  void Refuse(Connection& c, const std::string& text) { Reply(c, kNotice, NoticeBody(kRefusalLevel, text)); }

  bool OnRequest(Connection& c, const RequestReader::Request& r) override {
    // Held until the reply is handed over, because it guards the counters, the login state and the
    // codec picker, whose generator moves on with a draw.
    std::lock_guard lock(s_->mu);
    const uint8_t code = r.header.code;
    const bool dispatcher = server_.role_ == InfoRole::Dispatcher;
    if (code == kHeartbeat) {
      ++s_->heartbeats;
      return true;
    }
    ++s_->requests;
    // Hooks come before the login check, so they also answer sessions that haven't logged in. A
    // hook set for the heartbeat code is never asked.
    if (auto hook = server_.Hook(code)) {
      if (auto raw = hook(r.body)) {
        Log("request " + std::to_string(code) + " answered by a test hook");
        if (!server_.Options().silent) c.Send(std::move(*raw));
        return true;
      }
    }
    if (code == kLogin) return Login(c, r.body, false);
    // At the dispatcher code 207 falls through to the refusal below.
    if (code == kSecondLogin && !dispatcher) return Login(c, r.body, true);
    if (code == kPassword) return ChangePassword(c, r.body);
    if (dispatcher || !s_->logged_in) {
      Log("refused: request " + std::to_string(code) + (dispatcher ? " at the dispatcher" : " before the login"));
      // false closes the link. A refused login returns true instead, so the client can try again
      // on the same connection.
      return false;
    }
    // One copy, so both caps come from the same options even if SetOptions runs meanwhile.
    const InfoOptions o = server_.Options();
    const CivilTime now = server_.model_.Now();
    Answer a = server_.model_.Read([&](const ModelData& d) {
      AnswerContext ctx{d, now, s_->codecs, o.max_payload, o.max_bars};
      return AnswerInfoRequest(code, r.body, ctx);
    });
    if (!a.error.empty()) {
      Log("bad request: " + a.error);
      return false;
    }
    Log("request " + std::to_string(code) + (a.note.empty() ? "" : ": " + a.note));
    Send(c, std::move(a.frames));
    return true;
  }

  // The first login form (code 3) and the second (207, with the tickets the
  // first handed out). The password is compared and never logged.
  bool Login(Connection& c, const Bytes& body, bool second) {
    const size_t want = second ? 160 : 64;
    if (body.size() != want) {
      Log("login of " + std::to_string(body.size()) + " bytes, expected " + std::to_string(want));
      return false;
    }
    const std::string user = GetField(body, 0, 16), password = GetField(body, 16, 12);
    const CivilTime now = server_.model_.Now();
    LoginRegistry::Verdict v = server_.logins_.Check(user, password, now);
    if (v.ok && second) {
      // The tickets start at 142, 146 and 148 and end at 152, within the 160 bytes checked above.
      // They are compared only once the password is accepted.
      const Tickets t{GetU32(body, 142), GetU16(body, 146), GetU32(body, 148)};
      if (!server_.logins_.TicketsMatch(user, t)) {
        v.ok = false;
        v.refusal = "登录凭证无效，请重新登录。";
      }
    }
    const std::string form = second ? "second login" : "login mode " + std::to_string(GetU32(body, 60));
    if (!v.ok) {
      Log(form + " user=" + user + " refused: " + v.refusal);
      Refuse(c, v.refusal);
      return true;
    }
    const Tickets tickets = server_.logins_.TicketsFor(user);
    Bytes info;
    ByteWriter w(info);
    PutAccountInfo(w, v.account, server_.Options().server_ip, tickets);
    Log(form + " user=" + user + " network=" + std::to_string(GetU16(body, 28)) + " accepted");
    Reply(c, second ? kSecondLogin : kLogin, std::move(info));
    // Dispatcher sessions don't become logged in, so Notice skips them.
    if (server_.role_ == InfoRole::Information) {
      // A repeated login of the same user gets its reply but isn't registered again.
      if (s_->logged_in && s_->user == user) return true;
      s_->logged_in = true;
      s_->user = user;
      // Runs under this session's lock and can lead to KickOut for the user's older session.
      server_.logins_.InfoLoggedIn(user, c.Peer(), s_->id);
    }
    return true;
  }

  // Before a login (at the dispatcher) any account may change its password
  // with the current one; after a login only the session's own account.
  bool ChangePassword(Connection& c, const Bytes& body) {
    if (body.size() != 40) {
      Log("password change of " + std::to_string(body.size()) + " bytes");
      return false;
    }
    // Fields of 16, 12 and 11 bytes fill 39 of the 40; the last one limits a new password to 11
    // characters.
    const std::string user = GetField(body, 0, 16), current = GetField(body, 16, 12), fresh = GetField(body, 28, 11);
    // The first test that fails sets the text; if it stays empty, the change goes ahead.
    std::string refusal;
    if (s_->logged_in && user != s_->user) {
      refusal = "只能修改本帐号的密码。";
    } else if (!server_.logins_.Check(user, current, server_.model_.Now()).ok) {
      refusal = "原密码错误，密码未修改。";
    } else if (fresh.size() < 6 || !Printable(fresh)) {
      refusal = "新密码须为6到11位字母、数字或符号。";
    }
    if (refusal.empty()) {
      server_.model_.Write([&](ModelData& d) {
        if (Account* a = d.FindAccount(user)) a->password = fresh;
      });
      Log("password change user=" + user + " done");
      Reply(c, kPassword, NoticeBody(0, "用户密码修改成功。"));
    } else {
      Log("password change user=" + user + " refused: " + refusal);
      Refuse(c, refusal);
    }
    return true;
  }

  InfoServer& server_;
  std::shared_ptr<Session> s_;
};

InfoServer::InfoServer(InfoRole role, MarketModel& model, LoginRegistry& logins, EventLog& log, InfoOptions opt)
    : role_(role),
      model_(model),
      logins_(logins),
      log_(log),
      name_(role == InfoRole::Dispatcher ? "dispatcher" : "info"),
      opt_(std::move(opt)),
      tcp_(
          name_,
          [this](const std::shared_ptr<Connection>& c) -> std::unique_ptr<sim::Handler> {
            // The handler shares ownership of the session, which gets only a weak pointer to the
            // connection, so the session doesn't keep its connection alive.
            auto s = std::make_shared<Session>(c, c->Id(), Options());
            sessions_.Add(s);
            return std::make_unique<Handler>(*this, s);
          },
          log) {
  tcp_.SetWriteOptions(opt_.writes);
}

// The server must stop before its members go, because each Handler keeps a reference to it.
InfoServer::~InfoServer() { Stop(); }

bool InfoServer::Start(uint16_t port) { return tcp_.Start(port); }
void InfoServer::Stop() { tcp_.Stop(); }

void InfoServer::SetOptions(const InfoOptions& opt) {
  {
    std::lock_guard lock(mu_);
    opt_ = opt;
  }
  // mu_ is released before this call, so the TCP server isn't entered with it held.
  tcp_.SetWriteOptions(opt.writes);
}

InfoOptions InfoServer::Options() const {
  std::lock_guard lock(mu_);
  return opt_;
}

void InfoServer::SetAnswerHook(uint8_t code, AnswerHook hook) {
  std::lock_guard lock(mu_);
  if (hook)
    hooks_[code] = std::move(hook);
  else
    hooks_.erase(code);
}

// Returns a copy, so the hook runs without mu_ and may itself call SetAnswerHook.
InfoServer::AnswerHook InfoServer::Hook(uint8_t code) const {
  std::lock_guard lock(mu_);
  auto it = hooks_.find(code);
  return it == hooks_.end() ? nullptr : it->second;
}

std::vector<InfoServer::SessionInfo> InfoServer::Sessions() const {
  std::vector<SessionInfo> out;
  for (const auto& s : sessions_.Live()) {
    std::lock_guard lock(s->mu);
    out.push_back({s->id, s->logged_in, s->user, s->heartbeats, s->requests});
  }
  return out;
}

void InfoServer::Notice(uint8_t level, const std::string& text) {
  for (const auto& s : sessions_.Live()) {
    std::lock_guard lock(s->mu);
    if (!s->logged_in) continue;
    // Packed anew for each session, because each has its own codec picker.
    AnswerParts p;
    p.prefix = NoticeBody(level, text);
    if (auto conn = s->conn.lock())
      for (auto& f : PackAnswer(kNotice, p, s->codecs)) conn->Send(std::move(f));
  }
}

void InfoServer::PushRaw(const Bytes& bytes, bool close_after) { sessions_.PushRaw(bytes, close_after); }

void InfoServer::KickOut(uint64_t id, const std::string& new_peer) {
  for (const auto& s : sessions_.Live()) {
    if (s->id != id) continue;
    // Called while another session handles its login: no session lock here.
    auto conn = s->conn.lock();
    if (!conn) continue;
    // Sent plain through MakeFrame, since the codec picker may be used only under the session
    // lock. Taking that lock here could leave two sessions that log in at once waiting for each
    // other.
    conn->Send(MakeFrame(kNotice, NoticeBody(kRefusalLevel, "您的帐号已在其他地方登录，本连接已断开。")));
    conn->CloseAfterSend();
    log_.Add(name_ + "#" + std::to_string(id) + " pushed out: the same user logged in from " + new_peer);
  }
}

}  // namespace sim
