// The simulated back end for the quote-side tests: a personal account, a still market, the link
// settings that pin its certificate, and the login a quote link sends first.
#pragma once

#include <string>

#include "orderclient/comm/field_package.h"
#include "orderclient/comm/server_connection.h"
#include "platform/testing/test_support.h"
#include "sim/corvord/server.h"

namespace corvord::testing {

class SimQuoteBackEnd {
 public:
  SimQuoteBackEnd() {
    sim::corvord::Account a;
    a.id = "80001";
    a.password = "888888";
    server.AddAccount(a);
    started = server.Start();
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=1000\r\n[ClientSocket]\r\nServerCertSHA256=" +
                              server.Fingerprint() + "\r\n");
  }
  ~SimQuoteBackEnd() { server.Stop(); }
  std::string CommIni() const { return dir / "Comm.ini"; }
  // Sends the login and waits until the back end took it.
  bool LogIn(TCommCorvane& link) {
    const int before = server.LoginsAccepted();
    PackagePtr p = AllocatePackageHeld();
    p->group = 1;
    p->protocol = 0x2001;
    p->PutField(8, "80001");
    p->PutField(13, "888888");
    return link.Send(*p) && plat::testing::PumpUntil([&] { return server.LoginsAccepted() > before; }, 5000);
  }

  static sim::corvord::ServerOptions StillMarket() {
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    return o;
  }
  plat::testing::TempDir dir;
  sim::EventLog events;
  sim::corvord::CorvordServer server{StillMarket(), events};
  bool started = false;
};

}  // namespace corvord::testing
