// The main window's lists under the trader's keys and clicks while they are empty or show rows
// with none selected, logged in to the simulated back end: nothing escapes a handler, no box
// comes up, and the window goes on. What does escape a handler reaches the program's handler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/program_exceptions.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/app_exceptions.h"
#include "platform/files.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

// Down and PageDown ask for a next page, Delete cancels on the order list, Return and F3 are
// what a trader presses on a list by habit.
constexpr Qt::Key kListKeys[] = {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Delete,
                                 Qt::Key_Space, Qt::Key_Up,      Qt::Key_F3};

class ListKeysWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  // Client 10001 with no transfers and nothing held (or two lots of the first contract), the
  // window on screen and active, its first ticks' requests answered.
  TfrmMain& LoggedIn(bool holding = false) {
    sim::deltrex::Account* a = book.FindAccount(10001);
    a->holdings.clear();
    if (holding) a->holdings.push_back({book.Contracts().front().code, '1', 2, 1, book.Contracts().front().last});
    a->transfers.clear();
    TfrmMain& w = OpenWithEveryPage();
    for (int i = 0; i < 12; ++i) {
      w.TmrSystemTimer();
      Pump();
    }
    w.SyncFromModel();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    return w;
  }
  // Presses every key of the table on the list, the list focused anew before each.
  void PressEveryKey(TCustomNewList* list) {
    for (Qt::Key key : kListKeys) {
      if (testing::BringToFront(list)) list->setFocus();
      QTest::keyClick(list, key);
      Pump();
    }
  }
  void ExpectQuiet(const char* what) {
    EXPECT_EQ(plat::EscapedExceptionCount(), escapedBefore) << what;
    EXPECT_EQ(boxes.count(), 0u) << what << ": " << (boxes.count() ? boxes.last().text : "");
  }
  // Rows the user has not chosen one of.
  static void ShowUnselectedRows(TCustomNewList* list) {
    list->clearSelection();
    ASSERT_GT(list->RowCount(), 0);
    ASSERT_TRUE(list->SelectedRows().empty());
  }

  testing::UnhurriedClock clock;   // no key is refused as too quick
  plat::testing::MessageBoxRecorder boxes;
  const int escapedBefore = plat::EscapedExceptionCount();
};

TEST_F(ListKeysWindow, AnEmptyHoldingsListTakesF7ThenF3AndTheOtherKeys) {
  TfrmMain& w = LoggedIn();
  QTest::keyClick(&w, Qt::Key_F7);
  Pump();
  ASSERT_EQ(w.Model().ActivePage, TradeView::FundsAndHoldings);
  TCustomNewList* holdings = w.List(FrameList::Holdings);
  ASSERT_NE(holdings, nullptr);
  ASSERT_EQ(holdings->RowCount(), 0);
  holdings->setFocus();
  QTest::keyClick(holdings, Qt::Key_F3);
  Pump();
  ExpectQuiet("F3");
  PressEveryKey(holdings);
  ExpectQuiet("holdings keys");
}

TEST_F(ListKeysWindow, EveryEmptyQueryListTakesTheKeys) {
  TfrmMain& w = LoggedIn();
  for (FrameList name : {FrameList::OrderQuery, FrameList::FillQuery, FrameList::Holdings,
                         FrameList::CombinationHoldings, FrameList::CashFlow, FrameList::Funds}) {
    TCustomNewList* list = w.List(name);
    if (!list) continue;
    list->ClearLines();
    PressEveryKey(list);
    ExpectQuiet(ListObjectName(name));
  }
}

TEST_F(ListKeysWindow, ReturnOnRowsWithNoneSelectedIsQuiet) {
  TfrmMain& w = LoggedIn(true);
  QTest::keyClick(&w, Qt::Key_F7);
  Pump();
  TCustomNewList* holdings = w.List(FrameList::Holdings);
  ShowUnselectedRows(holdings);
  holdings->setFocus();
  QTest::keyClick(holdings, Qt::Key_Return);
  Pump();
  ExpectQuiet("holdings, Return");
  PressEveryKey(holdings);
  ExpectQuiet("holdings, every key");
}

TEST_F(ListKeysWindow, TheTransferRecordsTakeTheKeysEmptyOrUnselected) {
  TfrmMain& w = LoggedIn();
  TCustomNewList* records = w.List(FrameList::BankTransfers);
  ASSERT_NE(records, nullptr);
  records->ClearLines();
  PressEveryKey(records);
  ExpectQuiet("empty transfer records");
  records->AddLine("20261218|093000|1|01|2|100.00|x|1|10001|B1|");
  ShowUnselectedRows(records);
  PressEveryKey(records);
  ExpectQuiet("unselected transfer records");
}

TEST_F(ListKeysWindow, TheReservationButtonsAndDoubleClickNeedARow) {
  TfrmMain& w = LoggedIn();
  TCustomNewList* reservations = w.List(FrameList::Appointments);
  ASSERT_NE(reservations, nullptr);
  ASSERT_TRUE(testing::BringToFront(reservations));
  QWidget* servers = w.Page(FramePage::Services);
  for (bool filled : {false, true}) {
    reservations->ClearLines();
    if (filled) {
      reservations->AddLine("20261201|x|500|20261218|0|s|r|SN1|7|1|20261218|3|");
      ShowUnselectedRows(reservations);
    }
    for (const char* button : {"BtnBaspeakFund", "btnBaspeakfundDrop"}) {
      auto* b = servers->findChild<QPushButton*>(button);
      ASSERT_NE(b, nullptr) << button;
      QTest::mouseClick(b, Qt::LeftButton);
      Pump();
    }
    if (filled) emit reservations->doubleClicked(reservations->model()->index(0, 0));
    PressEveryKey(reservations);
    ExpectQuiet(filled ? "reservations with none selected" : "no reservations");
  }
}

// The program's handler: the day's error log in the client's log folder names the window and the
// class, the stop box shows the text as it stands, and the window still takes the next key.
TEST_F(ListKeysWindow, AnExceptionEscapingTheWindowIsLoggedAndShownAndTheWindowGoesOn) {
  ProgramExceptions exceptions(ClientLogFolder(dir.path(), 10001));
  TfrmMain& w = LoggedIn(true);
  QTest::keyClick(&w, Qt::Key_F7);
  Pump();
  TCustomNewList* holdings = w.List(FrameList::Holdings);
  auto keys = holdings->onKeyDown;
  holdings->onKeyDown = [keys](int vk, bool shift, bool ctrl, bool alt) {
    if (vk == 'X') throw ENewListError("列表中没有内容！");   // a handler that fails as a getter does
    return keys(vk, shift, ctrl, alt);
  };
  holdings->setFocus();
  QTest::keyClick(holdings, Qt::Key_X);
  EXPECT_EQ(plat::EscapedExceptionCount(), escapedBefore + 1);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "列表中没有内容！");
  EXPECT_TRUE(boxes.last().flags & plat::MB_ICONSTOP);
  const std::optional<std::string> log = plat::ReadFileBytes(exceptions.LogPath());
  ASSERT_TRUE(log) << exceptions.LogPath();
  const std::string line = plat::GbkToUtf8(*log);
  EXPECT_NE(line.find(w.windowTitle().toStdString() + " ("), std::string::npos) << line;
  EXPECT_NE(line.find("): 列表中没有内容！\r\n"), std::string::npos) << line;
  EXPECT_EQ(exceptions.LogPath().rfind(ClientLogFolder(dir.path(), 10001), 0), 0u);

  QTest::keyClick(&w, Qt::Key_F3);   // the window goes on: F3 still brings the order page
  Pump();
  EXPECT_EQ(w.Model().ActivePage, TradeView::Tickets);
  EXPECT_EQ(plat::EscapedExceptionCount(), escapedBefore + 1);
}

}  // namespace
}  // namespace deltrex
