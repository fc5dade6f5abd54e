// The demo program: prints its ports and the upgrade key, takes the password on
// standard input, serves a login, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "sim/deltrex/tests/client.h"

namespace {

struct Running {
  pid_t pid = -1;
  std::map<std::string, std::string> values;  // what it printed, name=value
};

Running Launch(const std::string& seed, const std::string& password) {
  int in[2], out[2];
  Running r;
  if (pipe(in) != 0 || pipe(out) != 0) return r;
  r.pid = fork();
  if (r.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(DELTREX_SIM_PROGRAM, DELTREX_SIM_PROGRAM, "--seed", seed.c_str(), "--password-stdin", "--quiet",
          "--step-ms", "200", static_cast<char*>(nullptr));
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
  for (const char* name : {"trade", "returns", "price", "socks5", "picks", "upgrade_key"})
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

}  // namespace
