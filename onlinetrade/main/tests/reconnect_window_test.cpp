// The trade link breaking under the real main window, over the simulated back end on loopback:
// a close right after an order's answer, a close while a tick has a box open, an order whose
// answer never comes, and reconnects against a port that refuses or drops connects.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/entrust/normal_ticket.h"
#include "onlinetrade/entrust/ticket_view.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/password_pages.h"
#include "onlinetrade/widgets/new_list.h"
#include "onlinetrade/protocol/session.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"

namespace deltrex {
namespace {

using plat::testing::PumpUntil;
using Door = sim::TcpServer::Door;

constexpr int kClient = 10001;

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class ReconnectWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    today = QDate::currentDate().toString("yyyyMMdd").toStdString();
    sim::deltrex::DeltrexSimOptions opt;
    opt.feed_step_ms = 0;
    opt.trade.door_faults = true;
    opt.book.trade_date = today;
    sim_ = std::make_unique<sim::deltrex::DeltrexSim>(opt);
    sim::deltrex::BuildDemoBook(sim_->GetBook(), today, 1);
    const sim::deltrex::Contract* cu = sim::deltrex::FirstCopper(sim_->GetBook());
    ASSERT_NE(cu, nullptr);
    copper = *cu;
    ASSERT_TRUE(sim_->Start(0, 0, 0));
    op.ClientNo = kClient;
    op.ClientName = G("张三");
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    op.ClientKindText = "1";
    op.ReadyToSend = true;
    op.ServerAddress = "127.0.0.1";
    op.ServerPort = sim_->Trade().Port();
    op.UdpServerPort = sim_->Returns().Port();
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.FileVersion = "6.1.3.0042";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    options.Today = std::stoi(today);
    previous_ = plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      if (onBox) onBox(r.text);
      return plat::IDOK;
    });
  }
  void TearDown() override {
    plat::SetMessageBoxResponder(previous_);
    plat::SetUnixTimeSource(nullptr);
    if (window) window->FormClose();
    window.reset();
    socket.Close();
    sim_->Stop();
  }
  // Logged in as after the login window: the link checked the client, the first ticks asked
  // what the start asks, the order page in front.
  TfrmMain& LoggedIn() {
    EXPECT_EQ(socket.Connect(ConnectSettingsOf(op)), 0);
    window = std::make_unique<TfrmMain>(op, socket, options);
    TfrmMain& w = *window;
    socket.OnDataAvailable = [&w](std::string_view bytes, int error) { w.HandleAnswerData(bytes, error); };
    socket.OnSessionClosed = [&w](int error) { w.Session().TradeSocketSessionClosed(error); };
    w.Model().ActivePage = TradeView::Tickets;
    w.Model().ActiveEntrustPage = TradeView::NormalTicket;
    w.Session().TradeSocketSessionConnected(0);
    EXPECT_TRUE(Run([&] { return w.TimerState().StartupRequestsDone && Idle(); })) << w.StatusText();
    return w;
  }
  bool Idle() {
    const SessionModel& m = window->Model();
    return op.ReadyToSend && !m.RequeryOrders && !m.RequeryHoldings && !m.RequeryFunds;
  }
  // Pumps with the main timer ticking, as the running program does.
  bool Run(const std::function<bool()>& done, int ms = 20000) {
    return PumpUntil(
        [&] {
          if (done()) return true;
          window->TmrSystemTimer();
          ++ticks;
          return done();
        },
        ms);
  }
  std::string SocketStatus() { return window->findChild<QLabel*>("pnlSocketStatus")->text().toStdString(); }
  int SendFailures() const { return static_cast<int>(std::count(boxes.begin(), boxes.end(), "发送失败，请检查通讯线路！")); }
  // A buy of one lot at the last price from the normal ticket: it fills at once in the back end.
  void SendBuy(TfrmMain& w) {
    NormalTicketView& view = w.NormalTicketPage().TicketView();
    view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(copper.code));
    ASSERT_TRUE(w.InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
    ASSERT_TRUE(Run([&] { return Idle(); }));
    view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
    view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
    const QString price = QString::number(copper.last, 'f', 0);
    view.EdtNormalEntrustPrice->setText(price);
    emit view.EdtNormalEntrustPrice->textEdited(price);
    view.EdtNormalEntrustAmount->setText("1");
    emit view.EdtNormalEntrustAmount->textEdited("1");
    w.AsSessionHost().CheckNormalEntrustPrice();
    ASSERT_TRUE(Run([&] { return Idle(); }));
    view.BtnNormalEntrust->click();
  }
  // The back end's newest order, once it has one more than `before`.
  int NewOrder(std::size_t before) {
    int no = 0;
    EXPECT_TRUE(PumpUntil([&] {
      std::lock_guard<std::mutex> lock(sim_->GetBook().Mutex());
      if (sim_->GetBook().Orders().size() > before) no = sim_->GetBook().Orders().back().no;
      return no != 0;
    }, 20000));
    return no;
  }
  std::size_t Orders() {
    std::lock_guard<std::mutex> lock(sim_->GetBook().Mutex());
    return sim_->GetBook().Orders().size();
  }
  bool Listed(TfrmMain& w, int no) {
    const std::string key = std::to_string(no) + "|";
    for (const std::string& row : w.Model().ticket.orders.rows.Rows)
      if (row.rfind(key, 0) == 0) return true;
    return false;
  }
  bool ReturnsListSays(TfrmMain& w, std::string_view utf8) {
    w.SyncFromModel();
    for (const std::string& line : w.List(FrameList::FillReturns)->Lines())
      if (line.find(G(utf8)) != std::string::npos) return true;
    return false;
  }

  std::string today;
  std::unique_ptr<sim::deltrex::DeltrexSim> sim_;
  sim::deltrex::Contract copper;
  plat::testing::TempDir dir;
  plat::MessageBoxResponder previous_;
  std::vector<std::string> boxes;
  std::function<void(const std::string&)> onBox;
  TROperator op;
  TradeSocket socket;
  MainWindowOptions options;
  std::unique_ptr<TfrmMain> window;
  int ticks = 0;
  std::int64_t clockNow = 0;   // the wall clock while a test holds it
};

// The back end answers the order and closes the link behind the answer: the window shows the
// break at once, without stacked send failures, reconnects, and the reconnect's queries bring
// the filled order into the list without the trader asking.
TEST_F(ReconnectWindow, ACloseRightAfterAnOrderAnswerIsNoticedAndTheOrderShowsAfterTheReconnect) {
  TfrmMain& w = LoggedIn();
  sim_->Trade().InjectFault(sim::deltrex::Fault::CloseAfterAnswer, 5202);
  const std::size_t before = Orders();
  SendBuy(w);
  const int no = NewOrder(before);
  ASSERT_TRUE(Run([&] { return SocketStatus() == "通讯断开"; })) << w.StatusText();
  EXPECT_LE(SendFailures(), 1);
  ASSERT_TRUE(Run([&] { return SocketStatus() == "通讯正常" && Idle(); })) << w.StatusText();
  EXPECT_TRUE(Listed(w, no)) << "the reconnect asks for the orders again";
  EXPECT_LE(SendFailures(), 1);
}

// The link breaks while a tick has a box open: the status bar shows it while the box is up; the
// countdown starts when the tick is over.
TEST_F(ReconnectWindow, ABreakDuringATicksBoxShowsWhileTheBoxIsOpen) {
  TfrmMain& w = LoggedIn();
  SessionModel& m = w.Model();
  m.bank.password.oldPassword.Text = "123456";
  m.bank.password.newPassword.Text = m.bank.password.newPasswordAgain.Text = "654321";
  bool shownInBox = false;
  onBox = [&](const std::string& text) {
    if (text != "密码修改成功，请牢记！") return;
    sim_->Trade().DropLinks();
    shownInBox = PumpUntil([&] { return SocketStatus() == "通讯断开"; }, 15000);
    EXPECT_FALSE(w.Session().ReconnectTimerEnabled()) << "the countdown waits for the tick";
  };
  ASSERT_TRUE(w.Bank().Passwords().btnOkClick());
  ASSERT_TRUE(Run([&] { return std::find(boxes.begin(), boxes.end(), "密码修改成功，请牢记！") != boxes.end(); }));
  EXPECT_TRUE(shownInBox) << w.StatusText();
  EXPECT_TRUE(w.Session().ReconnectTimerEnabled());
  EXPECT_EQ(SendFailures(), 0);
}

// The back end takes the order and its answer never comes: at the time-out the order is reported
// of unknown outcome and the orders are asked for, so the fill shows.
TEST_F(ReconnectWindow, AnOrderWithoutAnswerIsMarkedUnknownAndAskedFor) {
  clockNow = plat::UnixNow();
  plat::SetUnixTimeSource([this] { return clockNow; });
  TfrmMain& w = LoggedIn();
  sim_->Trade().InjectFault(sim::deltrex::Fault::Silence, 5202);
  const std::size_t before = Orders();
  SendBuy(w);
  const int no = NewOrder(before);
  EXPECT_FALSE(op.ReadyToSend);
  clockNow += 9;
  ASSERT_TRUE(Run([&] { return ReturnsListSays(w, "委托状态未知"); })) << w.StatusText();
  ASSERT_TRUE(Run([&] { return Listed(w, no); })) << w.StatusText();
  EXPECT_EQ(SocketStatus(), "通讯正常");
}

// While the back end refuses and then drops connects, the countdown comes round again and the
// window goes on ticking during a connect; once the port opens the link is back and checked.
TEST_F(ReconnectWindow, ReconnectsWaitOffTheGuiThroughRefusedAndDroppedConnects) {
  TfrmMain& w = LoggedIn();
  sim_->Trade().SetDoor(Door::Refuse);
  sim_->Trade().DropLinks();
  ASSERT_TRUE(Run([&] { return SocketStatus() == "通讯断开"; }));
  ASSERT_TRUE(Run([&] { return w.Model().LastDisconnectText.find("10061") != std::string::npos; }, 30000))
      << w.StatusText();

  sim_->Trade().SetDoor(Door::Blackhole);
  ASSERT_TRUE(Run([&] { return w.StatusText() == "断线自动重新连接..."; }, 30000)) << w.StatusText();
  const int atConnect = ticks;
  ASSERT_TRUE(Run([&] { return ticks >= atConnect + 5; }, 30000));
  EXPECT_EQ(w.StatusText(), "断线自动重新连接...") << "the ticks ran while the connect waited";
  EXPECT_TRUE(socket.Connecting());

  const std::size_t checks = sim_->Trade().Requests().size();
  sim_->Trade().SetDoor(Door::Open);
  ASSERT_TRUE(Run([&] { return SocketStatus() == "通讯正常" && Idle(); }, 60000)) << w.StatusText();
  const std::vector<int> asked = sim_->Trade().Requests();
  std::vector<int> after(asked.begin() + static_cast<std::ptrdiff_t>(checks), asked.end());
  for (int fn : {5100, 5301, 5303, 5300})
    EXPECT_NE(std::find(after.begin(), after.end(), fn), after.end()) << fn;
}

}  // namespace
}  // namespace deltrex
