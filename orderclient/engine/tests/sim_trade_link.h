// A trade link to the simulated back end that feeds a test's receive path: the server with the
// accounts given, the pinned certificate, the link opened and logged in, and raw requests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "orderclient/comm/client_links.h"
#include "orderclient/comm/daily_log.h"
#include "orderclient/engine/receive_path.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/server.h"

namespace corvord::testing {

// The request header of a logged-in user on the trade link.
inline void PutSimTradeHeader(TISO8583Package& pkg, std::uint16_t protocol, const char* user) {
  pkg.group = 2;
  pkg.PutField(1, user);
  pkg.PutField(2, 0);
  pkg.PutField(3, "OK");
  pkg.PutChar(4, '0');
  pkg.protocol = protocol;
  pkg.PutField(61, "127.0.0.1 001122334455");
}

struct SimTradeLink {
  struct User {
    const char* id;
    const char* password;
    char type;
  };
  // Starts the server (after prepare, which may seed its desk) and opens the link into rx.
  template <class Prepare = void (*)(sim::corvord::CorvordServer&)>
  void Start(const std::vector<User>& users, TReceivePath& rx, Prepare prepare = [](sim::corvord::CorvordServer&) {}) {
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    o.extra_contracts = extraContracts;
    server = std::make_unique<sim::corvord::CorvordServer>(o, events);
    for (const User& u : users) {
      sim::corvord::Account a;
      a.id = u.id;
      a.password = u.password;
      a.type = u.type;
      server->AddAccount(a);
    }
    prepare(*server);
    ASSERT_TRUE(server->Start());
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=1000\r\n[ClientSocket]\r\nServerCertSHA256=" +
                              server->Fingerprint() + "\r\n");
    oldLogFolder = testhooks::SetDailyLogFolder(dir.path());
    link = CreateDirectLink("127.0.0.1", server->TradePort());
    link->SetIniFile(dir / "Comm.ini");
    link->AddNotify(
        [](void* d, TISO8583Package* p, TCommCorvane*) { return static_cast<TReceivePath*>(d)->OnTradePackage(p); },
        &rx);
    ASSERT_TRUE(link->Open());
  }
  void Stop() {
    if (link) link->Close();
    link.reset();
    if (server) server->Stop();
    if (server) testhooks::SetDailyLogFolder(oldLogFolder);
  }
  template <class Fill = void (*)(TISO8583Package&)>
  bool Query(const char* user, int group, int protocol, const char* account, Fill fill = [](TISO8583Package&) {}) {
    PackagePtr p = AllocatePackageHeld();
    p->group = static_cast<std::uint16_t>(group);
    p->protocol = static_cast<std::uint16_t>(protocol);
    if (user) p->PutField(1, user);
    p->PutField(8, account);
    fill(*p);
    return link->Send(*p);
  }

  // Contracts the back end trades besides the demo's, set before Start.
  std::vector<sim::corvord::Contract> extraContracts;
  plat::testing::TempDir dir;
  std::string oldLogFolder;
  sim::EventLog events;
  std::unique_ptr<sim::corvord::CorvordServer> server;
  std::unique_ptr<TCommClientE> link;
};

}  // namespace corvord::testing
