// The statement and upgrade widgets of the main window: the version boxes, the statement page
// filled from the saved file, and the statement window that asks before closing unconfirmed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/wait_box.h"
#include "onlinetrade/protocol/tests/session_fakes.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/testing/test_support.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// The tests build their own window, because the settings file, link and client state have to be in
// place before TfrmMain is constructed.
class StatementWindow : public ::testing::Test {
 protected:
  StatementWindow() {
    op.ClientNo = 10001;
    op.TradePassword = "123456";
    op.ServerVersion = "2006";
    op.LastTradeDate = "20261217";
    // Differs from options.FileVersion, so a mix-up of the own and the offered version would show.
    op.ServerClientVersion = "6.1.2.0";
    op.ReadyToSend = true;
    options.ProgramDir = dir.path();
    options.LayoutStore = dir / "layouts.ini";
    options.FileVersion = "6.1.3.42";
    options.Screen = {1280, 1024};
    options.ManualTimer = true;
    // The window takes its dates from this value and not from the clock; the month box, for
    // instance, starts as 202612.
    options.Today = 20261218;
  }
  template <class T>
  T* Find(TfrmMain& w, const char* name) {
    // Gives null when no child has both this name and this type, so callers assert the result
    // before using it.
    return w.findChild<T*>(name);
  }
  plat::testing::TempDir dir;
  TROperator op;
  testing::FakeLink link;
  MainWindowOptions options;
};

TEST_F(StatementWindow, TheOwnVersionStaysWhileTheOfferedOneFollowsTheAnswers) {
  TfrmMain w(op, link, options);
  auto* own = Find<QLineEdit>(w, "EdtLoacalVer");
  auto* offered = Find<QLineEdit>(w, "EdtNewVer");
  ASSERT_TRUE(own && offered);
  EXPECT_EQ(own->text().toStdString(), "6.1.3.42");
  EXPECT_EQ(offered->text().toStdString(), "6.1.2.0");
  ASSERT_TRUE(w.Statements().Upgrade().btnQueryVerClick());
  w.HandleAnswerData(testing::AnswerPacket(9001, "6.1.9.0|\r\n"), 0);
  EXPECT_EQ(offered->text().toStdString(), "6.1.9.0");
  EXPECT_EQ(own->text().toStdString(), "6.1.3.42");
}

// A notice the back end pushes takes the memo's place and brings the system page forward.
TEST_F(StatementWindow, TheSystemPageShowsTheBackEndsSystemInformationAndANoticeInItsPlace) {
  TfrmMain w(op, link, options);
  auto* memo = Find<QPlainTextEdit>(w, "MemoSystemInfo");
  ASSERT_TRUE(memo);
  // The text travels as GBK and has to come out as UTF-8 in the memo.
  w.HandleAnswerData(testing::AnswerPacket(5998, "0|0|" + plat::Utf8ToGbk("周六系统维护") + "|\r\n"), 0);
  EXPECT_EQ(memo->toPlainText().toStdString(), "周六系统维护");
  w.AsReturnsHost().ShowSystemNotice("，请勿下单");
  // Brings the widgets up to the model before the memo is read.
  w.SyncFromModel();
  EXPECT_EQ(memo->toPlainText().toStdString(), "，请勿下单");
  EXPECT_EQ(w.Model().ActivePage, TradeView::Settings);
  EXPECT_EQ(w.Model().ActiveConfigPage, TradeView::LoginInfo);
}

TEST_F(StatementWindow, ThePageShowsTheSavedStatementFiltered) {
  // Written before the window is constructed, since the page is filled without any query. Of the
  // two blank lines one is kept, and the form feed line is dropped, which gives "帐单", one blank
  // line and "end".
  dir.Write("10001/" + std::string(kDailyStatementFile), plat::Utf8ToGbk("帐单\r\n\r\n\r\n\x0C\r\nend\r\n"));
  TfrmMain w(op, link, options);
  auto* memo = Find<QPlainTextEdit>(w, "MemoClientReport");
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->toPlainText().toStdString(), "帐单\n\nend\n");
  EXPECT_TRUE(Find<QPushButton>(w, "btnClientReportPrint")->isEnabled());
  // Only a daily statement was saved, so monthly printing stays off.
  EXPECT_FALSE(Find<QPushButton>(w, "btnClientReportMonthPrint")->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(w, "edtClientReportMomthDate")->text().toStdString(), "202612");
}

TEST_F(StatementWindow, AnUnconfirmedStatementWindowAsksBeforeClosing) {
  op.BillConfirmFlag = "1";
  TfrmMain w(op, link, options);
  plat::testing::MessageBoxRecorder boxes;
  // No statement lines are passed, so OK stays disabled, yet the unconfirmed state still makes
  // closing ask.
  w.AsTimerHost().ShowBillWindow({});
  ASSERT_TRUE(w.AsTimerHost().BillWindowOpen());
  auto* dialog = w.findChild<QDialog*>("frmClientReport");
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->findChild<QPushButton*>("btnOK")->isEnabled());
  // Answering No must leave the window open; the Yes further down closes it although nothing was
  // confirmed.
  boxes.Answer(kAnswerNo);
  dialog->close();
  EXPECT_TRUE(w.AsTimerHost().BillWindowOpen());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.last().text.find("帐单还没确认"), std::string::npos);
  boxes.Answer(kAnswerYes);
  dialog->close();
  EXPECT_FALSE(w.AsTimerHost().BillWindowOpen());
}

// The statement window opens at its full size: a heading line of the statement stays on one line.
TEST_F(StatementWindow, TheStatementWindowShowsAStatementLineWhole) {
  TfrmMain w(op, link, options);
  w.show();
  const std::string line = "客户号：10001       客户名称：张三       日期：20261219";
  w.AsTimerHost().ShowBillWindow({plat::Utf8ToGbk(line)});
  auto* dialog = w.findChild<QDialog*>("frmClientReport");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(plat::testing::PumpUntil([&] { return dialog->isVisible(); }, 10000));
  auto* memo = dialog->findChild<QPlainTextEdit*>("Memo1");
  ASSERT_TRUE(memo);
  // The viewport excludes the frame and any scroll bar, so this compares the room really left for
  // text with the width of the line in the memo's own font.
  EXPECT_GE(memo->viewport()->width(), memo->fontMetrics().horizontalAdvance(QString::fromStdString(line)));
  // Hiding sends no close event, so the question about an unconfirmed statement does not come into
  // play.
  dialog->hide();
}

TEST_F(StatementWindow, BothQueryButtonsShareTheOneSecondThrottle) {
  plat::testing::MessageBoxRecorder boxes;
  link.connected = true;
  TfrmMain w(op, link, options);
  auto* day = Find<QPushButton>(w, "btnQueryClientReport");
  auto* month = Find<QPushButton>(w, "BitBtn2");
  ASSERT_TRUE(day && month);
  Find<QLineEdit>(w, "edtClientReportDate")->setText("20261217");
  Find<QLineEdit>(w, "edtClientReportMomthDate")->setText("202611");
  // Counted after construction, so that anything the window sends while starting is left out of
  // the comparison.
  const std::size_t before = link.sent.size();
  day->click();
  // The daily click has already used up the second, so the monthly one sends nothing and brings up
  // the single box.
  month->click();   // within the second
  EXPECT_EQ(link.sent.size(), before + 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "你查询的频率太快了，请减慢按键速度！");
}

TEST_F(StatementWindow, TheAutomaticUpgradeBringsItsTabForwardWaitsAndDownloads) {
  link.connected = true;
  TfrmMain w(op, link, options);
  int waitBoxes = 0;
  // Answers modal forms in place of a user, who would otherwise have to close the wait box. Only
  // TfrmWaiting forms are counted, but each form gets mrOk.
  auto previous = plat::SetModalFormResponder([&](QDialog& form) {
    if (dynamic_cast<TfrmWaiting*>(&form)) ++waitBoxes;
    return plat::mrOk;
  });
  const std::size_t before = link.sent.size();
  w.AsTimerHost().StartAutoUpgrade();
  // The responder refers to the local counter, so the previous one is put back before that goes
  // out of scope.
  plat::SetModalFormResponder(std::move(previous));
  EXPECT_EQ(waitBoxes, 1);
  // Each page is the current one of the page control that holds it.
  auto inFront = [&w](FramePage name) {
    QWidget* page = w.Page(name);
    for (QTabWidget* tabs : w.findChildren<QTabWidget*>())
      if (page && tabs->indexOf(page) >= 0) return tabs->currentWidget() == page;
    return false;
  };
  // Both levels are checked, because a page can be the current tab of its own control while the
  // page around it is hidden.
  EXPECT_TRUE(inFront(FramePage::Settings));
  EXPECT_TRUE(inFront(FramePage::Upgrade));
  // Exactly one packet may go out, and it must be the 9002 request.
  ASSERT_EQ(link.sent.size(), before + 1);
  EXPECT_EQ(testing::FakeLink::FunctionOf(link.sent.back()), 9002);
}

}  // namespace
}  // namespace deltrex
