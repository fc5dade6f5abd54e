// The demo program: prints its ports and the upgrade key, takes the password on
// standard input, serves a login, opens its proxies on the ports asked for, and
// ends cleanly on SIGTERM.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "sim/deltrex/tests/client.h"

namespace {

struct Running {
  pid_t pid = -1;
  std::map<std::string, std::string> values;  // what it printed, name=value
};

Running Launch(const std::string& seed, const std::string& password, const std::vector<std::string>& more = {}) {
  int in[2], out[2];
  Running r;
  if (pipe(in) != 0 || pipe(out) != 0) return r;
  r.pid = fork();
  if (r.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    std::vector<std::string> args = {DELTREX_SIM_PROGRAM, "--seed", seed, "--password-stdin", "--quiet", "--step-ms", "200"};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(DELTREX_SIM_PROGRAM, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const std::string line = password + "\n";
  EXPECT_EQ(write(in[1], line.data(), line.size()), ssize_t(line.size()));
  close(in[1]);
  std::string text;
  while (text.find("upgrade_key=") == std::string::npos || text.back() != '\n') {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char buf[512];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, size_t(n));
  }
  close(out[0]);
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string l = text.substr(at, nl - at);
    const size_t eq = l.find('=');
    if (eq != std::string::npos) r.values[l.substr(0, eq)] = l.substr(eq + 1);
  }
  return r;
}

int Stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DeltrexProgram, ServesTheDemoUntilSigterm) {
  Running a = Launch("5", "secret1");
  ASSERT_GT(a.pid, 0);
  for (const char* name : {"trade", "returns", "price", "socks5", "socks4", "http", "relay", "picks", "upgrade_key"})
    ASSERT_TRUE(a.values.count(name)) << name;
  EXPECT_EQ(a.values["picks"].rfind("cu", 0), 0u) << a.values["picks"];
  EXPECT_EQ(a.values["upgrade_key"].size(), 64u);
  {
    deltrextest::TradeClient c(uint16_t(std::stoi(a.values["trade"])));
    auto r = c.Login(10001, "secret1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->error, '0') << r->message;
    EXPECT_EQ(c.Login(10001, "123456")->error, '1') << "the built-in demo password gave way to the one read";
  }
  Running b = Launch("5", "secret1");
  EXPECT_EQ(b.values["upgrade_key"], a.values["upgrade_key"]) << "--seed reproduces the signing key";
  EXPECT_EQ(Stop(b.pid), 0);
  EXPECT_EQ(Stop(a.pid), 0);
}

// A loopback TCP connection to port; -1 when nobody listens.
int ConnectLocal(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Sends the request and gives what the peer answered within a few seconds.
std::string Ask(uint16_t port, const std::string& request, size_t want) {
  const int fd = ConnectLocal(port);
  if (fd < 0) return "no listener";
  std::string answer;
  if (send(fd, request.data(), request.size(), 0) == ssize_t(request.size())) {
    while (answer.size() < want) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buf[256];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      answer.append(buf, size_t(n));
    }
  }
  close(fd);
  return answer;
}

// count consecutive ports, all free when asked; 0 when none were found. Taken below the kernel's
// ephemeral range: the connections of the tests running beside this one get their local ports
// from that range, and could take one of these before the program binds it.
uint16_t FreePorts(int count) {
  constexpr long kLow = 20000, kSpan = 12000;   // 20000-31999, under the range's usual 32768
  // Test programs started together start apart; each call of one goes on past the last.
  static long next = static_cast<long>(getpid()) * 7919 % kSpan;
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto base = uint16_t(kLow + next % (kSpan - count));
    next += count + 1013;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = true;
    for (int k = 0; k < count && free; ++k) {
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      a.sin_port = htons(uint16_t(base + k));
      free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      close(s);
    }
    if (free) return base;
  }
  return 0;
}

}  // namespace

namespace {

// Every proxy listener, on the port its option names (or the next ones after --port),
// printed, and carrying a client to the trade back end.
TEST(DeltrexProgram, OpensEachProxyOnItsPortAndCarriesToTheTradeBackEnd) {
  const uint16_t base = FreePorts(7);
  const uint16_t own = FreePorts(4);
  ASSERT_GT(base, 0);
  ASSERT_GT(own, 0);
  const auto at = [](uint16_t p) { return std::to_string(p); };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, uint16_t> ports;   // printed name -> port expected (0: any free one)
  } cases[] = {
      {"free ports", {}, {{"socks4", 0}, {"socks5", 0}, {"http", 0}, {"relay", 0}}},
      {"--port", {"--port", at(base)},
       {{"trade", base}, {"returns", uint16_t(base + 1)}, {"price", uint16_t(base + 2)}, {"socks5", uint16_t(base + 3)},
        {"socks4", uint16_t(base + 4)}, {"http", uint16_t(base + 5)}, {"relay", uint16_t(base + 6)}}},
      {"an option each",
       {"--socks4-port", at(own), "--socks5-port", at(own + 1), "--http-port", at(own + 2), "--relay-port", at(own + 3)},
       {{"socks4", own}, {"socks5", uint16_t(own + 1)}, {"http", uint16_t(own + 2)}, {"relay", uint16_t(own + 3)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Running r = Launch("3", "secret2", c.args);
    ASSERT_GT(r.pid, 0);
    std::map<std::string, uint16_t> printed;
    for (const char* name : {"trade", "returns", "price", "socks5", "socks4", "http", "relay"}) {
      ASSERT_TRUE(r.values.count(name)) << name;
      printed[name] = uint16_t(std::stoi(r.values[name]));
    }
    for (const auto& [name, port] : c.ports) {
      if (port != 0) {
        EXPECT_EQ(printed[name], port) << name;
      }
    }
    const uint16_t trade = printed["trade"];
    const std::string socks4 = std::string("\x04\x01", 2) + char(trade >> 8) + char(trade & 0xFF) +
                               std::string("\x7F\x00\x00\x01", 4) + std::string(1, '\0');
    EXPECT_EQ(Ask(printed["socks4"], socks4, 8).substr(0, 2), std::string("\x00\x5A", 2));
    EXPECT_EQ(Ask(printed["http"], "CONNECT 127.0.0.1:" + at(trade) + " HTTP/1.1\r\n\r\n", 12).substr(9, 3), "200");
    EXPECT_EQ(Ask(printed["relay"], "CONNECT 127.0.0.1:80 HTTP/1.0\r\n\r\n", 15).substr(0, 15), "HTTP/1.0 200 OK");
    const int fd = ConnectLocal(printed["socks5"]);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    EXPECT_EQ(Stop(r.pid), 0);
  }
}

}  // namespace
