// zen_quote_sim: runs the simulated quote servers over the demo market until
// interrupted. Ports: --port N gives the dispatcher N, the information server
// N + 1, the real-time server N + 2, and the SOCKS4, SOCKS5, HTTP proxies and
// the relay N + 3 to N + 6 and the trade back end N + 7 (0: any free ports);
// the chosen ones are printed as "name=port" lines, followed by the trade back
// end's public key and server tag of this run ("trade_key=HEX",
// "trade_tag=HEX"). The trade back end takes --trade-investor with the password on the
// next input line as its investor account (and with --trade-fund-password-stdin its fund
// password on the line after), else the quote account's user and password. Its key pair and
// tag follow from --seed, so that it keeps the deployment's key when started again.
// --demo-clock runs the demo's clock, which passes over
// the hours no market trades once a client is logged in. The trade back end keeps a broker's
// rules: prices within 6% of the previous close, no orders while the exchange is closed
// (--any-hours lifts that), and every exchange opening announced to its clients.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "sim/demo_market.h"
#include "sim/quote_server.h"
#include "sim/trade_server.h"

namespace {


void Usage() {
  std::fprintf(stderr,
               "usage: zen_quote_sim --port N [--seed S] [--data DIR] [--user NAME] [--password TEXT | --password-stdin]\n"
               "                     [--proxy-user NAME] [--proxy-password TEXT] [--proxy-auth] [--split] [--demo-clock]\n"
               "                     [--quiet] [--trade-investor ID --trade-password-stdin [--trade-fund-password-stdin]]\n"
               "                     [--transfer-delay MS] [--step-ms MS]\n"
               "                     [--any-hours]\n");
}

// Writes a file through a temporary beside it and a rename.
bool WriteFileReplacing(const std::string& path, const sim::Bytes& bytes) {
  const std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The stop signals are blocked before any thread starts (threads inherit the mask) and taken
  // by sigwait at the end, so a signal delivered to a server thread still ends the program.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  long port = -1;
  uint64_t seed = 1;
  std::string data_dir;
  sim::DemoAccount account;
  // The trading adapter logs in with a numeric investor; without one the quote account trades.
  std::string tradeInvestor, tradePassword, tradeFundPassword;
  int transferDelayMs = 0;  // how long a bank transfer takes to complete
  int stepMs = 0;           // the live feed's step; 0 keeps the server's own
  bool split = false, quiet = false, demo_clock = false, any_hours = false;
  sim::ProxyOptions proxy;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--port" && (v = value()))
      port = std::strtol(v, nullptr, 10);
    else if (a == "--seed" && (v = value()))
      seed = std::strtoull(v, nullptr, 10);
    else if (a == "--data" && (v = value()))
      data_dir = v;
    else if (a == "--user" && (v = value()))
      account.user = v;
    else if (a == "--password" && (v = value()))
      account.password = v;
    else if (a == "--password-stdin") {
      // One line, so that the password shows in no command line.
      if (!std::getline(std::cin, account.password)) {
        Usage();
        return 2;
      }
    }
    else if (a == "--trade-investor" && (v = value()))
      tradeInvestor = v;
    else if (a == "--transfer-delay" && (v = value()))
      transferDelayMs = std::atoi(v);
    else if (a == "--step-ms" && (v = value()) && std::atoi(v) > 0)
      stepMs = std::atoi(v);
    else if (a == "--trade-password-stdin") {
      // The trade account's password: the next line, after the quote account's.
      if (!std::getline(std::cin, tradePassword)) {
        Usage();
        return 2;
      }
    }
    else if (a == "--trade-fund-password-stdin") {
      // The trade account's fund password: the line after its password.
      if (!std::getline(std::cin, tradeFundPassword)) {
        Usage();
        return 2;
      }
    }
    else if (a == "--proxy-user" && (v = value()))
      proxy.user = v;
    else if (a == "--proxy-password" && (v = value()))
      proxy.password = v;
    else if (a == "--proxy-auth") {
      proxy.socks5_auth = sim::Socks5Auth::UserPassword;
      proxy.http_auth = true;
    } else if (a == "--split")
      split = true;
    else if (a == "--quiet")
      quiet = true;
    else if (a == "--demo-clock")
      demo_clock = true;
    else if (a == "--any-hours")
      any_hours = true;
    else {
      Usage();
      return 2;
    }
  }
  if (port < 0 || port > 65528) {
    Usage();
    return 2;
  }

  sim::QuoteServerOptions opt;
  opt.seed = seed;
  if (port > 0) {
    opt.dispatcher_port = uint16_t(port);
    opt.info_port = uint16_t(port + 1);
    opt.realtime_port = uint16_t(port + 2);
    opt.socks4_port = uint16_t(port + 3);
    opt.socks5_port = uint16_t(port + 4);
    opt.http_port = uint16_t(port + 5);
    opt.relay_port = uint16_t(port + 6);
  }
  opt.proxy = proxy;
  opt.info.writes.split = opt.realtime.writes.split = split;
  opt.info.writes.seed = seed;
  opt.realtime.writes.seed = seed + 1;
  opt.realtime.random_walk = true;
  opt.realtime.demo_clock = demo_clock;
  if (stepMs > 0) opt.realtime.step_ms = stepMs;
  sim::QuoteServer server(opt);
  server.Log().SetEcho(!quiet);
  const sim::CivilTime now = sim::CivilFromUnix(int64_t(std::time(nullptr)));
  sim::BuildDemoMarket(server.Model(), seed, now, account);
  if (demo_clock) server.Model().RunClockFrom(now);

  if (!data_dir.empty()) {
    mkdir(data_dir.c_str(), 0755);
    if (!WriteFileReplacing(data_dir + "/mkinfo.cfg", server.Model().MarketInfoFile()) ||
        !WriteFileReplacing(data_dir + "/systime.dat", server.Model().TimeZoneFile())) {
      std::fprintf(stderr, "zen_quote_sim: cannot write into %s\n", data_dir.c_str());
      return 1;
    }
  }
  sim::TradeServerOptions trade_opt;
  if (!tradeInvestor.empty()) {
    // The demo account confirms the statement of the day before at its first login of a trade date.
    sim::TradeAccount demo{tradeInvestor, tradePassword};
    if (!tradeFundPassword.empty()) demo.fund_password = tradeFundPassword;
    demo.settlementToConfirm = true;
    demo.demoBook = true;
    trade_opt.accounts.push_back(demo);
  } else {
    trade_opt.accounts.push_back({account.user, account.password});
  }
  trade_opt.transfer_delay_ms = std::max(0, transferDelayMs);
  // The key follows the seed: the back end started again keeps the key the deployment holds.
  trade_opt.key_seed = seed;
  trade_opt.writes.split = split;
  trade_opt.writes.seed = seed + 2;
  trade_opt.price_limit_percent = 6;
  trade_opt.refuse_when_closed = !any_hours;
  trade_opt.announce_openings = true;
  sim::TradeServer trade(server.Model(), server.Log(), trade_opt);
  if (!server.Start() || !trade.Start(port > 0 ? uint16_t(port + 7) : 0)) {
    std::fprintf(stderr, "zen_quote_sim: a port is taken\n");
    return 1;
  }
  const auto tag = trade.Tag();
  std::printf("dispatcher=%u\ninfo=%u\nrealtime=%u\nsocks4=%u\nsocks5=%u\nhttp=%u\nrelay=%u\n",
              server.Dispatcher().Port(), server.Info().Port(), server.Realtime().Port(), server.Proxies().Socks4Port(),
              server.Proxies().Socks5Port(), server.Proxies().HttpPort(), server.Proxies().RelayPort());
  std::printf("trade=%u\ntrade_key=%s\ntrade_tag=%s\n", trade.Port(), sim::ToHex(trade.PublicKeyDer()).c_str(),
              sim::ToHex(std::span(tag.data(), tag.size())).c_str());
  std::fflush(stdout);

  int taken = 0;
  sigwait(&stopSignals, &taken);
  trade.Stop();
  server.Stop();
  return 0;
}
