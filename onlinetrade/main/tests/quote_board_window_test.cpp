// The quote board inside the main window: quotes from a loopback price server (and from a
// stranger), the simulated price server behind the simulated SOCKS5 relay, manual ticks, and
// the price server's socket as the registration sink.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include <cstdio>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/move_label.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"
#include "sim/deltrex/deltrex_sim.h"
#include "sim/proxies.h"

namespace deltrex {
namespace {

// Drives a real main window by hand. The fixture opens two loopback sockets, fills the operator
// and option records and writes a picks file; a test then opens the window over them. Quotes enter
// as datagrams or straight through the intake's Feed, and the next TmrSystemTimer call carries
// them into the model rows and the list. Registrations go the other way and are read off the price
// server's socket. Operator settings and the picks file have to be in place before Open.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// Builds a record of 47 comma-separated fields closed by "&": four are given, the loop adds the
// other 43. The header is "0" plus five digits that count the record with its "&" but not the
// header itself. For cu0901 at 3010 that is 21 + 86 + 1 = 108, so the datagram starts with 000108.
std::string QuoteDatagram(const std::string& code, const std::string& last) {
  std::string r = code + ",3000,2990," + last;
  for (int i = 4; i < 47; ++i) r += ",1";
  r += "&";
  char len[8];
  std::snprintf(len, sizeof len, "%05zu", r.size());
  return "0" + std::string(len) + r;
}

// Holds what the window works on. Tests keep the window as a local variable, so it is destroyed
// before the sockets, the link and the operator record it was given.
class QuoteBoardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so Port() is read further down, after both opens. A
    // failed ASSERT here keeps the test body from running.
    ASSERT_TRUE(priceServer.Open(plat::kLoopbackAddress, 0));
    ASSERT_TRUE(backEnd.Open(plat::kLoopbackAddress, 0));
    op.ClientNo = 10001;
    op.ClientName = G("张三");
    op.PasswordKind = 1;
    op.ShowQuotes = true;
    op.ClientKindText = "1";
    op.ReadyToSend = true;
    op.ServerAddress = op.PriceServerAddress = "127.0.0.1";
    op.UdpServerPort = backEnd.Port();
    op.PriceServerPort = priceServer.Port();
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    // The order of these lines is the row order the tests rely on: cu0901 is row 0 and al0901 is
    // row 1, in the lists as in the registration.
    dir.Write("10001/SelectPriceCode.ini", "cu0901|" + G("铜") + "\r\nal0901|" + G("铝") + "\r\n");
  }
  std::unique_ptr<TfrmMain> Open() { return std::make_unique<TfrmMain>(op, link, options); }
  // Price-server datagrams waiting at the sink.
  std::vector<std::string> Registrations() {
    std::vector<std::string> got;
    char buffer[2048];
    plat::Datagram d;
    // Each round drains the socket completely, and the wait ends with the first round that found
    // something. An empty result means that nothing came within two seconds; datagrams arriving
    // later stay for the next call.
    plat::testing::PumpUntil([&] {
      while (priceServer.ReceiveFrom(buffer, sizeof buffer, &d)) got.emplace_back(buffer, d.length);
      return !got.empty();
    }, 2000);
    return got;
  }

  plat::testing::TempDir dir;
  plat::UdpSocket priceServer, backEnd;
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
};

TEST_F(QuoteBoardWindow, QuotesFromThePriceServerFillTheSelectedList) {
  auto w = Open();
  plat::UdpSocket stranger;
  ASSERT_TRUE(stranger.Open(plat::kLoopbackAddress, 0));
  const std::string bad = QuoteDatagram("cu0901", "1");
  // The stranger sends first and with another last price, so if its datagram were taken, the
  // queue's first line would begin differently and the check below would fail.
  stranger.SendTo(bad.data(), static_cast<int>(bad.size()), plat::kLoopbackAddress, static_cast<std::uint16_t>(op.LocalPricePort));
  const std::string good = QuoteDatagram("cu0901", "3010");
  priceServer.SendTo(good.data(), static_cast<int>(good.size()), plat::kLoopbackAddress,
                     static_cast<std::uint16_t>(op.LocalPricePort));
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return w->QuoteBoard().PriceIntake().QuoteQueue.Size() == 1; }));
  QApplication::processEvents();
  EXPECT_EQ(w->QuoteBoard().PriceIntake().QuoteQueue.Lines()[0].substr(0, 20), "cu0901,3000,2990,301");
  // The queued quote reaches the model on a tick, not on arrival. Field 2 of a board row is the
  // last price, after code and name.
  w->TmrSystemTimer();
  EXPECT_EQ(GetField(w->Model().system.quoteContracts.Rows[0], 2), "3010");
  EXPECT_EQ(w->List(FrameList::PickedQuotes)->Lines(), w->Model().system.quoteContracts.Rows);
  EXPECT_TRUE(w->TimerState().QuotesArrived);

  // Every 65 ticks the visible codes are registered, each once.
  for (int i = 0; i < 65; ++i) w->TmrSystemTimer();
  std::vector<std::string> got = Registrations();
  ASSERT_FALSE(got.empty());
  // The literal is split after \x02 because a hex escape swallows every hex digit that follows it,
  // and the client number starts with digits.
  EXPECT_EQ(got.back(), "\x02" "10001|Login|cu0901,al0901,|");

  // The exchange tabs sit under the lists.
  w->show();
  QApplication::processEvents();
  QWidget* list = w->List(FrameList::PickedQuotes);
  // Climbs the parents to the tab widget holding the list; without one the loop ends in null and
  // the ASSERT below reports it.
  QWidget* up = list;
  while (up && !qobject_cast<QTabWidget*>(up)) up = up->parentWidget();
  auto* board = qobject_cast<QTabWidget*>(up);
  ASSERT_NE(board, nullptr);
  QTabBar* tabs = board->tabBar();
  EXPECT_EQ(board->tabPosition(), QTabWidget::South);
  // Both points are mapped into the tab widget's coordinates, so the top of the tab bar can be
  // compared with the bottom edge of the list.
  EXPECT_GE(tabs->mapTo(board, QPoint(0, 0)).y(), list->mapTo(board, QPoint(0, list->height())).y());
}

// The no-quote warning counts from the first registration: quotes cannot come before the price
// server was asked for them. It warns only when the asked quotes stay away.
TEST_F(QuoteBoardWindow, TheNoQuoteWarningWaitsForTheAskedQuotes) {
  const std::string warning = "警告：不能接收行情信息，请检查配置！";
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "the price server answers" : "the price server is silent");
    auto w = Open();
    auto warned = [&] {
      w->SyncFromModel();
      // Accepts the warning in UTF-8 or GBK, so the negative checks cannot pass merely because the
      // line is stored in the other encoding.
      for (const std::string& line : w->List(FrameList::FillReturns)->Lines())
        if (line.find(warning) != std::string::npos || line.find(G(warning)) != std::string::npos) return true;
      return false;
    };
    // The first registration goes out at the latest with the keep-alive, 13 s after the start.
    int ticks = 0;
    // At five ticks a second, 13 s are 65 ticks; the bound of 100 leaves a margin and stops the
    // loop if no registration ever comes.
    while (w->TimerState().SubscribedCodes.empty() && ticks < 100) {
      ++ticks;
      w->TmrSystemTimer();
      if (w->TimerState().SubscribedCodes.empty()) {
        ASSERT_FALSE(warned()) << "no quotes were asked for yet";
      }
    }
    // Shows that the request really reached the server, and empties the socket before the next
    // round reads it.
    ASSERT_FALSE(Registrations().empty());
    if (answered) {
      const std::string quote = QuoteDatagram("cu0901", "3010");
      priceServer.SendTo(quote.data(), static_cast<int>(quote.size()), plat::kLoopbackAddress,
                         static_cast<std::uint16_t>(op.LocalPricePort));
      ASSERT_TRUE(plat::testing::PumpUntil([&] { return w->QuoteBoard().PriceIntake().QuotesReceived; }, 10000));
    }
    // 28 ticks are 5.6 s, still within the waiting time. The 40 below make 68, or 13.6 s, by which
    // the silent round must have warned.
    for (int i = 0; i < 28; ++i) w->TmrSystemTimer();
    EXPECT_FALSE(warned()) << "the asked quotes still have time";
    for (int i = 0; i < 40; ++i) w->TmrSystemTimer();
    EXPECT_EQ(warned(), !answered);
    w->FormClose();
  }
}

TEST_F(QuoteBoardWindow, TheSettingsPageMovesCodesAndSaves) {
  plat::testing::MessageBoxRecorder boxes;
  auto w = Open();
  auto click = [&](const char* name) { w->findChild<QPushButton*>(name)->click(); };
  QPushButton* save = w->findChild<QPushButton*>("btnPriceSave");
  ASSERT_NE(save, nullptr);
  // Nothing has been moved yet; a move enables the button and saving disables it again.
  EXPECT_FALSE(save->isEnabled());
  click("btnPriceRight");
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "没有记录！");
  // Rows of the contract answer reach the selectable list; rows 1 and 3 go across in that order.
  w->Model().unpickedQuoteCodes.Lines = {"a|A", "b|B", "c|C"};
  // The model was changed behind the widgets' back, so the list shows the three rows only after
  // this call.
  w->SyncFromModel();
  TCustomNewList* from = w->List(FrameList::UnpickedQuoteCodes);
  ASSERT_EQ(from->Lines().size(), 3u);
  click("btnPriceRight");
  EXPECT_EQ(boxes.last().text, "没有选择记录！");
  from->SelectRow(0);
  // Selections add up: row 0 stays selected, and the move below takes both.
  from->SelectRow(2);
  click("btnPriceRight");
  EXPECT_EQ(w->List(FrameList::PickedQuoteCodes)->Lines(),
            (StringList{"cu0901|" + G("铜"), "al0901|" + G("铝"), "a|A", "c|C"}));
  EXPECT_EQ(from->Lines(), StringList{"b|B"});
  EXPECT_TRUE(save->isEnabled());
  click("btnPriceSave");
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(w->Model().system.quoteContracts.Rows.size(), 4u);
  // Moving everything back and saving leaves an empty file and an empty quote page.
  click("btnPriceLeftAll");
  click("btnPriceSave");
  // A missing file would read as "x" and fail, which tells it apart from the empty file wanted
  // here.
  EXPECT_EQ(plat::ReadFileBytes(dir / "10001/SelectPriceCode.ini").value_or("x"), "");
  EXPECT_TRUE(w->Model().system.quoteContracts.Rows.empty());
  // Still the two boxes from the refused moves: neither the later moves nor the saves raised
  // another.
  EXPECT_EQ(boxes.count(), 2u);
}

TEST_F(QuoteBoardWindow, FlashingFollowsTheOption) {
  auto w = Open();
  w->QuoteBoard().chkFlashPriceClick(true);
  // Feed takes the whole datagram, header included, without going through a socket; the tick below
  // puts it on the board.
  w->QuoteBoard().PriceIntake().Feed(QuoteDatagram("al0901", "3010"));
  w->TmrSystemTimer();
  EXPECT_TRUE(w->QuoteBoard().QuoteBoardList(0).StyleOf(1, 2).Bold);
  EXPECT_FALSE(w->QuoteBoard().QuoteBoardList(0).StyleOf(0, 2).Bold);
  // Turned off, the cells caught flashing settle at once and the choice is kept.
  w->QuoteBoard().chkFlashPriceClick(false);
  EXPECT_FALSE(w->QuoteBoard().QuoteBoardList(0).StyleOf(1, 2).Bold);
  EXPECT_EQ(w->QuoteBoard().QuoteBoardList(0).StyleOf(1, 2).Color, kQuoteRed);
  EXPECT_NE(plat::ReadFileBytes(dir / "10001/HalvixNormal.ini").value_or("").find("FlashPriceFlag=0"), std::string::npos);
}

// Records the widgets that get a paint event while it lives.
class PaintCounter : public QObject {
 public:
  // A filter on the application sees the events of every widget in the GUI thread, so none has to
  // be registered separately.
  PaintCounter() { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }
  // Borrowed pointers: read them while the widgets still live. The test declares its counter after
  // the window, so the counter goes first.
  std::vector<const QObject*> painted;
  // The first painted widget's name, or its nearest named parent's.
  std::string FirstName() const {
    // Names beginning with "qt_" are Qt's own, such as a scroll area's viewport, and would not
    // tell which list was painted.
    const QObject* named = painted.empty() ? nullptr : painted.front();
    while (named && (named->objectName().isEmpty() || named->objectName().startsWith("qt_"))) named = named->parent();
    return named ? named->objectName().toStdString() : "?";
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) painted.push_back(o);
    // False lets the event go on to its widget, so counting does not suppress the painting.
    return false;
  }
};

// The main timer ticks five times a second: with nothing new, a shown window repaints nothing
// (the status line, the pages' tabs, the flashing cells), and a new quote repaints its list.
TEST_F(QuoteBoardWindow, IdleTicksRepaintNothingAndAQuotePaintsItsList) {
  auto w = Open();
  w->show();
  // A window that is not exposed gets no paint events, and the idle check would then pass without
  // proving anything.
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
  // The marquee and a focused field's cursor blink on timers of their own.
  w->findChild<TMoveLabel*>("MoveLabel")->StopScroll();
  const int flash = qApp->styleHints()->cursorFlashTime();
  qApp->styleHints()->setCursorFlashTime(0);
  // The flash time belongs to the whole application. The destructor puts it back even when an
  // ASSERT leaves the test early.
  struct Restore {
    int flash;
    ~Restore() { qApp->styleHints()->setCursorFlashTime(flash); }
  } restore{flash};
  w->QuoteBoard().chkFlashPriceClick(true);
  w->QuoteBoard().PriceIntake().Feed(QuoteDatagram("al0901", "3010"));
  w->TmrSystemTimer();
  plat::testing::PumpFor(1100);   // the flash settles after a second
  // Extra ticks with the event loop running let the settled flash and its pending paints finish
  // before counting starts.
  for (int i = 0; i < 3; ++i) {
    w->TmrSystemTimer();
    plat::testing::PumpFor(20);
  }
  ASSERT_FALSE(w->QuoteBoard().QuoteBoardList(0).StyleOf(1, 2).Bold);

  PaintCounter paints;
  for (int i = 0; i < 10; ++i) {
    w->TmrSystemTimer();
    plat::testing::PumpFor(20);
  }
  EXPECT_TRUE(paints.painted.empty()) << paints.painted.size() << " paints, the first of " << paints.FirstName();

  w->QuoteBoard().PriceIntake().Feed(QuoteDatagram("al0901", "3020"));
  w->TmrSystemTimer();
  plat::testing::PumpFor(50);
  // A scroll area draws its contents on the viewport, so that is the object receiving the paint
  // event, not the list itself.
  const QObject* board = w->List(FrameList::PickedQuotes)->viewport();
  EXPECT_NE(std::find(paints.painted.begin(), paints.painted.end(), board), paints.painted.end());
}

TEST_F(QuoteBoardWindow, SavedCodesShowDashesUntilTheirQuotesCome) {
  auto w = Open();
  QuoteCodeLists& codes = w->QuoteBoard().QuoteCodes();
  codes.Selectable = {"zn0901|" + G("锌")};
  // Marks row 0, the one selectable code. MoveRight returns an empty string when the move goes
  // through.
  codes.SelectableMarks = {0};
  EXPECT_EQ(codes.MoveRight(), "");
  ASSERT_TRUE(w->QuoteBoard().btnPriceSaveClick());
  const auto& rows = w->Model().system.quoteContracts.Rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "zn0901|" + G("锌") + "|-|-|-|-|-|-|-|-|-|-|-|-|");
  EXPECT_EQ(w->List(FrameList::PickedQuotes)->Lines().size(), 3u);
  // One tick after saving is enough for the new code list to be registered; the test does not wait
  // for the 65-tick round.
  w->TmrSystemTimer();
  std::vector<std::string> got = Registrations();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "\x02" "10001|Login|cu0901,al0901,zn0901,|");
  // The file keeps code and name only; the dashes of the quote row are not saved.
  EXPECT_EQ(plat::ReadFileBytes(dir / "10001/SelectPriceCode.ini").value_or(""),
            "cu0901|" + G("铜") + "\r\nal0901|" + G("铝") + "\r\nzn0901|" + G("锌") + "\r\n");
}

TEST_F(QuoteBoardWindow, ThroughTheRelayTheSimulatedPriceServerFeedsTheBoard) {
  sim::deltrex::DeltrexSimOptions simOptions;
  simOptions.feed_step_ms = 0;
  sim::deltrex::DeltrexSim sim(simOptions);
  ASSERT_TRUE(sim.Start(0, 0, 0));
  const plat::DateTime now = plat::LocalNow();
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
  sim::deltrex::BuildDemoBook(sim.GetBook(), date, 1);
  sim::EventLog log;
  sim::ProxyServers proxies(log, {});
  ASSERT_TRUE(proxies.Start(0, 0, 0, 0));
  const std::string code = sim.GetBook().Contracts().at(0).code;
  // Replaces the fixture's two picks with one code the simulated book really has. The name "x" is
  // checked at the end to show that names come from this file.
  dir.Write("10001/SelectPriceCode.ini", code + "|x\r\n");
  op.UseProxy = true;
  op.SocksLevel = "5";
  op.ProxyHost = "127.0.0.1";
  op.ProxyPort = std::to_string(proxies.Socks5Port());
  // The simulator's ports take the place of the fixture's sockets, which stay unused in this test.
  op.UdpServerPort = sim.Returns().Port();
  op.PriceServerPort = sim.Prices().Port();
  auto w = Open();
  ASSERT_TRUE(w->PriceRelayReady);
  // With the relay ready, the window's own price socket stays closed.
  EXPECT_FALSE(w->PriceSocket().IsOpen());
  for (int i = 0; i < 65; ++i) w->TmrSystemTimer();
  // The registration has to arrive through the relay before PushAll, since the server learns from
  // it where to send.
  ASSERT_TRUE(sim.Prices().WaitSubscribers(1, 5000));
  sim.Prices().PushAll();
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return w->QuoteBoard().PriceIntake().QuoteQueue.Size() == 1; }));
  w->TmrSystemTimer();
  const std::string row = w->Model().system.quoteContracts.Rows.at(0);
  EXPECT_EQ(GetField(row, 0), code);
  // "-" is the placeholder of a row still waiting for its quote, so any other text shows that the
  // price came through.
  EXPECT_NE(GetField(row, 2), "-");
  EXPECT_EQ(GetField(row, 1), "x");
}

}  // namespace
}  // namespace deltrex
