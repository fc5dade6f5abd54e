// A main window of client 10001 on a live fake link, with the simulated back end behind it (a
// "2006" back end with the client logged in): every packet the window sent is answered under its
// sequence number, through the window's socket event, when the test pumps. The main timer is
// ticked by hand.
#pragma once

#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/clock.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/functions.h"

namespace deltrex::testing {

// A user who takes a couple of seconds over each page: no page switch is refused as too fast.
struct UnhurriedClock {
  UnhurriedClock() { plat::SetTickCountSource([this] { return now += 2000; }); }
  ~UnhurriedClock() { plat::SetTickCountSource(nullptr); }
  std::uint32_t now = 1000000;
};

// Brings the widget's page to the front as the user does, by its tab and the tabs above it;
// false when a tab on the way is not offered.
inline bool BringToFront(QWidget* w) {
  for (QWidget* child = w; child && child->parentWidget(); child = child->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs) continue;
    const int index = tabs->indexOf(child);
    if (index < 0 || !tabs->isTabVisible(index)) return false;
    tabs->setCurrentIndex(index);
  }
  return true;
}

struct WindowBackEnd {
  WindowBackEnd() {
    op.ClientNo = 10001;
    op.ClientName = plat::Utf8ToGbk("张三");
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    op.ClientKindText = "1";
    op.ReadyToSend = true;
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    options.Today = 20261218;
    sim::deltrex::BuildDemoBook(book, "20261218", 1);
    sim::deltrex::Answer login = Serve(5100, "0||10001|||123456|6.1.3.0042|1|1|0|");
    EXPECT_EQ(login.error, '0') << login.message;
  }
  ~WindowBackEnd() {
    if (window) window->FormClose();
  }
  // Logged in as the back end's agent 20001 (王代理) in place of client 10001.
  void AsAgent() {
    op.ClientNo = 20001;
    op.ClientName = plat::Utf8ToGbk("王代理");
    op.TradePassword = "200001";
    simSession = {};
    sim::deltrex::Answer login = Serve(5100, "0||20001|||200001|6.1.3.0042|1|1|0|");
    EXPECT_EQ(login.error, '0') << login.message;
  }
  // A window on a live link (closing the last one closed it), its order page in front.
  TfrmMain& Open() {
    link.connected = true;
    op.ReadyToSend = true;
    window = std::make_unique<TfrmMain>(op, link, options);
    window->Model().ActivePage = TradeView::Tickets;
    window->Model().ActiveEntrustPage = TradeView::NormalTicket;
    return *window;
  }
  // The window with every page the rights offer, shown, its first requests answered.
  TfrmMain& OpenWithEveryPage() {
    op.ClientKindText = "123456";
    op.ShowQuotes = true;
    op.LoginFlag5 = true;      // bank transfer
    op.LoginField23 = "1";     // scheduled withdrawal
    TfrmMain& w = Open();
    w.show();
    Pump();
    return w;
  }
  sim::deltrex::Answer Serve(int fn, const std::string& bodyUtf8) {
    sim::deltrex::ServeContext c{book, upgrades, simSession, {}};
    return sim::deltrex::Serve(c, fn, bodyUtf8);
  }
  void Pump() {
    while (AnswerNext() != 0) {
    }
  }
  // The transfer page in front with its first bank and "01 银转期" chosen as the user chooses them;
  // false when a part of that is not offered.
  bool ChooseBankToFutures() {
    if (!BringToFront(window->Page(FramePage::BankTransfer))) return false;
    window->Model().bank.transfer.bank.ItemIndex = 0;
    auto* direction = window->findChild<QComboBox*>("ComboBoxBusinFlag");
    if (!direction) return false;
    direction->setCurrentIndex(0);
    Q_EMIT direction->activated(0);
    Pump();
    window->SyncFromModel();
    return true;
  }
  // Answers the oldest packet not answered yet; its function, 0 when every packet has its answer.
  int AnswerNext() {
    if (served >= link.sent.size()) return 0;
    const std::string p = link.sent[served++];
    const int fn = FakeLink::FunctionOf(p);
    sim::deltrex::Answer a = Serve(fn, plat::GbkToUtf8(FakeLink::BodyOf(p)));
    sim::deltrex::PacketHeader h;
    h.function = fn;
    h.error = a.error;
    h.message = plat::Utf8ToGbk(a.message);
    std::string sequence = p.substr(68, 4);
    while (!sequence.empty() && sequence.back() == ' ') sequence.pop_back();
    h.sequence = sequence;
    // A downloaded file's bytes go as they are, as the back end sends them.
    const std::string body = a.binary ? a.body : plat::Utf8ToGbk(a.body);
    const std::string wire = *sim::deltrex::ApplyCipher('2', body, {}, true);
    window->HandleAnswerData(sim::deltrex::BuildHeader(h, wire.size()) + wire, 0);
    return fn;
  }

  sim::deltrex::Book book;
  sim::deltrex::UpgradeStore upgrades;
  sim::deltrex::Session simSession;
  std::size_t served = 0;
  plat::testing::TempDir dir;
  TROperator op;
  FakeLink link;
  MainWindowOptions options;
  std::unique_ptr<TfrmMain> window;
};

}  // namespace deltrex::testing
