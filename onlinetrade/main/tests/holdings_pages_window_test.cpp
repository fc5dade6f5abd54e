// The funds and holdings pages over the simulated back end as the trader meets them: split into
// 查资金 and 查持仓 each page refreshes its own half, the holdings show what a close-today left,
// and the statement of yesterday lists the lots held.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/text.h"
#include "sim/deltrex/demo_run.h"

namespace deltrex {
namespace {

class HoldingsPagesWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  HoldingsPagesWindow() {
    sim::deltrex::AddDemoRunHoldings(book, 10001);
    const sim::deltrex::Contract* cu = sim::deltrex::FirstCopper(book);
    code = cu->code;
    up = std::to_string(cu->LimitUp());
    down = std::to_string(cu->LimitDown());
  }
  // An order of the client's that the back end takes from elsewhere (it fills at once).
  void Order(char openClose, char side, const std::string& price) {
    sim::deltrex::Answer a = Serve(5202, "0||10001|123456|||" + code + "|" + openClose + "|" + side + "|" + price +
                                             "|1|0|1|2|1");
    ASSERT_EQ(a.error, '0') << a.message;
  }
  int Sent(int fn) const {
    int n = 0;
    for (const std::string& p : link.sent) n += testing::FakeLink::FunctionOf(p) == fn;
    return n;
  }
  // The shown holdings row of the copper month: today's and all lots.
  std::pair<std::string, std::string> CopperRow() {
    for (const std::string& row : window->List(FrameList::Holdings)->Lines())
      if (GetField(row, 0) == code) return {GetField(row, 2), GetField(row, 5)};
    return {};
  }

  testing::UnhurriedClock clock;
  std::string code, up, down;
};

TEST_F(HoldingsPagesWindow, SplitPagesRefreshTheirOwnHalfAndAClosedTodayLotIsGone) {
  dir.Write("Deltrex.ini", plat::Utf8ToGbk("[Param]\r\n拆分查资金查持仓=1\r\n"));
  TfrmMain& w = OpenWithEveryPage();
  QWidget* funds = w.Page(FramePage::FundsAndHoldings);
  QWidget* holdings = w.Page(FramePage::HoldingsQuery);
  ASSERT_TRUE(testing::BringToFront(funds));
  Pump();
  EXPECT_EQ(Sent(5303), 0);   // the funds no longer chain the holdings

  auto* refreshFunds = w.findChild<QPushButton*>("btnRefreshFundHold");
  ASSERT_NE(refreshFunds, nullptr);
  EXPECT_TRUE(funds->isAncestorOf(refreshFunds));
  EXPECT_EQ(refreshFunds->text().toStdString(), "刷新资金");
  const int fundQueries = Sent(5300);
  refreshFunds->click();
  Pump();
  EXPECT_EQ(Sent(5300), fundQueries + 1);
  EXPECT_EQ(Sent(5303), 0);

  ASSERT_TRUE(testing::BringToFront(holdings));
  Pump();
  EXPECT_EQ(CopperRow(), (std::pair<std::string, std::string>{"0", "2"}));
  auto* refreshHoldings = w.findChild<QPushButton*>("btnQueryHold");
  ASSERT_NE(refreshHoldings, nullptr);
  EXPECT_TRUE(holdings->isAncestorOf(refreshHoldings));
  EXPECT_TRUE(refreshHoldings->isVisible());
  EXPECT_EQ(refreshHoldings->text().toStdString(), "刷新持仓");
  auto* note = w.findChild<QLabel*>("lblHoldCloseHint");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(holdings->isAncestorOf(note));
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text().toStdString(),
            "四交易所均可双击『今开可用』或『历史开仓可用』进行平仓，郑州、大连还可双击『总可用』平仓。");

  // A lot bought today and closed today leaves nothing open today.
  Order('1', '1', up);
  refreshHoldings->click();
  Pump();
  EXPECT_EQ(CopperRow(), (std::pair<std::string, std::string>{"1", "3"}));
  Order('4', '2', down);
  refreshHoldings->click();
  Pump();
  EXPECT_EQ(CopperRow(), (std::pair<std::string, std::string>{"0", "2"}));
  EXPECT_EQ(Sent(5300), fundQueries + 1);
}

TEST_F(HoldingsPagesWindow, YesterdaysStatementListsTheLotsHeld) {
  TfrmMain& w = OpenWithEveryPage();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::Statement)));
  Pump();
  auto* date = w.findChild<QLineEdit*>("edtClientReportDate");
  ASSERT_NE(date, nullptr);
  date->clear();
  QTest::keyClicks(date, "20261217");
  w.findChild<QPushButton*>("btnQueryClientReport")->click();
  Pump();
  w.SyncFromModel();
  auto* memo = w.findChild<QPlainTextEdit*>("MemoClientReport");
  ASSERT_NE(memo, nullptr);
  const std::string text = memo->toPlainText().toStdString();
  EXPECT_EQ(text.find("持仓汇总：无"), std::string::npos) << text;
  EXPECT_NE(text.find("持仓汇总：\n  " + code + "  买  2手"), std::string::npos) << text;
}

}  // namespace
}  // namespace deltrex
