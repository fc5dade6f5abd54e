// Where the keyboard lands when a page's own step or the back end's answer asks for a field: the
// query pages' history dates and lists, the statement dates, the stop-loss defaults editors and
// the reservations list, each on the shown window over the simulated back end.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>

#include "onlinetrade/main/tests/window_back_end.h"
#include "platform/testing/msgbox_recorder.h"

namespace deltrex {
namespace {

class AnswerFocusWindow : public ::testing::Test, public testing::WindowBackEnd {
 protected:
  template <class T = QWidget>
  T* Named(const char* name) {
    return window->findChild<T*>(name);
  }
  void Click(const char* button) {
    auto* b = Named<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
  }
  void Type(const char* edit, const char* text) {
    auto* e = Named<QLineEdit>(edit);
    ASSERT_NE(e, nullptr) << edit;
    e->setText(text);
  }

  testing::UnhurriedClock clock;   // no query is refused as too fast
  plat::testing::MessageBoxRecorder boxes;
};

TEST_F(AnswerFocusWindow, TheFieldAStepOrAnAnswerAsksForTakesTheFocus) {
  TfrmMain& w = OpenWithEveryPage();
  struct Case {
    FramePage page;
    const char* step;
    std::function<void()> act;
    const char* focused;
  } cases[] = {
      {FramePage::OrderQuery, "查历史 on the orders", [&] { Named<QCheckBox>("chkboxEntrustHis")->click(); },
       "DateTimeQueryEntrustStart"},
      {FramePage::OrderQuery, "the orders' answer", [&] { Click("btnQueryEntrust"); }, "dxTreeListQueryEntrust"},
      {FramePage::FillQuery, "查历史 on the fills", [&] { Named<QCheckBox>("chkboxRealHis")->click(); },
       "DateTimeQueryBusinStart"},
      {FramePage::FillQuery, "the fills' answer", [&] { Click("BtnQueryBusin"); }, "dxTreeListQueryBusin"},
      {FramePage::CashFlow, "the journal's answer", [&] { Click("BtnQueryCurrent"); }, "dxTreeListQueryCurrent"},
      {FramePage::Statement, "a refused day",
       [&] {
         Type("edtClientReportDate", "2026");
         Click("btnQueryClientReport");
       },
       "edtClientReportDate"},
      {FramePage::Statement, "a refused month",
       [&] {
         testing::BringToFront(Named("edtClientReportMomthDate"));   // the month sheet
         Type("edtClientReportMomthDate", "202613");
         Click("BitBtn2");
       },
       "edtClientReportMomthDate"},
      {FramePage::StopSettings, "增加 of the defaults", [&] { Click("btnStopEntrustConfigAdd"); },
       "EdtStopEntrustCodeConfig"},
      {FramePage::StopSettings, "修改 of the defaults",
       [&] {
         Click("btnStopEntrustConfigModi");   // 取消 of the adding above
         Click("btnStopEntrustConfigModi");
       },
       "CboStopEntrustDefaultConfig"},
      {FramePage::Appointments, "the reservations' answer", [&] { Click("BtnQueryBaspeakFund"); },
       "dxTreeListBaspeakFund"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(testing::BringToFront(w.Page(c.page))) << c.step;
    Pump();
    if (QWidget* f = w.focusWidget()) f->clearFocus();
    c.act();
    Pump();
    w.SyncFromModel();
    QWidget* expected = Named(c.focused);
    ASSERT_NE(expected, nullptr) << c.focused;
    QWidget* f = w.focusWidget();
    EXPECT_TRUE(f && (f == expected || expected->isAncestorOf(f)))
        << c.step << ": " << (f ? f->objectName().toStdString() : "nothing");
    // Done once: the user may go on elsewhere and the next refresh leaves him there.
    if (QWidget* f = w.focusWidget()) f->clearFocus();
    w.SyncFromModel();
    EXPECT_FALSE(w.focusWidget() && (w.focusWidget() == expected || expected->isAncestorOf(w.focusWidget())))
        << c.step;
  }
}

// The transfer page carries a request out once too: the user who goes on to another field is not
// pulled back to the requested one by the next refresh.
TEST_F(AnswerFocusWindow, TheTransferPageLetsTheUserLeaveTheRequestedField) {
  TfrmMain& w = OpenWithEveryPage();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::BankTransfer)));
  Pump();
  auto* direction = Named<QComboBox>("ComboBoxBusinFlag");
  ASSERT_NE(direction, nullptr);
  direction->setCurrentIndex(1);   // 02 期转银: the fund password is asked
  Q_EMIT direction->activated(1);
  Pump();
  w.SyncFromModel();
  auto* fund = Named<QLineEdit>("EdtClientMovePass");
  ASSERT_TRUE(fund && fund->isVisible());
  QTest::keyClick(fund, Qt::Key_Up);   // up to the direction
  w.SyncFromModel();
  ASSERT_EQ(w.focusWidget(), direction);
  QWidget* amount = Named("EdtZzBalance");
  amount->setFocus();
  w.SyncFromModel();
  EXPECT_EQ(w.focusWidget(), amount);
}

// A second request for the field the user has left brings him back to it.
TEST_F(AnswerFocusWindow, TheBatchTicketTakesARepeatedRequestAgain) {
  TfrmMain& w = OpenWithEveryPage();
  ASSERT_TRUE(testing::BringToFront(w.Page(FramePage::BatchOrders)));
  Pump();
  QWidget* code = Named("EdtBatchEntrustCode");
  QWidget* amount = Named("EdtBatchEntrustAmount");
  ASSERT_TRUE(code && amount);
  for (int round = 0; round < 2; ++round) {
    w.Model().FocusIfEnabled(w.Model().ticket.batch.code);
    w.SyncFromModel();
    EXPECT_EQ(w.focusWidget(), code) << round;
    amount->setFocus();
    w.SyncFromModel();
    EXPECT_EQ(w.focusWidget(), amount) << round;
  }
}

}  // namespace
}  // namespace deltrex
