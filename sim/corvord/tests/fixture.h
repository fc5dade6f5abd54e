// A back end with the demo accounts on free ports, its market still until a
// test moves it, and its clock fixed.
#pragma once

#include <gtest/gtest.h>

#include <tuple>

#include "sim/corvord/server.h"
#include "sim/gbk.h"
#include "tls_client.h"

namespace corvord_test {

inline constexpr const char* kPersonal = "80001";
inline constexpr const char* kPersonalPassword = "888888";
inline constexpr const char* kTrader = "20001";
inline constexpr const char* kTraderPassword = "222222";

class BackEnd : public ::testing::Test {
 protected:
  virtual sim::corvord::ServerOptions Options() {
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    o.now = [] { return std::string("2026-12-16 10:00:00"); };
    return o;
  }

  void SetUp() override {
    server_ = std::make_unique<sim::corvord::CorvordServer>(Options(), log_);
    for (auto [id, password, name, type] : {std::tuple{kPersonal, kPersonalPassword, "模拟个人客户", '8'},
                                            std::tuple{kTrader, kTraderPassword, "模拟交易员", '2'}}) {
      sim::corvord::Account a;
      a.id = id;
      a.password = password;
      a.name = name;
      a.type = type;
      server_->AddAccount(a);
    }
    ASSERT_TRUE(server_->Start());
  }

  void TearDown() override { server_->Stop(); }

  // A trade link of the personal account, logged in.
  std::unique_ptr<TlsClient> LoggedIn(const char* account = kPersonal, const char* password = kPersonalPassword) {
    auto c = std::make_unique<TlsClient>();
    EXPECT_TRUE(c->Connect(server_->TradePort(), server_->Fingerprint())) << c->Error();
    c->Send(LoginRequest(account, password));
    auto r = c->Expect(0x13001);
    EXPECT_TRUE(r && r->Num(2, 99) == 0);
    return c;
  }

  sim::EventLog log_;
  std::unique_ptr<sim::corvord::CorvordServer> server_;
};

}  // namespace corvord_test
