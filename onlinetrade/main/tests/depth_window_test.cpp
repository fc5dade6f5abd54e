// The depth window: where it opens, which contract it follows and its texts from the quote lists
// and from records; then inside the main window with manual ticks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "onlinetrade/main/depth_window.h"
#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/quote_board.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/files.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Checks the depth window in two stages: first the free functions that place it, choose its
// contract and build its labels, then a real main window over a fake link. The label tests share
// one synthetic record, in which a value reveals the field it came from. In the window tests the
// test itself plays the timer, so a ticket code or price record takes effect when the matching
// host method is called. Model and file strings are compared in GBK, while widget and message box
// texts are compared in UTF-8, hence the conversion on some literals only.
std::string G(std::string_view utf8) { return plat::Utf8ToGbk(utf8); }

// Field i holds 100 + i unless set below, so an expected "130" means field 30 was read. The fields
// set to "0" let a test tell a real zero from the dash shown for a missing value.
std::vector<std::string> Record(const std::string& code, const std::string& last, const std::string& kind = "3") {
  std::vector<std::string> f(47);
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = std::to_string(100 + i);
  f[0] = code, f[3] = last, f[4] = "0", f[5] = "0", f[7] = "0", f[8] = "0", f[19] = kind;
  return f;
}

TEST(DepthWindow, OpensRightOfTheMainWindowAndMovesItLeftAtTheEdge) {
  // With a 700 wide main window and a 200 wide depth window, 380 is the last left edge that stays
  // put (380 + 700 + 200 = 1280). From 500 the sum is 1400, so the window moves to 378, two pixels
  // short of that limit.
  struct Case {
    int left, want;
  } cases[] = {{100, 100}, {1280 - 200 - 700, 380}, {500, 1280 - 200 - 700 - 2}};
  for (const Case& c : cases) {
    const DepthPlacement p = PlaceDepthWindow(1280, {c.left, 50, 700, 600}, 200, 300);
    EXPECT_EQ(p.MainLeft, c.want) << c.left;
    // The main window covers left to left + 699, so one pixel column stays free between the two
    // windows.
    EXPECT_EQ(p.Left, p.MainLeft + 701);
    EXPECT_EQ(p.Top, 50 + 300 + 20);
  }
}

TEST(DepthWindow, FollowsTheTicketOfTheActivePage) {
  // Each source gets a different code, so the result shows which one was read.
  SessionModel m;
  m.ticket.normal.code.Text = "cu0901";
  m.agent.ticket.code.Text = "al0901";
  m.ticket.batch.code.Text = "m0901";
  m.ticket.pre.code.Text = "a0901";
  m.dialogs.stop.code.Text = "ru0901";
  struct Case {
    TradeView page, sub;
    const char* want;
  } cases[] = {{TradeView::Tickets, TradeView::NormalTicket, "cu0901"}, {TradeView::Tickets, TradeView::AgentTicket, "al0901"},
               {TradeView::Tickets, TradeView::BatchOrders, "m0901"},   {TradeView::PreEntered, TradeView::NormalTicket, "a0901"},
               {TradeView::Tickets, TradeView::StopOrders, ""},         {TradeView::FundsAndHoldings, TradeView::NormalTicket, ""}};
  // The pre-entered page uses its own code although the sub page says normal ticket, and the funds
  // page yields nothing although the normal ticket holds a code.
  for (const Case& c : cases) {
    m.ActivePage = c.page;
    m.ActiveEntrustPage = c.sub;
    EXPECT_EQ(ActiveEntrustCode(m), c.want) << static_cast<int>(c.page) << " " << static_cast<int>(c.sub);
  }
  // The same page and sub page gave an empty code in the loop; the open stop dialog is what makes
  // its code count.
  m.OpenDialogs = {TradeDialog::StopOrder};
  m.ActiveEntrustPage = TradeView::StopOrders;
  m.ActivePage = TradeView::Tickets;
  EXPECT_EQ(ActiveEntrustCode(m), "ru0901");
}

TEST(DepthWindow, RowsShowDashesRecordsShowTheirTexts) {
  const std::vector<std::string> f = Record("cu0901", "3000");
  // A list row has no first-level prices or amounts to show, so index 0 gets dashes; levels from 1
  // on come from the record's fields. The flag picks the average price (field 12) over the
  // previous settlement.
  const DepthLabels fromRow = DepthFromRow(BuildQuoteRow(f, G("铜")), true);
  EXPECT_EQ(fromRow.Code, "cu0901(" + G("铜") + ")");
  EXPECT_EQ(fromRow.BuyPrice[0], "-");
  EXPECT_EQ(fromRow.SellAmount[0], "-");
  EXPECT_EQ(fromRow.BuyPrice[1], "130");
  EXPECT_EQ(fromRow.SellAmount[4], "145");
  EXPECT_EQ(fromRow.LastPrice, "3000");
  EXPECT_EQ(fromRow.SquareCaption, G("均价"));
  EXPECT_EQ(fromRow.Square, "112");
  EXPECT_EQ(DepthFromRow(BuildQuoteRow(f, G("铜")), false).SquareCaption, G("前结算"));

  // The record carries a code but no name, so the labels already on show are passed in to keep the
  // "code(name)" text.
  const DepthLabels fromRecord = DepthFromRecord(f, fromRow);
  EXPECT_EQ(fromRecord.Code, fromRow.Code);
  EXPECT_EQ(fromRecord.BuyPrice[0], "0");
  EXPECT_EQ(fromRecord.SellPrice[0], "0");
  EXPECT_EQ(fromRecord.SellPrice[4], "144");
  EXPECT_EQ(fromRecord.BuyAmount[4], "137");
  EXPECT_EQ(fromRecord.Square, "112");
  // Kind "4" in field 19 switches the square label to the previous settlement, read from field 1
  // ("101") instead of field 12.
  const DepthLabels cffex = DepthFromRecord(Record("if0901", "3000", "4"), fromRow);
  EXPECT_EQ(cffex.SquareCaption, G("前结算"));
  EXPECT_EQ(cffex.Square, "101");
}

TEST(DepthWindow, TheFirstListInOrderHoldsTheRow) {
  // cu0901 stands in both lists with different texts, so the result proves that the earlier list
  // wins.
  StringList selected = {"al0901|a|", "cu0901|first|"}, sh = {"cu0901|second|", "CU0902|x|"};
  EXPECT_EQ(FindQuoteRow({&selected, &sh}, "cu0901"), std::optional<std::string>("cu0901|first|"));
  EXPECT_EQ(FindQuoteRow({&selected, &sh}, "cu0902"), std::nullopt);   // exact text
  EXPECT_EQ(FindQuoteRow({&selected, &sh}, ""), std::nullopt);
}

class DepthInMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    op.ClientNo = 10001;
    op.ClientName = G("张三");
    op.PasswordKind = 1;
    op.ShowQuotes = true;
    op.ClientKindText = "1";
    op.ReadyToSend = true;
    op.ServerAddress = op.PriceServerAddress = "127.0.0.1";
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    // Must be written before a test constructs the main window, which takes its picked quotes from
    // this client's folder. The order matters too: al0901 is row 1.
    dir.Write("10001/SelectPriceCode.ini", "cu0901|" + G("铜") + "\r\nal0901|" + G("铝") + "\r\n");
  }
  plat::testing::TempDir dir;
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
};

TEST_F(DepthInMainWindow, FollowsTheTicketAndClosesItsReference) {
  TfrmMain w(op, link, options);
  w.show();
  // Leaves 100 pixels to the right, so a wider depth window has to push the main window left. The
  // move comes before opening because opening does the placement.
  w.move(1280 - 100 - w.width(), 10);
  w.Depth().mnuPriceListClick();
  TfrmPriceList* depth = w.Depth().PriceListWindow();
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(depth->windowTitle().toStdString(), "行情");
  EXPECT_EQ(depth->CurrentCode, kNoDepthCode);
  EXPECT_LE(w.geometry().right() + 1 + depth->width(), 1280);   // the main window moved left
  EXPECT_EQ(depth->x(), w.geometry().x() + w.geometry().width() + 1);

  w.Model().ActivePage = TradeView::Tickets;
  w.Model().ActiveEntrustPage = TradeView::NormalTicket;
  w.Model().ticket.normal.code.Text = "cu0901";
  // Returns the code only when the window switches to it; an unchanged or unknown code gives an
  // empty string.
  EXPECT_EQ(w.AsTimerHost().ShowPriceDepth(), "cu0901");
  EXPECT_EQ(depth->Boxes().Code->text().toStdString(), "cu0901(铜)");
  // The window is filled from the list row first; the dash turns into "0" once a full record
  // arrives below.
  EXPECT_EQ(depth->Boxes().SellPrice[0]->text().toStdString(), "-");
  EXPECT_EQ(w.AsTimerHost().ShowPriceDepth(), "");   // unchanged code
  // A code no list holds keeps the contract on show and registers nothing.
  w.Model().ticket.normal.code.Text = "zz9999";
  EXPECT_EQ(w.AsTimerHost().ShowPriceDepth(), "");
  EXPECT_EQ(depth->CurrentCode, "cu0901");
  EXPECT_EQ(w.AsTimerHost().DepthWindowCode(), "cu0901");

  std::string record;
  // Every field, the last included, ends with a comma.
  for (const std::string& f : Record("cu0901", "3000")) record += f + ",";
  w.AsTimerHost().ApplyPriceRecord(record);
  EXPECT_EQ(depth->Boxes().SellPrice[0]->text().toStdString(), "0");
  EXPECT_EQ(depth->Boxes().LastPrice->text().toStdString(), "3000");
  EXPECT_EQ(depth->Boxes().Code->text().toStdString(), "cu0901(铜)");
  record.clear();
  for (const std::string& f : Record("al0901", "17000")) record += f + ",";
  w.AsTimerHost().ApplyPriceRecord(record);   // another contract's record leaves the window alone
  EXPECT_EQ(depth->Boxes().LastPrice->text().toStdString(), "3000");

  // Cleared first, so that finding it set afterwards proves that closing the window asked for a
  // new registration.
  w.TimerState().QuoteCodesChanged = false;
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(depth, &esc);
  // The window may go away only after the key event returns, so events are pumped until the
  // pointer is cleared.
  plat::testing::PumpUntil([&] { return w.Depth().PriceListWindow() == nullptr; }, 2000);
  EXPECT_EQ(w.Depth().PriceListWindow(), nullptr);
  EXPECT_TRUE(w.TimerState().QuoteCodesChanged);
  EXPECT_EQ(w.AsTimerHost().ShowPriceDepth(), "");
}

TEST_F(DepthInMainWindow, PicksFromTheBoardAndDefaultHandsEditing) {
  TfrmMain w(op, link, options);
  w.Model().ActivePage = TradeView::OrderQuery;
  QuotePicks& picks = w.Depth().Picks();
  // Nothing is drawn yet, so the cell span is entered by hand; mouse position 5 lies within 0 to
  // 60.
  picks.CellRects.Record(1, 0, 60);
  picks.MouseX = 5;
  TCustomNewList* list = w.List(FrameList::PickedQuotes);
  ASSERT_NE(list, nullptr);
  list->SelectRow(1);
  w.Depth().dxTreeListPriceSelectedClick(0);
  EXPECT_EQ(w.Model().ActivePage, TradeView::Tickets);
  EXPECT_EQ(w.Model().ticket.normal.code.Text, "al0901");

  // The drawn cells of the code column give its edges.
  w.show();
  // Drawing the cell directly records its edges without waiting for a paint event.
  list->DrawInfo(0, 0, false);
  const int left = list->columnViewportPosition(0);
  // The last pixel inside the column: its left edge plus its width, less one.
  picks.MouseX = left + list->columnWidth(0) - 1;
  EXPECT_EQ(picks.KindAt(true), PickKind::Code);

  // The follow price from the ticket's label, stored at once.
  ASSERT_EQ(w.Model().ticket.normal.priceMode.Text, G("固定价"));
  // Each double click toggles the mode, and the ticket label, the option box and the stored
  // setting change together.
  w.Depth().StaticTextPriceDblClick();
  EXPECT_EQ(w.Model().ticket.normal.priceMode.Text, G("跟随价"));
  EXPECT_TRUE(w.OptionBox(FrameOption::PriceFollowsQuote)->isChecked());
  EXPECT_TRUE(w.Settings().EntrustPriceChangFlag);
  w.Depth().StaticTextPriceDblClick();
  EXPECT_FALSE(w.Settings().EntrustPriceChangFlag);

  // Stands in for the user filling in the dialog; returning true accepts it. Fields left blank
  // stay as empty columns in the stored row.
  w.Depth().OnDefaultAmountDialog = [](TfrmDefaultAmount& d) {
    d.edtCode->setText("cu0901");
    d.edtAmountBuy->setText("2");
    return true;
  };
  plat::testing::MessageBoxRecorder boxes;
  w.Depth().btnDefaultAmountAddClick();
  EXPECT_EQ(boxes.count(), 0u);
  w.Depth().btnDefaultAmountAddClick();   // the same code again: refused
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "该代码配置已经存在！");
  // The refused second add leaves a single row, both in memory and in the file.
  EXPECT_EQ(w.Depth().DefaultHands().Rows(), (StringList{"cu0901|2||||"}));
  EXPECT_EQ(plat::ReadFileBytes(dir / "10001/DefaultAmount.ini").value_or(""), "cu0901|2||||\r\n");
}

}  // namespace
}  // namespace deltrex
