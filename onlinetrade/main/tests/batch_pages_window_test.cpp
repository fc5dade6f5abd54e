// The batch ticket and the pre-entered orders page in the main window: both sit on their order
// pages, a running batch asks before its page is left, and the pre-entered orders of another
// day are gone at the next start.
#include <gtest/gtest.h>

#include <tuple>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "onlinetrade/main/tests/ticket_quote.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/protocol/new_function.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/files.h"
#include "platform/modal_form.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class BatchPagesWindow : public ::testing::Test, public testing::WindowBackEnd {
 protected:
  // Every box from here on answers this.
  void AnswerEveryBox(int button) {
    for (int i = 0; i < 8; ++i) boxes.Answer(button);
  }
  std::string PreFile() const { return dir.path() + "10001/" + kPreEntrustFileName; }

  plat::testing::MessageBoxRecorder boxes;
};

TEST_F(BatchPagesWindow, BothTicketsSitOnTheirOrderPages) {
  TfrmMain* w = &Open();
  QWidget* batch = w->Page(FramePage::BatchOrders);
  QWidget* pre = w->Page(FramePage::PreEntered);
  ASSERT_NE(batch, nullptr);
  ASSERT_NE(pre, nullptr);
  EXPECT_NE(batch->findChild<QLineEdit*>("EdtBatchEntrustCode"), nullptr);
  EXPECT_NE(batch->findChild<QLineEdit*>("SpinEdtBatchPriceStep"), nullptr);
  EXPECT_NE(pre->findChild<QLineEdit*>("EdtPreEntrustCode"), nullptr);
  EXPECT_NE(pre->findChild<QObject*>("dxTreeListPreEntrust"), nullptr);
}

// The field a check sends the focus to takes it on its ticket: each view finds the widget bound
// to the model's field.
TEST_F(BatchPagesWindow, AFocusedFieldTakesTheFocusOnItsTicket) {
  TfrmMain* w = &Open();
  w->show();   // the normal ticket takes a focus request only while it is on screen
  TicketModel& t = w->Model().ticket;
  struct Case {
    FramePage page;
    const ControlState& field;
    const char* widget;
  } cases[] = {{FramePage::BatchOrders, t.batch.priceStep, "SpinEdtBatchPriceStep"},
               {FramePage::BatchOrders, t.batch.code, "EdtBatchEntrustCode"},
               {FramePage::PreEntered, t.pre.amount, "EdtPreEntrustAmount"},
               {FramePage::PreEntered, t.pre.code, "EdtPreEntrustCode"},
               {FramePage::NormalTicket, t.normal.price, "EdtNormalEntrustPrice"},
               {FramePage::NormalTicket, t.normal.code, "ComboBoxNormalEntrustCode"}};
  for (const Case& c : cases) {
    w->ShowPage(c.page);
    w->Model().Focused = c.field;
    w->SyncFromModel();
    ASSERT_NE(w->focusWidget(), nullptr) << c.widget;
    EXPECT_EQ(w->focusWidget()->objectName().toStdString(), c.widget);
  }
}

// A quick-code digit typed into either code box becomes the saved contract, and the ticket keeps
// it: the window's next copy from the model leaves the expanded code in the box.
TEST_F(BatchPagesWindow, QuickCodeDigitInTheCodeBoxesExpandsAndStays) {
  TfrmMain* w = &Open();
  w->SettingsPages().QuickCodeEdit(false, 1)->setText("cu0509");
  TicketModel& t = w->Model().ticket;
  for (auto [page, name, state] : {std::tuple{FramePage::BatchOrders, "EdtBatchEntrustCode", &t.batch.code},
                                   std::tuple{FramePage::PreEntered, "EdtPreEntrustCode", &t.pre.code}}) {
    auto* code = w->Page(page)->findChild<QLineEdit*>(name);
    ASSERT_NE(code, nullptr) << name;
    code->setText("1");
    emit code->textEdited("1");
    EXPECT_EQ(code->text(), "cu0509") << name;
    w->SyncFromModel();
    EXPECT_EQ(code->text(), "cu0509") << name;
    EXPECT_EQ(state->Text, "cu0509") << name;
  }
}

TEST_F(BatchPagesWindow, ThePreEnteredHintsShowWhatTheAnswersFilled) {
  TfrmMain* w = &Open();
  QWidget* pre = w->Page(FramePage::PreEntered);
  ASSERT_NE(pre, nullptr);
  ASSERT_NE(pre->findChild<QWidget*>("pnlHintVPre"), nullptr);
  TicketModel& t = w->Model().ticket;
  const std::pair<const char*, ControlState*> names[] = {
      {"lblprebuyprice", &t.pre.bidPrice},       {"lblprebuyamount", &t.pre.bidVolume},
      {"lblpresaleprice", &t.pre.askPrice},     {"lblpresaleamount", &t.pre.askVolume},
      {"StatAccountPre", &t.pre.bar.account},       {"StatEnableBalaPre", &t.pre.bar.available},
      {"StatLastPricePre", &t.pre.bar.lastPrice},   {"StatUpDownLimitedPre", &t.pre.bar.limits},
      {"StatMaxAmountPre", &t.pre.bar.maxAmount}};
  for (auto [name, state] : names) state->Text = std::string("v_") + name;
  w->SyncFromModel();
  for (auto [name, state] : names) {
    auto* label = pre->findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text().toStdString(), std::string("v_") + name);
  }
}

// A quote of the contract in the pre-entered ticket fills its best prices and limits; one of the
// batch ticket's contract fills the batch limits; only while the ticket's page is in front.
TEST_F(BatchPagesWindow, QuotesOfTheTicketsContractsReachThePreEnteredAndBatchTickets) {
  TfrmMain* w = &Open();
  TicketModel& t = w->Model().ticket;
  t.pre.code.Text = t.batch.code.Text = "m2701";
  w->ShowPage(FramePage::BatchOrders);   // neither the pre-entered page nor another contract counts
  w->AsTimerHost().ApplyPriceRecord(testing::TicketQuote("m2705"));
  w->AsTimerHost().ApplyPriceRecord(testing::TicketQuote("m2701"));
  EXPECT_EQ(t.pre.bidPrice.Text, "");
  EXPECT_EQ(t.batch.upLimit.Text, "3300");
  EXPECT_EQ(t.batch.downLimit.Text, "2700");
  EXPECT_EQ(t.normal.bar.limits.Text, "2700~3300");

  w->ShowPage(FramePage::PreEntered);
  t.pre.upLimit.Text = "3300.0004";   // within 0.001: the shown figure stays
  w->AsTimerHost().ApplyPriceRecord(testing::TicketQuote("m2701"));
  w->SyncFromModel();
  EXPECT_EQ(t.pre.bidPrice.Text, "3001");
  EXPECT_EQ(t.pre.bidVolume.Text, "11");
  EXPECT_EQ(t.pre.askPrice.Text, "3003");
  EXPECT_EQ(t.pre.askVolume.Text, "12");
  EXPECT_EQ(t.pre.upLimit.Text, "3300.0004");
  EXPECT_EQ(t.pre.downLimit.Text, "2700");
  auto* sale = w->Page(FramePage::PreEntered)->findChild<QLabel*>("lblpresaleprice");
  ASSERT_NE(sale, nullptr);
  EXPECT_EQ(sale->text().toStdString(), "3003");
}

// Leaving the pre-entered code field for the next field (the side, which has no check of its own)
// checks the contract with the back end; its answer shows the account and the money.
TEST_F(BatchPagesWindow, ThePreEnteredCodeCheckShowsTheAccountAndTheMoney) {
  testing::UnhurriedClock clock;
  for (int i = 0; i < 4; ++i) op.ExchangeAccount[i] = "A" + std::to_string(i + 1);   // as the login gives them
  TfrmMain* w = &OpenWithEveryPage();
  w->show();
  w->FormActivate();
  QWidget* pre = w->Page(FramePage::PreEntered);
  ASSERT_TRUE(w->NavigationPages().RunNavItem(NavItem::PreEntrust));   // F9
  Pump();
  auto* code = pre->findChild<QLineEdit*>("EdtPreEntrustCode");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  code->setText("cu2701");
  emit code->textEdited("cu2701");
  pre->findChild<QWidget*>("ComboBoxPreEntrustBs")->setFocus();   // Tab from the code to the side
  QCoreApplication::processEvents();
  Pump();
  TicketModel& t = w->Model().ticket;
  EXPECT_FALSE(t.pre.account.Text.empty());
  EXPECT_FALSE(t.pre.available.Text.empty());
  EXPECT_FALSE(t.pre.upLimit.Text.empty());
}

TEST_F(BatchPagesWindow, TheTicketStyleChoosesThePreEnteredHintPanel) {
  TfrmMain* w = &Open();
  QWidget* pre = w->Page(FramePage::PreEntered);
  ASSERT_NE(pre, nullptr);
  QWidget* beside = pre->findChild<QWidget*>("pnlHintHPre");
  QWidget* under = pre->findChild<QWidget*>("pnlHintVPre");
  ASSERT_NE(beside, nullptr);
  ASSERT_NE(under, nullptr);
  // The quote and limit labels are those beside the fields.
  for (const char* name : {"lblprebuyprice", "lblpresaleamount", "lblUpLimitedPre", "lblAccountPre"})
    EXPECT_NE(beside->findChild<QLabel*>(name), nullptr) << name;
  QRadioButton* styles[2] = {nullptr, nullptr};
  for (QRadioButton* b : w->findChildren<QRadioButton*>())
    if (b->text() == QString::fromUtf8("纵向排列")) styles[0] = b;
    else if (b->text() == QString::fromUtf8("横向排列")) styles[1] = b;
  ASSERT_TRUE(styles[0] && styles[1]);
  for (bool horizontal : {true, false, true}) {
    styles[horizontal ? 1 : 0]->setChecked(true);
    EXPECT_EQ(under->isHidden(), !horizontal) << horizontal;
    EXPECT_EQ(beside->isHidden(), horizontal) << horizontal;
  }
}

TEST_F(BatchPagesWindow, EnteringThePreEnteredConfirmButtonPaintsItsCaptionBlue) {
  TfrmMain* w = &Open();
  auto* confirm = w->Page(FramePage::PreEntered)->findChild<QPushButton*>("BtnPreEntrust");
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->styleSheet().contains("blue"));
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(confirm, &in);
  EXPECT_EQ(w->Model().ticket.pre.enter.Color, TextColor::Blue);
  EXPECT_TRUE(confirm->styleSheet().contains("blue"));
  // The next refresh of the page keeps it.
  w->SyncFromModel();
  EXPECT_TRUE(confirm->styleSheet().contains("blue"));
}

TEST_F(BatchPagesWindow, FirstOrderOfTheDayIsNumberOne) {
  dir.Write("10001/VQClientPreEntrust.ini",
            plat::Utf8ToGbk("☆|1|SR701|1|1|3000|1|1|1|09:30:00|1|A1|0|\r\n☆|2|SR701|1|1|3000|1|1|1|09:30:00|1|A1|0|\r\n"));
  // Written yesterday.
  ASSERT_TRUE(plat::SetFileModifiedTime(PreFile(), *plat::FileModifiedTime(PreFile()) - 2 * 86400));
  TfrmMain* w = &Open();
  EXPECT_TRUE(w->Model().ticket.pre.rows.Rows.empty());
  w->Model().ticket.pre.code.Text = "SR701";
  w->Model().ticket.pre.amount.Text = "2";
  w->Batches().PreEnteredPage().BtnPreEntrustClick();
  std::vector<std::string> lines = ReadPreEntrustLines(PreFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(GetField(lines[0], pre_field::No), "1");
}

TEST_F(BatchPagesWindow, RunningBatchAsksBeforeItsPageIsLeft) {
  TfrmMain* w = &Open();
  QWidget* page = w->Page(FramePage::BatchOrders);
  ASSERT_NE(page, nullptr);
  auto* entrust = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
  ASSERT_NE(entrust, nullptr);
  const int batchTab = entrust->indexOf(w->Page(FramePage::BatchOrders));
  entrust->setCurrentIndex(batchTab);
  SessionModel& m = w->Model();
  m.ActivePage = TradeView::Tickets;
  m.ActiveEntrustPage = TradeView::BatchOrders;
  m.ticket.batch.lots.tick.Text = "1";
  m.ticket.batch.lots.minAmount.Text = "1";
  m.ticket.batch.downLimit.Text = "2900";
  m.ticket.batch.upLimit.Text = "3100";
  m.ticket.batch.code.Text = "SR701";
  m.ticket.batch.price.Text = "3000";
  m.ticket.batch.amount.Text = "4";
  m.ticket.batch.count.Text = "2";
  boxes.Answer(plat::IDYES);   // the confirmation
  w->Batches().BatchPage().BtnBatchOkClick();
  w->SyncFromModel();
  ASSERT_TRUE(w->Batches().BatchPage().Sending());

  // A click on another tab: No keeps the batch page and nothing else is asked.
  w->show();
  QTabBar* bar = entrust->tabBar();
  const int other = batchTab == 0 ? 1 : 0;
  const QPoint at = bar->tabRect(other).center();
  auto click = [&] {
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
  };
  const std::size_t before = boxes.count();
  boxes.Answer(plat::IDNO);
  click();
  EXPECT_EQ(entrust->currentIndex(), batchTab);
  ASSERT_EQ(boxes.count(), before + 1);
  EXPECT_EQ(boxes.last().text, "正在进行批量委托，是否要停止？");
  EXPECT_TRUE(w->Batches().BatchPage().Sending());

  // Yes stops and empties the batch, and the page changes.
  boxes.Answer(plat::IDYES);
  click();
  EXPECT_EQ(boxes.shown()[before + 1].text, "正在进行批量委托，是否要停止？");
  EXPECT_EQ(entrust->currentIndex(), other);
  EXPECT_FALSE(w->Batches().BatchPage().Sending());
  EXPECT_TRUE(m.ticket.batch.code.Text.empty());

  // A change made by code while a batch runs is undone on No.
  entrust->setCurrentIndex(batchTab);
  m.ticket.batch.code.Text = "SR701";
  m.ticket.batch.price.Text = "3000";
  m.ticket.batch.amount.Text = "4";
  m.ticket.batch.count.Text = "2";
  op.ReadyToSend = true;
  boxes.Answer(plat::IDYES);
  w->Batches().BatchPage().BtnBatchOkClick();
  ASSERT_TRUE(w->Batches().BatchPage().Sending());
  AnswerEveryBox(plat::IDNO);
  entrust->setCurrentIndex(other);
  EXPECT_EQ(entrust->currentIndex(), batchTab);
  EXPECT_TRUE(w->Batches().BatchPage().Sending());
}

TEST_F(BatchPagesWindow, DoubleClickModifiesARowInItsDialog) {
  TfrmMain* w = &Open();
  dir.Write("10001/VQClientPreEntrust.ini", plat::Utf8ToGbk("☆|1|SR701|1|1|3000|1|1|1|09:30:00|1|A1|0|\r\n"));
  w->Batches().PreEnteredPage().LoadPreEntrustList();
  w->SyncFromModel();
  TCustomNewList* rows = w->List(FrameList::PreEntered);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->RowCount(), 1);
  rows->SetFocusedRow(0);
  plat::ModalFormResponder previous = plat::SetModalFormResponder([](QDialog& form) {
    form.findChild<QComboBox*>("EntrustHdPre")->setCurrentIndex(2);
    form.findChild<QLineEdit*>("edtAmount")->setText("9");
    form.findChild<QPushButton*>("BtnModPreEntrust")->click();
    return form.result();
  });
  emit rows->doubleClicked(rows->model()->index(0, 1));
  plat::SetModalFormResponder(previous);
  std::vector<std::string> lines = ReadPreEntrustLines(PreFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(GetField(lines[0], pre_field::Hd), "4");
  EXPECT_EQ(GetField(lines[0], pre_field::Amount), "9");
  EXPECT_EQ(GetField(lines[0], pre_field::Status), "1");
  // The filter boxes keep their state for the next start.
  w->findChild<QCheckBox*>("ChkAllowReSend")->setChecked(true);
  EXPECT_EQ(plat::IniGetString(w->ClientIni(), "FormSize", "ChkAllowReSend", ""), "1");
}

TEST_F(BatchPagesWindow, DetailOfABatchGoesUnderItsBatchNumber) {
  TfrmMain* w = &Open();
  SessionModel& m = w->Model();
  m.ActivePage = TradeView::Tickets;
  m.ActiveEntrustPage = TradeView::BatchOrders;
  m.batchOrderRows.Lines = {"12|SR701|" + plat::Utf8ToGbk("买入|开仓") + "|3000|10|" +
                                     plat::Utf8ToGbk("投机|未报") + '|'};
  w->SyncFromModel();
  TCustomNewList* list = w->List(FrameList::BatchOrders);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->RowCount(), 1);
  list->SetFocusedRow(0);
  link.sent.clear();
  op.ReadyToSend = true;
  w->Page(FramePage::BatchOrders)->findChild<QPushButton*>("btnBatchEntrustDetail")->click();
  ASSERT_EQ(link.sent.size(), 1u);
  const std::string body = testing::FakeLink::BodyOf(link.sent[0]);
  EXPECT_EQ(testing::FakeLink::FunctionOf(link.sent[0]), 5430);
  EXPECT_EQ(GetField(body, 5), "12");
  EXPECT_EQ(GetField(body, 6), "6");
}

}  // namespace
}  // namespace deltrex
