// The main window in a temporary program folder with a fake trade link, loopback UDP sinks in
// place of the back end's returns port and the price server (or the simulated back end behind
// the simulated SOCKS5 relay), a temporary layout store and the main timer ticked by hand.
#include "onlinetrade/main/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <set>

#include "onlinetrade/main/list_layouts.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/proxies.h"

namespace deltrex {
namespace {

// The literals in this source are UTF-8, but the client name, the model's rows and the datagrams
// compared below hold GBK bytes, so Chinese text goes through here first.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// The date as one decimal number: 5 March 2024 gives 20240000 + 300 + 5 = 20240305.
int TodayNumber() {
  plat::DateTime now = plat::LocalNow();
  return now.year * 10000 + now.month * 100 + now.day;
}

// Every datagram that reached the sink, waiting until at least `expect` have.
std::vector<std::string> Drain(plat::UdpSocket& sink, std::size_t expect) {
  std::vector<std::string> got;
  char buffer[2048];
  // Each pass empties the socket, so datagrams beyond `expect` that have already arrived are
  // returned too and make the caller's comparison fail. The result of the wait is dropped: a
  // shortfall shows as a shorter vector.
  plat::testing::PumpUntil([&] {
    plat::Datagram d;
    while (sink.ReceiveFrom(buffer, sizeof buffer, &d)) got.emplace_back(buffer, d.length);
    return got.size() >= expect;
  });
  return got;
}

// Each test adjusts `op` and the files in `dir` first and then calls Open(), because the window
// takes its rights, pages and settings from them as it is created.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so both sinks must be open before their Port() is
    // copied into `op` further down.
    ASSERT_TRUE(backEnd.Open(plat::kLoopbackAddress, 0));
    ASSERT_TRUE(priceServer.Open(plat::kLoopbackAddress, 0));
    op.ClientNo = 10001;
    op.ClientName = G("张三");
    op.TradePassword = "123456";
    op.PasswordKind = 1;
    op.ServerVersion = "2006";
    op.ShowQuotes = true;
    op.LoginFlag5 = true;
    // The plainest set of rights; tests that need stop, combination or batch pages replace it
    // before Open().
    op.ClientKindText = "1";
    op.BillParam2 = "1";
    op.ServerIpText = G("电信一");
    op.ReadyToSend = true;
    op.ServerAddress = op.PriceServerAddress = "127.0.0.1";
    op.UdpServerPort = backEnd.Port();
    op.PriceServerPort = priceServer.Port();
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.FileVersion = "6.1.3.42";
    // A fixed screen makes the centred position predictable: a 700 by 610 window lands at (1280 -
    // 700) / 2 = 290 and (1024 - 610) / 2 = 207.
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    options.Today = TodayNumber();
  }
  // The window works on the fixture's own `op` and `link`, so tests can change them while it is
  // open and read back what it did to them, such as ReadyToSend and connected.
  std::unique_ptr<TfrmMain> Open() { return std::make_unique<TfrmMain>(op, link, options); }
  // The literal is split because a hex escape swallows every hex digit after it: written in one
  // piece, the digits of 10001 would become part of the \x escape. The number must match the
  // ClientNo of SetUp.
  std::string Datagram(const char* tail) { return "\x02" "10001|" + std::string(tail); }

  plat::testing::TempDir dir;
  // Built from `dir`, so it has to be declared after it.
  std::string clientIni = dir / "10001/HalvixNormal.ini";
  plat::UdpSocket backEnd, priceServer;
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
};

TEST_F(MainWindow, CreationPreparesTheClientFolder) {
  dir.Write("10001/VQClientPreEntrust.ini", "[1]\r\nCode=a\r\n");
  // Dated one day (86400 s) back, so the file counts as left from an earlier day and is emptied.
  // TodaysPreEnteredOrdersStay covers the other case.
  ASSERT_TRUE(plat::SetFileModifiedTime(dir / "10001/VQClientPreEntrust.ini", plat::UnixNow() - 86400));
  dir.Write("10001/DefaultAmount.ini", "cu0901|1|2|0|10|\r\n");
  dir.Write("10001/SelectPriceCode.ini", "cu0901\r\n");
  auto w = Open();
  EXPECT_TRUE(plat::DirExists(dir / "10001/Log"));
  // The fallback of 99 makes a missing file fail as well: the file must still exist, with nothing
  // in it.
  EXPECT_EQ(plat::FileSizeOf(dir / "10001/VQClientPreEntrust.ini").value_or(99), 0u);
  EXPECT_EQ(w->Model().ticket.defaultHands.rows.Rows, std::vector<std::string>{"cu0901|1|2|0|10|"});
  // The file holds the bare code; the model's row is filled up with "-" for the values not known
  // yet.
  EXPECT_EQ(w->Model().system.quoteContracts.Rows[0], "cu0901|-|-|-|-|-|-|-|-|-|-|-|-|");
  // The login itself is entered as the one agent client, with its number, name and password.
  ASSERT_EQ(w->Model().AgentClients.size(), 1u);
  EXPECT_EQ(w->Model().AgentClients[0], "10001|" + G("张三") + "|123456|");
  EXPECT_EQ(w->Model().bank.query.orderClient.Items[0], "10001 " + G("张三"));
  EXPECT_EQ(w->Model().orderClientIds.ItemIndex, -1);
  EXPECT_EQ(w->Model().ticket.normal.side.ItemIndex, 0);
  EXPECT_EQ(w->Model().ticket.normal.openClose.Items.size(), 2u);
  EXPECT_EQ(plat::FindWindow(kMainWindowClassName, ""), w->ClassWindow());
  EXPECT_TRUE(w->TimerRunning());
  // A client folder that cannot be made stops creation with its path.
  op.ClientNo = 10002;
  // A plain file with the folder's name keeps the folder from being made.
  dir.Write("10002", "x");
  try {
    Open();
    ADD_FAILURE() << "created";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), dir / "10002");
  }
}

// A save killed half-way leaves ".NAME.tmpXXXXXX" beside the settings; the next start removes it.
// The push receivers of a local back end listen on the loopback only.
TEST_F(MainWindow, StartRemovesLeftoversAndListensOnTheBackEndsInterfaceOnly) {
  // The names a broken save leaves: a leading dot, the settings file's name, then .tmp and six
  // characters. One lies in the client folder and one beside the layout store, as both places are
  // swept.
  const char* leftovers[] = {"10001/.HalvixNormal.ini.tmpA1b2C3", ".layouts.ini.tmpzz99yy"};
  for (const char* f : leftovers) {
    dir.Write(f, "old copy");
    ASSERT_TRUE(plat::SetFileModifiedTime(dir / f, plat::UnixNow() - 120));
  }
  // The control case has the same age and ending but no leading dot, so the name alone must save
  // it from removal.
  dir.Write("10001/HalvixNormal.ini.tmpA1b2C3", "kept");
  ASSERT_TRUE(plat::SetFileModifiedTime(dir / "10001/HalvixNormal.ini.tmpA1b2C3", plat::UnixNow() - 120));
  auto w = Open();
  for (const char* f : leftovers) EXPECT_FALSE(plat::FileExists(dir / f)) << f;
  EXPECT_TRUE(plat::FileExists(dir / "10001/HalvixNormal.ini.tmpA1b2C3"));
  for (plat::UdpSocket* s : {&w->ReturnsSocket(), &w->PriceSocket()}) {
    ASSERT_TRUE(s->IsOpen());
    std::uint32_t local = 0;
    std::uint16_t port = 0;
    plat::SocketLocalAddress(s->Handle(), &local, &port);
    // A socket bound to all interfaces would report another local address here.
    EXPECT_EQ(local, plat::kLoopbackAddress);
  }
}

TEST_F(MainWindow, TodaysPreEnteredOrdersStay) {
  dir.Write("10001/VQClientPreEntrust.ini", "[1]\r\nCode=a\r\n");
  auto w = Open();
  // "[1]" and "Code=a" with their line ends are 5 + 8 = 13 bytes, so the file written a moment ago
  // is untouched. A missing file would read as 0 and fail.
  EXPECT_EQ(plat::FileSizeOf(dir / "10001/VQClientPreEntrust.ini").value_or(0), 13u);
}

// Each character of the rights text counts by itself: "15" adds the combination pages to what "1"
// shows, "16" adds the batch page, and "123456" shows all the pages in the table.
TEST_F(MainWindow, RightsDecideThePages) {
  struct Case {
    const char* rights;
    bool stop, priceSpring, fillSpring, combine, batch;
  };
  const Case cases[] = {{"1", false, false, false, false, false},
                        {"15", false, false, false, true, false},
                        {"16", false, false, false, false, true},
                        {"123456", true, true, true, true, true}};
  for (const Case& c : cases) {
    op.ClientKindText = c.rights;
    auto w = Open();
    EXPECT_EQ(w->PageShown(FramePage::StopOrders), c.stop) << c.rights;
    EXPECT_EQ(w->PageShown(FramePage::StopSettings), c.stop) << c.rights;
    EXPECT_EQ(w->PageShown(FramePage::PriceTrigger), c.priceSpring) << c.rights;
    EXPECT_EQ(w->PageShown(FramePage::FillTrigger), c.fillSpring) << c.rights;
    EXPECT_EQ(w->PageShown(FramePage::CombinationSettings), c.combine) << c.rights;
    EXPECT_EQ(w->PageShown(FramePage::CombinationQuotes), c.combine) << c.rights;
    EXPECT_EQ(w->OptionBoxShown(FrameOption::GeneralOrderButton), c.combine) << c.rights;
    EXPECT_EQ(w->PageShown(FramePage::BatchOrders), c.batch) << c.rights;
    // Hidden whatever the rights, even with all six, as is HoldingsQuery below.
    EXPECT_FALSE(w->PageShown(FramePage::Arbitrage)) << c.rights;
    // The agent pages wait for the agent information answer.
    EXPECT_FALSE(w->PageShown(FramePage::AgentTicket)) << c.rights;
    EXPECT_TRUE(w->PageShown(FramePage::NormalTicket)) << c.rights;
    EXPECT_TRUE(w->PageShown(FramePage::BankTransfer)) << c.rights;
    EXPECT_TRUE(w->PageShown(FramePage::QuoteSettings)) << c.rights;
    EXPECT_FALSE(w->PageShown(FramePage::HoldingsQuery)) << c.rights;
  }
  op.LoginFlag5 = false;
  op.ShowQuotes = false;
  // The temporary window is gone at the end of the statement, so the next line opens a fresh one.
  EXPECT_FALSE(Open()->PageShown(FramePage::BankTransfer));
  EXPECT_FALSE(Open()->PageShown(FramePage::QuoteSettings));
}

// The session state tells the pages by view: each page it tells apart has a view of its own and
// is found again by it, and showing a main tab or a ticket tells the model.
TEST_F(MainWindow, EveryPageTheSessionTellsApartHasAViewOfItsOwn) {
  plat::testing::MessageBoxRecorder boxes;   // the quick page changes query faster than allowed
  auto w = Open();
  std::set<TradeView> seen;
  for (std::size_t i = 0; i < kFramePageCount; ++i) {
    const FramePage page = static_cast<FramePage>(i);
    SCOPED_TRACE(PageObjectName(page));
    QWidget* widget = w->Page(page);
    ASSERT_NE(widget, nullptr);
    const TradeView view = ViewOfWidget(*w, widget);
    // The view found from the widget and the one found from the page's number must agree, since
    // the session side uses one and the window the other.
    EXPECT_EQ(view, ViewOfPage(page));
    EXPECT_NE(view, TradeView::None);
    // Other is shared by the pages the session does not tell apart, so neither uniqueness nor the
    // way back from view to page can hold for it.
    if (view == TradeView::Other) continue;
    EXPECT_TRUE(seen.insert(view).second);
    EXPECT_EQ(PageShowing(*w, view), widget);
  }
  // Guards the loop itself: if most pages fell to Other, the checks above would be skipped and
  // still pass.
  EXPECT_GT(seen.size(), 20u);
  // Neither None nor Other names a single page, so the lookup has to give null and not the first
  // match.
  EXPECT_EQ(PageShowing(*w, TradeView::None), nullptr);
  EXPECT_EQ(PageShowing(*w, TradeView::Other), nullptr);
  // Main tabs are recorded in ActivePage, the tickets of the next loop in ActiveEntrustPage.
  // Tickets comes last here, which leaves the tab holding those tickets in front.
  for (FramePage page : {FramePage::OrderQuery, FramePage::CashFlow, FramePage::Tickets}) {
    w->ShowPage(page);
    EXPECT_EQ(w->Model().ActivePage, ViewOfPage(page)) << PageObjectName(page);
  }
  for (FramePage ticket : {FramePage::BatchOrders, FramePage::StopOrders, FramePage::NormalTicket}) {
    w->ShowPage(ticket);
    EXPECT_EQ(w->Model().ActiveEntrustPage, ViewOfPage(ticket)) << PageObjectName(ticket);
  }
}

TEST_F(MainWindow, FundPasswordLoginOffersItsPagesOnly) {
  // This kind of login keeps the money pages and loses the ordering ones, although the rights text
  // is still that of SetUp.
  op.PasswordKind = 3;
  auto w = Open();
  for (FramePage page : {FramePage::Tickets, FramePage::NormalTicket, FramePage::OrderQuery, FramePage::FillQuery, FramePage::PreEntered,
                           FramePage::Passwords, FramePage::Settings, FramePage::Statement})
    EXPECT_FALSE(w->PageShown(page)) << PageObjectName(page);
  for (FramePage page : {FramePage::FundsAndHoldings, FramePage::CashFlow, FramePage::BankTransfer, FramePage::Links, FramePage::OrderLog})
    EXPECT_TRUE(w->PageShown(page)) << PageObjectName(page);
  EXPECT_FALSE(w->ShowQuoteBoard);
  EXPECT_FALSE(w->ShowReturnsPanel);
  // The panels this login forces off stay wanted for the next trading login.
  w->FormClose();
  EXPECT_EQ(plat::IniGetString(clientIni, "FormSize", "是否显示行情", ""), "1");
  EXPECT_EQ(plat::IniGetString(clientIni, "FormSize", "是否显示回报", ""), "1");
}

TEST_F(MainWindow, FirstActivationRegistersOnceAndClosingLogsOutAndCleansUp) {
  dir.Write("temp/x/y.txt", "x");
  dir.Write("10001/bill.PRN", "x");
  dir.Write("Deltrex.ini", "[Param]\r\nCompany=Acme\r\n");
  auto w = Open();
  EXPECT_EQ(w->windowTitle().toStdString(), "Acme(V6.1.3.42)--『10001』");
  EXPECT_EQ(w->ApplicationTitle(), "『10001』--张三");
  w->FormActivate();
  w->FormActivate();
  // Set by hand, as no quotes were subscribed here; closing must pass exactly this list to the
  // price server in its LogOut.
  w->TimerState().SubscribedCodes = "cu0901,SR901,";
  w->FormClose();
  w->FormClose();
  // Both activations and both closes came before this drain, so a second LoginIn or LogOut would
  // lengthen the vector and fail.
  EXPECT_EQ(Drain(backEnd, 2), (std::vector<std::string>{Datagram("LoginIn"), Datagram("LogOut")}));
  EXPECT_EQ(Drain(priceServer, 1), std::vector<std::string>{Datagram("LogOut|cu0901,SR901,|")});
  EXPECT_FALSE(w->TimerRunning());
  EXPECT_FALSE(link.connected);
  EXPECT_FALSE(plat::DirExists(dir / "temp"));
  EXPECT_FALSE(plat::FileExists(dir / "10001/bill.PRN"));
  // The key is Heigth, as the window stores it; under any other spelling the read would give the
  // default 0.
  EXPECT_EQ(plat::IniGetInt(clientIni, "FormSize", "Heigth", 0), 610);
  EXPECT_EQ(plat::IniGetInt(clientIni, "FormSize", "Width", 0), 700);
  EXPECT_EQ(plat::IniGetInt(clientIni, "FormSize", "Left", 0), 290);
  EXPECT_EQ(plat::IniGetInt(clientIni, "FormSize", "EntrustHeight", 0), 280);
  // The file began with Company only, so closing has written the option out with its off value.
  EXPECT_EQ(plat::IniGetString(dir / "Deltrex.ini", "Param", "bShowNewCombineBtn", ""), "0");
  EXPECT_FALSE(plat::IniReadSection(options.LayoutStore, LayoutKey("frmMain", "dxTreeListEntrust")).empty());
}

TEST_F(MainWindow, WithoutQuotesThePriceServerHearsNothing) {
  op.ShowQuotes = false;
  auto w = Open();
  w->FormClose();
  // The window was never activated, hence no LoginIn, yet closing still sends LogOut.
  EXPECT_EQ(Drain(backEnd, 1), std::vector<std::string>{Datagram("LogOut")});
  EXPECT_FALSE(w->PriceSocket().IsOpen());
  char b[64];
  EXPECT_FALSE(priceServer.ReceiveFrom(b, sizeof b, nullptr));
}

TEST_F(MainWindow, FirstLoginOnTheMachineOpensCentredWithDefaults) {
  // The ini has no FormSize section, which makes this a first login for the window's place and
  // size, while the lock time and input order are there to be corrected.
  dir.Write("10001/HalvixNormal.ini", "[Configs]\r\nLockTime=70000\r\n[EntrustOrder]\r\nOrder=" + G("合约|买|开平仓|价格|手数|") +
                                          "\r\n");
  auto w = Open();
  QRect g = w->geometry();
  EXPECT_EQ(g.width(), 700);
  EXPECT_EQ(g.height(), 610);
  EXPECT_EQ(g.left(), 290);
  EXPECT_EQ(g.top(), 207);
  EXPECT_EQ(w->TradePanelHeight(), 280);
  EXPECT_TRUE(w->ShowQuoteBoard);
  // 70000 s is 1166 whole minutes, above the limit of 999. The corrected value goes back to the
  // ini in seconds: 999 * 60 = 59940.
  EXPECT_EQ(w->LockMinutesText(), "999");
  EXPECT_EQ(plat::IniGetInt(clientIni, "Configs", "LockTime", 0), 59940);
  std::vector<std::string> order;
  for (const std::string& name : DefaultEntrustOrder()) order.push_back(G(name));
  EXPECT_EQ(w->Model().ticket.normal.inputOrder.Rows, order);
}

TEST_F(MainWindow, MachineWideGeneralOrderOptionNeedsTheRightToShowTheButton) {
  dir.Write("Deltrex.ini", "[Param]\r\nbShowNewCombineBtn=1\r\n");
  // The second round finds the client's ini already written by the first, so the box is checked
  // there too and only the right "5" decides about the button.
  for (const char* rights : {"15", "1"}) {
    op.ClientKindText = rights;
    auto w = Open();
    bool five = std::string_view(rights) == "15";
    EXPECT_TRUE(w->OptionBox(FrameOption::GeneralOrderButton)->isChecked()) << rights;
    EXPECT_EQ(w->GeneralOrderButtonShown(), five) << rights;
    EXPECT_EQ(w->OptionBoxShown(FrameOption::GeneralOrderButton), five) << rights;
    EXPECT_EQ(plat::IniGetString(clientIni, "configs", "bShowNewCombineBtn", ""), "1");
  }
}

TEST_F(MainWindow, OptionBoxesStoreAtOnce) {
  auto w = Open();
  w->OptionBox(FrameOption::OrderHint)->setChecked(true);
  w->OptionBox(FrameOption::DoubleClickPicksPrice)->setChecked(true);
  // Read with the window still open: the click itself must store the value, without waiting for
  // FormClose.
  EXPECT_EQ(plat::IniGetString(clientIni, "configs", "bEntrustHint", ""), "1");
  EXPECT_EQ(plat::IniGetString(clientIni, "configs", "bCheckDoubleClickPickPrice", ""), "1");
  EXPECT_TRUE(w->Settings().bEntrustHint);
  w->OptionBox(FrameOption::GeneralOrderButton)->setChecked(true);
  EXPECT_EQ(plat::IniGetString(clientIni, "configs", "bShowNewCombineBtn", ""), "1");
  EXPECT_FALSE(w->GeneralOrderButtonShown());   // rights without "5"
}

TEST_F(MainWindow, LayoutsComeBackUnlessDefaultsWereRestored) {
  // Kept outside the blocks because three windows in turn compare with it; each block destroys its
  // window before the next one reads the layout store.
  int design = 0;
  {
    auto w = Open();
    TCustomNewList* list = w->List(FrameList::OrderQuery);
    design = list->Column(1).width;
    list->SetColumnWidth(1, design + 30);
    w->FormClose();
  }
  {
    auto w = Open();
    EXPECT_EQ(w->List(FrameList::OrderQuery)->Column(1).width, design + 30);
    // The fee column follows the login's flag.
    TCustomNewList* busin = w->List(FrameList::FillQuery);
    // Columns are looked up by meaning, so the check holds if their order changes.
    EXPECT_TRUE(busin->Column(ColumnOf(*busin, FillColumn::Fee)).visible);
    w->RestoreDefaultLayouts();
    // Widened after the defaults were restored: the close that follows must not save this, or the
    // third window would open with design + 60.
    w->List(FrameList::OrderQuery)->SetColumnWidth(1, design + 60);
    w->FormClose();
  }
  op.BillParam2 = "0";
  auto w = Open();
  EXPECT_EQ(w->List(FrameList::OrderQuery)->Column(1).width, design);
  TCustomNewList* busin = w->List(FrameList::FillQuery);
  int fee = ColumnOf(*busin, FillColumn::Fee);
  EXPECT_FALSE(busin->Column(fee).visible);
  EXPECT_EQ(busin->Column(fee).caption, "");
}

TEST_F(MainWindow, ManualTicksKeepTheRegistrationAndAnswersReachTheStatusLine) {
  op.ShowQuotes = false;
  op.ClientKindText = "";
  auto w = Open();
  w->FormActivate();
  // Enough ticks for one KeepConnect and too few for a second, as the exact comparison below
  // shows.
  for (int i = 0; i < 65; ++i) w->TmrSystemTimer();
  EXPECT_EQ(Drain(backEnd, 2), (std::vector<std::string>{Datagram("LoginIn"), Datagram("KeepConnect")}));
  // Stands for a request still waiting for its answer. A refusal must release it like a success
  // does, or nothing more could be sent.
  op.ReadyToSend = false;
  w->HandleAnswerData(testing::AnswerPacket(5300, "", '2', ' ', '0', '1', "资金不足"), 0);
  EXPECT_NE(w->StatusText().find("失败"), std::string::npos) << w->StatusText();
  EXPECT_TRUE(op.ReadyToSend);
}

// The timer hands the monitoring centre's address to the desktop's browser once, never to the log.
TEST_F(MainWindow, TheTimerOpensTheMarginCentreInTheBrowserOnce) {
  std::vector<std::string> opened;
  // Takes the place of the desktop's browser; returning true reports that the address was opened.
  plat::testhooks::SetDesktopOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  op.MarginCentreAddress = "https://centre.example";
  auto w = Open();
  w->TimerState().MarginCentreMode = "1";
  w->TimerState().MarginCentreCompany = "0001";
  w->TimerState().MarginCentreKeyId = "k1";
  w->TimerState().MarginCentrePassword = "p&w";
  w->TmrSystemTimer();
  w->TmrSystemTimer();
  // The hook holds a reference to the local `opened`, so it must be removed before this test
  // returns.
  plat::testhooks::SetDesktopOpener({});
  // The "&" of the password has to arrive as %26, as a bare one would end the passwd parameter
  // after "p".
  EXPECT_EQ(opened, std::vector<std::string>{
                        "https://centre.example/loginByKey.do?companyID=0001&userid=10001&keyid=k1&passwd=p%26w"});
  for (const std::string& line : w->LogLines()) EXPECT_EQ(line.find("p%26w"), std::string::npos) << line;
}

TEST_F(MainWindow, ThroughTheRelayTheBackEndSeesLoginAndLogout) {
  sim::deltrex::DeltrexSimOptions simOptions;
  simOptions.feed_step_ms = 0;
  sim::deltrex::DeltrexSim sim(simOptions);
  ASSERT_TRUE(sim.Start(0, 0, 0));
  sim::EventLog log;
  sim::ProxyServers proxies(log, {});
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  // All of this must be set before Open(), which sets up the relay. The returns port is the
  // simulator's, so the fixture's own sink takes no part.
  op.UseProxy = true;
  op.SocksLevel = "5";
  op.ProxyHost = "127.0.0.1";
  op.ProxyPort = std::to_string(proxies.Socks5Port());
  op.ShowQuotes = false;
  op.UdpServerPort = sim.Returns().Port();
  auto w = Open();
  ASSERT_TRUE(w->ReturnsRelayReady());
  // With the relay carrying the returns, no direct socket may be open beside it.
  EXPECT_FALSE(w->ReturnsSocket().IsOpen());
  w->FormActivate();
  // Closing before the registration has arrived would let the later check for its absence pass
  // without any logout.
  ASSERT_TRUE(sim.Returns().WaitRegistered(10001, 5000));
  w->FormClose();
  EXPECT_TRUE(plat::testing::PumpUntil([&] { return !sim.Returns().Registered(10001); }));
  EXPECT_EQ(w->ReturnsRelay(), nullptr);
}

TEST_F(MainWindow, RunsUntilClosedOrEndsWhenTheFolderCannotBeMade) {
  TradeSocket socket;
  // Set before RunMainWindow, which blocks until the window closes: the timer fires inside its
  // event loop and finds the window among the top-level widgets.
  QTimer::singleShot(20, [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* main = dynamic_cast<TfrmMain*>(top)) main->close();
  });
  EXPECT_EQ(RunMainWindow(op, socket, options), 0);
  EXPECT_EQ(Drain(backEnd, 2), (std::vector<std::string>{Datagram("LoginIn"), Datagram("LogOut")}));
  // The socket outlives the window, so a handler left in it would call into a destroyed object.
  EXPECT_FALSE(socket.OnDataAvailable);

  plat::testing::MessageBoxRecorder boxes;
  op.ClientNo = 10002;
  dir.Write("10002", "x");
  // Here the failure to make the folder does not escape as an exception: it becomes one message
  // box with the path and the exit code 1.
  EXPECT_EQ(RunMainWindow(op, socket, options), 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, dir / "10002");
}

// An older back end's return of a fill of an opening order (a type '1' return names no order):
// with "开仓成交后自动填平仓单" on, the ticket is filled with the closing order once the ticket's
// order query shows that opening order filled, not on the datagram alone.
TEST_F(MainWindow, AnOlderBackEndsOpeningFillPrefillsTheClosingOrderOnceTheOrdersShowIt) {
  op.ServerVersion = "2005";
  auto w = Open();
  w->OptionBox(FrameOption::PrefillCloseAmount)->setChecked(true);
  const std::string display = G("成交回报,cu2701,卖出,开仓,成价:72140数量:2主场单号:00000001") + "|1|10001|&";
  char length[8];
  // The length counts GBK bytes, two for each Chinese character, right-aligned in five places.
  // This text has 69 bytes, so the datagram begins with "1", three spaces and "69".
  std::snprintf(length, sizeof length, "%5zu", display.size());
  w->ReturnsOfBackEnd().DirectDatagram("1" + std::string(length) + display, plat::kLoopbackAddress, backEnd.Port());
  TicketModel& t = w->Model().ticket;
  EXPECT_EQ(t.normal.code.Text, "");
  // The ticket's order query answers with the order filled: sold 2 to open at 72140.
  w->AsSessionHost().QueryTodayEntrust();
  const std::string row = FieldsRow({"x", "7", "", "", "cu2701", "1", "2", "72140", "2", "", "2"});
  w->HandleAnswerData(testing::AnswerPacket(5301, row + "\r\n"), 0);
  EXPECT_EQ(t.normal.code.Text, "cu2701");
  EXPECT_EQ(t.normal.side.ItemIndex, 0);   // the sale is closed with a buy
  // Amount and price are those of the filled order, 2 at 72140, so the prefilled order closes
  // exactly what was opened.
  EXPECT_EQ(t.normal.amount.Text, "2");
  EXPECT_EQ(t.normal.price.Text, "72140");
}

}  // namespace
}  // namespace deltrex
