// The end-to-end tests' fixture: the demo's program folder, the simulated quote servers over the
// demo market on a Wednesday at 10:00 in the markets, and the client's clock running with theirs.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <string>

#include "analysis/app/program.h"
#include "analysis/charts/register_charts.h"
#include "analysis/core/data_agent.h"
#include "analysis/core/user_settings.h"
#include "analysis/core/zen_messages.h"
#include "analysis/controls/xp_button.h"
#include "analysis/core/market_data.h"
#include "analysis/core/market_registry.h"
#include "analysis/core/quote_feed.h"
#include "analysis/core/realtime_client.h"
#include "analysis/shell/connect_dialog.h"
#include "analysis/shell/main_frame.h"
#include "analysis/shell/multi_view_main.h"
#include "analysis/shell/shell_context.h"
#include "demo/demo_deployment.h"
#include "demo/demo_trade_settings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"
#include "sim/demo_market.h"
#include "sim/quote_server.h"
#include "sim/trade_codec.h"
#include "sim/trade_server.h"

namespace zenterm {

inline const sim::CivilTime kWednesday10 = {2026, 12, 16, 2, 0, 0};  // 10:00 in the markets
inline constexpr auto kDeadline = std::chrono::seconds(90);

// The first copper contract of the demo market, none before the name tables came.
inline STKPTR DemoCopperContract(const MarketRegistry& markets) {
  for (int m = 0; m < markets.MarketCount(); ++m) {
    const TMarketData* store = markets.GetMarket(m);
    for (int i = 0; store && i < store->instrumentCount; ++i) {
      const NameTableEntry* e = store->Entry(i);
      if (e && std::string(e->code, 2) == "cu") return STKPTR(static_cast<std::uint8_t>(m), 0, static_cast<std::uint16_t>(i));
    }
  }
  return STKPTR();
}

// Stands in for a chart's window on a data series: counts the notices of new live data.
class SeriesWatcher : public plat::MessageWindow {
 public:
  SeriesWatcher() { Create(); }
  plat::LRESULT WndProc(plat::HWND h, plat::UINT msg, plat::WPARAM w, plat::LPARAM l) override {
    if (msg == WM_AGENT_DATA && w == 0) ++liveNotices;
    return plat::DefWindowProc(h, msg, w, l);
  }
  int liveNotices = 0;
};

// The login dialog's answer for a run: 连接 pressed, then wait for the dialog to go.
inline int ConnectThroughTheLoginDialog(QDialog& form) {
  auto* dialog = dynamic_cast<TClientRight*>(&form);
  if (!dialog) return plat::mrCancel;
  dialog->ConnectButton->Perform(plat::BM_CLICK, 0, 0);
  plat::testing::PumpUntil([&] { return !form.isVisible(); }, 60000);
  return plat::mrCancel;
}

// For one run: the login dialog connects, the closing question is answered yes and every other
// box no.
class ConnectAndQuit {
 public:
  ConnectAndQuit() {
    previous_ = plat::SetMessageBoxResponder([](const plat::MessageBoxRequest& r) -> int {
      return r.text.rfind("退出金融投资分析系统", 0) == 0 ? plat::IDYES : plat::IDNO;
    });
    previousForm_ = plat::SetModalFormResponder(ConnectThroughTheLoginDialog);
  }
  ~ConnectAndQuit() {
    plat::SetMessageBoxResponder(std::move(previous_));
    plat::SetModalFormResponder(std::move(previousForm_));
  }
  ConnectAndQuit(const ConnectAndQuit&) = delete;
  ConnectAndQuit& operator=(const ConnectAndQuit&) = delete;

 private:
  plat::MessageBoxResponder previous_;
  plat::ModalFormResponder previousForm_;
};

class EndToEnd : public ::testing::Test {
 private:
  // Made first and gone last: the program's run and the tests' reads share it.
  ScopedContext<AppContext> context_;
  ShellContext* running_ = nullptr;   // the running program's, from its watch
  mutable ShellContext idle_{context_.Get()};

 protected:
  AppContext& Context() { return context_.Get(); }
  // The running program's shell; while none runs an empty one.
  ShellContext& RunningShell() const { return running_ ? *running_ : idle_; }
  // Which quote clients the running program's frame has (0 before the frame exists).
  std::uint32_t QuoteLinkState() const {
    const TMFrame* frame = RunningShell().frame;
    return frame ? frame->Connection().LinkState() : 0;
  }

  void SetUp() override {
    oldDir_ = plat::CurrentDir();
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) oldXdg_ = xdg;
    // The protection key of the stored password lives in the test's own configuration folder.
    setenv("XDG_CONFIG_HOME", (tmp_.path() + "config").c_str(), 1);
    root_ = tmp_.path() + "demo/";

    // The client's wall clock and the servers' clock run together from the same moment.
    const std::int64_t start = sim::UnixFromCivil(kWednesday10);
    const auto since = std::chrono::steady_clock::now();
    plat::SetUnixTimeSource([start, since] {
      return start + std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since).count();
    });
    sim::QuoteServerOptions opt;
    opt.realtime.random_walk = true;
    opt.realtime.step_ms = 100;
    server_ = std::make_unique<sim::QuoteServer>(opt);
    sim::BuildDemoMarket(server_->Model(), 7, kWednesday10);
    server_->Model().RunClockFrom(kWednesday10);
    ASSERT_TRUE(server_->Start());

    // What the run script does: the servers' market list and time zones, then the deployment.
    const sim::Bytes markets = server_->Model().MarketInfoFile(), zones = server_->Model().TimeZoneFile();
    ASSERT_TRUE(plat::MakeDirs(root_ + "cfg"));
    ASSERT_TRUE(plat::WriteFileAtomic(root_ + "cfg/mkinfo.cfg", std::string(markets.begin(), markets.end())));
    ASSERT_TRUE(plat::WriteFileAtomic(root_ + "cfg/systime.dat", std::string(zones.begin(), zones.end())));
    DemoServer ports;
    ports.dispatcher = server_->Dispatcher().Port();
    ports.info = server_->Info().Port();
    ports.realtime = server_->Realtime().Port();
    std::string error;
    ASSERT_TRUE(WriteDemoDeployment(root_, ports, {"demo", "demo123"}, &error)) << error;
    // The trading library beside the program, which binds it when its trading panel is set up.
    ASSERT_TRUE(InstallTradeAdapter(root_, ZEN_KOBALTRADER_LIBRARY, &error)) << error;

    // What the program's entry point does: the program folder is the deployment's, then the settings.
    plat::SetProgramDirOverride(root_ + "bin");
    FreshProcessClock();
    settings_ = std::make_unique<TUtilData>(Context().Settings(), Context().Feed().clock);
  }

  void TearDown() override {
    Context().Agents().FreeAll();
    settings_.reset();
    Context().Settings() = UtilSettings{};
    plat::SetProgramDirOverride("");
    plat::SetCurrentDir(oldDir_);
    if (oldXdg_.empty()) {
      unsetenv("XDG_CONFIG_HOME");
    } else {
      setenv("XDG_CONFIG_HOME", oldXdg_.c_str(), 1);
    }
    if (server_) server_->Stop();
    plat::SetUnixTimeSource(nullptr);
  }

  // The real-time link's clock state as a new process has it.
  void FreshProcessClock() {
    QuoteFeed& feed = Context().Feed();
    feed.clockTick = 0;
    feed.midnight = false;
    feed.serverClock = 0;
  }

  // The program's run, as its main does it, with the test's driver ticking meanwhile.
  void RunZentermDriven(QTimer& driver) {
    driver.start();
    EXPECT_EQ(RunZenterm(Context(), [this](ShellContext* shell) { running_ = shell; }), 0);
    driver.stop();
  }

  plat::testing::TempDir tmp_;
  std::string root_;
  std::unique_ptr<sim::QuoteServer> server_;
  std::unique_ptr<TUtilData> settings_;

 private:
  std::string oldDir_;
  std::string oldXdg_;
};

// Runs the program logged in to the demo servers, driving it step by step.
class EndToEndLoggedIn : public EndToEnd {
 protected:
  // Logs in, then calls step with the frame and its page every 20 ms until it returns true; the
  // program then closes. The failure, or empty.
  std::string RunLoggedIn(const std::function<bool(TMFrame&, TMultiViewMain&)>& step) {
    plat::MessageBoxResponder previous = plat::SetMessageBoxResponder([&](const plat::MessageBoxRequest& r) -> int {
      return r.text.rfind("退出金融投资分析系统", 0) == 0 ? plat::IDYES : plat::IDNO;
    });
    plat::ModalFormResponder previousForm = plat::SetModalFormResponder(ConnectThroughTheLoginDialog);
    std::string failure;
    bool closing = false;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      TMFrame* frame = RunningShell().frame;
      if (!frame || closing) return;
      TMultiViewMain* page = frame->Page();
      const bool timedOut = std::chrono::steady_clock::now() > deadline;
      if (timedOut) failure = "timed out";
      const bool ready = QuoteLinkState() == 3 && page && page->panes.GetCount() > 0;
      if (timedOut || (ready && step(*frame, *page))) {
        closing = true;
        plat::PostMessage(frame->Handle(), plat::WM_CLOSE, 0, 0);
      }
    });
    RunZentermDriven(driver);
    plat::SetMessageBoxResponder(std::move(previous));
    plat::SetModalFormResponder(std::move(previousForm));
    return failure;
  }

  template <typename View>
  static View* FindView(TMultiViewMain& page) {
    for (int i = 0; i < page.panes.GetCount(); ++i) {
      if (auto* view = dynamic_cast<View*>(page.panes.GetAt(i))) return view;
    }
    return nullptr;
  }

  // The first pane's menu choice (WM_PANE_SHOW + choice) once, then the view it opened when it is
  // ready, null before.
  template <typename View>
  static View* OpenedView(TMultiViewMain& page, int choice, bool& asked) {
    if (!asked) {
      plat::PostMessage(page.Handle(), WM_PANE_SHOW + choice, 0, reinterpret_cast<plat::LPARAM>(page.panes.GetAt(0)));
      asked = true;
      return nullptr;
    }
    View* view = FindView<View>(page);
    return view && view->initialised ? view : nullptr;
  }
};

// The logged-in run with the simulated trade back end beside the quote servers: the demo trade
// account (its statement to confirm, its book of a position, a resting order and fills), and the
// deployment's trade settings pointing at the back end.
inline constexpr char kDemoInvestor[] = "10001";
inline constexpr char kDemoPassword[] = "246810";   // typed on the soft keypad

class EndToEndWithTrade : public EndToEndLoggedIn {
 protected:
  void SetUp() override {
    EndToEndLoggedIn::SetUp();
    if (HasFatalFailure()) return;
    sim::TradeServerOptions& opt = tradeOptions_;
    sim::TradeAccount account{kDemoInvestor, kDemoPassword};
    account.settlementToConfirm = true;
    account.demoBook = WithDemoBook();
    opt.accounts.push_back(account);
    opt.key_seed = 0x5EED0001;   // a restarted back end is the one the deployment knows
    trade_ = std::make_unique<sim::TradeServer>(server_->Model(), server_->Log(), opt);
    ASSERT_TRUE(trade_->Start(0));
    DemoTradeServer settings;
    settings.port = trade_->Port();
    settings.publicKeyHex = sim::ToHex(trade_->PublicKeyDer());
    settings.tagHex = sim::ToHex(trade_->Tag());
    std::string error;
    ASSERT_TRUE(WriteTradeSettings(root_, settings, &error)) << error;
  }
  // Whether the account starts with the demo book; a test of the empty lists says no.
  virtual bool WithDemoBook() const { return true; }
  void TearDown() override {
    if (trade_) trade_->Stop();
    EndToEndLoggedIn::TearDown();
  }

  // The back end goes down and comes up again on its port with its keys; a new back end
  // numbers its orders and fills from the start again. demoBook: the account's book is seeded.
  void RestartTradeBackEnd(bool demoBook) {
    const std::uint16_t port = trade_->Port();
    trade_->Stop();
    trade_.reset();
    sim::TradeServerOptions opt = tradeOptions_;
    opt.accounts.front().demoBook = demoBook;
    opt.accounts.front().settlementToConfirm = false;
    trade_ = std::make_unique<sim::TradeServer>(server_->Model(), server_->Log(), opt);
    ASSERT_TRUE(trade_->Start(port));
  }

  sim::TradeServerOptions tradeOptions_;
  std::unique_ptr<sim::TradeServer> trade_;
};

}  // namespace zenterm
