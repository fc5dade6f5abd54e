// The online trading terminal's simulated peers as a program: the trade back
// end, the UDP returns back end, the price server, the SOCKS4, SOCKS5 (with UDP
// relay) and HTTP proxies and the relay on 127.0.0.1, serving the demo until
// SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/demo_run.h"
#include "sim/proxies.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: deltrex_sim [--port N] [--seed S] [--date YYYYMMDD] [--client N --password-stdin]\n"
               "                   [--older] [--split] [--step-ms MS] [--quiet]\n"
               "                   [--socks4-port P] [--socks5-port P] [--http-port P] [--relay-port P]\n");
}

std::string TodayInChina() {
  const std::time_t t = std::time(nullptr) + 8 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 0;
  uint64_t seed = 1;
  std::string date = TodayInChina();
  sim::deltrex::DemoLogin login;
  bool older = false, split = false, quiet = false, password_stdin = false;
  int step_ms = 1000;
  // The proxies' own ports; -1 follows --port.
  long socks4_port = -1, socks5_port = -1, http_port = -1, relay_port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--port")
      port = std::atol(next().c_str());
    else if (a == "--seed")
      seed = std::strtoull(next().c_str(), nullptr, 10);
    else if (a == "--date")
      date = next();
    else if (a == "--client")
      login.client = std::atoi(next().c_str());
    else if (a == "--password-stdin")
      password_stdin = true;
    else if (a == "--older")
      older = true;
    else if (a == "--split")
      split = true;
    else if (a == "--step-ms")
      step_ms = std::atoi(next().c_str());
    else if (a == "--quiet")
      quiet = true;
    else if (a == "--socks4-port")
      socks4_port = std::atol(next().c_str());
    else if (a == "--socks5-port")
      socks5_port = std::atol(next().c_str());
    else if (a == "--http-port")
      http_port = std::atol(next().c_str());
    else if (a == "--relay-port")
      relay_port = std::atol(next().c_str());
    else {
      Usage();
      return 2;
    }
  }
  const auto bad_port = [](long p) { return p < -1 || p > 65535; };
  if (port < 0 || port > 65529 || date.size() != 8 || login.client <= 0 || step_ms < 0 || bad_port(socks4_port) ||
      bad_port(socks5_port) || bad_port(http_port) || bad_port(relay_port)) {
    Usage();
    return 2;
  }
  if (password_stdin && (!std::getline(std::cin, login.password) || login.password.empty())) {
    std::fprintf(stderr, "deltrex_sim: no password on standard input\n");
    return 2;
  }

  // The stop signals are blocked before any thread starts (threads inherit the
  // mask) and taken by sigwait below, so that whichever thread the system
  // picks, the signal reaches the main thread, even before the ports are printed.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  sim::deltrex::DeltrexSimOptions opt;
  opt.seed = seed;
  opt.feed_step_ms = step_ms;
  if (older) opt.book.server_version = "20070516";
  opt.trade.writes.split = split;
  opt.trade.writes.seed = seed;
  sim::deltrex::DeltrexSim sim(opt);
  sim.Log().SetEcho(!quiet);
  sim::deltrex::BuildDemoBook(sim.GetBook(), date, seed, login);
  sim::deltrex::AddDemoRunHoldings(sim.GetBook(), login.client);
  sim::deltrex::AddDemoUpgrades(sim.Upgrades(), date);
  sim::ProxyOptions popt;
  popt.socks5_auth = sim::Socks5Auth::UserPassword;
  sim::ProxyServers proxies(sim.Log(), popt);

  const auto p = [&](long k) { return uint16_t(port > 0 ? port + k : 0); };
  const auto own = [&](long given, long k) { return given >= 0 ? uint16_t(given) : p(k); };
  bool started = sim.Start(p(0), p(1), p(2));
  if (started) {
    // The relay carries to the trade back end, the one TCP server here.
    popt.relay_target = sim.Trade().Port();
    proxies.SetOptions(popt);
    started = proxies.Start(own(socks4_port, 4), own(socks5_port, 3), own(http_port, 5), own(relay_port, 6));
  }
  if (!started) {
    std::fprintf(stderr, "deltrex_sim: a port is taken\n");
    return 1;
  }
  // The upgrade key stays last: the run script waits for it.
  std::printf("trade=%u\nreturns=%u\nprice=%u\nsocks5=%u\nsocks4=%u\nhttp=%u\nrelay=%u\npicks=%s\nupgrade_key=%s\n",
              sim.Trade().Port(), sim.Returns().Port(), sim.Prices().Port(), proxies.Socks5Port(),
              proxies.Socks4Port(), proxies.HttpPort(), proxies.RelayPort(),
              sim::deltrex::DemoQuotePicks(sim.GetBook()).c_str(), sim::deltrex::Hex(sim.Upgrades().PublicKey()).c_str());
  std::fflush(stdout);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  proxies.Stop();
  sim.Stop();
  return 0;
}
