// What the agent, batch, bill and code-check answers ask of the real main window, over the
// simulated back end: a transfer's result shown again when an agent order list comes first, the
// batch list asked again after a batch cancel, the contract codes made for the window's day, and
// the last price of a code check kept out of a price the trader is typing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cctype>

#include "onlinetrade/entrust/ticket_view.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/protocol/session.h"
#include "onlinetrade/protocol/stored_text.h"
#include "onlinetrade/protocol/trade_defs.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class PageCallbacksWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // The window as after login: its first ticks have asked what the start asks.
  TfrmMain& LoggedIn() {
    TfrmMain& w = Open();
    for (int i = 0; i < 12; ++i) {
      w.TmrSystemTimer();
      Pump();
    }
    w.SyncFromModel();
    return w;
  }
  int SentSince(std::size_t from, int fn) const {
    return static_cast<int>(std::count_if(link.sent.begin() + static_cast<std::ptrdiff_t>(from), link.sent.end(),
                                          [fn](const std::string& p) { return testing::FakeLink::FunctionOf(p) == fn; }));
  }

  plat::testing::MessageBoxRecorder boxes;
};

// The transfer's result is on the status line until the next answer replaces it; an agent order
// list arriving before the transfer records brings it back, once.
TEST_F(PageCallbacksWindow, TransferResultShowsAgainAfterAnAgentOrderList) {
  boxes.Answer(plat::IDYES);
  op.LoginFlag5 = true;   // the newer transfer layout: no fund password to prove
  book.FindAccount(10001)->fund_password = "";
  TfrmMain& w = LoggedIn();
  ASSERT_TRUE(ChooseBankToFutures());
  std::int64_t now = plat::UnixNow();
  plat::SetUnixTimeSource([&now] { return now; });
  struct Restore {
    ~Restore() { plat::SetUnixTimeSource(nullptr); }
  } restore;
  w.Model().bank.transfer.amount.Text = w.Model().bank.transfer.amountAgain.Text = "100";
  w.findChild<QPushButton*>("btnBankReq")->click();
  int fn = 0;
  while ((fn = AnswerNext()) != 0 && fn != 5402) {
  }
  ASSERT_EQ(fn, 5402) << w.StatusText();
  // The outcome stays readable for a while; later answers then have the line.
  now += static_cast<std::int64_t>(kOrderOutcomeSeconds) + 1;
  ASSERT_EQ(AnswerNext(), 5404) << "the transfer's funds come first";
  w.SyncFromModel();
  ASSERT_NE(w.StatusText(), "转帐请求发送成功！");

  w.HandleAnswerData(testing::AnswerPacket(5428, ""), 0);
  w.SyncFromModel();
  EXPECT_EQ(w.StatusText(), "转帐请求发送成功！");
  EXPECT_TRUE(w.Model().BankResultText.empty()) << "shown once";
}

// A batch cancel that names its batch asks for the batch list again, once; one that names
// nothing leaves the list as it is. Both go into the order log of the window's day.
TEST_F(PageCallbacksWindow, BatchCancelAsksForTheBatchListAgain) {
  op.ClientKindText = "16";   // the batch right
  TfrmMain& w = LoggedIn();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::BatchOrders)));
  w.AsSessionHost().QueryBatchEntrust();
  Pump();
  ASSERT_EQ(w.Model().RequestSubPage, TradeView::BatchOrders);
  struct Case {
    const char* body;
    int queries;
  } cases[] = {{"44|2|\r\n", 1}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::size_t from = link.sent.size();
    w.HandleAnswerData(testing::AnswerPacket(5427, c.body), 0);
    EXPECT_EQ(SentSince(from, 5458), c.queries);
    w.SyncFromModel();
    if (c.queries) {
      EXPECT_EQ(w.StatusText(), "批量委托撤单发送成功，批号：44，撤单笔数：2");
    }
    Pump();
  }
  EXPECT_TRUE(plat::FileExists(OrderLogPath(dir.path(), 10001, options.Today))) << "logged under the window's day";
}

// The contract codes follow the window's day: asked in April 2025, the two-digit products list
// months of 2025 first.
TEST_F(PageCallbacksWindow, ContractCodesAreMadeForTheWindowsDay) {
  options.Today = 20250405;
  op.ShowQuotes = true;
  TfrmMain& w = LoggedIn();
  TCustomNewList* codes = w.List(FrameList::UnpickedQuoteCodes);
  ASSERT_NE(codes, nullptr);
  ASSERT_FALSE(codes->Lines().empty());
  auto year = [](const std::string& line) {
    const std::string code = GetField(line, 0);
    const auto digit = std::find_if(code.begin(), code.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
    return std::string(digit, code.end()).substr(0, 2);
  };
  EXPECT_TRUE(std::any_of(codes->Lines().begin(), codes->Lines().end(), [&](const std::string& l) { return year(l) == "25"; }));
  EXPECT_FALSE(std::any_of(codes->Lines().begin(), codes->Lines().end(), [&](const std::string& l) { return year(l) == "27"; }));
}

// The code check's answer gives the normal ticket the last price, except while the trader types
// one: typed after the check went out, or being typed when it went out. A price typed and left
// before the check still takes the last price.
TEST_F(PageCallbacksWindow, CodeCheckAnswerLeavesThePriceTheTraderTypes) {
  std::string code;
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.last > 0 && c.last != 1234) {
      code = c.code;
      break;
    }
  ASSERT_FALSE(code.empty());
  TfrmMain& w = LoggedIn();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::NormalTicket)));
  NormalTicketView& view = w.NormalTicketPage().TicketView();
  QLineEdit* price = view.EdtNormalEntrustPrice;
  auto focus = [&](QEvent::Type type) {
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(price, &e);
  };
  enum class When { AfterTheCheck, WhileInTheField, BeforeAndLeft };
  struct Case {
    When when;
    const char* expected;   // null: the last price
  } cases[] = {{When::AfterTheCheck, "1234"}, {When::WhileInTheField, "1234"}, {When::BeforeAndLeft, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.when));
    view.ComboBoxNormalEntrustCode->setEditText(QString::fromStdString(code));
    price->clear();
    w.Model().ticket.normal.price.Text.clear();
    Pump();
    if (c.when != When::AfterTheCheck) {
      focus(QEvent::FocusIn);
      QTest::keyClicks(price, "1234");
      if (c.when == When::BeforeAndLeft) focus(QEvent::FocusOut);
    }
    const std::size_t from = link.sent.size();
    w.AsSessionHost().CheckNormalEntrustCode();
    ASSERT_EQ(SentSince(from, 5200), 1);
    if (c.when == When::AfterTheCheck) {
      focus(QEvent::FocusIn);
      QTest::keyClicks(price, "1234");
    }
    Pump();
    w.SyncFromModel();
    const std::string last = TrimDecimalZeros(TrimText(w.Model().ticket.normal.lastPrice.Text));
    ASSERT_FALSE(last.empty()) << "the answer came";
    const std::string expected = c.expected ? c.expected : last;
    EXPECT_EQ(price->text().toStdString(), expected);
    EXPECT_EQ(w.Model().ticket.normal.price.Text, expected) << "the order goes out at what is shown";
    focus(QEvent::FocusOut);
  }
}

}  // namespace
}  // namespace deltrex
