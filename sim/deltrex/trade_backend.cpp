/*
 * Serves trade requests over TCP and lets tests spoil the answers. A Link per connection gathers
 * bytes, cuts out whole packets, deciphers them and gets an answer from a script or from Serve();
 * AnswerPackets() then compresses, splits and enciphers it. Settings, faults, scripts and the
 * request log are shared by the links and the test's thread under mu_, while the book has its own
 * mutex. Held speed answers use a separate mutex, so a waiting link doesn't block the rest.
 */
#include "sim/deltrex/trade_backend.h"

#include <chrono>
#include <ctime>

#include "sim/gbk.h"

namespace sim::deltrex {

// One client connection: its receive buffer and its session.
class TradeBackend::Link : public Handler {
 public:
  Link(TradeBackend& owner, std::string tag) : owner_(owner), tag_(std::move(tag)) {}

  void OnStart(Connection& c) override { owner_.log_.Add(tag_ + " connected from " + c.Peer()); }
  void OnClosed(Connection&) override { owner_.log_.Add(tag_ + " closed"); }

  // TCP may deliver part of a packet or several at once, so bytes collect in buf_ and the loop
  // runs until what is left is incomplete, the buffer is empty or the connection is closed.
  void OnBytes(Connection& c, std::span<const uint8_t> bytes) override {
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    while (!buf_.empty() && !c.Closed()) {
      // The client's line check: four bytes "Test" with no header, never answered.
      if (buf_.size() >= 4 && std::equal(buf_.begin(), buf_.begin() + 4, "Test")) {
        ++owner_.line_tests_;
        // Only the four bytes go, as a request may follow them directly.
        buf_.erase(buf_.begin(), buf_.begin() + 4);
        continue;
      }
      if (buf_[0] != 0x01) {
        // A beginning such as "Te" is kept until the rest arrives. The size test comes first
        // because std::equal would otherwise read past the end of the literal.
        if (buf_.size() < 4 && std::equal(buf_.begin(), buf_.end(), "Test")) return;
        owner_.log_.Add(tag_ + " dropped " + std::to_string(buf_.size()) + " bytes without a start byte");
        // There is no search for a later start byte; everything received so far is dropped.
        buf_.clear();
        return;
      }
      if (buf_.size() < kHeaderSize) return;
      PacketHeader h;
      const HeaderProblem p = ParseHeader(buf_, h);
      const TradeBackendOptions opt = owner_.Options();
      // Checked before waiting for the body, so a bad length closes the link at once. A negative
      // length turns into a huge size_t and would also exceed the limit.
      if (p == HeaderProblem::BodyLength || size_t(h.body_length) > opt.max_request_body) {
        owner_.log_.Add(tag_ + " refused a header with a bad body length; closing");
        c.Abort();
        return;
      }
      // Nothing has been removed yet, so the header is simply parsed again when more bytes arrive.
      if (buf_.size() < kHeaderSize + size_t(h.body_length)) return;
      const std::string raw(buf_.begin() + kHeaderSize, buf_.begin() + long(kHeaderSize + h.body_length));
      buf_.erase(buf_.begin(), buf_.begin() + long(kHeaderSize + h.body_length));
      Handle(c, h, p, raw, opt);
    }
  }

 private:
  void Handle(Connection& c, const PacketHeader& h, HeaderProblem p, const std::string& raw,
              const TradeBackendOptions& opt) {
    {
      // Logged before any deciphering or fault, so Requests() also lists requests that get no
      // answer.
      std::lock_guard lock(owner_.mu_);
      owner_.requests_.push_back(h.function);
    }
    owner_.log_.Add(tag_ + " request " + std::to_string(h.function) + " seq " + h.sequence);
    Answer a;
    std::optional<std::string> plain;
    // The final false deciphers; AnswerPackets() passes true to encipher. A request that can't be
    // deciphered doesn't use up a scripted answer.
    if (p == HeaderProblem::Cipher || !(plain = ApplyCipher(h.cipher, raw, opt.cipher, false))) {
      a = detail::Fail("不支持该种加密方式");
    } else if (auto scripted = owner_.TakeScript(h.function)) {
      a = *scripted;
    } else {
      ServeContext ctx{owner_.book_, owner_.upgrades_, session_, owner_.Now()};
      ctx.open_connections = owner_.server_.OpenCount();
      ctx.connection_limit = opt.connection_limit;
      {
        std::lock_guard lock(owner_.mu_);
        ctx.system_info = owner_.system_info_;
      }
      // Held through the whole of Serve(), so requests on different links work on the book one
      // after the other. It is released before the packets are built and sent.
      std::lock_guard book_lock(owner_.book_.Mutex());
      a = Serve(ctx, h.function, FromGbk(*plain));
    }
    // Taken after the request was served: with Silence or Close the client gets no answer, but
    // whatever Serve() changed stays changed.
    const Fault fault = owner_.TakeFault(h.function);
    if (fault == Fault::Silence) {
      owner_.log_.Add(tag_ + " stays silent on " + std::to_string(h.function));
      return;
    }
    if (fault == Fault::Close) {
      owner_.log_.Add(tag_ + " closes instead of answering " + std::to_string(h.function));
      c.Abort();
      return;
    }
    const std::string out = owner_.AnswerPackets(h.function, h.sequence, a, fault);
    // The answer is already built here, so it shows the state before the hold, not at the release.
    if (h.function == 5999) owner_.WaitSpeedRelease();  // held speed answers
    c.Send(Bytes(out.begin(), out.end()));
    if (fault == Fault::CloseAfterAnswer) {
      owner_.log_.Add(tag_ + " closes right after answering " + std::to_string(h.function));
      c.CloseAfterSend();
    }
  }

  TradeBackend& owner_;
  std::string tag_;
  Bytes buf_;
  Session session_;
};

TradeBackend::TradeBackend(Book& book, UpgradeStore& upgrades, EventLog& log, TradeBackendOptions opt)
    : book_(book),
      upgrades_(upgrades),
      log_(log),
      opt_(std::move(opt)),
      server_(
          "deltrex-trade",
          [this](const std::shared_ptr<Connection>& c) -> std::unique_ptr<Handler> {
            return std::make_unique<Link>(*this, "trade#" + std::to_string(c->Id()));
          },
          log) {}

// Stopping here matters because hold_mu_ and hold_cv_ are declared after server_ and so are
// destroyed before it, while links may still use them.
TradeBackend::~TradeBackend() { Stop(); }

bool TradeBackend::Start(uint16_t port) {
  server_.SetWriteOptions(Options().writes);
  // door_faults is read only here, so it must be set before Start(); SetOptions() passes on just
  // the write options.
  if (Options().door_faults) server_.AllowDoors();
  return server_.Start(port);
}

void TradeBackend::Stop() {
  // Comes first, since a link blocked in WaitSpeedRelease() would otherwise have nothing to wake
  // it.
  HoldSpeedAnswers(false);  // held speed answers
  server_.Stop();
}

TradeBackendOptions TradeBackend::Options() const {
  std::lock_guard lock(mu_);
  return opt_;
}

void TradeBackend::SetOptions(const TradeBackendOptions& opt) {
  {
    std::lock_guard lock(mu_);
    opt_ = opt;
  }
  server_.SetWriteOptions(opt.writes);
}

void TradeBackend::InjectFault(Fault f, int function) {
  std::lock_guard lock(mu_);
  faults_.push_back({f, function});
}

void TradeBackend::ScriptAnswer(int function, Answer a) {
  std::lock_guard lock(mu_);
  scripts_[function].push_back(std::move(a));
}

void TradeBackend::SetClock(std::function<Clock()> clock) {
  std::lock_guard lock(mu_);
  clock_ = std::move(clock);
}

void TradeBackend::SetSystemInfo(std::string text) {
  std::lock_guard lock(mu_);
  system_info_ = std::move(text);
}

std::vector<int> TradeBackend::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

Fault TradeBackend::TakeFault(int function) {
  std::lock_guard lock(mu_);
  // The oldest matching fault wins. With Silence for 5202 and then Close for 0 queued, a 5999
  // request takes Close and leaves Silence waiting for 5202.
  for (auto it = faults_.begin(); it != faults_.end(); ++it)
    if (it->second == 0 || it->second == function) {
      const Fault f = it->first;
      faults_.erase(it);
      return f;
    }
  return Fault::None;
}

std::optional<Answer> TradeBackend::TakeScript(int function) {
  std::lock_guard lock(mu_);
  auto it = scripts_.find(function);
  // A used-up queue stays in the map as an empty vector, hence the second test.
  if (it == scripts_.end() || it->second.empty()) return std::nullopt;
  Answer a = std::move(it->second.front());
  it->second.erase(it->second.begin());
  return a;
}

Clock TradeBackend::Now() const {
  {
    std::lock_guard lock(mu_);
    // The clock runs under mu_, which is not recursive, so it must not call back into methods that
    // lock it.
    if (clock_) return clock_();
  }
  // Adding eight hours and then reading the result as UTC gives UTC+8 whatever the host's time
  // zone: 20:30 UTC becomes 4:30.
  const auto now = std::chrono::system_clock::now() + std::chrono::hours(8);
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return Clock{tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms)};
}

std::string TradeBackend::AnswerPackets(int function, const std::string& sequence, const Answer& a, Fault fault) const {
  const TradeBackendOptions opt = Options();
  std::string body = a.binary ? a.body : ToGbk(a.body);
  // With Large, the body must exceed the limit: at 2048, a body of 2048 bytes goes out plain and
  // one of 2049 is compressed.
  const bool compress = !body.empty() && (opt.compression == Compression::Always ||
                                          (opt.compression == Compression::Large && body.size() > opt.compress_above));
  if (compress) body = ZlibCompress(body);
  // Rounds down to a multiple of 8, but not below 8: 4001 becomes 4000, and 5 becomes 8.
  size_t piece = std::max<size_t>(8, opt.packet_body / 8 * 8);
  PacketHeader h;
  h.function = function;
  h.error = a.error;
  h.message = ToGbk(a.message);
  h.sequence = sequence;
  h.cipher = opt.answer_cipher;
  std::string out;
  size_t at = 0;
  // The body is tested at the end so that an empty one still yields a packet with its header. At
  // 4000 per packet, 9000 bytes go out as 4000, 4000 and 1000, with more set to '1', '1' and ' '.
  do {
    const size_t n = std::min(piece, body.size() - at);
    const bool last = at + n >= body.size();
    h.more = last ? ' ' : '1';
    h.compress = last && compress ? '1' : '0';
    // A flag no cipher answers to goes out over the plain bytes (a fault for clients' tests).
    const std::string_view part = std::string_view(body).substr(at, n);
    const std::string enc = ApplyCipher(h.cipher, part, opt.cipher, true).value_or(std::string(part));
    std::string head = BuildHeader(h, enc.size());
    if (fault == Fault::BadStartByte && at == 0) head[0] = 0x02;
    // The replacement is five characters wide like the field, so the header keeps its size.
    if (fault == Fault::NegativeLength && at == 0) head.replace(26, 5, "   -8");
    out += head + enc;
    at += n;
  } while (at < body.size());
  return out;
}

// --- held speed answers ---

void TradeBackend::HoldSpeedAnswers(bool hold) {
  {
    // Changed under the lock, so a link can't miss the wake-up between testing hold_ and going to
    // sleep.
    std::lock_guard lock(hold_mu_);
    hold_ = hold;
  }
  hold_cv_.notify_all();
}

int TradeBackend::HeldSpeedAnswers() {
  std::lock_guard lock(hold_mu_);
  return held_;
}

void TradeBackend::WaitSpeedRelease() {
  std::unique_lock lock(hold_mu_);
  ++held_;
  // Returns at once when nothing is held. The wait gives up the mutex, which lets
  // HeldSpeedAnswers() read the count meanwhile.
  hold_cv_.wait(lock, [this] { return !hold_; });
  --held_;
}

}  // namespace sim::deltrex
