// The agent ticket page as the agent 20001 of the simulated back end uses it, on screen in the
// default upright style: the client check and its list of checked clients can be read, every
// order field can be reached once the clients are checked or skipped, and an agent order placed
// through the page can be looked into and cancelled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "onlinetrade/main/main_window.h"
#include "onlinetrade/main/tests/window_back_end.h"
#include "onlinetrade/widgets/new_list.h"
#include "platform/modal_form.h"
#include "platform/testing/msgbox_recorder.h"
#include "platform/text.h"

namespace deltrex {
namespace {

class AgentTicketWindow : public ::testing::Test, protected testing::WindowBackEnd {
 protected:
  AgentTicketWindow() { AsAgent(); }
  // The window on a screen of this size, logged in, the agent page in front.
  TfrmMain& OnAgentPage(int width, int height) {
    options.Screen = {width, height};
    TfrmMain& w = Open();
    w.show();
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
      w.TmrSystemTimer();
      Pump();
    }
    w.SyncFromModel();
    // The clients changed their passwords since the agent stored them: the automatic check fails.
    ++round;
    for (int client : {10001, 10002}) book.FindAccount(client)->trade_password = NewPassword(std::to_string(client));
    EXPECT_TRUE(testing::BringToFront(w.Page(FramePage::AgentTicket)));
    Pump();
    w.SyncFromModel();
    QApplication::processEvents();
    return w;
  }
  template <class W>
  W* Find(const char* name) {
    W* found = window->Page(FramePage::AgentTicket)->findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Shown whole inside the ticket page: the user can see and reach it.
  ::testing::AssertionResult Usable(QWidget* w) {
    QWidget* page = window->Page(FramePage::AgentTicket);
    if (!w || !w->isVisible()) return ::testing::AssertionFailure() << (w ? w->objectName().toStdString() : "") << " hidden";
    const QRect at(w->mapTo(page, QPoint(0, 0)), w->size());
    if (!page->rect().contains(at))
      return ::testing::AssertionFailure() << w->objectName().toStdString() << " at " << at.x() << ',' << at.y() << ' '
                                           << at.width() << 'x' << at.height() << " outside the page of "
                                           << page->width() << 'x' << page->height();
    if (at.height() < w->minimumSizeHint().height())
      return ::testing::AssertionFailure() << w->objectName().toStdString() << " squashed to " << at.height();
    return ::testing::AssertionSuccess();
  }
  // The selected client's password typed and checked, as the agent does it.
  void CheckSelectedClient() {
    auto* client = Find<QComboBox>("CboCombineEntrustCheckClientId");
    auto* password = Find<QLineEdit>("EdtCombineEntrustCheckPass");
    password->setFocus();
    password->selectAll();
    QTest::keyClicks(password, QString::fromStdString(NewPassword(client->currentText().left(5).toStdString())));
    QTest::mouseClick(Find<QPushButton>("btnCombineClientCheck"), Qt::LeftButton);
    Pump();
    window->SyncFromModel();
    QApplication::processEvents();
  }
  void ExpectTicketUsable() {
    for (const char* name : {"CboCombineEntrustClientId", "EdtCombineEntrustCode", "ComboBoxCombineEntrustBs",
                             "ComboBoxCombineEntrustHd", "EdtCombineEntrustAmount", "EdtCombineEntrustPrice",
                             "BtnCombineEntrust", "BrnCombineEntrustCancel", "dxTreeListCombineEntrust",
                             "btnCombineEntrustDele", "BitBtn1"})
      EXPECT_TRUE(Usable(Find<QWidget>(name)));
  }

  std::string NewPassword(const std::string& client) const { return std::to_string(round) + client; }

  plat::testing::MessageBoxRecorder boxes;
  int round = 0;
};

// The client check on the fixed-height upright ticket page: its fields and a list of the checked
// clients that shows rows; checking every client, or skipping the one left, leaves the whole
// ticket and the order list on the page.
TEST_F(AgentTicketWindow, TheCheckAndTheTicketFitTheUprightPage) {
  const std::pair<int, int> screens[] = {{1280, 1024}, {1400, 900}, {1600, 1000}};
  for (auto [width, height] : screens) {
    for (bool skipLast : {false, true}) {
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (skipLast ? " skip" : " check"));
      const std::size_t before = boxes.count();
      if (window) window->FormClose();
      window.reset();
      link.sent.clear();
      served = 0;
      TfrmMain& w = OnAgentPage(width, height);
      std::string sent;
      for (const std::string& p : link.sent) sent += std::to_string(testing::FakeLink::FunctionOf(p)) + ' ';
      ASSERT_TRUE(w.Model().agent.clientCheck.panel.Visible) << sent << w.StatusText() << w.PageShown(FramePage::AgentTicket);
      // The automatic check asked for the first client without its password: refused.
      for (const char* name : {"CboCombineEntrustCheckClientId", "EdtCombineEntrustCheckPass", "btnCombineClientCheck",
                               "btnCombineClientCheckSkip"})
        EXPECT_TRUE(Usable(Find<QWidget>(name)));
      auto* checked = Find<QTableWidget>("dxTreeListCombineEntrustCheckedClients");
      EXPECT_TRUE(Usable(checked));
      CheckSelectedClient();
      ASSERT_EQ(checked->rowCount(), 1) << w.StatusText();
      const int rowHeight = checked->verticalHeader()->defaultSectionSize();
      EXPECT_GE(checked->viewport()->height(), 2 * rowHeight) << "the checked clients can be read";
      if (skipLast) {
        QTest::mouseClick(Find<QPushButton>("btnCombineClientCheckSkip"), Qt::LeftButton);
        Pump();
        w.SyncFromModel();
        QApplication::processEvents();
      } else {
        CheckSelectedClient();
      }
      ASSERT_FALSE(w.Model().agent.clientCheck.panel.Visible) << w.StatusText();
      EXPECT_FALSE(Find<QWidget>("GroupBoxCombineEntrustCheck")->isVisible());
      ExpectTicketUsable();
      for (std::size_t i = before; i < boxes.count(); ++i) ADD_FAILURE() << boxes.shown()[i].text;
    }
  }
}

// An order for a client typed into the ticket reaches the back end and comes back in the order
// list with its batch number; the list's 委托明细 shows the order's detail and 撤消委托 cancels it.
// The machine's clock is a day behind the back end's: the list and the detail ask for the
// login's trading day.
TEST_F(AgentTicketWindow, AnAgentOrderIsListedWithItsDetailAndCancel) {
  book.Settings().filter_by_date = true;
  options.Today = 20261217;
  op.CurrentTradeDate = book.Settings().trade_date;   // as the login gave it
  const sim::deltrex::Contract* dalian = nullptr;
  for (const sim::deltrex::Contract& c : book.Contracts())
    if (c.exchange == '2' && c.last > 0 && !dalian) dalian = &c;
  ASSERT_NE(dalian, nullptr);
  TfrmMain& w = OnAgentPage(1280, 1024);
  CheckSelectedClient();
  CheckSelectedClient();
  ASSERT_FALSE(w.Model().agent.clientCheck.panel.Visible) << w.StatusText();
  auto* client = Find<QComboBox>("CboCombineEntrustClientId");
  const int other = client->findText("10002", Qt::MatchStartsWith);
  ASSERT_GE(other, 0);
  client->setFocus();
  client->setCurrentIndex(other);
  auto type = [&](const char* name, const std::string& keys) {
    auto* edit = Find<QLineEdit>(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), edit) << name;
    QTest::keyClicks(edit, QString::fromStdString(keys));
    Pump();
  };
  type("EdtCombineEntrustCode", dalian->code);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // side: buy
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // open/close: open
  Pump();
  type("EdtCombineEntrustAmount", "2");
  // At the lower limit the buy waits in the book.
  type("EdtCombineEntrustPrice", QString::number(dalian->LimitDown(), 'f', 0).toStdString());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  Pump();
  const std::size_t orders = book.Orders().size();
  QTest::mouseClick(Find<QPushButton>("BtnCombineEntrust"), Qt::LeftButton);
  Pump();
  w.SyncFromModel();
  ASSERT_EQ(book.Orders().size(), orders + 1) << w.StatusText();
  EXPECT_EQ(book.Orders().back().client, 10002);
  auto* list = Find<QTableWidget>("dxTreeListCombineEntrust");
  ASSERT_EQ(list->rowCount(), 1) << w.StatusText();
  const std::string batch = list->item(0, 12)->text().toStdString();
  EXPECT_EQ(batch, list->item(0, 0)->text().toStdString()) << "the batch number is listed";
  list->setFocus();
  list->setCurrentCell(0, 0);

  QTest::mouseClick(Find<QPushButton>("BitBtn1"), Qt::LeftButton);   // 委托明细
  ASSERT_EQ(AnswerNext(), 5430);
  EXPECT_EQ(w.StatusText().find("失败"), std::string::npos) << w.StatusText();
  Pump();
  int detailRows = -1;
  plat::ModalFormResponder previous = plat::SetModalFormResponder([&](QDialog& form) {
    if (auto* rows = form.findChild<TCustomNewList*>("dxTreeListQueryEntrust")) detailRows = rows->RowCount();
    return plat::mrCancel;
  });
  for (int i = 0; i < 3 && detailRows < 0; ++i) w.TmrSystemTimer();   // the detail window opens on a tick
  plat::SetModalFormResponder(previous);
  EXPECT_EQ(detailRows, 1) << "the order's detail";
  Pump();
  const std::size_t before = boxes.count();
  QTest::mouseClick(Find<QPushButton>("btnCombineEntrustDele"), Qt::LeftButton);   // 撤消委托, yes
  ASSERT_GT(boxes.count(), before);
  EXPECT_EQ(boxes.shown()[before].text, "真的要撤消所选的代理委托单吗？");
  ASSERT_EQ(AnswerNext(), 5427);
  EXPECT_EQ(w.StatusText().find("失败"), std::string::npos) << w.StatusText();
  Pump();
  EXPECT_EQ(book.Orders().back().cancelled, 2) << w.StatusText();
}

}  // namespace
}  // namespace deltrex
