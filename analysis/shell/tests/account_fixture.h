// What the tests of the outside account library need: a loopback server that answers one line
// with one line (the verification server), and the stand-in libraries put into the program
// folder under the library's name.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/socket.h"

namespace zenterm::testing {

class LineServer {
 public:
  LineServer() {
    listener_ = plat::ListenLocal(0, 5, &port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~LineServer() {
    stop_ = true;
    thread_.join();
    plat::SocketClose(listener_);
  }
  std::uint16_t Port() const { return port_; }
  // The answers to the next connections in turn; an empty one closes without a reply, and
  // without a queued answer "x|0|ok\n" is sent.
  void Answer(std::string line) {
    std::lock_guard lock(m_);
    answers_.push_back(std::move(line));
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(m_);
    return lines_;
  }

 private:
  void Run() {
    while (!stop_) {
      if (plat::SocketWait(listener_, false, 20) != 1) continue;
      const plat::SOCKET s = plat::SocketAccept(listener_);
      if (s == plat::INVALID_SOCKET) continue;
      plat::SocketSetTimeouts(s, 5000, 5000);
      std::string line;
      char c = 0;
      while (line.size() < 512 && plat::SocketRecv(s, &c, 1) == 1) {
        line.push_back(c);
        if (c == '\n') break;
      }
      std::string answer = "x|0|ok\n";
      {
        std::lock_guard lock(m_);
        lines_.push_back(line);
        if (!answers_.empty()) {
          answer = answers_.front();
          answers_.pop_front();
        }
      }
      if (!answer.empty()) plat::SocketSend(s, answer.data(), static_cast<int>(answer.size()));
      plat::SocketClose(s);
    }
  }

  plat::SOCKET listener_ = plat::INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::deque<std::string> answers_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

// A loopback port nobody listens on.
// A bound socket that does not listen refuses connections and keeps the port from other tests
// running beside this one; it stays bound until the test program ends.
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return 0;
  return ntohs(a.sin_port);
}

// A loopback port whose queue of connections waiting to be accepted is full: the system drops
// every further attempt, so a connect to it gets no answer and waits until it gives up.
class UnansweredPort {
 public:
  UnansweredPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 0) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    // One connection fills a queue of none; it is never accepted.
    filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (filler_ < 0 || ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) port_ = 0;
  }
  ~UnansweredPort() {
    if (filler_ >= 0) ::close(filler_);
    if (listener_ >= 0) ::close(listener_);
  }
  UnansweredPort(const UnansweredPort&) = delete;
  UnansweredPort& operator=(const UnansweredPort&) = delete;
  // 0 when it could not be set up.
  int Port() const { return port_; }

 private:
  int listener_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

// Copies a built stand-in into the program folder as the account library.
inline void InstallAccountLibrary(const char* built) {
  ASSERT_TRUE(plat::CopyFileTo(built, plat::ProgramDir() + "VXAccountDll.so", false));
}

// The fake library's last call: "verify|modify user host port mode".
inline std::string LastLibraryCall() {
  plat::HMODULE lib = plat::GetModuleHandle("VXAccountDll.dll");
  if (!lib) return {};
  auto last = reinterpret_cast<void (*)(char*, int)>(plat::GetProcAddress(lib, "VXFakeLastCall"));
  char text[256] = {};
  if (last) last(text, sizeof text);
  return text;
}

}  // namespace zenterm::testing
