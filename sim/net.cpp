/*
 * Runs loopback TCP servers with one accept thread and one thread per connection. The accept loop
 * builds a Connection and its Handler, and the new thread stays in Connection::Run until the
 * socket ends. Other threads reach a connection through Send, CloseAfterSend and Abort, which
 * change shared state and signal an eventfd; Run then moves queued blocks to its private output
 * buffer and writes them. In TcpServer, mu_ guards the connection slots and door_mu_ the listening
 * sockets. Stop ends the accept thread first, then aborts and joins the connections.
 */
#include "sim/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

// Run reads until the socket reports EAGAIN; on a blocking socket that loop would hang.
void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// Without this the kernel may hold back small sends and join them, undoing the cuts made by
// WriteSome.
void SetNoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Setting the descriptor to -1 makes a second call harmless, as when the destructor follows Run.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

void EventLog::Add(std::string line) {
  if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
  std::lock_guard lock(mu_);
  lines_.push_back(std::move(line));
  cv_.notify_all();
}

std::vector<std::string> EventLog::Lines() const {
  std::lock_guard lock(mu_);
  return lines_;
}

// The search starts at the first line, so an older line with the same text satisfies the wait at
// once.
bool EventLog::WaitFor(const std::string& text, int timeout_ms) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  });
}

// Adding the id gives connections with the same seed different cuts, while the same seed and id
// repeat them.
Connection::Connection(int fd, uint64_t id, std::string peer, WriteOptions w)
    : fd_(fd),
      wake_fd_(eventfd(0, EFD_NONBLOCK)),
      id_(id),
      peer_(std::move(peer)),
      wopt_(w),
      rng_(w.seed * 0x9E3779B97F4A7C15ull + id) {}

Connection::~Connection() {
  CloseFd(fd_);
  CloseFd(wake_fd_);
  CloseFd(upstream_);
}

void Connection::WakeUp() {
  uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
    // The counter is saturated only if nobody reads it; the loop polls anyway.
  }
}

// Blocks sent after CloseAfterSend are dropped. queued_bytes_ grows here and shrinks in WriteSome
// as the socket takes bytes, so it also covers data already moved to out_.
void Connection::Send(Bytes bytes) {
  if (bytes.empty()) return;
  {
    std::lock_guard lock(mu_);
    if (close_after_) return;
    queued_bytes_ += bytes.size();
    queue_.push_back(std::move(bytes));
  }
  WakeUp();
}

void Connection::CloseAfterSend() {
  {
    std::lock_guard lock(mu_);
    close_after_ = true;
  }
  WakeUp();
}

// Unlike CloseAfterSend, this gives up unsent data: Run leaves its loop and skips the final write.
void Connection::Abort() {
  abort_ = true;
  WakeUp();
}

size_t Connection::Pending() const {
  std::lock_guard lock(mu_);
  return queued_bytes_;
}

void Connection::AttachUpstream(int fd) { upstream_ = fd; }

// Draws positions from 1 to n - 1, so no piece is empty. With n = 10 and four pieces, draws of 7,
// 3, 7 become cuts 3 and 7, giving pieces of 3, 4 and 3 bytes. Repeated draws mean fewer pieces.
std::vector<size_t> Connection::CutPoints(size_t n) {
  std::vector<size_t> cuts;
  if (!wopt_.split || n < 2) return cuts;
  int pieces = std::uniform_int_distribution<int>(1, std::max(1, wopt_.max_pieces))(rng_);
  for (int i = 1; i < pieces; ++i) cuts.push_back(std::uniform_int_distribution<size_t>(1, n - 1)(rng_));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

// True means the buffer is drained or the socket is full for now; false means a real error.
// Progress stays in out_pos_, so the next call resumes there.
bool Connection::WriteSome() {
  while (out_pos_ < out_.size()) {
    // A send stops at the next cut. If the socket takes less, the cut stays in front and the rest
    // of the piece follows without a pause.
    size_t end = cuts_.empty() ? out_.size() : cuts_.front();
    ssize_t r = ::send(fd_, out_.data() + out_pos_, end - out_pos_, MSG_NOSIGNAL);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    out_pos_ += size_t(r);
    if (r < 10) ++short_sends_;
    {
      std::lock_guard lock(mu_);
      queued_bytes_ -= std::min(queued_bytes_, size_t(r));
    }
    if (!cuts_.empty() && out_pos_ == cuts_.front()) {
      cuts_.erase(cuts_.begin());
      std::this_thread::sleep_for(std::chrono::milliseconds(wopt_.pause_ms));
    }
  }
  return true;
}

void Connection::Run(Handler& h) {
  h.OnStart(*this);
  auto last_tick = Clock::now();
  uint8_t buf[16384];
  bool done = false;
  while (!done && !abort_) {
    bool close_now = false;
    // New blocks are taken only when out_ is fully written. All cuts lie before its end, so they
    // are used up by then and positions can restart at 0.
    if (out_pos_ == out_.size()) {
      out_.clear();
      out_pos_ = 0;
      std::deque<Bytes> blocks;
      {
        std::lock_guard lock(mu_);
        blocks.swap(queue_);
        // With out_ drained and the queue empty, nothing is left to send before closing.
        close_now = close_after_ && blocks.empty();
      }
      for (auto& b : blocks) {
        // Cuts are relative to their block and become positions in out_: cut 20 of a block that
        // follows 100 bytes is 120.
        for (size_t c : CutPoints(b.size())) cuts_.push_back(out_.size() + c);
        out_.insert(out_.end(), b.begin(), b.end());
      }
    }
    if (close_now) break;

    // POLLOUT is asked for only with data waiting; an idle socket is nearly always writable and
    // would make poll return at once.
    pollfd fds[3] = {{fd_, short(POLLIN | (out_pos_ < out_.size() ? POLLOUT : 0)), 0},
                     {wake_fd_, POLLIN, 0},
                     {upstream_, POLLIN, 0}};
    int nfds = upstream_ >= 0 ? 3 : 2;
    // The 50 ms limit keeps OnTick running on a quiet connection. After EINTR the revents are
    // still zero and the pass falls through.
    int r = ::poll(fds, nfds_t(nfds), 50);
    if (r < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      uint64_t v;
      // Reading resets the event counter; otherwise the next poll would return immediately.
      while (::read(wake_fd_, &v, sizeof v) > 0) {
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      for (;;) {
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
          // Tested for each chunk, because OnBytes may attach the upstream: what is received after
          // that goes to the relay, not the handler.
          if (upstream_ >= 0) {
            if (!WriteAll(upstream_, std::span<const uint8_t>(buf, size_t(n)))) done = true;
          } else {
            h.OnBytes(*this, std::span<const uint8_t>(buf, size_t(n)));
          }
          if (done || abort_) break;
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) done = true;
        break;
      }
    }
    if (!done && nfds == 3 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      // One recv per pass, since sockets from ConnectLoopback are blocking and a second call could
      // stall the client's side.
      ssize_t n = ::recv(upstream_, buf, sizeof buf, 0);
      if (n > 0)
        Send(Bytes(buf, buf + n));
      else if (n == 0 || errno != EINTR)
        done = true;
    }
    if (!done && (fds[0].revents & POLLOUT) && !WriteSome()) done = true;
    if (Clock::now() - last_tick >= std::chrono::milliseconds(50)) {
      last_tick = Clock::now();
      h.OnTick(*this);
    }
  }
  // What was queued before a close-after-send still goes out.
  if (!abort_ && out_pos_ < out_.size()) {
    // Blocking mode lets WriteSome wait for room instead of returning at the first full buffer. A
    // send that times out reports EAGAIN, which ends it.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL, 0) & ~O_NONBLOCK);
    timeval two_seconds{2, 0};  // a client that stopped reading does not hold the thread
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &two_seconds, sizeof two_seconds);
    WriteSome();
  }
  closed_ = true;
  ::shutdown(fd_, SHUT_RDWR);
  CloseFd(fd_);
  CloseFd(upstream_);
  // The sockets are already closed here, so anything the handler sends now is queued but not
  // written.
  h.OnClosed(*this);
}

TcpServer::TcpServer(std::string name, Factory factory, EventLog& log)
    : name_(std::move(name)), factory_(std::move(factory)), log_(log) {}

TcpServer::~TcpServer() { Stop(); }

// A listener on 127.0.0.1:port_ that shares the port with the door's other sockets.
int TcpServer::Listener(int backlog) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // Must be set before bind, and on each socket that is to share the port.
  if (doors_) setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A negative backlog binds without listening, which is how the port is held while connects are
  // refused.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || (backlog >= 0 && ::listen(fd, backlog) < 0)) {
    CloseFd(fd);
    return -1;
  }
  return fd;
}

bool TcpServer::Start(uint16_t port) {
  port_ = port;
  listen_fd_ = Listener(16);
  if (listen_fd_ < 0) return false;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
  // With port 0 the system chose one; keeping the real number lets ApplyDoor bind later listeners
  // to the same port.
  port_ = ntohs(a.sin_port);
  wake_fd_ = eventfd(0, EFD_NONBLOCK);
  stopping_ = false;
  started_ = true;
  accept_thread_ = std::thread([this] { AcceptLoop(); });
  log_.Add(name_ + " listening on 127.0.0.1:" + std::to_string(port_));
  return true;
}

// Must not run on a connection's thread, which would then join itself. A second call returns at
// once.
void TcpServer::Stop() {
  if (!started_) return;
  started_ = false;
  {
    // Set under door_mu_ so that a SetDoor about to wait cannot miss the change and its
    // notification.
    std::lock_guard lock(door_mu_);
    stopping_ = true;
  }
  door_cv_.notify_all();
  uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
  }
  // Once the accept thread is gone no new slot can appear, so the abort and join below reach all
  // connections.
  if (accept_thread_.joinable()) accept_thread_.join();
  ForEach([](Connection& c) { c.Abort(); });
  Reap(true);
  std::lock_guard lock(door_mu_);
  for (int* fd : {&listen_fd_, &hold_fd_, &hole_fill_, &hole_fd_}) CloseFd(*fd);
  CloseFd(wake_fd_);
}

// The accept thread swaps the sockets between its polls: a listener closed while a poll still
// holds it would go on taking connects until the poll ends.
void TcpServer::SetDoor(Door d) {
  std::unique_lock lock(door_mu_);
  if (!started_ || !doors_) return;
  wanted_door_ = d;
  uint64_t one = 1;
  if (::write(wake_fd_, &one, sizeof one) < 0) {
  }
  // The wait releases door_mu_, which the accept thread needs to apply the change.
  door_cv_.wait(lock, [&] { return door_ == wanted_door_ || stopping_; });
}

// Called with door_mu_ held.
void TcpServer::ApplyDoor() {
  const Door d = wanted_door_;
  if (d == door_) return;
  // The holding socket is bound before the listener closes, so the port stays taken throughout.
  // Refuse needs no branch below: a bound socket that does not listen makes the kernel reject
  // connects.
  if (hold_fd_ < 0) hold_fd_ = Listener(-1);
  CloseFd(hole_fill_);
  CloseFd(hole_fd_);
  CloseFd(listen_fd_);
  if (d == Door::Open) {
    listen_fd_ = Listener(16);
  } else if (d == Door::Blackhole) {
    // The kernel queues one connection on a backlog of 0; with that one never accepted, later
    // connects get no answer to their SYN.
    hole_fd_ = Listener(0);
    hole_fill_ = ConnectLoopback(port_);
  }
  door_ = d;
  log_.Add(name_ + (d == Door::Open ? " opens its door" : d == Door::Refuse ? " refuses connects" : " drops connects"));
  door_cv_.notify_all();
}

// Connections copy the options when accepted, so open ones keep their old settings.
void TcpServer::SetWriteOptions(const WriteOptions& w) {
  std::lock_guard lock(mu_);
  wopt_ = w;
}

// f must not call OpenCount, SetWriteOptions or ForEach, which lock the same mutex.
void TcpServer::ForEach(const std::function<void(Connection&)>& f) {
  std::lock_guard lock(mu_);
  for (auto& s : slots_)
    if (!s.done) f(*s.conn);
}

int TcpServer::OpenCount() {
  std::lock_guard lock(mu_);
  return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.done; }));
}

// Slots are moved out under the lock and joined after it is released, so a handler waiting for mu_
// can still finish. With all set, running threads are joined too, so they must have been told to
// abort.
void TcpServer::Reap(bool all) {
  std::list<Slot> finished;
  {
    std::lock_guard lock(mu_);
    for (auto it = slots_.begin(); it != slots_.end();) {
      // Taken before the splice, after which the iterator belongs to the other list.
      auto next = std::next(it);
      if (all || it->done) finished.splice(finished.end(), slots_, it);
      it = next;
    }
  }
  for (auto& s : finished)
    if (s.thread.joinable()) s.thread.join();
}

void TcpServer::AcceptLoop() {
  while (!stopping_) {
    int listener = -1;
    {
      std::lock_guard lock(door_mu_);
      ApplyDoor();
      listener = listen_fd_;
    }
    // poll skips a negative descriptor, so while the door is not open just the wake event or the
    // 200 ms limit ends the wait.
    pollfd fds[2] = {{listener, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    ::poll(fds, 2, 200);
    uint64_t woken = 0;
    if ((fds[1].revents & POLLIN) && ::read(wake_fd_, &woken, sizeof woken) < 0) {
    }
    Reap(false);
    if (stopping_) break;
    if (!(fds[0].revents & POLLIN)) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = -1;
    {
      // The door may have changed meanwhile: accept only on the listener still open.
      std::lock_guard lock(door_mu_);
      if (listen_fd_ == listener) fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    }
    if (fd < 0) continue;
    SetNonBlocking(fd);
    SetNoDelay(fd);
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    // The factory runs under mu_ as well, so it must not call methods that take that lock.
    std::lock_guard lock(mu_);
    auto conn = std::make_shared<Connection>(fd, next_id_++, ip, wopt_);
    std::shared_ptr<Handler> handler = factory_(conn);
    // List nodes keep their address, even when Reap splices them, so the thread's reference to its
    // slot stays valid until it is joined.
    Slot& slot = slots_.emplace_back();
    slot.conn = conn;
    slot.thread = std::thread([conn, handler, &slot] {
      conn->Run(*handler);
      slot.done = true;
    });
  }
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  const uint8_t* b = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    // send may take part of the data: if 600 of 1000 bytes go out, the loop continues with 400.
    ssize_t r = ::send(fd, b, n, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    b += r;
    n -= size_t(r);
  }
  return true;
}

// The caller owns the returned descriptor and has to close it or hand it on, as with
// AttachUpstream.
int ConnectLoopback(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    ::close(fd);
    return -1;
  }
  SetNoDelay(fd);
  return fd;
}

}  // namespace sim
