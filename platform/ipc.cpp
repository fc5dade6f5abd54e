#include "platform/ipc.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <map>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/files.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/sync.h"

namespace plat {
namespace {

// One request per connection: a fixed header, then its texts or bytes; the answer is a fixed
// record. Numbers are little-endian.
constexpr std::uint32_t kMagic = 0x4350495A;   // "ZIPC"
constexpr std::uint32_t kMaxPayload = 64u << 20;
constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kReplySize = 16;
constexpr int kServeTimeoutMs = 5000;   // a client that connects and says nothing is dropped
constexpr int kQueryTimeoutMs = 2000;

enum class Kind : std::uint32_t { Find = 1, IsWindow = 2, Post = 3, CopyData = 4 };

struct Request {
  Kind kind = Kind::Find;
  HWND target = 0;
  HWND from = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  ULONG_PTR id = 0;
  std::string a;   // find: the class name; copy-data: the block
  std::string b;   // find: the title
};

struct Reply {
  bool ok = false;
  std::uint64_t value = 0;
};

void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint64_t Get(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

std::string Encode(const Request& r) {
  std::string out;
  Put(out, kMagic, 4);
  Put(out, static_cast<std::uint32_t>(r.kind), 4);
  Put(out, r.target, 8);
  Put(out, r.from, 8);
  Put(out, r.msg, 4);
  Put(out, r.wParam, 8);
  Put(out, static_cast<std::uint64_t>(r.lParam), 8);
  Put(out, r.id, 8);
  Put(out, r.a.size(), 4);
  Put(out, r.b.size(), 4);
  return out + r.a + r.b;
}

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}

bool WaitFd(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, MsLeft(deadline));
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

bool WriteAll(int fd, const std::string& bytes, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFd(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool ReadExact(int fd, char* out, std::size_t size, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::recv(fd, out + done, size - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (!WaitFd(fd, POLLIN, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool PeerOf(int fd, ucred* cred) {
  socklen_t len = sizeof *cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, cred, &len) == 0;
}

// The user's socket folder, made private to the user; empty when it cannot be.
std::string IpcDir() {
  std::string runtime = UserRuntimeDir();
  if (runtime.empty()) return {};
  std::string dir = runtime + "ipc";
  ::mkdir(dir.c_str(), 0700);
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return {};
  return dir + "/";
}

std::string SocketPath(pid_t pid) {
  std::string dir = IpcDir();
  return dir.empty() ? std::string() : dir + std::to_string(pid) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un* a) {
  if (path.empty() || path.size() >= sizeof a->sun_path) return false;
  std::memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  std::memcpy(a->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The handle other programs use: 1 | slot << 1 | pid << 9. It stays below 2^31, so it also fits
// the signed 32-bit fields of the programs' records, and it is odd while local handles are not.
constexpr int kSlots = 256;

DWORD OwnPid() { return static_cast<DWORD>(::getpid()); }
bool IsSharedForm(HWND h) { return (h & 1) != 0 && h < (HWND(1) << 31); }
DWORD PidOf(HWND h) { return IsSharedForm(h) ? static_cast<DWORD>(h >> 9) : OwnPid(); }
bool IsOwn(HWND h) { return PidOf(h) == OwnPid(); }
int SlotOf(HWND h) { return static_cast<int>((h >> 1) & (kSlots - 1)); }
HWND MakeShared(DWORD pid, int slot) { return 1 | (static_cast<HWND>(slot) << 1) | (static_cast<HWND>(pid) << 9); }

// --- serving this process's windows ---------------------------------------------------------

struct Shared {
  int slot = 0;
  std::set<UINT> postable;   // what other programs may post to it
};

// What the server answers one connection with, once its request is in and handled.
struct Completion {
  std::uint64_t conn = 0;
  Reply reply;
};

struct Server {
  std::mutex m;
  std::map<HWND, Shared> shared;      // by local handle
  std::array<HWND, kSlots> slots{};   // slot -> local handle, 0 when free
  int nextSlot = 0;
  bool running = false;
  int listenFd = -1;
  int wakeFd = -1;                    // stop, and copy-data answers waiting (under m)
  std::string path;
  std::shared_ptr<Event> acceptorDone;
  std::vector<Completion> completed;  // copy-data answers for the server thread (under m)
};

Server& Srv() {
  static Server* s = new Server;   // outlives the statics that may still use it at exit
  return *s;
}

// The local window for one of this process's handles (either form); 0 when a shared-form handle
// names no shared window.
HWND LocalOf(HWND h) {
  if (!IsSharedForm(h)) return h;
  if (!IsOwn(h)) return 0;
  std::lock_guard lock(Srv().m);
  return Srv().slots[static_cast<std::size_t>(SlotOf(h))];
}

bool IsPostable(HWND local, UINT msg) {
  std::lock_guard lock(Srv().m);
  auto it = Srv().shared.find(local);
  return it != Srv().shared.end() && it->second.postable.count(msg);
}

bool Matches(HWND h, const std::string& className, const std::string& title) {
  return IsWindow(h) && (className.empty() || GetWindowClassName(h) == className) &&
         (title.empty() || GetWindowText(h) == title);
}

// Other programs address only shared windows, by the shared form: the local window, or 0.
HWND TargetOf(const Request& r) { return IsSharedForm(r.target) ? LocalOf(r.target) : 0; }

// The answers that need no window's thread: finds, checks and posts.
Reply Handle(const Request& r) {
  const HWND target = TargetOf(r);
  const bool live = target && IsWindow(target);
  switch (r.kind) {
    case Kind::Find: {
      std::vector<std::pair<int, HWND>> windows;
      {
        std::lock_guard lock(Srv().m);
        for (auto& [h, entry] : Srv().shared) windows.emplace_back(entry.slot, h);
      }
      std::sort(windows.begin(), windows.end());
      for (auto& [slot, h] : windows)
        if (Matches(h, r.a, r.b)) return {true, MakeShared(OwnPid(), slot)};
      return {true, 0};
    }
    case Kind::IsWindow:
      return {true, live ? 1u : 0u};
    case Kind::Post:
      return {true, live && IsPostable(target, r.msg) && PostMessage(target, r.msg, r.wParam, r.lParam) ? 1u : 0u};
    case Kind::CopyData:
      break;
  }
  return {};
}

// --- the server thread ---------------------------------------------------------------------
//
// One thread serves every connection: it reads what arrives into a buffer that grows with the
// bytes (never with what a header announces), answers finds, checks and posts at once, and hands
// a copy-data block to the window's thread as a send whose answer comes back through the wake
// descriptor. At most kMaxServed connections are taken at once; later ones wait in the listen
// queue (or are refused when it is full) until one ends. A connection has kServeTimeoutMs in all.
constexpr std::size_t kMaxServed = 8;
constexpr std::size_t kReadChunk = 64 * 1024;

void Wake(int fd) {
  std::uint64_t one = 1;
  if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
    // The counter is full: the server is being woken already.
  }
}

std::string EncodeReply(const Reply& rep) {
  std::string out;
  Put(out, kMagic, 4);
  Put(out, rep.ok ? 1 : 0, 4);
  Put(out, rep.value, 8);
  return out;
}

Request DecodeHeader(const char* h) {
  Request r;
  r.kind = static_cast<Kind>(Get(h + 4, 4));
  r.target = Get(h + 8, 8);
  r.from = Get(h + 16, 8);
  r.msg = static_cast<UINT>(Get(h + 24, 4));
  r.wParam = Get(h + 28, 8);
  r.lParam = static_cast<LPARAM>(Get(h + 36, 8));
  r.id = Get(h + 44, 8);
  return r;
}

// A copy-data block on its way to a window; it stays alive until the window's thread is done.
struct Delivery {
  Request request;
  COPYDATASTRUCT cds;
};

class Connection {
 public:
  enum class State { Reading, Delivering, Writing };

  Connection(int fd, std::uint64_t id, pid_t peer)
      : fd_(fd), id_(id), peer_(peer), deadline_(Clock::now() + std::chrono::milliseconds(kServeTimeoutMs)) {}
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd() const { return fd_; }
  State state() const { return state_; }
  Clock::time_point deadline() const { return deadline_; }

  // Takes what has arrived; false when the connection is to end (closed, broken, too large).
  bool OnReadable() {
    char chunk[kReadChunk];
    const std::size_t want = std::min(kReadChunk, needed_ - in_.size());
    const ssize_t n = ::recv(fd_, chunk, want, 0);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    in_.append(chunk, static_cast<std::size_t>(n));
    if (in_.size() < needed_) return true;
    if (!headerRead_) {
      if (Get(in_.data(), 4) != kMagic) return false;
      const std::uint64_t lenA = Get(in_.data() + 52, 4), lenB = Get(in_.data() + 56, 4);
      if (lenA + lenB > kMaxPayload) return false;
      request_ = DecodeHeader(in_.data());
      lenA_ = static_cast<std::size_t>(lenA);
      headerRead_ = true;
      needed_ = kHeaderSize + static_cast<std::size_t>(lenA + lenB);
      if (in_.size() < needed_) return true;
    }
    request_.a = in_.substr(kHeaderSize, lenA_);
    request_.b = in_.substr(kHeaderSize + lenA_);
    std::string().swap(in_);
    return Dispatch();
  }

  // Sends what is left of the answer; false when the connection is done.
  bool OnWritable() {
    while (!out_.empty()) {
      const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
      if (n > 0) {
        out_.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        return n < 0 && errno == EAGAIN;
      }
    }
    return false;
  }

  void Answer(const Reply& rep) {
    out_ = EncodeReply(rep);
    state_ = State::Writing;
  }

 private:
  bool Dispatch() {
    if (request_.kind != Kind::CopyData) {
      Answer(Handle(request_));
      return true;
    }
    const HWND target = TargetOf(request_);
    if (!target || !IsWindow(target)) {
      Answer({});
      return true;
    }
    auto delivery = std::make_shared<Delivery>();
    delivery->request = std::move(request_);
    const Request& r = delivery->request;
    delivery->cds.dwData = r.id;
    delivery->cds.cbData = static_cast<DWORD>(r.a.size());
    delivery->cds.lpData = r.a.data();
    delivery->cds.senderPid = static_cast<DWORD>(peer_);
    // A sender names only its own windows as the one to answer.
    const WPARAM from = IsSharedForm(r.from) && PidOf(r.from) == static_cast<DWORD>(peer_) ? r.from : 0;
    const std::uint64_t id = id_;
    const bool queued = SendMessageCallback(target, WM_COPYDATA, from, reinterpret_cast<LPARAM>(&delivery->cds),
                                            [delivery, id](LRESULT result) {
                                              std::lock_guard lock(Srv().m);
                                              if (Srv().wakeFd < 0) return;   // the server has stopped
                                              Srv().completed.push_back({id, {true, static_cast<std::uint64_t>(result)}});
                                              Wake(Srv().wakeFd);
                                            });
    if (queued) {
      state_ = State::Delivering;
    } else {
      Answer({});
    }
    return true;
  }

  int fd_;
  std::uint64_t id_;
  pid_t peer_;
  Clock::time_point deadline_;
  State state_ = State::Reading;
  std::string in_;
  std::size_t needed_ = kHeaderSize;
  bool headerRead_ = false;
  std::size_t lenA_ = 0;
  Request request_;
  std::string out_;
};

// A new connection of the listen queue, or null (none, or not this user's).
std::unique_ptr<Connection> AcceptOne(int listenFd, std::uint64_t id) {
  const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return nullptr;
  ucred cred{};
  // The folder already keeps other users out; the check makes it hold even if it were not.
  if (!PeerOf(fd, &cred) || cred.uid != ::getuid()) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<Connection>(fd, id, cred.pid);
}

void ServeLoop(int listenFd, int wakeFd, std::shared_ptr<Event> done) {
  pthread_setname_np(pthread_self(), "zen-ipc");
  std::map<std::uint64_t, std::unique_ptr<Connection>> conns;
  // Never used twice, so an answer that comes late cannot reach a later connection.
  static std::atomic<std::uint64_t> nextId{1};
  bool stop = false;
  while (!stop) {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    fds.push_back({wakeFd, POLLIN, 0});
    const bool taking = conns.size() < kMaxServed;
    if (taking) fds.push_back({listenFd, POLLIN, 0});
    const std::size_t first = fds.size();
    Clock::time_point next = Clock::now() + std::chrono::milliseconds(kServeTimeoutMs);
    for (auto& [id, c] : conns) {
      if (c->state() == Connection::State::Delivering) continue;
      next = std::min(next, c->deadline());
      fds.push_back({c->fd(), static_cast<short>(c->state() == Connection::State::Reading ? POLLIN : POLLOUT), 0});
      ids.push_back(id);
    }
    const int r = ::poll(fds.data(), fds.size(), MsLeft(next) + 1);
    if (r < 0 && errno != EINTR) break;

    if (r > 0 && fds[0].revents) {
      std::uint64_t count = 0;
      if (::read(wakeFd, &count, sizeof count) < 0) {
        // Nothing to take: another wake took it.
      }
      std::vector<Completion> completed;
      {
        std::lock_guard lock(Srv().m);
        stop = !Srv().running;
        completed.swap(Srv().completed);
      }
      for (const Completion& answer : completed) {
        auto it = conns.find(answer.conn);
        if (it != conns.end()) it->second->Answer(answer.reply);
      }
    }
    for (std::size_t i = first; r > 0 && i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      auto it = conns.find(ids[i - first]);
      Connection& c = *it->second;
      const bool keep = (fds[i].revents & (POLLERR | POLLNVAL)) == 0 &&
                        (c.state() == Connection::State::Reading ? c.OnReadable() : c.OnWritable());
      if (!keep) conns.erase(it);
    }
    if (taking && r > 0 && (fds[1].revents & POLLIN)) {
      const std::uint64_t id = nextId++;
      if (auto c = AcceptOne(listenFd, id)) conns.emplace(id, std::move(c));
    }
    // A client that says nothing, or does not take its answer, in time is dropped; a block still
    // on its way to a window is dropped only by the stop.
    const Clock::time_point now = Clock::now();
    for (auto it = conns.begin(); it != conns.end();) {
      const bool late = it->second->state() != Connection::State::Delivering && it->second->deadline() <= now;
      it = late ? conns.erase(it) : std::next(it);
    }
  }
  conns.clear();
  done->Set();
}

void RemoveSocketAtExit() {
  std::lock_guard lock(Srv().m);
  if (Srv().running) ::unlink(Srv().path.c_str());
}

bool StartServer() {
  Server& s = Srv();
  std::lock_guard lock(s.m);
  if (s.running) return true;
  std::string path = SocketPath(::getpid());
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return false;
  ::unlink(path.c_str());   // left by an ended process that had our id
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 16) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(&RemoveSocketAtExit); });
  s.listenFd = fd;
  s.wakeFd = wake;
  s.path = path;
  s.acceptorDone = std::make_shared<Event>(true, false);
  std::thread(ServeLoop, fd, wake, s.acceptorDone).detach();
  s.running = true;
  return true;
}

// --- talking to other processes ---------------------------------------------------------------

// A connection to the socket of process pid, checked to belong to it and to this user.
int ConnectTo(DWORD pid, Clock::time_point deadline) {
  std::string path = SocketPath(static_cast<pid_t>(pid));
  sockaddr_un addr;
  if (pid == 0 || !FillAddress(path, &addr)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    int e = errno;
    if (e == EINTR) continue;
    if (e == EAGAIN && MsLeft(deadline) > 0) {   // its queue is full for the moment
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    ::close(fd);
    if (e == ECONNREFUSED && !ProcessExists(static_cast<int>(pid))) ::unlink(path.c_str());   // stale
    return -1;
  }
  ucred cred{};
  if (!PeerOf(fd, &cred) || cred.uid != ::getuid() || static_cast<DWORD>(cred.pid) != pid) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<Reply> Exchange(DWORD pid, const Request& r, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 24 * 3600 * 1000 : timeoutMs);
  int fd = ConnectTo(pid, deadline);
  if (fd < 0) return std::nullopt;
  std::optional<Reply> result;
  char buf[kReplySize];
  if (WriteAll(fd, Encode(r), deadline) && ReadExact(fd, buf, sizeof buf, deadline) && Get(buf, 4) == kMagic)
    result = Reply{Get(buf + 4, 4) == 1, Get(buf + 8, 8)};
  ::close(fd);
  return result;
}

std::vector<DWORD> OtherProcesses() {
  std::vector<DWORD> pids;
  std::string dir = IpcDir();
  if (dir.empty()) return pids;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return pids;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() <= 5 || !name.ends_with(".sock")) continue;
    std::string digits = name.substr(0, name.size() - 5);
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    DWORD pid = static_cast<DWORD>(std::stoul(digits));
    if (pid != 0 && pid != OwnPid()) pids.push_back(pid);
  }
  ::closedir(d);
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace

HWND ShareWindow(HWND window, const std::vector<UINT>& postable) {
  HWND local = LocalOf(window);
  if (!local || IsSharedForm(local) || !IsWindow(local) || !StartServer()) return 0;
  Server& s = Srv();
  std::lock_guard lock(s.m);
  auto it = s.shared.find(local);
  if (it == s.shared.end()) {
    int slot = -1;
    if (s.nextSlot < kSlots) {
      slot = s.nextSlot++;
    } else {
      // All used once: take a slot whose window is gone (a handle that old may reach a new window).
      for (int i = 0; i < kSlots && slot < 0; ++i)
        if (!s.slots[static_cast<std::size_t>(i)] || !IsWindow(s.slots[static_cast<std::size_t>(i)])) slot = i;
      if (slot < 0) return 0;
      s.shared.erase(s.slots[static_cast<std::size_t>(slot)]);
    }
    s.slots[static_cast<std::size_t>(slot)] = local;
    it = s.shared.emplace(local, Shared{slot, {}}).first;
  }
  it->second.postable.insert(postable.begin(), postable.end());
  return MakeShared(OwnPid(), it->second.slot);
}

void UnshareWindow(HWND window) {
  HWND local = LocalOf(window);
  std::lock_guard lock(Srv().m);
  auto it = Srv().shared.find(local);
  if (it == Srv().shared.end()) return;
  Srv().slots[static_cast<std::size_t>(it->second.slot)] = 0;
  Srv().shared.erase(it);
}

HWND FindWindowGlobal(std::string_view className, std::string_view title) {
  if (HWND h = FindWindow(className, title)) return h;
  Request r;
  r.kind = Kind::Find;
  r.a = std::string(className);
  r.b = std::string(title);
  for (DWORD pid : OtherProcesses()) {
    auto rep = Exchange(pid, r, kQueryTimeoutMs);
    if (rep && rep->ok && IsSharedForm(rep->value) && PidOf(rep->value) == pid) return rep->value;
  }
  return 0;
}

DWORD GetWindowProcessId(HWND hwnd) {
  if (IsOwn(hwnd)) {
    HWND local = LocalOf(hwnd);
    return local && IsWindow(local) ? OwnPid() : 0;
  }
  Request r;
  r.kind = Kind::IsWindow;
  r.target = hwnd;
  auto rep = Exchange(PidOf(hwnd), r, kQueryTimeoutMs);
  return rep && rep->ok && rep->value ? PidOf(hwnd) : 0;
}

bool IsWindowGlobal(HWND hwnd) { return GetWindowProcessId(hwnd) != 0; }

bool SendCopyData(HWND to, HWND from, ULONG_PTR id, const void* data, std::size_t length, LRESULT* reply,
                  int timeoutMs) {
  if (length > kMaxPayload || (length && !data)) return false;
  if (IsOwn(to)) {
    HWND target = LocalOf(to);
    if (!target || !IsWindow(target)) return false;
    COPYDATASTRUCT cds;
    cds.dwData = id;
    cds.cbData = static_cast<DWORD>(length);
    cds.lpData = data;
    cds.senderPid = OwnPid();
    LRESULT r = SendMessage(target, WM_COPYDATA, from, reinterpret_cast<LPARAM>(&cds));
    if (reply) *reply = r;
    return true;
  }
  Request r;
  r.kind = Kind::CopyData;
  r.target = to;
  // The receiver gets our window in the form it can answer to.
  r.from = from && !IsSharedForm(from) ? ShareWindow(from) : from;
  r.id = id;
  r.a.assign(static_cast<const char*>(data), length);
  std::optional<Reply> rep;
  CallServingSends([&] { rep = Exchange(PidOf(to), r, timeoutMs); });
  if (!rep || !rep->ok) return false;
  if (reply) *reply = static_cast<LRESULT>(rep->value);
  return true;
}

bool PostMessageGlobal(HWND to, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsOwn(to)) {
    HWND local = LocalOf(to);
    return local && PostMessage(local, msg, wParam, lParam);
  }
  Request r;
  r.kind = Kind::Post;
  r.target = to;
  r.msg = msg;
  r.wParam = wParam;
  r.lParam = lParam;
  auto rep = Exchange(PidOf(to), r, kQueryTimeoutMs);
  return rep && rep->ok && rep->value;
}

void StopWindowSharing() {
  Server& s = Srv();
  std::shared_ptr<Event> done;
  {
    std::lock_guard lock(s.m);
    if (!s.running) return;
    s.running = false;
    Wake(s.wakeFd);
    ::unlink(s.path.c_str());
    done = s.acceptorDone;
  }
  done->Wait(kServeTimeoutMs);
  std::lock_guard lock(s.m);
  ::close(s.listenFd);
  ::close(s.wakeFd);
  s.listenFd = s.wakeFd = -1;
  s.completed.clear();
}

}  // namespace plat
