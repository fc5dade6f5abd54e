// What the status line and the query pages tell the trader while answers come and go, over the
// simulated back end: the order named while it waits and its outcome kept readable, answers
// that read as no data, the codes registered with the price server, and the trading day.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/pages/query_controller.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class AnswerTruthWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  std::vector<std::string> Bodies(int function) const {
    std::vector<std::string> bodies;
    for (const std::string& p : link.sent)
      if (testing::FakeLink::FunctionOf(p) == function) bodies.push_back(testing::FakeLink::BodyOf(p));
    return bodies;
  }
  const sim::deltrex::Contract& Dalian() {
    for (const sim::deltrex::Contract& c : book.Contracts())
      if (c.exchange == '2' && c.last > 0) return c;
    ADD_FAILURE() << "no Dalian contract";
    return book.Contracts().front();
  }
  // The window shown with its start-up requests answered.
  TfrmMain& Ready() {
    TfrmMain& w = Open();
    w.show();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    for (int i = 0; i < 5; ++i) {
      w.TmrSystemTimer();
      Pump();
    }
    return w;
  }
  // An order typed into the normal ticket and its button clicked; answers are left to the caller.
  void TypeOrder(TfrmMain& w, const std::string& code) {
    NormalTicketView& view = w.NormalTicketPage().TicketView();
    view.ComboBoxNormalEntrustCode->setFocus();
    QTest::keyClicks(view.ComboBoxNormalEntrustCode, QString::fromStdString(code));
    QTest::keyClick(view.ComboBoxNormalEntrustCode, Qt::Key_Return);
    Pump();
    QTest::keyClicks(view.EdtNormalEntrustAmount, "1");
    Pump();
    view.BtnNormalEntrust->click();
  }
  // The oldest unanswered packet answered with its body turned to noise on the wire.
  int AnswerNextAsNoise() {
    const std::string p = link.sent.at(served++);
    const int fn = testing::FakeLink::FunctionOf(p);
    sim::deltrex::Answer a = Serve(fn, plat::GbkToUtf8(testing::FakeLink::BodyOf(p)));
    sim::deltrex::PacketHeader h;
    h.function = fn;
    h.error = a.error;
    std::string sequence = p.substr(68, 4);
    while (!sequence.empty() && sequence.back() == ' ') sequence.pop_back();
    h.sequence = sequence;
    std::string wire = *sim::deltrex::ApplyCipher('2', plat::Utf8ToGbk(a.body), {}, true);
    for (char& c : wire) c = static_cast<char>(c ^ 0x5A);
    window->HandleAnswerData(sim::deltrex::BuildHeader(h, wire.size()) + wire, 0);
    return fn;
  }
  static std::vector<std::string> Tokens(const std::string& codes) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t comma; (comma = codes.find(',', at)) != std::string::npos; at = comma + 1)
      out.push_back(codes.substr(at, comma - at));
    return out;
  }
};

// While the order waits, the re-query timer and the main timer send queries of their own; the
// line names the order, and after its answer the queries it caused leave the outcome readable.
TEST_F(AnswerTruthWindow, TheStatusLineNamesTheOrderAndKeepsItsOutcome) {
  plat::testing::MessageBoxRecorder boxes;
  testing::UnhurriedClock clock;
  TfrmMain& w = Ready();
  TypeOrder(w, Dalian().code);
  ASSERT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), 5202);
  EXPECT_EQ(w.StatusText(), "正在等待『委托确认』应答...");
  const std::size_t before = link.sent.size();
  // The trader looks at the order query page meanwhile, and back.
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::OrderQuery)));
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::Tickets)));
  for (int i = 0; i < 10; ++i) w.TmrSystemTimer();
  ASSERT_GT(link.sent.size(), before) << "queries went out meanwhile";
  EXPECT_EQ(w.StatusText(), "正在等待『委托确认』应答...");
  Pump();
  for (int i = 0; i < 3; ++i) {
    w.TmrSystemTimer();
    Pump();
  }
  ASSERT_FALSE(book.Orders().empty());
  EXPECT_EQ(w.StatusText(), "委托发送成功,委托号：" + std::to_string(book.Orders().back().no));
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
}

// An answer deciphered to noise is said to be unreadable; the page keeps what it showed and the
// window asks again.
TEST_F(AnswerTruthWindow, AnUnreadableAnswerKeepsTheLastViewAndIsAskedAgain) {
  plat::testing::MessageBoxRecorder boxes;
  testing::UnhurriedClock clock;
  TfrmMain& w = Ready();
  TypeOrder(w, Dalian().code);
  Pump();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::OrderQuery)));
  Pump();
  TCustomNewList* orders = w.List(FrameList::OrderQuery);
  ASSERT_NE(orders, nullptr);
  ASSERT_EQ(orders->Lines().size(), 1u) << w.StatusText();
  const std::string shown = orders->Lines()[0];

  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::Tickets)));
  Pump();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::OrderQuery)));
  ASSERT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), 5301);
  ASSERT_EQ(AnswerNextAsNoise(), 5301);
  Pump();
  w.SyncFromModel();
  ASSERT_EQ(orders->Lines().size(), 1u);
  EXPECT_EQ(orders->Lines()[0], shown);
  EXPECT_NE(w.StatusText().find("应答数据无法识别"), std::string::npos) << w.StatusText();
  const std::size_t asked = Bodies(5301).size();
  w.TmrSystemTimer();
  EXPECT_EQ(Bodies(5301).size(), asked + 1) << "asked again";
  Pump();
  w.SyncFromModel();
  EXPECT_EQ(orders->Lines().size(), 1u);

  // The funds page keeps its figures the same way.
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::FundsAndHoldings)));
  Pump();
  TCustomNewList* funds = w.List(FrameList::Funds);
  ASSERT_NE(funds, nullptr);
  const StringList good = funds->Lines();
  ASSERT_GE(good.size(), 2u);
  ASSERT_NE(good[1].find(plat::Utf8ToGbk("期初权益")), std::string::npos);
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::Tickets)));
  Pump();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::FundsAndHoldings)));
  ASSERT_EQ(AnswerNextAsNoise(), 5300);
  Pump();
  w.SyncFromModel();
  EXPECT_EQ(funds->Lines(), good);
}

// Keys typed into the code box ask nothing and open nothing; only the code the back end
// accepted is registered with the price server.
TEST_F(AnswerTruthWindow, OnlyACheckedCodeIsRegisteredWithThePriceServer) {
  plat::testing::MessageBoxRecorder boxes;
  op.ShowQuotes = true;
  TfrmMain& w = Ready();
  const std::string code = Dalian().code;
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  view.ComboBoxNormalEntrustCode->setFocus();
  const std::size_t checks = Bodies(5200).size();
  QTest::keyClicks(view.ComboBoxNormalEntrustCode, QString::fromStdString(code.substr(0, 2)));
  EXPECT_EQ(Bodies(5200).size(), checks) << "no check while typing";
  w.TimerState().QuoteCodesChanged = true;
  w.TmrSystemTimer();
  const std::vector<std::string> half = Tokens(w.TimerState().SubscribedCodes);
  EXPECT_EQ(std::count(half.begin(), half.end(), code.substr(0, 2)), 0) << w.TimerState().SubscribedCodes;

  QTest::keyClicks(view.ComboBoxNormalEntrustCode, QString::fromStdString(code.substr(2)));
  // Leaving the box by a click into the hands checks the code once.
  QTest::mouseClick(view.EdtNormalEntrustAmount, Qt::LeftButton);
  EXPECT_EQ(Bodies(5200).size(), checks + 1);
  Pump();
  w.TimerState().QuoteCodesChanged = true;
  w.TmrSystemTimer();
  const std::vector<std::string> whole = Tokens(w.TimerState().SubscribedCodes);
  EXPECT_EQ(std::count(whole.begin(), whole.end(), code), 1) << w.TimerState().SubscribedCodes;
  EXPECT_EQ(boxes.count(), 0u) << boxes.last().text;
}

// The machine's clock is a day behind the back end's trading day: the order, fill and ticket
// queries ask for the trading day the login gave, and find the day's order.
TEST_F(AnswerTruthWindow, QueriesAskForTheTradingDayOfTheLogin) {
  plat::testing::MessageBoxRecorder boxes;
  testing::UnhurriedClock clock;
  book.Settings().filter_by_date = true;
  op.CurrentTradeDate = "20261218";
  options.Today = 20261217;
  TfrmMain& w = Ready();
  TypeOrder(w, Dalian().code);
  Pump();
  ASSERT_FALSE(book.Orders().empty());
  const std::string day = "|20261218|20261218|";
  ASSERT_FALSE(Bodies(5301).empty());
  EXPECT_NE(Bodies(5301).back().find(day), std::string::npos) << Bodies(5301).back();
  w.SyncFromModel();
  EXPECT_EQ(w.List(FrameList::Orders)->Lines().size(), 1u) << "the ticket's order list";
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::OrderQuery)));
  Pump();
  EXPECT_NE(Bodies(5301).back().find(day), std::string::npos) << Bodies(5301).back();
  EXPECT_EQ(w.List(FrameList::OrderQuery)->Lines().size(), 1u);
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::FillQuery)));
  Pump();
  ASSERT_FALSE(Bodies(5302).empty());
  EXPECT_NE(Bodies(5302).back().find(day), std::string::npos) << Bodies(5302).back();
}

}  // namespace
}  // namespace deltrex
