// A stand-in for the outside account library of the tests. Like the real one it speaks its own
// line protocol with the server it is given: it sends "VERIFY|user|password" or
// "MODIFY|user|password|new", reads one reply line "x|result|message" and returns the result
// with the message in the caller's buffer. Being an outside library it uses the system's
// sockets directly. It also remembers its last call for the tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex lastMutex;
std::string lastCall;

void Remember(const char* what, const char* user, const char* host, int port, int mode) {
  std::lock_guard lock(lastMutex);
  lastCall = std::string(what) + " " + user + " " + host + " " + std::to_string(port) + " " + std::to_string(mode);
}

void Say(char* message, const char* text) { std::snprintf(message, 512, "%s", text); }

int Exchange(char* message, const std::string& line, const char* host, int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return Say(message, "no socket"), -8;
  timeval tv{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, host, &a.sin_addr) != 1 || ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return Say(message, "无法连接验证服务器"), -8;
  }
  ::send(s, line.data(), line.size(), MSG_NOSIGNAL);
  std::string reply;
  char c = 0;
  while (reply.size() < 511 && ::recv(s, &c, 1, 0) == 1) {
    reply.push_back(c);
    if (c == '\n') break;
  }
  ::close(s);
  if (reply.empty() || reply.back() != '\n') return Say(message, "验证服务器无应答"), -9;
  const std::size_t first = reply.find('|');
  const std::size_t second = first == std::string::npos ? first : reply.find('|', first + 1);
  if (second == std::string::npos) return Say(message, "bad reply"), -10;
  std::string text = reply.substr(second + 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  Say(message, text.c_str());
  return std::atoi(reply.substr(first + 1, second - first - 1).c_str());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int VXVerifyAccount(char* message, const char* user, const char* password,
                                                           const char* host, int port, int mode) {
  Remember("verify", user, host, port, mode);
  return Exchange(message, std::string("VERIFY|") + user + "|" + password + "\r\n", host, port);
}

__attribute__((visibility("default"))) int VXModifyAccountPW(char* message, const char* user, const char* password,
                                                             const char* newPassword, const char* host, int port,
                                                             int mode) {
  Remember("modify", user, host, port, mode);
  return Exchange(message, std::string("MODIFY|") + user + "|" + password + "|" + newPassword + "\r\n", host, port);
}

// For the tests: the last call as "verify|modify user host port mode".
__attribute__((visibility("default"))) void VXFakeLastCall(char* out, int size) {
  std::lock_guard lock(lastMutex);
  std::snprintf(out, static_cast<std::size_t>(size), "%s", lastCall.c_str());
}

}  // extern "C"
