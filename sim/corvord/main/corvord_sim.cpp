// The order terminal's simulated back end as a program: serves the demo on
// 127.0.0.1 until SIGINT or SIGTERM and prints its ports first.
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "sim/corvord/server.h"
#include "sim/corvord/upgrade_server.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: corvord_sim [--port N] [--seed S] [--feed-ms MS] [--udp-port P] [--cert PEM --key PEM]\n"
               "                   [--password-stdin] [--split] [--quiet]\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sim::corvord;
  int base = 0;
  uint16_t udp_port = 0;
  ServerOptions opt;
  std::string cert, key;
  bool quiet = false, password_stdin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the argument after the option and moves i onto it, so the loop's own ++i then passes
    // over both. An option at the end of the line with no value prints the usage and ends the
    // program with code 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port")
      base = std::atoi(value().c_str());
    else if (a == "--seed")
      opt.seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--feed-ms")
      opt.feed_ms = std::atoi(value().c_str());
    else if (a == "--udp-port")
      udp_port = uint16_t(std::atoi(value().c_str()));
    else if (a == "--cert")
      cert = value();
    else if (a == "--key")
      key = value();
    else if (a == "--password-stdin")
      password_stdin = true;
    else if (a == "--split")
      opt.writes.split = true;
    else if (a == "--quiet")
      quiet = true;
    else {
      Usage();
      return 2;
    }
  }
  // Up to base + 4 is used further down, so the limit keeps every derived port within 16 bits:
  // 65530 gives 65534 as the last one. Zero passes and means that no ports were asked for.
  if (base < 0 || base > 65530) {
    Usage();
    return 2;
  }
  // One of the two options is enough to get here; the other path is then handed over empty. A
  // failed load ends with code 1, while a wrong command line ends with 2.
  if (!cert.empty() || !key.empty()) {
    opt.identity = TlsIdentity::Load(cert, key);
    if (!opt.identity) {
      std::fprintf(stderr, "corvord_sim: cannot use the certificate %s with the key %s\n", cert.c_str(), key.c_str());
      return 1;
    }
  }
  auto account = [](std::string id, std::string password, std::string name, char type) {
    Account a;
    a.id = std::move(id);
    a.password = std::move(password);
    a.name = std::move(name);
    a.type = type;
    return a;
  };
  // Demo accounts; the personal one's password may come from standard input.
  Account personal = account("80001", "888888", "模拟个人客户", '8');
  // Only the first line is read, without its newline. It fails when the input ends before giving a
  // single character.
  if (password_stdin && !std::getline(std::cin, personal.password)) {
    std::fprintf(stderr, "corvord_sim: no password on standard input\n");
    return 2;
  }
  // Copied after the whole command line is read, so --seed counts wherever it stands relative to
  // --split.
  opt.writes.seed = opt.seed;
  // The ports run on from the base: --port 9000 gives trade 9000, quote 9001, depth 9002, and 9003
  // and 9004 for the upgrade server below. Without a base the defaults of ServerOptions stay.
  if (base) {
    opt.trade_port = uint16_t(base);
    opt.quote_port = uint16_t(base + 1);
    opt.depth_port = uint16_t(base + 2);
  }

  // Signals are taken by sigwait below, so every thread starts with them blocked.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // A new thread inherits the mask of the thread that creates it, so this must come before
  // anything that may start one. A thread with these signals unblocked could take one and end the
  // process by the default action, past the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Declared before both servers, which are handed a reference to it, so it is destroyed after
  // them.
  sim::EventLog log;
  log.SetEcho(!quiet);
  CorvordServer server(opt, log);
  server.AddAccount(personal);
  server.AddAccount(account("20001", "222222", "模拟交易员", '2'));
  auto message = [](int id, char type, std::string title, std::string content, std::string to) {
    Message m;
    m.id = id;
    m.type = type;
    m.title = std::move(title);
    m.content = std::move(content);
    m.account = std::move(to);
    return m;
  };
  server.AddMessage(message(1, '1', "系统公告", "欢迎使用模拟交易系统。", ""));
  server.AddMessage(message(2, '4', "私人消息", "您的模拟帐户已开通。", personal.id));
  // The personal account starts with yesterday's long position in the nearest copper month.
  for (const Contract& c : server.GetMarket().Contracts())
    if (c.goods == "cu") {
      Position p;
      p.account = personal.id;
      p.exchange = c.exchange;
      p.commodity = c.code;
      p.vol = 2;
      // Ten ticks under the base price: with the demo's near copper month (base 76500, tick 10)
      // the average price is 76400.
      p.avg_price = c.base - 10 * c.tick;
      server.WithDesk([&](Desk& d) { d.AddPosition(p); });
      break;
    }
  UpgradeServer upgrade(log);
  // The upgrade server is started only once the main one has started, because || stops at the
  // first failure.
  if (!server.Start() || !upgrade.Start(base ? uint16_t(base + 3) : 0, base ? uint16_t(base + 4) : 0)) {
    std::fprintf(stderr, "corvord_sim: cannot listen on the ports asked for\n");
    return 1;
  }
  server.SetUdpTarget(udp_port);
  // The server ports are asked of the running servers, not taken from the options, so this has to
  // follow both Start calls. Only udp_to repeats what the command line gave.
  std::printf("trade=%u\nquote=%u\ndepth=%u\nupgrade1=%u\nupgrade2=%u\nudp_from=%u\nudp_to=%u\n", server.TradePort(),
              server.QuotePort(), server.DepthPort(), upgrade.FirstPort(), upgrade.SecondPort(),
              server.UdpSourcePort(), udp_port);
  // The pin in both spellings: hex pairs joined by ':' and the same digits plain, lower case.
  std::string plain;
  // The cast is needed because tolower is undefined for negative char values. "AB:CD" becomes
  // "abcd".
  for (char ch : server.Fingerprint())
    if (ch != ':') plain += char(std::tolower(static_cast<unsigned char>(ch)));
  std::printf("board=%s\n", sim::corvord::DemoBoardCodes(server.GetMarket().Contracts()).c_str());
  std::printf("fingerprint=%s\nfingerprint_hex=%s\nupgrade_key=%s\nupdate_url1=%s\nupdate_url2=%s\n",
              server.Fingerprint().c_str(), plain.c_str(),
              upgrade.PublicKeyHex().c_str(), upgrade.FirstInfoUrl().c_str(), upgrade.SecondInfoUrl().c_str());
  // Output to a pipe is buffered, and the main thread goes to sleep next; without the flush a
  // program that reads the ports from the pipe would wait for them until shutdown.
  std::fflush(stdout);

  int sig = 0;
  // Sleeps until one of the blocked signals is pending. One that came during the start-up has
  // stayed pending and is taken at once.
  sigwait(&stop, &sig);
  log.Add(std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
  upgrade.Stop();
  server.Stop();
  return 0;
}
