// A run of the order terminal for the record store and package log tests: a data module in a
// temporary program folder, its link events, and a scripted trade link logged in on a given day.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "orderclient/comm/tests/fake_socket.h"
#include "orderclient/comm/thread_pool.h"
#include "orderclient/engine/tests/link_test_support.h"
#include "orderclient/engine/tests/recording_ui.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace corvord::testing {

using plat::testing::PumpUntil;

inline std::string DateText(int daysFromToday) {
  plat::DateTime d = plat::LocalFromUnix(plat::UnixNow() + daysFromToday * 86400LL);
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
  return b;
}

inline TOrderRec Record(const std::string& key, const std::string& stream, const std::string& sysNo = "") {
  TOrderRec r;
  r.Key = key;
  r.UserNO = "80001";
  r.Commodity = "IF2612";
  r.Direct = '1';
  r.Offset = '1';
  r.StreamNO = stream;
  r.SysNO = sysNo;
  r.OrderStatus = "3";
  r.CVol = 2;
  r.CPrice = 4000;
  r.Fee = 1.5;
  return r;
}

class TradingRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitThreadPool(8);
    InitPackagePool(50);
    plat::SetTickCountSource([this] { return tick; });
    dir.Write("Comm.ini", "[CommCorvane]\r\nTimerInterval=100000\r\n");
    host.commIni = dir / "Comm.ini";
  }
  void TearDown() override {
    Stop();
    plat::SetTickCountSource(nullptr);
  }
  std::string Config() const { return dir / "Config.ini"; }

  // A run of the program logged in on the day (days from today).
  void Start(int day = 0, char userType = '8') {
    dm = std::make_unique<TDM>(host, host, ui, TDMOptions{dir.path(), false, false});
    events = std::make_unique<TradingDataLinkEvents>(*dm, sink);
    dm->SetLinkEvents(events.get());
    window.RegisterWith(*dm);
    trade = std::make_unique<FakeSocket::Shared>();
    dm->AdoptLink(kLinkTrade, CreateDirectLink("127.0.0.1", 7000, nullptr, std::make_unique<FakeSocket>(*trade)));
    dm->LoginInput().account = "80001";
    dm->LoginInput().password = "888888";
    dm->LoginInput().userType = userType;
    dm->StartConnect(kConnectTrade);
    ASSERT_TRUE(PumpUntil([&] { return dm->TradeUp() && Writes() > 0 && !dm->ConnectRunning(kConnectTrade); }));
    PackagePtr p = AllocatePackageHeld();
    p->group = 1;
    p->protocol = 0x3001;
    p->PutField(2, FieldValue::Integer(0));
    p->PutField(7, DateText(day) + " 09:00:00");
    p->PutField(8, "80001");
    p->PutField(9, "2.2");
    p->PutChar(11, userType);
    p->PutField(73, DateText(day));
    dm->TakeLoginReply(*p);
  }
  // The end of the run: the data module saves.
  void Stop() {
    if (dm) dm->SetLinkEvents(nullptr);
    events.reset();
    dm.reset();
  }
  std::size_t Writes() {
    std::lock_guard<std::mutex> hold(trade->mu);
    return trade->writes.size();
  }
  PackagePtr Sent(std::size_t index) {
    std::lock_guard<std::mutex> hold(trade->mu);
    const std::string& w = trade->writes.at(index);
    PackagePtr p = AllocatePackageHeld();
    p->ReadBuffer(reinterpret_cast<const std::uint8_t*>(w.data()) + 6, static_cast<int>(w.size()) - 6);
    return p;
  }
  // "protocol:stream" of every stream query sent from the index on.
  std::vector<std::string> StreamQueries(std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < Writes(); ++i) {
      PackagePtr p = Sent(i);
      if (p->group == 2 && p->HasField(6)) out.push_back(std::to_string(p->protocol) + ":" + std::to_string(p->FInt64(6)));
    }
    return out;
  }
  // A run that ends with two orders, a fill and a close in its tables.
  void SaveADay() {
    Start();
    TTradeTables& t = dm->Tables();
    t.Orders.Store("O1", Record("O1", "7", "S1"));
    t.Orders.Store("O2", Record("O2", "12", "S2"));
    t.Fills.Store("F1", Record("F1", "5", "S1"));
    t.Closes.Store("C1", Record("C1", "x3"));   // not a number: counts as 0
    t.Closes.Store("C2", Record("C2", "3"));
    Stop();
  }
  // Every run's log of the kind (each run starts files of its own).
  std::string LogText(const std::string& kind) {
    std::string all;
    for (const plat::DirEntry& e : plat::ListDir(dir / "Log", "*" + kind))
      all += plat::GbkToUtf8(*plat::ReadFileBytes(dir / ("Log/" + e.name)));
    return all;
  }

  std::uint32_t tick = 5000000;
  plat::testing::TempDir dir;
  LinkHost host;
  LinkSink sink;
  LinkRecordingWindow window;
  std::unique_ptr<FakeSocket::Shared> trade;
  testing::RecordingUi ui;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TradingDataLinkEvents> events;
};

}  // namespace corvord::testing
