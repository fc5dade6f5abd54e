// What the receive-path tests share: packages built field by field, windows that record the
// messages posted to them, and recording stand-ins for the windows and services around the
// dispatch.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orderclient/comm/field_package.h"
#include "orderclient/engine/msg_deal.h"
#include "orderclient/engine/receive_path.h"
#include "orderclient/engine/testing/quiet_hosts.h"
#include "orderclient/share/global.h"
#include "platform/messages.h"

namespace corvord::testing {

// A package from the pool; the dispatch takes it over.
class Pkg {
 public:
  // Field 4 is '0' unless the caller says otherwise; a chain of 0 (the null character, not '0')
  // leaves the field out.
  Pkg(int group, int protocol, char chain = '0') : p_(AllocatePackage()) {
    p_->group = static_cast<std::uint16_t>(group);
    p_->protocol = static_cast<std::uint16_t>(protocol);
    if (chain) p_->PutChar(4, chain);
  }
  // The setters write straight into the package and return the builder, so that calls can be
  // chained; the letter picks the type stored under the field number.
  Pkg& S(int fid, const std::string& text) {
    p_->PutField(fid, std::string_view(text));
    return *this;
  }
  Pkg& C(int fid, char c) {
    p_->PutChar(fid, c);
    return *this;
  }
  Pkg& I(int fid, std::int64_t v) {
    p_->PutField(fid, v);
    return *this;
  }
  Pkg& D(int fid, double v) {
    p_->PutField(fid, v);
    return *this;
  }
  TISO8583Package* get() const { return p_; }
  // Hands out the pointer without clearing it. Pkg has no destructor and its copies share one
  // package, so a built package should be dispatched just once.
  operator TISO8583Package*() const { return p_; }  // NOLINT: handed to the dispatch

 private:
  TISO8583Package* p_;
};

// One message as a window received it. The defaulted comparison lets a test check a whole list of
// them against the expected one.
struct Posted {
  plat::UINT msg;
  plat::WPARAM w;
  plat::LPARAM l;
  std::string text;
  bool operator==(const Posted&) const = default;
};

// GoogleTest prints a failed comparison through this. Message and w come out in hex, l in decimal:
// 1025, 2 and 5 without text read {0x401, 0x2, 5, ""}.
inline std::ostream& operator<<(std::ostream& os, const Posted& p) {
  return os << std::hex << "{0x" << p.msg << ", 0x" << p.w << ", " << std::dec << p.l << ", \"" << p.text << "\"}";
}

// Records the engine's messages; the text of a WM_REQUESTFAILED is taken (and freed).
class RecordingWindow : public plat::MessageWindow {
 public:
  RecordingWindow() { Create(); }
  std::vector<Posted> got;
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == WM_REQUESTFAILED) {
      // Here l carries the text, so its value differs from run to run; it is stored as 1 or 0 to
      // stay comparable. The text is freed by the taking, so it must be taken once and not looked
      // at again through l.
      got.push_back({msg, w, l ? 1 : 0, TakeRequestFailedText(l)});
      return 0;
    }
    if (msg == WM_INITSTEP || msg == WM_LOGINRESULT || msg == WM_LINKSTATE) {
      got.push_back({msg, w, l, {}});
      return 0;
    }
    return plat::MessageWindow::WndProc(h, msg, w, l);
  }
};

// Most hooks write into the one calls list, so a test can check the order across different views.
// Fills are kept apart as whole records, for checks on their fields.
struct FakeViews : corvord::testing::QuietTradeViews {
  std::vector<std::string> calls;
  FillTab tab = FillTab::None;
  std::vector<TOrderRec> fillsShown;
  bool reloadOnGuiThread = true;
  void ShowOrder(TOrderRec& o) override { calls.push_back("order " + o.Key.str() + " " + o.OrderStatus.str()); }
  void ShowOrderEcho(TOrderRec& o) override { calls.push_back("echo " + o.OrderEcho.str()); }
  FillTab FillsTab() override { return tab; }
  void ShowFill(TOrderRec& r) override { fillsShown.push_back(r); }
  void ShowClose(TOrderRec& r) override { calls.push_back("close " + r.Key.str()); }
  void ShowPosition(TOrderRec& r) override {
    calls.push_back("position " + r.Key.str() + " " + std::to_string(r.CVol));
  }
  void RefreshHoldVol() override { calls.push_back("holdvol"); }
  void ShowFunds(TMoney& m) override { calls.push_back("funds " + m.UserNO); }
  void RefreshFundsBar() override { calls.push_back("fundsbar"); }
  void RefreshExchangeStates() override { calls.push_back("states"); }
  void ShowStatement(TBalance& b) override { calls.push_back("statement " + b.Statement); }
  void ReloadReturnMsgs() override {
    // Once false it stays false: a single reload off the GUI thread is still visible after later
    // correct ones.
    reloadOnGuiThread = reloadOnGuiThread && plat::IsGuiThread();
    calls.push_back("reload");
  }
  // Counts the entries that begin with the prefix. With "funds 80001" and "fundsbar" in the list,
  // "funds" gives 2 and "funds " with the space gives 1.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

struct FakeServices : corvord::testing::QuietReceiveServices {
  std::vector<std::string> calls;
  std::vector<int> sounds;
  bool throwOnLogin = false;
  void OnLoginReply(TISO8583Package&) override {
    // Recorded before the throw, so a test can see that the reply arrived even when its handling
    // fails.
    calls.push_back("login");
    if (throwOnLogin) throw std::runtime_error("login reply broke");
  }
  void OnDepthLoginReply(TISO8583Package&) override { calls.push_back("depth login"); }
  void OnTradeLinkLost() override { calls.push_back("link lost"); }
  void PlaySound(int event) override { sounds.push_back(event); }
  void CountOrderStatistics(TOrderRec& o) override { calls.push_back("count " + o.Key.str()); }
  void CheckSelfTradeFill(TOrderRec& f) override { calls.push_back("self " + GetClientTag(f)); }
  // Old and new volume with the old price cut to a whole number: 3 to 5 at 76120.8 ends in "3->5
  // @76120".
  void UpdatePositionTotals(TOrderRec& p, std::int32_t oldVol, double oldPrice) override {
    calls.push_back("totals " + p.Key.str() + " " + std::to_string(oldVol) + "->" + std::to_string(p.CVol) + " @" +
                    std::to_string(static_cast<int>(oldPrice)));
  }
  void HandOrderToAutoEngines(TOrderRec& o) override { calls.push_back("engines " + o.Key.str()); }
  bool QueryDepth(const std::string& code) override {
    calls.push_back("query " + code);
    return true;
  }
  double GetPriceTick(const std::string&) override { return 0.2; }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

class ReceiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows.Login = login.Handle();
    windows.Init = init.Handle();
    windows.Message = message.Handle();
    // Built after the three handles are filled in, since the receive path gets its windows here.
    rx = std::make_unique<TReceivePath>(windows, streams);
    rx->SetViews(&views);
    rx->SetServices(&services);
    // The trade tables and the demo switch are global to the process. They are reset before and
    // after each test, so that nothing leaks from one to the next.
    Global().Trades = {};
    Global().Settings.IsDemo = false;
  }
  void TearDown() override {
    // Delivers what is still queued while the windows exist, which also frees the texts of pending
    // WM_REQUESTFAILED messages.
    plat::ProcessMessages();
    Global().Trades = {};
    Global().Settings.IsDemo = false;
  }
  void Dispatch(TISO8583Package* pkg) { rx->DispatchPackage(pkg); }
  // Everything posted so far, in the order of the windows login, init, message.
  std::vector<Posted> PostedNow() {
    // Posted messages reach the windows only when the queue is pumped. The lists are emptied
    // afterwards, so the next call returns just what is new. The result is sorted by window, not
    // by time: a message to login comes before an earlier one to init.
    plat::ProcessMessages();
    std::vector<Posted> all;
    for (auto* w : {&login, &init, &message}) {
      all.insert(all.end(), w->got.begin(), w->got.end());
      w->got.clear();
    }
    return all;
  }
  TTradeTables& T() { return rx->Tables(); }

  RecordingWindow login, init, message;
  EngineWindows windows;
  TStreamNo streams;
  FakeViews views;
  FakeServices services;
  // Declared last and so destroyed first, before the views, services and stream numbers it was
  // given.
  std::unique_ptr<TReceivePath> rx;
};

// An order package: number, status, filled volume and price.
inline Pkg OrderPkg(int protocol, const std::string& no, const std::string& status, int cvol = 0, double cprice = 0) {
  // Account, contract and the three '1' codes are fixed, so orders from here differ only in
  // number, status, volume and price unless the caller chains more fields.
  Pkg p(2, protocol);
  p.S(87, no).S(40, status).I(48, cvol).D(47, cprice).S(8, "80001").S(18, "cu2701").C(10, '1').C(29, '1').C(28, '1');
  return p;
}

// A fill: fill number (client tag), time, volume and price; account 80001, cu2701, buy open.
inline Pkg FillPkg(const std::string& tag, const std::string& time, int vol, double price, char chain = '0',
                   const std::string& sysNo = "") {
  Pkg p(2, 0x9020, chain);
  p.S(46, tag).S(45, time).I(48, vol).D(47, price).S(8, "80001").S(18, "cu2701").C(10, '1').C(29, '1').C(28, '1');
  // Field 16 is left out for an empty number, so that a fill without one carries no such field at
  // all.
  if (!sysNo.empty()) p.S(16, sysNo);
  return p;
}

}  // namespace corvord::testing
