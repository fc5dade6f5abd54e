// Corvord's program folder as the run script lays it out with the demo folder tool, against the
// simulated trade, quote and upgrade servers: one personal account with a remembered password,
// the server's copper contract, and sessions of the data module over that folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "orderclient/share/record_files.h"
#include "orderclient/shell/tests/shell_sim_fixture.h"
#include "sim/corvord/market.h"
#include "sim/corvord/upgrade_server.h"

namespace corvord::testing {

class DemoFolderSim : public OwnUser {
 protected:
  static constexpr char kAccount[] = "80001";
  static constexpr char kPassword[] = "Run4demo";

  void SetUp() override {
    OwnUser::SetUp();
    InitThreadPool(8);
    InitPackagePool(50);
    sim::corvord::ServerOptions o;
    o.feed_ms = 0;   // the test moves the market itself
    server = std::make_unique<sim::corvord::CorvordServer>(o, events);
    sim::corvord::Account personal;
    personal.id = kAccount;
    personal.password = kPassword;
    personal.name = "模拟个人客户";
    server->AddAccount(personal);
    for (const sim::corvord::Contract& c : server->GetMarket().Contracts())
      if (c.goods == "cu" && copper.code.empty()) copper = c;
    ASSERT_FALSE(copper.code.empty());
    PrepareServer();
    ASSERT_TRUE(server->Start());
    ASSERT_TRUE(upgrade.Start(0, 0));
    // The back end's lines as the run script hands them to the tool, the password on its input.
    const std::string ports = dir / "ports.ini";
    dir.Write("ports.ini", "[Ports]\ntrade=" + std::to_string(server->TradePort()) + "\nquote=" +
                               std::to_string(server->QuotePort()) + "\nfingerprint=" + server->Fingerprint() +
                               "\nboard=" + sim::corvord::DemoBoardCodes(server->GetMarket().Contracts()) +
                               "\nupgrade_key=" + upgrade.PublicKeyHex() + "\nupdate_url1=" +
                               upgrade.FirstInfoUrl() + "\nupdate_url2=" + upgrade.SecondInfoUrl() + "\n");
    folder = dir / "demo";
    const std::string command = std::string(CORVORD_DEMO_FOLDER) + " --folder " + folder + " --ports " + ports +
                                " --account " + kAccount + " --udp-port 0";
    FILE* tool = popen(command.c_str(), "w");
    ASSERT_NE(tool, nullptr);
    std::fputs((std::string(kPassword) + "\n").c_str(), tool);
    ASSERT_EQ(pclose(tool), 0) << command;
    folder += '/';
  }
  // What a test adds to the back end's book before it starts.
  virtual void PrepareServer() {}
  void TearDown() override {
    EndSession();
    upgrade.Stop();
    server->Stop();
    OwnUser::TearDown();
  }
  void StartSession() {
    dm = std::make_unique<TDM>(host, host, ui, TDMOptions{folder, false, false});
    host.SetDataModule(dm.get());
    wiring = std::make_unique<ShellWiring>(*dm);
    engine = &wiring->Engine();
  }
  void EndSession() {
    wiring.reset();
    dm.reset();
    host.SetDataModule(nullptr);
  }
  // The initialisation window after an accepted login, until the engine is initialised.
  void Initialise() {
    TInitData_Form init(*engine);
    auto shown = wiring->Show(init);
    PumpUntil([&] { return engine->Initialised() || !init.Waiting(); }, 15000);
    ASSERT_TRUE(engine->Initialised()) << init.MemoText();
  }
  struct StreamNumbers {
    std::int32_t orders = 0, fills = 0;
  };
  // Ends the session and checks its three record files against the trade host and the dates of
  // the login; the stream numbers it reached, which the next session of the day goes on from.
  StreamNumbers EndSessionCheckingRecordFiles() {
    const std::string tradeHost = dm->TradeHost();
    const LoginValues login = dm->LoginReply();
    const std::string data = engine->DataFolder();
    const StreamNumbers reached{dm->StreamNo().GetLastNo(0), dm->StreamNo().GetLastNo(1)};
    EndSession();
    for (const char* name : {"Orders.db", "Contracts.db", "Covers.db"}) {
      const std::string path = data + kAccount + name;
      EXPECT_TRUE(plat::FileExists(path)) << path;
      TRecordFile file(path, TRecordFile::Mode::Read);
      file.SetHeaderField(kHdrRecordSize, kOrderRecSize);
      EXPECT_EQ(file.Check(tradeHost, login.exchangeDate, login.fundDate), kCheckMatches) << name;
    }
    return reached;
  }
  TOrderRec* OrderAt(double price) {
    for (TOrderRec* o : dm->Tables().Orders.Values())
      if (o->Commodity.str() == copper.code && o->Price == price && !o->SysNO.str().empty()) return o;
    return nullptr;
  }

  sim::EventLog events;
  std::unique_ptr<sim::corvord::CorvordServer> server;
  sim::corvord::UpgradeServer upgrade{events};
  sim::corvord::Contract copper;
  std::string folder;
  Host host;
  ShellUi ui;   // the program's own boxes
  std::unique_ptr<TDM> dm;
  std::unique_ptr<ShellWiring> wiring;
  TdmShellEngine* engine = nullptr;
};

}  // namespace corvord::testing
