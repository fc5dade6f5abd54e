// The shell's windows over the real data module and its receive path against the simulated
// trade server: a personal and a trader account, a login and the initialisation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "orderclient/comm/thread_pool.h"
#include "orderclient/shell/engine_wiring.h"
#include "orderclient/shell/init_data_form.h"
#include "orderclient/shell/login_form.h"
#include "orderclient/shell/program_host.h"
#include "orderclient/shell/shell_ui.h"
#include "orderclient/shell/tests/shell_test_support.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "sim/corvord/server.h"

namespace corvord::testing {

using plat::testing::PumpUntil;

// The program's own host of the data module; the upgrade questions are never asked here.
struct Host : ProgramHost, UpgradeHost {
  bool AskBeginUpgrade(const std::string&, const std::string&) override { return false; }
  bool CloseOtherInstances(const std::string&) override { return false; }
  void Message(const std::string&, int) override {}
  void InstallUpdate(const std::string&) override {}
};

class ShellSim : public testing::OwnUser {
 protected:
  void SetUp() override {
    OwnUser::SetUp();
    InitThreadPool(8);
    InitPackagePool(50);
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;
    o.extra_contracts = extraContracts;
    server = std::make_unique<sim::corvord::CorvordServer>(o, events);
    sim::corvord::Account personal;
    personal.id = "80001";
    personal.password = "888888";
    server->AddAccount(personal);
    sim::corvord::Account trader;
    trader.id = "20001";
    trader.password = "222222";
    trader.type = '2';
    server->AddAccount(trader);
    for (const sim::corvord::Account& a : moreAccounts) server->AddAccount(a);
    ASSERT_TRUE(server->Start());
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=" + std::to_string(timerIntervalMs) +
                              "\r\n[ClientSocket]\r\nServerCertSHA256=" +
                              server->Fingerprint() + "\r\n");
    const std::string ini = dir / "Config.ini";
    plat::IniWriteString(ini, "Update", "StartUpData", "0");
    plat::IniWriteString(ini, "Link", "SelfAutoOpenCfmmc", "0");
    plat::IniWriteString(ini, "系统设置", "NewServer", "1");
    plat::IniWriteString(ini, "系统设置", "交易主机名称", "模拟");
    plat::IniWriteString(ini, "系统设置", "行情主机名称", "不接收行情");
    dm = std::make_unique<TDM>(host, host, ui, TDMOptions{dir.path(), false, false});
    host.SetDataModule(dm.get());
    wiring = std::make_unique<ShellWiring>(*dm);
    engine = &wiring->Engine();
    plat::MakeDirs(engine->DataFolder());
    ASSERT_TRUE(SaveServerList({testing::Server(kServerTrade, "模拟", "127.0.0.1", server->TradePort())},
                               engine->DataFolder() + "ServerList.dat"));
  }
  void TearDown() override {
    wiring.reset();
    dm.reset();
    host.SetDataModule(nullptr);
    server->Stop();
    OwnUser::TearDown();
  }
  void LogIn(const char* account, const char* password, int userType) {
    TUserLogin_Form login(*engine);
    auto shown = wiring->Show(login);
    login.edUser->setText(account);
    login.edPsw->setText("wrong1");
    login.scbUserType->setCurrentIndex(userType);
    login.btnLoginClick();
    ASSERT_TRUE(PumpUntil([&] { return login.panCheckCode->isVisibleTo(&login); }, 15000));
    EXPECT_TRUE(login.btnLogin->isEnabled());
    login.edPsw->setText(password);
    login.edCheckCode->setText(QString::fromStdString(login.CheckCode()));
    login.btnLoginClick();
    ASSERT_TRUE(PumpUntil([&] { return login.result() == QDialog::Accepted; }, 15000)) << login.StatusText();
    // The accepted login of a 2.2 server started the automatic engines.
    EXPECT_NE(wiring->AutoEngines(), nullptr);
  }
  std::string Initialise() {
    TInitData_Form init(*engine);
    auto shown = wiring->Show(init);
    PumpUntil([&] { return engine->Initialised() || !init.Waiting(); }, 15000);
    EXPECT_EQ(init.result(), QDialog::Accepted) << init.MemoText();
    EXPECT_FALSE(init.ConfirmationMode());
    // The receive path filled the trading tables on the way.
    EXPECT_TRUE(dm->Receive().Session().Initialised);
    EXPECT_GT(dm->Tables().Contracts.Count(), 0);
    EXPECT_GT(dm->Tables().Commodities.Count(), 0);
    EXPECT_GT(dm->Tables().Funds.Count(), 0);
    return init.MemoText();
  }
  std::vector<std::uint32_t> Received() {
    std::vector<std::uint32_t> r = server->Received();
    r.erase(std::remove(r.begin(), r.end(), 0u), r.end());
    return r;
  }

  // Further accounts of the server, set before SetUp.
  std::vector<sim::corvord::Account> moreAccounts;
  // Contracts the server trades besides the demo's (an option, say), set before SetUp.
  std::vector<sim::corvord::Contract> extraContracts;
  // The links' heartbeat period; a fixture that needs the links' timer sets it before SetUp.
  int timerIntervalMs = 100000;
  sim::EventLog events;
  std::unique_ptr<sim::corvord::CorvordServer> server;
  Host host;
  ShellUi ui;   // the program's own boxes
  std::unique_ptr<TDM> dm;
  std::unique_ptr<ShellWiring> wiring;
  TdmShellEngine* engine = nullptr;
};

}  // namespace corvord::testing
