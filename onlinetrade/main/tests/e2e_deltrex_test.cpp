// Deltrex end to end against its simulated back end over loopback, from a program folder laid
// out by the demo folder tool as scripts/run --deltrex makes it: the login window logs in with
// the sites of that Deltrex.ini, the main window registers for the returns and asks for the
// unconfirmed statement, which is confirmed; a limit order from the normal ticket fills, its
// return reaches the returns list and the order row, the query pages show the back end's holdings
// and funds; a second order is cancelled from the order list; the window closes with "LogOut"
// sent, the day's order log readable and the layouts written.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "onlinetrade/entrust/order_list.h"
#include "onlinetrade/main/deltrex_ini.h"
#include "onlinetrade/main/login_window.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/protocol/packet_cipher.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/profile.h"
#include "platform/protect.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/deltrex/demo_run.h"
#include "sim/proxies.h"

namespace deltrex {
namespace {

using plat::testing::PumpUntil;

constexpr int kClient = 10001;
constexpr char kPassword[] = "246810";

std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

class DeltrexEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A user of its own: the proxy password is protected with this user's key.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedHome_ = v;
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    plat::testhooks::ForgetProtectKey();

    today = QDate::currentDate().toString("yyyyMMdd").toStdString();
    sim::deltrex::DeltrexSimOptions opt;
    opt.feed_step_ms = 0;   // prices stay where the test puts them
    opt.book.trade_date = today;
    sim_ = std::make_unique<sim::deltrex::DeltrexSim>(opt);
    sim::deltrex::DemoLogin login;
    login.client = kClient;
    login.password = kPassword;
    sim::deltrex::BuildDemoBook(sim_->GetBook(), today, 1, login);
    sim::deltrex::AddDemoRunHoldings(sim_->GetBook(), kClient);
    const sim::deltrex::Contract* cu = sim::deltrex::FirstCopper(sim_->GetBook());
    ASSERT_NE(cu, nullptr);
    copper = *cu;
    ASSERT_TRUE(sim_->Start(0, 0, 0));
    sim::ProxyOptions popt;
    popt.socks5_auth = sim::Socks5Auth::UserPassword;
    proxies_ = std::make_unique<sim::ProxyServers>(sim_->Log(), popt);
    ASSERT_TRUE(proxies_->Start(0, 0, 0, 0));

    // The folder as the run script makes it: the back end's lines in GBK, then the tool.
    dir.Write("ports.ini", "[Ports]\ntrade=" + std::to_string(sim_->Trade().Port()) +
                               "\nreturns=" + std::to_string(sim_->Returns().Port()) +
                               "\nprice=" + std::to_string(sim_->Prices().Port()) +
                               "\nsocks5=" + std::to_string(proxies_->Socks5Port()) +
                               "\npicks=" + G(sim::deltrex::DemoQuotePicks(sim_->GetBook())) + "\nupgrade_key=" +
                               sim::deltrex::Hex(sim_->Upgrades().PublicKey()) + "\n");
    folder = dir / "demo";
    const std::string command =
        std::string(DELTREX_DEMO_FOLDER) + " --folder " + folder + " --ports " + (dir / "ports.ini") + " --client " +
        std::to_string(kClient);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    folder += '/';
  }
  void TearDown() override {
    window.reset();
    socket.Close();
    if (proxies_) proxies_->Stop();
    if (sim_) sim_->Stop();
    if (savedHome_) setenv("XDG_CONFIG_HOME", savedHome_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    plat::testhooks::ForgetProtectKey();
  }
  void LogIn() {
    LoginEnv env;
    env.settingsFile = folder + "Deltrex.ini";
    env.fileVersion = "6.1.3.0042";
    SetSessionCipherKey(ReadSessionCipherKey(env.settingsFile));
    op.ReadyToSend = true;
    op.LocalReturnPort = 0;
    op.LocalPricePort = 0;
    TfrmLogin login(op, socket, outcome, env);
    login.EdtClientId->setText(QString::number(kClient));
    login.EdtClientPass->setText(kPassword);
    login.ConnectToSite();
    ASSERT_TRUE(PumpUntil([&] { return login.result() == plat::mrOk || boxes.count() > 0; }, 15000));
    ASSERT_EQ(login.result(), plat::mrOk) << (boxes.count() ? boxes.last().text : std::string());
  }
  TfrmMain& OpenMain() {
    MainWindowOptions options;
    options.ProgramDir = folder;
    options.LayoutStore = folder + "layouts.ini";
    options.FileVersion = "6.1.3.0042";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    window = std::make_unique<TfrmMain>(op, socket, options);
    TfrmMain& w = *window;
    socket.OnDataAvailable = [&w](std::string_view bytes, int error) { w.HandleAnswerData(bytes, error); };
    socket.OnSessionClosed = [&w](int error) { w.Session().TradeSocketSessionClosed(error); };
    w.show();
    w.FormActivate();
    return w;
  }
  // Pumps with the main timer ticking, as the running program does once a second.
  bool Run(const std::function<bool()>& done, int ms = 15000) {
    return PumpUntil(
        [&] {
          if (done()) return true;
          window->TmrSystemTimer();
          return done();
        },
        ms);
  }
  bool Idle() { return Run([&] { return op.ReadyToSend; }); }
  // The unconfirmed statement comes up after the login and is confirmed.
  void ConfirmStatement(TfrmMain& w) {
    ASSERT_TRUE(Run([&] { return w.AsTimerHost().BillWindowOpen(); })) << w.StatusText();
    auto* bill = w.findChild<QDialog*>("frmClientReport");
    ASSERT_NE(bill, nullptr);
    auto* ok = bill->findChild<QPushButton*>("btnOK");
    ASSERT_TRUE(ok && ok->isEnabled());
    ok->click();
    ASSERT_TRUE(Run([&] { return !w.AsTimerHost().BillWindowOpen(); }));
    {
      std::lock_guard<std::mutex> lock(sim_->GetBook().Mutex());
      EXPECT_TRUE(sim_->GetBook().FindAccount(kClient)->bill_confirmed);
    }
    ASSERT_TRUE(Idle());
  }
  bool ReturnListed(TfrmMain& w, const std::string& code) {
    TCustomNewList* back = w.List(FrameList::FillReturns);
    return Run([&] {
      w.SyncFromModel();
      for (const std::string& line : back->Lines())
        if (line.find(G(code)) != std::string::npos) return true;
      return false;
    });
  }
  std::optional<sim::deltrex::Order> LastOrder() {
    std::lock_guard<std::mutex> lock(sim_->GetBook().Mutex());
    if (sim_->GetBook().Orders().empty()) return std::nullopt;
    return sim_->GetBook().Orders().back();
  }
  void PlaceBuy(TfrmMain& w, double price) {
    NormalTicketView& view = w.NormalTicketPage().TicketView();
    view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(copper.code));
    ASSERT_TRUE(w.InputFields().CheckInputField(ticket::FormKey, view.ComboBoxNormalEntrustCode));
    ASSERT_TRUE(Idle());
    view.ComboBoxNormalEntrustBs->setCurrentIndex(0);
    view.ComboBoxNormalEntrustHd->setCurrentIndex(0);
    const QString priceText = QString::number(price, 'f', 0);
    view.EdtNormalEntrustPrice->setText(priceText);
    emit view.EdtNormalEntrustPrice->textEdited(priceText);
    view.EdtNormalEntrustAmount->setText("1");
    emit view.EdtNormalEntrustAmount->textEdited("1");
    // The back end's answers ask the window to check the price again.
    w.AsSessionHost().CheckNormalEntrustPrice();
    ASSERT_TRUE(Idle());
    const std::size_t before = [&] {
      std::lock_guard<std::mutex> lock(sim_->GetBook().Mutex());
      return sim_->GetBook().Orders().size();
    }();
    view.BtnNormalEntrust->click();
    ASSERT_TRUE(Run([&] {
      std::lock_guard<std::mutex> lock(sim_->GetBook().Mutex());
      return sim_->GetBook().Orders().size() > before;
    })) << w.StatusText() << " / " << (boxes.count() ? boxes.last().text : std::string());
    ASSERT_TRUE(Idle());
  }

  plat::testing::TempDir home_, dir;
  std::optional<std::string> savedHome_;
  std::string today, folder;
  std::unique_ptr<sim::deltrex::DeltrexSim> sim_;
  std::unique_ptr<sim::ProxyServers> proxies_;
  sim::deltrex::Contract copper;
  plat::testing::MessageBoxRecorder boxes;
  TROperator op;
  TradeSocket socket;
  LoginOutcome outcome;
  std::unique_ptr<TfrmMain> window;
};

TEST_F(DeltrexEndToEnd, LogsInConfirmsTradesCancelsAndClosesCleanly) {
  LogIn();
  TfrmMain& w = OpenMain();
  ASSERT_TRUE(sim_->Returns().WaitRegistered(kClient, 5000)) << "the window registers for the returns";
  w.Model().ActivePage = TradeView::Tickets;
  w.Model().ActiveEntrustPage = TradeView::NormalTicket;

  // The unconfirmed statement comes up and is confirmed.
  ConfirmStatement(w);

  // A buy at the last price fills at once; its return reaches the returns list and the row.
  PlaceBuy(w, copper.last);
  const std::optional<sim::deltrex::Order> filled = LastOrder();
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->filled, 1) << "a buy at the last price fills";
  ASSERT_NE(w.List(FrameList::FillReturns), nullptr);
  ASSERT_TRUE(ReturnListed(w, copper.code)) << "the fill's return is listed";
  const std::string orderNo = std::to_string(filled->no);
  ASSERT_TRUE(Run([&] {
    for (const std::string& row : w.Model().ticket.orders.rows.Rows)
      if (row.rfind(orderNo + "|", 0) == 0 && row.find(G(copper.code)) != std::string::npos) return true;
    return false;
  })) << "the order row";

  // The query pages: the holdings (yesterday's two lots and today's one) and the day's fee.
  w.Model().ActivePage = TradeView::FundsAndHoldings;
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(w.Queries().Pages().QueryHold());
  ASSERT_TRUE(Idle());
  bool held = false;
  for (const std::string& row : w.Model().bank.query.holdings.Rows)
    if (row.rfind(G(copper.code) + "|", 0) == 0) held = row.find("|1|2|3|") != std::string::npos;
  EXPECT_TRUE(held) << "today 1, older 2, closable 3";
  ASSERT_TRUE(w.Queries().Pages().QueryFund());
  ASSERT_TRUE(Idle());
  double fee = 0;
  {
    std::lock_guard<std::mutex> lock(sim_->GetBook().Mutex());
    fee = sim_->GetBook().FindAccount(kClient)->fees;
  }
  EXPECT_GT(fee, 0);
  EXPECT_DOUBLE_EQ(std::atof(w.Model().bank.funds.fees.Text.c_str()), fee) << w.Model().bank.funds.fees.Text;

  // A second order well under the market waits and is cancelled from the order list.
  w.Model().ActivePage = TradeView::Tickets;
  PlaceBuy(w, copper.last - 50 * copper.tick);
  const std::optional<sim::deltrex::Order> waiting = LastOrder();
  ASSERT_TRUE(waiting && waiting->Working());
  const std::string waitingNo = std::to_string(waiting->no);
  SessionModel::List* orders = &w.Model().ticket.orders.rows;
  ASSERT_TRUE(Run([&] {
    for (const std::string& row : orders->Rows)
      if (row.rfind(waitingNo + "|", 0) == 0) return true;
    return false;
  }));
  // The row is selected in the list, as a click does.
  w.SyncFromModel();
  for (std::size_t i = 0; i < orders->Rows.size(); ++i)
    if (orders->Rows[i].rfind(waitingNo + "|", 0) == 0) w.List(FrameList::Orders)->SelectRow(static_cast<int>(i));
  boxes.Answer(plat::IDYES);
  ASSERT_TRUE(w.NavigationPages().OnOrderListItem);
  w.NavigationPages().OnOrderListItem(FocusMenuItem::Cancel);
  ASSERT_TRUE(Run([&] { return !LastOrder()->Working(); })) << w.StatusText() << " / " << boxes.last().text;
  EXPECT_EQ(LastOrder()->cancelled, 1);

  // The day's order log shows both orders.
  w.NormalTicketPage().OrderLog().DateTimePickerOrderLog->setDate(QDate::currentDate());
  w.NormalTicketPage().OrderLog().BitBtnQueryOrderLogClick();
  const QString log = w.NormalTicketPage().OrderLog().mmoOrder->toPlainText();
  for (const std::string& no : {orderNo, waitingNo})
    EXPECT_TRUE(log.contains(QString::fromStdString("委托发送成功,委托号：" + no))) << no << log.toStdString();

  // Closing: "LogOut" reaches the returns back end and the layouts are written.
  w.close();
  EXPECT_TRUE(PumpUntil([&] { return !sim_->Returns().Registered(kClient); }, 5000)) << "LogOut sent";
  EXPECT_TRUE(plat::FileExists(folder + "layouts.ini"));
}

// A fresh demo folder's self-selected board lists the back end's picks and shows their quotes,
// so the first start has quotes to receive.
TEST_F(DeltrexEndToEnd, AFreshFolderShowsQuotesOnItsSelfSelectedBoard) {
  LogIn();
  TfrmMain& w = OpenMain();
  const std::vector<std::string>& rows = w.Model().system.quoteContracts.Rows;
  ASSERT_GE(rows.size(), 4u);
  // Each row carries the contract's name beside its code, not a placeholder.
  EXPECT_EQ(rows[0].rfind(G(copper.code) + "|" + G(copper.name) + "|", 0), 0u) << plat::GbkToUtf8(rows[0]);
  // The row's third field is the last price, "-" until a quote came. (The test's timer runs far
  // faster than the program's one tick a second, so the six-second warning is not timed here.)
  ASSERT_TRUE(Run([&] {
    const std::string& row = w.Model().system.quoteContracts.Rows[0];
    const std::size_t last = row.find('|', row.find('|') + 1) + 1;
    return row.compare(last, 2, "-|") != 0;
  })) << w.Model().system.quoteContracts.Rows[0];
}

// The proxy the folder names, once ticked in the site dialog: the login goes through SOCKS5 and
// the returns come through its UDP relay.
TEST_F(DeltrexEndToEnd, LogsInThroughTheSocks5ProxyAndTakesTheReturnsByItsRelay) {
  plat::IniWriteString(folder + "Deltrex.ini", "Address", "UseProxy", "1");
  LogIn();
  EXPECT_EQ(op.SocksLevel, "5");
  EXPECT_EQ(op.ProxyPassword, "proxy123") << "the protected proxy password reads back";
  TfrmMain& w = OpenMain();
  w.Model().ActivePage = TradeView::Tickets;
  w.Model().ActiveEntrustPage = TradeView::NormalTicket;
  ASSERT_TRUE(Run([&] { return w.ReturnsRelayReady(); }));
  ASSERT_TRUE(sim_->Returns().WaitRegistered(kClient, 5000));
  ConfirmStatement(w);
  PlaceBuy(w, copper.last);
  EXPECT_TRUE(ReturnListed(w, copper.code)) << "the return came through the relay";
}

}  // namespace
}  // namespace deltrex
