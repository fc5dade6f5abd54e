// Plain POSIX TCP for the simulated servers: a listener on 127.0.0.1 and one
// thread per accepted connection, each polling its socket, a wake-up event
// and, for the proxies, an upstream socket. Kept apart from the client's
// socket layer on purpose, so that the two share no code.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim/bytes.h"

namespace sim {

// A thread-safe list of what the servers did, for tests and the program's
// console. Never holds a password.
class EventLog {
 public:
  void Add(std::string line);
  std::vector<std::string> Lines() const;
  // Waits until a line containing `text` was added (or was there); false on time-out.
  bool WaitFor(const std::string& text, int timeout_ms) const;
  void SetEcho(bool on) { echo_ = on; }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::string> lines_;
  std::atomic<bool> echo_{false};
};

// How a connection writes: optionally in pieces cut at random points, each
// its own send with a short pause, so that clients see frames split across
// receives. Seeded per connection, so a run is reproducible.
struct WriteOptions {
  bool split = false;
  int max_pieces = 4;  // pieces per queued block, at most
  int pause_ms = 2;
  uint64_t seed = 1;
};

class Connection;

// Protocol logic of one connection; called on the connection's thread only.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual void OnStart(Connection&) {}
  virtual void OnBytes(Connection&, std::span<const uint8_t> bytes) = 0;
  // About every 50 ms.
  virtual void OnTick(Connection&) {}
  virtual void OnClosed(Connection&) {}
};

// One accepted socket. Send, CloseAfterSend and Abort may be called from any
// thread; everything else belongs to the connection's own thread.
class Connection {
 public:
  Connection(int fd, uint64_t id, std::string peer, WriteOptions w);
  ~Connection();

  uint64_t Id() const { return id_; }
  const std::string& Peer() const { return peer_; }

  void Send(Bytes bytes);
  // Closes once everything queued before it went out.
  void CloseAfterSend();
  void Abort();
  bool Closed() const { return closed_; }
  // Bytes queued and not yet written.
  size_t Pending() const;
  // Sends shorter than a frame header so far: what split writes make the client reassemble.
  size_t ShortSends() const { return short_sends_; }

  // Proxies: from now on the connection relays between its client and this
  // socket (owned from here on); the handler sees no more bytes.
  void AttachUpstream(int fd);

  void Run(Handler& h);

 private:
  void WakeUp();
  bool WriteSome();
  std::vector<size_t> CutPoints(size_t n);

  int fd_;
  int wake_fd_;
  int upstream_ = -1;
  uint64_t id_;
  std::string peer_;
  WriteOptions wopt_;
  std::mt19937_64 rng_;

  mutable std::mutex mu_;
  std::deque<Bytes> queue_;   // guarded by mu_
  size_t queued_bytes_ = 0;   // guarded by mu_
  bool close_after_ = false;  // guarded by mu_
  std::atomic<bool> abort_{false};
  std::atomic<bool> closed_{false};
  std::atomic<size_t> short_sends_{0};

  // Writer state (own thread).
  Bytes out_;
  size_t out_pos_ = 0;
  std::vector<size_t> cuts_;  // absolute positions in out_ where a pause goes
};

// Listens on 127.0.0.1 and runs a handler per connection.
class TcpServer {
 public:
  using Factory = std::function<std::unique_ptr<Handler>(const std::shared_ptr<Connection>&)>;

  TcpServer(std::string name, Factory factory, EventLog& log);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // 0 picks a free port. False when the port cannot be had.
  bool Start(uint16_t port);
  void Stop();
  uint16_t Port() const { return port_; }
  const std::string& Name() const { return name_; }

  void SetWriteOptions(const WriteOptions& w);
  // How the port meets new connections (a fault for clients' tests): Open accepts them;
  // Refuse keeps the port bound and refuses every connect; Blackhole leaves every connect
  // unanswered, as a host that drops the packets, until the client gives up or the door opens.
  // Connections already open stay as they are.
  // Needs AllowDoors before Start: the port is then shared by the door's sockets, so that it
  // stays this server's while the door is not open.
  enum class Door { Open, Refuse, Blackhole };
  void AllowDoors() { doors_ = true; }
  void SetDoor(Door d);
  // Runs f for every open connection (under the server's lock: keep it short).
  void ForEach(const std::function<void(Connection&)>& f);
  int OpenCount();

 private:
  struct Slot {
    std::shared_ptr<Connection> conn;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  void Reap(bool all);

  std::string name_;
  Factory factory_;
  EventLog& log_;
  int Listener(int backlog);
  int listen_fd_ = -1;     // guarded by door_mu_; -1 while the door is not open
  int hold_fd_ = -1;       // keeps the port bound while the door is not open
  int hole_fd_ = -1;       // a listener whose queue is full: connects get no answer
  int hole_fill_ = -1;     // the one connection filling it
  void ApplyDoor();
  Door door_ = Door::Open;         // guarded by door_mu_
  Door wanted_door_ = Door::Open;  // guarded by door_mu_; the accept thread makes it so
  std::mutex door_mu_;
  std::condition_variable door_cv_;
  bool started_ = false;
  bool doors_ = false;
  int wake_fd_ = -1;
  uint16_t port_ = 0;
  std::thread accept_thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mu_;
  std::list<Slot> slots_;  // guarded by mu_
  WriteOptions wopt_;      // guarded by mu_
  uint64_t next_id_ = 1;   // guarded by mu_
};

// Writes all bytes to a blocking socket; false on error.
bool WriteAll(int fd, std::span<const uint8_t> bytes);

// A blocking connect to 127.0.0.1:port (the only place the simulated proxies
// and relay may reach); -1 on failure.
int ConnectLoopback(uint16_t port);

}  // namespace sim
